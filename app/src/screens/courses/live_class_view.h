#pragma once
// What a trainer keeps on screen while teaching a group course: the
// course's exercises one after the other with a countdown each (presets,
// start and pause, reset, an optional advance to the next exercise when it
// ends), the sequence with what is done, and a panel with the course's
// playlists, which open in the outside application. It sends nothing and
// plays nothing itself. The countdown runs on the program's clock; a tick
// repaints only the time.

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

class AppSwitch;
class CourseTintButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace core {
class ClockTimer;
}

namespace live_class {
// "01:30": minutes and seconds, each at least two digits.
QString formatTime(int seconds);
// An exercise's "duration" in seconds, 60 when it has none.
int durationOf(const QJsonObject& exercise);
// The first link is a Spotify playlist, album or track.
bool firstIsSpotify(const QList<QJsonObject>& links);
}  // namespace live_class

// The countdown's face: the time in large monospaced digits.
class LiveCountdownFace : public QWidget {
    Q_OBJECT
public:
    LiveCountdownFace(QColor color, QWidget* parent = nullptr);
    void setSeconds(int seconds);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
    QString m_text;
};

class LiveClassView : public QWidget {
    Q_OBJECT
public:
    LiveClassView(QJsonObject course, std::function<void()> onClose, QWidget* parent = nullptr);
    ~LiveClassView() override;

    int currentIndex() const { return m_index; }
    int remainingSeconds() const { return m_remaining; }
    bool isRunning() const { return m_running; }
    bool autoAdvance() const { return m_autoAdvance; }
    bool musicShown() const { return m_showMusic; }
    bool spotifyPromptShown() const;
    int exerciseCount() const { return int(m_exercises.size()); }
    QString timeText() const;
    LiveCountdownFace* face() const { return m_face; }

    void toggleTimer();
    void resetTimer();
    void setQuickTimer(int seconds);
    void nextExercise();
    void previousExercise();
    void chooseExercise(int index);
    void setAutoAdvance(bool on);
    void toggleMusic();
    void finish();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void tick();
    void stopTimer();
    void loadExercise(int index);
    void build();
    void refreshExercise();
    void refreshControls();
    void refreshMusic();
    QWidget* buildExerciseArea();
    QWidget* buildMusicPanel();
    QWidget* buildExerciseList();
    bool wide() const;

    QJsonObject m_course;
    std::function<void()> m_onClose;
    QList<QJsonObject> m_exercises;
    QList<QJsonObject> m_links;
    QColor m_color;
    QColor m_colorEnd;
    int m_index = 0;
    int m_remaining = 60;
    bool m_running = false;
    bool m_autoAdvance = false;
    bool m_showMusic = true;
    bool m_firstIsSpotify = false;
    bool m_spotifyPrompt = false;
    bool m_wideLayout = false;
    core::ClockTimer* m_timer = nullptr;

    QLabel* m_counter = nullptr;
    QWidget* m_musicChip = nullptr;
    QWidget* m_body = nullptr;
    QLabel* m_name = nullptr;
    QWidget* m_chips = nullptr;
    LiveCountdownFace* m_face = nullptr;
    QWidget* m_startButton = nullptr;
    AppSwitch* m_autoSwitch = nullptr;
    CourseTintButton* m_previous = nullptr;
    CourseTintButton* m_next = nullptr;
    QList<QWidget*> m_rows;
    QWidget* m_musicBody = nullptr;
    QWidget* m_musicHeader = nullptr;
    QWidget* m_spotifyCard = nullptr;
};

// Opens the live class in a modal dialog that a click outside does not
// close; ends when the class ends.
QCoro::Task<void> showLiveClass(QWidget* context, QJsonObject course);
