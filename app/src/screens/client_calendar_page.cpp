/*
 * Draws a client's month calendar with a panel for the chosen day, and a separate sheet that lists
 * appointments and upcoming bookings and can cancel an appointment. The grid holds the month
 * shown, the selected day and the events keyed by ISO day, and reports a click or arrow key
 * through daySelected. The page answers that signal by moving the month if needed and building a
 * new day panel. Both surfaces read providers and redraw when these change, so actions such as
 * retry or cancel invalidate a provider instead of editing widgets. Labels and colours for each
 * kind of entry come from calendarKindOf, which keeps dots, legend and rows in agreement.
 */
#include "screens/client_calendar_page.h"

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
#include "screens/page_registry.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_surface_page.h"
#include "widgets/home/home_hero.h"
#include "widgets/home/home_motion.h"
#include "widgets/home/home_panel.h"
#include "widgets/home/home_panel_bits.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/surface_openers.h"
#include "widgets/wrap_layout.h"

#include <QFocusEvent>
#include <QJsonArray>
#include <QPointer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The Italian text itself is what goes to AppLang::t, so changing a literal here changes what gets
// looked up. It is decoded as UTF-8 because some literals hold non-ASCII letters, as in "più".
QString ctext(const char* text) { return AppLang::t(QString::fromUtf8(text)); }

// Six rows fit any month: with Monday first, a 31-day month that starts on a Sunday needs 6
// leading cells plus 31, so 37 of the 42. A fixed count also keeps the grid the same height from
// month to month.
constexpr int kCalendarWeeks = 6;

// The key format of the by-day hash. Writers and readers of that hash both go through here, so a
// lookup matches whatever form the event's own date string had.
QString calendarIsoDay(const QDate& d) { return d.toString(Qt::ISODate); }

// The icon of an entry's kind.
AppGlyph calendarKindGlyph(const QString& type) {
    // The type strings are the same ones calendarKindOf tests; a new kind needs a branch in both,
    // or it falls back to the plain calendar icon here and the grey "Impegno" there.
    if (type == QLatin1String("workout")) return AppIcons::workout;
    if (type == QLatin1String("course")) return AppIcons::users;
    if (type == QLatin1String("appointment")) return AppIcons::calendar;
    if (type == QLatin1String("nutrition_appointment")) return AppIcons::salad;
    if (type == QLatin1String("facility_booking")) return AppIcons::pin;
    if (type == QLatin1String("community_event")) return AppIcons::megaphone;
    return AppIcons::calendar;
}

// A small rounded square in the kind's tint with its icon.
class CalendarKindBadge : public QWidget {
public:
    CalendarKindBadge(AppGlyph glyph, QColor color) : m_glyph(glyph), m_color(std::move(color)) { setFixedSize(px(38), px(38)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The same colour serves as a faint background and, at full strength, as the icon's ink.
        // The light theme uses a weaker tint than the dark one.
        p.setBrush(colors::withAlpha(m_color, ClientColors::isLight() ? 0.12 : 0.18));
        p.drawRoundedRect(QRectF(rect()), pxF(11), pxF(11));
        // Centres the icon in the badge: with unscaled sizes, a 38 wide badge and an 18 wide icon
        // leave a margin of 10 on each side.
        const double s = pxF(18);
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_glyph, m_color);
    }

private:
    AppGlyph m_glyph;
    QColor m_color;
};

}  // namespace

// Maps an entry type to its translated label and its colour, for the dots, the legend, the day
// rows and the sheet. The label is looked up on each call, so widgets built later pick up the
// language in force then. An unknown type still gets a usable label and a neutral grey.
CalendarKind calendarKindOf(const QString& type) {
    if (type == QLatin1String("workout")) return {ctext("Allenamento"), AppColors::primary()};
    if (type == QLatin1String("course")) return {ctext("Lezione"), QColor(0xFF8B5CF6u)};
    if (type == QLatin1String("appointment")) return {ctext("Appuntamento"), QColor(0xFF3B82F6u)};
    if (type == QLatin1String("nutrition_appointment")) return {ctext("Nutrizionista"), QColor(0xFF10B981u)};
    if (type == QLatin1String("facility_booking")) return {ctext("Prenotazione"), QColor(0xFFF59E0Bu)};
    if (type == QLatin1String("community_event")) return {ctext("Evento"), QColor(0xFFEC4899u)};
    return {ctext("Impegno"), QColor(0xFF64748Bu)};
}

