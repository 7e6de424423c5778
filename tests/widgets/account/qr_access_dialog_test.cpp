// The member's gym-access code against the fake backend: the payload and
// the drawn code, the 30 s countdown and its renewal, the gate's verdicts
// (granted with and without warnings, denied with the server's texts), a
// lapsed subscription, failures with "Riprova", closing, the barrier, the
// English texts and the Italian warning sentences.

#include "widgets/account/qr_access_dialog.h"

#include "config/client_colors.h"
#include "l10n/app_lang.h"
#include "providers/websocket_providers.h"
#include "services/websocket_service.h"
#include "utils/barcode_reader.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/app_button.h"
#include "widgets/load_error_view.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/surface_openers.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using View = QrAccessDialog::View;

// The id that verdict() sends its frames to. The payload tests expect these same digits without
// the dashes.
const QString kDemoClientId = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
// Holding, scripting and counting requests all match on this one path, so a test can stall or fail
// the token request by itself.
const QString kTokenPath = QStringLiteral("/api/client/access-token");

// Adds three things to the sheet fixture: a record of the token replies, a count of the gate
// verdicts the program received, and lookups that read the dialog afresh from the window. Two
// kinds of waiting are used side by side: waitUntil() for network traffic, and advances of the
// virtual clock for the countdown and the close delays.
class QrAccessDialogTest : public testsupport::AccountSheetsTest {
protected:
    // The base SetUp comes first because the lines after it use the session and the backend. A
    // failed ASSERT in here makes GoogleTest skip the test body, so tests can rely on a signed-in
    // member and an existing socket service.
    void SetUp() override {
        AccountSheetsTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        // The backend is also the context object, so Qt drops the connection when the backend
        // goes. The tokens come from the replies really sent, which lets a test build the expected
        // payload without knowing how the backend makes them.
        QObject::connect(&backend, &fake::FakeBackend::requestAnswered, &backend,
                [this](const fake::RecordedRequest& request, const fake::Reply& reply) {
                    // A body that is not a JSON object is recorded as an empty object, so the list
                    // still grows by one for each answer on this path.
                    if (request.path == kTokenPath) tokenReplies.append(QJsonDocument::fromJson(reply.body).object());
                });
        // The pointer is held for the length of SetUp only; the connection below uses the raw
        // object and ends with it.
        const std::shared_ptr<WebSocketService> socket = c().read(websocketServiceProvider);
        ASSERT_TRUE(socket);
        // Listens to the service and not to the dialog, so verdicts are still counted when no
        // dialog is open.
        QObject::connect(socket.get(), &WebSocketService::gateResults, &backend, [this] { ++gateResults; });
    }
    // Opens the dialog as the program does and waits for the live connection.
    QrAccessDialog* open() {
        // Each call opens a new dialog. Tests that open several close the previous one first,
        // since dialog() finds its target by type.
        testsupport::run(showQrAccessDialog(window.get(), c()));
        QrAccessDialog* d = dialog();
        // EXPECT and not ASSERT, because the fatal macros only work in functions returning void.
        // Callers can therefore get a null pointer, and check it or wait for a view before using
        // it.
        EXPECT_TRUE(d) << "the opener returns with the dialog shown";
        // A verdict pushed before the socket is up would have no one to go to, and verdict()
        // requires at least one receiver.
        EXPECT_TRUE(testsupport::waitUntil([&] { return backend.webSocketCount() > 0; }));
        return d;
    }
    // Looked up again at each call, which is how waitClosed() notices that the dialog has gone.
    QrAccessDialog* dialog() const { return shown<QrAccessDialog>(QString()); }
    // The dialog is looked up at each poll instead of being kept, so one that closes meanwhile
    // makes the wait fail and leaves no stale pointer to follow.
    bool waitView(View v) {
        return testsupport::waitUntil([&] { return dialog() && dialog()->view() == v; });
    }
    bool waitClosed() {
        return testsupport::waitUntil([&] { return dialog() == nullptr; });
    }
    QString label(const QString& name) const {
        QLabel* l = shown<QLabel>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    // The title of the overlay entry that holds the dialog.
    static QString titleOf(QWidget* entry) {
        auto* l = entry ? entry->findChild<QLabel*>(QStringLiteral("appDialogTitle")) : nullptr;
        return l ? l->text() : QStringLiteral("<none>");
    }
    QString buttonLabel(const QString& name) const {
        auto* b = shown<AppActionButton>(name);
        return b ? b->label() : QStringLiteral("<none>");
    }
    // findChildren also returns hidden widgets, hence the visibility test. With nothing shown the
    // list is empty, which is how tests state that a line is absent.
    QStringList labels(const QString& name) const {
        QStringList out;
        for (QLabel* l : window->findChildren<QLabel*>(name))
            if (l->isVisible()) out << l->text();
        return out;
    }
    // The gate's verdict, and the wait until the program has it: a frame still
    // on its way could reach the next dialog.
    void verdict(const QJsonObject& fields) {
        // insert() replaces an existing key, so the frame has the right type whatever the caller
        // passed. A case that holds only the type is thus the same as an empty verdict.
        QJsonObject frame = fields;
        frame.insert(QStringLiteral("type"), QStringLiteral("gate_result"));
        // Read before sending: taken afterwards, the count could already include this frame, and
        // the wait below would look for one more that never comes.
        const int before = gateResults;
        ASSERT_GT(backend.sendFrameToUser(kDemoClientId, frame), 0);
        // This proves only that the service has passed the verdict on. The change of view is a
        // separate wait, so tests follow up with waitView(). A fatal failure here leaves this
        // helper, not the test that called it.
        ASSERT_TRUE(testsupport::waitUntil([&] { return gateResults > before; })) << "the program got the verdict";
    }
    // A long stretch of the program's time, a second at a time with the program
    // quiet in between: the channel's pings get their answers, as in real time.
    void wait(qint64 ms) { ASSERT_TRUE(testsupport::advanceQuietly(clock, ms, 1000)); }
    // Ticks of the countdown, one virtual second each.
    void tick(int seconds) {
        // Unlike wait(), this does not pause for network traffic between the steps, so a test can
        // look at the countdown right after the last tick.
        for (int i = 0; i < seconds; ++i) clock.advance(1000);
    }
    // Counts from the start of the test or from the last clearRequests(). Tests that loop without
    // clearing compare against a number saved earlier.
    int tokenRequests() const { return backend.count(QStringLiteral("POST"), kTokenPath); }

    // GoogleTest builds a new fixture for each test, so this list and the counter below start
    // afresh every time.
    QList<QJsonObject> tokenReplies;
    int gateResults = 0;  // verdicts the program received
};

TEST_F(QrAccessDialogTest, TheCodeCarriesTheMembersIdWithoutDashesAndTheTokenItWasGiven) {
    // Held before the dialog opens; otherwise the reply could arrive before the loading view is
    // looked at.
    backend.setAnswersHeld(true, kTokenPath);
    QrAccessDialog* d = open();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->view(), View::loading);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("qrAccessLoading"))) << "the skeleton while the token loads";
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("qrAccessCode")));
    shot(QStringLiteral("qr-access-loading"));
    // The skeleton can be up while the request is still on its way. Releasing before it has
    // arrived would free nothing.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; })) << "the token request is in";
    // Holding ends first, so that later requests are answered directly, and then the one already
    // waiting is let go.
    backend.setAnswersHeld(false);
    backend.releaseHeld();
    ASSERT_TRUE(waitView(View::code));
    // Exactly one reply must exist, since the token below is read from the first and has to be the
    // one the dialog got.
    ASSERT_EQ(tokenReplies.size(), 1);
    const fake::RecordedRequest request = backend.requests(QStringLiteral("POST"), kTokenPath).first();
    EXPECT_TRUE(request.body.isEmpty()) << "no body";
    const QString token = tokenReplies.first().value(QStringLiteral("token")).toString();
    ASSERT_FALSE(token.isEmpty());
    // The prefix, the id with its dashes removed, then the token exactly as received.
    const QString expected = QStringLiteral("GYMACCESS3f6c1d2a8b4e4c7a9e215a0d7b9c1e01") + token;
    // Compared as an optional, so a dialog without any payload fails the check instead of being
    // dereferenced.
    EXPECT_EQ(d->payload(), std::optional<QString>(expected));

    // The drawn code reads back as the payload.
    QWidget* card = shown<QWidget>(QStringLiteral("qrAccessCode"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->width(), 252);
    // Decodes the pixels of the widget as painted. A code that is cropped, too faint or built from
    // another string fails here even when payload() is right.
    const QList<DecodedCode> read = readBarcodes(card->grab().toImage());
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().format, QStringLiteral("QRCode"));
    EXPECT_EQ(read.first().text, expected);

    EXPECT_EQ(label(QStringLiteral("qrAccessUsername")), QStringLiteral("Giulia Rossi")) << "the member's name, not her username";
    EXPECT_EQ(label(QStringLiteral("qrAccessSeconds")), QStringLiteral("30s"));
    EXPECT_EQ(label(QStringLiteral("qrAccessHint")), QStringLiteral("Scansiona al tornello per entrare"));
    // The demo client's card is in its grace period: the token's warning shows under the code.
    EXPECT_EQ(labels(QStringLiteral("qrAccessWarningLine")),
              QStringList{QString::fromUtf8("La tua tessera EPS è scaduta 3 giorni fa. Potrai accedere ancora per 4 "
                                            "giorni: rinnovala alla reception.")});
    shot(QStringLiteral("qr-access-code"));
}

