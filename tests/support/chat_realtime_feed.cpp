/*
 * Passes the message rows stored by the fake chat on to one user's fake realtime client, on two
 * channels, for as long as the returned handle is held.
 */
#include "support/chat_realtime_feed.h"

#include "core/json.h"
#include "support/fake_chat.h"
#include "support/fake_hosted_db.h"

#include <QJsonObject>
#include <QStringList>

namespace testsupport {

std::shared_ptr<void> feedChatInserts(fake::FakeChat& chat, FakeHostedDb& hostedDb, const QString& userId) {
    auto alive = std::make_shared<int>(0);
    FakeHostedDb* db = &hostedDb;
    // The database is captured by plain address, so it must outlive the listener. Its client is
    // looked up anew at each insert, and rows arriving while there is none are dropped.
    chat.addInsertListener(alive, [db, userId](const QJsonObject& row, const QStringList& audience) {
        if (!audience.contains(userId)) return;
        FakeHostedDbClient* client = db->fakeClient();
        if (!client) return;
        const QString conversation = json::textOf(row.value(QLatin1String("conversation_id")));
        client->deliver(QStringLiteral("chat:") + conversation, QStringLiteral("INSERT"), QStringLiteral("messages"), row);
        client->deliver(QStringLiteral("conversations-list"), QStringLiteral("INSERT"), QStringLiteral("messages"), row);
    });
    return alive;
}

}  // namespace testsupport
