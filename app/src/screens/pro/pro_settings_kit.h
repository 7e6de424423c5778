#pragma once
// What the professionals' settings (trainer and nutritionist) share: the
// account dialog "Modifica account" (e-mail, an optional new password and
// the current one) with its verification mail, the pieces of the other
// account dialogs (the cancel/save pair, the note, the failure text) and
// the profile picture's change (pick, crop, upload as the cropped JPEG,
// then "/api/profile/picture/complete") and removal; the pages and rows
// both roles show alike ("Lingua", "Invia feedback", "Tema chiaro"). Each role passes the
// calls of its own service and what to reload once the server took it.
// Typed passwords stay in the fields and the request body: nothing of them
// is logged or stored.
//
//   ProAccountCalls calls{.update = …, .resendVerification = …};
//   co_await showProAccountDialog(view(), email, calls);

#include "widgets/settings_frame.h"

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

// The failure's text with its first "Exception: " taken out.
QString proAccountFailureText(std::exception_ptr error);
// The muted wrapped note under an account dialog's fields.
QLabel* proAccountNote(const QString& text);
// "Annulla" ("accountDialogCancel") and "Salva" of an account dialog; "Salva" runs onSave with the route.
std::function<QList<QWidget*>(const DialogRoute<bool>&)> proAccountDialogActions(std::function<void(DialogRoute<bool>)> onSave);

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