QString calendarMonthTitle(const QDate& anyDay) {
    static const char* it[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                               "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
    static const char* en[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
    // Must come before the lookup: month() is 0 for an invalid date, which would index the table
    // at -1.
    if (!anyDay.isValid()) return {};
    // Months count from 1 and the tables from 0, so December 2025 reads index 11 and gives
    // "dicembre 2025" or "December 2025".
    const char* name = (AppLang::isEnglish() ? en : it)[anyDay.month() - 1];
    return QString::fromLatin1(name) + QLatin1Char(' ') + QString::number(anyDay.year());
}

// Groups events under their ISO day and keeps the incoming order within a day. Events whose date
// can't be parsed are dropped, so they show neither a dot nor a row.
QHash<QString, QList<CalendarEvent>> calendarEventsByDay(const QList<CalendarEvent>& events) {
    QHash<QString, QList<CalendarEvent>> out;
    for (const CalendarEvent& e : events) {
        // Just the first ten characters count, so "2025-12-19T18:30" and "2025-12-19" land on the
        // same day.
        const QDate d = QDate::fromString(e.date.left(10), Qt::ISODate);
        if (d.isValid()) out[calendarIsoDay(d)].append(e);
    }
    return out;
}

// --- the month grid ----------------------------------------------------------------

CalendarMonthGrid::CalendarMonthGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calendarMonthGrid"));
    // Lets the grid take focus by Tab and by click; without focus the arrow keys in keyPressEvent
    // would not reach it.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and the hover highlight
    // would not follow a plain pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_today = core::currentDate();
    m_selected = m_today;
    // m_month holds the first day of the month shown. firstShown and the previous and next arrows
    // build on that, and setMonth restores it from whatever day it is given.
    m_month = QDate(m_today.year(), m_today.month(), 1);
}

// Changes the month on view and leaves the selected day alone, so the selection can lie outside
// the cells drawn. An invalid date is ignored and the old month stays.
void CalendarMonthGrid::setMonth(const QDate& anyDay) {
    if (!anyDay.isValid()) return;
    m_month = QDate(anyDay.year(), anyDay.month(), 1);
    update();
}

// Emits no signal, which lets the page call it from its own daySelected handler without starting a
// loop. It doesn't turn the month either; the page's selectDay does that.
void CalendarMonthGrid::setSelected(const QDate& day) {
    if (!day.isValid()) return;
    m_selected = day;
    update();
}

// An invalid date is accepted here, unlike in the setters above: it equals none of the days drawn,
// so no cell is marked as today.
void CalendarMonthGrid::setToday(const QDate& today) {
    m_today = today;
    update();
}

// Expects keys in the form calendarEventsByDay produces; an entry under another form of the date
// would not be found when painting.
void CalendarMonthGrid::setEvents(QHash<QString, QList<CalendarEvent>> byDay) {
    m_byDay = std::move(byDay);
    update();
}

// The Monday on or before the first of the month. Qt numbers Monday 1 to Sunday 7, so a month
// starting on Wednesday steps back 1 - 3 = -2 days, and one starting on Monday steps back 0.
QDate CalendarMonthGrid::firstShown() const { return m_month.addDays(1 - m_month.dayOfWeek()); }

double CalendarMonthGrid::headerHeight() const { return pxF(30); }

// Cells grow with the width up to a cap and are a little lower than wide. With unscaled sizes, a
// width of 350 gives cells of 50 and a height of 30 + 6 * 50 * 0.86 = 288, while at 560 the cell
// is capped from 80 to 64 and the height is 360.
int CalendarMonthGrid::heightForWidth(int width) const {
    const double cell = std::min(width / 7.0, pxF(64));
    return int(headerHeight() + kCalendarWeeks * cell * 0.86);
}

QSize CalendarMonthGrid::sizeHint() const { return QSize(px(560), heightForWidth(px(560))); }

// The area under the weekday header. dayRect and dayAt both divide this same rectangle, so a click
// lands on the day that was painted there; change the geometry here rather than in one of them.
QRectF CalendarMonthGrid::gridArea() const {
    return QRectF(0, headerHeight(), width(), height() - headerHeight());
}

// Gives the cell of a day, or an empty rectangle when the day is outside the 42 shown. Day index
// 9, for example, falls in column 9 % 7 = 2 and row 9 / 7 = 1, both counted from 0.
QRectF CalendarMonthGrid::dayRect(const QDate& day) const {
    const qint64 index = firstShown().daysTo(day);
    if (index < 0 || index >= 7 * kCalendarWeeks) return {};
    const QRectF area = gridArea();
    const double w = area.width() / 7, h = area.height() / kCalendarWeeks;
    return QRectF(area.left() + (index % 7) * w, area.top() + (index / 7) * h, w, h);
}

// The inverse of dayRect. It returns an invalid date for the header row and for points outside the
// widget, which callers test with isValid().
QDate CalendarMonthGrid::dayAt(const QPointF& pos) const {
    const QRectF area = gridArea();
    if (!area.contains(pos)) return {};
    // The clamp matters at the far edge: QRectF::contains accepts a point exactly on the right or
    // bottom border, where the division yields column 7 or row 6, one past the last.
    const int col = std::clamp(int((pos.x() - area.left()) / (area.width() / 7)), 0, 6);
    const int row = std::clamp(int((pos.y() - area.top()) / (area.height() / kCalendarWeeks)), 0, kCalendarWeeks - 1);
    return firstShown().addDays(row * 7 + col);
}

void CalendarMonthGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::primary();
    // The weekday letters.
    const QFont head = ui::TextStyle::of(11, 700).font();
    p.setFont(head);
    p.setPen(home_ink::tertiary());
    // The columns use the same seventh of the width as the day cells, and i + 1 follows Qt's
    // numbering with Monday as 1, matching the Monday that firstShown returns.
    const double w = width() / 7.0;
    for (int i = 0; i < 7; ++i)
        p.drawText(QRectF(i * w, 0, w, headerHeight()), Qt::AlignCenter, home_names::weekdayShortUpper(i + 1));

    const QFont number = ui::TextStyle::of(14, 600).font();
    const QFont bold = ui::TextStyle::of(14, 800).font();
    for (int i = 0; i < 7 * kCalendarWeeks; ++i) {
        const QDate day = firstShown().addDays(i);
        const QRectF cell = dayRect(day);
        // Comparing the month number without the year is enough, because 42 consecutive days can't
        // reach the same month of another year.
        const bool inMonth = day.month() == m_month.month();
        const bool selected = day == m_selected;
        const bool today = day == m_today;
        // Sized by the shorter side of the cell so the bubble stays square when cells are wider
        // than tall. The insets below take 24% off each dimension: a side of 50 gives a bubble of
        // 38 by 38.
        const double side = std::min(cell.width(), cell.height()) - pxF(6);
        const QRectF disc(cell.center().x() - side / 2, cell.top() + pxF(3), side, side);
        const QRectF bubble = disc.adjusted(side * 0.12, side * 0.04, -side * 0.12, -side * 0.2);
        p.setPen(Qt::NoPen);
        // Selection wins over hover, and the outline for today is skipped on a selected day, since
        // an accent line would not show on the accent fill.
        if (selected) {
            p.setBrush(accent);
            p.drawRoundedRect(bubble, pxF(12), pxF(12));
        } else if (day == m_hover) {
            p.setBrush(ClientColors::fg(0.06));
            p.drawRoundedRect(bubble, pxF(12), pxF(12));
        }
        if (today && !selected) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(accent, pxF(1.5)));
            p.drawRoundedRect(bubble, pxF(12), pxF(12));
        }
        // The focus ring sits 3 units outside the bubble, so keyboard users can tell a focused
        // grid from one that merely has a selected day.
        if (selected && hasFocus()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(colors::withAlpha(accent, 0.45), pxF(2)));
            p.drawRoundedRect(bubble.adjusted(-pxF(3), -pxF(3), pxF(3), pxF(3)), pxF(14), pxF(14));
        }
        p.setFont(today || selected ? bold : number);
        QColor ink = selected ? onAccent() : (inMonth ? home_ink::primary() : home_ink::tertiary());
        if (!inMonth && !selected) ink.setAlphaF(ink.alphaF() * 0.6);
        p.setPen(ink);
        // The number takes the upper 66% of the bubble and the dots are centred at 80% of its
        // height, which leaves room for both.
        const QRectF numberBox(bubble.left(), bubble.top(), bubble.width(), bubble.height() * 0.66);
        p.drawText(numberBox, Qt::AlignCenter, QString::number(day.day()));
        // One dot per kind of entry, at most four.
        const QList<CalendarEvent> entries = m_byDay.value(calendarIsoDay(day));
        QList<QColor> dots;
        QStringList seen;
        // Kinds are taken in the order they first occur among the day's entries. Three workouts
        // and a course give two dots; a fifth kind gets none.
        for (const CalendarEvent& e : entries) {
            if (seen.contains(e.type)) continue;
            seen << e.type;
            dots << calendarKindOf(e.type).color;
            if (dots.size() == 4) break;
        }
        const double r = pxF(2.6), gap = pxF(3.5);
        // Centres the row of dots. Three dots measure 3 * 5.2 + 2 * 3.5 = 22.6 unscaled, so the
        // first centre lies 8.7 left of the middle, the next on it and the last 8.7 right. The max
        // keeps the gap count from going to -1 on a day with no entries.
        const double total = dots.size() * 2 * r + std::max<qsizetype>(0, dots.size() - 1) * gap;
        double x = bubble.center().x() - total / 2 + r;
        const double y = bubble.top() + bubble.height() * 0.8;
        p.setPen(Qt::NoPen);
        for (const QColor& c : dots) {
            // On the selected day the dots change to the ink used on the accent: a workout's own
            // colour is that same accent and would vanish into the bubble.
            QColor dot = selected ? onAccent() : c;
            if (!inMonth) dot.setAlphaF(0.5);
            p.setBrush(dot);
            p.drawEllipse(QPointF(x, y), r, r);
            x += 2 * r + gap;
        }
    }
}

