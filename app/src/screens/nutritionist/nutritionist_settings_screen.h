#pragma once
// The nutritionist's settings on the settings frame: "Account", "Profilo",
// "Consulenze", "Preferenze", "Lingua"; under "Business" "Pagamenti" (the
// branding reminder over the card-payments account) and "Anagrafica
// fiscale"; under "Assistenza" "Invia feedback". Everything shown comes
// from the practice bundle and the signed-in user, and the rows redraw
// when either changes; the content itself keeps only whether the e-mail is
// revealed and whether a picture is uploading, per settings screen.
//
// The rows act through the nutritionist's service: the profile dialog (bio
// and specialties, from the identity card, "Bio" and "Specializzazioni"),
// the picture (pick, crop, upload; removal at once), the account dialog
// shared with the trainers, "Orari e tariffa" (the weekly hours and rate
// editor as a page), sign-out and account deletion.
//
//   openNutritionistSettings(this, container);   // window above 1024 px, else the list

#include "widgets/shell/settings_frame.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
struct User;

namespace nutritionist_settings {

// The stored keys of the specialties in the chips' order.
QStringList specialtyKeys();
// The label a key is shown by ("Vegan" → "Vegano"); any other item unchanged.
QString specialtyLabel(const QString& key);
// The bundle's "specialties": one text split at ",", or a list of texts;
// items trimmed, empty ones dropped, the order kept; anything else none.
QStringList specialtyItems(const QJsonValue& value);
// The row's value: the labels joined with ", ", or "Nessuna".
QString specialtiesShown(const QJsonValue& value);
// The identity's name: the bundle's trimmed "name", else the username, else "Nutrizionista".
QString displayName(const QJsonObject& bundle, const std::optional<User>& user);

}  // namespace nutritionist_settings

class NutritionistSettingsContent : public SettingsContent {
public:
    explicit NutritionistSettingsContent(core::ProviderContainer& container);

    QList<SettingsGroupSpec> settingsGroups() override;
    SettingsIdentity settingsIdentity() override;
    QList<QList<SettingsRow>> settingsRowLists(const QString& key) override;
    void start() override;

    // The profile dialog: waits for the bundle (a failed read says so and opens nothing).
    QCoro::Task<void> _openProfileDialog();
    QCoro::Task<void> _changePicture();
    QCoro::Task<void> _removePicture();
    QCoro::Task<void> _openAccountDialog();
    QCoro::Task<void> _openAvailability();

    bool uploadingPicture() const { return _uploadingPicture; }
    bool emailRevealed() const { return _emailRevealed; }

private:
    // The bundle as loaded now (an empty map while it loads or after a failure).
    QJsonObject bundle() const;
    QList<QList<SettingsRow>> accountRows();
    QList<QList<SettingsRow>> profileRows();
    QList<QList<SettingsRow>> preferenceRows();

    core::ProviderContainer& m_container;
    bool _emailRevealed = false;
    bool _uploadingPicture = false;
};

// Opens the nutritionist's settings: the window above 1024 px, else the narrow list.
void openNutritionistSettings(QWidget* context, core::ProviderContainer& container);
