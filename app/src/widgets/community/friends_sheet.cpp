/*
 * Shows friends and friend requests in two tabs and sends the answers, cancellations and removals.
 * The loaders fill m_friends, m_received, m_sent and m_badge, and rebuild() turns these into fresh
 * widgets, so a handler changes the members first and rebuilds afterwards. Friends and the pending
 * count are fetched at opening, the request lists when their tab is chosen with none held.
 * Requests run in coroutines that may outlast the sheet, which is why a QPointer named self is
 * tested after a wait. Functions that leave the sheet gather what they need before dismiss().
 */
#include "widgets/community/friends_sheet.h"
#include "widgets/community/panel_button.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/overlay_intents.h"
#include "services/client_service.h"
#include "utils/image_urls.h"
#include "widgets/after_paint.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/community/community_openers.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/side_panel.h"
#include "widgets/skeleton.h"
#include "widgets/shell/surface_openers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>

namespace {

// Null and missing both become an empty text, so callers need a single isEmpty() test to choose a
// fallback.
QString friendsText(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

// Takes the first key with a text, not the first key present: {"id": null, "user_id": "7"} read
// with "id", "user_id" gives "7". Without any match the result is empty.
QString friendsFirstOf(const QJsonObject& m, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        const QString v = friendsText(m, k);
        if (!v.isEmpty()) return v;
    }
    return {};
}

ToastOptions friendsErrorToast() {
    ToastOptions options;
    options.isError = true;
    return options;
}

// Awaits one friendship request: false when it failed (with the "Errore"
// toast) or the sheet has gone meanwhile.
template <typename W, typename T>
QCoro::Task<bool> friendsAttempt(QPointer<W> self, QCoro::Task<T> request) {
    bool ok = true;
    try {
        co_await std::move(request);
    } catch (...) {
        ok = false;
    }
    // Tested before the toast, so a request that fails after the sheet has closed ends without a
    // message.
    if (!self) co_return false;
    if (!ok) showAppToast(self, AppLang::t(QStringLiteral("Errore")), friendsErrorToast());
    co_return ok;
}

QLabel* friendsLabel(const QString& text, double size, int weight, const QColor& color, bool italic = false) {
    auto* label = new QLabel(text);
    // Names and notes are written by other people, so any markup in them is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(chat_look::font(size, weight, italic));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

QWidget* friendsAvatar(const QString& picture, const QString& name, double radius) {
    const QString initial = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
    // The letter scales with the circle: a radius of 22 gives a 17.6 font in a 44 wide avatar.
    auto* letter = friendsLabel(initial, radius * 0.8, 700, Qt::white);
    letter->setAlignment(Qt::AlignCenter);
    const std::optional<QString> url = picture.isEmpty() ? std::nullopt : std::optional<QString>(avatarSm(picture));
    auto* avatar = new NetAvatar(url, radius, NetImageSize::avatarSm, AppColors::primary(), url ? nullptr : letter);
    // With a picture the letter was not handed to the avatar and has no parent, so it would leak
    // if it were not deleted here.
    if (url) delete letter;
    avatar->setFixedSize(px(int(radius * 2)), px(int(radius * 2)));
    return avatar;
}


// A tab of the sheet: the accent when selected, a red count badge.
class FriendsTab final : public KitPressable {
public:
    FriendsTab(const QString& label, bool selected, int badge, std::function<void()> onPressed)
        : m_label(label), m_selected(selected), m_badge(badge) {
        // Label, selection and badge are painted by hand, without child widgets. The properties
        // repeat them so that they can be read from outside; setBadge() has to keep its property
        // in step.
        setOnPressed(std::move(onPressed));
        setProperty("label", label);
        setProperty("selected", selected);
        setProperty("badge", badge);
        setFixedHeight(px(36));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setBadge(int badge) {
        // An unchanged count returns early and costs no repaint. A changed one repaints this tab
        // alone, which is what lets showBadge() avoid a full rebuild.
        if (badge == m_badge) return;
        m_badge = badge;
        setProperty("badge", badge);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The outline is one pixel wide and centred on its path. Moving the path in by half a
        // pixel keeps the whole line inside the widget and on whole pixels.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath box;
        box.addRoundedRect(r, pxF(12), pxF(12));
        if (m_selected) {
            p.fillPath(box, colors::withAlpha(AppColors::primary(), 0.15));
            p.setPen(QPen(colors::withAlpha(AppColors::primary(), 0.3), 1));
        } else {
            p.fillPath(box, ClientColors::fg(isHovered() ? 0.07 : 0.04));
            p.setPen(QPen(ClientColors::fg(0.08), 1));
        }
        p.drawPath(box);
        const QFont font = chat_look::font(13, 600);
        p.setFont(font);
        p.setPen(m_selected ? AppColors::primary() : ClientColors::textSecondary());
        const int textWidth = QFontMetrics(font).horizontalAdvance(m_label);
        const int badgeWidth = m_badge > 0 ? px(22) : 0;
        // Label and badge are centred as one group. At a scale of 1, a tab 160 wide with a 60 wide
        // label and a badge starts its text at (160 - 60 - 22) / 2 = 39; without a badge it starts
        // at 50.
        const int left = (width() - textWidth - badgeWidth) / 2;
        p.drawText(QRect(left, 0, textWidth, height()), Qt::AlignCenter, m_label);
        if (m_badge > 0) {
            const QRectF b(left + textWidth + px(6), (height() - px(18)) / 2.0, px(18), px(18));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(0xFFEF4444));
            p.drawEllipse(b);
            p.setFont(chat_look::font(10, 700));
            p.setPen(Qt::white);
            p.drawText(b, Qt::AlignCenter, QString::number(m_badge));
        }
    }

private:
    QString m_label;
    bool m_selected;
    int m_badge;
};

}  // namespace

namespace friends_rows {

QString friendName(const QJsonObject& f) {
    const QString name = friendsText(f, "username");
    return name.isEmpty() ? AppLang::t(QStringLiteral("Utente")) : name;
}

// The record may carry the person's id under either key, and "id" wins. The result is empty when
// both are missing, which openCommunityProfile() takes as nothing to open.
QString friendId(const QJsonObject& f) { return friendsFirstOf(f, {"id", "user_id"}); }

// One lookup serves both lists, received and sent, whose records may name the other person under
// different keys.
QString requestName(const QJsonObject& r) {
    const QString name = friendsFirstOf(r, {"from_username", "to_username", "username"});
    return name.isEmpty() ? AppLang::t(QStringLiteral("Utente")) : name;
}

qint64 requestId(const QJsonObject& r) {
    for (const char* key : {"id", "request_id"}) {
        const QJsonValue v = r.value(QLatin1String(key));
        // Accepts whole numbers only: 12 comes back unchanged from the clamp and is taken, 12.5
        // does not and the next key is tried. A text such as "12" is skipped too, and 0 stands for
        // no usable id.
        if (v.isDouble() && v.toDouble() == double(json::clampToInt64(v.toDouble()))) return json::clampToInt64(v.toDouble());
    }
    return 0;
}

// Roles with a community page of their own are listed; any other role, and the empty one passed
// when nobody is signed in, gets the plain "/community".
QString communityRouteFor(const QString& role) {
    if (role == QLatin1String("trainer")) return QStringLiteral("/trainer/community");
    if (role == QLatin1String("owner")) return QStringLiteral("/owner/community");
    if (role == QLatin1String("staff")) return QStringLiteral("/staff/community");
    if (role == QLatin1String("nutritionist")) return QStringLiteral("/nutritionist/community");
    return QStringLiteral("/community");
}

}  // namespace friends_rows

FriendsContent::FriendsContent(core::ProviderContainer& container, bool docked, QWidget* parent)
    : QWidget(parent), m_container(container), m_docked(docked) {
    setObjectName(QStringLiteral("friendsContent"));
    setProperty("surfaceName", QStringLiteral("FriendsPanelBody"));
    setProperty("docked", docked);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, docked ? ClientColors::background() : ClientColors::surface());
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, docked ? px(8) : px(10), 0, 0);
    column->setSpacing(0);
    if (!docked) column->addWidget(chat_sheet::sheetHandle(), 0, Qt::AlignHCenter);
    auto* tabs = new QWidget();
    m_tabs = new QHBoxLayout(tabs);
    m_tabs->setContentsMargins(px(16), 0, px(16), px(10));
    m_tabs->setSpacing(px(8));
    column->addWidget(tabs);
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("friendsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport would otherwise paint its own background over the colour chosen above for the
    // docked or the sheet form.
    scroll->viewport()->setAutoFillBackground(false);
    m_listBox = new QWidget();
    m_listBox->setAutoFillBackground(false);
    m_list = new QVBoxLayout(m_listBox);
    m_list->setContentsMargins(px(16), 0, px(16), px(16));
    m_list->setSpacing(px(8));
    scroll->setWidget(m_listBox);
    column->addWidget(scroll, 1);
    // Needs m_tabs and m_list, which it empties and fills, so it comes after the layouts. It also
    // precedes the loads, so the sheet has its tabs before any answer arrives.
    rebuild();
    platform::runDetached(loadFriends());
    // Fetches the incoming requests only to count them for the badge; the lists themselves wait
    // for selectTab().
    platform::runDetached(loadPendingCount());
}

