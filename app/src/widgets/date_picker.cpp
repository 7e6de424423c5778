/*
 * Paints a calendar card by hand and lets the person choose a date by mouse, wheel, arrow keys,
 * typed text or an assistive tool. Input changes the chosen date, the month shown, the mode (days
 * or years) or the scroll of the years, then asks for a repaint and announces the change to
 * accessibility. Painting, hit testing and accessible items take their positions from the same
 * rectangle functions, so a target is pressed where it is drawn. Confirming or cancelling reports
 * once through the callback, which showAppDatePicker turns into the dialog's result.
 */
#include "widgets/date_picker.h"

#include "config/app_colors.h"
#include "config/app_theme.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/focus_ring.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Logical lengths of the card.
constexpr double kWidth = 328;
constexpr double kSide = 24;
constexpr double kHelpTop = 20;
constexpr double kHeadlineTop = 40;
constexpr double kHeadlineHeight = 36;
constexpr double kDividerY = 90;
constexpr double kNavTop = 98;
constexpr double kNavHeight = 40;
constexpr double kGridTop = 142;
constexpr double kWeekdayHeight = 32;
constexpr double kCell = 40;
// Six week rows are reserved for every month, so the buttons never move: a 31-day month that
// starts on a Sunday needs 6 + 31 = 37 cells, more than five rows hold. The height is 32 + 6 * 40
// = 272.
constexpr double kGridHeight = kWeekdayHeight + 6 * kCell;
constexpr double kYearRow = 44;
constexpr double kActionsTop = kGridTop + kGridHeight + 10;
constexpr double kActionsHeight = 34;
constexpr double kBottom = 16;

// A size or weight of zero or less in the theme counts as not set, and the caller's fallback is
// used.
QFont pickerFont(const ThemeTextStyle& style, double fallbackSize, int fallbackWeight) {
    QFont f;
    f.setPixelSize(px(style.size > 0 ? style.size : fallbackSize));
    f.setWeight(QFont::Weight(style.weight > 0 ? style.weight : fallbackWeight));
    return f;
}

// An invalid limit is ignored, so the range may be open at either end.
QDate clampDate(const QDate& d, const QDate& first, const QDate& last) {
    if (first.isValid() && d < first) return first;
    if (last.isValid() && d > last) return last;
    return d;
}

// The same month and day in another year (29 February becomes the 28th).
QDate inYear(const QDate& d, int year) {
    const int day = std::min(d.day(), QDate(year, d.month(), 1).daysInMonth());
    return QDate(year, d.month(), day);
}

}  // namespace

