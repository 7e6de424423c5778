// Sharing a client's workout or split from the library's card menus, inside
// the program's router against the fake backend's demo plans: the share
// texts and the image card's inputs, the refusal of plans holding exercises
// shared for personal use only, publishing through the share sheet (scopes,
// caption, the feeds refreshed, a failure that keeps the sheet open), the
// workout's link, and the three exports (text, image, a PDF made from fresh
// data when the library read hangs).

#include "screens/client/workout/plan_share_flows.h"

#include "core/provider_container.h"
#include "core/router.h"
#include "gym_app.h"
#include "l10n/app_lang.h"
#include "models/client_plans.h"
#include "providers/community_providers.h"
#include "support/fake_client_plans.h"
#include "support/pdf_text.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/community/share_to_community_sheet.h"
#include "widgets/elided_label.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/library/plan_share.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace plan_share_test {

// QJsonDocument::fromJson returns a null document on malformed text, and its object() is empty. A
// typo in one of the literals below therefore acts as {} and shows up as fallback texts such as
// "Allenamento", not as a parse error.
QJsonObject shareJson(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

TEST(PlanShareTexts, WorkoutAndSplitTextsAndCardInputs) {
    // Two blocks but three exercises: the superset counts by its items, so the texts say "3
    // esercizi" and number on through it. Each entry also covers a gap: text and numeric reps,
    // missing reps ("3 serie"), a rest of 0 (no "rec" part) and a missing name ("Esercizio").
    const QJsonObject push = shareJson(R"({"id": "w1", "title": "Push Day", "difficulty": "Intermedio", "duration": 45,
        "exercises": [{"name": "Panca piana", "sets": 4, "reps": "8", "rest": 90},
                      {"kind": "superset", "items": [{"name": "Croci ai cavi", "sets": 3}, {"sets": 3, "reps": 12, "rest": 0}]}]})");
    EXPECT_EQ(workoutShareText(push).split(QLatin1Char('\n')),
              (QStringList{"Push Day", "Intermedio · 45 min · 3 esercizi", "1. Panca piana — 4x8 · rec 90s", "2. Croci ai cavi — 3 serie",
                           "3. Esercizio — 3x12"}));
    // The chips hold the same parts that the share text joins with " · " in its second line, and
    // workoutLines gives the exercise rows without their numbers, so the three functions have to
    // stay in step.
    EXPECT_EQ(workoutChips(push), (QStringList{"Intermedio", "45 min", "3 esercizi"}));
    EXPECT_EQ(workoutLines(push), (QStringList{"Panca piana — 4x8 · rec 90s", "Croci ai cavi — 3 serie", "Esercizio — 3x12"}));
    // A duration that is already words ("1 ora") is kept without a unit, while 45 and the text "
    // 30 " get "min", the latter after trimming. A missing or blank difficulty drops out without
    // leaving a separator or an empty chip, but the exercise count stays even at 0.
    EXPECT_EQ(workoutShareText(shareJson(R"({"duration": "1 ora"})")).split(QLatin1Char('\n')),
              (QStringList{"Allenamento", "1 ora · 0 esercizi"}));
    EXPECT_EQ(workoutChips(shareJson(R"({"difficulty": "  ", "duration": " 30 "})")), (QStringList{"30 min", "0 esercizi"}));

    // Share titles and the file names made of them.
    struct TitleCase {
        const char* plan;
        bool split;
        QString title;
        QString file;
    };
    // A blank title and a missing one differ: "   " trims to an empty title, and the file name
    // then takes its own fallback, while an absent key gives "Workout", hence "workout". A null
    // name on a split counts as absent and gives "Split". Otherwise the file name is the title in
    // lower case with hyphens for spaces.
    const QList<TitleCase> titles{{R"({"title": "  Push Day  "})", false, "Push Day", "push-day"},
                                  {R"({"title": "   "})", false, "", "movara-fit"},
                                  {R"({})", false, "Workout", "workout"},
                                  {R"({"name": "La mia settimana"})", true, "La mia settimana", "la-mia-settimana"},
                                  {R"({"name": null})", true, "Split", "split"}};
    for (const TitleCase& tc : titles) {
        const QString title = planShareTitle(shareJson(tc.plan), tc.split);
        EXPECT_EQ(title, tc.title) << tc.plan;
        EXPECT_EQ(planFilename(title), tc.file) << tc.plan;
    }

    const QList<QJsonObject> workouts{push, shareJson(R"({"id": "w2", "title": "Gambe", "exercises": [{"name": "Squat", "sets": 5, "reps": 5}]})")};
    // Schedule keys count weekdays from 0 for Monday, so "2" is Mercoledì and "4" is Venerdì. The
    // id "gone" matches neither workout. The 0 in days_per_week is deliberate input for two
    // different outcomes: the text falls back to "Split settimanale", whereas the chip still
    // prints the 0.
    const QJsonObject split = shareJson(R"({"id": "s1", "name": "La mia settimana", "days_per_week": 0, "schedule": {"0": "w1", "2": "w2", "4": "gone"}})");
    const QList<QJsonObject> days = client_plans::splitDays(split, workouts, false);
    const QStringList text = splitShareText(split, days).split(QLatin1Char('\n'));
    // Monday starts at index 3, after the title, the subtitle and an empty line. Its exercises
    // follow as indented bullets without numbers, unlike the numbered rows of a single workout's
    // text.
    EXPECT_EQ(text.mid(0, 7), (QStringList{"La mia settimana", "Split settimanale", "", "Lunedì: Push Day", "  · Panca piana — 4x8 · rec 90s",
                                           "  · Croci ai cavi — 3 serie", "  · Esercizio — 3x12"}));
    EXPECT_TRUE(text.contains(QStringLiteral("Mercoledì: Gambe")));
    EXPECT_TRUE(text.contains(QStringLiteral("Venerdì: Riposo"))) << "an id the library does not hold is rest";
    EXPECT_EQ(splitChips(split), (QStringList{"0 allenamenti/sett."}));
    // A split with no days_per_week gets no chip at all, which sets it apart from the split above,
    // whose explicit 0 is shown.
    EXPECT_TRUE(splitChips(shareJson("{}")).isEmpty());
    EXPECT_EQ(splitShareText(shareJson(R"({"days_per_week": 3})"), {}).split(QLatin1Char('\n')).value(1),
              QStringLiteral("Split · 3 allenamenti/settimana"));
    // Tuesday sits at index 1, so splitLines spends one row on Monday although that day's workout
    // has three exercises; the share text above gives each of them a row of its own.
    EXPECT_EQ(splitLines(days).value(1), QStringLiteral("Martedì: Riposo"));
}

