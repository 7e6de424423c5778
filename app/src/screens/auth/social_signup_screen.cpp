/*
 * Turns a pending social sign-up held in the auth state into a form, and sends the filled form
 * back to the auth notifier. The constructor and each session change call render(), which builds
 * the form the first time it sees a pending sign-up and afterwards updates just the loading state.
 * submit() checks the username and starts the request without waiting for it; the outcome comes
 * back through onSession(), which navigates on success and shows a toast on an error. m_leaving
 * records that a navigation has been queued, so that render() does not add its own.
 */
#include "screens/auth/social_signup_screen.h"

#include "services/trainer_invite_flow.h"
#include "widgets/pro/trainer_invite_banner.h"

#include "config/client_colors.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "screens/auth/auth_frame.h"
#include "screens/shell/page_registry.h"
#include "screens/auth/signin_page_nav.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Returns the line edit for reading and connecting, and hands its container back through row. The
// caller must add row to the layout, not the field, or the icon beside it is lost.
QLineEdit* socialSignupField(const QString& hint, AppGlyph glyph, QWidget* parent, QWidget** row) {
    auto* holder = new QWidget(parent);
    auto* field = new QLineEdit(holder);
    field->setPlaceholderText(hint);
    field->setStyleSheet(authkit::fieldStyleSheet(ClientColors::isLight(), true));
    auto* layout = ui::hbox({new AppGlyphIcon(glyph, 18, AuthShell::fieldIconColor(), holder), ui::gap(8), field});
    holder->setLayout(layout);
    *row = holder;
    return field;
}

// The initialiser runs during static initialisation, so the page can be created by name without
// other code calling into this file.
const bool kSocialSignupRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("SocialSignupScreen"),
                               [](const PageArgs& args) { return new SocialSignupScreen(args.container); });
    return true;
}();

}  // namespace

SocialSignupScreen::SocialSignupScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("SocialSignupScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Listening alone would leave the page empty until the next session change, so render()
    // follows at once with the current state.
    m_container.listen(authProvider, this,
                       [this](const AuthState& previous, const AuthState& next) { onSession(previous, next); });
    render();
}

// Returns the message to show, or nothing when the name passes. " Mario.R " becomes "mario.r", 7
// characters, and passes; "ab" is too short; "mario rossi" has a valid length but fails on the
// space. Length is tested first, so an empty field gets the minimum-length message.
std::optional<QString> SocialSignupScreen::validateUsername(const QString& text) {
    const QString name = text.toLower().trimmed();
    if (name.size() < 3) return QStringLiteral("Username: minimo 3 caratteri");
    if (name.size() > 30) return QStringLiteral("Username: massimo 30 caratteri");
    static const QRegularExpression allowed(QStringLiteral("^[a-z0-9._]+$"));
    if (!allowed.match(name).hasMatch())
        return QStringLiteral("Username: solo lettere minuscole, numeri, punti e underscore");
    return std::nullopt;
}

void SocialSignupScreen::render() {
    const AuthState state = m_container.read(authProvider);
    // Without a pending sign-up there are two cases. If no form was built, the page has nothing to
    // show and goes to login, once. If the form exists, the sign-up was dropped after it was
    // shown, so the form stays and just follows the loading state.
    if (!state.pendingSocialSignup) {
        if (!m_shell && !m_leaving) {
            m_leaving = true;
            goFromSigninPage(this, QStringLiteral("/login"));
        }
        if (m_shell) m_shell->setLoading(state.status == AuthStatus::loading, false);  // the button spins
        if (m_create) m_create->setLoading(state.status == AuthStatus::loading);
        return;
    }
    if (!m_shell) build(state);
    // The proposed name is filled in once. Later renders, for example after a failed attempt, must
    // not overwrite what the user has typed.
    if (!m_prefilled) {
        m_prefilled = true;
        m_username->setText(state.pendingSocialSignup->proposedUsername);
    }
    const bool loading = state.status == AuthStatus::loading;
    m_shell->setLoading(loading, false);  // the button spins
    m_create->setLoading(loading);
}

