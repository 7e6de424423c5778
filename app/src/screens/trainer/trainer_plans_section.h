#pragma once
// The trainer's plans page ("I miei piani"): two tabs over the plans
// overview. "Palestra" holds the terms of the gym the trainer works for (how
// it takes payments, the session rate, the gym's share, its offers and packs
// on the trainer's sessions, the clients holding a pack, and the gym switch
// for trainers of several gyms); "Personali" holds the trainer's own plans
// sold by card, with the editor, or the card asking to connect Stripe.
//
// It loads the overview and the pack clients when built, when the program
// comes back to the foreground and after each change it makes. Only the
// newest load is applied; a failed first load shows the failure with
// "Riprova" instead of facts it does not know; a failed later load keeps
// what is shown.
//
//   new TrainerPlansSection(container, [this] { openSettingsPage("payments"); });

#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;
namespace core {
class ProviderContainer;
}

// How the gym takes payments, as the page's header shows it: "Pagamenti al
// banco" (manual) or "Pagamenti online", in its tone as it reads on its tint.
QWidget* trainerPaymentModePill(bool manual);

class TrainerPlansSection : public QWidget {
    Q_OBJECT
public:
    TrainerPlansSection(core::ProviderContainer& container, std::function<void()> onOpenPayments, QWidget* parent = nullptr);

    QCoro::Task<void> _load();
    // Shows a loaded overview and its pack clients (what a successful load
    // does); a load still running is then too old to be applied.
    void _apply(const QJsonObject& overview, const QList<QJsonObject>& packClients);
    void selectTab(int tab);

    // Flows of the page (trainer_plans_flows.cpp).
    QCoro::Task<void> _showEditor(std::optional<QJsonObject> existing = std::nullopt);
    QCoro::Task<void> _editRate();
    QCoro::Task<void> _pickGym();

    int tab() const { return _tab; }
    bool loading() const { return _loading; }
    const std::optional<QJsonObject>& overview() const { return _overview; }
    const QList<QJsonObject>& packClients() const { return _packClients; }
    const std::optional<QString>& loadFailure() const { return m_failure; }

private:
    void rebuild();
    QWidget* segments();
    void personalSide(QVBoxLayout* column);
    void gymSide(QVBoxLayout* column);
    QWidget* rateRow();
    QWidget* switchGymRow(const QJsonObject& gym);
    bool _stripeConnected() const;
    std::optional<double> _sessionRate() const;
    std::optional<QJsonObject> _gym() const;

    core::ProviderContainer& m_container;
    std::function<void()> m_onOpenPayments;
    std::optional<QJsonObject> _overview;
    std::optional<QList<QJsonObject>> _offerings;
    QList<QJsonObject> _packClients;
    bool _loading = true;
    int _tab = 0;
    quint64 m_generation = 0;
    // The first load failed and nothing is known yet.
    std::optional<QString> m_failure;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
};

// The widget builders of the page's rows, shared with the benchmark.
namespace trainer_plans_views {
QWidget* offeringTile(const QJsonObject& offering, std::function<void()> onEdit);
QWidget* offerTile(const QJsonObject& offer);
QWidget* packTile(const QJsonObject& pack);
QWidget* packClientRow(const QJsonObject& client);
}  // namespace trainer_plans_views