void FriendsContent::selectTab(int tab) {
    m_tab = tab;
    rebuild();
    // Lists already held are shown again without a request. When both are empty the tab asks each
    // time it is chosen, so a new request can appear without reopening the sheet.
    if (tab == 1 && m_received.isEmpty() && m_sent.isEmpty()) platform::runDetached(loadRequests());
}

QCoro::Task<void> FriendsContent::loadPendingCount() {
    QPointer<FriendsContent> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // A failure here is silent and leaves the badge as it was: the count is an extra that was not
    // asked for by a tap.
    try {
        const QJsonArray incoming = co_await service->getIncomingFriendRequests();
        if (!self) co_return;
        self->m_badge = int(incoming.size());
        self->showBadge();
    } catch (...) {
    }
}

void FriendsContent::showBadge() {
    // Only the count on the requests' tab changes: the list and its rows stay
    // (made again, they were as many new widgets for a screen reader to learn,
    // in the turn the sheet opened).
    if (m_tabButtons.size() < 2) {
        // Without both tab buttons there is nothing to set the count on, and the full rebuild
        // reads m_badge itself.
        rebuild();
        return;
    }
    // The cast holds because rebuild() fills m_tabButtons with FriendsTab objects, in tab order,
    // so index 1 is the requests' tab.
    static_cast<FriendsTab*>(m_tabButtons.at(1))->setBadge(m_badge);
    Q_EMIT shownChanged();
}

