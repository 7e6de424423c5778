/*
 * Runs the shift planner page: it watches the bundle of the visible range, shows a spinner, an
 * error or the calendar, and sends the planner's changes to the owner service. A bundle goes from
 * watchRange through onBundle to buildPage, which renews the figures, the member filter, the
 * calendar and the bar from that one object. Changes go the other way: a sheet answers, _run
 * performs the action under the busy flag and _refetch has the data read again. m_bundle belongs
 * to the visible range and can be empty, while m_lastBundle stays as the content to show
 * meanwhile. Coroutines and callbacks hold the screen through a QPointer, because it can be gone
 * by the time they continue.
 */
#include "screens/owner/shifts/owner_shifts_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/member_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "models/date_range.h"
#include "models/gym_hours.h"
#include "providers/auth_provider.h"
#include "providers/auth_notifier.h"
#include "providers/owner_data_providers.h"
#include "providers/owner_service_provider.h"
#include "screens/owner/shifts/owner_shift_pill.h"
#include "screens/owner/shifts/owner_shift_sheets.h"
#include "screens/owner/shifts/owner_shifts_model.h"
#include "screens/shell/page_registry.h"
#include "screens/courses/courses_calendar_model.h"
#include "services/owner_service.h"
#include "utils/calendar_names.h"
#include "widgets/focus_keep.h"
#include "widgets/app_button.h"
#include "widgets/app_anim.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/calendar/agenda_blocks.h"
#include "widgets/calendar/calendar_kpi_strip.h"
#include "widgets/calendar/calendar_toolbar.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"
#include "widgets/gym/my_shifts_card.h"
#include "widgets/load_error_view.h"
#include "widgets/wheel_pull_refresh.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMimeData>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace {

using L = QLatin1StringView;
namespace os = owner_shifts;

// The initializer runs while the program's static objects are set up, so the page is known by name
// before it is first asked for.
const bool kOwnerShiftsRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("OwnerShiftsScreen"), [](const PageArgs& args) -> QWidget* {
        // An absent "member" argument reads as an empty text and means no filter.
        const QString member = args.values.value(QStringLiteral("member")).toString();
        return new OwnerShiftsScreen(args.container, member.isEmpty() ? std::nullopt : std::optional<QString>(member));
    });
    return true;
}();

constexpr double kShiftsWideFrom = 900;  // strictly wider: the wide layout

QString shiftsText(const QJsonObject& o, L key) {
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : QString();
}

// Entries that are not objects are dropped, and a value that is no array gives an empty list, so
// later code can read fields without checking.
QList<QJsonObject> shiftObjectsOf(const QJsonValue& list) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : list.toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

}  // namespace

// Builds the frame that stays for the life of the page: bar row, toolbar, the three stacked views
// and the scroll area. Grids, filter pill and buttons depend on data and come from the rebuild
// methods. Nothing is loaded here; that waits for the first showEvent.
OwnerShiftsScreen::OwnerShiftsScreen(core::ProviderContainer& container, std::optional<QString> memberId, QWidget* parent)
    : QWidget(parent), m_container(container), m_memberFilter(std::move(memberId)) {
    setObjectName(QStringLiteral("ownerShiftsScreen"));
    // Without a focus policy the page would get no key presses, and keyPressEvent would never see
    // the shortcuts.
    setFocusPolicy(Qt::StrongFocus);
    m_anchor = core::Clock::instance().now().date();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_barRow = new QHBoxLayout();
    m_barRow->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_barRow);

    CalendarToolbarConfig toolbar;
    toolbar.view = m_view;
    toolbar.onViewChanged = [this](CalendarView v) { setView(v); };
    toolbar.periodLabel = courses_calendar::rangeLabel(m_view, m_anchor);
    toolbar.onPrevious = [this] { _shift(-1); };
    toolbar.onNext = [this] { _shift(1); };
    m_toolbar = new CalendarToolbar(toolbar, nullptr, nullptr, this);
    m_toolbar->setObjectName(QStringLiteral("shiftsToolbar"));

    m_stack = new QStackedWidget(this);
    m_loadingView = new QWidget(m_stack);
    m_loadingView->setObjectName(QStringLiteral("shiftsLoading"));
    {
        auto* spinner = new KitSpinner(28);
        auto* box = ui::vbox({ui::gap(80)});
        box->addWidget(spinner, 0, Qt::AlignHCenter);
        box->addStretch(1);
        m_loadingView->setLayout(box);
    }
    {
        LoadErrorView::Options look;
        look.messageName = QStringLiteral("shiftsErrorText");
        look.retryName = QStringLiteral("shiftsRetry");
        m_errorView = new LoadErrorView(QString(), look, m_stack);
        m_errorView->setObjectName(QStringLiteral("shiftsError"));
        connect(m_errorView, &LoadErrorView::retryRequested, this, [this] { _refetch(); });
    }
    m_page = new QWidget(m_stack);
    m_page->setObjectName(QStringLiteral("shiftsPage"));
    auto* page = new QVBoxLayout(m_page);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_progress = new QWidget(m_page);
    {
        auto* band = new QVBoxLayout(m_progress);
        band->setContentsMargins(0, 0, 0, 0);
        band->setSpacing(0);
        auto* bar = new KitLinearProgress(2);
        bar->setObjectName(QStringLiteral("shiftsProgress"));
        auto* line = ui::hairline(QStringLiteral("shiftsDivider"));
        band->addWidget(bar);
        band->addWidget(line);
        // The loading bar and the divider take turns inside this band. Its fixed height keeps the
        // page below from jumping when one replaces the other.
        m_progress->setFixedHeight(px(2));
    }
    page->addWidget(m_progress);
    page->addSpacing(px(12));
    m_kpiRow = new QHBoxLayout();
    m_kpiRow->setContentsMargins(0, 0, 0, 0);
    m_kpiRow->setSpacing(px(12));
    m_kpi = new CalendarKpiStrip({}, 900);
    m_kpi->setObjectName(QStringLiteral("shiftsKpiStrip"));
    // One effect for the life of the strip: kpiOpacity reads it and the fade writes it, so the
    // opacity on screen is also the stored state.
    auto* fade = new QGraphicsOpacityEffect(m_kpi);
    fade->setOpacity(1.0);  // Qt's default is 0.7
    m_kpi->setGraphicsEffect(fade);
    m_kpiRow->addWidget(m_kpi, 1);
    page->addLayout(m_kpiRow);
    m_filterRow = new QHBoxLayout();
    m_filterRow->setContentsMargins(0, px(10), 0, 0);
    page->addLayout(m_filterRow);
    page->addSpacing(px(14));
    m_calendarBox = new QVBoxLayout();
    m_calendarBox->setContentsMargins(0, 0, 0, 0);
    page->addLayout(m_calendarBox);
    page->addStretch(1);

    m_stack->addWidget(m_loadingView);
    m_stack->addWidget(m_errorView);
    m_stack->addWidget(m_page);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("shiftsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its margins are set in resizeEvent, since they depend on the width of the window.
    auto* content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("shiftsContent"));
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setSpacing(0);
    contentColumn->addWidget(m_toolbar);
    contentColumn->addSpacing(px(10));
    contentColumn->addWidget(m_stack, 1);
    m_scroll->setWidget(content);
    ui::clearScrollArea(m_scroll);
    column->addWidget(m_scroll, 1);
    // The page can always be pulled: the range and the requests are read again.
    QPointer<OwnerShiftsScreen> self(this);
    m_pull = WheelPullRefresh::whileRunning(m_scroll, this, [self]() -> QCoro::Task<void> {
        if (!self) return []() -> QCoro::Task<void> { co_return; }();
        return self->refreshByPull();
    });
    // The figures fade between full and stale.
    m_kpiFade = new ClockTween(this, kKpiFadeMs, [this](double t) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_kpi->graphicsEffect()))
            effect->setOpacity(AppAnim::lerp(m_kpiFrom, m_kpiTo, t));
    });
    // Must come last: rebuildBar reaches into the toolbar and the bar row, which have to exist by
    // then.
    rebuildBar();
}

