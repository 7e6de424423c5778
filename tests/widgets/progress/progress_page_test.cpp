// The progress page over the demo backend: the layout rule, the first load
// and the period change as the backend sees them, the dimmed body while a
// period loads, the goal dialog's inputs and its refused saves, the strength
// error card and its retry, and a failed refresh that keeps the last cards;
// then the two sections built from given figures.

#include "widgets/progress/progress_page.h"

#include "config/client_colors.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/elided_label.h"
#include "widgets/home_motion.h"
#include "widgets/load_error_view.h"
#include "widgets/progress/progress_charts.h"
#include "widgets/progress/progress_providers.h"
#include "widgets/progress/progress_strength_section.h"
#include "widgets/progress/progress_weight_section.h"

#include <QAccessible>
#include <QDir>
#include <QScopeGuard>
#include <QScrollArea>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// An ElidedLabel is read through fullText(), so a comparison is against the whole wording and
// doesn't depend on how much of it the current width has room for.
QString pageLabelText(const QLabel* label) {
    if (auto* e = qobject_cast<const ElidedLabel*>(label)) return e->fullText();
    return label->text();
}

// Searches at any depth below root; without a name it takes in the labels of any name. A missing
// label gives an empty list, so comparing with a one-entry QStringList checks two things at once:
// that exactly one such label exists, and what it says.
QStringList pageTexts(const QWidget* root, const QString& name = QString()) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>(name)) out << pageLabelText(l);
    return out;
}

// Joins the toast's labels into one string, or gives an empty string while no toast is up. That
// makes it usable inside a polling condition: contains() simply stays false until the toast
// appears.
QString pageToast() {
    QStringList out;
    if (QWidget* toast = currentAppToast())
        for (QLabel* l : toast->findChildren<QLabel*>()) out << l->text();
    return out.join(QLatin1Char(' '));
}

// The gutters depend on the available width and the layout on what is left: 639 − 32 = 607, but
// 640 − 64 = 576, so the content shrinks as the wider gutters start. Medium begins at a content of
// 620 (684 − 64) and wide at 940 (1004 − 64). At 2000 the remaining 1936 is capped at 1240.
TEST(ProgressLayoutRule, ContentWidthAndLayoutByAvailableWidth) {
    const struct {
        double available;
        double content;
        ProgressLayout layout;
    } cases[] = {{639, 607, ProgressLayout::narrow},  {640, 576, ProgressLayout::narrow}, {684, 620, ProgressLayout::medium},
                 {1003, 939, ProgressLayout::medium}, {1004, 940, ProgressLayout::wide},  {2000, 1240, ProgressLayout::wide},
                 {300, 268, ProgressLayout::narrow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.available);
        const ProgressColumn column = progressColumnFor(c.available);
        EXPECT_DOUBLE_EQ(column.contentWidth, c.content);
        EXPECT_EQ(column.layout, c.layout);
    }
    EXPECT_EQ(progressPeriods(), (QStringList{"week", "month", "quarter", "year"}));
    EXPECT_EQ(progressPeriodChip(QStringLiteral("quarter")), QStringLiteral("Trimestre"));
    // A period the function doesn't know falls back to the year's wording instead of an empty
    // text.
    EXPECT_EQ(progressPeriodLong(QStringLiteral("anything")), QStringLiteral("Ultimo anno"));
}

TEST(ProgressGoalInput, TypedGoalsInEitherDecimalMarkWithin20To300) {
    const struct {
        const char* text;
        std::optional<double> goal;
    } cases[] = {{"75,5", 75.5}, {"75.5", 75.5}, {" 60 ", 60.0}, {"300", 300.0}, {"20", 20.0}, {"300.1", std::nullopt},
                 {"19.9", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(parseGoalInput(QString::fromLatin1(c.text)), c.goal) << c.text;
}

// Runs the whole page against a signed-in session. Tests steer it from both ends: the backend
// holds or scripts answers, and the session's container gives access to the same providers the
// page reads.
class ProgressPageTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        // Signing in makes requests of its own; dropping them here lets the tests count from zero
        // what the page asks for.
        backend.clearRequests();
    }
    // The order matters. Holding is switched off before the held answers are released, so a
    // request sent in reaction to them isn't held in turn. The page goes before the base class
    // takes down the session whose container it was built with, and the wait lets outstanding work
    // finish in between.
    void TearDown() override {
        backend.setAnswersHeld(false);
        backend.releaseHeld();
        page.reset();
        testsupport::waitUntilQuiet();
        SessionTest::TearDown();
    }
    // The fixture owns the page, so the returned pointer is good until the next open() or
    // TearDown. The default width of 1200 gives the wide layout, since 1200 − 64 = 1136 is above
    // 940. The exposure check is an EXPECT because gtest's ASSERT macros need a function returning
    // void.
    ProgressPage* open(int width = 1200, int height = 900) {
        page = std::make_unique<ProgressPage>(session->container());
        page->resize(width, height);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get(), testsupport::kWaitMs));
        return page.get();
    }
    // Every source has answered: the profile too, whose height gives the
    // weight cards their BMI (a late profile changes which cards there are).
    bool settled() {
        // Waits on the opacity the body is heading for, not the one it shows, so a fade may still
        // be running when this returns true. A test that cares about the fade itself polls
        // bodyOpacity(). A timeout comes back as false, which callers turn into a stop with
        // ASSERT_TRUE.
        return testsupport::waitUntilAdvancing(clock, [&] {
            return page->bodyTargetOpacity() == 1.0 && page->findChild<QWidget*>(QStringLiteral("strength-section")) &&
                   page->findChild<QWidget*>(QStringLiteral("top-lifts")) &&
                   !session->container().read(clientDataProvider).isLoading();
        });
    }
    // The GETs recorded for one path since the last clearRequests(), in order of arrival, so
    // last() is the most recent one.
    QList<fake::RecordedRequest> gets(const char* path) { return backend.requests(QStringLiteral("GET"), QString::fromLatin1(path)); }
    std::unique_ptr<ProgressPage> page;
};

TEST_F(ProgressPageTest, TheFirstLoadAsksForTheMonthAndBothExerciseAreasAtOnce) {
    // With these answers held, the count can reach two only if both requests leave without waiting
    // for each other. If the second area were asked for after the first one's answer, the count
    // would stay at one and the wait below would time out.
    backend.setAnswersHeld(true, QStringLiteral("/api/client/exercise-details"));
    open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(QStringLiteral("/api/client/exercise-details")) == 2; }))
        << "the second area is asked for before the first answers";
    backend.setAnswersHeld(false);
    backend.releaseHeld();
    ASSERT_TRUE(settled());
    for (const char* path : {"/api/client/weight-history", "/api/client/strength-progress", "/api/client/exercise-details"})
        for (const fake::RecordedRequest& r : gets(path))
            EXPECT_EQ(r.queryValue("period"), std::optional<QString>(QStringLiteral("month"))) << path;
    // The loop above would also pass over an empty list, so these counts prove that the requests
    // were made, as well as that neither was made twice.
    EXPECT_EQ(gets("/api/client/weight-history").size(), 1);
    EXPECT_EQ(gets("/api/client/strength-progress").size(), 1);
    QStringList areas;
    for (const fake::RecordedRequest& r : gets("/api/client/exercise-details")) areas << r.queryValue("category").value_or(QString());
    // The two areas are asked for together and may arrive in either order; sorting makes the
    // comparison independent of that.
    areas.sort();
    EXPECT_EQ(areas, (QStringList{"lower_body", "upper_body"}));
    EXPECT_EQ(page->layoutKind(), ProgressLayout::wide);
}

