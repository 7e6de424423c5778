// The nutritionist's client page in the real program against the demo
// practice: the counts, search and filter menu, a selection (record, then
// the plan; a 403 selects nothing), the header and its chat, the record's
// measurement, goal and notes with their refusals, and the narrow cards
// with the client's page over them.

#include "screens/nutritionist/nutritionist_dashboard_screen.h"

#include "screens/console_fixture.h"
#include "screens/nutritionist/nutritionist_client_list.h"
#include "screens/nutritionist/nutritionist_home_screen.h"
#include "support/program_theme.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/pro/nutritionist_change_requests_section.h"
#include "widgets/search_field.h"
#include "widgets/shell/side_panel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QAccessible>
#include <QJsonArray>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace nutritionist_dashboard_screen_test {

using testsupport::shownToastText;
using testsupport::waitUntil;
using testsupport::waitUntilQuiet;

// Client ids of the demo practice. The same string identifies a client's row in the list, the
// selected id on the screen and the segment of that client's request path, which is why the tests
// build paths by joining it to a prefix.
const QString kGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
const QString kSara = QStringLiteral("m-102");
const QString kCamilla = QStringLiteral("m-118");  // has not consented
const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");

// The fixture behind the dashboard tests. A test starts with openDashboard, acts through click,
// clickClient, type and edit as a person would, and then compares three sides: what is on screen
// (labels, toasts), what the screen object holds, and what the backend recorded. Answers arrive
// asynchronously, so a step that causes a request is followed by a wait before anything is
// compared. The window, the backend and the clock come from the base class.
class NutritionistDashboardTest : public testsupport::ConsoleTest {
protected:
    void SetUp() override {
        testsupport::ConsoleTest::SetUp();
        // The program's theme is put up only for a run that collects pictures; otherwise the
        // optional stays empty and the tests run without it.
        if (!qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) m_theme.emplace();
    }
    void TearDown() override {
        testsupport::ConsoleTest::TearDown();
        // The theme goes after the base class has torn down, so it is still in place while that
        // runs. Resetting an empty optional does nothing.
        m_theme.reset();
    }
    // Optional because it must be built in SetUp and for picture runs alone, not together with the
    // fixture.
    std::optional<testsupport::ProgramTheme> m_theme;

    // Signs the demo nutritionist in and waits for the client list to be filled. It returns null
    // when the start or the sign-in failed, so a caller asserts the pointer before using it.
    NutritionistDashboardScreen* openDashboard(QSize size = QSize(1440, 900)) {
        startApp(size);
        // A fatal assertion inside startApp leaves startApp and not this function, so the failure
        // has to be asked for before going on to sign in.
        if (HasFatalFailure()) return nullptr;
        if (!signInTo(QStringLiteral("demo.nutri"), QStringLiteral("/nutritionist"))) return nullptr;
        NutritionistDashboardScreen* d = nullptr;
        // The conditions run from cheap to slow and stop at the first that fails: the screen, its
        // list, at least one row, and then no more activity. The pointer is looked up anew on each
        // pass, so it belongs to the screen shown at the last one.
        waitUntil([&] {
            d = shown<NutritionistDashboardScreen>();
            return d && d->clientList() && d->clientList()->clientModel()->rowCount() > 0 && waitUntilQuiet();
        });
        return d;
    }
    // Presses a widget through the window. A null widget, such as waitShown gives after a timeout,
    // fails the test here instead of crashing; the assertion leaves this helper, not the test that
    // called it. Pending events are handled before returning, so the next line sees their direct
    // effects.
    void click(QWidget* w) {
        ASSERT_TRUE(w);
        testsupport::clickThrough(app.get(), w);
        QCoreApplication::processEvents();
    }
    // Waits for a shown widget of that object name. The last lookup's result is what comes back,
    // so a timeout gives null, which click and type turn into a failure.
    QWidget* waitShown(const QString& name) {
        QWidget* w = nullptr;
        waitUntil([&] { return (w = shown<QWidget>(name)) != nullptr; });
        return w;
    }
    // Clicks the middle of a client's row. Rows are painted by one list view and are not widgets
    // of their own, so the place comes from rowRect. The rectangle is in the coordinates of the
    // list's viewport, where the click is also sent, so scrolling the area around the list in
    // between does not make it stale.
    void clickClient(NutritionistDashboardScreen* d, const QString& id) {
        NutriClientListView* list = d->clientList();
        ASSERT_TRUE(list);
        const QRect box = list->rowRect(id);
        ASSERT_TRUE(box.isValid()) << id.toStdString();
        QWidget* scroll = list->parentWidget();
        while (scroll && !qobject_cast<QScrollArea*>(scroll)) scroll = scroll->parentWidget();
        // The list may sit in an outer scroll area, found by walking up its parents; without one
        // the loop ends at null, the cast gives null and nothing is scrolled.
        if (auto* area = qobject_cast<QScrollArea*>(scroll)) area->ensureWidgetVisible(list, 0, 0);
        QCoreApplication::processEvents();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
        QCoreApplication::processEvents();
    }
    // Waits until the record of this client is loaded. The loading check matters when the same
    // client is read again: the id matches from the start then, and only the end of the load tells
    // that the new answer is in. An empty selection never equals an id.
    bool shownRecord(NutritionistDashboardScreen* d, const QString& id) {
        return waitUntil([&] { return d->selectedClient() && d->selectedClientId() == id && !d->loadingClient() && waitUntilQuiet(); });
    }
    // The ids in the model's order, so comparing with a list checks the order of the rows as well
    // as which ones the search and the filter left.
    QStringList listedIds(NutritionistDashboardScreen* d) {
        QStringList out;
        for (const QJsonObject& c : d->clientList()->clientModel()->clients()) out << c.value("id").toString();
        return out;
    }
    // Replaces the text of a named field. A field that never appears and a widget that is not a
    // line edit both end as null, and so fail with the name in the message.
    void type(const QString& name, const QString& text) {
        auto* input = qobject_cast<QLineEdit*>(waitShown(name));
        ASSERT_TRUE(input) << name.toStdString();
        edit(input, text);
    }
    // Typed as a person does: everything selected, then the text (or a backspace).
    static void edit(QLineEdit* input, const QString& text) {
        input->setFocus();
        input->selectAll();
        // Clearing needs a real key, since typing an empty text would send nothing. Key clicks are
        // used where the Latin-1 and UTF-8 bytes agree, which means plain ASCII: "ma" is typed key
        // by key, while "Più" has one byte for its last letter in Latin-1 and two in UTF-8, so it
        // is inserted, replacing the selection just the same.
        if (text.isEmpty()) QTest::keyClick(input, Qt::Key_Backspace);
        else if (text.toLatin1() == text.toUtf8()) QTest::keyClicks(input, text);
        else input->insert(text);
    }
    // The JSON body of the newest matching request. With none recorded it is an empty object, so
    // taking the last element of an empty list is avoided.
    QJsonObject lastBody(const QString& method, const QString& path) {
        const QList<fake::RecordedRequest> all = backend.requests(method, path);
        return all.isEmpty() ? QJsonObject() : all.last().jsonObject();
    }
    // Titles of the notes on screen, in the order they are found; the notes test relies on the
    // first one being the top row.
    QStringList noteTitles() {
        QStringList out;
        for (QLabel* l : allShown<QLabel>(QStringLiteral("nutriNoteTitleText"))) out << l->text();
        return out;
    }
};

