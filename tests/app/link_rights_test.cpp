// Pages reached by a link or a notification hold the rights of the same
// pages reached from the sidebar. A desk clerk whose role has no Community
// opens a post link and reads why the post does not open; a notification
// that leads to an area the role lacks opens none of it; no request of such
// an area goes out. The same links open for a role that holds the right.

#include "app_flow_fixture.h"

#include "core/provider_container.h"
#include "providers/push_intents.h"
#include "providers/staff_permissions_provider.h"
#include "screens/community/community_screen.h"
#include "screens/community/post_by_id_page.h"
#include "screens/courses/trainer_courses_screen.h"
#include "services/deep_link_service.h"
#include "services/link_source.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/fake_push_messaging.h"
#include "support/fake_staff_roles.h"
#include "support/program_theme.h"
#include "support/shown_text.h"

#include <QLabel>
#include <functional>
#include <optional>

namespace link_rights_test {

using testsupport::run;

// A link source the test feeds, as the host feeds the program's.
class TestLinkSource : public LinkSource {
public:
    QCoro::Task<std::optional<QUrl>> getInitialLink() override { co_return std::nullopt; }
    void open(const QString& link) { Q_EMIT linkReceived(QUrl(link)); }
};

// Pictures (MOVARA_SCREENSHOT_DIR) in the look and at the size asked:
// MOVARA_SCREENSHOT_LOOK=light, MOVARA_SCREENSHOT_SIZE=1000x700.
class LinkRightsTest : public testsupport::AppFlowTest {
protected:
    void SetUp() override {
        AppFlowTest::SetUp();
        qunsetenv("MOVARA_WEB_HOST");
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        if (testsupport::ProgramTheme::picturesWanted()) theme.emplace();
        const QStringList asked = qEnvironmentVariable("MOVARA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
        if (asked.size() == 2) size = QSize(asked.at(0).toInt(), asked.at(1).toInt());
    }
    void TearDown() override {
        links.reset();
        AppFlowTest::TearDown();
        theme.reset();
    }
    // The program signed in as `username`, at `home`, with the links of the program wired.
    void openAs(const QString& username, const QString& home) {
        ASSERT_TRUE(openAppAs(username, size, [home](const QString& at) { return at == home; }));
        links = std::make_unique<DeepLinkService>(&source);
        app->installLinkActions(*links);
        run(links->init());
        quiet();
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
    // The owner sets the demo desk's role (Reception) in one area, and the desk reads its rights again.
    void setDeskLevel(const QString& area, const QString& level) {
        ASSERT_TRUE(fake::setStaffRoleLevel(backend.gym(), QStringLiteral("r-1"), area, level));
        if (!app) return;
        session->container().invalidate(myStaffPermissionsProvider);
        ASSERT_TRUE(until([&] { return !staffPermissionsLoading(session->container().read(myStaffPermissionsProvider)); }));
        quiet();
    }
    // The paths of the requests since the last clearRequests that start with prefix.
    QStringList requestsUnder(const QString& prefix) const {
        QStringList out;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.path.startsWith(prefix)) out << r.method + QLatin1Char(' ') + r.path;
        return out;
    }
    PostByIdPage* postPage() const { return shown<PostByIdPage>(QStringLiteral("postByIdPage")); }

    TestLinkSource source;
    std::unique_ptr<DeepLinkService> links;
    std::optional<testsupport::ProgramTheme> theme;
    QSize size{1440, 900};
};

TEST_F(LinkRightsTest, APostLinkOpensNoPostForADeskWithoutCommunityAndSaysWhy) {
    // Reception: Community at none, as the owner's roles have it.
    ASSERT_NO_FATAL_FAILURE(openAs(QStringLiteral("demo.staff"), QStringLiteral("/staff/members")));
    EXPECT_TRUE(requestsUnder(QStringLiteral("/api/community/")).isEmpty()) << "the desk reads nothing of the Community";
    for (const char* link : {"movarafit://post/p-101", "https://movara.fit/p/p-101"}) {
        SCOPED_TRACE(link);
        backend.clearRequests();
        source.open(QString::fromLatin1(link));
        ASSERT_TRUE(until([&] { return app->router()->location() == QStringLiteral("/post/p-101") && postPage(); }));
        ASSERT_TRUE(until([&] { return postPage()->state() == QStringLiteral("noRight"); })) << postPage()->state().toStdString();
        EXPECT_EQ(testsupport::shownText(shown<QLabel>(QStringLiteral("postLinkMessage"))),
                  QStringLiteral("Il tuo ruolo non include l'area Community"));
        EXPECT_TRUE(shown<QLabel>(QStringLiteral("postLinkReason")));
        EXPECT_FALSE(shown(QStringLiteral("postDetailPage"))) << "no post, so no like and no comment to send";
        quiet();
        EXPECT_EQ(requestsUnder(QStringLiteral("/api/community/")), QStringList{}) << "not even the post is read";
        keep(QStringLiteral("link-rights-post-no-community"));
        tap(QStringLiteral("postLinkBack"));
        ASSERT_TRUE(until([&] { return app->router()->location() == QStringLiteral("/staff/members"); }))
            << app->router()->location().toStdString();
    }

    // With the Community at view the same link opens the post, as the sidebar's Community does.
    ASSERT_NO_FATAL_FAILURE(setDeskLevel(QStringLiteral("community"), QStringLiteral("view")));
    backend.clearRequests();
    source.open(QStringLiteral("movarafit://post/p-101"));
    ASSERT_TRUE(until([&] { return postPage() && postPage()->state() == QStringLiteral("post"); }));
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/posts/p-101")), 1);
}

TEST_F(LinkRightsTest, ANotificationOpensNoPageOfAnAreaTheRoleLacks) {
    // Reception without documents and courses (it keeps its clients).
    ASSERT_TRUE(fake::setStaffRoleLevel(backend.gym(), QStringLiteral("r-1"), QStringLiteral("documents"), QStringLiteral("none")));
    ASSERT_TRUE(fake::setStaffRoleLevel(backend.gym(), QStringLiteral("r-1"), QStringLiteral("courses"), QStringLiteral("none")));
    ASSERT_NO_FATAL_FAILURE(openAs(QStringLiteral("demo.staff"), QStringLiteral("/staff/members")));
    const struct Case {
        const char* what;
        QMap<QString, QString> push;
        const char* goesTo;      // where the notification leads
        const char* areaPrefix;  // the requests of the area it must not make
    } cases[] = {
        {"a course decided", {{"type", "course_approved"}}, "/staff/courses", "/api/trainer/corsi-bundle"},
        {"a certificate to check", {{"type", "certificate_pending"}}, "/staff/documents", "/api/staff/members/documents"},
        {"a comment in the community", {{"type", "community_comment"}, {"post_id", "p-101"}, {"comment_id", "5"}}, nullptr,
         "/api/community/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend.clearRequests();
        QStringList visited;
        const QMetaObject::Connection seen = QObject::connect(app->router(), &core::Router::locationChanged, app.get(),
                                                              [&](const QString& at) { visited << at; });
        session->push->deliverOpened(testsupport::FakePushMessaging::dataPush(c.push));
        if (c.goesTo) ASSERT_TRUE(until([&] { return visited.contains(QString::fromLatin1(c.goesTo)); })) << visited.join(", ").toStdString();
        else ASSERT_TRUE(until([&] { return session->container().read(pendingOpenNotifications) == 0 && shown(QStringLiteral("notificationsContent")); }));
        quiet();
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        QObject::disconnect(seen);
        EXPECT_EQ(requestsUnder(QString::fromLatin1(c.areaPrefix)), QStringList{});
        EXPECT_EQ(app->router()->location(), QStringLiteral("/staff/members")) << "the desk stays on a page its role opens";
        if (c.goesTo) { EXPECT_FALSE(shown(QStringLiteral("trainerCoursesScreen")) || shown(QStringLiteral("docsContent"))); }
    }
}

TEST_F(LinkRightsTest, TheDesksCoursesAndCommunityPagesLockForARoleWithoutThemAndReadNothing) {
    // However they are reached ("/staff/courses" and "/staff/community" by a link, a notification or a
    // page that goes there), the pages of an area the role lacks say so and read nothing of it.
    ASSERT_TRUE(fake::setStaffRoleLevel(backend.gym(), QStringLiteral("r-1"), QStringLiteral("courses"), QStringLiteral("none")));
    ASSERT_NO_FATAL_FAILURE(openAs(QStringLiteral("demo.staff"), QStringLiteral("/staff/members")));
    backend.clearRequests();
    for (const char* at : {"/staff/courses", "/staff/community"}) {
        app->router()->go(QString::fromLatin1(at));
        quiet();
        ASSERT_TRUE(until([&] { return app->router()->location() == QStringLiteral("/staff/members"); })) << at;
    }
    const struct Page {
        const char* name;
        std::function<QWidget*()> make;
        const char* title;
    } pages[] = {
        {"courses", [&] { return new TrainerCoursesScreen(session->container()); }, "Accesso ai corsi non consentito"},
        {"community", [&] { return new CommunityScreen(session->container(), CommunityScreenParams{}); },
         "Accesso alla Community non consentito"},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        std::unique_ptr<QWidget> page(p.make());
        page->resize(size);
        page->show();
        quiet();
        const QString locked = QString::fromLatin1(p.name) + QStringLiteral("Locked");
        QLabel* title = nullptr;
        ASSERT_TRUE(until([&] {
            for (QLabel* l : page->findChildren<QLabel*>(locked + QStringLiteral("Title")))
                if (l->isVisible()) title = l;
            return title != nullptr;
        }));
        EXPECT_EQ(testsupport::shownText(title), QString::fromUtf8(p.title));
        if (testsupport::ProgramTheme::picturesWanted()) {
            const QString look = ClientColors::isLight() ? QStringLiteral("light") : QStringLiteral("dark");
            testsupport::keepScreenshot(page.get(), QStringLiteral("link-rights-%1-locked-%2x%3-%4").arg(QString::fromLatin1(p.name))
                                                        .arg(size.width()).arg(size.height()).arg(look));
        }
    }
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(requestsUnder(QStringLiteral("/api/trainer/")), QStringList{}) << "no course, lesson or exercise is read";
    EXPECT_EQ(requestsUnder(QStringLiteral("/api/community/")), QStringList{}) << "nothing of the Community is read";
}

TEST_F(LinkRightsTest, ASharedPlanLinkOffersTheSaveOnlyToAnAccountThatKeepsPlans) {
    const QString token = QStringLiteral("demo-push-day");  // the demo's shared workout
    const struct Case {
        const char* user;
        const char* home;
        bool saves;
    } cases[] = {{"demo.staff", "/staff/members", false}, {"demo.owner", "/owner", false}, {"demo.client", "/home", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        ASSERT_NO_FATAL_FAILURE(openAs(QString::fromLatin1(c.user), QString::fromLatin1(c.home)));
        backend.clearRequests();
        source.open(QStringLiteral("movarafit://plan/") + token);
        ASSERT_TRUE(until([&] { return shown(QStringLiteral("sharedPlanTitle")) != nullptr; }));
        quiet();
        EXPECT_EQ(shown(QStringLiteral("sharedPlanSave")) != nullptr, c.saves);
        EXPECT_EQ(shown(QStringLiteral("sharedPlanNoSave")) != nullptr, !c.saves);
        EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/plans/shared/") + token + QStringLiteral("/import")), 0);
    }
}

}  // namespace link_rights_test
