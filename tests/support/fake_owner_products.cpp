/*
 * Lays the owner's editable products (plans, offers, personal-training packs) over the routes a
 * fake gym already has. The earlier handlers are captured first, then wrapped or replaced by
 * routes sharing one state object that their closures keep alive. A gym's shelf fills on first use
 * from the earlier dashboard bundle, its packs from the client catalogue; later edits work on
 * those lists, while offers live in the demo world itself. Edits that can reach several gyms seed
 * all the owner's gyms first, then place a copy in each chosen one. Desk requests are joined with
 * the demo client's own by calling the client routes as that client.
 */
#include "support/fake_owner_products.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <memory>

namespace fake {

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace owner_products {

// The owner's shelf of a gym: the plans as the owner edits them and the PT
// packs; the offers are the gym's in the demo world (the desk and the
// automations read the same).
struct GymShelf {
    // Covers the plans and the renaming of the shared offer; the packs have their own flag because
    // they come from another route and may be asked for first.
    bool seeded = false;
    QList<QJsonObject> plans;
    // Set by shelfOf on each call. A shelf made by a plain byGym lookup has no gym yet, so
    // offers() may be called only on a shelf that came through shelfOf.
    FakeGym* gym = nullptr;
    QString gymId;
    QList<QJsonObject> packs;
    bool packsSeeded = false;
    QList<QJsonObject>& offers() { return gym->world().gym(gymId).offers; }
    const QList<QJsonObject>& offers() const { return gym->world().gym(gymId).offers; }
};

struct Shelves {
    // Handlers hold references into this hash, and inserting a new gym may move its entries. That
    // is one more reason to run seedAll before taking a shelf: afterwards the owner's gyms all
    // exist and no lookup inserts.
    QHash<QString, GymShelf> byGym;
    // One counter for new plans, templates and packs, across gyms: plan-new-1 may be followed by
    // plan-tpl-2 and pk-new-3, so no number comes twice.
    int nextId = 1;
    bool clientRequestSeeded = false;
    QHash<QString, QList<QJsonObject>> acceptedPacks;  // by client user id: packs paid at the desk
};

// The same call made as another account (the client whose requests the desk sees).
Reply callAs(const FakeGym::RouteHandler& handler, const GymCall& call, const GymAccount* account,
             const QHash<QString, QString>& params, const QByteArray& body = QByteArray()) {
    // A copy, so the caller's own request keeps its body. The headers go along unchanged, x-gym-id
    // included; the body is replaced, by an empty one unless the caller gives another.
    RecordedRequest request = call.request;
    request.body = body;
    GymCall as{request, params, account, call.token};
    return handler ? handler(as) : Reply::detail(404, QStringLiteral("no route"));
}
using ShelvesPtr = std::shared_ptr<Shelves>;

// Tests the account first, so a call without one is simply not an owner's and is refused, and
// handlers behind this check may use call.account freely.
bool ownerCall(const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); }

// Needs an account. The header counts only if it names one of the account's gyms: with g1 and g2,
// asking for g2 gives g2, while g9 or no header gives g1. An account without gyms gives an empty
// id.
QString gymOf(const GymCall& call) {
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty() && call.account->gymIds.contains(asked)) return asked;
    return call.account->gymIds.value(0);
}

// A body that is not a JSON object reads as an empty object, so callers see missing fields instead
// of an error.
QJsonObject replyObject(const Reply& r) { return QJsonDocument::fromJson(r.body).object(); }

// Compares ids as text, so a numeric id 7 in the JSON matches the "7" of a path. The first match
// wins; -1 means none.
int indexById(const QList<QJsonObject>& list, const QString& id) {
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).value("id").toVariant().toString() == id) return i;
    return -1;
}

QString gymName(FakeGym& gym, const QString& id) {
    const GymInfo* info = gym.gymById(id);
    return info ? info->name : id;
}

// The price a plan's card reads, from the price the editor sent.
void applyPrice(QJsonObject& plan) {
    // A missing duration counts as one month. So 1 reads monthly_price, 12 annual_price and, say,
    // 3 term_price; when that key is absent the plan keeps the price it has.
    const int months = plan.value("duration_months").toInt(1);
    const char* key = months == 1 ? "monthly_price" : (months == 12 ? "annual_price" : "term_price");
    if (plan.contains(QLatin1String(key))) plan.insert("price", plan.value(QLatin1String(key)));
}

