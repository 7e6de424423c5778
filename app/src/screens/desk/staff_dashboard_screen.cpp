/*
 * Shows the front desk's member page in one of two layouts chosen by window width: a narrow
 * scrolling page built here, or a wide workspace made by another widget. Showing and resizing both
 * lead to the placing step, which builds the layout it needs the first time and switches between
 * them. Provider watches rebuild the narrow page's actions, figures and list; while that page is
 * not placed, figures and list only note that they are stale and are redone when it returns.
 * Filters and search text are kept as state on the screen, so each rebuild starts from them. Taps
 * lead to sheets, dialogs and requests that run as coroutines, which check that the page still
 * exists after each wait before using it.
 */
#include "screens/desk/staff_dashboard_screen.h"

#include "screens/desk/staff_enrolment_wizard.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/dev_tools.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/heap_trim.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "icons/app_glyph.h"
#include "models/conversation_list.h"
#include "models/desk_member.h"
#include "models/staff_permissions.h"
#include "providers/client_service_provider.h"
#include "providers/staff_data_providers.h"
#include "providers/staff_permissions_provider.h"
#include "screens/shell/page_registry.h"
#include "screens/desk/staff_desk_frame.h"
#include "screens/desk/staff_desk_requests.h"
#include "screens/desk/staff_desktop_merged.h"
#include "screens/desk/staff_manual_check_in.h"
#include "screens/desk/staff_member_profile.h"
#include "services/client_service.h"
#include "services/staff_service.h"
#include "services/websocket_service.h"
#include "utils/api_error_text.h"
#include "platform/crash_reporting.h"
#include "utils/person_labels.h"
#include "widgets/after_paint.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/client_import_flow.h"
#include "widgets/client_record_kit.h"
#include "widgets/dashboard_slots.h"
#include "widgets/desk/desk_avatar.h"
#include "widgets/desk/desk_member_list.h"
#include "widgets/desk_prompts.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/page_focus.h"
#include "widgets/search_field.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"
#include "widgets/wheel_pull_refresh.h"
#include "widgets/wrap_layout.h"
#include "widgets/app_anim.h"
#include "widgets/shell/app_bottom_nav.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr qint64 kDeskCheckinsRefreshMs = 10000;
constexpr int kDeskWideAbove = 1024;

// The flag exists for its initialiser, which runs at static initialisation and enters the page in
// the registry. The text name is the key the page is created by, so it must change together with
// whatever asks for it. The page is made without a parent, so whoever requests it has to take it
// over.
const bool kStaffDashboardRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("StaffDashboardScreen"), [](const PageArgs& args) -> QWidget* {
        return new StaffDashboardScreen(args.container);
    });
    return true;
}();

// One filter chip. The key is compared with the current filter and handed on unchanged to the
// member list, so it is an identifier and not display text. The label is read as UTF-8, the key as
// Latin-1.
struct DeskChipSpec {
    const char* key;
    const char* label;
    QColor color;
};


// The button shows a glyph alone, so the label goes into its tip. The name becomes the object name
// by which the button can be found.
QWidget* deskQuickIcon(AppGlyph glyph, const QString& label, std::function<void()> onTap, const QString& name) {
    auto* button = new AppActionIconButton(glyph, std::move(onTap));
    button->setObjectName(name);
    button->setTip(label);
    button->setButtonSize(42);
    button->setCornerRadius(14);
    button->setIconSize(20);
    return button;
}