// Selects on release of the left button. The grid updates itself first and then emits, so a
// listener that reads selected() sees the new day. Clicks on the weekday header give an invalid
// date and do nothing.
void CalendarMonthGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QDate day = dayAt(e->position());
    if (!day.isValid()) return;
    setSelected(day);
    Q_EMIT daySelected(day);
}

void CalendarMonthGrid::mouseMoveEvent(QMouseEvent* e) {
    const QDate day = dayAt(e->position());
    // Repaints just when the pointer enters another cell. Two invalid dates compare equal, so
    // moving about within the header costs no repaint.
    if (day != m_hover) {
        m_hover = day;
        setCursor(day.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

// Clears the highlight, because no further move event arrives once the pointer has left the
// widget.
void CalendarMonthGrid::leaveEvent(QEvent*) {
    m_hover = QDate();
    update();
}

// Left and right move by a day, up and down by a week, across month borders as well: right from 31
// January selects 1 February, and the page then turns the month.
void CalendarMonthGrid::keyPressEvent(QKeyEvent* e) {
    int step = 0;
    switch (e->key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up: step = -7; break;
    case Qt::Key_Down: step = 7; break;
    // Other keys go to the base class, which leaves them unaccepted so that a parent widget can
    // handle them.
    default: QWidget::keyPressEvent(e); return;
    }
    const QDate day = m_selected.addDays(step);
    setSelected(day);
    Q_EMIT daySelected(day);
}

// The repaint makes the ring around the selected day appear, since paintEvent draws it according
// to hasFocus().
void CalendarMonthGrid::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    update();
}

void CalendarMonthGrid::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}

// --- the page ------------------------------------------------------------------------

CalendarPage::CalendarPage(core::ProviderContainer& container, QDate initialDay, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("calendarPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* todayButton = new AppActionButton(AppLang::tIn("calendar", QStringLiteral("Oggi")), [this] { selectDay(core::currentDate()); }, AppActionVariant::neutral);
    todayButton->setObjectName(QStringLiteral("calendarToday"));
    m_frame = new ClientSurfacePage(ctext("Calendario"), ctext("Allenamenti, lezioni e appuntamenti"), {todayButton}, this);
    root->addWidget(m_frame);

    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(16));

    // The month card: title with the arrows, then the grid.
    auto* monthCard = new HomeCard(20);
    monthCard->setObjectName(QStringLiteral("calendarMonthCard"));
    auto* monthColumn = new QVBoxLayout(monthCard);
    monthColumn->setContentsMargins(px(18), px(14), px(18), px(16));
    monthColumn->setSpacing(px(8));
    // The arrows step from the first of the month, so addMonths has no day to shorten, as it would
    // going from 31 March to February. They change the view alone: the selected day and its panel
    // stay as they are.
    auto* prev = new AppActionIconButton(AppIcons::arrowBack, [this] { showMonth(m_grid->month().addMonths(-1)); },
                                         AppIconButtonLook{.ghost = true});
    prev->setObjectName(QStringLiteral("calendarPrevMonth"));
    prev->setTip(ctext("Mese precedente"));
    auto* next = new AppActionIconButton(AppIcons::arrowForward, [this] { showMonth(m_grid->month().addMonths(1)); },
                                         AppIconButtonLook{.ghost = true});
    next->setObjectName(QStringLiteral("calendarNextMonth"));
    next->setTip(ctext("Mese successivo"));
    m_monthTitle = ui::text(QString(), ui::TextStyle::of(18, 800, home_ink::primary()));
    m_monthTitle->setObjectName(QStringLiteral("calendarMonthTitle"));
    monthColumn->addLayout(ui::hbox({m_monthTitle, ui::stretch(), prev, ui::gap(4), next}));
    m_grid = new CalendarMonthGrid();
    monthColumn->addWidget(m_grid);
    // The legend of the dots (wrapping on narrow windows).
    auto* legendBox = new QWidget();
    legendBox->setObjectName(QStringLiteral("calendarLegend"));
    auto* legend = new WrapLayout(px(14), px(6), legendBox);
    legend->setContentsMargins(0, px(4), 0, 0);
    // The legend lists its kinds by hand, so a kind added to calendarKindOf needs its type here
    // too before its dot is explained.
    for (const char* type : {"workout", "course", "appointment", "nutrition_appointment", "facility_booking", "community_event"}) {
        const CalendarKind kind = calendarKindOf(QString::fromLatin1(type));
        auto* item = new QWidget();
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(px(6));
        row->addWidget(ui::dot(8, kind.color), 0, Qt::AlignVCenter);
        row->addWidget(ui::text(kind.label, ui::TextStyle::of(11.5, 500, home_ink::secondary())));
        legend->addWidget(item);
    }
    monthColumn->addWidget(legendBox);
    column->addWidget(monthCard);

    m_dayBox = new QVBoxLayout();
    m_dayBox->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_dayBox);
    column->addStretch(1);
    m_frame->setBody(body);

    connect(m_grid, &CalendarMonthGrid::daySelected, this, [this](const QDate& day) { selectDay(day); });
    // An opener without a valid day gets today. Selection and month are set before reload(),
    // because the day panel that reload() builds reads the selected day from the grid.
    const QDate first = initialDay.isValid() ? initialDay : core::currentDate();
    m_grid->setSelected(first);
    showMonth(first);
    container.listen(clientDataProvider, this, [this](const core::AsyncValue<ClientProfile>&) { reload(); });
    // Fills the page from the provider's present state, so the first drawing doesn't depend on a
    // later change.
    reload();
}