TEST_F(QrAccessDialogTest, APayloadIsBuiltFromWhateverTheReplyHolds) {
    // The payload is the prefix, the id without dashes and the token, and a missing part adds
    // nothing: "a-b-c" with no token gives GYMACCESSabc. Numbers are turned into text, so id 42
    // and token 7 give GYMACCESS427. The name shown is the first usable of name, first and last
    // name, and username. A name of one blank counts as missing, so "Giulia" and "Rossi" are
    // joined instead.
    struct Case {
        const char* name;
        QJsonObject reply;
        const char* payload;
        const char* shownName;  // nullptr: no name under the code
    } cases[] = {
        {"no user id", QJsonObject{{"token", "abc"}, {"username", "giulia"}}, "GYMACCESSabc", "giulia"},
        {"a name", QJsonObject{{"token", "abc"}, {"username", "giulia"}, {"name", "Giulia Rossi"}}, "GYMACCESSabc", "Giulia Rossi"},
        {"first and last name",
         QJsonObject{{"token", "abc"}, {"username", "giulia"}, {"name", " "}, {"first_name", "Giulia"}, {"last_name", "Rossi"}},
         "GYMACCESSabc", "Giulia Rossi"},
        {"a first name only", QJsonObject{{"token", "abc"}, {"username", "giulia"}, {"first_name", "Giulia"}}, "GYMACCESSabc", "Giulia"},
        {"no token", QJsonObject{{"user_id", "a-b-c"}}, "GYMACCESSabc", nullptr},
        {"numbers", QJsonObject{{"user_id", 42}, {"token", 7}, {"warnings", "none"}}, "GYMACCESS427", nullptr},
        {"nothing", QJsonObject{}, "GYMACCESS", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted anew for each case and for a single request, the one the dialog makes as it
        // opens.
        backend.script(QStringLiteral("POST"), kTokenPath, fake::Reply::json(c.reply), 1);
        QrAccessDialog* d = open();
        ASSERT_TRUE(d);
        ASSERT_TRUE(waitView(View::code));
        EXPECT_EQ(d->payload(), std::optional<QString>(QString::fromUtf8(c.payload)));
        // Both sides are reduced to present or absent, so a case without a name requires that the
        // line is not shown at all.
        EXPECT_EQ(shown<QLabel>(QStringLiteral("qrAccessUsername")) != nullptr, c.shownName != nullptr);
        if (c.shownName) { EXPECT_EQ(label(QStringLiteral("qrAccessUsername")), QString::fromUtf8(c.shownName)); }
        // Holds for the "numbers" case too, whose warnings field is a string: a value that is not
        // a list counts as no warnings.
        EXPECT_TRUE(d->tokenWarnings().isEmpty());
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("qrAccessWarnings")));
        // The dialog must be gone before the next turn, or waitView() could be satisfied by the
        // old one still showing its code.
        OverlayRoute::pop(d);
        ASSERT_TRUE(waitClosed());
    }
}

