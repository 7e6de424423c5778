#include "screens/auth/auth_screen.h"

#include "screens/auth/social_sign_in_buttons.h"
#include "widgets/pro/trainer_invite_banner.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "screens/auth/auth_frame.h"
#include "screens/auth/login_form.h"
#include "screens/shell/page_registry.h"
#include "screens/auth/register_form.h"
#include "widgets/account/auth_mark.h"
#include "widgets/password_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QWidget* authColumn(std::initializer_list<QWidget*> items, int spacing, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    for (QWidget* i : items) col->addWidget(i);
    return w;
}

}  // namespace

AuthMode AuthScreen::modeForPath(const QString& path) {
    return path == QLatin1String("/register") ? AuthMode::register_ : AuthMode::login;
}

AuthScreen::AuthScreen(core::ProviderContainer& container, AuthMode mode, QWidget* parent)
    : QWidget(parent), m_container(container), m_mode(mode) {
    setObjectName(QStringLiteral("authScreen"));
    m_shell = new AuthShell(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_shell);
    m_container.listen(authProvider, this,
                       [this](const AuthState& previous, const AuthState& next) { onSession(previous, next); });
    // While the launch restores a stored session the form waits behind the
    // backdrop: a restore that signs in goes on to the splash without ever
    // showing it. A restore that takes long shows it after a moment (of the
    // program's clock).
    const AuthState state = m_container.read(authProvider);
    if (state.status == AuthStatus::loading && m_container.notifier(authProvider).isRestoring()) {
        m_shell->setEntranceHeld(true);
        m_container.clock().singleShot(kRestoreFormWaitMs, this, [this] { ensureForm(); });
    } else {
        ensureForm();
    }
}

void AuthScreen::ensureForm() {
    if (m_login) return;
    const bool reg = m_mode == AuthMode::register_;
    m_login = new LoginFormLogic(this, m_container);

    auto* markRow = new QWidget;
    auto* markLayout = new QHBoxLayout(markRow);
    markLayout->setContentsMargins(0, 0, 0, 0);
    markLayout->addWidget(new AuthMark(markRow), 0, Qt::AlignHCenter);
    m_shell->addMain(markRow);
    auto* head = new AuthReveal(authColumn({new AuthWordmark, new AuthSubtitle(AppLang::t(QStringLiteral("Accedi al tuo account")))}, 8, nullptr), !reg);
    // The registration's own fields come in between once it is first asked
    // for (ensureRegistration): a sign-in never builds them.
    m_usernameSwap = new AuthSwap(m_login->loginUsernameField(), nullptr, reg);
    m_passwordSwap = new AuthSwap(m_login->loginPasswordRow(), nullptr, reg);
    m_submit = new AuthButton(AppLang::t(reg ? QStringLiteral("Registrati") : QStringLiteral("Accedi")));
    m_submit->setObjectName(QStringLiteral("authSubmit"));
    m_error = new AuthReveal(m_login->loginErrorText(), false);
    auto* forgot = new AuthReveal(m_login->forgotCredentialsLink(), !reg);
    // Social sign-in: always in login mode, in register mode for clients only
    // (the registration starts with the client's role).
    m_socialButtons = new SocialSignInButtons(m_container);
    m_social = new AuthReveal(m_socialButtons, true);
    // The social button comes before the recovery link.
    for (QWidget* w : std::initializer_list<QWidget*>{head, m_usernameSwap, m_passwordSwap, m_submit, m_error, m_social, forgot})
        m_shell->addMain(w);
    m_loginOnly = {head, forgot};

    m_switch = new AuthSwitchLink(QString(), QString(), [this] {
        navigate(m_mode == AuthMode::login ? QStringLiteral("/register") : QStringLiteral("/login"));
    });
    m_switch->setObjectName(QStringLiteral("authSwitch"));
    m_shell->addFooter(m_switch);
    // The biometric shortcut, under the mode link, once the probe says it can work.
    auto* shortcutRow = new QWidget;
    auto* shortcutLayout = new QHBoxLayout(shortcutRow);
    shortcutLayout->setContentsMargins(0, 0, 0, 0);
    shortcutLayout->addWidget(m_login->biometricShortcut(), 0, Qt::AlignHCenter);
    m_biometric = new AuthReveal(shortcutRow, false);
    m_shell->addFooter(m_biometric);
    connect(m_login, &LoginFormLogic::biometricShortcutChanged, this, &AuthScreen::refresh);
    if (reg) ensureRegistration(true);
    setReadingTabOrder();
    refresh();
    m_shell->setEntranceHeld(false);
    // A person who types at once types into the user name, as in any sign-in
    // window: focused now when the page is up, else when it is first shown
    // (a focus given before the page is in its window would not last).
    m_focusUserNamePending = !reg;
    if (isVisible()) focusUserNameIfPending();
}