TEST_F(ProgressPageTest, APeriodChangeDimsTheLastCardsUntilItsAnswersArrive) {
    open();
    ASSERT_TRUE(settled());
    // Kept to show later that the quarter's figures really caused another build of the weight
    // section, not just a return to full opacity.
    const int builds = page->weightBuilds();
    EXPECT_DOUBLE_EQ(page->bodyOpacity(), 1.0);
    // Holding the weight alone is enough to keep the body dimmed: the strength and the lifts may
    // answer for the new period while the page still waits.
    backend.setAnswersHeld(true, QStringLiteral("/api/client/weight-history"));
    page->changePeriod(QStringLiteral("quarter"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(QStringLiteral("/api/client/weight-history")) == 1; }));
    // Here the shown opacity is polled, so the fade has to run on the clock until it rests exactly
    // at 0.55. Reading it straight after changePeriod() could catch a value on the way.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->bodyOpacity() == 0.55; }))
        << "the month's cards stay, dimmed";
    EXPECT_TRUE(page->findChild<TimeSeriesChart*>(QStringLiteral("weight-chart")));
    EXPECT_EQ(page->weightStats().count, 10) << "still the month's weigh-ins";
    backend.setAnswersHeld(false);
    backend.releaseHeld();
    // Both conditions are needed: the opacity shows the dimming is over, the count of 30 that the
    // cards now hold the quarter instead of the month's 10 weigh-ins.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->bodyOpacity() == 1.0 && page->weightStats().count == 30; }));
    EXPECT_GT(page->weightBuilds(), builds);
    EXPECT_EQ(gets("/api/client/weight-history").last().queryValue("period"), std::optional<QString>(QStringLiteral("quarter")));

    // Tapping the selected segment again changes nothing the client sees.
    const int after = page->weightBuilds();
    // Forgets the requests of the period change, so the empty list below speaks for the tap alone.
    // The wait for quiet comes before the checks because a request still on its way would
    // otherwise be missed.
    backend.clearRequests();
    QTest::mouseClick(page->findChild<PeriodSelector*>()->segment(QStringLiteral("quarter")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(page->weightBuilds(), after);
    EXPECT_TRUE(backend.requests().isEmpty());
}

// Cards of the same kind take the new period's figures where they stand: the
// month has one lower-body session, the quarter three (other cards for the
// strength), the quarter and the year have cards of the same kind throughout.
TEST_F(ProgressPageTest, APeriodChangeShowsTheNewFiguresOnTheCardsOnScreen) {
    open();
    ASSERT_TRUE(settled());
    // Entries 0 to 3 belong to the weight, 4 to 6 to the strength and the lifts; the checks below
    // rely on that order. QPointer turns null when its widget is destroyed, so a new widget that
    // happens to get the old address can't pass for the one recorded earlier.
    const auto views = [&] {
        return QList<QPointer<QWidget>>{page->findChild<QWidget*>(QStringLiteral("weight-section")),
                                        page->findChild<TimeSeriesChart*>(QStringLiteral("weight-chart")),
                                        page->findChild<ProgressCount*>(QStringLiteral("weight-current")),
                                        page->findChild<ProgressCount*>(QStringLiteral("stat-first")),
                                        page->findChild<QWidget*>(QStringLiteral("strength-section")),
                                        page->findChild<TimeSeriesChart*>(QStringLiteral("strength-chart")),
                                        page->findChild<QWidget*>(QStringLiteral("lift-row"))};
    };
    const int weightMade = page->weightCreations();
    const QList<QPointer<QWidget>> month = views();
    // Two null pointers compare equal, so a widget that was never there would count as one that
    // stayed. Requiring them all at the start rules that out.
    for (const QPointer<QWidget>& view : month) ASSERT_TRUE(view);

    page->changePeriod(QStringLiteral("quarter"));
    // The count is part of the condition because the target opacity may still be 1.0 from the
    // month just after the change.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->bodyTargetOpacity() == 1.0 && page->weightStats().count == 30; }));
    ASSERT_TRUE(settled());
    // Creations and builds are separate counters: new figures put on standing cards raise the
    // builds, while creations move only when the cards themselves are made anew.
    EXPECT_EQ(page->weightCreations(), weightMade) << "the weight cards stay";
    // Just the weight's four entries are compared. The strength section changes kind between month
    // and quarter and is expected to be a different widget, as the check on entry 4 says.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(views().at(i), month.at(i)) << i;
    EXPECT_EQ(page->findChild<ProgressCount*>(QStringLiteral("weight-current"))->value(), *page->weightStats().current);
    EXPECT_EQ(page->findChild<ProgressCount*>(QStringLiteral("stat-first"))->value(), *page->weightStats().first);
    EXPECT_EQ(page->findChild<TimeSeriesChart*>(QStringLiteral("weight-chart"))->params().series.value(0).points.size(), 30);
    EXPECT_NE(views().at(4), month.at(4)) << "three lower-body sessions need a sparkline instead of the dash";
    EXPECT_TRUE(page->findChild<Sparkline*>(QStringLiteral("spark-lower_body")));

    // From here on both counters are needed: strengthBuilds() must rise to prove that the year's
    // figures arrived, while strengthCreations() must stand still to prove that they landed on the
    // quarter's cards.
    const int strengthMade = page->strengthCreations();
    const int strengthShown = page->strengthBuilds();
    const QList<QPointer<QWidget>> quarter = views();
    const double quarterFirst = *page->weightStats().first;
    page->changePeriod(QStringLiteral("year"));
    // Without the strength's build counter the wait could end on the weight's answer alone, and
    // the strength checks below would then compare the quarter's figures with themselves.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return page->bodyTargetOpacity() == 1.0 && page->weightStats().count > 30 && page->strengthBuilds() > strengthShown;
    }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(views(), quarter) << "every card stays";
    EXPECT_EQ(page->weightCreations(), weightMade);
    EXPECT_EQ(page->strengthCreations(), strengthMade);
    const WeightStats& year = page->weightStats();
    // Makes sure the year starts from another weight than the quarter. If the two were equal, the
    // next check would pass even with a card that was never updated.
    EXPECT_NE(*year.first, quarterFirst);
    EXPECT_EQ(page->findChild<ProgressCount*>(QStringLiteral("stat-first"))->value(), *year.first);
    EXPECT_EQ(page->findChild<TimeSeriesChart*>(QStringLiteral("weight-chart"))->params().series.value(0).points.size(), year.count);
    EXPECT_EQ(page->findChild<ProgressCount*>(QStringLiteral("strength-overall"))->value(), page->strengthSummary().progress);
    const QList<TimePoint> upper = page->strengthSummary().series.value(0).points;
    const auto* strengthChart = page->findChild<TimeSeriesChart*>(QStringLiteral("strength-chart"));
    EXPECT_EQ(strengthChart->params().series.value(0).points.size(), upper.size()) << "the year's upper-body sessions";
    EXPECT_GT(upper.size(), 22);
    // The counters run on the clock from the quarter's number to the year's.
    auto* first = page->findChild<ProgressCount*>(QStringLiteral("stat-first"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return first->shownNumber() == year.first; }));
}

