#pragma once
// The 16:9 frame of an exercise clip in the trainer's tools (the builder
// card's preview, the catalogue's inline preview, the exercise detail
// sheet): the clip playing through the video engine (made off the UI
// thread, within the shared decoder budget) on black with rounded corners,
// and the "Cambia video" overlay button at its top right. A clip that
// cannot be opened or breaks while playing reports failed(); the callers
// then show their "Nessun video" strip in its place.

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

class VideoClip;
class VideoOverlayButton;

class ExerciseVideoFrame : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool muted = true;        // the previews play silently; the detail sheet with sound
        bool cropToFill = false;  // fitted inside on black unless asked
        bool tapPauses = false;   // a click on the picture pauses and resumes
        bool controls = false;    // the player's bar: play / pause, times and the track (a click seeks)
        int preferredWidth = 320;  // logical px, the width asked of an aligning layout
    };
    // onChange gets the overlay button as anchor; the button shows itself
    // busy until the returned task ends.
    using ChangeAction = std::function<QCoro::Task<void>(QWidget* anchor)>;
    ExerciseVideoFrame(const QString& url, const QString& changeLabel, ChangeAction onChange, Options options,
                       QWidget* parent = nullptr);

    QString url() const { return m_url; }
    VideoClip* clip() const { return m_clip; }
    VideoOverlayButton* changeButton() const { return m_change; }
    // The controls bar (none unless asked for).
    class TrailerSeekBar* controlsBar() const { return m_bar; }
    void togglePause();
    bool hasFailed() const { return m_failed; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void failed();
    // The pointer held on the picture for half a second (the touch form of a right click).
    void longPressed(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect pictureRect() const;
    void refreshBar();

    QString m_url;
    Options m_options;
    VideoClip* m_clip = nullptr;
    VideoOverlayButton* m_change = nullptr;
    bool m_failed = false;
    bool m_held = false;
    QPoint m_pressGlobal;
    QObject* m_hold = nullptr;  // the press timer (core::ClockTimer)
    class TrailerSeekBar* m_bar = nullptr;
};
