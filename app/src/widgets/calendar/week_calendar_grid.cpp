/*
 * Draws a week of events as seven day columns over hour rows and turns mouse, touch, keyboard,
 * wheel and drag-and-drop input into callbacks of the configuration; it leaves the event list as
 * it was given. setConfig stores the description and calls relayout, which computes the geometry
 * and one box for each event of the week; painting, hit tests, accessibility and key movement then
 * read those boxes. Three coordinate systems meet here: widget pixels, logical pixels (divided by
 * scale()) and body pixels, which count from the grid's scrolled corner. Edits and the selection
 * band live as temporary state, reported when the button is released and dropped without a report
 * when cancelled.
 */
#include "widgets/calendar/week_calendar_grid.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "utils/calendar_names.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/calendar_paint.h"
#include "widgets/focus_ring.h"
#include "widgets/plain_text.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kAxisWidth = 56;
constexpr double kBarThickness = 10;
// Height of the strip at a pill's lower edge where a press resizes instead of moves, in logical
// pixels like the other lengths here.
constexpr double kResizeStrip = 10;
constexpr double kClickSlop = 4;     // logical px: a right click, a tap
constexpr double kMouseDragSlop = 1;  // a mouse drag of a pill starts past this
// A finger trembles more than a mouse, so a touch has to travel further before it lifts a pill.
constexpr double kTouchDragSlop = 18;
constexpr int kGridLongPressMs = 300;
constexpr int kAutoScrollMs = 50;
constexpr double kAutoScrollEdge = 40;
// With a tick each 50 ms, 16 logical pixels a tick make about 320 a second.
constexpr double kAutoScrollStep = 16;

// Wraps around midnight in both directions: 1440 gives 00:00 and -30 gives 23:30. The second
// modulo is needed because % keeps the sign of a negative minute in C++.
QString weekGridHhmm(int minute) {
    const int m = ((minute % 1440) + 1440) % 1440;
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

// Whether every event of the day that overlaps `e` starts and ends with it.
bool sharesItsSlot(const QList<CalendarPlacedEvent>& dayEvents, const CalendarPlacedEvent& e) {
    for (const CalendarPlacedEvent& o : dayEvents) {
        // Half-open ranges: an event that ends at 600 does not overlap one that starts at 600. The
        // event itself is in the list too, but passes since its times equal its own.
        const bool overlaps = o.startMinute < e.endMinute && e.startMinute < o.endMinute;
        if (overlaps && (o.startMinute != e.startMinute || o.endMinute != e.endMinute)) return false;
    }
    return true;
}

}  // namespace

// Gives overlapping events side-by-side columns, keyed by event id, from a sweep in order of
// start. For A 540–660, B 540–600 and C 600–660, A takes column 0, B column 1, and C reuses column
// 1 because B has ended; the three share a count of 2. Events with the same id share one entry,
// the last one written.
QHash<QString, OverlapColumn> layoutOverlapColumns(const QList<CalendarPlacedEvent>& dayEvents) {
    QList<int> order(dayEvents.size());
    for (int i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&dayEvents](int a, int b) {
        const CalendarPlacedEvent& x = dayEvents.at(a);
        const CalendarPlacedEvent& y = dayEvents.at(b);
        if (x.startMinute != y.startMinute) return x.startMinute < y.startMinute;
        // At equal starts the longer event comes first and so gets the column further left. Full
        // ties keep their input order through the stable sort.
        return x.endMinute > y.endMinute;
    });
    QHash<QString, OverlapColumn> out;
    out.reserve(dayEvents.size());
    // The events of the running group of overlapping ones, with their columns.
    // A group's columns only grow, so every member shares the count it ends
    // with: written once when the group closes.
    QList<std::pair<int, int>> group;
    QList<int> columnEnds;
    const auto closeGroup = [&] {
        // The column count is known only now: an early member may have been placed while there was
        // a single column and must still be drawn as narrow as the rest.
        for (const auto& [index, col] : group) out[dayEvents.at(index).id] = OverlapColumn{col, int(columnEnds.size())};
        group.clear();
        columnEnds.clear();
    };
    // Below any minute of a day, so the first event closes an empty group, which writes nothing.
    int latestEnd = -1;
    for (int i : order) {
        const CalendarPlacedEvent& e = dayEvents.at(i);
        // Nothing placed so far reaches into this event, so a new group starts. Touching counts as
        // free: a start equal to the latest end opens a new group with full width.
        if (e.startMinute >= latestEnd) closeGroup();
        int col = -1;
        for (int c = 0; c < columnEnds.size(); ++c) {
            // The leftmost column whose last event has ended by this start is reused, which keeps
            // the count low.
            if (columnEnds.at(c) <= e.startMinute) {
                col = c;
                columnEnds[c] = e.endMinute;
                break;
            }
        }
        // Every open column is still busy at this start, so the group grows by one.
        if (col < 0) {
            columnEnds.append(e.endMinute);
            col = int(columnEnds.size()) - 1;
        }
        group.append({i, col});
        latestEnd = std::max(latestEnd, e.endMinute);
    }
    // The last group has no later event to close it.
    closeGroup();
    return out;
}

WeekCalendarGrid::WeekCalendarGrid(WeekGridConfig config, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("weekCalendarGrid"));
    // Tab reaches the pills (focusInEvent); a click focuses it too (Escape ends a drag).
    setFocusPolicy(Qt::StrongFocus);
    m_vBar = new QScrollBar(Qt::Vertical, this);
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_vBar->hide();
    m_hBar->hide();
    connect(m_vBar, &QScrollBar::valueChanged, this, [this](int v) {
        // The bars hold whole widget pixels, the offsets logical ones. While syncScrollBars writes
        // to the bars their signals are ignored; otherwise the rounded value would overwrite the
        // exact offset.
        if (!m_syncingBars) setVerticalOffset(v / scale());
    });
    connect(m_hBar, &QScrollBar::valueChanged, this, [this](int v) {
        if (!m_syncingBars) setHorizontalOffset(v / scale());
    });
    // Last, because the layout it runs shows, hides and places the two bars made above.
    setConfig(std::move(config));
}

WeekCalendarGrid::~WeekCalendarGrid() = default;

// The ISO day, a bar and the hour without padding, so the ninth hour ends in |9 and not |09.
// rectForKey parses this form, and selectedCells must use it too, as the sets are joined by plain
// string equality.
QString WeekCalendarGrid::cellKey(const QDate& day, int hour) {
    return QStringLiteral("%1-%2-%3|%4")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(hour);
}

