// The client's account page: who is signed in, the username, e-mail and
// password editors, e-mail verification, biometric unlock, privacy,
// sign-out and deletion.

#include "screens/client/settings/client_settings_content.h"

#include "config/client_colors.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/client_profile.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/refresh_providers.h"
#include "screens/client/settings/client_settings_sheets.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "widgets/account/account_deletion.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/account/email_verification.h"
#include "widgets/layout.h"
#include "widgets/account/settings_biometric_row.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Callers pass a QPointer that turns null when the view is destroyed, and then the message is
// dropped.
void accountErrorToast(QWidget* host, const QString& text) {
    if (host) showAppToast(host, text, ToastOptions{.isError = true});
}

}  // namespace

// The loaded profile comes first and the signed-in user second. A profile e-mail made only of
// blanks counts as missing, so the user's address is taken instead. The result is trimmed, and is
// empty when neither has one.
QString ClientSettingsContent::accountEmail() const {
    const core::AsyncValue<ClientProfile> bundle = m_container.read(clientDataProvider);
    if (bundle.hasValue() && bundle.value().email && !bundle.value().email->trimmed().isEmpty())
        return bundle.value().email->trimmed();
    const std::optional<User> user = m_container.read(currentUserProvider);
    return user && user->email ? user->email->trimmed() : QString();
}

// Returns three groups in page order: identity, security, account status. The texts and the
// starting values of the editors are those read during this call, so a changed name or address
// needs the rows to be built again.
QList<QList<SettingsRow>> ClientSettingsContent::accountRows() {
    // The row callbacks check this guarded view before they open anything, so a tap that arrives
    // after the view has gone does nothing.
    QPointer<QWidget> host = view();
    core::ProviderContainer* container = &m_container;
    const std::optional<User> user = m_container.read(currentUserProvider);
    const QString username = user ? user->username : QString();
    const QString email = accountEmail();

    QList<SettingsRow> info;
    info.append(settingsButtonRow(QStringLiteral("Username"), username.isEmpty() ? QStringLiteral("—") : username, QStringLiteral("Modifica"),
                          [this, host, username] {
                              if (host) platform::runDetached(editName(username));
                          },
                          QStringLiteral("usernameRow")));
    // The row shows the address masked unless it is revealed, but the callback captures the full
    // one, so the editor opens with the real text in both cases.
    SettingsRow mail = settingsButtonRow(QStringLiteral("E-mail"),
                                 email.isEmpty() ? QStringLiteral("Non impostata") : _emailRevealed ? email : settingsMaskEmail(email),
                                 QStringLiteral("Modifica"),
                                 [this, host, email] {
                                     if (host) platform::runDetached(editEmail(email));
                                 },
                                 QStringLiteral("emailRow"));
    // With no address there is nothing to hide, so the row gets no reveal toggle.
    if (!email.isEmpty()) {
        mail.revealed = _emailRevealed;
        mail.onToggleReveal = [this] {
            // The flag is a member and not part of the row, so it survives the rebuild that the
            // next line asks for.
            _emailRevealed = !_emailRevealed;
            requestRebuild();
        };
    }
    info.append(mail);
    // All three conditions are needed: a signed-in user, an address not yet verified, and an
    // address to verify.
    if (user && !user->emailVerified && !email.isEmpty()) {
        SettingsRow verify = settingsButtonRow(QStringLiteral("Verifica e-mail"), std::nullopt, QStringLiteral("Verifica"),
                                       [host, container] {
                                           if (host) platform::runDetached(showEmailVerificationRequiredSheet(host, *container));
                                       },
                                       QStringLiteral("verifyEmailRow"));
        verify.subtitle = QStringLiteral("Non verificata: serve per like, commenti, post e messaggi");
        info.append(verify);
    }

    QList<SettingsRow> security;
    security.append(settingsButtonRow(QStringLiteral("Password"), std::nullopt, QStringLiteral("Modifica"),
                              [this, host] {
                                  if (host) platform::runDetached(editPassword());
                              },
                              QStringLiteral("passwordRow")));
    SettingsRow biometric;
    // The row stores a function, not a widget, so the biometric row is created only when that
    // function is called.
    biometric.custom = [container] { return static_cast<QWidget*>(new SettingsBiometricRow(*container)); };
    biometric.customKey = QStringLiteral("biometricRow");
    biometric.name = QStringLiteral("biometricRow");
    security.append(biometric);
    SettingsRow privacy;
    privacy.label = QStringLiteral("Privacy");
    privacy.subtitle = QStringLiteral("Chi può contattarti");
    privacy.navigates = true;
    privacy.name = QStringLiteral("privacyRow");
    privacy.onTap = [host, container] {
        if (host) platform::runDetached(showClientPrivacySheet(host, *container));
    };
    security.append(privacy);

    QList<SettingsRow> status;
    // Signing out uses only the container, which is why this callback captures no view and checks
    // none.
    SettingsRow signOut = settingsButtonRow(QStringLiteral("Disconnetti"), std::nullopt, QStringLiteral("Disconnetti"),
                                    [container] { platform::runDetached(container->notifier(authProvider).logout()); },
                                    QStringLiteral("accountSignOutRow"));
    signOut.subtitle = QStringLiteral("Esci dal tuo account");
    status.append(signOut);
    SettingsRow erase = settingsButtonRow(QStringLiteral("Elimina account"), std::nullopt, QStringLiteral("Elimina"),
                                  [host, container] {
                                      if (host) platform::runDetached(showAccountDeletionDialog(host, *container));
                                  },
                                  QStringLiteral("deleteAccountRow"));
    erase.subtitle = QStringLiteral("Rimuove i tuoi dati personali. Irreversibile.");
    erase.danger = true;
    status.append(erase);
    return {info, security, status};
}

