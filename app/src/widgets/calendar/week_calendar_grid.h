#pragma once
// The shared seven-day agenda of every calendar: a column per day from the
// week's Monday, an hour row per hour of a range, an hour axis on the left
// and a header of weekday labels and day numbers. Events are pills placed by
// their start and end minute; overlapping events of a day share the column
// side by side. One painted widget: the grid draws the frame and asks the
// agenda's event view to paint each pill inside its box.
//
// The layers an agenda switches on are inputs of the one grid:
//  - a tap on free space of a day (onEmptyTap);
//  - the edit layer (onMove, onResize, onCopy): pills are dragged with the
//    primary button (after 1 px) or after a 300 ms long press, snapped to
//    snapMinutes, with a ghost showing where they land;
//  - the selection layer (onCellsSelected, selectedCells, onContextMenu,
//    onHover, onDrop): hour cells selected with a right-button band, a
//    context menu on a right click, the slot under the mouse, drops.
//
// Geometry is in logical pixels (the UI scale multiplies it): 56 per hour,
// an axis 56 wide, days max(72, (width − 56) / 7) wide, sideways scrolling
// when they do not fit. Without a viewport height the grid is as tall as its
// hours and its caller scrolls it; with one (or with infinity: the height it
// is given) the body scrolls by itself under a pinned header and axis.
//
// A paint that meets many texts it has never drawn (a crowded week's first
// paint) lays out at most kNewLinesPerPaint of them, the day labels and the
// hours included, draws at most kNewShapesPerPaint pill images it has not
// kept, and begins no new day column once it has drawn kPillsPerPaint pills
// of the week never drawn before: the pills past that point wait for the
// next turn of the event loop, in reading order, so the week comes together
// over a few frames instead of holding one. A repaint or a new description
// of the same week draws the pills drawn before at once. A paint draws the
// header and the hours only where it reaches them.
//
// A screen reader finds every pill as a button named by its title, day and
// times ("Elena Marino, mercoledì 30 dicembre, 09:00 – 10:00"; its press is
// the pill's tap) and, where a tap on free space does something, every hour
// of every day as a cell ("mercoledì 30 dicembre, 12:00"; its press is a tap
// at the top of that hour). Rows scrolled out of view are told as off screen.

#include "widgets/calendar/calendar_event.h"
#include "widgets/kit_accessible.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <limits>
#include <optional>

class QMimeData;
class QScrollBar;

namespace core {
class ClockTimer;
}

// How an agenda draws one event inside the box the grid gives it (logical
// pixels, the painter already scaled and clipped to the box), and what a tap
// on it does.
struct WeekEventView {
    std::function<void(QPainter&, const QRectF& box, const CalendarPlacedEvent&)> paint;
    std::function<void(const CalendarPlacedEvent&)> onTap;
    // A text shown when the pointer rests on the pill (none: no tooltip).
    std::function<QString(const CalendarPlacedEvent&)> toolTip;
    // What a screen reader says of the pill (none: eventName).
    std::function<QString(const CalendarPlacedEvent&)> accessibleName;
};

struct WeekGridConfig {
    QDate weekStart;  // a Monday: the header's labels are fixed Monday to Sunday
    QList<CalendarPlacedEvent> events;
    WeekEventView eventView;
    int startHour = 7;
    int endHour = 21;  // the grid ends at this hour
    double hourHeight = 56;
    // A tap on free space of a day: the day and the minute of the press (not snapped).
    std::function<void(const QDate& day, int minute)> onEmptyTap;
    double labelScale = 1;
    // None: no own scrolling. A finite height above 60: the visible body.
    // Infinity: the height the grid is given, less the header.
    std::optional<double> viewportHeight;

    QSet<QString> selectedCells;
    std::function<void(const QSet<QString>& cells, bool additive)> onCellsSelected;
    std::function<void(const QDate& day, int minute, const std::optional<CalendarPlacedEvent>& event, const QPoint& global)>
        onContextMenu;
    std::function<void(std::optional<QDate> day, std::optional<int> minute)> onHover;
    std::function<void(const QMimeData& data, const QDate& day, int minute)> onDrop;

