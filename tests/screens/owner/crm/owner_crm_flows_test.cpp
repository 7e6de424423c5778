// The CRM console's flows in the real program: overlapping loads and late
// per-key replies, the detail sheets (chat, WhatsApp through the backend's
// link, the switch to a guest's home gym), the desk check-in and its reload,
// the tour from the onboarding step, and the Tesseramento tab of the ASD gym
// with a real XLSX reply file uploaded and read by the fake backend.

#include "screens/owner/crm/owner_crm_screen.h"

#include "core/provider_container.h"
#include "core/router.h"
#include "models/user.h"
#include "providers/gym_providers.h"
#include "providers/owner_data_providers.h"
#include "providers/staff_data_providers.h"
#include "screens/owner/crm/owner_crm_documents.h"
#include "screens/owner/crm/owner_crm_fixture.h"
#include "screens/owner/dashboard/owner_dashboard_screen.h"
#include "screens/desk/staff_enrolment_wizard.h"
#include "support/fake_spreadsheet.h"
#include "support/pdf_text.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/crm_kit.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/external_links.h"
#include "widgets/file_pickers.h"
#include "widgets/load_error_view.h"
#include "widgets/onboarding/in_screen_spotlight.h"
#include "widgets/client_record/phone_handoff.h"
#include "widgets/plan_format_sheet.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

namespace owner_crm_flows_test {

using namespace testsupport::owner_crm_paths;

// Drives the owner's CRM screen inside the running program and checks three things against each
// other: the widgets on show, the screen's own counters and the requests the fake backend
// recorded. A test starts the app, signs in, taps or opens a row, then waits on a condition before
// it asserts. Most waits also advance the test clock, because replies and animations may depend on
// it. Scripted replies, handlers and request counts live in the backend for the whole test, so
// counts are compared with a number taken just before the step. The helpers here read the toast,
// filter the recorded requests and open a detail sheet.
class OwnerCrmFlowTest : public testsupport::OwnerCrmFixture {
protected:
    // The three hooks are set through free functions and so outlive the fixture. Some hold lambdas
    // that refer to locals of a test body, which are gone by the time TearDown runs. They are
    // emptied before the base class tears down, so nothing that happens there can call into a dead
    // local.
    void TearDown() override {
        setExternalUrlOpenerForTesting({});
        setFileDialogForTesting({});
        setPlanFileDialogsForTesting({});
        OwnerCrmFixture::TearDown();
    }
    // Gives an empty string both when no toast is up and when the toast has no message label. A
    // check that the text does not start with "Errore" therefore also passes with no toast at all,
    // while a check for an exact text needs a toast to be there.
    QString toast() {
        QWidget* t = currentAppToast();
        auto* l = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return l ? l->text() : QString();
    }
    // Goes through every request recorded so far, in order, and compares method and path exactly.
    // The list includes what earlier steps of the same test sent, so a caller wanting only the
    // effect of one tap must take the size before it.
    QList<fake::RecordedRequest> requestsTo(const QString& method, const QString& path) {
        QList<fake::RecordedRequest> out;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method == method && r.path == path) out << r;
        return out;
    }
    // Opens the sheet of the first Clienti row of a status.
    bool openFirstOf(const QString& status) {
        // The status is the chip's "chipKey", for example "active" or "guest". A missing chip
        // gives nullptr, which tap() turns into false, so the helper fails instead of crashing.
        // The local variable hides the fixture's chip() method inside this function.
        QWidget* chip = named(QStringLiteral("crmChip"), QStringLiteral("chipKey"), status);
        if (!tap(chip)) return false;
        // The panel is looked up after the tap has settled, so its rows are those of the chosen
        // status. An empty list returns false, since there is no row 0 to open.
        crm::ListPanel* p = shown<crm::ListPanel>(QStringLiteral("crmClientPanel"));
        if (!p || p->model()->rowCount() == 0) return false;
        p->openRow(0);
        return testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("crmDetailSheet")) != nullptr; }) &&
               testsupport::waitUntilQuiet();
    }
};

// Two races are set up by holding a reply back on the backend. In the first, two bundle loads
// overlap and the older one answers last. In the second, the list for the key "all" is requested
// by two loads and the older list arrives last. Both times the newer data must stay on screen.
TEST_F(OwnerCrmFlowTest, OnlyTheNewestLoadAppliesAndLateListRepliesAreDropped) {
    startApp();
    ASSERT_TRUE(opened());
    // An older load held on the wire while a newer one answers.
    int served = 0;
    // Shared by both handlers below. The bundle handler only reads it, so it is still true when
    // the list handler takes over; that one sets it to false on its first call and so holds back a
    // single reply.
    bool holdFirst = true;
    backend.setHandler([&](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        // Returning nullopt declines the request, so only the bundle GET gets the invented counts
        // and everything else the page asks for is left to the fake gym.
        if (r.method != kGet || r.path != kBundle) return std::nullopt;
        ++served;
        // The number tells the two loads apart. The first bundle carries 111 and is held, later
        // ones carry 222, so a count of 111 at the end would mean that the stale reply had been
        // applied.
        const int newCount = served == 1 ? 111 : 222;
        fake::Reply reply = fake::Reply::json(QJsonObject{{"pipeline", QJsonObject{{"new", newCount}}}});
        if (served == 1 && holdFirst) reply.heldBack();
        return reply;
    });
    testsupport::Pending<std::monostate> first, second;
    // start() returns without waiting for the task, which is needed here: the first load cannot
    // end while its reply is held, so running it to completion would block the test.
    testsupport::start(crm()->forcedLoad(), first);
    // The second load may start only once the first request has reached the backend. Otherwise
    // "served" could number them the other way round and the newer load would be the one held.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(kBundle) == 1; }));
    testsupport::start(crm()->forcedLoad(), second);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm()->count("new") == 222; }));
    // Both counters are read after the newer bundle is in and while the older is still held. Any
    // later rise must then come from the released reply or from what it sets off.
    const int applied = crm()->appliedBundles();
    const int dueLoads = crm()->paymentsDueGeneration();
    backend.releaseHeld();
    // Both tasks must finish, the outdated one too: dropping an old answer must not leave its
    // caller waiting. The wait for quiet that follows gives a late effect time to show before the
    // counts are compared.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return first.done && second.done; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(crm()->count("new"), 222) << "the older answer changes nothing";
    EXPECT_EQ(crm()->appliedBundles(), applied) << "and the provider's echo starts no load";
    EXPECT_EQ(crm()->paymentsDueGeneration(), dueLoads);

    // The "all" list held; a reload starts a new one; the old reply comes last and is dropped.
    backend.setHandler([&](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        // Only the path is compared, so the first pipeline list request is the one held, whatever
        // its query. The bundle is no longer answered by the test from here on.
        if (r.method != kGet || r.path != kPip) return std::nullopt;
        const bool old = holdFirst;
        holdFirst = false;
        fake::Reply reply = fake::Reply::json(QJsonArray{QJsonObject{{"name", old ? "Vecchia Palestra" : "Nuova Lista"},
                                                                     {"pipeline_status", "active"}}});
        if (old) reply.heldBack();
        return reply;
    });
    // run() comes back although the list reply is still held, so a load counts as finished once
    // its bundle is in. The per-key list follows on its own, which is why pipLoading() is still
    // true below.
    testsupport::run(crm()->forcedLoad());
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(kPip) == 1; }));
    EXPECT_TRUE(crm()->pipLoading()) << "the spinner stays until the selected key arrives";
    EXPECT_TRUE(shown<crm::ListPanel>(QStringLiteral("crmClientPanel"))->showsSpinner());
    testsupport::run(crm()->forcedLoad());
    // This waits for the second list while the first is still on the wire. Releasing the old reply
    // only afterwards makes it the last to arrive, the order in which it could overwrite the newer
    // rows.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm()->pipRows().contains(QStringLiteral("all")); }));
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // A size of one also shows that the two replies were not merged: each carried one row, so a
    // list of two would mean that the old one had been added.
    ASSERT_EQ(crm()->pipRows().value(QStringLiteral("all")).size(), 1);
    EXPECT_EQ(crm()->pipRows().value(QStringLiteral("all")).first().value("name").toString(), QStringLiteral("Nuova Lista"));
    EXPECT_FALSE(crm()->pipLoading());
    // The handler refers to locals of this test body, while the backend belongs to the fixture and
    // lives longer. It must be removed before the body returns, as requests can still come in
    // during teardown.
    backend.setHandler({});
}

