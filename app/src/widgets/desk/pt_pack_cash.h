#pragma once
// "Incassato" of a personal-training pack request paid in cash, for the
// desk's banner and the owner's PT-packs card: the question with the amount
// before anything is sent, the acceptance as a money intent of the session
// (pt_pack_requests::acceptOnce: one key, kept on disk), "Verifica" of an
// acceptance whose answer was lost (a read of the pending requests: gone
// means taken; still waiting means not taken, offered again with the same
// key), and the payment's receipt offered once the backend confirmed it.
//
//   if (!co_await pt_pack_cash::confirm(this, request)) co_return;
//   const money_intents::Answer a = co_await pt_pack_requests::acceptOnce(api, intents, id);
//   if (a.confirmed()) co_await pt_pack_cash::offerReceipt(this, api, a.reply);

#include "services/money_intents.h"

#include <QJsonObject>
#include <QString>
#include <memory>

#include <qcoro/qcorotask.h>

class ApiClient;
class PtPackService;
class QWidget;

namespace pt_pack_cash {

// "49,50 €": the request's "price_paid".
QString amountText(const QJsonObject& request);
// "Confermi di aver incassato 49,50 € in contanti da Giulia Rossi per «5 sessioni PT»?"
QString question(const QJsonObject& request);
// The question ("Conferma incasso" / "Annulla"); false when declined or dismissed.
QCoro::Task<bool> confirm(QWidget* context, QJsonObject request);

// What the card says while the acceptance's outcome is not known.
QString unknownText();

// "Verifica": the pending requests read again. Confirmed when the request is
// no longer waiting (the intent ends), not applied when it still waits (the
// intent is ready again with its key), unknown when the read failed.
QCoro::Task<money_intents::Answer> verify(std::shared_ptr<PtPackService> service, MoneyIntentStore* store, QString requestId);

// The receipt of the confirmed payment ("payment_id", "receipt_url" of the
// reply), as the desk's other payments offer it: "Stampa ricevuta?" and the
// print. Nothing when the reply names no receipt.
QCoro::Task<void> offerReceipt(QWidget* context, std::shared_ptr<ApiClient> api, QJsonObject reply);

}  // namespace pt_pack_cash
