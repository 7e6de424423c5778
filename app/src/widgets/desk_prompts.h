#pragma once
// The front desk's small prompts around money and removals, shared by the
// client record, the renewals, the desk payments and the enrolment wizard:
//
//   if (deskAsksForTender(settings)) {
//       const std::optional<QString> method = co_await showDeskPaymentMethodPrompt(this, name, cents);
//       if (!method) co_return;  // cancelled
//   }
//
// Amounts are integer cents. Every prompt answers through its task; a
// dismissed prompt answers as its cancel button does.

#include <QJsonObject>
#include <QString>
#include <QtGlobal>
#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

// True unless the gym's "payment_mode" (any letter case) is "manual": the
// desk then asks how the money was collected.
bool deskAsksForTender(const QJsonObject& gymSettings);
bool deskAsksForTenderIn(const QString& paymentMode);

// What a failed desk request says: "detail"."message" when "detail" is an
// object with a message, else "detail" as text, else the error's own text.
QString deskApiErrorMessage(std::exception_ptr error);

// "Registra pagamento": "Hai incassato <amount> da <name>. Come?" (amount "45,00 €") with
// "Contanti" (preselected) and "POS / Carta". "cash" or "pos"; none for
// "Annulla" or a dismissal.
QCoro::Task<std::optional<QString>> showDeskPaymentMethodPrompt(QWidget* context, QString clientName, qint64 amountCents);

// A sheet that only its two buttons close: "Il pagamento è andato a buon
// fine?" with the client, the description, the method and the amount.
// True only for "Sì, pagamento ricevuto".
// question: the sheet's title instead ("Pagamento POS riuscito?" for a card
// paid on the gym's own terminal, which tells the program nothing).
QCoro::Task<bool> showManualPaymentConfirmation(QWidget* context, QString clientName, QString description,
                                                QString methodLabel, qint64 amountCents, QString question = QString());

// "Rimuovi dalla palestra": the removal is confirmed by typing the client's
// name (trimmed, any letter case); true only then.
QCoro::Task<bool> showRemoveClientDialog(QWidget* context, QString clientName);
// Whether the typed text confirms the removal of this client.
bool removalNameMatches(const QString& typed, const QString& clientName);

