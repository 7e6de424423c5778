/*
 * Builds the cards for posts, plans and diets shared in a chat and keeps their records in
 * process-wide caches. A card shows what the cache holds, then asks for a fetch if that is stale;
 * the answer is written to the cache first and then announced to the live cards with the same key,
 * which rebuild their body. The body is replaced as a whole at each change, while the message's
 * meta row is carried over from one body to the next. Coroutines can outlive their card, so they
 * work on copies and check a shared alive flag or a guarded pointer before touching it.
 */
#include "widgets/chat/chat_shared_cards.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "models/shared_cards.h"
#include "platform/crash_reporting.h"
#include "platform/haptics.h"
#include "providers/account_reset.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "providers/session_toggles.h"
#include "providers/websocket_providers.h"
#include "services/client_service.h"
#include "services/websocket_service.h"
#include "utils/chat_texts.h"
#include "utils/emoji_text.h"
#include "utils/optimistic_toggle.h"
#include "utils/reply_details.h"
#include "widgets/app_switch.h"
#include "widgets/chat/chat_message_content.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/chat/diet_import_sheet.h"
#include "widgets/chat/plan_import_sheet.h"
#include "widgets/shell/page_openers.h"
#include "widgets/diet_plan_preview.h"
#include "widgets/account/email_verification.h"
#include "widgets/layout.h"
#include "widgets/shell/surface_openers.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// How long a fetched or seeded record counts as fresh, in milliseconds.
constexpr qint64 kCardFreshMs = 30000;

// The process-wide caches. A post's record is one shared map, so the cards
// of one post show each other's likes on their next redraw.
struct CardCaches {
    QHash<QString, std::shared_ptr<QJsonObject>> posts;  // null: known unavailable
    // Time of the last seed or of the start of the last fetch, whether or not that fetch
    // succeeded.
    QHash<QString, qint64> postFetchedAt;
    QHash<QString, std::optional<QJsonObject>> attachments;  // plan and diet previews; none: known unavailable
    QHash<QString, qint64> attachmentFetchedAt;
};

CardCaches& cardCaches() {
    static CardCaches caches;
    return caches;
}

// The cards shown now, told when the cache changes for their key.
QList<ChatSharedCard*>& liveCards() {
    static QList<ChatSharedCard*> cards;
    return cards;
}

// Works on a guarded copy of the list: taking the news rebuilds cards, and a card created or
// destroyed meanwhile would change the live list during the loop.
void cardsTakeNews(bool post, const QString& key, bool failed) {
    QList<QPointer<ChatSharedCard>> cards;
    for (ChatSharedCard* card : std::as_const(liveCards())) cards.append(card);
    for (const QPointer<ChatSharedCard>& card : std::as_const(cards))
        if (card) card->takeCacheNews(post, key, failed);
}

qint64 cardNowMs(const ChatCardInputs& in) { return in.container ? in.container->clock().nowMs() : 0; }

// These two answers are kept as "unavailable"; any other failure is treated as passing.
bool cardGone(int status) { return status == 403 || status == 404; }

// A colour of the card's own (the accent, a kind's, a macro's) as it reads on
// the bubble: the bubble's ink on a bubble filled with the accent, else the
// hue darkened (light bubble) or lightened (dark bubble) until it keeps
// `ratio` against `surface` (the bubble when none is given).
// (The search for a legible shade steps through the lightness: its few
// answers are kept, as a conversation asks the same ones for every card.)
QColor cardHue(const ChatCardInputs& in, const QColor& hue, double ratio = 4.5, const QColor& surface = QColor()) {
    if (in.onAccent) return in.ink;
    if (!in.bubble.isValid()) return hue;
    // A translucent surface is first blended over the bubble, so contrast is measured against the
    // colour actually seen behind the text.
    const QColor under = surface.isValid() ? colors::over(surface, in.bubble) : in.bubble;
    static QHash<QString, QColor> known;
    // The key holds the three values the answer depends on. The blended background is used, so
    // different surfaces that end in the same colour share one entry.
    const QString key = QString::number(hue.rgba()) + QLatin1Char(':') + QString::number(under.rgba()) + QLatin1Char(':') +
                        QString::number(ratio);
    const auto it = known.constFind(key);
    if (it != known.constEnd()) return *it;
    // A plain bound on memory: the table starts again from empty, and dropped shades are computed
    // anew when asked for.
    if (known.size() > 256) known.clear();
    const QColor legible = colors::legibleOn(hue, under, ratio);
    known.insert(key, legible);
    return legible;
}

// Gives an empty string both for a missing key and for an explicit null, so callers test just for
// emptiness.
QString cardText(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

// Cuts toward zero and clamps to the int range: 12.9 gives 12. A missing value or a number sent as
// a string gives 0.
int cardInt(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isDouble() ? json::clampToInt(std::trunc(v.toDouble())) : 0;
}

// Takes the meta row out of a body about to be deleted.
void cardKeepMeta(QWidget* meta, QWidget* owner) {
    // The meta row is a child of the body that shows it, and Qt deletes children with their
    // parent. Moving it to the card first is what keeps it alive when that body goes.
    if (meta && meta->parentWidget() != owner) {
        meta->hide();
        meta->setParent(owner);
    }
}

// The meta row was taken out (cardKeepMeta) before the next body was built.
void cardReplaceBody(QVBoxLayout* column, QWidget*& body, QWidget* next, QWidget* meta, QWidget* /*owner*/) {
    if (body) {
        column->removeWidget(body);
        body->hide();
        // Deleted later, not now: the rebuild is often started by a tap on a widget inside this
        // very body, whose handler is still running.
        body->deleteLater();
    }
    body = next;
    column->addWidget(body);
    // cardKeepMeta() hid the row when it moved it, and adding a hidden widget to a layout does not
    // show it again.
    if (meta) meta->show();
}

QVBoxLayout* cardColumn(QWidget* w, double l, double t, double r, double b, double spacing) {
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(px(l), px(t), px(r), px(b));
    col->setSpacing(px(spacing));
    return col;
}

// A small square tinted with a colour, holding an icon or a spinner.
QWidget* cardIconChip(const QString& icon, const QColor& color, double side, bool spinner) {
    auto* chip = new ChatTapBox();
    // Lets clicks fall through to the card, which owns the tap.
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    chip->setFixedSize(px(side), px(side));
    chip->setFill(colors::withAlpha(color, 0.15), 10);
    auto* l = new QHBoxLayout(chip);
    l->setContentsMargins(0, 0, 0, 0);
    // Both sizes follow the side: a chip of 34 holds a spinner of 17 or an icon of 18.7.
    if (spinner)
        l->addWidget(new KitSpinner(side * 0.5, color, 2), 0, Qt::AlignCenter);
    else
        l->addWidget(new ChatIcon(icon, side * 0.55, color), 0, Qt::AlignCenter);
    return chip;
}

// The box of a card without its record: icon, text (3 lines) and the meta row.
QWidget* cardInfoBox(const QString& icon, const QColor& iconColor, bool spinner, const QString& text, const ChatCardInputs& in,
                     int lines, const char* name) {
    auto* w = new ChatTapBox();
    w->setObjectName(QLatin1String(name));
    QVBoxLayout* col = cardColumn(w, 10, 10, 10, 8, 4);
    auto* row = new QHBoxLayout();
    row->setSpacing(px(10));
    row->addWidget(cardIconChip(icon, iconColor, 34, spinner), 0, Qt::AlignTop);
    auto* label = new ChatPlainText(text, chat_look::font(13.5, 500), in.ink, px(180));
    label->setObjectName(QStringLiteral("chatCardInfoText"));
    label->setMaxLines(lines);
    row->addWidget(label, 1, Qt::AlignLeft | Qt::AlignVCenter);
    col->addLayout(row);
    // Adding the meta row to this layout makes the box its parent, so it has to be taken out again
    // before the box is deleted.
    if (in.meta) col->addWidget(in.meta, 0, Qt::AlignRight);
    w->setMinimumWidth(px(200));
    w->setMaximumWidth(px(250));
    return w;
}

// A card changed its size after it was laid out (its record arrived, the
// meals opened): the bubble and the row around it measure it again.
void cardSizeChanged(QWidget* card) {
    if (!card->parentWidget()) return;
    QPointer<QWidget> guard(card);
    // Waits for the next turn of the event loop, when the change that caused it is complete; the
    // guard covers a card deleted in between.
    QTimer::singleShot(0, card, [guard] {
        if (!guard) return;
        // Up to the conversation's row; a card outside one never resizes the window it lies in.
        for (QWidget* w = guard->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
            // Invalidated and activated from the inside out, so each ancestor measures children
            // that already have their new size.
            if (QLayout* l = w->layout()) {
                l->invalidate();
                l->activate();
            }
            const QWidget* parent = w->parentWidget();
            // A widget that no parent layout places would keep its old size, so it is resized by
            // hand; the others are left to their layout.
            const bool managed = parent && parent->layout() && parent->layout()->indexOf(w) >= 0;
            if (!managed) w->adjustSize();
            w->updateGeometry();
            // The widget carrying "rowKey" is the conversation's row. It is sent a layout request
            // of its own and the climb ends there, so nothing above it is touched.
            if (w->property("rowKey").isValid()) {
                QCoreApplication::postEvent(w, new QEvent(QEvent::LayoutRequest));
                break;
            }
        }
    });
}

// Hooks the caches into the account reset, so one account's records are not shown to the next. The
// flag makes repeated calls free, which lets every entry point that fills or shows the cache call
// it.
void registerCardReset() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    AccountReset::registerGlobalStep(QStringLiteral("chat_shared_cards"), &chat_cards::clearCaches);
}

}  // namespace