// Replaces the whole description, repairs values the arithmetic cannot work with, then lays out
// and repaints. The current keyboard pill is kept by its id and so survives a reload that still
// contains it.
void WeekCalendarGrid::setConfig(WeekGridConfig config) {
    // A new description ends what the old one was doing.
    m_edit.reset();
    m_ghost.reset();
    // The press holds an index into m_placed and the edit one into the events. Both lists are
    // replaced below, so a kept index could name another event or run past the end.
    m_press.reset();
    if (m_longPress) m_longPress->stop();
    // The pills drawn so far stay known while the week stays.
    if (config.weekStart != m_config.weekStart) m_drawnIds.clear();
    m_config = std::move(config);
    // Hit tests divide by the row height, so zero or less falls back to 56.
    if (m_config.hourHeight <= 0) m_config.hourHeight = 56;
    if (m_config.labelScale <= 0) m_config.labelScale = 1;
    // snapTo divides by this, so it is at least one minute.
    m_config.snapMinutes = std::max(1, m_config.snapMinutes);
    // A day has 24 hour rows, whatever hours the screen asked for.
    m_config.startHour = std::clamp(m_config.startHour, 0, 23);
    // The start is at most 23, so the lower bound here is at most 24 and the clamp's bounds stay
    // in order. It also guarantees at least one row.
    m_config.endHour = std::clamp(m_config.endHour, m_config.startHour + 1, 24);
    // The painting compares against this stored day and does not ask the clock itself.
    m_today = core::Clock::instance().now().date();
    setMouseTracking(true);
    setAcceptDrops(bool(m_config.onDrop));
    setProperty("noDragScroll", editLayer() || selectionLayer());
    // An infinite viewport height means "take what the parent gives": the widget then expands, and
    // relayout derives the viewport from its real height.
    const bool fills = m_config.viewportHeight && !std::isfinite(*m_config.viewportHeight);
    setSizePolicy(QSizePolicy::Expanding, fills ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    // Needs the repaired configuration above, and has to precede updateGeometry because the size
    // hints read the geometry it computes.
    relayout();
    updateGeometry();
    update();
    kit_accessible::itemsChanged(this);
}

bool WeekCalendarGrid::editLayer() const { return m_config.onMove || m_config.onResize || m_config.onCopy; }

bool WeekCalendarGrid::selectionLayer() const {
    return m_config.onCellsSelected || !m_config.selectedCells.isEmpty() || m_config.onContextMenu || m_config.onHover ||
           m_config.onDrop;
}

int WeekCalendarGrid::rows() const { return std::max(1, m_config.endHour - m_config.startHour); }

// Kept above zero because nearly every conversion from widget pixels divides by it.
double WeekCalendarGrid::scale() const { return std::max(0.1, WindowMetrics::scale()); }

WeekCalendarGrid::Geometry WeekCalendarGrid::gridGeometry() const { return m_geometry; }

// Computes the geometry in logical pixels, then the pill boxes in body coordinates, then places
// the bars. Run it after a change of size, scale or configuration; the boxes do not depend on the
// scroll offsets, so scrolling needs no new layout.
void WeekCalendarGrid::relayout() {
    const double s = scale();
    Geometry g;
    const double w = width() / s;
    // Before the widget has a width, 800 stands in so that boxes and hints are usable.
    g.availableWidth = w > 0 ? w : 800;
    g.bodyWidth = std::max(120.0, g.availableWidth - kAxisWidth);
    // Below 72 a column stops shrinking and the grid scrolls instead. At a width of 400 the body
    // gets 344, the seven days need 504, and 160 remain to scroll.
    g.dayWidth = std::max(72.0, g.bodyWidth / 7);
    g.gridWidth = 7 * g.dayWidth;
    // Dividing by seven and multiplying back may miss by a rounding error; half a pixel of
    // tolerance keeps that from bringing up a scroll bar.
    g.scrollsSideways = g.gridWidth > g.bodyWidth + 0.5;
    g.headerHeight = 56 * m_config.labelScale;
    g.contentHeight = rows() * m_config.hourHeight;
    bool fromParent = false;
    if (m_config.viewportHeight) {
        const double v = *m_config.viewportHeight;
        if (std::isfinite(v)) {
            g.viewport = v;
        } else {
            // The header is taken off the widget's own height; at least 24 keeps a sliver of body
            // when the parent gives almost nothing.
            g.viewport = std::max(24.0, height() / s - g.headerHeight);
            fromParent = true;
        }
    }
    // Pinned means the grid scrolls its own body under a fixed header. It needs content taller
    // than the viewport, and a height set by the configuration must also exceed 60; otherwise the
    // grid is laid out at full height and the vertical offset stays 0.
    g.pinned = g.viewport && g.contentHeight > *g.viewport && (fromParent || *g.viewport > 60);
    m_geometry = g;

    // The boxes of the pills, in body coordinates.
    m_placed.clear();
    const double mh = minuteHeight();
    const int span = rows() * 60;
    // Four pixels are left free at each side of a day column; eventAt repeats the same margins.
    const double inner = g.dayWidth - 8;
    for (int day = 0; day < 7; ++day) {
        const QDate date = m_config.weekStart.addDays(day);
        QList<CalendarPlacedEvent> dayEvents;
        QList<int> indexes;
        // Boxes are appended by day and, within a day, in input order. The painting depends on
        // both: it counts new pills by column and lets later events cover earlier ones.
        for (int i = 0; i < m_config.events.size(); ++i) {
            if (m_config.events.at(i).date != date) continue;
            dayEvents.append(m_config.events.at(i));
            // The position in the full event list, since dayEvents has its own numbering.
            indexes.append(i);
        }
        if (dayEvents.isEmpty()) continue;
        const QHash<QString, OverlapColumn> columns =
            m_config.overlapLayout ? layoutOverlapColumns(dayEvents) : QHash<QString, OverlapColumn>();
        for (int k = 0; k < dayEvents.size(); ++k) {
            const CalendarPlacedEvent& e = dayEvents.at(k);
            const OverlapColumn c = columns.value(e.id, OverlapColumn{});
            const int cols = std::max(1, c.cols);
            // An event shorter than 15 minutes is drawn as if it lasted 15, so that it can still
            // be read and hit; one longer than the grid is cut to the grid's height.
            const double slot = std::clamp(e.endMinute - e.startMinute, 15, std::max(15, span)) * mh;
            double top = std::clamp(e.startMinute - m_config.startHour * 60, 0, span) * mh;
            // A start at or past the grid's end still draws its box inside the grid.
            top = std::max(0.0, std::min(top, span * mh - slot));
            // Stacking divides the slot's height and so needs equal times. As soon as one
            // overlapping event starts or ends differently, the pill goes back to a side-by-side
            // column.
            const bool stacked = m_config.stackSharedSlots && cols >= 2 && sharesItsSlot(dayEvents, e);
            double left = day * g.dayWidth + 4;
            double width = inner;
            double height = slot;
            if (stacked) {
                // The column number serves as the row here: with three events in a slot 60 high,
                // the tops lie at 0, 20 and 40, and each pill is 18 high with a gap of 2.
                top += c.col * slot / cols;
                height = std::max(1.0, slot / cols - 2);
            } else {
                // For a day 128 wide, inner is 120: two columns begin at 4 and 64 from the day's
                // edge and are 58 wide. A pill alone in its slot has no gap to leave and keeps the
                // full 120.
                left += c.col * inner / cols;
                width = std::max(1.0, inner / cols - (cols >= 2 ? 2 : 0));
            }
            m_placed.append(Placed{indexes.at(k), day, QRectF(left, top, width, height)});
        }
    }
    placeScrollBars();
}

// Brings the offsets back into the range of the new geometry first, as a larger window or fewer
// rows may have shortened the way to scroll. A direction that no longer scrolls returns to 0. The
// bars lie over the right and lower edge of the body.
void WeekCalendarGrid::placeScrollBars() {
    const double s = scale();
    const Geometry& g = m_geometry;
    const double bodyHeight = g.pinned ? *g.viewport : g.contentHeight;
    m_vOffset = g.pinned ? std::clamp(m_vOffset, 0.0, g.contentHeight - *g.viewport) : 0.0;
    m_hOffset = g.scrollsSideways ? std::clamp(m_hOffset, 0.0, g.gridWidth - g.bodyWidth) : 0.0;
    m_vBar->setVisible(g.pinned);
    m_hBar->setVisible(g.scrollsSideways);
    if (g.pinned)
        m_vBar->setGeometry(qRound(width() - kBarThickness * s), qRound(g.headerHeight * s), qRound(kBarThickness * s),
                            qRound(bodyHeight * s));
    if (g.scrollsSideways)
        m_hBar->setGeometry(qRound(kAxisWidth * s), qRound((g.headerHeight + bodyHeight - kBarThickness) * s),
                            qRound(g.bodyWidth * s), qRound(kBarThickness * s));
    syncScrollBars();
}

// Copies the offsets into the bars, in whole widget pixels. The range goes before the value
// because a scroll bar limits its value to the current range.
void WeekCalendarGrid::syncScrollBars() {
    const double s = scale();
    const Geometry& g = m_geometry;
    m_syncingBars = true;
    if (g.pinned) {
        m_vBar->setRange(0, qRound((g.contentHeight - *g.viewport) * s));
        m_vBar->setPageStep(qRound(*g.viewport * s));
        m_vBar->setSingleStep(qRound(m_config.hourHeight * s / 2));
        m_vBar->setValue(qRound(m_vOffset * s));
    }
    if (g.scrollsSideways) {
        m_hBar->setRange(0, qRound((g.gridWidth - g.bodyWidth) * s));
        m_hBar->setPageStep(qRound(g.bodyWidth * s));
        m_hBar->setSingleStep(qRound(g.dayWidth * s / 2));
        m_hBar->setValue(qRound(m_hOffset * s));
    }
    m_syncingBars = false;
}

// The common way to scroll vertically, for the bar, the wheel, the keyboard and the auto-scroll.
// An offset out of range is clamped, and an unchanged one returns without a repaint; wheelEvent
// compares the offset before and after to learn whether anything moved.
void WeekCalendarGrid::setVerticalOffset(double offset) {
    const Geometry& g = m_geometry;
    const double next = g.pinned ? std::clamp(offset, 0.0, g.contentHeight - *g.viewport) : 0.0;
    if (next == m_vOffset) return;
    m_vOffset = next;
    syncScrollBars();
    update();
}

void WeekCalendarGrid::setHorizontalOffset(double offset) {
    const Geometry& g = m_geometry;
    const double next = g.scrollsSideways ? std::clamp(offset, 0.0, g.gridWidth - g.bodyWidth) : 0.0;
    if (next == m_hOffset) return;
    m_hOffset = next;
    syncScrollBars();
    update();
}

QSize WeekCalendarGrid::sizeHint() const {
    const Geometry& g = m_geometry;
    // The viewport counts in the hint when it is a finite height and the grid scrolls inside it;
    // in the other cases the hint asks for the full height of the rows.
    const bool finite = m_config.viewportHeight && std::isfinite(*m_config.viewportHeight) && g.pinned;
    const double h = g.headerHeight + (finite ? *g.viewport : g.contentHeight);
    return QSize(px(800), px(h));
}

QSize WeekCalendarGrid::minimumSizeHint() const {
    const bool fills = m_config.viewportHeight && !std::isfinite(*m_config.viewportHeight);
    // sizeHint is already in widget pixels, so it goes back to logical ones before px scales it
    // again.
    const double h = fills ? m_geometry.headerHeight + 24 : sizeHint().height() / scale();
    return QSize(px(kAxisWidth + 120), px(h));
}

// In widget pixels and not clipped, so a pill scrolled out of view has a rectangle outside the
// body. shownRect gives the clipped one.
std::optional<QRectF> WeekCalendarGrid::pillRect(const QString& id) const {
    const double s = scale();
    for (const Placed& pl : m_placed) {
        if (m_config.events.at(pl.index).id != id) continue;
        const QRectF r = pl.box.translated(kAxisWidth - m_hOffset, m_geometry.headerHeight - m_vOffset);
        return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
    }
    return std::nullopt;
}

// The horizontal middle of the day's column at the given minute, in widget pixels. It follows the
// scroll offsets and is not limited to the body, so a day of another week lies outside the grid.
QPointF WeekCalendarGrid::pointFor(const QDate& day, int minute) const {
    const double s = scale();
    const int index = int(m_config.weekStart.daysTo(day));
    const double x = kAxisWidth - m_hOffset + (index + 0.5) * m_geometry.dayWidth;
    const double y = m_geometry.headerHeight - m_vOffset + (minute - m_config.startHour * 60) * minuteHeight();
    return QPointF(x * s, y * s);
}

// The spoken name used when the event view supplies none: title, day, times and a subtitle that is
// not empty. An invalid date leaves the day out, as it has no weekday or month to name.
QString WeekCalendarGrid::eventName(const CalendarPlacedEvent& event) {
    const QDate& d = event.date;
    QString name = event.title;
    if (d.isValid())
        name += QStringLiteral(", ") + calendar_names::weekday(d.dayOfWeek(), false) + QLatin1Char(' ') +
                QString::number(d.day()) + QLatin1Char(' ') + calendar_names::month(d.month(), false);
    name += QStringLiteral(", ") + weekGridHhmm(event.startMinute) + QStringLiteral(" – ") + weekGridHhmm(event.endMinute);
    if (event.subtitle && !event.subtitle->isEmpty()) name += QStringLiteral(", ") + *event.subtitle;
    return name;
}

QString WeekCalendarGrid::cellName(const QDate& day, int hour) {
    return calendar_names::weekday(day.dayOfWeek(), false) + QLatin1Char(' ') + QString::number(day.day()) +
           QLatin1Char(' ') + calendar_names::month(day.month(), false) + QStringLiteral(", ") + weekGridHhmm(hour * 60);
}

// From body coordinates to the visible part in widget pixels; empty when the box is scrolled away
// entirely. Accessibility, the focus ring and the waiting region use it.
QRect WeekCalendarGrid::shownRect(const QRectF& body) const {
    const Geometry& g = m_geometry;
    const double s = scale();
    const double bodyHeight = g.pinned ? *g.viewport : g.contentHeight;
    const QRectF shown(kAxisWidth, g.headerHeight, std::min(g.bodyWidth, g.gridWidth), bodyHeight);
    const QRectF r = body.translated(kAxisWidth - m_hOffset, g.headerHeight - m_vOffset).intersected(shown);
    if (r.isEmpty()) return {};
    // Rounds outwards, so a repaint of this rectangle covers partly touched pixels too.
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s).toAlignedRect();
}