TEST_F(NutritionistDashboardTest, CountsSearchFilterAndSelection) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isWide());
    EXPECT_TRUE(shown<NutritionistChangeRequestsSection>()) << "the change requests sit on the client list";
    const QString counts = labelText(QStringLiteral("nutriClientCounts"));
    // All the counts share one label, so the total is checked at its start and the others by what
    // it contains.
    EXPECT_TRUE(counts.startsWith(QStringLiteral("6 clienti"))) << counts.toStdString();
    EXPECT_TRUE(counts.contains(QStringLiteral("3 attivi")) && counts.contains(QStringLiteral("1 a rischio"))) << counts.toStdString();
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("nutriSelectionPlaceholder")));
    keepShot(QStringLiteral("dashboard-wide.png"));

    // The search keeps names holding the lower-cased text; the filter narrows further.
    auto* search = qobject_cast<AppSearchField*>(waitShown(QStringLiteral("nutriClientSearch")));
    ASSERT_TRUE(search);
    edit(search->input(), QStringLiteral("MA"));
    ASSERT_TRUE(waitUntil([&] { return d->searchQuery() == QStringLiteral("ma"); }));
    EXPECT_EQ(listedIds(d), (QStringList{QStringLiteral("m-106"), QStringLiteral("m-113")}));
    edit(search->input(), QString());
    click(waitShown(QStringLiteral("nutriFilterButton")));
    // The menu is looked up at once and waited for only if it is not there yet. The entry carries
    // its own count, which has to agree with the "1 a rischio" of the header.
    ASSERT_TRUE(testsupport::menuEntryLabelled(app.get(), QStringLiteral("A rischio · 1")) != nullptr ||
                waitUntil([&] { return testsupport::menuEntryLabelled(app.get(), QStringLiteral("A rischio · 1")) != nullptr; }));
    keepShot(QStringLiteral("dashboard-filter-menu.png"));
    click(testsupport::menuEntryLabelled(app.get(), QStringLiteral("A rischio · 1")));
    ASSERT_TRUE(waitUntil([&] { return d->clientFilter() == QStringLiteral("at_risk"); }));
    // Sara is the one client at risk and was not among the two names matching "ma". With the same
    // search typed again below, the filter and the search have no client in common, and the list
    // must say so.
    EXPECT_EQ(listedIds(d), QStringList{kSara});
    edit(search->input(), QStringLiteral("ma"));
    ASSERT_TRUE(waitUntil([&] { return labelText(QStringLiteral("nutriRowsEmpty")) == QStringLiteral("Nessun risultato"); }));
    edit(search->input(), QString());
    // Clearing the filter matters for the rest of the test: the clients clicked next are not at
    // risk and would have no row.
    d->setClientFilter(std::nullopt);
    ASSERT_EQ(listedIds(d).size(), 6);

    // A selection reads the record, then the weekly plan.
    backend.clearRequests();
    clickClient(d, kGiulia);
    ASSERT_TRUE(shownRecord(d, kGiulia));
    // Keeps the requests below the client prefix, in the order the backend recorded them, so
    // unrelated traffic does not disturb the comparison.
    QStringList paths;
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.path.startsWith(QStringLiteral("/api/nutritionist/client/"))) paths << r.method + " " + r.path;
    const QString client = "GET /api/nutritionist/client/" + kGiulia;
    // Comparing the whole list fixes both order and number: the record, the plan, then the two
    // chart reads, each once. A repeated or additional read of this client fails here.
    EXPECT_EQ(paths, (QStringList{client, client + "/weekly-meal-plan", client + "/weight-history", client + "/diet-consistency"}));
    EXPECT_EQ(d->serverPlan().size(), 7);
    EXPECT_EQ(labelText(QStringLiteral("nutriSelectedName")), QStringLiteral("Giulia Rossi"));
    // The label writes decimals with a comma, while the fields of the forms take a dot.
    EXPECT_EQ(labelText(QStringLiteral("nutriSelectedMeasures")), QString::fromUtf8("63,4 kg · 26,2% massa grassa"));
    keepShot(QStringLiteral("dashboard-record.png"));

    // "Messaggio" opens the client's conversation in the side panel.
    click(waitShown(QStringLiteral("nutriSelectedMessage")));
    ASSERT_TRUE(waitUntil([&] { return openSidePanelHost() != nullptr && waitUntilQuiet(); }));
    EXPECT_GE(backend.count(kGet, QStringLiteral("/api/messages/conversations")), 1);
    // The panel is closed again before the next client is clicked in the list.
    openSidePanelHost()->close();

    // A client without consent: the toast, and nothing selected.
    clickClient(d, kCamilla);
    ASSERT_TRUE(waitUntil([&] {
        return shownToastText() == QStringLiteral("Questo cliente non ti ha ancora concesso il consenso per accedere ai suoi dati.");
    }));
    // Giulia was selected until this click, so this also checks that a refusal clears the earlier
    // selection and does not fall back to it.
    EXPECT_FALSE(d->selectedClientId());
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("nutriSelectionPlaceholder")));

    // A plan with a day that is not a number fails the selection.
    backend.script(kGet, "/api/nutritionist/client/" + kSara + "/weekly-meal-plan",
                   fake::Reply::json(QJsonObject{{"plan", QJsonObject{{"x", QJsonArray{}}}}}), 1);
    // The scripted answer covers the plan request alone, so Sara's record itself is answered as
    // usual. A selection needs both: an unreadable plan leaves no client selected even though the
    // record arrived.
    clickClient(d, kSara);
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Impossibile caricare i dati del cliente"); }));
    EXPECT_FALSE(d->selectedClientId());
}