double OwnerShiftsScreen::kpiOpacity() const {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_kpi->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// Invalidates first and waits afterwards, so the pull lasts until the new load of the visible
// range has settled and does not end on the value already at hand.
QCoro::Task<void> OwnerShiftsScreen::refreshByPull() {
    QPointer<OwnerShiftsScreen> self(this);
    // Taken before the wait: the user may move to another period meanwhile, and the pull belongs
    // to the range it began on.
    const auto [from, to] = visibleRange();
    // Midnight to midnight, exactly as in watchRange, so that both name the same provider entry.
    const DateTimeRange range{QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0))};
    core::ProviderContainer& c = m_container;
    _refetch();
    co_await core::settledRead(c, ownerShiftsBundleProvider(range));
    if (!self) co_return;
}

OwnerShiftsScreen::~OwnerShiftsScreen() {
    // The filter sits on the application object, which may already be gone when the page is
    // destroyed during shutdown.
    if (qApp) qApp->removeEventFilter(this);
}

std::pair<QDate, QDate> OwnerShiftsScreen::visibleRange() const { return courses_calendar::visibleRange(m_view, m_anchor); }

// Measures the window, not the page, and in logical units, so the scale of the display does not
// shift the limit. Exactly 900 still counts as narrow.
bool OwnerShiftsScreen::isWide() const { return WindowMetrics::logicalWidth(window()) > kShiftsWideFrom; }

// Empty while nobody is signed in, which gives no planning right and no permissions button.
QString OwnerShiftsScreen::role() const {
    const AuthState auth = m_container.read(authProvider);
    return auth.user ? auth.user->role : QString();
}

QString OwnerShiftsScreen::userId() const {
    const AuthState auth = m_container.read(authProvider);
    return auth.user ? auth.user->id : QString();
}

// Takes the focus at each showing, but starts the loading only once. The first showing also fixes
// the layout that resizeEvent compares with.
void OwnerShiftsScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    setFocus();
    if (m_started) return;
    // Nothing is fetched for a page never shown.
    m_started = true;
    m_wideLayout = isWide();
    // Before a bundle arrives only the owner's role gives the right; others start read-only until
    // their bundle says otherwise.
    m_canManage = os::canManage(role(), std::nullopt, false);
    // On the application rather than on this widget, because mouse presses on child widgets do not
    // pass through the page's own handlers.
    qApp->installEventFilter(this);
    watchRange();
}

// Margins and the floating button follow every resize. The expensive rebuild happens only when the
// width crosses the limit between the narrow and the wide layout.
void OwnerShiftsScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // On narrow windows the bottom margin is 80 larger, so the last content can be scrolled clear
    // of the floating button.
    const int margin = px(isWide() ? 24 : 16);
    if (auto* content = m_scroll->widget())
        content->layout()->setContentsMargins(margin, margin, margin, isWide() ? margin : margin + px(80));
    // The button lies over the page in no layout, so it has to be placed by hand at the lower
    // right, as rebuildBar does when it makes it.
    if (m_fab) {
        m_fab->adjustSize();
        m_fab->move(width() - m_fab->width() - px(20), height() - m_fab->height() - px(20));
        m_fab->raise();
    }
    if (!m_started) return;
    if (isWide() != m_wideLayout) {
        m_wideLayout = isWide();
        if (m_lastBundle) buildPage(*m_lastBundle);
    } else if (m_week && m_view == CalendarView::week) {
        WeekGridConfig config = m_week->config();
        const double viewport = weekViewportHeight();
        // A new configuration makes the grid take everything over again, so differences of up to
        // half a unit, such as rounding from the scale, are ignored.
        if (!config.viewportHeight || std::abs(*config.viewportHeight - viewport) > 0.5) {
            config.viewportHeight = viewport;
            m_week->setConfig(std::move(config));
        }
    }
}

double OwnerShiftsScreen::weekViewportHeight() const {
    // The viewport is measured in device-scaled pixels and the grid is configured in logical ones,
    // hence the division.
    const double visible = m_scroll->viewport()->height() / WindowMetrics::scale();
    // A visible height of 900 gives 784 for the grid; 400 would give 284 and is raised to 320, so
    // some hours stay in view and the page scrolls instead.
    return std::max(320.0, visible - 56 - 60);
}

// The view is stored first, as the label and the visible range are both computed from it. Before
// the first showing only the toolbar changes, and showEvent then watches the right range.
void OwnerShiftsScreen::setView(CalendarView view) {
    m_view = view;
    m_toolbar->setView(view);
    m_toolbar->setPeriodLabel(courses_calendar::rangeLabel(m_view, m_anchor));
    if (m_started) watchRange();
}

// The anchor is one date inside the period; how far a step goes depends on the view, and the range
// is derived from the anchor again.
void OwnerShiftsScreen::_shift(int step) {
    m_anchor = courses_calendar::shiftAnchor(m_view, m_anchor, step);
    m_toolbar->setPeriodLabel(courses_calendar::rangeLabel(m_view, m_anchor));
    if (m_started) watchRange();
}

// The bundle holds the whole team's shifts, so changing the filter rebuilds from the last one and
// needs no request.
void OwnerShiftsScreen::setMemberFilter(std::optional<QString> id) {
    m_memberFilter = std::move(id);
    if (m_lastBundle) buildPage(*m_lastBundle);
}

