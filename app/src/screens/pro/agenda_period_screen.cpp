/*
 * Runs the common part of an agenda page: it watches the reply for the period around an anchor
 * date and shows a spinner, a failure or the page. Moving the anchor or changing the view goes
 * through watchPeriod(), which drops the old reply and subscribes to the new period; each
 * notification then updates the state and calls the subclass's rebuild(). That rebuild depends on
 * showFace() running first, because it refreshes m_wide, which the padding and the floating button
 * rely on. The subclass constructor has to call addFaces() before watchPeriod(), as the faces are
 * reached through m_stack.
 */
#include "screens/pro/agenda_period_screen.h"

#include "widgets/load_error_view.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "screens/courses/courses_calendar_model.h"
#include "widgets/app_button.h"
#include "widgets/calendar/agenda_page_stack.h"
#include "widgets/calendar/calendar_toolbar.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/layout.h"
#include "widgets/shell/app_bottom_nav.h"

#include <QPalette>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The first wide width: a 1024 px window is still narrow, a 1025 px one is wide.
constexpr int kAgendaWideMin = 1025;

}  // namespace

AgendaPeriodScreen::AgendaPeriodScreen(core::ProviderContainer& container, const AgendaFamily& agenda, const QString& objectName,
                                       QWidget* parent)
    : QWidget(parent), m_container(container), m_agenda(agenda) {
    setObjectName(objectName);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    // Starts on today's period. Watching is left to the subclass constructor, because the reply
    // and rebuild hooks are pure virtual and cannot be called from here.
    m_anchor = core::currentDate();
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
}

AgendaPeriodScreen::~AgendaPeriodScreen() = default;

void AgendaPeriodScreen::addFaces(const char* prefix, const QString& failureText) {
    QPointer<AgendaPeriodScreen> self(this);
    m_stack = new QStackedWidget();
    AgendaPageStackSpec faces;
    faces.prefix = prefix;
    faces.failureText = failureText;
    // Kept as well as handed to the faces: watchPeriod() passes it again with each error.
    m_failureText = failureText;
    faces.retry = [self] {
        if (self) self->reloadAgenda();
    };
    faces.refresh = faces.retry;
    // A pull past the top reloads the agenda and spins until the shown period answered.
    faces.pull = [self]() -> QCoro::Task<void> {
        if (!self) co_return;
        core::ProviderContainer& c = self->m_container;
        const AgendaFamily& agenda = self->m_agenda;
        // All that the wait needs is taken before it starts and the page is not touched
        // afterwards, so the page may be closed during a pull.
        const DateRange shown = self->period();
        c.invalidate(agenda);
        co_await core::settledRead(c, agenda(shown));
    };
    const AgendaPageStack page = buildAgendaPageStack(m_stack, this, std::move(faces));
    m_scroll = page.scroll;
    m_column = page.column;
    m_outer->addWidget(m_stack, 1);
}

void AgendaPeriodScreen::addFloating(const QString& label, const QString& name, std::function<void()> onTap) {
    // A direct child of the page that sits in no layout; placeFloating() sets its position by
    // hand.
    m_floating = new AppActionButton(label, std::move(onTap), AppActionVariant::primary, this);
    m_floating->setObjectName(name);
    m_floating->setIcon(AppIcons::add);
    m_floating->hide();
}

void AgendaPeriodScreen::reloadAgenda() { m_container.invalidate(m_agenda); }

DateRange AgendaPeriodScreen::period() const {
    const auto [from, to] = courses_calendar::visibleRange(m_view, m_anchor);
    return {from, to};
}

void AgendaPeriodScreen::watchPeriod() {
    if (m_subscription) m_subscription->close();
    // Dropped before the new watch starts, so the old period's entries cannot appear under the new
    // period's label.
    dropReply();
    m_failed = false;
    const DateRange range = period();
    m_subscription = m_container.watch(m_agenda(range), this, [this](const core::AsyncValue<QJsonObject>& v) {
        // A reload keeps the page on screen until the new reply.
        if (v.hasValue()) takeReply(v.value());
        // An error counts once loading has ended, so a retry leaves the failed face while it runs.
        // A failed reload shows the failure even if an earlier reply is still held.
        m_failed = v.hasError() && !v.isLoading();
        // A time-out or a server out of reach says so in the failed face.
        if (m_failed)
            if (auto* failed = qobject_cast<LoadErrorView*>(m_stack->widget(1))) failed->setFailure(v.error(), m_failureText);
        rebuild();
    });
}

