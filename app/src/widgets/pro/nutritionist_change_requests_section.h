#pragma once
// The clients' requests to change their personal data, at the top of the
// nutritionist's client list: "Richieste modifica dati (n)" and one card per
// request (the client, one line per requested value, the client's note,
// "Rifiuta" and "Approva"). It takes no room while it first loads, after a
// failed load and when nothing waits for an answer.
//
// It loads "/api/nutritionist/data-change-requests?status=pending" when first
// shown and again whenever the practice bundle (nutritionistDataProvider) has
// a new value; only the newest load's answer is used, and a request answered
// here stays out of every later list, so a reload asked before an answer
// arrived never brings it back. An answer marks its request busy (no taps, a
// spinner on "Approva"); a success removes it with "Modifica approvata" or
// "Modifica rifiutata", a failure says "Errore" and leaves it active.

#include <QJsonObject>
#include <QJsonValue>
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

namespace change_requests {

// "Peso", "Altezza" … for the known keys; any other key is its own label.
QString fieldLabel(const QString& key);
// A value as the card shows it: "Uomo" / "Donna" for "gender", " kg" after
// "weight" and "weight_goal", " cm" after "height_cm", else the value's text.
QString formatValue(const QString& key, const QJsonValue& value);
// The value's text: texts as they are, numbers as decoded (72.5, 170,
// 72.0 for a decimal number written so), true/false, lists in brackets, maps
// in braces, a missing value "null".
QString valueText(const QJsonValue& value);

}  // namespace change_requests

class NutritionistChangeRequestsSection : public QWidget {
    Q_OBJECT
public:
    explicit NutritionistChangeRequestsSection(core::ProviderContainer& container, QWidget* parent = nullptr);

    // The requests shown (none until the first load ended).
    const std::optional<QList<QJsonObject>>& requests() const { return m_requests; }
    bool isLoading() const { return m_loading; }
    bool isBusy(const QString& id) const { return m_busy.contains(id); }
    int loads() const { return m_loadsStarted; }

    QCoro::Task<void> load();
    QCoro::Task<void> respond(QString id, QString decision);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* card(const QJsonObject& request);

    core::ProviderContainer& m_container;
    std::optional<QList<QJsonObject>> m_requests;
    bool m_loading = true;
    bool m_shownOnce = false;
    int m_loadsStarted = 0;
    QSet<QString> m_busy;
    QSet<QString> m_answered;
    QVBoxLayout* m_column = nullptr;
};
