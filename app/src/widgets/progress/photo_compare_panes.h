#pragma once
// The photo surfaces of the comparison: one photo fitted whole that zooms
// with the wheel and moves with a drag (side by side and stacked), the
// overlay of the two split by a cursor or the later one see-through, and the
// drawing layer over them that takes the pointer only while the pens are on.

#include "widgets/progress/photo_compare_logic.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>

class CmpEdge;
class NetImage;
class QGraphicsOpacityEffect;
class QMouseEvent;
class QPainter;
class QWheelEvent;

// One photo fitted whole, zoomable (1x to 5x) and movable while the pens are off.
class CmpPane final : public QWidget {
public:
    CmpPane(const QString& key, const QString& url, QWidget* parent);
    void setInteractive(bool on);
    double zoom() const { return m_zoom; }
    NetImage* image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void place();
    NetImage* m_image;
    CmpEdge* m_edge;
    bool m_interactive = true;
    double m_zoom = 1;
    QPointF m_pan;
    QPointF m_dragFrom;
    QPointF m_panFrom;
};

// The overlay: the earlier photo under the later one, split by a cursor or seen through it.
class CompareOverlayFrame final : public QWidget {
public:
    CompareOverlayFrame(const QString& beforeUrl, const QString& afterUrl, std::function<void(double)> onSplit, QWidget* parent);
    void setState(bool ghost, double opacity, double split);
    NetImage* beforeImage() const { return m_beforeImage; }
    NetImage* afterImage() const { return m_afterImage; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void follow(QMouseEvent* e);
    void place();
    void paintMarks(QPainter& p, const QRectF& r);

    std::function<void(double)> m_onSplit;
    NetImage* m_beforeImage;
    QWidget* m_clip;
    NetImage* m_afterImage;
    QGraphicsOpacityEffect* m_fade;
    CmpEdge* m_edge;
    bool m_ghost = false;
    double m_opacity = 0.5;
    double m_split = 0.5;
};

// The drawing over the stage: takes the pointer only while the pens are on.
class CompareInkLayer final : public QWidget {
public:
    CompareInkLayer(std::function<void(QPointF)> onStart, std::function<void(QPointF)> onUpdate, QWidget* parent);
    void setStrokes(const QList<InkStroke>* strokes);
    // A new point: only the newest segment is painted again.
    void updateNewest();
    void setEnabledForPens(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    std::function<void(QPointF)> m_onStart;
    std::function<void(QPointF)> m_onUpdate;
    const QList<InkStroke>* m_strokes = nullptr;
    InkCanvas m_canvas;
};
