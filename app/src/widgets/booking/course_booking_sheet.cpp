/*
 * Shows a gym's course lessons as a week or month grid, and draws the pill of a lesson in the week
 * grid. One anchor date and one view decide everything: setView() and shift() change them, _load()
 * fetches the lessons of the range they give, and rebuildBody() then puts the loading, error or
 * grid page in front. Both grids are filled from the same lesson list, and a tap on either opens
 * the day's sheet. The sheet hands changed lessons back to be patched into that list, and a silent
 * reload follows it. Replies may arrive late or after the widget is gone, so each load carries a
 * sequence number and a guarded pointer.
 */
#include "widgets/booking/course_booking_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "models/gym_hours.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_loader.h"
#include "widgets/app_routes.h"
#include "widgets/calendar_paint.h"
#include "widgets/calendar/calendar_toolbar.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/booking/course_booking_model.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/wheel_pull_refresh.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QStringList>
#include <limits>

namespace {

using L = QLatin1StringView;
namespace cb = course_booking;

// The small marks before a pill's title: a tick (booked), a clock (moved),
// an hourglass (waiting list).
void paintAgendaMark(QPainter& p, const QRectF& r, const cb::PillLook& look, const QColor& ink) {
    // At most one mark is drawn, and the order of the tests matters: a moved lesson is a booked
    // one too, so testing for booked first would show the tick and hide the clock.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = r.center();
    const double s = r.width();
    if (look.moved) {
        const QColor orange = QColor::fromRgba(cb::kMovedOrange);
        p.setPen(QPen(orange, 1.4));
        p.setBrush(Qt::NoBrush);
        // The radius gives up half of the 1.4 pen so that the stroke stays inside the mark's
        // square: with a width of 12 the radius is 5.3 and the outer edge falls at 6.
        p.drawEllipse(c, s / 2 - 0.7, s / 2 - 0.7);
        p.drawLine(c, c + QPointF(0, -s * 0.28));
        p.drawLine(c, c + QPointF(s * 0.22, 0));
    } else if (look.booked) {
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{c + QPointF(-s * 0.36, 0), c + QPointF(-s * 0.08, s * 0.28), c + QPointF(s * 0.38, -s * 0.3)});
    } else if (look.waiting) {
        p.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double h = s * 0.42;
        const double w = s * 0.32;
        // The points run top left, top right, bottom left, bottom right and back to the start, so
        // the two slanted strokes cross in the middle and form the glass.
        p.drawPolyline(QPolygonF{c + QPointF(-w, -h), c + QPointF(w, -h), c + QPointF(-w, h), c + QPointF(w, h), c + QPointF(-w, -h)});
    }
    p.restore();
}

}  // namespace

// Colours and flags come from pillLook() and the placing of texts from pillText(), so this only
// paints what the model decided. A dim look moves both inks one step down: the title takes the
// secondary colour, the trainer and state lines the tertiary one.
void paintCourseAgendaPill(QPainter& p, const QRectF& box, const CalendarPlacedEvent& event) {
    const cb::PillLook look = cb::pillLook(event);
    const QRectF r = box.adjusted(1, 1, -1, -1);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colors::withAlpha(look.color, look.border), 1));
    p.setBrush(colors::withAlpha(look.color, look.fill));
    p.drawRoundedRect(r, 6, 6);
    const QColor ink = look.dim ? ClientColors::textSecondary() : ClientColors::textPrimary();
    const QColor soft = look.dim ? ClientColors::textTertiary() : ClientColors::textSecondary();
    // Set after the frame is drawn, because the border straddles the edge of r and would lose its
    // outer half to the clip. From here on, marks and texts that reach past the pill are cut at
    // its edge.
    p.setClipRect(r);
    const cb::PillText text = cb::pillText(event, box);
    if (!text.mark.isEmpty()) paintAgendaMark(p, text.mark, look, ink);
    for (const cb::PillTextLine& line : text.title) calendar_paint::drawLine(p, line.rect, line.text, line.font, ink);
    if (text.trainer) calendar_paint::drawLine(p, text.trainer->rect, text.trainer->text, text.trainer->font, soft);
    for (const cb::PillTextLine& line : text.third) calendar_paint::drawLine(p, line.rect, line.text, line.font, soft);
    p.restore();
}

