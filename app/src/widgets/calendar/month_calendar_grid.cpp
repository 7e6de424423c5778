/*
 * Lays out, paints and hit-tests a month of days as a seven-column table. setMonth() and
 * setEntries() fill the state, which is the days shown and the entries grouped by day, then ask
 * for a new layout and a repaint. The geometry comes from metricsFor(), which works in logical
 * pixels and is computed afresh for painting, hit testing, height and cell lookup, so these agree
 * at a given width. Widget coordinates are divided by monthScale() on the way in and multiplied by
 * it on the way out. Row heights depend on how the dots wrap, so cellContentHeight() and
 * paintEvent() must keep the same wrapping rule.
 */
#include "widgets/calendar/month_calendar_grid.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "utils/calendar_names.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/calendar_paint.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Values of the wide and the compact layout.
struct MonthLook {
    int maxDots;
    double minHeight;
    double pad;
    double circle;
    double todaySize;
    double numberSize;
    double countSize;
    double gap;
    double dotSpacing;
    double dot;
    double overflowSize;
};
constexpr MonthLook kWide{12, 110, 8, 22, 12, 14, 11, 8, 4, 8, 10};
constexpr MonthLook kCompact{6, 56, 6, 18, 10, 12, 9.5, 4, 3, 6, 9};
// Inset on all four sides of a compact day box, so neighbouring boxes stand 6 logical px apart.
constexpr double kCompactMargin = 3;

// The floor of 0.1 keeps the divisions by this value from hitting zero.
double monthScale() { return std::max(0.1, WindowMetrics::scale()); }

}  // namespace

MonthCalendarGrid::MonthCalendarGrid(QDate month, QList<CalendarCellEvent> entries,
                                     std::function<void(const QDate&)> onDayTap, QWidget* parent)
    : QWidget(parent), m_onDayTap(std::move(onDayTap)) {
    setObjectName(QStringLiteral("monthCalendarGrid"));
    // Without tracking, move events arrive only while a button is held and the hover tint would
    // not follow the pointer.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // An invalid month falls back to the current one, so m_days is filled from the start;
    // setMonth() alone would ignore it.
    setMonth(month.isValid() ? month : core::Clock::instance().now().date());
    setEntries(std::move(entries));
}

QList<QDate> MonthCalendarGrid::gridDays(const QDate& anyDay) {
    QList<QDate> days;
    if (!anyDay.isValid()) return days;
    const QDate first(anyDay.year(), anyDay.month(), 1);
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so this steps back to the Monday of that
    // week. 1 January 2026 is a Thursday (4): 1 - 4 = -3 days gives 29 December 2025.
    const QDate start = first.addDays(1 - first.dayOfWeek());
    for (int i = 0; i < 42; ++i) days.append(start.addDays(i));
    // Index 35 opens the sixth week. For January 2026 it is 2 February, so five weeks are kept;
    // for March 2026, which starts on a Sunday, it is 30 March and all 42 days stay.
    if (days.at(35).month() != first.month()) days.resize(35);
    return days;
}

void MonthCalendarGrid::setMonth(const QDate& anyDay) {
    // An invalid day leaves the present month as it is.
    if (!anyDay.isValid()) return;
    m_month = QDate(anyDay.year(), anyDay.month(), 1);
    m_days = gridDays(m_month);
    m_today = core::Clock::instance().now().date();
    // The new month may have five or six weeks and other wrapped rows, so the preferred height can
    // change along with the picture.
    updateGeometry();
    update();
    kit_accessible::itemsChanged(this);
}

void MonthCalendarGrid::setEntries(QList<CalendarCellEvent> entries) {
    m_byDay.clear();
    // The parameter is the method's own copy, so its elements can be moved out. Entries without a
    // valid date are dropped, and those of one day keep their incoming order, which is also the
    // order of the dots.
    for (CalendarCellEvent& e : entries)
        if (e.date.isValid()) m_byDay[e.date].append(std::move(e));
    m_today = core::Clock::instance().now().date();
    updateGeometry();
    update();
    kit_accessible::itemsChanged(this);
}

QString MonthCalendarGrid::dayName(const QDate& day) const {
    QString name = calendar_names::weekday(day.dayOfWeek(), false) + QLatin1Char(' ') + QString::number(day.day()) +
                   QLatin1Char(' ') + calendar_names::month(day.month(), false) + QLatin1Char(' ') + QString::number(day.year());
    // Uses the same DayContent as the painting, so the spoken count and the drawn one agree.
    const DayContent c = dayContent(day);
    if (c.today) name += QStringLiteral(", oggi");
    name += c.count == 0   ? QStringLiteral(", nessun impegno")
            : c.count == 1 ? QStringLiteral(", 1 impegno")
                           : QStringLiteral(", %1 impegni").arg(c.count);
    if (!c.inMonth) name += QStringLiteral(", fuori dal mese");
    return name;
}