// Walks through the detail sheet of three kinds of client in one session: a member with a chat, a
// day visitor with a WhatsApp link and a guest of another gym. The order matters, because the last
// step switches the active gym and the request totals build up from step to step.
TEST_F(OwnerCrmFlowTest, TheSheetsOpenTheRecordTheChatWhatsAppAndTheGuestsGym) {
    // Collects the links the program hands to the system instead of opening them. The name hides
    // the fixture's opened(), so the call that opens the CRM has to be written with "this->".
    QList<QUrl> opened;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened << url;
        return true;
    });
    startApp();
    ASSERT_TRUE(this->opened());

    // A member: "Apri chat" reads the conversations once and opens the chat.
    ASSERT_TRUE(openFirstOf(QStringLiteral("active")));
    EXPECT_EQ(named(QStringLiteral("crmDetailSheet"))->property("kind").toString(), QStringLiteral("Cliente"));
    keepShot(QStringLiteral("owner-crm-member-sheet-1440x900.png"));
    // Counted before the tap because the shell may already have read the conversations. The check
    // asks only that the number grows, not for an exact total.
    const qsizetype conversationReads = requestsTo(kGet, QStringLiteral("/api/messages/conversations")).size();
    ASSERT_TRUE(tap(named(QStringLiteral("crmDetailChat"))));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !crm()->chatBusy(); }));
    EXPECT_GT(requestsTo(kGet, QStringLiteral("/api/messages/conversations")).size(), conversationReads);
    EXPECT_TRUE(testsupport::waitUntil([&] { return openSidePanelHost() != nullptr; })) << "the chat opens in the side panel";
    EXPECT_FALSE(toast().startsWith(QStringLiteral("Errore"))) << toast().toStdString();
    // The side panel is closed, if one came up, so that it does not cover the chips and rows
    // tapped next.
    if (SidePanelHostView* open = openSidePanelHost()) open->close();
    ASSERT_TRUE(testsupport::waitUntilQuiet());

    // A day visitor with a phone: the backend builds the link, only https leaves.
    crm::ListPanel* p = nullptr;
    ASSERT_TRUE(tap(named(QStringLiteral("crmChip"), QStringLiteral("chipKey"), QStringLiteral("day"))));
    p = shown<crm::ListPanel>(QStringLiteral("crmClientPanel"));
    ASSERT_TRUE(p);
    // Stays at -1 if no visitor has a phone, and the assertion after the loop then stops the test
    // before the index is used. A number made only of blanks counts as none, matching the trimmed
    // phone expected in the request.
    int withPhone = -1;
    for (int i = 0; i < p->model()->rowCount(); ++i)
        if (!p->model()->rows().at(i).value("phone").toString().trimmed().isEmpty()) {
            withPhone = i;
            break;
        }
    ASSERT_GE(withPhone, 0);
    // The row is copied before the sheet opens, because the expected message is built from its
    // first name. A visitor called Luca would give "Ciao Luca, grazie di essere passato/a da noi!
    // ...".
    const QJsonObject visitor = p->model()->rows().at(withPhone);
    p->openRow(withPhone);
    ASSERT_TRUE(testsupport::waitUntil([&] { return named(QStringLiteral("crmDetailWhatsApp")) != nullptr; }));
    keepShot(QStringLiteral("owner-crm-day-visitor-1440x900.png"));
    ASSERT_TRUE(tap(named(QStringLiteral("crmDetailWhatsApp"))));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !crm()->whatsAppBusy() && !opened.isEmpty(); }));
    const QList<fake::RecordedRequest> links = requestsTo(QStringLiteral("POST"), QStringLiteral("/api/owner/crm/whatsapp-link"));
    ASSERT_EQ(links.size(), 1);
    // The whole JSON object is compared, so an extra key in the request fails the test just as a
    // wrong phone or message does.
    EXPECT_EQ(links.first().jsonObject(),
              (QJsonObject{{"phone", visitor.value("phone").toString().trimmed()},
                           {"message", QString(QStringLiteral("Ciao ") + visitor.value("first_name").toString() +
                                               QStringLiteral(", grazie di essere passato/a da noi! Se vuoi tornare, ti aspettiamo."))}}));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().scheme(), QStringLiteral("https"));
    EXPECT_TRUE(named(QStringLiteral("crmDetailSheet"))) << "the WhatsApp action leaves the sheet open";
    // Presses while a link is on its way start nothing more.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/owner/crm/whatsapp-link"),
                   fake::Reply::json(QJsonObject{{"whatsapp_link", "https://wa.me/393331234567"}}).heldBack(), 1);
    ASSERT_TRUE(tap(named(QStringLiteral("crmDetailWhatsApp"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(QStringLiteral("/api/owner/crm/whatsapp-link")) == 1; }));
    // The first of the three presses is still waiting for its held reply. The total of two is the
    // earlier request plus that one, so the two further presses must have sent nothing.
    ASSERT_TRUE(tap(named(QStringLiteral("crmDetailWhatsApp"))));
    ASSERT_TRUE(tap(named(QStringLiteral("crmDetailWhatsApp"))));
    EXPECT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/api/owner/crm/whatsapp-link")).size(), 2) << "one request at a time";
    backend.releaseHeld();
    // The link goes out once, after the release: one from the first action and one from this makes
    // two. Had the ignored presses been queued, they would show up as further requests or links.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !crm()->whatsAppBusy() && opened.size() == 2; }));
    // A link that is not https is refused with the error toast.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/owner/crm/whatsapp-link"),
                   fake::Reply::json(QJsonObject{{"whatsapp_link", "file:///etc/passwd"}}), 1);
    ASSERT_TRUE(tap(named(QStringLiteral("crmDetailWhatsApp"))));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toast().startsWith(QStringLiteral("Errore: ")); }));
    // Still two: the refused link must not reach the opener. Only the toast tells the owner, and
    // the sheet stays open until it is closed here.
    EXPECT_EQ(opened.size(), 2);
    ASSERT_TRUE(closeTopModalEntryForTest());
    ASSERT_TRUE(testsupport::waitUntilQuiet());

    // A guest of the owner's other gym: "Apri Movara Fitness Torino" switches
    // to it, on a wide window and on a narrow one.
    ASSERT_TRUE(openFirstOf(QStringLiteral("guest")));
    ASSERT_TRUE(named(QStringLiteral("crmDetailSwitchGym")));
    keepShot(QStringLiteral("owner-crm-guest-1440x900.png"));
    ASSERT_TRUE(closeTopModalEntryForTest());
    // A width of exactly 1024 is already the narrow layout; the console counts as desktop only
    // above it. The wait covers both the flag and the narrow header, since taps before the new
    // layout is up could hit widgets of the old one.
    app->resize(1024, 768);
    ASSERT_TRUE(testsupport::waitUntil([&] { return crm() && !crm()->isDesktop() && named(QStringLiteral("crmHeaderNarrow")); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_TRUE(tap(chip(QStringLiteral("all")))) << "the selection survives the new layout: back to Tutti first";
    ASSERT_TRUE(openFirstOf(QStringLiteral("guest")));
    QWidget* openGym = named(QStringLiteral("crmDetailSwitchGym"));
    ASSERT_TRUE(openGym);
    // named() gives a plain QWidget and static_cast checks nothing at run time. The object name
    // "crmDetailSwitchGym" must therefore stay on an AppActionButton, or this reads a wrong type.
    EXPECT_EQ(static_cast<AppActionButton*>(openGym)->label(), QStringLiteral("Apri Movara Fitness Torino"));
    keepShot(QStringLiteral("owner-crm-guest-1024x768.png"));
    ASSERT_TRUE(tap(openGym));
    // The switch is judged by the provider holding the active gym, not by the picture. "g2" is the
    // Torino gym named on the button. The route is checked separately, and any page under "/owner"
    // will do.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return session->container().read(activeGymIdProvider) == std::optional<QString>(QStringLiteral("g2"));
    }));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location().startsWith(QStringLiteral("/owner")); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    keepShot(QStringLiteral("owner-crm-guest-switched-1024x768.png"));
}

