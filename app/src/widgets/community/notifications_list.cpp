/*
 * Shows the notification list and turns a tap on a row into the place it leads to. load() fetches
 * the rows and applyReply() merges them with those the live subscription added meanwhile; the
 * subscription also puts new rows straight on top. m_loadSeq drops the replies of overtaken loads,
 * and m_liveSeq tells which live rows a reply may lack. A tap that belongs to another gym is
 * parked in a provider and opened by a later reply, once that gym is the current one. Coroutines
 * and callbacks check a QPointer, since a tap can close the surface around them.
 */
#include "widgets/community/notifications_list.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "platform/hosted_db.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/gym_providers.h"
#include "providers/push_intents.h"
#include "providers/push_service.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "providers/unread_counters.h"
#include "services/client_service.h"
#include "services/local_db.h"
#include "services/staff_service.h"
#include "utils/server_time.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/community/community_openers.h"
#include "widgets/community/dashboard_sheets.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/external_links.h"
#include "widgets/booking/lesson_reconfirm_sheet.h"
#include "widgets/community/notification_prefs_sheet.h"
#include "widgets/community/panel_button.h"
#include "widgets/secret_clipboard.h"
#include "widgets/skeleton.h"
#include "widgets/shell/surface_openers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

namespace {

// Missing and null both give an empty string, so callers test isEmpty() alone. Ids are compared in
// this text form throughout.
QString notifListText(const QJsonObject& n, const char* key) {
    const QJsonValue v = n.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}


ToastOptions notifErrorToast() {
    ToastOptions options;
    options.isError = true;
    return options;
}

// The surface's title for a surface that is not registered yet.
QString notifSurfaceTitle(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

}  // namespace

// Anything but a real JSON true counts as unread, a missing field included.
bool notificationIsRead(const QJsonObject& notification) {
    return notification.value(QLatin1String("read")) == QJsonValue(true);
}

// Both types are kept out of this list: mergeLiveRows drops them from either source and the live
// callback ignores them.
bool isChallengeNotification(const QJsonObject& notification) {
    const QString type = notification.value(QLatin1String("type")).toString();
    return type == QLatin1String("gym_challenge") || type == QLatin1String("gym_challenge_result");
}

// Live rows come first, then the reply in its own order. A row in both is taken from the reply,
// whose copy is the newer answer about its read state. Live ids 9, 8 and reply ids 8, 7 give 9, 8,
// 7. A live row without an id cannot be matched and is kept.
QList<QJsonObject> mergeLiveRows(const QList<QJsonObject>& live, const QList<QJsonObject>& reply) {
    QSet<QString> ids;
    for (const QJsonObject& n : reply) {
        const QString id = notifListText(n, "id");
        if (!id.isEmpty()) ids.insert(id);
    }
    QList<QJsonObject> out;
    for (const QJsonObject& n : live) {
        if (isChallengeNotification(n)) continue;
        const QString id = notifListText(n, "id");
        if (id.isEmpty() || !ids.contains(id)) out.append(n);
    }
    for (const QJsonObject& n : reply)
        if (!isChallengeNotification(n)) out.append(n);
    return out;
}

// --- model -----------------------------------------------------------------------------------

void NotificationListModel::setRead(int row) {
    // A row outside the list is ignored. Only the model's copy changes here; telling the server is
    // the work of markRead(), which calls this after the server has accepted.
    if (row < 0 || row >= m_rows.size()) return;
    m_rows[row].insert(QStringLiteral("read"), true);
    Q_EMIT dataChanged(index(row), index(row));
}

QString NotificationListModel::displayText(const QJsonObject& row) const {
    return AppLang::tServer(notifListText(row, "message"));
}

// --- delegate --------------------------------------------------------------------------------

NotificationRowDelegate::NotificationRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// The height is the same for each row whatever the message's length, which is why paint() has to
// cut the message at two lines.
QSize NotificationRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), px(kRowHeight)};
}