// --- the agenda ---------------------------------------------------------------------------

CourseAgendaView::CourseAgendaView(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("courseAgenda"));
    // Must precede the toolbar setup below, since rangeTitle() derives the first period label from
    // the anchor.
    m_anchor = core::currentDate();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The toolbar's leading part: the way back and the heading.
    auto* leading = new QWidget();
    auto* back = new AppActionIconButton(AppIcons::arrowBack, [this] { popRoute(this); }, AppIconButtonLook{false, true});
    back->setObjectName(QStringLiteral("courseAgendaBack"));
    back->setButtonSize(34);
    back->setTip(AppLang::t(QStringLiteral("Indietro")));
    auto* heading = ui::text(AppLang::t(QStringLiteral("Prenota un corso")), ui::TextStyle::of(17, 800, ClientColors::textPrimary()));
    heading->setObjectName(QStringLiteral("courseAgendaTitle"));
    leading->setLayout(ui::hbox({back, ui::gap(8), heading, ui::stretch()}));

    CalendarToolbarConfig config;
    config.view = m_view;
    config.onViewChanged = [this](CalendarView v) { setView(v); };
    config.periodLabel = rangeTitle();
    config.onPrevious = [this] { shift(-1); };
    config.onNext = [this] { shift(1); };
    m_toolbar = new CalendarToolbar(config, leading, nullptr, this);
    auto* toolbarBox = ui::vbox({m_toolbar});
    ui::padding(toolbarBox, 16, 14, 16, 8);
    column->addLayout(toolbarBox);

    auto* stackHost = new QWidget(this);
    m_stack = new QStackedLayout(stackHost);
    m_loadingView = new QWidget(stackHost);
    m_loadingView->setObjectName(QStringLiteral("courseAgendaLoading"));
    {
        auto* box = new QVBoxLayout(m_loadingView);
        box->addStretch();
        box->addWidget(new AppLoader(m_loadingView, 44), 0, Qt::AlignHCenter);
        box->addStretch();
    }
    {
        LoadErrorView::Options look;
        look.messageName = QStringLiteral("courseAgendaErrorText");
        look.retryName = QStringLiteral("courseAgendaRetry");
        auto* failed = new LoadErrorView(AppLang::t(QStringLiteral("Impossibile caricare i corsi")), look, stackHost);
        failed->setObjectName(QStringLiteral("courseAgendaError"));
        connect(failed, &LoadErrorView::retryRequested, this, [this] { _load(); });
        m_errorView = failed;
    }
    m_scroll = new QScrollArea(stackHost);
    m_scroll->setObjectName(QStringLiteral("courseAgendaScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* gridHost = new QWidget();
    m_gridBox = new QVBoxLayout(gridHost);
    ui::padding(m_gridBox, 12, 4, 12, 16);
    m_scroll->setWidget(gridHost);
    ui::clearScrollArea(m_scroll);
    m_pull = new WheelPullRefresh(m_scroll, this, [this] { _load(); });
    m_stack->addWidget(m_loadingView);
    m_stack->addWidget(m_errorView);
    m_stack->addWidget(m_scroll);
    column->addWidget(stackHost, 1);

    // The gym's opening hours decide the week grid's rows; they may arrive later.
    m_container.watch(clientDataProvider, this, [this](const core::AsyncValue<ClientProfile>&) {
        // Only the week grid depends on the hours. During a load or after an error nothing needs
        // redoing, because rebuildGrid() reads the profile afresh when the grid next comes up.
        if (m_view == CalendarView::week && !m_loading && !m_error) rebuildGrid();
    });
    rebuildBody();
}

CourseAgendaView::~CourseAgendaView() = default;

// Qt sends a show event each time the widget reappears, so m_started limits this to the first one;
// later loads come from navigation, retry, a pull or a closed day sheet.
void CourseAgendaView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_started) return;
    m_started = true;
    _load();
}

QString CourseAgendaView::rangeTitle() const { return cb::rangeLabel(m_view, m_anchor); }

// The anchor is kept, so the new view opens around the same day. After paging the month view from
// March to April 2025 the anchor is 1 April, and switching to week shows 31 March to 6 April.
void CourseAgendaView::setView(CalendarView view) {
    m_view = view;
    m_toolbar->setView(view);
    m_toolbar->setPeriodLabel(rangeTitle());
    _load();
}

