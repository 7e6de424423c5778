#pragma once
// The trainer's settings on the settings frame: "Account", "Profilo",
// "Preferenze", "Lingua"; under "Business" "I miei piani" (the plans page:
// the gym's terms and the trainer's own plans), "Pagamenti" (the card-payment
// account) and "Anagrafica fiscale"; under "Assistenza" "Invia feedback".
// The identity card shows the username (else the trainer's name, else
// "Trainer") and opens the profile editor.
//
// The rows act through the trainer's services: the exercise-sharing and
// client-visibility switches save at once and show the stored value once the
// trainer data is read again; the profile editor, the picture, the showcase
// manager and the weekly availability sheet open from "Profilo"; the account
// page edits username, e-mail and password, runs the library backup and the
// deletions. Each settings screen (the window, or on narrow windows each
// page) keeps its own copy of this content, so the availability typed in one
// stays with that screen only.
//
//   openTrainerSettings(this, container);   // window above 1024 px, else the list

#include "screens/trainer/trainer_plans_rules.h"
#include "widgets/shell/settings_frame.h"

#include <QJsonObject>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}

class TrainerSettingsContent : public SettingsContent {
public:
    explicit TrainerSettingsContent(core::ProviderContainer& container);

    QList<SettingsGroupSpec> settingsGroups() override;
    SettingsIdentity settingsIdentity() override;
    QList<QList<SettingsRow>> settingsRowLists(const QString& key) override;
    void start() override;

    // The two preferences saved through the trainer data (no optimistic flip).
    QCoro::Task<void> _setShareExercises(std::optional<bool> enabled, std::optional<bool> ask);
    QCoro::Task<void> _setViewAllClients(bool enabled);
    // The plans overview for the availability sheet; false when it could not be read
    // (nothing is kept then, so the next opening reads it again).
    QCoro::Task<bool> _loadPlansOverview();

    // Profile (trainer_settings_profile.cpp).
    QCoro::Task<void> _openEditProfile();
    QCoro::Task<void> _showPictureOptions();
    QCoro::Task<void> _changeProfilePicture();
    QCoro::Task<void> _deleteProfilePicture();
    QCoro::Task<void> _openShowcaseManager();
    // Weekly availability (trainer_availability_sheet.cpp).
    QCoro::Task<void> _showAvailabilityModal();
    // Account (trainer_settings_account.cpp).
    QList<QList<SettingsRow>> _accountRows();
    QCoro::Task<void> _showEditUsernameDialog();
    QCoro::Task<void> _showEditAccountDialog();
    QCoro::Task<void> _confirmDeleteAllWorkouts();

    bool uploadingPicture() const { return _uploadingPicture; }
    const QList<trainer_plans::DaySlot>& availability() const { return _availability; }
    const std::optional<QJsonObject>& plansOverview() const { return _plansOverview; }

private:
    friend class TrainerAvailabilitySheet;
    bool _inGym() const;
    // One preference save: the busy flag set meanwhile, the data read again after it.
    QCoro::Task<void> _savePreference(bool TrainerSettingsContent::*busy, std::function<QCoro::Task<void>()> save);
    QList<QList<SettingsRow>> profileRows();
    QList<QList<SettingsRow>> preferenceRows();

    core::ProviderContainer& m_container;
    bool _uploadingPicture = false;
    bool _savingShareExercises = false;
    bool _savingViewAll = false;
    bool _emailRevealed = false;
    std::optional<QJsonObject> _plansOverview;
    // The week as edited in this settings screen, and what it started from
    // (saving sends the days only when they differ).
    QList<trainer_plans::DaySlot> _availability = trainer_plans::defaultWeek();
    QString _rateCtrl;
    bool _savingAvailability = false;
};

// Opens the trainer's settings: the window above 1024 px, else the narrow list.
void openTrainerSettings(QWidget* context, core::ProviderContainer& container);
