#pragma once
// What the chat screenshot programs share: the client's chat with her
// trainer as either of them sees it, finding a row, the two demo accounts in
// both looks, and one scene (a window of the given size whose root
// navigator shows a conversation, something opened over it, its picture).

#include <QJsonObject>
#include <QSize>
#include <QString>
#include <functional>

class ChatConversationView;
class QApplication;
class QWidget;
namespace core {
class ProviderContainer;
}
namespace fake {
class FakeBackend;
}

namespace testsupport {

struct ShotsArgs;

// The chat "c-11" of demo.client and demo.trainer, as the trainer (true) or the client sees it.
QJsonObject chatShotsTrainerChat(bool trainerSide);
// The position of the newest row whose message passes the test (-1: none).
int chatShotsPosition(const ChatConversationView* chat, const std::function<bool(const QJsonObject&)>& test);

// Who is signed in and how the program looks for a run of scenes.
struct ChatShotsTake {
    core::ProviderContainer& container;
    bool trainerSide;
    QString who;   // "client", "trainer"
    QString look;  // "dark", "light"
};
// demo.client, then demo.trainer, each in the dark and then the light look; false when a sign-in failed.
bool chatShotsForEachTake(QApplication& app, fake::FakeBackend& backend, const std::function<void(const ChatShotsTake&)>& run);

// One scene saved as <out>/<name>-<who>-<size>.png: the conversation shown
// after its first answer and `settleMs`, then `act`, then `ready` (when
// given) waited for.
void chatShotScene(const ShotsArgs& args, const ChatShotsTake& take, const QString& name, const QJsonObject& conversation,
                   int settleMs, const std::function<void(ChatConversationView*, QWidget&)>& act,
                   const std::function<bool(QWidget&)>& ready = {});

}  // namespace testsupport
