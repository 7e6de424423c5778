#pragma once
// The cardio panel of the workout player: a stopwatch counting up to the
// target time (ticks in the last five seconds, the end sound, the minutes
// reported to the set) and two large inputs for the set's duration and
// distance.

#include <QWidget>
#include <functional>

class QLabel;
class AppActionButton;
class GlyphButton;
class CardioInput;
class WorkoutPlayerHost;
namespace core {
class ClockTimer;
}

class CardioTimer : public QWidget {
    Q_OBJECT
public:
    // report: whole minutes, when the target is reached and on pause.
    CardioTimer(int targetMinutes, std::function<void(int)> report, QWidget* parent = nullptr);

    int targetSeconds() const;
    int seconds() const { return m_seconds; }
    bool isRunning() const { return m_running; }
    bool isFinished() const { return m_seconds >= targetSeconds(); }
    void start();
    void pause();
    void reset();
    // "07:30"; 600 minutes give "600:00".
    static QString fmt(int seconds);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void onTick();
    void refresh();

    int m_minutes;
    std::function<void(int)> m_report;
    core::ClockTimer* m_timer;
    int m_seconds = 0;
    bool m_running = false;
    QLabel* m_caption;
    QLabel* m_left;
    AppActionButton* m_main;
    GlyphButton* m_reset;
};

class CardioPanel : public QWidget {
    Q_OBJECT
public:
    CardioPanel(WorkoutPlayerHost& host, QWidget* parent = nullptr);
    // Rebuilt for a new exercise or set; the inputs follow the set's values.
    void refresh();
    CardioTimer* timer() const { return m_timer; }

private:
    WorkoutPlayerHost& m_host;
    QString m_key;
    CardioTimer* m_timer = nullptr;
    CardioInput* m_duration = nullptr;
    CardioInput* m_distance = nullptr;
};