// Asks for one line of text. The strings are taken by value because the coroutine still needs them
// after the caller's expression has ended. No value means that nothing was submitted, which
// callers treat as the end of the edit; an empty string is a submitted answer and is theirs to
// judge.
QCoro::Task<std::optional<QString>> ClientSettingsContent::_promptText(QString hint, QString initial, QString title,
                                                                       bool emailKeyboard) {
    QPointer<QWidget> host = view();
    if (!host) co_return std::nullopt;
    QLineEdit* field = settingsDialogField(hint, initial, false, true);
    field->setObjectName(QStringLiteral("settingsPromptField"));
    if (emailKeyboard) field->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    auto* content = new QWidget();
    content->setLayout(ui::vbox({field}));
    AppDialogOptions<QString> options;
    // The field is a child of the dialog's content, so the raw pointer is good for as long as the
    // buttons sit beside it. "Salva" reads the text at the moment it is pressed.
    options.actionsBuilder = [field](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("settingsPromptCancel"));
        QWidget* save = settingsPrimaryDialogButton(QStringLiteral("Salva"), [route, field] { route.pop(field->text()); });
        return QList<QWidget*>{cancel, save};
    };
    co_return co_await showAppDialog<QString>(host, title, content, std::move(options));
}

QCoro::Task<void> ClientSettingsContent::editName(QString current) {
    QPointer<QWidget> host = view();
    QString text = current;
    // A refused save opens the prompt again with what was typed.
    for (;;) {
        const QString hint = AppLang::t(QStringLiteral("Il tuo username"));
        const QString title = AppLang::t(QStringLiteral("Modifica username"));
        const std::optional<QString> typed = co_await _promptText(hint, text, title);
        // The view may have been destroyed while the prompt was open, so it is checked together
        // with the answer before anything is sent or shown.
        if (!typed || !host) co_return;
        // The text is kept as typed and only the trimmed form is sent. For " luca7 " the service
        // gets "luca7", and after a refusal the prompt opens again with " luca7 ".
        text = *typed;
        // A blank name ends the edit with a message; only a save that the service refuses leads
        // back to the prompt.
        if (typed->trimmed().isEmpty()) {
            accountErrorToast(host, AppLang::t(QStringLiteral("Inserisci uno username.")));
            co_return;
        }
        QJsonObject body;
        // The key "name" also matters locally: _saveAccount looks for it to decide whether to
        // refresh what depends on the username.
        body.insert(QStringLiteral("name"), typed->trimmed());
        const QString message = AppLang::t(QStringLiteral("Username aggiornato"));
        const bool saved = co_await _saveAccount(body, message);
        if (saved) co_return;
        if (!host) co_return;
    }
}

