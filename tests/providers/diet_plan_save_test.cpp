// Saving the weekly plan builder against the fake backend: the requests of a
// full week in their order and the plan the backend then holds, the early
// "Salva" that only sets the targets, the weight rule, a failure that stops
// the save and a retry that goes on from there without doubling a meal
// (connections cut after the backend stored an add), and the saved diet
// that fails on its own.

#include "providers/diet_plan_save.h"

#include "core/provider_container.h"
#include "models/diet_plan_builder.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "support/fake_diet_data.h"
#include "support/fake_gym.h"
#include "support/session_test.h"
#include "support/test_util.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using fake::Reply;
using plan_builder::BuilderState;
using plan_builder::WizMeal;

// The same path serves two roles here: a GET on it reads the whole plan, and the tests count those
// GETs to tell how often a save looked at the old one.
const QString kPlanPath = QStringLiteral("/api/client/weekly-meal-plan");
const QString kAddPath = QStringLiteral("/api/client/weekly-meal-plan/add");

// 7 days × 5 slots × 2 options × 2 foods, each food named after its place.
BuilderState fullWeek() {
    // Weight and profile weight are equal, so saving this week logs no weight. With singleDay off,
    // the seven days count separately and the structure request says per_day.
    BuilderState s;
    s.singleDay = false;
    s.kcal = 2400;
    s.weight = 78.5;
    s.profileWeight = 78.5;
    for (int d = 0; d < 7; ++d) {
        // addFood takes a slot and an option but no day. The food goes to the selected day, so the
        // day must be set before the two inner loops run.
        s.day = d;
        for (const plan_builder::PlanSlot& slot : plan_builder::planSlots())
            for (int o = 0; o < 2; ++o)
                for (int f = 0; f < 2; ++f)
                    s.addFood(slot.key, o, WizMeal{QStringLiteral("Cibo %1-%2-%3-%4").arg(d).arg(slot.key).arg(o).arg(f), 50 + f * 10,
                                                   100 + f, 10, 12, 4});
    }
    // The loop leaves day 6 selected. Going back to day 0 hands the tests a builder that stands on
    // the first day.
    s.day = 0;
    return s;
}

// Signs in the demo client and takes the service from the session's container, so a save under
// test talks to the fake backend as that account. The demo client already has a stored week, which
// gives the delete step something to remove.
class DietPlanSaveTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        service = session->container().read(clientServiceProvider);
    }
    // A test that stops early at an ASSERT never reaches its own clean-up, so the random faults
    // are cleared here too. The service came out of the session's container and is let go before
    // the base class takes the session down.
    void TearDown() override {
        backend.clearRandomFaults();
        service.reset();
        SessionTest::TearDown();
    }
    // Takes the state by value, so a test keeps its own copy to compare with afterwards. Passing
    // complete = false together with an empty state gives the early save, which leaves the plan
    // alone.
    DietPlanSave::Inputs inputs(BuilderState state, bool complete = true) {
        DietPlanSave::Inputs in;
        in.state = std::move(state);
        in.complete = complete;
        in.savedDietName = QStringLiteral("Piano di Giulia");
        return in;
    }
    // The backend's plan as the builder reads it back.
    plan_builder::StoredPlan stored() { return plan_builder::readStoredPlan(testsupport::run(service->getWeeklyMealPlan())); }
    std::shared_ptr<ClientService> service;
};

