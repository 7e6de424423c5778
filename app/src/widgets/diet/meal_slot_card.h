#pragma once
// One meal slot of the narrow day view: the slot's name and icon, its
// alternatives ("oppure", badge n/m, dots, a fast horizontal swipe), the
// meals of the alternative followed with calories and macros, which of them
// were eaten (green, struck through, a round button to untick one) and
// "Registra", which logs the whole alternative. A long press on a meal opens
// its options; "oppure…" adds an alternative. Collapsed, only the header
// with the first meal's name and the total shows. The card keeps no plan
// data: everything comes from the day view and goes back to it.
//
// "Modifica pasto" (showEditPlanMealSheet) corrects a plan meal's name,
// description, calories and macros with one PATCH; a refusal keeps the sheet
// open with what was typed and "Salvataggio non riuscito"; a name left empty
// is marked "Inserisci un nome".

#include "widgets/diet/meal_sheet_kit.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class QLabel;
class QLineEdit;
class QPixmap;

class MealSlotCard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString mealType;
        QMap<int, QList<QJsonObject>> alternatives;  // alternative index → meals
        int chosenIndex = 0;                          // position among the sorted indices
        QSet<QString> eatenKeys;
        bool collapsed = false;
        bool canEdit = true;
        bool simplified = false;
        // Ticks may be given (only today's meals can be ticked).
        bool canTick = true;
    };
    struct Actions {
        std::function<void(int)> onAlternativeChanged;
        std::function<void(QString, QJsonObject)> onToggleMeal;
        std::function<void(QJsonObject)> onMealOptions;  // none: no options
        std::function<void()> onAddOption;               // none: no "oppure…"
        std::function<void()> onToggleCollapsed;
    };

    MealSlotCard(Inputs inputs, Actions actions, QWidget* parent = nullptr);
    // The card keeps its own state (details shown, the last position for the
    // slide) while the day view gives it new inputs and actions.
    void setInputs(Inputs inputs);
    void setActions(Actions actions);
    const Inputs& inputs() const { return m_inputs; }

    int shownPosition() const;
    int alternativeCount() const { return int(m_inputs.alternatives.size()); }
    QList<QJsonObject> shownMeals() const;
    bool slotEaten() const;
    bool isEaten(const QJsonObject& meal) const;
    int slideDirection() const { return m_slideDirection; }
    bool showDetails() const { return m_showDetails; }
    int totalKcal() const;

    // "Registra": ticks every shown meal not eaten yet, in order.
    void registerShown();
    void swipe(double velocityX);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void rebuild();
    QWidget* buildMealItem(const QJsonObject& meal);
    // The new rows slide in from the side of the change while the old ones leave.
    void slideRows(const QPixmap& before, int direction);

    Inputs m_inputs;
    Actions m_actions;
    bool m_showDetails = false;
    int m_slideDirection = 1;
    std::optional<int> m_lastIndex;
    QWidget* m_rows = nullptr;  // the meal rows of the shown alternative
    QPointF m_pressAt;
    qint64 m_pressMs = 0;
};

class EditPlanMealSheet : public QWidget {
    Q_OBJECT
public:
    EditPlanMealSheet(core::ProviderContainer& container, QJsonObject meal, QWidget* parent = nullptr);
    ~EditPlanMealSheet() override;
    bool isSaving() const { return m_saving; }
    QCoro::Task<void> _save();

private:
    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    QJsonObject m_meal;
    meal_sheet::MealFormFields m_fields;
    meal_sheet::MealFormButtons m_buttons;
    bool m_saving = false;
};

// Opens "Modifica pasto" for a plan meal; after a save the plan and the
// client bundle are invalidated and `afterSave` runs. Answers whether it saved.
QCoro::Task<bool> showEditPlanMealSheet(QWidget* context, core::ProviderContainer& container, QJsonObject meal,
                                        std::function<void()> afterSave);
