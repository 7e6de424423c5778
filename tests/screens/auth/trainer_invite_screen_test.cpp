/*
 * Opens trainer invite links through the program's own route and follows an invite from its public
 * lookup until it is stored, accepted, declined or refused. The outcome depends on who is looking:
 * a visitor gets the invite stored and a way to an account, a client can accept it and then choose
 * what to share, and the other roles are told it is not for them. open() shows the page and waits
 * until the lookup has ended. The checks then compare the visible widgets, the stored invite and
 * the requests recorded by the fake backend.
 */
#include "screens/auth/trainer_invite_screen.h"

#include "app_router.h"
#include "core/prefs.h"
#include "services/trainer_invite_flow.h"
#include "signin_screen_fixture.h"
#include "support/fake_account_data.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/account/consent_dialog.h"
#include "widgets/focus_ring.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>

using testsupport::waitUntil;

namespace {

const QString kDemoCode = QString::fromLatin1(fake::kDemoTrainerInviteCode);
const QString kAcceptPath = QStringLiteral("/api/client/trainer-invite/accept");
// Given as the trainer's id in scripted invite answers; the consent request has to carry it back
// as "professional_id".
const QString kDemoTrainerId = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");

QString publicPath(const QString& code) { return QStringLiteral("/api/public/trainer-invite/") + code; }

class TrainerInviteScreenTest : public testsupport::SigninScreenTest {
protected:
    // The base runs first because harness->prefs is needed right after it. The store is one
    // instance shared by the whole process, so an invite left by an earlier test has to be cleared
    // before this one starts.
    void SetUp() override {
        SigninScreenTest::SetUp();
        store().resetForTests();
        store().setPrefs(harness->prefs.get());
    }
    void TearDown() override {
        SigninScreenTest::TearDown();
        store().resetForTests();
        // The store outlives the test but the prefs belong to this test's harness, so the pointer
        // must not stay behind.
        store().setPrefs(nullptr);
    }
    static TrainerInviteIntentStore& store() { return TrainerInviteIntentStore::instance(); }

