#pragma once
// The caption page: a picked or captured photo, or a video's still, full
// screen on black with a caption box and a send button. Sending closes it
// with the caption (trimmed, possibly empty); closing it any other way gives
// none, and the chat sends nothing. A video without a still shows a
// placeholder ("Video pronto per l'invio"); a video with one shows it with
// a "Video" badge. Enter in the caption starts a new line: only the button
// sends. The page only answers the caption; the chat sends.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QPlainTextEdit;

class ChatMediaCaptionScreen : public QWidget {
    Q_OBJECT
public:
    ChatMediaCaptionScreen(const QByteArray& media, bool isVideo, const std::optional<QByteArray>& videoCover,
                           QWidget* parent = nullptr);

    QPlainTextEdit* captionField() const { return m_caption; }
    bool hasPreview() const { return !m_preview.isNull(); }
    bool showsVideoBadge() const;
    QString title() const;
    void send();
    void close();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRectF previewRect() const;

    bool m_isVideo;
    QImage m_preview;
    double m_zoom = 1;  // 1 … 4
    QPointF m_pan;
    QPointF m_dragFrom;
    QWidget* m_placeholder = nullptr;
    QWidget* m_badge = nullptr;
    QPlainTextEdit* m_caption = nullptr;
};

QCoro::Task<std::optional<QString>> showChatMediaCaption(QWidget* context, QByteArray media, bool isVideo = false,
                                                         std::optional<QByteArray> videoCover = std::nullopt);
