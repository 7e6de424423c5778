// Gym invitations across the two sides: the desk (demo.staff, Milano) and an
// invited person with an app account, each on a program run of its own
// against the one fake backend that holds the invitation's life cycle, with
// websockets open and time on the virtual clock.

#include "widgets/account_sheets_fixture.h"
#include "config/client_colors.h"
#include "core/http_types.h"
#include "core/navigator_key.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/staff_data_providers.h"
#include "providers/websocket_providers.h"
#include "services/websocket_service.h"
#include "support/fake_gym.h"
#include "support/fake_plan_catalogue.h"
#include "support/lost_reply.h"
#include "widgets/external_links.h"
#include "widgets/gym/gym_invite_purchase.h"
#include "widgets/gym/gym_invite_sheets.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/surface_openers.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

namespace {

using testsupport::waitUntil;
namespace gi = gym_invites;

// The desk's two endpoints, shared by the tests that count or script requests.
const QString kInviteSearch = QStringLiteral("/api/staff/search-users-to-invite");
const QString kInviteSend = QStringLiteral("/api/staff/gym-invite");
// The user id is needed in three places that must agree: the account added to the backend, the
// invitee_id expected in a send, and the address of frames pushed to this person.
const QString kInvitedChiara = QStringLiteral("c-invite-1");

// Holds both sides at once. The inherited window and c() belong to the desk; client and
// clientWindow belong to the invited person and stay empty until signInClient(). The two sides
// share the backend and the virtual clock, so what one side does reaches the other only by way of
// the backend: by a frame or by a read.
class GymInviteTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        // The look is a setting of the whole process and not of one window, so TearDown puts it
        // back to dark for the next test.
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        fake::GymAccount chiara;
        chiara.userId = kInvitedChiara;
        chiara.username = QStringLiteral("chiara.neri");
        chiara.password = QStringLiteral("demo1234");
        chiara.role = QStringLiteral("client");
        chiara.firstName = QStringLiteral("Chiara");
        chiara.lastName = QStringLiteral("Neri");
        chiara.email = QStringLiteral("chiara.neri@example.com");
        // Added before anybody signs in, so that the desk's search can find the person and
        // signInClient() can use the password.
        backend.gym().addAccount(chiara);
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
        m_staffWs = c().read(websocketServiceProvider);
        // A frame sent before the socket is open would not reach the desk, so the tests begin only
        // once it is.
        ASSERT_TRUE(waitUntil([&] { return m_staffWs->isOpen(); }));
    }
    void TearDown() override {
        // Goes first: the openers set by the tests capture locals of the test body by reference,
        // and those are already gone when TearDown runs.
        setExternalUrlOpenerForTesting({});
        globalNavigatorKey().detach(clientWindow.get());
        // Windows go before the sockets and containers that their sheets work on, and the client's
        // side goes before the desk's. The base fixture comes last.
        clientWindow.reset();
        window.reset();
        settle();
        m_clientWs.reset();
        client.reset();
        m_staffWs.reset();
        ClientColors::setLight(false);
        AccountSheetsTest::TearDown();
    }

    // A picture of one side's window when MOVARA_SCREENSHOT_DIR names a folder.
    void shotOf(QWidget* w, const QString& name) {
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        // Pending layout and painting are finished before the picture is taken.
        settle();
        QDir().mkpath(dir);
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // The invited person on a run of her own, websocket open, her window shown (the root navigator's).
    void signInClient(const QString& username = QStringLiteral("chiara.neri")) {
        // The same clock is passed in, so one advance() moves the timers of both sides together.
        // That is what lets a test compare the polls of the desk and of the invited person.
        client = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        client->settled();
        ASSERT_TRUE(client->signIn(username));
        m_clientWs = client->container().read(websocketServiceProvider);
        // Waited for as on the desk's side: the tests count on frames that reach this person as
        // soon as the helper returns.
        ASSERT_TRUE(waitUntil([&] { return m_clientWs->isOpen(); }));
        clientWindow = std::make_unique<QWidget>();
        clientWindow->resize(900, 760);
        clientWindow->show();
        globalNavigatorKey().attach(clientWindow.get());
    }

    template <typename T>
    T* inWindow(QWidget* w) const {
        // Hidden widgets are passed over, so null means that no such sheet can be seen. The tests
        // read that as "the sheet has closed", even if its object still waits to be deleted.
        for (T* t : w->findChildren<T*>())
            if (t->isVisible()) return t;
        return nullptr;
    }
    template <typename T = KitPressable>
    QList<T*> allShown(QWidget* w, const QString& name) const {
        // Keeps the order in which findChildren gives the widgets. The tests rely on it when they
        // compare whole lists of rows or take the first plan.
        QList<T*> out;
        for (T* t : w->findChildren<T*>(name))
            if (t->isVisible()) out.append(t);
        return out;
    }
    // Settles before the search, so that a view that has just changed has its buttons, and after
    // the press, so that its direct effects are there to check. A failed ASSERT leaves only this
    // helper, not the calling test; where the steps after it make no sense, callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void pressIn(QWidget* w, const QString& name, int index = 0) {
        settle();
        const QList<KitPressable*> found = allShown(w, name);
        ASSERT_GT(found.size(), index) << name.toStdString();
        found[index]->activate();
        settle();
    }
    QStringList labelsIn(QWidget* w, const QString& name) const {
        QStringList out;
        for (QLabel* l : allShown<QLabel>(w, name)) out.append(l->text());
        return out;
    }
    // Matches the exact text in any visible label, whatever its object name. It suits views of the
    // purchase, which the tests know by their words.
    bool labelShown(QWidget* w, const QString& text) const {
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == text) return true;
        return false;
    }
    // Moves the virtual clock, so polls and delays come due without real waiting.
    void advance(qint64 ms) { ASSERT_TRUE(testsupport::advanceQuietly(clock, ms, 100)); }

    // The task that shows the sheet is started and left running, because the test has to work on
    // the sheet meanwhile. EXPECT is used here as ASSERT can't be used in a function that returns
    // a value; the result may therefore be null, and callers that care check it.
    InviteExistingUserSheet* openInviteSheet() {
        platform::runDetached(showInviteExistingUserSheet(window.get(), c()));
        EXPECT_TRUE(waitUntil([&] { return inWindow<InviteExistingUserSheet>(window.get()) != nullptr; }));
        settle();
        return inWindow<InviteExistingUserSheet>(window.get());
    }
    // Sets the text in one go and presses the search button; it does not type key by key.
    void searchFor(InviteExistingUserSheet* sheet, const QString& query) {
        sheet->findChild<QLineEdit*>(QStringLiteral("inviteExistingQuery"))->setText(query);
        pressIn(window.get(), QStringLiteral("inviteExistingSearch"));
    }
    // Sends Chiara the monthly plan from the desk; the waiting sheet then shows.
    StaffInviteWaitingSheet* inviteChiara(const QString& message = QString()) {
        // Goes the whole way of the desk: search by e-mail, pick the person, wait for the plans,
        // choose one, write the message, send. The plan is chosen by id because the gym offers
        // several and none is chosen beforehand. It returns the waiting sheet, which the send
        // opens by itself.
        InviteExistingUserSheet* sheet = openInviteSheet();
        searchFor(sheet, QStringLiteral("chiara.neri@example.com"));
        pressIn(window.get(), QStringLiteral("inviteExistingResult"));
        // The plans are read from the backend after the person is picked, so choosing has to wait
        // until they are shown.
        EXPECT_TRUE(waitUntil([&] { return !allShown(window.get(), QStringLiteral("inviteExistingPlan")).isEmpty(); }));
        sheet->selectPlan(QStringLiteral("g1-plan-open-1m"));
        sheet->findChild<QPlainTextEdit*>(QStringLiteral("inviteExistingMessage"))->setPlainText(message);
        pressIn(window.get(), QStringLiteral("inviteExistingSend"));
        EXPECT_TRUE(waitUntil([&] { return inWindow<StaffInviteWaitingSheet>(window.get()) != nullptr; }));
        return inWindow<StaffInviteWaitingSheet>(window.get());
    }
    GymInviteSheet* openClientDialog(const QString& id) {
        platform::runDetached(showGymInviteSheet(clientWindow.get(), client->container(), id));
        // Waits for the end of the first read and not just for the dialog, so callers can check
        // stage and footer at once.
        EXPECT_TRUE(waitUntil([&] {
            GymInviteSheet* d = inWindow<GymInviteSheet>(clientWindow.get());
            return d && !d->isLoading();
        }));
        settle();
        return inWindow<GymInviteSheet>(clientWindow.get());
    }
    // The card page's "Paga", as the person presses it in the browser.
    void payOnPage(const QString& url) {
        // The payment goes by a network manager of its own, outside both sides of the app. The app
        // can therefore learn of it only from the backend, as with a real page in a browser. The
        // "/pay" is added to whatever address the app handed to the opener.
        QNetworkAccessManager net;
        QNetworkRequest request{QUrl(url + QStringLiteral("/pay"))};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        QNetworkReply* reply = net.post(request, QByteArray());
        // The manager is a local and the reply belongs to it, so the reply must be finished before
        // the function ends.
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
    }

    std::unique_ptr<testsupport::SessionHarness> client;
    std::unique_ptr<QWidget> clientWindow;
    // Kept so the sockets can be asked whether they are open; TearDown lets go of each one before
    // the container it came from.
    std::shared_ptr<WebSocketService> m_staffWs, m_clientWs;
};

// ---- The desk's search and send ----

TEST_F(GymInviteTest, SearchNeedsThreeCharactersAndTellsWhoCanBePicked) {
    InviteExistingUserSheet* sheet = openInviteSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(shownText(QStringLiteral("inviteExistingTitle")), QStringLiteral("Invita utente esistente"));
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == sheet->findChild<QLineEdit*>(QStringLiteral("inviteExistingQuery")); }))
        << "typing goes to the search field at once";
    // Five characters are typed, but only two are left once the blanks are trimmed. The minimum of
    // three is checked on the trimmed text, before a request is made.
    searchFor(sheet, QStringLiteral("ab   "));
    EXPECT_EQ(sheet->infoText().value_or(QString()), QStringLiteral("Digita almeno 3 caratteri (username o email completi)"));
    EXPECT_EQ(backend.count("GET", kInviteSearch), 0) << "two characters and blanks never reach the backend";
    searchFor(sheet, QStringLiteral("abc"));
    EXPECT_EQ(backend.count("GET", kInviteSearch), 1);
    EXPECT_EQ(sheet->infoText().value_or(QString()),
              QStringLiteral("Nessun utente trovato per \"abc\". Verifica che username o email siano corretti."));
    searchFor(sheet, QStringLiteral("chiara.neri@example.com"));
    // The "@" has to arrive as %40 in the query string. The backend's match on the full address
    // gives one result.
    EXPECT_TRUE(backend.requests("GET", kInviteSearch).last().target.contains("q=chiara.neri%40example.com"));
    ASSERT_EQ(sheet->results().size(), 1);

    struct Case {
        const char* query;
        const char* status;  // "" for none
        bool pickable;
    };
    // Being a member of this gym or having an open invitation blocks the pick. Membership of
    // another gym is only told: that person can still be invited.
    const Case cases[] = {
        {"sara.marini", "Già membro di questa palestra", false},
        {"stefano.longo", "Invito già inviato", false},
        {"davide.neri@example.com", "Membro di un'altra palestra", true},
        {"chiara.neri", "", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.query);
        searchFor(sheet, QString::fromUtf8(k.query));
        const QList<KitPressable*> tiles = allShown(window.get(), QStringLiteral("inviteExistingResult"));
        ASSERT_EQ(tiles.size(), 1);
        EXPECT_EQ(tiles[0]->property("pickable").toBool(), k.pickable);
        EXPECT_EQ(labelsIn(window.get(), QStringLiteral("inviteExistingResultStatus")),
                  *k.status ? QStringList{QString::fromUtf8(k.status)} : QStringList{});
        // Pressed in every case, the blocked ones too: a tile that can't be picked must leave the
        // sheet on its search step. When the step did change, the sheet goes back so that the next
        // case finds the search field.
        tiles[0]->activate();
        settle();
        EXPECT_EQ(sheet->onConfirmStep(), k.pickable);
        if (sheet->onConfirmStep()) sheet->backToSearch();
    }

    // A failed search keeps what was found.
    backend.script("GET", kInviteSearch, fake::Reply::detail(500, "down"), 1);
    // The single result of the last case must survive the failure. The script answers one request,
    // so it has no effect after this search.
    searchFor(sheet, QStringLiteral("davide.neri"));
    EXPECT_EQ(sheet->infoText().value_or(QString()), QStringLiteral("Errore nella ricerca"));
    EXPECT_EQ(sheet->results().size(), 1);
}

