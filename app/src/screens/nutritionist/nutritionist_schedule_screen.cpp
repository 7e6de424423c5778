/*
 * Shows the nutritionist's consultations as a week or a month, under a toolbar, a strip of key
 * figures and the action buttons. A watch on the appointments provider fills m_list and m_failed;
 * rebuild turns these, with m_view, m_anchor and the window width, into one of three stacked
 * pages. A change of view, period or layout sets its state first and then calls rebuild, which
 * makes the column's widgets anew. Taps on the grids and buttons open sheets or pages, while the
 * list itself changes through the provider alone. At load time the screen registers itself by name
 * with the page registry.
 */
#include "screens/nutritionist/nutritionist_schedule_screen.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/wall_clock.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "icons/app_glyph.h"
#include "providers/nutritionist_data_providers.h"
#include "screens/nutritionist/appointment_detail.h"
#include "screens/nutritionist/availability_editor.h"
#include "screens/nutritionist/new_appointment_sheet.h"
#include "screens/nutritionist/nutritionist_agenda_rules.h"
#include "screens/shell/page_registry.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/calendar/calendar_kpi_strip.h"
#include "widgets/calendar_paint.h"
#include "widgets/calendar/calendar_toolbar.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/layout.h"
#include "widgets/refresh_shortcut.h"
#include "widgets/skeleton.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/wheel_pull_refresh.h"
#include "widgets/shell/app_bottom_nav.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Inclusive: a logical width of 1025 gets the wide layout, 1024 the compact one.
constexpr int kScheduleWideMin = 1025;

// The price still due: a small amber badge with dark ink, readable on the
// pill's tint in both looks. Drawn at the right end of `line`; returns the
// room it took (0 when nothing was drawn).
double paintPriceBadge(QPainter& p, const QRectF& line, const QString& text, bool compact) {
    const QFont f = calendar_paint::font(compact ? 9.5 : 10, 800);
    const double textW = calendar_paint::textWidth(text, f);
    const double h = std::min(line.height(), QFontMetricsF(f).height() + 2);
    // Four units of padding on each side of the text, and four more as a gap in the result: a text
    // 30 wide makes a badge of 38 and returns 42.
    const double w = textW + 8;
    // The badge is dropped rather than cut when the line is too short; the 0 tells the caller that
    // the line is still free.
    if (w > line.width()) return 0;
    const QRectF badge(line.right() - w, line.top(), w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFA, 0xCC, 0x15));
    p.drawRoundedRect(badge, h / 2, h / 2);
    calendar_paint::drawLine(p, badge.adjusted(4, 1, -4, 0), text, f, QColor(0x42, 0x20, 0x06), Qt::AlignHCenter | Qt::AlignTop);
    return w + 4;
}

// A consultation's pill: a tinted box with a 3 px bar in its colour, the
// client's name and, when there is room, the times; the price still due
// comes first and takes its room before the name (short pills) or the times.
void paintConsultationPill(QPainter& p, const QRectF& box, const CalendarPlacedEvent& e) {
    // Compact changes type size and padding, not the number of lines: a pill 40 high and 80 wide
    // has small type and still two lines, while one 30 high and 120 wide has normal type and one
    // line.
    const bool compact = box.height() < 28 || box.width() < 96;
    QColor fill = e.color;
    fill.setAlphaF(0.18);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 6, 6);
    p.fillRect(QRectF(box.left(), box.top(), 3, box.height()), e.color);
    const double padX = compact ? 6 : 8, padY = compact ? 2 : 4;
    const QRectF inner = box.adjusted(3 + padX, padY, -padX, -padY);
    const QFont title = calendar_paint::font(compact ? 10 : 11, 800);
    const double lineH = QFontMetricsF(title).height();
    const bool twoLines = box.height() >= 32;
    QRectF first(inner.left(), inner.top(), inner.width(), lineH);
    // The badge is painted first because its width decides where the name's line ends.
    if (e.subtitle && !twoLines) first.setRight(first.right() - paintPriceBadge(p, first, *e.subtitle, compact));
    // The pale kind colours darkened for text on the light look.
    const QColor ink = ClientColors::isLight() ? e.color.darker(150) : e.color;
    calendar_paint::drawLine(p, first, e.title, title, ink);
    if (!twoLines) return;
    QRectF second = inner.adjusted(0, lineH + 1, 0, 0);
    // A low pill has less than a full line left. At 32 high and not compact, 24 remain inside the
    // padding; with a title line of 14 and the gap of 1, the second line gets 9.
    second.setHeight(std::min(second.height(), lineH));
    if (e.subtitle) {
        const double used = paintPriceBadge(p, second, *e.subtitle, compact);
        // Too narrow for the badge on the second line: on the first one's end.
        if (used == 0) return;
        second.setRight(second.right() - used);
    }
    const QString times = agendaHhmm(e.startMinute) + QStringLiteral(" – ") + agendaHhmm(e.endMinute);
    const QFont small = calendar_paint::font(compact ? 9.5 : 10, 600);
    // The room for one time is enough to draw the pair; below that the line stays empty.
    if (second.width() >= calendar_paint::textWidth(QStringLiteral("00:00"), small))
        calendar_paint::drawLine(p, second, times, small, ClientColors::textSecondary());
}

}  // namespace