// Moves the subscription to the visible range. Called at the first showing and after each change
// of view or period.
void OwnerShiftsScreen::watchRange() {
    // Closed before the new watch begins, so a late answer for the period just left cannot
    // overwrite the new one.
    if (m_subscription) m_subscription->close();
    const auto [from, to] = visibleRange();
    const DateTimeRange range{QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0))};
    // Only the bundle of the range is forgotten. m_lastBundle stays, so the old content remains on
    // screen, marked as stale, until the new one arrives.
    m_bundle.reset();
    m_subscription = m_container.watch(ownerShiftsBundleProvider(range), this, [this](const core::AsyncValue<QJsonObject>& value) {
        m_loading = value.isLoading();
        // An error that comes with a running load is not shown yet, as the retry may still
        // succeed.
        if (value.hasError() && !value.isLoading()) {
            // A failed load of the shown range takes the page, even over an older bundle.
            m_bundle.reset();
            m_shown = Shown::error;
            m_errorView->setMessage(os::errorText(value.error()));
            m_stack->setCurrentWidget(m_errorView);
            rebuildBar();
            return;
        }
        if (value.hasValue()) {
            m_bundle = value.value();
            m_lastBundle = m_bundle;
            m_stale = false;
        } else {
            // Stale means that something is shown which is not the answer for this range. Before
            // the first bundle there is nothing to mark.
            m_stale = m_lastBundle.has_value();
        }
        onBundle();
    });
}

// Both children are looked up inside the progress band, and exactly one of them is visible at a
// time.
void OwnerShiftsScreen::onBundle() {
    m_progress->findChild<KitLinearProgress*>()->setVisible(m_loading);
    m_progress->findChild<QWidget*>(QStringLiteral("shiftsDivider"))->setVisible(!m_loading);
    // The full spinner is for the very first load only; later loads keep the page and show the
    // thin bar.
    if (!m_lastBundle) {
        m_shown = Shown::loading;
        m_stack->setCurrentWidget(m_loadingView);
        rebuildBar();
        return;
    }
    buildPage(*m_lastBundle);
}

// Renews everything that depends on data. It runs for a new bundle, but also after a change of
// filter, selection, busy flag or layout, so it must give the same page when called again with the
// same bundle.
void OwnerShiftsScreen::buildPage(const QJsonObject& bundle) {
    // The member filter (and the bar) picked from the keyboard keeps the focus on its new self.
    focus_keep::Rebuild keepFocus(this);
    // Asks m_bundle and not the parameter: while a range loads, the parameter is still the earlier
    // range's bundle, whose right may not hold here. Without m_bundle the previous answer stays.
    m_canManage = os::canManage(role(), m_bundle, m_canManage);
    m_team = shiftObjectsOf(bundle.value(L("team")));
    const QList<QJsonObject> shifts = shiftObjectsOf(bundle.value(L("shifts")));
    m_shiftsById.clear();
    for (const QJsonObject& s : shifts) m_shiftsById.insert(os::shiftId(s), s);
    // Selected shifts that were deleted or lie outside the new range are dropped, so later actions
    // on the selection meet only shifts in m_shiftsById.
    m_selected.removeIf([this](const QString& id) { return !m_shiftsById.contains(id); });
    const bool known = m_memberFilter && std::any_of(m_team.begin(), m_team.end(), [this](const QJsonObject& m) {
                           return json::textOf(m.value(L("id"))) == *m_memberFilter;
                       });
    if (m_memberFilter && !known && !m_filterChecked) {
        // A member nobody of the team: everybody is shown after this frame.
        m_filterChecked = true;
        QPointer<OwnerShiftsScreen> self(this);
        // Deferred to the event loop because setMemberFilter calls buildPage itself, which must
        // not run inside this call. The flag set above lets this happen only once.
        QTimer::singleShot(0, this, [self] {
            if (self) self->setMemberFilter(std::nullopt);
        });
    }
    if (!m_memberFilter || known) m_filterChecked = true;
    QList<QJsonObject> filtered;
    // An unknown member filters nothing, so the whole team shows already in this frame, before the
    // filter itself is cleared.
    for (const QJsonObject& s : shifts)
        if (!m_memberFilter || !known || json::textOf(s.value(L("user_id"))) == *m_memberFilter) filtered.append(s);
    if (m_memberFilter && !known) filtered = shifts;

    // The figures follow the filter: one member's own, else the team's.
    m_kpi->setCells(m_memberFilter && known ? os::memberKpiCells(filtered, core::Clock::instance().now().date())
                                            : os::kpiCells(bundle.value(L("overview")).toObject()));
    const double target = m_stale ? 0.4 : 1.0;
    // Rebuilds with an unchanged target leave a running fade alone; restarting it each time would
    // make the figures flicker.
    if (target != m_kpiTo) {
        // From where the figures are now, also when a fade is still under way.
        m_kpiFrom = kpiOpacity();
        m_kpiTo = target;
        m_kpiFade->restart();
    }
    m_kpi->setProperty("stale", m_stale);

    // The member filter: beside the figures when wide, on a row of its own when narrow.
    if (m_filter) {
        // The pill is made anew because its label, colour and drag payload are fixed when it is
        // constructed.
        ui::discard(m_filter);
        m_filter = nullptr;
    }
    if (!m_team.isEmpty()) {
        m_filter = buildMemberFilter();
        if (isWide()) m_kpiRow->addWidget(m_filter, 0, Qt::AlignVCenter);
        else m_filterRow->addWidget(m_filter, 0, Qt::AlignLeft);
    }
    // Relies on the team, the right, the id map and the pruned selection set above, so it has to
    // come after them.
    rebuildCalendar(filtered);
    m_shown = Shown::page;
    m_stack->setCurrentWidget(m_page);
    rebuildBar();
    Q_EMIT pageBuilt();
}

// Without a match in the team the pill reads "Tutti", has no colour and cannot be dragged.
QWidget* OwnerShiftsScreen::buildMemberFilter() {
    std::optional<QJsonObject> current;
    for (const QJsonObject& m : m_team)
        if (m_memberFilter && json::textOf(m.value(L("id"))) == *m_memberFilter) current = m;
    const QString label = current ? os::memberName(*current, m_shiftsById) : AppLang::t(QStringLiteral("Tutti"));
    std::optional<QColor> color;
    std::optional<QString> drag;
    if (current) {
        color = memberColor(json::textOf(current->value(L("id"))));
        // Only a planner may drag the member onto the grid, and not while an action runs. The
        // grid's drop handler is set under the same two conditions.
        if (!m_busy && m_canManage) drag = json::textOf(current->value(L("id")));
    }
    QPointer<OwnerShiftsScreen> self(this);
    auto* pill = new os::MemberFilterPill(label, color, [self] {
        if (self) self->_openMemberMenu();
    }, drag);
    // The pill is a new widget after each rebuild; the key lets the focus keeper find its
    // successor.
    focus_keep::setKey(pill, QStringLiteral("shiftsMemberFilter"));
    return pill;
}