QCoro::Task<void> ClientSettingsContent::editEmail(QString current) {
    QPointer<QWidget> host = view();
    QString text = current;
    // Same loop as editName: a refused save asks again with the typed text, while a cancel, a
    // failed local check or a finished save ends it.
    for (;;) {
        const QString hint = QStringLiteral("nome@esempio.it");
        const QString title = AppLang::t(QStringLiteral("Modifica e-mail"));
        const std::optional<QString> typed = co_await _promptText(hint, text, title, true);
        if (!typed || !host) co_return;
        text = *typed;
        const QString trimmed = typed->trimmed();
        // Only a non-empty text without "@" is stopped here: "nome.it" is refused and "nome@x"
        // goes on to the service. An empty text passes and is sent as an empty string.
        if (!trimmed.isEmpty() && !trimmed.contains(QLatin1Char('@'))) {
            accountErrorToast(host, AppLang::t(QStringLiteral("Inserisci un'e-mail valida")));
            co_return;
        }
        QJsonObject body;
        body.insert(QStringLiteral("email"), trimmed);
        const QString message = AppLang::t(QStringLiteral("E-mail aggiornata. Ti abbiamo inviato un link per verificarla."));
        const bool saved = co_await _saveAccount(body, message);
        if (saved) co_return;
        if (!host) co_return;
    }
}