TEST_F(GymInviteTest, SendingNeedsAPlanAndSendsTheMessageOnlyWhenGiven) {
    InviteExistingUserSheet* sheet = openInviteSheet();
    searchFor(sheet, QStringLiteral("chiara.neri"));
    pressIn(window.get(), QStringLiteral("inviteExistingResult"));
    ASSERT_TRUE(sheet->onConfirmStep());
    EXPECT_EQ(shownText(QStringLiteral("inviteExistingTitle")), QStringLiteral("Conferma invito"));
    ASSERT_TRUE(waitUntil([&] { return allShown(window.get(), QStringLiteral("inviteExistingPlan")).size() == 8; }));
    // With one plan the sheet chooses by itself; with eight it must not, and a send without a
    // choice has to stop at the toast before any request.
    EXPECT_FALSE(sheet->selectedPlanId()) << "eight plans: none chosen for the staff";
    EXPECT_EQ(labelsIn(window.get(), QStringLiteral("inviteExistingPlanPrice")).first(), QString::fromUtf8("49,00 €"));
    pressIn(window.get(), QStringLiteral("inviteExistingSend"));
    EXPECT_TRUE(waitToast(QStringLiteral("Seleziona un piano da offrire")));
    EXPECT_EQ(backend.count("POST", kInviteSend), 0);

    // "Cambia" keeps the plan for the next person.
    sheet->selectPlan(QStringLiteral("g1-plan-open-3m"));
    pressIn(window.get(), QStringLiteral("inviteExistingChange"));
    EXPECT_FALSE(sheet->onConfirmStep());
    // The same person is still among the results, so picking again leads back to the confirm step,
    // now with the three-month plan still chosen.
    pressIn(window.get(), QStringLiteral("inviteExistingResult"));
    EXPECT_EQ(sheet->selectedPlanId().value_or(QString()), QStringLiteral("g1-plan-open-3m"));

    // A refused send keeps everything and says why.
    sheet->findChild<QPlainTextEdit*>(QStringLiteral("inviteExistingMessage"))->setPlainText(QStringLiteral("  Ti aspettiamo!  "));
    // Here "detail" is an object with a "message", not a plain text, and the toast must show that
    // inner text. The request it answers also proves the trimming: "  Ti aspettiamo!  " is sent as
    // "Ti aspettiamo!".
    backend.script("POST", kInviteSend, fake::Reply::json(QJsonObject{{"detail", QJsonObject{{"message", "Limite inviti raggiunto"}}}}, 400), 1);
    pressIn(window.get(), QStringLiteral("inviteExistingSend"));
    EXPECT_TRUE(waitToast(QStringLiteral("Limite inviti raggiunto")));
    EXPECT_FALSE(sheet->isSending());
    EXPECT_EQ(backend.requests("POST", kInviteSend).last().jsonObject(),
              (QJsonObject{{"invitee_id", kInvitedChiara}, {"plan_id", "g1-plan-open-3m"}, {"message", "Ti aspettiamo!"}}));

    // Blank message: no key; a reply without "invite_id" just says it went.
    sheet->findChild<QPlainTextEdit*>(QStringLiteral("inviteExistingMessage"))->setPlainText(QStringLiteral("   "));
    // Without an id there is no invitation the waiting sheet could follow. The invite sheet still
    // closes, but no waiting sheet opens in its place.
    backend.script("POST", kInviteSend, fake::Reply::json(QJsonObject{{"status", "pending"}}), 1);
    pressIn(window.get(), QStringLiteral("inviteExistingSend"));
    EXPECT_TRUE(waitToast(QStringLiteral("Invito inviato!")));
    // The whole object is compared, so an empty "message" key would fail the test just as a wrong
    // value would.
    EXPECT_EQ(backend.requests("POST", kInviteSend).last().jsonObject(), (QJsonObject{{"invitee_id", kInvitedChiara}, {"plan_id", "g1-plan-open-3m"}}));
    EXPECT_EQ(inWindow<InviteExistingUserSheet>(window.get()), nullptr);
    EXPECT_EQ(inWindow<StaffInviteWaitingSheet>(window.get()), nullptr);
}

// A screen reader reads the sheet's fields by what they ask, and each plan
// by its name and price, the one offered said to be chosen.
TEST_F(GymInviteTest, AScreenReaderReadsTheFieldsAndWhichPlanIsOffered) {
    InviteExistingUserSheet* sheet = openInviteSheet();
    const auto nameOf = [](QWidget* w) {
        QAccessibleInterface* read = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
        return read ? read->text(QAccessible::Name) : QStringLiteral("<none>");
    };
    EXPECT_EQ(nameOf(sheet->findChild<QLineEdit*>(QStringLiteral("inviteExistingQuery"))), QStringLiteral("Username o email"));
    searchFor(sheet, QStringLiteral("chiara.neri"));
    pressIn(window.get(), QStringLiteral("inviteExistingResult"));
    ASSERT_TRUE(waitUntil([&] { return allShown(window.get(), QStringLiteral("inviteExistingPlan")).size() == 8; }));
    EXPECT_EQ(nameOf(sheet->findChild<QPlainTextEdit*>(QStringLiteral("inviteExistingMessage"))), QStringLiteral("Messaggio"));
    // A function and not a stored list: the names are read anew at each call, so the wait below
    // can see the chosen mark appear.
    const auto planNames = [&] {
        QStringList out;
        for (QWidget* tile : allShown(window.get(), QStringLiteral("inviteExistingPlan"))) out << nameOf(tile);
        return out;
    };
    EXPECT_EQ(planNames().first(), QString::fromUtf8("Open mensile, 49,00 €")) << "none chosen yet";
    EXPECT_TRUE(planNames().filter(QStringLiteral(", scelto")).isEmpty());
    sheet->selectPlan(QStringLiteral("g1-plan-open-1m"));
    // Exactly one tile may carry ", scelto". The first one is then compared whole, which shows
    // that the mark comes after the price.
    ASSERT_TRUE(waitUntil([&] { return planNames().filter(QStringLiteral(", scelto")).size() == 1; }));
    EXPECT_EQ(planNames().first(), QString::fromUtf8("Open mensile, 49,00 €, scelto"));
}

// The plan picker by what the gym's plans answer; one plan is chosen by itself.
TEST_F(GymInviteTest, PlanPickerOneOnItsOwnNoneOrFailed) {
    const QString plans = QStringLiteral("/api/staff/subscription-plans");
    struct Case {
        fake::Reply reply;
        const char* shown;  // the picker's mark
        const char* toast;  // what "Invia invito" says ("" : it sends)
    };
    // An empty list and a failed read both leave nothing to choose, so the send is refused with
    // the same toast, but the picker shows a different mark for each. The third reply holds one
    // plan, and there the send must go through without a touch on the picker.
    const Case cases[] = {
        {fake::Reply::json(QJsonArray{}), "inviteExistingNoPlans", "Seleziona un piano da offrire"},
        {fake::Reply::detail(500, "down"), "inviteExistingPlansError", "Seleziona un piano da offrire"},
        {fake::Reply::json(QJsonArray{fake::deskPlanJson(*fake::gymPlanById(QStringLiteral("g1"), QStringLiteral("g1-plan-open-1m")))}),
         "inviteExistingPlan", ""},  // last: Chiara is invited afterwards
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown);
        // The plan scripts have no limit on their use, so the one of the previous case is removed
        // before the next is set.
        backend.clearScripts();
        backend.script("GET", plans, k.reply);
        const int sent = backend.count("POST", kInviteSend);
        InviteExistingUserSheet* sheet = openInviteSheet();
        searchFor(sheet, QStringLiteral("chiara.neri"));
        pressIn(window.get(), QStringLiteral("inviteExistingResult"));
        // The clock moves while waiting, so that anything timed between the read and its result
        // can run. The mark may be a label or a tile, hence the search by plain QWidget.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(
            clock, [&] { return !allShown<QWidget>(window.get(), QString::fromLatin1(k.shown)).isEmpty(); }, 250));
        if (QString::fromLatin1(k.shown) == QLatin1String("inviteExistingPlansError")) {
            EXPECT_EQ(labelsIn(window.get(), QStringLiteral("inviteExistingPlansError")),
                      QStringList{"Impossibile caricare i piani della palestra"});
        }
        pressIn(window.get(), QStringLiteral("inviteExistingSend"));
        if (*k.toast) {
            EXPECT_TRUE(waitToast(QString::fromUtf8(k.toast)));
            EXPECT_EQ(backend.count("POST", kInviteSend), sent);
            // A refused send leaves the sheet open. It is taken away by hand so that the next case
            // doesn't find two.
            OverlayRoute::pop(sheet);
        } else {
            ASSERT_TRUE(waitUntil([&] { return inWindow<StaffInviteWaitingSheet>(window.get()) != nullptr; }))
                << "the only plan was chosen without touching the picker";
            // The id in the request must be that of the only plan offered, which shows that the
            // choice was really made and not just skipped.
            EXPECT_EQ(backend.requests("POST", kInviteSend).last().jsonObject().value("plan_id"), QJsonValue("g1-plan-open-1m"));
            OverlayRoute::pop(inWindow<StaffInviteWaitingSheet>(window.get()));
        }
        settle();
    }
}

// Refused confirmations and cancellations on the waiting sheet and the list:
// the view stays, the buttons react again and the toast says why.
TEST_F(GymInviteTest, DeskRefusalsKeepTheViewAndSayWhy) {
    const QString confirm = QStringLiteral("/api/staff/gym-invite/inv-51/confirm-paperwork");
    const QString cancel = QStringLiteral("/api/staff/gym-invite/inv-51/cancel");
    // inv-51 is an invitation the fake backend already holds, so the sheet can be opened on it
    // without sending one first.
    platform::runDetached(showStaffInviteWaitingSheet(window.get(), c(), QStringLiteral("inv-51"), QStringLiteral("stefano.longo")));
    ASSERT_TRUE(waitUntil([&] { return inWindow<StaffInviteWaitingSheet>(window.get()) != nullptr; }));
    StaffInviteWaitingSheet* sheet = inWindow<StaffInviteWaitingSheet>(window.get());
    // The stage is moved by hand, because the confirm button belongs to an accepted invitation.
    // Only the sheet is told; the record in the backend stays as it was.
    sheet->applyStatusUpdate(QStringLiteral("accepted"), QString(), std::nullopt);
    struct Case {
        fake::Reply reply;
        const char* toast;
    };
    // Three ways to fail: a refusal with its own text, which is shown as it is; a server error
    // without "detail"; and a connection that drops. The last two have no text to show and fall
    // back to the fixed one.
    const Case confirms[] = {{fake::Reply::detail(400, "Documenti incompleti"), "Documenti incompleti"},
                             {fake::Reply::json(QJsonObject{{"x", 1}}, 500), "Errore nella conferma"},
                             {fake::Reply::dropped(), "Errore nella conferma"}};
    for (const Case& k : confirms) {
        SCOPED_TRACE(k.toast);
        // Used up by one press, so each case gets its own answer and nothing is left over for the
        // next.
        backend.script("POST", confirm, k.reply, 1);
        pressIn(window.get(), QStringLiteral("inviteWaitingConfirm"));
        pressIn(window.get(), QStringLiteral("appDialogConfirm"));
        EXPECT_TRUE(waitToast(QString::fromUtf8(k.toast)));
        // A refused confirmation must not move the stage on, and the sheet must be free again, or
        // the next press in this loop would do nothing.
        EXPECT_EQ(sheet->stage(), QStringLiteral("accepted"));
        EXPECT_FALSE(sheet->isBusy());
    }
    const Case cancels[] = {{fake::Reply::detail(409, "L'invito non è più annullabile"), "L'invito non è più annullabile"},
                            {fake::Reply::dropped(), "Errore nell'annullamento"}};
    for (const Case& k : cancels) {
        SCOPED_TRACE(k.toast);
        backend.script("POST", cancel, k.reply, 1);
        pressIn(window.get(), QStringLiteral("inviteWaitingCancel"));
        EXPECT_TRUE(waitToast(QString::fromUtf8(k.toast)));
        // Compares the pointer: the very same sheet has to be there, not a new one opened in its
        // place.
        EXPECT_EQ(inWindow<StaffInviteWaitingSheet>(window.get()), sheet) << "the sheet stays";
        EXPECT_FALSE(sheet->isBusy());
    }
    pressIn(window.get(), QStringLiteral("inviteWaitingClose"));

    // The list: a refused cancellation keeps the row; a list that cannot be read says so.
    c().invalidate(staffOutgoingInvitesProvider);
    platform::runDetached(showOutgoingInvitesSheet(window.get(), c()));
    ASSERT_TRUE(waitUntil([&] { return !allShown(window.get(), QStringLiteral("outgoingInviteCancel")).isEmpty(); }));
    // The list has its own words for a dropped cancellation, different from those of the waiting
    // sheet for the same request.
    backend.script("POST", cancel, fake::Reply::dropped(), 1);
    pressIn(window.get(), QStringLiteral("outgoingInviteCancel"));
    EXPECT_TRUE(waitToast(QStringLiteral("Impossibile annullare l'invito")));
    EXPECT_EQ(labelsIn(window.get(), QStringLiteral("outgoingInviteName")), QStringList{"Stefano Longo"});
}

