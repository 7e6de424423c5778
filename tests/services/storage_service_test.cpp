/*
 * These tests pin down how StorageService divides a session between the secure store, which takes
 * the tokens, and the preferences file, which takes the user record and the flags. The fixture
 * keeps one secure store, one virtual clock and one prefs path for a whole test, while reopen()
 * swaps the Prefs and the service to play a restart, so a value seen afterwards came from a store
 * and not from the old service's cache. Later tests count reads of the secure store, make it fail
 * or leave it silent, and check what the running session still holds. Service calls that return
 * tasks are driven to their end with run(), or started and left pending where the clock has to
 * move in between.
 */
#include "support/test_util.h"
#include "services/storage_service.h"

#include "core/clock.h"
#include "core/prefs.h"
#include "support/memory_secure_store.h"

#include <QFile>
#include <gtest/gtest.h>

using testsupport::run;

namespace {

// Two different strings, so that a plain byte search of the prefs file tells which of the tokens
// leaked.
const QString kJwt = QStringLiteral("jwt-SECRET-4f1c");
const QString kRealtime = QStringLiteral("rt-SECRET-9a2e");

// Both tokens are filled in. A test that compares this whole user with getUser() therefore also
// checks that the tokens were put back into the record on reading.
User sampleUser() {
    User u;
    u.id = QStringLiteral("17");
    u.username = QStringLiteral("anna");
    u.email = QStringLiteral("anna@example.com");
    u.role = QStringLiteral("owner");
    u.token = kJwt;
    u.supabaseToken = kRealtime;
    u.gyms = {GymInfo{QStringLiteral("g1"), QStringLiteral("Centro"), std::nullopt}};
    u.emailVerified = true;
    u.accountId = QStringLiteral("3");
    return u;
}

// The service is built on the secure store, the Prefs and the clock, so it is declared last and
// destroyed first. Keep that order when adding members.
class StorageServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is made once per test. reopen() uses the same path again, which is what lets
        // a later Prefs find what an earlier one wrote.
        m_prefsPath = testsupport::freshDir(QStringLiteral("storage")) + QStringLiteral("/prefs.ini");
        reopen();
    }

    // A new Prefs on the same file and a new service on the same stores (a restart).
    void reopen() {
        // The old service goes before its Prefs does: assigning m_prefs destroys the previous
        // object, which the service was built on.
        m_storage.reset();
        m_prefs = std::make_unique<core::Prefs>(m_prefsPath);
        m_storage = std::make_unique<StorageService>(m_secure, *m_prefs, &m_clock);
    }

    // Returns a value, so it can only use EXPECT and not ASSERT. If the file can't be opened the
    // result is empty and a search for a token finds nothing, but the failed EXPECT has already
    // marked the test as failed.
    QByteArray prefsFileBytes() const {
        // The file is written on the preferences' writer thread.
        EXPECT_TRUE(core::Prefs::waitForWrites());
        QFile f(m_prefsPath);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << m_prefsPath.toStdString();
        return f.readAll();
    }

    // Saves the token without naming its account; the saveUser that follows ties it to the user.
    // Both halves are needed, since getUser() gives nothing for a record that has no token.
    void saveSession(const User& user) {
        run(m_storage->saveToken(user.token));
        run(m_storage->saveUser(user));
    }

    // Looks at the raw bytes and not at single keys, so a token nested inside the JSON of the user
    // record is found as well.
    void expectFileHasNoToken() const {
        const QByteArray bytes = prefsFileBytes();
        EXPECT_FALSE(bytes.contains(kJwt.toUtf8())) << bytes.constData();
        EXPECT_FALSE(bytes.contains(kRealtime.toUtf8())) << bytes.constData();
    }

    QString m_prefsPath;
    core::VirtualClock m_clock;
    testsupport::MemorySecureStore m_secure;
    std::unique_ptr<core::Prefs> m_prefs;
    std::unique_ptr<StorageService> m_storage;
};

}  // namespace

// The two flags and the last username live in the prefs, the tokens in the secure store. Checking
// all of them after reopen() shows that neither half depended on the first service object.
TEST_F(StorageServiceTest, SavedSessionSurvivesARestart) {
    const User user = sampleUser();
    saveSession(user);
    m_storage->setBiometricEnabled(true);
    m_storage->markBiometricAsked();

    reopen();
    EXPECT_EQ(run(m_storage->getToken()), kJwt);
    EXPECT_EQ(run(m_storage->getUser()), user);
    EXPECT_EQ(m_storage->getLastUsername(), QStringLiteral("anna"));
    EXPECT_TRUE(m_storage->isBiometricEnabled());
    EXPECT_TRUE(m_storage->wasBiometricAsked());
}

