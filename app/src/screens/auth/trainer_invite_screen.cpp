/*
 * Fetches a trainer's public invite by its code and shows it as a card whose buttons depend on who
 * is signed in. The constructor draws a spinner and queues load(), which stores either the trainer
 * or an error and calls render(); accepting and session changes go through render() too, and it
 * rebuilds the content from the member fields. For a signed-out visitor load() saves the invite in
 * TrainerInviteIntentStore, so that it outlives this page. The network steps are coroutines that
 * hold the page through a QPointer and test it after each wait, because the page may be closed
 * meanwhile.
 */
#include "screens/auth/trainer_invite_screen.h"

#include "config/api_config.h"
#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "screens/auth/auth_frame.h"
#include "screens/shell/page_registry.h"
#include "screens/auth/signin_page_nav.h"
#include "services/client_service.h"
#include "services/trainer_invite_flow.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/account/consent_dialog.h"
#include "widgets/elided_text.h"
#include "widgets/focus_ring.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// These are built during static initialisation, so they hold the Italian source text and are
// translated where they are used.
const QString kInviteInactive =
    QString::fromUtf8("Questo link invito non è più attivo. Chiedi al tuo trainer di mandartene uno nuovo.");
const QString kInviteUnreadable = QStringLiteral("Non riesco a leggere il link in questo momento. Riprova tra poco.");
const QString kInviteNotCompleted = QString::fromUtf8("Non è stato possibile completare l'invito.");

// The round avatar without a picture: the name's first letter in the accent colour.
class InviteInitialAvatar : public QWidget {
public:
    // The radius is given before px() scaling. A radius of 30 gives a 60 by 60 circle with a
    // letter 27 high, each then passed through px().
    InviteInitialAvatar(QString letter, double radius, QWidget* parent = nullptr)
        : QWidget(parent), m_letter(std::move(letter)), m_radius(radius) {
        setFixedSize(px(radius * 2), px(radius * 2));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        authkit::fillAccentCircle(p, QRectF(rect()));
        QFont f = font();
        f.setPixelSize(px(m_radius * 0.9));
        f.setWeight(QFont::ExtraBold);
        p.setFont(f);
        p.setPen(AppColors::primary());
        p.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
    double m_radius;
};

// The invitation card: rounded and bordered on the surface colour.
class InviteCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double bw = std::max(1.0, AppBorder::width());
        p.setPen(QPen(ClientColors::fg(0.12), bw));
        p.setBrush(ClientColors::surface());
        // The stroke is centred on the rectangle's edge, so the rectangle is inset by half the pen
        // width. With a width of 1 that is 0.5 on each side, and the border is not cut off at the
        // widget's bounds.
        p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), pxF(20), pxF(20));
    }
};

// A missing key and a JSON null both give an empty string, so callers need just one isEmpty() test
// before using a fallback.
QString inviteText(const QJsonObject& map, const char* key) {
    const QJsonValue v = map.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return QString();
    return json::textOf(v);
}

// The button has no parent yet and gets one when its layout is set on a widget. The object name is
// what lookups use, so it should stay stable when the label changes.
AppActionButton* inviteButton(const QString& objectName, const QString& label, std::function<void()> action,
                              AppActionVariant variant, std::optional<AppGlyph> icon = std::nullopt) {
    auto* button = new AppActionButton(label, std::move(action), variant);
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

QLabel* inviteWrapped(const QString& text, const ui::TextStyle& style) {
    QLabel* label = ui::text(text, style);
    label->setWordWrap(true);
    return label;
}

// Runs during static initialisation and makes the page available by name. The invite code and the
// auto-accept flag come in through the page arguments.
const bool kTrainerInviteRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("TrainerInviteScreen"), [](const PageArgs& args) {
        return new TrainerInviteScreen(args.container, args.values.value(QStringLiteral("code")).toString(),
                                       args.values.value(QStringLiteral("autoAccept")).toBool());
    });
    return true;
}();

}  // namespace