TEST_F(QrAccessDialogTest, TheCountGoesGreenAmberRedThenExpiresAndANewTokenComesHalfASecondLater) {
    QrAccessDialog* d = open();
    ASSERT_TRUE(waitView(View::code));
    // Kept as a copy, to compare with the payload after the renewal.
    const QString first = *d->payload();
    auto* bar = shown<QrCountdownBar>(QStringLiteral("qrAccessCountdownBar"));
    ASSERT_TRUE(bar);
    // The ticks add up from row to row: the rows are checked at 0, 9, 10, 19, 20, 29 and 30
    // seconds. Each colour is tested on both sides of its limit: green down to 21 s left, amber
    // from 20 to 11, red from 10 on.
    struct Step {
        int ticks;  // before looking
        const char* text;
        QColor color;
    } steps[] = {
        {0, "30s", ClientColors::success()}, {9, "21s", ClientColors::success()}, {1, "20s", ClientColors::amber()},
        {9, "11s", ClientColors::amber()},   {1, "10s", ClientColors::danger()},  {9, "1s", ClientColors::danger()},
        {1, "Scaduto", ClientColors::danger()},
    };
    int elapsed = 0;
    for (const Step& s : steps) {
        tick(s.ticks);
        elapsed += s.ticks;
        SCOPED_TRACE(elapsed);
        EXPECT_EQ(label(QStringLiteral("qrAccessSeconds")), QString::fromUtf8(s.text));
        EXPECT_EQ(bar->fillColor(), s.color);
        // The share follows the seconds left: after 9 ticks it is 21 / 30 = 0.7, and at 30 it is
        // 0.
        EXPECT_DOUBLE_EQ(bar->targetShare(), std::max(0, 30 - elapsed) / 30.0);
        // Holds for the last row as well: at zero the expired code stays in view, and the skeleton
        // comes only after a further delay.
        EXPECT_EQ(d->view(), View::code);
    }
    EXPECT_EQ(d->secondsLeft(), 0);
    EXPECT_DOUBLE_EQ(bar->shownShare(), 0.0) << "an empty bar (motion off)";
    EXPECT_EQ(tokenRequests(), 1);
    // The two advances make 500 ms. Stopping one short of it shows that neither the view nor the
    // request count changes early.
    clock.advance(499);
    EXPECT_EQ(d->view(), View::code);
    EXPECT_EQ(tokenRequests(), 1);
    // Measured while the code is still up, as the reference for the skeleton's height.
    const int tall = d->height();
    clock.advance(1);
    EXPECT_EQ(d->view(), View::loading) << "the skeleton replaces the code";
    // The layout has to come to rest before the height is read, or a passing size could be
    // compared.
    settle();
    EXPECT_EQ(d->height(), tall) << "in the room the code took";
    // The view changed as soon as the clock moved, but the request has to travel to the backend,
    // so it is waited for.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kTokenPath, 2));
    ASSERT_TRUE(waitView(View::code));
    EXPECT_NE(*d->payload(), first) << "a fresh token";
    EXPECT_EQ(label(QStringLiteral("qrAccessSeconds")), QStringLiteral("30s"));
    // And again, for as long as it stays open.
    tick(30);
    // Another 30 ticks and 500 ms must lead to a third request, which shows that the renewal sets
    // itself up again after each reply.
    clock.advance(500);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kTokenPath, 3));
}

