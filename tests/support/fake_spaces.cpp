/*
 * Dresses the demo gyms' spaces with descriptions and plan rules, and adds routes that build on
 * handlers already registered in the gym. Each wrapping route looks up the earlier handler, calls
 * it, and then filters or completes its JSON answer. The delete route and the list by activity
 * type share one record of deleted ids, kept alive by the lambdas that hold it. The functions that
 * add keys change the given object in place and leave an unknown id as it is.
 */
#include "support/fake_spaces.h"

#include "support/fake_backend.h"
#include "support/fake_gym.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <memory>

namespace fake {

namespace {

// False without a signed-in account, so a caller that returns on false may then use the account.
bool spacesIsOwner(const GymCall& call) { return call.account && call.account->role == QLatin1String("owner"); }

// The gym a call is about: the one named in the header if the account belongs to it, else the
// account's first gym, or an empty string if it has none. Needs a non-null account. Deleting and
// listing both use it, so that they agree on the key.
QString spacesGymOf(const GymCall& call) {
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty() && call.account->gymIds.contains(asked)) return asked;
    return call.account->gymIds.value(0);
}

// Facility ids deleted with success, grouped by the gym the deleting call resolved to.
struct SpacesState {
    QHash<QString, QSet<QString>> deletedByGym;
};

}  // namespace

// Picks the rules by how the id ends, and builds plan ids from the gym: "g1" gives
// "g1-plan-open-1m". The shared annual plan has no gym prefix, so it is written out in full.
void addSpaceRules(QJsonObject& f, const QString& gymId) {
    const QString id = f.value("id").toString();
    const QString plan = gymId + QStringLiteral("-plan-");
    // (The annual plan is one record sold in all the owner's gyms.)
    const auto has = [&id](const char* end) { return id.endsWith(QLatin1String(end)); };
    if (has("-pesi")) {
        f.insert("description", "Macchine isotoniche, rack e manubri fino a 50 kg. Asciugamano obbligatorio.");
    } else if (has("-corsi-a")) {
        f.insert("description", "La sala dei corsi di gruppo: parquet, specchi e impianto audio.");
    } else if (has("-spinning")) {
        f.insert("description", "Venti bici con cardiofrequenzimetro e luci a tempo di musica.");
    } else if (has("-piscina")) {
        // Only the "Open" plans enter the pool.
        f.insert("description", "Vasca da 25 metri a sei corsie, acqua a 28 gradi. Cuffia obbligatoria.");
        f.insert("plan_restricted", true);
        f.insert("included_plan_ids", QJsonArray{QString(plan + "open-1m"), QString(plan + "open-3m"), QString(plan + "open-6m"), QStringLiteral("shared-open-12m")});
    } else if (id.contains(QLatin1String("-padel"))) {
        // Matched anywhere in the id, since a court number may follow, as in "-padel-2".
        f.insert("description", "Campo coperto in erba sintetica, racchette a noleggio alla reception.");
        const QJsonArray free{QString(plan + "open-6m"), QStringLiteral("shared-open-12m")};
        // One court keeps its list as JSON text, as older records do.
        if (has("-padel-2")) f.insert("included_plan_ids", QString::fromUtf8(QJsonDocument(free).toJson(QJsonDocument::Compact)));
        else f.insert("included_plan_ids", free);
    }
}

// Takes the week by value and returns it with one more row for that single facility; other weeks
// come back unchanged.
QJsonArray withClosedSpaceRow(const QString& facilityId, QJsonArray week) {
    // Milano's weights room keeps a Monday lunch window it does not sell.
    if (facilityId == QLatin1String("g1-fac-pesi"))
        week.append(QJsonObject{{"day_of_week", 0}, {"start_time", "12:00"}, {"end_time", "14:00"}, {"is_available", false}});
    return week;
}