// The invited person's dialog when the invitation cannot be read.
TEST_F(GymInviteTest, DialogThatCannotLoadSaysWhyAndCloses) {
    signInClient();
    struct Case {
        fake::Reply reply;
        const char* text;
    };
    // A reply with "detail" is shown in its own words; one without gets the fixed text. The
    // invitation id gi-9 is answered only by scripts in this file.
    const Case cases[] = {{fake::Reply::detail(410, "La palestra ha annullato l'invito"), "La palestra ha annullato l'invito"},
                          {fake::Reply::json(QJsonObject{{"x", 1}}, 500), "Invito non disponibile"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // No limit on this script, so a repeated read gets the same failure and can't reach the
        // backend's own answer.
        backend.clearScripts();
        backend.script("GET", QStringLiteral("/api/client/gym-invite/gi-9"), k.reply);
        platform::runDetached(showGymInviteSheet(clientWindow.get(), client->container(), QStringLiteral("gi-9")));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            GymInviteSheet* d = inWindow<GymInviteSheet>(clientWindow.get());
            return d && d->errorText();
        }, 250));
        GymInviteSheet* dialog = inWindow<GymInviteSheet>(clientWindow.get());
        settle();
        EXPECT_EQ(labelsIn(clientWindow.get(), QStringLiteral("gymInviteError")), QStringList{QString::fromUtf8(k.text)});
        // There is nothing to wait for after a failed first read, so no poll may be left running
        // behind the error view.
        EXPECT_FALSE(dialog->isPolling());
        pressIn(clientWindow.get(), QStringLiteral("gymInviteErrorClose"));
        EXPECT_EQ(inWindow<GymInviteSheet>(clientWindow.get()), nullptr);
    }
}

TEST_F(GymInviteTest, SendErrorTexts) {
    // Builds the error that the HTTP layer throws for a 400 with the given body, so the texts can
    // be checked without a request.
    const auto failure = [](const QJsonValue& body) {
        http::HttpResponse response;
        response.statusCode = 400;
        response.data = body;
        return std::make_exception_ptr(http::HttpError(http::ErrorKind::badResponse, {}, response, QStringLiteral("400")));
    };
    struct Case {
        std::exception_ptr error;
        const char* text;
    };
    // Only two shapes give a text of their own: "detail" as a string, and "detail" as an object
    // whose "message" is a string. A code without message, a list, a page of HTML and an error
    // that is no HTTP reply all end in the fixed sentence, so raw data never reaches the toast.
    const Case cases[] = {
        {failure(QJsonObject{{"detail", QJsonObject{{"message", "Utente bloccato"}}}}), "Utente bloccato"},
        {failure(QJsonObject{{"detail", QJsonObject{{"code", 7}}}}), "Impossibile inviare l'invito"},
        {failure(QJsonObject{{"detail", "Invito già inviato"}}), "Invito già inviato"},
        {failure(QJsonObject{{"detail", QJsonArray{"a", "b"}}}), "Impossibile inviare l'invito"},
        {failure(QJsonValue(QStringLiteral("<html>"))), "Impossibile inviare l'invito"},
        {std::make_exception_ptr(std::runtime_error("offline")), "Impossibile inviare l'invito"},
    };
    for (const Case& k : cases) EXPECT_EQ(gi::humanizeSendError(k.error), QString::fromUtf8(k.text));
}

TEST_F(GymInviteTest, PriceTexts) {
    struct Case {
        QJsonObject plan;
        const char* offer;
        const char* picker;
    };
    // The two functions read different fields. The offer adds billing_interval word for word, so
    // "month" stays "month". The picker ignores it: monthly billing without a duration gives
    // "/mese", and otherwise a duration gives the number of months, cut to a whole one, so 3.7
    // reads "3 mesi". A monthly plan of 12 months gets the bare price. A price given as text
    // counts as none: a dash in the offer, nothing in the picker.
    const Case cases[] = {
        {{{"price", 49}, {"billing_interval", "month"}, {"billing_type", "monthly"}}, "49,00 € / month", "49,00 €/mese"},
        {{{"price", 49.5}, {"billing_type", "monthly"}}, "49,50 €", "49,50 €/mese"},
        {{{"price", 480}, {"duration_months", 12}, {"billing_type", "monthly"}}, "480,00 €", "480,00 €"},
        {{{"price", 150}, {"duration_months", 3.7}}, "150,00 €", "150,00 € / 3 mesi"},
        {{{"price", 260}, {"duration_months", 6}}, "260,00 €", "260,00 € / 6 mesi"},
        {{{"price", 90}, {"billing_type", "one_time"}}, "90,00 €", "90,00 €"},
        {{{"price", "49"}}, "—", ""},
        {{}, "—", ""},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(gi::offerPriceText(k.plan), QString::fromUtf8(k.offer));
        EXPECT_EQ(gi::pickerPriceText(k.plan), QString::fromUtf8(k.picker));
    }
}

// ---- The waiting sheet ----

TEST_F(GymInviteTest, WaitingStagesNeverMoveBack) {
    // Never shown and never polled by the test: the object is driven by applyStatusUpdate alone,
    // so only the order of the stages is checked.
    StaffInviteWaitingSheet sheet(c(), window.get(), QStringLiteral("inv-x"), QStringLiteral("chiara.neri"));
    struct Step {
        const char* status;
        const char* signedAt;
        std::optional<QString> reason;
        const char* stage;
    };
    // The stage is made from two values: "accepted" with a signing time is "paperwork_signed",
    // without one it is just "accepted". A step that ranks lower than the one reached is ignored,
    // as in the third row, where "pending" after "accepted" changes nothing. Frames and polls can
    // arrive in any order, so without this rule a slow read would bring back old buttons.
    const Step path[] = {
        {"pending", "", std::nullopt, "pending"},
        {"accepted", "", std::nullopt, "accepted"},
        {"pending", "", std::nullopt, "accepted"},  // a late answer of a read that left earlier
        {"accepted", "2026-12-20T06:00:00Z", std::nullopt, "paperwork_signed"},
        {"accepted", "", std::nullopt, "paperwork_signed"},
        {"completed", "", std::nullopt, "completed"},
        {"accepted", "", std::nullopt, "completed"},
    };
    for (const Step& s : path) {
        sheet.applyStatusUpdate(QString::fromLatin1(s.status), QString::fromLatin1(s.signedAt), s.reason);
        EXPECT_EQ(sheet.stage(), QString::fromLatin1(s.stage)) << s.status;
    }

    struct Rejection {
        std::optional<QString> reason;
        const char* text;
    };
    // A missing reason and an empty one read the same: the sentence with the person's name. Only a
    // reason with text replaces it by "Motivo:".
    const Rejection rejections[] = {
        {std::nullopt, "chiara.neri ha rifiutato l'invito."},
        {QStringLiteral(""), "chiara.neri ha rifiutato l'invito."},
        {QStringLiteral("Mi trasferisco a Torino"), "Motivo: Mi trasferisco a Torino"},
    };
    for (const Rejection& r : rejections) {
        StaffInviteWaitingSheet rejected(c(), window.get(), QStringLiteral("inv-y"), QStringLiteral("chiara.neri"));
        // Put into the window and shown, because the check below counts only labels that are
        // visible inside the sheet.
        rejected.setParent(window.get());
        rejected.show();
        rejected.applyStatusUpdate(QStringLiteral("rejected"), QString(), r.reason);
        EXPECT_EQ(rejected.stage(), QStringLiteral("rejected"));
        settle();
        QStringList texts;
        for (QLabel* l : rejected.findChildren<QLabel*>(QStringLiteral("inviteWaitingText")))
            if (l->isVisibleTo(&rejected)) texts << l->text();
        EXPECT_EQ(texts, QStringList{QString::fromUtf8(r.text)});
        // The sheet is a local of the loop, so it is taken out of the window again and the window
        // never holds a child it doesn't own.
        rejected.setParent(nullptr);
    }
    // An accepted frame that already carries the paperwork goes straight on.
    StaffInviteWaitingSheet direct(c(), window.get(), QStringLiteral("inv-z"), QStringLiteral("x"));
    // The first update skips a stage, which is allowed: the rule forbids only steps backwards.
    direct.applyStatusUpdate(QStringLiteral("accepted"), QStringLiteral("2026-12-20T06:00:00Z"), std::nullopt);
    EXPECT_EQ(direct.stage(), QStringLiteral("paperwork_signed"));
}

TEST_F(GymInviteTest, WaitingSheetIsADialogOnlyAbove900Pixels) {
    // The two widths on either side of the limit: at 900 the view is still a bottom sheet, at 901
    // it is a dialog.
    for (const int width : {900, 901}) {
        SCOPED_TRACE(width);
        window->resize(width, 700);
        settle();
        platform::runDetached(showStaffInviteWaitingSheet(window.get(), c(), QStringLiteral("inv-51"), QStringLiteral("stefano.longo")));
        ASSERT_TRUE(waitUntil([&] { return inWindow<StaffInviteWaitingSheet>(window.get()) != nullptr; }));
        StaffInviteWaitingSheet* sheet = inWindow<StaffInviteWaitingSheet>(window.get());
        // Takes the sheet's bottom edge in window coordinates. In a window 700 high, an edge above
        // 690 counts as centred; a bottom sheet ends at the window's edge and fails that.
        const bool centred = sheet->mapTo(window.get(), QPoint(0, 0)).y() + sheet->height() < window->height() - 10;
        EXPECT_EQ(centred, width == 901) << "a bottom sheet reaches the window's bottom edge";
        // "Chiudi" leaves the invitation running.
        pressIn(window.get(), QStringLiteral("inviteWaitingClose"));
        EXPECT_EQ(inWindow<StaffInviteWaitingSheet>(window.get()), nullptr);
    }
    // Checked after both rounds: closing the view twice has not sent a single cancellation.
    EXPECT_EQ(backend.count("POST", QStringLiteral("/api/staff/gym-invite/inv-51/cancel")), 0);
}

// ---- Across the two accounts ----

