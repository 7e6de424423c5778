#pragma once
// Around a professional shell's page frame: turns intents that arrive from
// outside the current screen into sheets. A tapped chat push opens that
// conversation, a tapped notification push opens the notifications, media
// shared into the app open the share picker. Intents set before the shell
// existed are handled right after its first frame. Each reaction clears its
// intent before opening, so one intent opens at most one sheet.

#include <QJsonObject>
#include <QWidget>
#include <functional>

namespace core {
class ProviderContainer;
}
struct SharedMediaItem;

class NotificationIntentListener : public QWidget {
    Q_OBJECT
public:
    NotificationIntentListener(core::ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);

    // Opens the share picker with the shared items (the chat subsystem
    // installs it; until then shared media are left alone).
    using SharePicker = std::function<void(QWidget* context, core::ProviderContainer&, const QList<SharedMediaItem>&)>;
    static void setSharePicker(SharePicker picker);

    // The conversation map a chat intent opens: the stored conversation when
    // there is one, with "is_group" set for a known group chat.
    static QJsonObject conversationFor(core::ProviderContainer& container, const QString& id);

    void _onChat();
    void _onNotifications();
    void _onShare();

private:
    core::ProviderContainer& m_container;
};
