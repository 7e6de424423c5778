#pragma once
// The desk's question whether one of the gym's applicable offers goes on a
// payment (a renewal, an enrolment, a consultation paid at the desk):
//
//   const std::optional<QJsonObject> offer = co_await showDeskOfferPrompt(this, offers, label);
//   if (offer) offerId = json::textOf(offer->value("offer_id"));
//
// Offers are the maps of "/api/owner/offers/applicable" ("offer_id",
// "title", "discount_type", "discount_value", "plan_price",
// "discounted_price", "coupon_code", "is_pending").

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class OwnerService;
class QWidget;

namespace desk_offers {

// "-20%", "-12.5%" for a percent discount, else "-5,00 €", "-7,50 €".
QString discountText(const QJsonObject& offer);
// The index of the offer whose "coupon_code" equals the typed text in any
// letter case (surrounding blanks ignored); none for an empty or unknown code.
std::optional<int> couponMatch(const QList<QJsonObject>& offers, const QString& typed);
// The question over the tiles: one offer or several, with the label quoted.
QString question(int count, const QString& label);

}  // namespace desk_offers

// An empty list answers none at once and shows nothing. Otherwise the dialog
// "Offerta disponibile" (a tap outside does not close it) with one tile per
// offer, a coupon field when an offer has a coupon, "Prezzo pieno" (none) and
// "Applica offerta" (the chosen offer's map; the first unless another was
// chosen). Closing it by its "×" answers none.
QCoro::Task<std::optional<QJsonObject>> showDeskOfferPrompt(QWidget* context, QList<QJsonObject> offers, QString label);

// What the desk charges for a plan sold to a client: the offer chosen in the
// prompt (its "offer_id" when it has one, its "discounted_price" when that
// is a number) or the full price with no offer.
struct DeskOfferChoice {
    qint64 cents = 0;
    std::optional<QString> offerId;
};
// Asks the plan's applicable offers for the client and, when there are any
// and the context is still there, the prompt. Any failure on the way (the
// request, the prompt, the answer) is the full price with no offer.
QCoro::Task<DeskOfferChoice> askDeskOffer(QWidget* context, std::shared_ptr<OwnerService> service, QString planId,
                                          QString clientId, QString label, qint64 fullCents);