    // The program's own "/t/:code" route (its query and path handling), and the places the page leads to.
    void open(const QString& location) {
        std::vector<core::RouteNode> extra;
        // Builds the full route table but moves out just the invite route, so the real parsing of
        // code and query is under test without the program's other pages.
        for (core::RouteNode& node : approuter::routes(harness->container(), [this] { return harness->state(); }))
            if (node.path == QLatin1String("/t/:code")) extra.push_back(std::move(node));
        // Exactly one route has to match. If its path pattern changes, the failure shows up here
        // and not as a page that cannot be found.
        EXPECT_EQ(extra.size(), 1u);
        // A plain label is enough as the target, since the tests check only that the location
        // becomes "/register".
        extra.push_back(core::route(QStringLiteral("/register"), [](const core::RouteState&) { return new QLabel("register"); }));
        showAt(location, std::move(extra));
        ASSERT_NE(screen(), nullptr);
        // The lookup is answered asynchronously. Until it ends there is neither a card nor an
        // error text to check; settle() then lets the result be drawn.
        ASSERT_TRUE(waitUntil([&] { return !screen()->isLoading(); }));
        settle();
    }
    TrainerInviteScreen* screen() const { return page<TrainerInviteScreen>(); }
    // Returns the first visible child with that object name, or null. Hidden widgets are passed
    // over, so a check against nullptr means that the user cannot see it, not that no such widget
    // exists.
    template <typename T = AppActionButton>
    T* shown(const QString& name) const {
        for (T* w : window->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The text of the visible label of that name ("<none>" when none shows).
    QString shownText(const QString& name) const {
        auto* l = shown<QLabel>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    QString buttonLabel(const QString& name) const {
        auto* b = shown(name);
        return b ? b->label() : QStringLiteral("<none>");
    }
    void press(const QString& name) {
        AppActionButton* button = shown(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        // Activates the button itself, so the press does not depend on where the button lies in
        // the window.
        button->activate();
        settle();
    }
};

TEST_F(TrainerInviteScreenTest, AVisitorGetsTheInviteStoredAndTheWayToAnAccount) {
    struct Case {
        const char* name;
        std::optional<TrainerInviteIntent> before;
        QString source;
    };
    // Same code as the link but another origin: it shows whether opening the link overwrites how
    // the invite first arrived.
    TrainerInviteIntent deferredSame;
    deferredSame.inviteCode = kDemoCode;
    deferredSame.origin = QStringLiteral("deferred");
    TrainerInviteIntent deferredOther;
    deferredOther.inviteCode = QStringLiteral("altro-codice");
    deferredOther.origin = QStringLiteral("deferred");
    // An invite already stored for the same code keeps its origin, so "deferred" survives the
    // visit. With an empty store or a different code, the link writes a new invite whose origin is
    // "link".
    const Case cases[] = {
        {"no invite stored", std::nullopt, QStringLiteral("link")},
        {"the same code keeps its source", deferredSame, QStringLiteral("deferred")},
        {"another code is replaced", deferredOther, QStringLiteral("link")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp() does not run between the rounds of a loop, so each case clears the store and
        // attaches the prefs itself, in the same order.
        store().resetForTests();
        store().setPrefs(harness->prefs.get());
        if (c.before) store().set(*c.before);
        open(QStringLiteral("/t/") + kDemoCode);
        ASSERT_TRUE(waitUntil([&] { return store().value() && store().value()->inviteCode == kDemoCode; }));
        const TrainerInviteIntent stored = *store().value();
        EXPECT_EQ(stored.origin, c.source);
        // Merely opening the link is no consent: the invite is stored, but not marked for
        // acceptance at the next sign-in.
        EXPECT_FALSE(stored.acceptOnSignIn);
        // The stored invites above carry no name, so this one was filled in from the lookup's
        // answer.
        EXPECT_EQ(stored.trainerName, QStringLiteral("Marco Bianchi"));
        EXPECT_EQ(shownText(QStringLiteral("inviteTrainerName")), QStringLiteral("Marco Bianchi"));
        EXPECT_EQ(shownText(QStringLiteral("inviteTrainerGym")), QStringLiteral("Trainer · Movara Fitness Milano"));
        EXPECT_EQ(shown(QStringLiteral("inviteAccept")), nullptr);
        ASSERT_NE(shown(QStringLiteral("inviteLogin")), nullptr);
    }
    // The page of the last case is still open, so one press after the loop covers the way to
    // registration.
    press(QStringLiteral("inviteRegister"));
    EXPECT_TRUE(waitForLocation(QStringLiteral("/register")));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kAcceptPath), 0);
}

TEST_F(TrainerInviteScreenTest, AnUnreadableInviteTellsWhyAndOnlyA404DropsTheStoredOne) {
    struct Case {
        const char* name;
        fake::Reply reply;
        QString text;
        bool kept;
    };
    // A 404 says that the link is dead, so the stored invite goes. A 503 says nothing about the
    // invite, so it stays for a later try.
    const Case cases[] = {
        {"unknown code", fake::Reply::detail(404, QStringLiteral("Invito non trovato")),
         QStringLiteral("Questo link invito non è più attivo. Chiedi al tuo trainer di mandartene uno nuovo."), false},
        {"server down", fake::Reply::text("down", 503),
         QStringLiteral("Non riesco a leggere il link in questo momento. Riprova tra poco."), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored beforehand with the same code as the link, so that the check on the store can
        // tell a dropped invite from one that was never there.
        TrainerInviteIntent earlier;
        earlier.inviteCode = kDemoCode;
        store().set(earlier);
        backend.script(QStringLiteral("GET"), publicPath(kDemoCode), c.reply, 1);
        open(QStringLiteral("/t/") + kDemoCode);
        EXPECT_EQ(screen()->errorText(), c.text);
        EXPECT_EQ(shownText(QStringLiteral("inviteErrorText")), c.text);
        EXPECT_EQ(store().value().has_value(), c.kept);
        EXPECT_EQ(buttonLabel(QStringLiteral("inviteLeave")), QStringLiteral("Vai al login"));
    }
    press(QStringLiteral("inviteLeave"));
    EXPECT_TRUE(waitForLocation(QStringLiteral("/login")));
}

TEST_F(TrainerInviteScreenTest, AutoAcceptComesOnlyFromTheLocationsOwnQuery) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    // "?auto=1" as the query: accepted without a tap.
    open(QStringLiteral("/t/") + kDemoCode + QStringLiteral("?auto=1"));
    ASSERT_TRUE(waitUntil([&] { return screen()->isAccepted(); }));
    const auto sent = backend.requests(QStringLiteral("POST"), kAcceptPath);
    ASSERT_EQ(sent.size(), 1);
    // The store was empty before the link was opened, so the source is "link". The whole body is
    // compared, and an extra field would fail too.
    EXPECT_EQ(sent.first().jsonObject(), (QJsonObject{{"code", kDemoCode}, {"source", "link"}}));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("inviteAcceptedTitle")), QStringLiteral("Sei tra gli utenti di Marco Bianchi"));
    EXPECT_NE(shown(QStringLiteral("inviteChooseConsent")), nullptr);

    // The same text decoded from the path is part of the code, not a query.
    const QString tricky = kDemoCode + QStringLiteral("?auto=1");
    // Scripted so that this odd code still gives a readable invite: the check for the accept
    // button below needs a card, not the error text.
    backend.script(QStringLiteral("GET"), publicPath(tricky),
                   fake::Reply::json(QJsonObject{{"code", tricky}, {"trainer", QJsonObject{{"id", kDemoTrainerId}, {"name", "Marco Bianchi"}}}}));
    // "%3F" and "%3D" are the escaped "?" and "=". Decoding happens after the query has been split
    // off, so the code itself ends in "?auto=1" and autoAccept() stays false.
    open(QStringLiteral("/t/") + kDemoCode + QStringLiteral("%3Fauto%3D1"));
    EXPECT_EQ(screen()->code(), tricky);
    EXPECT_FALSE(screen()->autoAccept());
    settle();
    EXPECT_FALSE(screen()->isAccepted());
    EXPECT_NE(shown(QStringLiteral("inviteAccept")), nullptr);

    // Without the flag the card waits for "Accetta"; two quick presses send one request.
    open(QStringLiteral("/t/") + kDemoCode);
    // Still the one request from the automatic accept: neither of the two later pages sent
    // anything by itself.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kAcceptPath), 1);
    AppActionButton* accept = shown(QStringLiteral("inviteAccept"));
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(accept->label(), QStringLiteral("Accetta"));
    // Holding the answer keeps the first accept running while the second call arrives. With an
    // immediate answer the first might be over, and the guard against double requests would go
    // untested.
    backend.setAnswersHeld(true, kAcceptPath);
    screen()->accept();
    screen()->accept();
    settle();
    // Looked up again by name, not through the earlier pointer, as the card may have been rebuilt
    // with the new label.
    ASSERT_NE(shown(QStringLiteral("inviteAccept")), nullptr);
    EXPECT_EQ(buttonLabel(QStringLiteral("inviteAccept")), QStringLiteral("Un attimo…"));
    backend.setAnswersHeld(false, kAcceptPath);
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return screen()->isAccepted(); }));
    // One request from the automatic accept plus one for the two calls here; a third would mean
    // that the second call got through.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kAcceptPath), 2);
}