QWidget* deskStatFigure(const QString& text, const QString& name) {
    QLabel* l = ui::text(text, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace

// The handler runs from inside the chip's own tap. A handler that rebuilds the chip row would
// delete the chip while it is still handling that tap, which is why rebuildChips defers its work.
TintedBox* staffFilterChip(const QString& label, const QColor& color, bool selected, std::function<void()> onTap) {
    TintedBox* chip = deskChipBox({QStringLiteral("staffFilterChip"), 0.5, QMargins(12, 6, 12, 6)}, label, color, selected);
    chip->setOnTap(std::move(onTap));
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

StaffDashboardScreen::StaffDashboardScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("staffDashboardScreen"));
    m_layouts = desk_frame::pageStack(this);
    // Tab and a screen reader go through the page as it reads, top to bottom:
    // the quick actions made once the rights are read come before the
    // search, as do the chips and the list made again after it.
    page_focus::keepOrderedAsLaidOut(this);
    // No layout exists yet when these watches are set; placeLayout makes one on the first show or
    // resize. The rebuild methods must therefore cope with being called early: rebuildActions
    // returns without its row, the figures and the list go through narrowPlaced.
    m_container.watch(myStaffPermissionsProvider, this, [this](const auto&) { rebuildActions(); });
    // The member list feeds two places, the count in the figures and the rows. Check-ins touch
    // only the figures, so their watch below leaves the rows alone.
    m_container.watch(staffMembersProvider, this, [this](const auto&) {
        rebuildStats();
        rebuildList();
    });
    m_container.watch(staffCheckinsProvider, this, [this](const auto&) { rebuildStats(); });
    connect(&checkinNotifier(), &FrameNotifier::changed, this,
            [this](const std::optional<QJsonObject>& frame) { onCheckinEvent(frame); });
    m_refresh = core::Clock::instance().createTimer(this);
    // Only while the narrow page is the one shown: the wide workspace reads
    // today's check-ins on its own timer, and a hidden page needs none.
    connect(m_refresh, &core::ClockTimer::timeout, this, [this] {
        if (isVisible() && m_narrow && m_layouts->currentWidget() == m_narrow) m_container.invalidate(staffCheckinsProvider);
    });
    m_refresh->start(kDeskCheckinsRefreshMs);
}

StaffDashboardScreen::~StaffDashboardScreen() = default;

// Makes the narrow page once; later visits reuse it. It leaves behind the empty rows and lists
// that the rebuild methods fill. Only chips and actions are filled at the end of this method:
// figures and members are refused until placeLayout has marked the page as placed, and it rebuilds
// them itself afterwards.
void StaffDashboardScreen::buildNarrow() {
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("staffDashboardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_layouts->addWidget(scroll);
    m_narrow = scroll;
    auto* host = new QWidget();
    host->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(ui::centredColumn(host, 760));
    // The console's bottom bar floats over the narrow page's end.
    ui::padding(column, 20, 18, 20, AppBottomNav::kPageEndRoom);
    column->setSpacing(px(14));
    scroll->setWidget(host);
    host->setAutoFillBackground(false);  // setWidget turns it on
    // The callbacks below go to child widgets and to work that may finish late, so they hold a
    // guarded pointer and do nothing once the page is gone.
    QPointer<StaffDashboardScreen> self(this);
    m_pull = new WheelPullRefresh(scroll, this, [self] {
        if (self) self->refresh();
    });

    QLabel* title = ui::text(QStringLiteral("Utenti"), ui::TextStyle::of(24, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("staffDashboardTitle"));
    column->addWidget(title);
    m_actions = new QHBoxLayout();
    m_actions->setSpacing(px(8));
    column->addLayout(m_actions);
    auto* statsBox = new TintedBox({.fill = ClientColors::surface(), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 16});
    statsBox->setObjectName(QStringLiteral("staffStatsStrip"));
    m_stats = new QHBoxLayout(statsBox);
    m_stats->setContentsMargins(px(16), px(12), px(16), px(12));
    column->addWidget(statsBox);
    QVariantMap slotValues;
    slotValues.insert(QStringLiteral("bottomGap"), 0.0);
    const DashboardSlotArgs slotArgs{m_container, slotValues};
    QWidget* shifts = DashboardSlots::build(QString::fromLatin1(dashboard_slot::myShiftsCard), slotArgs);
    // The slot can give no card, in which case nothing is added and the column closes up.
    if (shifts) column->addWidget(shifts);
    // The requests' cards one a turn, each after the window's paint of the one before.
    auto* fills = new DeskRequestFills(this);
    column->addWidget(new PendingTransfersBanner(m_container, fills));
    column->addWidget(new PendingPackRequestsBanner(m_container, fills));
    column->addWidget(new OutgoingInvitesChip(m_container, fills));
    // Made before the search field because the field takes it as its trailing widget and the
    // field's callback shows or hides it. It starts hidden, as the field starts empty.
    auto* clear = new AppActionIconButton(AppIcons::close, [this] { setSearchText(QString()); }, AppIconButtonLook{.ghost = true});
    clear->setObjectName(QStringLiteral("staffSearchClear"));
    clear->setTip(QStringLiteral("Cancella"));
    clear->setButtonSize(28);
    clear->hide();
    m_searchField = new AppSearchField(QStringLiteral("Cerca clienti..."), [this, clear](const QString& text) {
        clear->setVisible(!text.isEmpty());
        // The clear button is updated before this test, so it follows the text even when the
        // filter has not changed. The test itself avoids a list rebuild when the text reported is
        // the one already in use.
        if (m_search == text) return;
        m_search = text;
        rebuildList();
    }, clear);
    m_searchField->setObjectName(QStringLiteral("staffMemberSearch"));
    column->addWidget(m_searchField);
    // A receptionist types a member's name straight away: the search is the
    // page's first focus, whether the quick actions above it came in before.
    // The shifts and the requests' cards that come in above it push it down:
    // the page follows it until the person acts, so the focus is in view.
    page_focus::setFirstControl(scroll, m_searchField->input(), page_focus::FirstControlView::followedWhileThePageFills);
    auto* chipHost = new QWidget();
    chipHost->setObjectName(QStringLiteral("staffFilterChips"));
    m_chips = new WrapLayout(px(6), px(6), chipHost);
    m_chips->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chipHost);
    // Holds what stands in for the members: the spinner, the load error or the empty notice. The
    // rows themselves are painted by m_memberList below it, and rebuildList shows one or the
    // other.
    m_list = new QVBoxLayout();
    m_list->setSpacing(px(8));
    column->addLayout(m_list);
    m_memberList = new DeskMemberList();
    m_memberList->hide();
    // The only action, the forced removal, is a developer's tool.
    m_memberList->setActionsShown(devToolsEnabled());
    // The list outlives none of these calls by itself, so each callback tests the guarded pointer
    // before calling back into the screen.
    m_memberList->onOpen = [self](const QJsonObject& member) {
        if (self) self->_viewMemberProfile(member);
    };
    m_memberList->onActions = [self](const QJsonObject& member) {
        if (self) self->_showMemberActions(member);
    };
    m_memberList->onChat = [self](const QJsonObject& member) {
        const QString actionId = desk_member::actionId(member);
        // A member without an action id cannot be addressed in a chat, so the tap does nothing.
        if (!self || actionId.isEmpty()) return;
        platform::runDetached(self->_openChatWithUser(actionId, desk_member::nameOrUsername(member, QStringLiteral("?")),
                                                      json::textOf(member.value(QLatin1StringView("profile_picture")))));
    };
    column->addWidget(m_memberList);
    column->addStretch();

    rebuildChips();
    rebuildActions();
    // The page's first paint draws its title, its actions and the day's
    // figures (a paint of the window while the page is covered, its rights
    // being read, does not count); the shifts, the search, the chips and the
    // members come on the paints after it, one a paint (all of it drawn for the first time in one
    // paint, with the shell around it, went over a frame at the sign-in).
    ui::paintInTurnsAfter(title, {shifts, m_searchField, chipHost, m_memberList});
}


// Reloads members and check-ins for the pull gesture. It needs m_pull, so it may run only after
// buildNarrow. A second pull while one is under way returns at once; otherwise the first to finish
// would stop the indicator while the other was still loading.
QCoro::Task<void> StaffDashboardScreen::refresh() {
    if (m_refreshing) co_return;
    QPointer<StaffDashboardScreen> self(this);
    // A local reference, because the page may be destroyed during the first wait and the second
    // read would then reach the container through a dead object. The page itself is checked only
    // once both reads have settled.
    core::ProviderContainer& c = m_container;
    m_refreshing = true;
    m_pull->setRefreshing(true);
    // Both providers are invalidated before the first wait, so the second one is not left with its
    // old value until the first has settled.
    c.invalidate(staffMembersProvider);
    c.invalidate(staffCheckinsProvider);
    co_await core::settledRead(c, staffMembersProvider);
    co_await core::settledRead(c, staffCheckinsProvider);
    if (!self) co_return;
    m_refreshing = false;
    m_pull->setRefreshing(false);
}

void StaffDashboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeLayout();
}

void StaffDashboardScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeLayout();
}

