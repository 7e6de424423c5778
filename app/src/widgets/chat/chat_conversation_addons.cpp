// What an open conversation opens around its messages: the attach menu and
// each tile's flow, the item picker and its lists, the emoji/GIF/sticker
// panel, the header's contact card or group information, a group member's
// actions, and the entry animation of new rows.

#include "widgets/chat/chat_conversation.h"

#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/chat_share_content.h"
#include "models/client_plans.h"
#include "platform/crash_reporting.h"
#include "platform/haptics.h"
#include "providers/auth_provider.h"
#include "providers/chat_memory.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/trainer_service_provider.h"
#include "services/client_service.h"
#include "services/trainer_service.h"
#include "widgets/chat/chat_attach_sheets.h"
#include "widgets/chat/chat_composer.h"
#include "widgets/chat/chat_row_entry.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/chat/group_chat_sheets.h"
#include "widgets/media/emoji_gif_panel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QFileInfo>
#include <QMetaMethod>
#include <QSet>
#include <QUrl>

namespace {

// A missing key and a JSON null both come back as an empty string, so callers can chain fallbacks
// with isEmpty() alone, as pickerItemsFor does from "id" to "user_id" and from "name" to
// "username".
QString addonText(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

}  // namespace

// --- the attach menu -------------------------------------------------------------------------

QCoro::Task<void> ChatConversationView::openAttachMenu() {
    // The menu stays shut in a closed view and while composerLockedByRequest() holds, the same
    // lock that keeps toggleEmojiGifPanel from opening its panel.
    if (m_closed || composerLockedByRequest()) co_return;
    Haptics::light();
    // The view can be destroyed while the menu is awaited. After the wait, self has to be tested
    // before m_closed, because m_closed is a member of the object that may be gone.
    QPointer<ChatConversationView> self(this);
    const std::optional<User> user = m_container.read(currentUserProvider);
    // With nobody signed in the role is an empty string, and attachMenuSettingsFor still gets to
    // decide which tiles to show.
    const QString role = user ? user->role : QString();
    const AttachMenuSettings settings = attachMenuSettingsFor(role, true);
    const std::optional<QString> key = co_await showAttachMenu(this, settings);
    if (!self || m_closed || !key) co_return;
    co_await runAttachChoice(*key);
}

// Maps the tile's key to its flow and waits for that flow to finish. The key is taken by value so
// that it lives in the coroutine's own frame across the waits. A key that matches no branch ends
// quietly, so a new tile needs a branch here as well as its entry in the menu.
QCoro::Task<void> ChatConversationView::runAttachChoice(QString key) {
    if (m_closed) co_return;
    if (key == QLatin1String("poll")) {
        co_await createAndSendPoll();
    } else if (key == QLatin1String("camera")) {
        co_await pickAndSendCamera();
    } else if (key == QLatin1String("camera_video")) {
        co_await recordAndSendVideo();
    } else if (key == QLatin1String("gallery")) {
        co_await pickAndSendImage();
    } else if (key == QLatin1String("document")) {
        co_await pickAndSendDocument();
    } else if (key == QLatin1String("workout")) {
        co_await shareWorkout();
    } else if (key == QLatin1String("split")) {
        co_await shareSplit();
    } else if (key == QLatin1String("contact")) {
        co_await pickAndSendContact();
    } else if (key == QLatin1String("diet")) {
        co_await shareDiet();
    } else if (key == QLatin1String("saved_post")) {
        co_await pickAndSendSavedPosts();
    }
}

// --- the item picker ----------------------------------------------------------------------------

QCoro::Task<std::optional<QList<QJsonObject>>> ChatConversationView::pickerItemsFor(QString kind) {
    // Loads what the picker will list and turns it into items with an "id", a "title" and the
    // source object. A nullopt tells the caller to stop: if the view still exists, the person has
    // already been told why, so callers show nothing more. A returned list holds at least one
    // item.
    QPointer<ChatConversationView> self(this);
    const std::optional<User> user = m_container.read(currentUserProvider);
    // A missing user counts as not being a trainer and takes the client's route below.
    const bool trainer = user && user->role == QLatin1String("trainer");
    QList<QJsonObject> items;
    QString emptyText;
    try {
        if (kind == QLatin1String("contact")) {
            std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
            const QList<QJsonObject> contacts = co_await service->getShareableContacts();
            if (!self) co_return std::nullopt;
            QSet<QString> seen;
            // In a one-to-one chat the person being written to is left out of the list. In a group
            // partner is empty and excludes nobody, since contacts without an id are dropped by
            // the test before it.
            const QString partner = isGroup() ? QString() : otherUserId();
            for (const QJsonObject& c : contacts) {
                const QString id = addonText(c, "id").isEmpty() ? addonText(c, "user_id") : addonText(c, "id");
                // With partner "7" and contacts whose ids are "7", "9", "9" and empty, a single
                // row comes out, for "9". The first occurrence wins, so the order of the service's
                // answer is kept.
                if (id.isEmpty() || id == partner || seen.contains(id)) continue;
                seen.insert(id);
                // The title falls from name to username to a generic word, so a contact row always
                // has a text to show.
                QString title = addonText(c, "name");
                if (title.isEmpty()) title = addonText(c, "username");
                if (title.isEmpty()) title = AppLang::t(QStringLiteral("Utente"));
                QJsonObject item{{QStringLiteral("id"), id}, {QStringLiteral("title"), title}};
                const QString picture = addonText(c, "profile_picture");
                if (!picture.isEmpty()) item.insert(QStringLiteral("image"), picture);
                // The whole source object travels with the item under "_raw". The contact flow
                // reads back just the title and the id.
                item.insert(QStringLiteral("_raw"), c);
                items.append(item);
            }
            emptyText = AppLang::t(QStringLiteral("Nessun contatto: puoi condividere amici e follow reciproci"));
        } else {
            const bool splits = kind == QLatin1String("split");
            QList<QJsonObject> plans;
            // A trainer's splits and workouts come from two separate calls. A client's come in one
            // bundle, from which client_plans takes the wanted kind, so the bundle is fetched
            // whole for either.
            if (trainer) {
                std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
                if (splits)
                    plans = co_await service->getSplits();
                else
                    plans = co_await service->getWorkouts();
            } else {
                std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
                const QJsonObject bundle = co_await service->getClientWorkouts();
                plans = splits ? client_plans::librarySplits(bundle) : client_plans::libraryWorkouts(bundle);
            }
            // This return has no message, because the snack needs a living view as its parent.
            if (!self) co_return std::nullopt;
            for (const QJsonObject& plan : plans) items.append(splits ? chat_share::splitPickerItem(plan) : chat_share::workoutPickerItem(plan));
            emptyText = AppLang::t(splits ? QStringLiteral("Nessuna split da condividere")
                                          : QStringLiteral("Nessun workout da condividere"));
        }
    } catch (...) {
        // One handler covers the contact, trainer and client requests. It runs after a wait, so
        // the view may be gone by now and the snack depends on self.
        if (self) chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Errore di caricamento")), true);
        co_return std::nullopt;
    }
    if (!self) co_return std::nullopt;
    // An empty list is treated as an outcome to explain rather than as an empty picker: emptyText
    // was set by the branch that ran, so the words fit the kind.
    if (items.isEmpty()) {
        chat_sheet::showSnack(this, emptyText, true);
        co_return std::nullopt;
    }
    co_return items;
}

// Chooses the heading and icon for the kind. Whatever is neither "contact" nor "split" gets the
// workout wording, so a new kind has to be added to both expressions.
QCoro::Task<std::optional<QJsonObject>> ChatConversationView::showChatItemPicker(QString kind, QList<QJsonObject> items) {
    const QString title = AppLang::t(kind == QLatin1String("contact") ? QStringLiteral("Condividi contatto")
                                     : kind == QLatin1String("split") ? QStringLiteral("Condividi split")
                                                                      : QStringLiteral("Condividi workout"));
    const QString icon = kind == QLatin1String("contact") ? QStringLiteral("person-fill")
                         : kind == QLatin1String("split") ? QStringLiteral("calendar-week")
                                                          : QStringLiteral("activity");
    // The leading :: is required: without it the name would resolve to this member, which hides
    // the free function and takes other parameters.
    const std::optional<QJsonObject> picked = co_await ::showChatItemPicker(this, title, icon, items);
    co_return picked;
}

// --- the header ---------------------------------------------------------------------------------

QCoro::Task<void> ChatConversationView::showChatOptions() {
    if (m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    // A group is handled here only once it has its conversation id, which the information sheet
    // needs.
    if (isGroup() && !m_convId.isEmpty()) {
        // Both callbacks hold the QPointer instead of a bare this, because the sheet keeps them
        // and could call them after the view has gone. The metadata refresh is detached since a
        // plain void callback cannot await.
        const std::function<void()> onChanged = [self] {
            if (!self) return;
            platform::runDetached(self->resolveConversationMeta());
            self->m_container.invalidate(conversationsProvider);
        };
        const std::function<void()> onLeft = [self] {
            if (!self) return;
            // The conversation list is invalidated first and the view leaves last.
            self->m_container.invalidate(conversationsProvider);
            self->leaveChat();
        };
        // A copy in the coroutine's frame keeps its value for as long as the sheet is open, even
        // if m_convId changes or the view goes.
        const QString groupId = m_convId;
        co_await showGroupInfoSheet(this, m_container, groupId, onChanged, onLeft);
        co_return;
    }
    // A group still without an id ends here, as does a one-to-one chat whose other user is not
    // known.
    if (isGroup() || otherUserId().isEmpty()) co_return;
    const std::function<void()> onChanged = [self] {
        if (self) self->m_container.invalidate(conversationsProvider);
    };
    // A one-to-one chat that has no conversation yet still opens the contact card; the sheet then
    // gets nullopt in place of an empty id.
    const std::optional<QString> conversationId = m_convId.isEmpty() ? std::nullopt : std::optional<QString>(m_convId);
    const QString name = otherName();
    const std::optional<QString> picture = otherPicture();
    const QString other = otherUserId();
    co_await showContactInfoSheet(this, m_container, conversationId, name, onChanged, picture, other);
}

// Opens the actions for another member. "me" is the sender id that the person's own pending rows
// carry, so a tap on one of those rows opens nothing, and neither does a row without a sender id.
QCoro::Task<void> ChatConversationView::openMemberActions(QString picture, QString userId, QString name) {
    if (userId.isEmpty() || userId == QLatin1String("me") || m_closed) co_return;
    const std::optional<QString> pictureOrNone = picture.isEmpty() ? std::nullopt : std::optional<QString>(picture);
    const GroupMemberExtraBuilder none;
    co_await showGroupMemberActions(this, m_container, pictureOrNone, userId, name, none);
}

// --- the emoji, GIF and sticker panel --------------------------------------------------------

void ChatConversationView::toggleEmojiGifPanel() {
    if (m_closed) return;
    Haptics::light();
    // Closing comes before the lock test, so a panel that is already open can still be closed
    // after the composer becomes locked. Swapping the two would leave it stuck open.
    if (m_emojiPanel) {
        closeEmojiGifPanel(true);
        return;
    }
    if (composerLockedByRequest()) return;
    QPointer<ChatConversationView> self(this);
    // Picking closes the panel with false, so the composer does not take the focus, and then
    // sends. Both picks go through sendGif and differ in the media type they pass.
    const std::function<void(const QString&)> onGif = [self](const QString& url) {
        if (!self) return;
        self->closeEmojiGifPanel(false);
        platform::runDetached(self->sendGif(url, QStringLiteral("gif")));
    };
    const std::function<void(const QString&)> onSticker = [self](const QString& url) {
        if (!self) return;
        self->closeEmojiGifPanel(false);
        platform::runDetached(self->sendGif(url, QStringLiteral("sticker")));
    };
    m_emojiPanel = new EmojiGifPanel(m_container, m_composer->field(), onGif, onSticker, 330);
    m_composer->setEmojiPanelOpen(true);
    m_bottomLayout->addWidget(m_emojiPanel);
}

// Safe to call when no panel is open: it returns at once. The member is cleared before the widget
// is taken down, so a nested call finds nothing left to close.
void ChatConversationView::closeEmojiGifPanel(bool focusComposer) {
    if (!m_emojiPanel) return;
    EmojiGifPanel* panel = m_emojiPanel;
    m_emojiPanel = nullptr;
    m_bottomLayout->removeWidget(panel);
    panel->hide();
    // The call can come from the panel's own onGif or onSticker, so the panel is hidden now and
    // destroyed later from the event loop. A direct delete would destroy it while its code is
    // still running.
    panel->deleteLater();
    if (m_composer) {
        m_composer->setEmojiPanelOpen(false);
        // The focus goes back to the text field when the person toggled the panel shut, and then
        // only if the composer is on screen.
        if (focusComposer && m_composer->isVisible()) m_composer->field()->setFocus();
    }
}

// --- new rows ------------------------------------------------------------------------------------

QWidget* ChatConversationView::wrapEnteringRow(QWidget* row, qsizetype index) {
    // An index outside the list hands the row back unwrapped: with three messages, 0 to 2 are
    // looked up, while -1 and 3 are not.
    if (index < 0 || index >= m_messages.size()) return row;
    const QJsonObject& m = m_messages.at(index);
    // A row animates once: the first time it is built after its message was marked new.
    const bool animate = m_enteringIds.remove(chat_thread::idOf(m));
    if (!animate) return row;
    // The caller has to place the returned wrapper, not the row it passed in. Ids get into
    // m_enteringIds before the list is redrawn, as sendMediaBytes does, or the first build would
    // miss them.
    return new ChatRowEntry(true, isMine(m), row);
}