// Lays the card out from the left: tile, then a text column of header, message and age, then the
// unread dot. The userId and nowMs callbacks are optional; without them the viewer's id is empty
// and the shared clock is used.
void NotificationRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QJsonObject n = index.data(NotificationListModel::NotificationRole).value<QJsonObject>();
    const QRect row = option.rect;
    // The row's own margins make the gaps: 4 below one card and 4 above the next leave 8 between
    // them, before scaling.
    const QRect card = row.adjusted(px(12), px(4), -px(12), -px(4));
    const bool read = notificationIsRead(n);
    const QString type = notifListText(n, "type");
    const NotificationKind kind = notifKind(type);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath cardPath;
    cardPath.addRoundedRect(QRectF(card), pxF(14), pxF(14));
    p->fillPath(cardPath, (option.state & QStyle::State_MouseOver) ? ClientColors::fg(0.07) : ClientColors::fg(0.035));

    // The kind's tile.
    const QRectF tile(card.left() + px(12), card.top() + px(12), px(36), px(36));
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, pxF(10), pxF(10));
    p->fillPath(tilePath, colors::withAlpha(kind.color, 0.12));
    const double g = pxF(18);
    paintGlyph(*p, QRectF(tile.center().x() - g / 2, tile.center().y() - g / 2, g, g), kind.icon, kind.color);

    const int left = int(tile.right()) + px(12);
    // An unread row gives up 20 on the right so the text stays clear of the dot, which is 8 wide
    // and so has 12 free beside it. For a row 400 wide at x 0 and scale 1, the text starts at 72
    // and is 303 wide when read, 283 when unread.
    const int dotSpace = read ? 0 : px(20);
    const int right = card.right() - px(12) - dotSpace;
    const int width = std::max(0, right - left);

    // Header and, for another gym, the gym's chip.
    QFont header = chat_look::font(9.5, 700);
    header.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    p->setFont(header);
    const QFontMetrics hfm(header);
    const QString gym = otherGymName(n, userId ? userId() : QString());
    const QFont chipFont = chat_look::font(10, 600);
    const QFontMetrics cfm(chipFont);
    int chipWidth = 0;
    QString chip;
    if (!gym.isEmpty()) {
        // The chip may take half the width at most, and the header is cut to what remains. With a
        // width of 300 the chip's text gets up to 138, its pill up to 150, and the header at least
        // 142.
        chip = cfm.elidedText(gym, Qt::ElideRight, std::max(0, width / 2 - px(12)));
        chipWidth = cfm.horizontalAdvance(chip) + px(12);
    }
    const int headerTop = card.top() + px(12);
    const QString headerText =
        hfm.elidedText(notifHeader(n), Qt::ElideRight, std::max(0, width - (chipWidth ? chipWidth + px(8) : 0)));
    p->setPen(kind.color);
    p->drawText(QRect(left, headerTop, width, px(16)), Qt::AlignLeft | Qt::AlignVCenter, headerText);
    if (!chip.isEmpty()) {
        // Placed after the measured width of the header as drawn, already shortened, so the chip
        // follows the text and is not aligned to the right edge.
        const QRectF chipRect(left + hfm.horizontalAdvance(headerText) + px(8), headerTop, chipWidth, px(16));
        QPainterPath pill;
        pill.addRoundedRect(chipRect, chipRect.height() / 2, chipRect.height() / 2);
        p->fillPath(pill, colors::withAlpha(AppColors::primary(), 0.14));
        p->setFont(chipFont);
        p->setPen(AppColors::primary());
        p->drawText(chipRect, Qt::AlignCenter, chip);
    }

    // The message: two lines at most, plain text.
    QString message = AppLang::tServer(notifListText(n, "message"));
    // Line breaks become spaces, so that the available width alone decides where the message
    // wraps.
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFont messageFont = chat_look::font(13, read ? 400 : 600);
    const QFontMetrics mfm(messageFont);
    p->setFont(messageFont);
    p->setPen(ClientColors::textPrimary());
    const int lineHeight = int(mfm.height() * 1.15);
    QTextLayout layout(message, messageFont);
    layout.beginLayout();
    QStringList lines;
    int start = 0;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // After the loop this is where the last laid out line begins; the shortening below cuts
        // the message from there.
        start = line.textStart();
        lines << message.mid(start, line.textLength());
    }
    // Asks for a third line only to learn whether text is left over. It has to happen before
    // endLayout(), which closes the layout to new lines.
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    // The last line is made again from all the remaining text, not just from its own words, so the
    // ellipsis appears exactly when something was cut off.
    if (more && !lines.isEmpty()) lines.last() = mfm.elidedText(message.mid(start), Qt::ElideRight, width);
    int y = headerTop + px(20);
    for (const QString& line : std::as_const(lines)) {
        p->drawText(QRect(left, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line.trimmed());
        y += lineHeight;
    }

    // The relative time.
    const QString age = timeAgo(notifListText(n, "created_at"), nowMs ? nowMs() : core::Clock::instance().nowMs());
    p->setFont(chat_look::font(11));
    p->setPen(ClientColors::textTertiary());
    p->drawText(QRect(left, card.bottom() - px(22), width, px(16)), Qt::AlignLeft | Qt::AlignVCenter, age);

    if (!read) {
        const double d = pxF(8);
        p->setPen(Qt::NoPen);
        p->setBrush(AppColors::primary());
        p->drawEllipse(QRectF(card.right() - px(12) - d, card.center().y() - d / 2, d, d));
    }
    // Pairs with the save() above: the view hands the same painter to the next row, which must not
    // inherit this pen, brush or font.
    p->restore();
}