int WeekCalendarGrid::accessibleItemCount() const {
    // The hour cells where free space can be tapped or a pill dropped (pressable only for a tap).
    return int(m_placed.size()) + (m_config.onEmptyTap || canMove() ? 7 * rows() : 0);
}

// Numbers the pills first, in the order of m_placed, then the hour cells day by day.
// pressAccessibleItem has to split the index in the same way, or an assistive tool would press
// something other than what it read out.
kit_accessible::PaintedItems::Item WeekCalendarGrid::accessibleItem(int index) const {
    Item item;
    if (index < 0) return item;
    if (index < m_placed.size()) {
        const Placed& pl = m_placed.at(index);
        const CalendarPlacedEvent& event = m_config.events.at(pl.index);
        item.name = m_config.eventView.accessibleName ? m_config.eventView.accessibleName(event) : eventName(event);
        item.rect = shownRect(pl.box);
        item.role = QAccessible::Button;
        item.pressable = bool(m_config.eventView.onTap);
        return item;
    }
    // With 10 pills and 14 rows, index 41 is cell 31, which is day 2 and row 3.
    const int cell = index - int(m_placed.size());
    const int day = cell / rows(), row = cell % rows();
    // Past the last cell of the week: the item is returned empty, as for a negative index.
    if (day > 6) return item;
    item.name = cellName(m_config.weekStart.addDays(day), m_config.startHour + row);
    item.rect = shownRect(QRectF(day * m_geometry.dayWidth, row * m_config.hourHeight, m_geometry.dayWidth, m_config.hourHeight));
    item.role = QAccessible::Cell;
    item.pressable = bool(m_config.onEmptyTap);
    return item;
}

int WeekCalendarGrid::accessibleFocusItem() const { return keyPlaced(); }

std::optional<QString> WeekCalendarGrid::keyboardPill() const {
    const int at = keyPlaced();
    if (at < 0) return std::nullopt;
    return m_config.events.at(m_placed.at(at).index).id;
}

// Indexes into m_placed in reading order: by day, then from the top, then from the left. The list
// itself follows the input order within a day, which may jump around on the screen.
QList<int> WeekCalendarGrid::pillOrder() const {
    QList<int> order;
    for (int i = 0; i < m_placed.size(); ++i) order.append(i);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const Placed& x = m_placed.at(a);
        const Placed& y = m_placed.at(b);
        if (x.day != y.day) return x.day < y.day;
        if (x.box.top() != y.box.top()) return x.box.top() < y.box.top();
        return x.box.left() < y.box.left();
    });
    return order;
}

// Looks the pill up by id each time, because a new configuration renumbers the boxes. An id that
// is gone gives -1, the same as no current pill.
int WeekCalendarGrid::keyPlaced() const {
    if (m_keyPillId.isEmpty()) return -1;
    for (int i = 0; i < m_placed.size(); ++i)
        if (m_config.events.at(m_placed.at(i).index).id == m_keyPillId) return i;
    return -1;
}

void WeekCalendarGrid::moveKeyPill(int to) {
    if (to < 0 || to >= m_placed.size()) return;
    const QString id = m_config.events.at(m_placed.at(to).index).id;
    // A step against either end lands here, without a scroll or an accessibility notice.
    if (id == m_keyPillId) return;
    m_keyPillId = id;
    // The keyboard's move brings the pill into view (a mere focus does not scroll).
    if (focus_ring::visible(this)) showKeyPill();
    update();
    kit_accessible::focusItemChanged(this);
}

void WeekCalendarGrid::showKeyPill() {
    const int at = keyPlaced();
    if (at < 0) return;
    const QRectF box = m_placed.at(at).box;
    const Geometry& g = m_geometry;
    if (g.pinned) {
        // The grid scrolls itself: the pill comes into its body.
        const double viewport = *g.viewport;
        // Scrolls the least that shows the pill, with 8 pixels to spare. In a viewport of 400 at
        // offset 0, a pill that ends at 650 moves the offset to 258; one already inside leaves it
        // alone.
        if (box.top() < m_vOffset) setVerticalOffset(box.top() - 8);
        else if (box.bottom() > m_vOffset + viewport) setVerticalOffset(box.bottom() - viewport + 8);
        return;
    }
    // The page scrolls: the pill comes into the page's view.
    const QRect shown = shownRect(box);
    // Climbs to the nearest scroll area that holds the grid and leaves any outer ones as they are.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget() && area->widget()->isAncestorOf(this)) {
            const QPoint centre = mapTo(area->widget(), shown.center());
            // ensureVisible takes a point and margins around it: the centre with half the size and
            // 8 more asks for the whole pill.
            area->ensureVisible(centre.x(), centre.y(), shown.width() / 2 + px(8), shown.height() / 2 + px(8));
            return;
        }
}

void WeekCalendarGrid::focusInEvent(QFocusEvent* e) {
    focus_ring::noteFocus(this, e);
    // Brought by the keyboard: the first pill is current, in view.
    if (focus_ring::visible(this)) {
        // A pill that is still current from before is kept, so returning by keyboard resumes where
        // the user left off.
        if (keyPlaced() < 0)
            if (const QList<int> order = pillOrder(); !order.isEmpty()) moveKeyPill(order.first());
        // Needed besides moveKeyPill, which does nothing for a pill that was current already and
        // might have been scrolled away since.
        showKeyPill();
    }
    kit_accessible::focusItemChanged(this);
    QWidget::focusInEvent(e);
}

