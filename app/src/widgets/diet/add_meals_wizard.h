#pragma once
// The add-meals wizard ("Aggiungi manualmente"): the foods eaten at one meal
// in three steps. 1 "Cosa hai mangiato?": foods typed in a small form or
// taken from the recent meals (chips); 2 "Dove vuoi mettere questi pasti?":
// the meal slot, among the client's meal frequency; 3 "Resoconto": the
// summary, then "Conferma e registra" logs every food through DietNotifier,
// one after another. All logged: the sheet closes with true. Some failed:
// only those stay, with "Pasto non salvato. Riprova." (or "{n} pasti non
// salvati. Riprova."), and a second press sends only them. While it
// submits the way back is hidden, so the list being sent never changes.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QLabel;
class QLineEdit;
class QVBoxLayout;

struct PendingMeal {
    QString name;
    int grams = 100;
    int calories = 0, protein = 0, carbs = 0, fat = 0;
    QVariantMap toMap() const;
    static PendingMeal fromMap(const QVariantMap& map);
    bool operator==(const PendingMeal&) const = default;
};

// The food form: "Aggiungi alimento" / "Modifica alimento".
class PendingMealForm : public QWidget {
    Q_OBJECT
public:
    explicit PendingMealForm(std::optional<PendingMeal> initial, QWidget* parent = nullptr);
    // The food typed (trimmed name; grams 100 and amounts 0 when empty or not whole), or none with the name marked.
    std::optional<PendingMeal> _save();

private:
    QLineEdit* m_nameC;
    QLabel* m_nameMissing;
    QLineEdit* m_gramsC;
    QLineEdit* m_calsC;
    QLineEdit* m_proC;
    QLineEdit* m_carbsC;
    QLineEdit* m_fatC;
};

class AddMealsWizardSheet : public QWidget {
    Q_OBJECT
public:
    explicit AddMealsWizardSheet(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~AddMealsWizardSheet() override;

    // The (key, label) of every meal slot, in slot order; labels not translated.
    static const QList<std::pair<QString, QString>>& mealTypeTable();
    // The keys offered for a meal frequency (five for anything but 1..8).
    static QStringList visibleKeysFor(int mealsPerDay);
    static QString labelFor(const QString& key);

    int step() const { return m_step; }
    const QList<PendingMeal>& pending() const { return m_pending; }
    std::optional<QString> chosenType() const { return m_type; }
    bool isBusy() const { return m_busy; }
    std::optional<QList<QJsonObject>> recents() const { return m_recents; }
    QStringList visibleMealTypes() const;
    bool _canGoNext() const;

    void goTo(int step);
    void chooseType(const QString& key);
    void _addFromRecent(const QJsonObject& meal);
    void addPending(const PendingMeal& meal);
    void _removeFood(int index);
    QCoro::Task<void> _addFood();
    QCoro::Task<void> _editFood(int index);
    QCoro::Task<void> _submitAll();

private:
    QCoro::Task<void> _loadRecents();
    void rebuild();
    QWidget* buildStepFoods();
    QWidget* buildStepWhen();
    QWidget* buildStepSummary();

    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    int m_step = 0;
    QList<PendingMeal> m_pending;
    std::optional<QString> m_type;
    bool m_busy = false;
    std::optional<QList<QJsonObject>> m_recents;
    QVBoxLayout* m_frame = nullptr;
    QWidget* m_shown = nullptr;
};
