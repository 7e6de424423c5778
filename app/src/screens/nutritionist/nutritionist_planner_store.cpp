/*
 * Keeps the planner's working values in the preferences and delays the writes that edits cause.
 * load sets the user, moves unscoped entries under that user's keys and reads entry by entry into
 * a fresh PlannerData. A save call copies no values: schedule remembers the caller's PlannerData
 * and sets a bit in m_dirty, and flush later writes the marked entries from what those values are
 * by then. The timer, the application's quit signal and the destructor all end in flush. load has
 * to run before a save can reach the preferences, because the writers do nothing until m_loaded is
 * set.
 */
#include "screens/nutritionist/nutritionist_planner_store.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/prefs.h"

#include <QCoreApplication>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace nutri_plan {

namespace {

// The entries migrate walks through; a key left out here would keep its unscoped value and never
// reach a user.
const char* const kAllKeys[] = {kCustomFoodsKey,   kHiddenFoodsKey,  kPinnedFoodsKey,        kMealsPerDayKey,
                                kDietTemplatesKey, kClientDraftsKey, kTemplateAssignmentsKey, kCommittedClientsKey};

// How strictly whole numbers are checked in the stored text (see storedWholeNumbers).
enum class Whole { members, allValues, none };

// The stored JSON of a text entry; none when missing or empty. Throws when it is not JSON.
std::optional<QJsonDocument> plannerJson(const core::Prefs& prefs, const QString& key, Whole whole) {
    const std::optional<QString> text = prefs.getString(key);
    if (!text || text->isEmpty()) return std::nullopt;
    // The check reads the raw text because parsing loses the difference: 150.0 and 150 give the
    // same JSON number.
    if (whole != Whole::none && !storedWholeNumbers(*text, whole == Whole::allValues))
        throw PlanParseError("a whole number written with a fraction");
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &err);
    if (err.error != QJsonParseError::NoError) throw PlanParseError("not JSON");
    return doc;
}

QJsonArray plannerArray(const QJsonDocument& doc) {
    if (!doc.isArray()) throw PlanParseError("not a list");
    return doc.array();
}

QJsonObject plannerObject(const QJsonDocument& doc) {
    if (!doc.isObject()) throw PlanParseError("not a map");
    return doc.object();
}

// Builds the result in a local, so one bad id or list throws away the whole map instead of leaving
// half of it.
QHash<QString, QSet<QString>> plannerIdSets(const QJsonObject& json) {
    QHash<QString, QSet<QString>> out;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!it.value().isArray()) throw PlanParseError("not a list of ids");
        // Taking the reference creates the set at once, so a key stored with an empty list comes
        // back with an empty set.
        QSet<QString>& set = out[it.key()];
        for (const QJsonValue& v : it.value().toArray()) {
            if (!v.isString()) throw PlanParseError("an id that is not a text");
            set.insert(v.toString());
        }
    }
    return out;
}

QJsonObject idSetsToJson(const QHash<QString, QSet<QString>>& sets) {
    QJsonObject out;
    for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
        QStringList ids(it.value().cbegin(), it.value().cend());
        // A QSet has no stable order; sorting makes equal sets give the same stored text.
        ids.sort();
        out.insert(it.key(), QJsonArray::fromStringList(ids));
    }
    return out;
}

// Reads one text entry through `read`; an entry that does not read is left out.
template <typename Read>
void readPlannerEntry(const core::Prefs& prefs, const QString& key, Whole whole, Read read) {
    // The readers passed in assign to the PlannerData in their last step. An exception before that
    // leaves the field at its empty default, and the entries after it are still read.
    try {
        if (const std::optional<QJsonDocument> doc = plannerJson(prefs, key, whole)) read(*doc);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Planner] ignored the stored entry ") + key + QStringLiteral(": ") +
                      QString::fromUtf8(e.what()));
    }
}

}  // namespace

QString scopedKey(const char* base, const QString& userId) { return QString::fromLatin1(base) + QStringLiteral("::") + userId; }

// m_flushContext is the receiver of the quit connection and of the queued timer. It goes away with
// the store, which ends both, so neither can call into a destroyed store.
PlannerStore::PlannerStore(std::shared_ptr<core::Prefs> prefs) : m_prefs(std::move(prefs)), m_flushContext(std::make_unique<QObject>()) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, m_flushContext.get(), [this] { flush(); });
}

// Runs before the members are destroyed, and flush still reads through m_data: the PlannerData
// last saved must be alive here.
PlannerStore::~PlannerStore() { flush(); }

