// Gym challenges, their completions, and the gym points that pay the prizes.
#include "services/owner_service.h"

#include "core/json.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

#include <cmath>

namespace cr = client_replies;

namespace owner_challenges_detail {

// Update, deactivate and delete share this path; escaping keeps a "/" inside an id from starting a
// new segment.
QString challengePath(const QString& challengeId) { return QStringLiteral("/api/gym-challenges/") + cr::seg(challengeId); }

// Reads the balance as whole points, cutting toward zero: 12.9 gives 12 and -12.9 gives -12. A
// balance sent as text, such as "120", is not converted but throws.
qint64 balanceOf(const http::HttpResponse& response) {
    const QJsonValue v = cr::objectBody(response).value(QLatin1String("balance"));
    if (v.isUndefined() || v.isNull()) return 0;
    if (!v.isDouble()) throw json::JsonTypeError(QStringLiteral("\"balance\": expected number, got ") + json::typeName(v));
    const double d = std::trunc(v.toDouble());
    constexpr double kLimit = 9.0e15;  // whole numbers a double holds exactly
    // Checked before the cast, because converting a double beyond the range of qint64 is undefined
    // behaviour. The isfinite test is needed for NaN, which compares false with the limit and
    // would slip past the second test.
    if (!std::isfinite(d) || std::abs(d) > kLimit)
        throw json::JsonTypeError(QStringLiteral("\"balance\": number out of range"));
    return qint64(d);
}

}  // namespace owner_challenges_detail

namespace ocd = owner_challenges_detail;

QCoro::Task<QList<QJsonObject>> OwnerService::getAdminGymChallenges() {
    return cr::asObjectsUnder(m_api.get(QStringLiteral("/api/gym-challenges/admin")), QStringLiteral("challenges"));
}

QCoro::Task<QList<QJsonObject>> OwnerService::getGymChallengePending() {
    // The pending completions arrive under "requests", not under "challenges" as in the admin
    // list.
    return cr::asObjectsUnder(m_api.get(QStringLiteral("/api/gym-challenges/admin/pending")), QStringLiteral("requests"));
}

QCoro::Task<void> OwnerService::confirmGymChallengeCompletion(const QString& completionId, bool approve) {
    // A rejection goes to the same "/confirm" path; only the flag in the body tells it from an
    // approval.
    return cr::asNothing(m_api.post(QStringLiteral("/api/gym-challenges/completions/") + cr::seg(completionId) +
                                        QStringLiteral("/confirm"),
                                    QJsonObject{{QStringLiteral("approve"), approve}}));
}

QCoro::Task<QJsonObject> OwnerService::updateGymChallenge(const QString& challengeId, const QJsonObject& challenge) {
    return cr::asObject(m_api.put(ocd::challengePath(challengeId), challenge));
}

QCoro::Task<void> OwnerService::deactivateGymChallenge(const QString& challengeId) {
    return cr::asNothing(m_api.post(ocd::challengePath(challengeId) + QStringLiteral("/deactivate")));
}

QCoro::Task<void> OwnerService::deleteGymChallenge(const QString& challengeId) {
    return cr::asNothing(m_api.del(ocd::challengePath(challengeId)));
}

QCoro::Task<QList<QJsonObject>> OwnerService::getGymChallengeTrainers() {
    return cr::asObjectsUnder(m_api.get(QStringLiteral("/api/gym-challenges/trainers")), QStringLiteral("trainers"));
}

QCoro::Task<qint64> OwnerService::getGymPointsBalance() {
    // balanceOf gets the whole response, so its type and range errors are among those a caller has
    // to expect.
    return cr::mapped<qint64>(m_api.get(QStringLiteral("/api/gym-points/balance")), ocd::balanceOf);
}

QCoro::Task<QList<QJsonObject>> OwnerService::getGymPointsPacks() {
    return cr::asObjectsUnder(m_api.get(QStringLiteral("/api/gym-points/packs")), QStringLiteral("packs"));
}

