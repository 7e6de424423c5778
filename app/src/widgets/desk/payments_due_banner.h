#pragma once
// The banner of membership payments due over the owner's client console:
// up to four clients with what they owe and since or until when, "e altri N
// clienti…", "Gestisci" (the renewals due) and "Nascondi". A gym that takes
// payments by hand sees every renewal due; any other only the overdue ones.
// The view is built from its rows and the gym's payment mode; its owner
// keeps the rows (payments_due::fetchRows), the hidden flag and the order
// of the loads.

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
// The renewals due over the banner's 10 days; none when the request fails
// or the reply is not a map whose "renewals" is a list (an absent one is empty).
QCoro::Task<std::optional<QList<QJsonObject>>> fetchRows(std::shared_ptr<OwnerService> service);

}  // namespace payments_due

class PaymentsDueBanner : public QWidget {
    Q_OBJECT
public:
    // Hidden when the mode leaves no row to show.
    PaymentsDueBanner(QList<QJsonObject> rows, QString paymentMode, QWidget* parent = nullptr);

    // The rows shown, in order.
    QList<QJsonObject> shown() const { return payments_due::shownRows(m_rows, m_paymentMode); }

    std::function<void(QString clientId)> onOpenClient;
    std::function<void()> onManage;
    // "Nascondi".
    std::function<void()> onHide;

private:
    void build();
    QList<QJsonObject> m_rows;
    QString m_paymentMode;
};
