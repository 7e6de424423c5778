/*
 * Registers two routes for signed-in callers, which answer 401 to a call without an account and
 * 422 to an incomplete body. Share links are computed from the request and stored nowhere, while
 * change requests pile up in an array that lives as long as the route holding it.
 */
#include "support/fake_plan_tools.h"

#include "support/fake_backend.h"
#include "support/fake_gym.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <memory>

namespace fake {

void addPlanToolsDemoRoutes(FakeGym& gym) {
    const auto requests = std::make_shared<QJsonArray>();
    gym.route("POST", "/api/plans/share-link", [](const GymCall& call) {
        if (!call.account) return Reply::detail(401, QStringLiteral("Not authenticated"));
        const QJsonObject body = call.request.jsonObject();
        const QString kind = body.value("kind").toString();
        if (kind != QLatin1String("workout") && kind != QLatin1String("diet"))
            return Reply::detail(422, QStringLiteral("Tipo di piano non valido"));
        const QString workoutId = body.value("workout_id").toString();
        // A diet link needs no workout_id, since it stands for the caller's own plan.
        if (kind == QLatin1String("workout") && workoutId.isEmpty())
            return Reply::detail(422, QStringLiteral("workout_id mancante"));
        // The token depends on these three values alone, so asking again for the same plan gives
        // the same link. The 40 hex digits of the hash are cut to 16.
        const QByteArray seed = (call.account->userId + kind + workoutId).toUtf8();
        const QString token = QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex().left(16));
        QJsonObject reply;
        reply.insert("url", QString(QStringLiteral("https://movara.fit/plan/") + token));
        reply.insert("token", token);
        reply.insert("title", kind == QLatin1String("diet") ? QStringLiteral("Piano alimentare di %1").arg(call.account->firstName)
                                                             : QStringLiteral("Allenamento condiviso"));
        return Reply::json(reply);
    });
    gym.route("POST", "/api/client/plan-change-requests", [requests](const GymCall& call) {
        if (!call.account) return Reply::detail(401, QStringLiteral("Not authenticated"));
        QJsonObject body = call.request.jsonObject();
        if (body.value("workout_id").toString().isEmpty()) return Reply::detail(422, QStringLiteral("workout_id mancante"));
        // Numbered by position, "pcr-1" first, which stays unique because requests are only
        // appended. The three inserts overwrite any id, status or client_id sent in the body.
        body.insert("id", QStringLiteral("pcr-%1").arg(requests->size() + 1));
        body.insert("status", "pending");
        body.insert("client_id", call.account->userId);
        requests->append(body);
        return Reply::json(body, 201);
    });
}

}  // namespace fake
