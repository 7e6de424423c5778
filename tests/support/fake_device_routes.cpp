/*
 * Answers the push-device, message-delivery and gym-switch calls of the fake backend by checking
 * the request and replying at once. The handlers record nothing themselves, so registering a
 * device does not affect a later unregistering, and the calls need no order.
 */
#include "support/fake_device_routes.h"

#include "support/fake_gym.h"

#include <QJsonArray>
#include <QJsonObject>

namespace fake {

void addDeviceRoutes(FakeGym& gym) {
    gym.route("POST", "/api/notifications/register-device", [](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        if (body.value("token").toString().isEmpty() || body.value("platform").toString().isEmpty())
            return Reply::detail(422, QStringLiteral("token and platform are required"));
        return Reply::json(QJsonObject{{"status", "registered"}});
    });
    gym.route("DELETE", "/api/notifications/unregister-device", [](const GymCall& call) {
        if (call.request.jsonObject().value("token").toString().isEmpty())
            return Reply::detail(422, QStringLiteral("token is required"));
        return Reply::json(QJsonObject{{"status", "unregistered"}});
    }, GymAccess::open);  // the push token names the device, also after the session ended
    gym.route("POST", "/api/messages/delivered", [](const GymCall&) { return Reply::json(QJsonObject{{"ok", true}}); });
    // The handler keeps a reference to gym, which must outlive the route. It checks the role, then
    // that the gym is among the account's own; a missing gym_id reads as empty text and takes the
    // same check. The accepted id is only echoed as active_gym_id.
    gym.route("POST", "/api/trainer/switch-gym", [&gym](const GymCall& call) {
        const GymAccount& a = *call.account;
        if (a.role != QLatin1String("trainer")) return Reply::detail(403, QStringLiteral("Trainers only"));
        const QString gymId = call.request.jsonObject().value("gym_id").toString();
        if (!a.gymIds.contains(gymId)) return Reply::detail(403, QStringLiteral("Not one of your gyms"));
        return Reply::json(QJsonObject{{"active_gym_id", gymId}, {"gyms", gym.gymsJson(a)}});
    });
}

}  // namespace fake