// Writes both arrays from the same list, so gym_names at a position names the gym at that position
// in gym_ids. An id the gym does not know stands as its own name.
void nameGyms(FakeGym& gym, QJsonObject& item, const QStringList& ids) {
    QJsonArray names;
    for (const QString& id : ids) names.append(gymName(gym, id));
    item.insert("gym_ids", QJsonArray::fromStringList(ids));
    item.insert("gym_names", names);
}

// Anything that is not an array gives an empty list, so a missing gym_ids reads as no gyms.
QStringList idsOf(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& id : v.toArray()) out.append(id.toVariant().toString());
    return out;
}

// The status the backend derives for an offer.
QString statusOf(const QJsonObject& offer, const QString& previous) {
    // The first ten characters are the date, so a full timestamp works too. An offer that expires
    // today still runs; it is expired from tomorrow.
    const QDate expiry = QDate::fromString(offer.value("expires_at").toString().left(10), Qt::ISODate);
    if (expiry.isValid() && expiry < core::currentDate()) return QStringLiteral("expired");
    // Expiry has already been ruled out. An inactive offer that never had a status stays without
    // one, as a draft; one that had a status becomes paused. An active one keeps "scheduled" or
    // "ended", and anything else, such as "paused", becomes active.
    if (!offer.value("is_active").toBool()) return previous.isEmpty() ? QString() : QStringLiteral("paused");
    if (previous == QLatin1String("scheduled") || previous == QLatin1String("ended")) return previous;
    return QStringLiteral("active");
}

void setStatus(QJsonObject& offer, const QString& previous) {
    const QString status = statusOf(offer, previous);
    // The key is removed rather than left empty, so a draft carries no status field at all.
    if (status.isEmpty()) offer.remove("status");
    else offer.insert("status", status);
}

}  // namespace owner_products