// Keeps the grid and the title above it in step; calling the grid's setMonth directly would leave
// the old month name standing.
void CalendarPage::showMonth(const QDate& anyDay) {
    m_grid->setMonth(anyDay);
    m_monthTitle->setText(calendarMonthTitle(anyDay));
}

// The common path for grid clicks, arrow keys and the today button: move the selection, turn the
// month if the day lies outside it, then rebuild the day panel.
void CalendarPage::selectDay(const QDate& day) {
    if (!day.isValid()) return;
    m_grid->setSelected(day);
    // The year has to be compared as well: jumping from December 2026 to a day in December 2025
    // has equal month numbers but needs another page.
    if (day.month() != m_grid->month().month() || day.year() != m_grid->month().year()) showMonth(day);
    showDay();
}

// value() returns an empty list for a day without entries and, unlike operator[], adds no key to
// the hash.
QList<CalendarEvent> CalendarPage::dayEntries() const { return m_byDay.value(calendarIsoDay(m_grid->selected())); }

// Takes over the provider's state and redraws both grid and panel. m_byDay is replaced only when
// there is a value, so during a reload or after a failure the dots of the last good data remain.
void CalendarPage::reload() {
    const core::AsyncValue<ClientProfile> v = m_container.read(clientDataProvider);
    if (v.hasValue()) {
        m_state = QStringLiteral("data");
        m_byDay = calendarEventsByDay(v.value().calendarEvents);
    } else if (v.hasError()) {
        m_state = QStringLiteral("error");
    } else {
        m_state = QStringLiteral("loading");
    }
    m_grid->setEvents(m_byDay);
    showDay();
}