// --- the list --------------------------------------------------------------------------------

NotificationsContent::NotificationsContent(core::ProviderContainer& container, bool docked, QWidget* parent)
    : QWidget(parent), m_container(container), m_docked(docked) {
    setObjectName(QStringLiteral("notificationsContent"));
    setProperty("surfaceName", QStringLiteral("NotificationsPanelBody"));
    setProperty("docked", docked);
    auto* column = rowListPageColumn(this);
    QPointer<NotificationsContent> self(this);

    auto* prefs = PanelButton::glyph(AppIcons::notificationSettings, ClientColors::textPrimary(), 20, std::nullopt, ClientColors::fg(0.06), [self] {
        if (self) platform::runDetached(self->openPreferences());
    });
    prefs->setObjectName(QStringLiteral("notificationsPrefs"));
    prefs->setToolTip(AppLang::t(QStringLiteral("Preferenze notifiche")));
    m_markAll = PanelButton::text(AppLang::t(QStringLiteral("Segna tutte lette")), AppColors::primary(),
                                 colors::withAlpha(AppColors::primary(), 0.08), [self] {
        if (self) platform::runDetached(self->markAllRead());
    });
    m_markAll->setObjectName(QStringLiteral("notificationsMarkAll"));
    // Both forms use the same two buttons made above. The full page puts them in a bar with title
    // and way back; the docked form has just a slim row with the buttons pushed right.
    if (!docked) {
        column->addWidget(new AppModuleBar(AppLang::t(QStringLiteral("Notifiche")), QString(), {prefs, m_markAll}, {},
                                           this, AppModuleBarExit::back));
    } else {
        auto* bar = new QWidget();
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(px(12), px(6), px(12), px(2));
        row->setSpacing(px(4));
        row->addStretch(1);
        row->addWidget(prefs);
        row->addWidget(m_markAll);
        column->addWidget(bar);
    }

    QWidget* empty = chat_sheet::emptyState(AppLang::t(QStringLiteral("Nessuna notifica")), QStringLiteral("bell-slash"));
    empty->setObjectName(QStringLiteral("notificationsEmpty"));
    m_model = new NotificationListModel(this);
    m_delegate = new NotificationRowDelegate(this);
    // Both callbacks read the container at paint time, so ages and the other-gym chip follow the
    // current clock and user without a new delegate.
    m_delegate->nowMs = [c = &m_container] { return c->clock().nowMs(); };
    m_delegate->userId = [c = &m_container] {
        const std::optional<User> user = c->read(currentUserProvider);
        return user ? user->id : QString();
    };
    m_listView = paintedRowListView(QStringLiteral("notificationsList"), m_model, m_delegate);
    connect(m_listView, &QListView::clicked, this, [self](const QModelIndex& index) {
        if (!self) return;
        // After the view's own release handling: the tap may close the surface the view lives in.
        const QJsonObject tapped = index.data(NotificationListModel::NotificationRole).value<QJsonObject>();
        // The row was copied out of the model first, because a live insert may shift the positions
        // before the timer fires.
        QTimer::singleShot(0, self, [self, tapped] {
            if (self) self->handleTap(tapped);
        });
    });
    m_body = new RowListBody(notificationsShimmer(), empty, m_listView);
    column->addWidget(m_body, 1);
    // Needs m_body, m_markAll and m_model, so it comes after all three are made and before the
    // first load can change anything.
    refreshShown();

    // The load starts before the subscription, so its live mark is taken first: rows the
    // subscription delivers from here on get higher numbers and survive the merge.
    platform::runDetached(load());
    subscribeToInserts();
    // The number of gyms is looked at once, here. With one gym or none no timer is made, which is
    // why the destructor tests m_timer.
    if (m_container.read(ownerGymsProvider).size() > 1) {
        m_timer = m_container.clock().createTimer(this);
        connect(m_timer, &core::ClockTimer::timeout, this, [self] {
            if (self) platform::runDetached(self->load());
        });
        m_timer->start(kReloadMs);
    }
}

