/*
 * Checks the addresses ApiConfig hands out: the base and WebSocket addresses, the path each listed
 * builder returns, and the text a PathValue gives for each kind of value. Two further tests feed
 * builders values full of reserved characters, parse the result with QUrl and check that the value
 * stays in its own path segment or query parameter. The base address is state shared by the whole
 * process, so the fixture sets it before a test and clears it afterwards. The last test works
 * without the fixture, because it checks which source of the base address wins.
 */
#include "config/api_config.h"

#include <QJsonValue>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The host set here has no path of its own, so a parsed URL's path is exactly what the builder
// returned.
class ApiConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ApiConfig::setBaseUrl(QStringLiteral("https://api.test.local")); }
    // A null string removes the override; baseUrl() then falls back to the environment or the
    // build setting.
    void TearDown() override { ApiConfig::setBaseUrl(QString()); }
};

TEST_F(ApiConfigTest, WsUrlSwapsOnlyTheScheme) {
    const struct {
        const char* base;
        const char* ws;
    } cases[] = {
        {"http://127.0.0.1:8080", "ws://127.0.0.1:8080"},
        {"https://api.movara.fit", "wss://api.movara.fit"},
        {"https://http.example.org/", "wss://http.example.org"},  // only the first "http"; trailing slash dropped
    };
    for (const auto& c : cases) {
        // Replaces the fixture's address for this row; TearDown clears whichever one was set last.
        ApiConfig::setBaseUrl(QString::fromUtf8(c.base));
        EXPECT_EQ(ApiConfig::wsUrl().toStdString(), c.ws) << c.base;
    }
}