TEST_F(GymInviteTest, AcceptedConfirmedAndPaidOnlineAcrossBothSides) {
    signInClient();
    // The desk's waiting sheet stays open through the whole test and is checked after each step of
    // the other side.
    StaffInviteWaitingSheet* waiting = inviteChiara(QStringLiteral("Ti aspettiamo in sala!"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->stage(), QStringLiteral("pending"));
    const QString id = QStringLiteral("inv-100");  // the backend's first new invitation

    // The invitation reaches the person's home list by its frame.
    ASSERT_TRUE(waitUntil([&] {
        // The provider may still be loading, so its value is read only when there is one. It is
        // read anew on each turn of the wait, because the frame makes it change.
        const auto invites = client->container().read(incomingGymInvitesProvider);
        if (!invites.hasValue()) return false;
        for (const QJsonObject& i : invites.value())
            if (i.value("id").toString() == id) return true;
        return false;
    }));

    GymInviteSheet* dialog = openClientDialog(id);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(labelsIn(clientWindow.get(), QStringLiteral("gymInviteGymName")), QStringList{"Movara Fitness Milano"});
    EXPECT_EQ(labelsIn(clientWindow.get(), QStringLiteral("gymInviteMessageFrom")), QStringList{"Da demo.staff"});
    // The interval word is the backend's own, "mese" here, shown as it came.
    EXPECT_EQ(labelsIn(clientWindow.get(), QStringLiteral("gymInvitePlanPrice")), QStringList{QString::fromUtf8("49,00 € / mese")});
    // A pending invitation waits for the person in front of the dialog, so there is nothing to ask
    // the backend about at intervals. Polling belongs to the wait for the desk.
    EXPECT_FALSE(dialog->isPolling());

    pressIn(clientWindow.get(), QStringLiteral("gymInviteAccept"));
    ASSERT_TRUE(waitUntil([&] { return dialog->stage() == QLatin1String("awaiting_paperwork"); }));
    // Accepting has no choices to send: the id in the path says everything.
    EXPECT_TRUE(backend.requests("POST", QStringLiteral("/api/client/gym-invite/") + id + QStringLiteral("/accept")).last().body.isEmpty());
    EXPECT_TRUE(dialog->isPolling());
    ASSERT_TRUE(waitUntil([&] { return waiting->stage() == QLatin1String("accepted"); })) << "the staff learns by the frame";

    pressIn(window.get(), QStringLiteral("inviteWaitingConfirm"));
    // The confirmation takes two presses, the button and then the question. No request leaves
    // before the second, and the count below shows that just one was made.
    pressIn(window.get(), QStringLiteral("appDialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return waiting->stage() == QLatin1String("paperwork_signed"); }));
    EXPECT_EQ(backend.count("POST", QStringLiteral("/api/staff/gym-invite/") + id + QStringLiteral("/confirm-paperwork")), 1);
    // The frame or, at the latest, the 4 s poll shows the payment choices.
    advance(gi::kPollIntervalMs);
    // The dialog may get here by the frame or by the poll; the clock has been moved by one
    // interval so that either way is enough. Once the stage is reached the poll must stop.
    ASSERT_TRUE(waitUntil([&] { return dialog->stage() == QLatin1String("awaiting_payment"); }));
    EXPECT_FALSE(dialog->isPolling());
    EXPECT_EQ(allShown(clientWindow.get(), QStringLiteral("gymInvitePayOnline")).size(), 1);

    // The online card: the checkout page opens in the browser, the person pays there.
    QStringList opened;
    // Stands in for the browser. Returning true tells the app that the page was opened; the
    // address is kept so that payOnPage() can use it.
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    // Two choices in quick succession: the first one acts.
    const QList<KitPressable*> online = allShown(clientWindow.get(), QStringLiteral("gymInvitePayOnline"));
    // Both buttons are looked up before either is pressed, since the first press starts to close
    // the dialog and a later search might not find the second.
    const QList<KitPressable*> cash = allShown(clientWindow.get(), QStringLiteral("gymInvitePayCash"));
    ASSERT_EQ(online.size() + cash.size(), 2);
    online.first()->activate();
    cash.first()->activate();
    // The first choice puts the dialog into its closing state, and in that state the cash press is
    // ignored. The last check of this test confirms it: the cash text never shows.
    EXPECT_TRUE(dialog->isTransitioning());
    settle();
    EXPECT_EQ(inWindow<GymInviteSheet>(clientWindow.get()), nullptr);
    // The checkout follows the closing of the dialog, so the clock is moved on before the opened
    // page is awaited.
    advance(400);
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_TRUE(opened.first().endsWith(QStringLiteral("/demo/gym-invite-checkout/") + id));
    payOnPage(opened.first());
    // Nothing in the app is pressed after the payment. The purchase view finds out by itself,
    // while the clock runs on, and the desk's sheet reaches its last stage as well.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return labelShown(clientWindow.get(), QStringLiteral("Sei iscritto!")); }, 250));
    ASSERT_TRUE(waitUntil([&] { return waiting->stage() == QLatin1String("completed"); }));
    EXPECT_TRUE(labelShown(window.get(), QStringLiteral("Iscrizione completata")));
    EXPECT_FALSE(labelShown(clientWindow.get(), QString::fromUtf8("Vai in palestra con il contante — lo staff registrerà il pagamento.")));
}

TEST_F(GymInviteTest, WithoutFramesTheWaitingSheetFollowsByItsPoll) {
    signInClient();
    StaffInviteWaitingSheet* waiting = inviteChiara();
    ASSERT_NE(waiting, nullptr);
    // New sockets are refused before the open ones are closed; the other way round a side could
    // connect again in between and still get a frame.
    backend.setWebSocketsRefused(true);
    backend.closeAllWebSockets();
    settle();
    GymInviteSheet* dialog = openClientDialog(QStringLiteral("inv-100"));
    pressIn(clientWindow.get(), QStringLiteral("gymInviteAccept"));
    // This dialog moves on by the reply to its own request, so it needs no frame. The desk's sheet
    // has no such reply and stays at "pending" until its poll.
    ASSERT_TRUE(waitUntil([&] { return dialog->stage() == QLatin1String("awaiting_paperwork"); }));
    settle();
    EXPECT_EQ(waiting->stage(), QStringLiteral("pending")) << "no frame came";
    // One interval brings the desk's next read, which finds the accepted invitation.
    advance(gi::kPollIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return waiting->stage() == QLatin1String("accepted"); }));
    // The staff's confirmation reaches the invitee by her own poll.
    pressIn(window.get(), QStringLiteral("inviteWaitingConfirm"));
    pressIn(window.get(), QStringLiteral("appDialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return waiting->stage() == QLatin1String("paperwork_signed"); }));
    // The clock is shared, so the same move lets the poll of the invited person come due. With the
    // sockets refused, it is the only way for this dialog to learn of the confirmation.
    advance(gi::kPollIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return dialog->stage() == QLatin1String("awaiting_payment"); }));
}

TEST_F(GymInviteTest, CancelWhileAcceptedClosesTheInvitedPersonsDialog) {
    signInClient();
    StaffInviteWaitingSheet* waiting = inviteChiara();
    const QString id = QStringLiteral("inv-100");
    GymInviteSheet* dialog = openClientDialog(id);
    ASSERT_NE(dialog, nullptr);
    pressIn(clientWindow.get(), QStringLiteral("gymInviteAccept"));
    // The desk must know of the acceptance first, as this test is about cancelling an invitation
    // that is already accepted.
    ASSERT_TRUE(waitUntil([&] { return waiting->stage() == QLatin1String("accepted"); }));
    pressIn(window.get(), QStringLiteral("inviteWaitingCancel"));
    EXPECT_TRUE(waitToast(QStringLiteral("Invito annullato")));
    EXPECT_EQ(inWindow<StaffInviteWaitingSheet>(window.get()), nullptr);
    // Nobody presses anything on the invited person's side: the dialog goes by itself when the
    // cancellation reaches it.
    ASSERT_TRUE(waitUntil([&] { return inWindow<GymInviteSheet>(clientWindow.get()) == nullptr; }))
        << "the cancelled frame closes the dialog";
    // A later read answers 410 with the reason.
    platform::runDetached(showGymInviteSheet(clientWindow.get(), client->container(), id));
    // The dialog does open for a cancelled invitation, but it shows the reason in place of the
    // offer.
    ASSERT_TRUE(waitUntil([&] {
        GymInviteSheet* d = inWindow<GymInviteSheet>(clientWindow.get());
        return d && d->errorText();
    }));
    EXPECT_EQ(inWindow<GymInviteSheet>(clientWindow.get())->errorText().value_or(QString()),
              QStringLiteral("La palestra ha annullato l'invito"));
}

}  // namespace

namespace {

// ---- The desk's outgoing list ----

TEST_F(GymInviteTest, OutgoingRowsByStatusAndEachActionOncePerClick) {
    // Each row covers one rule: a name with blanks around it is trimmed, an empty or missing name
    // falls back to the username, a signing time changes the status of an accepted invitation, and
    // a record without id is still listed.
    const QJsonArray invites{
        QJsonObject{{"id", "o-1"}, {"status", "pending"}, {"invitee_username", "anna.b"}, {"invitee_name", " Anna Bruni "}},
        QJsonObject{{"id", "o-2"}, {"status", "accepted"}, {"invitee_username", "marco.v"}, {"invitee_name", ""}},
        QJsonObject{{"id", "o-3"}, {"status", "accepted"}, {"paperwork_signed_at", "2026-12-20T06:00:00Z"}, {"invitee_username", "luca.p"}},
        QJsonObject{{"status", "pending"}, {"invitee_name", "Senza id"}},
    };
    // Stays in force for the whole test, so a later refresh of the list brings the same four rows.
    backend.script("GET", QStringLiteral("/api/staff/gym-invites"), fake::Reply::json(QJsonObject{{"invites", invites}}));
    c().invalidate(staffOutgoingInvitesProvider);
    platform::runDetached(showOutgoingInvitesSheet(window.get(), c()));
    ASSERT_TRUE(waitUntil([&] { return allShown<QLabel>(window.get(), QStringLiteral("outgoingInviteStatus")).size() == 4; }));
    EXPECT_EQ(labelsIn(window.get(), QStringLiteral("outgoingInviteName")),
              (QStringList{"Anna Bruni", "marco.v", "luca.p", "Senza id"}));
    EXPECT_EQ(labelsIn(window.get(), QStringLiteral("outgoingInviteStatus")),
              (QStringList{"In attesa", "Documenti da firmare", "In attesa di pagamento", "In attesa"}));
    // Only o-2 is accepted and not yet signed, so only that row can be confirmed. Cancelling is
    // offered on the three rows that have an id, since the id is part of the request's path.
    EXPECT_EQ(allShown(window.get(), QStringLiteral("outgoingInviteConfirm")).size(), 1);
    EXPECT_EQ(allShown(window.get(), QStringLiteral("outgoingInviteCancel")).size(), 3) << "a row without id has no actions";
    auto* list = inWindow<OutgoingInvitesSheet>(window.get());
    QWidget* card = OverlayRoute::of(list)->entry();
    // The lower edge of the card is compared with the height of the window, with two pixels of
    // tolerance.
    EXPECT_GE(card->mapTo(window.get(), QPoint(0, card->height())).y(), window->height() - 2) << "a bottom sheet, on a wide window too";

    // Two clicks on a cancel send one request: the row waits for its answer.
    const QString cancel = QStringLiteral("/api/staff/gym-invite/o-1/cancel");
    // The answer is held back, so the row is still busy when the second cancellation is tried and
    // the busy state can be looked at.
    backend.script("POST", cancel, fake::Reply::json(QJsonObject{{"status", "cancelled"}}).heldBack(), 1);
    auto* sheet = inWindow<OutgoingInvitesSheet>(window.get());
    // Called directly and not through the button, so that the guard in cancelRow itself is tested,
    // not just a button that no longer reacts.
    platform::runDetached(sheet->cancelRow(QStringLiteral("o-1")));
    platform::runDetached(sheet->cancelRow(QStringLiteral("o-1")));
    ASSERT_TRUE(backend.waitForRequests("POST", cancel));
    EXPECT_TRUE(sheet->isRowBusy(QStringLiteral("o-1")));
    backend.releaseHeld();
    EXPECT_TRUE(waitToast(QStringLiteral("Invito annullato")));
    EXPECT_EQ(backend.count("POST", cancel), 1);

    // A refused confirmation keeps the row and says why; "Annulla" in the question sends nothing.
    const QString confirm = QStringLiteral("/api/staff/gym-invite/o-2/confirm-paperwork");
    // Asked and declined first: the count of confirmations stays at zero. Then the same button is
    // pressed again and the question is accepted, which sends the one that gets refused.
    pressIn(window.get(), QStringLiteral("outgoingInviteConfirm"));
    pressIn(window.get(), QStringLiteral("appDialogCancel"));
    EXPECT_EQ(backend.count("POST", confirm), 0);
    backend.script("POST", confirm, fake::Reply::detail(400, "Documenti incompleti"), 1);
    pressIn(window.get(), QStringLiteral("outgoingInviteConfirm"));
    pressIn(window.get(), QStringLiteral("appDialogConfirm"));
    EXPECT_TRUE(waitToast(QStringLiteral("Documenti incompleti")));
    EXPECT_FALSE(sheet->isRowBusy(QStringLiteral("o-2")));

    // A status frame moves its row at once.
    sheet->applyFrame(QJsonObject{{"invite_id", "o-2"}, {"status", "accepted"}, {"paperwork_signed_at", "2026-12-20T07:00:00Z"}});
    // The frame is handed to the list by hand and no read is awaited, so the new status must come
    // from the frame's own fields.
    settle();
    QStringList rowTwo;
    // The row is found by its id and not by its place, so the check holds whatever other rows are
    // listed.
    for (KitPressable* row : allShown(window.get(), QStringLiteral("outgoingInviteRow")))
        if (row->property("inviteId") == QStringLiteral("o-2")) rowTwo << labelsIn(row, QStringLiteral("outgoingInviteStatus"));
    EXPECT_EQ(rowTwo, QStringList{"In attesa di pagamento"});
}

}  // namespace

namespace {

// ---- The invited person's dialog and the picker, one rule at a time ----

const QString kInvitePath = QStringLiteral("/api/client/gym-invite/gi-9");

// A small record whose "status" stays "pending" while "stage" varies; the footer has to follow the
// stage. The price is the text "n/d" on purpose, so that a view which shows a price line without a
// number would be caught.
QJsonObject invitation(const char* stage) {
    return QJsonObject{{"id", "gi-9"},
                       {"status", "pending"},
                       {"stage", stage},
                       {"gym", QJsonObject{{"name", "FitLab Monza"}, {"city", "Monza"}}},
                       {"plan", QJsonObject{{"name", "Open"}, {"price", "n/d"}}}};
}

TEST_F(GymInviteTest, FootersFollowTheStageAndOtherFramesChangeNothing) {
    signInClient();
    struct Case {
        QJsonValue stage;
        const char* shown;  // the footer's mark
    };
    // A null stage and a word the app doesn't know are treated like "pending", so the person can
    // still answer. Only the two later stages have footers of their own.
    const Case cases[] = {
        {QJsonValue(), "gymInviteAccept"},
        {QStringLiteral("pending"), "gymInviteAccept"},
        {QStringLiteral("something_new"), "gymInviteAccept"},
        {QStringLiteral("awaiting_paperwork"), "gymInviteWaitPaperwork"},
        {QStringLiteral("awaiting_payment"), "gymInvitePayChoices"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown);
        QJsonObject record = invitation("");
        if (k.stage.isUndefined()) record.remove("stage");
        else record.insert("stage", k.stage);
        backend.script("GET", kInvitePath, fake::Reply::json(record));
        GymInviteSheet* dialog = openClientDialog(QStringLiteral("gi-9"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(allShown<QWidget>(clientWindow.get(), QString::fromLatin1(k.shown)).isEmpty());
        EXPECT_TRUE(labelsIn(clientWindow.get(), QStringLiteral("gymInvitePlanPrice")).isEmpty()) << "no number, no price line";
        // Of all the stages only the wait for the paperwork polls, because that is where the next
        // step depends on the desk.
        EXPECT_EQ(dialog->isPolling(), k.stage == QJsonValue(QStringLiteral("awaiting_paperwork")));
        dialog->close();
        settle();
        // Cleared after the dialog has closed, so that no read of the old dialog falls through to
        // the backend's own answer.
        backend.clearScripts();
    }

    // During the wait: another invitation's frame changes nothing; a server error keeps polling; 410 closes.
    backend.script("GET", kInvitePath, fake::Reply::json(invitation("awaiting_paperwork")));
    GymInviteSheet* dialog = openClientDialog(QStringLiteral("gi-9"));
    // The number of reads so far; the checks below speak of reads beyond it.
    const int reads = dialog->readsStarted();
    // The frame names gi-10, and its "cancelled" would close the dialog if the id were not
    // compared. It must not even cause a read.
    backend.sendFrameToUser(kInvitedChiara, QJsonObject{{"type", "gym_invite.status_changed"}, {"invite_id", "gi-10"}, {"status", "cancelled"}});
    settle();
    EXPECT_EQ(dialog->readsStarted(), reads);
    EXPECT_NE(inWindow<GymInviteSheet>(clientWindow.get()), nullptr);
    backend.clearScripts();
    // From here on every read fails. The next tick must still read, fail quietly and leave the
    // poll running, since the desk may confirm after the trouble is over.
    backend.script("GET", kInvitePath, fake::Reply::detail(500, "down"));
    advance(gi::kPollIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return dialog->readsStarted() == reads + 1; }));
    settle();
    EXPECT_TRUE(dialog->isPolling()) << "another failure keeps the wait alive";
    backend.clearScripts();
    // 410 is different from other failures: the invitation is over for good, so the dialog closes
    // and the toast gives the backend's reason.
    backend.script("GET", kInvitePath, fake::Reply::detail(410, "Invito scaduto"));
    advance(gi::kPollIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return inWindow<GymInviteSheet>(clientWindow.get()) == nullptr; }));
    EXPECT_TRUE(waitToast(QStringLiteral("Invito scaduto")));
}

