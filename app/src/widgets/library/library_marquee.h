#pragma once
// Rubber-band selection over a library's scrolling list. The marquee holds
// the list (a QScrollArea of kit rows), draws the rectangle, reports the ids
// of the rows it touches on every move, and scrolls the list by itself while
// the pointer is held within 36 px of (or beyond) its top or bottom edge.
//
// It knows rows only by the ids the library registers: row widgets with
// setRowKeys, or, for a list view that paints its rows, a function giving
// each row's box in content coordinates (setRowRects). A press that a row
// takes itself (a drag source, a folder row; setPressTaken for a view)
// never starts a marquee.
// Mouse drags on the list do not scroll it (the viewport is marked
// "noDragScroll"), so plain drags belong to the marquee.

#include <QHash>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractScrollArea;
namespace core {
class ClockTimer;
}

class LibraryMarquee : public QWidget {
    Q_OBJECT
public:
    explicit LibraryMarquee(QAbstractScrollArea* list, QWidget* parent = nullptr);
    ~LibraryMarquee() override;

    QAbstractScrollArea* list() const;
    // The list to watch (its scroll bar moves to the new one).
    void setList(QAbstractScrollArea* list);
    void setRowKeys(const QHash<QString, QPointer<QWidget>>& rowKeys) { m_rowKeys = rowKeys; }
    // Row boxes in content coordinates (viewport y plus the scroll offset).
    void setRowRects(std::function<QHash<QString, QRectF>()> fn) { m_rowRectsOf = std::move(fn); }
    // Whether a press at a viewport position belongs to a row (no marquee then).
    void setPressTaken(std::function<bool(QPointF)> fn) { m_pressTaken = std::move(fn); }
    // The whole hit set after every recomputation; none once when the drag ends.
    void setOnSelection(std::function<void(const std::optional<QSet<QString>>&)> fn) { m_onSelection = std::move(fn); }

    // The drag, in own coordinates (the mouse handlers call these).
    void _start(QPointF local);
    void _move(QPointF local);
    void _end();
    void _recompute();
    void _onTick();
    bool isDragging() const { return m_anchor.has_value(); }
    // The rectangle drawn now, in own coordinates (none: nothing drawn).
    std::optional<QRectF> shownRect() const { return m_rect; }
    double scrollOffset() const;

    static constexpr double kEdge = 36;
    static constexpr double kStepPerFrame = 6;
    static constexpr double kMaxSpeed = 3;
    static constexpr int kFrameMs = 16;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void onScroll();
    void attach(QAbstractScrollArea* list);

    QPointer<QAbstractScrollArea> m_list;
    std::function<QHash<QString, QRectF>()> m_rowRectsOf;
    std::function<bool(QPointF)> m_pressTaken;
    QWidget* m_overlay = nullptr;
    QHash<QString, QPointer<QWidget>> m_rowKeys;
    std::function<void(const std::optional<QSet<QString>>&)> m_onSelection;
    std::optional<QPointF> m_anchor;   // content coordinates
    std::optional<QPointF> m_pointer;  // own coordinates
    std::optional<QRectF> m_rect;
    QHash<QString, QRectF> m_rowRects;
    core::ClockTimer* m_ticker = nullptr;
    std::optional<QPointF> m_pressAt;  // a press on the list not taken by a row
    double m_scrollExact = 0;
    bool m_recomputeQueued = false;
    friend class LibraryMarqueeOverlay;
};