// Covers two buttons of the console header. The check-in sheet must cause one bundle reload, and
// only after it closes; the client import must pass an old ".xls" file on to the backend and show
// the reason for its refusal.
TEST_F(OwnerCrmFlowTest, TheCheckInSheetReloadsAndTheLaterFlowsSayTheyAreNotReady) {
    startApp();
    ASSERT_TRUE(opened());
    const int before = backend.count(kGet, kBundle);
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("crmCheckIn"))));
    // The sheet's own request for the members is the sign that it is open and working. Only then
    // does an unchanged bundle count prove that opening it reloads nothing.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.count(kGet, QStringLiteral("/api/staff/members")) > 0; }));
    EXPECT_EQ(backend.count(kGet, kBundle), before) << "nothing reloads while the sheet is open";
    ASSERT_TRUE(closeTopModalEntryForTest());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.count(kGet, kBundle) == before + 1; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // The wait above stops as soon as the count reaches one more. Checking again after everything
    // has settled catches a second reload that arrives a little later.
    EXPECT_EQ(backend.count(kGet, kBundle), before + 1) << "one forced bundle GET after the sheet";
    // The import starts there: an old ".xls" list is refused by the backend, which says why.
    QTemporaryDir importDir;
    const QString xls = importDir.filePath(QStringLiteral("vecchio.xls"));
    QFile xlsFile(xls);
    ASSERT_TRUE(xlsFile.open(QIODevice::WriteOnly));
    // The blank after the last escape is needed: a hex escape takes in every hex digit that
    // follows it. The bytes only have to be something other than a real workbook, as the file is
    // to be refused.
    xlsFile.write("\xD0\xCF\x11\xE0 old workbook");
    // Closing flushes the buffer. The program opens the same path by itself, and without this it
    // could read an empty file.
    xlsFile.close();
    setFileDialogForTesting([xls](const FileDialogRequest&) { return QStringList{xls}; });
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("crmImportClients"))));
    // The file must really be posted: the refusal is the backend's answer, not a check in the
    // console. Waiting for the request first tells a missing upload apart from a wrong message.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("POST"), QStringLiteral("/api/owner/import-clients/preview")) == 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toast() == QStringLiteral("Il formato .xls non è supportato: salva il file come .xlsx o .csv"); }));
    setFileDialogForTesting({});
}

