#pragma once
// The still of a community post's video in a card: its thumbnail fitted in
// a black box with rounded corners, a play mark in the middle and a
// maximise mark in the corner; a tap runs onOpen. It plays nothing itself.
//
// The thumbnail is "video_thumb_url", else the video's address with
// ".thumb.jpg" (made by the backend some time after the post went out).
// Only such a derived thumbnail is tried again when it fails: 3, 8, 20 and
// 45 s after each failure on the program clock, each time at a new address
// ("?r=1", or "&r=1" after a query, up to r=4) and with the failed one
// forgotten by the image cache; the load goes to the cache directly, so an
// address the image views have given up on is still asked. While retries
// remain the tile says "Anteprima in arrivo…". The picture on screen stays
// while a new address loads. A post without "video_url" gives an empty tile.

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

class PostVideoTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRetries = 4;
    // The wait before retry n + 1 (ms).
    static qint64 retryDelayMs(int attempt);
    // The address loaded at an attempt: unchanged at 0, else with "r=" and the attempt.
    static QString bustedUrl(const QString& url, int attempt);

    PostVideoTile(const QJsonObject& post, double height, std::function<void()> onOpen, QWidget* parent = nullptr);

    QString thumbnailUrl() const { return m_thumb; }
    bool derivedThumbnail() const { return m_derived; }
    int attempt() const { return m_attempt; }
    bool failed() const { return m_failed; }
    bool retryPending() const { return m_retryPending; }
    bool showsPicture() const { return !m_image.isNull(); }
    // "Anteprima in arrivo…" while a derived thumbnail failed and retries remain ("" otherwise).
    QString captionText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QCoro::Task<void> loadAttempt(int attempt);
    void onFailed(int attempt);
    void scheduleRetry();

    QString m_thumb;
    bool m_derived = false;
    double m_height;
    std::function<void()> m_onOpen;
    QImage m_image;
    int m_attempt = 0;
    bool m_failed = false;
    bool m_retryPending = false;
};
