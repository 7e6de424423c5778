/*
 * Shows one conversation from header to composer and keeps it current. The constructor builds the
 * widgets, restores the draft, starts the first load and then ties the view to live frames, the
 * sync queue, a refresh timer and app resumes; closeDown undoes this once. m_messages is the
 * shared state, held oldest first, while the list counts positions from the newest; code that
 * changes the rows calls listChanged to choose the visible page and reload. Slow work runs as
 * detached tasks, so callbacks that may come late check that the view still exists or is not
 * closed.
 */
#include "widgets/chat/chat_conversation.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/chat_font_scale.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "platform/hosted_db.h"
#include "providers/auth_provider.h"
#include "providers/chat_memory.h"
#include "providers/session_providers.h"
#include "providers/swr.h"
#include "providers/websocket_providers.h"
#include "services/local_db.h"
#include "services/local_notification_service.h"
#include "services/open_chats.h"
#include "services/sync_queue.h"
#include "utils/chat_texts.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/chat/chat_composer.h"
#include "widgets/chat/chat_list_view.h"
#include "widgets/chat/chat_message_row.h"
#include "widgets/chat_parts.h"
#include "widgets/chat/chat_request_banner.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/chat/chat_voice_playback.h"
#include "platform/voice_recorder.h"
#include "widgets/media/emoji_gif_panel.h"
#include "widgets/elided_label.h"
#include "widgets/external_links.h"
#include "widgets/shell/page_openers.h"
#include "widgets/shell/side_panel.h"
#include "widgets/skeleton.h"

#include <QBoxLayout>
#include <QFile>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>

