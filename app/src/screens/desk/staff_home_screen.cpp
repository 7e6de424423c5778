/*
 * Builds the desk's shell around the routed branches and keeps it in step with the staff member's
 * rights. Each value from the rights provider goes through applyRights, which works out the
 * allowed tabs, the compose entry, the cover and the banner, then lets correctTab leave a branch
 * that is not allowed. Check-in and denial frames come from two notifiers and end as gate notices.
 * Navigation corrections, warm reads and the compose intents are posted with zero timers behind a
 * QPointer, so they run after the current callback and not on a destroyed screen.
 */
#include "screens/desk/staff_home_screen.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "providers/client_data_providers.h"
#include "providers/intent_providers.h"
#include "providers/staff_data_providers.h"
#include "providers/staff_permissions_provider.h"
#include "providers/websocket_providers.h"
#include "screens/shell/page_registry.h"
#include "screens/pro/pro_shell_frame.h"
#include "screens/shell/shell_back.h"
#include "screens/desk/staff_credentials_poll.h"
#include "services/websocket_service.h"
#include "widgets/app_button.h"
#include "widgets/app_loader.h"
#include "widgets/app_menu.h"
#include "widgets/desk/gate_event_notice.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The values are the shell's branch indexes: they are compared with currentIndex and passed to
// goBranch, so they must keep the order of the branches.
enum StaffTab { staffMembersTab = 0, staffDocumentsTab = 1, staffCoursesTab = 2, staffCommunityTab = 3, staffSettingsTab = 4 };

// The page while the rights are read: the spinner on the page's ground.
QWidget* staffRightsLoadingCover() {
    auto* cover = new QWidget();
    cover->setObjectName(QStringLiteral("staffRightsLoading"));
    // A child widget leaves its background unpainted by default; without this the page underneath
    // would show around the spinner.
    cover->setAutoFillBackground(true);
    QPalette pal = cover->palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    cover->setPalette(pal);
    auto* column = new QVBoxLayout(cover);
    column->addStretch();
    column->addWidget(new AppLoader(cover, 56), 0, Qt::AlignHCenter);
    column->addStretch();
    return cover;
}

// The callback is moved into the button and lives as long as it does. The holder adds the outer
// margins, which the tinted box cannot give itself because its fill covers its own padding. It
// comes back without a parent, so the caller has to place it.
QWidget* staffRightsUnavailableBanner(std::function<void()> retry) {
    TintedBox::Look look;
    look.fill = ClientColors::warning();
    look.fill.setAlphaF(0.12f);
    look.border = ClientColors::warning();
    look.border.setAlphaF(0.35f);
    look.borderWidth = 1;
    look.radius = 12;
    auto* box = new TintedBox(look);
    box->setObjectName(QStringLiteral("staffRightsUnavailable"));
    auto* row = new QHBoxLayout(box);
    ui::padding(row, 14, 10, 10, 10);
    ui::spacing(row, 10);
    row->addWidget(new AppGlyphIcon(AppIcons::warning, 18, ClientColors::warning()));
    QLabel* text = ui::text(QStringLiteral("Non riesco a leggere i tuoi permessi: per ora vedi solo Community e "
                                           "Impostazioni."),
                            ui::TextStyle::of(13, 500, ClientColors::textPrimary()));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto* again = new AppActionButton(QStringLiteral("Riprova"), std::move(retry));
    again->setObjectName(QStringLiteral("staffRightsRetry"));
    row->addWidget(again);
    auto* holder = new QWidget();
    auto* outer = new QVBoxLayout(holder);
    ui::padding(outer, 16, 12, 16, 4);
    outer->addWidget(box);
    return holder;
}

}  // namespace

