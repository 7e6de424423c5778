/*
 * Shows a month of events as a grid and, under it, the cards of the chosen day. Events come from
 * the shared client data bundle and are kept by the page in one list; the grid gets a copy for its
 * dots, while cards refer to events by their index in the page's list. The grid never changes its
 * own selection: it emits daySelected and the page answers through selectDay(). A month change or
 * newly loaded data rebuilds the whole page, whereas choosing a day redraws just the cards.
 * Reminder changes and cancellations run as coroutines that check through a QPointer that the page
 * still exists after each wait.
 */
#include "screens/client/home/client_calendar_page.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "screens/shell/page_registry.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_loader.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/booking/booking_parts.h"
#include "widgets/shell/client_surface_page.h"
#include "widgets/shell/page_openers.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/sheet_drag_handle.h"
#include "utils/calendar_names.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace client_calendar {

namespace {
// The seven names from Sunday, as the grid's columns run.
QStringList sundayFirst(QStringList mondayFirst) {
    // Monday to Sunday becomes Sunday, Monday to Saturday. The list is taken by value, so the
    // caller's copy keeps its order; it must not be empty, because takeLast() needs an element.
    mondayFirst.prepend(mondayFirst.takeLast());
    return mondayFirst;
}
QStringList weekdayNames() {
    return sundayFirst(calendar_names::weekdays(AppLang::isEnglish(), calendar_names::Form::full, calendar_names::Case::capitalised));
}
QStringList monthNames() {
    return calendar_names::months(AppLang::isEnglish(), calendar_names::Form::full, calendar_names::Case::capitalised);
}
}  // namespace

// Qt numbers weekdays from 1 for Monday to 7 for Sunday, so the remainder by 7 turns Sunday into 0
// and leaves the others alone. A month starting on Wednesday has 3 blanks, one starting on Sunday
// has none. An invalid month also gives 0.
int leadingBlanks(int year, int month) {
    const QDate first(year, month, 1);
    return first.isValid() ? first.dayOfWeek() % 7 : 0;
}

// This is the text form that events carry in their date, so eventsForDate() can compare strings.
// Changing the pattern would leave every day without events.
QString formatDate(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

QString formatItalianDate(const QDate& day) {
    // An invalid date has month 0, which would index the month names at -1 below.
    if (!day.isValid()) return QString();
    return weekdayNames().at(day.dayOfWeek() % 7) + QLatin1Char(' ') + QString::number(day.day()) + QLatin1Char(' ') +
           monthNames().at(day.month() - 1);
}

// The clamp keeps the lookup inside the twelve names: month 0 reads the first one and 13 the last.
QString monthTitle(int year, int month) { return monthNames().at(std::clamp(month, 1, 12) - 1) + QLatin1Char(' ') + QString::number(year); }

QStringList dayHeaders() {
    QStringList out;
    for (const QString& d : sundayFirst(calendar_names::weekdays(AppLang::isEnglish(), calendar_names::Form::abbreviated,
                                                                 calendar_names::Case::upper)))
        out.append(d);
    return out;
}

// The order matters: a completed event gets the completed colour whatever its type. Types other
// than course and appointment share the last colour.
QColor eventColor(const CalendarEvent& event) {
    if (event.completed) return QColor::fromRgba(0xFF4ADE80);
    if (event.type == QLatin1String("course")) return QColor::fromRgba(0xFFC084FC);
    if (event.type == QLatin1String("appointment")) return QColor::fromRgba(0xFF60A5FA);
    return QColor::fromRgba(0xFFFB923C);
}

// Appointments have no case of their own and take the calendar icon, as do unknown types.
QString eventIcon(const QString& type) {
    if (type == QLatin1String("workout")) return QStringLiteral("lightning-charge-fill");
    if (type == QLatin1String("course")) return QStringLiteral("people-fill");
    if (type == QLatin1String("rest")) return QStringLiteral("moon-stars");
    if (type == QLatin1String("milestone")) return QStringLiteral("trophy");
    return QStringLiteral("calendar3");
}

// Returns positions rather than copies, so that a card can later act on the event in the page's
// own list. The positions hold only until that list is replaced. An event whose date text carries
// anything beyond the day, such as a time, does not match.
QList<int> eventsForDate(const QList<CalendarEvent>& events, const QDate& day) {
    const QString key = formatDate(day);
    QList<int> out;
    for (int i = 0; i < events.size(); ++i)
        if (events.at(i).date == key) out.append(i);
    return out;
}

// For a course the setting covers the whole course, so its other lessons follow the one changed.
// Only lessons that already hold a reminder value are updated: a missing value means the event has
// no reminder setting, and filling it in would make its card open the options sheet.
void setRemindersMuted(QList<CalendarEvent>& events, int index, bool muted) {
    if (index < 0 || index >= events.size()) return;
    CalendarEvent& e = events[index];
    e.remindersMuted = muted;
    if (e.type != QLatin1String("course") || !e.courseId) return;
    for (CalendarEvent& other : events)
        if (other.courseId == e.courseId && other.remindersMuted) other.remindersMuted = muted;
}

}  // namespace client_calendar

