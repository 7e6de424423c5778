// The exercise video tools: the catalogue picker's match score, ranking,
// filters and grid columns; the video source flow against the fake backend
// (a catalogue video, an uploaded file, an exercise found by name, one
// without id or name, a refused file); the missing exercise dialog.

#include "widgets/library/catalog_video_picker.h"

#include "core/provider_container.h"
#include "providers/trainer_data_providers.h"
#include "support/fake_backend.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "utils/exercise_media.h"
#include "widgets/app_button.h"
#include "widgets/library/exercise_video_source.h"
#include "widgets/file_pickers.h"
#include "widgets/library/missing_exercise_dialog.h"

#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

using exercise_media::catalogVideoMatchScore;
using testsupport::waitUntil;

// The first two tests check the matching and picker functions on literal data. VideoToolsTest then
// drives the real widgets in a shown window: it starts a flow, waits for the menu, picker or
// dialog to appear, clicks it with mouse events, and waits for the Pending result. What happened
// is read from three places: the flow's value, the toasts and the requests recorded by the
// backend. The waits matter, because the widgets appear while the flow is running and a click sent
// too early would find nothing.
TEST(CatalogVideoMatchScoreTest, ScoresOfExerciseNames) {
    struct Case {
        const char* target;
        const char* candidate;
        int score;
    };
    // Each target word adds 10 for an equal word, or 6 for a common prefix of four letters or
    // more, whatever its length. "Curl manubri" gives 10 + 6 = 16. Words left over on either side
    // cost nothing, so "Front squat" still scores 10 for "Squat".
    const Case cases[] = {
        {"Panca piana con bilanciere", "Panca piana bilanciere", 30},  // three equal words; "con" finds nothing
        {"Curl manubri", "Curl con manubrio", 16},                     // 10 + 6 for the 7-letter common prefix
        {"Squat", "Front squat", 10},
        {"Leg curl", "Curl", 10},  // "leg" is a word but meets nothing
        {"Ab 2", "Ab crunch 2", 0},  // no word of three characters
        {"", "Squat", 0},
        {"Alzate laterali su panca 45°", "Alzate laterali", 20},
        {"Crunch à la française", "crunch francaise", 16},  // ç is a letter; "francaise" shares "fran"
        {"Stacco rumeno", "Stacchi rumeni", 12},             // two 4-letter prefixes
        {"Rematore rematore", "Rematore", 20},               // each target word counts
        {"Panca", "Pancake Panca", 6},                        // the earlier prefix wins over the later equal word
    };
    // The literals are decoded as UTF-8 so that à, ç and ° arrive as single characters; split into
    // bytes they would break the words differently.
    for (const Case& c : cases)
        EXPECT_EQ(catalogVideoMatchScore(QString::fromUtf8(c.target), QString::fromUtf8(c.candidate)), c.score)
            << c.target << " / " << c.candidate;
    // Words are lower-cased and those under three characters dropped: "su" and "45" go here, "à"
    // and "la" in the next check. Accents are kept, so "française" does not equal "francaise".
    EXPECT_EQ(exercise_media::matchTokens(QStringLiteral("Alzate laterali su panca 45°")),
              (QStringList{"alzate", "laterali", "panca"}));
    EXPECT_EQ(exercise_media::matchTokens(QStringLiteral("Crunch à la française")), (QStringList{"crunch", "française"}));
}

