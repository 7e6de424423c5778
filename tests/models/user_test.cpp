/*
 * Checks how user and gym records are read from JSON, written back, copied and queried. Two
 * fixtures, one with the optional fields filled in and one with only id, username, role and token
 * set, feed the round-trip, query and copy tests, while the parsing tests hand literal JSON to the
 * readers through a small helper. Cases that differ only in data sit in local tables, and a trace
 * names the row that failed. The last two tests cover records that must be refused with a type
 * error.
 */
#include "models/user.h"

#include "core/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Malformed text is recorded as a failure but does not stop the test: the caller then goes on with
// an empty object. ASSERT_EQ cannot be used here because it needs a function returning void.
QJsonObject obj(const char* text) {
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(QByteArray(text), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << text;
    return doc.object();
}

// The second gym has no logo, so the round trip meets that optional both set and unset. Both flags
// are true, so a reader that left them at false would break the equality.
User fullUser() {
    User u;
    u.id = QStringLiteral("u-7");
    u.username = QStringLiteral("anna");
    u.email = QStringLiteral("anna@example.com");
    u.role = QStringLiteral("owner");
    u.profilePicture = QStringLiteral("avatars/anna.png");
    u.token = QStringLiteral("jwt-1");
    u.supabaseToken = QStringLiteral("rt-1");
    u.gyms = {GymInfo{QStringLiteral("g1"), QStringLiteral("Centro"), QStringLiteral("https://x/logo.png")},
              GymInfo{QStringLiteral("g2"), QStringLiteral("Nord"), std::nullopt}};
    u.mustChangePassword = true;
    u.emailVerified = true;
    u.accountId = QStringLiteral("acc-1");
    u.accountUsername = QStringLiteral("brand");
    return u;
}

// The fields not set here keep their defaults, and the null test depends on the optional ones
// staying empty. The id "1" matters too: the IsGymIdentity cases are chosen against it.
User minimalUser() {
    User u;
    u.id = QStringLiteral("1");
    u.username = QStringLiteral("bruno");
    u.role = QStringLiteral("client");
    u.token = QStringLiteral("jwt-2");
    return u;
}

// The name is the same for any id, so gyms built here differ by id alone.
GymInfo gym(const char* id) { return GymInfo{QString::fromLatin1(id), QStringLiteral("G"), std::nullopt}; }

}  // namespace

TEST(UserTest, ToJsonThenFromJsonGivesTheSameUser) {
    for (const User& user : {fullUser(), minimalUser()}) {
        SCOPED_TRACE(user.username.toStdString());
        const QJsonObject json = user.toJson();
        // The count is the same for both users, so an absent optional still takes up a key. A
        // field added to the JSON has to raise this number.
        EXPECT_EQ(json.size(), 12);
        EXPECT_TRUE(json.value(QLatin1StringView("gyms")).isArray());
        EXPECT_EQ(User::fromJson(json), user);
    }
}

TEST(UserTest, ToJsonWritesAbsentOptionalsAsNull) {
    const QJsonObject json = minimalUser().toJson();
    for (const char* key : {"email", "profile_picture", "supabase_token", "account_id", "account_username"}) {
        // A missing key reads as Undefined, for which isNull() is false. Checking contains() first
        // tells a key that was left out from one written with a wrong value.
        ASSERT_TRUE(json.contains(QLatin1StringView(key))) << key;
        EXPECT_TRUE(json.value(QLatin1StringView(key)).isNull()) << key;
    }
    EXPECT_EQ(json.value(QLatin1StringView("must_change_password")), QJsonValue(false));
}

