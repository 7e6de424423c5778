#pragma once
// The weekly diet plan builder, in four steps: "Il punto di partenza" (the
// daily energy 1000–8000 kcal, cut or bulk, the body weight), "Il carburante
// giusto" (protein, carbohydrate and fat shares that always add up to 100 %
// unless a limit acted, with their grams), "La regola del piano" (one day
// for the whole week, or a plan per day) and "Pronto per partire" (five meal
// slots a day, each with options of foods picked in PlanBuilderFoodSheet,
// the first options' total against the target, copying a day to the week).
//
// A new plan starts from the client profile (weight, targets, goal) once it
// is loaded; in edit mode the stored plan is read first (renumbering its
// options) and the builder opens on the meals. "Salva" on the first three
// steps saves the targets (and the plan when it has food); the meals step's
// button saves everything and makes the plan the active saved diet
// (providers/diet_plan_save).
//
// Saving: offline it is refused at once with nothing sent; while it runs a
// bar shows how far it is and the page cannot be closed; a failure stops it,
// says how far it got and offers "Riprova", which goes on from there (the
// builder keeps everything entered). Success reloads the client data, the
// weekly plan and the saved diets and closes the page with true; a weight or
// saved-diet step that failed is said then, the plan staying saved.

#include "models/diet_plan_builder.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class DietPlanSave;
class DietSlider;
class QLabel;
class QScrollArea;
class QVBoxLayout;

class DietPlanWizardScreen : public QWidget {
public:
    DietPlanWizardScreen(core::ProviderContainer& container, bool edit, QWidget* parent = nullptr);
    ~DietPlanWizardScreen() override;

    bool isEdit() const { return m_edit; }
    int step() const { return m_step; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isHydrated() const { return m_hydrated; }
    const plan_builder::BuilderState& state() const { return m_state; }
    std::optional<QString> savedDietId() const { return m_savedDietId; }
    std::optional<QString> expandedSlot() const { return m_expandedSlot; }
    // The save that stopped on a failure (kept for "Riprova"), or none.
    const DietPlanSave* stoppedSave() const { return m_stopped.get(); }
    QString planTitle() const;

    // What the controls do.
    void goTo(int step);
    void setKcal(double value);
    void chooseGoal(const QString& goal);
    void stepWeight(int direction);
    void _setMacro(const QString& key, double value);
    void chooseStructure(bool singleDay);
    void selectDay(int day);
    void toggleSlot(const QString& slot);
    void removeFood(const QString& slot, int option, int food);
    void _copyDayToAll();
    // Adds a food picked elsewhere to an option of a slot (the picker's answer).
    void addPickedFood(const QString& slot, int option, const plan_builder::WizMeal& meal);
    QCoro::Task<void> _addFood(QString slot, int option);
    QCoro::Task<void> _save(bool complete = true);
    // Goes on with the stopped save.
    QCoro::Task<void> retrySave();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _hydrate();
    QCoro::Task<void> _loadExisting();
    QCoro::Task<void> runSave(std::shared_ptr<DietPlanSave> save);
    void rebuild();
    void refreshLive();
    void refreshSaving();
    // The rows of these slots, the total and the day chips drawn again (none: the whole step).
    void rebuildMealsParts(const QStringList& slots);
    bool swapOptionBlock(const QString& slot, int option);
    void swapTotal();
    QWidget* shownSlotRow(const QString& slot) const;
    QWidget* slotHead(const QString& slot, const QString& label, const QString& time);
    QWidget* buildHeader();
    QWidget* buildNav();
    QWidget* buildTotal();
    QWidget* buildStep1();
    QWidget* buildStep2();
    QWidget* buildStep3();
    QWidget* buildStep4();
    QWidget* buildDayChips();
    QWidget* slotRow(const QString& slot, const QString& label, const QString& time);
    QWidget* optionBlock(const QString& slot, int index, const plan_builder::Option& foods);
    QWidget* macroSlider(const QString& title, const QString& subtitle, const QColor& color, const QString& key, double value);

    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    bool m_edit;
    int m_step = 0;
    bool m_saving = false;
    bool m_hydrated = false;
    bool m_loading = false;
    std::optional<QString> m_savedDietId;
    plan_builder::BuilderState m_state;
    std::optional<QString> m_expandedSlot;
    std::shared_ptr<DietPlanSave> m_stopped;
    int m_progressDone = 0;
    int m_progressTotal = 0;
    bool m_pinnedTotal = true;

    QVBoxLayout* m_frame = nullptr;
    QWidget* m_shown = nullptr;
    QScrollArea* m_body = nullptr;
    QWidget* m_navHolder = nullptr;
    QVBoxLayout* m_navSlot = nullptr;
    QPointer<QLabel> m_kcalFigure;
    QPointer<QWidget> m_goalRow;
    QPointer<QLabel> m_weightFigure;
    QList<QPointer<DietSlider>> m_macroSliders;
    QList<QPointer<QLabel>> m_macroPercents;
    QList<QPointer<QLabel>> m_grams;
    QPointer<QWidget> m_totalHolder;
    QPointer<QWidget> m_total;
    QPointer<QWidget> m_chips;
    QPointer<QVBoxLayout> m_slotList;
    QList<std::pair<QString, QPointer<QWidget>>> m_slotRows;
};
