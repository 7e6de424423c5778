/*
 * Builds the settings pages and rows for a professional's account and runs the work behind them:
 * changing e-mail and password, replacing or removing the profile picture. The row and page
 * builders return plain descriptions whose callbacks start detached tasks or ask the content to
 * rebuild, so a new state appears once the rows are built again. The account dialog goes from the
 * form to the save task, then to a shared step that awaits the request and closes the dialog. Long
 * tasks hold their widget in a QPointer and test it after waiting. Containers, providers and flags
 * are held as bare pointers, so they must outlive the rows and tasks.
 */
#include "screens/pro/pro_settings_kit.h"

#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "models/user.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/community_providers.h"
#include "providers/session_providers.h"
#include "platform/crash_reporting.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"
#include "services/upload_service.h"
#include "utils/api_error_text.h"
#include "widgets/account/account_deletion.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/account/feedback_sheet.h"
#include "widgets/file_pickers.h"
#include "widgets/media/image_crop_sheet.h"
#include "widgets/account/language_sheet.h"
#include "widgets/layout.h"
#include "widgets/account/date_format_picker.h"
#include "widgets/overlay_route.h"
#include "widgets/receipts/professional_fiscal_section.h"
#include "widgets/card_payments/professional_stripe_connect_card.h"
#include "widgets/account/settings_biometric_row.h"
#include "widgets/shell/settings_frame.h"
#include "widgets/account/ui_scale_picker.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// One opening of the account dialog: its fields and its busy flag.
struct ProAccountDialogState {
    // The line edits belong to the dialog and can be destroyed while this state is still shared by
    // the save callback, hence the guarded pointers. A null one makes the save stop before it
    // reads any text.
    QPointer<QLineEdit> email;
    QPointer<QLineEdit> newPassword;
    QPointer<QLineEdit> currentPassword;
    // Raised when a save starts and lowered again only if the request fails. After a success it
    // stays up, so another tap on "Salva" while the dialog is closing sends nothing.
    bool busy = false;
};

// Saves the form, then sends the verification mail if the reply says the address changed. The
// parameters are taken by value because the task outlives the tap that started it: its own copies
// keep the callbacks and the busy flag alive across each wait.
QCoro::Task<void> saveProAccount(ProAccountCalls calls, QPointer<QWidget> host, DialogRoute<bool> route,
                                 std::shared_ptr<ProAccountDialogState> state) {
    if (state->busy || !state->email || !state->newPassword || !state->currentPassword) co_return;
    state->busy = true;
    // E-mail and new password are trimmed, while the current password goes out exactly as typed. A
    // new password of three spaces trims to empty and is sent as none, and " abcd1234 " is sent as
    // "abcd1234".
    const QString email = state->email->text().trimmed();
    const QString next = state->newPassword->text().trimmed();
    const std::optional<QString> password = next.isEmpty() ? std::nullopt : std::optional<QString>(next);
    const QString current = state->currentPassword->text();
    // The request must be a named local: proAccountSaved takes it by reference and waits on it, so
    // it has to live in this task's frame until that wait ends.
    QCoro::Task<QJsonObject> request = calls.update(current, email, password);
    const std::optional<QJsonObject> saved = co_await proAccountSaved(host, route, request, &state->busy);
    // None means that the request failed, with its error already handled, or that the dialog was
    // gone when the reply came. Both end here without a success message or a verification mail.
    if (!saved) co_return;
    const QJsonObject reply = *saved;
    // The reply decides whether the address changed, not a comparison with the old text. A missing
    // "email_changed" reads as false and leads to the plain "Account aggiornato".
    const bool changed = reply.value(QLatin1String("email_changed")).toBool();
    const QString address = reply.value(QLatin1String("email")).toString();
    // The account is already saved at this point, so a failed mail must not look like a failed
    // save. The error is swallowed and only picks which message is shown.
    bool mailSent = true;
    if (changed) {
        try {
            co_await calls.resendVerification();
        } catch (...) {
            mailSent = false;
        }
    }
    if (!host) co_return;
    // A verification mail that did not go out is not reported as sent.
    if (!changed) showAppToast(host, AppLang::t(QStringLiteral("Account aggiornato")));
    else if (mailSent) showAppToast(host, QStringLiteral("Account aggiornato — email di verifica inviata a ") + address);
    else
        showAppToast(host, QStringLiteral("Account aggiornato — email di verifica non inviata a ") + address +
                               QStringLiteral(": richiedila di nuovo più tardi"),
                     ToastOptions{.isError = true});
}

}  // namespace

