#pragma once
// The client's settings on the settings frame: the pages "Account",
// "Abbonamenti", "Profilo", "Attività", "Dieta", "Aspetto", "Lingua",
// "Schermo" and, under "Assistenza", "Invia feedback" (and "Sviluppatore",
// the developer page, where devToolsEnabled()); the identity card
// (the bundle's name, else the username, else "Cliente"). The account page's
// editors (username, e-mail, password) save through PUT "/api/client/profile"
// and refresh the session; the trainer-videos switch moves at once and falls
// back to the stored value when the save is refused.
//
//   openClientSettings(this, container);   // (client_desktop_shell.h) window above 1024 px, else the list

#include "widgets/shell/settings_frame.h"

#include <QJsonObject>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}

class ClientSettingsContent : public SettingsContent {
public:
    explicit ClientSettingsContent(core::ProviderContainer& container);

    QList<SettingsGroupSpec> settingsGroups() override;
    SettingsIdentity settingsIdentity() override;
    QList<QList<SettingsRow>> settingsRowLists(const QString& key) override;
    void start() override;

    // The trainer-videos switch: shown at once, saved, then the bundle reloaded.
    QCoro::Task<void> setPreferTrainerVideos(bool value);
    QCoro::Task<void> editName(QString current);
    QCoro::Task<void> editEmail(QString current);
    QCoro::Task<void> editPassword();
    // Saves one change of the profile; false when the backend refused it
    // (the reason is shown as an error toast).
    QCoro::Task<bool> _saveAccount(QJsonObject body, QString successMessage);
    // One line of text (none when cancelled).
    QCoro::Task<std::optional<QString>> _promptText(QString hint, QString initial, QString title, bool emailKeyboard = false);

    bool emailRevealed() const { return _emailRevealed; }

private:
    QList<QList<SettingsRow>> accountRows();
    QList<QList<SettingsRow>> activityRows();
    QString accountEmail() const;

    core::ProviderContainer& m_container;
    bool _emailRevealed = false;
    std::optional<bool> _trainerVideosOverride;
};