TEST(PlanShareTexts, AClientReadingEnglishGetsTheTextsInEnglishButTheSplitLine) {
    // AppLang holds its role and language in static state shared by the whole test program. The
    // values found here are put back after the expectations, because the other tests compare
    // against Italian texts.
    const QString role = AppLang::role(), language = AppLang::language();
    AppLang::setRoleSilently(QStringLiteral("client"));
    AppLang::setLanguage(QStringLiteral("en"));
    // Checked before the texts, so that a setup that did not switch the language is reported as
    // such and not as a row of wrong translations.
    ASSERT_TRUE(AppLang::isEnglish());
    const QJsonObject push = shareJson(R"({"title": "Push Day", "difficulty": "Intermedio", "duration": 45,
        "exercises": [{"name": "Panca piana", "sets": 4, "reps": "8", "rest": 90}, {"sets": 3}]})");
    EXPECT_EQ(workoutChips(push), (QStringList{"Intermediate", "45 min", "2 exercises"}));
    // Only the fallback name changes with the language: "Esercizio" becomes "Exercise", while the
    // set count keeps the word "serie". Translating that word would break this expectation on
    // purpose.
    EXPECT_EQ(workoutLines(push).value(1), QStringLiteral("Exercise — 3 serie"));
    EXPECT_EQ(workoutShareText(shareJson("{}")).section(QLatin1Char('\n'), 0, 0), QStringLiteral("Workout"));
    const QJsonObject split = shareJson(R"({"name": "Settimana", "days_per_week": 2, "schedule": {"0": "w1"}})");
    const QList<QJsonObject> days = client_plans::splitDays(split, {shareJson(R"({"id": "w1", "title": "Push Day"})")}, true);
    const QStringList text = splitShareText(split, days).split(QLatin1Char('\n'));
    // Rows run title, split line, empty line, then the days. Monday is at 3 and Tuesday at 5, so a
    // workout without exercises still leaves one row between its day and the next.
    EXPECT_EQ(text.value(1), QStringLiteral("Split · 2 allenamenti/settimana")) << "the same in both languages";
    EXPECT_EQ(text.value(3), QStringLiteral("Monday: Push Day"));
    EXPECT_EQ(text.value(5), QStringLiteral("Tuesday: Rest"));
    AppLang::setRoleSilently(role);
    AppLang::setLanguage(language);
}

