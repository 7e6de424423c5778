#pragma once
// A horizontally paged view: one page fills the view; jumps are immediate,
// animated moves slide the neighbouring page in (300 ms, ease-out cubic), and
// a horizontal wheel or trackpad swipe moves one page. Pages that are not
// on screen are hidden, so they cost nothing while another page is shown.
// `pageChanged` reports each change of the page in the centre (during a
// move, as soon as the position passes half a page).
//
// With pointer paging on, a horizontal mouse drag (or a touch swipe, which
// reaches widgets as mouse input) that starts anywhere on the pages moves
// them with the pointer and settles on the nearest page when released (one
// page further when the drag went a fifth of a page that way). The pager
// takes a drag only once it runs more sideways than up or down past the
// start distance; the press it started from is then cancelled for the
// widget below. Text fields, sliders and scroll bars, and a widget that
// holds the pointer for a gesture of its own (holdPointer; a pager with
// pointer paging on holds it for its pages), are left alone. Dragging past the first or last page by more
// than 4 px reports `overscrolled` once per drag.

#include <QList>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

class HomePager : public QWidget {
    Q_OBJECT
public:
    explicit HomePager(const QList<QWidget*>& pages, int initialPage = 0, QWidget* parent = nullptr);
    ~HomePager() override;

    int count() const { return int(m_pages.size()); }
    // The position rounded to the nearest page.
    int currentPage() const;
    double position() const { return m_position; }
    bool isScrolling() const;
    QWidget* page(int index) const;

    void jumpToPage(int index);
    void animateToPage(int index, int ms = 300);

    void setPointerPaging(bool on);
    bool pointerPaging() const { return m_pointerPaging; }
    bool isDragging() const { return m_drag.claimed; }
    // Marks a widget as holding the pointer (a pager above it does not take the drag).
    static void holdPointer(QWidget* widget, bool held);

Q_SIGNALS:
    void pageChanged(int page);
    // Every move of the position (pages, fractional while moving).
    void positionChanged(double position);
    // -1: dragged past the first page, +1: past the last (once per drag).
    void overscrolled(int edge);
    // An animated move stopped: it reached its page, or a jump, another move
    // or a drag interrupted it.
    void slideEnded();

protected:
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void setPosition(double position);
    void place();
    QList<QPointer<QWidget>> m_pages;
    // The pages that have been on screen: off screen they keep their size.
    QList<bool> m_wasOnScreen;
    double m_position = 0;
    int m_reported = -1;
    bool pointerDrag(QWidget* target, QEvent* e);
    QVariantAnimation* m_anim = nullptr;
    int m_swipe = 0;
    bool m_pointerPaging = false;
    struct Drag {
        QPointer<QWidget> target;  // the widget the press went to (it gets the moves too)
        QPointF startGlobal;
        double startPosition = 0;
        ulong pressTime = 0;
        bool active = false;   // a left press is being followed
        bool decided = false;  // the pager took the drag or left it
        bool claimed = false;
        bool latched = false;  // overscroll already reported
        bool cancelling = false;
    } m_drag;
};

// The widest window (logical px) where a swipe past a page's first or last
// tab continues into the neighbouring branch of its shell.
inline constexpr int kBranchSwipeNarrowMax = 1024;

// Switches the navigation shell whose shown branch holds `context` (the
// trainer's) to a branch, keeping that branch's stack; nothing happens
// outside the shell.
void trainerGoBranch(QWidget* context, int branch);
// The same, only while the window is kBranchSwipeNarrowMax wide or narrower
// (a swipe past the first or last tab of a page continues into the
// neighbouring branch).
void trainerSwipeOut(QWidget* context, int branch);
