#pragma once
// A new client's first steps on the dashboard: "Inizia da qui" with four
// steps (weight, first progress photo, first workout, a trainer or a gym),
// a progress ring and one row per step that leads to where it is done.
// When the last step ticks off while the card is shown it plays a short
// celebration with confetti, collapses and reports it (the dashboard then
// stores the hidden flag). The hide button reports at once.

#include "widgets/home/home_slots.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QVariantAnimation;

class StartHereCard : public QWidget {
    Q_OBJECT
public:
    StartHereCard(QList<StartHereStep> steps, std::function<void()> onCelebrated, std::function<void()> onHide,
                  QWidget* parent = nullptr);
    ~StartHereCard() override;

    static constexpr int kCelebrateMs = 2800;
    static constexpr int kLeaveMs = 420;

    // "Quattro passi per partire col piede giusto.", "Manca un passo.", "Mancano {n} passi."
    static QString progressLine(int done, int total);
    // Replaces the steps (ticking the rows); celebrates when they all became done.
    void setSteps(QList<StartHereStep> steps);
    bool celebrating() const { return m_celebrating; }
    bool leaving() const { return m_leaving; }
    bool confettiRunning() const;
    // The index of the first open step, -1 when all are done.
    int nextIndex() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void build();
    void _celebrate();
    QList<StartHereStep> m_steps;
    std::function<void()> m_onCelebrated;
    std::function<void()> m_onHide;
    QWidget* m_card = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_hide = nullptr;
    class StartHereConfetti* m_confetti = nullptr;
    bool m_celebrating = false;
    bool m_leaving = false;
};
