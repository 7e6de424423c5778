#pragma once
// The login form of the sign-in page: the username and password fields (the
// password masked by the form itself, the last typed character shown for
// 800 ms), the submission, the inline error line, the sign-out notice of a
// session taken over elsewhere, the recovery link and the biometric shortcut
// (offered only when the session notifier says a biometric unlock is
// possible, which this desktop never does).
#include "providers/auth_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AuthSwitchLink;
class PasswordField;
class QAction;
class QLabel;
class QLineEdit;
class QWidget;
namespace core {
class ProviderContainer;
}

class LoginFormLogic : public QObject {
    Q_OBJECT
public:
    // `page` is the sign-in page the fields live on (toasts, guards).
    LoginFormLogic(QWidget* page, core::ProviderContainer& container);
    ~LoginFormLogic() override;

    QLineEdit* loginUsernameField() const { return m_username; }
    PasswordField* loginPasswordField() const { return m_password; }
    // The password field with its show/hide button (what the page lays out).
    QWidget* loginPasswordRow() const;
    QLabel* loginErrorText() const { return m_error; }
    QWidget* forgotCredentialsLink() const { return m_forgot; }
    // The round biometric button; the page reveals it while the probe's answer holds.
    QWidget* biometricShortcut() const { return m_biometric; }
    bool biometricShortcutAvailable() const { return m_biometricAvailable; }
    // What a tap on the shortcut runs (ignored while a sign-in is running).
    void triggerBiometricShortcut();

    // Sends the sign-in (ignored while a sign-in is running).
    void submitLogin();
    // In login mode, for each session change.
    void onLoginAuthChange(const std::optional<AuthState>& previous, const AuthState& next);
    // Shows a pending sign-out notice once, after the current event.
    void showKickReasonIfAny();
    void setErrorText(const std::optional<QString>& error);

    // Opens the account-recovery chooser anchored under the link (set by
    // the recovery dialogs; none: the link does nothing).
    static std::function<void(QWidget* anchor, core::ProviderContainer&)>& forgotCredentialsHandler();

Q_SIGNALS:
    // The biometric probe answered (the page shows or hides the shortcut).
    void biometricShortcutChanged();

private:
    void prefillLastUsername();
    void probeBiometricShortcut();
    bool sessionLoading() const;

    QPointer<QWidget> m_page;
    core::ProviderContainer& m_container;
    QLineEdit* m_username;
    PasswordField* m_password;
    QAction* m_eye;
    QLabel* m_error;
    QWidget* m_forgot;
    QWidget* m_biometric;
    bool m_biometricAvailable = false;
    bool m_kickScheduled = false;
};