TEST_F(TrainerInviteScreenTest, ARefusedAcceptShowsTheServersWordsAndDropsTheInviteOnlyFor403And404) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    struct Case {
        const char* name;
        fake::Reply reply;
        QString toast;
        bool kept;
    };
    // The toast shows the server's "detail" when there is one; a body with only "message", or no
    // answer at all, gives the general text. After 403 and 404 the invite cannot be used and is
    // dropped, while a 500 or a lost connection keeps it for another try.
    const Case cases[] = {
        {"refused", fake::Reply::detail(403, QStringLiteral("Invito già usato")), QStringLiteral("Invito già usato"), false},
        {"gone", fake::Reply::json(QJsonObject{{"message", "x"}}, 404), QStringLiteral("Non è stato possibile completare l'invito."), false},
        {"server error", fake::Reply::detail(500, QStringLiteral("Errore interno")), QStringLiteral("Errore interno"), true},
        {"no answer", fake::Reply::dropped(), QStringLiteral("Non è stato possibile completare l'invito."), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrainerInviteIntent earlier;
        earlier.inviteCode = kDemoCode;
        // Differs from the "link" that opening the page would give, so the request's "source"
        // proves that the stored origin was sent.
        earlier.origin = QStringLiteral("manual");
        store().set(earlier);
        backend.script(QStringLiteral("POST"), kAcceptPath, c.reply, 1);
        open(QStringLiteral("/t/") + kDemoCode);
        // Requests pile up over the cases, so the count before the press is the reference. Waiting
        // only for isAccepting() to be false would not do: it is false before the request starts
        // as well.
        const int before = backend.count(QStringLiteral("POST"), kAcceptPath);
        press(QStringLiteral("inviteAccept"));
        ASSERT_TRUE(waitUntil([&] { return !screen()->isAccepting() && backend.count(QStringLiteral("POST"), kAcceptPath) > before; }));
        // Waits for the exact text and not for just any toast, because the one from the previous
        // case may still be showing.
        ASSERT_TRUE(waitUntil([&] { return toastText() == c.toast; })) << toastText().toStdString();
        EXPECT_FALSE(screen()->isAccepted());
        EXPECT_EQ(backend.requests(QStringLiteral("POST"), kAcceptPath).last().jsonObject().value("source"), "manual");
        EXPECT_EQ(store().value().has_value(), c.kept);
        settle();
        // The card goes back to its resting state after each failure, including those that dropped
        // the stored invite.
        ASSERT_NE(shown(QStringLiteral("inviteAccept")), nullptr);
        EXPECT_EQ(buttonLabel(QStringLiteral("inviteAccept")), QStringLiteral("Accetta"));
    }
}