void CourseAgendaView::shift(int n) {
    m_anchor = cb::shiftAnchor(m_view, m_anchor, n);
    m_toolbar->setPeriodLabel(rangeTitle());
    _load();
}

// The part up to the first co_await runs at once in the caller, so the loading page shows
// immediately. Beyond it the widget may have been destroyed, hence every member is reached through
// self. With silent set, the current page stays up during the fetch and a failure is only logged.
QCoro::Task<void> CourseAgendaView::_load(bool silent) {
    QPointer<CourseAgendaView> self(this);
    // In month view this is 42 days, not just the month: for March 2025 it runs from 24 February
    // to 6 April, which fills the leading and trailing days of the grid too.
    const cb::AgendaRange range = cb::visibleRange(m_view, m_anchor);
    // Two quick steps forward may start loads 5 and 6. When the reply to 5 arrives, the member
    // already holds 6, so that reply is dropped whichever order the two come in.
    const int seq = ++m_loadSeq;
    ++m_loadsSent;
    if (!silent) {
        m_loading = true;
        m_error.reset();
        rebuildBody();
    }
    const QString from = cb::isoDay(range.first);
    const QString to = cb::isoDay(range.last);
    // The local shared pointer keeps the service alive while the request is pending, even if the
    // container lets go of its own reference meanwhile.
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        const QJsonArray reply = co_await service->getGymCourseLessons(from, to);
        // Only the answer of the latest load counts: quick navigation never
        // leaves the lessons of another range on screen.
        if (!self || seq != self->m_loadSeq) co_return;
        QList<QJsonObject> lessons;
        lessons.reserve(reply.size());
        // Entries that are not objects are skipped, so one malformed element does not cost the
        // rest of the list.
        for (const QJsonValue& v : reply)
            if (v.isObject()) lessons.append(v.toObject());
        self->m_lessons = std::move(lessons);
        self->m_loading = false;
        self->m_error.reset();
    } catch (const std::exception& e) {
        // Taken inside the handler, where the exception is still current, so that the error view
        // receives the exception itself and not just its text.
        const std::exception_ptr failure = std::current_exception();
        if (!self || seq != self->m_loadSeq) co_return;
        core::logLine(QStringLiteral("[Courses] agenda not loaded: ") + QString::fromUtf8(e.what()));
        if (silent) co_return;
        self->m_loading = false;
        // Comes before message() is read: m_error keeps the text the view settled on, and its
        // being set is what makes rebuildBody() choose the error page.
        self->m_errorView->setFailure(failure, AppLang::t(QStringLiteral("Impossibile caricare i corsi")));
        self->m_error = self->m_errorView->message();
    }
    // Reached after a success or a failure that is shown. An outdated reply has returned earlier,
    // so it cannot end the refresh sign of the load that replaced it.
    self->m_pull->setRefreshing(false);
    self->rebuildBody();
}

// Loading wins over an error, and the grid is built only when neither holds, so it is never filled
// from a list that is still being fetched.
void CourseAgendaView::rebuildBody() {
    if (m_loading) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_error) {
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    rebuildGrid();
    m_stack->setCurrentWidget(m_scroll);
}