namespace chat_cards {

// A message still being sent has an id starting with "pending-"; with such an id there is nothing
// on the server to fetch, like through or save from.
bool isRealMessageId(const QString& id) { return !id.isEmpty() && !id.startsWith(QLatin1String("pending-")); }

void clearCaches() { cardCaches() = CardCaches(); }

void registerReset() { registerCardReset(); }

// Puts a new map in the cache and does not write into the old one, so cards go on holding the
// former map until the news makes them read the cache again. That is why the insert comes before
// the announcement. The time given also counts as a fetch, which holds back requests while it is
// fresh.
void seedPost(const QString& postId, const QJsonObject& post, qint64 nowMs) {
    if (postId.isEmpty()) return;
    registerCardReset();
    cardCaches().posts.insert(postId, std::make_shared<QJsonObject>(post));
    cardCaches().postFetchedAt.insert(postId, nowMs);
    cardsTakeNews(true, postId, false);
}

// Gives a copy, so changing it does not touch the cards. "Never fetched" and "known unavailable"
// both give none here; postKnownUnavailable() tells them apart.
std::optional<QJsonObject> cachedPost(const QString& postId) {
    const auto it = cardCaches().posts.constFind(postId);
    if (it == cardCaches().posts.constEnd() || !*it) return std::nullopt;
    return **it;
}

bool postKnownUnavailable(const QString& postId) {
    const auto it = cardCaches().posts.constFind(postId);
    return it != cardCaches().posts.constEnd() && !*it;
}

// An unknown message and one known unavailable both read as none. The preview may also be a
// diet's, as both kinds share one map; cachedDiet() is the lookup that checks the kind.
std::optional<QJsonObject> cachedPlan(const QString& messageId) { return cardCaches().attachments.value(messageId); }

void storePlan(const QString& messageId, const QJsonObject& preview, qint64 nowMs) {
    if (messageId.isEmpty()) return;
    registerCardReset();
    cardCaches().attachments.insert(messageId, preview);
    cardCaches().attachmentFetchedAt.insert(messageId, nowMs);
    cardsTakeNews(false, messageId, false);
}

std::optional<QJsonObject> cachedDiet(const QString& messageId) {
    const std::optional<QJsonObject> preview = cardCaches().attachments.value(messageId);
    if (!preview || preview->value(QLatin1String("kind")).toString() != QLatin1String("diet")) return std::nullopt;
    return preview;
}

void storeDiet(const QString& messageId, const QJsonObject& preview, qint64 nowMs) { storePlan(messageId, preview, nowMs); }

// Returns a widget without a parent, which the caller must place or delete, and nullptr for a
// media type that has no card here.
QWidget* buildSharedCard(const ChatCardInputs& in) {
    registerCardReset();
    const QString& t = in.mediaType;
    if (t == QLatin1String("post")) return new ChatPostCard(in);
    if (t == QLatin1String("workout") || t == QLatin1String("split")) return new ChatPlanCard(in);
    if (t == QLatin1String("diet")) return new ChatDietCard(in);
    return nullptr;
}

}  // namespace chat_cards

// --- what the cards share --------------------------------------------------------------------------

namespace {

// Fetches a post (by id) or a message's attachment preview into the cache
// and tells the cards of that key. A 403 or 404 marks it known unavailable;
// another failure leaves the cache as it was.
QCoro::Task<void> cardFetch(core::ProviderContainer* container, bool post, QString key) {
    // The time is stamped before the request starts, so other cards of the same key do not ask
    // again while it is running. A failed request counts as well: cards built within the next 30
    // seconds do not repeat it.
    CardCaches& caches = cardCaches();
    (post ? caches.postFetchedAt : caches.attachmentFetchedAt).insert(key, container->clock().nowMs());
    std::shared_ptr<ClientService> service = container->read(clientServiceProvider);
    std::optional<QJsonObject> answer;
    std::optional<int> status;
    try {
        if (post)
            answer = co_await service->getPostById(key);
        else
            answer = co_await service->getChatAttachmentPreview(key);
    } catch (...) {
        // An error without a status, such as a lost connection, leaves this empty and so cannot
        // mark the record as gone.
        status = replyStatusOf(std::current_exception());
    }
    const bool gone = !answer && status && cardGone(*status);
    // A missing answer is stored just when it means "gone", as a null post or an empty preview.
    // After any other failure the older record stays usable.
    if (answer || gone) {
        if (post)
            cardCaches().posts.insert(key, answer ? std::make_shared<QJsonObject>(*answer) : nullptr);
        else
            cardCaches().attachments.insert(key, answer);
    }
    // Announced in every case, failures included, because a waiting card has to stop its spinner.
    cardsTakeNews(post, key, !answer && !gone);
}

}  // namespace

