#pragma once
// The in-app notifications of the demo accounts: "/api/notifications" (newest
// first), ".../:id/read" and ".../read-all". Each demo role has believable
// entries of its own gym whose types reach the list's routing; the owner's
// list also holds entries of his second gym. Read marks are kept per
// account (an owner's gym identities share the owner's list). Other accounts
// have none.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace fake {

class FakeGym;

void addNotificationRoutes(FakeGym& gym);

// The entries of one demo username as first listed (every "read" as stored).
QList<QJsonObject> demoNotificationsFor(const QString& username);

}  // namespace fake