// Cuts the first "Exception: " out of the error text, wherever it stands, and keeps what comes
// before and after it. The 11 is the length of that marker with its trailing space: "Exception:
// Password errata" becomes "Password errata".
QString proAccountFailureText(std::exception_ptr error) {
    QString text = apiErrorText(error);
    const qsizetype at = text.indexOf(QStringLiteral("Exception: "));
    if (at >= 0) text.remove(at, 11);
    return text;
}

QLabel* proAccountNote(const QString& text) {
    QLabel* note = ui::text(text, ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    note->setWordWrap(true);
    return note;
}

// Stacks the fields with a gap of 10 after each one, the last included, so the note is set apart
// from the field above it. Setting the layout makes the returned widget the parent of what was
// added, so the fields are destroyed with it.
QWidget* proAccountFields(const QList<QWidget*>& fields, const QString& note) {
    QVBoxLayout* column = ui::vbox({});
    for (QWidget* field : fields) ui::add(column, {field, ui::gap(10)});
    ui::add(column, {proAccountNote(note)});
    auto* content = new QWidget();
    content->setLayout(column);
    return content;
}

// Shows the content with "Annulla" and "Salva" and finishes when the dialog closes. "Salva" does
// not close anything by itself: onSave receives the route and must pop it once the work has
// succeeded, which lets a failed save keep the typed text on screen.
QCoro::Task<void> showProAccountForm(QWidget* context, QString title, QWidget* content, std::function<void(DialogRoute<bool>)> onSave) {
    QPointer<QWidget> host(context);
    if (!host) co_return;
    AppDialogOptions<bool> options;
    options.actionsBuilder = [onSave](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("accountDialogCancel"));
        QWidget* save = settingsPrimaryDialogButton(QStringLiteral("Salva"), [onSave, route] { onSave(route); });
        return QList<QWidget*>{cancel, save};
    };
    // The dialog's result is dropped on purpose of the flow: the save callback shows its own
    // messages, so callers learn nothing from this task beyond the closing.
    co_await showAppDialog<bool>(host, title, content, std::move(options));
}

// Waits for a request started by the caller, then either reports the failure and leaves the dialog
// open, or closes it and returns the reply. Both the request and the busy flag are borrowed: they
// must stay alive until this task ends, and busy must not be null.
QCoro::Task<std::optional<QJsonObject>> proAccountSaved(QWidget* context, DialogRoute<bool> route, QCoro::Task<QJsonObject>& request,
                                                        bool* busy) {
    // QCoro runs a task at once up to its first wait, so the bare pointer is turned into a guarded
    // one while the caller's widget still exists. The other tasks here that take a bare widget
    // pointer do the same.
    QPointer<QWidget> host(context);
    QJsonObject reply;
    std::exception_ptr failure;
    try {
        reply = co_await request;
    } catch (...) {
        failure = std::current_exception();
    }
    // The flag is lowered before the host is tested, so a retry from the open dialog is possible
    // whether or not a toast could be shown.
    if (failure) {
        *busy = false;
        if (host) showAppToast(host, proAccountFailureText(failure), ToastOptions{.isError = true});
        co_return std::nullopt;
    }
    // The dialog may have been closed while the request ran. There is then nothing left to pop,
    // and the reply is dropped even though the request itself succeeded.
    if (!route.route()) co_return std::nullopt;
    route.pop(true);
    co_return reply;
}