TEST(UserTest, LoginResponseWithoutGyms) {
    const User u = User::fromLoginResponse(
        obj(R"({"user_id": 17, "access_token": "jwt", "username": "anna", "role": "client", "id": 99, "token": "other"})"));
    EXPECT_EQ(u.id, QStringLiteral("17"));
    EXPECT_EQ(u.token, QStringLiteral("jwt"));
    EXPECT_TRUE(u.gyms.isEmpty());
    const QJsonObject json = u.toJson();
    // A user without gyms writes an empty array, unlike the absent account id below, which becomes
    // null.
    EXPECT_EQ(json.value(QLatin1StringView("gyms")), QJsonValue(QJsonArray()));
    EXPECT_TRUE(json.value(QLatin1StringView("account_id")).isNull());
    // The id arrived as the number 17 and leaves as text, so the numeric form is not kept.
    EXPECT_EQ(json.value(QLatin1StringView("id")), QJsonValue(QStringLiteral("17")));
}

TEST(UserTest, IdsOfAnyTypeBecomeText) {
    const User u = User::fromJson(obj(
        R"({"id": 42, "username": "a", "role": "owner", "token": "t", "account_id": 7, "gyms": [{"id": 5}, {"id": "g"}]})"));
    EXPECT_EQ(u.id, QStringLiteral("42"));
    EXPECT_EQ(u.accountId, QStringLiteral("7"));
    // Stops the test on a wrong size, because the two lines below index into the list.
    ASSERT_EQ(u.gyms.size(), 2);
    EXPECT_EQ(u.gyms[0].id, QStringLiteral("5"));
    EXPECT_EQ(u.gyms[1].id, QStringLiteral("g"));
}