// From the keyboard: Down moves to a client, Return opens it, and the list
// keeps the focus on that client's row (a screen reader stays on it, and the
// arrows go on from there), not on the list with no row current.
TEST_F(NutritionistDashboardTest, ReturnOnARowOpensItsClientAndKeepsThatRowCurrent) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    NutriClientListView* list = d->clientList();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Down);
    // An index belongs to the model as it is now, so the client's id is read from it before Return
    // is pressed. Afterwards the row is looked up again from the id, which holds even if the list
    // was refilled while the record loaded.
    const QModelIndex chosen = list->currentIndex();
    ASSERT_TRUE(chosen.isValid());
    const QString id = list->clientModel()->clientAt(chosen.row()).value(QStringLiteral("id")).toString();
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(shownRecord(d, id)) << id.toStdString();
    EXPECT_TRUE(list->hasFocus());
    ASSERT_TRUE(list->currentIndex().isValid()) << "no row current after the client opened";
    EXPECT_EQ(list->currentIndex().row(), list->clientModel()->rowOf(id));
}

// The charts on the compact client page (1000x700), for the pictures.
TEST_F(NutritionistDashboardTest, TheChartsOnTheCompactClientPage) {
    NutritionistDashboardScreen* d = openDashboard(QSize(1000, 700));
    ASSERT_TRUE(d);
    d->selectClient(kGiulia);
    ASSERT_TRUE(shownRecord(d, kGiulia));
    d->toggleSection(QStringLiteral("charts"));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("nutriLineChart")) && shown<QWidget>(QStringLiteral("nutriBarChart")); }));
    // The goals section starts open, as the goal field is reached elsewhere without a toggle, so
    // this folds it away and leaves more room for the charts.
    d->toggleSection(QStringLiteral("goals_diet"));
    if (auto* scroll = shown<QScrollArea>(QStringLiteral("nutriClientPageScroll"))) {
        // The folded section changes the page's layout; pending events are handled first so that
        // the scroll position is worked out from the new sizes.
        QCoreApplication::processEvents();
        scroll->ensureWidgetVisible(shown<QWidget>(QStringLiteral("nutriLineChart")), 0, 0);
    }
    ASSERT_TRUE(waitUntilQuiet());
    keepShot(QStringLiteral("dashboard-charts-1000x700.png"));
}