TEST_F(ProgressPageTest, WhileTheWeightFirstLoadsTheBodyIsNotDimmed) {
    // The counterpart of the period change: here there are no earlier weight cards to dim, so the
    // section shows a placeholder and the body keeps its full opacity.
    backend.setAnswersHeld(true, QStringLiteral("/api/client/weight-history"));
    // 800 − 64 = 736 lies between 620 and 940, which gives the medium layout checked at the end.
    open(800, 900);
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(QStringLiteral("/api/client/weight-history")) == 1; }));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->findChild<QWidget*>(QStringLiteral("strength-section")); }));
    EXPECT_DOUBLE_EQ(page->bodyTargetOpacity(), 1.0);
    QWidget* skeleton = page->findChild<QWidget*>(QStringLiteral("progressSkeleton"));
    ASSERT_TRUE(skeleton) << "the weight's placeholder";
    // The strength section's placeholder has the same object name but is 300 high, as the retry
    // test shows, so the height tells which of the two was found.
    EXPECT_EQ(skeleton->height(), 320);
    EXPECT_EQ(page->layoutKind(), ProgressLayout::medium);
}

TEST_F(ProgressPageTest, TheGoalDialogKeepsWhatWasTypedUntilTheBackendTakesIt) {
    open();
    ASSERT_TRUE(settled());
    page->_editGoal(page->weightStats().goal);
    QLineEdit* field = nullptr;
    // The lambda stores what it finds in field, so the pointer is set as soon as the condition
    // holds. It stays usable for as long as the dialog is open, and the checks after each refusal
    // confirm that it still is.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (field = page->findChild<QLineEdit*>(QStringLiteral("goalField"))); }));
    EXPECT_EQ(field->text(), QStringLiteral("60.0")) << "the goal with one decimal";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), QStringLiteral("Obiettivo peso"))
        << "read by the dialog's title";
    auto* save = page->findChild<AppActionButton*>(QStringLiteral("goalSave"));
    ASSERT_TRUE(save);

    // Refused inputs: the toast, the dialog stays, nothing is sent.
    for (const char* text : {"300.1", "19.9", "tanto", ""}) {
        SCOPED_TRACE(text);
        // The four texts cover just above the range, just below it, not a number, and empty. They
        // go through the real button, so this tests the dialog's handling of a refused parse
        // rather than the parse itself.
        field->setText(QString::fromLatin1(text));
        save->activate();
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return pageToast().contains(QStringLiteral("Inserisci un peso valido (20-300 kg)")); }));
        EXPECT_TRUE(page->findChild<QLineEdit*>(QStringLiteral("goalField")));
    }
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/client/weight-goal")), 0);

    // Refused saves keep the dialog and the value and say why.
    const struct {
        // Three sources for the message: the backend's own detail when it has one, the dialog's
        // general wording when the detail is empty, and the connection wording when no answer came
        // back at all.
        fake::Reply reply;
        const char* says;
    } refusals[] = {{fake::Reply::detail(400, QStringLiteral("Obiettivo troppo basso")), "Obiettivo troppo basso"},
                    {fake::Reply::detail(500, QStringLiteral("")), "Errore nel salvataggio"},
                    {fake::Reply::dropped(), "controlla la connessione"}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.says);
        // The script covers a single request, so the next round starts with its own reply and the
        // save after the loop meets the backend's normal answer.
        backend.script(QStringLiteral("POST"), QStringLiteral("/api/client/weight-goal"), r.reply, 1);
        field->setText(QStringLiteral("75,5"));
        // Requests pile up across the rounds, so the wait compares with a count taken just before
        // the tap. The count may rise while the save is still running, which is why the button
        // must also be free again before the toast is read.
        const int before = backend.count(QStringLiteral("POST"), QStringLiteral("/api/client/weight-goal"));
        save->activate();
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            return backend.count(QStringLiteral("POST"), QStringLiteral("/api/client/weight-goal")) == before + 1 && !save->isBusy();
        }));
        EXPECT_TRUE(pageToast().contains(QString::fromUtf8(r.says))) << pageToast().toStdString();
        ASSERT_TRUE(page->findChild<QLineEdit*>(QStringLiteral("goalField")));
        // The field keeps the text as typed, comma included; it isn't rewritten to the parsed
        // 75.5.
        EXPECT_EQ(field->text(), QStringLiteral("75,5"));
    }

    // While the save runs the button waits; the answer closes the dialog and
    // every weight view and the profile reload.
    backend.setAnswersHeld(true, QStringLiteral("/api/client/weight-goal"));
    // Clears the refused attempts as well, so the single POST and the reloads checked below can
    // only come from this save.
    backend.clearRequests();
    save->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(QStringLiteral("/api/client/weight-goal")) == 1; }));
    EXPECT_TRUE(save->isBusy());
    // Sent while the first answer is held, so this tap is certain to meet a busy button instead of
    // depending on timing.
    save->activate();
    backend.setAnswersHeld(false);
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !page->findChild<QLineEdit*>(QStringLiteral("goalField")); }));
    const auto posts = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/client/weight-goal"));
    ASSERT_EQ(posts.size(), 1) << "one save for two taps";
    // The same number in three forms: typed as "75,5", sent as "75.5" with a point whatever mark
    // was typed, and shown in the toast with the comma again.
    EXPECT_EQ(posts.first().queryValue("weight_goal"), std::optional<QString>(QStringLiteral("75.5")));
    EXPECT_TRUE(pageToast().contains(QStringLiteral("Obiettivo: 75,5 kg")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->weightStats().goal == std::optional<double>(75.5); }));
    EXPECT_FALSE(gets("/api/client/weight-history").isEmpty());
    EXPECT_FALSE(gets("/api/client/data").isEmpty());
    // A period not on screen is asked again when it is read next.
    backend.clearRequests();
    session->container().read(weightHistoryProvider(QStringLiteral("year")));
    EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/client/weight-history")));
}

// The kit's error view in the card: a read the server never answered says
// so, any other failure says the card's own words.
TEST_F(ProgressPageTest, AStrengthReadThatTimesOutSaysSoInTheErrorCard) {
    // A GET that timed out is sent once more before it fails.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/strength-progress"), fake::Reply::silent(), 2);
    const bool light = qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light");
    // The palette is switched before the page is opened, so the page is built in the look the
    // pictures are meant to show.
    if (light) ClientColors::setLight(true);
    // The look is global and would carry over into later tests. A scope guard restores it on every
    // way out, including a failed ASSERT or the early return below, both of which leave the
    // function at once.
    const auto dark = qScopeGuard([light] {
        if (light) ClientColors::setLight(false);
    });
    // 700 − 64 = 636 is just above 620, so the page starts in the medium layout.
    open(700, 900);
    QWidget* card = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (card = page->findChild<QWidget*>(QStringLiteral("progressErrorCard"))); }, 500));
    auto* view = card->findChild<LoadErrorView*>();
    ASSERT_TRUE(view) << "the kit's error view";
    EXPECT_EQ(view->message(), QStringLiteral("Il server non ha risposto in tempo. Riprova."));
    EXPECT_EQ(pageTexts(card, QStringLiteral("progressErrorText")), QStringList{view->message()});
    ASSERT_TRUE(card->findChild<AppActionButton*>(QStringLiteral("progressRetry")));
    // Pictures (MOVARA_SCREENSHOT_DIR) at both sizes, in the look MOVARA_SCREENSHOT_LOOK names.
    const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
    // Without a directory the test ends here, with its checks on the message and the button
    // already done. What follows runs only when pictures are asked for.
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        page->resize(size);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        // Going from 700 to 1440 changes the layout, and another layout can mean other cards. The
        // card is therefore looked up again at each size instead of trusting the earlier pointer.
        card = page->findChild<QWidget*>(QStringLiteral("progressErrorCard"));
        ASSERT_TRUE(card);
        // Climbs to the nearest scroll area around the card and brings the card into view; grab()
        // paints just the visible part of a scroll area, so a card further down would be missing
        // from the picture.
        for (QWidget* w = card->parentWidget(); w; w = w->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
                scroll->ensureWidgetVisible(card);
                break;
            }
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_TRUE(page->grab().save(dir + QStringLiteral("/progress-strength-timed-out-%1x%2.png").arg(size.width()).arg(size.height())));
    }
}

