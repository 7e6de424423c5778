/*
 * Runs AuthService through real StorageService and ApiClient objects against a fake gym backend, a
 * fake hosted database and an in-memory secure store. The fixture builds that chain anew for each
 * test, and its helpers compare what a sign-in returned with what reached the secure store, the
 * preferences and the preferences file on disk. Most tests loop over a table of cases, so stored
 * sessions, scripted replies and recorded requests carry over from one pass to the next unless the
 * loop clears them. The sign-in routes are checked for the request they send, the session they
 * store and whether they hand the realtime token to the hosted database.
 */
#include "services/auth_service.h"

#include "config/api_config.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/prefs.h"
#include "services/api_client.h"
#include "services/storage_service.h"
#include "support/backend_test.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/fake_hosted_db.h"
#include "support/memory_secure_store.h"
#include "support/test_util.h"

#include <QFile>
#include <gtest/gtest.h>

using http::HttpError;
using testsupport::Pending;
using testsupport::run;

namespace {

const QString kLogin = QStringLiteral("/api/auth/login");
const QString kProbe = QStringLiteral("/api/notifications/unread-count");
// Password of the demo accounts the tests sign in to; signIn() works for no account that has
// another one.
const QString kDemoPassword = QStringLiteral("demo1234");

// The error of type E that f throws, or none.
template <typename E, typename F>
std::optional<E> thrown(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e;
    }
    return std::nullopt;
}

// Builds an account without adding it to the backend. The id is derived from the name, so "luca"
// gets "id-luca", and the account belongs to gym g1.
fake::GymAccount account(const QString& username, const QString& password, const QString& role = QStringLiteral("client")) {
    fake::GymAccount a;
    a.userId = QStringLiteral("id-") + username;
    a.username = username;
    a.password = password;
    a.role = role;
    a.gymIds = {QStringLiteral("g1")};
    return a;
}

class AuthServiceTest : public testsupport::BackendTest {
protected:
    // Builds the objects from the bottom up, because each constructor takes references to the ones
    // made before it: preferences, storage, REST client, then the service.
    void SetUp() override {
        BackendTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be checked here before the backend is used.
        if (HasFatalFailure()) return;
        backend.loadDemoData();
        // The path is kept because expectStoredSession() later reads the raw file behind the
        // preferences.
        prefsPath = testsupport::freshDir(QStringLiteral("prefs")) + QStringLiteral("/p.ini");
        prefs = std::make_unique<core::Prefs>(prefsPath);
        storage = std::make_unique<StorageService>(secure, *prefs);
        api = std::make_unique<ApiClient>(*storage, &clock);
        api->onUnauthorized = [this] { ++unauthorizedCalls; };
        // The hosted database is started before any sign-in. With one that isn't started, login
        // still succeeds but no realtime token is recorded, as
        // RealtimeStepErrorsNeverFailTheSignIn shows.
        ASSERT_TRUE(run(hostedDb.start()));
        auth = std::make_unique<AuthService>(*api, *storage, hostedDb);
    }
    // Tears down in the reverse of the build order: the service goes before the REST client it was
    // built on, and both go before the base class ends its part.
    void TearDown() override {
        auth.reset();
        api.reset();
        BackendTest::TearDown();
    }

    std::optional<QString> storedToken() const { return secure.value(QString::fromLatin1(StorageService::kTokenKey)); }
    std::optional<QString> storedRealtimeToken() const {
        return secure.value(QString::fromLatin1(StorageService::kRealtimeTokenKey));
    }
    // Looks in the preferences, not in the secure store: the user record and the tokens are kept
    // in different places.
    bool hasStoredUser() const { return prefs->contains(QString::fromLatin1(StorageService::kUserKey)); }