NutritionistScheduleScreen::NutritionistScheduleScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("nutritionistScheduleScreen"));
    // The anchor picks the week or month shown. It starts on today, and so does the date kept for
    // new consultations.
    m_anchor = core::currentDate();
    m_selectedDate = m_anchor;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The order of the addWidget calls below is fixed, since rebuild picks pages by index: 0
    // loading, 1 error, 2 the schedule.
    m_stack = new QStackedWidget();
    // While no list has arrived: six placeholder rows.
    auto* loading = new QWidget();
    loading->setObjectName(QStringLiteral("scheduleLoading"));
    auto* lc = new QVBoxLayout(loading);
    ui::padding(lc, 24, 24, 24, 24);
    lc->setSpacing(px(12));
    for (int i = 0; i < 6; ++i) lc->addWidget(ShimmerBox::filling(52, 12));
    lc->addStretch();
    m_stack->addWidget(loading);
    QLabel* error = ui::text(QStringLiteral("Errore nel caricamento"), ui::TextStyle::of(14, 600, ClientColors::textSecondary()));
    error->setObjectName(QStringLiteral("scheduleError"));
    error->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(error);
    auto* scroll = new QScrollArea();
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, which is why the horizontal bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setObjectName(QStringLiteral("scheduleScroll"));
    m_content = new QWidget();
    m_content->setObjectName(QStringLiteral("schedulePage"));
    m_column = new QVBoxLayout(m_content);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_content);
    ui::clearScrollArea(scroll);
    // A pull past the top reloads the consultations and spins until they answered.
    core::ProviderContainer& c = m_container;
    // The task captures the container, not the screen, so it uses none of the screen's members
    // while it waits. Invalidating comes first, so that the read waits for the new load and not
    // for the list already there.
    WheelPullRefresh::whileRunning(scroll, this, [&c]() -> QCoro::Task<void> {
        c.invalidate(nutritionistAppointmentsProvider);
        co_await core::settledRead(c, nutritionistAppointmentsProvider);
    });
    // Shift+R reloads the consultations.
    m_stack->addWidget(new RefreshShortcut([this] { m_container.invalidate(nutritionistAppointmentsProvider); }, scroll));
    outer->addWidget(m_stack);

    m_container.watch(nutritionistAppointmentsProvider, this, [this](const core::AsyncValue<QList<QJsonObject>>& v) {
        // The previous list stays while a reload runs; a failed reload shows the error.
        if (v.hasValue()) m_list = v.value();
        // An error counts once loading has ended. While a retry runs after a failure m_failed is
        // false, so the previous list, or the placeholders when there is none, replace the error
        // text.
        m_failed = v.hasError() && !v.isLoading();
        rebuild();
    });
    // Gives the stack its page without relying on the watch having called back already.
    rebuild();
}

// The constructor may run before the screen sits in its final window, so the width measured there
// can be wrong; it is measured again once the screen is shown.
void NutritionistScheduleScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const bool wide = WindowMetrics::logicalWidth(window()) >= kScheduleWideMin;
    if (wide != m_wide) rebuild();
}

void NutritionistScheduleScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = WindowMetrics::logicalWidth(window()) >= kScheduleWideMin;
    // Rebuilds when the limit is crossed, not on every resize: 1300 to 1100 does nothing, 1100 to
    // 1000 does. rebuild stores the new m_wide, so the same width does not trigger it again.
    if (wide != m_wide) rebuild();
}

// The anchor stays, so the month opens on the one that holds the current week's anchor date.
void NutritionistScheduleScreen::setView(CalendarView view) {
    m_view = view;
    rebuild();
}