// Runs once per page, guarded by m_shell in render(). The state must carry a pending sign-up,
// because it is dereferenced without a check.
void SocialSignupScreen::build(const AuthState& state) {
    const SocialSignupRequired& pending = *state.pendingSocialSignup;
    m_shell = new AuthShell(this);
    layout()->addWidget(m_shell);
    m_shell->setBackAction([this] { cancel(); });

    // Any provider other than "google" is shown as Apple.
    const QString provider = pending.provider == QLatin1String("google") ? QStringLiteral("Google") : QStringLiteral("Apple");
    auto* header = new AuthHeader(QStringLiteral("Accesso effettuato con ") + provider +
                                  QStringLiteral(". Scegli uno username per continuare."));
    // The header creates its labels itself, so the subtitle is found by its opening words.
    // Changing the sentence above means changing this prefix too, or m_subtitle stays null.
    for (QLabel* label : header->findChildren<QLabel*>())
        if (label->text().startsWith(QLatin1String("Accesso effettuato"))) m_subtitle = label;
    m_shell->addMain(header);

    m_shell->addMain(new TrainerInviteBanner);
    m_roles = new AuthSegmented({{QStringLiteral("client"), QStringLiteral("Cliente")},
                                 {QStringLiteral("trainer"), QStringLiteral("Trainer")},
                                 {QStringLiteral("nutritionist"), QStringLiteral("Nutrizionista")}},
                                m_role, [this](const QString& value) {
                                    m_role = value;
                                    // The null check covers a callback that arrives while the
                                    // chooser is still being constructed, before m_roles is
                                    // assigned.
                                    if (m_roles) m_roles->setSelected(value);
                                });
    m_shell->addMain(m_roles);

    // A missing address and an empty one are treated alike: no row is added and m_email stays
    // null.
    if (!pending.accountEmail.value_or(QString()).isEmpty()) {
        auto* row = new QWidget;
        m_email = ui::text(QString(), ui::TextStyle::of(14, 400, ClientColors::textSecondary()), row);
        m_email->setObjectName(QStringLiteral("socialSignupEmail"));
        m_email->setText(*pending.accountEmail);
        m_email->setMinimumWidth(0);
        // Plain text keeps any markup characters in the address visible as typed instead of
        // rendering them.
        m_email->setTextFormat(Qt::PlainText);
        auto* layout = ui::hbox({new AppGlyphIcon(AppIcons::profile, 18, AuthShell::fieldIconColor(), row), ui::gap(8),
                                 m_email, ui::stretch(), new AppGlyphIcon(AppIcons::shieldLock, 16, AuthShell::fieldIconColor(), row)});
        row->setLayout(layout);
        m_shell->addMain(row);
    }

    QWidget* usernameRow = nullptr;
    m_username = socialSignupField(QStringLiteral("Username"), AppIcons::profile, nullptr, &usernameRow);
    m_username->setObjectName(QStringLiteral("socialSignupUsername"));
    m_shell->addMain(usernameRow);
    QWidget* gymRow = nullptr;
    m_gymCode = socialSignupField(QStringLiteral("Codice Palestra (opzionale)"), AppIcons::qrCode, nullptr, &gymRow);
    m_gymCode->setObjectName(QStringLiteral("socialSignupGymCode"));
    m_shell->addMain(gymRow);
    // Return in the first field moves on to the optional code, and Return there submits, so the
    // form can be completed from the keyboard.
    QObject::connect(m_username, &QLineEdit::returnPressed, this, [this] { m_gymCode->setFocus(Qt::TabFocusReason); });
    QObject::connect(m_gymCode, &QLineEdit::returnPressed, this, [this] { submit(); });

    m_create = new AuthButton(QStringLiteral("Crea account"), AuthButtonVariant::primary);
    m_create->setAction([this] { submit(); });
    m_shell->addMain(m_create);
    m_cancel = new QPushButton(QStringLiteral("Annulla"));
    m_cancel->setFlat(true);
    m_cancel->setCursor(Qt::PointingHandCursor);
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    auto* cancelRow = new QWidget;
    cancelRow->setLayout(ui::hbox({ui::stretch(), m_cancel, ui::stretch()}));
    m_shell->addMain(cancelRow);
    m_username->setFocus(Qt::OtherFocusReason);
}

void SocialSignupScreen::submit() {
    // The fields exist only after build(), so a call without a form does nothing.
    if (!m_username) return;
    // validateUsername() normalises its own copy and returns just a message, so the name that is
    // sent has to be normalised here as well.
    const QString username = m_username->text().trimmed().toLower();
    if (const std::optional<QString> error = validateUsername(username)) {
        ToastOptions options;
        options.isError = true;
        showAppToast(this, *error, options);
        return;
    }
    const QString code = m_gymCode->text().trimmed();
    // An empty code is sent as no value, not as an empty string.
    std::optional<QString> gymCode;
    if (!code.isEmpty()) gymCode = code;
    // A pending trainer invite is accepted on its own once the client account exists.
    if (m_role == QLatin1String("client")) TrainerInviteIntentStore::instance().markAutoAccept();
    // The lambda captures nothing on purpose: its parameters are copied into the coroutine frame,
    // while captures would live in the temporary closure, which is gone after this statement
    // although the request may still be running.
    [](QPointer<SocialSignupScreen> self, std::optional<QString> gym, QString role, QString name) -> QCoro::Task<void> {
        if (!self) co_return;
        co_await self->m_container.notifier(authProvider).completeSocialSignup(std::move(gym), std::move(role), std::move(name));
    }(QPointer<SocialSignupScreen>(this), gymCode, m_role, username);
}

void SocialSignupScreen::cancel() {
    // Set before the notifier is called, since the cancel can change the session and bring
    // render() back in; the flag stops that call from queuing a second navigation.
    m_leaving = true;
    m_container.notifier(authProvider).cancelSocialSignup();
    goFromSigninPage(this, QStringLiteral("/login"));
}

void SocialSignupScreen::onSession(const AuthState& previous, const AuthState& next) {
    render();
    // Acts on the change to authenticated, not on the state itself, so later updates of a
    // signed-in session do not navigate again.
    if (next.status == AuthStatus::authenticated && previous.status != AuthStatus::authenticated) {
        m_leaving = true;
        goFromSigninPage(this, QStringLiteral("/loading"));
    }
    // Comparing with the previous state keeps an error that is carried through several updates
    // from being shown each time.
    if (next.error && next.error != previous.error) {
        ToastOptions options;
        options.isError = true;
        showAppToast(this, *next.error, options);
    }
}