TEST_F(NutritionistDashboardTest, ChartsFollowThePeriodTheSeriesAndTheNewestLoad) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    clickClient(d, kGiulia);
    ASSERT_TRUE(shownRecord(d, kGiulia));
    d->toggleSection(QStringLiteral("charts"));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("nutriLineChart")) && shown<QWidget>(QStringLiteral("nutriBarChart")); }));
    const QString weight = "/api/nutritionist/client/" + kGiulia + "/weight-history";
    // The first load asks for a month. A request without the parameter gives an empty string here
    // and fails the comparison.
    EXPECT_EQ(backend.requests(kGet, weight).last().queryValue("period").value_or(QString()), QStringLiteral("month"));
    d->toggleSection(QStringLiteral("goals_diet"));
    if (auto* scroll = shown<QScrollArea>(QStringLiteral("nutriRecordScroll"))) {
        QCoreApplication::processEvents();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    keepShot(QStringLiteral("dashboard-charts.png"));

    // Another series draws from the stored answer; the current period asks again.
    const int reads = backend.count(kGet, weight);
    click(waitShown(QStringLiteral("nutriWeightTab_bodyfat")));
    // The quiet wait belongs to the check: a read caused by the change of series would have been
    // recorded by the time the count is compared below.
    ASSERT_TRUE(waitUntil([&] { return d->weightTab() == QStringLiteral("bodyfat") && waitUntilQuiet(); }));
    EXPECT_EQ(backend.count(kGet, weight), reads);
    click(waitShown(QStringLiteral("nutriPeriod_month")));
    // Counted from the number of reads before the tabs were touched: pressing the period already
    // chosen adds exactly one, and the week after it exactly one more.
    ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, weight) == reads + 1 && waitUntilQuiet(); }));
    click(waitShown(QStringLiteral("nutriPeriod_week")));
    ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, weight) == reads + 2 && waitUntilQuiet(); }));
    EXPECT_EQ(backend.requests(kGet, weight).last().queryValue("period").value_or(QString()), QStringLiteral("week"));

    // A failed answer, or one whose "data" is not a list: nothing to show.
    backend.script(kGet, weight, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    // The two charts fail in different ways at once, the weights by their status and the diet by
    // its shape. Each chart has its own state label, so two labels with the same text are
    // expected.
    backend.script(kGet, "/api/nutritionist/client/" + kGiulia + "/diet-consistency", fake::Reply::json(QJsonObject{{"data", "x"}}), 1);
    d->loadCharts();
    ASSERT_TRUE(waitUntil([&] { return allShown<QLabel>(QStringLiteral("nutriChartState")).size() == 2 && waitUntilQuiet(); }));
    for (QLabel* l : allShown<QLabel>(QStringLiteral("nutriChartState"))) EXPECT_EQ(l->text(), QStringLiteral("Nessun dato disponibile"));

    // Another client starts from "Caricamento..."; the earlier client's late answer is dropped.
    const QString saraWeight = "/api/nutritionist/client/" + kSara + "/weight-history";
    // Only the answer for Sara's weights is held, so her record opens while that chart is still
    // waiting.
    backend.setAnswersHeld(true, saraWeight);
    clickClient(d, kSara);
    // The request has to be on its way before Giulia is clicked again; otherwise there would be no
    // late answer to drop.
    ASSERT_TRUE(backend.waitForRequests(kGet, saraWeight));
    EXPECT_FALSE(d->weightHistory()) << "the charts of the client before are gone";
    ASSERT_TRUE(waitUntil([&] { return labelText(QStringLiteral("nutriChartState")) == QStringLiteral("Caricamento..."); }));
    clickClient(d, kGiulia);
    // shownRecord says nothing of the charts, so the diet answer is awaited separately; its
    // presence shows that Giulia's own chart load has come back.
    ASSERT_TRUE(shownRecord(d, kGiulia) && waitUntil([&] { return d->dietConsistency().has_value(); }));
    // Holding is switched off first and the waiting answer released after it. Sara's weights now
    // arrive while Giulia is selected, and the quiet wait gives them time to do harm before the
    // checks.
    backend.setAnswersHeld(false, saraWeight);
    backend.releaseHeld(saraWeight);
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(d->selectedClientId(), kGiulia);
    const QJsonArray shownData = d->weightHistory()->value("data").toArray();
    ASSERT_FALSE(shownData.isEmpty());
    // The newest point has to match the 63.4 kg of Giulia's record; the tolerance accepts 63.2 to
    // 63.6.
    EXPECT_NEAR(shownData.last().toObject().value("weight").toDouble(), 63.4, 0.2) << "Giulia's weights, not Sara's";
}

// Two selections overlap and their answers come back in reverse order: Giulia is asked for first
// and held, Sara is loaded completely, then Giulia's answer is let go.
TEST_F(NutritionistDashboardTest, OnlyTheNewestSelectionIsShown) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    const QString first = "/api/nutritionist/client/" + kGiulia;
    backend.setAnswersHeld(true, first);
    clickClient(d, kGiulia);
    // Without this wait the second click could come before the first request was sent, and the
    // test would pass with no overlap at all.
    ASSERT_TRUE(backend.waitForRequests(kGet, first));
    clickClient(d, kSara);
    ASSERT_TRUE(shownRecord(d, kSara));
    backend.setAnswersHeld(false, first);
    backend.releaseHeld(first);
    // The late answer is handled before the checks; comparing right after the release would pass
    // even if it replaced Sara a moment later.
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(d->selectedClientId(), kSara);
    EXPECT_EQ(d->selectedClient()->value("name").toString(), QStringLiteral("Sara Esposito")) << "the earlier answer is dropped";
    EXPECT_EQ(labelText(QStringLiteral("nutriSelectedName")), QStringLiteral("Sara Esposito"));
}

