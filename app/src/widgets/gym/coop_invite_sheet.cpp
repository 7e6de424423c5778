/*
 * Draws the sheet where a client picks a friend for a shared workout, and follows the invitation
 * through to its answer. What is on screen comes from m_loading, m_waiting and m_friends: the
 * methods set those fields first and then call rebuild(), which swaps the body inside m_slot. The
 * constructor starts _loadFriends(), a card's button leads to _inviteFriend(), and the answer
 * arrives as a signal of the shared WebSocketService. An acceptance writes the partner into
 * coopProvider, closes the sheet and sends the caller's router to the workout page. Awaits and
 * button callbacks go through a QPointer, since the sheet can close in the meantime.
 */
#include "widgets/gym/coop_invite_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "providers/coop_provider.h"
#include "providers/websocket_providers.h"
#include "services/client_service.h"
#include "services/websocket_service.h"
#include "utils/image_urls.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/app_sheets.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/shell/page_openers.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"

#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A key's value as text; empty when missing or null.
QString coopText(const QJsonObject& o, const char* key) { return json::textOf(o.value(QLatin1String(key))); }

// Plain text matters here because friend names pass through this label: QLabel guesses the format
// by default, so a name such as "<b>Gym</b>" would be rendered as markup instead of being shown as
// typed.
QLabel* coopLabel(const QString& text, double size, int weight, const QColor& color, const char* name = nullptr) {
    QLabel* label = ui::text(text, ui::TextStyle::of(size, weight, color));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (name) label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The radius is in unscaled units and the box is twice that, so 20 gives a square of px(40). The
// profile glyph is created only when there is no url to load, which is the case for an empty
// picture.
QWidget* coopAvatar(const QString& picture, double radius, NetImageSize size) {
    const std::optional<QString> url =
        picture.isEmpty() ? std::nullopt : (size == NetImageSize::avatarMd ? avatarMd(picture) : avatarSm(picture));
    auto* fallback = url ? nullptr : new AppGlyphIcon(AppIcons::profile, radius, ClientColors::textSecondary());
    auto* avatar = new NetAvatar(url, radius, size, ClientColors::fg(0.08), fallback);
    avatar->setFixedSize(px(int(radius * 2)), px(int(radius * 2)));
    return avatar;
}

// The tinted note under the title.
class CoopNote final : public QWidget {
public:
    explicit CoopNote(const QString& text) {
        auto* row = new QHBoxLayout(this);
        ui::padding(row, 12, 10);
        row->setSpacing(px(8));
        row->addWidget(new AppGlyphIcon(AppIcons::users, 18, AppColors::primary()), 0, Qt::AlignTop);
        row->addWidget(coopLabel(text, 13, 600, AppColors::primary(), "coopNote"), 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), pxF(12), pxF(12));
        p.fillPath(box, colors::withAlpha(AppColors::primary(), 0.10));
    }
};

}  // namespace

// m_slot has to exist before the calls at the end, as rebuild() puts its body there and
// _loadFriends() rebuilds again once it has its rows. The first rebuild() shows the spinner,
// because m_loading starts out true.
CoopModalContent::CoopModalContent(core::ProviderContainer& container, QWidget* caller, QWidget* parent)
    : QWidget(parent), m_container(container), m_caller(caller) {
    setObjectName(QStringLiteral("coopModal"));
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 24, 12, 24, 24);
    column->setSpacing(px(8));
    column->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
    column->addSpacing(px(8));
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(px(10));
    titleRow->addWidget(new IconsaxIcon(QStringLiteral("contact"), 24, AppColors::primary()));
    titleRow->addWidget(coopLabel(QStringLiteral("CO-OP Workout"), 19, 800, ClientColors::textPrimary(), "coopTitle"), 1);
    column->addLayout(titleRow);
    column->addWidget(coopLabel(AppLang::t(QStringLiteral("Scegli un amico con cui allenarti")), 13.5, 400,
                                ClientColors::textSecondary()));
    column->addSpacing(px(4));
    column->addWidget(new CoopNote(AppLang::t(QStringLiteral("Vi allenate in 2, segna 1 e viene salvato per entrambi!"))));
    column->addSpacing(px(8));
    m_slot = new QVBoxLayout();
    m_slot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_slot, 1);
    rebuild();
    // Runs detached, so nobody awaits it; the coroutine itself checks whether the sheet is still
    // there when the answer comes.
    platform::runDetached(_loadFriends());
    _listenWebSocket();
}