void WeekCalendarGrid::focusOutEvent(QFocusEvent* e) {
    focus_ring::noteFocus(this, e);
    QWidget::focusOutEvent(e);
}

// The counterpart of accessibleItem for a press. A free cell reports the start of its hour, so row
// 3 of a grid from 8 gives minute 660, whereas a pointer tap reports the minute under the pointer.
void WeekCalendarGrid::pressAccessibleItem(int index) {
    if (index < 0) return;
    if (index < m_placed.size()) {
        if (m_config.eventView.onTap) m_config.eventView.onTap(m_config.events.at(m_placed.at(index).index));
        return;
    }
    const int cell = index - int(m_placed.size());
    const int day = cell / rows(), row = cell % rows();
    if (day > 6 || !m_config.onEmptyTap) return;
    m_config.onEmptyTap(m_config.weekStart.addDays(day), (m_config.startHour + row) * 60);
}

std::optional<QString> WeekCalendarGrid::draggingId() const {
    if (!m_edit) return std::nullopt;
    // Valid for as long as the edit lives, because setConfig ends the edit before it replaces the
    // events.
    return m_config.events.at(m_edit->event).id;
}

// Both corners are body points, so the band keeps hold of the grid while it scrolls. A drag
// upwards or to the left is turned into a proper rectangle here.
std::optional<QRectF> WeekCalendarGrid::band() const {
    if (!m_bandStart || !m_bandEnd) return std::nullopt;
    return QRectF(*m_bandStart, *m_bandEnd).normalized();
}

// What is tinted now: the chosen cells, those under the band being drawn and the one under an
// external drag. The last two are a preview and are not written into the configuration.
QSet<QString> WeekCalendarGrid::shownCells() const {
    QSet<QString> cells = m_config.selectedCells;
    if (m_config.onCellsSelected)
        if (const auto b = band()) cells.unite(cellsIn(*b));
    if (m_dropKey) cells.insert(*m_dropKey);
    return cells;
}

QPointF WeekCalendarGrid::toLogical(const QPointF& widgetPoint) const { return widgetPoint / scale(); }

QPointF WeekCalendarGrid::toBody(const QPointF& logical) const {
    return QPointF(logical.x() - kAxisWidth + m_hOffset, logical.y() - m_geometry.headerHeight + m_vOffset);
}

// The right and lower edges do not count. Header and axis are outside, so a press there starts
// neither a tap nor an edit.
bool WeekCalendarGrid::inBody(const QPointF& logical) const {
    const Geometry& g = m_geometry;
    const double bodyHeight = g.pinned ? *g.viewport : g.contentHeight;
    return logical.x() >= kAxisWidth && logical.x() < kAxisWidth + std::min(g.bodyWidth, g.gridWidth) &&
           logical.y() >= g.headerHeight && logical.y() < g.headerHeight + bodyHeight;
}

// Searched from the end because later pills are painted over earlier ones; the topmost has to win.
int WeekCalendarGrid::placedAt(const QPointF& body) const {
    for (int i = int(m_placed.size()) - 1; i >= 0; --i)
        if (m_placed.at(i).box.contains(body)) return i;
    return -1;
}

// The day and the nearest minute, not snapped. With rows 60 high and a grid from 8, y 90 is minute
// 570, or 09:30. The lower edge still counts, and there a grid up to 24 would reach 1440, so the
// result is held at 1439, within the day.
std::optional<std::pair<QDate, int>> WeekCalendarGrid::slotAt(const QPointF& body) const {
    const int day = int(std::floor(body.x() / m_geometry.dayWidth));
    if (day < 0 || day > 6 || body.y() < 0 || body.y() > rows() * m_config.hourHeight) return std::nullopt;
    const int minute = std::clamp(int(std::lround(m_config.startHour * 60 + body.y() / minuteHeight())), 0, 1439);
    return std::make_pair(m_config.weekStart.addDays(day), minute);
}

QSet<QString> WeekCalendarGrid::cellsIn(const QRectF& rect) const {
    const double d = m_geometry.dayWidth;
    const double hh = m_config.hourHeight;
    const int rowCount = rows();
    const double left = std::clamp(rect.left(), 0.0, 7 * d);
    const double right = std::clamp(rect.right(), 0.0, 7 * d);
    const double top = std::clamp(rect.top(), 0.0, rowCount * hh);
    const double bottom = std::clamp(rect.bottom(), 0.0, rowCount * hh);
    QSet<QString> out;
    if (left > right || top > bottom) return out;
    const int firstDay = std::clamp(int(std::floor(left / d)), 0, 6);
    // The hundredth keeps a band that ends exactly on a border out of the next cell: with days 100
    // wide, a right edge of 200 gives day 1, not day 2.
    const int lastDay = std::clamp(int(std::floor((right - 0.01) / d)), 0, 6);
    const int firstRow = std::clamp(int(std::floor(top / hh)), 0, rowCount - 1);
    const int lastRow = std::clamp(int(std::floor((bottom - 0.01) / hh)), 0, rowCount - 1);
    for (int day = firstDay; day <= lastDay; ++day)
        for (int row = firstRow; row <= lastRow; ++row)
            out.insert(cellKey(m_config.weekStart.addDays(day), m_config.startHour + row));
    return out;
}

// The reverse of cellKey. Malformed keys, other weeks and hours outside the rows give none, so a
// selection may hold cells that this week cannot show.
std::optional<QRectF> WeekCalendarGrid::rectForKey(const QString& key) const {
    const QStringList parts = key.split(QLatin1Char('|'));
    if (parts.size() != 2) return std::nullopt;
    const QDate date = QDate::fromString(parts.at(0), Qt::ISODate);
    bool ok = false;
    const int hour = parts.at(1).toInt(&ok);
    if (!date.isValid() || !ok) return std::nullopt;
    const qint64 offset = m_config.weekStart.daysTo(date);
    const int row = hour - m_config.startHour;
    if (offset < 0 || offset > 6 || row < 0 || row >= rows()) return std::nullopt;
    return QRectF(offset * m_geometry.dayWidth, row * m_config.hourHeight, m_geometry.dayWidth, m_config.hourHeight);
}

// Finds the event by day and time first and by column second, so a point in the margin beside a
// pill can still belong to it. placedAt is stricter and wants the box itself.
std::optional<CalendarPlacedEvent> WeekCalendarGrid::eventAt(const QPointF& body) const {
    const double d = m_geometry.dayWidth;
    const int day = int(std::floor(body.x() / d));
    if (day < 0 || day > 6) return std::nullopt;
    const double minute = m_config.startHour * 60 + body.y() / m_config.hourHeight * 60;
    const QDate date = m_config.weekStart.addDays(day);
    QList<CalendarPlacedEvent> dayEvents, candidates;
    for (const CalendarPlacedEvent& e : m_config.events) {
        if (e.date != date) continue;
        dayEvents.append(e);
        // At least 15 minutes, to match the smallest box relayout draws.
        if (e.startMinute <= minute && minute < std::max(e.endMinute, e.startMinute + 15)) candidates.append(e);
    }
    if (candidates.isEmpty()) return std::nullopt;
    // With one candidate the horizontal position inside the day does not matter. Without the
    // overlap layout the first in input order is taken.
    if (candidates.size() == 1 || !m_config.overlapLayout) return candidates.first();
    if (m_config.stackSharedSlots) {
        // Stacked or side by side: the box that holds the point.
        for (const Placed& pl : m_placed)
            if (pl.box.contains(body)) return m_config.events.at(pl.index);
    }
    const QHash<QString, OverlapColumn> columns = layoutOverlapColumns(dayEvents);
    // Measured from the inner edge of the day. For a day 128 wide with two columns of 60, a point
    // 70 into the day is at 66 and so in column 1.
    const double x = body.x() - day * d - 4;
    for (const CalendarPlacedEvent& e : candidates) {
        const OverlapColumn c = columns.value(e.id);
        const double w = (d - 8) / std::max(1, c.cols);
        if (c.col * w <= x && x < (c.col + 1) * w) return e;
    }
    // The point is in a margin or a free column: an event does run at this time, so the first one
    // answers.
    return candidates.first();
}

// --- painting ------------------------------------------------------------------------