TEST_F(ProgressPageTest, AStrengthFailureWithoutACopyShowsTheErrorCardThatRiprovaRecovers) {
    // One scripted reply is enough here: an answered 500 fails at once, whereas the silent request
    // in the test above needed two. The detail "x" must not reach the screen, since the card uses
    // its own words.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/strength-progress"), fake::Reply::detail(500, QStringLiteral("x")), 1);
    open(700, 900);
    QWidget* card = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (card = page->findChild<QWidget*>(QStringLiteral("progressErrorCard"))); }));
    EXPECT_EQ(pageTexts(card).value(0), QStringLiteral("Non riesco a caricare i dati. Controlla la connessione."));
    ASSERT_TRUE(card->findChild<LoadErrorView*>()) << "the kit's error view";
    // Set after the failure and before the retry, so the loading state lasts long enough to be
    // looked at.
    backend.setAnswersHeld(true, QStringLiteral("/api/client/strength-progress"));
    card->findChild<AppActionButton*>(QStringLiteral("progressRetry"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(QStringLiteral("/api/client/strength-progress")) == 1; }));
    QWidget* skeleton = nullptr;
    // Waits for the placeholder and for the error card to be gone together, because the retry has
    // to replace the card and not add a placeholder beside it.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        skeleton = page->findChild<QWidget*>(QStringLiteral("progressSkeleton"));
        return skeleton && !page->findChild<QWidget*>(QStringLiteral("progressErrorCard"));
    }));
    EXPECT_EQ(skeleton->height(), 300);
    backend.setAnswersHeld(false);
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->findChild<QWidget*>(QStringLiteral("strength-chart-card")); }));
}

TEST_F(ProgressPageTest, AFailedRefreshKeepsTheLastCards) {
    open();
    ASSERT_TRUE(settled());
    const int strengthBuilds = page->strengthBuilds();
    // No count is given to these scripts, so they answer as many requests as come, repeats
    // included. That is also why the test ends with clearScripts().
    for (const char* path : {"/api/client/weight-history", "/api/client/strength-progress", "/api/client/exercise-details"})
        backend.script(QStringLiteral("GET"), QString::fromLatin1(path), fake::Reply::detail(503, QStringLiteral("down")));
    // Invalidates the whole family, not one period, so the period on screen is read again along
    // with any other that was read before.
    session->container().invalidate(weightHistoryProvider);
    session->container().invalidate(strengthProgressProvider);
    session->container().invalidate(topLiftsProvider);
    // A kept screen looks the same before and after, which leaves nothing on it to wait for. The
    // providers' own error state tells when the refresh has failed.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return session->container().read(strengthProgressProvider(QStringLiteral("month"))).hasError() &&
               session->container().read(topLiftsProvider(QStringLiteral("month"))).hasError() &&
               page->bodyTargetOpacity() == 1.0;
    }));
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("progressErrorCard")));
    EXPECT_TRUE(page->findChild<TimeSeriesChart*>(QStringLiteral("strength-chart")));
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("lift-row")).size(), 6);
    EXPECT_EQ(page->weightStats().count, 10);
    EXPECT_EQ(page->strengthBuilds(), strengthBuilds) << "nothing changed, nothing was built again";
    backend.clearScripts();
}

TEST_F(ProgressPageTest, TheHeaderAndTheTitlesFollowTheWidth) {
    // 600 is below 640, so the small gutters apply: 600 − 32 = 568, which is narrow.
    open(600, 900);
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->layoutKind(), ProgressLayout::narrow);
    auto* log = page->findChild<AppActionButton*>(QStringLiteral("progressLogWeight"));
    EXPECT_EQ(log->label(), QStringLiteral("Registra"));
    EXPECT_EQ(page->findChild<PeriodSelector*>()->width(), page->findChild<QWidget*>(QStringLiteral("progressColumn"))->width())
        << "the selector spans the narrow column";
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("strength-categories"))) << "the areas as rows";
    auto* weightTitle = page->findChild<ProgressSectionTitle*>(QStringLiteral("weightTitle"));
    EXPECT_EQ(weightTitle->subtitle(), QStringLiteral("Ultima pesata oggi"));
    EXPECT_EQ(page->findChild<ProgressSectionTitle*>(QStringLiteral("strengthTitle"))->subtitle(),
              QStringLiteral("Carichi rispetto al primo allenamento del periodo"));
    page->resize(1300, 900);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->layoutKind() == ProgressLayout::wide; }));
    // The button is looked up again rather than reached through log, because the change of layout
    // may have replaced the header.
    EXPECT_EQ(page->findChild<AppActionButton*>(QStringLiteral("progressLogWeight"))->label(), QStringLiteral("Registra peso"));
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("cat-upper_body")).size(), 1) << "a card per area";
    const int column = page->findChild<QWidget*>(QStringLiteral("progressColumn"))->width();
    EXPECT_EQ(column, int(page->column().contentWidth));
    // 1300 − 64 = 1236 stays under the cap of 1240, so the column follows the page. The further 20
    // leaves room for a scroll bar, which makes 1216 the least that passes.
    EXPECT_GE(column, 1300 - 64 - 20) << "the page's width less two gutters of 32 (and a scroll bar)";
}

// --- the sections from given figures ------------------------------------------------------------------

class ProgressSectionsTest : public ::testing::Test {
protected:
    void TearDown() override { holder.reset(); }
    // The section in a shown window, laid out at a width.
    QWidget* place(QWidget* section, int width = 1000) {
        holder = std::make_unique<QWidget>();
        auto* motion = new HomeMotion(holder.get());
        // With motion reduced, the tests can read the figures right after placing a section,
        // without moving a clock.
        motion->setReduce(true);
        // The section gets its parent before the holder is shown, so the one show() covers both;
        // in Qt a child added to a visible parent needs a show() of its own.
        section->setParent(holder.get());
        holder->resize(width, 1200);
        section->setGeometry(0, 0, width, 1200);
        holder->show();
        return section;
    }
    // Computes the statistics from the same points and the same day that the section receives, so
    // the two can't disagree. The day is fixed at 30 March 2026, which keeps captions such as
    // "oggi" independent of when the tests run, and the height is 168 cm for the BMI. The
    // callbacks just count.
    WeightSectionInput weightInput(QList<TimePoint> points, std::optional<double> goal, std::optional<double> profile,
                                   ProgressLayout layout = ProgressLayout::wide) {
        WeightSectionInput in;
        in.layout = layout;
        in.points = points;
        in.today = QDate(2026, 3, 30);
        in.stats = computeWeightStats(points, goal, 168, profile, in.today);
        in.logWeight = [this] { ++logs; };
        in.editGoal = [this] { ++goals; };
        return in;
    }
    std::unique_ptr<QWidget> holder;
    int logs = 0;
    int goals = 0;
};