QCoro::Task<void> FriendsContent::loadFriends() {
    QPointer<FriendsContent> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QJsonArray reply;
    bool ok = true;
    try {
        reply = co_await service->getFriends();
    } catch (...) {
        ok = false;
    }
    if (!self) co_return;
    // The old list is cleared only once the answer is in, so a failed reload keeps the friends
    // already shown. Entries that are not objects are skipped.
    if (ok) {
        self->m_friends.clear();
        for (const QJsonValue& v : std::as_const(reply))
            if (v.isObject()) self->m_friends.append(v.toObject());
    }
    // Runs after a failure too, since this is what ends the loading state; otherwise the shimmer
    // would stay.
    self->rebuildAfterPaint();
}

void FriendsContent::rebuildAfterPaint() {
    // The answer may come in the pass of the event loop that paints the
    // sheet as it opens: its rows are made in the turn after a paint (the
    // sheet's first paint and its rows in one turn went over a frame, with a
    // screen reader learning each new row). Until then it still loads.
    if (m_rebuildWaits) return;
    // While one rebuild waits, further calls return early. Nothing is lost by that: the callback
    // reads m_friends when it runs, so it shows the newest answer.
    m_rebuildWaits = true;
    ui::afterNextPaintOf(this, this, [this] {
        m_rebuildWaits = false;
        m_friendsLoading = false;
        rebuild();
    });
    // Asks for a paint, because the callback waits for one and an idle sheet might not repaint by
    // itself.
    update();
}

