// The trainer's account page: username, e-mail and password, biometric
// unlock, switching account, the library backup and restore, deleting the
// whole workout library, sign-out and account deletion, with the three
// dialogs behind the rows. Typed passwords stay in the dialog's fields and
// the request body: nothing of them is logged or stored.

#include "screens/trainer/trainer_settings_screen.h"

#include "config/client_colors.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/refresh_providers.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "screens/pro/pro_settings_kit.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/library/library_backup_flow.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// A button row with a subtitle.
SettingsRow accountRow(const QString& label, std::optional<QString> value, std::optional<QString> subtitle, const QString& action,
                       std::function<void()> onTap, const QString& name) {
    return settingsButtonRow(label, std::move(value), action, std::move(onTap), name, std::move(subtitle));
}

// One opening of the username dialog: its fields and its busy flag.
struct UsernameDialogState {
    // Weak pointers, because the save task shares this state and can outlive the dialog; a
    // destroyed field then reads as null.
    QPointer<QLineEdit> username;
    QPointer<QLineEdit> currentPassword;
    // proAccountSaved gets the address of this flag, so the state must live as long as the
    // request; the shared_ptr held by saveUsername sees to that.
    bool busy = false;
};

// Checks the input, sends the change, then brings the session in line with the reply. It runs
// detached, so its parameters are taken by value: the coroutine keeps its own copies after the
// button callback has returned.
QCoro::Task<void> saveUsername(core::ProviderContainer* container, QPointer<QWidget> host, DialogRoute<bool> route,
                               std::shared_ptr<UsernameDialogState> state) {
    // A second press while a request runs ends here, as does a call after the fields are gone.
    if (state->busy || !state->username || !state->currentPassword) co_return;
    const QString username = state->username->text().trimmed();
    // A name of three spaces trims to nothing: the toast shows, busy is still false and the dialog
    // stays usable for another try.
    if (username.isEmpty()) {
        if (host) showAppToast(host, AppLang::t(QStringLiteral("Inserisci uno username.")), ToastOptions{.isError = true});
        co_return;
    }
    // Set before the first suspension, so no other press can slip in between the check above and
    // the request.
    state->busy = true;
    TrainerService::AccountChanges changes;
    changes.username = username;
    // The password is sent exactly as typed; only the username is trimmed.
    const QString current = state->currentPassword->text();
    const std::shared_ptr<TrainerService> service = container->read(trainerServiceProvider);
    // The locals current and changes live in this coroutine's frame, so they stay valid for as
    // long as the request needs them.
    QCoro::Task<QJsonObject> request = service->updateAccount(current, changes);
    const std::optional<QJsonObject> saved = co_await proAccountSaved(host, route, request, &state->busy);
    // No reply means nothing was confirmed, so the session keeps the old username.
    if (!saved) co_return;
    const QJsonObject reply = *saved;
    AuthNotifier& auth = container->notifier(authProvider);
    // The name in the reply is used, not the typed one. If it is missing or not a string this is
    // empty, and the session user is left as it is until the refresh below.
    const QString stored = reply.value(QLatin1String("username")).toString();
    if (const std::optional<User> user = auth.state().user; user && !stored.isEmpty()) {
        User::Changes c;
        c.username = stored;
        auth.updateUser(user->copyWith(c));
    }
    // The username is already stored and copied into the session here, so a failed refresh is
    // swallowed and does not turn a successful change into an error.
    try {
        co_await auth.refreshCurrentUser();
    } catch (...) {
    }
    // The host may have been destroyed during the awaits, and the toast needs it.
    if (!host) co_return;
    refreshAfterUsernameChange(*container);
    showAppToast(host, AppLang::t(QStringLiteral("Username aggiornato")));
}

// The delete-all dialog's controls, disabled together while the request runs.
struct DeleteAllState {
    QPointer<QLineEdit> field;
    QPointer<QLabel> error;
    QPointer<AppActionButton> exportButton;
    QPointer<AppActionButton> cancel;
    QPointer<AppActionButton> confirm;
    bool busy = false;