// Makes the bar, the add button and the floating button anew from the right, the view, the layout
// and the busy flag. It also runs in the loading and error states, so it must not rely on a
// bundle.
void OwnerShiftsScreen::rebuildBar() {
    ui::clear(m_barRow);
    QList<QWidget*> actions;
    QPointer<OwnerShiftsScreen> self(this);
    // Wraps a handler so that it does nothing once the screen is gone. While an action runs it
    // gives an empty function instead; setBusy rebuilds the bar at both ends of an action, so the
    // handlers come back afterwards.
    const auto when = [this, self](std::function<void(OwnerShiftsScreen&)> f) -> std::function<void()> {
        if (m_busy) return {};
        return [self, f] {
            if (self) f(*self);
        };
    };
    // Requests and copying need a page on screen, so they are missing while it loads or shows an
    // error, even for the owner.
    if (m_canManage && m_shown == Shown::page) {
        const int pending = m_lastBundle ? os::pendingRequests(*m_lastBundle) : 0;
        actions.append(new os::RequestsButton(pending, when([](OwnerShiftsScreen& s) { s._openRequestsSheet(); })));
        if (m_view == CalendarView::week) {
            auto* copy = new AppActionIconButton(AppIcons::copy, when([](OwnerShiftsScreen& s) { s._copyPreviousWeek(); }));
            copy->setObjectName(QStringLiteral("shiftsCopyWeek"));
            copy->setTip(AppLang::t(QStringLiteral("Copia settimana precedente")));
            actions.append(copy);
        }
    }
    // Asks for the owner's role itself, not for the planning right: someone who was given the
    // right to plan cannot pass it on from here.
    if (role() == QLatin1String("owner")) {
        auto* rights = new AppActionIconButton(AppIcons::security, when([](OwnerShiftsScreen& s) { s._openPermissionsSheet(); }));
        rights->setObjectName(QStringLiteral("shiftsPermissions"));
        rights->setTip(AppLang::t(QStringLiteral("Chi può pianificare i turni")));
        actions.append(rights);
    }
    m_bar = new AppModuleBar(AppLang::t(QStringLiteral("Turni")), QString(), actions, [self] {
        if (!self) return;
        if (core::Navigator* n = core::Navigator::of(self)) n->pop();
    }, nullptr, AppModuleBarExit::back);
    m_bar->setObjectName(QStringLiteral("shiftsBar"));
    m_barRow->addWidget(m_bar);

    // The toolbar's "+ Turno" on wide windows; the floating one on narrow windows.
    const bool wide = isWide();
    // On wide windows the new shift is proposed for the first day of the visible range; the
    // floating button of narrow windows proposes today.
    if (wide && m_canManage) {
        auto* add = new AppActionButton(AppLang::t(QStringLiteral("+ Turno")), when([](OwnerShiftsScreen& s) {
            s._openEditor(s.m_team, s.visibleRange().first);
        }), AppActionVariant::primary);
        add->setObjectName(QStringLiteral("shiftsAdd"));
        m_toolbar->setTrailing(add);
    } else {
        m_toolbar->setTrailing(nullptr);
    }
    // Removed in either case, so a switch to the wide layout or a lost right leaves no button
    // behind.
    if (m_fab) {
        ui::discard(m_fab);
        m_fab = nullptr;
    }
    // Only with a bundle shown whose right is not refused, and with the right.
    if (!wide && m_lastBundle && m_canManage) {
        auto* fab = new AppActionButton(AppLang::t(QStringLiteral("+ Turno")), when([](OwnerShiftsScreen& s) {
            s._openEditor(s.m_team, core::Clock::instance().now().date());
        }), AppActionVariant::primary, this);
        fab->setObjectName(QStringLiteral("shiftsFab"));
        m_fab = fab;
        // A child created after its parent was shown stays hidden until it is shown explicitly.
        fab->show();
        fab->adjustSize();
        fab->move(width() - fab->width() - px(20), height() - fab->height() - px(20));
        fab->raise();
    }
}