    // Token in the secure store, the record without tokens in the preferences.
    void expectStoredSession(const User& user) {
        // A fatal assertion in this helper ends the helper but not the calling test, which goes on
        // with its next statement. The empty check also matters for the search below, since every
        // byte array contains an empty one.
        ASSERT_FALSE(user.token.isEmpty());
        EXPECT_EQ(storedToken(), user.token);
        // Both sides are optional, so a user without a realtime token requires that none is
        // stored; a token left over from an earlier session would fail here.
        EXPECT_EQ(storedRealtimeToken(), user.supabaseToken);
        // A missing record becomes empty text, which is not a JSON object, so it ends in the
        // assertion below and not in reading an empty optional.
        const auto record = json::parse(prefs->getString(QString::fromLatin1(StorageService::kUserKey)).value_or(QString()).toUtf8());
        ASSERT_TRUE(record && record->isObject());
        EXPECT_EQ(record->toObject().value(QLatin1String("username")).toString(), user.username);
        EXPECT_FALSE(record->toObject().contains(QLatin1String("token")));
        EXPECT_FALSE(record->toObject().contains(QLatin1String("supabase_token")));
        // Syncing comes before the file is opened, so that the search below sees the current
        // preferences and not an older state of the file.
        prefs->sync();
        QFile file(prefsPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray onDisk = file.readAll();
        // Searches the raw bytes, which finds a token under whatever key it might have been
        // written, not just inside the user record.
        EXPECT_FALSE(onDisk.contains(user.token.toUtf8()));
        if (user.supabaseToken) {
            EXPECT_FALSE(onDisk.contains(user.supabaseToken->toUtf8()));
        }
        EXPECT_EQ(storage->getLastUsername(), user.username);
    }
    void expectNothingStored() {
        EXPECT_FALSE(storedToken());
        EXPECT_FALSE(storedRealtimeToken());
        EXPECT_FALSE(hasStoredUser());
    }
    // The account the backend issued the stored token to.
    QString storedTokenOwner() {
        const fake::GymAccount* a = backend.gym().accountForToken(storedToken().value_or(QString()));
        // An unknown or absent token gives an empty name, which matches none of the usernames the
        // tests expect.
        return a ? a->username : QString();
    }
    User signIn(const QString& username) { return run(auth->login(username, kDemoPassword)); }
    // The path must have been posted to at least once, because last() needs a non-empty list.
    QByteArray lastBody(const QString& path) const { return backend.requests(QStringLiteral("POST"), path).last().body; }

    // The stores and fakes are declared before the objects built on them. Members are destroyed in
    // reverse order, so they outlive their users.
    testsupport::MemorySecureStore secure;
    testsupport::FakeHostedDb hostedDb;
    QString prefsPath;
    std::unique_ptr<core::Prefs> prefs;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<AuthService> auth;
    // Raised by the REST client's onUnauthorized callback. It stays at 0 when a login is rejected
    // with 401 or a gym switch is refused with 403.
    int unauthorizedCalls = 0;
};

}  // namespace

// ---- login and the sign-in ending ----

