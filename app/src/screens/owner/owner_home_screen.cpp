/*
 * Hosts the owner console: wraps the professional shell frame with the compose and settings
 * actions, the back handler and the live updates. The constructor sets the frame up first, then
 * the gym context, then the listeners that use the frame; data warming waits until the event loop
 * turns. Compose requests go through a bottom sheet on narrow windows or a picker at an anchor on
 * wide ones, and both end in compose, which works on the community branch. Denial frames refresh
 * the CRM bundle and raise a notice. Static initialisation at the end registers the shell and the
 * waiver editor's opener.
 */
#include "screens/owner/owner_home_screen.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "providers/client_data_providers.h"
#include "providers/gym_providers.h"
#include "providers/intent_providers.h"
#include "providers/owner_data_providers.h"
#include "providers/unread_counters.h"
#include "providers/websocket_providers.h"
#include "screens/owner/settings/owner_settings_opener.h"
#include "screens/owner/settings/owner_waiver_editor_screen.h"
#include "screens/shell/page_registry.h"
#include "screens/shell/shell_parts.h"
#include "screens/pro/pro_shell_frame.h"
#include "screens/shell/shell_back.h"
#include "services/websocket_service.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/focus_mark.h"
#include "widgets/desk/gate_event_notice.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/sheet_drag_handle.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"
#include "widgets/client_record/waiver_template_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Positions in the shell's branch list, passed on to goTo; they must follow the order of
// ProShellConfig::owner.
enum OwnerBranchIndex { ownerDashboardBranch = 0, ownerCommunityBranch = 4 };

// The sheet's one option: an amber tile, title and subtitle, a chevron.
QWidget* ownerComposeOption(const QString& title, const QString& subtitle, std::function<void()> onTap) {
    TintedBox::Look look;
    look.fill = ClientColors::fg(0.04);
    look.border = ClientColors::fg(0.08);
    look.borderWidth = 1;
    look.radius = 14;
    auto* row = new TintedBox(look);
    row->setObjectName(QStringLiteral("ownerComposeBanner"));
    row->setOnTap(std::move(onTap));
    auto* layout = new QHBoxLayout(row);
    ui::padding(layout, 14, 12, 12, 12);
    ui::spacing(layout, 12);
    TintedBox::Look tile;
    tile.fill = ClientColors::amber();
    // Only the tile's fill is thinned to 16 %; the glyph on it takes a fresh amber at full
    // strength.
    tile.fill.setAlphaF(0.16f);
    tile.radius = 10;
    auto* icon = new TintedBox(tile);
    icon->setFixedSize(px(40), px(40));
    auto* iconLayout = new QVBoxLayout(icon);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(new AppGlyphIcon(AppIcons::megaphone, 20, ClientColors::amber()), 0, Qt::AlignCenter);
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout();
    ui::spacing(texts, 2);
    texts->addWidget(ui::text(title, ui::TextStyle::of(15, 700, ClientColors::textPrimary())));
    QLabel* sub = ui::text(subtitle, ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    // Wrapping, together with the stretch of 1 on the text column, lets a long subtitle grow
    // downwards instead of pushing the chevron out.
    sub->setWordWrap(true);
    texts->addWidget(sub);
    layout->addLayout(texts, 1);
    layout->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 18, ClientColors::textTertiary()));
    return row;
}

}  // namespace

// Completes when the sheet is closed. The callback is taken by value, so it lives in the coroutine
// while the sheet is open; the context is only pointed to and may be deleted meanwhile, which the
// guard detects.
QCoro::Task<void> showOwnerComposeSheet(QWidget* context, std::function<void()> onBanner) {
    QPointer<QWidget> guard(context);
    std::function<QWidget*(const DialogRoute<bool>&)> builder = [](const DialogRoute<bool>& route) -> QWidget* {
        auto* card = new QWidget();
        card->setObjectName(QStringLiteral("ownerComposeSheet"));
        auto* column = new QVBoxLayout(card);
        ui::padding(column, 16, 8, 16, 20);
        ui::spacing(column, 12);
        column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
        column->addWidget(ui::text(QStringLiteral("Crea"), ui::TextStyle::of(18, 800, ClientColors::textPrimary())));
        // The route is copied into the tap handler because the builder has long returned when the
        // tap comes. Tapping pops true, which is the one result that leads to the action.
        column->addWidget(ownerComposeOption(QStringLiteral("Promo / Evento"),
                                             QStringLiteral("Promo o evento in evidenza in cima alla Palestra"),
                                             [route] { route.pop(true); }));
        return card;
    };
    AppSheetOptions options;
    options.useSafeArea = true;
    const QColor background = ClientColors::surface();
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, builder, background, options);
    // Closing the sheet without a choice gives no value, which counts as false below.
    const std::optional<bool> chosen = co_await std::move(sheet);
    // The sheet is closed first; then the action.
    if (guard && chosen.value_or(false) && onBanner) onBanner();
}