QCoro::Task<void> FriendsContent::loadRequests() {
    QPointer<FriendsContent> self(this);
    // The shimmer replaces the lists while they load, also when earlier ones are held, as after a
    // cancellation.
    m_requestsLoading = true;
    rebuild();
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QJsonArray incoming, outgoing;
    bool ok = true;
    try {
        // Both tasks are made before either is awaited. QCoro tasks start when called, so the two
        // requests run side by side and the wait is that of the slower one.
        QCoro::Task<QJsonArray> in = service->getIncomingFriendRequests();
        QCoro::Task<QJsonArray> out = service->getOutgoingFriendRequests();
        incoming = co_await std::move(in);
        outgoing = co_await std::move(out);
    } catch (...) {
        ok = false;
    }
    if (!self) co_return;
    // Both lists change together or not at all: if either request fails, the earlier lists and the
    // badge stay.
    if (ok) {
        self->m_received.clear();
        self->m_sent.clear();
        for (const QJsonValue& v : std::as_const(incoming))
            if (v.isObject()) self->m_received.append(v.toObject());
        for (const QJsonValue& v : std::as_const(outgoing))
            if (v.isObject()) self->m_sent.append(v.toObject());
        // Only received requests count, as they are the ones waiting for an answer here. Three
        // received and two sent give a badge of 3.
        self->m_badge = int(self->m_received.size());
    }
    self->m_requestsLoading = false;
    self->rebuild();
}

QCoro::Task<void> FriendsContent::respond(qint64 requestId, bool accept) {
    QPointer<FriendsContent> self(this);
    core::ProviderContainer* c = &m_container;
    std::optional<QJsonObject> remembered;
    // Keeps a copy before the card is taken out, so that a failed answer can bring it back.
    for (const QJsonObject& r : std::as_const(m_received)) {
        const QJsonValue id = r.value(QLatin1String("id"));
        if (id.isDouble() && json::clampToInt64(id.toDouble()) == requestId) {
            remembered = r;
            break;
        }
    }
    m_received.erase(std::remove_if(m_received.begin(), m_received.end(),
                                    [requestId](const QJsonObject& r) {
                                        const QJsonValue id = r.value(QLatin1String("id"));
                                        return id.isDouble() && json::clampToInt64(id.toDouble()) == requestId;
                                    }),
                     m_received.end());
    // The card and its count go before the request is sent, so the tap shows at once and the same
    // card cannot be answered twice.
    m_badge = int(m_received.size());
    rebuild();
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const bool ok = co_await friendsAttempt(self, service->respondToFriendRequest(requestId, accept));
    // Must come before the test of ok, because friendsAttempt() also answers false when the sheet
    // has gone, and then there is no list to restore.
    if (!self) co_return;
    if (!ok) {
        // The request returns at the end of the list: from A, B, C a failed answer to B leaves A,
        // C, B. The badge is counted again from the list.
        if (remembered) self->m_received.append(*remembered);
        self->m_badge = int(self->m_received.size());
        self->rebuild();
        co_return;
    }
    showAppToast(self, accept ? AppLang::t(QStringLiteral("Richiesta accettata!")) : AppLang::t(QStringLiteral("Richiesta rifiutata")));
    // Only an accepted request changes the friends. The provider is invalidated for its other
    // readers, while this sheet keeps a list of its own and has to load it again.
    if (accept) {
        c->invalidate(friendsProvider);
        co_await self->loadFriends();
    }
}