TEST(CatalogVideoPickerTest, RankingFiltersAndColumns) {
    // The rows vary where the data is uneven: the muscle under "muscle" or "muscle_group", a type
    // with a capital or a trailing space, a video under "video_id", one row without a video, one
    // without an id and one with an empty id.
    const QList<QJsonObject> loaded{
        {{"id", "a"}, {"name", "Squat bulgaro"}, {"muscle_group", "Gambe"}, {"type", "Compound"}, {"video_url", "/v/a.mp4"}},
        {{"id", "b"}, {"name", "Front squat"}, {"muscle", "quadricipiti"}, {"type", "compound "}, {"video_url", "/v/b.mp4"}},
        {{"id", "c"}, {"name", "Panca piana"}, {"muscle_group", "petto"}, {"video_url", "/v/c.mp4"}},
        {{"id", "d"}, {"name", "Squat senza video"}, {"muscle_group", "gambe"}},
        {{"id", "e"}, {"name", "Affondi"}, {"muscle_group", "glutei"}, {"type", "bodyweight"}, {"video_id", "/v/e1.mp4"}},
        {{"name", "Senza id"}, {"muscle_group", "gambe"}, {"video_url", "/v/x.mp4"}},
        {{"id", ""}, {"name", "Id vuoto"}, {"video_url", "/v/y.mp4"}},
    };
    const auto names = [](const QList<QJsonObject>& list) {
        QStringList out;
        for (const QJsonObject& e : list) out << e.value("name").toString();
        return out;
    };
    // Best match first, then by name; no video, the excluded id and (without an excluded id) no id are left out.
    EXPECT_EQ(names(catalog_picker::ranked(loaded, "Squat", "a")), (QStringList{"Front squat", "Affondi", "Id vuoto", "Panca piana", "Senza id"}));
    // The excluded id is compared with the row's id even when one of them is absent. Nullopt
    // therefore removes "Senza id", which has no id, and keeps "Id vuoto". Both squats score 10
    // and fall back to name order, and the others follow at 0.
    EXPECT_EQ(names(catalog_picker::ranked(loaded, "Squat", std::nullopt)),
              (QStringList{"Front squat", "Squat bulgaro", "Affondi", "Id vuoto", "Panca piana"}));
    // An empty text is a value and not an absence: it removes "Id vuoto" and keeps "Senza id", the
    // reverse of the case above.
    EXPECT_EQ(names(catalog_picker::ranked(loaded, "Squat", QString())),
              (QStringList{"Front squat", "Squat bulgaro", "Affondi", "Panca piana", "Senza id"}));

    const QList<QJsonObject> ranked = catalog_picker::ranked(loaded, "Squat", std::nullopt);
    // "quadricipiti" is folded into "gambe", so the two squats share one entry, and "Id vuoto",
    // which has no muscle, adds none.
    EXPECT_EQ(catalog_picker::valuesBy(ranked, catalog_picker::muscleOf), (QStringList{"gambe", "glutei", "petto"}));
    // "Compound" and "compound " become one key. It comes before "bodyweight", as in the ranked
    // list and not as in the alphabet.
    EXPECT_EQ(catalog_picker::valuesBy(ranked, catalog_picker::typeOf), (QStringList{"compound", "bodyweight"}));
    struct Filter {
        const char* query;
        const char* muscle;
        const char* type;
        QStringList names;
    };
    // An empty text means no filter, and the filters that are set must all match. The last row is
    // empty because "Panca piana" is in "petto" but has no type. The ranked order is kept in each
    // result.
    const Filter filters[] = {
        {"", "", "", {"Front squat", "Squat bulgaro", "Affondi", "Id vuoto", "Panca piana"}},
        {"  SQUAT ", "", "", {"Front squat", "Squat bulgaro"}},
        {"glut", "", "", {"Affondi"}},  // the muscle key matches too
        {"", "gambe", "", {"Front squat", "Squat bulgaro"}},
        {"", "", "compound", {"Front squat", "Squat bulgaro"}},
        {"bulg", "gambe", "compound", {"Squat bulgaro"}},
        {"", "petto", "compound", {}},
    };
    for (const Filter& f : filters)
        EXPECT_EQ(names(catalog_picker::filtered(ranked, f.query, f.muscle, f.type)), f.names) << f.query << f.muscle << f.type;

    struct Cols {
        int width, setting, cols;
    };
    // Both the setting and the width limit the count. At 900 wide a setting of 1 is raised to 3
    // and one of 9 lowered to 5; at 620 a setting of 5 gets 4 columns; at 100 there are still 2.
    for (const Cols& c : {Cols{290, 5, 2}, Cols{620, 5, 4}, Cols{620, 3, 3}, Cols{900, 9, 5}, Cols{900, 1, 3}, Cols{100, 4, 2}})
        EXPECT_EQ(catalog_picker::columnsFor(c.width, c.setting), c.cols) << c.width << "/" << c.setting;
}