void WeekCalendarGrid::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double s = scale();
    p.scale(s, s);
    const Geometry& g = m_geometry;
    // One widget pixel more at each side covers antialiased edges that reach into the exposed
    // area.
    m_exposed = QRectF(e->rect()).adjusted(-1, -1, 1, 1);
    m_exposed = QRectF(m_exposed.topLeft() / s, m_exposed.size() / s);
    // What this paint draws waits no more; what it leaves is asked for in the next turn.
    m_waiting -= e->region();
    // The labels first: their new lines count in the paint's share, so a
    // first paint that meets them leaves more pills for the next turn. Each
    // part is drawn only where the paint reaches it.
    m_linesAtPaintStart = calendar_paint::linesLaidOut();
    const double bodyHeight = g.pinned ? *g.viewport : g.contentHeight;
    if (m_exposed.intersects(QRectF(kAxisWidth, 0, g.bodyWidth, g.headerHeight))) paintHeader(p, g);
    if (m_exposed.intersects(QRectF(0, g.headerHeight, kAxisWidth, bodyHeight))) paintAxis(p, g);
    paintBody(p, g);
    // The line under the header, over the body's top edge.
    p.fillRect(QRectF(0, g.headerHeight - 1, g.availableWidth, 1), ClientColors::border());
    if (!m_waiting.isEmpty() && !m_waitingQueued) {
        m_waitingQueued = true;
        // Queued so that the next request comes after this paint has finished, which lets waiting
        // input in between. The flag keeps one such call pending at a time, and with this widget
        // as its context the call is dropped if the widget dies first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_waitingQueued = false;
                if (!m_waiting.isEmpty()) update(m_waiting);
            },
            Qt::QueuedConnection);
    }
    // The keyboard's pill, with the ring while the keyboard brought the focus.
    if (const int at = keyPlaced(); at >= 0 && focus_ring::visible(this)) {
        // Painted after the body and without its clip, so the ring can stand outside the pill.
        // shownRect is already in widget pixels, hence the reset transform.
        const QRect shown = shownRect(m_placed.at(at).box);
        if (!shown.isEmpty()) {
            p.resetTransform();
            focus_ring::paint(p, QRectF(shown).adjusted(-pxF(2), -pxF(2), pxF(2), pxF(2)), pxF(8));
        }
    }
}

void WeekCalendarGrid::paintHeader(QPainter& p, const Geometry& g) {
    const double h = g.headerHeight;
    const double ls = m_config.labelScale;
    p.save();
    p.setClipRect(QRectF(kAxisWidth, 0, g.bodyWidth, h));
    // Follows the sideways scroll but not the vertical one, which keeps the weekday above its
    // column while the hours move.
    p.translate(kAxisWidth - m_hOffset, 0);
    const QFont labelFont = calendar_paint::font(10 * ls, 800, 1.4);
    const QFont numberFont = calendar_paint::font(14 * ls, 700);
    const double circle = 28 * ls;
    const double labelHeight = 10 * ls * 1.3;
    const double stack = labelHeight + 4 + circle;
    // At label scale 1 the header is 56 high and the stack 13 + 4 + 28 = 45; after the 6 kept free
    // at the bottom, the top lies at 2.5.
    const double top = std::max(0.0, (h - 6 - stack) / 2);
    for (int day = 0; day < 7; ++day) {
        const QDate date = m_config.weekStart.addDays(day);
        const bool today = date == m_today;
        const double x = day * g.dayWidth;
        p.setFont(labelFont);
        p.setPen(ClientColors::textTertiary());
        calendar_paint::drawLine(p, QRectF(x, top, g.dayWidth, labelHeight), agendaGridWeekdayCaps().at(day), labelFont,
                                 ClientColors::textTertiary(), Qt::AlignHCenter | Qt::AlignVCenter);
        const QRectF c(x + (g.dayWidth - circle) / 2, top + labelHeight + 4, circle, circle);
        if (today) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::primary());
            p.drawEllipse(c);
        }
        if (date.isValid())
            calendar_paint::drawLine(p, c.adjusted(-8, 0, 8, 0), QString::number(date.day()), numberFont,
                                     today ? QColor(Qt::white) : ClientColors::textPrimary(), Qt::AlignCenter);
    }
    p.restore();
}

void WeekCalendarGrid::paintAxis(QPainter& p, const Geometry& g) {
    const double bodyHeight = g.pinned ? *g.viewport : g.contentHeight;
    p.save();
    p.setClipRect(QRectF(0, g.headerHeight, kAxisWidth, bodyHeight));
    // The mirror image of the header: the hours follow the vertical scroll and stay put sideways.
    p.translate(0, g.headerHeight - m_vOffset);
    const QFont axisFont = calendar_paint::font(10 * m_config.labelScale, 600);
    for (int r = 0; r < rows(); ++r) {
        const int hour = m_config.startHour + r;
        const QRectF cell(0, r * m_config.hourHeight + 2, kAxisWidth - 8, m_config.hourHeight - 2);
        calendar_paint::drawLine(p, cell, QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')), axisFont,
                                 ClientColors::textTertiary(), Qt::AlignRight | Qt::AlignTop);
    }
    p.restore();
}

// Paints from back to front: today's tint, hour bands, borders, hour lines, pills, selected cells,
// the band and the ghost. The order carries meaning, since the later layers are translucent and
// must lie over the pills.
void WeekCalendarGrid::paintBody(QPainter& p, const Geometry& g) {
    const double bodyHeight = g.pinned ? *g.viewport : g.contentHeight;
    const QRectF viewportRect(kAxisWidth, g.headerHeight, g.bodyWidth, bodyHeight);
    p.save();
    p.setClipRect(viewportRect);
    p.translate(kAxisWidth - m_hOffset, g.headerHeight - m_vOffset);
    // What is in view of the body and was exposed, in body coordinates.
    const QRectF visible = QRectF(m_hOffset, m_vOffset, g.bodyWidth, bodyHeight)
                               .intersected(m_exposed.translated(-kAxisWidth + m_hOffset, -g.headerHeight + m_vOffset));
    const double hh = m_config.hourHeight;
    const int rowCount = rows();
    const double c = g.contentHeight;

    // Columns: today's tint, alternate hour bands, the left border, hour lines.
    const QColor hourBand = ClientColors::fg(0.025);
    const QColor line = ClientColors::border();
    const QColor edge = AppBorder::color();
    const double edgeWidth = std::max(0.5, AppBorder::width());
    // Only what is in view (on whole pixels where the view is): the bands
    // across all seven days at once.
    const QRectF drawn = QRectF(0, 0, g.gridWidth, c).intersected(visible);
    for (int day = 0; day < 7; ++day) {
        if (m_config.weekStart.addDays(day) != m_today) continue;
        const QRectF column = QRectF(day * g.dayWidth, 0, g.dayWidth, c).intersected(drawn);
        if (!column.isEmpty()) calendar_paint::fillTall(p, column, colors::withAlpha(AppColors::primary(), 0.04));
    }
    // The odd rows get the band, so the first row stays plain.
    for (int r = 1; r < rowCount; r += 2) {
        if (r * hh >= visible.bottom() || (r + 1) * hh <= visible.top()) continue;
        const QRectF band = QRectF(0, r * hh, g.gridWidth, hh).intersected(drawn);
        if (!band.isEmpty()) calendar_paint::fillTall(p, band, hourBand);
    }
    for (int day = 0; day < 7; ++day) {
        const QRectF border = QRectF(day * g.dayWidth, 0, edgeWidth, c).intersected(drawn);
        if (!border.isEmpty()) calendar_paint::fillTall(p, border, edge);
    }
    // Centred on the border between two rows; the last line closes the grid at its lower edge.
    for (int r = 1; r <= rowCount; ++r) p.fillRect(QRectF(0, r * hh - 0.5, g.gridWidth, 1), line);

    // Pills, in input order (later ones over earlier ones), by day. Once this
    // paint laid out its share of new text lines or drew its share of new
    // pill images, the pills left wait.
    const std::optional<QString> dragging = draggingId();
    // The pills left are kept as one rectangle around them: a region of
    // hundreds of boxes costs more to build and to clip to than the pills.
    // A day column is begun with pills never drawn only while the paint has
    // drawn fewer than its share of them: a crowded new week whose texts are
    // all known comes over a few turns too, a column at a time, and the pills
    // left never share a column with pills this paint drew but for the column
    // it stopped in. Pills drawn before (a repaint, a reload of the week) are
    // all drawn at once.
    const int linesAtStart = m_linesAtPaintStart;
    // Counted from here, whereas the text lines are counted from the start of the whole paint and
    // so include the header and the axis.
    const int shapesAtStart = calendar_paint::shapesDrawn();
    QRect waiting;
    int newDrawn = 0;
    int column = -1;
    bool full = false;
    for (const Placed& pl : m_placed) {
        if (!pl.box.intersects(visible)) continue;
        if (pl.day != column) {
            column = pl.day;
            // Tested just when a column begins: once begun, a column goes on past this share and
            // stops early only at the line or shape share.
            if (newDrawn >= kPillsPerPaint) full = true;
        }
        const CalendarPlacedEvent& e = m_config.events.at(pl.index);
        const bool known = m_drawnIds.contains(e.id);
        // The line and shape shares hold back known pills as well; the column share spares them.
        if ((full && !known) || calendar_paint::linesLaidOut() - linesAtStart >= kNewLinesPerPaint ||
            calendar_paint::shapesDrawn() - shapesAtStart >= kNewShapesPerPaint) {
            // Kept in widget pixels, as update() expects them.
            waiting |= shownRect(pl.box);
            continue;
        }
        if (!known) {
            ++newDrawn;
            m_drawnIds.insert(e.id);
        }
        p.save();
        // Intersected with the body's clip, not put in its place; otherwise a pill scrolled
        // halfway out would paint over the header or the axis.
        p.setClipRect(pl.box, Qt::IntersectClip);
        // The event being moved or resized stays in place, faded, while the ghost shows where it
        // would go.
        if (dragging && *dragging == e.id) p.setOpacity(0.35);
        if (m_config.eventView.paint) m_config.eventView.paint(p, pl.box, e);
        p.restore();
        if (m_config.highlightedIds.contains(e.id)) {
            p.save();
            p.setPen(QPen(ClientColors::inkA(0.95), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(pl.box.adjusted(1, 1, -1, -1), 6, 6);
            p.restore();
        }
    }

    // paintEvent took its own region out of m_waiting before this, so what is added here remains
    // for the next turn.
    if (!waiting.isEmpty()) m_waiting += waiting;

    // The selection layer's cells and band.
    const QColor accent = AppColors::primary();
    for (const QString& key : shownCells()) {
        const auto r = rectForKey(key);
        if (!r) continue;
        p.fillRect(*r, colors::withAlpha(accent, 0.14));
        p.setPen(QPen(colors::withAlpha(accent, 0.55), 0.5));
        p.setBrush(Qt::NoBrush);
        // Moved in by half of the pen's width, so the outline stays inside its own cell.
        p.drawRect(r->adjusted(0.25, 0.25, -0.25, -0.25));
    }
    if (m_config.onCellsSelected) {
        if (const auto b = band()) {
            p.fillRect(*b, colors::withAlpha(accent, 0.08));
            p.setPen(QPen(colors::withAlpha(accent, 0.8), 0.5));
            p.drawRect(*b);
        }
    }

    // The edit layer's ghost.
    if (m_ghost) {
        p.setPen(QPen(m_ghost->color, 1.5));
        p.setBrush(colors::withAlpha(m_ghost->color, 0.30));
        p.drawRoundedRect(m_ghost->rect, 6, 6);
        p.setFont(calendar_paint::font(11, 800));
        p.setPen(ClientColors::isLight() ? ClientColors::textPrimary() : QColor(Qt::white));
        const QRectF textBox = m_ghost->rect.adjusted(6, 3, -6, 0);
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignTop,
                   p.fontMetrics().elidedText(m_ghost->label, Qt::ElideRight, int(textBox.width())));
    }
    p.restore();
}

void WeekCalendarGrid::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The day width and, in a grid that fills its parent, the viewport depend on the size, so
    // boxes and bars are computed anew.
    relayout();
}