// Decides which layout is shown. It runs on every resize and show, so each step must be harmless
// when repeated: widgets are made only if missing, and the stale flag is cleared as it is read.
// The width is that of the whole window, not of this widget, so 1025 gives the workspace and 1024
// the narrow page.
void StaffDashboardScreen::placeLayout() {
    // Wider than 1024 logical px: the two-panel workspace (1024 itself is narrow).
    const bool wide = WindowMetrics::logicalWidth(window()) > kDeskWideAbove;
    if (wide && !m_desktop && !m_narrow && !m_firstPlaced) {
        // The page's first placing (the sign-in): the workspace is made on
        // the turn after the window's next paint, not in the turn that builds
        // the shell and the page around it (both in one went over a frame at
        // the large gym). Until then the page is empty.
        if (!std::exchange(m_desktopQueued, true)) {
            QPointer<StaffDashboardScreen> self(this);
            ui::afterNextPaint(this, [self] {
                if (!self) return;
                self->m_desktopQueued = false;
                self->m_firstPlaced = true;
                self->placeLayout();
            });
        }
        return;
    }
    // Reached without the delay when the narrow page already exists, as when a window is widened
    // from 900 to 1300.
    if (wide && !m_desktop) {
        m_desktop = new StaffDesktopMerged(m_container);
        m_layouts->addWidget(m_desktop);
        // Building its register's rows left their pieces behind: their pages go back to the system.
        core::trimHeapSoon();
    }
    // The narrow page is made when it is first the page shown (a wide
    // window never makes it).
    if (!wide && !m_narrow) buildNarrow();
    // Must be set before the rebuilds further down. With the old value narrowPlaced would refuse
    // them and mark the page stale again, leaving old members on screen.
    m_narrowIsPlaced = !wide;
    if (wide) {
        m_layouts->setCurrentWidget(m_desktop);
        // The narrow page stays made, but its list lets the members and their
        // search texts go while the workspace shows: they are made again when
        // the narrow page is placed.
        if (m_memberList && m_memberList->heldMembers() > 0) {
            m_memberList->release();
            // Without this flag the emptied list would come back blank, since nothing else tells
            // the narrow page that its rows are gone.
            m_narrowStale = true;
        }
        return;
    }
    // The narrow page becomes current before the workspace is taken out of the stack, so the stack
    // has a page to show throughout.
    m_layouts->setCurrentWidget(m_narrow);
    // What the members gave while the workspace was shown (or before the first placing).
    if (std::exchange(m_narrowStale, false)) {
        rebuildStats();
        rebuildList();
    }
    if (m_desktop) {
        // Crossing the breakpoint ends the workspace; its searches and filter go with it.
        m_layouts->removeWidget(m_desktop);
        // Deletion waits for the event loop because this can run inside a resize event. Clearing
        // the pointer right away makes the next wide placing build a new workspace instead of
        // using the one about to go.
        m_desktop->deleteLater();
        m_desktop = nullptr;
        // Its register's rows and replies go with it: their pages go back to the system.
        core::trimHeapSoon();
    }
}