QCoro::Task<void> FriendsContent::cancelRequest(qint64 requestId) {
    QPointer<FriendsContent> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // Unlike respond(), this waits for the answer before anything changes, so a failure needs no
    // undoing. A true result means the sheet was still there.
    if (!co_await friendsAttempt(self, service->cancelFriendRequest(requestId))) co_return;
    showAppToast(self, AppLang::t(QStringLiteral("Richiesta annullata")));
    co_await self->loadRequests();
}

// The texts are taken by value because the coroutine stops at the dialog. Meanwhile a rebuild may
// delete the row whose button held them.
QCoro::Task<void> FriendsContent::removeFriend(QString userId, QString name) {
    QPointer<FriendsContent> self(this);
    core::ProviderContainer* c = &m_container;
    ConfirmDialogOptions ask;
    ask.confirmLabel = AppLang::t(QStringLiteral("Rimuovi"));
    ask.danger = true;
    const QString title = AppLang::t(QStringLiteral("Rimuovi amico"));
    const QString question = AppLang::tArgs(QStringLiteral("Vuoi rimuovere {n} dalla lista amici?"), {{QStringLiteral("n"), name}});
    const std::optional<bool> yes = co_await showConfirmDialog(this, title, question, ask);
    // Only an explicit yes goes on. A dialog closed without an answer gives an empty optional,
    // which differs from true just as a no does.
    if (!self || yes != std::optional<bool>(true)) co_return;
    std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
    if (!co_await friendsAttempt(self, service->removeFriend(userId))) co_return;
    showAppToast(self, AppLang::t(QStringLiteral("Amico rimosso")));
    c->invalidate(friendsProvider);
    co_await self->loadFriends();
}

void FriendsContent::dismiss() {
    // The content lives either in a side panel or in an overlay route. The panel is looked for
    // first, because inside one there is no route of the sheet's own to pop.
    if (SidePanelHostScope* scope = SidePanelHostScope::maybeOf(this)) {
        scope->close();
        return;
    }
    OverlayRoute::pop(this);
}

void FriendsContent::chatWith(const QJsonObject& f) {
    // The chat sheet needs a widget that outlasts this one, so the root navigator is preferred. It
    // is looked up before dismiss(), together with the container and the conversation, since the
    // row holding f goes away with the sheet.
    QWidget* outer = rootNavigator() ? static_cast<QWidget*>(rootNavigator()) : window();
    core::ProviderContainer* c = &m_container;
    QJsonObject conversation{{QStringLiteral("id"), QString()},
                             {QStringLiteral("other_user_id"), friends_rows::friendId(f)},
                             {QStringLiteral("other_user_name"), friends_rows::friendName(f)},
                             {QStringLiteral("other_user_profile_picture"), f.value(QLatin1String("profile_picture"))}};
    dismiss();
    platform::runDetached(showChatSheet(outer, *c, conversation));
}

void FriendsContent::openCommunityProfile(const QString& friendId) {
    if (friendId.isEmpty()) return;
    // The router is found through this widget, so it is fetched while the sheet is still in place.
    core::Router* router = community_open::routerOf(this);
    const std::optional<User> user = m_container.read(currentUserProvider);
    // The profile to open is left in the provider before the route changes, so the community page
    // can find it there when it appears.
    m_container.notifier(pendingCommunityProfileProvider).set(std::make_pair(QStringLiteral("user"), friendId));
    const QString route = friends_rows::communityRouteFor(user ? user->role : QString());
    dismiss();
    if (router) router->go(route);
}