TEST_F(QrAccessDialogTest, AGrantedVerdictClosesTheDialogAfterTwoSecondsOrSevenWithWarnings) {
    // Whether member_name is present decides the name line: absent, the name from the token is
    // used; present but empty, no line is shown. In the last case the list entry that is not a map
    // is dropped, so one warning line remains, and having a warning makes the delay 7000 ms
    // instead of 2000.
    struct Case {
        const char* name;
        QJsonObject frame;
        const char* shownName;  // nullptr: no name line
        QStringList warnings;
        int closeAfterMs;
    } cases[] = {
        {"named", QJsonObject{{"access", true}, {"member_name", "Giulia Rossi"}}, "Giulia Rossi", {}, 2000},
        {"no name: the name the token gave", QJsonObject{{"access", true}}, "Giulia Rossi", {}, 2000},
        {"an empty name", QJsonObject{{"access", true}, {"member_name", ""}}, nullptr, {}, 2000},
        {"with a warning",
         QJsonObject{{"access", true},
                     {"member_name", "Giulia Rossi"},
                     {"warnings", QJsonArray{QJsonObject{{"code", "facility_walkin_booked"},
                                                         {"facility_name", "Sala pesi"},
                                                         {"start_time", "18:30"},
                                                         {"end_time", "20:00"}},
                                             "not a map"}}},
         "Giulia Rossi",
         {QString::fromUtf8("Non avevi una prenotazione: ne abbiamo creata una per Sala pesi (18:30 – 20:00). "
                            "La prossima volta prenota dall'app.")},
         7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QrAccessDialog* d = open();
        ASSERT_TRUE(waitView(View::code));
        // Requests pile up over the cases, so the check at the end is relative to this number.
        const int requests = tokenRequests();
        verdict(c.frame);
        ASSERT_TRUE(waitView(View::granted));
        EXPECT_EQ(label(QStringLiteral("qrAccessGranted")), QStringLiteral("Accesso concesso"));
        EXPECT_EQ(labels(QStringLiteral("qrAccessMemberName")),
                  c.shownName ? QStringList{QString::fromUtf8(c.shownName)} : QStringList{});
        EXPECT_EQ(labels(QStringLiteral("qrAccessWarningLine")), c.warnings);
        if (c.closeAfterMs == 7000) shot(QStringLiteral("qr-access-granted"));
        // One millisecond short of the delay, for example 1999 of 2000, the dialog must still be
        // there; the next advance completes it.
        clock.advance(c.closeAfterMs - 1);
        EXPECT_EQ(dialog(), d) << "still open";
        clock.advance(1);
        ASSERT_TRUE(waitClosed());
        // A countdown left running would ask for a new token after 30.5 s, well within this
        // minute.
        wait(60000);
        EXPECT_EQ(tokenRequests(), requests) << "the verdict stopped the renewal";
    }
}

TEST_F(QrAccessDialogTest, ADeniedVerdictShowsTheServersTextsOrThoseOfItsCodeAndWaitsForRiprova) {
    // The server's label is trimmed, so "  Sala piena  " shows as "Sala piena". A blank label
    // falls back to the title that belongs to the reason code, and a missing hint to that code's
    // hint. Without a code the generic texts are used. Only the JSON value true grants access: the
    // string "true" is treated as a refusal.
    struct Case {
        const char* name;
        QJsonObject frame;
        const char* title;
        const char* hint;
    } cases[] = {
        {"the server's texts", QJsonObject{{"access", false}, {"reason", "facility_full"}, {"reason_label", "  Sala piena  "}, {"reason_hint", "Torna tra poco."}},
         "Sala piena", "Torna tra poco."},
        {"blank label: the code's title", QJsonObject{{"access", false}, {"reason", "facility_full"}, {"reason_label", "   "}},
         "Sala al completo", "In questo momento non ci sono posti liberi. Prenota un orario dall'app per garantirti l'accesso."},
        {"nothing: the generic texts", QJsonObject{{"type", "gate_result"}}, "Accesso negato", "Riprova o contatta lo staff."},
        {"access not exactly true", QJsonObject{{"access", "true"}, {"reason", "token_expired"}}, "Codice scaduto",
         "Il QR è scaduto prima della scansione. Rigeneralo e riprova."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QrAccessDialog* d = open();
        ASSERT_TRUE(waitView(View::code));
        const int requests = tokenRequests();
        verdict(c.frame);
        ASSERT_TRUE(waitView(View::denied));
        EXPECT_EQ(label(QStringLiteral("qrAccessDenialTitle")), QString::fromUtf8(c.title));
        EXPECT_EQ(label(QStringLiteral("qrAccessDenialHint")), QString::fromUtf8(c.hint));
        if (QString::fromUtf8(c.name) == QLatin1String("the server's texts")) shot(QStringLiteral("qr-access-denied"));
        // Long enough for two renewals at 30.5 s each, had the countdown gone on behind the
        // refusal.
        wait(90000);
        EXPECT_EQ(tokenRequests(), requests) << "no new token until Riprova";
        EXPECT_EQ(dialog(), d) << "a refusal stays";
        // Held before the press, so that the loading view can be seen before the reply replaces
        // it.
        backend.setAnswersHeld(true, kTokenPath);
        press(QStringLiteral("qrAccessRetry"));
        EXPECT_EQ(d->view(), View::loading);
        ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; })) << "the token request is in";
        backend.setAnswersHeld(false);
        backend.releaseHeld();
        ASSERT_TRUE(waitView(View::code));
        EXPECT_EQ(tokenRequests(), requests + 1);
        // The new code also clears the earlier reason, so nothing of the refusal is left in the
        // dialog's state.
        EXPECT_FALSE(d->reasonCode().has_value());
        OverlayRoute::pop(d);
        ASSERT_TRUE(waitClosed());
    }
}