NotificationsContent::~NotificationsContent() {
    if (m_timer) m_timer->stop();
    m_channel.reset();
}

const QList<QJsonObject>& NotificationsContent::notifications() const { return m_model->rows(); }

// Called after the rows or the loading flag change, so that the body, the mark-all button and
// listeners of shownChanged agree. With no rows there is nothing to mark and the button is hidden.
void NotificationsContent::refreshShown() {
    m_body->showFor(m_loading, m_model->rows().isEmpty());
    m_markAll->setVisible(!m_model->rows().isEmpty());
    Q_EMIT shownChanged();
}

// Live rows are an extra: if the database client is not ready or subscribing throws, the list
// simply fills through load().
void NotificationsContent::subscribeToInserts() {
    platform::HostedDbClient* client = readyHostedDbClient(m_container);
    if (!client) return;
    QPointer<NotificationsContent> self(this);
    try {
        m_channel = client->subscribe(
            QStringLiteral("sheet-notifications"),
            {platform::RealtimeBinding{QStringLiteral("INSERT"), QStringLiteral("notifications"), {}}},
            [self](const platform::RealtimeChange& change) {
                if (!self || isChallengeNotification(change.record)) return;
                // The row goes both into the model, to show now, and into m_live with the next
                // number, so that a reply already on its way, which may lack it, does not wipe it
                // out.
                self->m_live.append({++self->m_liveSeq, change.record});
                self->m_model->insertTop(change.record);
                self->m_container.notifier(unreadNotificationsProvider).bump();
                self->refreshShown();
            });
    } catch (...) {
        m_channel.reset();
    }
}

// May run several times at once: at the start, from the timer, after marking all read and after
// the preferences close. The load started last decides what is shown.
QCoro::Task<void> NotificationsContent::load() {
    QPointer<NotificationsContent> self(this);
    const quint64 seq = ++m_loadSeq;
    // Taken before the request leaves. Live rows numbered above it arrived later, so the reply
    // cannot be relied on to contain them.
    const quint64 liveMark = m_liveSeq;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QJsonArray reply;
    try {
        reply = co_await service->getNotifications();
    } catch (...) {
        // A failure keeps the rows already shown and only ends the loading state. If a newer load
        // is running, that one ends it instead.
        if (self && seq == self->m_loadSeq) {
            self->m_loading = false;
            self->refreshShown();
        }
        co_return;
    }
    // If load 4 started while load 3 was waiting, the reply to 3 is dropped here even when it
    // comes last.
    if (!self || seq != self->m_loadSeq) co_return;
    QList<QJsonObject> rows;
    for (const QJsonValue& v : std::as_const(reply))
        if (v.isObject()) rows.append(v.toObject());
    self->applyReply(rows, liveMark);
}