// Starts the tour three times from the same dashboard: once left early, once finished on a wide
// window and once finished on a narrow one. Each round closes the console again, so the next one
// begins from the same state.
TEST_F(OwnerCrmFlowTest, TheOnboardingStepRunsTheTourAndItsEndIsRecordedOnce) {
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    auto* dash = shown<OwnerDashboardScreen>(QStringLiteral("ownerDashboardScreen"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return dash && !dash->loading(); }));
    const QString done = QStringLiteral("/api/owner/onboarding/crm-tour-complete");
    // The tour has five steps, numbered 0 to 4 by tourStep(). With four presses the last step is
    // reached and its button reads "Fine"; with one press the tour is on its second step and is
    // then skipped. The skipped round has no picture, since it does not get to the third step.
    struct Case {
        const char* name;
        QSize window;
        int steps;  // "Avanti" presses before the last action
        bool skip;
        const char* shot;  // taken on the third step
    } cases[] = {{"Salta on step 2", {1440, 900}, 1, true, nullptr},
                 {"Fine on step 5", {1440, 900}, 4, false, "owner-crm-tour-1440x900.png"},
                 {"narrow: steps 3 and 4 without a highlight", {1024, 768}, 4, false, "owner-crm-tour-1024x768.png"}};
    // Counts the tours ended so far. The backend's total grows over the rounds, so it must be 1, 2
    // and 3 after them, whether the tour was skipped or finished.
    int posts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->resize(c.window);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        // Looked up again in each round, because the window has been resized and another console
        // has been opened and closed since the last one.
        dash = shown<OwnerDashboardScreen>(QStringLiteral("ownerDashboardScreen"));
        ASSERT_TRUE(dash);
        dash->_handleOnboardingStep(QStringLiteral("crm_tour"));
        // Step 0 means the tour has begun, and -1 further down means none is running. The tour may
        // start only after the console has loaded, so both are waited for together.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm() && !crm()->loading() && crm()->tourStep() == 0; }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(crm()->isDesktop(), c.window.width() > 1024);
        EXPECT_TRUE(named(QStringLiteral("crmPageBar"))) << "over the dashboard the console has a bar that goes back";
        InScreenSpotlight* spot = crm()->spotlight();
        ASSERT_TRUE(spot);
        EXPECT_EQ(spot->args().title, QStringLiteral("Pipeline Clienti"));
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 400, 40));
        EXPECT_TRUE(spot->targetRect().has_value());
        for (int i = 0; i < c.steps; ++i) {
            ASSERT_TRUE(tap(spot->nextButton()));
            EXPECT_EQ(crm()->tourStep(), i + 1);
            // These are the third and fourth steps, which point at buttons of the wide header. At
            // 1024 pixels those buttons are not there, so the step must go on without a target
            // instead of stopping the tour.
            if (i + 1 == 2 || i + 1 == 3) {
                // The spotlight finds its target over a few frames of the program clock.
                ASSERT_TRUE(testsupport::advanceQuietly(clock, 400, 40));
                EXPECT_EQ(spot->targetRect().has_value(), crm()->isDesktop()) << "the header's buttons are on wide windows only";
                if (i + 1 == 2 && c.shot) keepShot(QString::fromLatin1(c.shot));
            }
        }
        if (c.skip) {
            ASSERT_TRUE(tap(spot->skipButton()));
        } else {
            EXPECT_EQ(spot->nextLabel(), QStringLiteral("Fine"));
            ASSERT_TRUE(tap(spot->nextButton()));
        }
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm()->tourStep() == -1; }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        ++posts;
        EXPECT_EQ(backend.count(QStringLiteral("POST"), done), posts);
        EXPECT_FALSE(crm()->spotlight());
        ASSERT_TRUE(tap(static_cast<AppModuleBar*>(named(QStringLiteral("crmPageBar")))->closeButton()));
        // The console must be gone before the next round. Its start condition looks at crm(), and
        // a console left over from this round could answer for the new one.
        ASSERT_TRUE(testsupport::waitUntil([&] { return crm() == nullptr; }));
    }
}

// Milano's certificates: two awaiting approval and one rejected. The banner
// counts the two and toggles their selection, "Tutti" leaves them out, they
// come first, and a member's tile opens the record; closing it reads the
// certificates and the bundle again.
TEST_F(OwnerCrmFlowTest, TheCertificatesTabCallsAttentionToThoseAwaitingApproval) {
    startApp();
    ASSERT_TRUE(opened());
    ASSERT_TRUE(tap(tab(QStringLiteral("certificati"))));
    crm::ListPanel* certs = nullptr;
    // The pointer is set inside the condition, so it belongs to the same look-up that found rows.
    // The list is read when the tab is chosen, hence the wait for at least one row and not just
    // for the panel.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        certs = shown<crm::ListPanel>(QStringLiteral("crmCertificatePanel"));
        return certs && certs->model()->rowCount() > 0;
    }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    auto* section = shown<crm_docs::CertificatesSection>(QStringLiteral("crmCertificates"));
    ASSERT_TRUE(section);
    // With no filter chosen the list holds every member, the two awaiting approval included. If it
    // had 40 rows, the "Tutti" chip would show 38 and the pipeline card 40.
    const int members = certs->model()->rowCount();
    QWidget* banner = named(QStringLiteral("crmAttentionBanner"));
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->findChild<QLabel*>(QStringLiteral("crmAttentionBannerText"))->text(),
              QStringLiteral("2 certificati medici in attesa di approvazione."));
    const QList<crm::RowLook> looks = certs->looks();
    ASSERT_GE(looks.size(), 3);
    EXPECT_EQ(looks[0].chip, QStringLiteral("Da verificare"));
    EXPECT_EQ(looks[1].chip, QStringLiteral("Da verificare"));
    EXPECT_EQ(looks[2].chip, QStringLiteral("Rifiutato")) << "rejected right after those awaiting approval";
    EXPECT_EQ(chip(QStringLiteral("all"))->property("count").toInt(), members - 2) << "Tutti leaves the two out";
    QWidget* pipelineAll = named(QStringLiteral("crmPipelineCard"), QStringLiteral("segmentKey"), QStringLiteral("all"));
    ASSERT_TRUE(pipelineAll);
    EXPECT_EQ(pipelineAll->property("count").toInt(), members) << "the pipeline counts them under Mancanti";
    keepShot(QStringLiteral("owner-crm-certificati-1440x900.png"));

    ASSERT_TRUE(tap(banner));
    // The banner works as a filter that has no chip of its own: its key is "pending", so no chip
    // may look selected. A second tap clears the choice to no value, which brings the full list
    // back.
    EXPECT_EQ(section->selected(), std::optional<QString>(QStringLiteral("pending")));
    EXPECT_EQ(shown<crm::ListPanel>(QStringLiteral("crmCertificatePanel"))->model()->rowCount(), 2);
    for (QWidget* c : allShown<QWidget>(QStringLiteral("crmChip"))) EXPECT_FALSE(c->property("selected").toBool()) << "not even Tutti";
    ASSERT_TRUE(tap(named(QStringLiteral("crmAttentionBanner"))));
    EXPECT_FALSE(section->selected().has_value());
    EXPECT_EQ(shown<crm::ListPanel>(QStringLiteral("crmCertificatePanel"))->model()->rowCount(), members);

    // A tile opens the member's certificate sheet (not the record); an
    // approval there reloads the list, its counts and the banner.
    const int documentReads = backend.count(kGet, QStringLiteral("/api/staff/members/documents"));
    // Copied before the approval, because the reload changes which certificate is in the first
    // row. The id for the expected request is taken from this copy further down.
    const QJsonObject first = shown<crm::ListPanel>(QStringLiteral("crmCertificatePanel"))->model()->rows().at(0);
    shown<crm::ListPanel>(QStringLiteral("crmCertificatePanel"))->openRow(0);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("certificateDetailSheet")) != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("clientFullDetailsSheet")));
    auto* review = shown<QLabel>(QStringLiteral("certReviewLine"));
    ASSERT_TRUE(review);
    EXPECT_EQ(review->text(), QStringLiteral("In attesa di verifica"));
    keepShot(QStringLiteral("owner-crm-certificate-sheet-1440x900.png"));
    ASSERT_TRUE(tap(named(QStringLiteral("certApprove"))));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toast() == QStringLiteral("Certificato approvato"); }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("certificateDetailSheet")));
    const QString certId = crm::anyText(first.value("medical_certificate").toObject().value("id"));
    // The id is part of the path, so this proves that the certificate approved is the one whose
    // row was opened, and that it was approved once.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/staff/approve-certificate/") + certId), 1);
    // Both conditions are needed: the list must have been read again, and the banner must show the
    // new count. The banner is found anew on each try, since the reload may replace it. With one
    // left its text changes to the singular, "1 certificato medico".
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        QWidget* b = named(QStringLiteral("crmAttentionBanner"));
        return backend.count(kGet, QStringLiteral("/api/staff/members/documents")) > documentReads && b &&
               b->findChild<QLabel*>(QStringLiteral("crmAttentionBannerText"))->text() ==
                   QStringLiteral("1 certificato medico in attesa di approvazione.");
    }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());

    app->resize(1024, 768);
    ASSERT_TRUE(testsupport::waitUntil([&] { return named(QStringLiteral("crmHeaderNarrow")) != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(shown<crm::ListPanel>(QStringLiteral("crmCertificatePanel"))) << "the tab stays across the layouts";
    // The picture shows the chips, the banner and the list.
    crm()->body()->ensureWidgetVisible(named(QStringLiteral("crmCertificatePanel")), 0, 420);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    keepShot(QStringLiteral("owner-crm-certificati-1024x768.png"));
}

// Follows one subscription from its row to its sheet and back to the list. Opening must cost no
// bundle request, and saving a phone must cost exactly one.
TEST_F(OwnerCrmFlowTest, ASubscriptionRowOpensItsSheetAndAChangeThereReloadsTheBundle) {
    startApp();
    ASSERT_TRUE(opened());
    ASSERT_TRUE(tap(tab(QStringLiteral("abbonamenti"))));
    crm::ListPanel* subs = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        subs = shown<crm::ListPanel>(QStringLiteral("crmSubscriptionPanel"));
        return subs && subs->model()->rowCount() > 0;
    }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // A copy of the first row, kept as the expected values for the sheet. It is taken before
    // openRow() because the change made later reloads the list.
    const QJsonObject row = subs->model()->rows().at(0);
    const int bundles = backend.count(kGet, kBundle);
    subs->openRow(0);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("subscriptionDetailSheet")) != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("clientFullDetailsSheet"))) << "the subscription's own sheet, not the record";
    EXPECT_EQ(shown<QLabel>(QStringLiteral("subName"))->text(), row.value("name").toString());
    auto* plan = shown<QWidget>(QStringLiteral("subPlan"));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->findChild<QLabel*>(QStringLiteral("subInfoValue"))->text(), row.value("plan_name").toString());
    keepShot(QStringLiteral("owner-crm-subscription-sheet-1440x900.png"));
    EXPECT_EQ(backend.count(kGet, kBundle), bundles) << "opening reloads nothing";

    // A new phone is a change made in the sheet: the bundle is read again, forced.
    ASSERT_TRUE(tap(named(QStringLiteral("subPhoneEdit"))));
    auto* field = shown<QLineEdit>(QStringLiteral("subPhoneField"));
    ASSERT_TRUE(field);
    // The blanks at both ends are deliberate. The request below must carry the number without them
    // but with its inner spaces kept.
    field->setText(QStringLiteral(" +39 347 5550123 "));
    ASSERT_TRUE(tap(named(QStringLiteral("subPhoneSave"))));
    // The field disappearing is the sign that the save has gone through. Only then is the request
    // looked up, with the member's id in its path.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !shown<QLineEdit>(QStringLiteral("subPhoneField")); }));
    const QString id = crm::anyText(row.value("id"));
    const QList<fake::RecordedRequest> puts = requestsTo(QStringLiteral("PUT"), QStringLiteral("/api/staff/member/") + id + QStringLiteral("/phone"));
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts.first().jsonObject().value("phone").toString(), QStringLiteral("+39 347 5550123"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.count(kGet, kBundle) > bundles && !crm()->loading(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(kGet, kBundle), bundles + 1) << "one forced bundle GET per change";
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("subscriptionDetailSheet"))) << "the sheet stays open after a phone change";
}