// Runs the real widget tree over the session's provider container and the fake backend. Tests
// drive it by clicking widgets found by object name, then check the requests the backend recorded,
// the clipboard, the toast, or what the replaced file dialogs below received.
class PlanShareFlowTest : public testsupport::SessionTest {
protected:
    // The order matters: the base class has to make the session before the app can be built on its
    // container, and the window has to be exposed before the tests click in it or ask what is
    // visible.
    void SetUp() override {
        SessionTest::SetUp();
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1440, 900);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
        PlanFileDialogs dialogs;
        // Records the bytes and the job name and reports success, so a PDF export runs to its end
        // without a system print dialog and the tests can read the document afterwards.
        dialogs.print = [this](QWidget*, const QByteArray& pdf, const QString& job) {
            printed.append(pdf);
            printJobs.append(job);
            return true;
        };
        // Answers with one fixed path whatever name is proposed. The proposed name is kept aside
        // for checking, and a second save within a test would land on the same file.
        dialogs.savePath = [this](QWidget*, const QString&, const QString& proposed) {
            proposedNames.append(proposed);
            return folder.filePath(QStringLiteral("saved.bin"));
        };
        // These callbacks capture the fixture and are installed outside it, so TearDown has to
        // replace them before the fixture object is destroyed; otherwise they would be left with a
        // dangling pointer.
        setPlanFileDialogsForTesting(dialogs);
    }
    // Undoes SetUp in reverse need: the app goes first because it uses the session's container,
    // then pending events are delivered while the session still exists, and the base class ends
    // the session last.
    void TearDown() override {
        app.reset();
        QCoreApplication::processEvents();
        setPlanFileDialogsForTesting({});
        SessionTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }

    // Signs the demo client in and opens the library on the tab asked.
    bool openLibrary(bool splits = false) {
        if (!session->signIn(QStringLiteral("demo.client"))) return false;
        if (!testsupport::waitUntilAdvancing(clock, [&] { return app->router() && app->router()->location() == QStringLiteral("/home"); }))
            return false;
        app->router()->go(QStringLiteral("/workouts"));
        if (!testsupport::waitUntilAdvancing(clock, [&] { return card(QStringLiteral("Core e addominali")) != nullptr; })) return false;
        if (splits) {
            click(visible("libraryTabSplits"));
            return testsupport::waitUntilAdvancing(clock, [&] { return card(QStringLiteral("Push Pull Legs"), true) != nullptr; });
        }
        return true;
    }
    // Several widgets can share an object name while some are hidden, such as a step of a sheet
    // not yet reached, so hidden ones are skipped. A null result means "not on screen", which lets
    // the tests use this as a condition as well as a lookup. With T given, the widget's class has
    // to match too.
    template <typename T = QWidget>
    T* visible(const char* name) {
        for (T* w : app->findChildren<T*>(QString::fromLatin1(name)))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Finds the title label by its exact text, then climbs its parents to the card around it,
    // since cards of one kind share their object name. The active split and today's workout carry
    // a different name, so both variants are accepted. Null means that no such card is showing.
    QWidget* card(const QString& title, bool split = false) {
        const char* titleName = split ? "splitCardTitle" : "workoutCardTitle";
        for (ElidedLabel* t : app->findChildren<ElidedLabel*>(QString::fromLatin1(titleName)))
            if (t->isVisible() && t->text() == title) {
                const QStringList cardNames = split ? QStringList{"splitCard", "splitCardActive"} : QStringList{"workoutCard", "workoutCardToday"};
                for (QWidget* w = t->parentWidget(); w; w = w->parentWidget())
                    if (cardNames.contains(w->objectName())) return w;
            }
        return nullptr;
    }
    // A null widget fails the test here without a crash, which is why callers may pass
    // visible(...) directly. The assertion leaves just this helper, though: the calling test
    // carries on, and its next wait is what stops it.
    void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QCoreApplication::processEvents();
    }
    // Waits until the widget shows, then clicks it.
    bool clickWhenShown(const char* name) {
        QWidget* target = nullptr;
        // The result of the wait is dropped because target already tells: it holds the widget from
        // the last poll, or null if the name did not show in time.
        testsupport::waitUntil([&] { return (target = visible(name)) != nullptr; });
        if (!target) return false;
        click(target);
        return true;
    }
    // "Condividi" from the card's menu.
    void shareFromMenu(const QString& title, bool split) {
        QWidget* c = card(title, split);
        ASSERT_TRUE(c) << title.toStdString();
        click(c->findChild<QWidget*>(split ? QStringLiteral("splitCardMenu") : QStringLiteral("workoutCardMenu")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return visible("appMenu"); }));
        // The entries share one object name, so the right one is picked by its label. The function
        // returns straight after the click, because the click may close the menu whose entries
        // this loop is walking.
        for (QWidget* entry : visible("appMenu")->findChildren<QWidget*>(QStringLiteral("menuEntry"))) {
            auto* l = entry->findChild<QLabel*>(QStringLiteral("menuLabel"));
            if (l && l->text() == QStringLiteral("Condividi")) {
                click(entry);
                return;
            }
        }
        FAIL() << "no Condividi entry";
    }
    // Joins the text of each label in the toast with spaces and gives an empty string when there
    // is no toast. Comparing for equality therefore also fails if the toast shows an extra label
    // with text.
    QString toastText() {
        QStringList parts;
        if (QWidget* toast = currentAppToast())
            for (QLabel* l : toast->findChildren<QLabel*>()) parts << l->text();
        return parts.join(QLatin1Char(' '));
    }
    // Lets queued replies and zero timers run: the program goes quiet.
    void settle() { ASSERT_TRUE(testsupport::waitUntilQuiet()); }

    std::unique_ptr<GymApp> app;
    QTemporaryDir folder;
    // Filled by the dialogs installed in SetUp. gtest makes a new fixture object for each test, so
    // these start empty and a test can compare a whole list instead of its last entry.
    QList<QByteArray> printed;
    QStringList printJobs, proposedNames;
};