QCoro::Task<void> ClientSettingsContent::editPassword() {
    QPointer<QWidget> host = view();
    // These live outside the loop, so after a refused save the new dialog is filled with what was
    // typed in the previous one.
    QString current, next, confirm;
    for (;;) {
        // Stands at the top of the loop so that it also covers the return from a refused save,
        // during which the view may have gone.
        if (!host) co_return;
        QLineEdit* currentField = settingsDialogField(AppLang::t(QStringLiteral("Password attuale")), current, true, true);
        currentField->setObjectName(QStringLiteral("currentPasswordField"));
        QLineEdit* nextField = settingsDialogField(AppLang::t(QStringLiteral("Nuova password")), next, true);
        nextField->setObjectName(QStringLiteral("newPasswordField"));
        QLineEdit* confirmField = settingsDialogField(AppLang::t(QStringLiteral("Conferma password")), confirm, true);
        confirmField->setObjectName(QStringLiteral("confirmPasswordField"));
        QLabel* error = ui::text(QString(), ui::TextStyle::of(13, 500, ClientColors::danger()));
        error->setObjectName(QStringLiteral("passwordError"));
        error->setWordWrap(true);
        error->hide();
        QLabel* note = ui::text(AppLang::t(QStringLiteral("Almeno 8 caratteri.")), ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
        auto* content = new QWidget();
        content->setLayout(ui::vbox({currentField, ui::gap(10), nextField, ui::gap(10), confirmField, ui::gap(10), error, ui::gap(6), note}));
        AppDialogOptions<bool> options;
        options.actionsBuilder = [nextField, confirmField, error](const DialogRoute<bool>& route) {
            auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
            cancel->setObjectName(QStringLiteral("settingsPromptCancel"));
            // Checks the new password in the dialog and closes it only when there is no problem.
            // Length comes before equality, so "abcdefg", with seven characters, reports the
            // length even if the confirmation differs too. The current password is left for the
            // service to judge.
            QWidget* save = settingsPrimaryDialogButton(QStringLiteral("Salva"), [route, nextField, confirmField, error] {
                QString problem;
                if (nextField->text().size() < 8) problem = AppLang::t(QStringLiteral("Almeno 8 caratteri"));
                else if (nextField->text() != confirmField->text()) problem = AppLang::t(QStringLiteral("Le password non coincidono"));
                if (problem.isEmpty()) {
                    // The answer carries no text; the passwords are taken from the strings that
                    // the change handlers below keep up to date.
                    route.pop(true);
                    return;
                }
                error->setText(problem);
                error->show();
            });
            return QList<QWidget*>{cancel, save};
        };
        // The typed texts are read when the dialog answers, while the fields exist.
        QPointer<QLineEdit> c(currentField), n(nextField), k(confirmField);
        // Copies the fields into the coroutine's own strings, which are captured by reference and
        // stay alive while it waits for the dialog. A field that has already been destroyed is
        // skipped, so its last text is kept.
        auto read = std::make_shared<std::function<void()>>([&current, &next, &confirm, c, n, k] {
            if (c) current = c->text();
            if (n) next = n->text();
            if (k) confirm = k->text();
        });
        // Any change in one field copies all three. Each connection has its field as context and
        // ends with it.
        QObject::connect(currentField, &QLineEdit::textChanged, currentField, [read] { (*read)(); });
        QObject::connect(nextField, &QLineEdit::textChanged, nextField, [read] { (*read)(); });
        QObject::connect(confirmField, &QLineEdit::textChanged, confirmField, [read] { (*read)(); });
        const QString title = AppLang::t(QStringLiteral("Modifica password"));
        const std::optional<bool> answer = co_await showAppDialog<bool>(host, title, content, std::move(options));
        // Comparing the optional with true covers both a cancel, which answers false, and a dialog
        // that closed without an answer.
        if (answer != true || !host) co_return;
        QJsonObject body;
        body.insert(QStringLiteral("current_password"), current);
        // Passwords are sent exactly as typed, without trimming, since blanks can be part of them.
        // The confirmation is used only in the dialog and is not sent.
        body.insert(QStringLiteral("password"), next);
        const QString message = AppLang::t(QStringLiteral("Password aggiornata."));
        const bool saved = co_await _saveAccount(body, message);
        if (saved) co_return;
    }
}

// Sends the changed fields and brings the local data up to date. False means that the update
// itself failed and the reason has been shown, so the editors can ask again. Once the update is
// accepted the answer is true, even if a later refresh fails.
QCoro::Task<bool> ClientSettingsContent::_saveAccount(QJsonObject body, QString successMessage) {
    QPointer<QWidget> host = view();
    // The steps after each wait go through this local pointer and the guarded view, not through
    // the members of this object.
    core::ProviderContainer* container = &m_container;
    try {
        co_await container->read(clientServiceProvider)->updateProfile(body);
    } catch (const std::exception& error) {
        accountErrorToast(host, apiErrorText(error));
        co_return false;
    } catch (...) {
        accountErrorToast(host, apiErrorText(std::current_exception()));
        co_return false;
    }
    // Comes before the wait on the provider's future further down, so that the wait is for newly
    // loaded data and not for the profile from before the change.
    container->invalidate(clientDataProvider);
    try {
        // A failure here is swallowed: the change is already stored, and reporting an error would
        // make the editor ask for it again.
        co_await container->notifier(authProvider).refreshCurrentUser();
    } catch (...) {
    }
    // Runs after the current user has been refreshed, and only for a name change; e-mail and
    // password saves do not carry this key.
    if (body.contains(QLatin1String("name")) && host) refreshAfterUsernameChange(*container);
    try {
        co_await container->future(clientDataProvider);
    } catch (...) {
    }
    // Shown last, once the reload has finished or failed, so the message does not come ahead of
    // the new data.
    if (host) showAppToast(host, successMessage);
    co_return true;
}
