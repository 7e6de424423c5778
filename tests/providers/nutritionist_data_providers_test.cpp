/*
 * Runs the five nutritionist providers against the fake backend and checks what they load, what
 * they still serve after a restart with the backend failing, and what makes them load again. The
 * tests sign in as demo.nutri and read mostly through watchSettled, so that the checks look at
 * finished loads. Each provider is tied to one request path, by which the tests script failures
 * and count requests, so a path changed in a provider must be changed here too.
 */
#include "providers/nutritionist_data_providers.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "providers/account_reset.h"
#include "providers/refresh_providers.h"
#include "support/fake_gym.h"
#include "support/provider_run_test.h"

namespace nutritionist_data_providers_test {

using testsupport::waitUntil;

const QString kGet = QStringLiteral("GET");
const QString kBundle = QStringLiteral("/api/nutritionist/data");
const QString kAppointments = QStringLiteral("/api/nutritionist/appointments");
const QString kAvailability = QStringLiteral("/api/nutritionist/availability");
const QString kRate = QStringLiteral("/api/nutritionist/session-rate");
const QString kNotes = QStringLiteral("/api/trainer/notes");

class NutritionistDataProvidersTest : public testsupport::ProviderRunTest {
protected:
    // The reload test reaches the providers through RoleRefreshRegistry and the account reset, so
    // they are registered before each test body. In one process this runs once per test, so
    // registering again must do no harm.
    void SetUp() override {
        ProviderRunTest::SetUp();
        registerNutritionistDataProviders();
    }
    // Leaves the five loads finished and drops their results, so a failed load goes unnoticed
    // here.
    void readAllFive() {
        watchSettled(nutritionistDataProvider);
        watchSettled(nutritionistAppointmentsProvider);
        watchSettled(nutritionistAvailabilityProvider);
        watchSettled(nutritionistSessionRateProvider);
        watchSettled(nutritionistNotesProvider);
    }
};

TEST_F(NutritionistDataProvidersTest, TheDemoPracticeHasClientsAgendaAndNotes) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.nutri")));
    const auto bundle = watchSettled(nutritionistDataProvider);
    ASSERT_TRUE(bundle.hasValue()) << bundle.errorText().toStdString();
    EXPECT_EQ(bundle.value().value("name"), QJsonValue("Francesca Ferrari"));
    EXPECT_GE(bundle.value().value("clients").toArray().size(), 4);
    EXPECT_FALSE(watchSettled(nutritionistAppointmentsProvider).value().isEmpty());
    EXPECT_FALSE(watchSettled(nutritionistAvailabilityProvider).value().isEmpty());
    EXPECT_EQ(watchSettled(nutritionistSessionRateProvider).value().value("session_rate").toDouble(), 65);
    // The notes come from the endpoint shared with trainers, under the same key.
    EXPECT_EQ(watchSettled(nutritionistNotesProvider).value().size(), 2);
    EXPECT_EQ(backend.count(kGet, kNotes), 1);
}

TEST_F(NutritionistDataProvidersTest, OfflineAtTheNextStartOnlyTheBundleAndAgendaAreServed) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.nutri")));
    readAllFive();
    // The failures are set after the first load and before the restart, so the new run can serve
    // only what the earlier one kept.
    for (const QString& path : {kBundle, kAppointments, kAvailability, kRate, kNotes})
        backend.script(kGet, path, fake::Reply::detail(503, QStringLiteral("Servizio non disponibile")));
    restartProgram();
    EXPECT_FALSE(watchSettled(nutritionistDataProvider).hasError());
    EXPECT_FALSE(watchSettled(nutritionistAppointmentsProvider).hasError());
    EXPECT_TRUE(watchSettled(nutritionistAvailabilityProvider).hasError());
    EXPECT_TRUE(watchSettled(nutritionistSessionRateProvider).hasError());
    EXPECT_TRUE(watchSettled(nutritionistNotesProvider).hasError());
    // The absence of an error would also fit an empty bundle; the clients show that the earlier
    // data came back.
    EXPECT_GE(c().read(nutritionistDataProvider).value().value("clients").toArray().size(), 4);
}

TEST_F(NutritionistDataProvidersTest, RefreshResetAndUsernameChangeReloadTheirProviders) {
    // In each case a path stands in one of the two lists: those in reloaded must be asked again,
    // those in kept must see no request.
    struct Case {
        const char* name;
        std::function<void(NutritionistDataProvidersTest&)> trigger;
        QStringList reloaded;
        QStringList kept;
    };
    const QStringList all{kBundle, kAppointments, kAvailability, kRate, kNotes};
    const std::vector<Case> cases{
        {"manual refresh",
         [](NutritionistDataProvidersTest& t) {
             RoleRefreshRegistry::instance().invalidate(RoleRefreshRegistry::Reason::manualRefresh,
                                                        QStringLiteral("nutritionist"), t.c());
         },
         all,
         {}},
        {"user-name change",
         [](NutritionistDataProvidersTest& t) {
             RoleRefreshRegistry::instance().invalidate(RoleRefreshRegistry::Reason::usernameChange,
                                                        QStringLiteral("nutritionist"), t.c());
         },
         {kBundle},
         {kAppointments, kAvailability, kRate, kNotes}},
        {"account reset", [](NutritionistDataProvidersTest& t) { t.c().read(accountResetProvider)->invalidateProviders(t.c()); },
         all,
         {}},
    };
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.nutri")));
    readAllFive();
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Loads started by the previous case must end before the log is cleared, or a late request
        // would count for this one.
        settleWatched();
        readAllFive();
        backend.clearRequests();
        tc.trigger(*this);
        for (const QString& path : tc.reloaded) EXPECT_TRUE(backend.waitForRequests(kGet, path, 1)) << path.toStdString();
        c().flush();
        // Silence can be judged only once the expected reloads have gone out and the container is
        // flushed; counted earlier, a zero would prove nothing.
        for (const QString& path : tc.kept) EXPECT_EQ(backend.count(kGet, path), 0) << path.toStdString();
    }
}

}  // namespace nutritionist_data_providers_test
