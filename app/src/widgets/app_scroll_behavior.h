#pragma once
// The program's scroll behaviour: besides the wheel and the trackpad, a
// scrolling page can be dragged with the mouse (or a pen) the way a finger
// drags it. A press on a page starts nothing by itself; once the pointer has
// moved past a small slop along the page's scroll direction the page follows
// it, and the press no longer counts as a tap for the control under it.
// Text fields, sliders, lists with their own selection, and any widget
// marked with the property "noDragScroll" keep their own dragging. A scroll
// area marked "noMouseDragScroll" is dragged by touch, pen and trackpad only:
// a press of a real mouse leaves it (and the taps under it) alone.

#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QWidget;

class AppScrollBehavior : public QObject {
public:
    // Installed once on the application (the root app does it).
    static void install();
    static bool isInstalled();
    // The distance the pointer moves before a drag scrolls (logical px).
    static constexpr int kSlop = 8;

    // The scroll area a press at `target` would drag, or none.
    static QAbstractScrollArea* dragTargetFor(QWidget* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppScrollBehavior() = default;
    void reset();

    QPointer<QAbstractScrollArea> m_area;
    QPointer<QWidget> m_pressed;
    QPoint m_start;
    QPoint m_last;
    bool m_dragging = false;
    bool m_cancelling = false;
};