CoopModalContent::~CoopModalContent() {
    // The service is shared and can outlive the sheet. Cutting the connections first means that no
    // frame reaches a handler while the members are being destroyed.
    if (m_socket) disconnect(m_socket.get(), nullptr, this, nullptr);
}

QString CoopModalContent::friendName(const QJsonObject& entry) {
    const QString name = coopText(entry, "name");
    return name.isEmpty() ? coopText(entry, "username") : name;
}

// Percent-encoding keeps a name from breaking the query: partner_id "p7" with partner_name "A&B C"
// gives "/workouts?partner_id=p7&partner_name=A%26B%20C". A missing name still leaves its key in
// place, with nothing after the equals sign.
QString CoopModalContent::coopRouteFor(const QJsonObject& accepted) {
    const auto enc = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    // The id goes as it came: the backend's ids need no encoding.
    QString location = QStringLiteral("/workouts?partner_id=") + coopText(accepted, "partner_id") +
                       QStringLiteral("&partner_name=") + enc(coopText(accepted, "partner_name"));
    const QJsonValue picture = accepted.value(QLatin1String("partner_picture"));
    // A missing or null picture drops the whole parameter, the same rule by which onAccepted()
    // passes no picture to coopProvider.
    if (!picture.isUndefined() && !picture.isNull())
        location += QStringLiteral("&partner_picture=") + enc(json::textOf(picture));
    return location;
}

QCoro::Task<void> CoopModalContent::_loadFriends() {
    // Taken before the first suspension. After the await, "this" may already be gone, and only
    // this pointer can tell.
    QPointer<CoopModalContent> self(this);
    QList<QJsonObject> rows;
    try {
        // The shared pointer lives in the coroutine frame, so the service stays alive for as long
        // as the request runs.
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        const QJsonArray list = co_await service->getFriends();
        // Entries that are not objects are skipped, so friendCard() and waitingView() can read
        // keys without checking the type.
        for (const QJsonValue& v : list)
            if (v.isObject()) rows.append(v.toObject());
    } catch (...) {
        core::logLine(QStringLiteral("[Coop] friends not loaded"));
    }
    // No member may be touched before this check. Past it, a failed request is treated like a
    // finished one: rows is empty, m_loading goes to false and the spinner gives way to the empty
    // view.
    if (!self) co_return;
    self->m_friends = rows;
    self->m_loading = false;
    self->rebuild();
}

// The sheet also works without a connection. If the provider throws or gives null, m_socket stays
// null, the friends are still listed and _inviteFriend() turns each attempt away with a message.
void CoopModalContent::_listenWebSocket() {
    try {
        m_socket = m_container.read(websocketServiceProvider);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Coop] no live connection: ") + QString::fromUtf8(e.what()));
    }
    if (!m_socket) return;
    connect(m_socket.get(), &WebSocketService::coopAccepted, this, &CoopModalContent::onAccepted);
    connect(m_socket.get(), &WebSocketService::coopDeclined, this, &CoopModalContent::onDeclined);
    connect(m_socket.get(), &WebSocketService::coopInviteFailed, this, &CoopModalContent::onFailed);
}

// The order counts. Everything needed after the sheet has closed is worked out or copied into
// locals first, because closing may destroy this object; coopProvider is already active by the
// time the route opens.
void CoopModalContent::onAccepted(const QJsonObject& frame) {
    const QString id = coopText(frame, "partner_id");
    const QString name = coopText(frame, "partner_name");
    const QJsonValue pictureValue = frame.value(QLatin1String("partner_picture"));
    // The optional keeps "no picture" apart from an empty text: missing and null both become
    // nullopt.
    const std::optional<QString> picture =
        pictureValue.isUndefined() || pictureValue.isNull() ? std::nullopt : std::optional<QString>(json::textOf(pictureValue));
    m_container.notifier(coopProvider).setActive(id, name, picture);
    const QString location = coopRouteFor(frame);
    // A copy of the member, as m_caller must not be read once the sheet is popped. It turns null
    // by itself if the calling widget is destroyed.
    QPointer<QWidget> caller = m_caller;
    core::logLine(QStringLiteral("[Coop] invitation accepted"));
    OverlayRoute::pop(this);
    // With the caller gone, or no router found for it, the sheet just closes and no page is
    // opened.
    if (core::Router* router = caller ? community_open::routerOf(caller) : nullptr) router->go(location);
}

