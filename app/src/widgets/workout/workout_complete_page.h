#pragma once
// The page that covers the player once a session is saved: confetti, the
// success circle, "Allenamento Completato!", the session length (from one
// minute up) and the button back to the role's home.

#include <QList>
#include <QPointF>
#include <QWidget>
#include <functional>

class QVariantAnimation;

class WorkoutCompletePage : public QWidget {
    Q_OBJECT
public:
    WorkoutCompletePage(qint64 durationSeconds, bool isTrainer, QWidget* parent = nullptr);
    void setOnContinue(std::function<void()> onContinue) { m_onContinue = std::move(onContinue); }
    void continueNow();
    bool isTrainer() const { return m_trainer; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    struct Particle {
        QPointF velocity;
        QColor color;
        double size;
        double spin;
    };
    bool m_trainer;
    std::function<void()> m_onContinue;
    QVariantAnimation* m_confetti;
    QList<Particle> m_particles;
    double m_t = 0;
};