// Builds the panel for the selected day from scratch and swaps it for the old one. It relies on
// m_state, m_byDay and the grid's selection being set already.
void CalendarPage::showDay() {
    if (m_day) {
        m_dayBox->removeWidget(m_day);
        // Deletion waits for the event loop, so the old panel is hidden at once. The delay matters
        // when the retry button inside that panel leads here: deleting it directly would destroy
        // the button during its own click.
        m_day->hide();
        m_day->deleteLater();
    }
    const QDate day = m_grid->selected();
    auto* list = new QWidget();
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    const QList<CalendarEvent> entries = dayEntries();
    if (m_state == QLatin1String("loading")) {
        column->addWidget(new KitSpinner(24, AppColors::primary(), 2.5), 0, Qt::AlignHCenter);
    } else if (m_state == QLatin1String("error") && m_byDay.isEmpty()) {
        auto* text = homeWrapped(ctext("Impossibile caricare il calendario. Controlla la connessione e riprova."),
                                 ui::TextStyle::of(13.5, 400, home_ink::secondary()));
        text->setObjectName(QStringLiteral("calendarError"));
        column->addWidget(text);
        auto* retry = new AppActionButton(ctext("Riprova"), [this] { m_container.invalidate(clientDataProvider); },
                                          AppActionVariant::primary);
        retry->setObjectName(QStringLiteral("calendarRetry"));
        column->addWidget(retry, 0, Qt::AlignLeft);
    } else if (entries.isEmpty()) {
        auto* empty = new HomePanelEmpty(AppIcons::calendar, ctext("Niente in programma"),
                                         ctext("Un giorno libero: riposo o un allenamento in più, decidi tu."));
        empty->setObjectName(QStringLiteral("calendarDayEmpty"));
        column->addWidget(empty);
    } else {
        for (const CalendarEvent& e : entries) {
            const CalendarKind kind = calendarKindOf(e.type);
            auto* row = new QWidget();
            row->setObjectName(QStringLiteral("calendarEntry"));
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, px(4), 0, px(4));
            h->setSpacing(px(12));
            h->addWidget(new CalendarKindBadge(calendarKindGlyph(e.type), kind.color), 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout();
            texts->setSpacing(px(2));
            auto* title = homeWrapped(e.title, ui::TextStyle::of(14.5, 700, home_ink::primary()));
            title->setObjectName(QStringLiteral("calendarEntryTitle"));
            texts->addWidget(title);
            QString line = kind.label;
            // The partner name is optional and may also be present but empty; both cases leave
            // just the kind's label, without a dangling separator.
            if (e.withUserUsername && !e.withUserUsername->isEmpty())
                line += QStringLiteral(" · ") + AppLang::tArgs(QStringLiteral("con @{n}"), {{"n", *e.withUserUsername}});
            texts->addWidget(homeElided(line, ui::TextStyle::of(12.5, 500, home_ink::secondary())));
            h->addLayout(texts, 1);
            if (e.completed) {
                auto* done = ui::text(ctext("Completato"), ui::TextStyle::of(12, 700, ClientColors::success()));
                done->setObjectName(QStringLiteral("calendarEntryDone"));
                h->addWidget(done, 0, Qt::AlignTop);
            }
            column->addWidget(row);
        }
    }
    HomePanelOptions o;
    QString heading = HomeHero::dateLabel(day);
    // The label can be empty, and indexing the first character of an empty string is out of range.
    if (!heading.isEmpty()) heading[0] = heading[0].toUpper();
    o.title = heading;
    // For today the subtitle says so in place of the number of entries. Other days show the count,
    // with its own text for one, and an empty day gets no subtitle.
    if (day == core::currentDate()) o.subtitle = AppLang::tIn("calendar", QStringLiteral("Oggi"));
    else if (!entries.isEmpty())
        o.subtitle = entries.size() == 1 ? ctext("1 impegno") : AppLang::tArgs(QStringLiteral("{n} impegni"), {{"n", int(entries.size())}});
    auto* panel = new HomePanel(o, list);
    panel->setObjectName(QStringLiteral("calendarDay"));
    m_day = panel;
    m_dayBox->addWidget(panel);
}


