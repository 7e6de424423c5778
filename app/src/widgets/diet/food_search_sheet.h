#pragma once
// The quickest way to log what was eaten ("Cerca alimento" of the diet tab):
// a search field over the food search (custom meals, staples, the backend's
// database; 400 ms after the last key, Enter at once, at least 2
// characters), result cards that tick foods into a selection (the mark) or
// open their nutrition facts (the rest of the card), and "Continua con n
// alimenti", which opens the batch portion sheet: grams and meal slot per
// food, the total, and "Registra tutti", which logs each food through
// DietNotifier one after another (source "search").
//
// Everything logged: both sheets close and a toast counts the meals. A
// partial failure closes the batch sheet, takes the logged foods out of the
// selection (so a second "Registra tutti" never logs them twice), keeps the
// failed ones ticked and says "Registrati n di m". The batch sheet edits the
// search sheet's own selection: its grams, slots and removals stay when it
// is cancelled.

#include "providers/food_search.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
class ProviderContainer;
}  // namespace core
class AppActionButton;
class AppSearchField;
class FoodSearchRun;
class KitSpinner;
class QLabel;
class QLineEdit;
class QVBoxLayout;

struct SelectedFoodEntry {
    food_search::OffFood food;
    int grams = 100;
    QString mealType = QStringLiteral("pranzo");
};
using FoodSelection = std::shared_ptr<QList<SelectedFoodEntry>>;

class FoodSearchSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kDebounceMs = 400;

    // `mealType`: the meal every ticked food goes to at first (lunch without one).
    explicit FoodSearchSheet(core::ProviderContainer& container, QString mealType = {}, QWidget* parent = nullptr);
    ~FoodSearchSheet() override;

    const QList<food_search::OffFood>& results() const;
    const QList<SelectedFoodEntry>& selection() const { return *m_selection; }
    std::optional<QString> message() const;
    bool isLoading() const;
    bool isSelected(const food_search::OffFood& food) const;
    AppSearchField* searchField() const { return m_field; }

    void _onChanged(const QString& text);
    QCoro::Task<void> _runSearch();
    void _toggleSelect(const food_search::OffFood& food);
    QCoro::Task<void> _openFoodDetail(food_search::OffFood food);
    QCoro::Task<void> _openRecap();

protected:
    void showEvent(QShowEvent*) override;

private:
    void redraw();

    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    AppSearchField* m_field = nullptr;
    KitSpinner* m_spinner = nullptr;
    QLabel* m_messageLabel = nullptr;
    QVBoxLayout* m_list = nullptr;
    QWidget* m_bar = nullptr;
    AppActionButton* m_continue = nullptr;
    FoodSearchRun* m_search = nullptr;
    bool m_focused = false;
    QString m_mealType;
    FoodSelection m_selection;
};

class BatchPortionSheet : public QWidget {
    Q_OBJECT
public:
    BatchPortionSheet(core::ProviderContainer& container, FoodSelection selection, QWidget* parent = nullptr);
    ~BatchPortionSheet() override;

    int totalKcal() const;
    bool isSaving() const { return m_saving; }
    // The slots offered: the client's meal frequency (five without a profile).
    const QList<std::pair<QString, QString>>& types() const { return m_types; }

    void setGrams(int index, const QString& text);
    void setMealType(int index, const QString& key);
    void _removeAt(int index);
    QCoro::Task<void> _saveAll();

private:
    void rebuild();

    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    FoodSelection m_selection;
    QList<std::pair<QString, QString>> m_types;
    QList<QLineEdit*> m_gramsCtrls;
    QList<QLabel*> m_kcalLabels;
    QLabel* m_total = nullptr;
    QVBoxLayout* m_cards = nullptr;
    AppActionButton* m_cancel = nullptr;
    AppActionButton* m_save = nullptr;
    bool m_saving = false;
};

// Opens the search sheet (85 % of the window, dragged between 50 % and 95 %;
// centred on wide windows); completes when it closes. The foods go to
// `mealType` unless the person picks another meal for them.
QCoro::Task<void> showFoodSearchSheet(QWidget* context, core::ProviderContainer& container, QString mealType = {});

// The nutrition facts of one food per 100 g, with "Aggiungi" or "Rimuovi"
// (the state when it opened) running the toggle action.
class FoodDetailSheet : public QWidget {
    Q_OBJECT
public:
    FoodDetailSheet(food_search::OffFood food, bool selected, std::function<void()> toggle, QWidget* parent = nullptr);
    // "—" when missing; one decimal below 10, none from 10 up; then " g".
    static QString fmtG(std::optional<double> grams);
    // "—" when missing; the grams x 1000 rounded, then " mg".
    static QString fmtMg(std::optional<double> grams);
};
