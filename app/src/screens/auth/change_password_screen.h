#pragma once
// The page of "/change-password": a signed-in user whose account must change
// its password sets a new one here before going on. No way around it: no
// back arrow, no cancel, no sign-out.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class LoadingOverlay;
class PasswordField;
class QLabel;
class QPushButton;
class QToolButton;
namespace core {
class ProviderContainer;
}

class ChangePasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChangePasswordScreen(core::ProviderContainer& container, QWidget* parent = nullptr);

    // The first local rule the two texts break, or none.
    static std::optional<QString> checkNewPassword(const QString& password, const QString& confirmation);

    // Views and state for the page's tests.
    PasswordField* newPasswordField() const { return m_newField; }
    PasswordField* confirmField() const { return m_confirmField; }
    QToolButton* newToggle() const { return m_newToggle; }
    QToolButton* confirmToggle() const { return m_confirmToggle; }
    QPushButton* submitButton() const { return m_submit; }
    std::optional<QString> error() const { return m_error; }
    bool isLoading() const { return m_loading; }

    // What the button and Enter in the confirmation run.
    void changePassword();

private:
    void render();
    static QCoro::Task<void> send(QPointer<ChangePasswordScreen> self, QString password);

    core::ProviderContainer& m_container;
    LoadingOverlay* m_overlay;
    PasswordField* m_newField;
    PasswordField* m_confirmField;
    QToolButton* m_newToggle;
    QToolButton* m_confirmToggle;
    QLabel* m_errorLabel;
    QPushButton* m_submit;
    bool m_loading = false;
    std::optional<QString> m_error;
};