// Appends in index order, and the first entry is where correctTab sends a branch that is not
// allowed. Rights for "checkin" and "documents" alone give {0, 1, 4}. Settings is added without a
// condition, so the result is never empty.
QList<int> StaffHomeScreen::visibleTabs(const StaffPermissions& p) {
    // The same rule as the pages themselves (StaffPermissions::opensArea), so a
    // page reached by a link or a notification opens exactly when its tab shows.
    QList<int> out;
    // Either area is enough, so a member who may only do check-ins still gets the members tab.
    if (p.opensArea(QStringLiteral("clients")) || p.opensArea(QStringLiteral("checkin"))) out << staffMembersTab;
    if (p.opensArea(QStringLiteral("documents"))) out << staffDocumentsTab;
    if (p.opensArea(QStringLiteral("courses"))) out << staffCoursesTab;
    // "Non vede" means the area does not appear for the member.
    if (p.opensArea(QStringLiteral("community"))) out << staffCommunityTab;
    out << staffSettingsTab;
    return out;
}

StaffHomeScreen::StaffHomeScreen(core::StatefulNavigationShell& shell, core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_shell(&shell), m_container(container) {
    setObjectName(QStringLiteral("staffHomeScreen"));
    ProShellConfig config = ProShellConfig::staff();
    // Set before the frame is built, because the configuration is moved into it on the next line.
    config.compose = [this](ProShellFrame&) { _openComposePicker(); };
    m_frame = new ProShellFrame(shell, container, std::move(config));
    // The handler takes the frame, so the handler alone goes into the layout below.
    m_back = BackRequestHandler::forConsole(m_frame, shell, this);
    m_back->setObjectName(QStringLiteral("staffBackHandler"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_back);

    // The live connection exists while the desk is open.
    m_container.read(websocketServiceProvider);
    connect(&checkinNotifier(), &FrameNotifier::changed, this,
            [this](const std::optional<QJsonObject>& frame) { _onCheckinEvent(frame); });
    connect(&denialNotifier(), &FrameNotifier::changed, this,
            [this](const std::optional<QJsonObject>& frame) { _onDenialEvent(frame); });
    // Links and notifications can change the branch without passing through the tabs, so each
    // change is checked against the allowed ones.
    connect(&shell, &core::StatefulNavigationShell::currentIndexChanged, this, [this] { correctTab(); });

    // Starts closed: until the provider delivers rights there are no tabs and no compose entry,
    // only the cover.
    applyRights(true, StaffPermissions::none());
    m_container.watch(myStaffPermissionsProvider, this, [this](const core::AsyncValue<StaffPermissions>& v) {
        if (staffPermissionsUnavailable(v)) {
            m_rights = Rights::unavailable;
            applyRights(false, v.value());
            return;
        }
        applyRights(staffPermissionsLoading(v), staffPermissionsOf(v));
    });
    // Posted because the window that will hold this screen, and so its size, may not be settled
    // while the constructor runs.
    QTimer::singleShot(0, this, [this] { afterFirstFrame(); });
}

StaffHomeScreen::~StaffHomeScreen() = default;

QList<int> StaffHomeScreen::shownTabs() const { return m_tabs; }

// Derives the whole visible state from its two arguments, so it can run again on each change.
// Loading wins over whatever the permissions say: tabs and compose stay hidden even if older
// rights are passed along.
void StaffHomeScreen::applyRights(bool loading, const StaffPermissions& permissions) {
    const bool unavailable = !loading && permissions.unavailable;
    m_rights = loading ? Rights::loading : unavailable ? Rights::unavailable : Rights::ready;
    m_tabs = loading ? QList<int>() : visibleTabs(permissions);
    m_frame->setVisibleBranches(m_tabs);
    // The community tab opens warm, once the role is known to see it (nothing is read for a role without it).
    if (!m_communityWarmed && m_tabs.contains(staffCommunityTab)) {
        // Set before the timer is started and never reset, so several rights updates in a row
        // still queue a single warm read.
        m_communityWarmed = true;
        QPointer<StaffHomeScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) core::warmRead(self->m_container, pinnedShowcaseProvider(QString()));
        });
    }
    // Seeing the community tab is not enough for composing; that needs the edit right.
    m_frame->setComposeShown(!loading && permissions.canEdit(QStringLiteral("community")));
    m_frame->setPageCover(loading ? staffRightsLoadingCover() : nullptr);
    // Retry only invalidates the provider. The outcome comes back through the watch in the
    // constructor, which calls this method again and replaces the banner.
    m_frame->setPageBanner(unavailable ? staffRightsUnavailableBanner([this] {
        m_container.invalidate(myStaffPermissionsProvider);
    })
                                       : nullptr);
    // Comes last because it reads the m_rights and m_tabs set above.
    correctTab();
}