// Each grid is created at its first use and then only hidden, shown and given new data, which
// keeps its scroll position and avoids building it again for every change.
void OwnerShiftsScreen::rebuildCalendar(const QList<QJsonObject>& filtered) {
    if (m_empty) {
        ui::discard(m_empty);
        m_empty = nullptr;
    }
    // Without a team there is nobody to plan for: both grids are hidden and a card takes their
    // place, which the next call removes.
    if (m_team.isEmpty()) {
        if (m_week) m_week->hide();
        if (m_month) m_month->hide();
        m_empty = os::emptyTeamCard();
        m_calendarBox->addWidget(m_empty);
        return;
    }
    QPointer<OwnerShiftsScreen> self(this);
    if (m_view == CalendarView::week) {
        if (m_month) m_month->hide();
        const auto [from, to] = visibleRange();
        WeekGridConfig config;
        config.weekStart = from;
        config.events = os::weekEvents(filtered);
        // The hours shown come from the gym's opening hours together with these spans, so the
        // drawn shifts are taken into account as well as the opening times.
        QList<AgendaEvent> spans;
        spans.reserve(config.events.size());
        for (const CalendarPlacedEvent& e : config.events) spans.append(AgendaEvent{e.startMinute, e.endMinute});
        const HourSpan hours = agendaHourRange(parseGymHours(m_lastBundle->value(L("gym_opening_hours"))), spans);
        config.startHour = hours.first;
        config.endHour = hours.last;
        config.hourHeight = 56;
        // The wish of 1.5 lies above both limits, so the scale is 1.2 on wide windows and 1.1 on
        // narrow ones.
        config.labelScale = std::clamp(1.5, 1.0, isWide() ? 1.2 : 1.1);
        config.snapMinutes = 15;
        config.overlapLayout = true;
        config.viewportHeight = weekViewportHeight();
        // The selection lives in the screen and the grid only displays it, so a change of
        // selection needs a new configuration to become visible.
        config.highlightedIds = QSet<QString>(m_selected.begin(), m_selected.end());
        config.eventView.paint = [](QPainter& p, const QRectF& box, const CalendarPlacedEvent& e) { os::paintShiftPill(p, box, e); };
        // A QString, not the builder of one: the builder would refer to the
        // subtitle's temporary after the lambda returned.
        config.eventView.toolTip = [](const CalendarPlacedEvent& e) -> QString {
            return e.title + QLatin1Char('\n') + os::daySheetSubtitle(e.data);
        };
        // The whole text of the pill, whatever it has room for: the person, the
        // day, the shift's own times (a night shift's end of the next day) and the label.
        config.eventView.accessibleName = [](const CalendarPlacedEvent& e) -> QString {
            QString name = e.title;
            if (e.date.isValid())
                name += QStringLiteral(", ") + calendar_names::weekday(e.date.dayOfWeek(), false) + QLatin1Char(' ') +
                        QString::number(e.date.day()) + QLatin1Char(' ') + calendar_names::month(e.date.month(), false);
            // The true times come from the record, since the event's own minutes are cut at
            // midnight: a 22:00–06:00 shift is read out with 06:00, not with 00:00. The drawn
            // minutes serve only when a text is missing.
            const QString start = e.data.value(L("start_time")).toString();
            const QString end = e.data.value(L("end_time")).toString();
            name += QStringLiteral(", ") + (start.isEmpty() ? os::hhmm(e.startMinute) : start) + QStringLiteral(" – ") +
                    (end.isEmpty() ? os::hhmm(e.endMinute) : end);
            if (e.data.value(L("ends_next_day")).toBool()) name += QStringLiteral(" (+1)");
            if (e.subtitle && !e.subtitle->trimmed().isEmpty()) name += QStringLiteral(", ") + e.subtitle->trimmed();
            return name;
        };
        // The checks go from the strongest to the weakest: a running action blocks the tap, a
        // reader gets the view of an own shift, a held key selects, and only then does the editor
        // open.
        config.eventView.onTap = [self](const CalendarPlacedEvent& e) {
            if (!self || self->m_busy) return;
            if (!self->m_canManage) {
                self->_openOwnShift(e.data);
                return;
            }
            // Joins the keys held at the press with those held now, so letting go of the key just
            // before the mouse button still counts as a multiple selection.
            const Qt::KeyboardModifiers held = self->m_pressModifiers | QApplication::keyboardModifiers();
            if (held & (Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier)) {
                self->_toggleSelected(e.id);
                return;
            }
            if (!self->m_selected.isEmpty()) {
                self->m_selected.clear();
                self->buildPage(*self->m_lastBundle);
            }
            // Prefers the current record under this id; the event's own copy serves when the map
            // no longer has it.
            self->_openEditor(self->m_team, std::nullopt, self->m_shiftsById.value(e.id, e.data));
        };
        // Remembered for actions that come without a position of their own; hoverCell hands it out
        // as a pair.
        config.onHover = [self](std::optional<QDate> day, std::optional<int> minute) {
            if (!self) return;
            self->m_hoverDay = day;
            self->m_hoverMinute = minute;
        };
        config.onEmptyTap = [self](const QDate& day, int minute) {
            if (!self || self->m_busy) return;
            if (!self->m_canManage) {
                // Nothing happens in silence: the person may only look.
                showAppToast(self, AppLang::t(QStringLiteral("Puoi solo consultare i turni: li pianifica chi gestisce la palestra")),
                             ToastOptions::notice());
                return;
            }
            self->_openEditor(self->m_team, day, std::nullopt, minute);
        };
        // For readers and during an action these handlers stay unset, so the grid has nothing to
        // call for a move, a copy, a resize or a drop. setBusy rebuilds the page, which sets them
        // again.
        if (!m_busy && m_canManage) {
            config.onCellsSelected = [self](const QSet<QString>& cells, bool additive) {
                if (self) self->_selectByCells(cells, additive);
            };
            config.onMove = [self](const CalendarPlacedEvent& e, const QDate& day, int start) {
                if (self) self->_moveShift(e, day, start);
            };
            config.onCopy = [self](const CalendarPlacedEvent& e, const QDate& day, int start) {
                if (self) self->_duplicateShift(e, day, start);
            };
            config.onResize = [self](const CalendarPlacedEvent& e, int end) {
                if (self) self->_resizeShift(e, end);
            };
            config.onContextMenu = [self](const QDate& day, int minute, const std::optional<CalendarPlacedEvent>& e, const QPoint& at) {
                if (self) self->_showContextMenu(day, minute, e, at);
            };
            config.onDrop = [self](const QMimeData& data, const QDate& day, int minute) {
                // Drags from elsewhere can reach the grid too, so the format is checked before the
                // payload is read. A payload that does not parse gives an empty object, and its
                // missing id ends the drop.
                if (!self || !data.hasFormat(QString::fromLatin1(os::kMemberDragMime))) return;
                const QJsonObject payload = QJsonDocument::fromJson(data.data(QString::fromLatin1(os::kMemberDragMime))).object();
                const QJsonValue id = payload.value(L("id"));
                if (id.isString()) self->_dropMember(id.toString(), day, minute);
            };
        }
        if (!m_week) {
            m_week = new WeekCalendarGrid(std::move(config), m_page);
            m_week->setObjectName(QStringLiteral("shiftsWeekGrid"));
            m_calendarBox->addWidget(m_week);
        } else {
            // Read before and put back after the new configuration, so a refresh does not throw
            // the user back to another hour.
            const double offset = m_week->verticalOffset();
            m_week->setConfig(std::move(config));
            m_week->setVerticalOffset(offset);
        }
        m_week->show();
        return;
    }
    if (m_week) m_week->hide();
    const QList<CalendarCellEvent> entries = os::monthEvents(filtered);
    if (!m_month) {
        m_month = new MonthCalendarGrid(m_anchor, entries, {}, m_page);
        m_month->setObjectName(QStringLiteral("shiftsMonthGrid"));
        m_calendarBox->addWidget(m_month);
    } else {
        m_month->setMonth(m_anchor);
        m_month->setEntries(entries);
    }
    // Set on each rebuild for a new and a kept grid alike. The day sheet works for readers too, as
    // daySheetBuilder leaves out its add button for them.
    m_month->setOnDayTap([self](const QDate& day) {
        if (self) self->_openDaySheet(day);
    });
    m_month->show();
}

// Rebuilds whatever takes the flag into its handlers: the page or the bar, and the open list of
// requests, which asks for the flag when it refreshes.
void OwnerShiftsScreen::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    if (m_lastBundle && m_shown == Shown::page) buildPage(*m_lastBundle);
    else rebuildBar();
    if (m_requestsList) m_requestsList->refresh();
    // Sent last: an editor waiting for the end of an action wakes up on it and must find the flag
    // and the page already renewed.
    Q_EMIT busyChanged(busy);
}

// Runs one change at a time and answers whether it went through. Both parameters are references
// that are used after the wait, so they must outlive the task; _openEditor and _decideRequest keep
// them as locals until it ends.
QCoro::Task<bool> OwnerShiftsScreen::_run(const Action& action, const std::optional<QString>& successText) {
    // Also false, but without a message. _openEditor tells this from a refusal by its failure
    // text, which stays empty here.
    if (m_busy) co_return false;
    QPointer<OwnerShiftsScreen> self(this);
    setBusy(true);
    bool ok = false;
    try {
        co_await action();
        ok = true;
    } catch (...) {
        // An exception ends here and becomes a message, so the callers look only at the returned
        // flag.
        const QString error = os::errorText(std::current_exception());
        if (self) showAppToast(this, error, ToastOptions::errorIf(true));
    }
    // The change may have been made on the server although the page is closed, so the real result
    // is returned.
    if (!self) co_return ok;
    if (ok) {
        // A failed action changes nothing here, so the data is read again only after success.
        _refetch();
        if (successText) chat_sheet::showSnack(this, *successText);
    }
    setBusy(false);
    co_return ok;
}