QWidget* FriendsContent::friendRow(const QJsonObject& f) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("friendRow"));
    const QString name = friends_rows::friendName(f);
    const QString id = friends_rows::friendId(f);
    row->setProperty("name", name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(4), 0, px(4));
    line->setSpacing(px(12));
    QPointer<FriendsContent> self(this);
    // The handlers of the row hold copies of the id, the name or the record, not references into
    // m_friends, which loadFriends() clears while rows may still stand.
    auto* who = new ChatTapBox([self, id] {
        if (self) self->openCommunityProfile(id);
    });
    who->setObjectName(QStringLiteral("friendOpen"));
    who->setCursor(Qt::PointingHandCursor);
    auto* whoLine = new QHBoxLayout(who);
    whoLine->setContentsMargins(0, 0, 0, 0);
    whoLine->setSpacing(px(12));
    whoLine->addWidget(friendsAvatar(friendsText(f, "profile_picture"), name, 22));
    auto* nameLabel = friendsLabel(name, 14.5, 600, ClientColors::textPrimary());
    nameLabel->setObjectName(QStringLiteral("friendName"));
    whoLine->addWidget(nameLabel, 1);
    // Picture and name form one tap area that takes the free width. The two buttons sit beside it,
    // not inside, so pressing them does not open the profile as well.
    line->addWidget(who, 1);
    auto* chat = PanelButton::glyph(AppIcons::message, AppColors::primary(), 18, colors::withAlpha(AppColors::primary(), 0.12),
                                   colors::withAlpha(AppColors::primary(), 0.12).lighter(115), [self, f] {
                                             if (self) self->chatWith(f);
                                         });
    chat->setObjectName(QStringLiteral("friendChat"));
    chat->setToolTip(AppLang::t(QStringLiteral("Messaggio")));
    line->addWidget(chat);
    const QColor red = QColor::fromRgba(0xFFEF4444);
    auto* remove = PanelButton::glyph(AppIcons::close, red, 18, colors::withAlpha(red, 0.12), colors::withAlpha(red, 0.12).lighter(115),
                                     [self, id, name] {
        if (self) platform::runDetached(self->removeFriend(id, name));
    });
    remove->setObjectName(QStringLiteral("friendRemove"));
    remove->setToolTip(AppLang::t(QStringLiteral("Rimuovi")));
    line->addWidget(remove);
    return row;
}

QWidget* FriendsContent::requestCard(const QJsonObject& r, bool receivedOne) {
    // Made without a handler: the box serves as a filled, rounded background, and only the buttons
    // inside it act.
    auto* card = new ChatTapBox();
    card->setObjectName(receivedOne ? QStringLiteral("receivedRequest") : QStringLiteral("sentRequest"));
    const QString name = friends_rows::requestName(r);
    const qint64 id = friends_rows::requestId(r);
    card->setProperty("name", name);
    card->setProperty("requestId", id);
    card->setFill(receivedOne ? QColor(249, 115, 22, 26) : ClientColors::fg(0.04), 14);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(px(12), px(12), px(12), px(12));
    column->setSpacing(px(10));
    auto* top = new QHBoxLayout();
    top->setSpacing(px(12));
    top->addWidget(friendsAvatar(friendsFirstOf(r, {"from_profile_picture", "to_profile_picture", "profile_picture"}), name, 20));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(friendsLabel(name, 14.5, 600, ClientColors::textPrimary()));
    // The message is optional; without one the name stands alone, with no empty pair of quotes
    // below it.
    const QString note = friendsText(r, "message");
    if (!note.isEmpty()) {
        auto* noteLabel = friendsLabel(QStringLiteral("\"") + note + QStringLiteral("\""), 12, 400, ClientColors::textSecondary(), true);
        noteLabel->setObjectName(QStringLiteral("requestNote"));
        noteLabel->setWordWrap(true);
        texts->addWidget(noteLabel);
    }
    top->addLayout(texts, 1);
    column->addLayout(top);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(px(8));
    QPointer<FriendsContent> self(this);
    // A received request can be accepted or declined, a sent one only withdrawn. The id is copied
    // into the handlers, as the card may be replaced before a tap is handled.
    if (receivedOne) {
        auto* accept = new AppActionButton(AppLang::t(QStringLiteral("Accetta")), [self, id] {
            if (self) platform::runDetached(self->respond(id, true));
        }, AppActionVariant::primary);
        accept->setObjectName(QStringLiteral("requestAccept"));
        auto* decline = new AppActionButton(AppLang::t(QStringLiteral("Rifiuta")), [self, id] {
            if (self) platform::runDetached(self->respond(id, false));
        }, AppActionVariant::danger);
        decline->setObjectName(QStringLiteral("requestDecline"));
        buttons->addWidget(accept, 1);
        buttons->addWidget(decline, 1);
    } else {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [self, id] {
            if (self) platform::runDetached(self->cancelRequest(id));
        });
        cancel->setObjectName(QStringLiteral("requestCancel"));
        buttons->addWidget(cancel, 1);
    }
    column->addLayout(buttons);
    return card;
}