TEST_F(PlanShareFlowTest, PlansWithPersonalUseExercisesAreRefusedWithTheirNames) {
    // The pull day's first exercise comes from an exercise the trainer shared
    // for personal use only; the core day's from an ordinary one.
    QJsonObject bundle = fake::demoLibraryBundle();
    // Qt's JSON classes are values, and toArray() and toObject() hand out copies. Each level
    // changed here has to be written back into its parent: exercise into blocks, blocks into
    // workout, workout into list, list into bundle. Leaving out one step would silently lose the
    // edit.
    QJsonArray workouts = bundle.value("workouts").toArray();
    for (qsizetype i = 0; i < workouts.size(); ++i) {
        QJsonObject w = workouts.at(i).toObject();
        const char* catalogueId = w.value("id") == QLatin1String("w-pull") ? "ex-7" : w.value("id") == QLatin1String("w-core") ? "ex-8" : nullptr;
        if (!catalogueId) continue;
        QJsonArray blocks = w.value("exercises").toArray();
        QJsonObject first = blocks.at(0).toObject();
        first.insert("exercise_id", catalogueId);
        blocks.replace(0, first);
        w.insert("exercises", blocks);
        workouts.replace(i, w);
    }
    bundle.insert("workouts", workouts);
    // Scripted before openLibrary, whose library read supplies the cards; afterwards the plans on
    // screen would still be the unedited demo ones.
    backend.script("GET", "/api/client/workouts", fake::Reply::json(bundle));
    // Two exercises here are for personal use, but the expected message names just "Rematore
    // Marco": the refusal lists the restricted exercises that the plan contains, not those of the
    // whole catalogue.
    const QJsonArray catalogue{QJsonObject{{"id", "ex-6"}, {"name", "Panca"}, {"personal_use_only", true}},
                               QJsonObject{{"id", "ex-7"}, {"name", "Rematore Marco"}, {"personal_use_only", true}},
                               QJsonObject{{"id", "ex-8"}, {"name", "Crunch inverso"}, {"personal_use_only", false}}};
    ASSERT_TRUE(openLibrary());

    struct Case {
        QString plan;
        bool split;
        std::optional<fake::Reply> catalogueReply;  // none: the catalogue must not be asked
        bool refused;
    };
    // The first two plans reach ex-7, directly or through a day of the split. The 500 reply is
    // expected to let the sharing go on, as a failed catalogue read does not count as a refusal.
    // The last plan was given no catalogue id above and must open the sheet without reading the
    // catalogue.
    const QList<Case> cases{
        {"Tirata - Dorso e bicipiti", false, fake::Reply::json(catalogue), true},
        {"Push Pull Legs", true, fake::Reply::json(catalogue), true},
        // Its days name the core day only: the pull day is not part of it.
        {"Full Body 3 giorni", true, fake::Reply::json(catalogue), false},
        {"Tirata - Dorso e bicipiti", false, fake::Reply::detail(500, QStringLiteral("giù")), false},
        {"Gambe complete", false, std::nullopt, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.plan.toStdString());
        // Clearing per case makes the counts at the end of the loop belong to this plan alone: one
        // catalogue read where a reply is set, none otherwise.
        backend.clearRequests();
        if (tc.catalogueReply) backend.script("GET", "/api/exercises", *tc.catalogueReply, 1);
        // Visible split cards mean that the splits tab is open, so the tab is clicked only when it
        // differs from the one needed. The second case switches to the splits; the third finds
        // them already there.
        if (tc.split != (visible("splitCard") || visible("splitCardActive"))) click(visible(tc.split ? "libraryTabSplits" : "libraryTabWorkouts"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return card(tc.plan, tc.split) != nullptr; }));
        shareFromMenu(tc.plan, tc.split);
        if (tc.refused) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return visible("personalUseText"); }));
            EXPECT_EQ(visible<QLabel>("personalUseText")->text(),
                      QStringLiteral("«Rematore Marco»: il tuo trainer ha condiviso questi esercizi solo con te. Un piano che li contiene "
                                     "non si può pubblicare né inviare ad altri."));
            ASSERT_TRUE(clickWhenShown("personalUseOk"));
            EXPECT_TRUE(testsupport::waitUntil([&] { return !visible("personalUseText"); }));
            // The share flow may still have queued work after the dialog closes. Checking at once
            // for the sheet's absence could pass before a sheet had its chance to open.
            settle();
            EXPECT_FALSE(visible("communityShareSheet")) << "nothing of the plan can be published, linked or exported";
        } else {
            ASSERT_TRUE(testsupport::waitUntil([&] { return visible("communityShareSheet"); }));
            EXPECT_FALSE(visible("personalUseText"));
            ASSERT_TRUE(visible<QLabel>("communityShareHeading"));
            EXPECT_EQ(visible<QLabel>("communityShareHeading")->text(), QStringLiteral("Dove vuoi condividerlo?"));
            // The post form (the next step) is headed by the plan's kind.
            auto* formTitle = visible("communityShareSheet")->findChild<QLabel*>(QStringLiteral("communityShareTitle"));
            ASSERT_TRUE(formTitle);
            EXPECT_EQ(formTitle->text(), tc.split ? QStringLiteral("Condividi questo split") : QStringLiteral("Condividi questo workout"));
            EXPECT_EQ(visible("shareLink") != nullptr, !tc.split) << "only a workout has a link";
            EXPECT_TRUE(visible("shareExport"));
            QTest::keyClick(app->windowHandle(), Qt::Key_Escape);
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !visible("communityShareSheet"); }));
        }
        EXPECT_EQ(backend.count("GET", "/api/exercises"), tc.catalogueReply ? 1 : 0);
        EXPECT_EQ(backend.count("POST", "/api/community/share-workout") + backend.count("POST", "/api/community/share-split"), 0);
    }
}

