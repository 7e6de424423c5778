#pragma once
// The day view of the diet tab on wide windows: one centred column of cards
// (at most 1480 wide): the header with the viewed day, the day's goal card
// beside the saved plans card, the week strip (not for single-day plans),
// the meal timeline beside the card of the selected meal, and the shopping
// banner for tomorrow.
//
// The view reads the weekly meal plan, the diet log of the shown day (and of
// each earlier day of the week, for the strip) and the saved plans, and
// keeps its own state while it lives: the meal picked in the timeline, the
// alternatives picked here, the ticks not yet seen in the log and the
// requests on their way. Only today's meals can be ticked: the log of any
// other day is shown as it is. A tick or untick goes through DietNotifier
// and is shown at once; a refused or lost request takes it back and says so.
// A new reply updates the cards in place. Until the plan and the shown day's
// log have been read once, the timeline shows skeleton rows.
//
// The page owns the shown weekday: the strip and the day menu ask it to
// change (onDayChanged) and it gives the view the new day (setInputs).

#include "models/diet_day.h"
#include "models/diet_progress.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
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
class DietDayStrip;
class DietGoalCard;
class DietHeader;
class DietMealCard;
class DietPlansCard;
class DietTimeline;
class QBoxLayout;

class DietDesktopView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxWidth = 1480;

    struct Inputs {
        DietProgress progress;
        bool simplified = false;
        int selectedDay = 0;  // 0 = Monday … 6 = Sunday
        // The cards are made at once and get their values (rows, meals,
        // days) in the turn after the view's first paint: with an entrance
        // to play, nothing of them shows in that paint yet.
        bool fillAfterPaint = false;
    };
    struct Actions {
        std::function<void(int)> onDayChanged;
        std::function<void()> onCreatePlan;
        std::function<void()> onScanMeal;
        std::function<void(const QString& mealType)> onSearchFood;  // empty: the sheet's default meal
    };

    DietDesktopView(core::ProviderContainer& container, Inputs inputs, Actions actions, QWidget* parent = nullptr);
    ~DietDesktopView() override;

    // New inputs from the page; the cards follow in place.
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }

    // --- what the view shows now ----------------------------------------------
    const QList<diet_day::Slot>& slots() const { return m_slots; }
    const diet_day::Slot* slot(const QString& key) const;
    QDate shownDate() const;
    QString shownIso() const;
    int todayIndex() const;
    // The meals of the shown day can be ticked (it is today and the view is
    // not the simplified one).
    bool canTick() const;
    QString selectedSlotKey() const { return m_selectedKey; }
    std::optional<QString> currentSlotKey() const { return m_currentKey; }
    bool dayEmpty() const { return m_dayEmpty; }
    // The plan or the shown day's log has not been read yet.
    bool dayLoading() const { return m_dayLoading; }
    diet_day::DayTotals totals() const { return m_totals; }
    const QList<QJsonObject>& dayLog() const { return m_dayLog; }
    diet_day::CheckState checkState(const QJsonObject& planMeal) const;
    const diet_day::TickOverrides& tickOverrides() const { return m_tickOverrides; }
    const QSet<QString>& pendingTicks() const { return m_pendingTicks; }
    // A change of the plan, the log or the saved plans is drawn on the next turn of the event loop.
    bool redrawQueued() const { return m_redrawQueued; }
    // How often the cards were given their values.
    int redraws() const { return m_redraws; }
    const QHash<QString, int>& localChoices() const { return m_localChoices; }
    bool flexible() const { return m_settings.flexible; }
    bool singleDay() const { return m_settings.singleDay(); }
    // The header's subtitle.
    QString subtitle() const;
    // Tomorrow's shopping list (empty without meals tomorrow).
    QString shoppingText() const;
    // The id of the plan being followed, as text (none without one).
    std::optional<QString> activePlanId() const;

    DietHeader* header() const { return m_header; }
    DietGoalCard* goalCard() const { return m_goal; }
    DietPlansCard* plansCard() const { return m_plans; }
    DietDayStrip* dayStrip() const { return m_strip; }
    DietTimeline* timeline() const { return m_timeline; }
    DietMealCard* mealCard() const { return m_meal; }

    // --- what the client does -------------------------------------------------
    // Picks a meal of the timeline.
    void selectSlot(const QString& key);
    // Asks the page for another day (the strip ignores the shown one).
    void changeDay(int day, bool evenIfShown);
    // Ticks (or unticks) one food of today; answers false when the backend
    // refused or did not answer (the tick is taken back).
    QCoro::Task<bool> toggleDish(QJsonObject planMeal);
    // Ticks every food of the meal that is not eaten yet, or unticks them all
    // when the meal is done, one request after another; stops at a failure.
    QCoro::Task<void> toggleSlot(QString slotKey);
    // Shows another alternative of a flexible plan's meal and stores the choice.
    QCoro::Task<void> pickAlternative(QString slotKey, int index);
    // After a confirmation, switches the plan followed to a saved one.
    QCoro::Task<void> activateSaved(QString id, QString name);
    QCoro::Task<void> newPlan();
    QCoro::Task<void> openAllPlans();
    QCoro::Task<void> showShoppingList();
    QCoro::Task<void> pickDay(QWidget* anchor);
    QCoro::Task<void> openAddMealMenu(QWidget* anchor);

    // Recomputes the day and updates every card (what a provider change or a
    // tick does).
    void redraw();

private:
    void build();
    void watchLogs();
    void scheduleRedraw();
    void compute();
    void updateCards();
    void updateStrip();
    std::optional<QJsonObject> planReply() const;

    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    Inputs m_inputs;
    Actions m_actions;

    // state kept while the view lives
    std::optional<QString> m_pickedSlot;
    QHash<QString, int> m_localChoices;
    diet_day::TickOverrides m_tickOverrides;
    QSet<QString> m_pendingTicks;

    // computed at each redraw
    diet_day::PlanSettings m_settings;
    QJsonObject m_plan;
    QList<diet_day::Slot> m_slots;
    QList<QJsonObject> m_dayLog;
    diet_day::DayTotals m_totals;
    std::optional<QString> m_currentKey;
    QString m_selectedKey;
    bool m_dayEmpty = true;
    bool m_dayLoading = true;

    QHash<QString, core::Subscription*> m_logSubscriptions;
    bool m_redrawQueued = false;
    int m_redraws = 0;

    QBoxLayout* m_column = nullptr;
    DietHeader* m_header = nullptr;
    DietGoalCard* m_goal = nullptr;
    DietPlansCard* m_plans = nullptr;
    QWidget* m_stripRow = nullptr;
    DietDayStrip* m_strip = nullptr;
    DietTimeline* m_timeline = nullptr;
    DietMealCard* m_meal = nullptr;
};
