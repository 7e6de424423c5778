// The AI coach's chat in the real program against the fake backend and its
// scripted coach: opened from the sidebar (the side panel) and as a page,
// the disclaimer gate with a waiting question, suggestions by role, a
// picture attached through the file picker, the archive, and the four
// actions the screen follows up itself. With MOVARA_SCREENSHOT_DIR set it
// keeps pictures of the chat (scripts/screenshot-coach).

#include "gym_app.h"

#include "providers/auth_notifier.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/router.h"
#include "providers/auth_notifier.h"
#include "providers/coach_chat_notifier.h"
#include "providers/veyla_prompt_provider.h"
#include "screens/client/home/coach_chat_screen.h"
#include "support/fake_chat.h"
#include "support/fake_coach.h"
#include "support/fake_gym.h"
#include "support/animation_time.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/app_dialogs.h"
#include "widgets/coach/coach_action_card.h"
#include "widgets/coach/coach_action_previews.h"
#include "widgets/coach/coach_bubbles.h"
#include "widgets/client_record/client_full_details_sheet.h"
#include "widgets/coach/coach_text_view.h"
#include "widgets/file_pickers.h"
#include "widgets/home/home_veyla_panel.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/sidebar_kit.h"
#include "widgets/shell/surface_openers.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QJsonDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <source_location>

using testsupport::waitUntil;

namespace {

// The id that demo.trainer signs in with. The tests build this user's preference keys and
// conversation storage key from it and look up his threads in the fake coach, so it has to match
// the fake backend's user.
const QString kTrainerId = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
const QString kChat = QStringLiteral("/api/coach/chat");

// Runs each test against a whole GymApp window on top of the fake session. The helpers look
// widgets up afresh on every call, because opening, closing and answering in the chat replaces or
// hides widgets, and a kept pointer could be stale.
class CoachChatScreenTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Written before the app is built, so the onboarding tour already counts as dismissed when
        // the first home screen comes up and does not lie over the widgets the tests click.
        session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
        // The theme is created before the window and released after it in TearDown, so the window
        // lives entirely inside the theme's lifetime. Without pictures it stays null and the tests
        // run without it.
        if (testsupport::ProgramTheme::picturesWanted()) theme = std::make_unique<testsupport::ProgramTheme>();
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1100, 760);
        app->show();
        // The helpers rely on isVisible and on simulated clicks, which need a window that is
        // really on screen. A failed ASSERT here is fatal in SetUp, so the test body does not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    }
    // The order matters: the file dialog handler goes first because it can hold a reference to a
    // local of the finished test, an open side panel is closed while its window still exists, and
    // the app is deleted before the session whose container it was built on.
    void TearDown() override {
        setFileDialogForTesting({});
        if (SidePanelHostView* open = openSidePanelHost()) open->close();
        app.reset();
        QCoreApplication::processEvents();
        theme.reset();
        SessionTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }
    // Returns false at once when the sign-in is refused. Otherwise it waits, with the test clock
    // moving, until the router stands at the user's home; the router pointer is tested first
    // because it may still be null while polling.
    bool signInTo(const QString& user, const QString& home) {
        if (!session->signIn(user)) return false;
        return testsupport::waitUntilAdvancing(clock, [&] { return app->router() && app->router()->location() == home; });
    }
    // Writes the same per-user key the screen writes on acceptance, so the chat opens without its
    // dialog. It has to be called before the chat is opened.
    void acceptDisclaimerBeforehand(const QString& uid) {
        session->prefs->setBool(QStringLiteral("coach_disclaimer_accepted_v1_") + uid, true);
    }
    // Returns the first match that is on screen, or null. isVisible also requires the ancestors to
    // be shown, so a widget left in a hidden panel does not count. The default null name matches
    // by type alone, and a null result makes the call usable as a wait condition.
    template <typename T>
    T* visible(const QString& name = QString()) {
        for (T* w : app->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    CoachChatScreen* chat() { return visible<CoachChatScreen>(); }
    // Opens the chat from the sidebar's Veyla entry (the side panel on this wide window).
    CoachChatScreen* openFromSidebar() {
        auto* entry = visible<VeylaSidebarItem>(QStringLiteral("veylaSidebarItem"));
        // EXPECT and a manual return are used because ASSERT macros return without a value and
        // cannot be used in a function that returns a pointer. Callers have to check the result
        // for null themselves.
        EXPECT_TRUE(entry);
        if (!entry) return nullptr;
        QTest::mouseClick(entry, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return chat() != nullptr; }));
        return chat();
    }
    QWidget* dialogButton(const char* name) { return visible<QWidget>(QString::fromLatin1(name)); }
    // A dialog's buttons are shown a turn after its content.
    void pressWhenShown(const char* name, std::source_location at = std::source_location::current()) {
        // The default source location is evaluated at the caller, so a failure names the line of
        // the test and not of this helper. If the wait runs out, the code goes on to press, which
        // then fails on the null widget instead of clicking it.
        EXPECT_TRUE(waitUntil([&] { return dialogButton(name) != nullptr; })) << "no " << name << " at line " << at.line();
        press(dialogButton(name), at);
    }
    void press(QWidget* w, std::source_location at = std::source_location::current()) {
        // A failed ASSERT leaves only this helper; the calling test continues with its next
        // statement. The steps that follow a press therefore wait for its effect rather than
        // assume it.
        ASSERT_TRUE(w) << "nothing to press at line " << at.line();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    CoachChatNotifier& coach() { return *c().read(coachChatProvider); }
    // Lists the visible cards in object tree order, which the tests use as the order of the
    // actions in a reply. Call it again after a state change, since a card may have been rebuilt
    // with its new verdict.
    QList<CoachActionCard*> cards() {
        QList<CoachActionCard*> out;
        for (CoachActionCard* card : app->findChildren<CoachActionCard*>())
            if (card->isVisible()) out << card;
        return out;
    }
    // Gives an empty string when there is no toast or it has no message label, so it can be polled
    // until the expected text appears.
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    // Leaves the chat the way it was opened: the side panel closes, the page is left.
    bool closeChat(CoachChatScreen* screen) {
        // An open side panel host means the chat is docked; without one the chat is a page on the
        // route stack. The result tells whether the screen really disappeared within the wait.
        if (SidePanelHostView* open = openSidePanelHost()) {
            open->close();
        } else {
            popRoute(screen);
        }
        return waitUntil([&] { return chat() == nullptr; });
    }
    // Changes the colours and the application style for the whole process, not for one window. The
    // tests that call it therefore end by setting the dark look again, so that later tests start
    // from the same state.
    static void setLook(bool light) {
        ClientColors::setLight(light);
        AppTheme::apply(*qApp);
    }
    // Waits for at least n cards, not exactly n, so a test that needs a particular number has to
    // compare the size itself.
    bool waitForCards(qsizetype n) { return waitUntil([&] { return cards().size() >= n; }); }
    void keep(const QString& name) {
        if (!testsupport::ProgramTheme::picturesWanted()) return;
        // Lets pending layout and paint events run first, so the picture shows the state the test
        // has just reached.
        QCoreApplication::processEvents();
        testsupport::keepScreenshot(app.get(), name);
    }
    std::unique_ptr<testsupport::ProgramTheme> theme;  // the program's look while pictures are kept
    // Declared after the theme and so destroyed before it, the same order that TearDown keeps by
    // hand.
    std::unique_ptr<GymApp> app;
};

}  // namespace

