#pragma once
// The cards of the wide diet view that are its own: the card of the
// selected meal (its foods with their ticks, the alternatives of a flexible
// plan, the energy split), the saved plans card and the shopping banner.
// Each draws what the view gives it and calls the view's actions; a new
// model updates it in place (only what changed is built again).

#include "models/diet_day.h"
#include "widgets/home_panel.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppActionButton;
class DietAnimatedValue;
class DietEatenToggle;
class DietFoodRow;
class DietMacroSplitBar;
class ElidedLabel;
class QBoxLayout;
class QLabel;

// "Opzione n" of one alternative: filled with the accent when it is the
// one shown (no taps), faint with a tap otherwise; the look follows over 200 ms.
class DietOptionPill : public QWidget {
    Q_OBJECT
public:
    DietOptionPill(int index, bool chosen, std::function<void()> onTap, QWidget* parent = nullptr);
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    int index() const { return m_index; }
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    int m_index;
    bool m_chosen;
    std::function<void()> m_onTap;
    DietAnimatedValue* m_look;
};

class DietMealCard : public HomeCard {
    Q_OBJECT
public:
    struct Food {
        QJsonObject meal;
        std::optional<bool> eaten;  // none: no tick (simplified view)
        bool busy = false;
        bool tappable = false;
    };
    struct Model {
        diet_day::Slot slot;
        bool dayEmpty = true;
        bool simplified = false;
        bool canTick = false;  // the shown day is today
        bool flexible = false;
        QString dayName;  // the full name of the shown weekday
        bool done = false;
        bool busy = false;
        QList<Food> foods;  // the chosen alternative's, in order
    };
    struct Actions {
        std::function<void()> onCreatePlan;
        std::function<void(const QString& mealType)> onSearchFood;  // into the shown meal
        std::function<void(QWidget*)> onAddMenu;
        std::function<void()> onToggleSlot;
        std::function<void(const QJsonObject&)> onToggleDish;
        std::function<void(int)> onPick;
    };
    explicit DietMealCard(Actions actions, QWidget* parent = nullptr);
    void setModel(const Model& model);
    const Model& model() const { return m_model; }

    QString eyebrowText() const;
    QString titleText() const;
    DietEatenToggle* eatenToggle() const { return m_toggle; }
    QList<DietOptionPill*> pills() const { return m_pills; }
    DietFoodRow* foodRow(const QString& eatenKey) const { return m_rows.value(eatenKey); }
    QList<DietFoodRow*> foodRows() const;
    // The energy split legend as it reads ("● Proteine 57%" …); empty when not shown.
    QStringList legend() const;
    // The hint of a day that is not today ("Puoi segnare solo i pasti di oggi").
    bool showsOtherDayHint() const;

private:
    void rebuildPills();
    void rebuildBody();
    void updateHead();
    void updateBody();
    // The row detail: the food's time when it differs from the meal's, then its description.
    static QString detailFor(const QJsonObject& meal, const QString& slotTime);

    Actions m_actions;
    Model m_model;
    bool m_built = false;
    ElidedLabel* m_eyebrow;
    ElidedLabel* m_title;
    DietEatenToggle* m_toggle;
    QWidget* m_toggleHolder;
    QLabel* m_hint;
    QWidget* m_split;
    DietMacroSplitBar* m_splitBar;
    QList<QLabel*> m_legend;
    QWidget* m_pillsRow;
    QList<DietOptionPill*> m_pills;
    QList<int> m_pillIndexes;
    QWidget* m_body;
    QBoxLayout* m_bodyBox;
    QString m_bodyShape;
    QHash<QString, DietFoodRow*> m_rows;
    QWidget* m_total = nullptr;
};

// One saved plan in the plans card.
class DietPlanRow : public QWidget {
    Q_OBJECT
public:
    DietPlanRow(const QJsonObject& saved, bool active, QWidget* parent = nullptr);
    bool isActive() const { return m_active; }
    QString name() const { return m_name; }
    QString details() const { return m_details; }
    // The line under the name: kilocalories, "menu unico" or "n giorni", joined by " · ".
    static QString detailsFor(const QJsonObject& saved);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_active;
    QString m_name;
    QString m_details;
};

class DietPlansCard : public HomeCard {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onNew;
        std::function<void()> onEdit;
        std::function<void()> onAll;
        std::function<void(const QString& id, const QString& name)> onActivate;
    };
    explicit DietPlansCard(Actions actions, QWidget* parent = nullptr);
    // The saved plans (none while they load) and the active plan's id.
    void setPlans(const std::optional<QList<QJsonObject>>& saved, bool loading, const std::optional<QString>& activeId);
    QString titleText() const;
    QList<DietPlanRow*> rows() const { return m_rows; }
    bool showsSkeleton() const { return m_skeleton != nullptr; }
    bool showsHint() const;
    // The rows shown: the active plan first, then the others in order, at most 5.
    static QList<QJsonObject> rowsFor(const QList<QJsonObject>& saved, const std::optional<QString>& activeId);

private:
    Actions m_actions;
    QString m_signature;
    ElidedLabel* m_title;
    QBoxLayout* m_body;
    QWidget* m_skeleton = nullptr;
    QLabel* m_hint = nullptr;
    QList<DietPlanRow*> m_rows;
};

// "Tutto pronto per domani?" with the button that opens tomorrow's shopping list.
QWidget* dietShoppingBanner(std::function<void()> onOpen);
