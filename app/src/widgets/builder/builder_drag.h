#pragma once
// Dragging exercises into and inside the workout builder with Qt's drag
// machinery: the payload is a JSON map under a MIME type of ours (a
// catalogue exercise map, or {"_moveKey", …} for a builder card), and
// scroll areas scroll by themselves while a drag hovers near their edges.

#include <QJsonObject>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <functional>
#include <QPointer>
#include <optional>

class QMimeData;
class QScrollArea;
class QWidget;
namespace core {
class ClockTimer;
}

namespace builder_drag {

inline constexpr const char* kMimeType = "application/x-movara-exercise+json";

// Other views drag their own records under a MIME type of theirs (a food of the diet planner).
QMimeData* mimeFor(const QJsonObject& payload, const char* mimeType = kMimeType);
// The map carried by a drag, none when it carries none of ours (or bad JSON).
std::optional<QJsonObject> payloadOf(const QMimeData* mime, const char* mimeType = kMimeType);
// Runs a move drag from source carrying payload, with its picture held at hotSpot.
// Blocks in Qt's drag loop until the drop or the cancel; answers whether it was dropped.
bool run(QWidget* source, const QJsonObject& payload, const QPixmap& picture, const QPoint& hotSpot,
         const char* mimeType = kMimeType);

// True while run() is in Qt's drag loop.
bool isDragging();
// Hides a view that a drop made stale and deletes it once no drag loop runs:
// the drag's source may be inside it, still on the stack.
void retire(QWidget* view);

// A picture for a drag: a rounded card with an optional leading glyph and one elided line.
QPixmap chip(QWidget* context, const QString& text, int width, double opacity, bool accentTint);

}  // namespace builder_drag

// Scrolls a scroll area while a drag of ours (any "application/x-movara-" type) hovers within 48 px of its top
// or bottom edge, faster nearer the edge: a step every kTickMs on the process clock. Owned by the area.
class DragAutoScroller : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 16;
    explicit DragAutoScroller(QScrollArea* area);
    // Over a gap between the content's drop targets (the empty area, below
    // the last block) the viewport itself is the target. With a gap drop set,
    // a drag carrying one of our payloads is taken there: `hover` follows the
    // pointer over the gap and `drop` gets the payload let go on it. Without
    // one the gap refuses the drop.
    struct GapDrop {
        std::function<void(bool)> hover;
        std::function<void(const QJsonObject&)> drop;
    };
    void setGapDrop(GapDrop gap);
    // The step a pointer at y (viewport coordinates) asks for: negative near the top.
    static int stepFor(int y, int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();

    void setGapHover(bool on);

    QPointer<QScrollArea> m_area;
    GapDrop m_gap;
    bool m_gapHover = false;
    core::ClockTimer* m_timer;
    int m_step = 0;
    bool m_left = false;  // the drag left a target and has not entered another yet
};