    std::function<void(const CalendarPlacedEvent& event, const QDate& day, int startMinute)> onMove;
    std::function<void(const CalendarPlacedEvent& event, int endMinute)> onResize;
    std::function<void(const CalendarPlacedEvent& event, const QDate& day, int startMinute)> onCopy;
    int snapMinutes = 15;

    QSet<QString> highlightedIds;  // drawn with a strong outline
    bool overlapLayout = true;     // off: every event spans its column
    // Events that share one slot (the same start and end, overlapping no
    // other) are put one above the other in it, each the day's width, rather
    // than side by side: a narrow day keeps their names readable.
    bool stackSharedSlots = false;

    static constexpr double kUnbounded = std::numeric_limits<double>::infinity();
};

// The column of one event inside its day and the number of columns of its
// overlap group.
struct OverlapColumn {
    int col = 0;
    int cols = 1;
    bool operator==(const OverlapColumn&) const = default;
};

// The columns of a day's events, keyed by id: sorted by start, longer first
// on equal starts, input order otherwise; an event takes the first column
// free at its start; a group ends when nothing of it runs past the next start.
QHash<QString, OverlapColumn> layoutOverlapColumns(const QList<CalendarPlacedEvent>& dayEvents);

class WeekCalendarGrid : public QWidget, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    explicit WeekCalendarGrid(WeekGridConfig config = {}, QWidget* parent = nullptr);
    ~WeekCalendarGrid() override;

    // A new description of the grid (the agenda rebuilds it with new values).
    void setConfig(WeekGridConfig config);
    const WeekGridConfig& config() const { return m_config; }

    // "2025-03-07|9": the day, "|", the hour without padding.
    static QString cellKey(const QDate& day, int hour);

    // What one layout of the grid decided, in logical pixels.
    struct Geometry {
        double availableWidth = 800;
        double bodyWidth = 0;
        double dayWidth = 0;
        double gridWidth = 0;
        bool scrollsSideways = false;
        double headerHeight = 56;
        double contentHeight = 0;
        std::optional<double> viewport;
        bool pinned = false;
    };
    Geometry gridGeometry() const;

    // The box of an event as drawn now, in widget coordinates; none when the
    // event is not drawn this week.
    std::optional<QRectF> pillRect(const QString& id) const;
    // Widget coordinates of a day and minute (the top of that minute in its column).
    QPointF pointFor(const QDate& day, int minute) const;

    // The edit running now: the ghost box (logical body coordinates), its
    // label and colour; the id of the event being edited.
    struct Ghost {
        QRectF rect;
        QString label;
        QColor color;
    };
    std::optional<Ghost> ghost() const { return m_ghost; }
    std::optional<QString> draggingId() const;
    // The selection band of a right-button drag (logical body coordinates).
    std::optional<QRectF> band() const;
    // The cells drawn as selected now (the inputs, the live band, a drop target).
    QSet<QString> shownCells() const;

    // The body's vertical scroll in pinned mode (logical pixels).
    double verticalOffset() const { return m_vOffset; }
    void setVerticalOffset(double offset);
    double horizontalOffset() const { return m_hOffset; }
    void setHorizontalOffset(double offset);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The most new text lines (calendar_paint::linesLaidOut) one paint lays
    // out for its pills; the pills after that wait for the next turn.
    static constexpr int kNewLinesPerPaint = 12;
    // The most new pill images (calendar_paint::shapesDrawn) one paint draws;
    // the pills after that wait for the next turn, as for the lines.
    static constexpr int kNewShapesPerPaint = 8;
    // A paint begins no new day column once it has drawn this many pills
    // never drawn before.
    static constexpr int kPillsPerPaint = 96;
    // The part of the grid whose pills wait to be drawn (widget pixels; empty: none).
    QRegion waitingPills() const { return m_waiting; }

    // What a screen reader says of a pill and of an hour cell.
    static QString eventName(const CalendarPlacedEvent& event);
    static QString cellName(const QDate& day, int hour);

    QAccessible::Role accessibleContainerRole() const override { return QAccessible::Table; }
    int accessibleItemCount() const override;
    Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;
    // The pill the keyboard is on (its item), -1: none.
    int accessibleFocusItem() const override;

    // From the keyboard: Tab reaches the grid (its first pill current), the
    // arrows (Home, End) go to the pill before or after in reading order (by
    // day, then time), Return, Enter and Space open it as a tap does; the
    // focus ring goes around it. The id of that pill (none: no pill).
    std::optional<QString> keyboardPill() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;
    bool event(QEvent*) override;