TEST_F(NutritionistDashboardTest, MeasurementGoalAndNotes) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    clickClient(d, kGiulia);
    ASSERT_TRUE(shownRecord(d, kGiulia));
    // Neither path names the client, unlike the reads, so the id has to travel in the body, as
    // checked below for the measurement.
    const QString bodyPath = QStringLiteral("/api/nutritionist/client/body-composition");
    const QString goalPath = QStringLiteral("/api/nutritionist/client/weight-goal");

    // The measurement: a comma refuses, spaces around a dot number are fine,
    // letters in an optional measure leave it out; the record is read again.
    d->toggleSection(QStringLiteral("body_composition"));
    type(QStringLiteral("nutriBodyWeight"), QStringLiteral("70,5"));
    click(waitShown(QStringLiteral("nutriRecordMeasurement")));
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QString::fromUtf8("Il peso è obbligatorio"); }));
    // The refusal happens in the form itself: the backend must have seen no measurement.
    EXPECT_EQ(backend.count(kPost, bodyPath), 0);
    type(QStringLiteral("nutriBodyWeight"), QStringLiteral(" 61.8 "));
    type(QStringLiteral("nutriBodyFatPct"), QStringLiteral("abc"));
    click(waitShown(QStringLiteral("nutriRecordMeasurement")));
    // The toast tells that the measurement was stored, and shownRecord then waits for the record
    // to be read again; the header checked below is drawn from that second read.
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Composizione corporea registrata!") && shownRecord(d, kGiulia); }));
    const QJsonObject sent = lastBody(kPost, bodyPath);
    EXPECT_EQ(sent.value("weight").toDouble(), 61.8);
    EXPECT_EQ(sent.value("client_id").toString(), kGiulia);
    // An unreadable optional measure is left out by key, not sent as zero or null, so the stored
    // value survives: the header below shows the new 61,8 kg beside the old 26,2%.
    EXPECT_FALSE(sent.contains("body_fat_pct"));
    EXPECT_TRUE(sent.contains("fat_mass")) << "the filled measures go along";
    EXPECT_EQ(labelText(QStringLiteral("nutriSelectedMeasures")), QString::fromUtf8("61,8 kg · 26,2% massa grassa"));

    // The goal: its field is named for a screen reader; empty refuses; a refusal says why and keeps the text; then it is set.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(waitShown(QStringLiteral("nutriGoalWeight")))->text(QAccessible::Name),
              QStringLiteral("Obiettivo peso in kg"));
    type(QStringLiteral("nutriGoalWeight"), QString());
    d->setWeightGoal();
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Obiettivo non valido"); }));
    type(QStringLiteral("nutriGoalWeight"), QStringLiteral("58.5"));
    backend.script(kPost, goalPath, fake::Reply::detail(400, QStringLiteral("Obiettivo fuori scala")), 1);
    click(waitShown(QStringLiteral("nutriSetGoal")));
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Errore: Obiettivo fuori scala"); }));
    EXPECT_EQ(qobject_cast<QLineEdit*>(waitShown(QStringLiteral("nutriGoalWeight")))->text(), QStringLiteral("58.5"));
    backend.setAnswersHeld(true, goalPath);
    click(waitShown(QStringLiteral("nutriSetGoal")));
    // Two requests are counted because the refused goal was the first; the empty one never reached
    // the backend. The answer is held so that the button can be looked at while the save is under
    // way.
    ASSERT_TRUE(backend.waitForRequests(kPost, goalPath, 2));
    EXPECT_FALSE(qobject_cast<AppActionButton*>(waitShown(QStringLiteral("nutriSetGoal")))->isShownEnabled()) << "one goal at a time";
    backend.setAnswersHeld(false, goalPath);
    backend.releaseHeld(goalPath);
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Obiettivo impostato!") && shownRecord(d, kGiulia); }));
    // The label's raw text is compared, bold tags included, and the 58.5 that was typed is shown
    // with a comma.
    EXPECT_EQ(labelText(QStringLiteral("nutriCurrentGoal")), QStringLiteral("Obiettivo attuale: <b>58,5 kg</b>"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(waitShown(QStringLiteral("nutriGoalWeight")))->text(), QStringLiteral("58.5"))
        << "a reload of the same client keeps the typed goal";

    // Notes: a new one (POST, "Untitled" without a title), an edit (PUT), a
    // failed removal that keeps it, then a removal (DELETE).
    d->toggleSection(QStringLiteral("notes"));
    ASSERT_TRUE(waitUntil([&] { return noteTitles().size() == 2; }));
    type(QStringLiteral("nutriNoteContent"), QStringLiteral("Più verdure a cena"));
    click(waitShown(QStringLiteral("nutriAddNote")));
    ASSERT_TRUE(waitUntil([&] { return noteTitles().size() == 3 && waitUntilQuiet(); }));
    // The whole body is compared, so any key besides the title and the content would fail. The
    // client has just two notes before this one, hence the three titles awaited above.
    EXPECT_EQ(lastBody(kPost, QStringLiteral("/api/trainer/notes")),
              (QJsonObject{{"title", "Untitled"}, {"content", QString::fromUtf8("Più verdure a cena")}}));
    EXPECT_EQ(noteTitles().first(), QStringLiteral("Untitled"));
    QWidget* firstRow = allShown<QWidget>(QStringLiteral("nutriNoteRow")).first();
    // Pressing a note's row starts editing it: the same button that added a note now sends a PUT
    // to that note's path.
    click(firstRow);
    ASSERT_TRUE(d->editingNoteId());
    // Copied out of the optional now, because a successful save ends the editing and empties it,
    // while the id is still needed for the paths below.
    const QString noteId = *d->editingNoteId();
    type(QStringLiteral("nutriNoteTitle"), QStringLiteral("Cena"));
    click(waitShown(QStringLiteral("nutriAddNote")));
    ASSERT_TRUE(waitUntil([&] { return noteTitles().contains(QStringLiteral("Cena")) && waitUntilQuiet(); }));
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), "/api/trainer/notes/" + noteId), 1);
    EXPECT_FALSE(d->editingNoteId());

    const QString notePath = "/api/trainer/notes/" + noteId;
    backend.script(QStringLiteral("DELETE"), notePath, fake::Reply::detail(500, QStringLiteral("Archivio non raggiungibile")), 1);
    // The edited note is still the top row, so the first remove button is its own; the DELETE
    // count on its path at the end would show it if that were not so.
    click(allShown<QWidget>(QStringLiteral("nutriNoteRemove")).first());
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Errore eliminazione nota: Archivio non raggiungibile"); }));
    EXPECT_TRUE(waitUntil([&] { return noteTitles().contains(QStringLiteral("Cena")); })) << "a failed removal keeps the note";
    ASSERT_TRUE(waitUntilQuiet());
    click(allShown<QWidget>(QStringLiteral("nutriNoteRemove")).first());
    ASSERT_TRUE(waitUntil([&] { return !noteTitles().contains(QStringLiteral("Cena")) && waitUntilQuiet(); }));
    // Two requests went to this note's path, the refused one and the one that removed it.
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), notePath), 2);
}

