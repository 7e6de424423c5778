#pragma once
// The gym-access code on the fake backend: POST "/api/client/access-token"
// issues a short-lived token for a client with a gym ({"token", "user_id",
// "username", "first_name", "last_name", "name" when the account has one,
// "warnings"}; the demo client's EPS card is in its grace
// period), and the demo turnstile, which lets each code in a while after it
// was issued by pushing a granted "gate_result" frame to the member's live
// connections (the standalone backend turns it on with --demo). Tests push
// their own verdicts with FakeBackend::sendFrameToUser.

#include <QJsonObject>
#include <QString>

namespace fake {

class FakeBackend;
class FakeGym;

void addGateAccessRoutes(FakeGym& gym);

// Every access token answered from now on is followed, delayMs real
// milliseconds later, by a granted verdict (demoGateGrant) for its user.
// delayMs <= 0 leaves the turnstile off.
void serveDemoTurnstile(FakeBackend& backend, int delayMs);

// The demo turnstile's verdict: entry granted to memberName, with the
// walk-in booking it made in the weights room ("Sala pesi") between the
// two times ("HH:mm").
QJsonObject demoGateGrant(const QString& memberName, const QString& startHhMm, const QString& endHhMm);

}  // namespace fake