// Leaves the branch alone while rights are loading, so a page opened by a link is kept until it is
// known whether it is allowed. With m_tabs {1, 4} and branch 0 current, the shell moves to 1.
void StaffHomeScreen::correctTab() {
    if (!m_shell || m_rights == Rights::loading || m_tabs.isEmpty()) return;
    if (m_tabs.contains(m_shell->currentIndex())) return;
    // After the current frame, and only while the shell is still here.
    QPointer<StaffHomeScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_shell || self->m_tabs.isEmpty()) return;
        // Tested again because another navigation or a new set of rights may have come in before
        // the timer fired.
        if (self->m_tabs.contains(self->m_shell->currentIndex())) return;
        self->m_shell->goBranch(self->m_tabs.first(), true);
    });
}

void StaffHomeScreen::afterFirstFrame() {
    // Compact windows (the shorter side below 600 at this moment) poll for credential links.
    const QSize size = WindowMetrics::logicalSize(window());
    // Decided once, on the shorter side: a 1280 x 590 window polls, a 600 x 900 one does not.
    // Resizing later neither starts nor stops the poll here.
    if (std::min(size.width(), size.height()) < kPollShortSideBelow) {
        m_poll = new StaffCredentialsPoll(this, m_container);
        m_poll->start();
    }
}

void StaffHomeScreen::goTo(int index) { m_frame->goTo(index); }

bool StaffHomeScreen::_onBackRequest() { return backToFirstBranchOrAsk(m_shell.data(), this); }

void StaffHomeScreen::_openComposePicker() {
    QWidget* anchor = m_frame->composeAnchor();
    if (!anchor) return;
    QPointer<StaffHomeScreen> self(this);
    // Switches to the community tab first and raises the intent one turn later, once the switch
    // has been made. The provider is kept by address, so only objects that outlive the timer may
    // be passed.
    auto go = [self](const core::StateProvider<int>* tick) {
        if (!self) return;
        self->goTo(staffCommunityTab);
        QTimer::singleShot(0, self, [self, tick] {
            if (self) bumpTick(self->m_container, *tick);
        });
    };
    QList<ComposeOption> options{
        {AppIcons::pen, QStringLiteral("Post"), QStringLiteral("Un messaggio nel feed della palestra"),
         [go] { go(&pendingCreatePostProvider); }},
        {AppIcons::megaphone, QStringLiteral("Promo / Evento"),
         QStringLiteral("Promo o evento in evidenza in cima alla Palestra"), [go] { go(&pendingCreateBannerProvider); }}};
    showComposePicker(anchor, std::move(options));
}

void StaffHomeScreen::_onCheckinEvent(const std::optional<QJsonObject>& frame) {
    if (!frame) return;
    // Today's check-ins are read again; the register shows the member's
    // check-in on its line from the event (StaffDesktopMerged), so the whole
    // member list is not fetched for it.
    m_container.invalidate(staffCheckinsProvider);
    showGateNotice(this, GateNotice::checkin(*frame));
}

// A refused entrance changes no list, so unlike a check-in it invalidates nothing.
void StaffHomeScreen::_onDenialEvent(const std::optional<QJsonObject>& frame) {
    if (!frame) return;
    showGateNotice(this, GateNotice::denial(*frame));
}

namespace {

// The constant exists for its initialiser, which registers the factory during static
// initialisation, before main runs. The string is the lookup key and the widget is returned
// without a parent.
const bool staffShellRegistered = [] {
    PageRegistry::registerShell(QStringLiteral("StaffHomeScreen"),
                                [](core::StatefulNavigationShell& shell, core::ProviderContainer& c) -> QWidget* {
                                    return new StaffHomeScreen(shell, c);
                                });
    return true;
}();

}  // namespace