    // The one place that moves the dialog between its states: show(true, nullopt) locks the
    // controls and clears the error, show(false, text) unlocks them and shows the text. Each
    // pointer is tested, since the widgets can be gone, and cancel and confirm are null until the
    // dialog's actions are built.
    void show(bool running, const std::optional<QString>& text) {
        busy = running;
        if (field) field->setEnabled(!running);
        if (exportButton) exportButton->setEnabledOverride(!running);
        if (cancel) cancel->setEnabledOverride(!running);
        if (confirm) {
            confirm->setEnabledOverride(!running);
            confirm->setLabel(running ? AppLang::t(QStringLiteral("Cancello…")) : AppLang::t(QStringLiteral("Cancella tutto")));
        }
        if (error) {
            error->setText(text.value_or(QString()));
            error->setVisible(text.has_value());
        }
    }
};

// Sends the typed password or username as proof and deletes the library. Both the danger button
// and the Enter key in the field lead here, so the busy check is what keeps the two from starting
// a second request.
QCoro::Task<void> submitDeleteAll(core::ProviderContainer* container, QPointer<QWidget> host, DialogRoute<bool> route,
                                  std::shared_ptr<DeleteAllState> state) {
    if (state->busy || !state->field) co_return;
    const QString text = state->field->text().trimmed();
    // An empty field is answered inside the dialog, without a request.
    if (text.isEmpty()) {
        state->show(false, AppLang::t(QStringLiteral("Inserisci password o username")));
        co_return;
    }
    state->show(true, std::nullopt);
    // The optional tells failure from success, so a library with nothing in it still counts as
    // done and reports 0 workouts.
    std::optional<int> deleted;
    QString failure;
    try {
        deleted = co_await container->read(trainerServiceProvider)->deleteAllWorkouts(text);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    // The dialog closed while the request ran, so there are no controls left to update.
    if (!route.route()) co_return;
    if (!deleted) {
        // The error text is searched for two known phrases. A text holding "Password errata" shows
        // just that phrase; a text with neither shows the general request to try again, and the
        // details are not displayed.
        QString shown = AppLang::t(QStringLiteral("Verifica fallita, riprova"));
        if (failure.contains(QStringLiteral("Password errata"))) shown = AppLang::t(QStringLiteral("Password errata"));
        else if (failure.contains(QStringLiteral("Username errato"))) shown = AppLang::t(QStringLiteral("Username errato"));
        state->show(false, shown);
        co_return;
    }
    // The dialog closes first, and the toast then goes to the host page, which remains on screen.
    route.pop(true);
    container->invalidate(trainerDataProvider);
    if (host) showAppToast(host, AppLang::tArgs(QStringLiteral("Eliminati {n} workout"), {{QStringLiteral("n"), *deleted}}));
}

}  // namespace