// Takes one user through refusing, accepting and reopening, then a second user through the first
// opening, all on the same preferences. The pending prompt provider carries the question into the
// chat, and it must be empty again after either answer.
TEST_F(CoachChatScreenTest, TheDisclaimerGatesTheChatAndAWaitingQuestionPerUser) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    // Set before the chat opens, so the screen finds the question already waiting while the
    // disclaimer is still unanswered.
    c().notifier(veylaPendingPromptProvider).set(QStringLiteral("  Chi dei miei clienti non si allena da 10 giorni?  "));
    CoachChatScreen* screen = openFromSidebar();
    ASSERT_TRUE(screen);
    // The fixture's window is 1100 wide, above the 900 at which the chat changes from a page to
    // the side panel.
    EXPECT_TRUE(screen->docked());
    ASSERT_TRUE(waitUntil([&] { return dialogButton("coachDisclaimerAccept") != nullptr; }));
    auto* text = visible<QLabel>(QStringLiteral("coachDisclaimerText"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->text().contains(QStringLiteral("NON costituiscono consulenza medica")));
    EXPECT_FALSE(visible<AppDialogBox>()->hasCloseButton());  // only the two answers close it

    // "Annulla": the chat closes, the waiting question is dropped, nothing was sent.
    pressWhenShown("coachDisclaimerCancel");
    ASSERT_TRUE(waitUntil([&] { return openSidePanelHost() == nullptr; }));
    EXPECT_FALSE(c().read(veylaPendingPromptProvider).has_value());
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kChat), 0);

    // "Accetto": stored for this user, the waiting question leaves at once.
    c().notifier(veylaPendingPromptProvider).set(QStringLiteral("Chi dei miei clienti non si allena da 10 giorni?"));
    screen = openFromSidebar();
    ASSERT_TRUE(waitUntil([&] { return dialogButton("coachDisclaimerAccept") != nullptr; }));
    pressWhenShown("coachDisclaimerAccept");
    // This returns once the request has arrived, not once it is answered. The reply is waited for
    // further down, where two messages mean the question and the coach's answer.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kChat));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kChat).first().jsonObject().value("message").toString(),
              QStringLiteral("Chi dei miei clienti non si allena da 10 giorni?"));
    // A key that was never written gives no value, which counts as not accepted here.
    EXPECT_TRUE(session->prefs->getBool(QStringLiteral("coach_disclaimer_accepted_v1_") + kTrainerId).value_or(false));
    EXPECT_FALSE(c().read(veylaPendingPromptProvider).has_value());
    ASSERT_TRUE(waitUntil([&] { return !coach().state().sending && coach().state().messages.size() == 2; }));

    // The next opening asks nothing; a question left meanwhile is sent by the open chat.
    openSidePanelHost()->close();
    ASSERT_TRUE(waitUntil([&] { return openSidePanelHost() == nullptr; }));
    screen = openFromSidebar();
    // Gives work posted by the opening a turn to run. Without it the check for a missing button
    // could pass merely because nothing had happened yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogButton("coachDisclaimerAccept"), nullptr);
    c().notifier(veylaPendingPromptProvider).set(QStringLiteral("Grazie!"));
    // The count covers the whole test: the question sent on acceptance is the first request and
    // this one the second.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kChat, 2));
    openSidePanelHost()->close();
    ASSERT_TRUE(waitUntil([&] { return openSidePanelHost() == nullptr; }));

    // The flag is per user: the owner is asked again, with the owner's words.
    testsupport::run(session->notifier().logout());
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    openFromSidebar();
    ASSERT_TRUE(waitUntil([&] { return visible<QLabel>(QStringLiteral("coachDisclaimerText")) != nullptr; }));
    EXPECT_TRUE(visible<QLabel>(QStringLiteral("coachDisclaimerText"))->text().contains(QStringLiteral("iscritti e abbonamenti")));
}