// Works as a toggle. With no filter, "cash" sets it; "cash" again clears it; "active" while "cash"
// is set replaces it. Passing no key clears the filter whatever it was. The chips are rebuilt too,
// since their selected look is fixed when they are made.
void StaffDashboardScreen::setSubscriptionFilter(std::optional<QString> key) {
    m_subscriptionFilter = m_subscriptionFilter == key ? std::nullopt : key;
    rebuildChips();
    rebuildList();
}

// Same toggle as above, held separately, so one subscription filter and one certificate filter can
// be active together with the search.
void StaffDashboardScreen::setCertificateFilter(std::optional<QString> key) {
    m_certificateFilter = m_certificateFilter == key ? std::nullopt : key;
    rebuildChips();
    rebuildList();
}

// Sets the search from code, including the clear button. Before the narrow page exists there is no
// field to write to, so only the stored text changes and no list is rebuilt.
void StaffDashboardScreen::setSearchText(const QString& text) {
    if (!m_searchField) {
        m_search = text;
        return;
    }
    m_searchField->setText(text);
    if (QWidget* clear = m_searchField->trailing()) clear->setVisible(!text.isEmpty());
    // If the field reports the new text during setText, its callback has already stored it and
    // rebuilt the list; this test then prevents a second rebuild. If it does not report it, the
    // lines below do the work.
    if (m_search == text) return;
    m_search = text;
    rebuildList();
}

