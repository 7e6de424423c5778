#pragma once
// The large card at the top of the client dashboard that says what to do
// about training today: start or review today's workout (with its exercises
// as a scrolling strip of numbered tiles), rest and see what comes next,
// wait for the trainer's programme, or create a first workout. The card
// holds no state: the dashboard's workout slot computes its inputs, picks
// the state and binds the taps.
//
// Also the four summaries of a workout's block list used by the strip:
//   flattenWorkoutExercises(blocks)  supersets and circuits opened into their exercises
//   workoutTotalSets(exercises)      the sum of "sets"
//   workoutMuscleTag(exercise)       "Petto", "Dorso" … or the muscle as typed
//   workoutSetsLabel(exercise)       "4 × 8-10", "12", "3 serie" or empty
//
// The animated layers (the glow under the today and no-plan cards, the moon
// of the rest card, the lit days of the week preview) each repaint alone on
// an ambient tick; the texts above them keep their rasters (HomeText).

#include "widgets/home_motion.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class HomeText;
class QScrollArea;

enum class HomeWorkoutState { today, done, rest, noPlan, waitingTrainer };
// "HomeWorkoutState.today" …
QString homeWorkoutStateText(HomeWorkoutState state);

QList<QJsonObject> flattenWorkoutExercises(const QList<QJsonObject>& blocks);
int workoutTotalSets(const QList<QJsonObject>& exercises);
QString workoutMuscleTag(const QJsonObject& exercise);
QString workoutSetsLabel(const QJsonObject& exercise);
// The rest card's tip of the day (index by whole days since 1 January, modulo 3).
int homeRestTipIndex(const QDateTime& localNow);
QString homeRestTip(int index);

struct HomeWorkoutCardArgs {
    HomeWorkoutState state = HomeWorkoutState::noPlan;
    QString title;
    std::optional<QString> duration;
    std::optional<QString> difficulty;
    QList<QJsonObject> exercises;  // today's block list
    std::optional<QJsonObject> nextWorkout;
    std::function<void()> onPrimary;
    std::function<void()> onCoop;                              // none: no "Co-op" button
    std::function<void(const QJsonObject&)> onExerciseTap;     // none: inert tiles
    std::function<QWidget*(const QColor&)> headerTrailing;     // the overflow menu
    QString actionKey;                                         // object name of the action row
    // The same card on screen (the data and which buttons exist; not the bindings).
    bool showsSameAs(const HomeWorkoutCardArgs& other) const;
};

// The focusable tap wrapper of the strip's tiles and the card's buttons:
// press feedback, Enter or Space, the clicking hand, and a 2 px ring in the
// primary ink over the child while the keyboard focus is on it.
class HomeTappable : public Pressable {
    Q_OBJECT
public:
    HomeTappable(QWidget* child, std::function<void()> onTap, double radius, double pressedScale = 0.97,
                 const QString& semanticLabel = QString(), QWidget* parent = nullptr);
    double radius() const { return m_radius; }
    bool showsRing() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    double m_radius;
    QWidget* m_ring;
};

// The scrolling strip of today's exercises under its rail of dots.
class HomeWorkoutStrip : public QWidget {
    Q_OBJECT
public:
    HomeWorkoutStrip(QList<QJsonObject> exercises, bool done, std::function<void(const QJsonObject&)> onTap,
                     QWidget* parent = nullptr);
    // W = 132 n + 10 (n − 1) + 20 + 24.
    static double contentWidthFor(int count);
    bool atStart() const { return m_atStart; }
    bool atEnd() const { return m_atEnd; }
    bool needsFades() const;
    bool showsLeftFade() const { return needsFades() && !m_atStart; }
    bool showsRightFade() const { return needsFades() && !m_atEnd; }
    QScrollArea* list() const { return m_scroll; }
    int syncRebuilds() const { return m_rebuilds; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void _sync();
    void applyFades();
    QList<QJsonObject> m_exercises;
    QScrollArea* m_scroll;
    QWidget* m_fades;
    bool m_atStart = true;
    bool m_atEnd = false;
    int m_rebuilds = 0;
};

class HomeWorkoutCard : public QWidget {
    Q_OBJECT
public:
    explicit HomeWorkoutCard(HomeWorkoutCardArgs args, QWidget* parent = nullptr);
    // New inputs in place: the card rebuilds its content when it would show
    // something else, otherwise nothing changes.
    void setArgs(HomeWorkoutCardArgs args);
    HomeWorkoutState state() const { return m_args.state; }
    // The animated layer of the variant: the glow (today, done, no plan) or the moon (rest).
    QWidget* ambientLayer() const { return m_ambientLayer; }
    // Paints of the animated layer (each one an ambient step it drew).
    int ambientPaints() const;

private:
    QWidget* buildToday();
    QWidget* buildRest();
    QWidget* buildNoPlan();
    QWidget* header(const QString& label, bool doneMark);

    HomeWorkoutCardArgs m_args;
    QWidget* m_variant = nullptr;
    QWidget* m_ambientLayer = nullptr;
};