TEST_F(AuthServiceTest, LoginSendsExactlyTwoPercentEncodedFormFieldsAndStoresTheSession) {
    // The values hold characters that have a meaning in a form body. Sent raw, "a&b=c" would make
    // the body username=mario.rossi&password=a&b=c, with two '&' and three '=' where one and two
    // are expected; a raw '+' or "%20" would be decoded as a space.
    const struct {
        const char* username;
        const char* password;
    } cases[] = {
        {"mario.rossi", "a&b=c"},
        {"anna&co=1", "&&==&"},
        {"luca", "spazio e+più%20"},
        {"demo.client", "demo1234"},
    };
    for (const auto& c : cases) {
        const QString username = QString::fromUtf8(c.username);
        const QString password = QString::fromUtf8(c.password);
        // demo.client is already in the demo data; an account is added just for names the gym
        // doesn't know yet.
        if (!backend.gym().account(username)) backend.gym().addAccount(account(username, password));
        backend.clearRequests();

        const User user = run(auth->login(username, password));

        const auto requests = backend.requests(QStringLiteral("POST"), kLogin);
        ASSERT_EQ(requests.size(), 1) << c.password;
        const fake::RecordedRequest& req = requests.first();
        EXPECT_EQ(req.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        // One '&' and two '=' are the separators of two fields, so any more would come from a
        // value that wasn't encoded. The decoded fields are compared below as well, because the
        // counts alone say nothing about the values.
        EXPECT_EQ(req.body.count('&'), 1) << req.body.constData();
        EXPECT_EQ(req.body.count('='), 2) << req.body.constData();
        const QList<QPair<QString, QString>> want{{QStringLiteral("username"), username},
                                                  {QStringLiteral("password"), password}};
        EXPECT_EQ(req.formFields(), want);
        EXPECT_EQ(user.username, username);
        expectStoredSession(user);
        EXPECT_EQ(storedTokenOwner(), username);
        ASSERT_TRUE(user.supabaseToken);
        EXPECT_EQ(hostedDb.realtimeTokens().last(), *user.supabaseToken);
    }
    // One token for each of the four logins. The check inside the loop looks at the last one and
    // would not notice a token given twice.
    EXPECT_EQ(hostedDb.realtimeTokens().size(), 4);
}

TEST_F(AuthServiceTest, RejectedLoginFailsWithTheHttpErrorAndStoresNothing) {
    const auto error = thrown<HttpError>([&] { run(auth->login(QStringLiteral("demo.client"), QStringLiteral("wrong"))); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->statusCode(), 401);
    expectNothingStored();
    EXPECT_TRUE(hostedDb.realtimeTokens().isEmpty());
    // A wrong password is answered with 401 too, but it must reach the caller as an error without
    // being reported as the loss of a session.
    EXPECT_EQ(unauthorizedCalls, 0);
}

TEST_F(AuthServiceTest, SignInReplyShapeDecidesWhatIsStored) {
    // The user id is a number here on purpose: the resulting User must carry it as the text "17".
    const QJsonObject full{{"access_token", "tok_full"}, {"user_id", 17},           {"username", "u.full"},
                           {"role", "client"},           {"supabase_token", "rt_full"}};
    QJsonObject noRealtime = full;
    noRealtime.remove(QStringLiteral("supabase_token"));
    noRealtime.insert(QStringLiteral("username"), QStringLiteral("u.plain"));
    QJsonObject noToken = full;
    noToken.remove(QStringLiteral("access_token"));
    QJsonObject wrongType = full;
    // A single field of the wrong type makes the whole sign-in fail, even though the reply has a
    // usable access token, and nothing of it may be stored.
    wrongType.insert(QStringLiteral("email_verified"), QStringLiteral("yes"));
    const struct {
        const char* name;
        fake::Reply reply;
        bool succeeds;
        std::optional<QString> realtimeGiven;
    } cases[] = {
        {"full", fake::Reply::json(full), true, QStringLiteral("rt_full")},
        {"without supabase_token", fake::Reply::json(noRealtime), true, std::nullopt},
        {"array", fake::Reply::json(QJsonArray{full}), false, std::nullopt},
        {"text", fake::Reply::text("signed in"), false, std::nullopt},
        {"no access_token", fake::Reply::json(noToken), false, std::nullopt},
        {"flag of the wrong type", fake::Reply::json(wrongType), false, std::nullopt},
    };
    for (const auto& c : cases) {
        // Without clearing, the session of the "full" case would still be there when a failing
        // case checks that nothing is stored.
        run(storage->clearAll());
        backend.clearScripts();
        // The scripted reply takes the place of the gym's own answer, so the made-up credentials
        // below don't matter.
        backend.script(QStringLiteral("POST"), kLogin, c.reply);
        const qsizetype tokensBefore = hostedDb.realtimeTokens().size();

        std::optional<User> user;
        // The assignment happens inside the callable, so user stays empty when login throws. One
        // of the two optionals is filled, never both.
        const auto typeError = thrown<json::JsonTypeError>([&] { user = run(auth->login(QStringLiteral("x"), QStringLiteral("y"))); });

        EXPECT_EQ(user.has_value(), c.succeeds) << c.name;
        EXPECT_EQ(typeError.has_value(), !c.succeeds) << c.name;
        if (c.succeeds) {
            expectStoredSession(*user);
            EXPECT_EQ(user->id, QStringLiteral("17"));
        } else {
            expectNothingStored();
        }
        const QStringList tokens = hostedDb.realtimeTokens();
        if (c.realtimeGiven) {
            ASSERT_EQ(tokens.size(), tokensBefore + 1) << c.name;
            EXPECT_EQ(tokens.last(), *c.realtimeGiven);
        } else {
            EXPECT_EQ(tokens.size(), tokensBefore) << c.name;
        }
    }
}

TEST_F(AuthServiceTest, RealtimeStepErrorsNeverFailTheSignIn) {
    // Covers two ways for the realtime step to go wrong: a hosted database that was never started,
    // and one that is started but whose client fails.
    for (const bool started : {false, true}) {
        testsupport::FakeHostedDb db;
        if (started) {
            ASSERT_TRUE(run(db.start()));
            db.fakeClient()->setFailing(true);
        }
        // A second service on the fixture's client and storage but with its own database, so the
        // shared one, which works, plays no part.
        AuthService service(*api, *storage, db);
        const User user = run(service.login(QStringLiteral("demo.client"), kDemoPassword));
        expectStoredSession(user);
        EXPECT_TRUE(db.realtimeTokens().isEmpty());
    }
}

// ---- registration ----

TEST_F(AuthServiceTest, RegisterSendsItsKeysInOrderWithOnlyTheGivenOptionalOnesThenSignsIn) {
    // The expected body as text, with %1 for the username and %2 for the consent flag. It has no
    // closing brace, because the tail of the case adds the optional keys and the end.
    const QByteArray head = R"({"username":"%1","password":"p&w=1","role":"client","terms_agreed":true,)"
                            R"("terms_version":"2026-05-04","date_of_birth":"2001-02-03","health_data_consent":%2)";
    // An optional that is empty and one that holds an empty string must both leave the key out:
    // nuovo.a and nuovo.b expect the same tail "}". With just a gym code, as in nuovo.d, the tail
    // is ,"gym_code":"g2"}.
    const struct {
        const char* username;
        std::optional<QString> email;
        std::optional<QString> gymCode;
        bool consent;
        const char* tail;
        QStringList gyms;
    } cases[] = {
        {"nuovo.a", std::nullopt, std::nullopt, false, "}", {}},
        {"nuovo.b", QString(), QString(), true, "}", {}},
        {"nuovo.c", QStringLiteral("c@example.it"), QStringLiteral("g1"), true,
         R"(,"email":"c@example.it","gym_code":"g1"})", {QStringLiteral("g1")}},
        {"nuovo.d", std::nullopt, QStringLiteral("g2"), false, R"(,"gym_code":"g2"})", {QStringLiteral("g2")}},
    };
    for (const auto& c : cases) {
        backend.clearRequests();
        RegisterArgs args;
        args.dateOfBirth = QStringLiteral("2001-02-03");
        args.email = c.email;
        args.gymCode = c.gymCode;
        args.healthDataConsent = c.consent;
        args.password = QStringLiteral("p&w=1");
        args.role = QStringLiteral("client");
        args.username = QString::fromLatin1(c.username);

        const User user = run(auth->register_(args));

        // Compared as bytes, because QJsonObject keeps its keys sorted and a parsed comparison
        // would lose the order in which they were sent.
        const QByteArray want = QString::fromLatin1(head)
                                    .arg(QString::fromLatin1(c.username), c.consent ? QStringLiteral("true") : QStringLiteral("false"))
                                    .toUtf8() +
                                c.tail;
        EXPECT_EQ(lastBody(QStringLiteral("/api/auth/register")), want);
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kLogin), 1) << c.username;
        // The password is the second form field. Comparing it decoded shows that the login
        // following the registration uses the same "p&w=1" that went into the JSON body.
        EXPECT_EQ(backend.requests(QStringLiteral("POST"), kLogin).last().formFields().at(1).second, args.password);
        EXPECT_EQ(user.username, args.username);
        QStringList gyms;
        for (const GymInfo& g : user.gyms) gyms << g.id;
        EXPECT_EQ(gyms, c.gyms);
        expectStoredSession(user);
    }
}