TEST_F(NutritionistDashboardTest, TheHealthProfileIsSavedOnceAndReadBack) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    clickClient(d, kGiulia);
    ASSERT_TRUE(shownRecord(d, kGiulia));
    const QString path = QStringLiteral("/api/nutritionist/client/health-data");
    // The row and the sheet's heading speak Italian, as the rest of the page.
    const auto saysProfile = [](QWidget* w) {
        bool found = false;
        // The search does not stop at the Italian label: the remaining labels are still looked at,
        // so an English one further on is reported too.
        for (QLabel* l : w->findChildren<QLabel*>()) {
            EXPECT_NE(l->text(), QStringLiteral("Health Profile"));
            found = found || l->text() == QStringLiteral("Profilo di salute");
        }
        return found;
    };
    QWidget* row = waitShown(QStringLiteral("nutriHealthProfile"));
    ASSERT_TRUE(row);
    EXPECT_TRUE(saysProfile(row));
    click(row);
    ASSERT_TRUE(waitShown(QStringLiteral("healthProfileSheet")));
    EXPECT_TRUE(saysProfile(waitShown(QStringLiteral("healthProfileSheet"))));
    // The sheet opens filled from the record, and those values are what a save sends for the
    // fields left alone.
    EXPECT_EQ(qobject_cast<QLineEdit*>(waitShown(QStringLiteral("health_height_cm")))->text(), QStringLiteral("168"));
    keepShot(QStringLiteral("dashboard-health-profile.png"));

    // A height with a comma stops the save and names the field; nothing is sent.
    type(QStringLiteral("health_height_cm"), QStringLiteral("175,5"));
    click(waitShown(QStringLiteral("healthProfileSave")));
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Valore non valido: Height (cm)"); }));
    EXPECT_EQ(backend.count(kPost, path), 0);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("healthProfileSheet")));

    // A refusal keeps the sheet and what was typed; one save at a time.
    type(QStringLiteral("health_height_cm"), QStringLiteral("175.5"));
    backend.script(kPost, path, fake::Reply::detail(400, QStringLiteral("Dati non validi")), 1);
    click(waitShown(QStringLiteral("healthProfileSave")));
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Errore: Dati non validi"); }));
    EXPECT_EQ(qobject_cast<QLineEdit*>(waitShown(QStringLiteral("health_height_cm")))->text(), QStringLiteral("175.5"));
    backend.setAnswersHeld(true, path);
    click(waitShown(QStringLiteral("healthProfileSave")));
    // The second request is this one, the first being the refusal above. With its answer held, the
    // next press falls in the middle of a save and must leave the count at two.
    ASSERT_TRUE(backend.waitForRequests(kPost, path, 2));
    click(waitShown(QStringLiteral("healthProfileSave")));
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.count(kPost, path), 2) << "a second press while saving sends nothing";
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Health data saved!") && shownRecord(d, kGiulia); }));
    // The sheet's closing is awaited apart from the toast and the reload, which do not prove that
    // it has gone.
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("healthProfileSheet")); }));
    const QJsonObject body = lastBody(kPost, path);
    EXPECT_EQ(body.value("height_cm").toDouble(), 175.5);
    // The hours of sleep were not typed in this test; they show that the untouched fields go along
    // with the changed height.
    EXPECT_EQ(body.value("sleep_hours").toDouble(), 7.5);
    EXPECT_EQ(d->selectedClient()->value("height_cm").toDouble(), 175.5) << "the record is read again";
}

