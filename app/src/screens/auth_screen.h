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

    LoginFormLogic& login() const { return *m_login; }
    RegisterFormLogic& registration() const { return *m_register; }
    AuthShell* shell() const { return m_shell; }
    AuthButton* submitButton() const { return m_submit; }

    static AuthMode modeForPath(const QString& path);

protected:
    void showEvent(QShowEvent*) override;

private:
    void onSession(const std::optional<AuthState>& previous, const AuthState& next);
    void refresh();
    void navigate(const QString& location);
    void setReadingTabOrder();

    core::ProviderContainer& m_container;
    AuthMode m_mode;
    LoginFormLogic* m_login;
    RegisterFormLogic* m_register;
    AuthShell* m_shell;
    AuthButton* m_submit;
    AuthSwitchLink* m_switch;
    AuthSwap* m_usernameSwap;
    AuthSwap* m_passwordSwap;
    QList<AuthReveal*> m_loginOnly;
    QList<AuthReveal*> m_registerOnly;
    AuthReveal* m_error;
    AuthReveal* m_social = nullptr;
    class SocialSignInButtons* m_socialButtons = nullptr;
};

// Puts "AuthScreen" into the page registry (done once when the library loads).
void registerSignInPages();