// Empties and refills the quick action row from the rights as they are now. It is called by the
// rights watch and by buildNarrow, so rights that arrive before the row exists are picked up when
// it is made.
void StaffDashboardScreen::rebuildActions() {
    if (!m_actions) return;
    ui::clear(m_actions);
    const StaffPermissions rights = staffPermissionsOf(m_container.read(myStaffPermissionsProvider));
    // Editing clients unlocks enrolment, the invitation QR code and the import together. Check-in
    // needs its own edit right, while the agenda needs only the right to view courses.
    const bool clients = rights.canEdit(QStringLiteral("clients"));
    QPointer<StaffDashboardScreen> self(this);
    if (clients) {
        auto* enrol = new AppActionButton(QStringLiteral("Registra cliente"), [self] {
            if (!self) return;
            EnrolmentWizardOptions options;
            options.bottomSheetOnly = true;
            // The wizard is a coroutine, so it is handed to runDetached; the click handler returns
            // while the wizard is still open.
            platform::runDetached(showClientRegistrationWizard(self, self->m_container, options));
        }, AppActionVariant::primary);
        enrol->setObjectName(QStringLiteral("staffEnrolClient"));
        enrol->setIcon(AppIcons::userAdd);
        m_actions->addWidget(enrol, 1);
        m_actions->addWidget(deskQuickIcon(AppIcons::qrCode, QStringLiteral("QR Invito"), [self] {
            if (self) showJoinQrCodeDialog(self, self->m_container);
        }, QStringLiteral("staffQuickJoinQr")));
        m_actions->addWidget(deskQuickIcon(AppIcons::database, QStringLiteral("Importa clienti"), [self] {
            if (self) platform::runDetached(runStaffClientImport(self, self->m_container));
        }, QStringLiteral("staffQuickImport")));
    } else {
        // Takes the space the enrolment button would have filled, which keeps the remaining icons
        // at the right end of the row.
        m_actions->addStretch(1);
    }
    if (rights.canEdit(QStringLiteral("checkin")))
        m_actions->addWidget(deskQuickIcon(AppIcons::accessGate, QStringLiteral("Check-in"), [self] {
            if (self) showManualCheckInSheet(self, self->m_container);
        }, QStringLiteral("staffQuickCheckIn")));
    if (rights.canView(QStringLiteral("courses")))
        m_actions->addWidget(deskQuickIcon(AppIcons::calendar, QStringLiteral("Agenda team"), [self] {
            if (self) presentRoute(rootNavigator(), AppAnim::pageRoute(surfacePage(QStringLiteral("TeamAgendaScreen"),
                                                                                 QStringLiteral("Agenda team"), {}, self->m_container)));
        }, QStringLiteral("staffQuickAgenda")));
}

// Not a plain question: a false answer also records that an update was missed. rebuildStats and
// rebuildList ask it first and return on false, and placeLayout redoes both when the narrow page
// is next placed. Calling it for any other purpose would cause a needless rebuild.
bool StaffDashboardScreen::narrowPlaced() {
    // Thousands of members at a large gym: their cards' search texts and the
    // figures are not made for a page that is not shown.
    if (!m_narrowIsPlaced) m_narrowStale = true;
    return m_narrowIsPlaced;
}

void StaffDashboardScreen::rebuildStats() {
    if (!narrowPlaced()) return;
    const auto members = m_container.read(staffMembersProvider);
    const auto checkins = m_container.read(staffCheckinsProvider);
    // An ellipsis stands for a figure that has no value yet, so a failed load looks the same as
    // one in progress here; the list below is what reports the error for members.
    const QString memberCount = members.hasValue() ? QString::number(members.value().size()) : QString::fromUtf8("…");
    const QString checkinCount =
        checkins.hasValue() ? QString::number(json::intOr(checkins.value(), QLatin1StringView("count"), 0)) : QString::fromUtf8("…");
    // The two figures joined form a key for what is drawn: 250 members and 12 check-ins give
    // "250|12", and with check-ins still loading "250|…". The same key means nothing to redraw,
    // which matters because check-ins are read again every 10 s. The count test lets the first
    // build through when the row is still empty.
    if (memberCount + QLatin1Char('|') + checkinCount == m_statsShown && m_stats->count() > 0) return;
    m_statsShown = memberCount + QLatin1Char('|') + checkinCount;
    ui::clear(m_stats);
    m_stats->addWidget(deskStatFigure(memberCount + QStringLiteral(" clienti"), QStringLiteral("staffStatMembers")), 1);
    auto* divider = new QWidget();
    divider->setFixedSize(1, px(22));
    // A plain widget paints no background of its own, so the line is drawn by filling it with the
    // palette's window colour, set just below.
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, ClientColors::fg(0.12));
    divider->setPalette(pal);
    m_stats->addWidget(divider);
    m_stats->addWidget(deskStatFigure(checkinCount + QStringLiteral(" check-in oggi"), QStringLiteral("staffStatCheckins")), 1);
}