// With a mark of 5 and live rows 5, 6 and 7, row 5 is left to the reply, while 6 and 7 stay in
// m_live and go on top unless the reply has them too.
void NotificationsContent::applyReply(const QList<QJsonObject>& rows, quint64 liveMark) {
    // Live rows that came after this load started and that it lacks stay on top.
    QList<QJsonObject> live;
    QList<std::pair<quint64, QJsonObject>> kept;
    for (const auto& entry : std::as_const(m_live)) {
        if (entry.first <= liveMark) continue;
        kept.append(entry);
        // m_live runs from oldest to newest and the list from newest to oldest, so prepending
        // turns the order round: 6, 7 becomes 7, 6.
        live.prepend(entry.second);
    }
    m_live = kept;
    m_model->setRows(mergeLiveRows(live, rows));
    m_loading = false;
    refreshShown();
    // Comes last because the tap may close this surface; by then the model and the view are up to
    // date.
    openPendingTap();
}

// Does not touch the rows itself: after success it loads the list again, so the read marks come
// from the server. A failure leaves everything as it was, without a message.
QCoro::Task<void> NotificationsContent::markAllRead() {
    QPointer<NotificationsContent> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        co_await service->markAllNotificationsRead();
    } catch (...) {
        co_return;
    }
    if (!self) co_return;
    self->m_container.invalidate(unreadNotificationsProvider);
    co_await self->load();
}

QCoro::Task<void> NotificationsContent::markRead(QString id) {
    QPointer<NotificationsContent> self(this);
    // Kept outside the widget because the tap that starts this often closes the list. The unread
    // counter still has to be refreshed then, so that happens before the check of self.
    core::ProviderContainer* c = &m_container;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        co_await service->markNotificationRead(id);
    } catch (...) {
        co_return;
    }
    c->invalidate(unreadNotificationsProvider);
    if (!self) co_return;
    // The row is looked up by id after the wait, since a load or a live insert may have moved it.
    // If it is no longer listed, only the signal is sent.
    const QList<QJsonObject>& rows = self->m_model->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (notifListText(rows.at(i), "id") == id) self->m_model->setRead(i);
    Q_EMIT self->shownChanged();
}

QCoro::Task<void> NotificationsContent::openPreferences() {
    QPointer<NotificationsContent> self(this);
    QCoro::Task<void> shown = showNotificationPrefsSheet(this, m_container);
    co_await std::move(shown);
    if (!self) co_return;
    // Muting can change what counts as unread and what the server returns, so both the counter and
    // the list are read anew, even if no switch was touched.
    self->m_container.invalidate(unreadNotificationsProvider);
    co_await self->load();
}

void NotificationsContent::openPendingTap() {
    const std::optional<QJsonObject> parked = m_container.read(pendingNotificationTapProvider);
    if (!parked) return;
    const std::optional<User> user = m_container.read(currentUserProvider);
    const QString userId = user ? user->id : QString();
    // The signed-in user's id is what a notification's gym id is compared with, here and in
    // handleTap(). A tap for another gym stays parked for a later load.
    if (notifListText(*parked, "gym_id") != userId) return;
    // Cleared before the tap is handled, so the next reply cannot open it a second time.
    m_container.notifier(pendingNotificationTapProvider).set(std::nullopt);
    QPointer<NotificationsContent> self(this);
    const QJsonObject tap = *parked;
    // Put off until applyReply() has returned, because handleTap() may close the surface this list
    // sits in.
    QTimer::singleShot(0, this, [self, tap] {
        if (self) self->handleTap(tap);
    });
}