// Lists values oldest first, with the final one on last and the others every days apart before it.
// Three values with the defaults start at i = 2 and land on 24, 27 and 30 March. An empty list
// gives no points.
QList<TimePoint> sectionPoints(std::initializer_list<double> values, QDate last = QDate(2026, 3, 30), int every = 3) {
    QList<TimePoint> out;
    int i = int(values.size()) - 1;
    for (double v : values) out.append({last.addDays(-every * i--), v});
    return out;
}

TEST_F(ProgressSectionsTest, TheWeightCardsByWhatThereIsToShow) {
    // Nothing at all: the empty card, whose button opens the weight log.
    QWidget* empty = place(buildWeightSection(weightInput({}, 60, std::nullopt)));
    QWidget* card = empty->findChild<QWidget*>(QStringLiteral("weight-empty"));
    ASSERT_TRUE(card);
    card->findChild<AppActionButton*>(QStringLiteral("emptyAction"))->activate();
    EXPECT_EQ(logs, 1);

    // The profile's weight alone: the hero says so, the ghost chart asks for today's weight, no tiles.
    QWidget* profile = place(buildWeightSection(weightInput({}, 60, 80.0, ProgressLayout::narrow)));
    EXPECT_EQ(pageTexts(profile, QStringLiteral("weight-caption")), QStringList{QStringLiteral("dal tuo profilo")});
    EXPECT_EQ(pageTexts(profile, QStringLiteral("weight-one-point-text")),
              QStringList{QStringLiteral("Registra il peso di oggi: dalla prossima pesata vedi l'andamento.")});
    EXPECT_FALSE(profile->findChild<QWidget*>(QStringLiteral("weight-tiles")));
    EXPECT_EQ(profile->findChild<ProgressCount*>(QStringLiteral("weight-current"))->text(), QStringLiteral("80,0"));

    // One weigh-in: the notice for a second one; narrow, the chart card 230 high and without a button.
    QWidget* one = place(buildWeightSection(weightInput(sectionPoints({72}), 60, 72.0, ProgressLayout::narrow)));
    EXPECT_EQ(pageTexts(one, QStringLiteral("weight-one-point-text")),
              QStringList{QStringLiteral("Registra il peso ancora tra qualche giorno per vedere l'andamento.")});
    EXPECT_EQ(one->findChild<QWidget*>(QStringLiteral("weight-chart-card"))->height(), 230);
    EXPECT_FALSE(one->findChild<QWidget*>(QStringLiteral("weight-one-point-log")));
    EXPECT_EQ(pageTexts(one, QStringLiteral("weight-caption")), QStringList{QStringLiteral("ultima pesata · oggi")});

    // Goal distance and BMI band.
    const struct {
        double current;
        const char* distance;
    } distances[] = {{70.3, "raggiunto"}, {70.4, "mancano 0,4 kg"}, {69.7, "raggiunto"}, {75, "mancano 5 kg"}};
    for (const auto& d : distances) EXPECT_EQ(goalDistanceText(d.current, 70), QString::fromUtf8(d.distance)) << d.current;
    // The lower end belongs to the range and the upper end doesn't: 18.5 is inside, 25.0 already
    // above. The values 18.49 and 24.99 pin down the near side of both limits.
    const struct {
        double bmi;
        const char* band;
    } bands[] = {{18.49, "sotto la fascia 18.5–25"}, {18.5, "nella fascia 18.5–25"}, {24.99, "nella fascia 18.5–25"}, {25.0, "sopra la fascia 18.5–25"}};
    for (const auto& b : bands) EXPECT_EQ(bmiBand(b.bmi), QString::fromUtf8(b.band)) << b.bmi;
    EXPECT_EQ(weightAxisLabel(72), QStringLiteral("72 kg"));
    EXPECT_EQ(weightAxisLabel(72.5), QStringLiteral("72,5 kg"));
}

// A tile's figure fits its tile at every width of the wide and the medium
// page: where its type at full size would run past the edge it is drawn
// smaller, never cut or faded ("−0,19 kg/sett", "−12,35 kg/sett").
TEST_F(ProgressSectionsTest, TheTilesFiguresFitTheirTilesWhole) {
    const struct {
        ProgressLayout layout;
        int width;
    } sizes[] = {{ProgressLayout::wide, 1200}, {ProgressLayout::wide, 1060}, {ProgressLayout::wide, 900},
                 {ProgressLayout::medium, 760}, {ProgressLayout::medium, 640}};
    // Two extremes over the same 21 days: a loss of 0.7 kg and one of 34 kg. The second produces
    // the longer figures, and those are the ones that press against the tile's edge.
    const QList<QList<TimePoint>> periods{sectionPoints({73, 72.9, 72.8, 72.7, 72.6, 72.5, 72.4, 72.3}),
                                          sectionPoints({110, 104, 98, 93, 88, 84, 80, 76})};
    int checked = 0;
    for (const auto& sz : sizes)
        for (const QList<TimePoint>& points : periods) {
            SCOPED_TRACE(std::to_string(sz.width) + " " + std::to_string(points.size()));
            WeightSectionInput in = weightInput(points, 70, 72.0, sz.layout);
            QWidget* section = place(buildWeightSection(in), sz.width);
            // Lets pending layout and resize events run first; before that the tiles may not have
            // the widths that the measurements below depend on.
            QCoreApplication::processEvents();
            QWidget* tiles = section->findChild<QWidget*>(QStringLiteral("weight-tiles"));
            ASSERT_TRUE(tiles);
            for (ProgressCount* count : tiles->findChildren<ProgressCount*>()) {
                SCOPED_TRACE(count->objectName().toStdString() + " " + count->text().toStdString());
                // Measures with the font the figure is actually drawn in, which may be smaller
                // than the full-size one. The half pixel of tolerance below covers the fractions
                // that the integer width() drops.
                const QFontMetricsF fm(count->shownFont());
                EXPECT_LE(fm.horizontalAdvance(count->text()), count->width() + 0.5);
                // QFont::pixelSize() is −1 for a font set in points, hence the switch to
                // pointSizeF(). The lower bound keeps a figure from being made to fit by shrinking
                // it until it can't be read.
                EXPECT_GE(count->shownFont().pixelSize() > 0 ? count->shownFont().pixelSize() : count->shownFont().pointSizeF(), 9);
                // The tile keeps the figure inside its own width.
                EXPECT_LE(count->mapTo(tiles, QPoint(count->width(), 0)).x(), tiles->width());
                ++checked;
            }
        }
    // If the tiles held no figures, the inner loop would check nothing and pass. Five sizes by two
    // periods make ten rounds, so this asks for two figures per round on average.
    EXPECT_GE(checked, 20);
}