private:
    struct Placed {
        int index = 0;   // into m_config.events
        int day = 0;     // column 0..6
        QRectF box;      // logical body coordinates
    };
    struct Press {
        Qt::MouseButton button = Qt::NoButton;
        QPointF local;     // logical widget coordinates
        QPoint global;
        int placed = -1;   // index into m_placed, -1: background
        bool resizeStrip = false;
        bool synthesized = false;
        bool moved = false;  // past the slop of a click
    };
    struct Edit {
        int event = -1;  // index into m_config.events
        bool resizing = false;
        double grabOffset = 0;
        int dayIndex = 0;
        int start = 0;
        int end = 0;
    };

    bool editLayer() const;
    bool selectionLayer() const;
    bool canMove() const { return bool(m_config.onMove) || bool(m_config.onCopy); }
    bool canResize() const { return bool(m_config.onResize); }
    int rows() const;
    double minuteHeight() const { return m_config.hourHeight / 60.0; }
    void relayout();
    void placeScrollBars();
    void syncScrollBars();
    double scale() const;
    QPointF toLogical(const QPointF& widgetPoint) const;
    // A box of the body (logical body coordinates) in widget pixels, cut to
    // the part of the body shown now.
    QRect shownRect(const QRectF& body) const;
    // Widget logical point → body coordinates (scrolls applied).
    QPointF toBody(const QPointF& logical) const;
    bool inBody(const QPointF& logical) const;
    int placedAt(const QPointF& body) const;
    std::optional<std::pair<QDate, int>> slotAt(const QPointF& body) const;
    QSet<QString> cellsIn(const QRectF& band) const;
    std::optional<QRectF> rectForKey(const QString& key) const;
    std::optional<CalendarPlacedEvent> eventAt(const QPointF& body) const;
    void updateCursor(const QPointF& logical);

    // The edit layer.
    void beginEdit(int placed, const QPointF& logical, bool resizing);
    void moveEdit(const QPointF& logical);
    void finishEdit();
    void cancelEdit();
    bool copyHeld() const;
    void publishGhost();
    int snapTo(double minutes) const;

    // The selection layer.
    void autoScrollTick();
    void resetMarquee();

    void paintHeader(QPainter& p, const Geometry& g);
    void paintAxis(QPainter& p, const Geometry& g);
    void paintBody(QPainter& p, const Geometry& g);

    WeekGridConfig m_config;
    Geometry m_geometry;
    QDate m_today;
    QList<Placed> m_placed;
    // The pills in reading order (indexes into m_placed) and the keyboard's one.
    QList<int> pillOrder() const;
    int keyPlaced() const;
    void moveKeyPill(int to);
    void showKeyPill();
    QString m_keyPillId;
    double m_vOffset = 0;
    double m_hOffset = 0;
    QScrollBar* m_vBar = nullptr;
    QScrollBar* m_hBar = nullptr;
    bool m_syncingBars = false;

    std::optional<Press> m_press;
    core::ClockTimer* m_longPress = nullptr;
    std::optional<Edit> m_edit;
    std::optional<Ghost> m_ghost;
    Qt::KeyboardModifiers m_modifiers;

    std::optional<QPointF> m_bandStart;  // body coordinates
    std::optional<QPointF> m_bandEnd;
    std::optional<QPoint> m_bandGlobal;  // latest global pointer position
    std::optional<QPoint> m_bandDown;
    core::ClockTimer* m_autoScroll = nullptr;
    std::optional<QString> m_dropKey;
    bool m_hovering = false;
    QRectF m_exposed;  // of the paint running now, logical widget coordinates
    QRegion m_waiting;  // pills not drawn yet for the paint's budget
    QSet<QString> m_drawnIds;  // the pills of this week drawn at least once
    int m_linesAtPaintStart = 0;  // calendar_paint::linesLaidOut() as the paint running now began
    bool m_waitingQueued = false;
};