TEST_F(GymInviteTest, OneReadAtATimeAndAStaleStageNeverComesBack) {
    signInClient();
    // Each script in this test serves one request, and they are used in the order in which they
    // were set, so the replies can be told apart: the first read, the held one, the one after it,
    // and at the end a stale one.
    backend.script("GET", kInvitePath, fake::Reply::json(invitation("awaiting_paperwork")), 1);
    GymInviteSheet* dialog = openClientDialog(QStringLiteral("gi-9"));
    ASSERT_TRUE(dialog->isPolling());
    // A tick's read is held; frames meanwhile ask for one more read, not for more at once.
    backend.script("GET", kInvitePath, fake::Reply::json(invitation("awaiting_paperwork")).heldBack(), 1);
    backend.script("GET", kInvitePath, fake::Reply::json(invitation("awaiting_payment")), 1);
    const QJsonObject frame{{"type", "gym_invite.status_changed"}, {"invite_id", "gi-9"}, {"status", "accepted"}};
    // One tick starts the second read, which stays unanswered and keeps the dialog in its reading
    // state.
    advance(gi::kPollIntervalMs);
    ASSERT_TRUE(backend.waitForRequests("GET", kInvitePath, 2));
    // Two frames arrive while that read is out. They are remembered as one wish for another read:
    // the total is 2 now and 3 after the release, not 4.
    backend.sendFrameToUser(kInvitedChiara, frame);
    backend.sendFrameToUser(kInvitedChiara, frame);
    settle();
    EXPECT_EQ(backend.count("GET", kInvitePath), 2) << "no read starts while one is out";
    backend.releaseHeld();
    // The held reply still says "awaiting_paperwork"; only the read that follows it brings the new
    // stage. Without that extra read, the change told by the frames would be missed until the next
    // tick.
    ASSERT_TRUE(waitUntil([&] { return dialog->stage() == QLatin1String("awaiting_payment"); }));
    settle();
    EXPECT_EQ(backend.count("GET", kInvitePath), 3) << "the frames asked for one read after it";
    EXPECT_FALSE(dialog->isPolling());
    // A late, stale answer leaves the choices.
    backend.script("GET", kInvitePath, fake::Reply::json(invitation("awaiting_paperwork")), 1);
    // The frame causes a fourth read, and its reply names an earlier stage. The stage must stay
    // where it is, or the payment choices would vanish under the person's hand.
    backend.sendFrameToUser(kInvitedChiara, frame);
    ASSERT_TRUE(backend.waitForRequests("GET", kInvitePath, 4));
    settle();
    EXPECT_EQ(dialog->stage(), QStringLiteral("awaiting_payment"));
    EXPECT_FALSE(allShown<QWidget>(clientWindow.get(), QStringLiteral("gymInvitePayChoices")).isEmpty());
}

TEST_F(GymInviteTest, AcceptAndRejectAnswersAndRefusals) {
    signInClient();
    const QString accept = kInvitePath + QStringLiteral("/accept");
    const QString reject = kInvitePath + QStringLiteral("/reject");
    // Each dialog in this test starts from "pending", whatever an earlier case accepted, because
    // this read has no limit.
    backend.script("GET", kInvitePath, fake::Reply::json(invitation("pending")));
    struct Case {
        fake::Reply reply;
        const char* stage;  // "" when refused
        const char* toast;
    };
    // A refusal shows the backend's text, even for a 500 that has one. After a success the stage
    // in the reply counts; when the reply has none, as with {"ok": true}, the dialog goes to
    // "awaiting_paperwork".
    const Case cases[] = {
        {fake::Reply::detail(400, "Hai già una palestra"), "", "Hai già una palestra"},
        {fake::Reply::detail(500, "Internal"), "", "Internal"},
        {fake::Reply::json(QJsonObject{{"ok", true}}), "awaiting_paperwork", ""},
        {fake::Reply::json(QJsonObject{{"stage", "awaiting_payment"}}), "awaiting_payment", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.toast);
        GymInviteSheet* dialog = openClientDialog(QStringLiteral("gi-9"));
        backend.script("POST", accept, k.reply, 1);
        pressIn(clientWindow.get(), QStringLiteral("gymInviteAccept"));
        if (*k.toast) {
            EXPECT_TRUE(waitToast(QString::fromUtf8(k.toast)));
            // Checked together with the footer below: after a refusal the dialog must be usable
            // again at the same stage.
            EXPECT_FALSE(dialog->isBusy());
            EXPECT_EQ(dialog->stage(), QStringLiteral("pending"));
            EXPECT_FALSE(allShown(clientWindow.get(), QStringLiteral("gymInviteAccept")).isEmpty()) << "the buttons react again";
        } else {
            EXPECT_EQ(dialog->stage(), QString::fromLatin1(k.stage));
            EXPECT_TRUE(dialog->isPolling()) << "polling starts after an accept whatever the stage";
        }
        dialog->close();
        settle();
    }
    EXPECT_TRUE(backend.requests("POST", accept).last().body.isEmpty());

    // Reject: blanks send {}, a reason is sent trimmed; "Annulla" sends nothing; a failure says so.
    struct Reason {
        const char* typed;
        QJsonObject body;
    };
    // A reason of blanks is the same as none: the body is an empty object without the key.
    // Otherwise the blanks around it are cut off.
    const Reason reasons[] = {{"   ", QJsonObject{}}, {"  Troppo lontana  ", QJsonObject{{"reason", "Troppo lontana"}}}};
    // Only the active window can hold the keyboard focus, and the desk's window is open as well,
    // so this one is made active before the focus checks.
    clientWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(clientWindow.get()));
    for (const Reason& r : reasons) {
        backend.script("POST", reject, fake::Reply::json(QJsonObject{{"status", "rejected"}}), 1);
        // A new dialog for each reason, because a rejection that succeeds closes it.
        openClientDialog(QStringLiteral("gi-9"));
        pressIn(clientWindow.get(), QStringLiteral("gymInviteReject"));
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == clientWindow->findChild<QPlainTextEdit*>(QStringLiteral("gymInviteReason")); }))
            << "typing goes to the reason";
        clientWindow->findChild<QPlainTextEdit*>(QStringLiteral("gymInviteReason"))->setPlainText(QString::fromUtf8(r.typed));
        pressIn(clientWindow.get(), QStringLiteral("gymInviteReasonConfirm"));
        EXPECT_TRUE(waitToast(QStringLiteral("Invito rifiutato")));
        EXPECT_EQ(backend.requests("POST", reject).last().jsonObject(), r.body);
        EXPECT_EQ(inWindow<GymInviteSheet>(clientWindow.get()), nullptr);
    }
    // From here one dialog is used for both tries: cancelling the reason leads back to the offer,
    // so "gymInviteReject" can be pressed again.
    const int sent = backend.count("POST", reject);
    openClientDialog(QStringLiteral("gi-9"));
    pressIn(clientWindow.get(), QStringLiteral("gymInviteReject"));
    pressIn(clientWindow.get(), QStringLiteral("gymInviteReasonCancel"));
    EXPECT_EQ(backend.count("POST", reject), sent);
    backend.script("POST", reject, fake::Reply::detail(500, "down"), 1);
    pressIn(clientWindow.get(), QStringLiteral("gymInviteReject"));
    pressIn(clientWindow.get(), QStringLiteral("gymInviteReasonConfirm"));
    EXPECT_TRUE(waitToast(QStringLiteral("Impossibile rifiutare l'invito")));
    EXPECT_NE(inWindow<GymInviteSheet>(clientWindow.get()), nullptr);
    // The close control and Escape send nothing, at any stage.
    const int before = int(backend.requests().size());
    pressIn(clientWindow.get(), QStringLiteral("gymInviteClose"));
    EXPECT_EQ(inWindow<GymInviteSheet>(clientWindow.get()), nullptr);
    backend.clearScripts();
    backend.script("GET", kInvitePath, fake::Reply::json(invitation("awaiting_paperwork")));
    GymInviteSheet* waiting = openClientDialog(QStringLiteral("gi-9"));
    ASSERT_TRUE(waiting && waiting->isPolling());
    // A key press goes to the widget that has the focus. Unless that is the dialog or something in
    // it, Escape would test nothing.
    ASSERT_TRUE(waitUntil([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == waiting || waiting->isAncestorOf(focus));
    })) << "the dialog has the keyboard";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(inWindow<GymInviteSheet>(clientWindow.get()), nullptr) << "Escape closes the paperwork wait";
    // Reads are allowed, since opening the dialog causes one. No POST means that neither way of
    // leaving was taken for an answer.
    for (const fake::RecordedRequest& r : backend.requests().mid(before)) EXPECT_NE(r.method, QStringLiteral("POST")) << r.path.toStdString();
}

// Without a connection each answer is refused where it was given: the view and
// what was typed stay, the buttons react again and the view says why.
TEST_F(GymInviteTest, OfflineEachAnswerIsRefusedInPlaceAndNothingIsLost) {
    // The desk's send.
    InviteExistingUserSheet* sheet = openInviteSheet();
    searchFor(sheet, QStringLiteral("chiara.neri"));
    pressIn(window.get(), QStringLiteral("inviteExistingResult"));
    ASSERT_TRUE(waitUntil([&] { return !allShown(window.get(), QStringLiteral("inviteExistingPlan")).isEmpty(); }));
    sheet->selectPlan(QStringLiteral("g1-plan-open-1m"));
    const QString typed = QString::fromUtf8("Ti aspettiamo lunedì");
    sheet->findChild<QPlainTextEdit*>(QStringLiteral("inviteExistingMessage"))->setPlainText(typed);
    // Drops the connection for one request. The next press, a few lines on, reaches the backend
    // again without any change to the script.
    backend.script("POST", kInviteSend, fake::Reply::dropped(), 1);
    pressIn(window.get(), QStringLiteral("inviteExistingSend"));
    EXPECT_TRUE(waitToast(QStringLiteral("Impossibile inviare l'invito")));
    EXPECT_FALSE(sheet->isSending());
    // The step, the plan and the message are checked one by one, because each would have to be
    // entered again if the failed send had reset it.
    EXPECT_TRUE(sheet->onConfirmStep());
    EXPECT_EQ(sheet->selectedPlanId().value_or(QString()), QStringLiteral("g1-plan-open-1m"));
    EXPECT_EQ(sheet->findChild<QPlainTextEdit*>(QStringLiteral("inviteExistingMessage"))->toPlainText(), typed);
    EXPECT_EQ(inWindow<StaffInviteWaitingSheet>(window.get()), nullptr);
    // Back online the same press sends what was kept.
    pressIn(window.get(), QStringLiteral("inviteExistingSend"));
    ASSERT_TRUE(waitUntil([&] { return inWindow<StaffInviteWaitingSheet>(window.get()) != nullptr; }));
    // The second request carries exactly what was kept, the text with its accented letter
    // included.
    EXPECT_EQ(backend.requests("POST", kInviteSend).last().jsonObject(),
              (QJsonObject{{"invitee_id", kInvitedChiara}, {"plan_id", "g1-plan-open-1m"}, {"message", typed}}));

    // The invited person's accept and reject.
    signInClient();
    backend.script("GET", kInvitePath, fake::Reply::json(invitation("pending")));
    GymInviteSheet* dialog = openClientDialog(QStringLiteral("gi-9"));
    ASSERT_NE(dialog, nullptr);
    backend.script("POST", kInvitePath + QStringLiteral("/accept"), fake::Reply::dropped(), 1);
    pressIn(clientWindow.get(), QStringLiteral("gymInviteAccept"));
    EXPECT_TRUE(waitToast(QStringLiteral("Impossibile accettare l'invito")));
    EXPECT_FALSE(dialog->isBusy());
    // A lost answer to accept leaves the dialog at the stage it knew. It doesn't move on by
    // guesswork.
    EXPECT_EQ(dialog->stage(), QStringLiteral("pending"));
    EXPECT_FALSE(allShown(clientWindow.get(), QStringLiteral("gymInviteAccept")).isEmpty()) << "the buttons react again";
    const QString reject = kInvitePath + QStringLiteral("/reject");
    backend.script("POST", reject, fake::Reply::dropped(), 1);
    pressIn(clientWindow.get(), QStringLiteral("gymInviteReject"));
    allShown<QPlainTextEdit>(clientWindow.get(), QStringLiteral("gymInviteReason")).value(0)->setPlainText(QStringLiteral("  Troppo lontana  "));
    pressIn(clientWindow.get(), QStringLiteral("gymInviteReasonConfirm"));
    EXPECT_TRUE(waitToast(QStringLiteral("Impossibile rifiutare l'invito")));
    // The same dialog object has to be there, and free again, so the rejection can be tried once
    // more.
    ASSERT_EQ(inWindow<GymInviteSheet>(clientWindow.get()), dialog);
    EXPECT_FALSE(dialog->isBusy());
    // The reason is offered again, and goes with the next try.
    pressIn(clientWindow.get(), QStringLiteral("gymInviteReject"));
    const QList<QPlainTextEdit*> reasons = allShown<QPlainTextEdit>(clientWindow.get(), QStringLiteral("gymInviteReason"));
    ASSERT_EQ(reasons.size(), 1);
    // What is offered again is the trimmed text, not the one with blanks that was typed.
    EXPECT_EQ(reasons.first()->toPlainText(), QStringLiteral("Troppo lontana"));
    backend.script("POST", reject, fake::Reply::json(QJsonObject{{"status", "rejected"}}), 1);
    pressIn(clientWindow.get(), QStringLiteral("gymInviteReasonConfirm"));
    EXPECT_TRUE(waitToast(QStringLiteral("Invito rifiutato")));
    EXPECT_EQ(backend.requests("POST", reject).last().jsonObject(), (QJsonObject{{"reason", "Troppo lontana"}}));

    // The payment choice.
    const QString start = kInvitePath + QStringLiteral("/start-online-checkout");
    // These options have no "gym" and one way to pay, so the one tile pressed below is the online
    // card.
    backend.script("GET", kInvitePath + QStringLiteral("/payment-options"),
                   fake::Reply::json(QJsonObject{{"plan", QJsonObject{{"name", "Open"}, {"price", 49.5}}},
                                                 {"methods", QJsonArray{QJsonObject{{"method", "online_card"}, {"available", true}}}}}));
    platform::runDetached(showPaymentMethodPickerSheet(clientWindow.get(), client->container(), QStringLiteral("gi-9")));
    ASSERT_TRUE(waitUntil([&] { return !allShown(clientWindow.get(), QStringLiteral("paymentPickerMethod")).isEmpty(); }));
    auto* picker = inWindow<PaymentMethodPickerSheet>(clientWindow.get());
    ASSERT_NE(picker, nullptr);
    QStringList opened;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    // A lost answer to the checkout may have started the payment: not known, never "failed".
    backend.script("POST", start, fake::Reply::dropped(), 1);
    pressIn(clientWindow.get(), QStringLiteral("paymentPickerMethod"));
    // Accept and reject can simply be tried again, but a checkout may have reached the backend
    // before the connection dropped. The view therefore says that the outcome isn't known.
    ASSERT_TRUE(waitUntil([&] { return labelShown(clientWindow.get(), QStringLiteral("Esito non confermato")); }));
    EXPECT_EQ(inWindow<PaymentMethodPickerSheet>(clientWindow.get()), nullptr);
    // No page was opened because no address came back. The purchase still counts as pending in the
    // money intents, which is what lets it be verified later.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(backend.count("POST", start), 1);
    EXPECT_TRUE(purchase_flow::purchasePending(*client->container().read(moneyIntentsProvider),
                                               gym_invite_purchase::intentOf(QStringLiteral("gi-9"))));
}

