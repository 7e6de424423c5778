#pragma once
// A professional's requests and payments ("Richieste"): the clients'
// booking requests to accept or decline ("Prenotazioni in attesa"), the
// sessions confirmed but not paid yet ("Da incassare") with the payment to
// record, and the plan change requests below. The same view is the side
// panel's Requests tab (docked) and a pushed page (with its top bar and the
// panel's tab strip).
//
// The lists come from trainerPendingAppointmentsProvider and
// trainerUnpaidAppointmentsProvider; what is answered or paid here leaves
// its list at once, before they reload. A request or session being answered
// is busy from the first tap until its flow ends (no second answer, no
// second payment). Rows are built only while near the view, so thousands
// of entries stay cheap.
//
// A request paid by card moves money when it is answered ("Accetta" takes the
// payment, "Rifiuta" refunds it): its answer is a money intent of the session
// ("appointment-accept/<id>", "appointment-decline/<id>": one key, kept on
// disk). An answer lost, a time-out or a 5xx is "Esito non confermato": the
// request shows it with "Verifica" (a read of the pending list: gone means
// answered; still waiting offers the answers again, the same key kept).
// A session's recorded payment ("appointment-payment/<id>") is kept the same
// way: a lost answer shows the session as "Esito non confermato" with
// "Verifica", which reads the sessions still to collect (gone, when it was
// listed before the sending: recorded; still listed: not recorded, "Registra"
// sends the same key again). A session the server did not list before (just
// accepted) cannot be told from that list: the trainer is shown what was
// sent and chooses.

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class LazyRowList;
class TrainerChangeRequestsSection;

namespace trainer_requests {

// A value's string form ("id", "client_id").
QString idOf(const QJsonObject& entry, const char* key = "id");
// "price" in cents (missing or not a number: 0).
qint64 priceCents(const QJsonObject& entry);
// "days_overdue" as a whole number (0 when missing).
int daysOverdue(const QJsonObject& session);
// "Pacchetto PT", "POS", "Bonifico", else "Contanti".
QString methodLabel(const QString& method);
// "2026-03-12 · Contanti · 3 gg fa" (no days part below 1).
QString unpaidSubtitle(const QJsonObject& session);
// Whether an accepted request still has to be paid: price above 0,
// "payment_status" "pending" and a method other than "pt_pack".
bool leavesSomethingToCollect(const QJsonObject& request);
// The local copy of an accepted request: "status" "confirmed", "days_overdue" 0.
QJsonObject acceptedCopy(const QJsonObject& request);
// The pending list without the answered ids, in the server's order.
QList<QJsonObject> pendingShown(const QList<QJsonObject>& pending, const QSet<QString>& answered);
// The just-accepted copies the server does not list yet, then the server's
// unpaid list; paid ids left out.
QList<QJsonObject> toCollect(const QList<QJsonObject>& justAccepted, const QList<QJsonObject>& unpaid,
                             const QSet<QString>& paid);
// "Mario Rossi — 2026-03-12 alle 18:00" (values as received).
QString declineLine(const QJsonObject& request);
// An amount of the offer lookup: 50 euros as "50.0", 12.5 as "12.5".
QString lookupAmount(qint64 cents);
// Whether answering the request moves money (paid by card).
bool answerMovesMoney(const QJsonObject& request);
QString acceptIntent(const QString& id);
QString declineIntent(const QString& id);
// The kept intent of recording a session's payment ("Registra").
QString paymentIntent(const QString& id);

}  // namespace trainer_requests

class TrainerRequestsScreen : public QWidget {
    Q_OBJECT
public:
    TrainerRequestsScreen(core::ProviderContainer& container, bool docked, QWidget* parent = nullptr);

    // What the lists show now.
    const QList<QJsonObject>& pendingRows() const { return m_pendingShown; }
    const QList<QJsonObject>& collectRows() const { return m_collectShown; }
    bool isBusy(const QString& id) const { return m_busy.contains(id); }
    LazyRowList* list() const { return m_list; }
    TrainerChangeRequestsSection* changeRequests() const { return m_changes; }

    QCoro::Task<void> accept(QJsonObject request);
    QCoro::Task<void> decline(QJsonObject request);
    // "Verifica" of an answer whose outcome is not known.
    QCoro::Task<void> verifyAnswer(QJsonObject request);
    // An answer of the request sent and not known yet.
    bool answerUnknown(const QString& id) const;
    QCoro::Task<void> recordPayment(QJsonObject session);
    // "Verifica" of a recorded payment whose outcome is not known: reads the
    // sessions still to collect, never sends the payment again.
    QCoro::Task<void> verifyPayment(QJsonObject session);
    // A session's payment sent and not known yet.
    bool paymentUnknown(const QString& id) const;
    // Reads both lists again (the pull and "Riprova").
    void refresh();
    // Builds the rows again from the lists and the panel's marks.
    void rebuild();
    // How often the rows were built.
    int builds() const { return m_builds; }

private:
    // A rebuild for the lists read: the first one in the turn after the
    // panel's first paint (its frame shows without the rows), later ones in
    // a turn of their own (lists read together, or a reply landing beside
    // other work, build the rows once and not in that turn).
    void askForRebuild();
    void toast(const QString& message, bool error = false);
    void parkFocus();
    // The entry of an id as the list holds it now (a kept row was built from an older copy).
    static QJsonObject currentEntry(const QList<QJsonObject>& rows, const QString& id, const QJsonObject& fallback);
    QCoro::Task<void> paymentFlow(QJsonObject session);

    core::ProviderContainer& m_container;
    bool m_docked;
    QSet<QString> m_busy;
    QSet<QString> m_answered;
    QSet<QString> m_paid;
    QList<QJsonObject> m_justAccepted;
    QList<QJsonObject> m_pendingShown;
    QList<QJsonObject> m_collectShown;
    LazyRowList* m_list = nullptr;
    TrainerChangeRequestsSection* m_changes = nullptr;
    int m_builds = 0;
    bool m_rebuildAsked = false;
};