AppDatePicker::AppDatePicker(AppDatePickerOptions options, std::function<void(std::optional<QDate>)> onDone,
                             QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_onDone(std::move(onDone)) {
    setObjectName(QStringLiteral("appDatePicker"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // mouseMoveEvent draws the hover and sets the cursor, so moves have to arrive with no button
    // held.
    setMouseTracking(true);
    // The limits are settled before the first clamp, and from here on both are valid and in order.
    // With neither given the range runs from 1 January 1900 to 1 January 2100; a last date before
    // the first is replaced in the same way.
    if (!m_options.first.isValid()) m_options.first = QDate(1900, 1, 1);
    if (!m_options.last.isValid() || m_options.last < m_options.first) m_options.last = m_options.first.addYears(200);
    QDate start = m_options.initial.isValid() ? m_options.initial : core::Clock::instance().now().date();
    // From here on m_selected stays within the limits; each later change checks or clamps it. If
    // today is 3 May and the range starts on 10 May, the picker opens on 10 May.
    m_selected = clampDate(start, m_options.first, m_options.last);
    // m_month is always the first day of the month shown. gridStart, targets and the month
    // comparisons rely on that.
    m_month = QDate(m_selected.year(), m_selected.month(), 1);
    setAccessibleName(m_options.helpText);

    const QString cancel = m_options.cancelText.isEmpty() ? AppLang::t(QStringLiteral("Annulla")) : m_options.cancelText;
    const QString ok = m_options.confirmText.isEmpty() ? QStringLiteral("OK") : m_options.confirmText;
    m_cancel = new AppActionButton(cancel, [this] { this->cancel(); }, AppActionVariant::neutral, this);
    m_cancel->setObjectName(QStringLiteral("datePickerCancel"));
    m_ok = new AppActionButton(ok, [this] { confirm(); }, AppActionVariant::primary, this);
    m_ok->setObjectName(QStringLiteral("datePickerConfirm"));
    setTabOrder(this, m_cancel);
    setTabOrder(m_cancel, m_ok);
}

QSize AppDatePicker::sizeHint() const {
    // The height comes to 424 + 34 + 16 = 474 logical units, with 424 as the top of the buttons.
    return {px(kWidth), px(kActionsTop + kActionsHeight + kBottom)};
}

QString AppDatePicker::headline() const {
    // While something is being typed the headline shows that text, so it can differ from the
    // chosen date.
    if (!m_typed.isEmpty()) return m_typed;
    // "mer 5 mar" / "Wed 5 Mar": weekday, day and month of the chosen date.
    return AppLang::locale().toString(m_selected, QStringLiteral("ddd d MMM"));
}

// Reads a complete date, day first, and gives nothing for one that is unfinished or impossible.
// "5.3.2024" becomes "5/3/2024" and "05032024" is read without separators, both as 5 March 2024;
// "31/2/2024" gives nothing.
std::optional<QDate> AppDatePicker::typedDate(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('/'));
    QDate d;
    // Length alone does not settle the form: "5/3/2024" also has eight characters and must go to
    // the second branch. That branch waits for a four-digit year, so "5/3/20" is not taken as a
    // date halfway through typing.
    if (t.size() == 8 && !t.contains(QLatin1Char('/'))) d = QDate::fromString(t, QStringLiteral("ddMMyyyy"));
    else if (t.count(QLatin1Char('/')) == 2 && t.section(QLatin1Char('/'), 2).size() == 4)
        d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (!d.isValid()) return std::nullopt;
    return d;
}

// Returns true when the key belonged to the typed date, and keyPressEvent then does nothing more
// with it. Backspace counts only while there is text to delete.
bool AppDatePicker::takeTyped(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Backspace) {
        if (m_typed.isEmpty()) return false;
        m_typed.chop(1);
    } else {
        const QString text = e->text();
        // Arrows and other keys without a character have empty text and are left to keyPressEvent.
        if (text.size() != 1) return false;
        const QChar c = text.at(0);
        if (!c.isDigit() && c != QLatin1Char('/') && c != QLatin1Char('.') && c != QLatin1Char('-')) return false;
        // Ten characters are the length of "05/03/2024". Further ones are still reported as taken,
        // so they do not reach the code that discards the typed text.
        if (m_typed.size() >= 10) return true;
        m_typed += c;
    }
    // Only a complete date within the limits moves the choice. After "5/3/2024" the choice is 5
    // March; deleting the last digit changes the headline but leaves the choice there.
    if (const std::optional<QDate> d = typedDate(m_typed); d && inRange(*d)) {
        m_selected = *d;
        m_month = QDate(d->year(), d->month(), 1);
        if (m_mode == Mode::years) m_mode = Mode::days;
    }
    update();
    announce();
    return true;
}

QString AppDatePicker::monthTitle() const {
    const QLocale locale = AppLang::locale();
    return locale.standaloneMonthName(m_month.month(), QLocale::LongFormat) + QLatin1Char(' ') +
           QString::number(m_month.year());
}

QStringList AppDatePicker::weekdayLabels() const {
    const QLocale locale = AppLang::locale();
    QStringList out;
    // Day 1 is Monday for QLocale, which matches the first column from gridStart.
    for (int d = 1; d <= 7; ++d) out << locale.standaloneDayName(d, QLocale::NarrowFormat).toUpper();
    return out;
}

bool AppDatePicker::inRange(const QDate& d) const {
    return d.isValid() && d >= m_options.first && d <= m_options.last;
}

// For March 2024 the 1st is a Friday, day 5, so the grid starts four days earlier, on Monday 26
// February.
QDate AppDatePicker::gridStart() const {
    // Weeks start on Monday: the grid begins on the Monday of the month's first week.
    return m_month.addDays(-(m_month.dayOfWeek() - 1));
}

QRectF AppDatePicker::navArea() const { return QRectF(pxF(kSide), pxF(kNavTop), width() - 2 * pxF(kSide), pxF(kNavHeight)); }

QRectF AppDatePicker::monthTitleRect() const {
    const QRectF nav = navArea();
    QFont f = pickerFont(AppTheme::darkTheme().datePicker.headerText, 14, 700);
    // The extra 28 units are the 8 before the text and the 20 kept for the caret when it is
    // painted. The limit of the area's width less 90 keeps a long title clear of the two arrows,
    // which take the last 80.
    const double w = QFontMetricsF(f).horizontalAdvance(monthTitle()) + pxF(28);
    return QRectF(nav.left() - pxF(8), nav.top(), std::min(w, nav.width() - pxF(90)), nav.height());
}

QRectF AppDatePicker::prevRect() const {
    const QRectF nav = navArea();
    return QRectF(nav.right() - pxF(80), nav.top(), pxF(40), nav.height());
}

QRectF AppDatePicker::nextRect() const {
    const QRectF nav = navArea();
    return QRectF(nav.right() - pxF(40), nav.top(), pxF(40), nav.height());
}

QRectF AppDatePicker::gridArea() const {
    // The seven columns are centred: at 328 wide they take 280 and leave 24 on each side.
    return QRectF((width() - 7 * pxF(kCell)) / 2.0, pxF(kGridTop), 7 * pxF(kCell), pxF(kGridHeight));
}

QRectF AppDatePicker::dayRect(const QDate& day) const {
    // The position follows from the distance to the grid's first day. In March 2024 the 15th is 18
    // days after 26 February, so it lies in column 18 % 7 = 4 and row 18 / 7 = 2. A day outside
    // the 42 cells gets an empty rectangle, which contains no point.
    const qint64 index = gridStart().daysTo(day);
    if (index < 0 || index >= 42) return {};
    const QRectF grid = gridArea();
    const double c = pxF(kCell);
    return QRectF(grid.left() + (index % 7) * c, grid.top() + pxF(kWeekdayHeight) + (index / 7) * c, c, c);
}

int AppDatePicker::yearRows() const {
    const int years = m_options.last.year() - m_options.first.year() + 1;
    // Rounds up to full rows of three: ten years need (10 + 2) / 3 = 4 rows.
    return (years + 2) / 3;
}

// Gives an empty rectangle for a year outside the limits or scrolled out of view. Painting, clicks
// and targets use that to skip it.
QRectF AppDatePicker::yearRect(int year) const {
    const int index = year - m_options.first.year();
    if (index < 0 || year > m_options.last.year()) return {};
    const int row = index / 3 - m_yearScroll;
    const QRectF grid = gridArea();
    const double rowH = pxF(kYearRow);
    // A row that does not fit completely is left out: 272 / 44 leaves six rows. The half pixel
    // allows for rounding when lengths are scaled.
    if (row < 0 || (row + 1) * rowH > grid.height() + 0.5) return {};
    const double colW = grid.width() / 3.0;
    return QRectF(grid.left() + (index % 3) * colW, grid.top() + row * rowH, colW, rowH);
}

// With the years 1900 to 2100 there are 67 rows, six of them visible. 2024 is in row 124 / 3 = 41,
// so the scroll becomes 41 - 3 = 38, within the limit of 61.
void AppDatePicker::ensureYearVisible(int year) {
    const int visibleRows = std::max(1, int(gridArea().height() / pxF(kYearRow)));
    const int row = (year - m_options.first.year()) / 3;
    const int maxScroll = std::max(0, yearRows() - visibleRows);
    // The year sits in the middle of the grid when there is room.
    m_yearScroll = std::clamp(row - visibleRows / 2, 0, maxScroll);
}

// A day out of range is refused, not moved to the limit, so a click on a disabled day does
// nothing. The month shown follows the choice.
void AppDatePicker::chooseDay(const QDate& day) {
    if (!inRange(day)) return;
    m_selected = day;
    if (day.year() != m_month.year() || day.month() != m_month.month()) m_month = QDate(day.year(), day.month(), 1);
    update();
    announce();
}

void AppDatePicker::chooseYear(int year) {
    if (year < m_options.first.year() || year > m_options.last.year()) return;
    // The clamp is needed in the first and last year: with a limit of 30 June 2025, going from 10
    // September 2024 to 2025 lands on 30 June 2025.
    m_selected = clampDate(inYear(m_selected, year), m_options.first, m_options.last);
    m_month = QDate(m_selected.year(), m_selected.month(), 1);
    setMode(Mode::days);
}

// Moves only the view. The chosen date stays as it was, even when it is no longer on screen, and
// confirm still returns it.
void AppDatePicker::showMonth(const QDate& anyDayOfMonth) {
    const QDate month(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
    const QDate firstMonth(m_options.first.year(), m_options.first.month(), 1);
    const QDate lastMonth(m_options.last.year(), m_options.last.month(), 1);
    // All three values are first days of a month, so a month that is only partly within the limits
    // can still be shown.
    m_month = std::clamp(month, firstMonth, lastMonth);
    update();
    announce();
}

bool AppDatePicker::canGoBack() const {
    return m_month > QDate(m_options.first.year(), m_options.first.month(), 1);
}

bool AppDatePicker::canGoForward() const {
    return m_month < QDate(m_options.last.year(), m_options.last.month(), 1);
}

void AppDatePicker::setMode(Mode mode) {
    m_mode = mode;
    // The scroll is set before announce runs, because it is part of what announce compares.
    if (mode == Mode::years) ensureYearVisible(m_selected.year());
    update();
    announce();
}

void AppDatePicker::confirm() {
    if (m_done) return;
    // Set before the callback runs, so a second press or a call made from inside it cannot report
    // again. cancel shares the flag, and whichever comes first counts.
    m_done = true;
    if (m_onDone) m_onDone(m_selected);
}

void AppDatePicker::cancel() {
    if (m_done) return;
    m_done = true;
    if (m_onDone) m_onDone(std::nullopt);
}

// The order of this list gives the index that accessibleItem, pressAccessibleItem and
// accessibleFocusItem share. It is rebuilt on every call, so an index holds only until the mode,
// the month or the year scroll changes.
QList<AppDatePicker::Target> AppDatePicker::targets() const {
    using Kind = Target::Kind;
    QList<Target> out;
    if (m_mode == Mode::days) out << Target{Kind::previous, {}} << Target{Kind::next, {}};
    out << Target{Kind::title, {}};
    if (m_mode == Mode::days) {
        // Starts on the 1st and stops at the first day of another month. Days out of range are
        // listed too, and accessibleItem marks them as disabled.
        for (QDate day = m_month; day.month() == m_month.month(); day = day.addDays(1)) out << Target{Kind::day, day};
    } else {
        for (int y = m_options.first.year(); y <= m_options.last.year(); ++y)
            if (!yearRect(y).isNull()) out << Target{Kind::year, {}, y};
    }
    return out;
}

int AppDatePicker::accessibleItemCount() const { return int(targets().size()); }

kit_accessible::PaintedItems::Item AppDatePicker::accessibleItem(int index) const {
    using Kind = Target::Kind;
    const QList<Target> all = targets();
    Item item;
    // An index from an older list may be past the end; it gets an empty item, and
    // pressAccessibleItem ignores it.
    if (index < 0 || index >= all.size()) return item;
    const Target& t = all.at(index);
    item.pressable = true;
    item.role = QAccessible::Button;
    switch (t.kind) {
    case Kind::previous:
        item.name = AppLang::t(QStringLiteral("Mese precedente"));
        item.rect = prevRect().toAlignedRect();
        item.enabled = canGoBack();
        break;
    case Kind::next:
        item.name = AppLang::t(QStringLiteral("Mese successivo"));
        item.rect = nextRect().toAlignedRect();
        item.enabled = canGoForward();
        break;
    case Kind::title:
        item.name = monthTitle() + QStringLiteral(", ") +
                    AppLang::t(m_mode == Mode::days ? QStringLiteral("Scegli l'anno") : QStringLiteral("Mostra i giorni"));
        item.rect = monthTitleRect().toAlignedRect();
        break;
    case Kind::day:
        item.name = AppLang::locale().toString(t.day, QStringLiteral("dddd d MMMM yyyy"));
        item.rect = dayRect(t.day).toAlignedRect();
        item.role = QAccessible::Cell;
        item.enabled = inRange(t.day);
        item.selected = t.day == m_selected;
        break;
    case Kind::year:
        item.name = QString::number(t.year);
        item.rect = yearRect(t.year).toAlignedRect();
        item.role = QAccessible::Cell;
        item.selected = t.year == m_selected.year();
        break;
    }
    return item;
}

void AppDatePicker::pressAccessibleItem(int index) {
    using Kind = Target::Kind;
    const QList<Target> all = targets();
    if (index < 0 || index >= all.size()) return;
    const Target t = all.at(index);
    // Text left from typing would keep hiding the chosen date in the headline, and Return would
    // judge that text instead of the choice.
    m_typed.clear();
    switch (t.kind) {
    case Kind::previous:
        if (canGoBack()) showMonth(m_month.addMonths(-1));
        break;
    case Kind::next:
        if (canGoForward()) showMonth(m_month.addMonths(1));
        break;
    case Kind::title: setMode(m_mode == Mode::days ? Mode::years : Mode::days); break;
    case Kind::day: chooseDay(t.day); break;
    case Kind::year: chooseYear(t.year); break;
    }
}

// Finds the chosen day or year among the current targets. The result is -1 when the view has moved
// to another month or scrolled the year away.
int AppDatePicker::accessibleFocusItem() const {
    using Kind = Target::Kind;
    const QList<Target> all = targets();
    for (int i = 0; i < all.size(); ++i) {
        const Target& t = all.at(i);
        if ((t.kind == Kind::day && t.day == m_selected) || (t.kind == Kind::year && t.year == m_selected.year())) return i;
    }
    return -1;
}

void AppDatePicker::announce() {
    // Another month, the years or another part of them: other items.
    const QString shown = QString::number(int(m_mode)) + QLatin1Char('/') + m_month.toString(Qt::ISODate) + QLatin1Char('/') +
                          QString::number(m_yearScroll);
    // The string holds the mode, the month and the scroll. Moving from 5 to 6 March leaves it the
    // same, so only the focus item is reported; moving on to April reports new items first.
    if (shown != m_announcedItems) {
        m_announcedItems = shown;
        kit_accessible::itemsChanged(this);
    }
    kit_accessible::focusItemChanged(this);
}

void AppDatePicker::resizeEvent(QResizeEvent*) {
    const int h = px(kActionsHeight);
    const int top = px(kActionsTop);
    const int right = width() - px(12);
    const int okW = m_ok->sizeHint().width();
    const int cancelW = m_cancel->sizeHint().width();
    // The buttons are laid out from the right edge, each as wide as its text needs: first the
    // confirm button, then cancel to its left with a gap of 6.
    m_ok->setGeometry(right - okW, top, okW, h);
    m_cancel->setGeometry(right - okW - px(6) - cancelW, top, cancelW, h);
}

void AppDatePicker::paintEvent(QPaintEvent*) {
    const AppThemeData theme = AppTheme::darkTheme();
    const AppThemeData::DatePicker& d = theme.datePicker;
    // The chosen day or year sits on the accent: the shade and ink that keep its number readable.
    const AppColors::AccentFill chosenFill = AppColors::fillFor(d.daySelectedFill);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The card.
    const double bw = std::max(1.0, d.borderWidth);
    // The pen is centred on the outline, so an inset of half its width keeps the whole border
    // inside the widget.
    const QRectF card = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    p.setPen(d.borderColor.isValid() ? QPen(d.borderColor, bw) : Qt::NoPen);
    p.setBrush(d.background);
    p.drawRoundedRect(card, pxF(d.radius), pxF(d.radius));

    // Help text and headline.
    const double side = pxF(kSide);
    p.setPen(d.headerHelp.color);
    p.setFont(pickerFont(d.headerHelp, 13, 700));
    p.drawText(QRectF(side, pxF(kHelpTop), width() - 2 * side, pxF(18)), Qt::AlignLeft | Qt::AlignVCenter,
               m_options.helpText);
    p.setPen(d.headerHeadline.color);
    p.setFont(pickerFont(d.headerHeadline, 24, 700));
    p.drawText(QRectF(side, pxF(kHeadlineTop), width() - 2 * side, pxF(kHeadlineHeight)),
               Qt::AlignLeft | Qt::AlignVCenter, headline());
    p.setPen(QPen(d.borderColor.isValid() ? d.borderColor : d.dayHoverOverlay, 1));
    p.drawLine(QPointF(0, pxF(kDividerY)), QPointF(width(), pxF(kDividerY)));

    // The month title opens the year grid; the arrows move by a month.
    const QRectF title = monthTitleRect();
    if (title.contains(m_hover)) {
        p.setPen(Qt::NoPen);
        p.setBrush(d.dayHoverOverlay);
        p.drawRoundedRect(title.adjusted(0, pxF(4), 0, -pxF(4)), pxF(8), pxF(8));
    }
    p.setPen(d.dayText);
    p.setFont(pickerFont(d.headerText, 14, 700));
    p.drawText(title.adjusted(pxF(8), 0, -pxF(20), 0), Qt::AlignLeft | Qt::AlignVCenter, monthTitle());
    const double chevron = pxF(14);
    const QString caret = m_mode == Mode::years ? QStringLiteral("caret-up-fill") : QStringLiteral("caret-down-fill");
    IconLibrary::paintTinted(p, QRectF(title.right() - pxF(20), title.center().y() - chevron / 2, chevron, chevron),
                             IconLibrary::setIconPath(caret), d.dayText);
    if (m_mode == Mode::days) {
        for (const auto& [box, name, enabled] :
             {std::tuple{prevRect(), QStringLiteral("chevron-left"), canGoBack()},
              std::tuple{nextRect(), QStringLiteral("chevron-right"), canGoForward()}}) {
            if (enabled && box.contains(m_hover)) {
                p.setPen(Qt::NoPen);
                p.setBrush(d.dayHoverOverlay);
                p.drawEllipse(box.center(), pxF(16), pxF(16));
            }
            const double s = pxF(16);
            IconLibrary::paintTinted(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s),
                                     IconLibrary::setIconPath(name), enabled ? d.dayText : d.dayDisabledText);
        }
    }

    const QDate today = core::Clock::instance().now().date();
    const QRectF grid = gridArea();
    if (m_mode == Mode::days) {
        p.setFont(pickerFont(d.weekday, 12, 700));
        p.setPen(d.weekday.color);
        const QStringList letters = weekdayLabels();
        for (int i = 0; i < 7; ++i)
            p.drawText(QRectF(grid.left() + i * pxF(kCell), grid.top(), pxF(kCell), pxF(kWeekdayHeight)), Qt::AlignCenter,
                       letters.value(i));
        const QFont dayFont = pickerFont(d.day, 13.5, 600);
        for (int i = 0; i < 42; ++i) {
            const QDate day = gridStart().addDays(i);
            if (day.month() != m_month.month()) continue;  // only the month's own days
            const QRectF cell = dayRect(day);
            const QRectF dot = QRectF(0, 0, pxF(36), pxF(36)).translated(cell.center() - QPointF(pxF(18), pxF(18)));
            const bool enabled = inRange(day);
            const bool chosen = day == m_selected;
            p.setPen(Qt::NoPen);
            if (chosen) {
                p.setBrush(chosenFill.rest);
                p.drawEllipse(dot);
            } else if (enabled && cell.contains(m_hover)) {
                p.setBrush(d.dayHoverOverlay);
                p.drawEllipse(dot);
            }
            // The chosen day has a filled disc already, so today's ring is drawn only when today
            // is not the choice.
            if (day == today && !chosen) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(d.todayRing, std::max(1.0, pxF(d.todayRingWidth))));
                p.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
            }
            p.setFont(dayFont);
            // The first match decides the ink: chosen, then out of range, then today. Today
            // outside the limits therefore keeps its ring but has the disabled colour.
            p.setPen(chosen ? chosenFill.ink : !enabled ? d.dayDisabledText : day == today ? d.todayText : d.dayText);
            p.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
            if (chosen && focus_ring::visible(this)) focus_ring::paint(p, dot.adjusted(-pxF(2), -pxF(2), pxF(2), pxF(2)), pxF(20));
        }
    } else {
        p.save();
        p.setClipRect(grid);
        const QFont yearFont = pickerFont(d.day, 15, 600);
        p.setFont(yearFont);
        for (int y = m_options.first.year(); y <= m_options.last.year(); ++y) {
            const QRectF cell = yearRect(y);
            if (cell.isNull()) continue;
            const QRectF pill = QRectF(0, 0, std::min(cell.width() - pxF(12), pxF(72)), pxF(36))
                                    .translated(cell.center() - QPointF(std::min(cell.width() - pxF(12), pxF(72)) / 2, pxF(18)));
            const bool chosen = y == m_selected.year();
            p.setPen(Qt::NoPen);
            if (chosen) {
                p.setBrush(chosenFill.rest);
                p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            } else if (cell.contains(m_hover)) {
                p.setBrush(d.dayHoverOverlay);
                p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            }
            p.setPen(chosen ? chosenFill.ink : y == today.year() ? d.todayText : d.dayText);
            p.drawText(cell, Qt::AlignCenter, QString::number(y));
            if (chosen && focus_ring::visible(this)) focus_ring::paint(p, pill.adjusted(-pxF(2), -pxF(2), pxF(2), pxF(2)), pxF(20));
        }
        // Lifts the clip to the grid before the bar is drawn, since the bar lies to the right of
        // the grid.
        p.restore();
        // Where the visible rows lie among all years: a slim bar at the right edge.
        const int visibleRows = std::max(1, int(grid.height() / pxF(kYearRow)));
        if (yearRows() > visibleRows) {
            const double track = grid.height();
            // The bar is to the track as the visible rows are to all rows, but at least 24 long so
            // it stays visible. With 6 of 67 rows it is 272 * 6 / 67, about 24.4.
            const double bar = std::max(pxF(24), track * visibleRows / yearRows());
            // The scroll is spread over the free part of the track, so the bar touches the bottom
            // exactly at the last position. A scroll of 38 out of 61 puts it about 154 below the
            // top.
            const double top = grid.top() + (track - bar) * m_yearScroll / std::max(1, yearRows() - visibleRows);
            p.setPen(Qt::NoPen);
            p.setBrush(theme.scrollBar.handle);
            p.drawRoundedRect(QRectF(width() - pxF(8), top, pxF(4), bar), pxF(2), pxF(2));
        }
    }
}