void AuthScreen::ensureRegistration(bool unfolded) {
    if (m_register || !m_login) return;
    const bool reg = unfolded;
    m_register = new RegisterFormLogic(this, m_container);
    m_register->navigate = [this](const QString& location) { navigate(location); };
    connect(m_register, &RegisterFormLogic::changed, this, &AuthScreen::refresh);
    // Unfolded when the form is built for the registration; else folded, and
    // the switch to it unfolds them as it always has.
    auto* title = new AuthReveal(new AuthTitle(AppLang::t(QStringLiteral("Crea Account"))), reg);
    auto* inviteBanner = new AuthReveal(new TrainerInviteBanner, reg);
    auto* role = new AuthReveal(m_register->registerRoleSelector(), reg);
    auto* email = new AuthReveal(m_register->registerEmailField(), reg, 1);
    auto* confirm = new AuthReveal(m_register->registerConfirmPasswordField(), reg, 2);
    auto* birth = new AuthReveal(m_register->registerBirthDateField(), reg, 3);
    auto* gym = new AuthReveal(m_register->registerGymCodeField(), reg, 4);
    auto* invite = new AuthReveal(m_register->registerInviteCodeField(), reg, 5);
    auto* consents = new AuthReveal(m_register->registerConsents(), reg, 6);
    m_usernameSwap->setSecond(m_register->registerUsernameField());
    m_passwordSwap->setSecond(m_register->registerPasswordField());
    // In the page's order: the title, the invite banner and the role before
    // the user name, the e-mail before the password, the rest before the button.
    for (QWidget* w : {title, inviteBanner, role}) m_shell->insertMainBefore(w, m_usernameSwap);
    m_shell->insertMainBefore(email, m_passwordSwap);
    for (QWidget* w : {confirm, birth, gym, invite, consents}) m_shell->insertMainBefore(w, m_submit);
    m_registerOnly = {title, inviteBanner, role, email, confirm, birth, gym, invite, consents};
    setReadingTabOrder();
}

void AuthScreen::focusUserNameIfPending() {
    if (!m_focusUserNamePending || !m_login) return;
    m_focusUserNamePending = false;
    if (m_mode != AuthMode::login) return;
    QLineEdit* name = m_login->loginUsernameField();
    name->setFocus(Qt::OtherFocusReason);
    if (!name->text().isEmpty()) name->selectAll();
    // From here on keys typed into the window land in the form (before it,
    // the window shows the backdrop of a restore and keys go nowhere).
    core::logLine(QStringLiteral("[AUTH] The sign-in form is shown, the user name has the focus"));
}

bool AuthScreen::formBuilt() const { return m_login != nullptr; }

LoginFormLogic& AuthScreen::login() {
    ensureForm();
    return *m_login;
}

RegisterFormLogic& AuthScreen::registration() {
    ensureForm();
    ensureRegistration(false);
    return *m_register;
}

bool AuthScreen::registrationBuilt() const { return m_register != nullptr; }

AuthButton* AuthScreen::submitButton() {
    ensureForm();
    return m_submit;
}

AuthScreen::~AuthScreen() = default;