TEST_F(PlanShareFlowTest, PublishingSendsTheScopeAndCaptionAndRefreshesTheFeedsItReaches) {
    ASSERT_TRUE(openLibrary());
    // Two readers of the feeds, as the community screens would be.
    QObject readers;
    c().watch(communityFeedProvider(QStringLiteral("local")), &readers, [](const CommunityFeedState&) {});
    c().watch(communityFeedProvider(QStringLiteral("global")), &readers, [](const CommunityFeedState&) {});
    // Both feeds are read from one path and differ in their "scope" query value, so a plain
    // request count could not tell which one was refreshed. The comparison adds 1 or 0 to n.
    auto feedReads = [&](const char* scope) {
        int n = 0;
        for (const fake::RecordedRequest& r : backend.requests("GET", "/api/community/feed"))
            n += r.queryValue(QStringLiteral("scope")) == QLatin1String(scope);
        return n;
    };
    // The home's panel reads the local feed too: counts run from here.
    ASSERT_TRUE(testsupport::waitUntil([&] { return feedReads("local") >= 1 && feedReads("global") == 1; }));
    settle();
    // Taken after the program has gone quiet: a first read arriving later would be counted as a
    // refresh caused by a post.
    const int local0 = feedReads("local"), global0 = feedReads("global");

    struct Case {
        QString plan;
        bool split;
        const char* chip;
        std::optional<QString> caption;  // none: the one offered is kept
        QString path, idKey, id;
        QString scope;
        std::optional<QString> content;  // none: no "content" sent
        QString toast;
        int localReads, globalReads;  // reads since the start, after the post
    };
    // The read counts add up over the cases. Posting to "both" is sent as "global" and reloads
    // both feeds (1, 1); a post to the gym reloads the local one (2, 1); a global post reloads
    // both again (3, 2). Captions are trimmed before sending, and one of blanks alone leaves
    // "content" out of the body.
    const QList<Case> cases{
        {"Core e addominali", false, "scopeBoth", std::nullopt, "/api/community/share-workout", "workout_id", "w-core", "global",
         QStringLiteral("Ho condiviso il mio workout: Core e addominali"), "Workout condiviso in Globale", 1, 1},
        {"Full Body 3 giorni", true, nullptr, QStringLiteral("   "), "/api/community/share-split", "split_id", "s-full", "local",
         std::nullopt, "Split condiviso nella tua palestra", 2, 1},
        {"Push Pull Legs", true, "scopeGlobal", QStringLiteral("  La mia settimana tipo  "), "/api/community/share-split", "split_id",
         "s-ppl", "global", QStringLiteral("La mia settimana tipo"), "Split condiviso in Globale", 3, 2},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.plan.toStdString());
        if (tc.split && !visible("splitCardActive")) click(visible("libraryTabSplits"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return card(tc.plan, tc.split) != nullptr; }));
        shareFromMenu(tc.plan, tc.split);
        ASSERT_TRUE(clickWhenShown("shareToCommunity"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return visible("communitySharePublish"); }));
        // The client has a gym: every chip can be chosen and the form starts on "Palestra".
        EXPECT_TRUE(visible("scopeLocal")->property("available").toBool());
        EXPECT_TRUE(visible("scopeBoth")->property("available").toBool());
        EXPECT_TRUE(visible("scopeLocal")->property("selected").toBool());
        if (tc.chip) click(visible(tc.chip));
        if (tc.caption) visible<QPlainTextEdit>("communityShareCaption")->setPlainText(*tc.caption);
        // The two split cases post to the same path, so the wait is for one request more than
        // before; waiting for a first request would be satisfied by the earlier case's post.
        const int before = backend.count("POST", tc.path);
        click(visible("communitySharePublish"));
        ASSERT_TRUE(backend.waitForRequests("POST", tc.path, before + 1));
        const QJsonObject body = backend.requests("POST", tc.path).last().jsonObject();
        EXPECT_EQ(body.value(tc.idKey).toString(), tc.id);
        EXPECT_EQ(body.value("scope").toString(), tc.scope);
        // Presence is tested separately because toString() gives an empty string both for a
        // missing key and for an empty value.
        EXPECT_EQ(body.contains("content"), tc.content.has_value());
        if (tc.content) { EXPECT_EQ(body.value("content").toString(), *tc.content); }
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !visible("communityShareSheet"); }));
        EXPECT_TRUE(testsupport::waitUntil([&] { return toastText() == tc.toast; })) << toastText().toStdString();
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return feedReads("local") - local0 == tc.localReads && feedReads("global") - global0 == tc.globalReads; }))
            << "local " << feedReads("local") - local0 << ", global " << feedReads("global") - global0;
    }

    // A failed post keeps the sheet open with the reason, and reloads nothing.
    backend.script("POST", "/api/community/share-workout", fake::Reply::detail(503, QStringLiteral("Servizio non disponibile")), 1);
    click(visible("libraryTabWorkouts"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return card(QStringLiteral("Core e addominali")) != nullptr; }));
    shareFromMenu(QStringLiteral("Core e addominali"), false);
    ASSERT_TRUE(clickWhenShown("shareToCommunity"));
    ASSERT_TRUE(clickWhenShown("communitySharePublish"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Errore: Servizio non disponibile"); }))
        << toastText().toStdString();
    EXPECT_TRUE(visible("communitySharePublish")) << "the sheet stays for another try";
    EXPECT_EQ(visible<QPlainTextEdit>("communityShareCaption")->toPlainText(), QStringLiteral("Ho condiviso il mio workout: Core e addominali"))
        << "the caption is kept";
    // Gives a mistaken refresh the time to reach the backend. The totals must still be the 3 and 2
    // left by the last successful case.
    settle();
    EXPECT_EQ(feedReads("local") - local0, 3);
    EXPECT_EQ(feedReads("global") - global0, 2);
    // The second try goes through.
    click(visible("communitySharePublish"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !visible("communityShareSheet"); }));
    // The scope was not touched in this round, so the post goes to the form's starting choice and
    // the toast names the gym.
    EXPECT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Workout condiviso nella tua palestra"); }))
        << toastText().toStdString();
}

