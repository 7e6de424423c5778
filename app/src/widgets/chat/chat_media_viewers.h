#pragma once
// The two full-window viewers a chat bubble opens.
//
// The photo page: black, the photo at full size fitted inside, zoomed
// (0.5× to 4×, the wheel or Ctrl + / −) and moved by dragging; a click on
// the black around it or the close button (top right, in a 40 % black
// circle) closes it, so does Escape. A photo that cannot be loaded leaves a
// muted picture glyph in its place.
//
// The video page: the media engine's full-window player with its controls
// (play/pause, time, seeking) and the close button at the top left.

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class ChatPhotoViewer : public QWidget {
    Q_OBJECT
public:
    explicit ChatPhotoViewer(const QString& url, QWidget* parent = nullptr);

    bool isLoaded() const { return !m_image.isNull(); }
    bool hasFailed() const { return m_failed; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    QWidget* closeButton() const { return m_close; }
    // Where the photo is drawn now (widget coordinates; empty before it loads).
    QRectF photoRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static QCoro::Task<void> load(QPointer<ChatPhotoViewer> self, QString url);

    QString m_url;
    QImage m_image;
    bool m_failed = false;
    double m_zoom = 1;
    QPointF m_pan;
    QPointF m_pressAt, m_lastAt;
    bool m_dragged = false;
    QWidget* m_close = nullptr;
    QWidget* m_spinner = nullptr;
};

// Pushes the photo page over the whole window; completes when it closes.
QCoro::Task<void> openChatPhoto(QWidget* context, QString url);
// Pushes the video page over the whole window; completes when it closes.
QCoro::Task<void> openChatVideo(QWidget* context, QString url);