// Opened from the sidebar, the panel slides in first: the disclaimer is not
// built during the slide (its frames draw the panel and the page under it),
// and comes in a turn of its own once the panel is in place.
TEST_F(CoachChatScreenTest, TheDisclaimerIsBuiltOnceThePanelHasSlidIntoPlace) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    // The other tests here do not switch animations on. This one needs a real slide, because
    // without one there would be no frames during which the disclaimer could be built too early.
    AppAnim::setEnabled(true);
    // A local object whose destructor switches animations off again, also when a failed ASSERT
    // returns from the middle of the test.
    struct MotionOff {
        ~MotionOff() { AppAnim::setEnabled(false); }
    } motionOff;
    testsupport::AnimationTime motion;  // the slide moves only when the test moves it
    // Counts with findChildren instead of visible(), so a disclaimer that is already built but
    // still hidden is counted too. Building it is the cost that must not fall into the slide.
    const auto disclaimers = [&] { return app->findChildren<QWidget*>(QStringLiteral("coachDisclaimerText")).size(); };
    CoachChatScreen* screen = openFromSidebar();
    ASSERT_TRUE(screen);
    SidePanelHostView* panel = openSidePanelHost();
    ASSERT_TRUE(panel);
    auto* scope = SidePanelHostScope::maybeOf(screen);
    ASSERT_TRUE(scope);
    int frames = 0;
    int builtWhileSliding = 0;
    EXPECT_TRUE(scope->isSlidingIn());
    EXPECT_TRUE(panel->isSliding());
    // The limit of 40 frames of 16 ms, 640 ms in all, keeps a slide that never ends from hanging
    // the test; the check after the loop then reports it.
    while (scope->isSlidingIn() && frames < 40) {
        // Looked at before each step of the animation. The counts are added up, so a disclaimer
        // that exists in just one of the frames still leaves the sum above zero.
        builtWhileSliding += int(disclaimers());
        ASSERT_TRUE(motion.advance(16));
        ++frames;
    }
    EXPECT_FALSE(scope->isSlidingIn()) << "the slide took " << SidePanelHostView::kOpenMs << " ms";
    // The number of whole 16 ms frames in the opening time, less one for rounding at the ends.
    // With an opening time of 240 ms, for example, it would be 240 / 16 - 1 = 14 frames; a panel
    // that jumped into place would give far fewer.
    EXPECT_GE(frames, SidePanelHostView::kOpenMs / 16 - 1) << "the panel slid in over several frames";
    EXPECT_EQ(builtWhileSliding, 0) << "the disclaimer was built while the panel slid in";
    // In place: the disclaimer follows, and gates the chat as before.
    ASSERT_TRUE(waitUntil([&] { return motion.advance(16) && dialogButton("coachDisclaimerAccept") != nullptr; }));
    EXPECT_EQ(disclaimers(), 1);
    EXPECT_FALSE(screen->disclaimerAccepted());
    pressWhenShown("coachDisclaimerAccept");
    ASSERT_TRUE(waitUntil([&] { return motion.advance(16) && screen->disclaimerAccepted(); }));
}

// Runs the same steps for two roles one after the other in one window. Each round ends with the
// requests cleared, the panel closed and the user logged out, so the counts and the suggestions of
// the next round start clean.
TEST_F(CoachChatScreenTest, TheEmptyViewSuggestsByRoleAndASuggestionIsSentAtOnce) {
    // The expected number of suggestions and the first one's text, per user. The same text is
    // compared with the box's property and later with the message that was sent.
    struct Case {
        const char* user;
        const char* home;
        qsizetype suggestions;
        const char* first;
    } cases[] = {{"demo.owner", "/owner", 6, "Come sta andando la palestra?"},
                 {"demo.nutri", "/nutritionist", 4, "Chi dei miei clienti non si allena da 10 giorni?"}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.user);
        ASSERT_TRUE(signInTo(QString::fromLatin1(tc.user), QString::fromLatin1(tc.home)));
        // The ids of these users are not constants in this test, so the id for the disclaimer key
        // is taken from the signed-in user, before the chat is opened.
        const std::optional<User> user = c().read(currentUserProvider);
        ASSERT_TRUE(user);
        acceptDisclaimerBeforehand(user->id);
        CoachChatScreen* screen = openFromSidebar();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(waitUntil([&] { return screen->disclaimerAccepted(); }));
        QList<QWidget*> boxes;
        for (QWidget* w : screen->findChildren<QWidget*>(QStringLiteral("coachSuggestion")))
            if (w->isVisible()) boxes << w;
        ASSERT_EQ(boxes.size(), tc.suggestions);
        EXPECT_EQ(boxes.first()->property("suggestion").toString(), QString::fromLatin1(tc.first));
        // Without messages the header has no chat actions; the archive button is there.
        EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("coachNewChat"))->isVisible());
        EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("coachArchive"))->isVisible());
        keep(QStringLiteral("coach-empty-") + QString::fromLatin1(tc.user));

        if (testsupport::ProgramTheme::picturesWanted() && QLatin1String(tc.user) == QLatin1String("demo.owner")) {
            // The owner's cards with their previews: the post, the offer, the banner draft.
            screen->composer()->setPlainText(QStringLiteral("#azioni"));
            screen->send();
            ASSERT_TRUE(waitForCards(13));
            // Holds the picture back until no visible card has a banner that is still being
            // generated. Cards without a banner body are passed over.
            ASSERT_TRUE(waitUntil([&] {
                for (CoachActionCard* card : cards())
                    if (auto* b = card->findChild<CoachBannerCardBody*>(); b && b->generating()) return false;
                return true;
            }));
            for (const char* type : {"create_post", "create_offer", "open_banner_composer"}) {
                for (CoachActionCard* card : cards())
                    if (card->property("actionType").toString() == QLatin1String(type))
                        screen->findChild<QScrollArea*>(QStringLiteral("coachList"))->ensureWidgetVisible(card, 0, 0);
                keep(QStringLiteral("coach-owner-") + QString::fromLatin1(type));
            }
            // Empties the conversation, which brings the suggestions back for the steps below.
            testsupport::run(coach().startNewChat());
            // The size is tested before first() is called, because first() must not be called on
            // an empty list.
            ASSERT_TRUE(waitUntil([&] { return screen->findChildren<QWidget*>(QStringLiteral("coachSuggestion")).size() > 0 &&
                                               screen->findChildren<QWidget*>(QStringLiteral("coachSuggestion")).first()->isVisible(); }));
            // The boxes are collected again, since those found before the conversation may have
            // been replaced or hidden.
            boxes.clear();
            for (QWidget* w : screen->findChildren<QWidget*>(QStringLiteral("coachSuggestion")))
                if (w->isVisible()) boxes << w;
            // Forgets the request made for the pictures. Otherwise the check for exactly one
            // request at the end of the round would count two.
            backend.clearRequests();
        }
        // The answer is held until releaseHeld, so the typing dots and the refused Enter can be
        // checked in a state that lasts, not in a short gap before the reply.
        backend.script("POST", kChat, fake::Reply::json(QJsonObject{{"reply", "Ecco il quadro."}}).heldBack(), 1);
        press(boxes.first());
        // The empty view gives way to the question and the typing dots.
        ASSERT_TRUE(waitUntil([&] { return visible<QWidget>(QStringLiteral("coachTyping")) != nullptr; }));
        EXPECT_EQ(coach().state().messages.first().text, QString::fromLatin1(tc.first));
        EXPECT_TRUE(screen->composer()->toPlainText().isEmpty());
        // While the answer is on its way Enter sends nothing and the text stays.
        screen->composer()->setPlainText(QStringLiteral("ancora una"));
        QTest::keyClick(screen->composer(), Qt::Key_Return);
        EXPECT_EQ(screen->composer()->toPlainText(), QStringLiteral("ancora una"));
        // The answer goes once the question and the refused Enter are done.
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kChat, 1));
        EXPECT_TRUE(coach().state().sending);
        backend.releaseHeld(kChat);
        ASSERT_TRUE(waitUntil([&] { return !coach().state().sending; }));
        // Counted after the answer has come in: a message that Enter had queued instead of
        // refusing would show up here as a second request.
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kChat), 1);
        EXPECT_FALSE(visible<QWidget>(QStringLiteral("coachTyping")));
        EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("coachNewChat"))->isVisible());
        backend.clearRequests();
        openSidePanelHost()->close();
        ASSERT_TRUE(waitUntil([&] { return openSidePanelHost() == nullptr; }));
        testsupport::run(session->notifier().logout());
    }
}