// Keeps the address of `data`, not a copy, so edits made during the delay are part of the write.
// The first mark starts the timer and later ones join it: customFoods (1) and then clientDrafts
// (32) leave m_dirty at 33 with one timer running.
void PlannerStore::schedule(Entry entry, const PlannerData& data) {
    m_data = &data;
    const bool queued = m_dirty != 0;
    m_dirty |= entry;
    if (!queued) core::Clock::instance().singleShot(kWriteDelayMs, m_flushContext.get(), [this] { flush(); });
}

void PlannerStore::flush() {
    // Takes the marks and clears them in one step, so the next save counts as a first one and
    // starts a new timer. A timer that fires after a direct flush finds zero and returns.
    const unsigned dirty = std::exchange(m_dirty, 0u);
    if (!dirty || !m_data) return;
    const PlannerData& data = *m_data;
    if (dirty & customFoods) writeCustomFoods(data);
    if (dirty & hiddenFoods) writeHiddenFoods(data);
    if (dirty & pinnedFoods) writePinnedFoods(data);
    if (dirty & mealsPerDay) writeMealsPerDay(data);
    if (dirty & dietTemplates) writeDietTemplates(data);
    if (dirty & clientDrafts) writeClientDrafts(data);
    if (dirty & templateAssignments) writeTemplateAssignments(data);
    if (dirty & committedClients) writeCommittedClients(data);
}

void PlannerStore::saveCustomFoods(const PlannerData& data) { schedule(customFoods, data); }
void PlannerStore::saveHiddenFoods(const PlannerData& data) { schedule(hiddenFoods, data); }
void PlannerStore::savePinnedFoods(const PlannerData& data) { schedule(pinnedFoods, data); }
void PlannerStore::saveMealsPerDay(const PlannerData& data) { schedule(mealsPerDay, data); }
void PlannerStore::saveDietTemplates(const PlannerData& data) { schedule(dietTemplates, data); }
void PlannerStore::saveClientDrafts(const PlannerData& data) { schedule(clientDrafts, data); }
void PlannerStore::saveTemplateAssignments(const PlannerData& data) { schedule(templateAssignments, data); }
void PlannerStore::saveCommittedClients(const PlannerData& data) { schedule(committedClients, data); }

// Moves values stored under the bare keys to the given user. Since the bare key is removed, the
// next user to sign in finds nothing to take over.
void PlannerStore::migrate(const QString& userId) {
    for (const char* base : kAllKeys) {
        const QString bare = QString::fromLatin1(base);
        if (!m_prefs->contains(bare)) continue;
        const QString scoped = scopedKey(base, userId);
        // A value the user already has under the scoped key wins; the bare one is then dropped
        // without being copied.
        if (!m_prefs->contains(scoped)) {
            // Entries come in two kinds, JSON text and string lists, and each is moved as the kind
            // it was stored in.
            if (const std::optional<QString> text = m_prefs->getString(bare)) m_prefs->setString(scoped, *text);
            else if (const std::optional<QStringList> list = m_prefs->getStringList(bare)) m_prefs->setStringList(scoped, *list);
        }
        m_prefs->remove(bare);
    }
}