TEST_F(DietPlanSaveTest, AFullWeekReplacesTheStoredPlanInOrder) {
    // Read before clearRequests(), because this helper call is itself a GET of the plan and would
    // otherwise show up among the requests of the save.
    const int oldMeals = int(plan_builder::storedMealIds(testsupport::run(service->getWeeklyMealPlan())).size());
    ASSERT_GT(oldMeals, 10);  // the demo client's week
    backend.clearRequests();
    const BuilderState week = fullWeek();
    DietPlanSave save(inputs(week));
    int progress = 0;
    // The callback is expected once per counted step, so the number of calls has to equal
    // totalCount() at the end of an undisturbed save.
    save.onProgress = [&] { ++progress; };
    ASSERT_TRUE(testsupport::run(save.run(*service)));
    EXPECT_TRUE(save.isDone());
    EXPECT_EQ(progress, save.totalCount());
    EXPECT_EQ(save.deleteCount(), oldMeals);

    // Neighbouring requests of the same kind fold into one entry, so the 140 adds become a single
    // line. An add slipping in between two deletes would still show, as it would start a new
    // entry.
    QStringList kinds;
    for (const fake::RecordedRequest& r : backend.requests()) {
        // Loads of the client bundle are not steps of the save, and their place among the other
        // requests is left out of the comparison.
        if (!r.path.startsWith(QLatin1String("/api/client/")) || r.path == QLatin1String("/api/client/data")) continue;
        QString kind = r.method + QLatin1Char(' ') + r.path;
        // Delete and activate paths differ by the id they carry. Replacing them with a fixed text
        // lets the deletes fold together and keeps the expected list free of ids.
        if (r.method == QLatin1String("DELETE")) kind = QStringLiteral("DELETE meal");
        if (r.path.endsWith(QLatin1String("/activate"))) kind = QStringLiteral("POST activate");
        if (kinds.isEmpty() || kinds.last() != kind) kinds << kind;
    }
    EXPECT_EQ(kinds, QStringList({"POST /api/client/diet/self-assign", "GET /api/client/weekly-meal-plan", "DELETE meal",
                                  "POST /api/client/weekly-meal-plan/add", "PATCH /api/client/diet/settings",
                                  "POST /api/client/diet/structure", "POST /api/client/saved-diets", "POST activate"}));
    const QList<fake::RecordedRequest> targets = backend.requests("POST", "/api/client/diet/self-assign");
    ASSERT_EQ(targets.size(), 1);
    // Protein, carbs and fat are compared with what the builder itself works out for the week, so
    // the request must carry the builder's own figures next to the 2400 kcal.
    EXPECT_EQ(targets.first().jsonObject(),
              QJsonObject({{"calories", 2400}, {"protein", week.proG()}, {"carbs", week.carbG()}, {"fat", week.fatG()}}));
    EXPECT_EQ(backend.count("POST", "/api/client/log-weight"), 0);  // the profile's weight, unchanged
    const QList<fake::RecordedRequest> adds = backend.requests("POST", kAddPath);
    // 7 days × 5 slots × 2 options × 2 foods makes 140 adds, one request per food.
    ASSERT_EQ(adds.size(), 7 * 5 * 2 * 2);
    const QJsonObject first = adds.first().jsonObject();
    EXPECT_EQ(first.value("day_of_week").toInt(), 0);
    EXPECT_EQ(first.value("meal_type").toString(), QStringLiteral("colazione"));
    // The amount travels inside the name: food 0 has 50 + 0 * 10 = 50 grams, hence the "(50g)" at
    // the end.
    EXPECT_EQ(first.value("meal_name").toString(), QStringLiteral("Cibo 0-colazione-0-0 (50g)"));
    EXPECT_TRUE(first.value("description").isNull());
    // Adds 0 and 1 are the two foods of option 0, so add 2 is the first food of option 1 in the
    // same slot.
    EXPECT_EQ(adds.at(2).jsonObject().value("alternative_index").toInt(), 1);
    // The set drops repeated keys, so equal sizes prove that the 140 adds carry 140 different
    // keys. Two foods sharing a key could be taken by the backend for one add sent twice.
    QSet<QString> keys;
    for (const fake::RecordedRequest& r : adds) keys.insert(r.jsonObject().value("idempotency_key").toString());
    EXPECT_EQ(keys.size(), adds.size());
    // value(0) gives an empty request when none was sent, so a missing structure call fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(backend.requests("POST", "/api/client/diet/structure").value(0).jsonObject(),
              QJsonObject({{"structure", "per_day"}, {"replicate", false}}));

    // The backend holds exactly the week, and it is the active saved diet.
    const plan_builder::StoredPlan back = stored();
    BuilderState expected = week;
    EXPECT_EQ(back.meals, expected.meals);
    EXPECT_FALSE(back.singleDay);
    ASSERT_TRUE(back.savedDietId);
    const QList<QJsonObject> saved = testsupport::run(service->listSavedDiets());
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(saved.first().value("name").toString(), QStringLiteral("Piano di Giulia"));
    EXPECT_EQ(saved.first().value("id").toString(), *back.savedDietId);
}