TEST_F(QrAccessDialogTest, ARefusalWithinTheCloseDelayReplacesTheViewAndTheDialogStillCloses) {
    QrAccessDialog* d = open();
    ASSERT_TRUE(waitView(View::code));
    verdict(QJsonObject{{"access", true}, {"member_name", "Giulia Rossi"}});
    ASSERT_TRUE(waitView(View::granted));
    // Half of the 2 s delay passes before the refusal comes in.
    clock.advance(1000);
    verdict(QJsonObject{{"access", false}, {"reason", "not_member"}});
    ASSERT_TRUE(waitView(View::denied));
    EXPECT_EQ(label(QStringLiteral("qrAccessDenialTitle")), QStringLiteral("Non iscritto a questa palestra"));
    // 1000 ms before the refusal and 999 after it make 1999 since the grant. The last millisecond
    // then closes the dialog although it now shows a denial, so the timer still counts from the
    // grant.
    clock.advance(999);
    EXPECT_EQ(dialog(), d);
    clock.advance(1);
    EXPECT_TRUE(waitClosed()) << "only a new grant restarts the close timer";
}

TEST_F(QrAccessDialogTest, AVerdictDuringATokenRequestShowsOnceTheReplyIsIn) {
    // This single reply is held back and has a fixed token, so the payload can be written out in
    // full below.
    backend.script(QStringLiteral("POST"), kTokenPath,
                   fake::Reply::json(QJsonObject{{"token", "t1"}, {"user_id", kDemoClientId}, {"username", "giulia"}})
                       .heldBack(),
                   1);
    QrAccessDialog* d = open();
    ASSERT_TRUE(d);
    verdict(QJsonObject{{"access", true}});
    // The view cannot be waited for here, because it stays on loading. The stored name is the sign
    // that the dialog has taken in the verdict.
    ASSERT_TRUE(testsupport::waitUntil([&] { return d->grantedName().has_value(); }));
    EXPECT_EQ(d->view(), View::loading) << "the skeleton stays until the reply";
    // The optional is set but holds an empty string: the frame had no member_name, and the token
    // reply that could supply a name is still held.
    EXPECT_EQ(d->grantedName(), std::optional<QString>(QString())) << "no username yet";
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; })) << "the token request is in";
    backend.releaseHeld();
    ASSERT_TRUE(waitView(View::granted));
    // The reply is still processed in full although the verdict decides the view: the payload is
    // built from its id and token.
    EXPECT_EQ(d->payload(), std::optional<QString>(QStringLiteral("GYMACCESS3f6c1d2a8b4e4c7a9e215a0d7b9c1e01t1")));
    // No virtual time has been advanced in this test before this line, so the whole 2 s delay
    // passes here.
    clock.advance(2000);
    EXPECT_TRUE(waitClosed());
}

TEST_F(QrAccessDialogTest, ALapsedSubscriptionShowsItsReasonWithoutARetry) {
    // Status 402 leads to this view whatever the body holds. The detail only picks the texts:
    // without one they speak of the subscription, with tesseramento_expired of the card.
    struct Case {
        const char* name;
        fake::Reply reply;
        const char* title;
        const char* hint;
    } cases[] = {
        {"no detail", fake::Reply::json(QJsonObject{{"message", "pay"}}, 402), "Abbonamento scaduto",
         "Rivolgiti alla reception per rinnovare l'abbonamento."},
        {"a detail", fake::Reply::detail(402, QStringLiteral("tesseramento_expired")), "Tessera scaduta",
         "Rivolgiti alla reception per rinnovare la tessera EPS."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the record emptied for each case, the count below can be an absolute 1.
        backend.clearRequests();
        backend.script(QStringLiteral("POST"), kTokenPath, c.reply, 1);
        QrAccessDialog* d = open();
        ASSERT_TRUE(waitView(View::expiredSubscription));
        EXPECT_EQ(label(QStringLiteral("qrAccessDenialTitle")), QString::fromUtf8(c.title));
        EXPECT_EQ(label(QStringLiteral("qrAccessDenialHint")), QString::fromUtf8(c.hint));
        EXPECT_FALSE(shown<KitPressable>(QStringLiteral("qrAccessRetry")));
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("qrAccessCode")));
        // Covers the time of an ordinary renewal, to show that this view does not start one.
        wait(60000);
        EXPECT_EQ(tokenRequests(), 1) << "never retried";
        if (c.reply.body.contains("tesseramento")) shot(QStringLiteral("qr-access-expired"));
        OverlayRoute::pop(d);
        ASSERT_TRUE(waitClosed());
    }
}

