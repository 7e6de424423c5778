/*
 * Registers one route that completes a posted JSON body into a desk event frame and sends it to
 * the gym's staff and owner accounts.
 */
#include "support/fake_desk_events.h"

#include "support/fake_backend.h"
#include "support/fake_gym.h"

#include <QJsonObject>

namespace fake {

// The handler keeps a reference to backend, which must therefore outlive the route.
void serveDemoDeskEvents(FakeBackend& backend) {
    backend.gym().route(
        "POST", "/dev/desk-event",
        [&backend](const GymCall& call) {
            // Fields other than the type and name are passed on as posted.
            QJsonObject frame = call.request.jsonObject();
            const QString type = frame.value(QStringLiteral("type")).toString();
            if (type.isEmpty()) frame.insert(QStringLiteral("type"), QStringLiteral("client_checkin"));
            else if (type != QLatin1String("client_checkin") && type != QLatin1String("client_denied"))
                return Reply::detail(422, QStringLiteral("type must be client_checkin or client_denied"));
            if (!frame.contains(QStringLiteral("name")) && !frame.contains(QStringLiteral("client_name")))
                frame.insert(QStringLiteral("name"), QStringLiteral("Giulia Ferrari"));
            // Adds up what sendFrameToUser returns for each matching account; accounts with other
            // roles are skipped.
            int sent = 0;
            for (const GymAccount& a : backend.gym().accounts())
                if (a.role == QLatin1String("staff") || a.role == QLatin1String("owner")) sent += backend.sendFrameToUser(a.userId, frame);
            return Reply::json(QJsonObject{{"sent", sent}});
        },
        GymAccess::open);
}

}  // namespace fake