kit_accessible::PaintedItems::Item MonthCalendarGrid::accessibleItem(int index) const {
    const QDate day = m_days.value(index);
    Item item;
    item.name = dayName(day);
    // A day that is not shown has no cell and yields an empty rectangle. toAlignedRect() rounds
    // outwards, so the integer rectangle covers the whole cell.
    item.rect = cellRect(day).value_or(QRectF()).toAlignedRect();
    item.role = QAccessible::Cell;
    item.pressable = bool(m_onDayTap);
    return item;
}

void MonthCalendarGrid::pressAccessibleItem(int index) {
    if (index >= 0 && index < m_days.size() && m_onDayTap) m_onDayTap(m_days.at(index));
}

bool MonthCalendarGrid::isCompact() const {
    // Repeats the rule of metricsFor(): a width not yet known counts as 700, and anything below
    // 720 is compact. The two must change together, or the number of dots would no longer fit the
    // layout. At scale 1.25 a widget 880 px wide is 704 logical px, hence compact.
    const double w = width() / monthScale();
    return (w > 0 ? w : 700) < 720;
}

MonthCalendarGrid::DayContent MonthCalendarGrid::dayContent(const QDate& day) const {
    DayContent c;
    c.count = int(m_byDay.value(day).size());
    const int max = isCompact() ? kCompact.maxDots : kWide.maxDots;
    // Fifteen entries give 12 dots and "+3" in the wide layout, 6 dots and "+9" in the compact
    // one.
    c.dots = std::min(c.count, max);
    c.overflow = std::max(0, c.count - max);
    c.inMonth = day.month() == m_month.month() && day.year() == m_month.year();
    c.today = day == m_today;
    return c;
}

double MonthCalendarGrid::cellContentHeight(const QDate& day, double cellWidth, bool compact) const {
    const MonthLook& k = compact ? kCompact : kWide;
    const int count = int(m_byDay.value(day).size());
    const double top = std::max(k.circle, k.numberSize * 1.3);
    double height = 2 * k.pad + top + k.gap;
    if (count > 0) {
        const int dots = std::min(count, k.maxDots);
        const int overflow = count - dots;
        // Compact boxes are drawn inset by the margin, so it has to come off here too. The floor
        // of 1 keeps very narrow cells from giving a negative width.
        const double inner = std::max(1.0, cellWidth - 2 * k.pad - (compact ? 2 * kCompactMargin : 0));
        double x = 0, lines = 1;
        const auto place = [&](double w) {
            // The first item of a line is placed even when it is wider than the cell; otherwise it
            // would add a line without gaining any room.
            if (x > 0 && x + w > inner) {
                x = 0;
                ++lines;
            }
            x += w + k.dotSpacing;
        };
        for (int i = 0; i < dots; ++i) place(k.dot);
        if (overflow > 0)
            place(calendar_paint::textWidth(QStringLiteral("+%1").arg(overflow), calendar_paint::font(k.overflowSize, 600)));
        height += lines * std::max(k.dot, k.overflowSize * 1.3) + (lines - 1) * k.dotSpacing;
    }
    return std::max(k.minHeight, height);
}

MonthCalendarGrid::Metrics MonthCalendarGrid::metricsFor(double logicalWidth) const {
    Metrics m;
    m.width = logicalWidth > 0 ? logicalWidth : 700;
    m.compact = m.width < 720;
    // One line of 10 px weekday capitals at a factor of 1.4, plus 8 px of space: 22 in all.
    m.headerHeight = 10 * 1.4 + 8;
    m.cellWidth = m.width / 7;
    double y = 0;
    // A row is as tall as its neediest day, so one busy day raises its whole week.
    for (int row = 0; row * 7 < m_days.size(); ++row) {
        double h = 0;
        for (int col = 0; col < 7; ++col)
            h = std::max(h, cellContentHeight(m_days.at(row * 7 + col), m.cellWidth, m.compact));
        // Room for the inset above and below the box; cellContentHeight() leaves it out.
        if (m.compact) h += 2 * kCompactMargin;
        m.rowTops.append(y);
        m.rowHeights.append(h);
        y += h;
    }
    return m;
}

int MonthCalendarGrid::heightForWidth(int width) const {
    const Metrics m = metricsFor(width / monthScale());
    const double rowsHeight = m.rowTops.isEmpty() ? 0 : m.rowTops.last() + m.rowHeights.last();
    // Scaled back to widget pixels and rounded up, so a fraction cannot cut the last row. Five
    // wide rows at the minimum height give 22 + 550 + 1 = 573 at scale 1.
    return int(std::ceil((m.headerHeight + rowsHeight + 1) * monthScale()));
}