// Makes all chips again so that the selected one matches the two filters. It returns early while
// there is no chip row; buildNarrow calls it once the row exists.
void StaffDashboardScreen::rebuildChips() {
    if (!m_chips) return;
    ui::clear(m_chips);
    const DeskChipSpec subscriptions[] = {{"active", "Attivi", ClientColors::success()},
                                          {"cash", "Cash", AppColors::primary()},
                                          {"lapsed", "In ritardo", ClientColors::warning()}};
    const DeskChipSpec certificates[] = {{"valid", "Cert valido", ClientColors::success()},
                                         {"expiring", "In scadenza", ClientColors::warning()},
                                         {"expired", "Scaduto", ClientColors::danger()},
                                         {"pending", "Da verificare", QColor(0xEA, 0xB3, 0x08)},
                                         {"missing", "Cert mancante", QColor(0x9C, 0xA3, 0xAF)}};
    QPointer<StaffDashboardScreen> self(this);
    for (const DeskChipSpec& s : subscriptions) {
        const QString key = QLatin1String(s.key);
        m_chips->addWidget(staffFilterChip(QString::fromUtf8(s.label), s.color, m_subscriptionFilter == key, [self, key] {
            // The tap must finish first: setSubscriptionFilter rebuilds this row and would
            // otherwise delete the chip that is still running this handler. A zero delay moves the
            // change to the next turn of the event loop, and the page is tested again there.
            QTimer::singleShot(0, self, [self, key] {
                if (self) self->setSubscriptionFilter(key);
            });
        }));
    }
    auto* divider = new QWidget();
    divider->setFixedSize(1, px(20));
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, ClientColors::fg(0.14));
    divider->setPalette(pal);
    m_chips->addWidget(divider);
    for (const DeskChipSpec& s : certificates) {
        const QString key = QLatin1String(s.key);
        m_chips->addWidget(staffFilterChip(QString::fromUtf8(s.label), s.color, m_certificateFilter == key, [self, key] {
            // Deferred for the same reason as the subscription chips, since this filter rebuilds
            // the whole row as well.
            QTimer::singleShot(0, self, [self, key] {
                if (self) self->setCertificateFilter(key);
            });
        }));
    }
}

// Shows one of four states: rows, an empty notice, a load error or a spinner. It starts from
// nothing each time, so no notice from an earlier state can remain beside the rows.
void StaffDashboardScreen::rebuildList() {
    if (!narrowPlaced()) return;
    // Counts only rebuilds that were carried out; calls refused while the narrow page is not
    // placed do not add to it.
    ++m_narrowBuilds;
    ui::clear(m_list);
    m_shown.clear();
    const auto members = m_container.read(staffMembersProvider);
    // The value is tested before the error, so a state that holds members shows them even if it
    // also reports an error. The error view appears only when there is nothing to list.
    if (!members.hasValue()) {
        // The old members are dropped as well as hidden, so the painted list keeps no rows that
        // m_shown, cleared above, no longer names.
        m_memberList->setMembers({});
        m_memberList->hide();
        if (members.hasError()) {
            LoadErrorView::Options look;
            look.icon = AppIcons::warning;
            look.dangerIcon = true;
            look.retryName = QStringLiteral("staffMembersRetry");
            auto* box = new LoadErrorView(QStringLiteral("Errore: ") + members.errorText(), look);
            box->setObjectName(QStringLiteral("staffMembersError"));
            QPointer<StaffDashboardScreen> self(this);
            connect(box, &LoadErrorView::retryRequested, this, [self] {
                // Retry only invalidates the provider; the new state comes back through the watch
                // set in the constructor, which calls this method again.
                if (self) self->m_container.invalidate(staffMembersProvider);
            });
            m_list->addWidget(box);
        } else {
            m_list->addWidget(new KitSpinner(28, AppColors::primary(), 3), 0, Qt::AlignCenter);
        }
        return;
    }
    // The painted list filters the members (their search texts made once per
    // list) and shows them; no widget is made per member.
    m_memberList->setMembers(members.value());
    m_memberList->setFilter(m_subscriptionFilter, m_certificateFilter, m_search);
    m_shown = m_memberList->members();
    m_memberList->setVisible(!m_shown.isEmpty());
    // An empty gym and a filter that matches nobody end here alike, with the same notice.
    if (m_shown.isEmpty()) {
        auto* empty = new QWidget();
        empty->setObjectName(QStringLiteral("staffMembersEmpty"));
        auto* column = new QVBoxLayout(empty);
        column->setContentsMargins(0, px(24), 0, px(24));
        column->addWidget(new AppGlyphIcon(AppIcons::users, 34, record_kit::mutedText(), empty), 0, Qt::AlignCenter);
        QLabel* text = ui::text(QStringLiteral("Nessun cliente trovato"), ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()), empty);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        m_list->addWidget(empty);
    }
}

