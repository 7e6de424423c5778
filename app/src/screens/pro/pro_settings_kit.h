#pragma once
// What the professionals' settings (trainer and nutritionist) share: the
// account dialog "Modifica account" (e-mail, an optional new password and
// the current one) with its verification mail, the builder of the other
// account dialogs (fields, note, the cancel/save pair, one save at a time,
// the failure text) and the profile picture's change (pick, crop, upload
// as the cropped JPEG, then "/api/profile/picture/complete") and removal;
// the pages and rows both roles show alike ("Account", "Pagamenti",
// "Anagrafica fiscale", "Lingua", "Invia feedback", the e-mail, password,
// sign-out and deletion rows, the picture and bio rows, "Tema chiaro", the
// date format and the scale). Each role passes the calls of its own
// service and what to reload once the server took it.
// Typed passwords stay in the fields and the request body: nothing of them
// is logged or stored.
//
//   ProAccountCalls calls{.update = …, .resendVerification = …};
//   co_await showProAccountDialog(view(), email, calls);

#include "widgets/shell/settings_frame.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class ApiClient;
class QLabel;
class QWidget;
namespace core {
class ProviderBase;
class ProviderContainer;
}
template <typename T>
class DialogRoute;

struct ProAccountCalls {
    // PUT "/api/trainer/account": the current password as typed, the e-mail
    // trimmed, the new password trimmed and only when not blank.
    // The arguments outlive the call: the caller waits for it.
    std::function<QCoro::Task<QJsonObject>(const QString& current, const QString& email, const std::optional<QString>& password)> update;
    // POST "/api/auth/resend-verification", after a reply with "email_changed".
    std::function<QCoro::Task<void>()> resendVerification;
};

// "Modifica account" over `host`: one save at a time; a refusal keeps the
// dialog and what was typed and shows the server's text; after an e-mail
// change the toast says whether the verification mail went out.
QCoro::Task<void> showProAccountDialog(QWidget* host, QString email, ProAccountCalls calls);
// The same for the signed-in user's e-mail; without a resendVerification
// the mail is asked for through the program's API client.
QCoro::Task<void> showProAccountDialog(QWidget* host, core::ProviderContainer& container, ProAccountCalls calls);

// The failure's text with its first "Exception: " taken out.
QString proAccountFailureText(std::exception_ptr error);
// The muted wrapped note under an account dialog's fields.
QLabel* proAccountNote(const QString& text);
// An account dialog's content: the fields one under the other, 10 px apart, and the note under them.
QWidget* proAccountFields(const QList<QWidget*>& fields, const QString& note);
// An account dialog titled `title` over `host`: `content` above "Annulla"
// ("accountDialogCancel") and "Salva", which runs onSave with the route.
QCoro::Task<void> showProAccountForm(QWidget* host, QString title, QWidget* content, std::function<void(DialogRoute<bool>)> onSave);
// One save of an account dialog: awaits `request` (already started, with
// `*busy` set by the caller). A refusal clears `*busy` and shows the
// server's text, the dialog and what was typed kept; otherwise the dialog
// closes and the reply is handed back. None when refused or the dialog is gone.
QCoro::Task<std::optional<QJsonObject>> proAccountSaved(QWidget* host, DialogRoute<bool> route, QCoro::Task<QJsonObject>& request,
                                                        bool* busy);

// The picture change: the system picker, the crop page (above the settings
// window when the host is inside one), then the upload of the cropped bytes
// as "jpg", "image/jpeg" and the completion. `uploading` hears true when the
// upload starts and false when it ended (only while the host is shown);
// `stored` runs once the server took the picture, before the toast ("Foto
// profilo aggiornata", else "Errore upload: {e}"). Nothing happens when the
// picker or the crop is cancelled or the file is empty.
QCoro::Task<void> changeProProfilePicture(QWidget* host, ApiClient& api, std::function<void(bool)> uploading,
                                          std::function<void()> stored);
// DELETE "/api/profile/picture" at once; `removed` runs after it, then "Foto
// profilo rimossa" (else "Errore: {e}").
QCoro::Task<void> removeProProfilePicture(QWidget* host, ApiClient& api, std::function<void()> removed);
// The two over a settings content: `*uploading` (the content's flag) holds
// while the upload runs, the page redrawn at each change; once the server
// took the picture `data` (the role's data provider, which lives as long as
// the program) and the community feeds are read again; after a removal `data`.
QCoro::Task<void> changeProPicture(SettingsContent& content, core::ProviderContainer& container, bool* uploading, ApiClient& api,
                                   const core::ProviderBase& data);
QCoro::Task<void> removeProPicture(SettingsContent& content, core::ProviderContainer& container, ApiClient& api,
                                   const core::ProviderBase& data);

// The pages "Account" (its three sections), "Pagamenti" and "Anagrafica fiscale".
SettingsPageSpec proAccountPage();
SettingsPageSpec proPaymentsPage();
SettingsPageSpec proFiscalPage();
// "Pagamenti"'s card-payments account and "Anagrafica fiscale"'s section, as rows named `name`.
SettingsRow proStripeCardRow(core::ProviderContainer& container, const QString& name);
SettingsRow proFiscalRow(core::ProviderContainer& container, const QString& name);

// The pages "Lingua" and "Invia feedback"; their narrow entries open the
// language sheet and the feedback sheet over `host`.
SettingsPageSpec proLanguagePage(QWidget* host, core::ProviderContainer& container);
SettingsPageSpec proFeedbackPage(QWidget* host, core::ProviderContainer& container);
// Their rows: "Lingua" ("Italiano o inglese", the sheet) and "Invia feedback" ("Scrivi").
QList<QList<SettingsRow>> proLanguageRows(QWidget* host, core::ProviderContainer& container);
QList<QList<SettingsRow>> proFeedbackRows(QWidget* host, core::ProviderContainer& container);
// "Tema chiaro" (badge "Beta"): flips the look for the running program only
// (nothing is stored) and asks the content to redraw.
SettingsRow proLightThemeRow(SettingsContent& content);
// The date format and the interface scale pickers, one list each.
QList<QList<SettingsRow>> proDateAndScaleRows(core::ProviderContainer& container);

// The account page's rows: "E-mail" (masked until `*revealed`, the content's
// flag, is flipped by its reveal link; "Non impostata" without one),
// "Password", biometric unlock, "Disconnetti" and "Elimina account" (the
// deletion dialog over the content's view). "Modifica" runs onEdit.
SettingsRow proEmailRow(SettingsContent& content, const QString& email, bool* revealed, std::function<void()> onEdit);
SettingsRow proPasswordRow(std::function<void()> onEdit);
SettingsRow proBiometricRow(core::ProviderContainer& container);
SettingsRow proSignOutRow(core::ProviderContainer& container);
SettingsRow proDeleteAccountRow(SettingsContent& content, core::ProviderContainer& container);
// The profile page's "Foto profilo" ("Caricamento…" while `uploading`, then
// "Impostata" or "Nessuna foto"; `changeLabel` or "Carica"; onTap only when
// not uploading) and "Bio" ("Aggiungi una bio" when empty; "Modifica").
SettingsRow proPictureRow(bool uploading, bool hasPicture, const QString& changeLabel, std::function<void()> onTap);
SettingsRow proBioRow(const QString& bio, std::function<void()> onEdit);