namespace {

QString mapText(const QJsonObject& m, const char* key) { return json::textOf(m.value(QLatin1String(key))); }

// The message area: the wallpaper under whatever it shows.
class WallpaperArea : public QStackedWidget {
public:
    // The opaque attribute tells Qt not to clear the background first, so paintEvent has to cover
    // the whole exposed rectangle each time, or old pixels would stay visible.
    WallpaperArea() {
        setObjectName(QStringLiteral("chatMessageArea"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        paintChatWallpaper(p, e->rect());
    }
};

// The header bar: the page colour with a hairline at the bottom.
class HeaderBar : public QWidget {
public:
    HeaderBar() {
        setObjectName(QStringLiteral("chatHeader"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ClientColors::background());
        p.setPen(QPen(AppBorder::color(), std::max(1.0, pxF(AppBorder::width()))));
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }
};

}  // namespace

ChatConversationView::ChatConversationView(core::ProviderContainer& container, const QJsonObject& conversation,
                                           bool docked, QWidget* parent)
    : QWidget(parent), m_container(container), m_conversation(conversation), m_docked(docked) {
    setObjectName(QStringLiteral("chatConversation"));
    setProperty("docked", docked);
    m_voice = new ChatVoicePlayback(this);
    // Start, in order: identity, request state, draft, keys and text.
    m_convId = mapText(conversation, "id");
    // The id and the request state have to be known before buildLayout, whose rebuildBottom uses
    // the request to decide on the banner and on hiding the composer. The draft comes after it, as
    // it needs the composer.
    m_chatRequest = chat_thread::requestStateOf(conversation.value(QLatin1String("chat_request")));
    buildLayout();
    if (!m_convId.isEmpty()) {
        if (const auto memory = m_container.read(chatMemoryProvider)) {
            // Drafts are kept by conversation id, so a conversation that has no id yet starts with
            // an empty field. A draft of nothing but blanks is not restored.
            const QString draft = memory->draft(m_convId);
            if (!draft.trimmed().isEmpty() && m_composer) m_composer->setText(draft);
        }
    }
    // Uploads of this conversation that another view of it started.
    if (const auto memory = m_container.read(chatMemoryProvider))
        connect(&memory->uploadEvents(), &ChatUploadEvents::uploadEnded, this,
                [this](const QString& pendingId, bool ok, const QJsonObject& message) { onUploadEnded(pendingId, ok, message); });
    // First paint, live feeds, queue deliveries.
    platform::runDetached(load());
    subscribeToMessages();
    listenToFrames();
    if (const auto queue = m_container.read(syncQueueProvider)) {
        // This connection is stored so that closeDown can cut it while the object still exists;
        // otherwise a closed view would go on reacting to deliveries.
        m_syncTickSub = connect(queue.get(), &SyncQueue::syncedTickChanged, this, [this](int) { onSyncTick(); });
        // A message deleted while its send was on the wire, whose send then failed.
        connect(queue.get(), &SyncQueue::itemWithdrawn, this, [this](const QString& key) {
            // The queue also carries keys that are not pending messages; those are skipped. The
            // row is removed from the list and the cache only if this view holds it, but the
            // stored copy is removed in either case, or the message could return with a later
            // load.
            if (!chat_thread::isPendingId(key) || m_closed) return;
            if (chat_thread::removeRowsWithId(m_messages, key)) {
                cacheCurrent();
                listChanged();
            }
            if (LocalDb* db = m_container.read(localDbProvider)) platform::runDetached(db->removeMessage(key));
        });
    }
    if (m_convId.isEmpty() || otherUserId().isEmpty()) platform::runDetached(resolveConversationMeta());
    if (!m_convId.isEmpty()) {
        pushOpenChat(this, m_convId);
        if (LocalNotificationService* notices = m_container.read(localNotificationsProvider))
            platform::runDetached(notices->cancelConversation(m_convId));
    }
    m_syncTimer = m_container.clock().createTimer(this);
    // An upload holds back only the refresh, which could replace the list under the pending row.
    // The delivered acknowledgement is scheduled on each tick regardless.
    connect(m_syncTimer, &core::ClockTimer::timeout, this, [this] {
        // Not while a voice note uploads: its pending row stays as it is.
        if (!m_uploadingVoice) platform::runDetached(refreshFromServer());
        scheduleDeliveredAck(m_container);
    });
    m_syncTimer->start(kRefreshMs);
    m_container.listen(appLifecycleProvider, this, [this](AppLifecycleState, AppLifecycleState next) {
        if (next == AppLifecycleState::resumed) onResumed();
    });
    connect(&chatFontScale(), &ChatFontScaleValue::changed, this, [this](double) { reloadList(); });
}

ChatConversationView::~ChatConversationView() { closeDown(); }

void ChatConversationView::closeDown() {
    // Can be called ahead of the destructor, which calls it again; the flag makes the second call
    // do nothing. It is set before anything is torn down, so handlers that test m_closed already
    // see the view as closed.
    if (m_closed) return;
    m_closed = true;
    if (m_syncTimer) m_syncTimer->stop();
    popOpenChat(this);
    if (m_syncTickSub) disconnect(m_syncTickSub);
    if (m_recordTicker) m_recordTicker->stop();
    // A recording in progress is lost with the view, and its file with it.
    if (m_recording && !m_recordPath.isEmpty()) {
        // The recorder goes first, so that it no longer uses the file when the file is deleted.
        // Clearing the path marks that there is nothing left to remove.
        m_recorder.reset();
        QFile::remove(m_recordPath);
        m_recordPath.clear();
    }
    m_channel.reset();
    for (QMetaObject::Connection& c : m_frameSubs)
        if (c) disconnect(c);
    // The text is handed over even when it is empty, so a field emptied since the last visit is
    // reported too and not just a new draft.
    if (!m_convId.isEmpty() && m_composer) {
        if (const auto memory = m_container.read(chatMemoryProvider)) memory->keepDraft(m_convId, m_composer->text());
    }
}

// --- the getters of the header ---------------------------------------------------------

QString ChatConversationView::otherName() const {
    // The header getters share this order: a value resolved later wins over the one the view was
    // opened with, and a fallback comes last. Only a missing or null name leads to "Utente"; an
    // empty one in the map is taken as it is.
    if (m_resolvedOtherName) return *m_resolvedOtherName;
    const QJsonValue v = m_conversation.value(QLatin1String("other_user_name"));
    if (!v.isUndefined() && !v.isNull()) return json::textOf(v);
    return AppLang::t(QStringLiteral("Utente"));
}

std::optional<QString> ChatConversationView::otherPicture() const {
    if (m_resolvedOtherPicture) return m_resolvedOtherPicture;
    const QJsonValue v = m_conversation.value(QLatin1String("other_user_profile_picture"));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return json::textOf(v);
}

int ChatConversationView::memberCount() const {
    if (m_resolvedMemberCount) return *m_resolvedMemberCount;
    const QJsonValue v = m_conversation.value(QLatin1String("member_count"));
    // Accepts whole JSON numbers only: 12 gives 12, while 12.5 or the text "12" falls through to
    // 0, which the header treats as unknown and shows no member line.
    if (v.isDouble() && v.toDouble() == std::floor(v.toDouble())) return json::clampToInt(v.toDouble());
    return 0;
}

bool ChatConversationView::isGroup() const {
    // Compares with a JSON true, so a 1 or the text "true" in the map does not make a group.
    return m_resolvedIsGroup || m_conversation.value(QLatin1String("is_group")) == QJsonValue(true);
}

QString ChatConversationView::otherUserId() const {
    if (m_resolvedOtherUserId) return *m_resolvedOtherUserId;
    return mapText(m_conversation, "other_user_id");
}

std::optional<QString> ChatConversationView::sendReceiverId() const {
    // Counterpart of sendGroupConvId: for a given state exactly one of the two has a value, the
    // other user's id in a direct chat or the conversation id in a group.
    if (isGroup()) return std::nullopt;
    return otherUserId();
}

std::optional<QString> ChatConversationView::sendGroupConvId() const {
    if (!isGroup()) return std::nullopt;
    return m_convId;
}

bool ChatConversationView::composerLockedByRequest() const {
    return !isGroup() && chat_thread::requestLocksComposer(m_chatRequest);
}

bool ChatConversationView::isMine(const QJsonObject& message) const {
    return chat_thread::Viewer{signedInUserId(), otherUserId()}.isMine(message);
}

QString ChatConversationView::signedInUserId() const {
    const std::optional<User> user = m_container.read(currentUserProvider);
    return user ? user->id : QString();
}

// --- layout ------------------------------------------------------------------------------

void ChatConversationView::buildLayout() {
    auto* inner = new QWidget();
    inner->setObjectName(QStringLiteral("chatColumn"));
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new HeaderBar();
    m_headerLayout = new QVBoxLayout(m_header);
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_header);
    rebuildHeader();

    m_area = new WallpaperArea();
    m_empty = chat_sheet::emptyState(AppLang::t(QStringLiteral("Nessun messaggio")), QStringLiteral("chat-dots"));
    auto* ringBox = new QWidget();
    ringBox->setObjectName(QStringLiteral("chatProgressRing"));
    auto* ringLayout = new QVBoxLayout(ringBox);
    ringLayout->addWidget(new KitSpinner(24, AppColors::primary(), 2), 0, Qt::AlignCenter);
    m_ring = ringBox;
    m_list = new ChatListView();
    m_list->setObjectName(QStringLiteral("chatMessageList"));
    // The loading skeleton is made when a load first shows it (a conversation in the store opens without).
    for (QWidget* w : {m_empty, m_ring, static_cast<QWidget*>(m_list)}) m_area->addWidget(w);
    ChatListView::Source source;
    source.count = [this] { return int(m_messages.size()); };
    source.key = [this](int position) -> QString {
        // The list counts from the newest row, m_messages from the oldest: with 10 messages
        // position 0 is index 9 and position 9 is index 0. The other callbacks use the same
        // conversion.
        const qsizetype index = m_messages.size() - 1 - position;
        if (index < 0 || index >= m_messages.size()) return QString::number(position);
        const QJsonObject& held = std::as_const(m_messages)[index];
        QString key;
        // "_lk" is the key under which the row was first listed. A pending message gets it here,
        // the first time it is asked for; when its id is later replaced by the server's, the key
        // stays the same and the list still sees the same row instead of a removal and an
        // insertion. key is a copy and held is not used after the insert, which may detach the
        // array.
        if (const auto kept = held.constFind(QLatin1String("_lk")); kept != held.constEnd()) {
            key = json::textOf(kept.value());
        } else {
            key = chat_thread::idOf(held);
            // A pending row keeps the id it was first built with once the
            // server names it, so it keeps its identity (a stored id stays as it is).
            if (chat_thread::isPendingId(key)) m_messages[index].insert(QStringLiteral("_lk"), key);
        }
        return key.isEmpty() ? QStringLiteral("pos-") + QString::number(position) : QStringLiteral("row-") + key;
    };
    source.signature = [this](int position) {
        return chatRowSignature(m_messages, m_messages.size() - 1 - position, rowContext());
    };
    // Rows are built on demand, so the highlight is passed in here as well: a quoted message whose
    // row is built only after the jump began still shows its tint.
    source.build = [this](int position, int) -> QWidget* {
        const qsizetype index = m_messages.size() - 1 - position;
        QWidget* row = buildChatRow(m_messages, index, rowContext(), index == m_highlightIndex && m_highlightOn);
        return wrapEnteringRow(row, index);
    };
    m_list->setSource(std::move(source));
    connect(m_list, &ChatListView::reachedTop, this, [this] { loadOlderFromStore(); });
    column->addWidget(m_area, 1);

    m_bottom = new QWidget();
    m_bottom->setObjectName(QStringLiteral("chatBottom"));
    m_bottomLayout = new QVBoxLayout(m_bottom);
    m_bottomLayout->setContentsMargins(0, 0, 0, 0);
    m_bottomLayout->setSpacing(0);
    m_composer = new ChatComposerBar();
    connect(m_composer, &ChatComposerBar::sendRequested, this, [this] { platform::runDetached(send()); });
    connect(m_composer, &ChatComposerBar::imageInserted, this, [this](const QByteArray& bytes, const QString& mime) {
        platform::runDetached(onKeyboardContent(bytes, mime));
    });
    connect(m_composer, &ChatComposerBar::attachRequested, this, [this] { platform::runDetached(openAttachMenu()); });
    connect(m_composer, &ChatComposerBar::recordRequested, this, [this] { platform::runDetached(startRecording()); });
    connect(m_composer, &ChatComposerBar::stopRecordingRequested, this,
            [this] { platform::runDetached(stopAndSendRecording()); });
    connect(m_composer, &ChatComposerBar::discardRecordingRequested, this, [this] { platform::runDetached(cancelRecording()); });
    connect(m_composer, &ChatComposerBar::emojiToggleRequested, this, [this] { toggleEmojiGifPanel(); });
    connect(m_composer->field(), &ChatComposerField::tapped, this, [this] {
        if (m_emojiPanel) closeEmojiGifPanel(false);
    });
    column->addWidget(m_bottom);
    // The composer has no parent until this call puts it into the bottom layout. It also creates
    // the request banner and hides the composer where the request calls for it.
    rebuildBottom();
    // The message area is chosen by the first load, right after (the store's
    // rows, the ring or the empty state): no skeleton is built to be dropped.

    std::shared_ptr<core::Prefs> prefs;
    // Reading the preferences may throw. The chat then opens without the font scale frame, with
    // the column placed directly in the view.
    try {
        prefs = m_container.read(prefsProvider);
    } catch (...) {
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (prefs) {
        auto* scale = new ChatFontScale(inner, *prefs);
        // The frame keeps the store alive as long as the view.
        scale->setProperty("chatPrefsHeld", true);
        m_prefsHold = prefs;
        outer->addWidget(scale);
    } else {
        outer->addWidget(inner);
    }
}

void ChatConversationView::rebuildHeader() {
    // takeAt hands over the layout item, which is deleted here, but not its widget. That one goes
    // through deleteLater, because the rebuild may have been started by a tap inside the very
    // header being replaced.
    while (QLayoutItem* item = m_headerLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    auto* bar = new QWidget();
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(px(6), px(8), px(12), px(8));
    row->setSpacing(px(6));
    auto* back = new ChatTapBox([this] { leaveChat(); });
    back->setObjectName(QStringLiteral("chatBack"));
    back->setAccessibleName(AppLang::t(QStringLiteral("Indietro")));
    back->setFixedSize(px(36), px(36));
    back->setCursor(Qt::PointingHandCursor);
    auto* backLayout = new QHBoxLayout(back);
    backLayout->setContentsMargins(0, 0, 0, 0);
    backLayout->addWidget(new ChatIcon(QStringLiteral("arrow-left"), 18, ClientColors::textPrimary()), 0, Qt::AlignCenter);
    row->addWidget(back);
    auto* title = new ChatTapBox([this] { onTitleTapped(); });
    title->setObjectName(QStringLiteral("chatTitle"));
    title->setCursor(Qt::PointingHandCursor);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(px(10));
    const QString picture = chat_texts::profilePictureUrl(otherPicture() ? QJsonValue(*otherPicture()) : QJsonValue());
    titleRow->addWidget(chatAvatar(picture, 36, isGroup(), 16));
    auto* names = new QVBoxLayout();
    names->setSpacing(0);
    auto* name = new ElidedLabel(otherName());
    name->setObjectName(QStringLiteral("chatTitleName"));
    QFont nameFont = chat_look::font(15, 700);
    name->setFont(nameFont);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QPalette pal = name->palette();
    pal.setColor(QPalette::WindowText, ClientColors::textPrimary());
    name->setPalette(pal);
    names->addStretch(1);
    names->addWidget(name);
    if (isGroup() && memberCount() > 0) {
        auto* count = new ElidedLabel(QString::number(memberCount()) + QStringLiteral(" membri"));
        count->setObjectName(QStringLiteral("chatTitleMembers"));
        count->setFont(chat_look::font(11));
        QPalette cp = count->palette();
        cp.setColor(QPalette::WindowText, ClientColors::textSecondary());
        count->setPalette(cp);
        names->addWidget(count);
    }
    names->addStretch(1);
    titleRow->addLayout(names, 1);
    row->addWidget(title, 1);
    m_headerLayout->addWidget(bar);
}

void ChatConversationView::rebuildBottom() {
    // The composer and the open emoji panel survive a rebuild: they are only taken out of the
    // layout and added again below, which keeps the typed text and the caret. Banner and reply
    // strip are made anew each time, so no pointer to the old banner may be kept.
    while (QLayoutItem* item = m_bottomLayout->takeAt(0)) {
        if (QWidget* w = item->widget(); w && w != m_composer && w != static_cast<QWidget*>(m_emojiPanel)) w->deleteLater();
        delete item;
    }
    m_requestBanner = nullptr;
    const bool locked = composerLockedByRequest();
    if (m_chatRequest && !isGroup()) {
        QPointer<ChatConversationView> self(this);
        m_requestBanner = new ChatRequestBanner(
            *m_chatRequest, otherName(), m_answeringRequest,
            [self] {
                if (self) platform::runDetached(self->answerChatRequest(true));
            },
            [self] {
                if (self) platform::runDetached(self->answerChatRequest(false));
            });
        m_bottomLayout->addWidget(m_requestBanner);
    }
    // The strip follows the same lock rule as the composer, since a reply cannot be written while
    // that is hidden. m_replyingTo stays set, so the strip is back once the request no longer
    // locks.
    if (m_replyingTo && (isGroup() || !ChatRequestBanner::locksComposer(m_chatRequest))) {
        const QString title = isMine(*m_replyingTo)
                                  ? AppLang::t(QStringLiteral("Stai rispondendo a te"))
                                  : AppLang::tArgs(QStringLiteral("Stai rispondendo a {n}"), {{"n", otherName()}});
        m_bottomLayout->addWidget(new ChatReplyStrip(title, chat_texts::replySnippetFor(*m_replyingTo), [this] { cancelReply(); }));
    }
    m_bottomLayout->addWidget(m_composer);
    m_composer->setVisible(!locked);
    // An open panel would have no field to type into. m_emojiPanel is tested again afterwards, so
    // the panel is added back only if it is still there.
    if (locked && m_emojiPanel) closeEmojiGifPanel(false);
    if (m_emojiPanel) m_bottomLayout->addWidget(m_emojiPanel);
}

void ChatConversationView::rebuildMessageArea() {
    // Chosen by the first match: the skeleton while loading, then the rows, then the empty state
    // once a load has finished, else the ring. The order keeps "Nessun messaggio" from flashing up
    // before the first answer, and m_loading covers rows already held.
    QWidget* shown = m_ring;
    if (m_loading) {
        if (!m_skeleton) {
            m_skeleton = listShimmer(6);
            m_skeleton->setObjectName(QStringLiteral("chatSkeleton"));
            m_area->addWidget(m_skeleton);
        }
        shown = m_skeleton;
    }
    else if (!m_messages.isEmpty())
        shown = m_list;
    else if (m_loadedOnce)
        shown = m_empty;
    if (m_area->currentWidget() != shown) m_area->setCurrentWidget(shown);
}

ChatRowContext ChatConversationView::rowContext() const {
    ChatRowContext c;
    c.isGroup = isGroup();
    c.otherName = otherName();
    c.viewer = chat_thread::Viewer{signedInUserId(), otherUserId()};
    if (const std::optional<User> user = m_container.read(currentUserProvider)) {
        c.myPicture = user->profilePicture.value_or(QString());
        c.myUsername = user->username;
    }
    // Before the list exists the view's own width stands in for the row width.
    c.paneWidth = m_list ? m_list->rowWidth() : width();
    c.today = m_container.clock().now().date();
    // Rows keep these callbacks and may call them after the view is gone, so each goes through a
    // guarded pointer and does nothing, or returns an empty value, when it is null. The const_cast
    // is needed because this method is const while the actions change the view.
    QPointer<ChatConversationView> self(const_cast<ChatConversationView*>(this));
    c.actions.openDocument = [self](const QString& url) {
        if (self) self->openDocument(url);
    };
    c.actions.openContact = [self](const QString& userId) {
        if (self) self->openContact(userId);
    };
    c.actions.openImage = [self](const QString& url, const QString&) {
        if (self) self->openImageFullscreen(url);
    };
    c.actions.openVideo = [self](const QString& url) {
        if (self) self->openVideo(url);
    };
    c.actions.toggleVoice = [self](const QString& url) {
        if (self) platform::runDetached(self->togglePlayVoice(url));
    };
    c.actions.votePoll = [self](const QString& messageId, qint64 optionId) {
        if (self) platform::runDetached(self->voteOnPoll(messageId, optionId));
    };
    c.actions.retryUpload = [self](const QString& pendingId) {
        if (self) platform::runDetached(self->retryUpload(pendingId));
    };
    c.actions.voice = m_voice;
    c.actions.sharedCard = [self](const ChatContentInput& in, QWidget* meta) -> QWidget* {
        return self ? self->buildSharedCard(in, meta) : nullptr;
    };
    c.savedAttachments = m_savedAttachments;
    c.localPreviewOf = [self](const QString& id) { return self ? self->localPreviewOf(id) : QImage(); };
    c.onSwipeReply = [self](const QJsonObject& m) {
        if (self) self->startReplyTo(m);
    };
    c.onReact = [self](const QJsonObject& m, const QString& emoji) {
        if (self) platform::runDetached(self->handleReact(m, emoji));
    };
    c.onJumpToQuote = [self](const QString& id) {
        if (self) self->jumpToQuotedMessage(id);
    };
    c.onOpenMember = [self](const QString& picture, const QString& id, const QString& name) {
        if (self) platform::runDetached(self->openMemberActions(picture, id, name));
    };
    c.onLongPress = [self](const QJsonObject& m, bool mine, std::optional<QRect> rect) {
        if (self) platform::runDetached(self->showMessageActions(m, mine, rect));
    };
    return c;
}

void ChatConversationView::reloadList() {
    if (!m_list) return;
    m_list->reload();
}

void ChatConversationView::listChanged() {
    // The page is chosen first, so that a first message switches from the empty state to the list
    // before the list reloads its rows.
    rebuildMessageArea();
    reloadList();
    Q_EMIT messagesChanged();
}

void ChatConversationView::scrollToBottom() {
    QPointer<ChatConversationView> self(this);
    // Waits for the next turn of the event loop, after the caller has finished changing the rows.
    // Offset 0 is the newest message, so a list already there is left alone.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_list && self->m_list->offset() > 0) self->m_list->animateTo(0, 200);
    });
}

bool ChatConversationView::routeIsCurrent() const { return isTopmostSurface(this); }

void ChatConversationView::onResumed() {
    // Marks as read only what the user can really see: a hidden view, or one covered by another
    // surface, does nothing on resume.
    if (m_closed || m_convId.isEmpty() || !isVisible() || !routeIsCurrent()) return;
    if (LocalNotificationService* notices = m_container.read(localNotificationsProvider))
        platform::runDetached(notices->cancelConversation(m_convId));
    markReadDetached();
    platform::runDetached(refreshFromServer());
}

void ChatConversationView::leaveChat() {
    // Inside a side panel the chat is one of its pages, so going back switches to the message
    // list; popping a route there would close something else. Elsewhere the chat is a route of its
    // own.
    if (SidePanelHostScope* scope = SidePanelHostScope::maybeOf(this)) {
        scope->switchTo(SidePanel::messaggi);
        return;
    }
    popRoute(this);
}

void ChatConversationView::onTitleTapped() { platform::runDetached(showChatOptions()); }

void ChatConversationView::openDocument(const QString& url) {
    // Only https (or this machine over http): a link from someone else is never handed to the system unchecked.
    if (!openWebLink(url)) chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Impossibile aprire il documento")), true);
}

void ChatConversationView::openContact(const QString& userId) {
    if (userId.isEmpty() || userId == QLatin1String("me")) return;
    platform::runDetached(community_open::openMemberSheet(this, m_container, userId));
}

void ChatConversationView::startReplyTo(const QJsonObject& message) {
    // A deleted message cannot be answered. Missing and null both mean not deleted; any other
    // value ends the reply before the state changes.
    const QJsonValue deleted = message.value(QLatin1String("deleted_at"));
    if (!deleted.isUndefined() && !deleted.isNull()) return;
    m_replyingTo = message;
    rebuildBottom();
    if (m_composer && m_composer->isVisible()) m_composer->field()->setFocus();
}

void ChatConversationView::cancelReply() {
    if (!m_replyingTo) return;
    m_replyingTo.reset();
    rebuildBottom();
}

void ChatConversationView::jumpToQuotedMessage(const QString& messageId) {
    if (messageId.isEmpty()) return;
    qsizetype index = chat_thread::indexOfId(m_messages, messageId);
    // A quoted message may be older than the rows in memory. The store is then read back as far as
    // that id, and the index is looked up again, since older rows go in front and shift the
    // others.
    if (index < 0 && hasOlderStored()) {
        loadOlderFromStore(messageId);
        index = chat_thread::indexOfId(m_messages, messageId);
    }
    if (index < 0) {
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Messaggio non disponibile")));
        return;
    }
    // Moves the mark in one go: jumping from index 4 to 9 turns row 4 off and row 9 on. An index
    // of -1, meaning no mark, is skipped, and so is a row that has no widget at the moment;
    // source.build gives that one the right state when it is made.
    const auto setHighlight = [this](int index, bool on) {
        const int previous = m_highlightIndex;
        m_highlightIndex = index;
        m_highlightOn = on;
        for (int i : {previous, index}) {
            if (i < 0 || i >= m_messages.size()) continue;
            const int position = int(m_messages.size() - 1 - i);
            if (QWidget* row = m_list->rowWidget(position))
                if (auto* box = row->findChild<ChatHighlightBox*>()) box->setOn(i == m_highlightIndex && m_highlightOn);
        }
    };
    setHighlight(int(index), true);
    const int position = int(m_messages.size() - 1 - index);
    // Starts after the mark is set, so a row built during the 250 ms of scrolling is already
    // tinted when it comes into view.
    m_list->reveal(position, 0.35, 250);
    QPointer<ChatConversationView> self(this);
    const int jumped = int(index);
    // Both delays count from the jump and include the 250 ms scroll: the tint goes off at 1650 ms
    // and the index is forgotten at 2150 ms. Each first checks that the marked index is still the
    // one it was started for, so a second jump elsewhere within that time keeps its own highlight.
    m_container.clock().singleShot(250 + 1400, this, [self, setHighlight, jumped] {
        if (self && self->m_highlightIndex == jumped) setHighlight(jumped, false);
    });
    m_container.clock().singleShot(250 + 1900, this, [self, jumped] {
        if (self && self->m_highlightIndex == jumped) self->m_highlightIndex = -1;
    });
}

void ChatConversationView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ClientColors::background());
}

void ChatConversationView::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

void ChatConversationView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Typing can start as soon as the chat shows. A composer hidden by a request is left out, and
    // a field that already has the focus is not given it again.
    if (m_composer && m_composer->isVisible() && !m_composer->field()->hasFocus()) m_composer->field()->setFocus();
}