// Builds the rows from the user as known at this moment, in three groups: identity, security and
// account status. The callbacks read their data later, when pressed.
QList<QList<SettingsRow>> TrainerSettingsContent::_accountRows() {
    // The callbacks hold this page weakly and test it before they use this object, because a row
    // can be pressed or kept after the page has gone.
    QPointer<QWidget> host = view();
    core::ProviderContainer* container = &m_container;
    const std::optional<User> user = m_container.read(currentUserProvider);
    const QString username = user ? user->username : QString();
    const QString email = user && user->email ? user->email->trimmed() : QString();

    QList<SettingsRow> info;
    info.append(accountRow(QStringLiteral("Username"), username.isEmpty() ? QStringLiteral("—") : username, std::nullopt,
                           QStringLiteral("Modifica"),
                           [this, host] {
                               if (host) platform::runDetached(_showEditUsernameDialog());
                           },
                           QStringLiteral("usernameRow")));
    // The e-mail and password rows share this callback, since one dialog edits both.
    const auto editAccount = [this, host] {
        if (host) platform::runDetached(_showEditAccountDialog());
    };
    // The flag is passed by address, so whether the e-mail is revealed belongs to this object and
    // survives a new list of rows.
    info.append(proEmailRow(*this, email, &_emailRevealed, editAccount));

    const QList<SettingsRow> security{proPasswordRow(editAccount), proBiometricRow(*container)};

    // Signing out needs only the container, so it captures neither the page nor this object.
    const auto signOut = [container] { platform::runDetached(container->notifier(authProvider).logout()); };
    QList<SettingsRow> status;
    // No other sign-in client is kept on this desktop: switching account is signing out.
    status.append(accountRow(QStringLiteral("Cambia account"), std::nullopt, QStringLiteral("Esci e scegli un altro profilo Google"),
                             QStringLiteral("Cambia"), signOut, QStringLiteral("switchAccountRow")));
    status.append(accountRow(QStringLiteral("Backup della libreria"), std::nullopt,
                             QStringLiteral("Scarica workout, split e cartelle in un file .mvdoc"), QStringLiteral("Esporta"),
                             [host, container] {
                                 if (host) platform::runDetached(exportLibraryBackup(host, *container));
                             },
                             QStringLiteral("libraryBackupRow")));
    status.append(accountRow(QStringLiteral("Ripristina da backup"), std::nullopt,
                             QStringLiteral("Importa un file .mvdoc; quello che c'è già viene saltato"), QStringLiteral("Importa"),
                             [host, container] {
                                 if (host) platform::runDetached(importLibraryBackup(host, *container));
                             },
                             QStringLiteral("libraryRestoreRow")));
    // The row that empties the library is offered only where the page opens in place; elsewhere
    // the group goes straight from restore to sign-out.
    if (host && opensInPlace(host)) {
        SettingsRow wipe = accountRow(QStringLiteral("Cancella tutti i workout"), std::nullopt,
                                      QStringLiteral("Svuota la libreria allenamenti · richiede password o username"),
                                      QStringLiteral("Cancella"),
                                      [this, host] {
                                          if (host) platform::runDetached(_confirmDeleteAllWorkouts());
                                      },
                                      QStringLiteral("deleteAllWorkoutsRow"));
        // accountRow has no parameter for the danger look, so it is set on the row before the copy
        // goes into the list.
        wipe.danger = true;
        status.append(wipe);
    }
    status.append(proSignOutRow(*container));
    status.append(proDeleteAccountRow(*this, *container));
    return {info, security, status};
}

// Builds the two fields and leaves the checks and the request to saveUsername. Each opening has
// its own state, shared by every press of the save button, so busy covers the whole life of that
// dialog.
QCoro::Task<void> TrainerSettingsContent::_showEditUsernameDialog() {
    QPointer<QWidget> host = view();
    if (!host) co_return;
    core::ProviderContainer* container = &m_container;
    const std::optional<User> user = m_container.read(currentUserProvider);
    auto state = std::make_shared<UsernameDialogState>();
    QLineEdit* name = settingsDialogField(AppLang::t(QStringLiteral("Il tuo username")), user ? user->username : QString(), false, true);
    name->setObjectName(QStringLiteral("editUsernameField"));
    // Asks on-screen keyboards not to capitalise or predict, so the username is entered as typed.
    name->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    QLineEdit* current = settingsDialogField(AppLang::t(QStringLiteral("Password attuale (per confermare)")), QString(), true);
    current->setObjectName(QStringLiteral("usernamePasswordField"));
    state->username = name;
    state->currentPassword = current;
    const QList<QWidget*> fields{name, current};
    QWidget* content = proAccountFields(fields, AppLang::t(QStringLiteral(
                                                    "Lo username è il nome con cui accedi e quello che i clienti vedono in chat e community: "
                                                    "dal prossimo accesso usa quello nuovo.")));
    const std::function<void(DialogRoute<bool>)> save = [container, host, state](DialogRoute<bool> route) {
        platform::runDetached(saveUsername(container, host, route, state));
    };
    const QString title = AppLang::t(QStringLiteral("Modifica username"));
    co_await showProAccountForm(host, title, content, save);
}