// The owner enrols a walk-in from the CRM as a new person at the desk would:
// keys typed into the wizard, the waiver signed on a phone (the desk's QR
// code, the fake phone signs after a few asks), a plan, cash; then the
// credentials on the CRM, the receipt printed and read back, and the
// console's lists read again.
TEST_F(OwnerCrmFlowTest, TheOwnerEnrolsAWalkInFromTheCrmThroughTheWholeWizard) {
    QList<QByteArray> printed;
    // Replaces the system's print dialog. The lambda keeps the PDF in the list above and reports
    // success, so the receipt can be read back as text at the end. It refers to that local, which
    // is why TearDown has to clear the hook.
    PlanFileDialogs dialogs;
    dialogs.print = [&printed](QWidget*, const QByteArray& pdf, const QString&) {
        printed.append(pdf);
        return true;
    };
    setPlanFileDialogsForTesting(dialogs);
    startApp();
    ASSERT_TRUE(opened());
    const int bundles = backend.count(kGet, kBundle);
    ASSERT_TRUE(tap(named(QStringLiteral("crmRegister"))));
    ClientRegistrationWizard* w = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        // The wizard must have its plans and its waiver template before any typing starts, as
        // later steps depend on both. The raw pointer may be used only while the wizard is open:
        // after the enrolment it is gone, and nothing below that point touches it.
        w = shown<ClientRegistrationWizard>(QStringLiteral("enrolmentWizard"));
        return w && !w->state().plans.isEmpty() && w->state().waiverTemplate;
    }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Types key by key into the field's "Edit" widget, so the input takes the same path as at a
    // keyboard; the click first gives it the focus. An ASSERT inside a lambda leaves only the
    // lambda, so a missing field marks the test failed but does not stop the body here.
    const auto typeInto = [&](const QString& field, const QString& text) {
        auto* edit = shown<QLineEdit>(field + QStringLiteral("Edit"));
        ASSERT_TRUE(edit) << field.toStdString();
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QTest::keyClicks(edit, text);
    };
    const auto forward = [&] { return tap(named(QStringLiteral("enrolForward"))); };
    typeInto(QStringLiteral("enrolLastName"), QStringLiteral("Marchetti"));
    typeInto(QStringLiteral("enrolFirstName"), QStringLiteral("Irene"));
    typeInto(QStringLiteral("enrolPhone"), QStringLiteral("+39 349 220 4417"));
    typeInto(QStringLiteral("enrolEmail"), QStringLiteral("irene.marchetti@example.it"));
    typeInto(QStringLiteral("enrolUsername"), QStringLiteral("imarchetti"));
    keepShot(QStringLiteral("owner-enrol-identity-1440x900.png"));
    ASSERT_TRUE(forward());
    // Steps count from 0, so the identity page leads to step 1. A refused form would leave the
    // step where it was, and the toast is printed to show why. The next page is passed without any
    // input.
    ASSERT_EQ(w->state().step, 1) << toast().toStdString();
    ASSERT_TRUE(forward());
    ASSERT_EQ(w->state().step, 2);

    // The waiver on a phone: the desk window is wide, so the QR code shows.
    ASSERT_TRUE(tap(named(QStringLiteral("enrolSignNow"))));
    PhoneHandoffView* phone = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (phone = shown<PhoneHandoffView>(QStringLiteral("remoteSigning"))) != nullptr; }));
    keepShot(QStringLiteral("owner-enrol-phone-signing-1440x900.png"));
    // The token is read while the signing view is open and put into the path to count. The wizard
    // asks that address until the fake phone has signed. At least two asks show that it keeps
    // polling and does not rely on the first answer.
    const QString status = QStringLiteral("/api/staff/signing-session/") + phone->token() + QStringLiteral("/status");
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return w->state().waiverSigned; }));
    EXPECT_GE(backend.count(kGet, status), 2);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_TRUE(forward());
    ASSERT_EQ(w->state().step, 3);

    // A plan, then the summary and cash.
    QWidget* plan = named(QStringLiteral("enrolPlan"));
    ASSERT_TRUE(plan);
    // Read before the tap, and compared twice: with the wizard's choice and with the plan sent in
    // the enrolment request.
    const QString planId = plan->property("planId").toString();
    ASSERT_TRUE(tap(plan));
    EXPECT_EQ(w->state().selectedPlanId, planId);
    ASSERT_TRUE(forward());
    ASSERT_EQ(w->state().step, 4);
    keepShot(QStringLiteral("owner-enrol-summary-1440x900.png"));
    // The fifth page is the summary, so this press submits the enrolment instead of turning a
    // page.
    ASSERT_TRUE(forward());
    // An offer for the plan may be asked first: the owner takes it.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        // The condition also acts: if the offer dialog appears while waiting, it is accepted, and
        // without an offer the wait simply goes on. The request count must be exactly one, so a
        // double submission would not satisfy it.
        if (QWidget* apply = named(QStringLiteral("deskOfferApply"))) tap(apply);
        return backend.count(QStringLiteral("POST"), QStringLiteral("/api/staff/onboard-client")) == 1;
    }));
    const QJsonObject body = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/staff/onboard-client")).last().jsonObject();
    EXPECT_EQ(body.value("last_name").toString(), QStringLiteral("Marchetti"));
    EXPECT_EQ(body.value("username").toString(), QStringLiteral("imarchetti"));
    EXPECT_EQ(body.value("plan_id").toString(), planId);
    EXPECT_EQ(body.value("payment_method").toString(), QStringLiteral("cash"));
    EXPECT_EQ(body.value("document_type").toString(), QStringLiteral("waiver"));
    // Only the start of the data URL is checked. It shows that the signature travels as an
    // embedded PNG; the picture itself is left open.
    EXPECT_TRUE(body.value("document_data").toString().startsWith(QStringLiteral("data:image/png;base64,")));

    // The credentials on the CRM, the wizard gone; the receipt printed and read back.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("credentialsDialog")) != nullptr; }));
    EXPECT_FALSE(shown<ClientRegistrationWizard>(QStringLiteral("enrolmentWizard")));
    EXPECT_TRUE(labelText(QStringLiteral("credentialsPassword")).size() >= 6);
    keepShot(QStringLiteral("owner-enrol-credentials-1440x900.png"));
    ASSERT_TRUE(tap(named(QStringLiteral("credentialsOk"))));
    // The receipt question comes only after the credentials dialog has been confirmed, so the two
    // dialogs have to be answered in this order.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return named(QStringLiteral("receiptPrintYes")) != nullptr; }));
    ASSERT_TRUE(tap(named(QStringLiteral("receiptPrintYes"))));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !printed.isEmpty(); }));
    EXPECT_TRUE(testsupport::pdfText(printed.last()).contains(QStringLiteral("Irene Marchetti"))) << "the receipt names the new member";
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.count(kGet, kBundle) > bundles; }))
        << "the CRM reads its lists again";
    EXPECT_TRUE(crm()) << "the owner is still on the CRM";
}