// The card joins the live list here and leaves it in the destructor, which is what lets
// cardsTakeNews() walk plain pointers. The inputs arrive by rvalue reference and are moved into
// the member at this point, not at the call; the constructors of the derived cards rely on that.
ChatSharedCard::ChatSharedCard(ChatCardInputs&& inputs, bool post, QString key, const char* objectName, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_alive(std::make_shared<bool>(true)), m_post(post), m_key(std::move(key)) {
    setObjectName(QLatin1String(objectName));
    setAttribute(Qt::WA_TranslucentBackground);
    m_column = cardColumn(this, 0, 0, 0, 0, 0);
    // The card takes the size hint of its body as its fixed size, so it grows and shrinks with
    // each new body.
    m_column->setSizeConstraint(QLayout::SetFixedSize);
    if (m_in.meta) m_in.meta->setParent(this);
    liveCards().append(this);
}

// Clears the shared flag first: coroutines and hooks that hold a copy of it read false from then
// on and leave the card alone.
ChatSharedCard::~ChatSharedCard() {
    *m_alive = false;
    liveCards().removeOne(this);
}

// Compares the kind as well as the key, since a post id and a message id are separate numberings
// and could be the same text. A card without a key takes no news.
void ChatSharedCard::takeCacheNews(bool post, const QString& key, bool failed) {
    if (post == m_post && key == m_key && !m_key.isEmpty()) cacheChanged(failed);
}

// Does nothing in preview mode, without a container or without a key; attachments also need the id
// of a sent message, as that id is what the server is asked for.
void ChatSharedCard::fetchIfStale() {
    if (m_in.previewMode || !m_in.container || m_key.isEmpty()) return;
    if (!m_post && !chat_cards::isRealMessageId(m_key)) return;
    const CardCaches& caches = cardCaches();
    const qint64 last = (m_post ? caches.postFetchedAt : caches.attachmentFetchedAt).value(m_key, 0);
    // A key never fetched counts from 0. With a fetch at 100000, a card built at 130000 still uses
    // the cache and one built at 130001 asks again.
    if (cardNowMs(m_in) - last <= kCardFreshMs) return;
    core::ProviderContainer* container = m_in.container;
    const bool post = m_post;
    const QString key = m_key;
    // Deferred, so the answer cannot reach a card whose constructor is still running. The timer is
    // bound to the card, but the coroutine it starts is not: it gets copies of the container
    // pointer, kind and key and can finish after the card is gone.
    QTimer::singleShot(0, this, [container, post, key] { platform::runDetached(cardFetch(container, post, key)); });
}

void ChatSharedCard::keepMeta() { cardKeepMeta(m_in.meta, this); }

// keepMeta() must run before the next body is built. Called the other way round, it would take the
// meta row out of the new body again.
void ChatSharedCard::replaceBody(QWidget* next) {
    cardReplaceBody(m_column, m_body, next, m_in.meta, this);
    cardSizeChanged(this);
}

// --- the post card ---------------------------------------------------------------------------------

namespace {

QString postCardIdOf(const QString& link) { return link.mid(13); }  // after "kalvo://post/"

}  // namespace

// Reading inputs.link beside std::move(inputs) works because the move is just a cast here: the
// base constructor does the real moving, after all its arguments have been evaluated. In the body
// the inputs must be read through m_in.
ChatPostCard::ChatPostCard(ChatCardInputs inputs, QWidget* parent)
    : ChatSharedCard(std::move(inputs), true, postCardIdOf(inputs.link), "chatPostCard", parent) {
    m_postId = postCardIdOf(m_in.link);
    readCache();
    // Set before the first rebuild, so a card with neither a record nor a known refusal starts
    // with its spinner.
    m_loading = !m_record && !m_unavailable;
    rebuild();
    if (m_postId.isEmpty()) return;
    fetchIfStale();
    if (m_in.previewMode) return;
    // Live likes are matched by message id, so a message still being sent does not listen. The
    // card is the connection's context, which ends the connection when the card is destroyed.
    if (chat_cards::isRealMessageId(m_in.messageId) && m_in.container) {
        if (const std::shared_ptr<WebSocketService> ws = m_in.container->read(websocketServiceProvider))
            connect(ws.get(), &WebSocketService::messagesPostLiked, this, [this](const QJsonObject& f) { onLiked(f); });
    }
}

ChatPostCard::Look ChatPostCard::look() const {
    if (m_unavailable) return Look::unavailable;
    return m_record ? Look::full : Look::info;
}

std::optional<QJsonObject> ChatPostCard::record() const {
    if (!m_record) return std::nullopt;
    return *m_record;
}

// Three cases: no entry leaves the card as it is, a null entry marks it unavailable, and a record
// is shared and not copied. Sharing is what makes a like given on one card visible to the others
// of the same post.
void ChatPostCard::readCache() {
    const CardCaches& caches = cardCaches();
    const auto it = caches.posts.constFind(m_postId);
    if (it == caches.posts.constEnd()) return;
    m_record = *it;
    m_unavailable = !*it;
}

// After a passing failure the card stops loading and keeps what it had; the cache is read again
// just when it changed.
void ChatPostCard::cacheChanged(bool failed) {
    m_loading = false;
    if (!failed) readCache();
    rebuild();
}

// The count is written into the shared map, but this card alone redraws at once. A frame for
// another message or without a numeric count is ignored.
void ChatPostCard::onLiked(const QJsonObject& frame) {
    if (json::textOf(frame.value(QLatin1String("message_id"))) != m_in.messageId) return;
    const QJsonValue count = frame.value(QLatin1String("like_count"));
    if (!count.isDouble()) return;
    std::shared_ptr<QJsonObject> target = m_record;
    // A card without a record of its own can still correct the cached one; if there is none
    // either, the frame is dropped.
    if (!target) target = cardCaches().posts.value(m_postId);
    if (!target) return;
    target->insert(QStringLiteral("like_count"), json::clampToInt(std::trunc(count.toDouble())));
    rebuild();
}

QCoro::Task<void> ChatPostCard::toggleLike() {
    if (!m_record || !m_in.container) co_return;
    // One optimistic toggle per card (utils/optimistic_toggle): shown at
    // once, one request at a time, the newest tap sent once the first
    // answered, a refusal put back and said by the shared hook.
    const std::shared_ptr<bool> alive = m_alive;
    // The hooks hold the map itself, so they write to the record that was tapped even if the cache
    // gets a newer one or the card is destroyed meanwhile.
    const std::shared_ptr<QJsonObject> record = m_record;
    Haptics::light();
    std::shared_ptr<ClientService> service = m_in.container->read(clientServiceProvider);
    core::ProviderContainer* container = m_in.container;
    const QString messageId = m_in.messageId;
    const QString postId = m_postId;
    // A sent message is liked through the message and a card without a sent message through the
    // post itself; likeKey() makes the same choice.
    const bool viaMessage = chat_cards::isRealMessageId(messageId);
    // A slot shared by the send hook, which fills it, and the end of this coroutine, which reads
    // it once the tap has its outcome.
    auto answered = std::make_shared<std::optional<QJsonObject>>();
    optimistic::ToggleHooks hooks;
    const QPointer<core::ProviderContainer> guard(container);
    hooks.show = [this, alive, record, guard, postId](bool on, int count) {
        // The count cannot be shown below zero, even when an unlike meets a record that already
        // says 0.
        const int shown = std::max(0, count);
        record->insert(QStringLiteral("is_liked_by_me"), on);
        record->insert(QStringLiteral("like_count"), shown);
        // Tells the rest of the app about the new state. It carries the count under both
        // "like_count" and "likes_count", and is skipped once the container is gone or disposed.
        if (guard && !guard->isDisposed())
            publishPostStatsPatch(*guard, QJsonObject{{"id", postId}, {"is_liked_by_me", on}, {"like_count", shown}, {"likes_count", shown}});
        // The map and the published patch are updated in any case; just the redraw needs the card.
        if (*alive) rebuild();
    };
    hooks.send = [service, messageId, postId, viaMessage, answered](bool on) -> QCoro::Task<void> {
        // Emptied before each request, so an answer left from an earlier tap is not read as the
        // answer to this one.
        answered->reset();
        QCoro::Task<QJsonObject> asked = viaMessage ? service->likeSharedPost(messageId, on) : service->togglePostLike(postId, on);
        const QJsonObject answer = co_await std::move(asked);
        *answered = answer;
    };
    hooks.refused = refusedChangeSayer(this, *container);
    // The state before the tap, read from the record. A missing or non-boolean "is_liked_by_me"
    // counts as not liked.
    const optimistic::Shown shown{record->value(QLatin1String("is_liked_by_me")) == QJsonValue(true), cardInt(*record, "like_count")};
    // The session's toggle: the newest tap is sent also after the chat closed.
    QCoro::Task<optimistic::TapOutcome> tapping =
        session_toggles::tapAsShown(*container, session_toggles::Kind::chatCardLike, likeKey(), shown, std::move(hooks));
    const optimistic::TapOutcome outcome = co_await std::move(tapping);
    // The server's count is taken over only if this tap was not joined to another, its value was
    // held, an answer arrived and the card still exists.
    if (outcome.joined || !outcome.held || !*answered || !*alive) co_return;
    // The backend's own count, once the value it answered is the one kept.
    const QJsonObject answer = **answered;
    const QJsonValue liked = answer.value(QLatin1String("liked"));
    // An answer about the opposite state carries a count that does not fit what is shown, so it is
    // left out.
    if (liked.isBool() && liked.toBool() != outcome.on) co_return;
    if (!answer.value(QLatin1String("like_count")).isDouble()) co_return;
    record->insert(QStringLiteral("like_count"), std::max(0, cardInt(answer, "like_count")));
    rebuild();
}

// The prefixes keep message ids and post ids apart among the keys of one toggle kind: message 7 is
// "m:7" and post 7 is "p:7".
QString ChatPostCard::likeKey() const {
    return chat_cards::isRealMessageId(m_in.messageId) ? QStringLiteral("m:") + m_in.messageId : QStringLiteral("p:") + m_postId;
}

bool ChatPostCard::likeInFlight() const {
    return m_in.container && session_toggles::of(*m_in.container, session_toggles::Kind::chatCardLike)->busy(likeKey());
}

// The router and the location are fetched before the surface is closed, because closing it may
// take this card along; nothing after that line reads a member.
void ChatPostCard::open() {
    if (m_in.previewMode || m_postId.isEmpty()) return;
    core::Router* router = community_open::routerOf(this);
    const QString location = QStringLiteral("/post/") + m_postId;
    closeHostSurface(this);
    if (router) router->push(location);
}

QWidget* ChatPostCard::infoBox(bool unavailable) {
    if (unavailable)
        return cardInfoBox(QStringLiteral("exclamation-triangle"), m_in.muted, false,
                           AppLang::t(QStringLiteral("Post non disponibile")), m_in, 3, "chatPostUnavailable");
    const QString text = m_in.messageText.isEmpty() ? QStringLiteral("Post") : m_in.messageText;
    // The cast holds because cardInfoBox() builds a ChatTapBox. The spinner is left out in preview
    // mode, where no fetch would ever end it.
    auto* box = static_cast<ChatTapBox*>(cardInfoBox(QStringLiteral("file-earmark-text"), cardHue(m_in, AppColors::primary(), 3.0),
                                                     m_loading && !m_in.previewMode, text, m_in, 3, "chatPostInfo"));
    // An info box can be opened even while loading, since the link alone gives the post's id. The
    // unavailable box above gets no tap.
    if (!m_in.previewMode) box->setOnTap([this] { open(); });
    return box;
}

// Needs a record: rebuild() calls it just when m_record is set. The reference to the record is
// used while building, whereas the taps capture the card.
QWidget* ChatPostCard::fullCard() {
    const QJsonObject& r = *m_record;
    auto* card = new ChatTapBox();
    card->setObjectName(QStringLiteral("chatPostFull"));
    card->setFixedWidth(px(250));
    QVBoxLayout* col = cardColumn(card, 0, 0, 0, 6, 0);
    const QString image = chat_texts::mediaUrl(r.value(QLatin1String("image_url")));
    const QString video = chat_texts::mediaUrl(r.value(QLatin1String("video_url")));
    // A picture wins over a video when the record has both; with neither the card starts at the
    // author's line.
    if (!image.isEmpty()) {
        QWidget* strip = chatCoverPicture(image, QSize(250, 150), 0, ClientColors::fg(0.08), QStringLiteral("image"));
        strip->setObjectName(QStringLiteral("chatPostImage"));
        strip->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(strip);
    } else if (!video.isEmpty()) {
        QString still = chat_texts::mediaUrl(r.value(QLatin1String("video_thumb_url")));
        // A record without a still falls back to a name made from the video's own address: "a.mp4"
        // gives "a.mp4.thumb.jpg".
        if (still.isEmpty()) still = video + QStringLiteral(".thumb.jpg");
        QWidget* strip = chatCoverPicture(still, QSize(250, 150), 0, Qt::black);
        strip->setObjectName(QStringLiteral("chatPostVideo"));
        strip->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* badgeLayout = new QHBoxLayout(strip);
        badgeLayout->setContentsMargins(0, 0, 0, 0);
        auto* badge = new ChatTapBox();
        badge->setFixedSize(px(40), px(40));
        // A radius of 20 on a side of 40 makes the badge a circle.
        badge->setFill(QColor(0, 0, 0, 140), 20);
        auto* bl = new QHBoxLayout(badge);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->addWidget(new ChatIcon(QStringLiteral("play-fill"), 22, Qt::white), 0, Qt::AlignCenter);
        badgeLayout->addWidget(badge, 0, Qt::AlignCenter);
        col->addWidget(strip);
    }
    auto* inner = new QVBoxLayout();
    inner->setContentsMargins(px(10), px(8), px(10), 0);
    inner->setSpacing(px(6));
    auto* author = new QHBoxLayout();
    author->setSpacing(px(8));
    QWidget* avatar = chatAvatar(chat_texts::mediaUrl(r.value(QLatin1String("author_profile_picture"))), 24, false, 13);
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    author->addWidget(avatar);
    // The first non-empty of username, name and the word "Post" is shown, so the line is never
    // blank.
    QString name = cardText(r, "author_username");
    if (name.isEmpty()) name = cardText(r, "author_name");
    if (name.isEmpty()) name = QStringLiteral("Post");
    auto* nameText = new ChatPlainText(name, chat_look::font(13.5, 700), m_in.ink, px(190));
    nameText->setObjectName(QStringLiteral("chatPostAuthor"));
    nameText->setMaxLines(1);
    author->addWidget(nameText, 1, Qt::AlignLeft | Qt::AlignVCenter);
    inner->addLayout(author);
    const QString content = cardText(r, "content").trimmed();
    if (!content.isEmpty()) {
        auto* text = new ChatPlainText(content, chat_look::font(13.5), m_in.ink, px(230));
        text->setObjectName(QStringLiteral("chatPostText"));
        text->setMaxLines(2);
        inner->addWidget(text, 0, Qt::AlignLeft);
    }
    auto* actions = new QHBoxLayout();
    actions->setSpacing(px(12));
    // Compared with the boolean itself: a missing value, null or the number 1 shows the empty
    // heart.
    const bool liked = r.value(QLatin1String("is_liked_by_me")) == QJsonValue(true);
    auto* like = new ChatTapBox();
    like->setObjectName(QStringLiteral("chatPostLike"));
    like->setCursor(Qt::PointingHandCursor);
    auto* ll = new QHBoxLayout(like);
    ll->setContentsMargins(0, px(2), px(4), px(2));
    ll->setSpacing(px(4));
    const QColor heart = liked ? cardHue(m_in, AppColors::primary(), 3.0) : m_in.muted;
    ll->addWidget(new ChatIcon(liked ? QStringLiteral("heart-fill") : QStringLiteral("heart"), 16, heart));
    auto* likes = new ChatPlainText(QString::number(cardInt(r, "like_count")), chat_look::font(12.5, 600), m_in.muted, px(60));
    likes->setObjectName(QStringLiteral("chatPostLikeCount"));
    ll->addWidget(likes);
    // The like has a tap box of its own inside the card's, and runs detached because a tap handler
    // cannot wait for the answer.
    like->setOnTap([this] { platform::runDetached(toggleLike()); });
    m_likeButton = like;
    actions->addWidget(like);
    auto* comments = new QHBoxLayout();
    comments->setSpacing(px(4));
    comments->addWidget(new ChatIcon(QStringLiteral("chat"), 15, m_in.muted));
    comments->addWidget(new ChatPlainText(QString::number(cardInt(r, "comment_count")), chat_look::font(12.5, 600), m_in.muted, px(60)));
    actions->addLayout(comments);
    actions->addStretch(1);
    // Placed beside the actions and not on a line of its own, so the full card saves a row.
    if (m_in.meta) actions->addWidget(m_in.meta, 0, Qt::AlignBottom);
    inner->addLayout(actions);
    col->addLayout(inner);
    card->setOnTap([this] { open(); });
    card->setCursor(Qt::PointingHandCursor);
    return card;
}

// The order matters: the like button points into the old body and is cleared first, and the meta
// row is taken out before a builder places it in the next body.
void ChatPostCard::rebuild() {
    m_likeButton = nullptr;
    QWidget* next = nullptr;
    keepMeta();
    if (m_unavailable)
        next = infoBox(true);
    else if (!m_record)
        next = infoBox(false);
    else
        next = fullCard();
    replaceBody(next);
}

// --- the plan card ---------------------------------------------------------------------------------

namespace {

QColor planKindColor(bool split) { return split ? QColor::fromRgba(0xFFA855F7) : AppColors::primary(); }
QString planKindIcon(bool split) { return split ? QStringLiteral("calendar-week") : QStringLiteral("lightning-charge-fill"); }

}  // namespace

// Finds one of three states in the cache: no entry yet, a preview, or a stored "unavailable".
// Loading is set for the first of these, and just for a sent message outside preview mode, because
// otherwise no answer would come to end it. As in the post card, the message id is read before the
// base constructor moves the inputs.
ChatPlanCard::ChatPlanCard(ChatCardInputs inputs, QWidget* parent)
    : ChatSharedCard(std::move(inputs), false, inputs.messageId, "chatPlanCard", parent) {
    m_split = m_in.mediaType == QLatin1String("split");
    const bool real = chat_cards::isRealMessageId(m_in.messageId);
    const CardCaches& caches = cardCaches();
    const auto it = caches.attachments.constFind(m_in.messageId);
    if (m_in.messageId.isEmpty() || it == caches.attachments.constEnd()) {
        m_loading = real && !m_in.previewMode;
    } else if (*it) {
        m_preview = **it;
    } else {
        m_unavailable = true;
    }
    rebuild();
    fetchIfStale();
}

// On success the cache decides alone: an entry without a preview turns the card to unavailable,
// and a later preview turns it back. A passing failure just stops the spinner.
void ChatPlanCard::cacheChanged(bool failed) {
    m_loading = false;
    if (!failed) {
        m_preview = cardCaches().attachments.value(m_in.messageId);
        m_unavailable = !m_preview;
    }
    rebuild();
}

QString ChatPlanCard::name() const { return shared_cards::planName(m_split, m_preview, m_in.messageText); }

// "Saved" comes before "can be saved", so a plan already saved does not offer saving again;
// without either, the line describes the plan.
QString ChatPlanCard::statusText() const {
    if (m_in.saved) return AppLang::t(QStringLiteral("Salvato"));
    if (m_in.canSave) return AppLang::t(QStringLiteral("Tocca per aprire e salvare"));
    return shared_cards::planSubtitle(m_split, m_preview);
}

QCoro::Task<void> ChatPlanCard::openSheet() {
    // m_opening blocks a second tap while the sheet is open, which would otherwise put two sheets
    // on top of each other.
    if (!chat_cards::isRealMessageId(m_in.messageId) || m_opening || m_in.previewMode || !m_in.container) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    m_opening = true;
    Haptics::light();
    PlanImportArgs args;
    args.canSave = m_in.canSave && !m_in.saved;
    args.type = m_split ? QStringLiteral("split") : QStringLiteral("workout");
    args.messageId = m_in.messageId;
    // The sheet starts from what the card already knows. The preview may still be empty here, if
    // the fetch has not answered.
    args.seedDetail = m_preview;
    args.seedName = name();
    const bool split = m_split;
    // Copied out of the inputs, because the card and its m_in may be gone when the sheet closes.
    std::function<void()> onSaved = m_in.onSaved;
    bool saved = false;
    try {
        saved = co_await showPlanImportSheet(this, *m_in.container, args);
    } catch (...) {
        // The flag is released before the error goes on, or the card could not be opened again.
        if (*alive) m_opening = false;
        throw;
    }
    // Called before the alive check on purpose: the plan has been saved, and the conversation must
    // learn of it even if the card was destroyed meanwhile.
    if (saved && onSaved) onSaved();
    if (!*alive) co_return;
    m_opening = false;
    if (saved)
        chat_sheet::showSnack(this, AppLang::t(split ? QStringLiteral("Split salvata nei tuoi programmi")
                                                     : QStringLiteral("Workout salvato nei tuoi allenamenti")));
}

void ChatPlanCard::rebuild() {
    keepMeta();
    // Two shades of one colour: contrast 3.0 for icons and the default 4.5 for the small status
    // text.
    const QColor kind = cardHue(m_in, planKindColor(m_split), 3.0);
    const QColor kindText = cardHue(m_in, planKindColor(m_split));
    QWidget* next = nullptr;
    if (m_unavailable) {
        next = cardInfoBox(QStringLiteral("exclamation-triangle"), m_in.muted, false,
                           AppLang::t(m_split ? QStringLiteral("Split non disponibile") : QStringLiteral("Workout non disponibile")),
                           m_in, 2, "chatPlanUnavailable");
    } else {
        auto* card = new ChatTapBox();
        card->setObjectName(QStringLiteral("chatPlanBody"));
        card->setMinimumWidth(px(240));
        card->setMaximumWidth(px(260));
        QVBoxLayout* col = cardColumn(card, 10, 10, 10, 8, 6);
        auto* row = new QHBoxLayout();
        row->setSpacing(px(10));
        const QString cover = m_preview ? chat_texts::mediaUrl(m_preview->value(QLatin1String("image_url"))) : QString();
        QWidget* thumb = nullptr;
        // Without a cover the thumb is an icon chip of the same side, 48, so the text does not
        // shift when the preview brings a picture.
        if (!cover.isEmpty()) {
            thumb = chatCoverPicture(cover, QSize(48, 48), 10, colors::withAlpha(kind, 0.15), planKindIcon(m_split), kind, 22);
            thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else {
            thumb = cardIconChip(planKindIcon(m_split), kind, 48, false);
        }
        thumb->setObjectName(QStringLiteral("chatPlanThumb"));
        row->addWidget(thumb, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(3));
        auto* title = new ChatPlainText(name(), chat_look::font(14, 700), m_in.ink, px(170));
        title->setObjectName(QStringLiteral("chatPlanName"));
        title->setMaxLines(2);
        texts->addWidget(title, 0, Qt::AlignLeft);
        auto* status = new QHBoxLayout();
        status->setSpacing(px(4));
        const bool accent = m_in.saved || m_in.canSave;
        const QColor statusColor = accent ? kindText : m_in.muted;
        if (m_in.saved) status->addWidget(new ChatIcon(QStringLiteral("check2-circle"), 13, statusColor));
        else if (m_in.canSave) status->addWidget(new ChatIcon(QStringLiteral("bookmark-plus"), 13, statusColor));
        // Weight and colour follow the same condition as the icon: the status stands out when it
        // says something about saving, and is muted when it is a plain subtitle.
        auto* line = new ChatPlainText(statusText(), chat_look::font(11.5, accent ? 600 : 400), statusColor, px(170));
        line->setObjectName(QStringLiteral("chatPlanStatus"));
        line->setMaxLines(1);
        status->addWidget(line);
        status->addStretch(1);
        texts->addLayout(status);
        row->addLayout(texts, 1);
        if (m_loading) row->addWidget(new KitSpinner(14, m_in.muted, 1.6), 0, Qt::AlignVCenter);
        col->addLayout(row);
        if (m_in.meta) col->addWidget(m_in.meta, 0, Qt::AlignRight);
        // A message still being sent, or a preview, shows the same card without a tap or a hand
        // cursor, matching the checks at the start of openSheet().
        if (!m_in.previewMode && chat_cards::isRealMessageId(m_in.messageId)) {
            card->setOnTap([this] { platform::runDetached(openSheet()); });
            card->setCursor(Qt::PointingHandCursor);
        }
        next = card;
    }
    replaceBody(next);
}

// --- the diet card ---------------------------------------------------------------------------------

namespace {

const QColor kDietProtein = QColor::fromRgba(0xFF2DD4BF);
const QColor kDietCarbs = QColor::fromRgba(0xFF3B82F6);
const QColor kDietFat = QColor::fromRgba(0xFFC084FC);

QWidget* dietMacroChip(const QString& value, const QString& label, const QColor& color, const ChatCardInputs& in) {
    auto* chip = new ChatTapBox();
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    // On an accent bubble the ink tints the chip, since the macro's own colour could vanish there.
    // The fill is also passed to cardHue() below, so the value's contrast is measured on the
    // tinted chip and not on the bare bubble.
    const QColor fill = in.onAccent ? colors::withAlpha(in.ink, 0.18) : colors::withAlpha(color, 0.10);
    chip->setFill(fill, 8);
    auto* l = new QHBoxLayout(chip);
    l->setContentsMargins(px(8), px(5), px(8), px(5));
    l->setSpacing(px(4));
    auto* v = new ChatPlainText(value, chat_look::font(13, 700), cardHue(in, color, 4.5, fill), px(70));
    v->setObjectName(QStringLiteral("chatDietMacroValue"));
    v->setMaxLines(1);
    l->addWidget(v);
    auto* t = new ChatPlainText(label, chat_look::font(11), in.muted, px(60));
    t->setMaxLines(1);
    l->addWidget(t);
    l->addStretch(1);
    return chip;
}

// The seven letters with their dots; a click on a column opens that day.
class DietWeekStrip : public QWidget {
public:
    // The colours are worked out here because the inputs are a reference that is not kept. The
    // strip is rebuilt with its card, so they last as long as they need to.
    DietWeekStrip(shared_cards::DietWeek week, int current, bool showCurrent, const ChatCardInputs& in, std::function<void(int)> onDay)
        : m_week(week), m_current(current), m_showCurrent(showCurrent), m_onDay(std::move(onDay)),
          m_currentInk(cardHue(in, AppColors::primary())), m_letterInk(in.muted),
          m_mealsDot(cardHue(in, QColor::fromRgba(0xFF4ADE80), 2.0)), m_freeDot(cardHue(in, QColor::fromRgba(0xFF3B82F6), 2.0)) {
        // Both dots use the ink here, so they are told apart by strength: full for meals, 0.55 for
        // a free day.
        if (in.onAccent) {
            // On the accent the ink marks the days with meals; a free day keeps a ring of it.
            m_mealsDot = in.ink;
            m_freeDot = colors::withAlpha(in.ink, 0.55);
        }
        setObjectName(QStringLiteral("chatDietWeek"));
        setFixedHeight(px(30));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        static const char* letters[] = {"L", "M", "M", "G", "V", "S", "D"};
        // Seven equal columns, in fractions of a pixel so that no rest is left at the right edge.
        // The click handler divides the same way, which keeps letters and click areas aligned.
        const double w = width() / 7.0;
        p.setFont(chat_look::font(11, 600));
        for (int d = 0; d < 7; ++d) {
            const QRectF col(d * w, 0, w, height());
            // The day is highlighted just while the meals are open; with them closed no day is on
            // show.
            const bool current = m_showCurrent && d == m_current;
            p.setPen(current ? m_currentInk : m_letterInk);
            emoji_text::drawLine(p, QRectF(col.left(), 0, w, px(16)), Qt::AlignCenter, QLatin1String(letters[d]));
            QColor dot;
            switch (m_week.dots[size_t(d)]) {
            case shared_cards::DayDot::meals: dot = m_mealsDot; break;
            case shared_cards::DayDot::freeDay: dot = m_freeDot; break;
            case shared_cards::DayDot::none:
                dot = ClientColors::isLight() ? QColor(0, 0, 0, 26) : QColor(255, 255, 255, 31);
                break;
            }
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            const double r = pxF(2.5);
            p.drawEllipse(QPointF(col.center().x(), px(22)), r, r);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // With a width of 210 a column is 30 wide, so x = 95 gives day 3. A release outside the
        // strip is clamped to the first or last day.
        const int day = std::clamp(int(e->position().x() / (width() / 7.0)), 0, 6);
        // The callback may rebuild the card and replace this strip. That works because the old
        // body is deleted later and not during this call.
        if (m_onDay) m_onDay(day);
    }

private:
    shared_cards::DietWeek m_week;
    int m_current;
    bool m_showCurrent;
    std::function<void(int)> m_onDay;
    QColor m_currentInk;
    QColor m_letterInk;
    QColor m_mealsDot;
    QColor m_freeDot;
};

}  // namespace

// Takes a cached preview of the diet kind, if there is one, and otherwise starts with the fallback
// body, which needs nothing but the message itself. This card shows no loading state.
ChatDietCard::ChatDietCard(ChatCardInputs inputs, QWidget* parent)
    : ChatSharedCard(std::move(inputs), false, inputs.messageId, "chatDietCard", parent) {
    if (!m_in.messageId.isEmpty()) m_preview = chat_cards::cachedDiet(m_in.messageId);
    rebuild();
    fetchIfStale();
}

void ChatDietCard::cacheChanged(bool failed) {
    // Nothing to redraw after a passing failure: the card has no spinner to stop and keeps the
    // body it shows.
    if (failed) return;
    const std::optional<QJsonObject> cached = cardCaches().attachments.value(m_in.messageId);
    // A preview of another kind is not a diet's: the card stays as it is.
    if (cached && cached->value(QLatin1String("kind")).toString() != QLatin1String("diet")) return;
    m_preview = cached;
    // Without a preview there are no meals to show, so the section is closed too; a preview that
    // comes back starts folded.
    if (!m_preview) m_mealsShown = false;
    rebuild();
}

QString ChatDietCard::statusText() const {
    if (m_in.saved) return AppLang::t(QStringLiteral("Salvata nei tuoi piani"));
    if (m_in.canSave) return AppLang::t(QStringLiteral("Tocca per aprire e salvare"));
    return AppLang::t(QStringLiteral("Tocca per aprire"));
}

// Opening looks for a day worth showing: if the current day has no meals, the first one that has
// any is taken. With m_day 0 and meals on days 2 and 5, it opens on 2. If no day has meals, the
// current day stays.
void ChatDietCard::toggleMeals() {
    if (!m_preview) return;
    m_mealsShown = !m_mealsShown;
    if (m_mealsShown) {
        const QJsonArray meals = m_preview->value(QLatin1String("meals")).toArray();
        if (shared_cards::dietMealsOf(meals, m_day).isEmpty()) {
            for (int d = 0; d < 7; ++d)
                if (!shared_cards::dietMealsOf(meals, d).isEmpty()) {
                    m_day = d;
                    break;
                }
        }
    }
    rebuild();
}

void ChatDietCard::openDay(int day) {
    if (!m_preview) return;
    // With the pager on show the card is not rebuilt, so the page can slide; the pager's signal
    // then keeps the day's name in step.
    if (m_mealsShown && m_pager) {
        m_day = day;
        m_pager->animateTo(day);
        return;
    }
    // Set before the rebuild, which reads both members to build the pager on the right page.
    m_mealsShown = true;
    m_day = day;
    rebuild();
}

// Guarded by m_copying, so a second tap during a copy does nothing. The preview is copied because
// m_preview may change while the copy runs.
QCoro::Task<void> ChatDietCard::copyIntoPlan() {
    if (m_copying || !m_preview || !m_in.container) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    QPointer<ChatDietCard> self(this);
    const QJsonObject preview = *m_preview;
    // Rebuilding is what swaps the copy icon for the hourglass and back; the guarded pointer
    // covers a card destroyed before the last call.
    std::function<void(bool)> onBusy = [self](bool busy) {
        if (!self) return;
        self->m_copying = busy;
        self->rebuild();
    };
    co_await copyDietIntoPlan(this, *m_in.container, preview, onBusy);
}

// Builds one page of the pager and needs a preview. A day without meals gets a centred icon and a
// sentence, told apart as free or merely empty; any other day gets a scrolling list grouped by
// meal type.
QWidget* ChatDietCard::mealPage(int day) {
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("chatDietDay"));
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, px(4), 0, px(4));
    col->setSpacing(px(6));
    const QJsonArray meals = m_preview->value(QLatin1String("meals")).toArray();
    const QList<QJsonObject> list = shared_cards::dietMealsOf(meals, day);
    if (list.isEmpty()) {
        const bool free = shared_cards::dietDayIsFree(meals, day);
        col->addStretch(1);
        col->addWidget(new ChatIcon(free ? QStringLiteral("moon-stars") : QStringLiteral("egg-fried"), 26, m_in.muted), 0,
                       Qt::AlignHCenter);
        auto* t = new ChatPlainText(AppLang::t(free ? QStringLiteral("Giorno libero") : QStringLiteral("Nessun pasto")),
                                    chat_look::font(12.5), m_in.muted, px(200));
        t->setObjectName(QStringLiteral("chatDietDayEmpty"));
        col->addWidget(t, 0, Qt::AlignHCenter);
        col->addStretch(1);
        return page;
    }
    auto* scroll = new QScrollArea();
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget();
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, px(4), 0);
    inner->setSpacing(px(5));
    // Groups in slot order, other types after them in the order they first appear.
    QList<QString> order;
    for (const QJsonObject& m : list) {
        QString type = cardText(m, "meal_type");
        // A meal without a type is put under "altro". The loop that fills the groups applies the
        // same default, and without it such a meal would match no group and be left out.
        if (type.isEmpty()) type = QStringLiteral("altro");
        if (!order.contains(type)) order << type;
    }
    // Stable, so types with the same slot order keep the order in which they first appeared.
    std::stable_sort(order.begin(), order.end(), [](const QString& a, const QString& b) {
        return diet_preview::slotOf(a).order < diet_preview::slotOf(b).order;
    });
    for (const QString& type : order) {
        const diet_preview::Slot slot = diet_preview::slotOf(type);
        // Up to order 5 the slot has a translated label; beyond that the type's own text is the
        // heading.
        const QString label = slot.order <= 5 ? AppLang::t(slot.label) : type;
        auto* heading = new ChatPlainText(label.toUpper(), chat_look::font(10.5, 700), cardHue(m_in, slot.color), px(230));
        inner->addWidget(heading, 0, Qt::AlignLeft);
        for (const QJsonObject& m : list) {
            QString t = cardText(m, "meal_type");
            if (t.isEmpty()) t = QStringLiteral("altro");
            if (t != type) continue;
            auto* tile = new ChatTapBox();
            tile->setAttribute(Qt::WA_TransparentForMouseEvents);
            tile->setFill(colors::withAlpha(m_in.onAccent ? m_in.ink : slot.color, m_in.onAccent ? 0.14 : 0.06), 8);
            tile->setObjectName(QStringLiteral("chatDietMeal"));
            auto* tl = new QVBoxLayout(tile);
            tl->setContentsMargins(px(8), px(6), px(8), px(6));
            tl->setSpacing(px(2));
            auto* first = new QHBoxLayout();
            first->setSpacing(px(5));
            // An index other than 0 marks an alternative to another meal; 0 and a missing index
            // read the same.
            if (cardInt(m, "alternative_index") != 0) {
                auto* alt = new ChatPlainText(QStringLiteral("ALT"), chat_look::font(9.5, 700), m_in.muted, px(30));
                alt->setObjectName(QStringLiteral("chatDietAlt"));
                first->addWidget(alt, 0, Qt::AlignTop);
            }
            auto* name = new ChatPlainText(cardText(m, "meal_name"), chat_look::font(12.5, 500), m_in.ink, px(190));
            name->setMaxLines(2);
            first->addWidget(name, 1, Qt::AlignLeft | Qt::AlignTop);
            tl->addLayout(first);
            const QString values = QString::number(shared_cards::roundedOf(m, "calories")) + QStringLiteral(" kcal · P") +
                                   QString::number(shared_cards::roundedOf(m, "protein")) + QStringLiteral(" C") +
                                   QString::number(shared_cards::roundedOf(m, "carbs")) + QStringLiteral(" G") +
                                   QString::number(shared_cards::roundedOf(m, "fat"));
            tl->addWidget(new ChatPlainText(values, chat_look::font(11), m_in.muted, px(210)), 0, Qt::AlignLeft);
            inner->addWidget(tile);
        }
    }
    // Takes up the spare height, so a few meals stay at the top and do not spread over the page.
    inner->addStretch(1);
    scroll->setWidget(content);
    // setWidget fills the content: counted as opaque, the bubble under it would never be painted again.
    ui::clearScrollArea(scroll);
    col->addWidget(scroll, 1);
    return page;
}