TEST_F(GymInviteTest, PickerMethodsAndOnlineStart) {
    signInClient();
    const QString options = kInvitePath + QStringLiteral("/payment-options");
    const QString start = kInvitePath + QStringLiteral("/start-online-checkout");
    const QJsonObject plan{{"name", "Open"}, {"price", 49.5}, {"billing_type", "monthly"}};
    // Only a real true makes a way to pay available: "yes" as a text doesn't count. A method that
    // is not available shows its own reason if it has one, else the fixed sentence.
    const QJsonArray methods{QJsonObject{{"method", "online_card"}, {"available", true}},
                             QJsonObject{{"method", "pos"}, {"available", false}},
                             QJsonObject{{"method", "pos"}, {"available", "yes"}, {"reason_unavailable", "POS guasto"}}};
    backend.script("GET", options, fake::Reply::json(QJsonObject{{"gym", QJsonObject{{"id", "g1"}, {"name", "FitLab"}}},
                                                                  {"plan", plan}, {"methods", methods}}));
    platform::runDetached(showPaymentMethodPickerSheet(clientWindow.get(), client->container(), QStringLiteral("gi-9")));
    ASSERT_TRUE(waitUntil([&] { return !allShown(clientWindow.get(), QStringLiteral("paymentPickerMethod")).isEmpty(); }));
    settle();
    // Gym, plan and price are put together from three parts of the reply; the price follows the
    // picker's rule, so monthly billing adds "/mese".
    EXPECT_EQ(labelsIn(clientWindow.get(), QStringLiteral("paymentPickerSummary")),
              QStringList{QString::fromUtf8("FitLab — Open · 49,50 €/mese")});
    EXPECT_FALSE(allShown<QWidget>(clientWindow.get(), QStringLiteral("paymentPickerFees")).isEmpty());
    QStringList subtitles;
    QList<bool> reacting;
    // Subtitle and reaction are gathered in the same pass, so the two lists below describe the
    // same tiles in the same order.
    for (KitPressable* tile : allShown(clientWindow.get(), QStringLiteral("paymentPickerMethod"))) {
        subtitles << labelsIn(tile, QStringLiteral("payTileSubtitle"));
        reacting << tile->property("reacts").toBool();
    }
    EXPECT_EQ(subtitles, (QStringList{"Apri Stripe Checkout dal browser. Riceverai una ricevuta via email.",
                                      "Non disponibile per questa palestra", "POS guasto"}));
    EXPECT_EQ(reacting, (QList<bool>{true, false, false}));

    QStringList opened;
    // Captured by reference, so setting it to true further down changes the answer of the opener
    // that is already in place.
    bool openerAnswers = false;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened << url.toString();
        return openerAnswers;
    });
    // The picker closes and the purchase says how it ended; each case from a fresh picker.
    struct Case {
        fake::Reply reply;
        const char* title;
        const char* message;
    };
    // Four starts that are known to have failed: a reply without address, an address that is not a
    // web page, a page the opener refuses to open, and a refusal by the backend, which is shown in
    // its own words. All are certain, so the title says that the payment failed and doesn't leave
    // the outcome open.
    const Case cases[] = {
        {fake::Reply::json(QJsonObject{{"status", "ok"}}), "Pagamento non riuscito", "Sessione di pagamento non disponibile."},
        {fake::Reply::json(QJsonObject{{"checkout_url", "javascript:alert(1)"}}), "Pagamento non riuscito",
         "Impossibile aprire la pagina di pagamento."},
        {fake::Reply::json(QJsonObject{{"checkout_url", "https://checkout.example/c/1"}}), "Pagamento non riuscito",
         "Impossibile aprire la pagina di pagamento."},
        {fake::Reply::detail(409, "Documenti non confermati"), "Pagamento non riuscito", "Documenti non confermati"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        // The first case uses the picker opened above. Each start closes it, so the later cases
        // open a new one.
        if (!inWindow<PaymentMethodPickerSheet>(clientWindow.get())) {
            platform::runDetached(showPaymentMethodPickerSheet(clientWindow.get(), client->container(), QStringLiteral("gi-9")));
            ASSERT_TRUE(waitUntil([&] { return !allShown(clientWindow.get(), QStringLiteral("paymentPickerMethod")).isEmpty(); }));
        }
        backend.script("POST", start, k.reply, 1);
        pressIn(clientWindow.get(), QStringLiteral("paymentPickerMethod"));
        ASSERT_TRUE(waitUntil([&] {
            return labelShown(clientWindow.get(), QString::fromUtf8(k.title)) && labelShown(clientWindow.get(), QString::fromUtf8(k.message));
        }));
        EXPECT_EQ(inWindow<PaymentMethodPickerSheet>(clientWindow.get()), nullptr);
        pressIn(clientWindow.get(), QStringLiteral("purchaseResultClose"));
    }
    // Of the four cases only the third gets as far as the opener: the first has no address, the
    // second is stopped by its scheme, the fourth never got one.
    EXPECT_EQ(opened, QStringList{"https://checkout.example/c/1"}) << "an address that is not a web page never reaches the opener";

    // Two taps while starting act once; the picker closes and the page opens.
    openerAnswers = true;
    platform::runDetached(showPaymentMethodPickerSheet(clientWindow.get(), client->container(), QStringLiteral("gi-9")));
    ASSERT_TRUE(waitUntil([&] { return !allShown(clientWindow.get(), QStringLiteral("paymentPickerMethod")).isEmpty(); }));
    auto* picker = inWindow<PaymentMethodPickerSheet>(clientWindow.get());
    ASSERT_NE(picker, nullptr);
    // Held back, so that the first start is still under way when the second is made.
    backend.script("POST", start, fake::Reply::json(QJsonObject{{"checkout_url", "https://checkout.example/c/2"}}).heldBack(), 1);
    const int before = backend.count("POST", start);
    // Both calls go past the buttons, straight to payOnline(), so the guard inside it is what
    // keeps the count at one more than before.
    platform::runDetached(picker->payOnline());
    platform::runDetached(picker->payOnline());
    ASSERT_TRUE(backend.waitForRequests("POST", start, before + 1));
    settle();
    EXPECT_EQ(backend.count("POST", start), before + 1);
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return inWindow<PaymentMethodPickerSheet>(clientWindow.get()) == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty() && opened.last() == QStringLiteral("https://checkout.example/c/2"); }));

    // A 5xx after sending is not known, never "failed" (another invitation, whose payment is not under way).
    const QString other = QStringLiteral("/api/client/gym-invite/gi-10");
    // A second invitation is used because the first one now has an open page and a purchase under
    // way, which would change what the picker does.
    backend.script("GET", other + QStringLiteral("/payment-options"),
                   fake::Reply::json(QJsonObject{{"gym", QJsonObject{{"id", "g1"}, {"name", "FitLab"}}}, {"plan", plan}, {"methods", methods}}));
    // The request was sent and the server broke: whether a checkout exists can't be told from a
    // 500. The 409 above was a clear refusal and is shown as failed.
    backend.script("POST", other + QStringLiteral("/start-online-checkout"), fake::Reply::json(QJsonObject{{"x", 1}}, 500), 1);
    platform::runDetached(showPaymentMethodPickerSheet(clientWindow.get(), client->container(), QStringLiteral("gi-10")));
    ASSERT_TRUE(waitUntil([&] { return !allShown(clientWindow.get(), QStringLiteral("paymentPickerMethod")).isEmpty(); }));
    pressIn(clientWindow.get(), QStringLiteral("paymentPickerMethod"));
    ASSERT_TRUE(waitUntil([&] { return labelShown(clientWindow.get(), QStringLiteral("Esito non confermato")); }));
    EXPECT_EQ(backend.count("POST", other + QStringLiteral("/start-online-checkout")), 1);
    EXPECT_EQ(opened.last(), QStringLiteral("https://checkout.example/c/2")) << "nothing more opened";
}

// The dialog's online card hands the checkout page to the web-link opener
// only: an address that is not a web page never reaches the browser.
TEST_F(GymInviteTest, DialogCheckoutOpensOnlyWebPages) {
    signInClient();
    backend.script("GET", kInvitePath, fake::Reply::json(invitation("awaiting_payment")));
    // The dialog goes its own way to the checkout, without the picker, so the rule on addresses is
    // checked here as well.
    backend.script("POST", kInvitePath + QStringLiteral("/start-online-checkout"),
                   fake::Reply::json(QJsonObject{{"checkout_url", "file:///etc/passwd"}}), 1);
    QStringList opened;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    GymInviteSheet* dialog = openClientDialog(QStringLiteral("gi-9"));
    ASSERT_NE(dialog, nullptr);
    pressIn(clientWindow.get(), QStringLiteral("gymInvitePayOnline"));
    advance(400);
    ASSERT_TRUE(backend.waitForRequests("POST", kInvitePath + QStringLiteral("/start-online-checkout")));
    ASSERT_TRUE(waitUntil([&] { return labelShown(clientWindow.get(), QStringLiteral("Impossibile aprire la pagina di pagamento.")); }));
    // The opener would have said yes; that it was never asked shows that the address was refused
    // before it.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(GymInviteTest, TheNotificationListOpensBothViewsByName) {
    signInClient();
    backend.script("GET", kInvitePath, fake::Reply::json(invitation("pending")));
    // Opened by the name of the sheet and a map of arguments, as a notification does it. The id
    // must arrive in the dialog for the record to load.
    platform::runDetached(showSurfaceSheet(clientWindow.get(), client->container(), QStringLiteral("GymInviteSheet"),
                                           QStringLiteral("Invito in palestra"), QVariantMap{{QStringLiteral("inviteId"), "gi-9"}}));
    ASSERT_TRUE(waitUntil([&] {
        GymInviteSheet* d = inWindow<GymInviteSheet>(clientWindow.get());
        return d && d->record();
    }));
    EXPECT_EQ(labelsIn(clientWindow.get(), QStringLiteral("gymInviteGymName")), QStringList{"FitLab Monza"});
    // The same dialog as from the home: a tap outside leaves it, 460 px at most.
    GymInviteSheet* dialog = inWindow<GymInviteSheet>(clientWindow.get());
    EXPECT_LE(OverlayRoute::of(dialog)->entry()->width(), 460);
    // The barrier is the area around the dialog that takes the clicks beside it. A click there
    // must not close the dialog: the same object is still shown afterwards.
    QWidget* barrier = OverlayHost::of(clientWindow.get())->barrierOf(OverlayRoute::of(dialog)->entry());
    ASSERT_NE(barrier, nullptr);
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    EXPECT_EQ(inWindow<GymInviteSheet>(clientWindow.get()), dialog);
    pressIn(clientWindow.get(), QStringLiteral("gymInviteClose"));
    // No methods at all: the picker opened by name must reach its empty view, which proves that
    // the id was passed on here too.
    backend.script("GET", kInvitePath + QStringLiteral("/payment-options"),
                   fake::Reply::json(QJsonObject{{"plan", QJsonObject{{"name", "Open"}}}, {"methods", QJsonArray{}}}));
    platform::runDetached(showSurfaceSheet(clientWindow.get(), client->container(), QStringLiteral("PaymentMethodPickerSheet"),
                                           QStringLiteral("Metodo di pagamento"), QVariantMap{{QStringLiteral("inviteId"), "gi-9"}}));
    ASSERT_TRUE(waitUntil([&] { return !labelsIn(clientWindow.get(), QStringLiteral("paymentPickerNone")).isEmpty(); }));
}