TEST_F(AuthServiceTest, RegistrationAwaitingApprovalThrowsTheRoleAndSignsNobodyIn) {
    // For these roles the gym creates the account but holds it for approval, so register_() must
    // throw before its login step.
    for (const char* role : {"trainer", "nutritionist", "staff"}) {
        backend.clearRequests();
        RegisterArgs args;
        args.dateOfBirth = QStringLiteral("1990-05-06");
        args.password = QStringLiteral("secret-pw");
        args.role = QString::fromLatin1(role);
        // Gives a different name on each pass, such as "pro.trainer", because the backend keeps
        // the accounts of the earlier passes.
        args.username = QStringLiteral("pro.") + args.role;

        const auto pending = thrown<PendingApprovalException>([&] { run(auth->register_(args)); });

        ASSERT_TRUE(pending) << role;
        EXPECT_EQ(pending->role(), args.role);
        EXPECT_EQ(pending->toString(), QStringLiteral("PendingApprovalException(role: ") + args.role + QLatin1Char(')'));
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kLogin), 0);
        expectNothingStored();
    }
}

TEST_F(AuthServiceTest, RegistrationReplyDecidesWhetherTheLoginFollows) {
    enum class Outcome { signedIn, pending, typeError };
    // Just a real false in is_approved stops the login. A missing key, null, true, a reply that
    // isn't an object and an empty 204 all let it go ahead, while the text "false" is a type error
    // and is not read as a refusal.
    const struct {
        const char* name;
        fake::Reply reply;
        Outcome outcome;
    } cases[] = {
        {"empty object", fake::Reply::json(QJsonObject{}), Outcome::signedIn},
        {"approved", fake::Reply::json(QJsonObject{{"is_approved", true}}), Outcome::signedIn},
        {"approval null", fake::Reply::json(QJsonObject{{"is_approved", QJsonValue::Null}}), Outcome::signedIn},
        {"not an object", fake::Reply::json(QJsonArray{1, 2}), Outcome::signedIn},
        {"no body", fake::Reply::empty(204), Outcome::signedIn},
        {"not approved", fake::Reply::json(QJsonObject{{"is_approved", false}}), Outcome::pending},
        {"approval as text", fake::Reply::json(QJsonObject{{"is_approved", "false"}}), Outcome::typeError},
    };
    for (const auto& c : cases) {
        run(storage->clearAll());
        backend.clearScripts();
        backend.clearRequests();
        // The reply is scripted, so the gym registers nobody. That is why the arguments below name
        // the existing demo.client with its real password: the login that follows goes to the gym
        // unscripted and has to succeed.
        backend.script(QStringLiteral("POST"), QStringLiteral("/api/auth/register"), c.reply);
        RegisterArgs args;
        args.dateOfBirth = QStringLiteral("1990-01-01");
        args.password = kDemoPassword;
        args.role = QStringLiteral("client");
        args.username = QStringLiteral("demo.client");

        std::optional<User> user;
        std::optional<QString> pendingRole;
        bool typeError = false;
        // Two exception types are possible outcomes here, and thrown() handles one, so they are
        // caught by hand. Any other exception fails the test.
        try {
            user = run(auth->register_(args));
        } catch (const PendingApprovalException& e) {
            pendingRole = e.role();
        } catch (const json::JsonTypeError&) {
            typeError = true;
        }

        // Counting the logins tells a refusal before the login step from one after it; the stored
        // state alone would look the same.
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kLogin), c.outcome == Outcome::signedIn ? 1 : 0) << c.name;
        EXPECT_EQ(user.has_value(), c.outcome == Outcome::signedIn) << c.name;
        EXPECT_EQ(pendingRole.has_value(), c.outcome == Outcome::pending) << c.name;
        if (pendingRole) {
            EXPECT_EQ(*pendingRole, QStringLiteral("client"));
        }
        EXPECT_EQ(typeError, c.outcome == Outcome::typeError) << c.name;
        if (user) expectStoredSession(*user);
        else expectNothingStored();
    }
}