// A reply file as the sports body's portal sends it, written by libxlsxwriter.
QString writeReplyXlsx(const QString& path) {
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // A spreadsheet stores a date as a plain number, and only the cell's number format marks it as
    // a date. Without this format the expiry and the birth date would be read back as numbers.
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    const char* header[] = {"Cognome", "Nome", "Codice fiscale", "Email", "Data di nascita", "Numero tessera", "Scadenza"};
    // The column order is fixed here and the cells below rely on it: 3 is the e-mail, 4 the birth
    // date, 5 the card number and 6 the expiry. Rows also count from 0 in the library, so its row
    // 1 is row 2 of the sheet.
    for (int c = 0; c < 7; ++c) worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);
    // Row 2: by e-mail (Marco Gentile, expired card). Row 3: by name and birth date (Francesca Villa,
    // card to be issued). Row 4: nobody. Row 5: no card number.
    worksheet_write_string(sheet, 1, 0, "Gentile", nullptr);
    worksheet_write_string(sheet, 1, 1, "Marco", nullptr);
    worksheet_write_string(sheet, 1, 3, "marco.gentile@example.com", nullptr);
    worksheet_write_string(sheet, 1, 5, "CSEN-26-777", nullptr);
    // The fields are year, month, day, hour, minute and second, with months counted from 1. This
    // is 31 August 2026, which the reader is expected to give back as "2026-08-31".
    lxw_datetime expiry = {2026, 8, 31, 0, 0, 0};
    worksheet_write_datetime(sheet, 1, 6, &expiry, date);
    worksheet_write_string(sheet, 2, 0, "Villa", nullptr);
    worksheet_write_string(sheet, 2, 1, "Francesca", nullptr);
    lxw_datetime born = {1984, 5, 14, 0, 0, 0};
    worksheet_write_datetime(sheet, 2, 4, &born, date);
    worksheet_write_string(sheet, 2, 5, "CSEN-26-778", nullptr);
    worksheet_write_string(sheet, 3, 0, "Nessuno", nullptr);
    worksheet_write_string(sheet, 3, 1, "Qui", nullptr);
    worksheet_write_string(sheet, 3, 5, "CSEN-26-779", nullptr);
    // Nothing is written after the second column. When the file is read back, this row therefore
    // has two cells and not seven.
    worksheet_write_string(sheet, 4, 0, "Longo", nullptr);
    worksheet_write_string(sheet, 4, 1, "Stefano", nullptr);
    // The file is written to disk only by this call, which also frees the workbook. The sheet and
    // format pointers must not be used after it.
    workbook_close(book);
    return path;
}