// Each grid is created the first time its view is needed, then kept and refilled. Both live in the
// same layout, so one has to be hidden whenever the other is shown.
void CourseAgendaView::rebuildGrid() {
    const cb::AgendaRange range = cb::visibleRange(m_view, m_anchor);
    if (m_view == CalendarView::week) {
        if (m_month) m_month->hide();
        WeekGridConfig config;
        config.weekStart = range.first;
        config.events = cb::toPlaced(m_lessons);
        // The lessons' minutes go into the hour range together with the opening hours, so the rows
        // are chosen with both in view.
        QList<AgendaEvent> spans;
        spans.reserve(config.events.size());
        for (const CalendarPlacedEvent& e : config.events) spans.append(AgendaEvent{e.startMinute, e.endMinute});
        const core::AsyncValue<ClientProfile> profile = m_container.read(clientDataProvider);
        // Until the profile has arrived there are no hours to pass on; the watch set up in the
        // constructor rebuilds the week once they come.
        const std::optional<GymWeek> hours = profile.hasValue() ? profile.value().gymOpeningHours : std::nullopt;
        const HourSpan span = agendaHourRange(hours, spans);
        config.startHour = span.first;
        config.endHour = span.last;
        // 64 an hour: a 45-minute lesson has room for its name on two or three lines.
        config.hourHeight = 64;
        config.snapMinutes = 15;
        config.labelScale = 1;
        config.overlapLayout = true;
        // Two courses in one hour each keep the day's width for their names.
        config.stackSharedSlots = true;
        config.eventView.paint = [](QPainter& p, const QRectF& box, const CalendarPlacedEvent& e) { paintCourseAgendaPill(p, box, e); };
        // A lesson counts as a tap on its day.
        config.eventView.onTap = [this](const CalendarPlacedEvent& e) { openDay(e.date); };
        config.eventView.toolTip = [](const CalendarPlacedEvent& e) {
            QString tip = e.title;
            if (e.subtitle) tip += QStringLiteral("\n") + *e.subtitle;
            return tip;
        };
        // A screen reader hears what the pill shows: name, day, times, trainer and state.
        config.eventView.accessibleName = [](const CalendarPlacedEvent& e) {
            // Works on a copy, because only the spoken form gets the longer subtitle; the event
            // the grid draws keeps its own.
            CalendarPlacedEvent told = e;
            QStringList extra;
            const QString trainer = e.data.value(QLatin1String("trainer_name")).toString().trimmed();
            if (!trainer.isEmpty()) extra << trainer;
            // An unlimited height means no line is dropped for lack of room, so the state is
            // announced even for a pill too low to show it.
            if (const std::optional<QString> state = cb::pillLines(e, std::numeric_limits<double>::max()).third) extra << *state;
            // A full lesson with a trainer gives the trainer's name, a comma and "Al completo";
            // with neither trainer nor state the subtitle is removed rather than left as an empty
            // text.
            told.subtitle = extra.isEmpty() ? std::nullopt : std::optional<QString>(extra.join(QStringLiteral(", ")));
            return WeekCalendarGrid::eventName(told);
        };
        // The second argument is ignored, since the sheet is opened for a whole day.
        config.onEmptyTap = [this](const QDate& day, int) { openDay(day); };
        if (!m_week) {
            m_week = new WeekCalendarGrid(std::move(config));
            m_week->setObjectName(QStringLiteral("courseAgendaWeek"));
            m_gridBox->addWidget(m_week);
        } else {
            m_week->setConfig(std::move(config));
        }
        m_week->show();
        return;
    }
    if (m_week) m_week->hide();
    const QList<CalendarCellEvent> cells = cb::toCells(m_lessons);
    if (!m_month) {
        m_month = new MonthCalendarGrid(m_anchor, cells, [this](const QDate& day) { openDay(day); });
        m_month->setObjectName(QStringLiteral("courseAgendaMonth"));
        m_gridBox->addWidget(m_month);
    } else {
        m_month->setMonth(m_anchor);
        m_month->setEntries(cells);
    }
    m_month->show();
}

// Lets a change made in the day sheet show in the grid behind it without waiting for a reload. A
// lesson outside the loaded list changes nothing. While the loading or error page is up only the
// list is updated, as no grid is visible.
void CourseAgendaView::patchGridLesson(const QJsonObject& lesson) {
    if (!cb::replaceLesson(m_lessons, lesson)) return;
    if (!m_loading && !m_error) rebuildGrid();
}

// The day is taken by value because the coroutine outlives the tap that started it. The callback
// holds a guarded pointer too, so a change reported after the agenda is gone is ignored.
QCoro::Task<void> CourseAgendaView::openDay(QDate day) {
    QPointer<CourseAgendaView> self(this);
    CourseLessonDaySheet::Changed changed = [self](const QJsonObject& lesson) {
        if (self) self->patchGridLesson(lesson);
    };
    co_await showClientCourseDaySheet(this, m_container, day, changed);
    if (!self) co_return;
    // Fetches the range again for whatever the single-lesson patches did not cover. The range is
    // worked out anew from the current view and anchor, not from the day that was opened.
    co_await self->_load(true);
}