// ---- invite, one-time link ----

TEST_F(AuthServiceTest, AcceptTrainerInviteStoresTheSessionWithoutTheRealtimeStep) {
    // An empty e-mail leaves the key out of the body, so coach.a ends with the password.
    const struct {
        const char* username;
        const char* email;
        const char* tail;
    } cases[] = {
        {"coach.a", "", "}"},
        {"coach.b", "b@example.it", R"(,"email":"b@example.it"})"},
    };
    for (const auto& c : cases) {
        const QString code = backend.gym().createTrainerInvite(QStringLiteral("g2"));
        const User user = run(auth->acceptTrainerInvite(code, QString::fromLatin1(c.email), QStringLiteral("pw&1"),
                                                        QString::fromLatin1(c.username)));
        // The keys go out as code, username, password, e-mail, which is not the order of the
        // method's parameters.
        const QByteArray want = "{\"code\":\"" + code.toUtf8() + "\",\"username\":\"" + c.username +
                                "\",\"password\":\"pw&1\"" + c.tail;
        EXPECT_EQ(lastBody(QStringLiteral("/api/auth/accept-trainer-invite")), want);
        EXPECT_EQ(user.role, QStringLiteral("trainer"));
        ASSERT_EQ(user.gyms.size(), 1);
        EXPECT_EQ(user.gyms.first().id, QStringLiteral("g2"));
        expectStoredSession(user);
        EXPECT_TRUE(user.supabaseToken);
        // The reply does carry a realtime token and it is stored, but unlike the other sign-in
        // routes this one doesn't pass it to the hosted database.
        EXPECT_TRUE(hostedDb.realtimeTokens().isEmpty());
    }
    const auto used = thrown<HttpError>([&] {
        run(auth->acceptTrainerInvite(QStringLiteral("inv_unknown"), {}, QStringLiteral("pw"), QStringLiteral("coach.c")));
    });
    ASSERT_TRUE(used);
    EXPECT_EQ(used->statusCode(), 400);
}