// A client asks from the home's coach panel: the question waits for the
// disclaimer, then leaves by itself; the side panel on a wide window, the
// page on a narrow one.
TEST_F(CoachChatScreenTest, AClientsQuestionFromTheHomePanelIsSentOnceTheDisclaimerIsAccepted) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    const bool pictures = testsupport::ProgramTheme::picturesWanted();
    int asked = 0;
    // Without pictures there are two rounds, dark at both sizes; with pictures there are four, and
    // the requests add up across them.
    for (const bool light : pictures ? QList<bool>{false, true} : QList<bool>{false}) {
        setLook(light);
        const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const QSize size : {QSize(1440, 900), QSize(880, 700)}) {
            SCOPED_TRACE(size.width());
            const QString shot = QStringLiteral("%1x%2-%3").arg(size.width()).arg(size.height()).arg(look);
            app->resize(size);
            QCoreApplication::processEvents();
            // Each round starts with an empty conversation, so the later wait for exactly two
            // messages holds. Kept from the round before, the list would grow to four.
            testsupport::run(coach().startNewChat());
            HomeVeylaPanel* panel = nullptr;
            // The pointer is assigned inside the condition, so the panel used below is the one
            // found visible after the resize.
            ASSERT_TRUE(waitUntil([&] { return (panel = visible<HomeVeylaPanel>()) != nullptr; }));
            const QString question = QStringLiteral("Come sta andando il mio peso nelle ultime settimane?");
            QTest::keyClicks(panel->input(), question);
            QTest::keyClick(panel->input(), Qt::Key_Return);
            CoachChatScreen* screen = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (screen = chat()) != nullptr; }));
            EXPECT_EQ(screen->docked(), size.width() > 900);
            // Only the first round meets the dialog. Acceptance is stored in the preferences, so
            // in later rounds the question leaves without being asked about.
            if (asked == 0) {
                // The first time on this device: nothing leaves before "Accetto".
                ASSERT_TRUE(waitUntil([&] { return dialogButton("coachDisclaimerAccept") != nullptr; }));
                EXPECT_TRUE(visible<QLabel>(QStringLiteral("coachDisclaimerText"))->text().contains(QStringLiteral("trainer")));
                keep(QStringLiteral("coach-client-disclaimer-") + shot);
                EXPECT_EQ(backend.count(QStringLiteral("POST"), kChat), 0);
                pressWhenShown("coachDisclaimerAccept");
            }
            // The requests are not cleared between rounds, so the total is awaited: one in the
            // first round, two in the second.
            ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kChat, ++asked));
            EXPECT_EQ(backend.requests(QStringLiteral("POST"), kChat).last().jsonObject().value("message").toString(), question);
            ASSERT_TRUE(waitUntil([&] { return !coach().state().sending && coach().state().messages.size() == 2; }));
            EXPECT_EQ(coach().state().messages.first().text, question);
            // The state holds the two messages before their widgets need be on screen. Waiting for
            // two visible bubbles makes sure the picture shows both the question and the answer.
            ASSERT_TRUE(waitUntil([&] {
                int bubbles = 0;
                for (CoachBubble* b : screen->findChildren<CoachBubble*>()) bubbles += b->isVisible();
                return bubbles == 2;
            }));
            keep(QStringLiteral("coach-client-") + shot);
            ASSERT_TRUE(closeChat(screen));
        }
    }
    setLook(false);
}