// Builds the card from the preview and must not be called without one. It also sets m_pager, which
// stays null while the meals are closed; openDay() uses that to choose between sliding and
// rebuilding.
QWidget* ChatDietCard::richBody() {
    const QJsonObject& p = *m_preview;
    auto* body = new ChatTapBox();
    body->setObjectName(QStringLiteral("chatDietRich"));
    body->setFixedWidth(px(252));
    QVBoxLayout* col = cardColumn(body, 10, 10, 10, 8, 7);
    auto* title = new QHBoxLayout();
    title->setSpacing(px(8));
    // As in the plan card, text gets the stronger contrast and icons the lower one.
    const QColor accent = cardHue(m_in, AppColors::primary());
    const QColor accentMark = cardHue(m_in, AppColors::primary(), 3.0);
    title->addWidget(cardIconChip(QStringLiteral("egg-fried"), accentMark, 34, false));
    auto* name = new ChatPlainText(shared_cards::dietTitle(p), chat_look::font(14, 700), m_in.ink, px(120));
    name->setObjectName(QStringLiteral("chatDietTitle"));
    name->setMaxLines(2);
    title->addWidget(name, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // Captures the colour by value and nothing of the card. An empty function leaves the button
    // without a tap, which is how the busy state is made.
    const auto actionIcon = [accentMark](const QString& icon, const QString& tip, const char* objectName, std::function<void()> run) {
        auto* b = new ChatTapBox();
        b->setObjectName(QLatin1String(objectName));
        b->setToolTip(tip);
        b->setFixedSize(px(28), px(28));
        b->setFill(ClientColors::fg(0.06), 8);
        b->setCursor(Qt::PointingHandCursor);
        auto* l = new QHBoxLayout(b);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new ChatIcon(icon, 15, accentMark), 0, Qt::AlignCenter);
        if (run) b->setOnTap(std::move(run));
        return b;
    };
    if (m_in.canCopy) {
        // While copying, the hourglass has the same size and tooltip as the button it replaces, so
        // the title does not shift.
        if (m_copying)
            title->addWidget(actionIcon(QStringLiteral("hourglass-split"), AppLang::t(QStringLiteral("Copia nel mio piano")),
                                        "chatDietCopyBusy", {}));
        else
            title->addWidget(actionIcon(QStringLiteral("clipboard-plus"), AppLang::t(QStringLiteral("Copia nel mio piano")),
                                        "chatDietCopy", [this] { platform::runDetached(copyIntoPlan()); }));
    }
    if (m_in.onOpenDiet)
        title->addWidget(actionIcon(QStringLiteral("box-arrow-up-right"), AppLang::t(QStringLiteral("Apri")), "chatDietOpen",
                                    m_in.onOpenDiet));
    col->addLayout(title);
    // Each pair shares its row in equal parts, which lines the four chips up as a grid of two by
    // two.
    const auto macroRow = [&](QWidget* a, QWidget* b) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(6));
        row->addWidget(a, 1);
        row->addWidget(b, 1);
        col->addLayout(row);
    };
    const QString g = QStringLiteral("g");
    macroRow(dietMacroChip(QString::number(shared_cards::roundedOf(p, "calories")), QStringLiteral("kcal"), AppColors::primary(), m_in),
             dietMacroChip(QString::number(shared_cards::roundedOf(p, "protein")) + g, AppLang::t(QStringLiteral("Proteine")), kDietProtein, m_in));
    macroRow(dietMacroChip(QString::number(shared_cards::roundedOf(p, "carbs")) + g, AppLang::t(QStringLiteral("Carbo")), kDietCarbs, m_in),
             dietMacroChip(QString::number(shared_cards::roundedOf(p, "fat")) + g, AppLang::t(QStringLiteral("Grassi")), kDietFat, m_in));
    const QJsonArray meals = p.value(QLatin1String("meals")).toArray();
    const shared_cards::DietWeek week = shared_cards::dietWeekOf(meals);
    // The strip is told whether the meals are open, so it highlights the current day just then.
    col->addWidget(new DietWeekStrip(week, m_day, m_mealsShown, m_in, [this](int d) { openDay(d); }));
    auto* count = new ChatPlainText(shared_cards::mealCountText(week.mealCount), chat_look::font(11.5), m_in.muted, px(230));
    count->setObjectName(QStringLiteral("chatDietCount"));
    col->addWidget(count, 0, Qt::AlignLeft);
    auto* status = new QHBoxLayout();
    status->setSpacing(px(4));
    const bool marked = m_in.saved || m_in.canSave;
    const QColor statusColor = marked ? accent : m_in.muted;
    if (m_in.saved) status->addWidget(new ChatIcon(QStringLiteral("check2-circle"), 13, statusColor));
    else if (m_in.canSave) status->addWidget(new ChatIcon(QStringLiteral("bookmark-plus"), 13, statusColor));
    auto* statusText = new ChatPlainText(this->statusText(), chat_look::font(11.5, marked ? 600 : 400), statusColor, px(200));
    statusText->setObjectName(QStringLiteral("chatDietStatus"));
    status->addWidget(statusText);
    status->addStretch(1);
    col->addLayout(status);
    auto* toggle = new ChatTapBox([this] { toggleMeals(); });
    toggle->setObjectName(QStringLiteral("chatDietToggle"));
    toggle->setCursor(Qt::PointingHandCursor);
    auto* tl = new QHBoxLayout(toggle);
    tl->setContentsMargins(0, px(2), 0, px(2));
    tl->setSpacing(px(4));
    tl->addStretch(1);
    auto* toggleText = new ChatPlainText(AppLang::t(m_mealsShown ? QStringLiteral("Nascondi i pasti") : QStringLiteral("Mostra i pasti")),
                                         chat_look::font(12.5, 600), accent, px(160));
    toggleText->setObjectName(QStringLiteral("chatDietToggleText"));
    tl->addWidget(toggleText);
    tl->addWidget(new ChatIcon(m_mealsShown ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"), 13, accent));
    tl->addStretch(1);
    col->addWidget(toggle);
    // The former pager belongs to the body being replaced. It is cleared here and set again just
    // when the meals are open.
    m_pager = nullptr;
    if (m_mealsShown) {
        auto* dayRow = new QHBoxLayout();
        auto* dayName = new ChatPlainText(diet_preview::weekdayName(m_day), chat_look::font(13, 700), m_in.ink, px(150));
        dayName->setObjectName(QStringLiteral("chatDietDayName"));
        dayRow->addWidget(dayName);
        dayRow->addStretch(1);
        dayRow->addWidget(new ChatPlainText(QStringLiteral("scorri ↔"), chat_look::font(11), m_in.muted, px(80)));
        col->addLayout(dayRow);
        QList<QWidget*> pages;
        // All seven pages are built at once, empty days included, so a page's index is the day's
        // number.
        for (int d = 0; d < 7; ++d) pages << mealPage(d);
        m_pager = new DietPlanPager(pages, m_day);
        m_pager->setObjectName(QStringLiteral("chatDietPager"));
        // A fixed size keeps the card's height the same from day to day; longer lists scroll
        // inside their page.
        m_pager->setFixedSize(px(232), px(250));
        // The name label and the pager are children of one body and are deleted with it, in an
        // order this code should not depend on; hence the guard.
        QPointer<ChatPlainText> dayGuard(dayName);
        connect(m_pager, &DietPlanPager::pageChanged, this, [this, dayGuard](int page) {
            // Follows swipes as well as clicks on the strip, so a later rebuild opens on the day
            // last shown.
            m_day = page;
            if (dayGuard) dayGuard->setText(diet_preview::weekdayName(page));
        });
        col->addWidget(m_pager);
    }
    if (m_in.meta) col->addWidget(m_in.meta, 0, Qt::AlignRight);
    // The whole body opens the diet, as the title's button does. Without a handler neither a tap
    // nor a hand cursor is set.
    if (m_in.onOpenDiet) {
        body->setOnTap(m_in.onOpenDiet);
        body->setCursor(Qt::PointingHandCursor);
    }
    return body;
}

// Used while there is no preview. The message's own text is then all there is to show, so it gets
// up to 16 lines where the title of the full card gets two.
QWidget* ChatDietCard::fallbackBody() {
    auto* body = new ChatTapBox();
    body->setObjectName(QStringLiteral("chatDietFallback"));
    body->setMinimumWidth(px(220));
    body->setMaximumWidth(px(252));
    QVBoxLayout* col = cardColumn(body, 10, 10, 10, 8, 6);
    auto* row = new QHBoxLayout();
    row->setSpacing(px(10));
    row->addWidget(cardIconChip(QStringLiteral("egg-fried"), cardHue(m_in, AppColors::primary(), 3.0), 34, false), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(4));
    const QString text = m_in.messageText.isEmpty() ? AppLang::t(QStringLiteral("Dieta")) : m_in.messageText;
    auto* t = new ChatPlainText(text, chat_look::font(13.5), m_in.ink, px(180));
    t->setObjectName(QStringLiteral("chatDietFallbackText"));
    t->setMaxLines(16);
    texts->addWidget(t, 0, Qt::AlignLeft);
    auto* status = new ChatPlainText(statusText(), chat_look::font(11.5, 600), m_in.saved || m_in.canSave ? cardHue(m_in, AppColors::primary()) : m_in.muted, px(180));
    status->setObjectName(QStringLiteral("chatDietStatus"));
    texts->addWidget(status, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    col->addLayout(row);
    if (m_in.meta) col->addWidget(m_in.meta, 0, Qt::AlignRight);
    if (m_in.onOpenDiet) {
        body->setOnTap(m_in.onOpenDiet);
        body->setCursor(Qt::PointingHandCursor);
    }
    return body;
}

// Clears the pager first, since it points into the old body, and takes the meta row out before
// either builder places it again. The builder runs to its end before replaceBody() removes the old
// body.
void ChatDietCard::rebuild() {
    keepMeta();
    m_pager = nullptr;
    replaceBody(m_preview ? richBody() : fallbackBody());
}