namespace cc = client_calendar;

// --- the grid ---------------------------------------------------------------------------

ClientCalendarGrid::ClientCalendarGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("clientCalendarGrid"));
    // Strong focus lets both Tab and a click focus the grid, which the arrow keys in
    // keyPressEvent() depend on.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void ClientCalendarGrid::setMonth(int year, int month) {
    m_year = year;
    m_month = month;
    // Months differ in their number of rows, so the layout has to ask for the height again; a
    // repaint alone would keep the old one.
    updateGeometry();
    update();
}

void ClientCalendarGrid::setSelected(const QDate& day) {
    m_selected = day;
    update();
}

void ClientCalendarGrid::setToday(const QDate& today) {
    m_today = today;
    update();
}

void ClientCalendarGrid::setEvents(const QList<CalendarEvent>& events) {
    m_events = events;
    update();
}

// The blanks, the days and the rows are worked out from the month on each call, so there is
// nothing stored that could fall out of step with setMonth().
int ClientCalendarGrid::blankCells() const { return cc::leadingBlanks(m_year, m_month); }
int ClientCalendarGrid::dayCells() const { return QDate(m_year, m_month, 1).daysInMonth(); }
// Adding 6 before dividing rounds up to whole weeks. 30 days after 6 blanks give (6 + 30 + 6) / 7
// = 6 rows; 28 days with no blanks give 34 / 7 = 4.
int ClientCalendarGrid::rows() const { return (blankCells() + dayCells() + 6) / 7; }
// The width is ignored: cells stretch sideways but keep their height, so only the number of rows
// counts.
int ClientCalendarGrid::heightForWidth(int) const { return px(rows() * cellHeight()); }
QSize ClientCalendarGrid::sizeHint() const { return QSize(px(360), heightForWidth(px(360))); }

// Stops at three dots, taken in list order; further events of that day show up just in the cards.
QList<QColor> ClientCalendarGrid::dotsOf(const QDate& day) const {
    QList<QColor> out;
    for (int i : cc::eventsForDate(m_events, day)) {
        if (out.size() == 3) break;
        out.append(cc::eventColor(m_events.at(i)));
    }
    return out;
}

// With 3 blanks, day 10 has index 3 + 10 - 1 = 12, which is column 5 of row 1 counting from 0. A
// day outside the month shown gives an empty rectangle.
QRectF ClientCalendarGrid::cellRect(const QDate& day) const {
    if (day.year() != m_year || day.month() != m_month) return {};
    const int index = blankCells() + day.day() - 1;
    const double w = width() / 7.0;
    const double h = pxF(cellHeight());
    return QRectF((index % 7) * w, (index / 7) * h, w, h);
}

// The reverse of cellRect(): column 5 of row 1 gives index 12, and with 3 blanks 12 - 3 + 1 = day
// 10. Blank cells before the first day and cells after the last one give an invalid date.
QDate ClientCalendarGrid::dayAt(const QPointF& pos) const {
    const double w = width() / 7.0;
    const double h = pxF(cellHeight());
    // Negative positions are refused up front, because int() truncates towards zero and would
    // count a point just left of the grid as column 0.
    if (w <= 0 || pos.x() < 0 || pos.y() < 0) return {};
    const int index = int(pos.y() / h) * 7 + int(pos.x() / w);
    const int day = index - blankCells() + 1;
    if (day < 1 || day > dayCells()) return {};
    return QDate(m_year, m_month, day);
}