TEST_F(StorageServiceTest, PrefsFileNeverHoldsATokenAndSecureStoreHoldsBoth) {
    saveSession(sampleUser());
    const QByteArray bytes = prefsFileBytes();
    // Proves that the record did reach the file; without this the search for tokens would also
    // pass on a file that was never written.
    EXPECT_TRUE(bytes.contains("user_data")) << bytes.constData();
    expectFileHasNoToken();
    EXPECT_EQ(m_secure.value(QStringLiteral("jwt_token")), kJwt);
    EXPECT_EQ(m_secure.value(QStringLiteral("supabase_token")), kRealtime);
    // The split holds the other way round too: the secure store gets the tokens but not the user
    // record.
    EXPECT_FALSE(m_secure.value(QStringLiteral("user_data")).has_value());
}

// The first save leaves a realtime token in the secure store. The second has none and must delete
// it, or getUser() would attach the old token to the new record.
TEST_F(StorageServiceTest, RealtimeTokenAbsentStaysAbsent) {
    saveSession(sampleUser());
    User without = sampleUser();
    without.supabaseToken.reset();
    run(m_storage->saveUser(without));
    EXPECT_FALSE(m_secure.value(QStringLiteral("supabase_token")).has_value());
    EXPECT_EQ(run(m_storage->getUser()), without);
}

// An empty username leaves the remembered name as it was, whether there was one or not. Only a
// real name replaces it.
TEST_F(StorageServiceTest, SaveUserUpdatesLastUsernameOnlyWhenNotEmpty) {
    struct Case {
        std::optional<QString> before;
        QString username;
        std::optional<QString> after;
    };
    const Case cases[] = {
        {QStringLiteral("anna"), QString(), QStringLiteral("anna")},
        {QStringLiteral("anna"), QStringLiteral("bruno"), QStringLiteral("bruno")},
        {std::nullopt, QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.username.toStdString());
        // Each row's saveSession may leave a name behind. Row two ends with "bruno" stored, so
        // without this removal row three would start from "bruno" and not from nothing.
        m_prefs->remove(QStringLiteral("last_username"));
        if (c.before) m_storage->saveLastUsername(*c.before);
        User user = sampleUser();
        user.username = c.username;
        saveSession(user);
        EXPECT_EQ(m_storage->getLastUsername(), c.after);
        EXPECT_EQ(run(m_storage->getUser()), user);  // the record is stored either way
    }
}

TEST_F(StorageServiceTest, ClearAllKeepsOnlyLastUsernameAndOtherPrefs) {
    saveSession(sampleUser());
    m_storage->setBiometricEnabled(true);
    m_storage->markBiometricAsked();
    // A key that the storage service does not own, to show that clearAll removes its own entries
    // and doesn't wipe the file.
    m_prefs->setString(QStringLiteral("theme"), QStringLiteral("dark"));

    run(m_storage->clearAll());
    EXPECT_EQ(run(m_storage->getToken()), std::nullopt);
    EXPECT_EQ(run(m_storage->getUser()), std::nullopt);
    EXPECT_FALSE(m_storage->isBiometricEnabled());
    EXPECT_FALSE(m_storage->wasBiometricAsked());
    EXPECT_EQ(m_storage->getLastUsername(), QStringLiteral("anna"));
    EXPECT_TRUE(m_secure.entries().isEmpty());

    reopen();  // the stores themselves, not only the cache
    EXPECT_EQ(run(m_storage->getToken()), std::nullopt);
    // Compares the complete key list, so a leftover user record or biometric flag fails here even
    // though no line above names it. The comparison depends on the order of the keys.
    EXPECT_EQ(m_prefs->keys(), (QStringList{QStringLiteral("last_username"), QStringLiteral("theme")}));
}

// Each row sets just one of the two flags. If clearSession dropped one, or the two were mixed up,
// the expected pair of true and false would not come back.
TEST_F(StorageServiceTest, ClearSessionKeepsBiometricFlags) {
    struct Case {
        bool enabled;
        bool asked;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        // markBiometricAsked can set its flag but not take it back, so each row begins by
        // resetting both.
        m_storage->resetBiometricPrefs();
        saveSession(sampleUser());
        m_storage->setBiometricEnabled(c.enabled);
        if (c.asked) m_storage->markBiometricAsked();

        run(m_storage->clearSession());
        EXPECT_EQ(run(m_storage->getToken()), std::nullopt);
        EXPECT_EQ(run(m_storage->getUser()), std::nullopt);
        EXPECT_EQ(m_storage->isBiometricEnabled(), c.enabled);
        EXPECT_EQ(m_storage->wasBiometricAsked(), c.asked);
        EXPECT_EQ(m_storage->getLastUsername(), QStringLiteral("anna"));
        EXPECT_TRUE(m_secure.entries().isEmpty());
    }
}

