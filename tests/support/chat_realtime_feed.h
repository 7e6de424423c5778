#pragma once
// The hosted database's realtime feed of a test run, fed by the fake
// backend's chat: every message row stored by the backend is delivered as an
// insert into "messages" to the open channels of one run ("chat:<id>" and
// "conversations-list") when that run's user may see it.

#include <QString>
#include <memory>

namespace fake {
class FakeChat;
}

namespace testsupport {

class FakeHostedDb;

// Feeds the run's hosted database while the returned handle lives.
std::shared_ptr<void> feedChatInserts(fake::FakeChat& chat, FakeHostedDb& hostedDb, const QString& userId);

}  // namespace testsupport
