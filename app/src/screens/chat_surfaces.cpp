// The chat's surfaces that the openers show by name: the conversation
// ("ChatPanelBody", with "chat" and "docked") and the inbox
// ("ConversationsPanelBody", with "docked"), in the desktop side panel or
// as their own pages on narrow windows.

#include "screens/page_registry.h"
#include "widgets/chat/chat_conversation.h"
#include "widgets/chat/chat_inbox.h"

#include <QJsonObject>

namespace {

const bool kChatSurfacesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("ChatPanelBody"), [](const PageArgs& args) -> QWidget* {
        const QJsonObject conversation = QJsonObject::fromVariantMap(args.values.value(QStringLiteral("chat")).toMap());
        return new ChatConversationView(args.container, conversation, args.values.value(QStringLiteral("docked")).toBool());
    });
    PageRegistry::registerPage(QStringLiteral("ConversationsPanelBody"), [](const PageArgs& args) -> QWidget* {
        return new ConversationsPage(args.container, args.values.value(QStringLiteral("docked")).toBool());
    });
    return true;
}();

}  // namespace
