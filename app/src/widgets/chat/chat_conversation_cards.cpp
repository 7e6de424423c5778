// What an open conversation shares from elsewhere in the program as card
// messages: one of the user's workouts or splits, the client's diet
// targets, a contact and a poll. A card is sent like a text (a pending row
// at once, the offline queue when there is no connection); its "content" is
// a plain summary and its "file_url" the content-card link. The bubbles of
// shared posts, plans and diets are drawn by chat_shared_cards with what
// this conversation knows of them (own or received, queued, saved here).

#include "widgets/chat/chat_conversation.h"

#include "config/client_colors.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "models/chat_share_content.h"
#include "models/client_profile.h"
#include "models/shared_cards.h"
#include "platform/crash_reporting.h"
#include "platform/haptics.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "services/local_db.h"
#include "services/offline_mutations.h"
#include "utils/reply_details.h"
#include "widgets/app_anim.h"
#include "widgets/app_routes.h"
#include "widgets/chat/chat_message_content.h"
#include "widgets/chat_parts.h"
#include "widgets/chat/chat_poll_composer.h"
#include "widgets/chat/chat_shared_cards.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/chat/diet_import_sheet.h"
#include "widgets/shell/surface_openers.h"

#include <QPointer>

namespace {

// Missing and null values both read as empty. That lets sharePlanItem refuse an item without an id
// through a single isEmpty() test.
QString cardItemText(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

// A refused card: the backend's own words when it gave a reason.
QString cardRefusalText(std::exception_ptr error) {
    // A detail that is present but empty counts as no reason, so the snack is not left blank.
    if (const std::optional<QString> detail = replyDetailOf(error); detail && !detail->isEmpty()) return *detail;
    return AppLang::t(QStringLiteral("Errore invio"));
}

}  // namespace

// The shared route of polls, plans, contacts, posts and diets. It ends in one of three ways: an
// exception takes the pending row away again, no reply leaves it waiting in the offline queue, and
// a reply is handed to takeSendReply. It returns nothing, so callers cannot tell these apart.
// Parameters are values because the coroutine outlives the caller's expressions.
QCoro::Task<void> ChatConversationView::sendCard(QString content, QString mediaType, std::optional<QString> fileUrl,
                                                 std::optional<QJsonObject> poll) {
    if (m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    // Making the chat addressable can take a wait of its own, so the view is tested again before
    // any member is touched. If it fails, no row has been added yet and nothing needs undoing.
    const bool addressable = co_await ensureAddressable();
    if (!self || !addressable || m_closed) co_return;
    Haptics::light();
    // Entered before the row and the request exist, and taken out below when the send fails. An
    // empty text is skipped here and there alike.
    if (!content.isEmpty()) m_inFlightTexts.insert(content);
    OfflineMutations::MessageOptions options;
    options.groupConversationId = sendGroupConvId();
    options.mediaType = mediaType;
    options.fileUrl = fileUrl;
    options.poll = poll;
    // The row goes in before the first wait on the request, which is why the card shows at once.
    // Its id is the handle by which each outcome below finds the row again.
    const QString pendingId = appendPendingRow(content, options);
    std::shared_ptr<OfflineMutations> mutations = m_container.read(offlineMutationsProvider);
    const std::optional<QString> receiver = sendReceiverId();
    // The error is stored rather than handled in the catch, so that the view's existence is tested
    // first and the same error can then be examined several times: for the email case, for the
    // chat request and for the snack's text.
    std::exception_ptr failure;
    std::optional<QJsonObject> reply;
    try {
        reply = co_await mutations->sendMessage(content, receiver, options);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        // The text is released even in a closed view that still exists; the row and the messages
        // matter just for an open one.
        if (!content.isEmpty()) m_inFlightTexts.remove(content);
        if (m_closed) co_return;
        if (chat_thread::removeRowsWithId(m_messages, pendingId)) listChanged();
        // An unverified email has its own dialogue, so the general refusal snack is skipped.
        if (isEmailNotVerifiedError(failure)) {
            platform::runDetached(showVerifyEmail());
            co_return;
        }
        // The refusal may say something about the chat request, so the view's request state is
        // brought in line before the snack appears.
        syncChatRequestFromRefusal(failure);
        chat_sheet::showSnack(this, cardRefusalText(failure), true);
        co_return;
    }
    if (!reply) {
        // Queued offline: the card waits in the list and in the store, and is the conversation's preview.
        markPendingQueued(pendingId);
        co_return;
    }
    takeSendReply(pendingId, *reply);
}

QCoro::Task<void> ChatConversationView::createAndSendPoll() {
    // The poll goes out whole, while its question doubles as the message content, which gives the
    // card a plain text. Leaving the composer without a poll sends nothing.
    QPointer<ChatConversationView> self(this);
    const std::optional<QJsonObject> poll = co_await showPollComposer(this);
    if (!self || m_closed || !poll) co_return;
    const QString question = cardItemText(*poll, "question");
    const QString kind = QStringLiteral("poll");
    const std::optional<QString> noLink;
    co_await sendCard(question, kind, noLink, poll);
}

// Both plan kinds run through sharePlanItem. The word passed here selects the list, the picker's
// heading, the card link and the message's media type.
QCoro::Task<void> ChatConversationView::shareWorkout() { co_await sharePlanItem(QStringLiteral("workout")); }

QCoro::Task<void> ChatConversationView::shareSplit() { co_await sharePlanItem(QStringLiteral("split")); }

QCoro::Task<void> ChatConversationView::sharePlanItem(QString kind) {
    // Loads the list, lets the person pick, then sends. Each wait is followed by the same test:
    // the view may be gone, it may be closed, or the step may have given nothing, and in these
    // cases the flow stops without a further message.
    QPointer<ChatConversationView> self(this);
    const bool split = kind == QLatin1String("split");
    const std::optional<QList<QJsonObject>> items = co_await pickerItemsFor(kind);
    if (!self || m_closed || !items) co_return;
    const std::optional<QJsonObject> picked = co_await showChatItemPicker(kind, *items);
    if (!self || m_closed || !picked) co_return;
    const QString id = cardItemText(*picked, "id");
    // The link is built from the id, so a plan without one cannot be shared, and the person is
    // told which kind it was.
    if (id.isEmpty()) {
        chat_sheet::showSnack(this, AppLang::t(split ? QStringLiteral("Split non condivisibile") : QStringLiteral("Workout non condivisibile")),
                              true);
        co_return;
    }
    // The summary is made from the full plan kept under "_raw", not from the picker's title.
    // Without that key toObject() gives an empty object, and the summary would be built from
    // nothing.
    const QJsonObject raw = picked->value(QLatin1String("_raw")).toObject();
    const QString content = split ? chat_share::splitContent(raw) : chat_share::workoutContent(raw);
    const std::optional<QString> link = chat_share::cardLink(kind, id);
    const std::optional<QJsonObject> noPoll;
    co_await sendCard(content, kind, link, noPoll);
}

QCoro::Task<void> ChatConversationView::pickAndSendContact() {
    QPointer<ChatConversationView> self(this);
    const QString kind = QStringLiteral("contact");
    const std::optional<QList<QJsonObject>> items = co_await pickerItemsFor(kind);
    if (!self || m_closed || !items) co_return;
    const std::optional<QJsonObject> picked = co_await showChatItemPicker(kind, *items);
    if (!self || m_closed || !picked) co_return;
    QString content = cardItemText(*picked, "title");
    if (content.isEmpty()) content = AppLang::t(QStringLiteral("Contatto"));
    // The two words differ on purpose here: the message's media type is "contact" while its link
    // is of the "user" kind. For plans and diets one word serves both.
    const std::optional<QString> link = chat_share::cardLink(QStringLiteral("user"), cardItemText(*picked, "id"));
    const std::optional<QJsonObject> noPoll;
    co_await sendCard(content, kind, link, noPoll);
}

QCoro::Task<void> ChatConversationView::pickAndSendSavedPosts() {
    QPointer<ChatConversationView> self(this);
    // Opens the saved posts page in picking mode and shares what it gives back, one message per
    // post.
    QWidget* page = surfacePage(QStringLiteral("SavedPostsScreen"), QStringLiteral("Scegli i post"), {{QStringLiteral("picking"), true}},
                                m_container);
    // On the chat's own navigator (the side panel's when docked), so the conversation stays under it.
    core::Navigator* navigator = core::Navigator::of(this);
    if (!navigator) navigator = rootNavigator();
    const std::optional<QVariant> picked = co_await presentRoute(navigator, AppAnim::pageRoute(page));
    // A page left without a choice, or one that returns something other than a list, shares
    // nothing.
    if (!self || m_closed || !picked || picked->typeId() != QMetaType::QVariantList) co_return;
    // Posts are sent one after the other in the picked order, since each sendCard is awaited. A
    // refused post does not stop the rest; a closed or destroyed view does.
    for (const QVariant& each : picked->toList()) {
        const QJsonObject post = QJsonObject::fromVariantMap(each.toMap());
        // Going through QVariant accepts an id stored as a number or as text: 42 and "42" both
        // give "42". A plain toString() on a JSON number would give an empty string and skip the
        // post.
        const QString postId = post.value(QLatin1String("id")).toVariant().toString();
        if (postId.isEmpty()) continue;
        // Seeded before sendCard, because that puts up a pending row for this very post at once.
        chat_cards::seedPost(postId, post, m_container.clock().nowMs());
        const std::optional<QString> link = QLatin1String(shared_cards::kPostLinkPrefix) + postId;
        const std::optional<QJsonObject> noPoll;
        co_await sendCard(shared_cards::postShareContent(post), QStringLiteral("post"), link, noPoll);
        if (!self || m_closed) co_return;
    }
}

QCoro::Task<void> ChatConversationView::shareDiet() {
    QPointer<ChatConversationView> self(this);
    const std::optional<User> user = m_container.read(currentUserProvider);
    if (!user || m_closed) co_return;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    std::optional<ClientProfile> client;
    // A failed request leaves client empty, and the test after the wait reports it. The profile is
    // required here, since the card's targets come from it.
    try {
        client = co_await service->getClientData();
    } catch (...) {
    }
    if (!self || m_closed) co_return;
    if (!client) {
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Impossibile caricare la dieta, riprova")), true);
        co_return;
    }
    QJsonObject plan;
    try {
        plan = co_await service->getWeeklyMealPlan();
    } catch (...) {
        // The meal plan is optional: if it cannot be loaded, the card still goes out with the meal
        // figure taken from an empty plan.
        plan = QJsonObject();
    }
    if (!self || m_closed) co_return;
    // A reference into client, which stays in the coroutine's frame until the end, so it remains
    // valid.
    const DietProgress& diet = client->dietProgress;
    chat_share::DietTargets targets;
    targets.calories = diet.calories.target;
    targets.protein = diet.protein.target;
    targets.carbs = diet.carbs.target;
    targets.fat = diet.fat.target;
    // Calories alone decide whether there is a diet to share. Targets of 2000 calories and 0
    // protein are sent; 0 calories with 150 protein are not.
    if (targets.calories <= 0) {
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Imposta prima i tuoi obiettivi dieta")), true);
        co_return;
    }
    const QString content = chat_share::dietContent(user->username, targets, chat_share::mealsInWeeklyPlan(plan));
    const QString kind = QStringLiteral("diet");
    // The link carries the sender's user id, not the id of a plan.
    const std::optional<QString> link = chat_share::cardLink(kind, user->id);
    const std::optional<QJsonObject> noPoll;
    co_await sendCard(content, kind, link, noPoll);
}

// --- the cards in the bubbles ----------------------------------------------------------------------

QWidget* ChatConversationView::buildSharedCard(const ChatContentInput& in, QWidget* meta) {
    ChatCardInputs card;
    card.container = &m_container;
    card.messageId = in.id;
    card.mediaType = in.mediaType;
    card.link = in.mediaUrl;
    card.messageText = in.content;
    card.previewMode = in.previewMode;
    card.ink = chat_look::textOn(in.isMe);
    card.muted = chat_look::secondaryOn(in.isMe);
    card.bubble = in.isMe ? chat_look::bubbleSent() : chat_look::bubbleReceived();
    // The accent treatment applies to the person's own bubbles in the light theme and to nothing
    // else.
    card.onAccent = in.isMe && ClientColors::isLight();
    card.meta = meta;
    // Pending and queued rows have no message on the backend to refer to, so they can be neither
    // saved nor copied nor opened as a diet.
    const bool stored = chat_cards::isRealMessageId(in.id) && !in.isQueued;
    card.saved = in.attachmentSaved;
    // Saving is offered once and copying stays: a received card already saved has canSave false
    // and canCopy true. The person's own card has both false.
    card.canSave = !in.isMe && stored && !in.attachmentSaved;
    card.canCopy = !in.isMe && stored;
    QPointer<ChatConversationView> self(this);
    const QString id = in.id;
    // The card keeps this callback beyond the present call, so it holds a copy of the id and a
    // QPointer, not the reference in, which ends with the caller.
    card.onSaved = [self, id] {
        if (self) self->markAttachmentSaved(id);
    };
    // For other cards, and for a diet still being sent, onOpenDiet is left unset.
    if (stored && in.mediaType == QLatin1String("diet")) {
        const bool canSave = card.canSave;
        card.onOpenDiet = [self, id, canSave] {
            if (self) platform::runDetached(self->openSharedDiet(id, canSave));
        };
    }
    return chat_cards::buildSharedCard(card);
}

// Repeated calls for one message do nothing, so the list is redrawn a single time. The redraw is
// what makes the card lose its save action.
void ChatConversationView::markAttachmentSaved(const QString& messageId) {
    if (messageId.isEmpty() || m_savedAttachments.contains(messageId)) return;
    m_savedAttachments.insert(messageId);
    listChanged();
}

QCoro::Task<void> ChatConversationView::openSharedDiet(QString messageId, bool canSave) {
    if (m_closed) co_return;
    QPointer<ChatConversationView> self(this);
    // canSave was fixed when the bubble was built, and the card may have been saved since. The set
    // is therefore asked again at the moment of opening.
    const bool allowed = canSave && !m_savedAttachments.contains(messageId);
    const std::optional<QString> message = messageId;
    const std::optional<QString> noPost;
    const bool saved = co_await showDietImportSheet(this, m_container, allowed, message, noPost);
    // Closing the sheet without saving leaves the card as it was, with its save action still on
    // offer.
    if (!self || m_closed || !saved) co_return;
    markAttachmentSaved(messageId);
    chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Dieta salvata nei tuoi piani")));
}