TEST_F(StorageServiceTest, ResetBiometricPrefs) {
    m_storage->setBiometricEnabled(true);
    m_storage->markBiometricAsked();
    m_storage->resetBiometricPrefs();
    // The flags are read through a new service and a new Prefs, so the reset has to have reached
    // the prefs and not just the object that did it.
    reopen();
    EXPECT_FALSE(m_storage->isBiometricEnabled());
    EXPECT_FALSE(m_storage->wasBiometricAsked());
}

TEST_F(StorageServiceTest, UnreadableUserRecordGivesNoneAndStays) {
    // With a token in place, a result of none can only come from the record. Without it getUser()
    // would give none for a good record too.
    run(m_storage->saveToken(kJwt));
    // The rows go from text that is no JSON, through JSON that is not an object, to objects whose
    // username is absent or not a string.
    const QString records[] = {
        QStringLiteral("not json {"),
        QStringLiteral("[1, 2]"),
        QStringLiteral("\"text\""),
        QStringLiteral("42"),
        QStringLiteral(R"({"id": "1", "role": "client"})"),                     // no username
        QStringLiteral(R"({"id": "1", "username": 5, "role": "client"})"),      // wrong type
    };
    for (const QString& record : records) {
        SCOPED_TRACE(record.toStdString());
        m_prefs->setString(QStringLiteral("user_data"), record);
        EXPECT_EQ(run(m_storage->getUser()), std::nullopt);
        // Reading must not delete or rewrite a record it can't use; the text is still there
        // exactly as it was set.
        EXPECT_EQ(m_prefs->getString(QStringLiteral("user_data")), record);
    }
}

// Only saveUser is called here, so the secure store has no session token, and the record alone
// doesn't count as a signed-in user.
TEST_F(StorageServiceTest, RecordWithoutStoredTokenIsNoSession) {
    run(m_storage->saveUser(sampleUser()));
    EXPECT_EQ(run(m_storage->getUser()), std::nullopt);
}

TEST_F(StorageServiceTest, TokenIsReadOnceAndTheCacheFollowsWrites) {
    // Written straight into the secure store, behind the service's back, so the first getToken has
    // to go and read it.
    m_secure.set(QStringLiteral("jwt_token"), QStringLiteral("old"));
    EXPECT_EQ(run(m_storage->getToken()), QStringLiteral("old"));
    EXPECT_EQ(run(m_storage->getToken()), QStringLiteral("old"));
    EXPECT_EQ(m_secure.reads(), 1);

    run(m_storage->saveToken(QStringLiteral("new")));
    EXPECT_EQ(run(m_storage->getToken()), QStringLiteral("new"));
    run(m_storage->clearSession());
    EXPECT_EQ(run(m_storage->getToken()), std::nullopt);
    // Still one read after a save and a clear: saveToken replaces the cached value, and
    // clearSession leaves "no token" as a known answer, so the last getToken doesn't ask the
    // store.
    EXPECT_EQ(m_secure.reads(), 1);
}

TEST_F(StorageServiceTest, ATokenReadStartedAtLaunchIsJoinedNotRepeated) {
    m_secure.set(QStringLiteral("jwt_token"), QStringLiteral("stored"));
    // The delay keeps the early read unfinished when getToken is called, so the call has to join a
    // read in progress.
    m_secure.setReadDelayMs(40);
    m_storage->preloadToken();
    EXPECT_EQ(run(m_storage->getToken()), QStringLiteral("stored"));
    EXPECT_EQ(m_secure.reads(), 2) << "the token's early read and the realtime token's, nothing more";

    // A failed early read: the caller takes its outcome, no stored session,
    // for the rest of the run; the next run reads the store again.
    reopen();
    // Counting starts again for the new run, so the 2 expected below is made up of this run's
    // early reads alone.
    m_secure.resetCounters();
    m_secure.setFailing(true);
    m_storage->preloadToken();
    EXPECT_EQ(run(m_storage->getToken()), std::nullopt);
    EXPECT_EQ(m_secure.reads(), 2);
    m_secure.setFailing(false);
    // The store works again, yet the answer stays none and the count stays at 2: the failed read
    // is remembered as the run's result and is not repeated.
    EXPECT_EQ(run(m_storage->getToken()), std::nullopt);
    EXPECT_EQ(m_secure.reads(), 2);
    reopen();
    EXPECT_EQ(run(m_storage->getToken()), QStringLiteral("stored"));
}

