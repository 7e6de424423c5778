#pragma once
// The one view that shows an exercise clip: playing muted and in a loop,
// the still picture of the shared thumbnail store, or the placeholder (the
// dumbbell on the dark backdrop). A view that does not play creates no
// player; once created, a player lives as long as the view (turning
// autoplay off pauses it on its last frame). A hidden view pauses its
// player, so only the clips on screen decode.
//
// The player comes from the clip player factory: the video engine's clip
// (libmpv, shared decoder budget) unless another is installed; with the
// factory cleared a playing view shows the placeholder. A backend path
// ("/storage/…") plays from the backend.

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

// One clip player: muted, looping, no controls.
class ExerciseClipPlayer {
public:
    virtual ~ExerciseClipPlayer() = default;
    virtual QWidget* view() = 0;
    // Volume 0, "loop-file" no, "loop-playlist" yes, then open and play.
    virtual void open(const QString& url) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
};

using ExerciseClipPlayerFactory = std::function<std::unique_ptr<ExerciseClipPlayer>(QWidget* parent)>;
// Replaces the factory (none: no player can be made).
void setExerciseClipPlayerFactory(ExerciseClipPlayerFactory factory);
bool hasExerciseClipPlayerFactory();

// The thumbnail store of the process. Nothing on this desktop produces
// thumbnails, so lookups answer none; the interest counts are kept.
QCoro::Task<std::optional<QByteArray>> fetchExerciseThumbnail(QString videoUrl);
void clearExerciseThumbnailCache();
int exerciseThumbnailWanted(const QString& videoUrl);

class QPainter;

class ExerciseVideoPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit ExerciseVideoPlaceholder(QWidget* parent = nullptr);
    // 0.44 of the shorter side, within 14..64 (28 when not a number).
    static double iconSizeFor(double width, double height);
    // Draws the placeholder into a box (painted lists draw it this way).
    static void paintInto(QPainter& p, const QRectF& box);

protected:
    void paintEvent(QPaintEvent*) override;
};

class ExerciseVideoView : public QWidget {
    Q_OBJECT
public:
    ExerciseVideoView(const QString& videoUrl, bool autoplay, QWidget* parent = nullptr);
    ~ExerciseVideoView() override;

    void setInputs(const QString& videoUrl, bool autoplay);
    QString videoUrl() const { return m_url; }
    bool autoplay() const { return m_autoplay; }
    bool hasPlayer() const { return bool(m_player); }
    bool isPlaying() const { return m_playing; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void openPlayback();
    void loadThumbnail();
    void setWanted(const std::optional<QString>& url);
    void setPlaying(bool playing);

    QString m_url;
    bool m_autoplay = false;
    bool m_opened = false;
    bool m_playing = false;
    std::optional<QString> m_wanted;
    std::optional<QByteArray> m_thumbnail;
    std::unique_ptr<ExerciseClipPlayer> m_player;
    ExerciseVideoPlaceholder* m_placeholder = nullptr;
};