namespace {

// Shows a real window with one button as the anchor of the flows, and offers helpers that find
// menus, toasts and the picker by looking through the window's children.
class VideoToolsTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        window->show();
        // Mouse events go through the native window, so it has to be exposed before a test clicks.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        // The window is the button's parent and deletes it, which is why the fixture keeps a plain
        // pointer.
        anchor = new AppActionButton(QStringLiteral("video"), {}, AppActionVariant::neutral, window.get());
        anchor->move(40, 40);
        anchor->show();
    }
    void TearDown() override {
        // The replaced file dialog outlives a test unless it is reset, and the one set below
        // refers to a local variable of its test. The window goes before the session, so no widget
        // is left when the base class takes its parts down.
        setFileDialogForTesting({});
        window.reset();
        SessionTest::TearDown();
    }
    // Asks the session at each call. A reference kept across session->restart() would point to a
    // container that has ended.
    core::ProviderContainer& c() { return session->container(); }
    // Hidden menus are passed over, as one from an earlier flow could still be a child of the
    // window. Callers wait for two entries: 0 opens the catalogue and 1 uploads a file.
    QList<QWidget*> menuEntries() {
        QList<QWidget*> out;
        for (QWidget* m : window->findChildren<QWidget*>(QStringLiteral("appMenu")))
            if (m->isVisible())
                for (QWidget* w : m->findChildren<QWidget*>(QStringLiteral("menuEntry"))) out << w;
        return out;
    }
    // Sends the click to the window at the widget's centre, so it lands on whatever lies on top
    // there, as a user's click would. A null widget fails the test but ends just this helper.
    void clickWidget(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(window.get(), w->rect().center()));
        QCoreApplication::processEvents();
    }
    QString toastText() {
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->isVisible() && l->objectName() == QLatin1String("toastMessage")) return l->text();
        return {};
    }
    // Compares the whole text of each visible label, so a toast is found even while another one is
    // showing, and a partly equal text does not count.
    bool toastShows(const QString& text) {
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == text) return true;
        return false;
    }
    // The content is a run of one letter and no real video, so the file's kind can be told from
    // its name alone. The file is closed when f goes out of scope, before the caller uses the
    // path.
    QString videoFile(const QString& name, int bytes) {
        const QString path = testsupport::freshDir(QStringLiteral("videos")) + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(bytes, 'v'));
        return path;
    }
    // Chooses "Cerca dal catalogo" in the source menu and waits for the catalogue's first results.
    CatalogVideoPicker* openCataloguePicker() {
        if (!waitUntil([&] { return menuEntries().size() == 2; })) return nullptr;
        clickWidget(menuEntries().value(0));
        CatalogVideoPicker* picker = nullptr;
        waitUntil([&] {
            picker = window->findChild<CatalogVideoPicker*>();
            return picker && !picker->shown().isEmpty();
        });
        // Checked again because the result of the wait above is not used: after a timeout the
        // picker may exist without results, and callers rely on a non-null picker having a first
        // tile.
        return picker && !picker->shown().isEmpty() ? picker : nullptr;
    }
    std::unique_ptr<QWidget> window;
    AppActionButton* anchor = nullptr;
};

}  // namespace

TEST_F(VideoToolsTest, ACatalogueVideoIsTakenOverForTheExercise) {
    const QJsonObject own{{"id", "own-001"}, {"name", "Squat con pausa e fascia elastica"}, {"muscle_group", "gambe"}};
    testsupport::Pending<std::optional<QJsonObject>> flow;
    testsupport::start(showExerciseVideoSourceFlow(anchor, c(), own), flow);
    CatalogVideoPicker* picker = openCataloguePicker();
    ASSERT_NE(picker, nullptr);
    // The best match comes first: a squat.
    EXPECT_TRUE(picker->shown().first().value("name").toString().toLower().contains("squat"));
    // The exercise must not be offered as a source for its own video.
    for (const QJsonObject& e : picker->shown()) EXPECT_NE(e.value("id"), QJsonValue("own-001"));
    // Copied before the click, because the picker may close with the choice and the checks below
    // still need its id and name.
    const QJsonObject chosen = picker->shown().first();
    QListView* grid = picker->grid();
    const QRect tile = grid->visualRect(grid->model()->index(0, 0));
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the list
    // view around it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, tile.center());
    ASSERT_TRUE(waitUntil([&] { return flow.done; }));
    ASSERT_FALSE(flow.error);
    // Two levels are checked: the flow has delivered a value, and that value is an exercise and
    // not the nullopt of a flow that ended without one.
    ASSERT_TRUE(flow.value && *flow.value);
    EXPECT_EQ((*flow.value)->value("video_url"), chosen.value("video_url"));
    const auto sent = backend.requests("POST", "/api/exercises/own-001/video/from-catalog");
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
    // The two fields point in opposite directions: the id is that of the catalogue exercise, the
    // name that of the trainer's own one.
    EXPECT_EQ(body.value("source_exercise_id"), chosen.value("id"));
    EXPECT_EQ(body.value("learn_name"), QJsonValue("Squat con pausa e fascia elastica"));
    EXPECT_TRUE(toastShows(QStringLiteral("Video preso da ") + chosen.value("name").toString()));
}

