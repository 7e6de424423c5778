#pragma once
// The diet planner's working data on this computer: eight preference
// entries under keys that end in "::" and the signed-in user's id (custom,
// hidden and pinned foods, meals per day, standard diets, client drafts,
// standard-diet assignments, clients with a plan sent).
//
// The page reads everything once, when it opens, before the planner takes
// any edit; entries written before accounts had their own keys move to the
// user signed in at that moment. From then on the page's values are the
// truth and every change rewrites its whole entry, always under the user the
// values were read for (a later sign-in of someone else never receives them).
// A save is written kWriteDelayMs after the first change that is not yet on
// disk (every change of that span makes one write of each entry), at the
// latest when the store goes away or the program quits. Rewriting the
// preferences file takes a few times longer than the redraw of a drop, so it
// never runs in the turn that shows the change, and a run of drops makes one
// write.
// An entry that does not read is ignored as a whole and stays stored until
// the next write replaces it.

#include "screens/nutritionist/nutritionist_planner_models.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <memory>

class QObject;
namespace core {
class Prefs;
}

namespace nutri_plan {

inline constexpr const char* kCustomFoodsKey = "nutritionist_custom_foods";
inline constexpr const char* kHiddenFoodsKey = "nutritionist_hidden_foods";
inline constexpr const char* kPinnedFoodsKey = "nutritionist_pinned_foods";
inline constexpr const char* kMealsPerDayKey = "nutritionist_meals_per_day";
inline constexpr const char* kDietTemplatesKey = "nutritionist_diet_templates";
inline constexpr const char* kClientDraftsKey = "nutritionist_client_drafts";
inline constexpr const char* kTemplateAssignmentsKey = "nutritionist_template_assignments";
inline constexpr const char* kCommittedClientsKey = "nutritionist_committed_clients";

// The key of an entry for a user ("" when signed out: the key ends in "::").
QString scopedKey(const char* base, const QString& userId);

// The planner's values (all empty on a first start).
struct PlannerData {
    QList<FoodPtr> customFoods;
    QStringList hiddenFoods;  // in the order they were hidden
    QHash<QString, QSet<QString>> pinnedFoods;
    QHash<QString, int> mealsPerDay;  // "client|day" → count
    QList<DietTemplate> dietTemplates;
    QHash<QString, WeeklyPlan> clientDrafts;
    QHash<QString, QSet<QString>> templateAssignments;
    QStringList committedClients;  // in the order they were first sent
};

class PlannerStore {
public:
    static constexpr int kWriteDelayMs = 400;

    explicit PlannerStore(std::shared_ptr<core::Prefs> prefs);
    ~PlannerStore();
    PlannerStore(const PlannerStore&) = delete;
    PlannerStore& operator=(const PlannerStore&) = delete;

    // Moves the unscoped entries to `userId`, then reads the eight entries.
    PlannerData load(const QString& userId);
    const QString& userId() const { return m_userId; }

    void saveCustomFoods(const PlannerData& data);
    void saveHiddenFoods(const PlannerData& data);
    void savePinnedFoods(const PlannerData& data);
    void saveMealsPerDay(const PlannerData& data);
    void saveDietTemplates(const PlannerData& data);
    void saveClientDrafts(const PlannerData& data);
    void saveTemplateAssignments(const PlannerData& data);
    void saveCommittedClients(const PlannerData& data);
    // Writes the entries saved since the last write now.
    void flush();

private:
    enum Entry : unsigned {
        customFoods = 1, hiddenFoods = 2, pinnedFoods = 4, mealsPerDay = 8,
        dietTemplates = 16, clientDrafts = 32, templateAssignments = 64, committedClients = 128
    };
    void schedule(Entry entry, const PlannerData& data);
    void writeCustomFoods(const PlannerData& data);
    void writeHiddenFoods(const PlannerData& data);
    void writePinnedFoods(const PlannerData& data);
    void writeMealsPerDay(const PlannerData& data);
    void writeDietTemplates(const PlannerData& data);
    void writeClientDrafts(const PlannerData& data);
    void writeTemplateAssignments(const PlannerData& data);
    void writeCommittedClients(const PlannerData& data);
    void migrate(const QString& userId);
    QString key(const char* base) const { return scopedKey(base, m_userId); }
    void writeJson(const char* base, const QJsonValue& value);

    std::shared_ptr<core::Prefs> m_prefs;
    QString m_userId;
    bool m_loaded = false;
    const PlannerData* m_data = nullptr;  // the values saved (the page's, which outlive the store)
    unsigned m_dirty = 0;
    std::unique_ptr<QObject> m_flushContext;  // the queued write's context
};

}  // namespace nutri_plan