void StaffDashboardScreen::_viewMemberProfile(const QJsonObject& member) {
    // The profile is opened by the member's id, while chat and removal use the action id. A member
    // without an id opens nothing.
    const QString id = desk_member::id(member).value_or(QString());
    if (id.isEmpty()) return;
    showStaffMemberProfileSheet(this, m_container, id);
}

void StaffDashboardScreen::_showMemberActions(const QJsonObject& member) {
    const QString actionId = desk_member::actionId(member);
    // Developer tools are tested here too, not only when the list decides to show the action, so a
    // call from elsewhere opens no sheet either.
    if (actionId.isEmpty() || !devToolsEnabled()) return;
    const QString name = desk_member::nameOrUsername(member, QStringLiteral("cliente"));
    QPointer<StaffDashboardScreen> self(this);
    // The builder takes the name by value and nothing from the page, so it stays valid however
    // late the sheet is built.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [name](const DialogRoute<bool>& route) -> QWidget* {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("staffMemberActionsSheet"));
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(px(16), px(10), px(16), px(20));
        column->setSpacing(px(10));
        column->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
        auto* entry = new TintedBox({.fill = ClientColors::fg(0.03), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 12});
        entry->setObjectName(QStringLiteral("staffMemberRemoveEntry"));
        auto* line = new QHBoxLayout(entry);
        line->setContentsMargins(px(14), px(12), px(14), px(12));
        line->setSpacing(px(12));
        line->addWidget(new AppGlyphIcon(AppIcons::trash, 20, ClientColors::danger(), entry));
        auto* texts = new QVBoxLayout();
        texts->addWidget(record_kit::label(QStringLiteral("Rimuovi dalla palestra"), 14, 700, ClientColors::danger(), false, entry));
        QLabel* second = record_kit::label(QStringLiteral("Forza l'uscita di ") + name +
                                               QString::fromUtf8(" (debug). Non cancella l'abbonamento — fallo separatamente."),
                                           12, 400, record_kit::mutedText(), false, entry);
        second->setWordWrap(true);
        texts->addWidget(second);
        line->addLayout(texts, 1);
        entry->setOnTap([route] { route.pop(true); });
        entry->setCursor(Qt::PointingHandCursor);
        column->addWidget(entry);
        return sheet;
    };
    // The coroutine gets everything as parameters and captures nothing. Parameters are copied into
    // the coroutine's frame and survive its waits; captures would live in this temporary lambda,
    // which is destroyed at the end of the statement while the sheet is still open.
    [](QPointer<StaffDashboardScreen> page, std::function<QWidget*(const DialogRoute<bool>&)> builder, QJsonObject m,
       QString id) -> QCoro::Task<void> {
        AppSheetOptions options;
        QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(page, builder, ClientColors::surface(), options);
        const std::optional<bool> chosen = co_await std::move(sheet);
        // A sheet closed without a choice gives no value and counts as no. A tap on the entry only
        // leads to the confirmation in _confirmKick; nothing is removed yet.
        if (!page || !chosen.value_or(false)) co_return;
        page->_confirmKick(m, id);
    }(self, build, member, actionId);
}

