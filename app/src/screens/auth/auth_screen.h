#pragma once
// The one page behind "/login" and "/register": the login form or the
// registration form inside the sign-in shell. A change of route reshapes the
// page in place (reveals and cross-fades), so what was typed into either
// form survives the switch.
#include "core/router.h"
#include "providers/auth_state.h"

#include <QWidget>
#include <optional>

class AuthButton;
class AuthReveal;
class AuthShell;
class AuthSwap;
class AuthSwitchLink;
class LoginFormLogic;
class RegisterFormLogic;
namespace core {
class ProviderContainer;
}

enum class AuthMode { login, register_ };

class AuthScreen : public QWidget, public core::RoutePage {
    Q_OBJECT
public:
    AuthScreen(core::ProviderContainer& container, AuthMode mode, QWidget* parent = nullptr);
    ~AuthScreen() override;

    AuthMode mode() const { return m_mode; }
    void setMode(AuthMode mode);
    void updateRouteState(const core::RouteState& state) override;

    // The form's parts (built first when the form is still waiting; the
    // registration's when the page first switches to it).
    LoginFormLogic& login();
    RegisterFormLogic& registration();
    // False until the page has first been in registration mode (or asked
    // for its registration).
    bool registrationBuilt() const;
    AuthShell* shell() const { return m_shell; }
    AuthButton* submitButton();
    // False while a restore of the stored session keeps the form waiting.
    bool formBuilt() const;
    // How long a restore keeps the form waiting at most.
    static constexpr int kRestoreFormWaitMs = 500;

    static AuthMode modeForPath(const QString& path);

protected:
    void showEvent(QShowEvent*) override;

private:
    void onSession(const std::optional<AuthState>& previous, const AuthState& next);
    void refresh();
    void navigate(const QString& location);
    void setReadingTabOrder();
    void ensureForm();
    // The registration's fields, folded unless `unfolded`.
    void ensureRegistration(bool unfolded);
    void focusUserNameIfPending();

    core::ProviderContainer& m_container;
    AuthMode m_mode;
    LoginFormLogic* m_login = nullptr;
    RegisterFormLogic* m_register = nullptr;
    AuthShell* m_shell;
    AuthButton* m_submit = nullptr;
    AuthSwitchLink* m_switch = nullptr;
    AuthSwap* m_usernameSwap = nullptr;
    AuthSwap* m_passwordSwap = nullptr;
    QList<AuthReveal*> m_loginOnly;
    QList<AuthReveal*> m_registerOnly;
    AuthReveal* m_error = nullptr;
    AuthReveal* m_social = nullptr;
    AuthReveal* m_biometric = nullptr;
    // The user name takes the focus once the form is up in its window.
    bool m_focusUserNamePending = false;
    class SocialSignInButtons* m_socialButtons = nullptr;
};

// Puts "AuthScreen" into the page registry (done once when the library loads).
void registerSignInPages();