TEST_F(DietPlanSaveTest, AnEarlySaveWithoutFoodOnlySetsTheTargetsAndTheWeight) {
    // An empty `logged` means that no weight request may be sent. Otherwise it holds the exact
    // text expected in the request, with one decimal.
    struct Case {
        const char* name;
        std::optional<double> profileWeight;
        double weight;
        std::optional<QString> logged;
    };
    // Against a profile weight of 80.0, 80.5 is 0.5 away and is logged, while 80.05 is 0.05 away
    // and counts as unchanged. Without a profile weight there is nothing to compare with, so 70.0
    // is logged.
    const QList<Case> cases{{"unchanged profile weight", 80.0, 80.0, std::nullopt},
                            {"one step away", 80.0, 80.5, QStringLiteral("80.5")},
                            {"just under 0.1 kg away", 80.0, 80.05, std::nullopt},
                            {"no profile weight", std::nullopt, 70.0, QStringLiteral("70.0")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        BuilderState s;
        s.profileWeight = c.profileWeight;
        s.weight = c.weight;
        DietPlanSave save(inputs(s, false));
        EXPECT_FALSE(save.writesPlan());
        ASSERT_TRUE(testsupport::run(save.run(*service)));
        EXPECT_EQ(backend.count("POST", "/api/client/diet/self-assign"), 1);
        const QList<fake::RecordedRequest> weights = backend.requests("POST", "/api/client/log-weight");
        if (c.logged) {
            ASSERT_EQ(weights.size(), 1);
            // The weight is sent as a query parameter and not in a JSON body.
            EXPECT_EQ(weights.first().queryValue("weight"), *c.logged);
        } else {
            EXPECT_TRUE(weights.isEmpty());
        }
        // An early save must not even read the stored plan, let alone add to it or create a saved
        // diet.
        EXPECT_EQ(backend.count("GET", kPlanPath), 0);
        EXPECT_EQ(backend.count("POST", kAddPath), 0);
        EXPECT_EQ(backend.count("POST", "/api/client/saved-diets"), 0);
    }
}

TEST_F(DietPlanSaveTest, ACutConnectionStopsTheSaveAndRetriesFinishWithoutDoubles) {
    const BuilderState week = fullWeek();
    // One DietPlanSave object is used for the first run and the retries, since it remembers the
    // stage, the foods already added and the old plan.
    DietPlanSave save(inputs(week));
    // Adds whose connection closes after the backend stored them, from a fixed seed.
    fake::FaultMix mix;
    // With the other two weights at 0, a fault can only be a connection cut after the add was
    // stored. At a rate of 0.08, about 11 cuts are expected in 140 adds, which leaves plenty of
    // room below the limit of 60 tries.
    mix.rate = 0.08;
    mix.seed = 11;
    mix.path = kAddPath;
    mix.dropBeforeWeight = 0;
    mix.dropAfterWeight = 1;
    mix.unavailableWeight = 0;
    backend.setRandomFaults(mix);
    ASSERT_FALSE(testsupport::run(save.run(*service)));
    EXPECT_EQ(save.stage(), DietPlanSave::Stage::adding);
    // The stop has to fall strictly inside the adds: at 0 or at the full count the test would not
    // show a save going on from the middle.
    const int firstStop = save.addedCount();
    EXPECT_GT(firstStop, 0);
    EXPECT_LT(firstStop, save.addCount());
    EXPECT_EQ(save.stoppedText(), QStringLiteral("Salvataggio interrotto: aggiunti %1 alimenti su %2.").arg(firstStop).arg(save.addCount()));
    ASSERT_TRUE(save.oldPlan());
    int tries = 1;
    while (!save.isDone() && tries < 60) {
        ++tries;
        const int before = save.addedCount();
        const bool done = testsupport::run(save.run(*service));
        // A retry may be cut at its very first add and gain nothing, so an equal count is allowed
        // and only a smaller one is wrong.
        if (!done) { EXPECT_GE(save.addedCount(), before); }  // never back
    }
    backend.clearRandomFaults();
    ASSERT_TRUE(save.isDone()) << tries;
    EXPECT_GT(tries, 2);
    EXPECT_EQ(backend.count("POST", "/api/client/diet/self-assign"), 1);  // done once, not again
    // The old plan is read once and kept across the retries. A second read after adding began
    // would find new meals among the stored ones. This count must come before stored(), which
    // sends a GET of its own.
    EXPECT_EQ(backend.count("GET", kPlanPath), 1);
    int duplicates = 0;
    for (const fake::RecordedRequest& r : backend.requests("POST", kAddPath)) duplicates += r.duplicate ? 1 : 0;
    EXPECT_GT(duplicates, 0);  // the stored-then-lost adds were sent again...
    EXPECT_EQ(stored().meals, week.meals);  // ...and taken once
}

TEST_F(DietPlanSaveTest, ARefusalBeforeThePlanLeavesItAndASavedDietFailureIsOnlyTold) {
    // The scripted refusal is used up by one request, so the second run of the same save gets past
    // this step.
    backend.script("POST", "/api/client/diet/self-assign", Reply::detail(503, QStringLiteral("Manutenzione")), 1);
    const plan_builder::StoredPlan before = stored();
    DietPlanSave save(inputs(fullWeek()));
    ASSERT_FALSE(testsupport::run(save.run(*service)));
    EXPECT_EQ(save.stage(), DietPlanSave::Stage::targets);
    // Checked before the next call of stored(), which would raise the count to 2.
    EXPECT_EQ(backend.count("GET", kPlanPath), 1);  // only the read above
    EXPECT_EQ(stored().meals, before.meals);

    backend.script("POST", "/api/client/saved-diets", Reply::detail(500, QStringLiteral("Errore")), 1);
    // The save still reports success when the saved diet cannot be created. The failure shows only
    // through savedDietFailed().
    ASSERT_TRUE(testsupport::run(save.run(*service)));
    EXPECT_TRUE(save.savedDietFailed());
    EXPECT_FALSE(save.weightFailed());
    // fullWeek() builds the same week at each call, so a fresh one can stand for the week that was
    // saved.
    EXPECT_EQ(stored().meals, fullWeek().meals);  // the plan stays saved
}

TEST_F(DietPlanSaveTest, EditingRefreshesTheActiveSavedDiet) {
    const QList<QJsonObject> diets = testsupport::run(service->listSavedDiets());
    ASSERT_FALSE(diets.isEmpty());
    const QString id = diets.first().value("id").toString();
    // A new builder state describes a single day, which is why the structure request below says
    // single_day with source_day 0.
    BuilderState s;
    s.addFood(QStringLiteral("pranzo"), 0, WizMeal{QStringLiteral("Farro"), 80, 270, 9, 54, 2});
    DietPlanSave::Inputs in = inputs(s);
    in.edit = true;
    in.savedDietId = id;
    DietPlanSave save(in);
    ASSERT_TRUE(testsupport::run(save.run(*service)));
    // An edit refreshes the saved diet it was given by id. Creating another one as well would
    // leave the client with two.
    EXPECT_EQ(backend.count("POST", QStringLiteral("/api/client/saved-diets/") + id + QStringLiteral("/refresh")), 1);
    EXPECT_EQ(backend.count("POST", "/api/client/saved-diets"), 0);
    EXPECT_EQ(backend.requests("POST", "/api/client/diet/structure").value(0).jsonObject(),
              QJsonObject({{"structure", "single_day"}, {"source_day", 0}}));
    const QList<QJsonObject> after = testsupport::run(service->listSavedDiets());
    // The demo week had many meals and the edited plan has one, so a meal_count of 1 shows that
    // the refresh took in the new plan.
    for (const QJsonObject& d : after)
        if (d.value("id").toString() == id) { EXPECT_EQ(d.value("meal_count").toInt(), 1); }
}

}  // namespace