// m_waiting and m_invitedId are cleared together and before rebuild(), which then picks the friend
// list again. The list is still in m_friends, so nothing is loaded a second time.
void CoopModalContent::onDeclined(const QJsonObject& frame) {
    const QJsonValue nameValue = frame.value(QLatin1String("partner_name"));
    const QString name = nameValue.isUndefined() || nameValue.isNull() ? AppLang::t(QStringLiteral("Amico"))
                                                                       : json::textOf(nameValue);
    m_waiting = false;
    m_invitedId.reset();
    rebuild();
    chat_sheet::showSnack(this, name + QStringLiteral(" ha rifiutato l'invito"));
}

// Goes back to the list in the same way as onDeclined(). A reason in the frame is shown as it
// came; the translated default stands in when it is missing or null.
void CoopModalContent::onFailed(const QJsonObject& frame) {
    const QJsonValue reason = frame.value(QLatin1String("reason"));
    m_waiting = false;
    m_invitedId.reset();
    rebuild();
    chat_sheet::showSnack(this, reason.isUndefined() || reason.isNull() ? AppLang::t(QStringLiteral("Amico non disponibile"))
                                                            : json::textOf(reason));
}

void CoopModalContent::_inviteFriend(const QJsonObject& entry) {
    const QString id = coopText(entry, "id");
    // A closed connection would drop the frame: say so rather than wait for an answer that cannot come.
    if (!m_socket || !m_socket->isOpen()) {
        core::logLine(QStringLiteral("[Coop] invitation not sent: the live connection is closed"));
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Invito non inviato: connessione assente, riprova")), true);
        return;
    }
    m_socket->sendCoopInvite(id);
    m_container.notifier(coopProvider).setInviting(id);
    // Must be set before rebuild(), since waitingView() finds the friend's name and picture by
    // this id.
    m_invitedId = id;
    m_waiting = true;
    rebuild();
}

void CoopModalContent::_cancelInvite() {
    m_container.notifier(coopProvider).reset();
    m_invitedId.reset();
    m_waiting = false;
    rebuild();
}