TEST_F(VideoToolsTest, UploadsFindTheExerciseByNameAndRefuseWhatCannotGo) {
    QString path = videoFile(QStringLiteral("clip.MOV"), 4096);
    // The path is captured by reference, so giving it a new value further down changes what the
    // same dialog answers.
    setFileDialogForTesting([&path](const FileDialogRequest&) { return QStringList{path}; });

    // A name-only exercise of the trainer's list: its id, nothing created, the file stored as quicktime.
    const QJsonObject byName{{"name", "  squat con PAUSA e fascia elastica "}};
    testsupport::Pending<std::optional<QJsonObject>> flow;
    testsupport::start(showExerciseVideoSourceFlow(anchor, c(), byName), flow);
    ASSERT_TRUE(waitUntil([&] { return menuEntries().size() == 2; }));
    clickWidget(menuEntries().value(1));  // "Carica un video"
    ASSERT_TRUE(waitUntil([&] { return flow.done; }));
    ASSERT_TRUE(flow.value && *flow.value) << "uploaded";
    // A POST here would mean that the name was not recognised and a second exercise was made. Case
    // and outer spaces are ignored in the lookup, which leads to own-001 in the next check.
    EXPECT_EQ(backend.count("POST", "/api/exercises"), 0);
    ASSERT_EQ(backend.count("POST", "/api/exercises/own-001/video/complete"), 1);
    EXPECT_TRUE((*flow.value)->value("video_url").toString().contains("exercise-videos"));
    EXPECT_TRUE(toastShows(QStringLiteral("Video caricato")));

    // Neither id nor name: the choice is made, then the toast and no request.
    backend.clearRequests();
    testsupport::Pending<std::optional<QJsonObject>> nameless;
    testsupport::start(showExerciseVideoSourceFlow(anchor, c(), QJsonObject{{"muscle", "petto"}}), nameless);
    ASSERT_TRUE(waitUntil([&] { return menuEntries().size() == 2; }));
    clickWidget(menuEntries().value(1));
    ASSERT_TRUE(waitUntil([&] { return nameless.done; }));
    EXPECT_FALSE(nameless.value && *nameless.value);
    EXPECT_TRUE(toastShows(QStringLiteral("Esercizio senza nome: salva prima l'allenamento")));
    // Reads may still go out; the check is that no POST is among them, so nothing was created or
    // uploaded.
    EXPECT_TRUE(backend.requests().isEmpty() ||
                std::none_of(backend.requests().begin(), backend.requests().end(),
                             [](const fake::RecordedRequest& r) { return r.method == QLatin1String("POST"); }));

    // A file of another kind is refused with the picker's own words.
    path = videoFile(QStringLiteral("clip.txt"), 10);
    testsupport::Pending<std::optional<QJsonObject>> refused;
    // This exercise has both id and name, so the refusal can come from the file alone.
    testsupport::start(showExerciseVideoSourceFlow(anchor, c(), QJsonObject{{"id", "own-002"}, {"name", "Circuito"}}), refused);
    ASSERT_TRUE(waitUntil([&] { return menuEntries().size() == 2; }));
    clickWidget(menuEntries().value(1));
    ASSERT_TRUE(waitUntil([&] { return refused.done; }));
    EXPECT_FALSE(refused.value && *refused.value);
    EXPECT_TRUE(toastShows(QStringLiteral("Formato non supportato — usa MP4, MOV, WEBM o AVI")));
    EXPECT_EQ(backend.count("POST", "/api/exercises/own-002/video/complete"), 0);
}