// Covers the bundles and the requests together, since deciding a request also changes shifts. The
// bundle provider is named without a range, so callers need not know which one is visible.
void OwnerShiftsScreen::_refetch() {
    m_container.invalidate(ownerShiftsBundleProvider);
    m_container.invalidate(ownerShiftRequestsProvider);
}

// Shows the first warning only, and only if it is a text. The change itself has been accepted by
// then.
void OwnerShiftsScreen::_showWarnings(const QJsonObject& reply) {
    const QJsonArray warnings = reply.value(L("warnings")).toArray();
    if (warnings.isEmpty() || !warnings.first().isString()) return;
    chat_sheet::showSnack(this, warnings.first().toString());
}

// Sees the events of the whole application and only looks on: it ends in the base class and
// swallows nothing itself.
bool OwnerShiftsScreen::eventFilter(QObject* watched, QEvent* event) {
    // A press anywhere on the page gives the keys back to the planner.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The multi-select key of a tap on a pill is the one held at its press.
        if (w && w == m_week) m_pressModifiers = static_cast<QMouseEvent*>(event)->modifiers();
        // Widgets that take the focus themselves, line edits among them, keep it. Without this
        // step a click on a plain area would leave the keys with the widget used before.
        if (w && w != this && isAncestorOf(w) && !qobject_cast<QLineEdit*>(w) && w->focusPolicy() == Qt::NoFocus)
            setFocus(Qt::MouseFocusReason);
        else if (w && (w == m_week))
            setFocus(Qt::MouseFocusReason);
    }
    return QWidget::eventFilter(watched, event);
}

void OwnerShiftsScreen::keyPressEvent(QKeyEvent* e) {
    if (_onKey(e->key(), e->modifiers())) {
        e->accept();
        return;
    }
    // Keys the planner has no use for go the usual way, which ends at the parent widget.
    QWidget::keyPressEvent(e);
}

// Day and minute count only together; with one of them missing the pointer is not over a cell.
std::optional<std::pair<QDate, int>> OwnerShiftsScreen::hoverCell() const {
    if (!m_hoverDay || !m_hoverMinute) return std::nullopt;
    return std::pair{*m_hoverDay, *m_hoverMinute};
}

// --- openers ------------------------------------------------------------------------

namespace {

// The editor's first values: the shift's, else the filter's member or the
// first of the team, the day given (else the shift's, else today), a tapped
// hour (four hours from its full hour) or 09:00–13:00.
os::EditorDraft firstDraft(const QList<QJsonObject>& team, const std::optional<QString>& filter, const std::optional<QDate>& date,
                           const std::optional<QJsonObject>& existing, const std::optional<int>& startMinute) {
    os::EditorDraft draft;
    if (existing) draft.memberId = json::textOf(existing->value(L("user_id")));
    else if (filter) draft.memberId = *filter;
    else if (!team.isEmpty()) draft.memberId = json::textOf(team.first().value(L("id")));
    // A given day wins even over that of an existing shift. One that does not read leaves the date
    // invalid, and the check after this replaces it with today.
    if (date) draft.date = *date;
    else if (existing) draft.date = QDate::fromString(shiftsText(*existing, L("date")), Qt::ISODate);
    if (!draft.date.isValid()) draft.date = core::Clock::instance().now().date();
    if (existing) {
        draft.start = shiftsText(*existing, L("start_time"));
        draft.end = shiftsText(*existing, L("end_time"));
        draft.label = shiftsText(*existing, L("label"));
        draft.assignee = shiftsText(*existing, L("assignee_name"));
        draft.note = shiftsText(*existing, L("note"));
    } else if (startMinute) {
        // A tap at 14:35 is minute 875 and gives 840, so 14:00–18:00. A tap in the hour of 21:00
        // gives an end of 01:00, which the time rules read as the next day.
        const int hour = std::clamp(*startMinute, 0, 1439) / 60 * 60;
        draft.start = os::hhmm(hour);
        draft.end = os::hhmm(hour + 240);
    }
    return draft;
}

// A deletion is checked first, because it also comes with an existing shift and would otherwise be
// reported as an update.
std::optional<QString> editorSuccess(const os::EditorResult& result, const std::optional<QJsonObject>& existing) {
    if (result.deleted) return AppLang::t(QStringLiteral("Turno annullato"));
    return AppLang::t(existing ? QStringLiteral("Turno aggiornato") : QStringLiteral("Turno salvato"));
}

std::optional<QString> decisionSuccess(const QJsonObject& request, bool approve) {
    if (!approve) return AppLang::t(QStringLiteral("Richiesta rifiutata"));
    return AppLang::t(shiftsText(request, L("kind")) == QLatin1String("absence") ? QStringLiteral("Richiesta approvata: turno annullato")
                                                                              : QStringLiteral("Richiesta approvata: turno riassegnato"));
}

// The value is what showAppMenu hands back when the row is chosen; the label is also the
// accessible name, as the row itself is a bare widget.
AppMenuEntry memberMenuRow(const QVariant& value, const QString& label, const std::optional<QColor>& dot, bool isCurrent,
                           const QString& trailing) {
    AppMenuEntry e;
    e.value = value;
    e.height = 40;
    // Builds the row later, when the menu is put together, so everything it needs is captured by
    // value.
    e.build = [label, dot, isCurrent, trailing]() -> QWidget* {
        auto* w = new QWidget();
        auto* line = ui::hbox({});
        const QColor ink = isCurrent ? AppColors::primary() : ClientColors::textPrimary();
        if (dot) {
            line->addWidget(ui::dot(10, *dot));
        } else {
            line->addWidget(ui::dot(10, isCurrent ? AppColors::primary() : ClientColors::textTertiary()));
        }
        line->addSpacing(px(10));
        auto* text = ui::text(label, ui::TextStyle::of(13, isCurrent ? 800 : 600, ink));
        line->addWidget(text, 1);
        if (!trailing.isEmpty()) line->addWidget(ui::text(trailing, ui::TextStyle::of(12, 500, ClientColors::textTertiary())));
        w->setLayout(line);
        w->setObjectName(QStringLiteral("shiftsMemberRow"));
        w->setAccessibleName(label);
        return w;
    };
    return e;
}

}  // namespace