// Tab follows the page from top to bottom in both modes; what a mode hides
// (a collapsed reveal, the other side of a swap) is skipped by itself.
void AuthScreen::setReadingTabOrder() {
    QList<QWidget*> order;
    if (m_register) {
        if (QWidget* dismiss = findChild<QWidget*>(QStringLiteral("trainerInviteDismiss"))) order << dismiss;
        order << m_register->registerRoleSelector() << m_login->loginUsernameField() << m_register->registerUsernameField()
              << m_register->registerEmailField() << m_login->loginPasswordRow() << m_register->registerPasswordField()
              << m_register->registerConfirmPasswordField() << m_register->registerBirthDateField();
        for (QWidget* box : {m_register->registerGymCodeField(), m_register->registerInviteCodeField()})
            order << (box->findChild<QLineEdit*>() ? box->findChild<QLineEdit*>() : box);
        for (QWidget* tick : m_register->registerConsents()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            order << tick;
    } else {
        order << m_login->loginUsernameField() << m_login->loginPasswordRow();
    }
    order << m_submit;
    for (QWidget* social : m_socialButtons->findChildren<AuthButton*>()) order << social;
    order << m_login->forgotCredentialsLink() << m_switch << m_login->biometricShortcut();
    for (qsizetype i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

void AuthScreen::updateRouteState(const core::RouteState& state) {
    setMode(modeForPath(state.path));
}

void AuthScreen::setMode(AuthMode mode) {
    if (mode == m_mode) return;
    m_mode = mode;
    if (!m_login) return;  // the form is built in the mode of its time
    if (mode == AuthMode::register_) ensureRegistration(false);
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    refresh();
}

void AuthScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    focusUserNameIfPending();
    if (m_login) m_login->showKickReasonIfAny();
}

void AuthScreen::navigate(const QString& location) {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* router = qobject_cast<core::Router*>(w)) {
            // Not from inside the router's own change of pages.
            QPointer<core::Router> guard(router);
            QTimer::singleShot(0, router, [guard, location] {
                if (guard) guard->go(location);
            });
            return;
        }
    }
}

void AuthScreen::onSession(const std::optional<AuthState>& previous, const AuthState& next) {
    if (next.status == AuthStatus::authenticated) navigate(QStringLiteral("/loading"));
    if (next.pendingSocialSignup && !(previous && previous->pendingSocialSignup)) navigate(QStringLiteral("/social-signup"));
    if (!m_login) {
        // A restore that ended signed out shows the form now (it enters then).
        if (next.status == AuthStatus::unauthenticated && !next.pendingSocialSignup) ensureForm();
        return;
    }
    if (m_mode == AuthMode::register_ && m_register)
        m_register->onRegisterAuthChange(next);
    else
        m_login->onLoginAuthChange(previous, next);
    refresh();
}

void AuthScreen::refresh() {
    if (!m_login) return;
    const AuthState state = m_container.read(authProvider);
    const bool reg = m_mode == AuthMode::register_;
    const bool loading = state.status == AuthStatus::loading;
    for (AuthReveal* r : m_loginOnly) r->setRevealed(!reg);
    m_social->setRevealed(!reg || (m_register && m_register->role() == QLatin1String("client")));
    m_socialButtons->setLoading(loading);
    for (AuthReveal* r : m_registerOnly) r->setRevealed(reg);
    m_usernameSwap->setShowSecond(reg);
    m_passwordSwap->setShowSecond(reg);
    m_submit->setLabel(AppLang::t(reg ? QStringLiteral("Registrati") : QStringLiteral("Accedi")));
    if (!reg)
        m_submit->setAction([this] { m_login->submitLogin(); });
    else if (m_register && m_register->registerConsentsGiven() && !loading)
        m_submit->setAction([this] { m_register->submitRegister(); });
    else
        m_submit->setAction({});
    m_submit->setLoading(!reg && loading);
    m_login->setErrorText(state.error);
    m_error->setRevealed(!reg && state.error.has_value());
    m_biometric->setRevealed(!reg && m_login->biometricShortcutAvailable());
    if (reg)
        m_switch->setTexts(AppLang::t(QStringLiteral("Hai gi\u00e0 un account? ")), AppLang::t(QStringLiteral("Accedi")));
    else
        m_switch->setTexts(AppLang::t(QStringLiteral("Non hai un account? ")), AppLang::t(QStringLiteral("Registrati")));
    // Signing in, the button spins (the veil only dims); registering, the veil's spinner shows.
    m_shell->setLoading(loading, reg);
    m_login->showKickReasonIfAny();
}

void registerSignInPages() {
    PageRegistry::registerPage(QStringLiteral("AuthScreen"), [](const PageArgs& args) -> QWidget* {
        const AuthMode mode = args.values.value(QStringLiteral("mode")).toString() == QLatin1String("register")
                                  ? AuthMode::register_
                                  : AuthMode::login;
        return new AuthScreen(args.container, mode);
    });
}

namespace {
// The App library is loaded once per process: its pages are registered then.
const bool signInPagesRegistered = (registerSignInPages(), true);
}  // namespace