// Picks three files in turn through one replaced file dialog: one that is no picture, one small
// enough to go as it is, and one that must be scaled down. The last is followed all the way into
// the request body.
TEST_F(CoachChatScreenTest, APictureIsShrunkBeforeItLeavesAndAFileThatIsNotOneIsRefused) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    acceptDisclaimerBeforehand(kTrainerId);
    CoachChatScreen* screen = openFromSidebar();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->disclaimerAccepted(); }));
    QTemporaryDir dir;
    // A large photo, as a phone takes it.
    QImage photo(4032, 3024, QImage::Format_RGB32);
    photo.fill(QColor(0x6b, 0x72, 0x80));
    // The scattered coloured pixels give the JPEG something to encode. A plain grey area of this
    // size would compress to very little, and the comparison of file sizes below would say little.
    for (int y = 0; y < photo.height(); y += 8)
        for (int x = 0; x < photo.width(); x += 8) photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    // The names carry upper case extensions or none at all, so the attachment code has to cope
    // with files whose names are no neat guide to their type.
    const QString big = dir.filePath(QStringLiteral("IMG_2041.JPG"));
    ASSERT_TRUE(photo.save(big, "JPG", 98));
    const QString fake = dir.filePath(QStringLiteral("scheda"));
    {
        // The inner block closes the file, and so flushes its text to disk, before the file is
        // picked.
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all, only text");
    }
    const QString small = dir.filePath(QStringLiteral("FORMA.PNG"));
    ASSERT_TRUE(QImage(300, 200, QImage::Format_ARGB32).save(small, "PNG"));

    QString picked;
    // The handler reads picked at the moment the dialog would open, so each step only changes that
    // variable. It refers to a local of this test and must not be called after the test ends;
    // TearDown removes it.
    setFileDialogForTesting([&picked](const FileDialogRequest&) { return QStringList{picked}; });
    picked = fake;
    testsupport::run(screen->attachImage());
    EXPECT_FALSE(screen->attachment().has_value());
    EXPECT_TRUE(waitUntil([&] { return toastText().contains(QStringLiteral("non è un'immagine")); })) << toastText().toStdString();

    picked = small;
    testsupport::run(screen->attachImage());
    ASSERT_TRUE(screen->attachment());
    EXPECT_EQ(screen->attachment()->mime, QStringLiteral("image/png"));  // already small: as picked
    press(visible<QWidget>(QStringLiteral("coachAttachmentRemove")));  // the badge takes it away
    EXPECT_FALSE(screen->attachment().has_value());
    EXPECT_FALSE(visible<QWidget>(QStringLiteral("coachAttachment")));

    picked = big;
    testsupport::run(screen->attachImage());  // replaces the earlier one
    ASSERT_TRUE(screen->attachment());
    EXPECT_EQ(screen->attachment()->mime, QStringLiteral("image/jpeg"));
    const QImage sent = QImage::fromData(screen->attachment()->bytes);
    // The longer side is brought to 1280 and the proportions are kept: 4032 / 1280 = 3.15, and
    // 3024 / 3.15 = 960.
    EXPECT_EQ(sent.size(), QSize(1280, 960));
    // The picture now has about a tenth of the pixels, so the bytes have to fall well below a
    // quarter of the file's size.
    EXPECT_LT(screen->attachment()->bytes.size(), QFileInfo(big).size() / 4);
    EXPECT_TRUE(visible<QWidget>(QStringLiteral("coachAttachment")));
    keep(QStringLiteral("coach-attachment-1100x760"));

    // Sent without text: the preview goes, the bubble shows the picture only.
    screen->send();
    EXPECT_FALSE(visible<QWidget>(QStringLiteral("coachAttachment")));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kChat));
    const QJsonObject body = backend.requests(QStringLiteral("POST"), kChat).last().jsonObject();
    // A missing field and an empty string both read as an empty string here, so the check accepts
    // either form of a message without text.
    EXPECT_EQ(body.value("message").toString(), QString());
    EXPECT_EQ(body.value("image_mime").toString(), QStringLiteral("image/jpeg"));
    // Decodes the field back into a picture, which shows that the shrunk bytes were sent and that
    // they survived the base64 step intact.
    EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(body.value("image_b64").toString().toLatin1())).size(), QSize(1280, 960));
    ASSERT_TRUE(waitUntil([&] { return !coach().state().sending; }));
    CoachBubble* bubble = nullptr;
    for (CoachBubble* b : screen->findChildren<CoachBubble*>())
        if (b->isVisible() && b->isUser()) bubble = b;
    ASSERT_TRUE(bubble);
    EXPECT_TRUE(bubble->showsImage());
}

TEST_F(CoachChatScreenTest, TheArchiveListsReopensAndDeletesEarlierConversations) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    acceptDisclaimerBeforehand(kTrainerId);
    // Two earlier threads on the program's clock: a day and a half ago, and one without a readable time.
    fake::FakeCoach& coachBackend = backend.gym().coach();
    // Removes the threads the trainer already has on the fake server, so the one added below is
    // the only row. The later checks for an archive of one, and then for an empty one, depend on
    // this.
    for (const fake::FakeCoach::Thread& t : coachBackend.threadsOf(kTrainerId)) testsupport::run(coach().deleteArchivedChat(t.id));
    coachBackend.putThread(kTrainerId, {QStringLiteral("t-old"), QStringLiteral("Carichi di Dalvo"),
                                        QJsonArray{QJsonObject{{"role", "user"}, {"text", "Come sta andando Dalvo con i carichi?"}},
                                                   QJsonObject{{"role", "model"}, {"text", "Bene: **+8%** sullo squat."}}},
                                        clock.nowMs() - 36LL * 3600 * 1000});
    CoachChatScreen* screen = openFromSidebar();
    ASSERT_TRUE(screen);
    press(screen->findChild<QWidget*>(QStringLiteral("coachArchive")));
    ASSERT_TRUE(waitUntil([&] { return visible<QWidget>(QStringLiteral("coachArchiveRow")) != nullptr; }));
    QWidget* row = visible<QWidget>(QStringLiteral("coachArchiveRow"));
    EXPECT_EQ(row->property("threadTitle").toString(), QStringLiteral("Carichi di Dalvo"));
    bool subtitleShown = false;
    // One label with exactly this text is enough. Its message count comes from the two entries of
    // the thread stored above.
    for (QLabel* l : row->findChildren<QLabel*>()) subtitleShown |= l->text() == QStringLiteral("ieri · 2 messaggi");
    EXPECT_TRUE(subtitleShown);
    keep(QStringLiteral("coach-archive-1100x760"));

    // Opening it closes the dialog and makes it the conversation.
    press(row);
    ASSERT_TRUE(waitUntil([&] { return coach().state().messages.size() == 2; }));
    EXPECT_EQ(coach().threadId().value_or(QString()), QStringLiteral("t-old"));
    EXPECT_FALSE(visible<QWidget>(QStringLiteral("coachArchiveRow")));

    // Starting over keeps it on the server; deleting it from the archive removes it.
    press(screen->findChild<QWidget*>(QStringLiteral("coachNewChat")));
    // Waits for both halves: the conversation on screen is empty, and the archive has been loaded
    // again and still holds the thread.
    ASSERT_TRUE(waitUntil([&] { return coach().state().messages.isEmpty() && coach().state().archive.size() == 1; }));
    press(screen->findChild<QWidget*>(QStringLiteral("coachArchive")));
    ASSERT_TRUE(waitUntil([&] { return visible<QWidget>(QStringLiteral("coachArchiveDelete")) != nullptr; }));
    press(visible<QWidget>(QStringLiteral("coachArchiveDelete")));
    ASSERT_TRUE(waitUntil([&] { return dialogButton("coachArchiveDeleteConfirm") != nullptr; }));
    pressWhenShown("coachArchiveDeleteConfirm");
    ASSERT_TRUE(waitUntil([&] { return visible<QLabel>(QStringLiteral("coachArchiveEmpty")) != nullptr; }));
    // Looks at the fake server itself, so a row that had only vanished from the dialog would not
    // be enough.
    EXPECT_TRUE(coachBackend.threadsOf(kTrainerId).isEmpty());
}