// Draws each day from the state kept by the setters, in layers: circle, focus ring, number, dots.
// It relies on cellRect() for positions, so what is painted and what dayAt() hits follow the same
// geometry.
void ClientCalendarGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::primary();
    QFont font = ui::TextStyle::of(15, 400).font();
    for (int d = 1; d <= dayCells(); ++d) {
        const QDate day(m_year, m_month, d);
        const QRectF cell = cellRect(day);
        const bool today = day == m_today;
        const bool chosen = day == m_selected;
        const QList<QColor> dots = dotsOf(day);
        const double circle = pxF(36);
        const QRectF c(cell.center().x() - circle / 2, cell.top() + pxF(2), circle, circle);
        p.setPen(Qt::NoPen);
        // Today wins over the selection, so today keeps its accent circle when it is also the
        // chosen day.
        if (today) p.setBrush(accent);
        else if (chosen) p.setBrush(ClientColors::fg(0.15));
        else p.setBrush(Qt::NoBrush);
        p.drawEllipse(c);
        // The ring appears just while the grid has the keyboard focus, and marks the day from
        // which the arrow keys will move.
        if (hasFocus() && chosen) {
            p.setPen(QPen(accent, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c.adjusted(-2, -2, 2, 2));
        }
        font.setWeight(today || chosen ? QFont::Bold : QFont::Normal);
        p.setFont(font);
        // Days with neither events nor the selection are written fainter, so that busy days stand
        // out. Today is tested first because its number sits on the accent fill.
        p.setPen(today ? QColor(Qt::white) : (!chosen && dots.isEmpty()) ? ClientColors::textTertiary() : ClientColors::textPrimary());
        p.drawText(c, Qt::AlignCenter, QString::number(d));
        // Up to three dots, 5 px with 1 px each side.
        const double dot = pxF(5);
        const double step = dot + pxF(2);
        // Centres the group under the number. At a scale of 1, two dots have a step of 7 and start
        // at 7 * 2 / 2 - 1 = 6 px left of the centre, so they cover 6 to 1 px on the left and 1 to
        // 6 px on the right.
        double x = cell.center().x() - step * dots.size() / 2 + pxF(1);
        const double y = c.bottom() + pxF(3) + pxF(0.5);
        for (const QColor& color : dots) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QRectF(x, y, dot, dot));
            x += step;
        }
    }
}

// Only reports the day. The highlight moves when the page calls setSelected() in reply, so the
// grid and the cards cannot disagree.
void ClientCalendarGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QDate day = dayAt(e->position());
    if (day.isValid()) Q_EMIT daySelected(day);
}

// Without a selected day in the month shown, as after changing month, an arrow key first picks day
// 1. Other keys go to the base class, so that Tab and shortcuts continue to work.
void ClientCalendarGrid::keyPressEvent(QKeyEvent* e) {
    if (!m_selected.isValid() || m_selected.year() != m_year || m_selected.month() != m_month) {
        if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
            Q_EMIT daySelected(QDate(m_year, m_month, 1));
            return;
        }
        QWidget::keyPressEvent(e);
        return;
    }
    int step = 0;
    switch (e->key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up: step = -7; break;
    case Qt::Key_Down: step = 7; break;
    default: QWidget::keyPressEvent(e); return;
    }
    // A move that would leave the month is dropped: Right on the last day, or Up in the first
    // week, does nothing and the month does not turn.
    const QDate next = m_selected.addDays(step);
    if (next.year() == m_year && next.month() == m_month) Q_EMIT daySelected(next);
}

// --- the page -----------------------------------------------------------------------------

namespace {

using L = QLatin1StringView;

// The leading element of an event card: the counterpart's picture, the
// type icon, or the counterpart's initial.
QWidget* calendarCardLead(const CalendarEvent& e, const QColor& color) {
    // Picks one of three looks: the picture when the counterpart has one, the event type's icon
    // when there is no counterpart, otherwise the initial. The object names tell the three apart.
    const bool person = e.withUserId.has_value();
    if (person && e.withUserPicture && !e.withUserPicture->isEmpty()) {
        NetImageOptions o;
        o.url = *e.withUserPicture;
        o.size = NetImageSize::avatarMd;
        o.circle = true;
        o.fit = NetImageFit::cover;
        auto* image = new NetImage(o);
        image->setObjectName(QStringLiteral("calendarCardPicture"));
        image->setFixedSize(px(40), px(40));
        return image;
    }
    if (!person) {
        QWidget* tile = booking_ui::iconTile(cc::eventIcon(e.type), color, 40, 10, 18);
        tile->setObjectName(QStringLiteral("calendarCardIcon"));
        return tile;
    }
    QWidget* circle = booking_ui::box(colors::withAlpha(color, 0.20), QColor(), 20);
    circle->setObjectName(QStringLiteral("calendarCardInitial"));
    circle->setFixedSize(px(40), px(40));
    const QString name = e.withUserUsername.value_or(QString());
    // A counterpart without a username still gets a circle, with a question mark in it.
    auto* letter = ui::text(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(), ui::TextStyle::of(16, 800, color));
    letter->setObjectName(QStringLiteral("calendarCardInitialText"));
    letter->setAlignment(Qt::AlignCenter);
    circle->setLayout(ui::hbox({letter}));
    return circle;
}

}  // namespace