// --- input -------------------------------------------------------------------------------

void WeekCalendarGrid::updateCursor(const QPointF& logical) {
    // During an edit the shape shows what is being done, whatever lies under the pointer at the
    // moment.
    if (m_edit) {
        setCursor(m_edit->resizing ? Qt::SizeVerCursor : Qt::ClosedHandCursor);
        return;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (inBody(logical)) {
        const QPointF body = toBody(logical);
        const int at = placedAt(body);
        if (at >= 0) {
            const QRectF& box = m_placed.at(at).box;
            // The strip is tested before the move, in agreement with mousePressEvent, so the
            // cursor announces what a press there will do.
            if (canResize() && body.y() >= box.bottom() - kResizeStrip) shape = Qt::SizeVerCursor;
            else if (canMove()) shape = Qt::OpenHandCursor;
            else if (m_config.eventView.onTap) shape = Qt::PointingHandCursor;
        } else if (m_config.onEmptyTap) {
            shape = Qt::PointingHandCursor;
        }
    }
    setCursor(shape);
}

// Decides what a press may become. The right button starts a band, which may still turn out to be
// a click; the left one is remembered as a possible tap and, on an editable pill, arms the long
// press. The decision falls in the move and release handlers.
void WeekCalendarGrid::mousePressEvent(QMouseEvent* e) {
    m_modifiers = e->modifiers();
    if (focus_ring::visible(this)) {
        focus_ring::noteKeyboard(this, false);
        update();
    }
    const QPointF logical = toLogical(e->position());
    // A mouse event made from a touch is marked as synthesized; it gets the wider drag slop and
    // cannot start a band.
    const bool mouse = e->source() == Qt::MouseEventNotSynthesized;
    if (e->button() == Qt::RightButton) {
        if ((m_config.onCellsSelected || m_config.onContextMenu) && mouse && !m_bandStart && inBody(logical)) {
            m_bandStart = m_bandEnd = toBody(logical);
            // The click test uses screen positions, which stay the same when the grid scrolls
            // under the pointer.
            m_bandDown = m_bandGlobal = e->globalPosition().toPoint();
            delete m_autoScroll;
            m_autoScroll = core::Clock::instance().createTimer(this);
            connect(m_autoScroll, &core::ClockTimer::timeout, this, [this] { autoScrollTick(); });
            m_autoScroll->start(kAutoScrollMs);
            update();
            e->accept();
            return;
        }
        e->ignore();
        return;
    }
    if (e->button() != Qt::LeftButton || !inBody(logical)) {
        e->ignore();
        return;
    }
    Press press;
    press.button = Qt::LeftButton;
    press.local = logical;
    press.global = e->globalPosition().toPoint();
    press.synthesized = !mouse;
    const QPointF body = toBody(logical);
    press.placed = placedAt(body);
    // Stored with the press, so the choice between resize and move depends on where the pill was
    // grabbed and not on where the pointer is when the edit begins.
    if (press.placed >= 0)
        press.resizeStrip = canResize() && body.y() >= m_placed.at(press.placed).box.bottom() - kResizeStrip;
    m_press = press;
    const bool editable = press.placed >= 0 && (canMove() || press.resizeStrip);
    // A pill is lifted either by holding it for 300 ms or by dragging it past the slop, whichever
    // comes first.
    if (editable) {
        delete m_longPress;
        m_longPress = core::Clock::instance().createTimer(this);
        m_longPress->setSingleShot(true);
        connect(m_longPress, &core::ClockTimer::timeout, this, [this] {
            // By now a drag may have begun the edit already, or the press may have been dropped.
            if (m_press && !m_edit && m_press->placed >= 0) beginEdit(m_press->placed, m_press->local, m_press->resizeStrip);
        });
        m_longPress->start(kGridLongPressMs);
    }
    e->accept();
}

void WeekCalendarGrid::mouseMoveEvent(QMouseEvent* e) {
    const Qt::KeyboardModifiers before = m_modifiers;
    m_modifiers = e->modifiers();
    const QPointF logical = toLogical(e->position());
    if (m_bandStart) {
        m_bandGlobal = e->globalPosition().toPoint();
        m_bandEnd = toBody(logical);
        update();
    }
    // An edit under way takes the move for itself: no hover report and no tap bookkeeping.
    if (m_edit) {
        moveEdit(logical);
        updateCursor(logical);
        return;
    }
    if (m_press && (e->buttons() & Qt::LeftButton)) {
        const double distance = QLineF(m_press->local, logical).length();
        // A mouse lifts a pill just past 1 logical pixel, a touch past 18. A touch that travelled
        // 10 is therefore neither a drag yet nor a tap any more.
        const double slop = m_press->synthesized ? kTouchDragSlop : kMouseDragSlop;
        const bool editable = m_press->placed >= 0 && (canMove() || m_press->resizeStrip);
        if (editable && distance > slop) {
            if (m_longPress) m_longPress->stop();
            // Begun at the point of the press, so the grab offset matches the spot taken hold of;
            // moveEdit then brings the ghost up to the pointer.
            beginEdit(m_press->placed, m_press->local, m_press->resizeStrip);
            moveEdit(logical);
            updateCursor(logical);
            return;
        }
        // Stays set, so a pointer that wanders off and returns to its start does not count as a
        // tap.
        if (distance >= kClickSlop) m_press->moved = true;
    }
    if (m_config.onHover && e->buttons() == Qt::NoButton && e->source() == Qt::MouseEventNotSynthesized) {
        const auto slot = inBody(logical) ? slotAt(toBody(logical)) : std::nullopt;
        m_hovering = true;
        // Over the header, the axis or outside the week the pair is empty, which tells the
        // listener that no slot is hovered.
        if (slot) m_config.onHover(slot->first, slot->second);
        else m_config.onHover(std::nullopt, std::nullopt);
    }
    if (before != m_modifiers && m_edit) publishGhost();
    if (e->buttons() == Qt::NoButton) updateCursor(logical);
}

void WeekCalendarGrid::mouseReleaseEvent(QMouseEvent* e) {
    m_modifiers = e->modifiers();
    const QPointF logical = toLogical(e->position());
    if (e->button() == Qt::RightButton && m_bandStart) {
        // Read before resetMarquee clears both corners.
        const std::optional<QRectF> rect = band();
        const bool click = !m_bandDown || QLineF(QPointF(*m_bandDown), e->globalPosition()).length() / scale() < kClickSlop;
        const QPointF release = toBody(logical);
        // The band is gone before any callback runs, so a handler that opens a menu or sets a new
        // configuration finds no selection still under way.
        resetMarquee();
        // For a click the menu takes precedence. Without a menu handler the same click selects the
        // single cell under it.
        if (click && m_config.onContextMenu) {
            if (const auto slot = slotAt(release))
                m_config.onContextMenu(slot->first, slot->second, eventAt(release), e->globalPosition().toPoint());
            return;
        }
        if (!m_config.onCellsSelected) return;
        QSet<QString> cells;
        if (click) {
            const int day = int(std::floor(release.x() / m_geometry.dayWidth));
            const int row = int(std::floor(release.y() / m_config.hourHeight));
            if (day >= 0 && day <= 6 && row >= 0 && row < rows())
                cells.insert(cellKey(m_config.weekStart.addDays(day), m_config.startHour + row));
        } else if (rect) {
            cells = cellsIn(*rect);
        }
        if (cells.isEmpty()) return;
        // A click adds to the selection; a band adds with Ctrl or Meta held and otherwise asks to
        // replace it.
        const bool additive = click || (m_modifiers & (Qt::ControlModifier | Qt::MetaModifier));
        m_config.onCellsSelected(cells, additive);
        return;
    }
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    if (m_longPress) m_longPress->stop();
    if (m_edit) {
        m_press.reset();
        finishEdit();
        updateCursor(logical);
        return;
    }
    // Copied, as the member is cleared before any handler runs.
    const std::optional<Press> press = m_press;
    m_press.reset();
    if (!press || press->moved || QLineF(press->local, logical).length() >= kClickSlop) return;
    if (press->placed >= 0) {
        if (m_config.eventView.onTap) {
            // A copy, because the handler may set a new configuration and so replace the list that
            // a reference would point into.
            const CalendarPlacedEvent tapped = m_config.events.at(m_placed.at(press->placed).index);
            m_config.eventView.onTap(tapped);
        }
        return;
    }
    if (m_config.onEmptyTap) {
        // The point of the press counts, not that of the release, which may lie up to 4 pixels
        // away.
        const QPointF body = toBody(press->local);
        const int day = int(std::floor(body.x() / m_geometry.dayWidth));
        if (day < 0 || day > 6 || body.y() < 0 || body.y() >= rows() * m_config.hourHeight) return;
        const int minute = std::clamp(int(std::lround(m_config.startHour * 60 + body.y() / minuteHeight())), 0, 1439);
        m_config.onEmptyTap(m_config.weekStart.addDays(day), minute);
    }
}

void WeekCalendarGrid::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    // Reported once, and just when a hover had been reported before.
    if (m_config.onHover && m_hovering) {
        m_hovering = false;
        m_config.onHover(std::nullopt, std::nullopt);
    }
}