// A long stored conversation: the newest rows come first, the older ones
// follow in order above them, and the list ends at its end.
TEST_F(CoachChatScreenTest, ALongStoredConversationIsShownWholeInOrderAndAtItsEnd) {
    constexpr int kCount = 27;
    QJsonArray msgs;
    // The messages alternate, even numbers from the user and odd ones from the coach, and each
    // carries its number in the text. The order and the sender can then be checked from the
    // bubbles alone.
    for (int i = 0; i < kCount; ++i)
        msgs.append(QJsonObject{{"role", i % 2 ? "model" : "user"},
                                {"text", QStringLiteral("Messaggio numero %1 della conversazione, abbastanza lungo da andare a capo nella bolla.").arg(i)}});
    // Stored before the sign-in, so the conversation is already there when the notifier loads this
    // user's chat.
    session->prefs->setString(CoachChatNotifier::storageKey(kTrainerId),
                              QString::fromUtf8(QJsonDocument(QJsonObject{{"uid", kTrainerId}, {"msgs", msgs}}).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    acceptDisclaimerBeforehand(kTrainerId);
    ASSERT_TRUE(waitUntil([&] { return coach().state().messages.size() == kCount; }));
    {
        // Before any event turn a fresh screen holds only the newest rows.
        CoachChatScreen fresh(c(), true);
        const QList<CoachBubble*> first = fresh.findChildren<CoachBubble*>();
        ASSERT_FALSE(first.isEmpty());
        EXPECT_LT(first.size(), kCount / 2);
        for (CoachBubble* b : first) {
            // Takes the third word, counted from zero as 2, which is the message number:
            // "Messaggio numero 20 della ..." gives 20. With ten bubbles built, for example, only
            // the numbers from 27 - 10 = 17 upwards pass.
            const int n = b->textView()->text().section(QLatin1Char(' '), 2, 2).toInt();
            EXPECT_GE(n, kCount - first.size()) << b->textView()->text().toStdString();
        }
    }
    CoachChatScreen* screen = openFromSidebar();
    ASSERT_TRUE(screen);
    auto bubbles = [&] {
        QList<CoachBubble*> out = screen->findChildren<CoachBubble*>();
        out.removeIf([](CoachBubble* b) { return !b->isVisible(); });
        // findChildren follows the order in which the widgets were added, and older rows are added
        // after newer ones. Sorting by height in the window gives the order a reader sees.
        std::sort(out.begin(), out.end(), [](CoachBubble* a, CoachBubble* b) { return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y(); });
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return bubbles().size() == kCount; }));
    const QList<CoachBubble*> shown = bubbles();
    for (int i = 0; i < kCount; ++i) {
        EXPECT_TRUE(shown.at(i)->textView()->text().startsWith(QStringLiteral("Messaggio numero %1 ").arg(i))) << i;
        EXPECT_EQ(shown.at(i)->isUser(), i % 2 == 0) << i;
    }
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("coachList"));
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    // Older rows inserted above keep enlarging the scroll range, so the position is waited for and
    // not read just once.
    EXPECT_TRUE(waitUntil([&] { return bar->value() == bar->maximum(); })) << bar->value() << " of " << bar->maximum();
}

// Measures what exists when the list is first painted, in a panel of fixed size. The count has to
// be tight from both sides: the rows fill the list, and one row fewer would not.
TEST_F(CoachChatScreenTest, TheFirstFrameHoldsTheRowsThatFillTheListAndTheOlderOnesFollowIt) {
    constexpr int kCount = 40;
    QJsonArray msgs;
    for (int i = 0; i < kCount; ++i)
        msgs.append(QJsonObject{{"role", i % 2 ? "model" : "user"},
                                {"text", QStringLiteral("Messaggio numero %1: una risposta di qualche riga, con abbastanza parole da andare a capo "
                                                        "più volte nella bolla del pannello laterale.").arg(i)}});
    session->prefs->setString(CoachChatNotifier::storageKey(kTrainerId),
                              QString::fromUtf8(QJsonDocument(QJsonObject{{"uid", kTrainerId}, {"msgs", msgs}}).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    acceptDisclaimerBeforehand(kTrainerId);
    ASSERT_TRUE(waitUntil([&] { return coach().state().messages.size() == kCount; }));

    QWidget panel;
    panel.resize(420, 640);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // A child of the local panel, which deletes it at the end of the test; it must not be deleted
    // separately.
    auto* screen = new CoachChatScreen(c(), true, &panel);
    auto* list = screen->findChild<QWidget*>(QStringLiteral("coachListHost"));
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("coachList"));
    ASSERT_TRUE(list && scroll);
    QList<int> builtAtFirstFrame;
    int rowsHeight = 0;
    int oldestHeight = 0;
    // The probe runs this at the list's first paint. Reading the rows after the wait below would
    // be too late, as older rows could have been added by then.
    testsupport::FirstPaintProbe probe(list, [&] {
        int oldest = kCount;
        for (QWidget* row : list->findChildren<QWidget*>(QStringLiteral("coachMessageRow"), Qt::FindDirectChildrenOnly)) {
            const int index = row->property("messageIndex").toInt();
            builtAtFirstFrame << index;
            rowsHeight += row->height();
            // Starts from kCount, which is above every index, and remembers the height of the
            // lowest-numbered row for the check that nothing extra was built.
            if (index < oldest) {
                oldest = index;
                oldestHeight = row->height();
            }
        }
    });
    // The size is set before showing, so the screen knows the list's real height when it decides
    // how many rows the first frame needs.
    screen->setGeometry(panel.rect());
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return probe.painted(); }));
    // The newest messages, as many as fill the list, and not the whole conversation.
    ASSERT_FALSE(builtAtFirstFrame.isEmpty());
    // The child order is not relied on. After sorting, a last index of 39 and steps of one mean an
    // unbroken run up to the newest message.
    std::sort(builtAtFirstFrame.begin(), builtAtFirstFrame.end());
    EXPECT_LT(builtAtFirstFrame.size(), kCount / 2);
    EXPECT_EQ(builtAtFirstFrame.last(), kCount - 1);
    for (int i = 1; i < builtAtFirstFrame.size(); ++i) EXPECT_EQ(builtAtFirstFrame.at(i), builtAtFirstFrame.at(i - 1) + 1);
    const int spacing = list->layout()->spacing();
    // The height the rows have to cover: the visible part of the list less its top and bottom
    // margins.
    const int wanted = scroll->viewport()->height() - list->layout()->contentsMargins().top() - list->layout()->contentsMargins().bottom();
    // An example: with 600 to fill, a spacing of 12 and seven rows of 80, this gives 560 + 84 =
    // 644, which is enough. The check below then gives 480 + 72 = 552, so the seventh row was
    // needed.
    EXPECT_GE(rowsHeight + spacing * int(builtAtFirstFrame.size()), wanted);
    // Without its oldest row the list would not be full: nothing more was built.
    EXPECT_LT(rowsHeight - oldestHeight + spacing * int(builtAtFirstFrame.size() - 1), wanted);
    // The older rows follow the frame, and the list still ends at the newest message.
    ASSERT_TRUE(waitUntil([&] { return list->findChildren<QWidget*>(QStringLiteral("coachMessageRow"), Qt::FindDirectChildrenOnly).size() == kCount; }));
    QScrollBar* bar = scroll->verticalScrollBar();
    // A range of zero would also have value and maximum equal, so the wait asks for a list that
    // can really scroll.
    EXPECT_TRUE(waitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); })) << bar->value() << " of " << bar->maximum();
}