TEST_F(ProgressSectionsTest, TilesRingAndProjectionOfAPeriod) {
    // 73 → 70.4 over three weeks toward 70: the ring, "mancano", the tiles in two rows, the projection.
    WeightSectionInput in = weightInput(sectionPoints({73, 72.5, 72.2, 71.6, 71.3, 70.9, 70.6, 70.4}), 70, 72.0);
    QWidget* wide = place(buildWeightSection(in));
    EXPECT_EQ(pageTexts(wide, QStringLiteral("goal-distance")), QStringList{QStringLiteral("mancano 0,4 kg")});
    // The share of the way from the first weigh-in to the goal: 73 − 70.4 = 2.6 of 73 − 70 = 3,
    // which is 86.7 and rounds to 87.
    EXPECT_EQ(pageTexts(wide, QStringLiteral("goal-percent")), QStringList{QStringLiteral("87%")});
    ASSERT_TRUE(wide->findChild<QWidget*>(QStringLiteral("goal-ring")));
    wide->findChild<Pressable*>(QStringLiteral("weight-goal"))->activate();
    EXPECT_EQ(goals, 1);
    EXPECT_EQ(wide->findChild<ProgressCount*>(QStringLiteral("stat-change"))->text(), QStringLiteral("\u22122,6 kg"));
    EXPECT_TRUE(wide->findChild<ProgressCount*>(QStringLiteral("stat-rate"))->text().endsWith(QStringLiteral(" kg/sett")));
    // 70.4 / 1.68² = 24.94, so the BMI follows the latest weigh-in. The profile's 72 kg would give
    // 25.5 and put the next line's band above the range.
    EXPECT_EQ(wide->findChild<ProgressCount*>(QStringLiteral("stat-bmi"))->text(), QStringLiteral("24,9"));
    EXPECT_EQ(pageTexts(wide, QStringLiteral("bmi-band")), QStringList{QStringLiteral("nella fascia 18.5–25")});
    QWidget* projection = wide->findChild<QWidget*>(QStringLiteral("projection-toward"));
    ASSERT_TRUE(projection);
    EXPECT_FALSE(pageTexts(projection, QStringLiteral("projection-date")).isEmpty());
    EXPECT_TRUE(projection->findChild<QLabel*>(QStringLiteral("projection-note")));
    auto* chart = wide->findChild<TimeSeriesChart*>(QStringLiteral("weight-chart"));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->params().goalLabel, QStringLiteral("Obiettivo 70 kg"));
    EXPECT_EQ(chart->params().goalColor->rgb(), progress_ink::goalGreen().rgb());
    EXPECT_DOUBLE_EQ(chart->params().minSpan, 2);
    EXPECT_EQ(wide->findChild<QWidget*>(QStringLiteral("weight-chart-card"))->height(), wide->findChild<QWidget*>(QStringLiteral("weight-side"))->height())
        << "the chart and the column share the row's height";

    // Medium: the four tiles in one row.
    in.layout = ProgressLayout::medium;
    QWidget* medium = place(buildWeightSection(in), 800);
    QWidget* tiles = medium->findChild<QWidget*>(QStringLiteral("weight-tiles"));
    // Each figure's position is mapped into the shared tiles widget, because y() alone is relative
    // to its own parent. The first and the last tile at the same height mean that there is just
    // one row.
    const int y = tiles->findChild<ProgressCount*>(QStringLiteral("stat-first"))->mapTo(tiles, QPoint()).y();
    EXPECT_EQ(tiles->findChild<ProgressCount*>(QStringLiteral("stat-rate"))->mapTo(tiles, QPoint()).y(), y);

    // Less than three days apart: no rate, "servono più giorni", no footnote.
    WeightSectionInput close = weightInput(sectionPoints({71, 70.8}, QDate(2026, 3, 30), 2), 65, 70.8);
    QWidget* soon = place(buildWeightSection(close));
    EXPECT_EQ(pageTexts(soon, QStringLiteral("stat-rate-empty")), QStringList{QStringLiteral("— servono più giorni")});
    EXPECT_TRUE(soon->findChild<QWidget*>(QStringLiteral("projection-notEnoughData")));
    EXPECT_FALSE(soon->findChild<QLabel*>(QStringLiteral("projection-note")));

    // Without a goal: "Imposta obiettivo" instead of the ring.
    QWidget* free = place(buildWeightSection(weightInput(sectionPoints({71, 70.8, 70.5}), std::nullopt, 70.5)));
    ASSERT_TRUE(free->findChild<AppActionButton*>(QStringLiteral("weight-set-goal")));
    EXPECT_FALSE(free->findChild<QWidget*>(QStringLiteral("goal-ring")));
    EXPECT_TRUE(free->findChild<QWidget*>(QStringLiteral("projection-noGoal")));
}

TEST_F(ProgressSectionsTest, TheSectionsSpeakEnglishToAClientWhoChoseIt) {
    // Role and language are global to the process, so they are set before the section is built and
    // put back at the end.
    AppLang::setRoleSilently(QStringLiteral("client"));
    AppLang::setLanguage(QStringLiteral("en"));
    QWidget* weight = place(buildWeightSection(weightInput(sectionPoints({73, 72.5, 72.2, 71.6}), 70, 72.0)));
    const QStringList texts = pageTexts(weight);
    // The last phrase needs a BMI above 25, which the final weigh-in gives: 71.6 / 1.68² = 25.4.
    for (const char* english : {"Current weight", "Goal 70 kg", "Start of period", "7-day average", "Pace", "Forecast",
                                "Estimated from the trend of this period's weigh-ins.", "above the 18.5–25 range"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(english))) << english;
    EXPECT_TRUE(weight->findChild<ProgressCount*>(QStringLiteral("stat-rate"))->text().endsWith(QStringLiteral(" kg/wk")));
    StrengthSectionInput in;
    // One workout day and one point in one area: too little for a trend, which leads to the card
    // that encourages a second session.
    in.summary.workoutDays = 1;
    in.summary.series = {StrengthSeries{QStringLiteral("upper_body"), {{QDate(2026, 3, 1), 0}}, 0, QStringLiteral("stable")}};
    const QStringList strength = pageTexts(place(buildStrengthSection(in)));
    EXPECT_TRUE(strength.contains(QStringLiteral("Almost there")));
    // The Italian wording that the other tests expect comes back here. Checks between the switch
    // and this line have to be EXPECTs, as a failed ASSERT would leave the function before the
    // language is restored.
    AppLang::setLanguage(QStringLiteral("it"));
    AppLang::setRoleSilently(QString());
}

// Dates run from 1 March in steps of four days and the values rise by 1.5: three points give 0,
// 1.5 and 3. Progress and trend are taken as given and not derived from the points, so a test may
// combine a rising line with a "down" trend. Zero points make an area without sessions.
StrengthSeries sectionSeries(const char* key, int points, double progress, const char* trend) {
    StrengthSeries s;
    s.key = QString::fromLatin1(key);
    for (int i = 0; i < points; ++i) s.points.append({QDate(2026, 3, 1).addDays(4 * i), i * 1.5});
    s.progress = progress;
    s.trend = QString::fromLatin1(trend);
    return s;
}

