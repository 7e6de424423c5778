/*
 * Adds two offer routes to a fake gym, one where a signed-in client takes a discount for the next
 * renewal and one where an owner reads who redeemed an offer. The client route remembers who
 * already holds a discount in a state object that its handler shares. The owner route keeps
 * nothing: it builds its answer from fixed demo rows dated back from the current clock.
 */
#include "support/fake_promo_offers.h"

#include "core/wall_clock.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <memory>

namespace fake {

namespace {

// Held by a shared_ptr captured in the apply handler, so it lives as long as that handler does.
// Each call of addPromoOfferRoutes starts with an empty set.
struct PromoOffersState {
    QSet<QString> appliedBy;  // clients with a discount waiting for their next renewal
};

QString promoStamp(const QDateTime& t) { return t.toUTC().toString(Qt::ISODate); }

// A null name or username leaves its key out of the row altogether, so a reader meets a missing
// field and not an empty string.
QJsonObject redemption(const char* name, const char* username, const QDateTime& at, const char* label) {
    QJsonObject r{{"redeemed_at", promoStamp(at)}, {"source_label", QString::fromUtf8(label)}};
    if (name) r.insert("name", QString::fromUtf8(name));
    if (username) r.insert("username", QString::fromUtf8(username));
    return r;
}

// The redemptions of the demo offers, as the backend reports them.
QJsonObject redemptionsOf(const QString& offerId, const QDateTime& now) {
    // Four rows but three redeemers: Marco Rossi appears twice and counts once, and the row
    // without name or username counts as a person of its own.
    if (offerId == QLatin1String("of-17"))
        return {{"redemptions", QJsonArray{redemption("Giulia Bianchi", "giulia.b", now.addDays(-1), "Rinnovo"),
                                           redemption("Marco Rossi", "marco.rossi", now.addDays(-3), "In app"),
                                           redemption("Marco Rossi", "marco.rossi", now.addDays(-9), "Reception"),
                                           redemption(nullptr, nullptr, now.addDays(-12), "Reception")}},
                {"redemption_count", 4},
                {"redeemer_count", 3},
                {"max_redemptions", 20}};
    if (offerId == QLatin1String("of-41"))
        return {{"redemptions", QJsonArray{redemption("Sara Conti", "sara.milano", now.addDays(-2), "In app")}},
                {"redemption_count", 1},
                {"redeemer_count", 1},
                {"max_redemptions", 5}};
    if (offerId == QLatin1String("of-21"))
        // An older backend without the counts: the rows are counted.
        return {{"redemptions", QJsonArray{redemption("Luca Moretti", "luca.milano", now.addDays(-4), "Reception"),
                                           redemption("Elena Greco", nullptr, now.addDays(-6), "Prova amico")}}};
    // One client with four redemptions, so the counts are 4 and 1. There is no "max_redemptions"
    // key here, unlike of-17 and of-41.
    if (offerId == QLatin1String("of-42"))
        return {{"redemptions", QJsonArray{redemption("Giulia Rossi", "demo.client", now.addDays(-5), "Pacchetto PT"),
                                           redemption("Giulia Rossi", "demo.client", now.addDays(-20), "Pacchetto PT"),
                                           redemption("Giulia Rossi", "demo.client", now.addDays(-40), "Coaching"),
                                           redemption("Giulia Rossi", "demo.client", now.addDays(-70), "Coaching")}},
                {"redemption_count", 4},
                {"redeemer_count", 1}};
    // An id outside the demo set is answered as an offer nobody redeemed, not as an error.
    return {{"redemptions", QJsonArray()}, {"redemption_count", 0}, {"redeemer_count", 0}};
}

}  // namespace

void addPromoOfferRoutes(FakeGym& gym) {
    auto state = std::make_shared<PromoOffersState>();
    gym.route("POST", "/api/client/offers/:offerId/apply-to-renewal", [state](const GymCall& call) {
        if (!call.account) return Reply::detail(401, QStringLiteral("Non autenticato"));
        if (call.param("offerId").isEmpty()) return Reply::detail(404, QStringLiteral("Offerta non trovata"));
        // The set holds user ids and not offer ids, so a client who applied of-17 also gets the
        // 409 for of-41.
        if (state->appliedBy.contains(call.account->userId))
            return Reply::json(QJsonObject{{"detail", QJsonObject{{"code", "already_applied"},
                                                                  {"message", QString::fromUtf8("Hai già uno sconto sul prossimo rinnovo.")}}}},
                               409);
        state->appliedBy.insert(call.account->userId);
        return Reply::empty();
    });
    gym.route("GET", "/api/owner/offers/:offerId/redemptions", [](const GymCall& call) {
        if (!call.account || call.account->role != QLatin1String("owner")) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
        // The clock is read on each request, so "one day ago" stays one day ago however long the
        // fake runs.
        return Reply::json(redemptionsOf(call.param("offerId"), core::currentDateTimeUtc()));
    });
}

}  // namespace fake