// The first matching state wins: loading, then waiting, then no friends, then the list. Waiting
// comes before the list check because m_friends stays filled during an invitation.
void CoopModalContent::rebuild() {
    if (m_body) {
        // Deletion is deferred because rebuild() often runs inside the click of a button that
        // belongs to this very body ("Invita", "Annulla"). Hiding it at once keeps the old and the
        // new body from sharing the slot until then.
        m_body->hide();
        m_body->deleteLater();
    }
    QWidget* body = nullptr;
    if (m_loading) {
        body = new QWidget();
        auto* c = new QVBoxLayout(body);
        c->setContentsMargins(0, px(24), 0, px(24));
        auto* spinner = new KitSpinner(28);
        spinner->setObjectName(QStringLiteral("coopLoading"));
        c->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (m_waiting) {
        body = waitingView();
    } else if (m_friends.isEmpty()) {
        body = new QWidget();
        body->setObjectName(QStringLiteral("coopEmpty"));
        auto* c = new QVBoxLayout(body);
        c->setContentsMargins(0, px(20), 0, px(12));
        c->setSpacing(px(6));
        c->addWidget(new AppGlyphIcon(AppIcons::users, 40, ClientColors::textTertiary()), 0, Qt::AlignHCenter);
        QLabel* title = coopLabel(AppLang::t(QStringLiteral("Nessun amico trovato")), 15, 700, ClientColors::textPrimary());
        title->setAlignment(Qt::AlignCenter);
        QLabel* line = coopLabel(AppLang::t(QStringLiteral("Aggiungi amici per allenarvi insieme!")), 13, 400,
                                 ClientColors::textSecondary());
        line->setAlignment(Qt::AlignCenter);
        c->addWidget(title);
        c->addWidget(line);
    } else {
        auto* list = new QWidget();
        list->setObjectName(QStringLiteral("coopFriends"));
        auto* c = new QVBoxLayout(list);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(px(8));
        for (const QJsonObject& f : std::as_const(m_friends)) c->addWidget(friendCard(f));
        // Takes up the spare height, so that a few cards stay together at the top instead of
        // spreading out.
        c->addStretch(1);
        auto* scroll = new QScrollArea();
        scroll->setObjectName(QStringLiteral("coopFriendsScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        scroll->setWidget(list);
        // Has to come after setWidget(), which switches the widget's autoFillBackground on and
        // would paint over the sheet's own colour.
        list->setAutoFillBackground(false);
        // At most 40 % of the window's height, scrolling beyond it.
        const int windowHeight = m_caller && m_caller->window() ? m_caller->window()->height() : 800;
        scroll->setMaximumHeight(int(windowHeight * 0.4));
        // Both limits use the same cap, so the minimum cannot exceed the maximum. With a window
        // 1000 high and a px scale of 1, the cap is 400: 3 friends ask for 186, while 10 would ask
        // for 620 and get 400.
        scroll->setMinimumHeight(std::min(int(windowHeight * 0.4), int(m_friends.size()) * px(62)));
        body = scroll;
    }
    m_body = body;
    m_slot->addWidget(body);
    body->show();
    // The first emission happens inside the constructor, before anyone can have connected; a
    // listener sees the later ones only.
    Q_EMIT shownChanged();
}

QWidget* CoopModalContent::friendCard(const QJsonObject& entry) {
    auto* card = new QWidget();
    card->setObjectName(QStringLiteral("coopFriend"));
    card->setProperty("friendId", coopText(entry, "id"));
    auto* row = new QHBoxLayout(card);
    ui::padding(row, 10, 8);
    row->setSpacing(px(12));
    row->addWidget(coopAvatar(coopText(entry, "profile_picture"), 20, NetImageSize::avatarSm));
    row->addWidget(coopLabel(friendName(entry), 14.5, 600, ClientColors::textPrimary(), "coopFriendName"), 1);
    QPointer<CoopModalContent> self(this);
    // The entry is copied into the callback, so the button depends neither on m_friends nor on the
    // card's other contents.
    auto* invite = new AppActionButton(AppLang::t(QStringLiteral("Invita")), [self, entry] {
        if (self) self->_inviteFriend(entry);
    }, AppActionVariant::primary);
    invite->setObjectName(QStringLiteral("coopInvite"));
    row->addWidget(invite);
    card->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the alpha channel, which the default form of name() drops. The #coopFriend
    // selector limits the background to the card, so its labels and button do not inherit it.
    card->setStyleSheet(QStringLiteral("#coopFriend { background: %1; border-radius: %2px; }")
                            .arg(ClientColors::fg(0.04).name(QColor::HexArgb))
                            .arg(px(12)));
    return card;
}

// An id that matches no entry leaves an empty object: the name then falls back to "Amico" and the
// avatar to the glyph, so the view can be built in that case too.
QWidget* CoopModalContent::waitingView() {
    QJsonObject invited;
    for (const QJsonObject& f : std::as_const(m_friends))
        if (m_invitedId && coopText(f, "id") == *m_invitedId) {
            invited = f;
            break;
        }
    QString name = friendName(invited);
    if (name.isEmpty()) name = AppLang::t(QStringLiteral("Amico"));
    auto* view = new QWidget();
    view->setObjectName(QStringLiteral("coopWaiting"));
    auto* c = new QVBoxLayout(view);
    c->setContentsMargins(0, px(12), 0, px(4));
    c->setSpacing(px(10));
    c->addWidget(coopAvatar(coopText(invited, "profile_picture"), 36, NetImageSize::avatarMd), 0, Qt::AlignHCenter);
    // The name goes in through {n}, so the translation key stays the same for every friend.
    QLabel* sent = coopLabel(AppLang::tArgs(QStringLiteral("Invito inviato a {n}"), {{QStringLiteral("n"), name}}), 16,
                             700, ClientColors::textPrimary(), "coopWaitingTitle");
    sent->setAlignment(Qt::AlignCenter);
    c->addWidget(sent);
    auto* spinner = new KitSpinner(18);
    c->addWidget(spinner, 0, Qt::AlignHCenter);
    QLabel* waiting = coopLabel(AppLang::t(QStringLiteral("In attesa di risposta...")), 13, 400, ClientColors::textSecondary());
    waiting->setAlignment(Qt::AlignCenter);
    c->addWidget(waiting);
    QPointer<CoopModalContent> self(this);
    auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [self] {
        if (self) self->_cancelInvite();
    }, AppActionVariant::danger);
    cancel->setObjectName(QStringLiteral("coopCancel"));
    c->addWidget(cancel, 0, Qt::AlignHCenter);
    return view;
}

// A null context ends the task at once, with no sheet. The container is captured by address and
// has to outlive the sheet, whereas the calling widget is held by a QPointer and may go earlier.
QCoro::Task<void> showCoopModal(QWidget* context, core::ProviderContainer& container) {
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    QPointer<QWidget> caller(context);
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, caller](const DialogRoute<bool>&) -> QWidget* {
        return new CoopModalContent(*c, caller.data());
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}
