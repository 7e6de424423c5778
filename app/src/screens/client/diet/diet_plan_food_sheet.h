#pragma once
// The food picker of the weekly plan builder: one food for one option of a
// meal slot, searched (the client's custom meals, the staples and the
// backend catalogue, 350 ms after the last key, two characters at least) or
// typed by hand with its values per 100 g, then its portion in grams (steps
// of 10 g between 10 and 2000; the portion stays when another food is
// picked in the same opening). "Aggiungi" closes the sheet with the food's
// portion values; any other way out answers nothing.
//
// A search whose catalogue part fails says "Ricerca non riuscita" (with a
// way to try again), keeps the text in the field and lists what the local
// sources found.

#include "models/diet_plan_builder.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class FoodSearchRun;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

class PlanBuilderFoodSheet : public QWidget {
public:
    static constexpr qint64 kDebounceMs = 350;

    PlanBuilderFoodSheet(core::ProviderContainer& container, const QString& slotKey, QWidget* parent = nullptr);
    ~PlanBuilderFoodSheet() override;

    // The food as a route value and back.
    static QVariantMap toValue(const plan_builder::WizMeal& meal);
    static plan_builder::WizMeal fromValue(const QVariantMap& value);

    QString slotKey() const { return m_slot; }
    bool manualMode() const { return m_manualMode; }
    std::optional<QJsonObject> pickedFood() const { return m_pickedFood; }
    int grams() const { return m_grams; }
    const QList<QJsonObject>& results() const { return m_results; }
    bool isSearching() const;
    std::optional<QString> message() const;

    void _search(const QString& text);
    void setManualMode(bool manual);
    void pick(const QJsonObject& food);
    void stepGrams(int direction);
    void back();
    // A food's value of the current portion (absent: 0), rounded halves away from zero.
    int _scaled(const QJsonValue& per100) const;
    void _confirmManual();
    void _confirmPicked();

private:
    void showState();
    void refreshResults();
    void refreshQuantity();
    QWidget* buildSearch();
    QWidget* buildManual();
    QWidget* buildQuantity();

    QString m_slot;
    FoodSearchRun* m_search = nullptr;
    QList<QJsonObject> m_results;
    bool m_manualMode = false;
    std::optional<QJsonObject> m_pickedFood;
    int m_grams = 100;

    QLabel* m_title = nullptr;
    QWidget* m_toggle = nullptr;
    QVBoxLayout* m_toggleSlot = nullptr;
    QWidget* m_searchPanel = nullptr;
    QWidget* m_manualPanel = nullptr;
    QWidget* m_quantityPanel = nullptr;
    QLineEdit* m_queryCtrl = nullptr;
    QVBoxLayout* m_resultsBox = nullptr;
    QScrollArea* m_resultsArea = nullptr;
    QLineEdit* m_manualNameCtrl = nullptr;
    QLineEdit* m_manualKcalCtrl = nullptr;
    QLineEdit* m_manualProteinCtrl = nullptr;
    QLineEdit* m_manualCarbsCtrl = nullptr;
    QLineEdit* m_manualFatCtrl = nullptr;
    QLabel* m_foodName = nullptr;
    QLabel* m_per100 = nullptr;
    QLabel* m_gramsLabel = nullptr;
    QLabel* m_portionLine = nullptr;
};

// Opens the picker for a slot as the builder does (a bottom sheet, a centred
// card 440 wide on the desktop); the chosen food, or none.
QCoro::Task<std::optional<plan_builder::WizMeal>> showPlanBuilderFoodSheet(QWidget* context, core::ProviderContainer& container,
                                                                           QString slotKey);