// An invalid initial day falls back to today, so the page opens with a day selected and its month
// shown.
CalendarPage::CalendarPage(core::ProviderContainer& container, QDate initialDay, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("clientCalendarPage"));
    const QDate d = initialDay.isValid() ? initialDay : core::currentDate();
    m_currentMonth = d.month();
    m_currentYear = d.year();
    m_selectedDay = d;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_frame = new ClientSurfacePage(AppLang::t(QStringLiteral("Calendario")), QString(), {}, this);
    column->addWidget(m_frame);
    m_body = new QWidget();
    m_column = new QVBoxLayout(m_body);
    ui::padding(m_column, 20, 8, 20, 24);
    m_column->setSpacing(0);
    m_frame->setBody(m_body);
    // Builds the page once before loading. A QCoro task starts running at once, so when the bundle
    // is already there _loadEvents() reaches takeEvents() and rebuilds again before this
    // constructor returns.
    rebuild();
    _loadEvents();
}

// Waits only when the bundle has neither a value nor an error yet. A failed load is logged and
// still continues to takeEvents(), which reads the error state and ends the loading display.
QCoro::Task<void> CalendarPage::_loadEvents() {
    QPointer<CalendarPage> self(this);
    const core::AsyncValue<ClientProfile> now = m_container.read(clientDataProvider);
    if (!now.hasValue() && !now.hasError()) {
        // The bundle's first load is still running: the page waits for it.
        try {
            co_await m_container.future(clientDataProvider);
        } catch (const std::exception& e) {
            core::logLine(QStringLiteral("[Calendar] home data not loaded: ") + QString::fromUtf8(e.what()));
        }
        // The page may have been closed during the wait, so no member may be used before this
        // test.
        if (!self) co_return;
    }
    self->takeEvents();
}

// On an error without a value the events already held are kept and the spinner goes away, leaving
// a usable calendar. With neither value nor error the loading state stays as it was. The rebuild
// is needed even if the same day stays selected, since the cards hold indices into the list just
// replaced.
void CalendarPage::takeEvents() {
    const core::AsyncValue<ClientProfile> v = m_container.read(clientDataProvider);
    if (v.hasValue()) {
        m_events = v.value().calendarEvents;
        m_loading = false;
    } else if (v.hasError()) {
        m_loading = false;
    }
    rebuild();
}

// Returns copies, so the result stays valid when m_events is replaced.
QList<CalendarEvent> CalendarPage::dayEvents() const {
    QList<CalendarEvent> out;
    if (!m_selectedDay) return out;
    for (int i : cc::eventsForDate(m_events, *m_selectedDay)) out.append(m_events.at(i));
    return out;
}

void CalendarPage::rebuild() {
    ui::clear(m_column);
    // Both belonged to the content just cleared. While loading they stay null, and selectDay(),
    // setReminders() and rebuildDay() test for that before using them.
    m_grid = nullptr;
    m_dayBox = nullptr;
    if (m_loading) {
        auto* spinner = new AppLoader(m_body, 40);
        spinner->setObjectName(QStringLiteral("calendarLoading"));
        m_column->addSpacing(px(80));
        m_column->addWidget(spinner, 0, Qt::AlignHCenter);
        m_column->addStretch(1);
        return;
    }
    m_column->addWidget(_buildMonthHeader());
    m_column->addSpacing(px(20));
    m_column->addWidget(_buildDayHeaders());
    m_column->addSpacing(px(12));
    m_grid = new ClientCalendarGrid(m_body);
    m_grid->setMonth(m_currentYear, m_currentMonth);
    // Today is asked for at each rebuild, so a page left open past midnight marks the right day
    // the next time it is rebuilt.
    m_grid->setToday(core::currentDate());
    m_grid->setSelected(m_selectedDay.value_or(QDate()));
    m_grid->setEvents(m_events);
    connect(m_grid, &ClientCalendarGrid::daySelected, this, [this](const QDate& day) { selectDay(day); });
    m_column->addWidget(m_grid);
    m_column->addSpacing(px(24));
    // The day's cards get a layout of their own, so choosing a day can clear them without
    // replacing the grid.
    m_dayBox = new QVBoxLayout();
    m_dayBox->setSpacing(0);
    m_column->addLayout(m_dayBox);
    m_column->addSpacing(px(24));
    m_column->addStretch(1);
    rebuildDay();
}