PlannerData PlannerStore::load(const QString& userId) {
    // Set before the first key() call below, which builds the scoped key from it.
    m_userId = userId;
    m_loaded = true;
    PlannerData data;
    if (!m_prefs) return data;
    migrate(userId);
    const core::Prefs& prefs = *m_prefs;
    // The food's whole number, gramsPerUnit, is checked by its member name; kcal and the nutrients
    // may have fractions.
    readPlannerEntry(prefs, key(kCustomFoodsKey), Whole::members, [&](const QJsonDocument& doc) {
        QList<FoodPtr> foods;
        for (const QJsonValue& v : plannerArray(doc)) {
            if (!v.isObject()) throw PlanParseError("a food that is not a map");
            foods.append(std::make_shared<const FoodItem>(FoodItem::fromJson(v.toObject())));
        }
        data.customFoods = foods;
    });
    // A list entry of another kind is ignored like a text entry that does not read.
    data.hiddenFoods = prefs.getStringList(key(kHiddenFoodsKey)).value_or(QStringList());
    // Keeps the first of equal ids, so the order of hiding stays as it was.
    data.hiddenFoods.removeDuplicates();
    // The counts sit under free keys such as "client|day", with no member name to look for, so
    // every number in the text is checked. A stored 3.0 fails there; a text "3" fails at
    // isJsonInteger.
    readPlannerEntry(prefs, key(kMealsPerDayKey), Whole::allValues, [&](const QJsonDocument& doc) {
        QHash<QString, int> counts;
        const QJsonObject json = plannerObject(doc);
        for (auto it = json.begin(); it != json.end(); ++it) {
            const QJsonValue v = it.value();
            if (!isJsonInteger(v)) throw PlanParseError("a meal count that is not a whole number");
            counts.insert(it.key(), v.toInt());
        }
        data.mealsPerDay = counts;
    });
    readPlannerEntry(prefs, key(kDietTemplatesKey), Whole::members, [&](const QJsonDocument& doc) {
        QList<DietTemplate> list;
        for (const QJsonValue& v : plannerArray(doc)) {
            if (!v.isObject()) throw PlanParseError("a standard diet that is not a map");
            list.append(DietTemplate::fromJson(v.toObject()));
        }
        data.dietTemplates = list;
    });
    // One draft that does not read drops the drafts of every client from this load, as the map is
    // assigned after the loop.
    readPlannerEntry(prefs, key(kClientDraftsKey), Whole::members, [&](const QJsonDocument& doc) {
        QHash<QString, WeeklyPlan> drafts;
        const QJsonObject json = plannerObject(doc);
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (!it.value().isObject()) throw PlanParseError("a draft that is not a map");
            drafts.insert(it.key(), planFromJson(it.value().toObject()));
        }
        data.clientDrafts = drafts;
    });
    // Holds ids as text and no whole numbers, so the text check is skipped.
    readPlannerEntry(prefs, key(kTemplateAssignmentsKey), Whole::none,
              [&](const QJsonDocument& doc) { data.templateAssignments = plannerIdSets(plannerObject(doc)); });
    data.committedClients = prefs.getStringList(key(kCommittedClientsKey)).value_or(QStringList());
    data.committedClients.removeDuplicates();
    readPlannerEntry(prefs, key(kPinnedFoodsKey), Whole::none, [&](const QJsonDocument& doc) { data.pinnedFoods = plannerIdSets(plannerObject(doc)); });
    return data;
}

void PlannerStore::writeJson(const char* base, const QJsonValue& value) {
    // Before load the user id is empty, and a write would land under the signed-out key.
    if (!m_prefs || !m_loaded) return;
    // QJsonDocument has separate constructors for arrays and objects, hence the two branches; the
    // writers below pass one or the other.
    const QByteArray text = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    m_prefs->setString(key(base), QString::fromUtf8(text));
}

void PlannerStore::writeCustomFoods(const PlannerData& data) {
    QJsonArray list;
    for (const FoodPtr& f : data.customFoods) list.append(f->toJson());
    writeJson(kCustomFoodsKey, list);
}

void PlannerStore::writeHiddenFoods(const PlannerData& data) {
    // Stored as a string list, not JSON, to match getStringList in load; it therefore repeats the
    // guard of writeJson.
    if (m_prefs && m_loaded) m_prefs->setStringList(key(kHiddenFoodsKey), data.hiddenFoods);
}

void PlannerStore::writePinnedFoods(const PlannerData& data) { writeJson(kPinnedFoodsKey, idSetsToJson(data.pinnedFoods)); }

void PlannerStore::writeMealsPerDay(const PlannerData& data) {
    QJsonObject counts;
    for (auto it = data.mealsPerDay.cbegin(); it != data.mealsPerDay.cend(); ++it) counts.insert(it.key(), it.value());
    writeJson(kMealsPerDayKey, counts);
}

void PlannerStore::writeDietTemplates(const PlannerData& data) {
    QJsonArray list;
    for (const DietTemplate& t : data.dietTemplates) list.append(t.toJson());
    writeJson(kDietTemplatesKey, list);
}

void PlannerStore::writeClientDrafts(const PlannerData& data) {
    QJsonObject drafts;
    for (auto it = data.clientDrafts.cbegin(); it != data.clientDrafts.cend(); ++it) drafts.insert(it.key(), planToJson(it.value()));
    writeJson(kClientDraftsKey, drafts);
}

void PlannerStore::writeTemplateAssignments(const PlannerData& data) {
    writeJson(kTemplateAssignmentsKey, idSetsToJson(data.templateAssignments));
}

void PlannerStore::writeCommittedClients(const PlannerData& data) {
    if (m_prefs && m_loaded) m_prefs->setStringList(key(kCommittedClientsKey), data.committedClients);
}

}  // namespace nutri_plan