TEST_F(VideoToolsTest, ARunEndingWhileARequestIsOutEndsTheFlowWithoutTouchingItsProviders) {
    // The run's providers go while the backend has not answered yet; the
    // answer then comes to a flow whose container no longer exists.
    const struct {
        const char* name;
        QJsonObject exercise;
        // In the first row this is a step in the middle: the new id would be needed for a second
        // request. In the second row it is the last step, so its answer already completes the
        // flow.
        const char* heldPath;  // the request answered late
        bool answers;          // the late answer is still the flow's answer
    } cases[] = {
        {"a new exercise made for the video", {{"name", "Stacco su una gamba sola"}}, "/api/exercises", false},
        {"the catalogue video taken over", {{"id", "own-001"}, {"name", "Squat con pausa e fascia elastica"}},
         "/api/exercises/own-001/video/from-catalog", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The restart in the previous row may or may not leave the user signed in, so the status
        // decides.
        if (session->settled().status != AuthStatus::authenticated) {
            ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
        }
        const QString held = QString::fromLatin1(row.heldPath);
        backend.clearRequests();
        // One reply serves both rows: the first would use its id for the next request, the second
        // takes its video_url as the result. It must be scripted before the flow starts.
        backend.script(QStringLiteral("POST"), held,
                       fake::Reply::json(QJsonObject{{"id", "own-900"}, {"video_url", "https://cdn.example.org/v.mp4"}}).heldBack(), 1);
        testsupport::Pending<std::optional<QJsonObject>> flow;
        testsupport::start(showExerciseVideoSourceFlow(anchor, c(), row.exercise), flow);
        CatalogVideoPicker* picker = openCataloguePicker();
        ASSERT_NE(picker, nullptr);
        QListView* grid = picker->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->model()->index(0, 0)).center());
        // The request has to be out before the run ends; otherwise the restart would stop the flow
        // at an earlier point than the one tested.
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), held));
        session->restart();  // lets the held answer go once the container has gone, and waits for it
        ASSERT_TRUE(waitUntil([&] { return flow.done; }));
        ASSERT_FALSE(flow.error);
        EXPECT_EQ(flow.value && *flow.value, row.answers);
        if (!row.answers) {
            // own-900 is the id in the held answer, so this is the address a flow that carried on
            // would have called.
            EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/exercises/own-900/video/from-catalog")), 0)
                << "nothing is sent for a run that has ended";
        }
        QCoreApplication::processEvents();
        // processEvents does not carry out deferred deletions here, so they are sent explicitly. A
        // picker left from this row could be found by findChild in the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(VideoToolsTest, MissingExerciseRequestChecksTheNameAndSendsTrimmedTexts) {
    testsupport::Pending<bool> dialog;
    testsupport::start(showMissingExerciseDialog(anchor, c(), QStringLiteral("  Hip thrust ")), dialog);
    QLineEdit* name = nullptr;
    // The field is looked up again at each poll, since the dialog is built while the flow runs.
    ASSERT_TRUE(waitUntil([&] {
        name = window->findChild<QLineEdit*>(QStringLiteral("missingName"));
        return name && name->isVisible();
    }));
    EXPECT_EQ(name->text(), QStringLiteral("Hip thrust"));
    auto* send = window->findChild<AppActionButton*>(QStringLiteral("missingSend"));
    ASSERT_TRUE(send);
    // Two characters are too few for a name, so the dialog stays open with its error and sends
    // nothing.
    name->setText(QStringLiteral("ab"));
    send->activate();
    QCoreApplication::processEvents();
    auto* error = window->findChild<QLabel*>(QStringLiteral("missingError"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Scrivi il nome preciso dell'esercizio"));
    EXPECT_EQ(backend.count("POST", "/api/exercise-catalog-requests"), 0);
    // setText raises textChanged but not textEdited, so this also holds the error's clearing to
    // the signal that covers both typed and set text.
    name->setText(QStringLiteral(" Hip thrust con bilanciere "));
    EXPECT_FALSE(error->isVisible()) << "typing clears the error";
    send->activate();
    ASSERT_TRUE(waitUntil([&] { return dialog.done; }));
    EXPECT_TRUE(dialog.value.value_or(false));
    const auto sent = backend.requests("POST", "/api/exercise-catalog-requests");
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
    EXPECT_EQ(body.value("exercise_name"), QJsonValue("Hip thrust con bilanciere"));
    // The context stays the name the dialog was opened with, trimmed, even though the user sent a
    // different one.
    EXPECT_EQ(body.value("context_name"), QJsonValue("Hip thrust"));
    // A note left empty is omitted from the body instead of being sent as an empty text.
    EXPECT_FALSE(body.contains("note"));
    EXPECT_TRUE(toastShows(QStringLiteral("Grazie: lo aggiungiamo al catalogo")));
}
