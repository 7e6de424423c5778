/*
 * Serves two routes of the fake gym: an open one that lists gyms for discovery and a signed-in one
 * that adds a gym to the caller's account. Both walk the same fixed table and ask FakeGym for each
 * gym's name, so a gym is listed and can be joined only when its id is in both places.
 * addGymMembershipRoutes first registers two further gyms and an account that belongs to none,
 * then the handlers. A join changes just the gymIds of the stored account.
 */
#include "support/fake_gym_membership.h"

#include "support/fake_backend.h"
#include "support/fake_gym.h"

#include <QJsonArray>
#include <QtMath>
#include <algorithm>
#include <optional>

namespace fake {

namespace {

struct PublicGym {
    const char* id;
    const char* city;
    double latitude;
    double longitude;
    int members;  // members beyond the demo accounts
};

// The id ties a row to FakeGym's gym and is also the code people join with. A request without
// coordinates is answered in this order.
const QList<PublicGym>& publicGyms() {
    static const QList<PublicGym> gyms{
        {"g1", "Milano", 45.4642, 9.1900, 246},
        {"g2", "Torino", 45.0703, 7.6869, 131},
        {"g3", "Bologna", 44.4949, 11.3426, 88},
        {"g4", "Monza", 45.5845, 9.2744, 57},
        {"g5", "Bergamo", 45.6983, 9.6773, 1},
    };
    return gyms;
}

// Haversine distance on a sphere of 6371 km radius: degrees in, kilometres out. The Milano and
// Monza rows are about 14.9 km apart.
double kmBetween(double lat1, double lng1, double lat2, double lng2) {
    const double r = 6371.0;
    const double dLat = qDegreesToRadians(lat2 - lat1);
    const double dLng = qDegreesToRadians(lng2 - lng1);
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(qDegreesToRadians(lat1)) *
                                                                   std::cos(qDegreesToRadians(lat2)) *
                                                                   std::sin(dLng / 2) * std::sin(dLng / 2);
    return r * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

// A missing parameter and one that is not a number both give nullopt, so the list falls back to no
// distances instead of measuring from 0, 0.
std::optional<double> numberParam(const RecordedRequest& request, const char* key) {
    const std::optional<QString> text = request.queryValue(QString::fromLatin1(key));
    if (!text) return std::nullopt;
    bool ok = false;
    const double v = text->toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

void addGymMembershipRoutes(FakeGym& gym) {
    FakeGym* g = &gym;
    g->addGym({"g4", "Movara Fitness Monza", std::nullopt});
    g->addGym({"g5", "Movara Fitness Bergamo", std::nullopt});
    // Skips the account when the name is taken. It gets no gymIds, which leaves it free to join a
    // first gym.
    if (!g->account(QStringLiteral("demo.libero"))) {
        GymAccount free;
        free.userId = QStringLiteral("c2d9e4a1-7b3f-4c8e-a5d2-9e1f3b7c4a07");
        free.username = QStringLiteral("demo.libero");
        free.password = QStringLiteral("demo1234");
        free.role = QStringLiteral("client");
        free.firstName = QStringLiteral("Elena");
        free.lastName = QStringLiteral("Conti");
        free.email = QStringLiteral("elena.conti@example.com");
        g->addAccount(free);
    }

    g->route(
        "GET", "/api/public/gyms",
        [g](const GymCall& call) {
            const std::optional<double> lat = numberParam(call.request, "lat");
            const std::optional<double> lng = numberParam(call.request, "lng");
            const QString q = call.request.queryValue(QStringLiteral("q")).value_or(QString()).trimmed();
            struct Row {
                QJsonObject json;
                double km;
            };
            QList<Row> rows;
            for (const PublicGym& p : publicGyms()) {
                const GymInfo* info = g->gymById(QString::fromLatin1(p.id));
                if (!info) continue;
                const QString city = QString::fromUtf8(p.city);
                if (!q.isEmpty() && !info->name.contains(q, Qt::CaseInsensitive) && !city.contains(q, Qt::CaseInsensitive))
                    continue;
                QJsonObject row{{"id", info->id},
                                {"name", info->name},
                                {"city", city},
                                {"gym_code", info->id.toUpper()},
                                {"member_count", p.members},
                                {"logo", info->logo ? QJsonValue(*info->logo) : QJsonValue()}};
                double km = 0;
                if (lat && lng) {
                    km = kmBetween(*lat, *lng, p.latitude, p.longitude);
                    // Added only when both coordinates were read. The row keeps the unrounded km
                    // for sorting, so two gyms that both show 3.2 still come out nearest first.
                    row.insert(QStringLiteral("distance_km"), std::round(km * 10) / 10);
                }
                rows.append({row, km});
            }
            if (lat && lng) std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.km < b.km; });
            QJsonArray out;
            for (const Row& r : rows) out.append(r.json);
            return Reply::json(out);
        },
        GymAccess::open);

    g->route("POST", "/api/client/join-gym", [g](const GymCall& call) {
        const QJsonValue code = call.request.jsonObject().value(QLatin1String("gym_code"));
        // A missing, non-string or blank code is a malformed request (422); a well-formed code
        // that matches no gym gets 400 below.
        if (!code.isString() || code.toString().trimmed().isEmpty())
            return Reply::detail(422, QStringLiteral("gym_code mancante"));
        GymInfo* info = nullptr;
        for (const PublicGym& p : publicGyms())
            if (code.toString().compare(QString::fromLatin1(p.id), Qt::CaseInsensitive) == 0)
                info = g->gymById(QString::fromLatin1(p.id));
        if (!info) return Reply::detail(400, QStringLiteral("Codice palestra non valido"));
        GymAccount* account = g->accountById(call.account->userId);
        if (!account) return Reply::detail(404, QStringLiteral("Utente non trovato"));
        if (account->gymIds.contains(info->id))
            return Reply::detail(400, QStringLiteral("Sei già iscritto a questa palestra"));
        // Appended, never put in front: worldGymOf reads the first entry, so a member who already
        // has a gym stays in that gym's world after joining another.
        account->gymIds.append(info->id);
        return Reply::json(QJsonObject{{"ok", true}, {"gym_id", info->id}, {"gym_name", info->name}});
    });
}

}  // namespace fake