TrainerInviteScreen::TrainerInviteScreen(core::ProviderContainer& container, QString code, bool autoAccept,
                                         QWidget* parent)
    : QWidget(parent), m_container(container), m_code(std::move(code)), m_autoAccept(autoAccept) {
    setObjectName(QStringLiteral("TrainerInviteScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);

    // Top bar: back when the navigator can go back, else a close button that leaves.
    m_topBar = new QWidget(this);
    // The navigator is looked up at the press, not here, because during construction the page has
    // not yet been placed in one.
    auto* back = new AppActionIconButton(AppIcons::arrowBack, [this] {
        if (core::Navigator* navigator = core::Navigator::of(this)) navigator->pop();
    }, AppIconButtonLook{.ghost = true});
    back->setObjectName(QStringLiteral("inviteBack"));
    back->setTip(AppLang::t(QStringLiteral("Indietro")));
    auto* close = new AppCloseButton([this] { leave(); }, AppLang::t(QStringLiteral("Chiudi")));
    close->setObjectName(QStringLiteral("inviteClose"));
    auto* title = ui::text(AppLang::t(QStringLiteral("Invito del trainer")), ui::TextStyle::of(17, 700, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("inviteTitle"));
    auto* bar = ui::hbox({back, ui::gap(8), title, ui::stretch(), close});
    ui::padding(bar, 16, 10);
    m_topBar->setLayout(bar);
    // Hidden until render() decides which of the two buttons applies; it shows one and hides the
    // other.
    back->hide();

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* centred = new QWidget;
    centred->setAutoFillBackground(false);
    auto* centredRow = new QHBoxLayout(centred);
    centredRow->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("inviteColumn"));
    column->setMaximumWidth(px(460));
    m_body = new QVBoxLayout(column);
    m_body->setContentsMargins(px(24), px(24), px(24), px(24));
    centredRow->addStretch(1);
    // The column takes nearly all of a narrow window: at 408 wide it gets about 400, with 4 on
    // each side. Once it reaches its maximum width, the remaining space is split equally between
    // the two stretches, which centres it.
    centredRow->addWidget(column, 100);
    centredRow->addStretch(1);
    scroll->setWidget(centred);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_topBar);
    outer->addWidget(scroll, 1);

    // The buttons follow sign-in changes while the page is open.
    container.listen(authProvider, this, [this](const AuthState&, const AuthState&) { render(); });
    render();
    // Loading starts from the event loop, after the constructor has returned. The check before the
    // call matters because load() uses the page straight away without testing it.
    QTimer::singleShot(0, this, [self = QPointer<TrainerInviteScreen>(this)] {
        if (self) platform::runDetached(load(self));
    });
}

bool TrainerInviteScreen::isAuthed() const {
    return m_container.read(authProvider).status == AuthStatus::authenticated;
}

bool TrainerInviteScreen::isClient() const {
    // The user is optional in the auth state, so a session without one counts as not being a
    // client.
    const AuthState state = m_container.read(authProvider);
    return state.user && state.user->role == QLatin1String("client");
}

// Usable in each state of the page: before the invite has loaded, or when it carries no name, the
// generic word stands in.
QString TrainerInviteScreen::trainerName() const {
    const QString name = m_trainer ? inviteText(*m_trainer, "name") : QString();
    return name.isEmpty() ? QStringLiteral("Trainer") : name;
}

// Reads the invite once and settles the page into its card or its error. The service and the code
// are copied to locals before the wait, so the request does not depend on the page staying open.
QCoro::Task<void> TrainerInviteScreen::load(QPointer<TrainerInviteScreen> self) {
    const std::shared_ptr<ClientService> service = self->m_container.read(clientServiceProvider);
    const QString code = self->m_code;
    QJsonObject reply;
    std::exception_ptr failure;
    try {
        reply = co_await service->getTrainerInvitePublic(code);
    } catch (...) {
        // The exception is kept instead of being handled here, so success and failure both pass
        // the same check that the page still exists.
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        const std::optional<int> status = replyStatusOf(failure);
        core::logLine(QStringLiteral("[TrainerInvite] reading the invite failed: ") +
                      (status ? QString::number(*status) : QStringLiteral("no reply")));
        self->m_loading = false;
        // A failure without a reply has no status, and an empty optional never equals 404, so it
        // gets the "try again shortly" text.
        self->m_error = AppLang::t(status == 404 ? kInviteInactive : kInviteUnreadable);
        // A 404 means that the invite no longer works, so the saved copy is dropped. After other
        // failures it is kept, since a later attempt may succeed.
        if (status == 404) TrainerInviteIntentStore::instance().clear();
        self->render();
        co_return;
    }
    const QJsonValue trainer = reply.value(QLatin1String("trainer"));
    // A reply without a trainer object still sets an empty one. The value then means "loaded", and
    // the card falls back to its generic texts.
    self->m_trainer = trainer.isObject() ? trainer.toObject() : QJsonObject();
    self->m_loading = false;
    self->render();

    TrainerInviteIntentStore& store = TrainerInviteIntentStore::instance();
    store.load();
    if (self->isAuthed()) {
        // A signed-in client who arrived with the auto-accept flag goes straight on to accepting.
        // Other signed-in users stop here, with nothing saved, because they can act on the card
        // directly.
        if (self->isClient() && self->m_autoAccept) co_await runAccept(self);
        co_return;
    }
    // From here the visitor is signed out, and the invite is saved for use after login or
    // registration. The code in the reply is preferred over the one the page was opened with.
    TrainerInviteIntent intent;
    const QString replyCode = inviteText(reply, "code");
    intent.inviteCode = replyCode.isEmpty() ? code : replyCode;
    const QString name = inviteText(*self->m_trainer, "name");
    const QString picture = inviteText(*self->m_trainer, "picture");
    if (!name.isEmpty()) intent.trainerName = name;
    if (!picture.isEmpty()) intent.trainerPicture = picture;
    // Read before set() below replaces it. If the saved invite has this page's code, its origin is
    // carried over; with another code, or nothing saved, the origin becomes "link".
    const std::optional<TrainerInviteIntent> stored = store.value();
    intent.origin = stored && stored->inviteCode == code ? stored->origin : QStringLiteral("link");
    // Viewing an invite does not accept it, so the flag is off even if the saved invite had it on.
    intent.acceptOnSignIn = false;
    store.set(intent);
}

// The entry point for the button. The same guard is repeated in runAccept(), which load() also
// calls directly.
void TrainerInviteScreen::accept() {
    if (m_accepting || m_accepted) return;
    platform::runDetached(runAccept(QPointer<TrainerInviteScreen>(this)));
}

// Sends the acceptance and shows its result. m_accepting covers the time of the request and
// m_accepted is final, so one page does not accept twice.
QCoro::Task<void> TrainerInviteScreen::runAccept(QPointer<TrainerInviteScreen> self) {
    if (!self || self->m_accepting || self->m_accepted) co_return;
    // Set before render(), so that the rebuilt card shows the waiting button without an action.
    self->m_accepting = true;
    self->render();
    TrainerInviteIntentStore& store = TrainerInviteIntentStore::instance();
    const std::optional<TrainerInviteIntent> stored = store.value();
    // The saved origin goes with the request as its source. With nothing saved, for example when a
    // signed-in user opened the page directly, it is "link".
    const QString source = stored ? stored->origin : QStringLiteral("link");
    const std::shared_ptr<ClientService> service = self->m_container.read(clientServiceProvider);
    const QString code = self->m_code;
    std::exception_ptr failure;
    try {
        co_await service->acceptTrainerInvite(code, source);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // Cleared before the page check: the server has accepted, so the saved invite must go even
        // if the page was closed during the request.
        store.clear();
        if (!self) co_return;
        self->m_accepted = true;
        self->m_accepting = false;
        self->render();
        co_return;
    }
    if (!self) co_return;
    self->m_accepting = false;
    // Rendering again brings back the working accept button, so the user can retry.
    self->render();
    const std::optional<int> status = replyStatusOf(failure);
    QString text = AppLang::t(kInviteNotCompleted);
    // Without a status there was no reply, so the general text stays. With one, the detail sent by
    // the server replaces it when there is any.
    if (status) {
        if (const std::optional<QString> detail = replyDetailOf(failure)) text = AppLang::tServer(*detail);
        // With 404 or 403 a retry is pointless and the saved invite is dropped. Other failures,
        // such as a 500, leave it in place.
        if (status == 404 || status == 403) store.clear();
    }
    showAppToast(self, text, ToastOptions::errorIf(true));
}

// Turning the invite down also forgets the saved copy, unlike leave(), so it is not picked up
// again later.
void TrainerInviteScreen::decline() {
    TrainerInviteIntentStore::instance().clear();
    goFromSigninPage(this, QStringLiteral("/loading"));
}

// The saved invite is left alone, so a visitor sent to login can still continue with it.
void TrainerInviteScreen::leave() {
    goFromSigninPage(this, isAuthed() ? QStringLiteral("/loading") : QStringLiteral("/login"));
}

void TrainerInviteScreen::chooseConsent() {
    // runChooseConsent() dereferences the trainer without a check, so this test has to stay in
    // front of it.
    if (!m_trainer) return;
    platform::runDetached(runChooseConsent(QPointer<TrainerInviteScreen>(this)));
}

// Asks what to share, then saves the choice. It runs after the acceptance and separately from it,
// so a failure here leaves the accepted invite as it is.
QCoro::Task<void> TrainerInviteScreen::runChooseConsent(QPointer<TrainerInviteScreen> self) {
    // Name and id are copied before the dialog opens, because the page may be gone by the time it
    // closes.
    const QString name = self->trainerName();
    const QString trainerId = inviteText(*self->m_trainer, "id");
    const std::optional<ConsentChoice> choice = co_await showConsentDialog(self, name, QStringLiteral("trainer"));
    // A dismissed dialog and a choice with no scopes both end here, with no request and no
    // message.
    if (!self || !choice || choice->scopes.isEmpty()) co_return;
    const std::shared_ptr<ClientService> service = self->m_container.read(clientServiceProvider);
    const std::optional<QString> version = choice->textVersion;  // named: see the coroutine rules
    bool ok = true;
    try {
        co_await service->grantConsent(trainerId, choice->scopes, version);
    } catch (...) {
        // The result is noted and the toast is shown after the page check below, since it needs
        // the page as its parent.
        ok = false;
        core::logLine(QStringLiteral("[TrainerInvite] saving the consent failed"));
    }
    if (!self) co_return;
    if (ok) {
        showAppToast(self, AppLang::t(QStringLiteral("Consensi salvati")));
    } else {
        showAppToast(self, AppLang::t(QStringLiteral("Consensi non salvati: puoi rifarlo dalle impostazioni.")),
                     ToastOptions::errorIf(true));
    }
}

// Replaces everything below the top bar with a view for the current state. It may be called at any
// time, also from a press on a button in the content it replaces.
void TrainerInviteScreen::render() {
    if (QWidget* back = m_topBar->findChild<QWidget*>(QStringLiteral("inviteBack"))) {
        core::Navigator* navigator = core::Navigator::of(this);
        // Each test guards the next: there may be no navigator above the page, or nothing to go
        // back to. In both cases the close button is shown instead.
        const bool canGoBack = navigator && navigator->canPop() && navigator->topPage() != nullptr;
        back->setVisible(canGoBack);
        if (QWidget* close = m_topBar->findChild<QWidget*>(QStringLiteral("inviteClose"))) close->setVisible(!canGoBack);
    }
    // A keyboard user whose button goes with the old content lands on the
    // new content's first action, not on whatever follows in the window.
    const QWidget* focused = QApplication::focusWidget();
    // Focus has to be read before the old content is hidden, because hiding a focused widget moves
    // the focus elsewhere.
    const bool hadFocus = m_content && focused && m_content->isAncestorOf(focused);
    const bool byKeyboard = hadFocus && focus_ring::visible(focused);
    if (m_content) {
        m_content->hide();
        // Deletion is deferred because the press that led here may come from a button inside this
        // content, and destroying it now would remove the widget while its handler is still
        // running. Hiding it first takes it out of view at once.
        m_content->deleteLater();
    }
    QWidget* content = nullptr;
    // The order matters: loading wins over both results, and an error wins over the card. load()
    // therefore clears m_loading before it calls render().
    if (m_loading) {
        content = new QWidget;
        content->setObjectName(QStringLiteral("inviteLoading"));
        auto* row = ui::vbox({ui::gap(40), ui::hbox({ui::stretch(), new KitSpinner(32), ui::stretch()})});
        content->setLayout(row);
    } else if (m_error) {
        content = buildError();
    } else {
        content = buildCard();
    }
    m_content = content;
    m_body->insertWidget(0, content);
    // The trailing stretch is added once. On the first render the layout holds only the content,
    // count 1, so the stretch follows. Later the stretch is already there, and the count is at
    // least 2 after the insert.
    if (m_body->count() == 1) m_body->addStretch(1);
    if (hadFocus)
        if (auto* first = content->findChild<AppActionButton*>()) first->setFocus(byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

// Needs m_error to be set, which render() checks before calling it.
QWidget* TrainerInviteScreen::buildError() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("inviteError"));
    auto* text = inviteWrapped(*m_error, ui::TextStyle::of(15, 500, ClientColors::textPrimary()));
    text->setObjectName(QStringLiteral("inviteErrorText"));
    text->setAlignment(Qt::AlignCenter);
    // The label follows the same sign-in test as leave(), so the text names the place the button
    // leads to. A sign-in while the error is shown renders again and updates it.
    const bool authed = isAuthed();
    auto* button = inviteButton(QStringLiteral("inviteLeave"),
                                authed ? AppLang::t(QStringLiteral("Torna all'app")) : AppLang::t(QStringLiteral("Vai al login")),
                                [this] { leave(); }, AppActionVariant::primary);
    auto* column = ui::vbox({ui::gap(32), ui::hbox({ui::stretch(), new AppGlyphIcon(AppIcons::cloudWarning, 48, ClientColors::textTertiary()), ui::stretch()}),
                             ui::gap(16), text, ui::gap(24), button});
    view->setLayout(column);
    return view;
}

// Builds the trainer's header and then one of four endings: accepted, signed out, signed-in
// client, or signed in with another role.
QWidget* TrainerInviteScreen::buildCard() {
    const QJsonObject trainer = m_trainer.value_or(QJsonObject());
    const QString name = trainerName();
    auto* card = new InviteCard;
    card->setObjectName(QStringLiteral("inviteCard"));

    // Header: avatar, name, "Trainer · gym".
    QWidget* avatar = nullptr;
    QString picture = inviteText(trainer, "picture");
    if (!picture.isEmpty()) {
        // A picture that does not start with "http" is taken as a path on the API server and gets
        // the base address in front. A full address is used unchanged.
        if (!picture.startsWith(QLatin1String("http"))) picture = ApiConfig::baseUrl() + picture;
        auto* net = new NetAvatar(picture, 30, NetImageSize::avatarMd);
        net->setFixedSize(px(60), px(60));
        avatar = net;
    } else {
        // The initial comes from the raw name and not from trainerName(), so that blanks can be
        // trimmed: " anna" gives "A", and a blank or missing name gives "T".
        const QString raw = inviteText(trainer, "name").trimmed();
        avatar = new InviteInitialAvatar(raw.isEmpty() ? QStringLiteral("T") : raw.left(1).toUpper(), 30);
    }
    avatar->setObjectName(QStringLiteral("inviteAvatar"));
    auto* nameLabel = inviteWrapped(name, ui::TextStyle::of(19, 800, ClientColors::textPrimary()));
    nameLabel->setObjectName(QStringLiteral("inviteTrainerName"));
    const QString gym = inviteText(trainer, "gym_name").trimmed();
    auto* subtitle = ui::text(gym.isEmpty() ? QStringLiteral("Trainer")
                                            : AppLang::tArgs(QStringLiteral("Trainer · {gym}"), {{QStringLiteral("gym"), gym}}),
                              ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    subtitle->setObjectName(QStringLiteral("inviteTrainerGym"));
    auto* column = ui::vbox({ui::hbox({avatar, ui::gap(14), ui::vbox({ui::stretch(), nameLabel, ui::gap(2), subtitle, ui::stretch()})})});

    const QString bio = inviteText(trainer, "bio").trimmed();
    // The gap is added together with the text, so a trainer without a bio leaves no empty band in
    // the card.
    if (!bio.isEmpty()) {
        auto* bioText = new ElidedText(bio, ui::TextStyle::of(13.5, 400).font(), ClientColors::textSecondary(), 4);
        bioText->setObjectName(QStringLiteral("inviteBio"));
        ui::add(column, {ui::gap(14), bioText});
    }
    ui::add(column, {ui::gap(18)});

    // Tested before the sign-in state, so a session change after acceptance does not bring the
    // invitation buttons back.
    if (m_accepted) {
        auto* done = inviteWrapped(AppLang::tArgs(QStringLiteral("Sei tra gli utenti di {name}"), {{QStringLiteral("name"), name}}),
                                   ui::TextStyle::of(15, 700, ClientColors::textPrimary()));
        done->setObjectName(QStringLiteral("inviteAcceptedTitle"));
        auto* explain = inviteWrapped(
            AppLang::t(QStringLiteral("Potrà assegnarti allenamenti e seguirti. I dati sensibili (peso, misure, certificati) li vede solo se glieli condividi tu.")),
            ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
        // Sharing data is a separate step offered here. Going to the app without choosing sends no
        // consent.
        ui::add(column, {ui::hbox({new AppGlyphIcon(AppIcons::tickCircle, 22, ClientColors::success()), ui::gap(10), done}),
                         ui::gap(8), explain, ui::gap(20),
                         inviteButton(QStringLiteral("inviteChooseConsent"), AppLang::t(QStringLiteral("Scegli cosa condividere")),
                                      [this] { chooseConsent(); }, AppActionVariant::primary, AppIcons::tickCircle),
                         ui::gap(10),
                         inviteButton(QStringLiteral("inviteGoToApp"), AppLang::t(QStringLiteral("Vai all'app")),
                                      [this] { goFromSigninPage(this, QStringLiteral("/loading")); }, AppActionVariant::neutral)});
    } else {
        auto* pitch = inviteWrapped(
            AppLang::tArgs(QString::fromUtf8("{name} ti invita a diventare suo utente su Movara Fit: potrà assegnarti allenamenti e "
                                             "seguire i tuoi progressi. Non serve essere iscritti a una palestra."),
                           {{QStringLiteral("name"), name}}),
            ui::TextStyle::of(14, 400, ClientColors::textPrimary()));
        pitch->setObjectName(QStringLiteral("invitePitch"));
        ui::add(column, {pitch, ui::gap(20)});
        // Neither button carries the invite code. The copy that load() put in the store is what
        // links the new session to this invite.
        if (!isAuthed()) {
            ui::add(column, {inviteButton(QStringLiteral("inviteRegister"), AppLang::t(QStringLiteral("Crea un account")),
                                          [this] { goFromSigninPage(this, QStringLiteral("/register")); }, AppActionVariant::primary),
                             ui::gap(10),
                             inviteButton(QStringLiteral("inviteLogin"), AppLang::t(QStringLiteral("Ho già un account")),
                                          [this] { goFromSigninPage(this, QStringLiteral("/login")); }, AppActionVariant::neutral)});
        } else if (isClient()) {
            // Both versions have the same object name, so a lookup finds the button in either
            // state. While the request runs it has no action and no icon.
            AppActionButton* acceptButton =
                m_accepting ? inviteButton(QStringLiteral("inviteAccept"), AppLang::t(QString::fromUtf8("Un attimo…")), {},
                                           AppActionVariant::primary)
                            : inviteButton(QStringLiteral("inviteAccept"), AppLang::t(QStringLiteral("Accetta")),
                                           [this] { accept(); }, AppActionVariant::primary, AppIcons::tickCircle);
            ui::add(column, {acceptButton, ui::gap(10),
                             inviteButton(QStringLiteral("inviteDecline"), AppLang::t(QStringLiteral("Non ora")),
                                          [this] { decline(); }, AppActionVariant::neutral)});
        } else {
            // An account that is not a client cannot accept, so it gets a notice and one button.
            // That button calls decline(), which also removes any saved invite.
            auto* notice = inviteWrapped(AppLang::t(QString::fromUtf8("Questo invito è per gli account cliente.")),
                                         ui::TextStyle::of(13.5, 600, ClientColors::warningText()));
            notice->setObjectName(QStringLiteral("inviteClientOnly"));
            ui::add(column, {notice, ui::gap(14),
                             inviteButton(QStringLiteral("inviteDecline"), AppLang::t(QStringLiteral("Chiudi")),
                                          [this] { decline(); }, AppActionVariant::neutral)});
        }
    }
    ui::padding(column, 22);
    // Setting the layout gives the card ownership of the widgets placed in it, which were mostly
    // created without a parent.
    card->setLayout(column);
    return card;
}