// Call this after the routes it builds on are registered: the earlier handlers are looked up here,
// once, and one that is not there yet stays empty in the closures.
void addOwnerProductRoutes(FakeGym& gym) {
    namespace op = owner_products;
    auto shelves = std::make_shared<op::Shelves>();
    FakeGym* g = &gym;
    // Must be taken before the same path is routed again below, since the wrapper is meant to call
    // the handler that stood there before it.
    const FakeGym::RouteHandler earlierBundle = gym.routeHandler("GET", "/api/owner/dashboard-bundle");
    const FakeGym::RouteHandler earlierOfferPost = gym.routeHandler("POST", "/api/owner/offers");
    const FakeGym::RouteHandler catalogue = gym.routeHandler("GET", "/api/client/pt-packs/catalogue");
    const FakeGym::RouteHandler earlierPlans = gym.routeHandler("GET", "/api/owner/subscription-plans");

    // The gym's shelf, seeded from the demo bundle the first time (the
    // annual plan is sold in all the owner's gyms).
    auto shelfOf = [shelves, g, earlierBundle](const GymCall& call) -> op::GymShelf& {
        const QString gymId = op::gymOf(call);
        op::GymShelf& shelf = shelves->byGym[gymId];
        shelf.gym = g;
        shelf.gymId = gymId;
        // Without an earlier bundle the shelf stays unseeded and starts empty, but its gym is set,
        // so its offers can still be read.
        if (shelf.seeded || !earlierBundle) return shelf;
        shelf.seeded = true;
        // Asks the captured handler, not the route: the route's new handler calls shelfOf itself.
        const QJsonObject bundle = op::replyObject(earlierBundle(call));
        for (const QJsonValue& p : bundle.value("plans").toArray()) {
            QJsonObject plan = p.toObject();
            // Each gym's own copy, such as g1-open-12m, gets the same id, so that an edit or a
            // delete can find the plan in the other gyms by that id. An owner with one gym keeps
            // the original id.
            if (plan.value("id").toString().endsWith(QLatin1String("-open-12m")) && call.account->gymIds.size() > 1) {
                plan.insert("id", QStringLiteral("shared-open-12m"));
                op::nameGyms(*g, plan, call.account->gymIds);
                plan.insert("all_gyms", true);
            }
            shelf.plans.append(plan);
        }
        // The students' offer runs in all the owner's gyms.
        for (QJsonObject& offer : shelf.offers()) {
            if (offer.value("id").toString().endsWith(QLatin1String("-offer-studenti")) && call.account->gymIds.size() > 1) {
                offer.insert("id", QStringLiteral("shared-offer-studenti"));
                op::nameGyms(*g, offer, call.account->gymIds);
            }
        }
        return shelf;
    };
    // Every gym of the owner seeded (a shared item lives in each).
    auto seedAll = [shelves, shelfOf](const GymCall& call) {
        // Must run before a change that spans gyms. If a shared plan were placed in an unseeded
        // shelf, the later seeding would append a second copy with the same id.
        for (const QString& id : call.account->gymIds) {
            if (shelves->byGym.value(id).seeded) continue;
            RecordedRequest request = call.request;
            // shelfOf picks the gym from this header, so the caller's value, in whatever case its
            // name is written, makes way for the gym being seeded.
            request.headers.removeIf([](const auto& h) { return h.first.toLower() == "x-gym-id"; });
            request.headers.append({"x-gym-id", id.toUtf8()});
            GymCall other{request, call.params, call.account, call.token};
            shelfOf(other);
        }
    };
    auto ownerRoute = [&gym](const QString& method, const QString& pattern, FakeGym::RouteHandler handler) {
        gym.route(method, pattern, [handler](const GymCall& call) {
            // The check sits in front of the handler, so handlers registered this way can rely on
            // call.account being an owner's.
            if (!op::ownerCall(call)) return Reply::detail(403, QStringLiteral("Owners only"));
            return handler(call);
        });
    };

    ownerRoute("GET", "/api/owner/dashboard-bundle", [earlierBundle, shelfOf](const GymCall& call) {
        Reply r = earlierBundle(call);
        // An error from the earlier handler goes through untouched. On success just plans and
        // offers are swapped for the shelf's, so edits show up while the rest of the bundle stays
        // as it was.
        if (r.status != 200) return r;
        QJsonObject bundle = op::replyObject(r);
        op::GymShelf& shelf = shelfOf(call);
        QJsonArray plans, offers;
        for (const QJsonObject& p : shelf.plans) plans.append(p);
        for (const QJsonObject& o : shelf.offers()) offers.append(o);
        bundle.insert("plans", plans);
        bundle.insert("offers", offers);
        return Reply::json(bundle);
    });
    // The owner reads and edits the shelf; the desk's renewal sheet reads the
    // plans too: the shelf once the owner has it, else the gym's own plans.
    gym.route("GET", "/api/owner/subscription-plans", [shelves, shelfOf, earlierPlans](const GymCall& call) {
        const bool desk = call.account && call.account->role == QLatin1String("staff");
        if (!op::ownerCall(call) && !desk) return Reply::detail(403, QStringLiteral("Owners only"));
        // A desk call does not seed the shelf: until an owner has opened it, the earlier handler
        // answers.
        if (desk && !shelves->byGym[op::gymOf(call)].seeded)
            return earlierPlans ? earlierPlans(call) : Reply::detail(404, QStringLiteral("No plans"));
        // Inactive plans are listed by default; just the literal value "false" leaves them out.
        const bool all = call.request.queryValue("include_inactive").value_or(QStringLiteral("true")) != QLatin1String("false");
        QJsonArray out;
        for (const QJsonObject& p : shelfOf(call).plans)
            if (all || p.value("is_active").toBool()) out.append(p);
        return Reply::json(out);
    });
    ownerRoute("GET", "/api/owner/offers", [shelfOf](const GymCall& call) {
        QJsonArray out;
        for (const QJsonObject& o : shelfOf(call).offers()) out.append(o);
        return Reply::json(out);
    });

    // --- plans ---
    auto placePlan = [shelves, g](const GymCall& call, const QJsonObject& plan) {
        const QStringList gyms = op::idsOf(plan.value("gym_ids"));
        // Brings the owner's gyms in line with the plan's gym_ids: a listed gym gets its copy
        // replaced or appended, another loses it. A plan in g1 and g2 saved from g1 with gym_ids
        // [g1] disappears from g2.
        for (const QString& id : call.account->gymIds) {
            op::GymShelf& shelf = shelves->byGym[id];
            const int at = op::indexById(shelf.plans, plan.value("id").toString());
            if (!gyms.contains(id)) {
                if (at >= 0 && id != op::gymOf(call)) shelf.plans.removeAt(at);
                continue;
            }
            if (at >= 0) shelf.plans[at] = plan;
            else shelf.plans.append(plan);
        }
        Q_UNUSED(g);
    };
    ownerRoute("POST", "/api/owner/subscription-plans", [shelves, g, shelfOf, seedAll, placePlan](const GymCall& call) {
        QJsonObject plan = call.request.jsonObject();
        // Checked before anything is seeded or numbered, so a refused plan leaves no trace. A name
        // made of spaces counts as empty.
        if (plan.value("name").toString().trimmed().isEmpty()) return Reply::detail(400, QStringLiteral("Il nome del piano è obbligatorio"));
        seedAll(call);
        shelfOf(call);
        // Set after the body is read, so an id, state or subscriber count sent by the client is
        // overwritten.
        plan.insert("id", QStringLiteral("plan-new-%1").arg(shelves->nextId++));
        plan.insert("is_active", true);
        plan.insert("active_subscriptions", 0);
        op::applyPrice(plan);
        // all_gyms wins over gym_ids, and without either the plan goes to the current gym. That
        // gym is added if left out: [g2] sent from g1 becomes [g1, g2].
        QStringList gyms = plan.contains("gym_ids") ? op::idsOf(plan.value("gym_ids")) : QStringList{op::gymOf(call)};
        if (plan.value("all_gyms").toBool()) gyms = call.account->gymIds;
        if (!gyms.contains(op::gymOf(call))) gyms.prepend(op::gymOf(call));
        op::nameGyms(*g, plan, gyms);
        placePlan(call, plan);
        return Reply::json(plan, 201);
    });
    ownerRoute("PUT", "/api/owner/subscription-plans/:id", [g, shelfOf, seedAll, placePlan](const GymCall& call) {
        seedAll(call);
        op::GymShelf& shelf = shelfOf(call);
        const int at = op::indexById(shelf.plans, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        QJsonObject plan = shelf.plans.at(at);
        const QJsonObject body = call.request.jsonObject();
        // A partial update: keys in the body replace the stored ones, the others stay. The work is
        // on a copy, which placePlan then writes back to the gyms.
        for (auto it = body.begin(); it != body.end(); ++it) plan.insert(it.key(), it.value());
        op::applyPrice(plan);
        if (body.contains("gym_ids") || body.contains("all_gyms")) {
            QStringList gyms = body.value("all_gyms").toBool() ? call.account->gymIds : op::idsOf(body.value("gym_ids"));
            if (!gyms.contains(op::gymOf(call))) gyms.prepend(op::gymOf(call));
            op::nameGyms(*g, plan, gyms);
        }
        // A seeded plan may carry no gym list. placePlan would then count the current gym as not
        // listed and skip it, and the edit would be lost.
        if (!plan.contains("gym_ids")) op::nameGyms(*g, plan, {op::gymOf(call)});
        placePlan(call, plan);
        return Reply::json(plan);
    });
    ownerRoute("DELETE", "/api/owner/subscription-plans/:id", [shelves, shelfOf, seedAll](const GymCall& call) {
        seedAll(call);
        op::GymShelf& shelf = shelfOf(call);
        const int at = op::indexById(shelf.plans, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        const int subscribed = shelf.plans.at(at).value("active_subscriptions").toInt();
        // A plan with subscribers is refused before the delete, also when it was asked for
        // everywhere; the count read is the one on the current gym's copy.
        if (subscribed > 0)
            return Reply::detail(400, QStringLiteral("Il piano ha %1 abbonamenti attivi: non si può eliminare.").arg(subscribed));
        const bool everywhere = call.request.queryValue("everywhere").value_or(QString()) == QLatin1String("true");
        const QString id = call.param("id");
        // With everywhere=true the copies go from the owner's gyms by id; otherwise just the
        // current gym's copy is removed and the others keep theirs.
        if (everywhere)
            for (const QString& gymId : call.account->gymIds) shelves->byGym[gymId].plans.removeIf([&](const QJsonObject& p) {
                return p.value("id").toString() == id;
            });
        else shelf.plans.removeAt(at);
        return Reply::empty(204);
    });
    ownerRoute("POST", "/api/owner/setup-plan-templates", [shelves, g, shelfOf](const GymCall& call) {
        op::GymShelf& shelf = shelfOf(call);
        const struct {
            const char* name;
            int months;
            double price;
        } templates[] = {{"Base mensile", 1, 45}, {"Trimestrale", 3, 120}, {"Annuale", 12, 420}};
        // The duration decides the derived fields: 3 months gives "quarterly" and one payment of
        // 120, 12 months gives "annual" and 420 in 12 installments of 35. The plans go to the
        // current gym alone, and a repeated call adds three more under new ids.
        for (const auto& t : templates) {
            QJsonObject plan{{"id", QStringLiteral("plan-tpl-%1").arg(shelves->nextId++)},
                             {"name", QString::fromUtf8(t.name)},
                             {"description", QString()},
                             {"duration_months", t.months},
                             {"billing_type", t.months == 1 ? "monthly" : t.months == 3 ? "quarterly" : "annual"},
                             {"price", t.price},
                             {"installment_count", t.months == 12 ? 12 : 1},
                             {"features", QJsonArray{"Accesso illimitato"}},
                             {"iva_rate_percent", QJsonValue::Null},
                             {"access_scope", "full"},
                             {"access_windows", QJsonArray()},
                             {"is_active", true},
                             {"active_subscriptions", 0},
                             {"all_gyms", false}};
            op::nameGyms(*g, plan, {op::gymOf(call)});
            shelf.plans.append(plan);
        }
        return Reply::json(QJsonObject{{"message", "Creati 3 piani predefiniti"}, {"created", 3}}, 201);
    });

    // --- offers ---
    // The gyms where the offer's plan is not sold fail; the others get it.
    auto placeOffer = [shelves, g](const GymCall& call, QJsonObject& offer, const QStringList& asked, QJsonArray& failed) {
        const op::GymShelf& here = shelves->byGym[op::gymOf(call)];
        const QString planId = offer.value("plan_id").toString();
        QStringList planGyms;
        // The plan's gyms are read from the current gym's copy. An offer without a plan may go to
        // any asked gym; with a plan sold in g1 alone, asking for g1 and g2 places it in g1 and
        // reports g2 as failed.
        if (!planId.isEmpty())
            for (const QJsonObject& p : here.plans)
                if (p.value("id").toString() == planId) planGyms = op::idsOf(p.value("gym_ids"));
        QStringList placed;
        for (const QString& id : asked) {
            if (id != op::gymOf(call) && !planId.isEmpty() && !planGyms.contains(id)) {
                failed.append(QJsonObject{{"gym", op::gymName(*g, id)}, {"detail", "Il piano dell'offerta non è in vendita qui"}});
                continue;
            }
            placed.append(id);
        }
        // Comes before the copies are written, so that each stored copy lists the gyms that really
        // got the offer, not those that were asked for.
        op::nameGyms(*g, offer, placed);
        for (const QString& id : call.account->gymIds) {
            QList<QJsonObject>& offers = g->world().gym(id).offers;
            const int at = op::indexById(offers, offer.value("id").toString());
            if (!placed.contains(id)) {
                if (at >= 0 && id != op::gymOf(call)) offers.removeAt(at);
                continue;
            }
            if (at >= 0) offers[at] = offer;
            else offers.append(offer);
        }
    };
    // Compares without regard to case, within one gym: "Estate" clashes with "ESTATE". An empty
    // code is never taken, and the offer named by except is skipped so that an edit can keep its
    // own code.
    auto couponTaken = [](const op::GymShelf& shelf, const QString& coupon, const QString& except) {
        if (coupon.isEmpty()) return false;
        for (const QJsonObject& o : shelf.offers())
            if (o.value("id").toString() != except && o.value("coupon_code").toString().compare(coupon, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    ownerRoute("POST", "/api/owner/offers", [shelfOf, seedAll, placeOffer, couponTaken, earlierOfferPost](const GymCall& call) {
        seedAll(call);
        op::GymShelf& shelf = shelfOf(call);
        const QJsonObject body = call.request.jsonObject();
        const QString coupon = body.value("coupon_code").toString();
        // Checked before the earlier handler runs, so a refused coupon does not leave a created
        // offer behind.
        if (couponTaken(shelf, coupon, QString()))
            return Reply::detail(409, QStringLiteral("Il codice coupon %1 è già usato da un'altra offerta").arg(coupon));
        Reply created = earlierOfferPost ? earlierOfferPost(call) : Reply::json(body, 201);
        if (created.status >= 300) return created;
        QJsonObject offer = body;
        // The id comes from the earlier handler's answer. placeOffer looks for it in the gym's
        // list, replaces the offer if it is there and appends it if not, so it ends up there once.
        offer.insert("id", op::replyObject(created).value("id"));
        if (!offer.contains("is_active")) offer.insert("is_active", false);
        // A new offer that is switched on starts as "active", one that is not has no status; an
        // expiry date in the past makes either "expired".
        op::setStatus(offer, offer.value("is_active").toBool() ? QStringLiteral("active") : QString());
        offer.insert("redemptions_count", 0);
        QStringList asked = body.contains("gym_ids") ? op::idsOf(body.value("gym_ids")) : QStringList{op::gymOf(call)};
        if (body.value("all_gyms").toBool()) asked = call.account->gymIds;
        if (!asked.contains(op::gymOf(call))) asked.prepend(op::gymOf(call));
        QJsonArray failed;
        placeOffer(call, offer, asked, failed);
        // A separate copy, because gyms_failed belongs to this answer and must not be stored with
        // the offer.
        QJsonObject answer = offer;
        if (!failed.isEmpty()) answer.insert("gyms_failed", failed);
        return Reply::json(answer, 201);
    });
    ownerRoute("PUT", "/api/owner/offers/:id", [shelfOf, seedAll, placeOffer, couponTaken](const GymCall& call) {
        seedAll(call);
        op::GymShelf& shelf = shelfOf(call);
        const int at = op::indexById(shelf.offers(), call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Offerta non trovata"));
        QJsonObject offer = shelf.offers().at(at);
        // Read before the body is merged, because the body may carry a status of its own and the
        // new one must follow from the stored one.
        const QString previous = offer.value("status").toString();
        const QJsonObject body = call.request.jsonObject();
        if (body.contains("coupon_code") && couponTaken(shelf, body.value("coupon_code").toString(), call.param("id")))
            return Reply::detail(409, QStringLiteral("Il codice coupon %1 è già usato da un'altra offerta").arg(body.value("coupon_code").toString()));
        for (auto it = body.begin(); it != body.end(); ++it) offer.insert(it.key(), it.value());
        // So an active offer switched off becomes paused, a paused one switched on becomes active,
        // and a draft edited while still off stays a draft.
        op::setStatus(offer, previous.isEmpty() && offer.value("is_active").toBool() ? QStringLiteral("active") : previous);
        // The later lines win: the stored gyms hold unless the body names others, and all_gyms
        // beats both. The current gym is added in the end if it is missing.
        QStringList asked = op::idsOf(offer.value("gym_ids"));
        if (body.contains("gym_ids")) asked = op::idsOf(body.value("gym_ids"));
        if (body.value("all_gyms").toBool()) asked = call.account->gymIds;
        if (!asked.contains(op::gymOf(call))) asked.prepend(op::gymOf(call));
        QJsonArray failed;
        placeOffer(call, offer, asked, failed);
        QJsonObject answer = offer;
        if (!failed.isEmpty()) answer.insert("gyms_failed", failed);
        return Reply::json(answer);
    });
    ownerRoute("DELETE", "/api/owner/offers/:id", [shelfOf, seedAll, g](const GymCall& call) {
        seedAll(call);
        op::GymShelf& shelf = shelfOf(call);
        const int at = op::indexById(shelf.offers(), call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Offerta non trovata"));
        const bool everywhere = call.request.queryValue("everywhere").value_or(QString()) == QLatin1String("true");
        const QString id = call.param("id");
        // The offers are removed from the world's own lists, so they are gone for its other
        // readers too.
        if (everywhere)
            for (const QString& gymId : call.account->gymIds) g->world().gym(gymId).offers.removeIf([&](const QJsonObject& o) {
                return o.value("id").toString() == id;
            });
        else shelf.offers().removeAt(at);
        return Reply::empty(204);
    });

    // --- personal-training packs: the packs the clients' catalogue lists ---
    auto packsOf = [shelves, catalogue, g](const GymCall& call) -> QList<QJsonObject>& {
        op::GymShelf& shelf = shelves->byGym[op::gymOf(call)];
        // Seeded once, even when the catalogue is missing or empty; after that the list changes
        // just through the owner's routes, and later catalogue changes do not reach it.
        if (shelf.packsSeeded) return shelf.packs;
        shelf.packsSeeded = true;
        const GymAccount* trainer = g->account(QStringLiteral("demo.trainer"));
        int sold = 0;
        if (catalogue)
            for (const QJsonValue& v : QJsonDocument::fromJson(catalogue(call).body).array()) {
                QJsonObject pack = v.toObject();
                QJsonArray ids;
                // The catalogue gives trainers by name, the owner's editor works with ids. One
                // known name is turned into the demo trainer's id and others are dropped, so a
                // pack may end up with an empty list.
                for (const QJsonValue& name : pack.value("trainer_names").toArray())
                    if (name.toString() == QLatin1String("Marco Bianchi") && trainer) ids.append(trainer->userId);
                pack.remove("trainer_names");
                pack.remove("request_id");
                pack.insert("trainer_ids", ids);
                pack.insert("is_active", true);
                // The first pack gets 14 sales, the second 1 and the rest 0, which gives the
                // delete route both of its cases: sold packs are deactivated, unsold ones removed.
                pack.insert("sold_count", sold == 0 ? 14 : (sold == 1 ? 1 : 0));
                pack.insert("description", QString());
                ++sold;
                shelf.packs.append(pack);
            }
        return shelf.packs;
    };
    ownerRoute("GET", "/api/owner/pt-packs", [packsOf](const GymCall& call) {
        QJsonArray out;
        for (const QJsonObject& p : packsOf(call)) out.append(p);
        return Reply::json(out);
    });
    ownerRoute("POST", "/api/owner/pt-packs", [shelves, packsOf](const GymCall& call) {
        QJsonObject pack = call.request.jsonObject();
        if (pack.value("name").toString().trimmed().isEmpty()) return Reply::detail(400, QStringLiteral("Il nome è obbligatorio"));
        // Written as "not greater than zero" so that a missing or non-numeric price, which reads
        // as 0, is refused along with negative ones.
        if (!(pack.value("price").toDouble() > 0)) return Reply::detail(400, QStringLiteral("Il prezzo deve essere maggiore di zero"));
        pack.insert("id", QStringLiteral("pk-new-%1").arg(shelves->nextId++));
        if (pack.value("trainer_ids").isNull()) pack.insert("trainer_ids", QJsonArray());
        pack.insert("sold_count", 0);
        packsOf(call).append(pack);
        return Reply::json(pack, 201);
    });
    ownerRoute("PATCH", "/api/owner/pt-packs/:id", [packsOf](const GymCall& call) {
        QList<QJsonObject>& packs = packsOf(call);
        const int at = op::indexById(packs, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Pacchetto non trovato"));
        QJsonObject pack = packs.at(at);
        const QJsonObject body = call.request.jsonObject();
        // clear_trainers is an instruction, not a field, so it is not stored. It is applied after
        // the merge and therefore wins over trainer_ids sent in the same body.
        for (auto it = body.begin(); it != body.end(); ++it)
            if (it.key() != QLatin1String("clear_trainers")) pack.insert(it.key(), it.value());
        if (body.value("clear_trainers").toBool()) pack.insert("trainer_ids", QJsonArray());
        packs[at] = pack;
        return Reply::json(pack);
    });
    // --- the desk's pack requests: the clients' own requests (demo.client has one waiting) ---
    const FakeGym::RouteHandler deskRequests = gym.routeHandler("GET", "/api/staff/pt-packs/requests");
    const FakeGym::RouteHandler deskAccept = gym.routeHandler("POST", "/api/staff/pt-packs/requests/:id/accept");
    const FakeGym::RouteHandler deskDecline = gym.routeHandler("POST", "/api/staff/pt-packs/requests/:id/decline");
    // The list as it was before the wrapper below; clientWaiting reads it to find the pending
    // requests.
    const FakeGym::RouteHandler clientPacks = gym.routeHandler("GET", "/api/client/pt-packs");
    const FakeGym::RouteHandler clientRequest = gym.routeHandler("POST", "/api/client/pt-packs/:id/request");
    const FakeGym::RouteHandler clientWithdraw = gym.routeHandler("DELETE", "/api/client/pt-packs/requests/:id");
    // demo.client's requests still waiting, as the desk lists them.
    auto clientWaiting = [shelves, g, clientPacks, clientRequest](const GymCall& call) {
        QList<QJsonObject> out;
        const GymAccount* client = g->account(QStringLiteral("demo.client"));
        if (!client || !clientPacks) return out;
        // The waiting request is made once, through the client's own route. The flag stays set, so
        // a request that was accepted or declined does not come back at the next listing.
        if (!shelves->clientRequestSeeded) {
            shelves->clientRequestSeeded = true;
            op::callAs(clientRequest, call, client, {{QStringLiteral("id"), QStringLiteral("pk-5")}}, "{}");
        }
        for (const QJsonValue& v : QJsonDocument::fromJson(op::callAs(clientPacks, call, client, {}).body).array()) {
            const QJsonObject p = v.toObject();
            // The client's list also holds packs that are not waiting; just the pending ones are
            // requests for the desk.
            if (p.value("status").toString() != QLatin1String("pending")) continue;
            out.append(QJsonObject{{"id", p.value("id")},
                                   {"client_id", client->userId},
                                   {"client_name", QString(client->firstName + QLatin1Char(' ') + client->lastName)},
                                   {"pack_id", p.value("pack_id")},
                                   {"name", p.value("name")},
                                   {"sessions_total", p.value("sessions_total")},
                                   {"price_paid", p.value("price_paid")},
                                   {"requested_at", core::currentDate().toString(Qt::ISODate)}});
        }
        return out;
    };
    auto isClientRequest = [clientWaiting](const GymCall& call, QJsonObject* found) {
        // Builds the waiting list anew, which also makes the first request if needed, so accept
        // and decline work even if the desk has not listed the requests before.
        for (const QJsonObject& r : clientWaiting(call))
            if (r.value("id").toString() == call.param("id")) {
                if (found) *found = r;
                return true;
            }
        return false;
    };
    gym.route("GET", "/api/staff/pt-packs/requests", [deskRequests, clientWaiting](const GymCall& call) {
        Reply r = deskRequests ? deskRequests(call) : Reply::json(QJsonArray());
        if (r.status != 200) return r;
        QJsonArray list = QJsonDocument::fromJson(r.body).array();
        for (const QJsonObject& o : clientWaiting(call)) list.append(o);
        return Reply::json(list);
    });
    gym.route("POST", "/api/staff/pt-packs/requests/:id/accept", [shelves, g, deskAccept, isClientRequest, clientWithdraw](const GymCall& call) {
        QJsonObject request;
        if (!isClientRequest(call, &request)) return deskAccept ? deskAccept(call) : Reply::detail(404, QStringLiteral("Richiesta non trovata"));
        // Comes before the withdrawal, so a refused payment method leaves the request waiting.
        if (call.request.jsonObject().value("method").toString() != QLatin1String("cash"))
            return Reply::detail(422, QStringLiteral("Metodo di incasso non valido"));
        const GymAccount* client = g->account(QStringLiteral("demo.client"));
        // Withdrawing takes the request off the client's pending list, so the desk stops showing
        // it. The new pack can still be built because isClientRequest copied the request's data
        // beforehand.
        op::callAs(clientWithdraw, call, client, {{QStringLiteral("id"), call.param("id")}});
        QJsonObject pack{{"id", QString(QStringLiteral("own-") + call.param("id"))},
                         {"pack_id", request.value("pack_id")},
                         {"name", request.value("name")},
                         {"status", "active"},
                         {"sessions_total", request.value("sessions_total")},
                         {"sessions_left", request.value("sessions_total")},
                         {"price_paid", request.value("price_paid")},
                         {"paid_at", core::currentDate().toString(Qt::ISODate)}};
        shelves->acceptedPacks[client->userId].append(pack);
        // The pack_id answered is the id of the client's new pack, own- plus the request id, not
        // that of the catalogue pack it was bought from.
        return Reply::json(QJsonObject{{"pack_id", pack.value("id")}, {"sessions_left", pack.value("sessions_left")}});
    });
    gym.route("POST", "/api/staff/pt-packs/requests/:id/decline", [g, deskDecline, isClientRequest, clientWithdraw](const GymCall& call) {
        if (!isClientRequest(call, nullptr)) return deskDecline ? deskDecline(call) : Reply::detail(404, QStringLiteral("Richiesta non trovata"));
        // Declining is the client's own withdrawal made by the desk; no pack is recorded. Requests
        // that are not the demo client's go to the earlier handler.
        op::callAs(clientWithdraw, call, g->account(QStringLiteral("demo.client")), {{QStringLiteral("id"), call.param("id")}});
        return Reply::empty(204);
    });
    // A pack paid at the desk reaches the client's own packs.
    gym.route("GET", "/api/client/pt-packs", [shelves, clientPacks](const GymCall& call) {
        Reply r = clientPacks(call);
        if (r.status != 200 || !call.account || !shelves->acceptedPacks.contains(call.account->userId)) return r;
        QJsonArray list = QJsonDocument::fromJson(r.body).array();
        // Prepending turns the order round: with A accepted before B, the client sees B, A and
        // then the earlier list. An account without accepted packs gets the earlier answer
        // unchanged.
        for (const QJsonObject& p : shelves->acceptedPacks.value(call.account->userId)) list.prepend(p);
        return Reply::json(list);
    });

    ownerRoute("DELETE", "/api/owner/pt-packs/:id", [packsOf](const GymCall& call) {
        QList<QJsonObject>& packs = packsOf(call);
        const int at = op::indexById(packs, call.param("id"));
        if (at < 0) return Reply::detail(404, QStringLiteral("Pacchetto non trovato"));
        // A sold pack stays in the list, switched off, so its sales are not lost; an unsold one is
        // removed. The status in the answer tells the caller which of the two happened.
        if (packs.at(at).value("sold_count").toInt() > 0) {
            packs[at].insert("is_active", false);
            return Reply::json(QJsonObject{{"status", "deactivated"}});
        }
        packs.removeAt(at);
        return Reply::json(QJsonObject{{"status", "deleted"}});
    });
}

}  // namespace fake