// Checks the fake backend's own file reader, without starting the program. The import test depends
// on it: a mistake here would look like a fault of the console.
TEST(FakeSpreadsheet, CsvAndXlsxCellsAreReadAsTheyStand) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<QStringList> rows;
    } cases[] = {
        {"commas and quotes", "a,b\n\"x, y\",\"dice \"\"ciao\"\"\"\n", {{"a", "b"}, {"x, y", "dice \"ciao\""}}},
        {"semicolons with a BOM and CRLF", "\xEF\xBB\xBFnome;cognome\r\nLuca;Farina\r\n", {{"nome", "cognome"}, {"Luca", "Farina"}}},
        {"Latin-1", "nome;citt\xE0\nNicol\xF2;Torino\n", {{"nome", QStringLiteral("città")}, {QStringLiteral("Nicolò"), "Torino"}}},
        {"a line break inside quotes", "a;b\n\"uno\ndue\";3", {{"a", "b"}, {"uno\ndue", "3"}}},
    };
    // The cases cover both separators, a quoted comma, doubled quotes that stand for one, a byte
    // order mark that must not end up in the first header, and bytes that are Latin-1 rather than
    // UTF-8. The last input has no final line break, and its last row must still be read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fake::readCsv(c.bytes), c.rows);
    }
    const QString dir = testsupport::freshDir(QStringLiteral("crm-xlsx"));
    QFile file(writeReplyXlsx(dir + QStringLiteral("/risposta.xlsx")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<QList<QStringList>> sheet = fake::readSpreadsheet(file.readAll(), QStringLiteral("risposta.xlsx"));
    ASSERT_TRUE(sheet.has_value());
    // The header and four people. Empty cells keep their place: the birth date is still at index 4
    // although the e-mail before it was left out.
    ASSERT_EQ(sheet->size(), 5);
    EXPECT_EQ(sheet->at(0).value(2), QStringLiteral("Codice fiscale"));
    EXPECT_EQ(sheet->at(1).value(6), QStringLiteral("2026-08-31")) << "a date cell by its number format";
    EXPECT_EQ(sheet->at(2).value(4), QStringLiteral("1984-05-14"));
    EXPECT_EQ(sheet->at(4).size(), 2);
    // A name ending in ".xlsx" is not enough. Content that is no workbook gives no value at all,
    // which differs from an empty list of rows.
    EXPECT_FALSE(fake::readSpreadsheet("non un foglio", QStringLiteral("x.xlsx")).has_value());
}

// The certificates' and the cards' lists that could not be read are the
// kit's error view: a read the server never answered says so, and
// "Riprova" reads the list again.
TEST_F(OwnerCrmFlowTest, TheDocumentListsThatTimeOutSaySoAndRiprovaReadsThemAgain) {
    startApp();
    // Signing in stops at the dashboard. The silent replies are set up before the gym is changed
    // and the CRM is opened, so they meet the first reads of both lists.
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // The gym's first reads of both lists are never answered (a GET that
    // timed out is sent once more before it fails).
    for (const char* path : {"/api/staff/members/documents", "/api/staff/members/tesseramento"})
        backend.script(kGet, QString::fromLatin1(path), fake::Reply::silent(), 2);
    session->container().notifier(activeGymIdProvider).set(QStringLiteral("g2"));
    router()->go(QStringLiteral("/owner/crm"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm() && !crm()->loading() && crm()->offersTesseramento(); }, 500));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const struct {
        const char* tab;
        const char* panel;
    } cases[] = {{"certificati", "crmCertificatePanel"}, {"tesseramento", "crmCardPanel"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.tab);
        ASSERT_TRUE(tap(tab(QString::fromLatin1(k.tab))));
        QWidget* retry = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (retry = named(QStringLiteral("crmDocRetry"))) != nullptr; }, 500));
        // The button's direct parent must be the shared error view; any other parent makes the
        // cast null and fails the test. Wrapping the button in another widget would therefore
        // break this check.
        auto* view = qobject_cast<LoadErrorView*>(retry->parentWidget());
        ASSERT_TRUE(view) << "the kit's error view";
        EXPECT_EQ(view->message(), QStringLiteral("Il server non ha risposto in tempo. Riprova."));
        keepShotSizes(QStringLiteral("owner-crm-%1-timed-out").arg(QString::fromLatin1(k.tab)));
        // The two silent replies are used up by now: one by the first GET and one by its repeat.
        // The read started here is the third, so the fake gym answers it and the rows appear.
        ASSERT_TRUE(tap(named(QStringLiteral("crmDocRetry"))));
        crm::ListPanel* panel = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            panel = shown<crm::ListPanel>(QString::fromLatin1(k.panel));
            return panel && panel->model()->rowCount() > 0;
        }));
        EXPECT_FALSE(named(QStringLiteral("crmDocRetry")));
    }
}

// The members' documents and sports cards (a row per member: megabytes at a
// large gym) are read when their tab is first chosen, not with the page.
TEST_F(OwnerCrmFlowTest, TheMembersDocumentsAndCardsAreReadOnlyOnceTheirTabIsChosen) {
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // The gym is changed before the CRM is opened, so the page loads for "g2" from the start. That
    // gym offers the Tesseramento tab, which both lists of cases below need.
    session->container().notifier(activeGymIdProvider).set(QStringLiteral("g2"));
    router()->go(QStringLiteral("/owner/crm"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm() && !crm()->loading() && crm()->offersTesseramento(); }, 500));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Checked after the page has loaded and gone quiet, so a request that was merely late would be
    // seen too.
    EXPECT_TRUE(requestsTo(kGet, QStringLiteral("/api/staff/members/documents")).isEmpty()) << "the Clienti tab needs no documents";
    EXPECT_TRUE(requestsTo(kGet, QStringLiteral("/api/staff/members/tesseramento")).isEmpty());
    const struct {
        const char* tab;
        const char* path;
        const char* panel;
    } cases[] = {{"certificati", "/api/staff/members/documents", "crmCertificatePanel"},
                 {"tesseramento", "/api/staff/members/tesseramento", "crmCardPanel"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.tab);
        ASSERT_TRUE(tap(tab(QString::fromLatin1(k.tab))));
        crm::ListPanel* panel = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            panel = shown<crm::ListPanel>(QString::fromLatin1(k.panel));
            return panel && panel->model()->rowCount() > 0;
        }));
        // Exactly one read per tab, counted over the whole test. Since the lists were empty
        // before, this also shows that choosing the first tab did not load the second one's data.
        EXPECT_EQ(requestsTo(kGet, QString::fromLatin1(k.path)).size(), 1);
    }
    // Back on Clienti and on the tabs again: nothing read twice.
    ASSERT_TRUE(tap(tab(QStringLiteral("clienti"))));
    ASSERT_TRUE(tap(tab(QStringLiteral("certificati"))));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(requestsTo(kGet, QStringLiteral("/api/staff/members/documents")).size(), 1);
}