TEST_F(QrAccessDialogTest, AFailureShowsItsTextAndRiprovaAsksAgain) {
    // Two texts cover all four cases. An error status, 403 as well as 500, asks the member to join
    // a gym. A dropped connection and a successful reply whose JSON is not an object both count as
    // a network error.
    struct Case {
        const char* name;
        fake::Reply reply;
        const char* text;
    } cases[] = {
        {"another status", fake::Reply::detail(403, QStringLiteral("not_in_gym")),
         "Registrati a una palestra Movara per usare il codice di accesso"},
        {"a server error", fake::Reply::detail(500, QStringLiteral("boom")),
         "Registrati a una palestra Movara per usare il codice di accesso"},
        {"no answer", fake::Reply::dropped(), "Errore di rete — riprova"},
        {"not a map", fake::Reply::json(QJsonArray{1, 2}), "Errore di rete — riprova"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        // The failure is scripted for one request only, so the request made by the retry gets the
        // backend's normal answer and leads to the code.
        backend.script(QStringLiteral("POST"), kTokenPath, c.reply, 1);
        QrAccessDialog* d = open();
        ASSERT_TRUE(waitView(View::error));
        EXPECT_EQ(label(QStringLiteral("qrAccessError")), QString::fromUtf8(c.text));
        // The kit's load error view, its "Riprova" the one pressed below.
        auto* failed = d->findChild<LoadErrorView*>(QStringLiteral("qrAccessErrorView"));
        ASSERT_TRUE(failed && failed->isVisible());
        EXPECT_EQ(failed->message(), QString::fromUtf8(c.text));
        ASSERT_TRUE(failed->retryButton());
        // Ties the kit's button to the name that press() uses below, so the press is known to hit
        // this view's own button.
        EXPECT_EQ(failed->retryButton()->objectName(), QStringLiteral("qrAccessRetry"));
        EXPECT_EQ(failed->retryButton()->label(), QStringLiteral("Riprova"));
        wait(60000);
        EXPECT_EQ(tokenRequests(), 1) << "not retried by itself";
        // The pictures are named after the current theme, so a light and a dark run do not
        // overwrite each other.
        if (QString::fromUtf8(c.name) == QLatin1String("no answer"))
            shotSizes(QStringLiteral("qr-access-error-") + (ClientColors::isLight() ? "light" : "dark"));
        press(QStringLiteral("qrAccessRetry"));
        ASSERT_TRUE(waitView(View::code));
        // One request from opening and one from the press.
        EXPECT_EQ(tokenRequests(), 2);
        OverlayRoute::pop(d);
        ASSERT_TRUE(waitClosed());
    }
}

TEST_F(QrAccessDialogTest, TheCloseButtonAndTheDarkBarrierCloseItAndNothingRunsAfter) {
    // Both ways of closing go through the same checks, each on a dialog of its own.
    for (const bool barrier : {false, true}) {
        SCOPED_TRACE(barrier ? "barrier" : "close button");
        QrAccessDialog* d = open();
        ASSERT_TRUE(waitView(View::code));
        OverlayHost* host = OverlayHost::of(window.get());
        ASSERT_TRUE(host);
        // The dialog's entry is expected to be the last one; the check below confirms that it
        // really holds this dialog.
        QWidget* entry = host->entries().isEmpty() ? nullptr : host->entries().last();
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->findChild<QrAccessDialog*>(), d);
        EXPECT_EQ(titleOf(entry), QStringLiteral("Accesso Palestra"));
        // Black at 85 % over the window.
        const QColor corner = window->grab().toImage().pixelColor(4, 4);
        const QColor below = window->palette().color(QPalette::Window);
        // Black at 85 % leaves 15 % of the colour beneath: a red value of 240 would become 36. The
        // tolerance of 3 allows for rounding.
        EXPECT_NEAR(corner.red(), below.red() * 0.15, 3);
        const int requests = tokenRequests();
        if (barrier) {
            QWidget* b = host->barrierOf(entry);
            ASSERT_TRUE(b);
            // The click lands near the corner, away from the dialog itself, so it is the barrier
            // that receives it.
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        } else {
            press(QStringLiteral("appCloseButton"));
        }
        ASSERT_TRUE(waitClosed());
        wait(60000);
        // Sent with no dialog open, to show that a late verdict brings up no new token request.
        // verdict() can still confirm its arrival, because the count is kept by the fixture.
        verdict(QJsonObject{{"access", true}});
        settle();
        EXPECT_EQ(tokenRequests(), requests) << "the countdown went with it";
    }
}