// Opens the form with the given address filled in. State is created per opening and shared with
// the save callback, so two openings never share a busy flag or fields.
QCoro::Task<void> showProAccountDialog(QWidget* context, QString email, ProAccountCalls calls) {
    QPointer<QWidget> host(context);
    if (!host) co_return;
    auto state = std::make_shared<ProAccountDialogState>();
    QLineEdit* mail = settingsDialogField(QStringLiteral("Email"), email, false, true);
    mail->setObjectName(QStringLiteral("editEmailField"));
    mail->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    QLineEdit* next = settingsDialogField(AppLang::t(QStringLiteral("Nuova password (opzionale, min 8)")), QString(), true);
    next->setObjectName(QStringLiteral("editNewPasswordField"));
    QLineEdit* current = settingsDialogField(AppLang::t(QStringLiteral("Password attuale (per confermare)")), QString(), true);
    current->setObjectName(QStringLiteral("editCurrentPasswordField"));
    state->email = mail;
    state->newPassword = next;
    state->currentPassword = current;
    const QList<QWidget*> fields{mail, next, current};
    QWidget* content = proAccountFields(
        fields, QStringLiteral("Cambiando email dovrai verificarla di nuovo: ti invieremo subito il link al nuovo indirizzo."));
    // Each tap starts its own detached task with copies of the calls and the shared state. The
    // busy flag in that state is what turns a second tap into a no-op.
    const std::function<void(DialogRoute<bool>)> save = [calls, host, state](DialogRoute<bool> route) {
        platform::runDetached(saveProAccount(calls, host, route, state));
    };
    const QString title = AppLang::t(QStringLiteral("Modifica account"));
    co_await showProAccountForm(host, title, content, save);
}

QCoro::Task<void> showProAccountDialog(QWidget* host, core::ProviderContainer& container, ProAccountCalls calls) {
    const std::optional<User> user = container.read(currentUserProvider);
    const QString email = user && user->email ? *user->email : QString();
    // A resend call given by the caller wins. The default looks up the API client when the mail is
    // due, not when the dialog opens.
    if (!calls.resendVerification) {
        core::ProviderContainer* c = &container;
        calls.resendVerification = [c]() -> QCoro::Task<void> {
            const std::shared_ptr<ApiClient> api = c->read(apiClientProvider);
            return client_replies::asNothing(api->post(QStringLiteral("/api/auth/resend-verification")));
        };
    }
    return showProAccountDialog(host, email, std::move(calls));
}

// Picks, crops, uploads and registers a new picture, in that order. Both callbacks may be empty.
// The API client is held by reference across several waits, so it must outlive the task.
QCoro::Task<void> changeProProfilePicture(QWidget* context, ApiClient& api, std::function<void(bool)> uploading,
                                          std::function<void()> stored) {
    QPointer<QWidget> host(context);
    const std::optional<PickedMedia> picked = pickImageCompat(90);
    // The host is tested again because it can disappear while the picker is open. A cancelled pick
    // or a file without bytes ends quietly.
    if (!picked || picked->bytes.isEmpty() || !host) co_return;
    std::optional<QByteArray> cropped;
    if (OverlayRoute::of(host)) {
        // Inside the settings window a pushed page would open under it: the crop opens above it.
        const QByteArray bytes = picked->bytes;
        const std::function<QWidget*(const DialogRoute<QByteArray>&)> build = [bytes](const DialogRoute<QByteArray>&) {
            auto* page = new ImageCropSheet(bytes);
            page->setMinimumSize(px(640), px(640));
            return static_cast<QWidget*>(page);
        };
        AppSheetOptions options;
        options.forceCenter = true;
        options.isScrollControlled = true;
        options.desktopMaxWidth = 720;
        options.constraints = QSize(720, 760);
        const QColor background = ClientColors::background();
        cropped = co_await showAppBottomSheet<QByteArray>(host, build, background, options);
    } else {
        cropped = co_await showImageCropSheet(host, picked->bytes);
    }
    // Leaving the crop ends here, before the uploading flag is raised, so there is nothing to
    // reset.
    if (!cropped || !host) co_return;
    if (uploading) uploading(true);
    std::exception_ptr failure;
    try {
        // The crop page always hands back a JPEG, whatever the picked file was.
        UploadService uploads(api);
        const QString type = QStringLiteral("image/jpeg");
        const QString ext = QStringLiteral("jpg");
        const QString kind = QStringLiteral("profile_picture");
        // Two steps are needed: the bytes go to storage first, then the returned object path is
        // sent to the API to complete the change. If either throws, stored is not called and the
        // error toast is shown.
        const DirectUploadResult done = co_await uploads.uploadToStorage(*cropped, type, ext, kind);
        const QJsonObject body{{QStringLiteral("object_path"), done.objectPath}};
        const QString path = QStringLiteral("/api/profile/picture/complete");
        co_await api.post(path, body);
        // Runs before the host is tested, so the cached data is refreshed even if the page was
        // closed during the upload.
        if (stored) stored();
    } catch (...) {
        failure = std::current_exception();
    }
    // The uploading callback may reach into the page that owns the host, so it must not run once
    // the host is gone.
    if (!host) co_return;
    if (uploading) uploading(false);
    if (failure)
        showAppToast(host, AppLang::tArgs(QStringLiteral("Errore upload: {e}"), {{QStringLiteral("e"), apiErrorText(failure)}}),
                     ToastOptions{.isError = true});
    else showAppToast(host, AppLang::t(QStringLiteral("Foto profilo aggiornata")));
}

