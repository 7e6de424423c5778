#pragma once
// The registration form of the sign-in page: role, username, e-mail,
// password and confirmation, birth date, optional gym and invite codes and
// the two consents; the checks in their fixed order, invite codes that
// belong to a trainer's link, and the account creation through the session.
#include "providers/auth_state.h"
#include "widgets/date_picker.h"

#include <QDate>
#include <functional>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class AuthSegmented;
class PasswordField;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;
namespace core {
class ProviderContainer;
}

namespace registration {

// The values of a submission as read from the form (before trimming).
struct Input {
    QString username;
    QString email;
    QString password;
    QString confirmation;
    bool termsAccepted = false;
    bool healthDataConsent = false;
    std::optional<QDate> birthDate;
};

// ^[a-z0-9_.]{3,30}$, not starting or ending with "." and without "..".
bool usernameValid(const QString& username);
// Whole years between the birth date and today (local calendar dates).
int ageInYears(const QDate& birth, const QDate& today);
// "2001-03-05".
QString birthDateText(const QDate& date);
// "05/03/2001".
QString birthDateLabel(const QDate& date);

// A failed check: the toast text and whether it is an error toast.
struct CheckFailure {
    QString text;
    bool isError = true;
};

// The first failed check of the normal registration, or none.
std::optional<CheckFailure> normalCheck(const Input& input, const QDate& today);
// The first failed check of an account made from a trainer's invitation code, or none.
std::optional<CheckFailure> inviteCheck(const Input& input);

// A trainer link found for a code (what the lookup answers).
struct TrainerLink {
    QString code;
    std::optional<QString> trainerName;
    std::optional<QString> trainerPicture;
};

}  // namespace registration

class RegisterFormLogic : public QObject {
    Q_OBJECT
public:
    RegisterFormLogic(QWidget* page, core::ProviderContainer& container);
    ~RegisterFormLogic() override;

    AuthSegmented* registerRoleSelector() const { return m_roleSelector; }
    QLineEdit* registerUsernameField() const { return m_username; }
    QLineEdit* registerEmailField() const { return m_email; }
    PasswordField* registerPasswordField() const { return m_password; }
    PasswordField* registerConfirmPasswordField() const { return m_confirm; }
    // A field like the others, read only: a click, Enter, Space or Down opens the picker.
    QLineEdit* registerBirthDateField() const { return m_birth; }
    QWidget* registerGymCodeField() const { return m_gymBox; }
    QWidget* registerInviteCodeField() const { return m_inviteBox; }
    QWidget* registerConsents() const { return m_consents; }

    QString role() const { return m_role; }
    void setRole(const QString& role);
    bool termsAccepted() const;
    bool healthDataConsent() const;
    bool registerConsentsGiven() const { return termsAccepted() && healthDataConsent(); }
    std::optional<QDate> birthDate() const { return m_birthDate; }
    void setBirthDate(std::optional<QDate> date);

    // Runs the submission (the button); Enter in the code fields too, but not
    // while a sign-in is running.
    void submitRegister();
    // In register mode, for each session change.
    void onRegisterAuthChange(const AuthState& next);

    // Where the page goes ("/login" after a registration that waits for approval).
    std::function<void(const QString&)> navigate;

Q_SIGNALS:
    // The role, a tick or the invite code changed: the page updates what depends on them.
    void changed();

private:
    QCoro::Task<void> _register(bool trainerCodeResolved);
    QCoro::Task<std::optional<registration::TrainerLink>> _lookupTrainerLinkCode(QString code);
    QCoro::Task<void> _pickDateOfBirth();
    // The picker of the birth date: 1 January a hundred years back to 14
    // years ago today, opened on the chosen date or on 18 years ago.
    AppDatePickerOptions birthDatePickerOptions(const QDate& today) const;
    void _openLegalPage(const QString& page);
    void onEnter();
    bool sessionLoading() const;

    QPointer<QWidget> m_page;
    core::ProviderContainer& m_container;
    QString m_role = QStringLiteral("client");
    std::optional<QDate> m_birthDate;
    AuthSegmented* m_roleSelector;
    QLineEdit* m_username;
    QLineEdit* m_email;
    PasswordField* m_password;
    PasswordField* m_confirm;
    QLineEdit* m_birth;
    QLineEdit* m_gymCode;
    QWidget* m_gymBox;
    QLabel* m_gymHelp;
    QLineEdit* m_inviteCode;
    QWidget* m_inviteBox;
    QWidget* m_consents;
    QAbstractButton* m_terms;
    QAbstractButton* m_health;
};
