#pragma once
// The diet preferences wizard: the tastes the client likes (nine labels and
// "Altro" with a text), the meals per day (1 to 8), the daily cooking time
// (a vertical slider from 5 to 120 minutes in steps of 5) and a recap.
// "Salva preferenze" sends the three answers in one POST
// "/api/client/complete-onboarding" {taste_preferences, meal_frequency,
// cooking_time_minutes}, reloads the client data and closes with true; a
// refused save keeps every answer and says so. With a stored profile the
// steps start from its answers.

#include "models/client_profile.h"
#include "models/diet_targets.h"
#include "screens/client/diet/diet_step_wizard.h"

#include <QPointer>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;

class DietPreferencesWizard : public DietStepWizard {
public:
    DietPreferencesWizard(core::ProviderContainer& container, std::optional<ClientProfile> profile, QWidget* parent = nullptr);

    const diet_targets::DietPreferences& preferences() const { return m_prefs; }
    QCoro::Task<void> _save();

protected:
    QString stepTitle(int step) const override;
    QWidget* buildStep(int step) override;
    QString nextLabel(int step) const override;
    bool canGoNext(int step) const override;
    void finish() override;
    void refreshStep() override;

private:
    QWidget* buildStepTastes();
    QWidget* buildStepFrequency();
    QWidget* buildStepCookingTime();
    QWidget* buildStepRecap();

    diet_targets::DietPreferences m_prefs;
    QPointer<QLabel> m_minutesLabel;
};

// The preferences wizard for a stored profile (or none), presented as the
// diet wizards are; true after a save.
QCoro::Task<bool> showDietPreferencesWizard(QWidget* context, core::ProviderContainer& container,
                                            std::optional<ClientProfile> profile);