// The parameters are taken by value because the coroutine goes on using them after the sheet has
// been open for a while, when the caller's objects may be gone.
QCoro::Task<void> OwnerShiftsScreen::_openEditor(QList<QJsonObject> team, std::optional<QDate> date,
                                                 std::optional<QJsonObject> existing, std::optional<int> startMinute) {
    QPointer<OwnerShiftsScreen> self(this);
    if (team.isEmpty()) {
        const QString text = AppLang::t(QStringLiteral("Nessun membro nel team: invita staff o trainer dalla sezione Team"));
        const ToastOptions options = ToastOptions::errorIf(true);
        showAppToast(this, text, options);
        co_return;
    }
    os::EditorDraft draft = firstDraft(team, m_memberFilter, date, existing, startMinute);
    QString error;
    // The sheet comes back with what was entered and the refusal until it is
    // saved or closed, or the planner goes away.
    for (;;) {
        const std::optional<os::EditorResult> answer = co_await os::showShiftEditor(this, team, existing, draft, error);
        // No answer means that the sheet was closed without saving, which ends the loop without a
        // message.
        if (!self || !answer) co_return;
        // An answer meeting a running action is sent when that ends.
        while (self && m_busy) co_await qCoro(this, &OwnerShiftsScreen::busyChanged);
        if (!self) co_return;
        // Shared between this frame and the action. The action writes the refusal into it before
        // it throws, which is how the text gets past _run, whose result is only a flag.
        const auto failure = std::make_shared<std::optional<QString>>();
        const Action action = editorAction(*answer, existing, failure);
        const std::optional<QString> success = editorSuccess(*answer, existing);
        const bool ok = co_await _run(action, success);
        // Goes round again only for a refusal with a text. An action that _run did not start
        // leaves the text empty and ends here.
        if (!self || ok || !*failure) co_return;
        // Opens the next round with what was entered, not with the shift's stored values, so the
        // user does not have to type it again.
        draft = answer->draft;
        error = **failure;
    }
}

// Packs the editor's answer into an action for _run: delete, create or update, depending on the
// answer and on whether a shift existed.
OwnerShiftsScreen::Action OwnerShiftsScreen::editorAction(const os::EditorResult& result, const std::optional<QJsonObject>& existing,
                                                          const std::shared_ptr<std::optional<QString>>& failure) {
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    const QString id = existing ? os::shiftId(*existing) : QString();
    const bool create = !existing;
    QPointer<OwnerShiftsScreen> self(this);
    // The captures belong to the lambda object, not to the running coroutine, so the Action must
    // be kept alive until its task ends. Holding the service by shared pointer lets a request
    // finish after the page is closed.
    return [self, service, id, create, result, failure]() -> QCoro::Task<void> {
        try {
            if (result.deleted) {
                co_await service->cancelShift(id, result.scope);
                co_return;
            }
            QJsonObject reply;
            if (create) reply = co_await service->createShift(result.body);
            else reply = co_await service->updateShift(id, result.body, result.scope);
            // The server may accept a change and still have something to say about it; that needs
            // the screen, while the request itself does not.
            if (self) self->_showWarnings(reply);
        } catch (...) {
            *failure = os::errorText(std::current_exception());
            // Thrown on so that _run sees the failure, shows it and does not report success.
            throw;
        }
    };
}