void NutritionistScheduleScreen::setAnchor(const QDate& anchor) {
    m_anchor = anchor;
    rebuild();
}

void NutritionistScheduleScreen::shift(int step) { setAnchor(nutri_agenda::shifted(m_view, m_anchor, step)); }

// Makes the three buttons for the toolbar's end (wide) or for a row of their own (compact). The
// buttons keep their object names in both layouts and just the holder's differs. The holder has no
// parent yet; the caller has to put it into a layout.
QWidget* NutritionistScheduleScreen::buildActions(bool wide) {
    auto* holder = new QWidget();
    holder->setObjectName(wide ? QStringLiteral("scheduleToolbarActions") : QStringLiteral("scheduleActions"));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(8));
    auto* availability = new AppActionButton(QStringLiteral("Disponibilità"), [this] { openAvailability(); });
    availability->setObjectName(QStringLiteral("scheduleAvailability"));
    auto* create = new AppActionButton(QStringLiteral("Nuova consulenza"), [this] { openNewAppointment(); }, AppActionVariant::primary);
    create->setObjectName(QStringLiteral("scheduleNew"));
    if (wide) {
        auto* busy = new AppActionButton(QStringLiteral("Impegni"), [this] { openBusy(); });
        busy->setObjectName(QStringLiteral("scheduleBusy"));
        row->addWidget(availability);
        row->addWidget(busy);
        row->addWidget(create);
    } else {
        // The icon button has a fixed width and the other two share the rest equally by their
        // stretch of 1; its name moves to the tooltip.
        auto* busy = new AppActionButton(QString(), [this] { openBusy(); });
        busy->setObjectName(QStringLiteral("scheduleBusy"));
        busy->setIcon(AppIcons::calendarPending);
        busy->setToolTip(QStringLiteral("Impegni"));
        busy->setFixedWidth(px(52));
        row->addWidget(availability, 1);
        row->addWidget(busy);
        row->addWidget(create, 1);
    }
    return holder;
}