TEST(GymInfoTest, NameAndLogo) {
    struct Case {
        const char* json;
        const char* name;
        std::optional<QString> logo;
    };
    // A missing name and a null name lead to the same default, and a null logo reads as no logo.
    const Case cases[] = {
        {R"({"id": "g"})", "Palestra", std::nullopt},
        {R"({"id": "g", "name": null, "logo": null})", "Palestra", std::nullopt},
        {R"({"id": "g", "name": "Centro", "logo": "l.png"})", "Centro", QStringLiteral("l.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const GymInfo g = GymInfo::fromJson(obj(c.json));
        EXPECT_EQ(g.name, QString::fromUtf8(c.name));
        EXPECT_EQ(g.logo, c.logo);
        const QJsonObject back = g.toJson();
        // QJsonObject returns its keys sorted, hence the alphabetical list. It holds for the rows
        // without a logo too, so that key is written even when there is no value.
        EXPECT_EQ(back.keys(), (QStringList{QStringLiteral("id"), QStringLiteral("logo"), QStringLiteral("name")}));
        EXPECT_EQ(GymInfo::fromJson(back), g);
    }
}

TEST(UserTest, BrandGymIds) {
    struct Case {
        const char* what;
        const char* role;
        const char* id;
        std::optional<QString> accountId;
        QList<GymInfo> gyms;
        QStringList expected;
    };
    // The expected lists start with the user's own id, then the account id, then the gyms in their
    // order, with repeats dropped. In the first row account "1" and gyms 2, 1, 3, 2 add only 2 and
    // 3 to "1". In the second, gym 9 is already there through the account, which leaves 1, 9, 3.
    // Roles other than the exact text "owner" give an empty list.
    const Case cases[] = {
        {"owner, account id equals user id", "owner", "1", QStringLiteral("1"), {gym("2"), gym("1"), gym("3"), gym("2")},
         {"1", "2", "3"}},
        {"owner of a brand gym", "owner", "1", QStringLiteral("9"), {gym("3"), gym("9")}, {"1", "9", "3"}},
        {"owner without account", "owner", "1", std::nullopt, {gym("4")}, {"1", "4"}},
        {"client with gyms", "client", "1", QStringLiteral("9"), {gym("2"), gym("3")}, {}},
        {"role must be exactly owner", "Owner", "1", std::nullopt, {gym("2")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        User u = minimalUser();
        u.role = QString::fromLatin1(c.role);
        u.id = QString::fromLatin1(c.id);
        u.accountId = c.accountId;
        u.gyms = c.gyms;
        EXPECT_EQ(u.brandGymIds(), c.expected);
    }
}

TEST(UserTest, IsGymIdentity) {
    struct Case {
        std::optional<QString> accountId;
        bool expected;
    };
    // An account id equal to the user's own id "1" does not count; only a different one, here "2",
    // does.
    const Case cases[] = {{std::nullopt, false}, {QStringLiteral("1"), false}, {QStringLiteral("2"), true}};
    for (const Case& c : cases) {
        User u = minimalUser();  // id "1"
        u.accountId = c.accountId;
        EXPECT_EQ(u.isGymIdentity(), c.expected) << c.accountId.value_or(QStringLiteral("<none>")).toStdString();
    }
}

TEST(UserTest, CopyWithReplacesOnlyGivenValues) {
    const User base = fullUser();

    const User kept = base.copyWith({});
    EXPECT_EQ(kept, base);

    User::Changes changes;
    changes.username = QStringLiteral("anna2");
    // In a change set nullopt means "not given", so the copy keeps the old email. An email cannot
    // be cleared this way.
    changes.email = std::nullopt;
    // An empty list is a given value, unlike an unset one, and therefore removes the gyms. In the
    // same way false below replaces true.
    changes.gyms = QList<GymInfo>{};
    changes.emailVerified = false;
    const User copy = base.copyWith(changes);
    User expected = base;
    expected.username = QStringLiteral("anna2");
    expected.gyms.clear();
    expected.emailVerified = false;
    EXPECT_EQ(copy, expected);
    EXPECT_EQ(copy.email, base.email);

    // Starts again from no changes; otherwise the empty gym list from above would carry over and
    // the last check would fail.
    changes = {};
    changes.email = QStringLiteral("new@example.com");
    changes.mustChangePassword = false;
    const User copy2 = base.copyWith(changes);
    EXPECT_EQ(copy2.email, QStringLiteral("new@example.com"));
    EXPECT_FALSE(copy2.mustChangePassword);
    EXPECT_EQ(copy2.gyms, base.gyms);
}

TEST(UserTest, InvalidRecordsFailWithATypeError) {
    struct Case {
        const char* what;
        const char* json;
    };
    // Each record has a single defect, so the error can be put down to it. A missing required
    // field, a null one and one of the wrong type end in the same exception, flags are not
    // converted from "yes" or 1, and a bad gym inside the list makes the whole user fail.
    const Case cases[] = {
        {"no token", R"({"id": "1", "username": "a", "role": "client"})"},
        {"no username", R"({"id": "1", "role": "client", "token": "t"})"},
        {"no role", R"({"id": "1", "username": "a", "token": "t"})"},
        {"token null", R"({"id": "1", "username": "a", "role": "client", "token": null})"},
        {"token a number", R"({"id": "1", "username": "a", "role": "client", "token": 5})"},
        {"email a number", R"({"id": "1", "username": "a", "role": "client", "token": "t", "email": 3})"},
        {"flag as text", R"({"id": "1", "username": "a", "role": "client", "token": "t", "must_change_password": "yes"})"},
        {"email_verified a number", R"({"id": "1", "username": "a", "role": "client", "token": "t", "email_verified": 1})"},
        {"gyms a map", R"({"id": "1", "username": "a", "role": "client", "token": "t", "gyms": {"id": "g"}})"},
        {"gyms of numbers", R"({"id": "1", "username": "a", "role": "client", "token": "t", "gyms": [1, 2]})"},
        {"gym name a number", R"({"id": "1", "username": "a", "role": "client", "token": "t", "gyms": [{"id": "g", "name": 4}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(User::fromJson(obj(c.json)), json::JsonTypeError);
    }
}

// The record is complete except that it has token in place of access_token, so there is no
// fallback from one to the other.
TEST(UserTest, LoginResponseReadsOnlyAccessToken) {
    EXPECT_THROW(User::fromLoginResponse(obj(R"({"user_id": 1, "username": "a", "role": "client", "token": "t"})")),
                 json::JsonTypeError);
}