void FriendsContent::rebuild() {
    while (QLayoutItem* item = m_tabs->takeAt(0)) {
        // Often called from a press on one of these very widgets, a tab or an accept button, so
        // they are deleted later, once that handler has returned. The layout item belongs to the
        // caller after takeAt() and is deleted at once.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // Emptied together with the layout, so that showBadge() cannot reach a tab that is waiting to
    // be deleted.
    m_tabButtons.clear();
    QPointer<FriendsContent> self(this);
    for (int i = 0; i < 2; ++i) {
        auto* tab = new FriendsTab(i == 0 ? AppLang::t(QStringLiteral("Amici")) : AppLang::t(QStringLiteral("Richieste")),
                                   m_tab == i, i == 1 ? m_badge : 0, [self, i] {
                                       if (self) self->selectTab(i);
                                   });
        tab->setObjectName(i == 0 ? QStringLiteral("friendsTabFriends") : QStringLiteral("friendsTabRequests"));
        m_tabs->addWidget(tab, 1);
        m_tabButtons.append(tab);
    }
    while (QLayoutItem* item = m_list->takeAt(0)) {
        // The closing stretch has no widget, hence the test for null.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const auto section = [this](const char* text) {
        QLabel* label = friendsLabel(QString::fromLatin1(text), 11, 600, ClientColors::textTertiary());
        QFont font = label->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        label->setFont(font);
        m_list->addWidget(label);
    };
    if (m_tab == 0) {
        // Loading is tested before emptiness, otherwise the sheet would claim there are no friends
        // while the first answer is still on its way.
        if (m_friendsLoading) {
            m_list->addWidget(friendsShimmer());
        } else if (m_friends.isEmpty()) {
            m_list->addWidget(chat_sheet::emptyState(AppLang::t(QStringLiteral("Nessun amico ancora")), QStringLiteral("people")));
        } else {
            for (const QJsonObject& f : std::as_const(m_friends)) m_list->addWidget(friendRow(f));
        }
    } else if (m_requestsLoading) {
        m_list->addWidget(listShimmer(4));
    } else if (m_received.isEmpty() && m_sent.isEmpty()) {
        m_list->addWidget(chat_sheet::emptyState(AppLang::t(QStringLiteral("Nessuna richiesta")), QStringLiteral("people")));
    } else {
        // Each heading appears only with entries below it. With two received requests and none
        // sent, only "RICEVUTE" is shown.
        if (!m_received.isEmpty()) {
            section("RICEVUTE");
            for (const QJsonObject& r : std::as_const(m_received)) m_list->addWidget(requestCard(r, true));
        }
        if (!m_sent.isEmpty()) {
            section("INVIATE");
            for (const QJsonObject& r : std::as_const(m_sent)) m_list->addWidget(requestCard(r, false));
        }
    }
    // Takes up the height left over, so a short list stays at the top instead of spreading its
    // rows. The next rebuild removes it with the rest.
    m_list->addStretch(1);
    Q_EMIT shownChanged();
}