// The title's text is fixed when it is built; a month change gets a new header through rebuild().
QWidget* CalendarPage::_buildMonthHeader() {
    auto* header = new QWidget();
    m_monthTitle = ui::text(cc::monthTitle(m_currentYear, m_currentMonth), ui::TextStyle::of(20, 700, ClientColors::textPrimary()));
    m_monthTitle->setObjectName(QStringLiteral("calendarMonthTitle"));
    auto arrow = [](AppGlyph glyph, const QString& name, std::function<void()> go) {
        auto* b = new AppActionIconButton(glyph, std::move(go), AppIconButtonLook{false, true});
        b->setObjectName(name);
        b->setButtonSize(44);
        b->setIconSize(22);
        return b;
    };
    auto* previous = arrow(AppIcons::arrowBack, QStringLiteral("calendarPrevMonth"), [this] { _prevMonth(); });
    previous->setTip(AppLang::t(QStringLiteral("Mese precedente")));
    auto* next = arrow(AppIcons::arrowForward, QStringLiteral("calendarNextMonth"), [this] { _nextMonth(); });
    next->setTip(AppLang::t(QStringLiteral("Mese successivo")));
    header->setLayout(ui::hbox({m_monthTitle, ui::stretch(), previous, ui::gap(4), next}));
    return header;
}

