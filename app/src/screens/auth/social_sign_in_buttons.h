#pragma once
// The social sign-in choices under the login and registration forms: the
// divider "oppure" and the "Continua con Apple" button, which has no action
// while the session is loading.

#include <QWidget>

class AuthButton;
namespace core {
class ProviderContainer;
}

class SocialSignInButtons : public QWidget {
    Q_OBJECT
public:
    // The icon set's Apple logo.
    static inline const QString appleLogoName = QStringLiteral("apple");

    explicit SocialSignInButtons(core::ProviderContainer& container, bool loading = false, QWidget* parent = nullptr);
    void setLoading(bool loading);
    AuthButton* appleButton() const { return m_apple; }

private:
    core::ProviderContainer& m_container;
    AuthButton* m_apple;
};