// Takes the shifts and the right as they are when the sheet opens; a bundle arriving meanwhile
// does not change an open sheet.
std::function<QWidget*(const DialogRoute<QJsonObject>&)> OwnerShiftsScreen::daySheetBuilder(const QDate& day) {
    QList<QJsonObject> shown;
    for (const QJsonObject& s : shiftObjectsOf(m_lastBundle ? m_lastBundle->value(L("shifts")) : QJsonValue()))
        if (!m_memberFilter || json::textOf(s.value(L("user_id"))) == *m_memberFilter) shown.append(s);
    const QList<QJsonObject> shifts = os::shiftsOfDay(shown, day);
    const bool manage = m_canManage;
    // The sheet answers the tapped shift, or {"new": true} for "+ Turno".
    return [shifts, manage, day](const DialogRoute<QJsonObject>& route) -> QWidget* {
        auto* body = new QWidget();
        body->setObjectName(QStringLiteral("shiftDaySheet"));
        body->setMinimumWidth(px(400));
        auto* column = new QVBoxLayout(body);
        ui::padding(column, 0, 0, 0, 4);
        column->setSpacing(px(6));
        if (shifts.isEmpty()) {
            auto* none = ui::text(AppLang::t(QStringLiteral("Nessun turno")), ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
            none->setObjectName(QStringLiteral("shiftDayEmpty"));
            none->setAlignment(Qt::AlignCenter);
            column->addWidget(none);
        }
        // A row only closes the sheet with its shift as the answer. What happens with it is
        // decided in _openDaySheet, so the next sheet opens after this one has closed.
        for (const QJsonObject& s : shifts) column->addWidget(os::daySheetRow(s, [route, s] { route.pop(s); }));
        if (manage) {
            const QJsonObject fresh{{QStringLiteral("new"), true}};
            auto* add = new AppActionButton(AppLang::t(QStringLiteral("+ Turno")), [route, fresh] { route.pop(fresh); },
                                            AppActionVariant::primary);
            add->setObjectName(QStringLiteral("shiftDayAdd"));
            column->addSpacing(px(8));
            column->addWidget(add, 0, Qt::AlignRight);
        }
        return new AgendaSheetFrame(os::dayTitle(day), body);
    };
}

// Waits for the sheet's answer and then opens the sheet that fits it. The day is taken by value,
// as it is needed again after the wait.
QCoro::Task<void> OwnerShiftsScreen::_openDaySheet(QDate day) {
    QPointer<OwnerShiftsScreen> self(this);
    const std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = daySheetBuilder(day);
    AppSheetOptions options;
    options.centerOnDesktop = true;
    const QColor background = ClientColors::surface();
    const std::optional<QJsonObject> chosen = co_await showAppBottomSheet<QJsonObject>(this, build, background, options);
    if (!self || !chosen) co_return;
    const QList<QJsonObject> team = m_team;
    // The marker object of the add button has no shift fields, so it must be recognised before the
    // answer is treated as a shift.
    if (chosen->value(L("new")).toBool()) {
        const std::optional<QDate> onDay = day;
        co_await _openEditor(team, onDay);
        co_return;
    }
    const std::optional<QJsonObject> shift = *chosen;
    if (m_canManage) {
        // No day is passed, so the editor takes the date of the shift itself.
        const std::optional<QDate> none;
        co_await _openEditor(team, none, shift);
    } else {
        co_await _openOwnShift(shift);
    }
}

// The way in for people who may not plan. It opens the sheet of the person's own shift and refuses
// others with a notice.
QCoro::Task<void> OwnerShiftsScreen::_openOwnShift(std::optional<QJsonObject> shift) {
    QPointer<OwnerShiftsScreen> self(this);
    const QString me = userId();
    if (!shift || me.isEmpty()) co_return;
    if (json::textOf(shift->value(L("user_id"))) != me) {
        // Only one's own shifts open: another's says whose it is and that it is only to look at.
        showAppToast(this, AppLang::tArgs(QStringLiteral("Turno di {n}: puoi solo consultarlo"), {{QStringLiteral("n"), os::shiftTitle(*shift)}}),
                     ToastOptions::notice());
        co_return;
    }
    // The colleagues offered to the sheet: the team without the person and without owners.
    QList<QJsonObject> partners;
    for (const QJsonObject& m : m_team)
        if (json::textOf(m.value(L("id"))) != me && shiftsText(m, L("role")) != QLatin1String("owner")) partners.append(m);
    const QJsonObject record = *shift;
    co_await showMyShiftSheet(this, m_container, partners, record);
    // The sheet's outcome is not looked at, so the data is read again after each closing, as a
    // request may have been made in it.
    if (self) _refetch();
}

std::function<QWidget*(const DialogRoute<bool>&)> OwnerShiftsScreen::requestsSheetBuilder() {
    QPointer<OwnerShiftsScreen> self(this);
    return [self](const DialogRoute<bool>&) -> QWidget* {
        // The sheet may be built after the screen has gone, and then there is nothing left to
        // list.
        if (!self) return nullptr;
        auto* list = new os::RequestsList(
            self->m_container,
            [self](const QJsonObject& r, bool approve) {
                if (self) self->_decideRequest(r, approve);
            },
            [self] { return !self || self->m_busy; });
        // Remembered so that setBusy can refresh the open list and _decideRequest can place its
        // question above the sheet.
        self->m_requestsList = list;
        return new AgendaSheetFrame(AppLang::t(QStringLiteral("Richieste turni")), list);
    };
}

QCoro::Task<void> OwnerShiftsScreen::_openRequestsSheet() {
    const std::function<QWidget*(const DialogRoute<bool>&)> build = requestsSheetBuilder();
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    const QColor background = ClientColors::surface();
    // The answer is ignored: decisions are sent from inside the list while the sheet stays open.
    co_await showAppBottomSheet<bool>(this, build, background, options);
}

OwnerShiftsScreen::Action OwnerShiftsScreen::decideAction(const QJsonObject& request, bool approve, const std::optional<QString>& note) {
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    const QString id = json::textOf(request.value(L("id")));
    // An empty note counts as none, so no blank reason is sent.
    const std::optional<QString> reason = note && !note->isEmpty() ? note : std::nullopt;
    return [service, id, approve, reason]() -> QCoro::Task<void> { co_await service->decideShiftRequest(id, approve, reason); };
}

QCoro::Task<void> OwnerShiftsScreen::_decideRequest(QJsonObject request, bool approve) {
    QPointer<OwnerShiftsScreen> self(this);
    if (m_busy) co_return;
    std::optional<QString> note;
    // With the list open, the question for the reason has to lie over its sheet and not over the
    // page beneath.
    QWidget* over = m_requestsList ? static_cast<QWidget*>(m_requestsList.data()) : this;
    if (!approve) {
        note = co_await os::askRejectNote(over);
        // No value means that the question was cancelled, and the request stays undecided. An
        // empty text is an answer: refused without a reason.
        if (!self || !note) co_return;
    }
    const std::optional<QString> success = decisionSuccess(request, approve);
    const Action action = decideAction(request, approve, note);
    co_await _run(action, success);
}

// Owners are left out because their right follows from the role, so there is nothing to switch for
// them.
std::function<QWidget*(const DialogRoute<bool>&)> OwnerShiftsScreen::permissionsSheetBuilder() {
    QList<QJsonObject> members;
    for (const QJsonObject& m : m_team)
        if (shiftsText(m, L("role")) != QLatin1String("owner")) members.append(m);
    core::ProviderContainer* container = &m_container;
    return [container, members](const DialogRoute<bool>&) -> QWidget* {
        return new AgendaSheetFrame(AppLang::t(QStringLiteral("Chi può pianificare i turni")), new os::PermissionsList(*container, members));
    };
}

QCoro::Task<void> OwnerShiftsScreen::_openPermissionsSheet() {
    QPointer<OwnerShiftsScreen> self(this);
    const std::function<QWidget*(const DialogRoute<bool>&)> build = permissionsSheetBuilder();
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(this, build, background, options);
    // The rights may have changed while the sheet was open, and they come with the bundle, so it
    // is read again.
    if (self) _refetch();
}

QList<AppMenuEntry> OwnerShiftsScreen::memberMenuEntries() const {
    std::optional<QString> current;
    // Goes through the team rather than trusting the filter, so a filter for somebody outside the
    // team marks "Tutti" as current.
    for (const QJsonObject& m : m_team)
        if (m_memberFilter && json::textOf(m.value(L("id"))) == *m_memberFilter) current = m_memberFilter;
    QList<AppMenuEntry> entries;
    // The row for everybody carries an empty text as its value, which _openMemberMenu turns back
    // into "no filter".
    entries.append(memberMenuRow(QString(), AppLang::t(QStringLiteral("Tutti")), std::nullopt, !current, QString::number(m_team.size())));
    const auto memberRow = [this, &current](const QJsonObject& m) {
        const QString id = json::textOf(m.value(L("id")));
        return memberMenuRow(id, os::memberName(m, m_shiftsById), memberColor(id), current == id, QString());
    };
    // A small or uniform team gets one plain list in its own order; otherwise each group has a
    // title with the number of its members.
    if (os::menuIsGrouped(m_team)) {
        for (const os::MemberGroup& g : os::memberGroups(m_team)) {
            entries.append(ctxMenuDivider());
            entries.append(ctxMenuTitle(g.label + QStringLiteral(" · ") + QString::number(g.members.size())));
            for (const QJsonObject& m : g.members) entries.append(memberRow(m));
        }
    } else {
        entries.append(ctxMenuDivider());
        for (const QJsonObject& m : m_team) entries.append(memberRow(m));
    }
    return entries;
}

QCoro::Task<void> OwnerShiftsScreen::_openMemberMenu() {
    QPointer<OwnerShiftsScreen> self(this);
    if (!m_filter) co_return;
    QPointer<QWidget> anchor(m_filter);
    const QList<AppMenuEntry> entries = memberMenuEntries();
    const QRect at = menuBelow(m_filter);
    // Measured in the coordinates of the window, because the room down to its lower edge limits
    // the menu: in a window 900 high with the pill ending at 200, and at a scale of 1, 684 remain.
    const int below = m_filter->mapTo(window(), QPoint(0, m_filter->height())).y();
    AppMenuConstraints limits;
    limits.minWidth = px(240);
    limits.maxWidth = px(320);
    // As high as the room under the pill (less 16 px), never under 280 px: longer teams scroll.
    limits.maxHeight = std::max(px(280), window()->height() - below - px(16));
    const std::optional<AppMenuConstraints> bounds = limits;
    const std::optional<QVariant> chosen = co_await showAppMenu(this, entries, at, bounds);
    // A menu closed without a choice leaves the filter as it is, which differs from choosing
    // "Tutti".
    if (!self || !chosen) co_return;
    const QString id = chosen->toString();
    setMemberFilter(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}
