#pragma once
// Small layout views the desktop screens share: a side column that folds
// away to the left (CollapsibleSideColumn) with its hide button
// (SideCollapseButton) and the edge button that brings it back
// (EdgePeekButton), a foldable caption row (CollapsibleHeader), a draggable
// column divider (ResizableDivider), the header bar of sheets and side
// modules (AppModuleBar) and the inherited height of the desktop top bar
// (TopBarInset). The screens keep the state (open or closed, widths).

#include "widgets/focus_mark.h"

#include <QString>
#include <QWidget>
#include <functional>

class AppTween;
class AppColorTween;
class ElidedLabel;
class QLabel;

class CollapsibleSideColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMs = 260;
    CollapsibleSideColumn(bool open, double width, QWidget* child, QWidget* parent = nullptr);
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    void setColumnWidth(double width);
    double columnWidth() const { return m_width; }
    // The fold 0 (closed) .. 1 (open), eased.
    double progress() const { return m_t; }
    QWidget* child() const { return m_child; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void apply(double t);

    QWidget* m_child;
    bool m_open;
    double m_width;
    double m_t;
    double m_from = 0;
    AppTween* m_tween;
};

class SideCollapseButton : public FocusPressable {
    Q_OBJECT
public:
    SideCollapseButton(std::function<void()> onTap, const QString& tooltip, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

class EdgePeekButton : public FocusPressable {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 170;
    EdgePeekButton(const QString& tooltip, std::function<void()> onTap, QWidget* parent = nullptr);
    // How far the tile has slid right (logical px, 0..12).
    double slide() const { return m_slide; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void refreshLook() override;

private:
    double m_slide = 0;
    double m_slideFrom = 0;
    double m_slideTarget = 0;
    AppTween* m_tween = nullptr;
};

class CollapsibleHeader : public QWidget {
    Q_OBJECT
public:
    CollapsibleHeader(const QString& caption, bool expanded, std::function<void()> onToggle,
                      QWidget* trailing = nullptr, QWidget* parent = nullptr);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    QWidget* toggleArea() const { return m_toggle; }

private:
    QWidget* m_toggle;
    bool m_expanded;
};

// A strip that drags something sideways (a column's width, a panel's edge):
// a resize cursor, hover and dragging marks, horizontal deltas in logical
// px, and an end that a lost pointer turns into a cancel. Subclasses paint.
class DragStrip : public QWidget {
    Q_OBJECT
public:
    explicit DragStrip(QWidget* parent = nullptr, Qt::CursorShape cursor = Qt::SplitHCursor);
    bool isDragging() const { return m_dragging; }
    bool isHovered() const { return m_hovered; }
    bool isLit() const { return m_hovered || m_dragging; }
    // Ends a drag without its end action (the pointer was lost).
    void cancelDrag();

    std::function<void()> onDragStart;
    std::function<void(double dx)> onDrag;
    std::function<void()> onDragEnd;
    std::function<void()> onDragCancel;
    std::function<void()> onDoubleClick;

protected:
    // The hover or dragging mark changed.
    virtual void litChanged() { update(); }
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    bool event(QEvent*) override;

private:
    bool m_hovered = false;
    bool m_dragging = false;
    double m_lastX = 0;
};

class ResizableDivider : public DragStrip {
    Q_OBJECT
public:
    ResizableDivider(std::function<void(double dx)> onDrag, std::function<void()> onDragEnd, double lineWidth = 2,
                     QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void litChanged() override;

private:
    double m_lineWidth;
    AppColorTween* m_color;
};

// How a module bar is left: a close button at its right end (surfaces,
// dialogs), or a back arrow at its left end (a page pushed on a navigator).
enum class AppModuleBarExit { close, back };

class AppModuleBar : public QWidget {
    Q_OBJECT
public:
    // Without a close action the close (or back) button closes the current page or dialog.
    AppModuleBar(const QString& title, const QString& subtitle = QString(), QList<QWidget*> actions = {},
                 std::function<void()> onClose = {}, QWidget* parent = nullptr, AppModuleBarExit exit = AppModuleBarExit::close);
    // The height for title and subtitle at a text scale (1 = normal): never below 48.
    static double heightFor(bool hasSubtitle, double textScale);
    QLabel* titleLabel() const;
    QLabel* subtitleLabel() const { return m_subtitle; }
    // Shows another subtitle (elided to the bar's width); a bar made without one keeps none.
    void setSubtitle(const QString& text);
    // The close button, or the back arrow of a page's bar.
    QWidget* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void applyHeight();
    void balanceSides();
    QWidget* m_lead = nullptr;
    QWidget* m_trailing = nullptr;
    int m_leadNatural = 0;  // the back arrow's own width (none with a close button)
    ElidedLabel* m_title;
    QLabel* m_subtitle = nullptr;
    QWidget* m_close;
    bool m_hasSubtitle;
};

// Holds the height of the desktop top bar for the pages below it.
class TopBarInset : public QWidget {
    Q_OBJECT
public:
    TopBarInset(double height, QWidget* child, QWidget* parent = nullptr);
    void setInsetHeight(double height);
    double insetHeight() const { return m_height; }
    // The height given by the nearest TopBarInset above `context`; 0 without one.
    static double of(const QWidget* context);

Q_SIGNALS:
    void insetHeightChanged(double height);

private:
    double m_height;
};