TEST_F(ProgressSectionsTest, TheStrengthCardsByDaysAndAreas) {
    int workouts = 0;
    // What decides is whether some area has two sessions to compare, not the number of days: three
    // days with a single point still give the empty card. Exactly one day has a title of its own;
    // zero and three share the general one.
    const struct {
        int days;
        const char* title;
    } empties[] = {{1, "Ci sei quasi"}, {0, "La tua forza, allenamento dopo allenamento"}, {3, "La tua forza, allenamento dopo allenamento"}};
    for (const auto& e : empties) {
        SCOPED_TRACE(e.days);
        StrengthSectionInput in;
        in.summary.series = {sectionSeries("upper_body", e.days ? 1 : 0, 0, "stable"), sectionSeries("lower_body", 0, 0, "stable"),
                             sectionSeries("cardio", 0, 0, "stable")};
        in.summary.workoutDays = e.days;
        // A lift is passed on purpose, so that its missing card below is shown to come from the
        // missing trend and not from an empty list. In order: name, area, weight, repetitions,
        // date, progress in percent, past weights.
        in.lifts = {TopLift{QStringLiteral("Squat"), QStringLiteral("lower_body"), 80, 5, {}, 3, {70, 80}}};
        in.goWorkouts = [&] { ++workouts; };
        QWidget* section = place(buildStrengthSection(in));
        QWidget* card = section->findChild<QWidget*>(QStringLiteral("strength-empty"));
        ASSERT_TRUE(card);
        EXPECT_EQ(pageTexts(card, QStringLiteral("emptyTitle")), QStringList{QString::fromUtf8(e.title)});
        EXPECT_FALSE(section->findChild<QWidget*>(QStringLiteral("top-lifts"))) << "no lifts without a trend";
        card->findChild<AppActionButton*>(QStringLiteral("emptyAction"))->activate();
    }
    // One tap per round of the loop, so the button works under both titles.
    EXPECT_EQ(workouts, 3);

    // Upper body rising over three sessions, lower body with one, no cardio.
    StrengthSectionInput in;
    in.layout = ProgressLayout::medium;
    in.summary.series = {sectionSeries("upper_body", 3, 4.5, "up"), sectionSeries("lower_body", 1, 0, "stable"),
                         sectionSeries("cardio", 0, 0, "stable")};
    // Given apart from the areas' own progress: the overall figure falls although the upper body
    // rises. Below, −2.26 is rounded to one decimal and written with the typographic minus,
    // U+2212.
    in.summary.progress = -2.26;
    in.summary.trend = QStringLiteral("down");
    in.summary.workoutDays = 4;
    QWidget* section = place(buildStrengthSection(in), 900);
    auto* chart = section->findChild<TimeSeriesChart*>(QStringLiteral("strength-chart"));
    ASSERT_TRUE(chart);
    // Cardio has no points, so it gets neither a line nor a legend entry, while its area card
    // still appears and says that there was no cardio.
    EXPECT_EQ(chart->params().series.size(), 2);
    EXPECT_TRUE(chart->params().includeZero);
    // The axis drops an empty decimal, "+4%" but "−2,5%"; the tooltip keeps one in place, "+3,0%".
    EXPECT_EQ(chart->params().axisLabel(4), QStringLiteral("+4%"));
    EXPECT_EQ(chart->params().axisLabel(-2.5), QStringLiteral("\u22122,5%"));
    EXPECT_EQ(chart->params().tooltipValue(3), QStringLiteral("+3,0%"));
    EXPECT_EQ(section->findChild<QWidget*>(QStringLiteral("strength-legend"))->findChildren<QWidget*>(QStringLiteral("legend")).size(), 2);
    EXPECT_EQ(pageTexts(section, QStringLiteral("strength-trend")), QStringList{QStringLiteral("In calo")});
    EXPECT_EQ(section->findChild<ProgressCount*>(QStringLiteral("strength-overall"))->text(), QStringLiteral("\u22122,3%"));
    QWidget* upper = section->findChild<QWidget*>(QStringLiteral("cat-upper_body"));
    EXPECT_TRUE(upper->findChild<Sparkline*>());
    EXPECT_EQ(pageTexts(upper, QStringLiteral("cat-footer")), QStringList{QStringLiteral("3 allenamenti")});
    EXPECT_EQ(upper->findChild<ProgressCount*>()->text(), QStringLiteral("+4,5%"));
    QWidget* lower = section->findChild<QWidget*>(QStringLiteral("cat-lower_body"));
    // A single session can't draw a line, so a dash stands where the sparkline would be, and the
    // footer says that a second one is needed.
    EXPECT_TRUE(lower->findChild<QWidget*>(QStringLiteral("flatDash")));
    EXPECT_EQ(pageTexts(lower, QStringLiteral("cat-footer")), QStringList{QStringLiteral("Un allenamento: serve il secondo")});
    EXPECT_EQ(pageTexts(section->findChild<QWidget*>(QStringLiteral("cat-cardio")), QStringLiteral("cat-footer")),
              QStringList{QStringLiteral("Nessun cardio nel periodo")});
    // A trend word that isn't known is treated as stable, in the label as well as in its muted
    // colour.
    EXPECT_EQ(strengthTrendLabel(QStringLiteral("sideways")), QStringLiteral("Stabile"));
    EXPECT_EQ(progress_ink::trend(QStringLiteral("sideways")).rgb(), progress_ink::muted().rgb());
}

TEST_F(ProgressSectionsTest, NewFiguresOfTheSameKindLandOnTheCardsOtherKindsAreRefused) {
    WeightSectionInput in = weightInput(sectionPoints({73, 72.5, 72.2, 71.6, 71.3, 70.9, 70.6, 70.4}), 70, 72.0);
    // place() hands the section back as a plain QWidget; the cast restores the type that has
    // refresh(). The contract tested here is that refresh() either takes the new figures on the
    // existing widgets and returns true, or returns false and changes nothing.
    auto* section = static_cast<WeightSection*>(place(buildWeightSection(in)));
    QLabel* distance = section->findChild<QLabel*>(QStringLiteral("goal-distance"));
    ASSERT_TRUE(distance);
    // The same cards are needed: the figures change where they stand.
    WeightSectionInput later = weightInput(sectionPoints({75, 74.1, 73.3, 72.8, 72.1, 71.5}), 70, 72.0);
    ASSERT_TRUE(section->refresh(later));
    EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("goal-distance")), distance);
    EXPECT_EQ(distance->text(), QStringLiteral("mancano 1,5 kg"));
    EXPECT_EQ(section->findChild<ProgressCount*>(QStringLiteral("stat-first"))->value(), 75);
    EXPECT_EQ(section->findChild<TimeSeriesChart*>(QStringLiteral("weight-chart"))->params().series.value(0).points.size(), 6);
    EXPECT_EQ(pageTexts(section, QStringLiteral("bmi-band")), QStringList{QStringLiteral("sopra la fascia 18.5–25")});
    // Other cards are needed: refused, and the cards keep what they show.
    const struct {
        const char* why;
        WeightSectionInput input;
    } others[] = {{"no goal", weightInput(later.points, std::nullopt, 72.0)},
                  {"one weigh-in", weightInput(sectionPoints({71}), 70, 72.0)},
                  {"another layout", weightInput(later.points, 70, 72.0, ProgressLayout::medium)},
                  {"nothing logged", weightInput({}, 70, std::nullopt)}};
    for (const auto& o : others) {
        EXPECT_FALSE(section->refresh(o.input)) << o.why;
        // Read again after each refusal, because a refresh that updated some cards before giving
        // up would leave figures of two inputs side by side.
        EXPECT_EQ(distance->text(), QStringLiteral("mancano 1,5 kg")) << o.why;
    }

    // Strength: another lift and another trend on the same rows; a new area with two sessions needs other cards.
    StrengthSectionInput strength;
    strength.layout = ProgressLayout::wide;
    strength.summary.series = {sectionSeries("upper_body", 3, 4.5, "up"), sectionSeries("lower_body", 1, 0, "stable"),
                               sectionSeries("cardio", 0, 0, "stable")};
    strength.summary.workoutDays = 4;
    strength.lifts = {TopLift{QStringLiteral("Squat"), QStringLiteral("lower_body"), 80, 5, QDate(2026, 3, 2), 3, {70, 80}}};
    auto* lifts = static_cast<StrengthSection*>(place(buildStrengthSection(strength), 1100));
    LiftRowView* row = lifts->findChild<LiftRowView*>();
    ASSERT_TRUE(row);
    StrengthSectionInput next = strength;
    // Going from three sessions to five keeps the upper body's sparkline, so the same card still
    // serves; its figure, trend mark and footer all have to follow.
    next.summary.series[0] = sectionSeries("upper_body", 5, -1.5, "down");
    next.summary.trend = QStringLiteral("down");
    next.lifts = {TopLift{QStringLiteral("Panca"), QStringLiteral("upper_body"), 60, 8, QDate(2026, 3, 9), -0.8, {62, 60}}};
    ASSERT_TRUE(lifts->refresh(next));
    // The row is the same widget although it now shows another lift: rows are reused by position,
    // not tied to an exercise.
    EXPECT_EQ(lifts->findChild<LiftRowView*>(), row);
    EXPECT_EQ(row->weightText(), QStringLiteral("60 kg × 8"));
    EXPECT_EQ(row->subText(), QStringLiteral("Parte alta · 9 mar"));
    EXPECT_EQ(pageTexts(lifts, QStringLiteral("strength-trend")), QStringList{QStringLiteral("In calo")});
    QWidget* upper = lifts->findChild<QWidget*>(QStringLiteral("cat-upper_body"));
    EXPECT_EQ(upper->findChild<ProgressCount*>()->value(), -1.5);
    EXPECT_EQ(upper->findChild<TrendMark*>()->trend(), QStringLiteral("down"));
    EXPECT_EQ(pageTexts(upper, QStringLiteral("cat-footer")), QStringList{QStringLiteral("5 allenamenti")});
    StrengthSectionInput more = next;
    // From one session to two, the area passes the point where a line can be drawn, and that calls
    // for a different widget.
    more.summary.series[1] = sectionSeries("lower_body", 2, 1.2, "up");
    EXPECT_FALSE(lifts->refresh(more)) << "the lower body's dash becomes a sparkline";
    StrengthSectionInput fewer = next;
    fewer.lifts.clear();
    EXPECT_FALSE(lifts->refresh(fewer)) << "no lifts card";
    // After both refusals the row still shows the figures of the last refresh that was accepted.
    EXPECT_EQ(row->weightText(), QStringLiteral("60 kg × 8"));
}

