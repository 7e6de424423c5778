#pragma once
// The receipts the demo gyms issued, as the archive reads them: one for each
// payment of the gym's year in the demo world (and in the large gym the
// desk's small sales of the last month, 300 receipts a day): GET "/api/owner/receipts" (owner and staff) with
// "id", "created" (seconds), "amount_cents", "currency", "description",
// "client_name", "receipt_code", "is_ricevuta_sportiva", "source",
// "ricevuta_pdf_url" (an absolute link on this backend); DELETE
// "/api/owner/receipts/<id>" (a Stripe receipt is refused with 400
// {"detail"}); GET "/api/owner/payments/<id>/ricevuta-pdf" for those ids:
// an A5 page with a coloured header, the number, the client and the total.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

namespace fake {

class FakeGym;

// Registers the routes (the receipt PDF route passes other ids on to the earlier handler).
void addReceiptArchiveRoutes(FakeGym& gym);
// The A5 receipt PDF of one receipt map ("receipt_code", "created",
// "client_name", "description", "amount_cents"): a coloured header, the
// number, the client, the total.
QByteArray receiptArchivePdf(const QJsonObject& receipt);
// The receipts of a gym as listed now (tests).
QJsonArray archiveReceipts(FakeGym& gym, const QString& gymId);

}  // namespace fake