TEST_F(QrAccessDialogTest, EveryFixedTextIsEnglishForAnEnglishClientButTheWarnings) {
    // A named object, because the language applies for as long as it lives: here, to the end of
    // the test.
    testsupport::ScopedLanguage english(QStringLiteral("client"), QStringLiteral("en"));
    QrAccessDialog* d = open();
    ASSERT_TRUE(waitView(View::code));
    OverlayHost* host = OverlayHost::of(window.get());
    ASSERT_TRUE(host && !host->entries().isEmpty());
    EXPECT_EQ(titleOf(host->entries().last()), QStringLiteral("Gym access"));
    EXPECT_EQ(label(QStringLiteral("qrAccessHint")), QStringLiteral("Scan at the turnstile to get in"));
    // value(0) gives an empty string for an empty list, so a missing warning fails the check
    // instead of reading past the end.
    EXPECT_TRUE(labels(QStringLiteral("qrAccessWarningLine")).value(0).startsWith(QStringLiteral("La tua tessera EPS")))
        << "the warnings stay Italian";
    // Stops at zero, before the further 500 ms that start the renewal, so the expired text is
    // still on screen.
    tick(30);
    EXPECT_EQ(label(QStringLiteral("qrAccessSeconds")), QStringLiteral("Expired"));
    // Arrives in the half second between expiry and renewal, and still brings up the refusal.
    verdict(QJsonObject{{"access", false}});
    ASSERT_TRUE(waitView(View::denied));
    EXPECT_EQ(label(QStringLiteral("qrAccessDenialTitle")), QStringLiteral("Access denied"));
    EXPECT_EQ(label(QStringLiteral("qrAccessDenialHint")), QStringLiteral("Try again or contact the staff."));
    EXPECT_EQ(buttonLabel(QStringLiteral("qrAccessRetry")), QStringLiteral("Retry"));
    // A grant also replaces a refusal already on screen, without a retry in between.
    verdict(QJsonObject{{"access", true}, {"member_name", "Giulia"}});
    ASSERT_TRUE(waitView(View::granted));
    EXPECT_EQ(label(QStringLiteral("qrAccessGranted")), QStringLiteral("Access granted"));
    // Closed by hand, since the clock is not moved on to the end of the close delay.
    OverlayRoute::pop(d);
    ASSERT_TRUE(waitClosed());
    struct Case {
        fake::Reply reply;
        const char* text;
    } failures[] = {
        {fake::Reply::detail(403, QStringLiteral("not_in_gym")), "Join a Movara gym to use the access code"},
        {fake::Reply::dropped(), "Network error — try again"},
        {fake::Reply::json(QJsonObject{}, 402), "Subscription expired"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.text);
        backend.script(QStringLiteral("POST"), kTokenPath, c.reply, 1);
        QrAccessDialog* f = open();
        // The cases end in different views, so the wait is for the end of loading and not for one
        // given view.
        ASSERT_TRUE(testsupport::waitUntil([&] { return dialog() && !dialog()->isLoading(); }));
        // A 402 shows its text as a denial title, the other failures in the error label, so the
        // view decides which label to read.
        const QString shownText = f->view() == View::error ? label(QStringLiteral("qrAccessError"))
                                                            : label(QStringLiteral("qrAccessDenialTitle"));
        EXPECT_EQ(shownText, QString::fromUtf8(c.text));
        OverlayRoute::pop(f);
        ASSERT_TRUE(waitClosed());
    }
}

// --- the warning sentences ---------------------------------------------------------