// First marks the row read, then decides: a notification of another gym switches gym and is
// parked, the rest go through notificationTapFor() to one action. Branches that open something
// over the remaining page close this surface first and use only locals afterwards.
void NotificationsContent::handleTap(const QJsonObject& notification) {
    core::ProviderContainer& c = m_container;
    const QString id = notifListText(notification, "id");
    if (!id.isEmpty() && !notificationIsRead(notification)) platform::runDetached(markRead(id));

    const std::optional<User> user = c.read(currentUserProvider);
    const QString userId = user ? user->id : QString();
    const QString gymId = notifListText(notification, "gym_id");
    core::Router* router = community_open::routerOf(this);
    if (!gymId.isEmpty() && !userId.isEmpty() && gymId != userId) {
        QJsonObject parked = notification;
        // markRead() was started above, so the parked copy counts as read and is not reported
        // again when it is opened after the switch.
        parked.insert(QStringLiteral("read"), true);
        c.notifier(pendingNotificationTapProvider).set(parked);
        GymInfo gym;
        gym.id = gymId;
        gym.name = notifListText(notification, "gym_name");
        // Both providers are filled before the route changes, so the tap and the target gym are in
        // place when the next page reads them.
        c.notifier(pendingGymSwitchProvider).set(gym);
        closeHostSurface(this);
        if (router) router->go(QStringLiteral("/loading"));
        return;
    }

    const NotificationTap tap = notificationTapFor(notification, user ? std::optional<QString>(user->role) : std::nullopt);
    // What opens after the list has closed opens over the page that remains.
    QWidget* outer = rootNavigator() ? static_cast<QWidget*>(rootNavigator()) : window();
    core::ProviderContainer* container = &c;
    // An empty route does nothing at all: the list stays open.
    const auto go = [this, router](const QString& route) {
        if (route.isEmpty()) return;
        closeHostSurface(this);
        if (router) router->go(route);
    };
    using A = NotificationTap::Action;
    switch (tap.action) {
    case A::none: return;
    case A::openChat: {
        // The stored conversation is used when the local database has it. Without a database or a
        // match, the chat opens with the id alone.
        QJsonObject conversation{{QStringLiteral("id"), tap.id}};
        if (LocalDb* db = c.read(localDbProvider))
            for (const QJsonObject& stored : db->getConversations())
                if (notifListText(stored, "id") == tap.id) {
                    conversation = stored;
                    break;
                }
        closeHostSurface(this);
        platform::runDetached(showChatSheet(outer, *container, conversation));
        return;
    }
    case A::openInbox:
        closeHostSurface(this);
        platform::runDetached(showConversationsSheet(outer, *container));
        return;
    // Leaves the list open for now; openChatWithUser() closes it once it knows which conversation
    // to show.
    case A::chatWithUser: platform::runDetached(openChatWithUser(tap.id, tap.name)); return;
    case A::go:
        if (!tap.pendingPostId.isEmpty()) {
            // The comment id is set before the post id, so whoever reacts to the post id already
            // finds the comment. A comment without a post is ignored.
            if (!tap.pendingCommentId.isEmpty()) c.notifier(pendingOpenCommentId).set(tap.pendingCommentId);
            c.notifier(pendingOpenPostId).set(tap.pendingPostId);
        }
        // A counter and not a flag: a second tap changes the value again, so listeners notice it
        // too.
        if (tap.bumpRequests) c.notifier(pendingOpenTrainerRequests).update([](int n) { return n + 1; });
        go(tap.route);
        return;
    case A::bookAppointment:
        closeHostSurface(this);
        platform::runDetached(showBookAppointmentSheet(outer, *container));
        return;
    case A::friends:
        closeHostSurface(this);
        platform::runDetached(showFriendsSheet(outer, *container));
        return;
    case A::lessonReconfirm: {
        closeHostSurface(this);
        platform::runDetached(showLessonReconfirmSheet(outer, *container, notificationData(notification), tap.lessonId));
        return;
    }
    case A::courseBooking:
        closeHostSurface(this);
        platform::runDetached(showCourseBookingSheet(outer, *container));
        return;
    // The list stays open, because the question appears over it. A message that is not text is
    // passed on as empty and gets the standard question.
    case A::waitlist: {
        const QJsonValue message = notification.value(QLatin1String("message"));
        platform::runDetached(answerWaitlist(tap.id, message.isString() ? message.toString() : QString()));
        return;
    }
    case A::openLink: {
        // Opened only if it parses strictly and isSafePushLink() accepts it. Otherwise the list
        // stays as it is and just the fixed log line is written, without the link.
        const QUrl url(tap.link, QUrl::StrictMode);
        if (!url.isValid() || !FcmService::isSafePushLink(url)) {
            core::logLine(QStringLiteral("[Notifications] Ignored a credentials link that is not one of ours"));
            return;
        }
        openExternally(url);
        return;
    }
    case A::gymInvite: {
        closeHostSurface(this);
        QVariantMap values{{QStringLiteral("inviteId"), tap.id}};
        platform::runDetached(showSurfaceSheet(outer, *container, QStringLiteral("GymInviteSheet"),
                                               notifSurfaceTitle("Invito in palestra"), values));
        return;
    }
    case A::refreshInvites: c.invalidate(incomingGymInvitesProvider); return;
    case A::paymentChoice: {
        closeHostSurface(this);
        QVariantMap values{{QStringLiteral("inviteId"), tap.id}};
        platform::runDetached(showSurfaceSheet(outer, *container, QStringLiteral("PaymentMethodPickerSheet"),
                                               notifSurfaceTitle("Metodo di pagamento"), values));
        return;
    }
    case A::staffPasswordReset:
        closeHostSurface(this);
        platform::runDetached(runStaffPasswordReset(outer, *container, tap.id, tap.name));
        return;
    }
}

