/*
 * Answers gym-access token requests and plays the turnstile that later reacts to them. The route
 * builds its reply from the signed-in account. The turnstile registers no route: it listens to the
 * backend's answered requests, picks out successful token replies, reads the user id from the
 * reply body and, after a delay, pushes a grant frame to that user. It covers only tokens answered
 * after serveDemoTurnstile is called.
 */
#include "support/fake_gate_access.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>

namespace fake {

namespace {

// Four 32-bit draws, each padded to eight hex digits, give 32 characters. Without the padding a
// draw of 0xab would add only "ab" and the length would vary.
QString newAccessToken() {
    QString out;
    for (int i = 0; i < 4; ++i)
        out += QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    return out;
}

// What a member's record says at the reader: the demo client's EPS card
// lapsed three days ago and still lets her in for four.
QJsonArray tokenWarningsFor(const GymAccount& account) {
    if (account.username != QLatin1String("demo.client")) return {};
    return {QJsonObject{{"code", "tesseramento_in_grace"}, {"days_past", 3}, {"days_left", 4}}};
}

}  // namespace

void addGateAccessRoutes(FakeGym& gym) {
    gym.route("POST", "/api/client/access-token", [](const GymCall& call) {
        const GymAccount& a = *call.account;
        // The account is dereferenced without a check, so this route has to stay one that requires
        // sign-in.
        if (a.role != QLatin1String("client") || a.gymIds.isEmpty())
            return Reply::detail(403, QStringLiteral("not_in_gym"));
        QJsonObject reply{{"token", newAccessToken()},
                          {"user_id", a.userId},
                          {"username", a.username},
                          {"first_name", a.firstName},
                          {"last_name", a.lastName},
                          {"warnings", tokenWarningsFor(a)}};
        if (!a.fullName().isEmpty()) reply.insert(QStringLiteral("name"), a.fullName());
        return Reply::json(reply);
    });
}

QJsonObject demoGateGrant(const QString& memberName, const QString& startHhMm, const QString& endHhMm) {
    const QJsonObject walkIn{{"code", "facility_walkin_booked"},
                             {"facility_name", "Sala pesi"},
                             {"start_time", startHhMm},
                             {"end_time", endHhMm}};
    return {{"type", "gate_result"}, {"access", true}, {"member_name", memberName}, {"warnings", QJsonArray{walkIn}}};
}

void serveDemoTurnstile(FakeBackend& backend, int delayMs) {
    if (delayMs <= 0) return;
    QObject::connect(&backend, &FakeBackend::requestAnswered, &backend,
                     [&backend, delayMs](const RecordedRequest& request, const Reply& reply) {
                         if (request.method != QLatin1String("POST") ||
                             request.path != QLatin1String("/api/client/access-token") || reply.status != 200)
                             return;
                         const QString userId =
                             QJsonDocument::fromJson(reply.body).object().value(QLatin1String("user_id")).toString();
                         if (userId.isEmpty()) return;
                         // The id is captured rather than an account pointer, and looked up again
                         // when the timer fires, so an account missing by then just gets no frame.
                         QTimer::singleShot(delayMs, &backend, [&backend, userId] {
                             const GymAccount* member = backend.gym().accountById(userId);
                             if (!member) return;
                             // The booking it made on the spot: from this half hour, for 90 minutes.
                             QTime start = core::currentDateTime().time();
                             // Rounds down to the half hour: 10:47 gives 10:30 to 12:00. QTime
                             // wraps at midnight, so 23:40 gives 23:30 to 01:00.
                             start = QTime(start.hour(), start.minute() < 30 ? 0 : 30);
                             const QTime end = start.addSecs(90 * 60);
                             backend.sendFrameToUser(userId, demoGateGrant(member->fullName(),
                                                                           start.toString(QStringLiteral("HH:mm")),
                                                                           end.toString(QStringLiteral("HH:mm"))));
                         });
                     });
}

}  // namespace fake