// Sends the same proposal twice in one reply, so one card can be renamed and the other can replace
// the existing workout. The answer is message 1 of the conversation, and its states 0 and 1 belong
// to the two cards.
TEST_F(CoachChatScreenTest, AProposedWorkoutWhoseNameExistsOffersAFreeNameOrTheReplacement) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    acceptDisclaimerBeforehand(kTrainerId);
    const QList<QJsonObject> existing = testsupport::run(c().read(trainerServiceProvider)->getWorkouts());
    ASSERT_FALSE(existing.isEmpty());
    const QJsonObject taken = existing.first();
    const QString takenTitle = taken.value("title").toString();
    QJsonObject action = fake::FakeCoach::actionOf(QStringLiteral("create_workout"));
    QJsonObject workout = action.value("workout").toObject();
    // Differs from the existing title in case and in surrounding spaces only, and must still be
    // taken for the same name. The suggestion keeps the proposal's capitals but not its spaces.
    workout.insert("title", QString(QStringLiteral("  ") + takenTitle.toUpper() + QStringLiteral(" ")));
    action.insert("workout", workout);
    action.remove("folder_name");
    backend.script("POST", kChat, fake::Reply::json(QJsonObject{{"reply", "Eccola."}, {"actions", QJsonArray{action, action}}}), 1);

    CoachChatScreen* screen = openFromSidebar();
    ASSERT_TRUE(waitUntil([&] { return screen->disclaimerAccepted(); }));
    screen->composer()->setPlainText(QStringLiteral("Una scheda"));
    screen->send();
    ASSERT_TRUE(waitForCards(2));
    // "Annulla" leaves it pending with no call beyond the lookup.
    press(cards().at(0)->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return visible<QLineEdit>(QStringLiteral("coachWorkoutName")) != nullptr; }));
    EXPECT_EQ(visible<QLineEdit>(QStringLiteral("coachWorkoutName"))->text(), QString(takenTitle.toUpper() + QStringLiteral(" (2)")));
    ASSERT_TRUE(waitUntil([&] { return dialogButton("coachWorkoutRename") != nullptr; }));
    keep(QStringLiteral("coach-workout-clash-1100x760"));
    pressWhenShown("coachWorkoutCancel");
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/trainer/workouts")), 0);
    // Cancelling must not use the card up; the next step presses the same one again.
    EXPECT_EQ(coach().state().messages.at(1).stateAt(0), coach_state::pending);

    // An emptied name saves under the suggestion.
    press(cards().at(0)->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return visible<QLineEdit>(QStringLiteral("coachWorkoutName")) != nullptr; }));
    visible<QLineEdit>(QStringLiteral("coachWorkoutName"))->clear();
    pressWhenShown("coachWorkoutRename");
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/trainer/workouts")));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/trainer/workouts")).last().jsonObject().value("title").toString(),
              QString(takenTitle.toUpper() + QStringLiteral(" (2)")));
    ASSERT_TRUE(waitUntil([&] { return coach().state().messages.at(1).stateAt(0) == coach_state::sent; }));

    // "Sostituisci" writes over the existing one.
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 2 && cards().at(1)->confirmButton(); }));
    press(cards().at(1)->confirmButton());
    ASSERT_TRUE(waitUntil([&] { return dialogButton("coachWorkoutOverwrite") != nullptr; }));
    pressWhenShown("coachWorkoutOverwrite");
    // The address holds the id of the workout that was there before, which shows that this one is
    // written over and no further one is created.
    const QString put = QStringLiteral("/api/trainer/workouts/") + taken.value("id").toString();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), put));
    ASSERT_TRUE(waitUntil([&] { return coach().state().messages.at(1).stateAt(1) == coach_state::sent; }));
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 2 && cards().at(1)->verdict(); }));
    EXPECT_TRUE(cards().at(1)->verdict()->text().contains(QStringLiteral("Fatto")));
}