TEST_F(GymInviteTest, PickerWithoutPriceOrMethodsAndItsErrorView) {
    signInClient();
    const QString options = kInvitePath + QStringLiteral("/payment-options");
    // The reply has neither a gym nor methods. The summary falls back to "la palestra", a price of
    // 0 is still a price and reads "0,00 €", and the missing list counts as an empty one.
    backend.script("GET", options, fake::Reply::json(QJsonObject{{"plan", QJsonObject{{"name", "Prova"}, {"price", 0}}}}), 1);
    platform::runDetached(showPaymentMethodPickerSheet(clientWindow.get(), client->container(), QStringLiteral("gi-9")));
    ASSERT_TRUE(waitUntil([&] { return !labelsIn(clientWindow.get(), QStringLiteral("paymentPickerNone")).isEmpty(); }));
    EXPECT_EQ(labelsIn(clientWindow.get(), QStringLiteral("paymentPickerSummary")), QStringList{QString::fromUtf8("la palestra — Prova · 0,00 €")});
    EXPECT_TRUE(allShown<QWidget>(clientWindow.get(), QStringLiteral("paymentPickerFees")).isEmpty()) << "price 0: no fee block";
    pressIn(clientWindow.get(), QStringLiteral("paymentPickerDismiss"));
    EXPECT_EQ(inWindow<PaymentMethodPickerSheet>(clientWindow.get()), nullptr);
    // The picker's error view shows the backend's text and has a close button of its own, separate
    // from the one of the empty view.
    backend.script("GET", options, fake::Reply::detail(409, "I documenti non sono ancora stati confermati"), 1);
    platform::runDetached(showPaymentMethodPickerSheet(clientWindow.get(), client->container(), QStringLiteral("gi-9")));
    ASSERT_TRUE(waitUntil([&] { return !labelsIn(clientWindow.get(), QStringLiteral("paymentPickerError")).isEmpty(); }));
    EXPECT_EQ(labelsIn(clientWindow.get(), QStringLiteral("paymentPickerError")), QStringList{"I documenti non sono ancora stati confermati"});
    pressIn(clientWindow.get(), QStringLiteral("paymentPickerClose"));
    EXPECT_EQ(inWindow<PaymentMethodPickerSheet>(clientWindow.get()), nullptr);
}

// ---- The picker's texts, read whole ----

struct PickerOpening {
    const char* what;
    // Applied to the client's window before the picker opens, so the sheet is laid out for this
    // size from the start.
    QSize window;
    bool byName;  // as the notification list opens it
};

// Joins the two-sided fixture with a parameter, so each opening runs as a test of its own, with a
// fresh backend and windows.
class PaymentPickerFitTest : public GymInviteTest, public ::testing::WithParamInterface<PickerOpening> {};

// Every subtitle of the ways to pay is laid out whole inside its label, and
// the label lies wholly in the sheet's visible part, once the options have
// arrived (the picker opens on a spinner and grows), however it is opened.
TEST_P(PaymentPickerFitTest, EverySubtitleIsReadWhole) {
    const PickerOpening o = GetParam();
    signInClient();
    clientWindow->resize(o.window);
    settle();
    const QJsonObject plan{{"name", "Open mensile"}, {"price", 49}, {"billing_type", "monthly"}};
    const QJsonArray methods{QJsonObject{{"method", "online_card"}, {"available", true}}, QJsonObject{{"method", "pos"}, {"available", true}}};
    // Held back, so the picker is really laid out on its spinner first. Answered at once, the
    // sheet might never have to grow, and the growing is what this test is about.
    backend.script("GET", kInvitePath + QStringLiteral("/payment-options"),
                   fake::Reply::json(QJsonObject{{"gym", QJsonObject{{"id", "g1"}, {"name", "Movara Fitness Milano"}}}, {"plan", plan}, {"methods", methods}})
                       .heldBack());
    if (o.byName)
        platform::runDetached(showSurfaceSheet(clientWindow.get(), client->container(), QStringLiteral("PaymentMethodPickerSheet"),
                                               QStringLiteral("Metodo di pagamento"), QVariantMap{{QStringLiteral("inviteId"), "gi-9"}}));
    else
        platform::runDetached(showPaymentMethodPickerSheet(clientWindow.get(), client->container(), QStringLiteral("gi-9")));
    // Shown on its spinner first, as over a real network; then the options
    // come, while the service fee is still being asked for.
    backend.script("GET", QStringLiteral("/api/client/service-fee"),
                   fake::Reply::json(QJsonObject{{"amount_cents", 4900}, {"client_fee_cents", 99}, {"total_cents", 4999}, {"payer", "client"}, {"exempt", false}}).heldBack());
    // One held request means that the read of the options is out and the sheet is showing its
    // waiting view.
    ASSERT_TRUE(waitUntil([&] { return inWindow<PaymentMethodPickerSheet>(clientWindow.get()) != nullptr && backend.heldCount() == 1; }));
    settle();
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return allShown(clientWindow.get(), QStringLiteral("paymentPickerMethod")).size() == 2; }));
    // The tiles are there while the fee is still on its way: this is the middle state, which is
    // measured first.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(QStringLiteral("/api/client/service-fee")) == 1; }));
    settle();
    auto* picker = inWindow<PaymentMethodPickerSheet>(clientWindow.get());
    ASSERT_NE(picker, nullptr);
    // Used twice, before and after the fee arrives, because the fee block changes the height of
    // the content and could push a subtitle out of view or squeeze it.
    const auto readWhole = [&](const char* when) {
        SCOPED_TRACE(when);
        QList<QLabel*> subtitles;
        for (QLabel* l : picker->findChildren<QLabel*>(QStringLiteral("payTileSubtitle")))
            if (l->isVisibleTo(picker)) subtitles << l;
        ASSERT_EQ(subtitles.size(), 2);
        for (QLabel* label : subtitles) {
            SCOPED_TRACE(label->text().toStdString());
            // The text is measured again with word wrap at the label's real width and with
            // practically no limit on height. If that needs more height than the label has, the
            // last line is cut off on screen.
            const QRect room = label->contentsRect();
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text());
            EXPECT_LE(needed.width(), room.width()) << "the text's width fits its label";
            EXPECT_LE(needed.height(), room.height()) << "every line of the text fits its label";
            // Shown whole: inside the sheet, not under the edge of its scrolling part.
            QAbstractScrollArea* scroll = nullptr;
            // Walks up from the label to the picker and keeps the outermost scroll area on the
            // way, since that is the one whose edge cuts what the person sees.
            for (QWidget* w = label->parentWidget(); w && w != picker; w = w->parentWidget())
                if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) scroll = area;
            ASSERT_NE(scroll, nullptr);
            // Both rectangles are in the viewport's coordinates, so a label that is partly
            // scrolled out fails the check.
            const QRect inView(label->mapTo(scroll->viewport(), QPoint(0, 0)), label->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(inView)) << "the label lies in the sheet's visible part";
        }
    };
    readWhole("the fee still asked for");
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !allShown<QWidget>(clientWindow.get(), QStringLiteral("serviceFeeTotal")).isEmpty(); }));
    settle();
    readWhole("with the fee");
}

INSTANTIATE_TEST_SUITE_P(Openings, PaymentPickerFitTest,
                         ::testing::Values(PickerOpening{"wide, from the home", QSize(1440, 900), false},
                                           PickerOpening{"wide, by name", QSize(1440, 900), true},
                                           PickerOpening{"compact, from the home", QSize(1000, 700), false},
                                           PickerOpening{"compact, by name", QSize(1000, 700), true},
                                           PickerOpening{"narrow, by name", QSize(560, 640), true}),
                         [](const ::testing::TestParamInfo<PickerOpening>& info) {
                             // The name is built from the way of opening and the width, for
                             // example "ByName1440" or "FromTheHome1000". Test names must be
                             // unique, so a new row has to differ from the others in one of the
                             // two; a different height alone is not enough.
                             return std::string(info.param.byName ? "ByName" : "FromTheHome") +
                                    std::to_string(info.param.window.width());
                         });

// ---- The demo as a new user tries it, both sizes ----

class GymInviteDemoTest : public GymInviteTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(GymInviteDemoTest, StaffInvitesTheDemoClientWhoAcceptsAndPaysAtTheCounter) {
    const QSize size = GetParam();
    // Goes into the names of the pictures, such as "staff-search-1440x900", so the two runs don't
    // overwrite each other.
    const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    window->resize(size);
    // Signs in the demo client and not the account added by the fixture, so the walk uses only
    // data that the demo itself offers.
    signInClient(QStringLiteral("demo.client"));
    clientWindow->resize(size);
    settle();

    InviteExistingUserSheet* sheet = openInviteSheet();
    searchFor(sheet, QStringLiteral("demo.client"));
    EXPECT_EQ(labelsIn(window.get(), QStringLiteral("inviteExistingResultName")), QStringList{"Giulia Rossi"});
    shotOf(window.get(), QStringLiteral("staff-search-") + tag);
    pressIn(window.get(), QStringLiteral("inviteExistingResult"));
    ASSERT_TRUE(waitUntil([&] { return !allShown(window.get(), QStringLiteral("inviteExistingPlan")).isEmpty(); }));
    sheet->selectPlan(QStringLiteral("g1-plan-open-1m"));
    sheet->findChild<QPlainTextEdit*>(QStringLiteral("inviteExistingMessage"))->setPlainText(QStringLiteral("Ciao Giulia, ti aspettiamo in sala!"));
    shotOf(window.get(), QStringLiteral("staff-confirm-") + tag);
    pressIn(window.get(), QStringLiteral("inviteExistingSend"));
    ASSERT_TRUE(waitUntil([&] { return inWindow<StaffInviteWaitingSheet>(window.get()) != nullptr; }));
    StaffInviteWaitingSheet* waiting = inWindow<StaffInviteWaitingSheet>(window.get());
    shotOf(window.get(), QStringLiteral("staff-waiting-pending-") + tag);