// Equal stretches with no margins or spacing make each label a seventh of the width, the same as
// the grid's columns.
QWidget* CalendarPage::_buildDayHeaders() {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("calendarDayHeaders"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    ui::TextStyle s = ui::TextStyle::of(11, 600, ClientColors::textTertiary());
    s.letterSpacing = 0.5;
    for (const QString& d : cc::dayHeaders()) {
        auto* label = ui::text(d, s);
        label->setAlignment(Qt::AlignCenter);
        box->addWidget(label, 1);
    }
    return row;
}

// Updates the existing grid rather than rebuilding the page, so the grid keeps the keyboard focus
// and the arrow keys can be pressed repeatedly.
void CalendarPage::selectDay(const QDate& day) {
    m_selectedDay = day;
    if (m_grid) m_grid->setSelected(day);
    rebuildDay();
}

// From month 12 the count reaches 13, which becomes month 1 of the next year. The selection is
// dropped because it lies in the month being left, so no cards show until a day is chosen.
void CalendarPage::_nextMonth() {
    if (++m_currentMonth > 12) {
        m_currentMonth = 1;
        ++m_currentYear;
    }
    m_selectedDay.reset();
    rebuild();
}

// From month 1 the count reaches 0, which becomes month 12 of the year before. The selection is
// dropped as in _nextMonth().
void CalendarPage::_prevMonth() {
    if (--m_currentMonth < 1) {
        m_currentMonth = 12;
        --m_currentYear;
    }
    m_selectedDay.reset();
    rebuild();
}

// Draws the selected day again from m_events, so it also serves after a reminder change. It does
// nothing while the page is loading, and without a selected day it leaves the area empty.
void CalendarPage::rebuildDay() {
    if (!m_dayBox) return;
    ui::clear(m_dayBox);
    if (!m_selectedDay) return;
    ui::TextStyle heading = ui::TextStyle::of(12, 700, ClientColors::textTertiary());
    heading.letterSpacing = 1;
    auto* title = ui::text(cc::formatItalianDate(*m_selectedDay).toUpper(), heading);
    title->setObjectName(QStringLiteral("calendarDayTitle"));
    m_dayBox->addWidget(title);
    m_dayBox->addSpacing(px(8));
    const QList<int> indices = cc::eventsForDate(m_events, *m_selectedDay);
    if (indices.isEmpty()) {
        ui::TextStyle s = ui::TextStyle::of(13, 400, ClientColors::textTertiary());
        auto* empty = ui::text(AppLang::t(QStringLiteral("Nessun evento programmato.")), s);
        QFont f = empty->font();
        f.setItalic(true);
        empty->setFont(f);
        empty->setObjectName(QStringLiteral("calendarDayEmpty"));
        m_dayBox->addSpacing(px(16));
        m_dayBox->addWidget(empty);
        m_dayBox->addSpacing(px(16));
        return;
    }
    // Two different numbers are passed: the event's index in m_events, which the card's actions
    // use, and its place among the day's cards, which sets just the entrance.
    for (int pos = 0; pos < indices.size(); ++pos) m_dayBox->addWidget(_buildEventCard(indices.at(pos), pos));
}

// The callbacks capture the index and a guarded page pointer instead of the event, so that they
// read its current state when clicked. The event copied here serves for drawing alone.
QWidget* CalendarPage::_buildEventCard(int index, int position) {
    const CalendarEvent e = m_events.at(index);
    const QColor color = cc::eventColor(e);
    QPointer<CalendarPage> self(this);
    booking_ui::Tile::Look look;
    look.fill = ClientColors::fg(0.04);
    look.hoverFill = ClientColors::fg(0.07);
    look.border = ClientColors::fg(0.08);
    look.radius = 12;
    auto* card = new booking_ui::Tile(look, [self, index] {
        if (self) self->onCardTap(index);
    });
    card->setObjectName(QStringLiteral("calendarEventCard"));
    card->setAccessibleName(e.title);

    auto* texts = ui::vbox({booking_ui::elided(e.title, ui::TextStyle::of(14, 600, ClientColors::textPrimary()),
                                               QStringLiteral("calendarEventTitle"))});
    const QString username = e.withUserUsername.value_or(QString());
    // A counterpart's username takes the second line and the details are then left out; the
    // details appear only when there is no name to show.
    if (e.withUserId && !username.isEmpty()) {
        ui::add(texts, {ui::gap(2), booking_ui::elided(QStringLiteral("@") + username, ui::TextStyle::of(12, 600, AppColors::primary()),
                                                        QStringLiteral("calendarEventSub"))});
    } else if (e.details) {
        const QString d = e.details->trimmed();
        // Details that begin like a JSON array or object are data rather than a sentence and are
        // kept off the card.
        if (!d.startsWith(QLatin1Char('[')) && !d.startsWith(QLatin1Char('{')) && !d.isEmpty())
            ui::add(texts, {ui::gap(2), booking_ui::elided(d, ui::TextStyle::of(12, 400, ClientColors::textTertiary()),
                                                            QStringLiteral("calendarEventSub"))});
    }
    auto* row = ui::hbox({calendarCardLead(e, color), ui::gap(12)});
    row->addLayout(texts, 1);
    row->addSpacing(px(8));
    // The value is optional: the crossed bell needs it to be present and true, so events without a
    // reminder setting show nothing.
    if (e.remindersMuted && *e.remindersMuted) {
        QWidget* muted = booking_ui::icon(QStringLiteral("bell-slash"), 15, ClientColors::textTertiary());
        muted->setObjectName(QStringLiteral("calendarEventMuted"));
        ui::add(row, {muted, ui::gap(6)});
    }
    const QColor chipColor = e.completed ? QColor::fromRgba(0xFF4ADE80) : AppColors::primary();
    QWidget* chip = booking_ui::box(colors::withAlpha(chipColor, 0.15), QColor(), 6);
    chip->setObjectName(QStringLiteral("calendarEventStatus"));
    ui::TextStyle chipStyle = ui::TextStyle::of(10, 800, chipColor);
    chipStyle.letterSpacing = 0.5;
    chip->setLayout(ui::padding(ui::hbox({booking_ui::label(e.completed ? QStringLiteral("COMPLETATO") : QStringLiteral("PROGRAMMATO"), chipStyle,
                                                            QStringLiteral("calendarEventStatusText"))}),
                                8, 4));
    row->addWidget(chip, 0, Qt::AlignVCenter);
    // The id is required here because the cancel request is made with it; completed appointments
    // cannot be cancelled from the card.
    if (e.type == QLatin1String("appointment") && !e.completed && e.appointmentId) {
        auto* cancel = new AppActionIconButton(AppIcons::close, [self, index] {
            if (self) self->_cancelCalendarAppointment(index);
        },
                                               AppIconButtonLook{false, false, true});
        cancel->setObjectName(QStringLiteral("calendarEventCancel"));
        cancel->setButtonSize(32);
        cancel->setCornerRadius(8);
        cancel->setIconSize(15);
        cancel->setTip(AppLang::t(QStringLiteral("Annulla appuntamento")));
        ui::add(row, {ui::gap(8), cancel});
    }
    card->setLayout(ui::padding(row, 14));

    // Each card enters from 20 px lower, one after the other.
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("calendarEventHolder"));
    // The first card gets 200 ms and the third, at position 2, gets 200 + 80 * 2 = 360 ms.
    const int ms = 200 + 80 * position;
    holder->setProperty("entranceMs", ms);
    holder->setProperty("entranceKey", QString(cc::formatDate(m_selectedDay.value_or(QDate())) + QLatin1Char('_') + QString::number(position)));
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, px(20), 0, px(8));
    box->addWidget(card);
    if (AppAnim::enabled()) {
        auto* fade = new QGraphicsOpacityEffect(holder);
        fade->setOpacity(0.0);
        holder->setGraphicsEffect(fade);
        // The callback also holds the raw box pointer, a layout owned by the holder. Testing the
        // guard first keeps box from being used after the day has been redrawn and the holder
        // deleted.
        QPointer<QWidget> guard(holder);
        AppAnim::run(holder, ms, [guard, box](double t) {
            if (!guard) return;
            // The top margin shrinks from 20 px to 0 as t runs from 0 to 1, being 10 px at 0.5,
            // while the opacity rises with it.
            box->setContentsMargins(0, px(20 * (1.0 - t)), 0, px(8));
            // Setting a null effect deletes the fade, so the finished card is painted directly
            // again instead of through an offscreen image. The cast in the other branch copes with
            // an effect that is already gone.
            if (t >= 1.0) guard->setGraphicsEffect(nullptr);
            else if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(guard->graphicsEffect())) effect->setOpacity(t);
        }, QEasingCurve::OutCubic);
    } else {
        // With animations off the card takes its final place at once; the 20 px set above would
        // otherwise remain.
        box->setContentsMargins(0, 0, 0, px(8));
    }
    return holder;
}

