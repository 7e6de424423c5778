/*
 * Sends a built diet plan to the backend as a resumable state machine. The constructor fixes what
 * will be written and one key per added meal; run() then performs the request of the current
 * stage, and advance() counts it and picks the next stage, skipping those with nothing to do.
 * Because the stage and the two list positions move only after a step ends without a fatal error,
 * calling run() again repeats the request that failed and no earlier one. Weight and saved-diet
 * failures are only flagged, while any other failure ends the run with its text kept for the
 * caller.
 */
#include "providers/diet_plan_save.h"

#include "core/http_types.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "core/log.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "utils/idempotency_key.h"

#include <cmath>

namespace {

// A deletion answered 404: the meal is already gone (an earlier try's
// answer was lost on the way).
bool planSaveGone(const std::exception_ptr& error) {
    // The type of a stored exception can only be tested by throwing it again. The pointer must not
    // be null, which holds for the caller because it asks from inside a catch block.
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        return e.statusCode() == 404;
    } catch (...) {
        return false;
    }
}

}  // namespace

DietPlanSave::DietPlanSave(Inputs inputs) : m_inputs(std::move(inputs)) {
    // Read from m_inputs, since the parameter has been moved from. These values are not computed
    // again, so the stages and totalCount() agree for the whole save.
    m_writesPlan = m_inputs.complete || m_inputs.state.anyFood();
    m_sendsWeight = sendsWeight(m_inputs.state);
    m_adds = plan_builder::mealsToWrite(m_inputs.state);
    // Keys pair with meals by index. Making them here rather than at the request lets a repeated
    // add send the key of its first try.
    for (qsizetype i = 0; i < m_adds.size(); ++i) m_addKeys << generateIdempotencyKey();
}

bool DietPlanSave::sendsWeight(const plan_builder::BuilderState& state) {
    // The 1e-9 absorbs binary rounding: 70.1 - 70.0 comes out slightly below 0.1, and would be
    // missed by a plain comparison with 0.1.
    return !state.profileWeight || std::abs(state.weight - *state.profileWeight) >= 0.1 - 1e-9;
}

int DietPlanSave::totalCount() const {
    int total = 1 + (m_sendsWeight ? 1 : 0);
    // Read, deletions, adds, the two settings requests and the saved diet, which counts as one
    // step even when it creates and activates. With the weight sent, 3 deletions and 5 adds the
    // total is 2 + 1 + 3 + 5 + 2 + 1 = 14; before the plan is read it shows 11.
    if (m_writesPlan) total += 1 + int(m_deleteIds.size()) + int(m_adds.size()) + 2 + 1;
    return total;
}

void DietPlanSave::next(Stage stage) { m_stage = stage; }

void DietPlanSave::advance() {
    // Steps whose failure was only flagged count too, so the count can still reach the total.
    ++m_done;
    switch (m_stage) {
    case Stage::targets:
        next(m_sendsWeight ? Stage::weight : (m_writesPlan ? Stage::readPlan : Stage::done));
        break;
    case Stage::weight:
        next(m_writesPlan ? Stage::readPlan : Stage::done);
        break;
    case Stage::readPlan:
        // Empty lists are skipped here because the deleting and adding stages index their list
        // straight away, and at(0) on an empty one is out of range.
        next(m_deleteIds.isEmpty() ? (m_adds.isEmpty() ? Stage::planMode : Stage::adding) : Stage::deleting);
        break;
    case Stage::deleting:
        // The position moves first, so it equals the number of meals deleted. With two ids, the
        // first pass gives 1 and stays in this stage, the second gives 2 and leaves it.
        if (++m_deleteAt >= m_deleteIds.size()) next(m_adds.isEmpty() ? Stage::planMode : Stage::adding);
        break;
    case Stage::adding:
        if (++m_addAt >= m_adds.size()) next(Stage::planMode);
        break;
    case Stage::planMode:
        next(Stage::structure);
        break;
    case Stage::structure:
        next(Stage::savedDiet);
        break;
    case Stage::savedDiet:
    case Stage::done:
        next(Stage::done);
        break;
    }
    if (onProgress) onProgress();
}

