#pragma once
// What a trainer owes the gym for a period ("Guadagni" on the trainer's own
// profile): the commission due at the gym's rate on the period's revenue,
// the period selector ("Mese", "Scorso", "Anno", "Tutto") and where the
// revenue came from (one-to-one sessions and client subscriptions). Only
// the newest load's answer is shown; a period whose figures could not be
// read shows "Nessun dato disponibile", never the figures of another period.

#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QHBoxLayout;
class QVBoxLayout;

namespace commissions {

// "€37.20": euros with two decimals after a point, no thousands separator.
QString euro(double amount);
// "12%": the rate with no decimals.
QString ratePill(double rate);
// "1 transazione", "0 transazioni".
QString transactions(int count);
// A count of the reply (a number truncated, missing 0).
int countOf(const QJsonObject& summary, const char* key);
// An amount of the reply (missing 0).
double amountOf(const QJsonObject& summary, const char* key);

}  // namespace commissions

class TrainerCommissionsSection : public QWidget {
    Q_OBJECT
public:
    explicit TrainerCommissionsSection(core::ProviderContainer& container, QWidget* parent = nullptr);

    const QString& period() const { return m_period; }
    bool isLoading() const { return m_loading; }
    const std::optional<QJsonObject>& summary() const { return m_summary; }

    // Chooses a period (also the current one) and loads it.
    void choose(const QString& period);
    QCoro::Task<void> load();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QHBoxLayout* periodSelector();

    core::ProviderContainer& m_container;
    QVBoxLayout* m_column = nullptr;
    QString m_period = QStringLiteral("month");
    bool m_loading = true;
    bool m_shownOnce = false;
    int m_generation = 0;
    std::optional<QJsonObject> m_summary;
};
