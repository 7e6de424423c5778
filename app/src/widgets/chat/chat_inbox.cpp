#include "widgets/chat/chat_inbox.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "models/conversation_list.h"
#include "platform/crash_reporting.h"
#include "platform/hosted_db.h"
#include "providers/chat_memory.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "providers/websocket_providers.h"
#include "services/client_service.h"
#include "services/image_cache.h"
#include "services/local_db.h"
#include "services/websocket_service.h"
#include "utils/chat_texts.h"
#include "utils/emoji_text.h"
#include "utils/emoji_text_style.h"
#include "utils/image_urls.h"
#include "utils/server_time.h"
#include "widgets/chat/chat_new_chat_sheet.h"
#include "widgets/chat/group_chat_sheets.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/kit_accessible.h"
#include "widgets/network_image.h"
#include "widgets/painted_list_setup.h"
#include "widgets/search_field.h"
#include "widgets/skeleton.h"
#include "widgets/shell/surface_openers.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>

namespace {

QString inboxText(const QJsonObject& m, const char* key) { return json::textOf(m.value(QLatin1String(key))); }

int unreadOf(const QJsonObject& c) {
    const QJsonValue v = c.value(QLatin1String("unread_count"));
    return v.isDouble() ? std::max(0, json::clampToInt(v.toDouble())) : 0;
}

std::optional<QString> avatarUrlOf(const QJsonObject& c) {
    const QString url = chat_texts::profilePictureUrl(c.value(QLatin1String("other_user_profile_picture")));
    if (url.isEmpty()) return std::nullopt;
    return avatarSm(url);
}

// A tab chip: the accent when selected.
class TabChip : public ChatTapBox {
public:
    TabChip(const QString& label, bool selected, std::function<void()> onTap) : ChatTapBox(std::move(onTap)) {
        setObjectName(QStringLiteral("chatInboxTab"));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(14), px(6), px(14), px(6));
        m_text = new ChatPlainText(label, chat_look::font(13, 600), ClientColors::textPrimary(), px(240));
        row->addWidget(m_text);
        setState(label, selected);
    }
    // The label and whether its list shows, in place: the keyboard focus stays on it.
    void setState(const QString& label, bool selected) {
        setProperty("label", label);
        setProperty("selected", selected);
        setFill(selected ? AppColors::primary() : ClientColors::fg(0.06), 16);
        m_text->setText(label);
        m_text->setColor(selected ? QColor(Qt::white) : ClientColors::textPrimary());
        kit_accessible::setPressableTab(this, selected);
    }

private:
    ChatPlainText* m_text;
};

}  // namespace

// --- model -----------------------------------------------------------------------------------

QString ConversationListModel::displayText(const QJsonObject& c) const {
    const QJsonValue name = c.value(QLatin1String("other_user_name"));
    return name.isUndefined() || name.isNull() ? AppLang::t(QStringLiteral("Utente")) : json::textOf(name);
}

void ConversationListModel::pictureArrived(const QString& url) {
    for (int i = 0; i < m_rows.size(); ++i)
        if (avatarUrlOf(m_rows.at(i)) == url) Q_EMIT dataChanged(index(i), index(i));
}

// --- delegate --------------------------------------------------------------------------------

ConversationRowDelegate::ConversationRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize ConversationRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), px(kRowHeight)};
}

QRect ConversationRowDelegate::avatarRect(const QRect& row) {
    const int d = px(50);
    return {row.left() + px(16), row.top() + (row.height() - d) / 2, d, d};
}

void ConversationRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QJsonObject c = index.data(ConversationListModel::ConversationRole).value<QJsonObject>();
    const QRect r = option.rect;
    const int unread = unreadOf(c);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    if (unread > 0) p->fillRect(r, colors::withAlpha(AppColors::primary(), 0.05));
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, ClientColors::fg(0.04));

    // Avatar: 50 px, the picture or the fallback disc.
    const QRect avatar = avatarRect(r);
    const bool group = c.value(QLatin1String("is_group")) == QJsonValue(true);
    std::optional<QImage> picture;
    if (const std::optional<QString> url = avatarUrlOf(c)) picture = NetImage::cache().image(*url);
    QPainterPath circle;
    circle.addEllipse(QRectF(avatar));
    if (picture && !picture->isNull()) {
        paintCircleCover(*p, QRectF(avatar), *picture);
    } else {
        if (group) {
            p->fillPath(circle, ClientColors::fg(0.1));
        } else {
            QLinearGradient g(avatar.topLeft(), avatar.bottomRight());
            g.setColorAt(0, AppColors::primary());
            g.setColorAt(1, QColor::fromRgba(0xFFFF9500));
            p->fillPath(circle, g);
        }
        const double s = pxF(22);
        IconLibrary::paintTinted(*p, QRectF(avatar.center().x() - s / 2 + 0.5, avatar.center().y() - s / 2 + 0.5, s, s),
                                 IconLibrary::setIconPath(group ? QStringLiteral("people-fill") : QStringLiteral("person-fill")),
                                 group ? ClientColors::fg(0.7) : QColor(Qt::white));
    }

    // Right column: the time and the badge.
    const int right = r.right() - px(16);
    const QString time = timeAgo(inboxText(c, "last_message_at"), m_now ? m_now() : core::Clock::instance().nowMs());
    const QFont timeFont = chat_look::font(12, unread > 0 ? 600 : 400);
    const QFontMetrics tfm(timeFont);
    const int timeWidth = tfm.horizontalAdvance(time);
    int columnWidth = timeWidth;
    QString badge;
    QRect badgeRect;
    const QFont badgeFont = chat_look::font(11, 700);
    if (unread > 0) {
        badge = QString::number(unread);
        const int bw = std::max(px(20), QFontMetrics(badgeFont).horizontalAdvance(badge) + px(12));
        columnWidth = std::max(columnWidth, bw);
        badgeRect = QRect(right - bw, r.top() + r.height() / 2 + px(2), bw, px(20));
    }
    p->setFont(timeFont);
    p->setPen(unread > 0 ? AppColors::primary() : ClientColors::textTertiary());
    p->drawText(QRect(right - timeWidth, r.top() + r.height() / 2 - px(22), timeWidth, px(18)),
                Qt::AlignRight | Qt::AlignVCenter, time);
    if (!badge.isEmpty()) {
        QPainterPath pill;
        pill.addRoundedRect(QRectF(badgeRect), badgeRect.height() / 2.0, badgeRect.height() / 2.0);
        p->fillPath(pill, AppColors::primary());
        p->setFont(badgeFont);
        p->setPen(Qt::white);
        p->drawText(badgeRect, Qt::AlignCenter, badge);
    }

    // Title and preview, plain text, one line each.
    const int textLeft = avatar.right() + px(14);
    const int textWidth = std::max(0, right - columnWidth - px(12) - textLeft);
    const QJsonValue nameValue = c.value(QLatin1String("other_user_name"));
    const QString name = nameValue.isUndefined() || nameValue.isNull() ? AppLang::t(QStringLiteral("Utente"))
                                                                       : json::textOf(nameValue);
    const QFont nameFont = chat_look::font(15, unread > 0 ? 700 : 600);
    p->setFont(nameFont);
    p->setPen(ClientColors::textPrimary());
    emoji_text::drawLine(*p, QRectF(textLeft, r.top() + r.height() / 2 - px(22), textWidth, px(20)),
                         Qt::AlignLeft | Qt::AlignVCenter, emoji_text::elided(name, nameFont, textWidth));
    QString preview = AppLang::tServer(inboxText(c, "last_message_preview"));
    preview.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFont previewFont = chat_look::font(13.5, unread > 0 ? 600 : 400);
    p->setFont(previewFont);
    p->setPen(unread > 0 ? ClientColors::textPrimary() : ClientColors::textSecondary());
    emoji_text::drawLine(*p, QRectF(textLeft, r.top() + r.height() / 2 + px(1), textWidth, px(20)),
                         Qt::AlignLeft | Qt::AlignVCenter, emoji_text::elided(preview, previewFont, textWidth));
    p->restore();
}