void WeekCalendarGrid::wheelEvent(QWheelEvent* e) {
    const Geometry& g = m_geometry;
    const double s = scale();
    // Exact pixels where the device gives them; otherwise a wheel notch of 120 units makes 48
    // widget pixels. At scale 1.5 that is 32 logical ones.
    QPointF delta = e->pixelDelta().isNull() ? QPointF(e->angleDelta()) / 120.0 * 48.0 : QPointF(e->pixelDelta());
    delta /= s;
    // Shift swaps the axes, so an ordinary wheel can scroll sideways.
    if (e->modifiers() & Qt::ShiftModifier) delta = QPointF(delta.y(), delta.x());
    const double v = m_vOffset, h = m_hOffset;
    if (g.pinned && delta.y() != 0) setVerticalOffset(m_vOffset - delta.y());
    if (g.scrollsSideways && delta.x() != 0) setHorizontalOffset(m_hOffset - delta.x());
    // At the end of the way, or with nothing to scroll, the event is passed on so that the page
    // around the grid can scroll.
    if (v == m_vOffset && h == m_hOffset) e->ignore();
    else e->accept();
}

void WeekCalendarGrid::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && (m_edit || m_bandStart)) {
        cancelEdit();
        resetMarquee();
        e->accept();
        return;
    }
    if (!m_edit && !m_bandStart && !m_placed.isEmpty()) {
        const QList<int> order = pillOrder();
        // An index into the reading order. With no current pill keyPlaced gives -1, which the
        // order does not contain, so this is -1 as well.
        const int current = int(order.indexOf(keyPlaced()));
        // A negative value means the key does not move. With no pill current, an arrow key goes to
        // the first one.
        int next = -2;
        switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: next = current < 0 ? 0 : std::max(0, current - 1); break;
        case Qt::Key_Right:
        case Qt::Key_Down: next = current < 0 ? 0 : std::min(int(order.size()) - 1, current + 1); break;
        case Qt::Key_Home: next = 0; break;
        case Qt::Key_End: next = int(order.size()) - 1; break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // A held key does not open the event again and again. With no current pill the key
            // goes on to the base class.
            if (!e->isAutoRepeat() && current >= 0 && m_config.eventView.onTap) {
                e->accept();
                m_config.eventView.onTap(m_config.events.at(m_placed.at(order.at(current)).index));
                return;
            }
            break;
        default: break;
        }
        if (next >= 0) {
            e->accept();
            // The ring is switched on before the move, since moveKeyPill scrolls to the pill only
            // while the ring is visible.
            if (!focus_ring::visible(this)) {
                focus_ring::noteKeyboard(this, true);
                update();
            }
            moveKeyPill(order.at(next));
            return;
        }
    }
    m_modifiers = e->modifiers();
    // Pressing or letting go of a copy key changes the ghost's label at once, without waiting for
    // the pointer to move.
    if (m_edit) publishGhost();
    QWidget::keyPressEvent(e);
}

void WeekCalendarGrid::keyReleaseEvent(QKeyEvent* e) {
    m_modifiers = e->modifiers();
    if (m_edit) publishGhost();
    QWidget::keyReleaseEvent(e);
}

bool WeekCalendarGrid::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(e);
            const QPointF logical = toLogical(help->pos());
            // A tip belongs to a pill's box; free space, header and axis hide whatever tip is
            // still shown.
            const int at = inBody(logical) ? placedAt(toBody(logical)) : -1;
            const QString tip = at >= 0 && m_config.eventView.toolTip
                                    ? m_config.eventView.toolTip(m_config.events.at(m_placed.at(at).index))
                                    : QString();
            if (tip.isEmpty()) QToolTip::hideText();
            else ui::showPlainToolTip(help->globalPos(), tip, this);
            return true;
        }
        case QEvent::UngrabMouse:
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            // The pointer went elsewhere: nothing is reported.
            cancelEdit();
            resetMarquee();
            m_press.reset();
            break;
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
            update();
            break;
        default:
            if (e->type() == UiScaleChangeEvent::eventType()) {
                // The logical width is the widget's width divided by the scale, so the geometry
                // changes even when the widget keeps its size.
                relayout();
                updateGeometry();
            }
            break;
    }
    return QWidget::event(e);
}

// --- the edit layer ---------------------------------------------------------------------

int WeekCalendarGrid::snapTo(double minutes) const {
    const int snap = m_config.snapMinutes;
    // To the nearest multiple counted from midnight, not from the first row: with 15, minute 547
    // gives 540 and 553 gives 555.
    return int(std::round(minutes / snap)) * snap;
}

bool WeekCalendarGrid::copyHeld() const {
    // The result is false without a copy handler, which finishEdit relies on when it calls onCopy
    // without a test.
    return m_config.onCopy && (m_modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier));
}

// Starts a move or a resize from the event's own times, with no change yet. The point must be
// where the pill was pressed; the caller follows up with moveEdit if the pointer has gone further.
void WeekCalendarGrid::beginEdit(int placed, const QPointF& logical, bool resizing) {
    if (placed < 0 || placed >= m_placed.size()) return;
    const CalendarPlacedEvent& e = m_config.events.at(m_placed.at(placed).index);
    const QPointF body = toBody(logical);
    Edit edit;
    edit.event = m_placed.at(placed).index;
    edit.resizing = resizing && canResize();
    edit.dayIndex = int(std::clamp<qint64>(m_config.weekStart.daysTo(e.date), 0, 6));
    edit.start = e.startMinute;
    edit.end = e.endMinute;
    // How far below the event's start it was grabbed, so it does not jump to the pointer. With
    // rows 60 high and a grid from 8, an event at 09:00 taken at y 75 has offset 15; at y 140 it
    // would start at minute 605, which snaps to 600 with steps of 15.
    edit.grabOffset = body.y() - (e.startMinute - m_config.startHour * 60) * minuteHeight();
    m_edit = edit;
    publishGhost();
}