OwnerHomeScreen::OwnerHomeScreen(core::StatefulNavigationShell& shell, core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_shell(&shell), m_container(container) {
    setObjectName(QStringLiteral("ownerHomeScreen"));
    ProShellConfig config = ProShellConfig::owner();
    // These callbacks must be in the config before it is moved into the frame; afterwards the
    // local config is spent.
    config.compose = [this](ProShellFrame&) { openComposePicker(); };
    config.composeOnCompact = true;
    // The account card opens the gym's settings over the console.
    config.openSettings = [this](ProShellFrame&) {
        // An open side panel is closed before the settings open, so the two do not lie over each
        // other.
        closeSidePanelHost();
        openOwnerSettings(this, m_container);
    };
    m_frame = new ProShellFrame(shell, container, std::move(config));
    // The handler takes the frame in, which is why the layout holds the handler and not the frame
    // itself.
    m_back = BackRequestHandler::forConsole(m_frame, shell, this);
    m_back->setObjectName(QStringLiteral("ownerBackHandler"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_back);

    // The gym every owner page works in is known before any of them is built.
    syncOwnerGymContext(m_container);
    // The value is dropped; the read is made so that the service exists from the console's start,
    // not from the first page that asks for it.
    m_container.read(websocketServiceProvider);
    // Passing this as the context ends the connection with the screen, so no frame reaches a
    // deleted console.
    connect(&denialNotifier(), &FrameNotifier::changed, this,
            [this](const std::optional<QJsonObject>& frame) { _onDenialEvent(frame); });
    // While a composer is open the compact round icons stand aside.
    m_container.watch(composerActiveProvider, this, [this](bool active) { m_frame->setFloatingIconsShown(!active); });
    // The number of gyms is read once: an owner of several gyms gets the 60 s re-read.
    if (m_container.read(ownerGymsProvider).size() > 1) {
        // With one gym or none the pointer gets no timer. The count is not watched, so a second
        // gym added later starts the re-read only in a newly built console.
        m_unreadTimer = core::Clock::instance().createTimer(this);
        connect(m_unreadTimer, &core::ClockTimer::timeout, this, [this] {
            // A tick while the console is hidden does nothing; the timer keeps running and the
            // next visible tick catches up.
            if (isVisible()) m_container.invalidate(unreadNotificationsProvider);
        });
        m_unreadTimer->start(kUnreadRefreshMs);
    }
    // The zero timer lets the constructor return and the event loop turn before any loading
    // begins. It is bound to this screen, so it does not fire once the screen is gone.
    QTimer::singleShot(0, this, [this] { afterFirstFrame(); });
}

OwnerHomeScreen::~OwnerHomeScreen() = default;

void OwnerHomeScreen::afterFirstFrame() {
    // The owner pages' data starts loading; failures stay quiet. The CRM's
    // bundle (every member's row) is read when its page opens, not ahead.
    core::warmRead(m_container, ownerDashboardBundleProvider);
    core::warmRead(m_container, ownerFacilitiesBundleProvider);
    core::warmRead(m_container, ownerSettingsBundleProvider);
    core::warmRead(m_container, pinnedShowcaseProvider(QString()));
    // A notification tapped before the console existed is still pending here, so the notifications
    // sheet opens now that there is a screen to carry it.
    if (m_container.read(pendingNotificationTapProvider)) showNotificationsSheet(this, m_container);
}

void OwnerHomeScreen::goTo(int index) { m_frame->goTo(index); }

// The branch change is handed over as a callback rather than made here, so the compose flow itself
// decides when to switch to the community page.
void OwnerHomeScreen::compose(bool banner) {
    composeOnCommunity(this, m_container, [this] { goTo(ownerCommunityBranch); }, banner);
}

void OwnerHomeScreen::composePost() { compose(false); }
void OwnerHomeScreen::composeBanner() { compose(true); }

// The screen is guarded in each option, since the sheet or picker can outlast it and a tap would
// then reach a deleted object.
void OwnerHomeScreen::openComposePicker() {
    QPointer<OwnerHomeScreen> self(this);
    if (!m_frame->isWide()) {
        // The returned task is not awaited: it runs on by itself, and the callback brings the
        // choice back.
        showOwnerComposeSheet(this, [self] {
            if (self) self->composeBanner();
        });
        return;
    }
    QWidget* anchor = m_frame->composeAnchor();
    // Without an anchor the picker has nothing to attach to, so the request is dropped.
    if (!anchor) return;
    QList<ComposeOption> options{
        {AppIcons::pen, QStringLiteral("Post"), QStringLiteral("Un messaggio nel feed della palestra"),
         [self] {
             if (self) self->composePost();
         }},
        {AppIcons::megaphone, QStringLiteral("Promo / Evento"),
         QStringLiteral("Promo o evento in evidenza in cima alla Palestra"), [self] {
             if (self) self->composeBanner();
         }}};
    showComposePicker(anchor, std::move(options));
}

bool OwnerHomeScreen::_onBackRequest() { return backToFirstBranchOrAsk(m_shell.data(), this); }

// The notifier can also report an empty value, which is no denial and changes nothing.
void OwnerHomeScreen::_onDenialEvent(const std::optional<QJsonObject>& frame) {
    if (!frame) return;
    // The bundle is marked stale before the notice appears, so CRM rows are read again after a
    // denial instead of showing the state before it.
    m_container.invalidate(ownerCrmBundleProvider);
    showGateNotice(this, GateNotice::denial(*frame));
}

namespace {

const bool ownerShellRegistered = [] {
    PageRegistry::registerShell(QStringLiteral("OwnerHomeScreen"),
                                [](core::StatefulNavigationShell& shell, core::ProviderContainer& c) -> QWidget* {
                                    return new OwnerHomeScreen(shell, c);
                                });
    // The waiver cards and the day-pass settings open the owner's waiver editor.
    setWaiverEditorOpener([](QWidget* context, core::ProviderContainer& c, QString kind) -> QCoro::Task<void> {
        // The kind is moved into the editor, as this coroutine owns its copy; awaiting the push
        // makes the opener's task complete only when the pushed page does.
        co_await pushInPlace<bool>(context, new OwnerWaiverEditorScreen(c, std::move(kind)));
    });
    return true;
}();

}  // namespace
