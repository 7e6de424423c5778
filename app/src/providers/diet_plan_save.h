#pragma once
// Saving the weekly plan builder: the daily targets, the body weight, the
// weekly plan, its settings and the saved diet that makes it the active one,
// strictly one request after another:
//
//   1. POST "/api/client/diet/self-assign" {calories, protein, carbs, fat}
//   2. POST "/api/client/log-weight?weight=" when there is no profile weight
//      or the weight moved by 0.1 kg or more (a failure is told, not fatal)
//   when the plan is written (the final save, or any food entered):
//   3. GET the stored plan, kept as the copy the deletions work through
//   4. DELETE every stored meal with an integer id, in the reply's order
//      (a meal already gone counts as deleted)
//   5. POST ".../weekly-meal-plan/add" for every food (day, slot, option,
//      food order), each with its own idempotency key
//   6. PATCH "/api/client/diet/settings" {"plan_mode": "flexible"}
//   7. POST "/api/client/diet/structure"
//   8. the saved diet: created and activated, or the edited one refreshed
//      (a failure is told, the plan stays saved)
//
// Everything the save writes is taken when it is made: the builder may
// change while it runs or after it stopped. A failure stops the sequence
// where it is and keeps it there: run() again goes on from that request,
// with the same copy of the old plan and the same keys, so a repeated add
// never doubles a meal and nothing done is done twice.

#include "models/diet_plan_builder.h"

#include <QList>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class ClientService;

class DietPlanSave {
public:
    struct Inputs {
        plan_builder::BuilderState state;
        bool complete = true;  // the final save of the meals step
        bool edit = false;
        std::optional<QString> savedDietId;  // the active saved diet read in edit mode
        // The name given to a new saved diet.
        QString savedDietName;
    };

    enum class Stage { targets, weight, readPlan, deleting, adding, planMode, structure, savedDiet, done };

    explicit DietPlanSave(Inputs inputs);

    const Inputs& inputs() const { return m_inputs; }
    // Runs, or goes on after a failure, until the end or the next failure;
    // true when the save is complete.
    QCoro::Task<bool> run(ClientService& service);

    Stage stage() const { return m_stage; }
    bool isDone() const { return m_stage == Stage::done; }
    bool writesPlan() const { return m_writesPlan; }
    // Requests done and still to do (the deletions are known once the plan was read).
    int doneCount() const { return m_done; }
    int totalCount() const;
    int deletedCount() const { return m_deleteAt; }
    int deleteCount() const { return int(m_deleteIds.size()); }
    int addedCount() const { return m_addAt; }
    int addCount() const { return int(m_adds.size()); }
    const QList<plan_builder::PlanMealWrite>& adds() const { return m_adds; }
    const QStringList& addKeys() const { return m_addKeys; }
    // The stored plan as it was read before anything was deleted.
    const std::optional<QJsonObject>& oldPlan() const { return m_oldPlan; }
    bool weightFailed() const { return m_weightFailed; }
    bool savedDietFailed() const { return m_savedDietFailed; }
    // Where a stopped save stands (in the active language).
    QString stoppedText() const;
    // The failure's own text, when it stopped.
    const std::optional<QString>& failure() const { return m_failure; }

    // Called after every request.
    std::function<void()> onProgress;

    // Whether the weight is sent: no profile weight, or 0.1 kg or more away from it.
    static bool sendsWeight(const plan_builder::BuilderState& state);

private:
    void advance();
    void next(Stage stage);

    Inputs m_inputs;
    bool m_writesPlan = false;
    bool m_sendsWeight = false;
    Stage m_stage = Stage::targets;
    std::optional<QJsonObject> m_oldPlan;
    QList<qint64> m_deleteIds;
    int m_deleteAt = 0;
    QList<plan_builder::PlanMealWrite> m_adds;
    QStringList m_addKeys;
    int m_addAt = 0;
    int m_done = 0;
    bool m_running = false;
    bool m_weightFailed = false;
    bool m_savedDietFailed = false;
    std::optional<QString> m_failure;
};