TEST_F(StorageServiceTest, TheRealtimeTokenReadAtLaunchServesTheStoredUserOnceUnlessItChanged) {
    const User user = sampleUser();
    run(m_storage->saveToken(user.token, user.id));
    run(m_storage->saveUser(user));
    // If the sample had no realtime token, the comparisons below would match one missing value
    // with another and prove nothing.
    ASSERT_TRUE(user.supabaseToken);

    // The restore's getUser takes both early reads: no read of its own.
    reopen();
    m_secure.resetCounters();
    m_secure.setReadDelayMs(30);
    m_storage->preloadToken();
    EXPECT_EQ(m_secure.reads(), 2) << "both reads start at once";
    std::optional<User> restored = run(m_storage->getUser());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->supabaseToken, user.supabaseToken);
    EXPECT_EQ(m_secure.reads(), 2);

    // A new realtime token saved while the early read runs wins over it.
    reopen();
    m_secure.resetCounters();
    m_storage->preloadToken();
    User renewed = user;
    renewed.supabaseToken = QStringLiteral("realtime-renewed");
    // The read delay of 30 ms is still set, so this save happens while the early read is on its
    // way. The older value that read brings back must not replace the one saved here.
    run(m_storage->saveUser(renewed));
    restored = run(m_storage->getUser());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->supabaseToken, QStringLiteral("realtime-renewed"));

    // A failed early read: getUser asks the store itself.
    reopen();
    m_secure.setReadDelayMs(0);
    // Only the realtime token's key fails, so the session token is still read and getUser() can
    // give a user.
    m_secure.setFailingKey(QStringLiteral("supabase_token"));
    m_storage->preloadToken();
    m_secure.setFailingKey(std::nullopt);
    restored = run(m_storage->getUser());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->supabaseToken, QStringLiteral("realtime-renewed"));

    // Still unreadable then: the session stands without it.
    reopen();
    m_secure.setFailingKey(QStringLiteral("supabase_token"));
    m_storage->preloadToken();
    restored = run(m_storage->getUser());
    // Lifted only after getUser() has run, so both the early read and getUser()'s own attempt met
    // the failure.
    m_secure.setFailingKey(std::nullopt);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->token, kJwt);
    EXPECT_EQ(restored->supabaseToken, std::nullopt);
}

TEST_F(StorageServiceTest, WithoutASecureStoreTheSessionLivesInMemoryForThisRunOnly) {
    // A token an earlier session left in the keyring, which can no longer be written.
    m_secure.set(QStringLiteral("jwt_token"), QStringLiteral("stale-of-another-account"));
    m_secure.setFailing(true);
    // A failing store isn't noticed until the service tries to use it; the flag changes with the
    // failed save below.
    EXPECT_FALSE(m_storage->isSessionOnly());
    const User user = sampleUser();
    EXPECT_NO_THROW(run(m_storage->saveToken(user.token, user.id)));
    EXPECT_NO_THROW(run(m_storage->saveUser(user)));
    EXPECT_TRUE(m_storage->isSessionOnly());
    // The session works for this run, without asking the store.
    EXPECT_EQ(run(m_storage->getToken()), kJwt);
    // The account comes from the second argument of saveToken, since no user record is written to
    // the prefs in this state.
    EXPECT_EQ(m_storage->tokenAccount(), user.id);
    // Said once.
    EXPECT_TRUE(m_storage->takeSessionOnlyNotice());
    EXPECT_FALSE(m_storage->takeSessionOnlyNotice());
    // Nothing of it in clear, and no record a stale keyring token could be paired with.
    EXPECT_FALSE(m_prefs->contains(QStringLiteral("jwt_token")));
    // If the record were kept, a later start with a working keyring could join the stale token of
    // another account to this user.
    EXPECT_FALSE(m_prefs->contains(QStringLiteral("user_data")));
    expectFileHasNoToken();
    EXPECT_EQ(m_storage->getLastUsername(), QStringLiteral("anna"));
    // Signing out works although the store still cannot be reached.
    EXPECT_NO_THROW(run(m_storage->clearAll()));
    EXPECT_EQ(run(m_storage->getToken()), std::nullopt);

    // The next start finds no session.
    m_secure.setFailing(false);
    reopen();
    // Even with the keyring answering again and the old token possibly still in it, there is no
    // record to go with it, so no user comes back.
    EXPECT_EQ(run(m_storage->getUser()), std::nullopt);

    // A store that cannot even be read: no stored session (the restore signs
    // out, logged once), and a sign-in of that run works from memory.
    m_secure.setFailing(true);
    reopen();
    testsupport::LogCapture log;
    EXPECT_EQ(run(m_storage->getToken()), std::nullopt);
    EXPECT_EQ(run(m_storage->getUser()), std::nullopt);
    EXPECT_NO_THROW(run(m_storage->saveToken(user.token, user.id)));
    EXPECT_NO_THROW(run(m_storage->saveUser(user)));
    EXPECT_TRUE(m_storage->isSessionOnly());
    EXPECT_EQ(run(m_storage->getToken()), kJwt);
    // Both getToken and getUser ran into the unreadable store, but the message appears once for
    // the run.
    EXPECT_EQ(log.linesContaining(QStringLiteral("no stored \"jwt_token\" is read")).size(), 1) << log.joined().toStdString();
    expectFileHasNoToken();
}