// Deletes the picture, then calls removed before testing the host, so that a closed page still
// gets its data refreshed. On failure removed is skipped and only the error is shown.
QCoro::Task<void> removeProProfilePicture(QWidget* context, ApiClient& api, std::function<void()> removed) {
    QPointer<QWidget> host(context);
    std::exception_ptr failure;
    try {
        const QString path = QStringLiteral("/api/profile/picture");
        co_await api.del(path);
        if (removed) removed();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!host) co_return;
    if (failure)
        showAppToast(host, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), apiErrorText(failure)}}),
                     ToastOptions{.isError = true});
    else showAppToast(host, AppLang::t(QStringLiteral("Foto profilo rimossa")));
}

// Connects the picture change to a settings page. The task keeps the addresses of the content, the
// flag and the provider, so data must be a long-lived provider object and not a temporary.
QCoro::Task<void> changeProPicture(SettingsContent& content, core::ProviderContainer& providers, bool* uploading, ApiClient& api,
                                   const core::ProviderBase& data) {
    SettingsContent* owner = &content;
    core::ProviderContainer* container = &providers;
    const core::ProviderBase* stale = &data;
    // The flag is written before the rebuild is requested, so the rebuilt row can read the new
    // value.
    std::function<void(bool)> flag = [owner, uploading](bool on) {
        *uploading = on;
        owner->requestRebuild();
    };
    // The community feed is invalidated along with the caller's provider, so both are read afresh
    // after a new picture.
    std::function<void()> stored = [container, stale] {
        container->invalidate(*stale);
        container->invalidate(communityFeedProvider);
    };
    return changeProProfilePicture(content.view(), api, std::move(flag), std::move(stored));
}

QCoro::Task<void> removeProPicture(SettingsContent& content, core::ProviderContainer& providers, ApiClient& api,
                                   const core::ProviderBase& data) {
    core::ProviderContainer* container = &providers;
    const core::ProviderBase* stale = &data;
    std::function<void()> removed = [container, stale] { container->invalidate(*stale); };
    return removeProProfilePicture(content.view(), api, std::move(removed));
}

SettingsPageSpec proAccountPage() {
    return settingsPageSpec("account", "Account", AppIcons::profile,
                            {QStringLiteral("Informazioni dell'account"), QStringLiteral("Password e sicurezza"),
                             QStringLiteral("Stato dell'account")});
}

SettingsPageSpec proPaymentsPage() {
    return settingsPageSpec("payments", "Pagamenti", AppIcons::wallet, {QStringLiteral("Stripe Connect")});
}

SettingsPageSpec proFiscalPage() {
    return settingsPageSpec("fiscal", "Anagrafica fiscale", AppIcons::documentText, {QStringLiteral("Dati fiscali")});
}

// The row holds a builder, not a widget: every call makes a new card. The container is kept by
// address and must outlive the row.
SettingsRow proStripeCardRow(core::ProviderContainer& container, const QString& name) {
    core::ProviderContainer* c = &container;
    return settingsCustomRow([c] { return static_cast<QWidget*>(new ProfessionalStripeConnectCard(*c)); }, name);
}