// Goes through the card import at the gym "g2": a list that is not active yet, a real reply file,
// then three ways to fail. The failures call importFile() directly, which leaves the file dialog
// out and lets the bytes be chosen freely.
TEST_F(OwnerCrmFlowTest, TheAsdGymImportsTheReplyFileAndFailuresSayWhy) {
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    session->container().notifier(activeGymIdProvider).set(QStringLiteral("g2"));
    router()->go(QStringLiteral("/owner/crm"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm() && !crm()->loading() && crm()->offersTesseramento(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // A card list that is not active yet for the gym: a notice with "Riprova", not a spinner for ever.
    const QString cardList = QStringLiteral("/api/staff/members/tesseramento");
    // Answers a single read. The next one, started by the retry button, gets the gym's real cards.
    backend.script(kGet, cardList, fake::Reply::json(QJsonObject{{"tessere_eligible", false}, {"members", QJsonArray{}}}), 1);
    // Drops any card list already held by the provider, so that opening the tab has to ask the
    // backend and meets the scripted reply.
    session->container().invalidate(staffMembersTesseramentoProvider);
    ASSERT_TRUE(tap(tab(QStringLiteral("tesseramento"))));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return named(QStringLiteral("crmCardsNotActive")) != nullptr; }));
    EXPECT_TRUE(anyLabelReads(QStringLiteral("Tesseramento non ancora attivo per questa palestra")));
    EXPECT_FALSE(named(QStringLiteral("crmDocLoading")));
    ASSERT_TRUE(tap(named(QStringLiteral("crmCardsRetry"))));
    crm::ListPanel* cards = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        cards = shown<crm::ListPanel>(QStringLiteral("crmCardPanel"));
        return cards && cards->model()->rowCount() > 0;
    }));
    QStringList chips;
    // Both kinds must be present before the import: a member whose card is still to be issued and
    // a member with none.
    for (const crm::RowLook& l : cards->looks()) chips << l.chip;
    EXPECT_TRUE(chips.contains(QStringLiteral("Da emettere")));
    EXPECT_TRUE(chips.contains(QStringLiteral("Nessuna")));
    keepShot(QStringLiteral("owner-crm-tesseramento-1440x900.png"));

    const QString dir = testsupport::freshDir(QStringLiteral("crm-reply"));
    const QString path = writeReplyXlsx(dir + QStringLiteral("/risposta-csen.xlsx"));
    setFileDialogForTesting([path](const FileDialogRequest& request) {
        // This check runs only when the program asks for a file. It ties the dialog's filter to
        // the formats offered, while the returned path stands for the owner's choice. The path is
        // captured by value, so the hook does not depend on the local.
        EXPECT_EQ(request.extensions, (QStringList{"csv", "xlsx", "xls"}));
        return QStringList{path};
    });
    const int cardReads = backend.count(kGet, QStringLiteral("/api/staff/members/tesseramento"));
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("crmImportEpsCsv"))));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("tesseramentoImportResult")) != nullptr; }));
    const QList<fake::RecordedRequest> uploads = requestsTo(QStringLiteral("POST"), kImport);
    ASSERT_EQ(uploads.size(), 1);
    const QList<fake::FormPart> parts = uploads.first().multipartParts();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts.first().name, QStringLiteral("file"));
    EXPECT_EQ(parts.first().filename, QStringLiteral("risposta-csen.xlsx"));
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(parts.first().bytes, original.readAll()) << "the file is sent as chosen";
    // The sheet has five rows, and the header is not counted. The three results must add up to the
    // same number: 2 updated, 1 skipped and 1 error make 4.
    EXPECT_EQ(shown<QLabel>(QStringLiteral("tessImportTotal"))->text(), QStringLiteral("4 righe nel file"));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("tessImportUpdated"))->property("value").toInt(), 2);
    EXPECT_EQ(shown<QWidget>(QStringLiteral("tessImportSkipped"))->property("value").toInt(), 1);
    EXPECT_EQ(shown<QWidget>(QStringLiteral("tessImportErrors"))->property("value").toInt(), 1);
    keepShot(QStringLiteral("owner-crm-import-result-1440x900.png"));
    // The cards are read again only after the result has been closed. The number was taken before
    // the upload, so a reload at any point since then would show here.
    EXPECT_EQ(backend.count(kGet, QStringLiteral("/api/staff/members/tesseramento")), cardReads) << "no reload before the dialog closes";
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("tessImportClose"))));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return backend.count(kGet, QStringLiteral("/api/staff/members/tesseramento")) > cardReads;
    }));

    // Failures: the reply's detail, or "Importazione fallita" for a time-out.
    auto* section = shown<crm_docs::TesseramentoSection>(QStringLiteral("crmTesseramento"));
    ASSERT_TRUE(section);
    backend.script(QStringLiteral("POST"), kImport, fake::Reply::detail(400, QStringLiteral("Colonna codice fiscale mancante")), 1);
    // For a refused upload the toast is the backend's own sentence, unchanged, so the owner learns
    // which column is missing.
    testsupport::run(section->importFile("a;b\n", QStringLiteral("risposta.csv")));
    EXPECT_EQ(toast(), QStringLiteral("Colonna codice fiscale mancante"));
    backend.script(QStringLiteral("POST"), kImport, fake::Reply::silent(), 1);
    testsupport::Pending<std::monostate> slow;
    // Started without waiting, because the backend does not answer and only the moving clock can
    // bring the time-out. One silent reply is enough to reach the message here, whereas the
    // timed-out list reads needed two.
    testsupport::start(section->importFile("a;b\n", QStringLiteral("risposta.csv")), slow);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return slow.done; }, 500));
    EXPECT_EQ(toast(), QStringLiteral("Importazione fallita"));
    // The busy flag must be cleared on failure too, or the section would still count as importing
    // after the time-out.
    EXPECT_FALSE(section->importBusy());
    // Over 10 MB: refused before any upload.
    const int posts = int(requestsTo(QStringLiteral("POST"), kImport).size());
    // One byte over the limit, the smallest size that must be refused. The unchanged number of
    // uploads shows that the check comes before the request, and the toast names the limit.
    testsupport::run(section->importFile(QByteArray(int(crm_docs::kMaxReplyFileBytes) + 1, 'x'), QStringLiteral("grande.csv")));
    EXPECT_EQ(int(requestsTo(QStringLiteral("POST"), kImport).size()), posts);
    EXPECT_TRUE(toast().contains(QStringLiteral("10 MB")));
}

}  // namespace owner_crm_flows_test