TEST_F(StorageServiceTest, AKeyringThatNeverAnswersCountsAsFailedAfterItsBound) {
    m_secure.set(QStringLiteral("jwt_token"), QStringLiteral("stored-earlier"));
    m_secure.setSilent(true);
    testsupport::Pending<std::optional<QString>> read;
    testsupport::start(m_storage->getToken(), read);
    // The clock may only move once the request has reached the store; time advanced before that
    // would not count towards the bound.
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_secure.waiting() == 1; }));
    // One millisecond short of the bound the read must still be open, and the next single
    // millisecond ends it. The two steps fix the limit exactly.
    m_clock.advance(StorageService::kSecureStoreWaitMs - 1);
    EXPECT_FALSE(read.done) << "still within the bound";
    m_clock.advance(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return read.done; }));
    EXPECT_FALSE(read.error);
    ASSERT_TRUE(read.value);
    EXPECT_EQ(*read.value, std::nullopt) << "no stored session";

    // A sign-in whose token the keyring never takes keeps it in memory.
    const User user = sampleUser();
    testsupport::Pending<std::monostate> save;
    testsupport::start(m_storage->saveToken(user.token, user.id), save);
    // Two, because the timed-out read is still unanswered in the store and the save now waits
    // beside it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_secure.waiting() == 2; }));
    m_clock.advance(StorageService::kSecureStoreWaitMs);
    ASSERT_TRUE(testsupport::waitUntil([&] { return save.done; }));
    EXPECT_FALSE(save.error);
    EXPECT_TRUE(m_storage->isSessionOnly());
    EXPECT_TRUE(m_storage->takeSessionOnlyNotice());

    // The late answers change nothing the run holds.
    m_secure.setSilent(false);
    m_secure.answerWaiting();
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_secure.waiting() == 0; }));
    // Lets continuations queued by the late answers run before the checks. Neither the old token
    // now delivered nor the late result of the save may change the token or the session-only
    // state.
    QCoreApplication::processEvents();
    EXPECT_EQ(run(m_storage->getToken()), kJwt);
    EXPECT_TRUE(m_storage->isSessionOnly());
}

TEST_F(StorageServiceTest, TheStoreKnowsWhoseTokenItHolds) {
    const User user = sampleUser();
    run(m_storage->saveToken(QStringLiteral("t-other"), QStringLiteral("99")));
    EXPECT_EQ(m_storage->tokenAccount(), QStringLiteral("99"));
    // A token saved without its account is nobody's until its user is stored.
    run(m_storage->saveToken(user.token));
    // The earlier account "99" must not stick to a token saved without one. The answer is none
    // until saveUser supplies the user's id.
    EXPECT_EQ(m_storage->tokenAccount(), std::nullopt);
    run(m_storage->saveUser(user));
    EXPECT_EQ(m_storage->tokenAccount(), user.id);
    // After a restart the stored token is the stored record's.
    reopen();
    EXPECT_EQ(m_storage->tokenAccount(), std::nullopt);  // not read yet
    EXPECT_EQ(run(m_storage->getToken()), kJwt);
    // After a restart the account is known only once getToken has read the token; it is then taken
    // from the stored user record.
    EXPECT_EQ(m_storage->tokenAccount(), user.id);
    run(m_storage->clearSession());
    EXPECT_EQ(m_storage->tokenAccount(), std::nullopt);
}
