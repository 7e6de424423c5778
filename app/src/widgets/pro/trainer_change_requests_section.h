#pragma once
// The clients' requests to change a workout or a split the trainer assigned
// ("Richieste modifica (n)"), under the bookings of the requests panel. Each
// card answers at once ("Rifiuta" / "Approva", no reply) or opens the detail
// dialog, which shows the exercises to change with their reasons and the
// client's message and takes an optional reply that reaches the client with
// the outcome. The section loads once when first shown and takes no room
// while it loads, after a failed load and when nothing waits.

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QVBoxLayout;

// The exercises to change: the map entries of "items" with a non-blank "exercise_name".
QList<QJsonObject> planChangeItemsOf(const QJsonObject& request);
// "Panca, Squat", "Panca, Squat e un altro", "Panca, Squat e altri 3"; the
// message when no exercise is named.
QString planChangeSummary(const QJsonObject& request);

struct PlanChangeDecision {
    QString decision;  // "approved" or "rejected"
    std::optional<QString> reply;
};

// The detail dialog "Richiesta di modifica"; none when closed without a decision.
QCoro::Task<std::optional<PlanChangeDecision>> showPlanChangeRequestDetail(QWidget* context, QJsonObject request);

class TrainerChangeRequestsSection : public QWidget {
    Q_OBJECT
public:
    explicit TrainerChangeRequestsSection(core::ProviderContainer& container, QWidget* parent = nullptr);

    const std::optional<QList<QJsonObject>>& requests() const { return m_requests; }
    bool isLoading() const { return m_loading; }
    bool isBusy(qint64 id) const { return m_busy.contains(id); }

    QCoro::Task<void> load();
    QCoro::Task<void> respond(qint64 id, QString decision, std::optional<QString> reply = std::nullopt);
    QCoro::Task<void> openDetail(QJsonObject request);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* card(const QJsonObject& request);

    core::ProviderContainer& m_container;
    std::optional<QList<QJsonObject>> m_requests;
    bool m_loading = true;
    bool m_shownOnce = false;
    QSet<qint64> m_busy;
    QVBoxLayout* m_column = nullptr;
};