TEST_F(PlanShareFlowTest, AWorkoutsLinkAndItsExportsAsTextImageAndPdf) {
    ASSERT_TRUE(openLibrary());
    const QString core = QStringLiteral("Core e addominali");

    // The link.
    shareFromMenu(core, false);
    ASSERT_TRUE(clickWhenShown("shareLink"));
    ASSERT_TRUE(clickWhenShown("shareCopy"));
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/plans/share-link"));
    // Compares the whole object, so an additional key in the request body would fail as well as a
    // wrong id.
    EXPECT_EQ(backend.requests("POST", "/api/plans/share-link").last().jsonObject(),
              (QJsonObject{{"kind", "workout"}, {"workout_id", "w-core"}}));
    ASSERT_TRUE(testsupport::waitUntil([] { return QGuiApplication::clipboard()->text().contains(QStringLiteral("https://movara.fit/plan/")); }));
    EXPECT_FALSE(visible("communityShareSheet"));

    // The text, with the download invitation.
    settle();
    shareFromMenu(core, false);
    ASSERT_TRUE(clickWhenShown("shareExport"));
    ASSERT_TRUE(clickWhenShown("planFormatText"));
    ASSERT_TRUE(clickWhenShown("shareCopy"));
    // The clipboard still holds the link message from the step above until the new text is copied,
    // so the wait is for a text whose opening row is exactly the plan's title.
    ASSERT_TRUE(testsupport::waitUntil([] { return QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Core e addominali\n")); }));
    const QStringList text = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    EXPECT_EQ(text.mid(0, 3), (QStringList{"Core e addominali", "Intermedio · 25 min · 4 esercizi", "1. Crunch inverso — 3x15 · rec 45s"}));
    EXPECT_TRUE(text.contains(QStringLiteral("Non hai l'app? Scarica Movara Fit qui:")));

    // The image card, saved under the plan's name.
    settle();
    shareFromMenu(core, false);
    ASSERT_TRUE(clickWhenShown("shareExport"));
    ASSERT_TRUE(clickWhenShown("planFormatImage"));
    ASSERT_TRUE(clickWhenShown("fileReadySave"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !proposedNames.isEmpty(); }));
    EXPECT_EQ(proposedNames, QStringList{QStringLiteral("core-e-addominali.png")});
    QFile saved(folder.filePath(QStringLiteral("saved.bin")));
    // A file can exist before its contents are written, so its size is waited for too. That the
    // data is a real picture is settled below: decoding it explicitly as PNG gives a null image
    // for anything else.
    ASSERT_TRUE(testsupport::waitUntil([&] { return saved.exists() && saved.size() > 0; }));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QImage::fromData(saved.readAll(), "PNG").isNull());

    // The PDF: the library read hangs for 10 s, then the detail (newer than
    // the card) is what gets printed.
    settle();
    // One library read is left without an answer, while the detail is scripted with an exercise of
    // its own, "Plank laterale". Finding that name in the PDF proves which source was printed.
    backend.script("GET", "/api/client/workouts", fake::Reply::silent(), 1);
    backend.script("GET", "/api/client/workouts/w-core",
                   fake::Reply::json(QJsonObject{{"id", "w-core"}, {"title", "Core e addominali"},
                                                 {"exercises", QJsonArray{QJsonObject{{"name", "Plank laterale"}, {"sets", 3}, {"reps", "30"}}}}}),
                   1);
    shareFromMenu(core, false);
    ASSERT_TRUE(clickWhenShown("shareExport"));
    ASSERT_TRUE(clickWhenShown("planFormatPdf"));
    ASSERT_TRUE(backend.waitForRequests("GET", "/api/client/workouts"));
    // Shows that the detail is not requested alongside the hanging read. Nothing earlier in this
    // test may have asked for it either, since the count runs from the start.
    settle();
    EXPECT_EQ(backend.count("GET", "/api/client/workouts/w-core"), 0) << "the detail waits for the library's 10 s";
    // Moves the test clock by the full 10 s, so the timeout is reached without really waiting for
    // it.
    clock.advance(10000);
    ASSERT_TRUE(backend.waitForRequests("GET", "/api/client/workouts/w-core"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return visible("fileReadyOpen"); }));
    click(visible("fileReadyOpen"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !printed.isEmpty(); }));
    // Opening the finished PDF goes through the print callback, not the save path, and the job
    // takes the plan's file name with the .pdf ending.
    EXPECT_EQ(printJobs, QStringList{QStringLiteral("core-e-addominali.pdf")});
    const QString pdf = testsupport::pdfText(printed.first());
    EXPECT_TRUE(pdf.contains(QStringLiteral("Plank laterale"))) << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("Russian twist"))) << "the card's older list is not used";
}

TEST_F(PlanShareFlowTest, ASplitsTextAndPdfExportsListItsWeek) {
    ASSERT_TRUE(openLibrary(true));
    shareFromMenu(QStringLiteral("Push Pull Legs"), true);
    ASSERT_TRUE(clickWhenShown("shareExport"));
    ASSERT_TRUE(clickWhenShown("planFormatText"));
    ASSERT_TRUE(clickWhenShown("shareCopy"));
    ASSERT_TRUE(testsupport::waitUntil([] { return QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Push Pull Legs\n")); }));
    const QStringList text = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    EXPECT_EQ(text.value(1), QStringLiteral("Split · 3 allenamenti/settimana"));
    EXPECT_TRUE(text.contains(QStringLiteral("Martedì: Riposo")));
    EXPECT_TRUE(text.contains(QStringLiteral("Mercoledì: Tirata - Dorso e bicipiti")));
    EXPECT_TRUE(text.contains(QStringLiteral("  · Trazioni alla sbarra — 4x6-8 · rec 120s")));

    // The PDF reads the library again first, and lists the week's workouts.
    settle();
    // Opening the library has already read this path, so the check after the export is for growth
    // over this number. The exact number of reads is left open.
    const int reads = backend.count("GET", "/api/client/workouts");
    shareFromMenu(QStringLiteral("Push Pull Legs"), true);
    ASSERT_TRUE(clickWhenShown("shareExport"));
    ASSERT_TRUE(clickWhenShown("planFormatPdf"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return visible("fileReadyOpen"); }));
    EXPECT_GT(backend.count("GET", "/api/client/workouts"), reads);
    click(visible("fileReadyOpen"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !printed.isEmpty(); }));
    EXPECT_EQ(printJobs, QStringList{QStringLiteral("push-pull-legs.pdf")});
    const QString pdf = testsupport::pdfText(printed.first());
    for (const char* expected : {"Push Pull Legs", "Tirata - Dorso e bicipiti", "Gambe complete", "Trazioni alla sbarra"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(expected))) << expected << "\n" << pdf.toStdString();
}

TEST_F(PlanShareFlowTest, RendersTheShareSheetAndItsStepsAtBothWidths) {
    const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
    // The clock moves on by 1000 ms before each picture even when no directory is set, so the test
    // runs through the same states with and without saving. Without the variable, the layout
    // checks are what remains.
    auto keep = [&](const QString& name) {
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
        if (!dir.isEmpty()) { EXPECT_TRUE(app->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))); }
    };
    // The whole of a widget lies inside the window.
    auto inside = [&](const char* name) {
        QWidget* w = visible(name);
        if (!w) return false;
        const QRect box(w->mapTo(app.get(), QPoint()), w->size());
        return app->rect().contains(box);
    };
    ASSERT_TRUE(openLibrary());
    // One app instance is resized for both rounds, so each round has to close what it opened: a
    // menu or sheet left over would cover the card that the next one starts from.
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        SCOPED_TRACE(size.width());
        const QString w = QString::number(size.width());
        app->resize(size);
        settle();
        QWidget* c = card(QStringLiteral("Core e addominali"));
        ASSERT_TRUE(c);
        click(c->findChild<QWidget*>(QStringLiteral("workoutCardMenu")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return visible("appMenu"); }));
        keep(QStringLiteral("share-menu-") + w);
        QTest::keyClick(app->windowHandle(), Qt::Key_Escape);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !visible("appMenu"); }));

        shareFromMenu(QStringLiteral("Core e addominali"), false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return visible("shareExport"); }));
        for (const char* row : {"shareToFriend", "shareToCommunity", "shareLink", "shareExport"}) EXPECT_TRUE(inside(row)) << row;
        keep(QStringLiteral("share-sheet-") + w);
        ASSERT_TRUE(clickWhenShown("shareToCommunity"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return visible("communitySharePublish"); }));
        for (const char* part : {"communityShareCaption", "scopeLocal", "scopeGlobal", "scopeBoth", "communitySharePublish"})
            EXPECT_TRUE(inside(part)) << part;
        keep(QStringLiteral("share-post-form-") + w);
        EXPECT_EQ(app->focusWidget(), visible("communityShareCaption")) << "the caption is ready to be edited";
        click(visible("communityShareBack"));
        // Checked without a wait, so the change of step has to be complete by the time the click's
        // events are processed.
        EXPECT_TRUE(visible("shareToCommunity")) << "back to the destinations";
        QTest::keyClick(app->windowHandle(), Qt::Key_Escape);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !visible("communityShareSheet"); }));

        shareFromMenu(QStringLiteral("Core e addominali"), false);
        ASSERT_TRUE(clickWhenShown("shareExport"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return visible("planFormatSheet"); }));
        keep(QStringLiteral("share-format-") + w);
        QTest::keyClick(app->windowHandle(), Qt::Key_Escape);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !visible("planFormatSheet"); }));
    }
}