// A client's record fits the room beside the list at every width of the
// window: no scroll area of the page scrolls sideways, from the compact page
// at 1000 px through the two panes up to 1440 px.
TEST_F(NutritionistDashboardTest, TheRecordFitsItsWidthAtEveryWindowWidth) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    clickClient(d, kGiulia);
    ASSERT_TRUE(shownRecord(d, kGiulia));
    // Counts the scroll areas looked at. Without it the loop would pass when none was found, since
    // its checks sit inside the search.
    int checked = 0;
    // The widths go downwards from the full window. The layout is wide above 1024, so 1025 is the
    // tightest two-pane case and 1000 the compact page.
    for (const int width : {1440, 1360, 1280, 1200, 1150, 1100, 1060, 1025, 1000}) {
        SCOPED_TRACE(width);
        app->resize(width, 800);
        ASSERT_TRUE(waitUntil([&] { return app->width() == width && waitUntilQuiet(); }));
        // Crossing into the compact layout moves the record to the client's page, so its content
        // is awaited again after the resize and not taken for granted.
        ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("nutriRecordContent")) && waitUntilQuiet(); }));
        EXPECT_EQ(d->isWide(), width > 1024);
        if (d->isWide()) {
            // The header keeps the client's name on one line ("Messaggio" its icon alone where it is narrow).
            auto* name = shown<QLabel>(QStringLiteral("nutriSelectedName"));
            auto* message = shown<AppActionButton>(QStringLiteral("nutriSelectedMessage"));
            ASSERT_TRUE(name && message);
            // A label of one line is lower than two line heights of its own font: with lines of 18
            // px it must stay below 36.
            EXPECT_LT(name->height(), 2 * QFontMetrics(name->font()).height()) << "the name on two lines";
            // The visible part has to equal the whole button, so a button cut off by the edge of
            // its parent fails even though it counts as shown.
            EXPECT_EQ(message->visibleRegion().boundingRect(), message->rect());
            EXPECT_EQ(message->accessibleName(), QStringLiteral("Messaggio"));
            EXPECT_TRUE(message->label().isEmpty() || message->label() == QStringLiteral("Messaggio"));
        }
        // Null while the layout is wide. The compact page is looked up on its own because it need
        // not be a descendant of the dashboard, and the filter below accepts areas inside either
        // of the two.
        QWidget* page = shown<QWidget>(QStringLiteral("nutriClientPage"));
        for (QScrollArea* area : allShown<QScrollArea>()) {
            if (area->window() != app.get() || (!d->isAncestorOf(area) && !(page && page->isAncestorOf(area)))) continue;
            SCOPED_TRACE(area->objectName().toStdString());
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
            // Checked besides the bar's visibility because a scroll bar can be switched off while
            // its range still lets the content slide sideways; a maximum of 0 leaves nothing to
            // scroll.
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << "scrolls sideways by " << area->horizontalScrollBar()->maximum();
            if (area->widget()) { EXPECT_LE(area->widget()->width(), area->viewport()->width()); }
            ++checked;
        }
        if (width == 1100 || width == 1200) keepShot(QStringLiteral("dashboard-record-%1x800.png").arg(width));
        // This block only scrolls and takes pictures and checks nothing, so it is skipped when no
        // picture directory is set.
        if ((width == 1025 || width == 1200) && !qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) {
            // The planner and the assign bar as they fold beside the list.
            auto* scroll = shown<QScrollArea>(QStringLiteral("nutriRecordScroll"));
            QWidget* planner = shown<QWidget>(QStringLiteral("nutriPlannerRow"));
            QWidget* bar = shown<QWidget>(QStringLiteral("nutriAssignBar"));
            if (scroll && planner) {
                scroll->ensureWidgetVisible(planner, 0, 0);
                QCoreApplication::processEvents();
                keepShot(QStringLiteral("dashboard-record-planner-%1x800.png").arg(width));
            }
            if (scroll && bar) {
                scroll->ensureWidgetVisible(bar, 0, 40);
                QCoreApplication::processEvents();
                keepShot(QStringLiteral("dashboard-record-assign-%1x800.png").arg(width));
            }
        }
    }
    // Nine widths are tried, so this asks for an average of at least one scroll area at each.
    EXPECT_GE(checked, 9);
}

// The client open when the window narrows to the compact layout stays open
// (its page over the list, whose back arrow returns to the list); the one
// open on the compact page is the wide record when the window widens.
TEST_F(NutritionistDashboardTest, TheOpenClientStaysOpenWhenTheLayoutChanges) {
    NutritionistDashboardScreen* d = openDashboard();
    ASSERT_TRUE(d);
    clickClient(d, kGiulia);
    ASSERT_TRUE(shownRecord(d, kGiulia));
    app->resize(1000, 700);
    // Narrowing has to bring up the page without a new click, so the layout, the page object, its
    // widget and the record's content are awaited together.
    ASSERT_TRUE(waitUntil([&] { return !d->isWide() && d->clientPage() && shown<QWidget>(QStringLiteral("nutriClientPage")) &&
                                       shown<QWidget>(QStringLiteral("nutriRecordContent")) && waitUntilQuiet(); }));
    EXPECT_EQ(labelText(QStringLiteral("nutriClientPageName")), QStringLiteral("Giulia Rossi"));
    EXPECT_EQ(d->selectedClientId(), kGiulia);
    keepShot(QStringLiteral("dashboard-narrowed-with-client.png"));
    // Wide again: the record beside the list, no page over it.
    app->resize(1440, 900);
    ASSERT_TRUE(waitUntil([&] { return d->isWide() && !shown<QWidget>(QStringLiteral("nutriClientPage")) &&
                                       shown<QWidget>(QStringLiteral("nutriSelectedName")) && waitUntilQuiet(); }));
    EXPECT_EQ(labelText(QStringLiteral("nutriSelectedName")), QStringLiteral("Giulia Rossi"));
    EXPECT_FALSE(d->clientPage());
    // Compact once more, then the way back to the list.
    app->resize(1000, 700);
    ASSERT_TRUE(waitUntil([&] { return d->clientPage() && shown<QWidget>(QStringLiteral("nutriClientPageBack")) && waitUntilQuiet(); }));
    click(shown<QWidget>(QStringLiteral("nutriClientPageBack")));
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("nutriClientPage")) && waitUntilQuiet(); }));
    // Going back is more than hiding the page: the selection is cleared as well, and the list is
    // visible again in the narrow layout.
    EXPECT_FALSE(d->selectedClientId());
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("nutriDashboardNarrow")));
    EXPECT_TRUE(d->clientList() && d->clientList()->isVisible());
}