void NutritionistScheduleScreen::rebuild() {
    // Updated before the early returns below, so that the show and resize handlers compare with
    // the current layout even while no schedule is shown.
    m_wide = WindowMetrics::logicalWidth(window()) >= kScheduleWideMin;
    if (!m_list) {
        m_stack->setCurrentIndex(m_failed ? 1 : 0);
        return;
    }
    // The old list is kept in m_list behind the error page and shows again as soon as a reload
    // starts.
    if (m_failed) {
        m_stack->setCurrentIndex(1);
        return;
    }
    m_stack->setCurrentIndex(2);
    // Built again in place (a reload after a completion or a payment, another
    // week), the page stays where it was scrolled to.
    const ui::ScrollKeeper keep(m_scroll);
    ui::clear(m_column);
    // These pointed at widgets of the column just cleared. Only one of the two grids is made
    // below, so the pointer of the other stays null until the view changes.
    m_toolbar = nullptr;
    m_kpi = nullptr;
    m_week = nullptr;
    m_month = nullptr;
    if (m_wide) ui::padding(m_column, 24, 24, 24, 24);
    else ui::padding(m_column, 16, 16, 16, AppBottomNav::kPageEndRoom);
    m_column->setSpacing(px(12));

    // The toolbar label, the figures and the grid all follow the same view and anchor; filtering
    // once here makes the figures count the same consultations the grid gets.
    const auto range = nutri_agenda::visibleRange(m_view, m_anchor);
    const QList<QJsonObject> visible = nutri_agenda::visibleAppointments(*m_list, range);

    CalendarToolbarConfig config;
    config.view = m_view;
    config.onViewChanged = [this](CalendarView v) { setView(v); };
    config.periodLabel = nutri_agenda::rangeLabel(m_view, m_anchor);
    config.onPrevious = [this] { shift(-1); };
    config.onNext = [this] { shift(1); };
    QWidget* leading = nullptr;
    QWidget* trailing = nullptr;
    // On compact windows both stay null: the toolbar goes without titles, and the buttons get a
    // row under the figures.
    if (m_wide) {
        leading = new QWidget();
        auto* titles = new QVBoxLayout(leading);
        titles->setContentsMargins(0, 0, 0, 0);
        titles->setSpacing(px(2));
        titles->addWidget(ui::text(QStringLiteral("Agenda"), ui::TextStyle::of(22, 900, ClientColors::textPrimary())));
        titles->addWidget(ui::text(QStringLiteral("Le tue consulenze"), ui::TextStyle::of(13, 500, ClientColors::textSecondary())));
        trailing = buildActions(true);
    }
    m_toolbar = new CalendarToolbar(config, leading, trailing);
    m_toolbar->setObjectName(QStringLiteral("scheduleToolbar"));
    if (m_wide) {
        m_column->addWidget(m_toolbar);
    } else {
        // The console's round icons float over the page's top right corner on
        // compact windows: the toolbar keeps clear of them.
        auto* toolbarRow = new QHBoxLayout();
        toolbarRow->setContentsMargins(0, 0, px(150), 0);
        toolbarRow->addWidget(m_toolbar);
        m_column->addLayout(toolbarRow);
    }
    m_column->addWidget(ui::hairline());
    m_kpi = new CalendarKpiStrip(nutri_agenda::kpiCells(visible), 900);
    m_kpi->setObjectName(QStringLiteral("scheduleKpis"));
    m_column->addWidget(m_kpi);
    if (!m_wide) m_column->addWidget(buildActions(false));

    if (m_view == CalendarView::week) {
        // Besides the placed events this gives the first and last hour, so the grid's height
        // follows the consultations of the week shown.
        const nutri_agenda::WeekPlacement placed = nutri_agenda::placeWeek(visible);
        WeekGridConfig grid;
        grid.weekStart = range.first;
        grid.events = placed.events;
        grid.startHour = placed.firstHour;
        grid.endHour = placed.lastHour;
        grid.hourHeight = 56;
        grid.eventView.paint = paintConsultationPill;
        grid.eventView.onTap = [this](const CalendarPlacedEvent& e) { openAppointment(e.data); };
        // A tap on a free place passes its day and minute on, whereas the "Nuova consulenza"
        // button passes neither and leaves both to the booking rules.
        grid.onEmptyTap = [this](const QDate& day, int minute) { openNewAppointment(day, minute); };
        m_week = new WeekCalendarGrid(std::move(grid));
        m_week->setObjectName(QStringLiteral("scheduleWeek"));
        m_column->addWidget(m_week);
    } else {
        QList<CalendarCellEvent> dots;
        for (const QJsonObject& a : visible) {
            // A missing or unreadable date gives an invalid QDate, and that consultation gets no
            // dot; the figures above still receive it.
            const QDate day = QDate::fromString(a.value(QLatin1String("date")).toString(), QStringLiteral("yyyy-MM-dd"));
            if (day.isValid())
                dots.append({a.value(QLatin1String("id")).toVariant().toString(), day, nutri_agenda::appointmentColor(a)});
        }
        // Sets both fields and rebuilds once; going through setAnchor and setView would build the
        // page twice.
        m_month = new MonthCalendarGrid(m_anchor, dots, [this](const QDate& day) {
            m_anchor = day;
            m_view = CalendarView::week;
            rebuild();
        });
        m_month->setObjectName(QStringLiteral("scheduleMonth"));
        m_column->addWidget(m_month);
    }
    // Takes up the height left over, so the widgets stay at the top when the page is shorter than
    // the viewport.
    m_column->addStretch();
}

void NutritionistScheduleScreen::openAvailability() { showAvailabilitySheet(this, m_container); }

void NutritionistScheduleScreen::openBusy() {
    presentRoute(rootNavigator(), AppAnim::pageRoute(surfacePage(QStringLiteral("ProBusyScreen"), QStringLiteral("Impegni"), {}, m_container)));
}

// With no date given, the rule chooses from the anchor and today. The result is kept in
// m_selectedDate before the sheet opens with it; a missing minute is likewise settled by
// proposedStart.
void NutritionistScheduleScreen::openNewAppointment(std::optional<QDate> date, std::optional<int> minuteOfDay) {
    m_selectedDate = booking_rules::bookingDate(date, m_anchor, core::currentDate());
    showNewAppointmentSheet(this, m_container, m_selectedDate, booking_rules::proposedStart(minuteOfDay));
}

void NutritionistScheduleScreen::openAppointment(const QJsonObject& appointment) {
    showAppointmentDetail(this, m_container, appointment);
}

namespace {

// The lambda runs during static initialisation, so the page is registered without an explicit
// call; the bool exists to give that call a place.
const bool kNutritionistScheduleRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("NutritionistScheduleScreen"),
                               [](const PageArgs& args) -> QWidget* { return new NutritionistScheduleScreen(args.container); });
    return true;
}();

}  // namespace