TEST_F(AuthServiceTest, OneTimeTokenSignsInOnce) {
    const QString link = backend.gym().mintOneTimeToken(QStringLiteral("demo.trainer"));
    const User user = run(auth->loginWithOneTimeToken(link));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/auth/exchange-one-time-token")).last().jsonObject(),
              (QJsonObject{{"token", link}}));
    EXPECT_EQ(user.username, QStringLiteral("demo.trainer"));
    expectStoredSession(user);
    EXPECT_EQ(hostedDb.realtimeTokens(), QStringList{*user.supabaseToken});

    // The gym accepts a token for one exchange. The refused second try must leave the session from
    // the first in place, which the last check confirms.
    const auto again = thrown<HttpError>([&] { run(auth->loginWithOneTimeToken(link)); });
    ASSERT_TRUE(again);
    EXPECT_EQ(again->statusCode(), 400);
    EXPECT_EQ(storedToken(), user.token);
}

// ---- social sign-in ----

TEST_F(AuthServiceTest, AppleSignInEndsSignedInOrAsAPendingSignUp) {
    // Ties the Apple subject "sub-known" to demo.client. The other two subjects in the table have
    // no account, so they end as pending sign-ups.
    backend.gym().linkSocialIdentity(QStringLiteral("apple"), QStringLiteral("sub-known"), QStringLiteral("demo.client"));
    const struct {
        const char* name;
        QString idToken;
        std::optional<QString> personName;
        bool nameSent;
        std::optional<SocialSignupRequired> signup;  // none: signed in as demo.client
    } cases[] = {
        {"known", QStringLiteral("fake-apple:sub-known:giulia@privaterelay.example"), QStringLiteral("Giulia"), true,
         std::nullopt},
        {"new with e-mail", QStringLiteral("fake-apple:sub-new:Nuova.Persona@example.com"), std::nullopt, false,
         SocialSignupRequired{QStringLiteral("apple"), QStringLiteral("fake-apple:sub-new:Nuova.Persona@example.com"),
                              QStringLiteral("nonce-1"), QStringLiteral("Nuova.Persona@example.com"),
                              QStringLiteral("nuova.persona")}},
        {"new without e-mail", QStringLiteral("fake-apple:sub-anon:"), QString(), false,
         SocialSignupRequired{QStringLiteral("apple"), QStringLiteral("fake-apple:sub-anon:"), QStringLiteral("nonce-1"),
                              std::nullopt, QString()}},
    };
    for (const auto& c : cases) {
        run(storage->clearAll());
        const qsizetype tokensBefore = hostedDb.realtimeTokens().size();

        const SocialSignInResult result = run(auth->loginWithApple(c.idToken, c.personName, QStringLiteral("nonce-1")));

        // The recorded requests are not cleared between the cases, so the last one is the one just
        // sent.
        const fake::RecordedRequest req = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/auth/apple")).last();
        EXPECT_EQ(req.header("content-type"), QByteArray("application/json"));
        const QJsonObject body = req.jsonObject();
        EXPECT_EQ(body.value(QLatin1String("id_token")).toString(), c.idToken);
        EXPECT_EQ(body.value(QLatin1String("raw_nonce")).toString(), QStringLiteral("nonce-1"));
        EXPECT_EQ(body.contains(QLatin1String("name")), c.nameSent) << c.name;
        if (c.signup) {
            // get_if gives null when the result holds the other alternative, so a sign-in where a
            // sign-up was expected fails the assertion instead of throwing.
            const auto* signup = std::get_if<SocialSignupRequired>(&result);
            ASSERT_TRUE(signup) << c.name;
            // Compares the whole value, including the identity token and nonce, which
            // registerWithApple() takes again to finish the sign-up.
            EXPECT_EQ(*signup, *c.signup) << c.name;
            expectNothingStored();
            EXPECT_EQ(hostedDb.realtimeTokens().size(), tokensBefore);
        } else {
            const auto* success = std::get_if<SocialLoginSuccess>(&result);
            ASSERT_TRUE(success) << c.name;
            EXPECT_EQ(success->user.username, QStringLiteral("demo.client"));
            expectStoredSession(success->user);
            EXPECT_EQ(hostedDb.realtimeTokens().last(), *success->user.supabaseToken);
        }
    }
}