TEST_F(CoachChatScreenTest, AClientRecordOpensFromTheChatAndTheCardStaysUsable) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    acceptDisclaimerBeforehand(kTrainerId);
    CoachChatScreen* screen = openFromSidebar();
    ASSERT_TRUE(waitUntil([&] { return screen->disclaimerAccepted(); }));
    screen->composer()->setPlainText(QStringLiteral("#azione:navigate"));
    screen->send();
    ASSERT_TRUE(waitForCards(1));
    ASSERT_EQ(cards().first()->property("actionType").toString(), QStringLiteral("navigate"));
    press(cards().first()->confirmButton());
    // The chat makes way and the record sheet opens on the window.
    ASSERT_TRUE(waitUntil([&] { return visible<QWidget>(QStringLiteral("clientFullDetailsSheet")) != nullptr; }));
    EXPECT_EQ(openSidePanelHost(), nullptr);
    // The real record of the client the action names, loaded from the backend.
    auto* record = qobject_cast<ClientFullDetailsSheet*>(visible<QWidget>(QStringLiteral("clientFullDetailsSheet")));
    ASSERT_TRUE(record);
    ASSERT_TRUE(waitUntil([&] { return record->state() == ClientFullDetailsSheet::State::loaded; })) << record->errorText().toStdString();
    // Exactly one request: opening the record from the chat must not load it twice.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/clients/") + record->clientId() + QStringLiteral("/full-details")), 1);
    EXPECT_FALSE(record->reply()->value("identity").toObject().value("display_name").toString().isEmpty());
    // Opening a record does not settle the action, so the card can be pressed again when the user
    // returns to the chat.
    EXPECT_EQ(coach().state().messages.at(1).stateAt(0), coach_state::pending);
}

TEST_F(CoachChatScreenTest, TheTrainerConfirmsAMessageTheCoachDraftedAsAPageAndInThePanel) {
    // The page below 900 px: opened by any showVeylaPanel call, with its app bar and tab strip.
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    const bool pictures = testsupport::ProgramTheme::picturesWanted();
    for (const bool light : pictures ? QList<bool>{false, true} : QList<bool>{false}) {
        setLook(light);
        const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const QSize size : {QSize(880, 700), QSize(1440, 900)}) {
            SCOPED_TRACE(size.width());
            app->resize(size);
            QCoreApplication::processEvents();
            testsupport::run(coach().startNewChat());
            // The earlier rounds' sends stay in the backend's log, so this round waits for one
            // more than it finds here.
            const int sendsBefore = backend.count(QStringLiteral("POST"), QStringLiteral("/api/messages/send"));
            CoachChatScreen* screen = nullptr;
            if (size.width() <= 900) {
                // Started without waiting for its result, because the test has to go on and work
                // with the page while it is open.
                platform::runDetached(showVeylaPanel(app.get(), c()));
                ASSERT_TRUE(waitUntil([&] { return (screen = chat()) != nullptr; }));
                EXPECT_FALSE(screen->docked());
                EXPECT_TRUE(visible<QWidget>(QStringLiteral("coachSwitcher")));
                // A page leads with the back arrow that leaves it, and has no close button.
                auto* back = screen->findChild<QWidget*>(QStringLiteral("appModuleBarBack"));
                ASSERT_TRUE(back && back->isVisible());
                // The arrow's left edge, in the screen's own coordinates, has to lie in the first
                // quarter of the width.
                EXPECT_LT(back->mapTo(screen, QPoint()).x(), screen->width() / 4);
                EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("appModuleBarClose")), nullptr);
            } else {
                screen = openFromSidebar();
                ASSERT_TRUE(screen);
                EXPECT_TRUE(screen->docked());
            }
            // Only the first round asks. The stored acceptance holds for the later sizes and
            // looks, so the dialog is waited for only when it is due.
            if (!screen->disclaimerAccepted()) {
                ASSERT_TRUE(waitUntil([&] { return dialogButton("coachDisclaimerAccept") != nullptr; }));
                keep(QStringLiteral("coach-disclaimer-%1x%2-%3").arg(size.width()).arg(size.height()).arg(look));
                pressWhenShown("coachDisclaimerAccept");
            }
            ASSERT_TRUE(waitUntil([&] { return screen->disclaimerAccepted(); }));
            keep(QStringLiteral("coach-empty-%1x%2-%3").arg(size.width()).arg(size.height()).arg(look));
            screen->composer()->setPlainText(QStringLiteral("Prepara un messaggio per ricordare l'allenamento a un cliente"));
            QTest::keyClick(screen->composer(), Qt::Key_Return);
            ASSERT_TRUE(waitForCards(1));
            CoachActionCard* card = cards().first();
            EXPECT_EQ(card->title(), QStringLiteral("Messaggio per Giulia Rossi"));
            keep(QStringLiteral("coach-card-%1x%2-%3").arg(size.width()).arg(size.height()).arg(look));
            // Copied before the card is pressed, because confirming may replace the card. The text
            // is compared below with the message that reached the client's chat.
            const QString drafted = card->action()->value("text").toString();
            press(card->confirmButton());
            ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/messages/send"), sendsBefore + 1));
            const QString giulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
            EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/messages/send")).last().jsonObject().value("receiver_id").toString(),
                      giulia);
            // The message is in the trainer's chat with that client.
            const QList<QJsonObject> inChat =
                backend.gym().chat().messages(backend.gym().chat().conversationBetween(kTrainerId, giulia), kTrainerId);
            ASSERT_FALSE(inChat.isEmpty());
            EXPECT_EQ(inChat.last().value("content").toString(), drafted);
            EXPECT_FALSE(drafted.isEmpty());
            ASSERT_TRUE(waitUntil([&] { return !cards().isEmpty() && cards().first()->verdict(); }));
            EXPECT_TRUE(cards().first()->verdict()->text().contains(QStringLiteral("Fatto")));
            if (pictures) {
                // A reply with every kind of card, for the pictures.
                screen->composer()->setPlainText(QStringLiteral("#azioni"));
                screen->send();
                ASSERT_TRUE(waitForCards(14));
                keep(QStringLiteral("coach-cards-%1x%2-%3").arg(size.width()).arg(size.height()).arg(look));
            }
            // On a page the arrow itself is pressed instead of using closeChat, so the button that
            // leaves the page is tested as well.
            if (!screen->docked()) {
                press(screen->findChild<QWidget*>(QStringLiteral("appModuleBarBack")));
                ASSERT_TRUE(waitUntil([&] { return chat() == nullptr; }));
            } else {
                ASSERT_TRUE(closeChat(screen));
            }
        }
    }
    setLook(false);
}
