#pragma once
// The portion of a food for the weekly plan: grams (a field and the
// presets 50…250) or, for foods that come in pieces (an egg, a portion of a
// custom meal), a number of pieces from 1 to 99; the energy and macros of
// the portion; "Aggiungi al piano" answers the food with its grams (and the
// pieces when chosen in pieces). The back button returns to a food search
// (the shared one: custom meals, staples, the backend; 350 ms after the last
// key) to pick another food. Opened on a food, or on the search when none is
// given. Any screen that puts a food into a plan can use it.

#include "providers/food_search.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
class ProviderContainer;
}  // namespace core
class FoodSearchRun;
class QLabel;
class QLineEdit;
class QVBoxLayout;

struct PickedPlanFood {
    food_search::OffFood food;
    int grams = 100;
    std::optional<int> pieces;
    // "150g", or "2 uova" ("pezzo"/"pezzi" without unit names).
    QString portionLabel() const;
};

class PlanFoodPickerSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kDebounceMs = 350;

    PlanFoodPickerSheet(core::ProviderContainer& container, std::optional<food_search::OffFood> food, int startGrams,
                        std::shared_ptr<std::optional<PickedPlanFood>> answer, QWidget* parent = nullptr);
    ~PlanFoodPickerSheet() override;

    static bool comesInPieces(const food_search::OffFood& food);

    std::optional<food_search::OffFood> chosen() const { return m_food; }
    int grams() const { return m_grams; }
    int pieces() const { return m_pieces; }
    bool piecesMode() const { return m_piecesMode; }
    const QList<food_search::OffFood>& results() const;
    std::optional<QString> message() const;

    void _applyFood(const food_search::OffFood& food, int grams = 100);
    void setPiecesMode(bool on);
    void step(int delta);
    void setGramsText(const QString& text);
    void back();
    void _onChanged(const QString& text);
    QCoro::Task<void> _runSearch();
    // "Aggiungi al piano".
    void confirm();

private:
    void rebuild();
    QWidget* buildBody();
    QWidget* buildPortionEditor();
    void refreshSummary();

    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    std::shared_ptr<std::optional<PickedPlanFood>> m_answer;
    FoodSearchRun* m_search = nullptr;
    std::optional<food_search::OffFood> m_food;
    int m_grams = 100;
    bool m_piecesMode = false;
    int m_pieces = 1;
    QVBoxLayout* m_frame = nullptr;
    QWidget* m_shown = nullptr;
    QLineEdit* m_searchField = nullptr;
    QLineEdit* m_gramsField = nullptr;
    QLabel* m_summaryLeft = nullptr;
    QLabel* m_summaryKcal = nullptr;
    QLabel* m_tiles[3] = {nullptr, nullptr, nullptr};
};

// Opens the picker as a bottom sheet (85 %, 50 %…95 %); answers the portion,
// or none when it is closed otherwise.
QCoro::Task<std::optional<PickedPlanFood>> showPlanFoodPicker(QWidget* context, core::ProviderContainer& container,
                                                              std::optional<food_search::OffFood> food, int startGrams = 100);