TEST_F(NutritionistDashboardTest, NarrowCardsOpenTheClientsPage) {
    NutritionistDashboardScreen* d = openDashboard(QSize(1024, 760));
    ASSERT_TRUE(d);
    // The boundary itself: 1024 still gives the cards, while the width test above finds two panes
    // at 1025.
    EXPECT_FALSE(d->isWide()) << "1024 px is narrow";
    EXPECT_TRUE(shown<NutritionistChangeRequestsSection>());
    keepShot(QStringLiteral("dashboard-narrow.png"));
    d->setClientFilter(QStringLiteral("diets"));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("nutriFilterChip")) != nullptr; }));
    // One of the six clients falls out under this filter; pressing the chip clears it again, which
    // brings back the rows clicked below.
    EXPECT_EQ(listedIds(d).size(), 5);
    click(waitShown(QStringLiteral("nutriFilterChip")));
    ASSERT_TRUE(waitUntil([&] { return !d->clientFilter(); }));

    // A client without consent opens no page.
    clickClient(d, kCamilla);
    // Any toast will do here, as the wording of the refusal is checked in the wide layout; what
    // counts is that no page opens.
    ASSERT_TRUE(waitUntil([&] { return !shownToastText().isEmpty() && waitUntilQuiet(); }));
    EXPECT_FALSE(d->clientPage());

    clickClient(d, kGiulia);
    ASSERT_TRUE(waitUntil([&] { return d->clientPage() && shown<QWidget>(QStringLiteral("nutriRecordContent")) && waitUntilQuiet(); }));
    EXPECT_EQ(labelText(QStringLiteral("nutriClientPageName")), QStringLiteral("Giulia Rossi"));
    keepShot(QStringLiteral("dashboard-narrow-client.png"));

    // A goal saved on the page reloads it in place; one back press returns to the list.
    type(QStringLiteral("nutriGoalWeight"), QStringLiteral("59"));  // she is asked for 60 today: a new goal
    click(waitShown(QStringLiteral("nutriSetGoal")));
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Obiettivo impostato!") && shownRecord(d, kGiulia); }));
    // The search covers hidden children too, so an old page left underneath by the reload would be
    // found. A single page is also what lets one back press reach the list.
    EXPECT_EQ(app->findChildren<QWidget*>(QStringLiteral("nutriClientPage")).size(), 1) << "no second page";
    click(waitShown(QStringLiteral("nutriClientPageBack")));
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("nutriClientPage")) && waitUntilQuiet(); }));
    EXPECT_FALSE(d->selectedClientId());

    // A reload that fails while the page is open closes it, with the toast.
    clickClient(d, kGiulia);
    ASSERT_TRUE(waitUntil([&] { return d->clientPage() && waitUntilQuiet(); }));
    backend.script(kGet, "/api/nutritionist/client/" + kGiulia, fake::Reply::detail(500, QStringLiteral("Errore interno")), 1);
    // Selecting the client already open reads the record again, and that read takes the one
    // scripted failure.
    d->selectClient(kGiulia);
    ASSERT_TRUE(waitUntil([&] { return shownToastText() == QStringLiteral("Impossibile caricare i dati del cliente"); }));
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("nutriClientPage")) && waitUntilQuiet(); }));
}


// Narrowed past the breakpoint with the focus on the wide dashboard, the
// narrow one's client search takes it (not its scroll frame, which takes no
// text), and widened again the wide one's first control.
TEST_F(NutritionistDashboardTest, CrossingTheBreakpointGivesTheFocusToTheLayoutThatComesIn) {
    ASSERT_TRUE(openDashboard());
    app->activateWindow();
    QApplication::setActiveWindow(app.get());
    // Qt reports a focus widget only for an active window, so the checks below mean nothing until
    // the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get(), testsupport::kWaitMs));
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 1500));
    // Kept as a pointer and compared after each return to the wide layout, so the wide dashboard's
    // control must be the same object after narrowing and not a newly built one.
    QWidget* wideFirst = QApplication::focusWidget();
    ASSERT_TRUE(wideFirst);
    // Gives class and object name for the failure message, or "nothing" when no widget holds the
    // focus.
    const auto focusName = [] {
        QWidget* f = QApplication::focusWidget();
        return f ? QString(QString::fromLatin1(f->metaObject()->className()) + QLatin1Char('#') + f->objectName()).toStdString()
                 : std::string("nothing");
    };
    // The second round starts from a focus that was handed back, so it shows that the exchange
    // still works after one full trip and not just from the first state.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        app->resize(QSize(1000, 700));
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1500));
        auto* search = shown<AppSearchField>(QStringLiteral("nutriClientSearchNarrow"));
        // The search is looked up again in each round, and the focus is expected on its inner line
        // edit, since that is the part that takes the text.
        ASSERT_TRUE(search);
        EXPECT_EQ(QApplication::focusWidget(), search->input()) << "the focus is on " << focusName();
        app->resize(QSize(1440, 900));
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1500));
        EXPECT_EQ(QApplication::focusWidget(), wideFirst) << "the focus is on " << focusName();
    }
}

}  // namespace nutritionist_dashboard_screen_test