TEST_F(AuthServiceTest, SocialRegistrationSendsTheGymCodeOnlyWhenGivenAndSignsIn) {
    // An empty gym code counts as none, as mela.due shows. The Google body has no raw_nonce, since
    // that method takes no nonce.
    const struct {
        const char* provider;
        const char* idToken;
        const char* username;
        std::optional<QString> gymCode;
        QByteArray want;
    } cases[] = {
        {"apple", "fake-apple:s1:m1@example.com", "mela.uno", QStringLiteral("g1"),
         R"({"id_token":"fake-apple:s1:m1@example.com","raw_nonce":"n1","username":"mela.uno","role":"client","gym_code":"g1"})"},
        {"apple", "fake-apple:s2:m2@example.com", "mela.due", QString(),
         R"({"id_token":"fake-apple:s2:m2@example.com","raw_nonce":"n1","username":"mela.due","role":"client"})"},
        {"google", "fake-google:s3:g3@example.com", "goo.uno", std::nullopt,
         R"({"id_token":"fake-google:s3:g3@example.com","username":"goo.uno","role":"client"})"},
    };
    for (const auto& c : cases) {
        const QString provider = QString::fromLatin1(c.provider);
        const QString idToken = QString::fromLatin1(c.idToken);
        const QString username = QString::fromLatin1(c.username);
        const User user = provider == QLatin1String("apple")
                              ? run(auth->registerWithApple(c.gymCode, idToken, QStringLiteral("n1"), QStringLiteral("client"), username))
                              : run(auth->registerWithGoogle(c.gymCode, idToken, QStringLiteral("client"), username));
        // Gives for example /api/auth/apple/register, next to the plain sign-in path
        // /api/auth/apple.
        const QString path = QStringLiteral("/api/auth/") + provider + QStringLiteral("/register");
        const fake::RecordedRequest req = backend.requests(QStringLiteral("POST"), path).last();
        EXPECT_EQ(req.body, c.want);
        EXPECT_EQ(req.header("content-type"), QByteArray("application/json"));
        EXPECT_EQ(user.username, username);
        expectStoredSession(user);
        EXPECT_EQ(hostedDb.realtimeTokens().last(), *user.supabaseToken);
    }

    // Removes the session of the last successful case, so that the final check speaks for the
    // refused registration.
    run(storage->clearAll());
    const auto taken = thrown<HttpError>([&] {
        run(auth->registerWithApple(std::nullopt, QStringLiteral("fake-apple:s9:x@example.com"), QStringLiteral("n"),
                                    QStringLiteral("client"), QStringLiteral("demo.client")));
    });
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->statusCode(), 409);
    // The reason sits in the error's body as {"detail":{"code":"username_taken"}}, and the
    // HttpError has to keep it readable for the caller.
    EXPECT_EQ(taken->response()->map().value(QLatin1String("detail")).toObject().value(QLatin1String("code")).toString(),
              QStringLiteral("username_taken"));
    expectNothingStored();
}

// ---- gym switch ----

TEST_F(AuthServiceTest, OwnerSwitchIsANewSignInAsTheGymIdentity) {
    const User owner = signIn(QStringLiteral("demo.owner"));
    const User gym = run(auth->switchGym(QStringLiteral("g2")));

    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/owner/gyms/g2/switch")), 1);
    // After the switch the user's id is the gym's, and the person's own id and name move to
    // accountId and accountUsername.
    EXPECT_EQ(gym.id, QStringLiteral("g2"));
    EXPECT_EQ(gym.role, QStringLiteral("owner"));
    EXPECT_EQ(gym.accountId, owner.id);
    EXPECT_EQ(gym.accountUsername, owner.username);
    EXPECT_TRUE(gym.isGymIdentity());
    EXPECT_NE(gym.token, owner.token);
    expectStoredSession(gym);
    EXPECT_EQ(hostedDb.realtimeTokens().last(), *gym.supabaseToken);

    // The gym identity still sees all the brand's gyms, each once, the brand account's own gym
    // (the main gym, Milano: the account's id is its id) first.
    QStringList gymIds;
    for (const QJsonValue& g : run(api->get(QStringLiteral("/api/owner/gyms"))).list())
        gymIds.append(g.toObject().value(QLatin1String("id")).toString());
    EXPECT_EQ(owner.id, QStringLiteral("g1"));
    EXPECT_EQ(gymIds, (QStringList{owner.id, QStringLiteral("g2")}));

    // A null name means staying signed in as the gym identity from above and asking for g9; the
    // second case signs in as a client first.
    const struct {
        const char* signedInAs;
        const char* gymId;
    } refused[] = {{nullptr, "g9"}, {"demo.client", "g1"}};
    for (const auto& r : refused) {
        const User before = r.signedInAs ? signIn(QString::fromLatin1(r.signedInAs)) : gym;
        const auto error = thrown<HttpError>([&] { run(auth->switchGym(QString::fromLatin1(r.gymId))); });
        ASSERT_TRUE(error) << r.gymId;
        EXPECT_EQ(error->statusCode(), 403);
        // A refused switch must leave the earlier session in place, so the token stored before the
        // attempt is still there.
        EXPECT_EQ(storedToken(), before.token);
    }
    EXPECT_EQ(unauthorizedCalls, 0);
}

