#pragma once
// The banner of membership payments due over the owner's client console:
// up to four clients with what they owe and since or until when, "e altri N
// clienti…", "Gestisci" (the renewals due) and "Nascondi". A gym that takes
// payments by hand sees every renewal due; any other only the overdue ones.
// Only the reply of the newest load is applied; a failed load keeps the
// rows it had.

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class OwnerService;
class QVBoxLayout;

namespace payments_due {

// Whole days from today's local midnight to the local midnight of the due
// date; a text without an offset is a server time in UTC. None for no text
// or one that does not read.
std::optional<int> daysUntilDue(const QString& text, const QDate& today);
// "Pagamento scaduto da 3g", "Pagamento in scadenza domani", ….
QString dueMessage(const QJsonObject& row, const QDate& today);
// The rows the banner shows for this payment mode, in the reply's order.
QList<QJsonObject> shownRows(const QList<QJsonObject>& rows, const QString& paymentMode);

}  // namespace payments_due

class PaymentsDueBanner : public QWidget {
    Q_OBJECT
public:
    explicit PaymentsDueBanner(QWidget* parent = nullptr);

    // Loads the renewals due over 10 days; only the newest load is applied.
    QCoro::Task<void> load(std::shared_ptr<OwnerService> service);
    void setRows(QList<QJsonObject> rows);
    void setPaymentMode(const QString& mode);
    // A switch of gym: shown again, no rows until the new gym's arrive.
    void resetForGym();
    const QList<QJsonObject>& rows() const { return m_rows; }
    bool isHiddenByOwner() const { return m_hidden; }

    std::function<void(QString clientId)> onOpenClient;
    std::function<void()> onManage;

private:
    void rebuild();
    QList<QJsonObject> m_rows;
    QString m_paymentMode;
    bool m_hidden = false;
    int m_generation = 0;
    QVBoxLayout* m_column = nullptr;
};