// --- the bookings sheet -------------------------------------------------------------

namespace {

QString appointmentText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble());
    // Null, booleans, objects, arrays and missing keys all become an empty string, so callers can
    // test a field with isEmpty() and needn't check its JSON type.
    return {};
}

// "sabato 19 dicembre · 18:30 · 60 min", parts left out when missing.
QString appointmentWhen(const QJsonObject& a) {
    QStringList parts;
    const QDate day = QDate::fromString(appointmentText(a.value(QStringLiteral("date"))).left(10), Qt::ISODate);
    if (day.isValid()) parts << HomeHero::dateLabel(day);
    // Cuts a time with seconds to hours and minutes: "18:30:00" becomes "18:30".
    const QString time = appointmentText(a.value(QStringLiteral("start_time"))).left(5);
    if (!time.isEmpty()) parts << time;
    // toInt() yields 0 for a missing or non-numeric value, and the check below then leaves the
    // duration out.
    const int minutes = a.value(QStringLiteral("duration")).toInt();
    if (minutes > 0) parts << QString::number(minutes) + QStringLiteral(" min");
    return parts.join(QStringLiteral(" · "));
}

QString appointmentStatus(const QString& status) {
    if (status == QLatin1String("confirmed")) return ctext("Confermato");
    if (status == QLatin1String("pending")) return ctext("In attesa");
    if (status == QLatin1String("cancelled")) return ctext("Annullato");
    if (status == QLatin1String("completed")) return ctext("Svolto");
    // A status with no translation is shown as it came. An empty one stays empty, and the row then
    // gets no status chip.
    return status;
}

QWidget* sheetSectionTitle(const QString& text) {
    auto* label = ui::text(text, ui::TextStyle::of(12, 800, home_ink::tertiary()));
    label->setText(text.toUpper());
    return label;
}

}  // namespace