SettingsRow proFiscalRow(core::ProviderContainer& container, const QString& name) {
    core::ProviderContainer* c = &container;
    return settingsCustomRow([c] { return static_cast<QWidget*>(new ProfessionalFiscalSection(*c)); }, name);
}

// Opening this entry launches the language sheet over the host. The preferences are read at that
// moment, and nothing happens if the host has been destroyed since the page was described.
SettingsPageSpec proLanguagePage(QWidget* context, core::ProviderContainer& container) {
    core::ProviderContainer* c = &container;
    QPointer<QWidget> host(context);
    SettingsPageSpec page = settingsPageSpec("language", "Lingua", AppIcons::language, {QStringLiteral("Lingua")});
    page.onOpen = [c, host] {
        if (host) platform::runDetached(showLanguageSheet(host, *c->read(prefsProvider)));
    };
    return page;
}

SettingsPageSpec proFeedbackPage(QWidget* context, core::ProviderContainer& container) {
    core::ProviderContainer* c = &container;
    QPointer<QWidget> host(context);
    SettingsPageSpec page = settingsPageSpec("feedback", "Invia feedback", AppIcons::megaphone, {QStringLiteral("Feedback")});
    page.onOpen = [c, host] {
        if (host) platform::runDetached(showFeedbackSheet(host, *c));
    };
    return page;
}

// Offers the same sheet as proLanguagePage, but from a row inside a page: one group with one row.
QList<QList<SettingsRow>> proLanguageRows(QWidget* context, core::ProviderContainer& container) {
    core::ProviderContainer* c = &container;
    QPointer<QWidget> host(context);
    return {{settingsNavRow(QStringLiteral("Lingua"), QStringLiteral("Italiano o inglese"),
                            [host, c] {
                                if (host) platform::runDetached(showLanguageSheet(host, *c->read(prefsProvider)));
                            },
                            QStringLiteral("languageRow"))}};
}

QList<QList<SettingsRow>> proFeedbackRows(QWidget* context, core::ProviderContainer& container) {
    core::ProviderContainer* c = &container;
    QPointer<QWidget> host(context);
    return {{settingsButtonRow(QStringLiteral("Invia feedback"), std::nullopt, QStringLiteral("Scrivi"),
                               [host, c] {
                                   if (host) platform::runDetached(showFeedbackSheet(host, *c));
                               },
                               QStringLiteral("feedbackRow"), QStringLiteral("Bug, suggerimenti, domande"))}};
}

// The switch position is read from the current theme when the row is built, so changing the theme
// must be followed by a rebuild.
SettingsRow proLightThemeRow(SettingsContent& content) {
    SettingsRow light;
    light.label = QStringLiteral("Tema chiaro");
    light.badge = QStringLiteral("Beta");
    light.subtitle = QStringLiteral("Sfondo chiaro al posto di quello scuro. Alcune schermate sono ancora da rifinire.");
    light.switchValue = ClientColors::isLight();
    light.name = QStringLiteral("lightThemeRow");
    SettingsContent* owner = &content;
    QPointer<QWidget> host = content.view();
    // The incoming value is ignored and the theme is flipped from its present state. The host test
    // comes first because owner is a bare pointer to the content behind that view.
    light.onSwitch = [owner, host](bool) {
        if (!host) return;
        ClientColors::toggle();
        owner->requestRebuild();
    };
    return light;
}

// Returns two groups of one row each, dates first and then scale, so that they stay separate.
// Preferences are read when a picker is built.
QList<QList<SettingsRow>> proDateAndScaleRows(core::ProviderContainer& container) {
    core::ProviderContainer* c = &container;
    QList<SettingsRow> dates{settingsCustomRow([c] { return static_cast<QWidget*>(new DateFormatPicker(*c->read(prefsProvider))); },
                                               QStringLiteral("dateFormatRow"))};
    QList<SettingsRow> scale{settingsCustomRow([c] { return static_cast<QWidget*>(new UiScalePicker(*c->read(prefsProvider))); },
                                               QStringLiteral("uiScaleRow"))};
    return {dates, scale};
}