void WeekCalendarGrid::moveEdit(const QPointF& logical) {
    if (!m_edit) return;
    const QPointF body = toBody(logical);
    const int first = m_config.startHour * 60;
    const int last = m_config.endHour * 60;
    const int snap = m_config.snapMinutes;
    Edit& ed = *m_edit;
    if (ed.resizing) {
        const int end = snapTo(first + body.y() / minuteHeight());
        // At least one step long. The upper bound is raised to match when the event starts close
        // to the grid's end: from 1190 with step 15 and end 1200, both bounds are 1205, as a clamp
        // with crossed bounds is undefined.
        ed.end = std::clamp(end, ed.start + snap, std::max(ed.start + snap, last));
    } else {
        const int length = ed.end - ed.start;
        ed.dayIndex = std::clamp(int(std::floor(body.x() / m_geometry.dayWidth)), 0, 6);
        const int start = snapTo(first + (body.y() - ed.grabOffset) / minuteHeight());
        // The length is kept, so the start stops where the end meets the last row: a 50-minute
        // event in a grid up to 1200 stops at 1150, on a step or not. An event longer than the
        // grid stays at its first minute.
        ed.start = std::clamp(start, first, std::max(first, last - length));
        ed.end = ed.start + length;
    }
    publishGhost();
}

void WeekCalendarGrid::publishGhost() {
    if (!m_edit) return;
    const Edit& ed = *m_edit;
    // A resize ignores the copy keys.
    const bool copy = !ed.resizing && copyHeld();
    Ghost g;
    // The ghost takes the full day column, not the event's overlap column, whose place on the new
    // day is not worked out during the drag. At least 12 high, it remains visible for very short
    // events.
    g.rect = QRectF(ed.dayIndex * m_geometry.dayWidth + 3, (ed.start - m_config.startHour * 60) * minuteHeight(),
                    m_geometry.dayWidth - 6, std::max(12.0, (ed.end - ed.start) * minuteHeight()));
    QString label = copy ? QStringLiteral("+ ") : QString();
    // The day is named for a move, where it can change; a resize stays on its day.
    if (!ed.resizing) label += agendaGridWeekdayShort().at(ed.dayIndex) + QStringLiteral(" · ");
    label += weekGridHhmm(ed.start) + QStringLiteral("–") + weekGridHhmm(ed.end);
    g.label = label;
    g.color = m_config.events.at(ed.event).color;
    const std::optional<Ghost> before = m_ghost;
    m_ghost = g;
    if (!before) {
        update();  // the edit begins: the pill it lifts is drawn anew too
        return;
    }
    // A step of the edit repaints where the ghost was and where it is (with
    // room for its label), not the whole week.
    const double s = scale();
    const QPointF shift(kAxisWidth - m_hOffset, m_geometry.headerHeight - m_vOffset);
    const QRectF moved = before->rect.united(g.rect).translated(shift).adjusted(-24, -24, 24, 24);
    update(QRectF(moved.topLeft() * s, moved.size() * s).toAlignedRect());
}

// Ends the edit and reports at most one change: a new end, a copy or a new place. The grid does
// not change its own events, so the pill stays where it was until a new configuration arrives.
void WeekCalendarGrid::finishEdit() {
    if (!m_edit) return;
    const Edit ed = *m_edit;
    const bool copy = copyHeld();
    const CalendarPlacedEvent event = m_config.events.at(ed.event);
    // The edit, the event and the copy key were read above, because this clears the state. The
    // handlers below may therefore call setConfig freely.
    cancelEdit();
    const QDate day = m_config.weekStart.addDays(ed.dayIndex);
    if (ed.resizing) {
        if (ed.end != event.endMinute && m_config.onResize) m_config.onResize(event, ed.end);
        return;
    }
    // A copy is reported even at the event's old place, where a move would be dropped as no
    // change.
    if (copy) {
        m_config.onCopy(event, day, ed.start);
        return;
    }
    // Clamped as in beginEdit, so a pill that was lifted and put back compares as unmoved.
    const int ownDay = int(std::clamp<qint64>(m_config.weekStart.daysTo(event.date), 0, 6));
    if ((ed.dayIndex != ownDay || ed.start != event.startMinute) && m_config.onMove) m_config.onMove(event, day, ed.start);
}

void WeekCalendarGrid::cancelEdit() {
    if (m_longPress) m_longPress->stop();
    // Repaints if there was something to remove; a mere press that ends here costs no paint.
    const bool had = m_edit || m_ghost;
    m_edit.reset();
    m_ghost.reset();
    if (had) update();
}

// --- the selection layer ----------------------------------------------------------------

void WeekCalendarGrid::resetMarquee() {
    // Ends the tick together with the band whose far corner it moves.
    if (m_autoScroll) m_autoScroll->stop();
    const bool had = m_bandStart.has_value();
    m_bandStart.reset();
    m_bandEnd.reset();
    m_bandGlobal.reset();
    m_bandDown.reset();
    if (had) update();
}

// Runs on a timer because a pointer held still at the edge sends no move events, yet the grid
// should go on scrolling beneath it. It works from the last screen position that the move handler
// stored.
void WeekCalendarGrid::autoScrollTick() {
    if (!m_bandStart || !m_bandGlobal || !isVisible()) return;
    QPointF logical = toLogical(mapFromGlobal(QPointF(*m_bandGlobal)));
    const Geometry& g = m_geometry;
    // A plain right click near the edge must not scroll the grid away from under its own menu.
    const bool pastSlop = m_bandDown && QLineF(QPointF(*m_bandDown), QPointF(*m_bandGlobal)).length() / scale() >= kClickSlop;
    if (g.pinned && pastSlop) {
        const double p = m_vOffset;
        const double max = g.contentHeight - *g.viewport;
        const double y = logical.y() - g.headerHeight;
        double target = p;
        // With a viewport of 400, a pointer below 360 moves the grid 16 a tick up to its end, and
        // one above 40 moves it back. Positions beyond the body count too.
        if (y > *g.viewport - kAutoScrollEdge && p < max) target = std::min(p + kAutoScrollStep, max);
        else if (y < kAutoScrollEdge && p > 0) target = std::max(p - kAutoScrollStep, 0.0);
        if (target != p) setVerticalOffset(target);
    }
    // Computed after the scroll: the same screen position is now another body point, so the band
    // grows while its start stays fixed to its hour.
    const QPointF end = toBody(logical);
    if (!m_bandEnd || *m_bandEnd != end) {
        m_bandEnd = end;
        update();
    }
}

void WeekCalendarGrid::dragEnterEvent(QDragEnterEvent* e) {
    const QPointF logical = toLogical(e->position());
    if (m_config.onDrop && inBody(logical) && slotAt(toBody(logical))) e->acceptProposedAction();
    else e->ignore();
}

void WeekCalendarGrid::dragMoveEvent(QDragMoveEvent* e) {
    const QPointF logical = toLogical(e->position());
    const auto slot = m_config.onDrop && inBody(logical) ? slotAt(toBody(logical)) : std::nullopt;
    // The highlight is the whole hour: minute 570 marks the cell of hour 9.
    const std::optional<QString> key = slot ? std::optional(cellKey(slot->first, slot->second / 60)) : std::nullopt;
    // The pointer sends many moves within one cell; a repaint is needed only when the cell
    // changes.
    if (key != m_dropKey) {
        m_dropKey = key;
        update();
    }
    if (slot) e->acceptProposedAction();
    else e->ignore();
}

void WeekCalendarGrid::dragLeaveEvent(QDragLeaveEvent* e) {
    QWidget::dragLeaveEvent(e);
    if (m_dropKey) {
        m_dropKey.reset();
        update();
    }
}

void WeekCalendarGrid::dropEvent(QDropEvent* e) {
    const QPointF logical = toLogical(e->position());
    const auto slot = inBody(logical) ? slotAt(toBody(logical)) : std::nullopt;
    // A drop is not followed by a leave event, so the highlight is removed here, for refused drops
    // as well.
    m_dropKey.reset();
    update();
    if (!slot || !m_config.onDrop || !e->mimeData()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    // The handler gets the minute under the pointer, which is finer than the hour cell that was
    // highlighted and is not snapped.
    m_config.onDrop(*e->mimeData(), slot->first, slot->second);
}