QCoro::Task<bool> DietPlanSave::run(ClientService& service) {
    // A second call during a run returns false without touching anything; otherwise two loops
    // would share the same stage and positions. This object must outlive the task, which works on
    // its members after every wait.
    if (m_running) co_return false;
    m_running = true;
    m_failure.reset();
    const plan_builder::BuilderState& s = m_inputs.state;
    while (m_stage != Stage::done) {
        std::exception_ptr error;
        try {
            switch (m_stage) {
            case Stage::targets: {
                const int kcal = s.kcal, protein = s.proG(), carbs = s.carbG(), fat = s.fatG();
                // The four amounts are all int, so a swapped order would still compile: carbs and
                // fat go before protein here.
                co_await service.selfAssignDiet(kcal, carbs, fat, protein);
                break;
            }
            case Stage::weight: {
                const double weight = s.weight;
                try {
                    co_await service.logWeight(weight);
                } catch (...) {
                    // Swallowed, so the loop advances and a later run() does not send the weight
                    // again.
                    m_weightFailed = true;
                    core::logLine(QStringLiteral("[Diet] Weight not logged: ") + http::errorTextForLog(std::current_exception()));
                }
                break;
            }
            case Stage::readPlan: {
                const QJsonObject reply = co_await service.getWeeklyMealPlan();
                m_oldPlan = reply;
                // The ids are taken once. A resumed run continues in this list instead of reading
                // a plan that is already partly deleted.
                m_deleteIds = plan_builder::storedMealIds(reply);
                m_deleteAt = 0;
                break;
            }
            case Stage::deleting: {
                const qint64 id = m_deleteIds.at(m_deleteAt);
                try {
                    co_await service.deleteMealFromPlan(id);
                } catch (...) {
                    // The helper's own handler has finished by now, so this rethrows the
                    // deletion's error to the outer catch, which stops the save.
                    if (!planSaveGone(std::current_exception())) throw;
                }
                break;
            }
            case Stage::adding: {
                const plan_builder::PlanMealWrite w = m_adds.at(m_addAt);
                const QString name = plan_builder::encodeMealName(w.meal);
                const std::optional<QString> description;
                const std::optional<QString> key = m_addKeys.at(m_addAt);
                co_await service.addMealToPlan(w.meal.calories, w.meal.carbs, w.day, w.meal.fat, name, w.slot, w.meal.protein,
                                               w.alternative, description, key);
                break;
            }
            case Stage::planMode:
                co_await service.setPlanMode();
                break;
            case Stage::structure: {
                const QString structure = s.singleDay ? QStringLiteral("single_day") : QStringLiteral("per_day");
                co_await service.setDietStructure(structure);
                break;
            }
            case Stage::savedDiet: {
                try {
                    // An edit without a known saved diet id also takes this branch and creates a
                    // new one.
                    if (!m_inputs.edit || !m_inputs.savedDietId) {
                        const std::optional<QString> name = m_inputs.savedDietName;
                        const std::optional<QString> cover;
                        const QJsonObject created = co_await service.createSavedDietFromCurrent(name, cover);
                        const QJsonValue id = created.value(QLatin1String("id"));
                        // Activation needs the id from the reply; when it is absent or null, that
                        // request is left out.
                        if (!id.isUndefined() && !id.isNull()) {
                            const QString text = json::textOf(id);
                            co_await service.activateSavedDiet(text);
                        }
                    } else {
                        const QString id = *m_inputs.savedDietId;
                        co_await service.refreshSavedDiet(id);
                    }
                } catch (...) {
                    m_savedDietFailed = true;
                    core::logLine(QStringLiteral("[Diet] Saved diet not updated: ") + http::errorTextForLog(std::current_exception()));
                }
                break;
            }
            case Stage::done:
                break;
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            m_failure = apiErrorText(error);
            core::logLine(QStringLiteral("[Diet] Plan save stopped: ") + http::errorTextForLog(error));
            // Cleared before the callback, so a listener already sees a save that can be resumed.
            // The stage is untouched because advance() is not reached.
            m_running = false;
            if (onProgress) onProgress();
            co_return false;
        }
        // On the last step this reports progress while the running flag is still set; isDone() is
        // already true then.
        advance();
    }
    m_running = false;
    co_return true;
}

QString DietPlanSave::stoppedText() const {
    const auto counted = [](const QString& italian, int n, qsizetype t) {
        return AppLang::tArgs(italian, {{QStringLiteral("n"), n}, {QStringLiteral("t"), int(t)}});
    };
    // The weight and saved-diet stages swallow their request failures, so they have no sentence of
    // their own and fall to the general step count.
    switch (m_stage) {
    case Stage::targets:
        return AppLang::t(QStringLiteral("Salvataggio interrotto: i target non sono stati salvati, il piano è com'era."));
    case Stage::readPlan:
        return AppLang::t(QStringLiteral("Salvataggio interrotto prima di toccare il piano: i target sono salvati."));
    case Stage::deleting:
        return counted(QStringLiteral("Salvataggio interrotto: tolti {n} pasti su {t} del piano precedente."), m_deleteAt,
                       m_deleteIds.size());
    case Stage::adding:
        return counted(QStringLiteral("Salvataggio interrotto: aggiunti {n} alimenti su {t}."), m_addAt, m_adds.size());
    case Stage::planMode:
    case Stage::structure:
        return AppLang::t(QStringLiteral("Salvataggio interrotto: i pasti sono salvati, manca la struttura del piano."));
    default:
        return counted(QStringLiteral("Salvataggio interrotto: {n} passaggi su {t}."), m_done, totalCount());
    }
}
