#pragma once
// The page of "/social-signup": a social sign-in found no account, so the
// user picks a role and a username (and may give a gym code) to create one,
// or cancels back to the login page. Texts are Italian in every language.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class AuthButton;
class AuthSegmented;
class AuthShell;
class QLabel;
class QLineEdit;
class QPushButton;
namespace core {
class ProviderContainer;
}
struct AuthState;

class SocialSignupScreen : public QWidget {
    Q_OBJECT
public:
    explicit SocialSignupScreen(core::ProviderContainer& container, QWidget* parent = nullptr);

    // The local check of a username (lower-cased and trimmed first); none when it passes.
    static std::optional<QString> validateUsername(const QString& text);

    // Views and state for the page's tests (null without a pending sign-up).
    AuthShell* shell() const { return m_shell; }
    QLineEdit* usernameField() const { return m_username; }
    QLineEdit* gymCodeField() const { return m_gymCode; }
    AuthSegmented* roleChooser() const { return m_roles; }
    AuthButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* emailLabel() const { return m_email; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QString role() const { return m_role; }

    void submit();
    void cancel();
    // Rebuilds the page from the session (what a session change does).
    void render();

private:
    void build(const AuthState& state);
    void onSession(const AuthState& previous, const AuthState& next);

    core::ProviderContainer& m_container;
    AuthShell* m_shell = nullptr;
    AuthSegmented* m_roles = nullptr;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_gymCode = nullptr;
    AuthButton* m_create = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_email = nullptr;
    QLabel* m_subtitle = nullptr;
    bool m_prefilled = false;
    bool m_leaving = false;
    QString m_role = QStringLiteral("client");
};
