#pragma once
// The page of "/unlock", shown while the stored session is locked: it asks
// the platform's local authentication once by itself, lets the user ask
// again with "Sblocca", or give up the lock with "Accedi manualmente". The
// enrolment prompt offers the lock once after a client's sign-in. The
// texts of both are Italian in every language.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class AuthButton;
class QLabel;
class QPushButton;
namespace core {
class ProviderContainer;
}
struct AuthState;

class BiometricUnlockScreen : public QWidget {
    Q_OBJECT
public:
    explicit BiometricUnlockScreen(core::ProviderContainer& container, QWidget* parent = nullptr);

    static QString unlockReason() { return QStringLiteral("Sblocca l'app con la tua impronta o Face ID"); }
    static QString failureText() { return QStringLiteral("Sblocco fallito. Riprova o accedi manualmente."); }

    // Views and state for the page's tests.
    AuthButton* unlockButton() const { return m_unlock; }
    QPushButton* manualButton() const { return m_manual; }
    QString greeting() const;
    std::optional<QString> error() const { return m_error; }
    bool isPrompting() const { return m_prompting; }

    // What "Sblocca" and "Accedi manualmente" run.
    void prompt();
    void useManualLogin();

private:
    void render();
    void onSession(const AuthState& previous, const AuthState& next);
    static QCoro::Task<void> runPrompt(QPointer<BiometricUnlockScreen> self);
    static QCoro::Task<void> runManualLogin(QPointer<BiometricUnlockScreen> self);

    core::ProviderContainer& m_container;
    QLabel* m_title;
    QLabel* m_errorLabel;
    AuthButton* m_unlock;
    QPushButton* m_manual;
    bool m_prompting = false;
    bool m_promptedOnce = false;
    std::optional<QString> m_error;
};

// Offers biometric unlock once (the answer is remembered in "biometric_asked").
// Completes when the prompt is over; on this desktop it only records that it was asked.
QCoro::Task<void> maybeShowBiometricEnrollPrompt(QWidget* context, core::ProviderContainer& container);