// The index is checked again because it was captured when the card was built.
void CalendarPage::onCardTap(int index) {
    if (index < 0 || index >= m_events.size()) return;
    const CalendarEvent& e = m_events.at(index);
    // Tests that a reminder value is present, not that it is true, so muted and unmuted events
    // both open the options. The event's id is needed to send a change. Other cards open the
    // counterpart's profile, or do nothing when there is none.
    if (e.remindersMuted && e.id) {
        _showEventOptions(index);
        return;
    }
    if (e.withUserId) community_open::openUserProfile(this, m_container, *e.withUserId);
}

// Shows the new state first and sends it afterwards, so the switch responds at once; a failure
// puts the old state back. Note the inversion: on is what the switch shows, while the events store
// muted.
QCoro::Task<void> CalendarPage::setReminders(int index, bool on) {
    if (index < 0 || index >= m_events.size() || !m_events.at(index).id) co_return;
    QPointer<CalendarPage> self(this);
    // Copied before the wait, so the request does not depend on the list any more.
    const qint64 id = *m_events.at(index).id;
    cc::setRemindersMuted(m_events, index, !on);
    rebuildDay();
    if (m_grid) m_grid->setEvents(m_events);
    // Set only while the options sheet is open; it redraws the sheet from the changed event.
    if (m_refreshOptions) m_refreshOptions();
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        co_await service->setCalendarReminders(id, on);
    } catch (const std::exception& e) {
        if (!self) co_return;
        // Back to the value before the change.
        cc::setRemindersMuted(self->m_events, index, on);
        self->rebuildDay();
        // The error toast is shown only if the options sheet is still open; after it has closed,
        // the change is taken back without a message.
        if (self->m_refreshOptions) {
            self->m_refreshOptions();
            showAppToast(self, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), apiErrorText(e)}}),
                         ToastOptions::errorIf(true));
        }
    }
}

// The sheet holds no state of its own: draw reads the event from the page each time, and
// m_refreshOptions lets setReminders() call it both after the first change and after taking it
// back.
QCoro::Task<void> CalendarPage::_showEventOptions(int index) {
    if (index < 0 || index >= m_events.size()) co_return;
    QPointer<CalendarPage> self(this);
    std::function<QWidget*(const DialogRoute<bool>&)> build = [self, index](const DialogRoute<bool>&) -> QWidget* {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("calendarEventOptions"));
        auto* column = new QVBoxLayout(sheet);
        ui::padding(column, 20, 16, 20, 20);
        column->setSpacing(0);
        column->addWidget(sheetDragHandle(sheet), 0, Qt::AlignHCenter);
        column->addSpacing(px(14));
        auto* body = new QVBoxLayout();
        body->setSpacing(0);
        column->addLayout(body);
        QPointer<QWidget> sheetGuard(sheet);
        // The sheet draws itself from the event each time it is asked to.
        auto draw = std::make_shared<std::function<void()>>();
        *draw = [self, index, body, sheetGuard] {
            // The body layout belongs to the sheet, so the guard must be tested before body is
            // used. The index is compared with the current list, which may have become shorter.
            if (!self || !sheetGuard || index >= self->m_events.size()) return;
            ui::clear(body);
            const CalendarEvent e = self->m_events.at(index);
            QLabel* title = booking_ui::wrapped(e.title, ui::TextStyle::of(16, 800, ClientColors::textPrimary()),
                                                QStringLiteral("calendarOptionsTitle"));
            // Limits a long title to two lines, with 2 px to spare.
            title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * 2 + 2);
            body->addWidget(title);
            body->addSpacing(px(2));
            body->addWidget(booking_ui::label(e.date, ui::TextStyle::of(12.5, 500, ClientColors::textTertiary())));
            body->addSpacing(px(14));
            // A missing value counts as reminders on; only an explicit true in remindersMuted
            // turns the switch off.
            const bool on = !(e.remindersMuted && *e.remindersMuted);
            QWidget* box = booking_ui::box(ClientColors::fg(0.04), ClientColors::fg(0.08), 12);
            auto* bell = booking_ui::icon(on ? QStringLiteral("bell-fill") : QStringLiteral("bell-slash"), 20,
                                          on ? AppColors::primary() : ClientColors::textTertiary());
            const QString explain = e.type == QLatin1String("course")
                                        ? QStringLiteral("Avvisi 3 ore e 10 minuti prima — vale per tutte le lezioni di questo corso")
                                        : QStringLiteral("Avvisi 3 ore e 10 minuti prima dell'evento");
            auto* texts = ui::vbox({booking_ui::label(AppLang::t(QStringLiteral("Notifiche promemoria")),
                                                      ui::TextStyle::of(14, 600, ClientColors::textPrimary())),
                                    booking_ui::wrapped(explain, ui::TextStyle::of(11.5, 500, ClientColors::textTertiary()),
                                                        QStringLiteral("calendarOptionsExplain"))});
            auto* toggle = new AppSwitch(on);
            toggle->setObjectName(QStringLiteral("calendarRemindersSwitch"));
            toggle->setOnToggled([self, index](bool v) {
                if (self) self->setReminders(index, v);
            });
            auto* row = ui::hbox({bell, ui::gap(12)});
            row->addLayout(texts, 1);
            row->addSpacing(px(10));
            row->addWidget(toggle, 0, Qt::AlignVCenter);
            box->setLayout(ui::padding(row, 14, 6));
            body->addWidget(box);
        };
        (*draw)();
        // The lambda shares ownership of draw, which keeps the function alive after this builder
        // has returned.
        if (self) self->m_refreshOptions = [draw] { (*draw)(); };
        return sheet;
    };
    AppSheetOptions options;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 480;
    const QColor background = ClientColors::darkOr(QColor::fromRgba(0xFF1A1A1A));
    co_await showAppBottomSheet<bool>(this, build, background, options);
    // The wait above lasts until the sheet closes. Clearing the hook then tells setReminders()
    // that there is no sheet left to redraw.
    if (self) self->m_refreshOptions = {};
}