TEST_F(TrainerInviteScreenTest, OtherRolesAreToldTheInviteIsForClients) {
    for (const char* user : {"demo.trainer", "demo.nutri", "demo.staff", "demo.owner"}) {
        SCOPED_TRACE(user);
        ASSERT_TRUE(harness->signIn(QString::fromLatin1(user)));
        TrainerInviteIntent earlier;
        earlier.inviteCode = kDemoCode;
        store().set(earlier);
        // The automatic flag makes the check stricter: even with it, no request may leave for
        // these roles, as the count after the loop confirms.
        open(QStringLiteral("/t/") + kDemoCode + QStringLiteral("?auto=1"));
        EXPECT_EQ(shownText(QStringLiteral("inviteClientOnly")), QStringLiteral("Questo invito è per gli account cliente."));
        EXPECT_EQ(shown(QStringLiteral("inviteAccept")), nullptr);
        press(QStringLiteral("inviteDecline"));
        // The user is signed in, so declining leads to "/loading" and not to login, and the stored
        // invite is cleared.
        EXPECT_TRUE(waitForLocation(QStringLiteral("/loading")));
        EXPECT_FALSE(store().value().has_value());
    }
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kAcceptPath), 0);
}

TEST_F(TrainerInviteScreenTest, AfterAcceptingTheClientChoosesWhatToShare) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    // A trainer map without a name: "Trainer" on the card and in the sheet.
    backend.script(QStringLiteral("GET"), publicPath(kDemoCode),
                   fake::Reply::json(QJsonObject{{"code", kDemoCode}, {"trainer", QJsonObject{{"id", kDemoTrainerId}}}}));
    open(QStringLiteral("/t/") + kDemoCode + QStringLiteral("?auto=1"));
    ASSERT_TRUE(waitUntil([&] { return screen()->isAccepted(); }));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("inviteTrainerName")), QStringLiteral("Trainer"));
    const QString consentPath = QStringLiteral("/api/client/consent");

    // Closing the sheet without a scope sends nothing and says nothing.
    press(QStringLiteral("inviteChooseConsent"));
    ASSERT_TRUE(waitUntil([&] { return shown<ConsentSheet>(QStringLiteral("consentSheet")) != nullptr; }));
    // The word before the brackets stands in for the name that the scripted trainer lacks.
    EXPECT_TRUE(shownText(QStringLiteral("consentSentence")).startsWith(QStringLiteral("Trainer (Trainer)")));
    press(QStringLiteral("consentCancel"));
    ASSERT_TRUE(waitUntil([&] { return shown<ConsentSheet>(QStringLiteral("consentSheet")) == nullptr; }));
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), consentPath), 0);
    EXPECT_EQ(toastText(), QString());

    struct Case {
        std::optional<fake::Reply> reply;
        QString toast;
    };
    // Without a scripted reply the fake backend answers by itself and the save succeeds; the
    // second case makes the same request fail.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("Consensi salvati")},
        {fake::Reply::detail(500, QStringLiteral("x")), QStringLiteral("Consensi non salvati: puoi rifarlo dalle impostazioni.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast.toStdString());
        if (c.reply) backend.script(QStringLiteral("POST"), consentPath, *c.reply, 1);
        press(QStringLiteral("inviteChooseConsent"));
        ConsentSheet* sheet = nullptr;
        // The assignment inside the condition keeps the sheet that ended the wait, so it need not
        // be searched for again.
        ASSERT_TRUE(waitUntil([&] { return (sheet = shown<ConsentSheet>(QStringLiteral("consentSheet"))) != nullptr; }));
        sheet->setScope(QStringLiteral("training_data"), true);
        sheet->setScope(QStringLiteral("weight"), true);
        press(QStringLiteral("consentConfirm"));
        ASSERT_TRUE(waitUntil([&] { return toastText() == c.toast; })) << toastText().toStdString();
        // The first case's request is still recorded in the second round, hence last().
        const auto sent = backend.requests(QStringLiteral("POST"), consentPath);
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent.last().jsonObject(), (QJsonObject{{"professional_id", kDemoTrainerId},
                                                         {"scopes", QJsonArray{"training_data", "weight"}},
                                                         {"consent_text_version", "v2"}}));
        // A failed save of the consents does not undo the accepted invite, so the client can open
        // the sheet again.
        EXPECT_TRUE(screen()->isAccepted());
    }
}