// ---- restoring the session ----

TEST_F(AuthServiceTest, RestoreKeepsTheStoredUserUnlessTheProbeIsRejected) {
    // Only 401 and 403 count as a rejected session. Other errors, 404 and 500 as well as a lost
    // connection, say nothing about the token, so the user stays signed in.
    const struct {
        const char* name;
        std::optional<fake::Reply> probe;  // none: the gym answers
        bool dropsConnection;
        bool kept;
    } cases[] = {
        {"accepted", std::nullopt, false, true},
        {"forbidden", fake::Reply::detail(403, QStringLiteral("Forbidden")), false, false},
        {"unauthorized", fake::Reply::detail(401, QStringLiteral("Not authenticated")), false, false},
        {"server error", fake::Reply::detail(500, QStringLiteral("boom")), false, true},
        {"other status", fake::Reply::detail(404, QStringLiteral("Not Found")), false, true},
        {"offline", fake::Reply::dropped(), true, true},
    };
    for (const auto& c : cases) {
        backend.clearScripts();
        const User user = signIn(QStringLiteral("demo.client"));
        // Taken after the sign-in, which hands over a token itself; the one extra token expected
        // below is then the one from restoring.
        const qsizetype tokensBefore = hostedDb.realtimeTokens().size();
        if (c.probe) backend.script(QStringLiteral("GET"), kProbe, *c.probe);
        backend.clearRequests();
        testsupport::LogCapture logs;

        // Started without waiting for the end, because in the offline case the test has to move
        // the clock while the restore is still running.
        Pending<std::optional<User>> p;
        testsupport::start(auth->restoreSession(), p);
        if (c.dropsConnection) {
            // The REST client retries a GET once, 500 ms after a connection error.
            ASSERT_TRUE(testsupport::waitUntil([&] { return !logs.linesContaining(QStringLiteral("type=connectionError")).isEmpty(); }));
            // The clock moves only once the first failure has been logged, since the delay counts
            // from that failure. Without this step the retry would not come due and the wait below
            // would time out.
            clock.advance(ApiClient::kRetryDelayMs);
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return p.done; })) << c.name;
        ASSERT_FALSE(p.error) << c.name;

        // At least one and not exactly one, because the offline case repeats the probe.
        EXPECT_GE(backend.count(QStringLiteral("GET"), kProbe), 1) << c.name;
        EXPECT_EQ(p.value->has_value(), c.kept) << c.name;
        if (c.kept) {
            // The first dereference gives the result of the finished call, the second the user in
            // it. An equal user means both tokens were put back from the secure store, as the
            // stored record has neither.
            EXPECT_EQ(**p.value, user) << c.name;
            expectStoredSession(user);
        } else {
            expectNothingStored();
        }
        // The realtime token is given before the probe, whatever it answers.
        ASSERT_EQ(hostedDb.realtimeTokens().size(), tokensBefore + 1) << c.name;
        EXPECT_EQ(hostedDb.realtimeTokens().last(), *user.supabaseToken);
    }
}

TEST_F(AuthServiceTest, RestoreWithoutACompleteStoredSessionSendsNoProbe) {
    EXPECT_FALSE(run(auth->restoreSession()));

    run(storage->saveToken(QStringLiteral("tok_orphan")));  // a token without a user record
    EXPECT_FALSE(run(auth->restoreSession()));
    // Restoring also removes the orphaned token, so no half session stays behind.
    EXPECT_FALSE(storedToken());

    // Covers both attempts: with no complete session there is nothing to ask the gym about and no
    // realtime token to hand over.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kProbe), 0);
    EXPECT_TRUE(hostedDb.realtimeTokens().isEmpty());
}

TEST_F(AuthServiceTest, LogoutClearsTheSessionAndBiometricFlagsButKeepsTheLastUsername) {
    signIn(QStringLiteral("demo.staff"));
    // Both flags are set first, so that the checks after the logout show them being cleared and
    // not just their initial state.
    storage->setBiometricEnabled(true);
    storage->markBiometricAsked();
    run(auth->logout());
    expectNothingStored();
    EXPECT_FALSE(storage->isBiometricEnabled());
    EXPECT_FALSE(storage->wasBiometricAsked());
    // The name was stored by the sign-in and is the one item that outlives the session.
    EXPECT_EQ(storage->getLastUsername(), QStringLiteral("demo.staff"));
}
