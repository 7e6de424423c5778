// A screen whose first load fails shows the kit's LoadErrorView (its message
// and "Riprova"), and "Riprova" reads again and brings the screen's content:
// one table over the screens that show a whole-page failure, each against
// the fake backend failing the screen's own read until the retry.

#include "screens/community/hashtag_feed_screen.h"
#include "screens/community/post_insights_screen.h"
#include "screens/community/saved_posts_screen.h"
#include "screens/owner/facilities/owner_facilities_screen.h"
#include "screens/receipts/owner_receipts_screen.h"
#include "screens/owner/shifts/owner_shift_sheets.h"
#include "screens/owner/shifts/owner_shifts_screen.h"
#include "screens/owner/spaces/facility_place_prototype_screen.h"
#include "screens/owner/team/staff_roles_screen.h"
#include "screens/pro/pro_busy_screen.h"
#include "screens/profiles/gym_profile_screen.h"
#include "screens/profiles/user_profile_screen.h"
#include "screens/team/team_agenda_screen.h"
#include "screens/trainer/trainer_plans_section.h"

#include "core/provider_container.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/app_button.h"
#include "widgets/load_error_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace load_error_screens_test {

using testsupport::waitUntilAdvancing;

// One row of the table, plain data from which the test signs in, breaks one read, builds the
// screen and judges both the failure and the recovery. contentName must be the objectName of a
// widget that is visible only after that read has succeeded, because the test also requires it to
// be absent beside the error.
struct Screen {
    const char* name;
    const char* user;
    // Every GET whose path starts so fails until "Riprova" is pressed.
    const char* failingPath;
    // A widget of the loaded content, shown once the retry's read answered.
    const char* contentName;
    // Returns a new screen without a parent; adding it to the window's layout hands it over to the
    // window. The backend is passed for rows that need an id the fake gym assigned, as userProfile
    // does.
    std::function<QWidget*(core::ProviderContainer&, fake::FakeBackend&)> make;
};

// gtest finds this by argument-dependent lookup, so it must stay in Screen's namespace; without it
// a failure would print the row as raw bytes.
void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

// Looks the id up in the running fake gym, so the table need not hold it. An unknown username
// gives a null QString.
QString accountId(fake::FakeBackend& backend, const char* username) {
    fake::GymAccount* account = backend.gym().account(QString::fromLatin1(username));
    return account ? account->userId : QString();
}

const Screen kScreens[] = {
    {"savedPosts", "demo.client", "/api/community/saved-posts", "savedPostTile",
     [](core::ProviderContainer& c, fake::FakeBackend&) { return new SavedPostsScreen(c, false); }},
    {"hashtagFeed", "demo.client", "/api/community/feed", "hashtagPostTile",
     [](core::ProviderContainer& c, fake::FakeBackend&) { return new HashtagFeedScreen(c, QStringLiteral("tecnica")); }},
    {"postInsights", "demo.trainer", "/api/community/posts/p-103/insights", "insightsViewsCardChart",
     [](core::ProviderContainer& c, fake::FakeBackend&) { return new PostInsightsScreen(c, QStringLiteral("p-103"), QJsonObject()); }},
    {"userProfile", "demo.client", "/api/users/", "userProfileScroll",
     [](core::ProviderContainer& c, fake::FakeBackend& b) { return new UserProfileScreen(c, accountId(b, "demo.trainer")); }},
    {"gymProfile", "demo.client", "/api/gyms/g1/profile", "gymProfileScroll",
     [](core::ProviderContainer& c, fake::FakeBackend&) {
         // The id has to agree with the g1 in the row's failing path, otherwise the read would
         // miss the prefix and not fail.
         GymProfileScreen::Params params;
         params.gymId = QStringLiteral("g1");
         return new GymProfileScreen(c, params);
     }},
    {"ownerShifts", "demo.owner", "/api/owner/shifts", "shiftsPage",
     [](core::ProviderContainer& c, fake::FakeBackend&) { return new OwnerShiftsScreen(c); }},
    {"staffRoles", "demo.owner", "/api/owner/staff-roles", "roleRow",
     [](core::ProviderContainer& c, fake::FakeBackend&) { return new StaffRolesScreen(c); }},
    {"receipts", "demo.owner", "/api/owner/receipts", "receiptsList",
     [](core::ProviderContainer& c, fake::FakeBackend&) { return new OwnerReceiptsScreen(c); }},
    {"spaces", "demo.owner", "/api/owner/activity-types", "ownerSpacesWorkspace",
     [](core::ProviderContainer& c, fake::FakeBackend&) { return new FacilityPlacePrototypeScreen(c); }},
    {"facilities", "demo.owner", "/api/owner/facilities-bundle", "kpiBookings",
     [](core::ProviderContainer& c, fake::FakeBackend&) { return new OwnerFacilitiesScreen(c, false, false); }},
    {"occupancyCalendar", "demo.owner", "/api/owner/facilities-calendar", "occupancyGridHost",
     [](core::ProviderContainer& c, fake::FakeBackend&) { return new OwnerFacilitiesScreen(c, false, false); }},
    {"teamAgenda", "demo.owner", "/api/team/", "teamPage",
     [](core::ProviderContainer& c, fake::FakeBackend&) { return new TeamAgendaScreen(c); }},
    {"proBusy", "demo.trainer", "/api/pro/", "busyPage",
     [](core::ProviderContainer& c, fake::FakeBackend&) { return new ProBusyScreen(c); }},
    {"trainerPlans", "demo.trainer", "/api/trainer/plans-overview", "gymName",
     [](core::ProviderContainer& c, fake::FakeBackend&) { return new TrainerPlansSection(c, {}); }},
};