void AppDatePicker::mouseMoveEvent(QMouseEvent* e) {
    m_hover = e->position();
    const bool overTarget = monthTitleRect().contains(m_hover) ||
                            (m_mode == Mode::days && ((prevRect().contains(m_hover) && canGoBack()) ||
                                                      (nextRect().contains(m_hover) && canGoForward()))) ||
                            gridArea().contains(m_hover);
    setCursor(overTarget ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void AppDatePicker::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPointF at = e->position();
    e->accept();
    // A click ends typing, so the headline goes back to the chosen date.
    m_typed.clear();
    if (monthTitleRect().contains(at)) return setMode(m_mode == Mode::days ? Mode::years : Mode::days);
    if (m_mode == Mode::days) {
        if (prevRect().contains(at) && canGoBack()) return showMonth(m_month.addMonths(-1));
        if (nextRect().contains(at) && canGoForward()) return showMonth(m_month.addMonths(1));
        for (int i = 0; i < 42; ++i) {
            const QDate day = gridStart().addDays(i);
            if (day.month() == m_month.month() && dayRect(day).contains(at)) return chooseDay(day);
        }
        return;
    }
    // Years out of view have empty rectangles and cannot be hit, so the loop may run over the
    // whole range.
    for (int y = m_options.first.year(); y <= m_options.last.year(); ++y)
        if (yearRect(y).contains(at)) return chooseYear(y);
}

void AppDatePicker::wheelEvent(QWheelEvent* e) {
    // Accepted even when nothing moves, so at the first or last month the wheel does not go on to
    // a parent widget.
    e->accept();
    // Only the direction counts: each event moves one month or one row of years, however large its
    // delta, and turning up goes back.
    const int steps = e->angleDelta().y() > 0 ? -1 : e->angleDelta().y() < 0 ? 1 : 0;
    if (!steps) return;
    if (m_mode == Mode::years) {
        const int visibleRows = std::max(1, int(gridArea().height() / pxF(kYearRow)));
        m_yearScroll = std::clamp(m_yearScroll + steps, 0, std::max(0, yearRows() - visibleRows));
        update();
        announce();
    } else if ((steps < 0 && canGoBack()) || (steps > 0 && canGoForward())) {
        showMonth(m_month.addMonths(steps));
    }
}

void AppDatePicker::keyPressEvent(QKeyEvent* e) {
    // Typing comes first, because digits and separators must not reach the code below that
    // discards the typed text.
    if (takeTyped(e)) {
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        // A date typed in part, or out of range, is not taken for the one shown.
        if (!m_typed.isEmpty()) {
            const std::optional<QDate> d = typedDate(m_typed);
            // With "5/3" typed, Return does nothing: the text stays to be finished and the dialog
            // stays open.
            if (!d || !inRange(*d)) return;
        }
        // In the year grid Return only goes back to the days; a second one confirms the date.
        if (m_mode == Mode::years) return chooseYear(m_selected.year());
        return confirm();
    }
    // A key that gets this far is neither part of a date nor Return, so the unfinished text is
    // dropped and the key then acts on the chosen date.
    if (!m_typed.isEmpty()) {
        m_typed.clear();
        update();
    }
    if (m_mode == Mode::years) {
        focus_ring::noteKeyboard(this, true);
        int delta = 0;
        if (e->key() == Qt::Key_Left) delta = -1;
        if (e->key() == Qt::Key_Right) delta = 1;
        // The grid has three years to a row, so up and down move by 3, and a page is six rows, 18
        // years.
        if (e->key() == Qt::Key_Up) delta = -3;
        if (e->key() == Qt::Key_Down) delta = 3;
        if (e->key() == Qt::Key_PageUp) delta = -18;
        if (e->key() == Qt::Key_PageDown) delta = 18;
        if (!delta) return QWidget::keyPressEvent(e);
        e->accept();
        const int year = std::clamp(m_selected.year() + delta, m_options.first.year(), m_options.last.year());
        // Moving through the years changes the chosen date at once, while the grid stays open. As
        // in chooseYear, the clamp covers the first and last year.
        m_selected = clampDate(inYear(m_selected, year), m_options.first, m_options.last);
        m_month = QDate(m_selected.year(), m_selected.month(), 1);
        ensureYearVisible(year);
        update();
        announce();
        return;
    }
    QDate to;
    // A move by the keys shows where the keyboard is.
    if (e->key() != Qt::Key_Escape && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) focus_ring::noteKeyboard(this, true);
    switch (e->key()) {
    case Qt::Key_Left: to = m_selected.addDays(-1); break;
    case Qt::Key_Right: to = m_selected.addDays(1); break;
    case Qt::Key_Up: to = m_selected.addDays(-7); break;
    case Qt::Key_Down: to = m_selected.addDays(7); break;
    // QDate shortens the day when the month is too short: one month back from 31 March 2024 is 29
    // February.
    case Qt::Key_PageUp: to = m_selected.addMonths(-1); break;
    case Qt::Key_PageDown: to = m_selected.addMonths(1); break;
    // Other keys, Escape among them, go to QWidget, whose default leaves them to the parent.
    default: return QWidget::keyPressEvent(e);
    }
    e->accept();
    // Clamped first because chooseDay refuses dates out of range: with a limit of 20 March, going
    // down from the 18th gives the 25th and lands on the 20th.
    chooseDay(clampDate(to, m_options.first, m_options.last));
}

void AppDatePicker::focusInEvent(QFocusEvent* e) {
    focus_ring::noteFocus(this, e);
    QWidget::focusInEvent(e);
}

void AppDatePicker::focusOutEvent(QFocusEvent* e) {
    focus_ring::noteFocus(this, e);
    QWidget::focusOutEvent(e);
}

QCoro::Task<std::optional<QDate>> showAppDatePicker(QWidget* context, AppDatePickerOptions options) {
    // The builder keeps its own copy of the options, since the parameter is gone once this
    // function has returned its task.
    std::function<QWidget*(const DialogRoute<QDate>&)> builder = [options](const DialogRoute<QDate>& route) -> QWidget* {
        // The route is captured by value because the callback runs long after the builder has
        // returned. A picked date closes the dialog with that date, and cancelling dismisses it
        // without one.
        return new AppDatePicker(options, [route](std::optional<QDate> picked) {
            if (picked)
                route.pop(*picked);
            else
                route.dismiss();
        });
    };
    return showAppDialogBox<QDate>(context, builder);
}