AppointmentsSheetView::AppointmentsSheetView(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("appointmentsSheet"));
    setMinimumWidth(px(560));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(px(20), px(18), px(20), px(20));
    root->setSpacing(px(14));
    auto* title = ui::text(ctext("I miei appuntamenti"), ui::TextStyle::of(18, 800, home_ink::primary()));
    root->addWidget(title);
    // The list scrolls inside a sheet of a steady height (the data may arrive after it opened).
    setMinimumHeight(px(460));
    m_scroll = new QScrollArea();
    m_scroll->setObjectName(QStringLiteral("appointmentsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    root->addWidget(m_scroll, 1);
    auto* book = new AppActionButton(ctext("Prenota un appuntamento"), [this] {
        // The sheet closes first; the booking opens over the window.
        QPointer<QWidget> host = window();
        core::ProviderContainer* c = &m_container;
        OverlayRoute::pop(this);
        if (host) showBookAppointmentSheet(host, *c);
    }, AppActionVariant::primary);
    book->setObjectName(QStringLiteral("appointmentsBook"));
    book->setIcon(AppIcons::add);
    root->addWidget(book);
    container.listen(appointmentsProvider, this, [this](const core::AsyncValue<QJsonArray>&) { rebuild(); });
    // The sheet joins two sources: appointments have their own provider, while courses, facility
    // bookings and community events come out of the client's calendar. Either one changing
    // rebuilds the whole list.
    container.listen(clientDataProvider, this, [this](const core::AsyncValue<ClientProfile>&) { rebuild(); });
    rebuild();
}

// Replaces the whole scroll content and then fills it according to the state: loading, error,
// empty or data. The row counts restart at 0, so the early returns leave them there.
void AppointmentsSheetView::rebuild() {
    auto* body = new QWidget();
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, px(4), 0);
    column->setSpacing(px(10));
    column->setAlignment(Qt::AlignTop);
    // Taking the old body out first hands its ownership to this code. setWidget() would otherwise
    // delete it on the spot, which is too soon when a button in that body caused the rebuild and
    // its click is still being handled.
    if (QWidget* old = m_scroll->takeWidget()) old->deleteLater();
    m_scroll->setWidget(body);
    ui::clearScrollArea(m_scroll);
    m_body = body;
    m_appointmentRows = m_bookingRows = 0;

    const core::AsyncValue<QJsonArray> appointments = m_container.read(appointmentsProvider);
    const core::AsyncValue<ClientProfile> bundle = m_container.read(clientDataProvider);
    // Waiting depends on the appointments alone. If the client data is still on its way, the list
    // appears without bookings and is rebuilt when they arrive.
    if (!appointments.hasValue() && !appointments.hasError()) {
        m_state = QStringLiteral("loading");
        column->addWidget(new KitSpinner(24, AppColors::primary(), 2.5), 0, Qt::AlignHCenter);
        return;
    }
    QList<QJsonObject> rows;
    if (appointments.hasValue())
        for (const QJsonValue& v : appointments.value())
            if (v.isObject() && appointmentText(v.toObject().value(QStringLiteral("status"))) != QLatin1String("cancelled"))
                rows << v.toObject();
    QList<CalendarEvent> bookings;
    // ISO days sort as text in date order, so a plain string comparison decides what is past:
    // "2025-03-09" is less than "2025-12-01". Bookings for today are kept.
    const QString today = calendarIsoDay(core::currentDate());
    if (bundle.hasValue())
        for (const CalendarEvent& e : bundle.value().calendarEvents)
            if ((e.type == QLatin1String("course") || e.type == QLatin1String("facility_booking") ||
                 e.type == QLatin1String("community_event")) &&
                e.date.left(10) >= today)
                bookings << e;
    // Sorts on the full date string, so a time part counts if there is one. The stable sort keeps
    // the source order for bookings with equal dates.
    std::stable_sort(bookings.begin(), bookings.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.date < b.date; });

    // A failed appointments load takes over the sheet only when there are no bookings; with
    // bookings at hand the code goes on and lists them.
    if (appointments.hasError() && bookings.isEmpty()) {
        m_state = QStringLiteral("error");
        auto* text = homeWrapped(ctext("Impossibile caricare gli appuntamenti. Controlla la connessione e riprova."),
                                 ui::TextStyle::of(13.5, 400, home_ink::secondary()));
        column->addWidget(text);
        auto* retry = new AppActionButton(ctext("Riprova"), [this] { m_container.invalidate(appointmentsProvider); },
                                          AppActionVariant::neutral);
        retry->setObjectName(QStringLiteral("appointmentsRetry"));
        column->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    if (rows.isEmpty() && bookings.isEmpty()) {
        m_state = QStringLiteral("empty");
        auto* empty = new HomePanelEmpty(AppIcons::calendar, ctext("Nessun appuntamento in programma"),
                                         ctext("Prenota una sessione con il tuo coach o una lezione in palestra."));
        empty->setObjectName(QStringLiteral("appointmentsEmpty"));
        column->addWidget(empty);
        return;
    }
    m_state = QStringLiteral("data");
    if (!rows.isEmpty()) {
        column->addWidget(sheetSectionTitle(ctext("Appuntamenti")));
        for (const QJsonObject& a : rows) {
            // A row counts as a nutrition appointment when it carries a nutritionist's name. That
            // one test picks the name shown, the label, the colour and the icon, and without any
            // name the title falls back to the kind's label.
            const bool nutrition = !appointmentText(a.value(QStringLiteral("nutritionist_name"))).isEmpty();
            const QString who = appointmentText(a.value(nutrition ? QStringLiteral("nutritionist_name") : QStringLiteral("trainer_name")));
            const CalendarKind kind = calendarKindOf(nutrition ? QStringLiteral("nutrition_appointment") : QStringLiteral("appointment"));
            auto* row = new QWidget();
            row->setObjectName(QStringLiteral("appointmentRow"));
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, px(4), 0, px(4));
            h->setSpacing(px(12));
            h->addWidget(new CalendarKindBadge(calendarKindGlyph(nutrition ? QStringLiteral("nutrition_appointment") : QStringLiteral("appointment")), kind.color), 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout();
            texts->setSpacing(px(2));
            auto* title = homeWrapped(who.isEmpty() ? kind.label : AppLang::tArgs(QStringLiteral("Sessione con {n}"), {{"n", who}}),
                                      ui::TextStyle::of(14.5, 700, home_ink::primary()));
            title->setObjectName(QStringLiteral("appointmentTitle"));
            texts->addWidget(title);
            texts->addWidget(homeWrapped(appointmentWhen(a), ui::TextStyle::of(12.5, 500, home_ink::secondary())));
            const QString notes = appointmentText(a.value(QStringLiteral("notes")));
            if (!notes.isEmpty()) texts->addWidget(homeWrapped(notes, ui::TextStyle::of(12.5, 400, home_ink::tertiary())));
            h->addLayout(texts, 1);
            const QString status = appointmentStatus(appointmentText(a.value(QStringLiteral("status"))));
            if (!status.isEmpty()) {
                auto* chip = ui::text(status, ui::TextStyle::of(12, 700, ClientColors::success()));
                chip->setObjectName(QStringLiteral("appointmentStatus"));
                h->addWidget(chip, 0, Qt::AlignTop);
            }
            // The click comes after this function's rows are gone, so the button's lambda holds a
            // copy of the appointment instead of a reference into the list.
            const QJsonObject one = a;
            auto* cancelButton = new AppActionButton(ctext("Annulla"), [this, one] { cancel(one); }, AppActionVariant::neutral);
            cancelButton->setObjectName(QStringLiteral("appointmentCancel"));
            h->addWidget(cancelButton, 0, Qt::AlignVCenter);
            column->addWidget(row);
            ++m_appointmentRows;
        }
    }
    if (!bookings.isEmpty()) {
        if (!rows.isEmpty()) column->addSpacing(px(6));
        column->addWidget(sheetSectionTitle(ctext("Lezioni e prenotazioni")));
        for (const CalendarEvent& e : bookings) {
            const CalendarKind kind = calendarKindOf(e.type);
            auto* row = new QWidget();
            row->setObjectName(QStringLiteral("bookingRow"));
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, px(4), 0, px(4));
            h->setSpacing(px(12));
            h->addWidget(new CalendarKindBadge(calendarKindGlyph(e.type), kind.color), 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout();
            texts->setSpacing(px(2));
            texts->addWidget(homeWrapped(e.title, ui::TextStyle::of(14.5, 700, home_ink::primary())));
            const QDate day = QDate::fromString(e.date.left(10), Qt::ISODate);
            texts->addWidget(homeWrapped(kind.label + QStringLiteral(" · ") + HomeHero::dateLabel(day),
                                        ui::TextStyle::of(12.5, 500, home_ink::secondary())));
            h->addLayout(texts, 1);
            column->addWidget(row);
            ++m_bookingRows;
        }
    }
}