// Shows the address masked until it is revealed. An empty address gives "Non impostata" and gets
// no reveal toggle, and revealed is then not read at all.
SettingsRow proEmailRow(SettingsContent& content, const QString& email, bool* revealed, std::function<void()> onEdit) {
    SettingsRow mail = settingsButtonRow(
        QStringLiteral("E-mail"), email.isEmpty() ? QStringLiteral("Non impostata") : *revealed ? email : settingsMaskEmail(email),
        QStringLiteral("Modifica"), std::move(onEdit), QStringLiteral("emailRow"));
    if (!email.isEmpty()) {
        SettingsContent* owner = &content;
        mail.revealed = *revealed;
        // The text was fixed when the row was built, so flipping the caller's flag shows nothing
        // until the rebuild. The flag lives with the caller and must outlast the row.
        mail.onToggleReveal = [owner, revealed] {
            *revealed = !*revealed;
            owner->requestRebuild();
        };
    }
    return mail;
}

SettingsRow proPasswordRow(std::function<void()> onEdit) {
    return settingsButtonRow(QStringLiteral("Password"), std::nullopt, QStringLiteral("Modifica"), std::move(onEdit),
                             QStringLiteral("passwordRow"));
}

SettingsRow proBiometricRow(core::ProviderContainer& container) {
    core::ProviderContainer* c = &container;
    return settingsCustomRow([c] { return static_cast<QWidget*>(new SettingsBiometricRow(*c)); }, QStringLiteral("biometricRow"));
}

// The tap starts the logout directly, with no question asked by this row. It needs no host widget
// because it opens nothing.
SettingsRow proSignOutRow(core::ProviderContainer& container) {
    core::ProviderContainer* c = &container;
    return settingsButtonRow(QStringLiteral("Disconnetti"), std::nullopt, QStringLiteral("Disconnetti"),
                             [c] { platform::runDetached(c->notifier(authProvider).logout()); }, QStringLiteral("accountSignOutRow"),
                             QStringLiteral("Esci dal tuo account"));
}

// The tap opens the deletion dialog and deletes nothing itself. It does nothing once the page's
// view is gone.
SettingsRow proDeleteAccountRow(SettingsContent& content, core::ProviderContainer& container) {
    core::ProviderContainer* c = &container;
    QPointer<QWidget> host = content.view();
    SettingsRow erase = settingsButtonRow(QStringLiteral("Elimina account"), std::nullopt, QStringLiteral("Elimina"),
                                          [host, c] {
                                              if (host) platform::runDetached(showAccountDeletionDialog(host, *c));
                                          },
                                          QStringLiteral("deleteAccountRow"), QStringLiteral("Rimuove i tuoi dati personali. Irreversibile."));
    erase.danger = true;
    return erase;
}

// Uploading takes precedence in the status text, while the button label depends on hasPicture
// alone. With uploading true and hasPicture false the row reads "Caricamento…" beside "Carica".
SettingsRow proPictureRow(bool uploading, bool hasPicture, const QString& changeLabel, std::function<void()> onTap) {
    SettingsRow picture = settingsButtonRow(
        QStringLiteral("Foto profilo"),
        uploading ? QStringLiteral("Caricamento…") : hasPicture ? QStringLiteral("Impostata") : QStringLiteral("Nessuna foto"),
        hasPicture ? changeLabel : QStringLiteral("Carica"), {}, QStringLiteral("profilePictureRow"));
    // The row is created with an empty tap and gets the real one only when idle, so a second
    // upload cannot be started from it while one runs.
    if (!uploading) picture.onTap = std::move(onTap);
    return picture;
}

// Only a truly empty bio shows the invitation to add one; a bio made of spaces counts as present
// and is shown as it is.
SettingsRow proBioRow(const QString& bio, std::function<void()> onEdit) {
    return settingsButtonRow(QStringLiteral("Bio"), bio.isEmpty() ? QStringLiteral("Aggiungi una bio") : bio, QStringLiteral("Modifica"),
                             std::move(onEdit), QStringLiteral("bioRow"));
}