// The demo client belongs to a gym, so this case cannot be reached through the card menus. The
// sheet is opened directly with hand-made options, and the callbacks write to local lists instead
// of posting.
TEST_F(PlanShareFlowTest, TheSheetWithoutAGymOffersOnlyGlobalAndItsOtherDestinations) {
    ASSERT_TRUE(openLibrary());
    QStringList published, actions;
    CommunityShareOptions options;
    options.caption = QStringLiteral("Guarda qui");
    options.hasGym = false;
    options.title = QStringLiteral("Condividi questo workout");
    // The arguments are taken by value so that they live in the coroutine's own frame. The
    // co_return is what makes this lambda a coroutine, as its Task return type requires.
    options.onShare = [&published](QString caption, QString scope) -> QCoro::Task<void> {
        published << caption + QLatin1Char('|') + scope;
        co_return;
    };
    options.onShareLink = [&actions] { actions << QStringLiteral("link"); };
    // The outcome is shared because the helper returns while the sheet is still open and the task
    // writes its result later; the caller keeps it alive until done is set. Options come in by
    // value, so the same set can open a second sheet.
    auto run = [&](CommunityShareOptions o) {
        auto outcome = std::make_shared<testsupport::Pending<bool>>();
        testsupport::start(showShareToCommunitySheet(app.get(), std::move(o)), *outcome);
        return outcome;
    };

    // "Un amico" only says it is coming; the sheet stays.
    auto first = run(options);
    ASSERT_TRUE(clickWhenShown("shareToFriend"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Condivisione con amici in arrivo"); }));
    EXPECT_TRUE(visible("communityShareSheet"));
    EXPECT_FALSE(visible("shareExport")) << "no export action, no export entry";
    // Without a gym the form starts on "Globale" and the gym scopes cannot be chosen.
    ASSERT_TRUE(clickWhenShown("shareToCommunity"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return visible("communitySharePublish"); }));
    EXPECT_FALSE(visible("scopeLocal")->property("available").toBool());
    EXPECT_FALSE(visible("scopeBoth")->property("available").toBool());
    EXPECT_TRUE(visible("scopeGlobal")->property("selected").toBool());
    for (const char* faded : {"scopeLocal", "scopeBoth"}) {
        click(visible(faded));
        EXPECT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Iscriviti a una palestra per pubblicare qui"); }))
            << faded;
        EXPECT_TRUE(visible("scopeGlobal")->property("selected").toBool()) << "a faded chip does not take the choice";
        EXPECT_FALSE(visible(faded)->property("selected").toBool());
    }
    // The surrounding blanks are there to show that onShare receives the trimmed caption: "Guarda
    // qui|global".
    visible<QPlainTextEdit>("communityShareCaption")->setPlainText(QStringLiteral("  Guarda qui  "));
    click(visible("communitySharePublish"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return first->done; }));
    // The fallback is the opposite of the expected value, here false and for the link below true,
    // so a sheet that ended without giving a result fails either check.
    EXPECT_TRUE(first->value.value_or(false)) << "published";
    EXPECT_EQ(published, QStringList{QStringLiteral("Guarda qui|global")});

    // "Link" closes the sheet (not a publication) and then runs its action.
    auto second = run(options);
    ASSERT_TRUE(clickWhenShown("shareLink"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return second->done; }));
    EXPECT_FALSE(second->value.value_or(true));
    EXPECT_EQ(actions, QStringList{QStringLiteral("link")});
    EXPECT_EQ(published.size(), 1);
}