QSize MonthCalendarGrid::sizeHint() const { return QSize(px(700), heightForWidth(px(700))); }

QSize MonthCalendarGrid::minimumSizeHint() const { return QSize(px(280), px(200)); }

std::optional<QRectF> MonthCalendarGrid::cellRect(const QDate& day) const {
    const int index = int(m_days.indexOf(day));
    if (index < 0) return std::nullopt;
    const double s = monthScale();
    const Metrics m = metricsFor(width() / s);
    const int row = index / 7, col = index % 7;
    // This is the full grid cell; in the compact layout the drawn box is smaller by the margin on
    // each side.
    return QRectF(col * m.cellWidth * s, (m.headerHeight + m.rowTops.at(row)) * s, m.cellWidth * s, m.rowHeights.at(row) * s);
}

// Takes a logical position and returns an index into m_days, or -1 over the header and outside the
// rows. The compact margins count as part of their cell, so there are no dead strips between
// boxes.
int MonthCalendarGrid::cellIndexAt(const QPointF& logical) const {
    const Metrics m = metricsFor(width() / monthScale());
    if (logical.y() < m.headerHeight || logical.x() < 0 || logical.x() >= m.width) return -1;
    const double y = logical.y() - m.headerHeight;
    for (int row = 0; row < m.rowTops.size(); ++row) {
        // The lower edge belongs to the next row, so no point falls in two rows. The clamp guards
        // the column against rounding at the right edge.
        if (y >= m.rowTops.at(row) && y < m.rowTops.at(row) + m.rowHeights.at(row))
            return row * 7 + std::clamp(int(logical.x() / m.cellWidth), 0, 6);
    }
    return -1;
}

void MonthCalendarGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = monthScale();
    // From here on drawing is in logical px, the unit of metricsFor(), so nothing below multiplies
    // by the scale.
    p.scale(s, s);
    const Metrics m = metricsFor(width() / s);
    const MonthLook& k = m.compact ? kCompact : kWide;
    const QFont header = calendar_paint::font(10, 800, 1.4);
    for (int col = 0; col < 7; ++col)
        calendar_paint::drawLine(p, QRectF(col * m.cellWidth, 0, m.cellWidth, 10 * 1.4), agendaGridWeekdayCaps().at(col),
                                 header, ClientColors::textTertiary(), Qt::AlignHCenter | Qt::AlignVCenter);
    const QColor surface = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    const QColor hairline = AppBorder::color();
    const double hw = std::max(0.5, AppBorder::width());
    const QColor accent = AppColors::primary();
    for (int i = 0; i < m_days.size(); ++i) {
        const QDate day = m_days.at(i);
        const int row = i / 7, col = i % 7;
        QRectF cell(col * m.cellWidth, m.headerHeight + m.rowTops.at(row), m.cellWidth, m.rowHeights.at(row));
        // Must precede the drawing and the inner rectangle, since both are derived from the inset
        // box.
        if (m.compact) cell.adjust(kCompactMargin, kCompactMargin, -kCompactMargin, -kCompactMargin);
        const DayContent c = dayContent(day);
        QColor fill = surface;
        if (i == m_hover && m_onDayTap) fill = colors::over(ClientColors::fg(0.03), fill);
        if (m.compact) {
            p.setPen(QPen(c.today ? accent : hairline, c.today ? 1 : hw));
            p.setBrush(fill);
            // Half the hairline is taken off each side because a pen is centred on its path.
            p.drawRoundedRect(cell.adjusted(hw / 2, hw / 2, -hw / 2, -hw / 2), 12, 12);
        } else {
            calendar_paint::fillTall(p, cell, fill);
            // Each wide cell draws just its right and bottom rule. The table's outer top and left
            // rules follow after the loop, so shared edges are not drawn twice.
            calendar_paint::fillTall(p, QRectF(cell.right() - hw, cell.top(), hw, cell.height()), hairline);
            p.fillRect(QRectF(cell.left(), cell.bottom() - hw, cell.width(), hw), hairline);
            if (c.today) {
                p.setPen(QPen(accent, 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(cell.adjusted(0.5, 0.5, -0.5 - hw, -0.5 - hw));
            }
        }
        const QRectF inner = cell.adjusted(k.pad, k.pad, -k.pad, -k.pad);
        // The height of the number band, the same expression as in cellContentHeight(); the dots
        // start below it.
        const double top = std::max(k.circle, k.numberSize * 1.3);
        if (c.today) {
            const QRectF circle(inner.left(), inner.top() + (top - k.circle) / 2, k.circle, k.circle);
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(circle);
            // The text box is 4 px wider than the circle on both sides, which gives two-digit days
            // room while staying centred.
            calendar_paint::drawLine(p, circle.adjusted(-4, 0, 4, 0), QString::number(day.day()), calendar_paint::font(k.todaySize, 800),
                                     Qt::white, Qt::AlignCenter);
        } else {
            calendar_paint::drawLine(p, QRectF(inner.left(), inner.top(), inner.width(), top), QString::number(day.day()),
                                     calendar_paint::font(k.numberSize, 700),
                                     c.inMonth ? ClientColors::textPrimary() : ClientColors::textTertiary(),
                                     Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (c.count > 0)
            calendar_paint::drawLine(p, QRectF(inner.left(), inner.top(), inner.width(), top), QString::number(c.count),
                                     calendar_paint::font(k.countSize, 800), ClientColors::textSecondary(),
                                     Qt::AlignRight | Qt::AlignVCenter);
        // The dots, wrapping, then "+N".
        double x = inner.left(), y = inner.top() + top + k.gap;
        const double line = std::max(k.dot, k.overflowSize * 1.3);
        // A lookup through constFind() does not insert an empty list for a day without entries, as
        // operator[] would.
        const auto found = m_byDay.constFind(day);
        const QList<CalendarCellEvent> entries = found == m_byDay.cend() ? QList<CalendarCellEvent>() : *found;
        p.setPen(Qt::NoPen);
        for (int d = 0; d < c.dots; ++d) {
            // The same test as place() in cellContentHeight(), here with absolute positions. A
            // different rule would push dots past the height reserved for the row.
            if (x > inner.left() && x + k.dot > inner.right()) {
                x = inner.left();
                y += line + k.dotSpacing;
            }
            const QColor dot = colors::withAlpha(entries.at(d).color, c.inMonth ? 1.0 : 0.35);
            // The bytes include the alpha, so a faded dot of a neighbouring month differs from a
            // full one of the same colour.
            const QRgb rgba = dot.rgba();
            calendar_paint::drawCachedShape(p, QRectF(x, y + (line - k.dot) / 2, k.dot, k.dot),
                                            QByteArray(reinterpret_cast<const char*>(&rgba), sizeof rgba),
                                            [&dot](QPainter& g, const QRectF& at) {
                                                g.setPen(Qt::NoPen);
                                                g.setBrush(dot);
                                                g.drawEllipse(at);
                                            });
            x += k.dot + k.dotSpacing;
        }
        if (c.overflow > 0) {
            const QString more = QStringLiteral("+%1").arg(c.overflow);
            const QFont f = calendar_paint::font(k.overflowSize, 600);
            const double w = calendar_paint::textWidth(more, f);
            // The "+N" wraps by its own text width and takes its turn after the last dot, as it
            // did when the height was measured.
            if (x > inner.left() && x + w > inner.right()) {
                x = inner.left();
                y += line + k.dotSpacing;
            }
            calendar_paint::drawLine(p, QRectF(x, y, w + 1, line), more, f, ClientColors::textTertiary(),
                                     Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (!m.compact) {
        // The table's top and left rules.
        const double bottom = m.rowTops.isEmpty() ? m.headerHeight : m.headerHeight + m.rowTops.last() + m.rowHeights.last();
        p.fillRect(QRectF(0, m.headerHeight, m.width, hw), hairline);
        calendar_paint::fillTall(p, QRectF(0, m.headerHeight, hw, bottom - m.headerHeight), hairline);
    }
}

void MonthCalendarGrid::mouseMoveEvent(QMouseEvent* e) {
    const int at = cellIndexAt(e->position() / monthScale());
    // Moves inside one cell change nothing on screen, so a repaint is requested only when the cell
    // under the pointer changes.
    if (at != m_hover) {
        m_hover = at;
        setCursor(at >= 0 && m_onDayTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void MonthCalendarGrid::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (m_hover >= 0) {
        m_hover = -1;
        update();
    }
}

void MonthCalendarGrid::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int at = cellIndexAt(e->position() / monthScale());
    if (at >= 0 && m_onDayTap) {
        // A copy, because the handler may call setMonth(), which replaces m_days while the day is
        // still in use.
        const QDate day = m_days.at(at);
        m_onDayTap(day);
    }
}

bool MonthCalendarGrid::event(QEvent* e) {
    // A new scale changes the logical width and the height needed for the same widget width, so
    // the layout must ask again.
    if (e->type() == UiScaleChangeEvent::eventType()) updateGeometry();
    return QWidget::event(e);
}