// These ids carry no gym prefix, unlike the owner's, so they are matched whole or by their start.
void addMemberSpaceKeys(QJsonObject& f) {
    const QString id = f.value("id").toString();
    if (id == QLatin1String("fac-sauna")) {
        f.insert("plan_restricted", true);
        f.insert("included_plan_ids", QJsonArray{"g1-plan-open-12m"});
        f.insert("description", "Sauna finlandese a 85 gradi, otto posti.");
    } else if (id.startsWith(QLatin1String("fac-padel"))) {
        f.insert("included_plan_ids", QJsonArray{"g1-plan-open-12m", "g1-plan-open-3m"});
        f.insert("description", "Campo coperto, racchette a noleggio.");
    } else if (id == QLatin1String("fac-boxe")) {
        // The room that hosts the group courses naming no room.
        f.insert("description", "Sacchi, ring e guanti per tutti; ospita anche i corsi di gruppo.");
        f.insert("linked_calendar", "corsi");
    }
}

void addSpacesRoutes(FakeGym& gym) {
    auto state = std::make_shared<SpacesState>();
    // Both handlers are fetched before the routes below are registered, so the delete wrapper
    // calls the earlier handler and not itself.
    const FakeGym::RouteHandler facilitiesNow = gym.routeHandler("GET", "/api/owner/facilities");
    const FakeGym::RouteHandler deleteBefore = gym.routeHandler("DELETE", "/api/owner/facilities/:id");
    if (deleteBefore)
        gym.route("DELETE", "/api/owner/facilities/:id", [deleteBefore, state](const GymCall& call) {
            Reply reply = deleteBefore(call);
            // Only a 2xx answer marks the id as deleted; a refused delete leaves the space listed.
            // The account is checked because finding the gym dereferences it.
            if (reply.status >= 200 && reply.status < 300 && call.account)
                state->deletedByGym[spacesGymOf(call)].insert(call.param("id"));
            return reply;
        });
    // The spaces of one activity type, as the facilities list has them now.
    gym.route("GET", "/api/owner/facilities/:typeId", [facilitiesNow, state](const GymCall& call) {
        if (!spacesIsOwner(call)) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
        if (!facilitiesNow) return Reply::json(QJsonArray());
        const Reply all = facilitiesNow(call);
        if (all.status != 200) return all;
        const QSet<QString> deleted = state->deletedByGym.value(spacesGymOf(call));
        QJsonArray out;
        for (const QJsonValue& v : QJsonDocument::fromJson(all.body).array()) {
            const QJsonObject f = v.toObject();
            // Going through a variant compares ids as text, so a stored number 7 and a stored "7"
            // both match "7" in the path.
            if (f.value("activity_type_id").toVariant().toString() != call.param("typeId")) continue;
            if (deleted.contains(f.value("id").toVariant().toString())) continue;
            out.append(f);
        }
        return Reply::json(out);
    });
    // The member's plans with their period and what they include.
    const FakeGym::RouteHandler memberPlans = gym.routeHandler("GET", "/api/client/subscription-plans/:gymId");
    if (memberPlans)
        gym.route("GET", "/api/client/subscription-plans/:gymId", [memberPlans](const GymCall& call) {
            const Reply stored = memberPlans(call);
            if (stored.status != 200) return stored;
            QJsonArray out;
            for (const QJsonValue& v : QJsonDocument::fromJson(stored.body).array()) {
                QJsonObject p = v.toObject();
                const QString interval = p.value("billing_interval").toString();
                // Fills the period only where the stored plan has none: "month" gives "monthly",
                // "year" gives "annual", and anything else, a missing interval included, gives
                // "quarterly".
                if (!p.contains("billing_type"))
                    p.insert("billing_type", interval == QLatin1String("month") ? "monthly" : interval == QLatin1String("year") ? "annual" : "quarterly");
                if (!p.contains("features")) {
                    const bool year = interval == QLatin1String("year");
                    p.insert("features", year ? QJsonArray{"Accesso illimitato", "Tutti i corsi", "Sauna inclusa", "Padel gratis", "Asciugamano"}
                                              : QJsonArray{"Accesso illimitato", "Tutti i corsi"});
                }
                out.append(p);
            }
            return Reply::json(out);
        });
}

}  // namespace fake