    // The client's notification list has the invitation, and the dialog opens on it.
    const QString id = QStringLiteral("inv-100");
    GymInviteSheet* dialog = openClientDialog(id);
    ASSERT_NE(dialog, nullptr);
    shotOf(clientWindow.get(), QStringLiteral("client-invite-") + tag);
    pressIn(clientWindow.get(), QStringLiteral("gymInviteAccept"));
    ASSERT_TRUE(waitUntil([&] { return waiting->stage() == QLatin1String("accepted"); }));
    shotOf(clientWindow.get(), QStringLiteral("client-paperwork-") + tag);
    shotOf(window.get(), QStringLiteral("staff-waiting-accepted-") + tag);
    pressIn(window.get(), QStringLiteral("inviteWaitingConfirm"));
    shotOf(window.get(), QStringLiteral("staff-confirm-question-") + tag);
    pressIn(window.get(), QStringLiteral("appDialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return waiting->stage() == QLatin1String("paperwork_signed"); }));
    shotOf(window.get(), QStringLiteral("staff-waiting-signed-") + tag);
    // Waits with the clock moving, so either the frame or the poll can bring the payment choices.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return dialog->stage() == QLatin1String("awaiting_payment"); }, 250));
    shotOf(clientWindow.get(), QStringLiteral("client-pay-choices-") + tag);

    // Her notification list has both entries, each naming the invitation the list opens.
    client->container().invalidate(notificationsProvider);
    // The value is asked for only after the new read is done; the list from before the invitation
    // would have neither entry.
    ASSERT_TRUE(waitUntil([&] { return client->container().read(notificationsProvider).hasValue(); }));
    const QJsonArray notes = client->container().read(notificationsProvider).value();
    QStringList kinds;
    for (const QJsonValue& v : notes)
        if (v.toObject().value("data").toObject().value("invite_id") == id) kinds << v.toObject().value("type").toString();
    // Only entries about this invitation are gathered, in the order of the list: the newer one,
    // about the paperwork, comes before the one about the invitation.
    EXPECT_EQ(kinds, (QStringList{"gym_invite_paperwork_done", "gym_invite_received"}));

    // Paying at the counter only shows where to go: the dialog closes and the invitation stays
    // unpaid, as the desk's list shows at the end.
    pressIn(clientWindow.get(), QStringLiteral("gymInvitePayCounter"));
    EXPECT_EQ(inWindow<GymInviteSheet>(clientWindow.get()), nullptr);
    advance(300);
    EXPECT_TRUE(waitToast(QString::fromUtf8("Recati al banco — lo staff completerà il pagamento con il POS.")));
    shotOf(clientWindow.get(), QStringLiteral("client-counter-") + tag);
    pressIn(window.get(), QStringLiteral("inviteWaitingClose"));

    // The picker the notification opens, then the desk's list.
    platform::runDetached(showPaymentMethodPickerSheet(clientWindow.get(), client->container(), id));
    ASSERT_TRUE(waitUntil([&] { return allShown(clientWindow.get(), QStringLiteral("paymentPickerMethod")).size() == 2; }));
    shotOf(clientWindow.get(), QStringLiteral("client-picker-") + tag);
    platform::runDetached(showOutgoingInvitesSheet(window.get(), c()));
    // Two rows: the invitation the backend already held, still pending, and the new one, which now
    // waits for its payment.
    ASSERT_TRUE(waitUntil([&] { return allShown<QLabel>(window.get(), QStringLiteral("outgoingInviteStatus")).size() == 2; }));
    EXPECT_EQ(labelsIn(window.get(), QStringLiteral("outgoingInviteStatus")), (QStringList{"In attesa", "In attesa di pagamento"}));
    shotOf(window.get(), QStringLiteral("staff-outgoing-") + tag);
}

// One size on each side of the limit of 900 pixels, so the walk runs once with the dialog and once
// with the bottom sheet on the desk's side.
INSTANTIATE_TEST_SUITE_P(Sizes, GymInviteDemoTest, ::testing::Values(QSize(1440, 900), QSize(800, 700)));

// ---- The online payment, paid once ----

// The invitation paid on the card page under one key, kept in the person's
// money intents on disk: a payment whose checkout was made and not seen paid
// opens again on "Esito non confermato" with "Verifica", in the same run or
// after a restart, and never makes a second payment.

enum class InviteThen { paid, notPaid, unknown };
// One way a payment can be left and picked up. With restart the app's run is ended and begun
// again, otherwise only the window goes. The last field says what is true when the person comes
// back: paid meanwhile, not paid, or not readable at first.
struct InviteResumeCase {
    const char* what;
    bool restart;
    InviteThen then;
};

// GoogleTest finds this overload by its name and prints the case by its label; without it the
// bytes of the struct would be printed.
void PrintTo(const InviteResumeCase& c, std::ostream* os) { *os << c.what; }

class GymInvitePaymentTest : public GymInviteTest {
protected:
    // Chiara invited, accepted and her paperwork confirmed: the invitation waits for her payment.
    QString invitedToPay() {
        // Both sides are brought to the same point by their own buttons. The result is empty when
        // one of the sheets didn't open, and the tests check that before they go on.
        StaffInviteWaitingSheet* waiting = inviteChiara();
        EXPECT_NE(waiting, nullptr);
        const QString id = QStringLiteral("inv-100");  // the backend's first new invitation
        GymInviteSheet* dialog = openClientDialog(id);
        EXPECT_NE(dialog, nullptr);
        if (!dialog || !waiting) return {};
        pressIn(clientWindow.get(), QStringLiteral("gymInviteAccept"));
        EXPECT_TRUE(waitUntil([&] { return waiting->stage() == QLatin1String("accepted"); }));
        pressIn(window.get(), QStringLiteral("inviteWaitingConfirm"));
        pressIn(window.get(), QStringLiteral("appDialogConfirm"));
        // One interval is enough for the poll of the invited person, in case the frame with the
        // confirmation wasn't what moved the dialog.
        advance(gi::kPollIntervalMs);
        EXPECT_TRUE(waitUntil([&] { return dialog->stage() == QLatin1String("awaiting_payment"); }));
        return id;
    }
    // Makes the window anew after closeClientWindow(), with the same size as the first, and
    // attaches it so that views opened on the root navigator land in it.
    void newClientWindow() {
        clientWindow = std::make_unique<QWidget>();
        clientWindow->resize(900, 760);
        clientWindow->show();
        globalNavigatorKey().attach(clientWindow.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(clientWindow.get(), testsupport::kWaitMs));
    }
    void closeClientWindow() {
        // Detached before it is destroyed, so the navigator key doesn't keep a window that is
        // gone.
        globalNavigatorKey().detach(clientWindow.get());
        clientWindow.reset();
        settle();
    }
    // "Paga online con carta" on the invitation's dialog.
    void payOnline(const QString& id) {
        ASSERT_NE(openClientDialog(id), nullptr);
        pressIn(clientWindow.get(), QStringLiteral("gymInvitePayOnline"));
        // Moves past the closing of the dialog, after which the checkout starts.
        advance(400);
    }
    QString modalTitle() const { return testsupport::purchaseModalTitle(clientWindow.get()); }
    bool modalIs(const QString& title) {
        // The purchase view changes after reads and delays, so the clock runs while its title is
        // awaited.
        return testsupport::waitUntilAdvancing(clock, [&] { return modalTitle() == title; }, 500);
    }
    QString retryLabel() const {
        // An empty text means that no retry button is shown, which no expected label equals.
        const QList<AppActionButton*> b = allShown<AppActionButton>(clientWindow.get(), QStringLiteral("purchaseResultRetry"));
        return b.isEmpty() ? QString() : b.first()->label();
    }
    // Looked up at each call and never kept, so after client->restart() the checks use the store
    // of the new run.
    MoneyIntentStore& intents() { return *client->container().read(moneyIntentsProvider); }
};

class GymInviteResumeTest : public GymInvitePaymentTest, public ::testing::WithParamInterface<InviteResumeCase> {};

TEST_P(GymInviteResumeTest, AReopenedOrRestartedPaymentIsVerifiedAndNeverPaidTwice) {
    const InviteResumeCase& kase = GetParam();
    signInClient();
    const QString id = invitedToPay();
    ASSERT_FALSE(id.isEmpty());
    const QString path = QStringLiteral("/api/client/gym-invite/") + id;
    const QString start = path + QStringLiteral("/start-online-checkout");
    const QString intent = gym_invite_purchase::intentOf(id);
    QStringList opened;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    ASSERT_NO_FATAL_FAILURE(payOnline(id));
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    const QString page = opened.first();
    EXPECT_TRUE(page.endsWith(QStringLiteral("/demo/gym-invite-checkout/") + id));
    ASSERT_EQ(backend.count("POST", start), 1);
    // Taken from the request as it was sent. Everything later is compared with this key: the
    // stored intent, any repeated request and the number of payments applied.
    const QString key = backend.requests("POST", start).last().jsonObject().value("idempotency_key").toString();
    ASSERT_FALSE(key.isEmpty()) << "the payment carries its key";
    // The window goes while the page is open; the person may pay it afterwards
    // (an invitation the dialog sees completed ends its purchase by itself).
    closeClientWindow();
    // Paid with no window open, so no view of the app can have noticed it before the purchase is
    // started again.
    if (kase.then == InviteThen::paid) payOnPage(page);
    if (kase.restart) {
        client->restart();
        client->settled();
    }
    // Holds for both kinds of case: when only the window went, the running store still has the
    // intent, and after a restart it has been read back from the disk.
    EXPECT_TRUE(purchase_flow::purchasePending(intents(), intent)) << "kept with its key";
    ASSERT_TRUE(intents().find(intent));
    EXPECT_EQ(intents().find(intent)->key, key);

    // Started again (a paid invitation no longer offers its payment choices,
    // so the purchase is started as the dialog starts it): nothing is sent
    // before "Verifica".
    ASSERT_NO_FATAL_FAILURE(newClientWindow());
    // Started with the same id, the purchase finds its pending intent and opens on the uncertain
    // outcome, where it would otherwise make a checkout. The counts below show that no request and
    // no page came from the start itself.
    platform::runDetached(gym_invite_purchase::run(clientWindow.get(), &client->container(), id));
    settle();
    ASSERT_TRUE(modalIs(QStringLiteral("Esito non confermato")));
    EXPECT_EQ(retryLabel(), QStringLiteral("Verifica"));
    EXPECT_EQ(backend.count("POST", start), 1) << "no checkout before the first one is known";
    EXPECT_EQ(opened.size(), 1);
    const int reads = backend.count("GET", path);
    // The read of the invitation is what "Verifica" uses to learn the truth, so making it fail
    // keeps the outcome unknown.
    if (kase.then == InviteThen::unknown) backend.script("GET", path, fake::Reply::detail(502, QStringLiteral("Bad Gateway")));
    pressIn(clientWindow.get(), QStringLiteral("purchaseResultRetry"));
    if (kase.then == InviteThen::unknown) {
        // The read fails: still not known, still nothing sent.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(
            clock, [&] { return backend.count("GET", path) >= reads + 3 && modalTitle() == QLatin1String("Esito non confermato"); }, 500));
        EXPECT_EQ(retryLabel(), QStringLiteral("Verifica"));
        EXPECT_EQ(backend.count("POST", start), 1);
        EXPECT_TRUE(purchase_flow::purchasePending(intents(), intent));
        // With the failing read gone, the second "Verifica" finds the real state. In the unknown
        // cases the page hasn't been paid either, so they go on like the unpaid ones.
        backend.clearScripts();
        pressIn(clientWindow.get(), QStringLiteral("purchaseResultRetry"));
    }
    if (kase.then != InviteThen::paid) {
        // Not paid: the key is looked up and the checkout it made opens again, which is paid now.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return opened.size() == 2; }, 500));
        // The very same address opens again: one checkout is continued, and no second one stands
        // beside it that could be paid as well.
        EXPECT_EQ(opened.last(), page);
        payOnPage(page);
    }
    ASSERT_TRUE(modalIs(QStringLiteral("Sei iscritto!")));
    const QList<fake::RecordedRequest> sent = backend.requests("POST", start);
    // One start request over the whole test, whichever way it went, and one key applied on the
    // backend: the person has paid once.
    EXPECT_EQ(sent.size(), 1) << "read back or looked up by its key, never asked for again";
    for (const fake::RecordedRequest& r : sent) EXPECT_EQ(r.jsonObject().value("idempotency_key").toString(), key);
    EXPECT_EQ(backend.appliedKeys("POST", start), 1);
    // The intent must end with the payment. If it stayed, the next purchase of this invitation
    // would open on the uncertain outcome again.
    EXPECT_FALSE(intents().contains(intent)) << "settled: the key ends";
}

// The label of each case is also the end of its test name, so labels must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(ReopenedOrRestarted, GymInviteResumeTest,
                         ::testing::Values(InviteResumeCase{"ReopenedPaid", false, InviteThen::paid},
                                           InviteResumeCase{"ReopenedNotPaid", false, InviteThen::notPaid},
                                           InviteResumeCase{"ReopenedUnknown", false, InviteThen::unknown},
                                           InviteResumeCase{"RestartPaid", true, InviteThen::paid},
                                           InviteResumeCase{"RestartNotPaid", true, InviteThen::notPaid},
                                           InviteResumeCase{"RestartUnknown", true, InviteThen::unknown}),
                         [](const ::testing::TestParamInfo<InviteResumeCase>& info) { return std::string(info.param.what); });

// An invitation that reads "completed" was paid: a purchase of it left not
// confirmed ("Annulla" on the open page, paid there afterwards) ends with its
// key when its dialog reads it, and a restart reads it back ended.
TEST_F(GymInvitePaymentTest, AnInvitationReadCompletedEndsItsPurchaseLeftNotConfirmed) {
    signInClient();
    const QString id = invitedToPay();
    ASSERT_FALSE(id.isEmpty());
    const QString intent = gym_invite_purchase::intentOf(id);
    QStringList opened;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    ASSERT_NO_FATAL_FAILURE(payOnline(id));
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    // The button to leave the open page appears only after a while, so the clock is moved until it
    // is there.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(
        clock, [&] { return !allShown(clientWindow.get(), QStringLiteral("purchaseOverlayCancel")).isEmpty(); }, 500));
    pressIn(clientWindow.get(), QStringLiteral("purchaseOverlayCancel"));
    closeClientWindow();
    // Paid after the purchase was left and its window closed. The app still holds a pending intent
    // for something that is already settled, which is the state this test needs.
    payOnPage(opened.first());
    client->restart();
    client->settled();
    ASSERT_TRUE(purchase_flow::purchasePending(intents(), intent)) << "read back from the disk, still pending";

    ASSERT_NO_FATAL_FAILURE(newClientWindow());
    GymInviteSheet* dialog = openClientDialog(id);
    ASSERT_NE(dialog, nullptr);
    // Nothing is verified by hand here: reading the invitation as completed is enough for the
    // dialog to end the purchase.
    EXPECT_EQ(dialog->stage(), QStringLiteral("completed"));
    EXPECT_FALSE(intents().contains(intent)) << "paid: its purchase ends";
    closeClientWindow();
    // A second restart, because the check before it sees only the store in memory. If the end had
    // not been written, the intent would come back from the disk.
    client->restart();
    client->settled();
    EXPECT_FALSE(intents().contains(intent)) << "ended on the disk too";
    // In all three runs of the app only the first press made a checkout.
    EXPECT_EQ(backend.count("POST", QStringLiteral("/api/client/gym-invite/") + id + QStringLiteral("/start-online-checkout")), 1);
}

}  // namespace
