// The chat's surfaces that the openers show by name: the conversation
// ("ChatPanelBody", with "chat" and "docked") and the inbox
// ("ConversationsPanelBody", with "docked"), in the desktop side panel or
// as their own pages on narrow windows; and the picker of content shared
// in from the system, which the shells' intent listener opens.

#include "platform/crash_reporting.h"
#include "screens/shell/page_registry.h"
#include "services/share_intent_service.h"
#include "widgets/chat/chat_share_in.h"
#include "widgets/shell/notification_intent_listener.h"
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
    NotificationIntentListener::setSharePicker(
        [](QWidget* context, core::ProviderContainer& container, const QList<SharedMediaItem>& shared) {
            QList<shared_cards::ShareInItem> items;
            for (const SharedMediaItem& m : shared) {
                using Kind = shared_cards::ShareInItem::Kind;
                shared_cards::ShareInItem item;
                item.value = m.value;
                switch (m.kind) {
                case SharedMediaKind::image: item.kind = Kind::image; break;
                case SharedMediaKind::video: item.kind = Kind::video; break;
                case SharedMediaKind::text: item.kind = Kind::text; break;
                case SharedMediaKind::url: item.kind = Kind::url; break;
                case SharedMediaKind::file: item.kind = Kind::file; break;
                }
                item.mimeType = m.mimeType;
                item.durationMs = m.durationMs;
                items << item;
            }
            platform::runDetached(showIncomingSharePicker(context, container, items));
        });
    return true;
}();

}  // namespace