QCoro::Task<void> NotificationsContent::openChatWithUser(QString userId, QString name) {
    // A second tap while the conversations are being fetched is ignored; otherwise two chats could
    // open.
    if (m_openingChat) co_return;
    QPointer<NotificationsContent> self(this);
    m_openingChat = true;
    core::ProviderContainer* c = &m_container;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    std::optional<QJsonObject> found;
    try {
        const QJsonArray conversations = co_await service->getConversations();
        for (const QJsonValue& v : conversations)
            if (notifListText(v.toObject(), "other_user_id") == userId) {
                found = v.toObject();
                break;
            }
    } catch (...) {
    }
    if (!self) co_return;
    self->m_openingChat = false;
    // A failed fetch ends up here just like a search without a match: the chat opens with an empty
    // id and the other person's id and name, or "Cliente" if the name is empty.
    QJsonObject conversation = found.value_or(QJsonObject{
        {QStringLiteral("id"), QString()},
        {QStringLiteral("other_user_id"), userId},
        {QStringLiteral("other_user_name"), name.isEmpty() ? AppLang::t(QStringLiteral("Cliente")) : name}});
    // Found before the surface closes, because the list's own window may go with it.
    QWidget* outer = rootNavigator() ? static_cast<QWidget*>(rootNavigator()) : self->window();
    closeHostSurface(self);
    platform::runDetached(showChatSheet(outer, *c, conversation));
}

QCoro::Task<void> NotificationsContent::answerWaitlist(QString entryId, QString message) {
    QPointer<NotificationsContent> self(this);
    core::ProviderContainer* c = &m_container;
    auto* text = new QLabel(message.isEmpty()
                                ? AppLang::t(QStringLiteral("Un posto si è liberato per il corso. Vuoi prenderlo?"))
                                : message);
    // The message comes from the server, so any markup in it is shown as written.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("waitlistText"));
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* no = new AppActionButton(AppLang::t(QStringLiteral("Rifiuta")), [route] { route.pop(false); });
        no->setObjectName(QStringLiteral("waitlistDecline"));
        auto* yes = new AppActionButton(AppLang::t(QStringLiteral("Prendi il posto")), [route] { route.pop(true); },
                                        AppActionVariant::primary);
        yes->setObjectName(QStringLiteral("waitlistAccept"));
        return QList<QWidget*>{no, yes};
    };
    const QString title = AppLang::t(QStringLiteral("Posto disponibile"));
    const std::optional<bool> answer = co_await showAppDialog<bool>(this, title, text, std::move(options));
    // Closing the dialog without a button gives no answer, which is not the same as declining:
    // nothing is sent and the offer is left alone.
    if (!self || !answer) co_return;
    std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
    bool ok = true;
    try {
        if (*answer)
            co_await service->acceptWaitlistSpot(entryId);
        else
            co_await service->declineWaitlistSpot(entryId);
    } catch (...) {
        ok = false;
    }
    // The counter belongs to the container and is refreshed even if the list has gone; the toasts
    // need the list. A successful refusal shows none.
    if (ok) c->invalidate(unreadNotificationsProvider);
    if (!self) co_return;
    if (!ok)
        showAppToast(self, AppLang::t(QStringLiteral("Errore, riprova")), notifErrorToast());
    else if (*answer)
        showAppToast(self, AppLang::t(QStringLiteral("Posto confermato!")));
}