TEST(QrAccessWarnings, EachCodeReadsAsItsItalianSentence) {
    // A null code leaves the key out entirely, which gives the warning without a code. The extra
    // fields are taken by value, so adding the code changes only this copy.
    const auto w = [](const char* code, QJsonObject extra = {}) {
        if (code) extra.insert(QStringLiteral("code"), QString::fromUtf8(code));
        return extra;
    };
    // days_past picks the first part: 0 is today, 1 is yesterday, more is a number of days ago.
    // days_left picks the second: 1 is singular, and 0 or less is the last day. A missing number
    // counts as 0, 5.9 is cut to 5, and the string "3" is read as 3. A booking shows its times
    // only when both start and end are given, and a general word when the facility has no name. An
    // unknown or missing code gives the sentence about asking at reception.
    struct Case {
        QJsonObject warning;
        const char* text;
    } cases[] = {
        // Subscription: lapsed today, yesterday, N days ago; one day, N days, none left.
        {w("subscription_in_grace", {{"days_past", 0}, {"days_left", 3}}),
         "Il tuo abbonamento scade oggi. Potrai accedere ancora per 3 giorni: rinnovalo alla reception."},
        {w("subscription_in_grace", {{"days_past", 1}, {"days_left", 1}}),
         "Il tuo abbonamento è scaduto ieri. Potrai accedere ancora per 1 giorno: rinnovalo alla reception."},
        {w("subscription_in_grace", {{"days_past", 5.9}, {"days_left", 2}}),
         "Il tuo abbonamento è scaduto 5 giorni fa. Potrai accedere ancora per 2 giorni: rinnovalo alla reception."},
        {w("subscription_in_grace", {{"days_past", 6}, {"days_left", 0}}),
         "Il tuo abbonamento è scaduto 6 giorni fa. Oggi è il tuo ultimo giorno di accesso: rinnovalo subito alla reception."},
        {w("subscription_in_grace"),
         "Il tuo abbonamento scade oggi. Oggi è il tuo ultimo giorno di accesso: rinnovalo subito alla reception."},
        // The EPS card: the same shapes, feminine.
        {w("tesseramento_in_grace", {{"days_past", 0}, {"days_left", 1}}),
         "La tua tessera EPS scade oggi. Potrai accedere ancora per 1 giorno: rinnovala alla reception."},
        {w("tesseramento_in_grace", {{"days_past", 1}, {"days_left", -2}}),
         "La tua tessera EPS è scaduta ieri. Oggi è il tuo ultimo giorno di accesso: rinnovala subito alla reception."},
        {w("tesseramento_in_grace", {{"days_past", "3"}, {"days_left", "4"}}),
         "La tua tessera EPS è scaduta 3 giorni fa. Potrai accedere ancora per 4 giorni: rinnovala alla reception."},
        // No card at all.
        {w("tesseramento_missing_grace", {{"days_left", 1}}),
         "Non risulta una tessera EPS attiva. Hai 1 giorno per emetterla: passa in reception."},
        {w("tesseramento_missing_grace", {{"days_left", 7}}),
         "Non risulta una tessera EPS attiva. Hai 7 giorni per emetterla: passa in reception."},
        {w("tesseramento_missing_grace", {{"days_left", 0}}),
         "Non risulta una tessera EPS attiva. Oggi è il tuo ultimo giorno di accesso: emettila subito alla reception."},
        // A booking made on the spot.
        {w("facility_walkin_booked", {{"facility_name", "Sala pesi"}, {"start_time", "18:30"}, {"end_time", "20:00"}}),
         "Non avevi una prenotazione: ne abbiamo creata una per Sala pesi (18:30 – 20:00). La prossima volta prenota dall'app."},
        {w("facility_walkin_booked", {{"facility_name", "Piscina"}, {"start_time", "07:00"}}),
         "Non avevi una prenotazione: ne abbiamo creata una per Piscina. La prossima volta prenota dall'app."},
        {w("facility_walkin_booked", {{"start_time", "07:00"}, {"end_time", "08:00"}}),
         "Non avevi una prenotazione: ne abbiamo creata una per la struttura (07:00 – 08:00). La prossima volta prenota dall'app."},
        // Anything else.
        {w("medical_certificate_expiring"), "Controlla il tuo abbonamento o la tua tessera alla reception."},
        {w(nullptr), "Controlla il tuo abbonamento o la tua tessera alla reception."},
    };
    // Set to English on purpose: in Italian, a sentence that wrongly followed the client's
    // language would pass unnoticed.
    testsupport::ScopedLanguage english(QStringLiteral("client"), QStringLiteral("en"));
    for (const Case& c : cases) {
        // These cases have no names, so the warning itself, as compact JSON, identifies the one
        // that failed.
        SCOPED_TRACE(QJsonDocument(c.warning).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(QrAccessDialog::_warningText(c.warning), QString::fromUtf8(c.text)) << "Italian in English too";
    }
}

// The parser takes any JSON value and never fails: what is not a list gives an empty result, and
// within a list the entries that are not maps are skipped.
TEST(QrAccessWarnings, OnlyTheMapsOfAListAreWarnings) {
    EXPECT_TRUE(QrAccessDialog::_parseWarnings(QJsonValue()).isEmpty());
    EXPECT_TRUE(QrAccessDialog::_parseWarnings(QJsonObject{{"code", "x"}}).isEmpty()) << "a map, not a list";
    EXPECT_TRUE(QrAccessDialog::_parseWarnings(QStringLiteral("subscription_in_grace")).isEmpty());
    // Of the five entries only the second and the last are maps. They must come out in their
    // original order, with the number, the string and the nested list left out.
    const QList<QJsonObject> kept =
        QrAccessDialog::_parseWarnings(QJsonArray{1, QJsonObject{{"code", "a"}}, "b", QJsonArray{}, QJsonObject{{"code", "c"}}});
    // Fatal on purpose, because the lines below index into the list.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].value("code").toString(), QStringLiteral("a"));
    EXPECT_EQ(kept[1].value("code").toString(), QStringLiteral("c"));
    // Leading, trailing and inner dashes all go from the id, so "--a-b--" becomes "ab", while the
    // token "x-y" is passed on unchanged.
    EXPECT_EQ(QrAccessDialog::payloadFor(QStringLiteral("--a-b--"), QStringLiteral("x-y")), QStringLiteral("GYMACCESSabx-y"))
        << "only the id loses its dashes";
}

}  // namespace
