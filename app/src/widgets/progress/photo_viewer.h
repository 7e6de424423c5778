#pragma once
// A progress photo over the whole window: the gallery's photos one at a time,
// paged sideways (arrow keys, a horizontal drag, the touchpad's sideways
// scroll), zoomed (the wheel, a pinch, a double click; 0.5x to 4x, panned
// while enlarged), dragged up or down to close, and deleted after a question.
//
// The viewer keeps its own copy of the list and deletes through the
// gallery's callback, which fails when the backend refuses; then an error
// toast says so and the photo stays. It opens and closes by itself on the
// program's clock (nothing moves with reduced motion).

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
}
class AppActionIconButton;
class ClockTween;
class NetImage;
class QLabel;
class QGraphicsOpacityEffect;

// The drag's rules, kept apart from the widget.
struct PhotoViewerDrag {
    static constexpr double kClamp = 400;        // the page never moves further
    static constexpr double kFull = 250;         // from here on the backdrop is at its lightest
    static constexpr double kCloseOffset = 120;  // farther than this closes
    static constexpr double kCloseSpeed = 800;   // faster than this, the same way, closes
    static constexpr double kSpeedLimit = 1500;  // the spring starts no faster
    static double clamp(double dy);
    // The drag's progress 0..1.
    static double progress(double dy);
    static bool closes(double dy, double velocity);
    // The spring back (mass 1, stiffness 320, damping 22) from dy at speed v:
    // the offset ms milliseconds later.
    static double springAt(double dy, double velocity, double ms);
};

class PhotoViewer : public QWidget {
    Q_OBJECT
public:
    using DeleteFn = std::function<QCoro::Task<void>(qint64)>;
    static constexpr double kZoomMin = 0.5;
    static constexpr double kZoomMax = 4;
    static constexpr int kOpenMs = 380;
    static constexpr int kCloseMs = 260;

    // Over host's window, at initialIndex of photos.
    PhotoViewer(QList<QJsonObject> photos, int initialIndex, std::function<QString(const QString&)> resolve,
                DeleteFn onDelete, QWidget* host);
    ~PhotoViewer() override;

    const QList<QJsonObject>& photos() const { return m_photos; }
    int current() const { return m_current; }
    double pagerPosition() const { return m_pos; }
    double dragOffset() const { return m_dragDy; }
    double zoom() const { return m_zoom; }
    QPointF pan() const { return m_pan; }
    bool isClosing() const { return m_closing; }
    // The route's animation value 0..1 and what follows from it and the drag.
    double appearance() const { return m_appear; }
    double backdropBlur() const;
    double backdropShade() const;
    double barOpacity() const;
    // The picture of the photo on screen (nullptr when none).
    NetImage* currentImage() const { return m_pages.value(m_current); }

    // What the keys, buttons and gestures do.
    void showPhoto(int index);
    void next() { showPhoto(m_current + 1); }
    void previous() { showPhoto(m_current - 1); }
    void setZoom(double scale, std::optional<QPointF> anchor = std::nullopt);
    void toggleZoom(QPointF at);
    void dragUpdate(double dy);
    void dragEnd(double velocity);
    void dismiss();
    QCoro::Task<void> confirmDelete();

Q_SIGNALS:
    void closed();
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    bool event(QEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutPages();
    void syncPages();
    void refreshBar();
    void startSpring(double velocity);
    void onSpringFrame();
    void settlePager(int index);
    QRectF pageRect(int index) const;
    QImage blurredBackdrop(double sigma) const;

    QList<QJsonObject> m_photos;
    std::function<QString(const QString&)> m_resolve;
    DeleteFn m_onDelete;
    QImage m_backdrop;
    mutable QImage m_blurCache;
    mutable int m_blurKey = -1;

    int m_current = 0;
    double m_pos = 0;
    double m_dragDy = 0;
    double m_zoom = 1;
    QPointF m_pan;
    double m_appear = 0;
    bool m_closing = false;
    bool m_deleting = false;

    ClockTween* m_appearTween;
    ClockTween* m_pageTween;
    double m_pageFrom = 0;
    double m_pageTo = 0;
    core::ClockTimer* m_springTimer;
    qint64 m_springStart = 0;
    double m_springFrom = 0;
    double m_springSpeed = 0;

    // The pointer's gesture: none, paging sideways, dragging to close, panning.
    enum class Gesture { none, undecided, page, dismiss, pan };
    Gesture m_gesture = Gesture::none;
    QPointF m_pressAt;
    QPointF m_lastAt;
    qint64 m_lastMs = 0;
    double m_velocity = 0;
    double m_wheelAcc = 0;

    QMap<int, NetImage*> m_pages;
    QWidget* m_bar = nullptr;
    QGraphicsOpacityEffect* m_barFx;
    AppActionIconButton* m_close;
    AppActionIconButton* m_delete;
    QLabel* m_date;
    QLabel* m_tag;
};