// Uses the diet page's own share button. Each round walks chooser, form, back and form again, then
// publishes with the backend's answer held, so that the state in between can be examined.
TEST_F(PlanShareFlowTest, TheDietGoesOutWithItsCaptionAndTheFormTakesOneTapAtATime) {
    ASSERT_TRUE(openLibrary());
    app->router()->go(QStringLiteral("/diet"));
    const QString path = QStringLiteral("/api/community/share-diet");
    struct Case {
        const char* chip;   // nullptr: the first choice ("Palestra")
        QString caption;
        QString scope;
        std::optional<QString> content;
        QString toast;
    };
    const QList<Case> cases{
        {"scopeBoth", QStringLiteral("  Settimana pulita  "), "global", QStringLiteral("Settimana pulita"), "Dieta condivisa in Globale"},
        {nullptr, QStringLiteral("   "), "local", std::nullopt, "Dieta condivisa nella tua palestra"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.scope.toStdString());
        ASSERT_TRUE(clickWhenShown("dietShare"));
        // The chooser: a friend and the community only (no link, no export), and "Annulla".
        ASSERT_TRUE(testsupport::waitUntil([&] { return visible("shareToCommunity"); }));
        EXPECT_TRUE(visible("shareToFriend"));
        EXPECT_FALSE(visible("shareLink"));
        EXPECT_FALSE(visible("shareExport"));
        EXPECT_TRUE(visible("communityShareCancel"));
        click(visible("shareToCommunity"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return visible("communitySharePublish"); }));
        if (tc.chip) click(visible(tc.chip));
        visible<QPlainTextEdit>("communityShareCaption")->setPlainText(tc.caption);
        // Back to the chooser and forth again keeps the caption and the audience.
        click(visible("communityShareBack"));
        ASSERT_TRUE(clickWhenShown("shareToCommunity"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return visible("communitySharePublish"); }));
        // The form keeps the caption as typed, blanks included. Trimming shows up only in the
        // posted body, where "  Settimana pulita  " becomes "Settimana pulita".
        EXPECT_EQ(visible<QPlainTextEdit>("communityShareCaption")->toPlainText(), tc.caption);
        if (tc.chip) { EXPECT_TRUE(visible(tc.chip)->property("selected").toBool()); }
        // Two quick taps publish once; meanwhile the button says so and "Annulla" does nothing.
        backend.setAnswersHeld(true, path);
        const int before = backend.count("POST", path);
        auto* publish = visible<AppActionButton>("communitySharePublish");
        click(publish);
        click(publish);
        ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(path) == 1; }));
        EXPECT_EQ(publish->label(), QStringLiteral("Pubblicazione…"));
        click(visible("communityShareFormCancel"));
        // A cancel that did take effect might close the sheet a moment later, so the queue is
        // emptied before the sheet is expected to be there still.
        settle();
        EXPECT_TRUE(visible("communityShareSheet")) << "no cancelling while publishing";
        // Holding is switched off before the waiting answer is released, which leaves the path
        // answering normally for the next round.
        backend.setAnswersHeld(false, path);
        backend.releaseHeld(path);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !visible("communityShareSheet"); }));
        // Confirms after the fact that the second tap was dropped, not merely queued until the
        // first post had finished.
        EXPECT_EQ(backend.count("POST", path), before + 1);
        const QJsonObject body = backend.requests("POST", path).last().jsonObject();
        EXPECT_EQ(body.value("scope").toString(), tc.scope);
        EXPECT_EQ(body.contains("content"), tc.content.has_value());
        if (tc.content) { EXPECT_EQ(body.value("content").toString(), *tc.content); }
        EXPECT_TRUE(testsupport::waitUntil([&] { return toastText() == tc.toast; })) << toastText().toStdString();
        settle();
    }
    // "Annulla" closes without publishing.
    const int before = backend.count("POST", path);
    ASSERT_TRUE(clickWhenShown("dietShare"));
    ASSERT_TRUE(clickWhenShown("communityShareCancel"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !visible("communityShareSheet"); }));
    settle();
    EXPECT_EQ(backend.count("POST", path), before);
    // Direct check of the mapping behind the "both" case above: the backend is sent "global" for
    // it, while "local" passes through unchanged.
    EXPECT_EQ(shareScopeSent(QStringLiteral("both")), QStringLiteral("global"));
    EXPECT_EQ(shareScopeSent(QStringLiteral("local")), QStringLiteral("local"));
}

TEST_F(PlanShareFlowTest, APlanWithoutAnIdOpensNothing) {
    ASSERT_TRUE(openLibrary());
    backend.clearRequests();
    for (const bool split : {false, true}) {
        testsupport::Pending<bool> done;
        // The plan names a catalogue exercise on purpose. With an id, such a plan leads to a
        // catalogue read, as in the refusal test; zero reads at the end show that a missing id
        // stops the flow before that check.
        const QJsonObject plan{{split ? "name" : "title", "Senza id"}, {"exercises", QJsonArray{QJsonObject{{"exercise_id", "ex-7"}}}}};
        // The lambda is a temporary that is gone after this statement, and captures would go with
        // it. Everything is passed as a parameter instead, which the coroutine keeps in its frame.
        // The wrapper turns a Task<void> into a bool that Pending can record, so done means that
        // the share function has returned.
        testsupport::start([](QWidget* w, core::ProviderContainer* c, QJsonObject p, bool s) -> QCoro::Task<bool> {
            QCoro::Task<void> sharing = s ? shareSplit(w, *c, p) : shareWorkout(w, *c, p);
            co_await std::move(sharing);
            co_return true;
        }(app.get(), &c(), plan, split), done);
        ASSERT_TRUE(testsupport::waitUntil([&] { return done.done; }));
        // Even after the share function has returned, something it queued could still open a sheet
        // or a dialog, so the absence checks come after the program is quiet.
        settle();
        EXPECT_FALSE(visible("communityShareSheet"));
        EXPECT_FALSE(visible("personalUseText"));
    }
    EXPECT_EQ(backend.count("GET", "/api/exercises"), 0);
}

}  // namespace plan_share_test