// Expected paths are written out whole, so swapped arguments or a wrong suffix show up. The values
// also vary in type: 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through
// double would end in 992, and 4.0 must appear as "4".
TEST_F(ApiConfigTest, BuildersInsertValuesWhereTheirPathSaysSo) {
    using namespace ApiConfig;
    const struct {
        QString got;
        const char* expected;
    } cases[] = {
        // client
        {calendarEventReminders(7), "/api/client/calendar/events/7/reminders"},
        {dietLogForDate(QStringLiteral("2026-01-05")), "/api/client/diet-log/2026-01-05"},
        {clientGymInviteStartOnlineCheckout(31), "/api/client/gym-invite/31/start-online-checkout"},
        {trainerAvailableSlots(QStringLiteral("t1")), "/api/client/trainers/t1/available-slots"},
        {weeklyMealPlanDelete(qint64(9007199254740993)), "/api/client/weekly-meal-plan/9007199254740993"},
        {clientFullDetails(15), "/api/clients/15/full-details"},
        // trainer
        {trainerClientShareRevoke(12, QStringLiteral("s9")), "/api/trainer/clients/12/shares/s9"},
        {trainerLessonAttendees(5), "/api/trainer/courses/lessons/5/attendees"},
        {trainerCourseCancelFuture(QStringLiteral("c-1")), "/api/trainer/courses/c-1/cancel-future"},
        // nutritionist
        {nutritionistClientWeeklyMealPlan(QStringLiteral("c1")), "/api/nutritionist/client/c1/weekly-meal-plan"},
        // owner
        {ownerCrmPipelineClients(QStringLiteral("lead")), "/api/owner/crm/pipeline-clients?status=lead"},
        {ownerCrmSubscriptionPipelineClients(QStringLiteral("expiring")),
         "/api/owner/crm/subscription-pipeline-clients?bucket=expiring"},
        {ownerSmtpOAuthAuthorize(QStringLiteral("google")), "/api/owner/smtp-oauth/google/authorize"},
        {ownerWaiverTemplate(4.0), "/api/owner/waiver-templates/4"},
        // staff
        {staffApproveCertificate(3), "/api/staff/approve-certificate/3"},
        {staffMemberPhone(QVariant(77)), "/api/staff/member/77/phone"},
        {waiverDetail(QStringLiteral("w1")), "/api/staff/waiver/w1"},
        // community, messages, notifications
        {communityPostSaveToMyPlans(QStringLiteral("p1")), "/api/community/posts/p1/save-to-my-plans"},
        {reactToMessage(QStringLiteral("m1")), "/api/messages/m1/react"},
        {notificationRead(QStringLiteral("n1")), "/api/notifications/n1/read"},
        // users and friends
        {friendRequestCancel(8), "/api/friends/request/8"},
        {userFollowers(QStringLiteral("u1")), "/api/users/u1/followers"},
        // shared
        {lessonEnroll(42), "/api/lessons/42/enroll"},
        {physiquePhotoDelete(-1), "/api/physique/photo/-1"},
        {exerciseVideoFromCatalog(QStringLiteral("e5")), "/api/exercises/e5/video/from-catalog"},
        {terminalPaymentStatus("pay_1"), "/api/terminal/payment-status/pay_1"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got.toStdString(), c.expected);
}

TEST(ApiConfigPathValue, WritesEachKindInItsTextForm) {
    const struct {
        // Each row converts its value implicitly, as a call to a builder does, so this table also
        // needs PathValue's constructors to stay non-explicit.
        ApiConfig::PathValue value;
        const char* text;
    } cases[] = {
        {QStringLiteral("abc"), "abc"},
        {"lit", "lit"},
        {42, "42"},
        {qint64(-9007199254740993), "-9007199254740993"},
        {5L, "5"},
        {42.0, "42"},
        {-3.0, "-3"},
        {-0.0, "0"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {1e20, "100000000000000000000"},
        {QVariant(7), "7"},
        {QVariant(qint64(1) << 40), "1099511627776"},
        {QVariant(12.0), "12"},
        {QVariant(1.25), "1.25"},
        {QVariant(QStringLiteral("x-1")), "x-1"},
        {QVariant(QJsonValue(8.0)), "8"},
        {QVariant(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.text().toStdString(), c.text);
}

// Values from outside must stay one path segment, whatever they hold.
TEST_F(ApiConfigTest, ValuesStayOnePathSegment) {
    const struct {
        const char* name;
        // The lambdas give builders with different parameter lists one signature; where a builder
        // takes two values, the other one is fixed.
        std::function<QString(const QString&)> build;
        const char* prefix;
        const char* suffix;
    } builders[] = {
        {"text", [](const QString& v) { return ApiConfig::communityPostLike(v); }, "/api/community/posts/", "/like"},
        {"text at end", [](const QString& v) { return ApiConfig::memberProfile(v); }, "/api/client/member/", ""},
        {"any value",
         [](const QString& v) { return ApiConfig::trainerClientNotes(v); },
         "/api/trainer/client/",
         "/notes"},
        {"two values, first",
         [](const QString& v) { return ApiConfig::trainerClientShareRevoke(v, QStringLiteral("s1")); },
         "/api/trainer/clients/",
         "/shares/s1"},
        {"two values, second",
         [](const QString& v) { return ApiConfig::trainerClientShareRevoke(QStringLiteral("c1"), v); },
         "/api/trainer/clients/c1/shares/",
         ""},
    };
    const struct {
        const char* value;
        bool decodesBack;  // dot segments are encoded twice, so one decoding does not give them back
    } values[] = {
        {"a/b", true}, {"x?y=1", true}, {"frag#1", true}, {"..", false},
        {".", false},  {"è ü", true},   {"%2F", true},    {"a;b=c", true},
    };
    for (const auto& b : builders) {
        // A harmless value gives the reference shape. "/api/community/posts/v/like" splits into
        // six parts, the first one empty because of the leading slash.
        const QUrl plain(ApiConfig::baseUrl() + b.build(QStringLiteral("v")), QUrl::TolerantMode);
        const qsizetype segments = plain.path(QUrl::FullyEncoded).split(QLatin1Char('/')).size();
        // The number of slashes in the prefix is the index of the inserted value:
        // "/api/community/posts/" has four, and part 4 is "v".
        const qsizetype index = QString::fromUtf8(b.prefix).count(QLatin1Char('/'));
        for (const auto& v : values) {
            const QString value = QString::fromUtf8(v.value);
            const QUrl url(ApiConfig::baseUrl() + b.build(value), QUrl::TolerantMode);
            SCOPED_TRACE(std::string(b.name) + " / " + v.value);
            // ASSERT leaves the whole test, so later values are not tried once a URL fails to
            // parse.
            ASSERT_TRUE(url.isValid());
            // An unencoded "?" in "x?y=1" would start a query here, and the "#" in "frag#1" a
            // fragment.
            EXPECT_FALSE(url.hasQuery());
            EXPECT_FALSE(url.hasFragment());
            // The encoded form is needed: decoding first would turn "%2F" into a slash and the
            // split would count a segment too many.
            const QString path = url.path(QUrl::FullyEncoded);
            const QStringList parts = path.split(QLatin1Char('/'));
            EXPECT_EQ(parts.size(), segments);
            EXPECT_TRUE(path.startsWith(QString::fromUtf8(b.prefix))) << path.toStdString();
            EXPECT_TRUE(path.endsWith(QString::fromUtf8(b.suffix))) << path.toStdString();
            // The size check above does not stop the test, so this one guards at(), which needs a
            // valid index.
            ASSERT_LT(index, parts.size());
            const QString inserted = parts.at(index);
            // A segment of one or two dots means "here" or "one level up" and disappears when the
            // path is normalised. "%2E" is equivalent to a plain dot, so encoding it once is not
            // enough.
            EXPECT_NE(inserted.toStdString(), ".");
            EXPECT_NE(inserted.toStdString(), "..");
            if (v.decodesBack) {
                // The value "%2F" has to come back as those three characters. Had the builder left
                // its percent sign alone, this decoding would give "/".
                EXPECT_EQ(QUrl::fromPercentEncoding(inserted.toLatin1()).toStdString(), v.value);
            }
            // Normalising the path (as a server or proxy may) does not remove a segment.
            EXPECT_EQ(url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded).toStdString(),
                      path.toStdString());
        }
    }
}

// Here ".." needs no double encoding, since dot segments have a meaning only in the path; one
// decoding must return each value unchanged.
TEST_F(ApiConfigTest, QueryBuildersKeepTheValueInsideTheirParameter) {
    const struct {
        const char* name;
        std::function<QString(const QString&)> build;
        const char* path;
        const char* key;
    } builders[] = {
        {"status",
         [](const QString& v) { return ApiConfig::ownerCrmPipelineClients(v); },
         "/api/owner/crm/pipeline-clients",
         "status"},
        {"bucket",
         [](const QString& v) { return ApiConfig::ownerCrmSubscriptionPipelineClients(v); },
         "/api/owner/crm/subscription-pipeline-clients",
         "bucket"},
    };
    const char* values[] = {"a/b", "x&status=won", "frag#1", "..", "è ü", "a+b=c"};
    for (const auto& b : builders) {
        for (const char* raw : values) {
            const QUrl url(ApiConfig::baseUrl() + b.build(QString::fromUtf8(raw)), QUrl::TolerantMode);
            SCOPED_TRACE(std::string(b.name) + " / " + raw);
            EXPECT_EQ(url.path(QUrl::FullyEncoded).toStdString(), b.path);
            EXPECT_FALSE(url.hasFragment());
            const QUrlQuery query(url);
            // With a bare "&", "x&status=won" would split into two items, and the lookup below
            // would find only "x".
            EXPECT_EQ(query.queryItems().size(), 1);
            EXPECT_EQ(query.queryItemValue(QString::fromUtf8(b.key), QUrl::FullyDecoded).toStdString(), raw);
        }
    }
}

}  // namespace

TEST(ApiConfigBaseUrl, EnvironmentOverridesTheBuildSetting) {
    // An explicit override hides the environment, so it has to go before the other two sources can
    // be seen.
    ApiConfig::setBaseUrl(QString());
    // qgetenv gives an empty array both for an unset and for an empty variable; the end of the
    // test treats both as unset.
    const QByteArray saved = qgetenv("MOVARA_BACKEND_URL");
    qunsetenv("MOVARA_BACKEND_URL");
    EXPECT_EQ(ApiConfig::baseUrl(), QStringLiteral(MOVARA_BACKEND_BASE_URL_FOR_TESTS));
    // No call to ApiConfig comes between this change and the next check, so baseUrl() must read
    // the variable anew and not keep its earlier answer.
    qputenv("MOVARA_BACKEND_URL", "http://127.0.0.1:9999/");
    EXPECT_EQ(ApiConfig::baseUrl(), QStringLiteral("http://127.0.0.1:9999"));
    EXPECT_EQ(ApiConfig::wsUrl(), QStringLiteral("ws://127.0.0.1:9999"));
    ApiConfig::setBaseUrl(QStringLiteral("https://other.example"));  // an explicit override wins
    EXPECT_EQ(ApiConfig::baseUrl(), QStringLiteral("https://other.example"));
    ApiConfig::setBaseUrl(QString());
    // The checks above are all EXPECT, which carry on after a failure, so this restore is still
    // reached; an ASSERT could leave the variable changed for later tests.
    if (saved.isEmpty()) qunsetenv("MOVARA_BACKEND_URL");
    else qputenv("MOVARA_BACKEND_URL", saved);
}