// Asks for confirmation, cancels through the service and lets the providers refresh the lists. The
// appointment is taken by value so that it lives in the coroutine's frame: the row and lambda that
// started it can be destroyed by a rebuild while this is suspended.
QCoro::Task<void> AppointmentsSheetView::cancel(QJsonObject appointment) {
    // Turns away a further tap while a cancel request is under way.
    if (m_cancelling) co_return;
    QPointer<AppointmentsSheetView> self(this);
    // Kept as a local reference because the sheet may be closed during an await; after that,
    // m_container could no longer be read through this.
    core::ProviderContainer& c = m_container;
    ConfirmDialogOptions ask;
    ask.confirmLabel = ctext("Annulla appuntamento");
    ask.cancelLabel = ctext("Mantieni");
    ask.danger = true;
    const std::optional<bool> sure = co_await showConfirmDialog(
        this, ctext("Annullare l'appuntamento?"), appointmentWhen(appointment), ask);
    // Closing the dialog without an answer gives no value, which is treated like a refusal. The
    // self check comes first, since the members below belong to a sheet that may be gone.
    if (!self || !sure || !*sure) co_return;
    m_cancelling = true;
    try {
        auto service = c.read(clientServiceProvider);
        co_await service->cancelAppointment(appointmentText(appointment.value(QStringLiteral("id"))));
        // Runs even if the sheet was closed meanwhile. The client data is refreshed as well,
        // because the calendar page builds its days from it.
        c.invalidate(appointmentsProvider);
        c.invalidate(clientDataProvider);
        if (self) showAppToast(self, ctext("Appuntamento annullato"));
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Appointments] not cancelled: ") + QString::fromUtf8(e.what()));
        if (self) showAppToast(self, ctext("Impossibile annullare l'appuntamento"), ToastOptions::errorIf(true));
    }
    // Placed after the catch so that success and a reported failure both release the guard;
    // otherwise one failed request would block cancelling for the life of the sheet.
    if (self) m_cancelling = false;
}

namespace {

// The bool serves to run the lambda during static initialisation, which makes both pages known by
// name without a call from elsewhere. The registered names are keys, so a page opened by name has
// to use exactly this spelling.
const bool calendarPageRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("CalendarSheet"), [](const PageArgs& args) -> QWidget* {
        const QVariant v = args.values.value(QStringLiteral("initialDay"));
        // Accepts a QDate or a string that begins with an ISO day. A missing or unreadable
        // argument ends as an invalid date, which CalendarPage replaces with today.
        QDate day = v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
        return new CalendarPage(args.container, day);
    });
    PageRegistry::registerPage(QStringLiteral("AppointmentsSheet"), [](const PageArgs& args) -> QWidget* {
        return new AppointmentsSheetView(args.container);
    });
    return true;
}();

}  // namespace
