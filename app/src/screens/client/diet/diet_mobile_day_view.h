#pragma once
// The day view of the diet tab on windows 1024 wide or narrower: one
// weekday at a time, with arrows and a weekday picker; the day's meals as
// one card per slot (MealSlotCard: alternatives, ticks, "Registra", the
// options of a meal); for a free day a notice; for today without plan meals
// the client's own log by slot (today's self tracking); otherwise "Crea la
// mia dieta".
//
// It keeps the plan and today's ticks as the day view's model
// (meal_plan::PlanDayModel), reloads them when the plan or today's log
// changes, logs and unlogs plan meals through DietNotifier (always today's
// log) and stores picked alternatives. Only today's meals can be ticked,
// as on the wide view. The sheets it opens: the add-meals menu (wizard,
// scan, search, custom meals), the add-to-plan sheet of a slot and the
// options of a plan meal ("Modifica pasto", another option, "Elimina pasto").

#include "models/meal_plan.h"

#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
class Subscription;
}  // namespace core
class QVBoxLayout;
class MealSlotCard;

class DietMobileDayView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        int selectedDay = 0;
        QString planMode = QStringLiteral("fixed");
        bool simplified = false;
    };
    struct Actions {
        std::function<void(int)> onDayChanged;
        std::function<void()> onScanMeal;
        std::function<void(const QString& mealType)> onSearchFood;  // empty: the sheet's default meal
        std::function<void()> onCreatePlan;
    };

    DietMobileDayView(core::ProviderContainer& container, Inputs inputs, Actions actions, QWidget* parent = nullptr);
    ~DietMobileDayView() override;

    // At least 200 high (the loading spinner's room), never less than its
    // rows need: a window too low for the day scrolls the page instead.
    QSize minimumSizeHint() const override;

    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }
    const meal_plan::PlanDayModel& model() const { return m_model; }
    int shownDayNumber() const;
    int todayIndex() const;
    bool todayShown() const;
    // "plan", "free", "self", "create" or "loading".
    QString shownBody() const { return m_body; }
    QList<MealSlotCard*> slotCards() const;
    MealSlotCard* slotCard(const QString& key) const;
    static QString formatItalianShortDate(const QDate& date);

    QCoro::Task<void> _loadPlan();
    QCoro::Task<void> _toggleMealCheck(QString eatenKey, QJsonObject meal);
    // The pick shows at once; a refusal takes it back and says "Scelta non salvata. Riprova.".
    void chooseAlternative(const QString& slotKey, int position);
    QCoro::Task<void> _chooseAlternative(QString slotKey, int position);
    QCoro::Task<void> _addOption(QString slotKey);
    QCoro::Task<void> _showMealOptions(QJsonObject meal);
    QCoro::Task<void> _openAddMealsMenu();
    QCoro::Task<void> _openAddMealsWizard();
    QCoro::Task<void> _showDayPicker();

private:
    void scheduleRedraw();
    void redraw();
    QWidget* buildHeader();
    void buildSlots(QVBoxLayout* box, const QList<QJsonObject>& meals, const QHash<QString, QPointer<MealSlotCard>>& cards);
    // Deletes the cards of the last drawing that this one did not take.
    void dropCards(const QHash<QString, QPointer<MealSlotCard>>& before);
    void buildSelfTracking(QVBoxLayout* box);
    void watchToday();
    QCoro::Task<void> runTicks();

    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    Inputs m_inputs;
    Actions m_actions;
    meal_plan::PlanDayModel m_model;
    QHash<QString, int> m_localChoice;
    QSet<QString> m_collapsed;
    struct TickJob {
        QString key;
        QJsonObject meal;
        bool untick = false;
        std::optional<qint64> logId;
    };
    QSet<QString> m_pending;  // eaten keys whose request is on its way (or waits its turn)
    QList<TickJob> m_ticks;   // changes waiting for their turn
    bool m_ticking = false;
    QString m_body;
    QString m_watchedDate;
    core::Subscription* m_logSubscription = nullptr;
    bool m_redrawQueued = false;
    bool m_loadRunning = false;
    bool m_loadAgain = false;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    QHash<QString, QPointer<MealSlotCard>> m_cards;  // slot key → its card
};