// Asks for confirmation, sends the removal, then reports the result. Member and id are taken by
// value because the caller's copies may be gone while the dialog or the request is waited for.
QCoro::Task<void> StaffDashboardScreen::_confirmKick(QJsonObject member, QString actionId) {
    QPointer<StaffDashboardScreen> self(this);
    const QString name = desk_member::nameOrUsername(member, QStringLiteral("questo cliente"));
    auto* body = ui::text(QStringLiteral("Sei sicuro di voler rimuovere ") + name +
                              QStringLiteral(" dalla palestra? Trainer e nutrizionista associati verranno scollegati. "
                                             "L'abbonamento attivo, se esiste, NON viene annullato."),
                          ui::TextStyle::of(13.5, 400, ClientColors::textPrimary()));
    body->setWordWrap(true);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.pop(false); });
        cancel->setObjectName(QStringLiteral("staffKickCancel"));
        auto* remove = new AppActionButton(QStringLiteral("Rimuovi"), [route] { route.pop(true); }, AppActionVariant::danger);
        remove->setObjectName(QStringLiteral("staffKickConfirm"));
        return QList<QWidget*>{cancel, remove};
    };
    const QString title = QStringLiteral("Rimuovi dalla palestra");
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(this, title, body, options);
    const std::optional<bool> answer = co_await std::move(dialog);
    // Cancel, a dismissed dialog and a page that has closed all stop here, before any request is
    // sent.
    if (!self || !answer.value_or(false)) co_return;
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    try {
        co_await service->kickClientFromGym(actionId, false);
    } catch (...) {
        // The exception is kept and thrown again in an inner block to sort it by type. An HTTP
        // error whose body is an object with a "detail" replaces the general message with that
        // text; any other error, or a null or missing detail, keeps "Impossibile rimuovere il
        // cliente".
        const std::exception_ptr error = std::current_exception();
        if (!self) co_return;
        QString text = QStringLiteral("Impossibile rimuovere il cliente");
        try {
            std::rethrow_exception(error);
        } catch (const http::HttpError& e) {
            if (e.response() && e.response()->data.isObject()) {
                const QJsonValue detail = e.response()->data.toObject().value(QLatin1StringView("detail"));
                if (!(detail.isNull() || detail.isUndefined())) text = json::textOf(detail);
            }
        } catch (...) {
        }
        showAppToast(this, text, ToastOptions::errorIf(true));
        co_return;
    }
    if (!self) co_return;
    // The row is not taken out by hand. Invalidating the members brings a new list through the
    // watch, which updates the figures and the rows together.
    m_container.invalidate(staffMembersProvider);
    showAppToast(this, name + QStringLiteral(" rimosso dalla palestra"));
}

// Loads the conversations first and opens the chat sheet only when they have arrived, so a failed
// load gives a message and no sheet. The three texts are taken by value, since the list's callback
// that supplied them has long returned by then.
QCoro::Task<void> StaffDashboardScreen::_openChatWithUser(QString id, QString name, QString photo) {
    if (id.isEmpty()) co_return;
    QPointer<StaffDashboardScreen> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QJsonArray all;
    try {
        all = co_await service->getConversations(false);
    } catch (...) {
        // The text is made inside the handler, where the current exception is available, and
        // without using the page, which is tested only afterwards.
        const QString text = apiErrorText(std::current_exception());
        if (self) showAppToast(this, QStringLiteral("Errore apertura chat: ") + text, ToastOptions::errorIf(true));
        co_return;
    }
    if (!self) co_return;
    // The id, name and photo go along with the whole list, so the sheet can be opened from what
    // the member's row already knows.
    showChatSheet(this, m_container, conversation_list::conversationWith(all, id, name, photo));
}

// Handles a live check-in frame in either layout. An empty frame or a hidden page is ignored: no
// log line, no reload and no notice.
void StaffDashboardScreen::onCheckinEvent(const std::optional<QJsonObject>& frame) {
    if (!frame || !isVisible()) return;
    // Who came stays on the screen: the log names the member by id only.
    const QString who = json::textOf(frame->value(QLatin1StringView("user_id")));
    core::logLine(QStringLiteral("[STAFF] Showing a check-in") + (who.isEmpty() ? QString() : QStringLiteral(" of user ") + who));
    // Makes today's figure move at once instead of at the next 10 s refresh, which in any case
    // runs only for the narrow page.
    m_container.invalidate(staffCheckinsProvider);
    // When the frame gives no usable label the notice reads "✅ Check-in: Cliente". A guest label,
    // if there is one, is appended after a middle dot.
    QString text = QString::fromUtf8("✅ Check-in: ") + staffLabel(*frame, QStringLiteral("Cliente"));
    const QString guest = guestOfLabel(*frame);
    if (!guest.isEmpty()) text += QString::fromUtf8(" · ") + guest;
    showAppToast(this, text);
}