TEST_F(TrainerInviteScreenTest, TheFocusMovesToTheNextActionWhenItsButtonGoesWithTheCard) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    // Both rounds press Space; they differ only in how the button got its focus. The next button
    // has to take over the focus together with its look: a ring after Tab, none after the mouse.
    struct Case {
        const char* name;
        Qt::FocusReason reason;
        bool ring;
    } cases[] = {{"by keyboard", Qt::TabFocusReason, true}, {"by mouse", Qt::MouseFocusReason, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        backend.clearRequests();
        open(QStringLiteral("/t/") + kDemoCode);
        // QApplication::focusWidget() reports a widget only while one of the program's windows is
        // active, so activation has to come before the focus checks.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kWaitMs));
        AppActionButton* accept = shown(QStringLiteral("inviteAccept"));
        ASSERT_NE(accept, nullptr);
        accept->setFocus(k.reason);
        ASSERT_EQ(QApplication::focusWidget(), accept);
        QTest::keyClick(accept, Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return screen()->isAccepted(); }));
        settle();
        // Not the window's close button, which follows the card in the chain.
        AppActionButton* choose = shown(QStringLiteral("inviteChooseConsent"));
        ASSERT_NE(choose, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), choose);
        // Moving the focus from code must not switch the ring on by itself, which the mouse case
        // would reveal.
        EXPECT_EQ(focus_ring::visible(choose), k.ring);
    }
}

}  // namespace
