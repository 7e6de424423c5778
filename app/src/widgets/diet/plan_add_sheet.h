#pragma once
// Adding an alternative ("oppure") to one slot of one day of the weekly
// plan, in one of five ways, each ending in one POST
// "/api/client/weekly-meal-plan/add" that closes the sheet:
//  - the food search (350 ms after the last key), then the portion in the
//    plan food picker: the food's name with the portion, values scaled;
//  - a recipe suggestion (filtered by query and diet filters), confirmed in
//    its detail sheet: the recipe's name and values;
//  - a product barcode (product codes only, one encoded path segment), then
//    the picker at the product's serving, else its package weight, else 100 g;
//  - a meal photo: the analysis' name and totals as they came;
//  - by hand ("Scrivi a mano"): the manual plan meal sheet.
// A refused save keeps the sheet open with what was chosen and says
// "Errore: …". Nothing here touches the diet log.

#include "providers/food_search.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
class ProviderContainer;
}  // namespace core
namespace diet_recipes {
struct Recipe;
}
struct ScanResult;
class AppActionButton;
class FoodSearchRun;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class WrapLayout;

class PlanAddSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kDebounceMs = 350;

    struct MealToAdd {
        QString mealType;
        QString name;
        int calories = 0, protein = 0, carbs = 0, fat = 0;
    };

    PlanAddSheet(core::ProviderContainer& container, int dayOfWeek, QString mealType, int alternativeIndex, QWidget* parent = nullptr);
    ~PlanAddSheet() override;

    int dayOfWeek() const { return m_day; }
    int alternativeIndex() const { return m_alternative; }
    QString mealType() const { return m_type; }
    bool includeRecipes() const { return m_includeRecipes; }
    const QStringList& activeFilters() const { return m_filters; }
    const QList<food_search::OffFood>& foodResults() const;
    bool isSearching() const;
    QList<const diet_recipes::Recipe*> _filteredRecipes() const;

    void _onSearchChanged(const QString& text);
    QCoro::Task<void> _runFoodSearch();
    void setIncludeRecipes(bool on);
    void toggleFilter(const QString& label);
    QCoro::Task<void> _onFoodTap(food_search::OffFood food, int initialGrams = 100);
    QCoro::Task<void> _onRecipeTap(const diet_recipes::Recipe* recipe);
    QCoro::Task<bool> _saveAndClose(MealToAdd meal);
    QCoro::Task<void> _openScanner();
    QCoro::Task<void> handleScan(ScanResult result);
    QCoro::Task<void> _handlePhotoResult(QByteArray jpeg);
    QCoro::Task<void> _handleBarcodeResult(QString code);
    QCoro::Task<void> openManual();

private:
    std::optional<QString> _askMealSlot() const { return m_type; }
    void rebuildChips();
    void rebuildList();

    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    int m_day;
    QString m_type;
    int m_alternative;
    QString m_query;
    bool m_includeRecipes = true;
    QStringList m_filters;
    FoodSearchRun* m_search = nullptr;
    std::shared_ptr<bool> m_scannerOpen = std::make_shared<bool>(false);
    QLineEdit* m_field = nullptr;
    QWidget* m_chipsStrip = nullptr;
    WrapLayout* m_chips = nullptr;
    QVBoxLayout* m_list = nullptr;
};

// The small form of a plan meal typed by hand: name, ingredients, the four
// numbers; "Aggiungi" writes the meal and closes the form once the backend
// stored it, then runs `onSaved`; a refusal keeps the form open with what
// was typed and says "Errore: …". A name left empty is marked "Inserisci un
// nome".
class ManualPlanMealSheet : public QWidget {
    Q_OBJECT
public:
    ManualPlanMealSheet(core::ProviderContainer& container, int dayOfWeek, int alternativeIndex, QString mealType,
                        std::function<void()> onSaved, QWidget* parent = nullptr);
    ~ManualPlanMealSheet() override;
    QString title() const;
    QCoro::Task<void> add();

private:
    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    bool m_saving = false;
    AppActionButton* m_addButton = nullptr;
    int m_day;
    int m_alternative;
    QString m_type;
    std::function<void()> m_onSaved;
    QLineEdit* m_name;
    QLabel* m_nameMissing;
    QLineEdit* m_ingredients;
    QLineEdit* m_kcal;
    QLineEdit* m_pro;
    QLineEdit* m_carbs;
    QLineEdit* m_fat;
};

// Opens the add-to-plan sheet (92 %, 50 %…95 %); completes when it closes.
QCoro::Task<void> showPlanAddSheet(QWidget* context, core::ProviderContainer& container, int dayOfWeek, QString mealType,
                                   int alternativeIndex);
// Opens the manual plan meal sheet; completes when it closes.
QCoro::Task<void> showAddMealToPlanSheet(QWidget* context, core::ProviderContainer& container, int dayOfWeek,
                                         std::function<void()> onSaved, int alternativeIndex, QString mealType);