// --- page -------------------------------------------------------------------------------------

ConversationsPage::ConversationsPage(core::ProviderContainer& container, bool embedded, QWidget* parent)
    : QWidget(parent), m_container(container), m_embedded(embedded) {
    setObjectName(QStringLiteral("conversationsPage"));
    setProperty("embedded", embedded);
    auto* column = rowListPageColumn(this);
    QPointer<ConversationsPage> self(this);
    if (!embedded) {
        auto* compose = new ChatTapBox([self] {
            if (self) platform::runDetached(self->showNewChatPicker());
        });
        compose->setObjectName(QStringLiteral("chatInboxCompose"));
        compose->setToolTip(AppLang::t(QStringLiteral("Nuova chat")));
        compose->setFixedSize(px(36), px(36));
        compose->setCursor(Qt::PointingHandCursor);
        auto* composeRow = new QHBoxLayout(compose);
        composeRow->setContentsMargins(0, 0, 0, 0);
        composeRow->addWidget(new ChatIcon(QStringLiteral("pencil-square"), 18, ClientColors::textPrimary()), 0,
                              Qt::AlignCenter);
        column->addWidget(new AppModuleBar(AppLang::t(QStringLiteral("Messaggi")), QString(), {compose}, {}, this));
    }
    m_tabs = new QWidget();
    m_tabs->setObjectName(QStringLiteral("chatInboxTabs"));
    m_tabsLayout = new QHBoxLayout(m_tabs);
    m_tabsLayout->setContentsMargins(px(16), px(10), px(16), 0);
    m_tabsLayout->setSpacing(px(8));
    kit_accessible::markTabList(m_tabs, AppLang::t(QStringLiteral("Messaggi")));
    column->addWidget(m_tabs);

    // The trailing icon: clear while there is a query, else "new chat".
    m_searchTrailing = new ChatTapBox();
    m_searchTrailing->setFixedSize(px(28), px(28));
    m_searchTrailing->setCursor(Qt::PointingHandCursor);
    auto* trailingRow = new QHBoxLayout(m_searchTrailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    auto* trailingIcon = new ChatIcon(QStringLiteral("pencil-square"), 16, ClientColors::fg(0.6));
    trailingRow->addWidget(trailingIcon, 0, Qt::AlignCenter);
    m_searchTrailing->setObjectName(QStringLiteral("chatInboxSearchAction"));
    m_searchTrailing->setAccessibleName(AppLang::t(QStringLiteral("Nuova chat")));
    static_cast<ChatTapBox*>(m_searchTrailing)->setOnTap([self] {
        if (!self) return;
        if (!self->m_query.isEmpty())
            self->m_search->setText(QString());
        else
            platform::runDetached(self->showNewChatPicker());
    });
    m_search = new AppSearchField(AppLang::t(QStringLiteral("Cerca conversazione...")),
                                  [self, trailingIcon](const QString& text) {
                                      if (!self) return;
                                      self->setQuery(text);
                                      trailingIcon->setName(text.isEmpty() ? QStringLiteral("pencil-square")
                                                                           : QStringLiteral("x-circle-fill"));
                                      self->m_searchTrailing->setAccessibleName(
                                          AppLang::t(text.isEmpty() ? QStringLiteral("Nuova chat") : QStringLiteral("Cancella la ricerca")));
                                  },
                                  m_searchTrailing);
    m_search->setObjectName(QStringLiteral("chatInboxSearch"));
    auto* searchBox = new QWidget();
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(px(16), px(10), px(16), px(8));
    searchRow->addWidget(m_search);
    column->addWidget(searchBox);

    auto* empty = new QWidget();
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    m_model = new ConversationListModel(this);
    m_delegate = new ConversationRowDelegate(this);
    m_delegate->setNowMs([c = &m_container] { return c->clock().nowMs(); });
    m_listView = paintedRowListView(QStringLiteral("chatInboxList"), m_model, m_delegate);
    m_listView->viewport()->installEventFilter(this);
    connect(m_listView, &QListView::clicked, this, [self](const QModelIndex& index) {
        if (!self) return;
        const QJsonObject c = index.data(ConversationListModel::ConversationRole).value<QJsonObject>();
        // A tap on the picture opens its preview; elsewhere the conversation.
        if (ConversationRowDelegate::avatarRect(self->m_listView->visualRect(index)).contains(self->m_lastPress))
            platform::runDetached(self->openAvatarPreview(c));
        else
            platform::runDetached(self->openConversation(c));
    });
    // From the keyboard and a screen reader: the current row opens its conversation.
    painted_list::openRows(m_listView, {[self](const QModelIndex& index) {
        if (self) platform::runDetached(self->openConversation(index.data(ConversationListModel::ConversationRole).value<QJsonObject>()));
    }});
    m_listView->setAccessibleName(AppLang::t(QStringLiteral("Conversazioni")));
    connect(&NetImage::cache(), &ImageCache::loadFinished, this, [self](const QString& url, bool ok, int) {
        if (self && ok) self->m_model->pictureArrived(url);
    });
    m_body = new RowListBody(conversationsShimmer(), empty, m_listView);
    column->addWidget(m_body, 1);
    rebuildTabs();
    refreshShown();

    // Start: the first load, the live triggers, the 15 s timer.
    m_liveReload = m_container.clock().createTimer(this);
    m_liveReload->setSingleShot(true);
    connect(m_liveReload, &core::ClockTimer::timeout, this, [self] {
        if (self) platform::runDetached(self->load());
    });
    platform::runDetached(load());
    subscribeToAllMessages();
    scheduleDeliveredAck(m_container);
    try {
        if (const std::shared_ptr<WebSocketService> ws = m_container.read(websocketServiceProvider))
            m_newMessages = connect(ws.get(), &WebSocketService::newMessages, this, [self](const QJsonObject&) {
                if (self) self->scheduleLiveReload();
            });
    } catch (...) {
    }
    m_timer = m_container.clock().createTimer(this);
    connect(m_timer, &core::ClockTimer::timeout, this, [self] {
        if (!self) return;
        platform::runDetached(self->load());
        scheduleDeliveredAck(self->m_container);
    });
    m_timer->start(kReloadMs);
}

ConversationsPage::~ConversationsPage() {
    if (m_timer) m_timer->stop();
    if (m_liveReload) m_liveReload->stop();
    if (m_newMessages) disconnect(m_newMessages);
    m_channel.reset();
}

void ConversationsPage::subscribeToAllMessages() {
    platform::HostedDbClient* client = readyHostedDbClient(m_container);
    if (!client) return;
    QPointer<ConversationsPage> self(this);
    try {
        m_channel = client->subscribe(QStringLiteral("conversations-list"),
                                      {platform::RealtimeBinding{QStringLiteral("INSERT"), QStringLiteral("messages"), {}}},
                                      [self](const platform::RealtimeChange&) {
                                          if (self) self->scheduleLiveReload();
                                      });
    } catch (...) {
        m_channel.reset();
    }
}

void ConversationsPage::scheduleLiveReload() {
    // Not restarted by the next event: a steady stream still reloads every kLiveReloadMs.
    if (m_liveReload && !m_liveReload->isActive()) m_liveReload->start(kLiveReloadMs);
}

QCoro::Task<void> ConversationsPage::load() {
    QPointer<ConversationsPage> self(this);
    const std::shared_ptr<ChatMemory> memory = m_container.read(chatMemoryProvider);
    LocalDb* db = m_container.read(localDbProvider);
    if (m_loading) {
        if (memory && memory->conversations()) {
            m_conversations = conversation_list::withLocalOverrides(*memory->conversations(),
                                                                    db ? db->getConversations() : QList<QJsonObject>());
            m_loading = false;
            refreshShown();
        } else if (db) {
            const QList<QJsonObject> local = db->getConversations();
            if (!local.isEmpty()) {
                QJsonArray list;
                for (const QJsonObject& c : local) list.append(c);
                m_conversations = list;
                m_loading = false;
                refreshShown();
            }
        }
    }
    const quint64 started = memory ? memory->startConversationsLoad() : 0;
    core::ProviderContainer& container = m_container;  // outlives the page
    QJsonArray fetched;
    bool ok = false;
    try {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        fetched = co_await service->getConversations(true);
        ok = true;
    } catch (...) {
    }
    if (ok) {
        // A reload started before the list already taken writes nothing: the newest started one wins.
        if (memory && !memory->takeConversations(started, fetched)) co_return;
        if (memory && memory->signatureChanged(conversation_list::signatureOf(fetched)))
            container.invalidate(conversationsProvider);
        if (!self) co_return;
        m_conversations = conversation_list::withLocalOverrides(fetched, db ? db->getConversations() : QList<QJsonObject>());
        m_loading = false;
        refreshShown();
        co_return;
    }
    if (!self) co_return;
    const QList<QJsonObject> local = db ? db->getConversations() : QList<QJsonObject>();
    if (!m_conversations.isEmpty() && !local.isEmpty())
        m_conversations = conversation_list::withNewerLocalPreviews(m_conversations, local);
    m_loading = false;
    refreshShown();
}

void ConversationsPage::setShowRequests(bool requests) {
    if (requests == m_showRequests) return;
    m_showRequests = requests;
    refreshShown();
}

void ConversationsPage::setQuery(const QString& text) {
    const QString q = text.toLower();
    if (q == m_query) return;
    m_query = q;
    refreshShown();
}

QList<QJsonObject> ConversationsPage::shownConversations() const {
    return conversation_list::filtered(m_conversations, m_showRequests, m_query);
}

void ConversationsPage::rebuildTabs() {
    const int requests = int(conversation_list::requests(m_conversations).size());
    m_tabs->setVisible(requests > 0);
    if (requests == 0) return;
    const QString requestsLabel = AppLang::tArgs(QStringLiteral("Richieste · {n}"), {{QStringLiteral("n"), requests}});
    // Made once, then shown anew: a choice made from the keyboard keeps the focus on its tab.
    QList<TabChip*> chips;
    for (int i = 0; i < m_tabsLayout->count(); ++i)
        if (auto* chip = dynamic_cast<TabChip*>(m_tabsLayout->itemAt(i)->widget())) chips << chip;
    if (chips.size() == 2) {
        chips[0]->setState(QStringLiteral("Inbox"), !m_showRequests);
        chips[1]->setState(requestsLabel, m_showRequests);
        return;
    }
    QPointer<ConversationsPage> self(this);
    m_tabsLayout->addWidget(new TabChip(QStringLiteral("Inbox"), !m_showRequests, [self] {
        if (self) self->setShowRequests(false);
    }));
    m_tabsLayout->addWidget(new TabChip(requestsLabel, m_showRequests, [self] {
        if (self) self->setShowRequests(true);
    }));
    m_tabsLayout->addStretch(1);
}

QStringList ConversationsPage::shownTimes(const QList<QJsonObject>& rows) const {
    const qint64 now = m_container.clock().nowMs();
    QStringList out;
    out.reserve(rows.size());
    for (const QJsonObject& c : rows) out << timeAgo(inboxText(c, "last_message_at"), now);
    return out;
}

void ConversationsPage::refreshShown() {
    const QList<QJsonObject> shown = shownConversations();
    const QString tabs = QStringLiteral("%1|%2").arg(conversation_list::requests(m_conversations).size()).arg(m_showRequests);
    if (m_shownOnce && !m_loading && tabs == m_tabsShown && shown == m_model->rows()) {
        // The same list (a timed reload that found nothing new): nothing is
        // built again; only rows whose relative time moved on are drawn again.
        const QStringList times = shownTimes(shown);
        if (times != m_timesShown) {
            m_timesShown = times;
            m_listView->viewport()->update();
        }
        Q_EMIT shownChanged();
        return;
    }
    m_shownOnce = !m_loading;
    m_tabsShown = tabs;
    m_timesShown = shownTimes(shown);
    rebuildTabs();
    m_model->setRows(shown);
    m_body->showFor(m_loading, shown.isEmpty());
    if (!m_loading && shown.isEmpty()) {
        QLayout* layout = m_body->emptyView()->layout();
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        layout->addWidget(m_query.isEmpty()
                              ? chat_sheet::emptyState(AppLang::t(QStringLiteral("Nessuna conversazione")),
                                                       QStringLiteral("chat-dots"))
                              : chat_sheet::emptyState(AppLang::t(QStringLiteral("Nessun risultato")), QStringLiteral("search")));
    } else if (!m_loading) {
        for (int i = 0; i < std::min<int>(int(shown.size()), 12); ++i) prefetchAround(i);
    }
    Q_EMIT shownChanged();
}

void ConversationsPage::prefetchAround(int row) {
    const QList<QJsonObject>& rows = m_model->rows();
    for (int i = row; i <= row + 3 && i < rows.size(); ++i) {
        const std::optional<QString> url = avatarUrlOf(rows.at(i));
        if (!url || NetImage::cache().image(*url)) continue;
        platform::runDetached([](QString u) -> QCoro::Task<void> {
            try {
                co_await NetImage::cache().load(u);
            } catch (...) {
            }
        }(*url));
    }
}

QCoro::Task<void> ConversationsPage::openConversation(QJsonObject conversation) {
    QPointer<ConversationsPage> self(this);
    co_await showChatSheet(this, m_container, conversation);
    if (self) co_await load();
}

QCoro::Task<void> ConversationsPage::showNewChatPicker() {
    QPointer<ConversationsPage> self(this);
    QJsonArray friends;
    try {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        friends = co_await service->getFriends();
    } catch (...) {
    }
    if (!self) co_return;
    const std::optional<QJsonObject> picked = co_await showNewChatSheet(this, friends);
    if (!self || !picked) co_return;
    if (picked->value(QLatin1String("__create_group__")) == QJsonValue(true)) {
        const std::optional<QJsonObject> group = co_await showCreateGroupFlow(this, m_container);
        if (!self || !group) co_return;
        const QJsonObject created = *group;
        co_await showChatSheet(this, m_container, created);
        if (self) co_await load();
        co_return;
    }
    const QJsonObject conversation = newChatConversationFor(*picked);
    co_await showChatSheet(this, m_container, conversation);
    if (self) co_await load();
}

QCoro::Task<void> ConversationsPage::openAvatarPreview(QJsonObject conversation) {
    QPointer<ConversationsPage> self(this);
    const std::function<void()> onChanged = [self] {
        if (self) platform::runDetached(self->load());
    };
    const std::function<void()> onOpenChat = [self, conversation] {
        if (self) platform::runDetached(self->openConversation(conversation));
    };
    co_await showAvatarActionPreview(this, m_container, conversation, onChanged, onOpenChat);
}

bool ConversationsPage::eventFilter(QObject* watched, QEvent* event) {
    if (m_listView && watched == m_listView->viewport() && event->type() == QEvent::MouseButtonPress)
        m_lastPress = static_cast<QMouseEvent*>(event)->position().toPoint();
    return QWidget::eventFilter(watched, event);
}