void AgendaPeriodScreen::setView(CalendarView view) {
    // Choosing the current view again must not drop the reply and start a new watch.
    if (view == m_view) return;
    m_view = view;
    watchPeriod();
}

void AgendaPeriodScreen::shift(int step) {
    // The anchor moves by whole periods of the current view; the toolbar's arrows pass -1 and 1.
    m_anchor = courses_calendar::shiftAnchor(m_view, m_anchor, step);
    watchPeriod();
}

void AgendaPeriodScreen::checkWidth() {
    const bool wide = WindowMetrics::logicalWidth(window()) >= kAgendaWideMin;
    // Rebuilds only when the limit is crossed, not on each resize. m_wide is updated by showFace()
    // inside rebuild(), so a rebuild that skipped it would run again on every resize.
    if (wide != m_wide) rebuild();
    placeFloating();
}

void AgendaPeriodScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Until the page is placed in a window, window() is the page itself, so the width is checked
    // again once it is shown.
    checkWidth();
}

void AgendaPeriodScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    checkWidth();
}

void AgendaPeriodScreen::placeFloating() {
    if (!m_floating) return;
    const bool show = !m_wide && hasReply() && !m_failed && floatingWanted();
    m_floating->setVisible(show);
    if (!show) return;
    m_floating->adjustSize();
    const QSize s = m_floating->sizeHint();
    // Anchored to the bottom right corner. With unscaled px, a 400 x 700 page and a 120 x 48
    // button give x = 400 - 120 - 20 = 260 and y = 700 - 48 - 24 = 628.
    m_floating->setGeometry(width() - s.width() - px(20), height() - s.height() - px(24), s.width(), s.height());
    // The stack is a sibling covering the same area and would otherwise hide the button.
    m_floating->raise();
    if (const std::optional<bool> enabled = floatingEnabled()) m_floating->setEnabledOverride(*enabled);
}

bool AgendaPeriodScreen::showFace() {
    m_wide = WindowMetrics::logicalWidth(window()) >= kAgendaWideMin;
    if (!hasReply() || m_failed) {
        // Faces by index: 0 spinner, 1 failure, 2 page. On this path placeFloating() hides the
        // button; on the true path it is left as it was.
        m_stack->setCurrentIndex(m_failed ? 1 : 0);
        placeFloating();
        return false;
    }
    m_stack->setCurrentIndex(2);
    return true;
}

void AgendaPeriodScreen::clearPage() {
    ui::clear(m_column);
    // The grids belonged to the page just cleared, so weekGrid() and monthGrid() must not keep
    // returning them.
    m_week = nullptr;
    m_month = nullptr;
    if (m_wide) ui::padding(m_column, 24, 20, 24, 24);
    else ui::padding(m_column, 16, 12, 16, AppBottomNav::kPageEndRoom);
    m_column->setSpacing(px(12));
}

CalendarToolbarConfig AgendaPeriodScreen::periodToolbar() {
    QPointer<AgendaPeriodScreen> self(this);
    CalendarToolbarConfig config;
    config.view = m_view;
    config.onViewChanged = [self](CalendarView v) {
        if (self) self->setView(v);
    };
    // The label is fixed when the config is made, so the toolbar has to be made anew after each
    // move.
    config.periodLabel = courses_calendar::rangeLabel(m_view, m_anchor);
    config.onPrevious = [self] {
        if (self) self->shift(-1);
    };
    config.onNext = [self] {
        if (self) self->shift(1);
    };
    return config;
}

WeekGridConfig AgendaPeriodScreen::periodWeekGrid(const QList<CalendarPlacedEvent>& placed, std::pair<int, int> hours) const {
    WeekGridConfig grid;
    // Takes the period's first day as the start of the week, so it fits the week view only.
    grid.weekStart = period().from;
    grid.events = placed;
    grid.startHour = hours.first;
    grid.endHour = hours.second;
    grid.hourHeight = 56;
    return grid;
}
