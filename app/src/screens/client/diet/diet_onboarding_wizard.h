#pragma once
// The diet onboarding wizard: the client describes themselves in six steps
// ("Parlaci di te": sex and birth year; "Le tue misure": weight and height;
// "Quanto ti muovi?": workouts per week, training, session length,
// experience, daily steps, job; "Qual è il tuo obiettivo?": the goal weight
// with its chart; "Allergie / Intolleranze"; "Il tuo piano": the daily
// energy and macros with a recap of the answers). The forward button
// follows the answers at once; measures outside 25–350 kg and 100–250 cm
// keep it off with the reason under the field.
//
// With a stored profile the answers start from it (edit mode, "Salva
// modifiche"); without one everything starts empty ("Conferma e attiva").
// Saving sends, in this order and each only after the one before
// succeeded: the targets (POST "/api/client/diet/self-assign"), the answers
// (POST "/api/client/complete-onboarding") and the goal weight (POST
// "/api/client/weight-goal"). A refused targets request keeps the summary
// with every answer and says so; a refused profile request says the targets
// were kept; a refused goal weight is said once the wizard has closed. After
// a save the client data and the diet progress are reloaded and the wizard
// closes with true.

#include "models/client_profile.h"
#include "models/diet_targets.h"
#include "screens/client/diet/diet_step_wizard.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <optional>

#include <qcoro/qcorotask.h>

class AppGlyphIcon;
class QLabel;
class QLineEdit;
class WeightGoalChart;

class DietOnboardingWizard : public DietStepWizard {
public:
    DietOnboardingWizard(core::ProviderContainer& container, std::optional<ClientProfile> initialProfile,
                         QWidget* parent = nullptr);

    bool isEdit() const { return m_edit; }
    const diet_targets::DietAnswers& answers() const { return m_answers; }
    // The goal's colour: red for cut, the accent for bulk and maintain, grey without a goal.
    QColor goalColor() const;
    // The banner line of the goal step ("Definizione — 5.0 kg da perdere"), empty without a goal.
    QString goalLine() const;
    QCoro::Task<void> _save();

protected:
    QString stepTitle(int step) const override;
    QWidget* buildStep(int step) override;
    QString nextLabel(int step) const override;
    bool canGoNext(int step) const override;
    void finish() override;
    void refreshStep() override;

private:
    QWidget* buildStepSexAge();
    QWidget* buildStepBody();
    QWidget* buildStepActivity();
    QWidget* buildStepGoal();
    QWidget* buildStepAllergies();
    QWidget* buildStepSummary();
    QLineEdit* weightField(const QString& objectName, const QString& text);
    void answered();

    diet_targets::DietAnswers m_answers;
    bool m_edit = false;
    // The live parts of the step on screen.
    QPointer<QLabel> m_ageLine;
    QPointer<QLabel> m_weightReason;
    QPointer<QLabel> m_heightReason;
    QPointer<QLabel> m_goalReason;
    QPointer<QLabel> m_currentTile;
    QPointer<QLabel> m_goalTile;
    QPointer<WeightGoalChart> m_chart;
    QPointer<QWidget> m_banner;
    QPointer<AppGlyphIcon> m_bannerIcon;
    QPointer<QLabel> m_bannerText;
    QPointer<QLabel> m_goalHint;
    QPointer<QWidget> m_otherAllergies;
    QPointer<QLabel> m_allergySummary;
};

// The onboarding wizard for a stored profile (edit) or none (first set-up),
// as a dialog on windows wider than 1024 px, else a bottom sheet; true after a save.
QCoro::Task<bool> showDietBodyWizard(QWidget* context, core::ProviderContainer& container, std::optional<ClientProfile> profile);