// Supplies the shared account dialog with the trainer's own update call; the form and its handling
// live in that dialog.
QCoro::Task<void> TrainerSettingsContent::_showEditAccountDialog() {
    QPointer<QWidget> host = view();
    if (!host) co_return;
    core::ProviderContainer* container = &m_container;
    ProAccountCalls calls;
    calls.update = [container](const QString& current, const QString& email,
                                const std::optional<QString>& password) -> QCoro::Task<QJsonObject> {
        // The password is left empty when the dialog passes none, while the e-mail is set on every
        // call.
        TrainerService::AccountChanges changes;
        changes.email = email;
        changes.password = password;
        const std::shared_ptr<TrainerService> service = container->read(trainerServiceProvider);
        const QJsonObject reply = co_await service->updateAccount(current, changes);
        co_return reply;
    };
    co_await showProAccountDialog(host, *container, calls);
}

// Builds the confirmation in two steps: the field, error and export button enter the state here,
// cancel and confirm when actionsBuilder runs. The button callbacks own the state, and the state
// points back to the widgets weakly, so no ownership cycle forms.
QCoro::Task<void> TrainerSettingsContent::_confirmDeleteAllWorkouts() {
    QPointer<QWidget> host = view();
    if (!host) co_return;
    core::ProviderContainer* container = &m_container;
    auto state = std::make_shared<DeleteAllState>();
    // A backup cannot be started while the deletion is running: the button is disabled then, and
    // the callback checks busy as well.
    auto* exportButton = new AppActionButton(AppLang::t(QStringLiteral("Esporta backup prima")), [host, container, state] {
        if (host && !state->busy) platform::runDetached(exportLibraryBackup(host, *container));
    });
    exportButton->setObjectName(QStringLiteral("deleteAllExport"));
    QLineEdit* field = settingsDialogField(AppLang::t(QStringLiteral("Password o username")), QString(), true, true);
    field->setObjectName(QStringLiteral("deleteAllField"));
    QLabel* error = ui::text(QString(), ui::TextStyle::of(12, 500, ClientColors::danger()));
    error->setObjectName(QStringLiteral("deleteAllError"));
    error->setWordWrap(true);
    error->hide();
    state->field = field;
    state->error = error;
    state->exportButton = exportButton;
    auto* content = new QWidget();
    content->setLayout(ui::vbox(
        {proAccountNote(QStringLiteral("Eliminerai TUTTA la tua libreria di allenamenti. L'operazione non è reversibile.")), ui::gap(10),
         exportButton, ui::gap(12),
         proAccountNote(QStringLiteral("Conferma con la tua password — se accedi con Google o Apple, digita il tuo username.")),
         ui::gap(8), field, ui::gap(4), error}));
    AppDialogOptions<bool> options;
    options.actionsBuilder = [container, host, state, field](const DialogRoute<bool>& route) {
        // Cancelling is refused during the request, so this button cannot hide the outcome of a
        // deletion already sent.
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route, state] {
            if (!state->busy) route.dismiss();
        });
        cancel->setObjectName(QStringLiteral("deleteAllCancel"));
        auto* confirm = new AppActionButton(
            AppLang::t(QStringLiteral("Cancella tutto")),
            [container, host, route, state] { platform::runDetached(submitDeleteAll(container, host, route, state)); },
            AppActionVariant::danger);
        confirm->setIcon(AppIcons::trash);
        confirm->setObjectName(QStringLiteral("deleteAllConfirm"));
        state->cancel = cancel;
        state->confirm = confirm;
        // The confirm button is the context object, so the connection ends with it and Enter
        // cannot submit after the actions are gone.
        QObject::connect(field, &QLineEdit::returnPressed, confirm, [container, host, route, state] {
            platform::runDetached(submitDeleteAll(container, host, route, state));
        });
        return QList<QWidget*>{cancel, confirm};
    };
    const QString title = AppLang::t(QStringLiteral("Cancella tutti i workout"));
    co_await showAppDialog<bool>(host, title, content, std::move(options));
}