TEST_F(ProgressSectionsTest, BestLiftsTheirTrendsAndColumns) {
    // A trend needs at least two past weights, so even 9 percent gives none with a single one. It
    // also needs a visible change: 0.04 would read as 0,0 at one decimal and gives none, 0.3
    // counts as stable, and 0.6 either way as up or down.
    const struct {
        double pct;
        QList<double> history;
        std::optional<QString> trend;
    } trends[] = {{0.04, {60, 62}, std::nullopt}, {0.3, {60, 62}, QStringLiteral("stable")}, {0.6, {60, 62}, QStringLiteral("up")},
                  {-0.6, {62, 60}, QStringLiteral("down")}, {9, {62}, std::nullopt}};
    for (const auto& t : trends) {
        TopLift lift;
        lift.progressPct = t.pct;
        lift.history = t.history;
        EXPECT_EQ(liftTrend(lift), t.trend) << t.pct;
    }
    TopLift bare;
    bare.weight = 62.5;
    EXPECT_EQ(liftWeightText(bare), QStringLiteral("62,5 kg"));
    bare.reps = 8;
    EXPECT_EQ(liftWeightText(bare), QStringLiteral("62,5 kg × 8"));
    // Columns are filled downwards and an odd lift goes to the first: five in two columns give
    // three and two. The number of columns is kept even when there is too little to fill them, so
    // one lift leaves an empty second column.
    EXPECT_EQ(liftColumns(5, 2), (QList<QList<int>>{{0, 1, 2}, {3, 4}}));
    EXPECT_EQ(liftColumns(1, 2), (QList<QList<int>>{{0}, {}}));
    EXPECT_EQ(liftColumns(6, 1), (QList<QList<int>>{{0, 1, 2, 3, 4, 5}}));

    StrengthSectionInput in;
    in.summary.series = {sectionSeries("upper_body", 2, 3, "up"), sectionSeries("lower_body", 0, 0, "stable"),
                         sectionSeries("cardio", 0, 0, "stable")};
    in.summary.workoutDays = 2;
    // Two lifts are special and the checks below count on them. The first has zero repetitions and
    // a fall of 0.6 percent; the fifth has a single past weight, so it has neither a trend nor a
    // sparkline.
    for (int i = 0; i < 5; ++i)
        in.lifts.append(TopLift{QStringLiteral("Lift %1").arg(i), QStringLiteral("upper_body"), 80.0 - i * 5, i, QDate(2026, 3, 10 + i),
                                i == 0 ? -0.6 : 2.0, i == 4 ? QList<double>{70} : QList<double>{60, 65, 70}});
    for (const ProgressLayout layout : {ProgressLayout::narrow, ProgressLayout::wide}) {
        SCOPED_TRACE(int(layout));
        in.layout = layout;
        QWidget* section = place(buildStrengthSection(in), layout == ProgressLayout::narrow ? 560 : 1100);
        QWidget* card = section->findChild<QWidget*>(QStringLiteral("top-lifts"));
        ASSERT_TRUE(card);
        // findChildren() returns siblings in the order they were added, so index i stands for lift
        // i in both layouts.
        const QList<LiftRowView*> rows = card->findChildren<LiftRowView*>();
        ASSERT_EQ(rows.size(), 5);
        // Five lifts: three then two in two columns (each column's top row has no line), one column when narrow.
        QList<int> firsts;
        QStringList weights, subs, progress;
        int sparks = 0;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i)->firstInColumn()) firsts << i;
            weights << rows.at(i)->weightText();
            subs << rows.at(i)->subText();
            if (!rows.at(i)->progressText().isEmpty()) progress << rows.at(i)->progressText();
            sparks += rows.at(i)->showsSparkline() ? 1 : 0;
        }
        // The rows that start a column: lift 0 when narrow, and lifts 0 and 3 when wide, which
        // matches the split of five into three and two.
        EXPECT_EQ(firsts, layout == ProgressLayout::narrow ? QList<int>{0} : QList<int>({0, 3}));
        EXPECT_EQ(sparks, layout == ProgressLayout::narrow ? 0 : 4) << "the fifth lift has a single weight";
        EXPECT_EQ(weights.value(0), QStringLiteral("80 kg")) << "no repetitions, the weight alone";
        EXPECT_EQ(weights.value(1), QStringLiteral("75 kg × 1"));
        EXPECT_EQ(subs.value(0), QStringLiteral("Parte alta · 10 mar"));
        EXPECT_EQ(progress.value(0), QStringLiteral("\u22120,6%"));
        // Four of five, in both layouts: the narrow page drops the sparklines but keeps the
        // percentages, and the fifth lift has none to show.
        EXPECT_EQ(progress.size(), 4);
        // Only the wide page has a second column; there lift 3 must stand to the right of lift 0
        // and not below it. Both positions are mapped into the card to be comparable.
        if (layout == ProgressLayout::wide) { EXPECT_GT(rows.at(3)->mapTo(card, QPoint()).x(), rows.at(0)->mapTo(card, QPoint()).x()); }
    }
}

}  // namespace