// --- the staff password reset ---------------------------------------------------------------

QCoro::Task<void> runStaffPasswordReset(QWidget* context, core::ProviderContainer& container, QString staffId,
                                        QString username) {
    // The context can be destroyed during each wait, so the guard is tested again before it is
    // used for a toast or a dialog.
    QPointer<QWidget> guard(context);
    if (!context) co_return;
    ConfirmDialogOptions ask;
    const QString title = QStringLiteral("Reimposta password staff");
    const QString question = QStringLiteral("Generare una nuova password temporanea per ") + username + QStringLiteral("?");
    const std::optional<bool> yes = co_await showConfirmDialog(context, title, question, ask);
    // Only an explicit yes goes on; no and a dismissed dialog both end here, before anything is
    // sent.
    if (!guard || yes != std::optional<bool>(true)) co_return;
    std::shared_ptr<StaffService> staff = container.read(staffServiceProvider);
    QString password;
    try {
        const QJsonObject reply = co_await staff->resetMemberPassword(staffId);
        password = json::textOf(reply.value(QLatin1String("temporary_password")));
    } catch (const std::exception& e) {
        if (guard) showAppToast(guard, QStringLiteral("Errore: ") + QString::fromUtf8(e.what()), notifErrorToast());
        co_return;
    } catch (...) {
        if (guard) showAppToast(guard, QStringLiteral("Errore: "), notifErrorToast());
        co_return;
    }
    if (!guard) co_return;
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("staffResetResult"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    auto* forWho = new QLabel(QStringLiteral("Per ") + username + QStringLiteral(":"));
    forWho->setTextFormat(Qt::PlainText);
    column->addWidget(forWho);
    auto* box = new ChatTapBox();
    box->setFill(ClientColors::fg(0.06), 12);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(px(12), px(8), px(8), px(8));
    auto* secret = new QLabel(password);
    secret->setObjectName(QStringLiteral("staffResetPassword"));
    // Shown character by character: a password containing "<" must not be read as markup.
    secret->setTextFormat(Qt::PlainText);
    secret->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(px(15));
    secret->setFont(mono);
    boxRow->addWidget(secret, 1);
    QPointer<QWidget> contentGuard(content);
    // The button keeps its own copy of the password, so copying does not depend on the label. The
    // guard covers only the toast, which needs the dialog's content to be there.
    auto* copy = PanelButton::glyph(AppIcons::copy, ClientColors::textPrimary(), 20, std::nullopt, ClientColors::fg(0.06), [password, contentGuard] {
        copySecretToClipboard(password);
        if (contentGuard) showAppToast(contentGuard, QStringLiteral("Copiato!"));
    });
    copy->setObjectName(QStringLiteral("staffResetCopy"));
    copy->setToolTip(QStringLiteral("Copia"));
    boxRow->addWidget(copy);
    column->addWidget(box);
    auto* hint = new QLabel(QStringLiteral(
        "Lo staff dovrà cambiarla al primo accesso. Condividila tramite WhatsApp o altro canale sicuro."));
    hint->setWordWrap(true);
    hint->setFont(chat_look::font(12));
    column->addWidget(hint);
    AppDialogOptions<bool> options;
    options.leading = new AppGlyphIcon(AppIcons::tickCircle, 22, QColor::fromRgba(0xFF4ADE80));
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* ok = new AppActionButton(QStringLiteral("OK"), [route] { route.pop(true); }, AppActionVariant::primary);
        ok->setObjectName(QStringLiteral("staffResetOk"));
        return QList<QWidget*>{ok};
    };
    const QString done = QStringLiteral("Password reimpostata");
    // The dialog's answer is not used; the wait keeps this coroutine going until the password has
    // been dismissed.
    co_await showAppDialog<bool>(guard, done, content, std::move(options));
}
