#pragma once
// Trainers' subscription plans as a client meets them: the price line of a
// plan, and the question asked before the client buys a plan while other
// trainer plans still renew ("Hai già un piano trainer attivo"), where each
// of those can be cancelled on the spot (it stays active until its paid
// period ends).

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace core {
class ProviderContainer;
}

// An ISO date text to the text shown, or none when it cannot be read.
using PlanDateFormatter = std::function<std::optional<QString>(const QString&)>;

// "€49,00 al mese": the price with two decimals and a comma (a missing one is
// 0), then the interval's label ("monthly" when missing; none for an unknown one).
QString trainerPlanPriceLine(std::optional<double> price, const std::optional<QString>& interval);

// The other plans the client would keep paying for: subscriptions not
// cancelling at their period end, of another offering than `offering`.
QList<QJsonObject> otherActivePlans(const QList<QJsonObject>& subscriptions, const QJsonObject& offering);

// True at once when there is no other plan; otherwise asks in a dialog and
// answers true only for "Continua".
QCoro::Task<bool> confirmAlongsideOtherPlans(QWidget* context, core::ProviderContainer& container,
                                             QList<QJsonObject> subscriptions, PlanDateFormatter formatter,
                                             QJsonObject offering);

// The interval's label ("al mese" …, Italian), none for an unknown interval.
std::optional<QString> trainerPlanIntervalLabel(const std::optional<QString>& interval);

// A trainer's plans with the client's state for each: "Iscriviti" for a plan
// not taken, "Annulla iscrizione" for a running one, and for one cancelled
// at its period end the "In scadenza" pill, the end date and "Riattiva".
class TrainerPlansList : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QJsonObject& offering)> subscribe;
        std::function<void(const QJsonObject& subscription)> cancel;
        std::function<void(const QJsonObject& subscription)> resume;
    };
    TrainerPlansList(QList<QJsonObject> offerings, QList<QJsonObject> subscriptions, PlanDateFormatter formatter, Actions actions,
                     QWidget* parent = nullptr);

    // The client's subscription of an offering: the first whose "offering_id" is its "id".
    static std::optional<QJsonObject> subFor(const QList<QJsonObject>& subscriptions, const QJsonObject& offering);

private:
    QWidget* row(const QJsonObject& offering);

    QList<QJsonObject> m_offerings;
    QList<QJsonObject> m_subscriptions;
    PlanDateFormatter m_formatter;
    Actions m_actions;
};

// The dialog's body: the explanation and one row per other plan, each with
// its cancel button (ClientService::cancelTrainerSubscription).
class OtherPlansList : public QWidget {
    Q_OBJECT
public:
    OtherPlansList(core::ProviderContainer& container, QList<QJsonObject> plans, PlanDateFormatter formatter,
                   QWidget* parent = nullptr);

    QSet<QString> running() const { return m_running; }
    QSet<QString> cancelled() const { return m_cancelled; }
    QCoro::Task<void> cancel(QJsonObject plan);

private:
    void rebuild();

    core::ProviderContainer& m_container;
    QList<QJsonObject> m_plans;
    PlanDateFormatter m_formatter;
    QSet<QString> m_running;
    QSet<QString> m_cancelled;
    QVBoxLayout* m_rows = nullptr;
};