class LoadErrorScreensTest : public testsupport::AccountSheetsTest, public ::testing::WithParamInterface<Screen> {
protected:
    // findChildren also yields hidden widgets, so a view that merely exists does not count.
    // nullptr means that no failure is on show.
    LoadErrorView* shownError() const {
        for (LoadErrorView* v : window->findChildren<LoadErrorView*>())
            if (v->isVisible()) return v;
        return nullptr;
    }
    // Several widgets may share the object name; one visible match is enough. isVisible is also
    // false when an ancestor is hidden.
    bool contentShown(const char* name) const {
        for (QWidget* w : window->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (w->isVisible()) return true;
        return false;
    }
    // Counts GETs logged since the last clearRequests, with the same prefix test as the failing
    // handler, so a failed read and its retry both count.
    int reads(const QString& prefix) const {
        int n = 0;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method == QLatin1String("GET") && r.path.startsWith(prefix)) ++n;
        return n;
    }
    // For the failure messages: when a wait times out, this shows whether the screen asked for
    // another path than the row names.
    QString readPaths() const {
        QStringList paths;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method == QLatin1String("GET")) paths << r.path;
        return paths.join(QLatin1Char(' '));
    }
};

TEST_P(LoadErrorScreensTest, AFailedLoadShowsTheKitAndRiprovaReloads) {
    const Screen& screen = GetParam();
    ASSERT_TRUE(session->signIn(QString::fromLatin1(screen.user)));
    const QString path = QString::fromLatin1(screen.failingPath);
    // The handler captures this by reference, so lowering it later brings back the normal answers
    // without installing another handler.
    bool failing = true;
    backend.setHandler([&](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        // Only GETs under the row's prefix get the 500; nullopt leaves the other requests to the
        // backend's ordinary answers.
        if (failing && r.method == QLatin1String("GET") && r.path.startsWith(path))
            return fake::Reply::detail(500, QStringLiteral("giù"));
        return std::nullopt;
    });
    backend.clearRequests();
    window->resize(1440, 900);
    // A layout constructed on the window becomes its layout, so addWidget also makes the screen
    // the window's child, where the helpers' findChildren can reach it.
    auto* column = new QHBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(screen.make(c(), backend));

    LoadErrorView* error = nullptr;
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return (error = shownError()) != nullptr; }))
        << "no LoadErrorView after the failed load; reads: " << readPaths().toStdString();
    // Work still pending may replace the view, so it is looked up again after settling and the
    // pointer from the wait is not reused.
    settle();
    error = shownError();
    ASSERT_TRUE(error);
    EXPECT_FALSE(contentShown(screen.contentName)) << "the content shows beside the failure";
    EXPECT_FALSE(error->message().isEmpty() && error->heading().isEmpty()) << "the failure says nothing";
    ASSERT_TRUE(error->retryButton());
    EXPECT_TRUE(error->retryButton()->isVisible());
    EXPECT_EQ(error->retryButton()->label(), QStringLiteral("Riprova"));
    // The baseline for the retry. At least one read must have matched, or the error came from
    // something other than the row's path.
    const int failedReads = reads(path);
    ASSERT_GE(failedReads, 1) << readPaths().toStdString();

    // Has to come before activate(), or the retried read would meet the 500 again.
    failing = false;
    error->retryButton()->activate();
    // The new read proves that the button asked the backend again, the visible content that the
    // answer was used. After one failed read the count must reach at least 2.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return reads(path) > failedReads && contentShown(screen.contentName); }))
        << "reads: " << readPaths().toStdString();
    settle();
    EXPECT_EQ(shownError(), nullptr) << "the failure stays after the content came";
    EXPECT_TRUE(contentShown(screen.contentName));
}

// Each row becomes a test named after it, so one screen can be run with a filter such as
// *ownerShifts. gtest needs these names unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Screens, LoadErrorScreensTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace load_error_screens_test