// Asks first, then cancels, then reloads the bundle. Each co_await is followed by a test of self,
// since the page can be closed during the question, the request or the reload.
QCoro::Task<void> CalendarPage::_cancelCalendarAppointment(int index) {
    if (index < 0 || index >= m_events.size() || !m_events.at(index).appointmentId) co_return;
    QPointer<CalendarPage> self(this);
    // The id and the title are read before the question opens, so the answer applies to the
    // appointment named in it even if the list changes meanwhile.
    const QString appointmentId = *m_events.at(index).appointmentId;
    const QString question = AppLang::tArgs(QStringLiteral("Sei sicuro di voler annullare \"{t}\"?"),
                                            {{QStringLiteral("t"), m_events.at(index).title}});
    auto* text = booking_ui::wrapped(question, ui::TextStyle::of(14, 500, ClientColors::inkA(0.60)), QStringLiteral("calendarCancelQuestion"));
    AppDialogOptions<bool> options;
    options.actionsBuilder = booking_ui::cancelQuestionActions();
    const QString title = AppLang::t(QStringLiteral("Annulla appuntamento"));
    const std::optional<bool> sure = co_await showAppDialog<bool>(this, title, text, options);
    // Closing the dialog without an answer gives an empty optional, which counts as no.
    if (!self || !sure || !*sure) co_return;
    core::ProviderContainer& c = self->m_container;
    std::shared_ptr<ClientService> service = c.read(clientServiceProvider);
    try {
        co_await service->cancelAppointment(appointmentId);
        if (!self) co_return;
        showAppToast(self, AppLang::t(QStringLiteral("Appuntamento annullato")));
        // The bundle is asked again, so the cancelled appointment leaves the page.
        c.invalidate(appointmentsProvider);
        c.invalidate(clientDataProvider);
        // A failed reload gets its own catch: in the outer one it would show an error although the
        // cancellation had succeeded. takeEvents() then works with whatever state the provider is
        // in.
        try {
            co_await c.future(clientDataProvider);
        } catch (const std::exception&) {
        }
        if (!self) co_return;
        self->takeEvents();
    } catch (const std::exception& e) {
        if (!self) co_return;
        showAppToast(self, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), apiErrorText(e)}}),
                     ToastOptions::errorIf(true));
    }
}

namespace {

// The constant exists for its initialiser, which registers the page during static initialisation,
// before anything can ask for it by name.
const bool kCalendarPageRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("CalendarSheet"), [](const PageArgs& args) -> QWidget* {
        const QVariant v = args.values.value(QStringLiteral("initialDay"));
        // Accepts a QDate or a text; the first ten characters are enough for the day, so a date
        // followed by a time works too. A missing or unreadable value gives an invalid date, which
        // the page's constructor turns into today.
        const QDate day = v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
        return new CalendarPage(args.container, day);
    });
    return true;
}();

}  // namespace
