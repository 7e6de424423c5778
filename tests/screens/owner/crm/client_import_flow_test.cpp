// The spreadsheet client import in the real program against the fake
// backend: demo.owner imports the sample XLSX from the CRM header (the AI
// filter, one new plan, the result, the new clients), demo.staff the CSV
// from the desk; a file over 20 MB never leaves the machine; closing the
// picker sends nothing. Screenshots when asked for.

#include "screens/owner/crm/owner_crm_screen.h"
#include "screens/desk/staff_dashboard_screen.h"

#include "config/window_metrics.h"
#include "core/wall_clock.h"
#include "screens/console_fixture.h"
#include "support/fake_backend.h"
#include "support/fake_client_import.h"
#include "support/fake_gym.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/client_full_details_sheet.h"
#include "widgets/client_record/client_import_picker.h"
#include "widgets/client_record/client_import_plans_step.h"
#include "widgets/file_pickers.h"

#include <QAccessible>
#include <QFile>
#include <QLineEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>

namespace client_import_flow_test {

// The three addresses share a beginning, and the tests expect exactly one request for kImport
// after a preview and an AI filter were posted. The lookup in the fake backend therefore has to go
// by the whole path, not by its start.
const QString kPreview = QStringLiteral("/api/owner/import-clients/preview");
const QString kImport = QStringLiteral("/api/owner/import-clients");
const QString kAi = QStringLiteral("/api/owner/import-clients/ai-filter");
const QString kPost = QStringLiteral("POST");

// The fixture joins the real screens to the fake backend. A test writes a list with sample(),
// makes it the answer of the file dialog with chooseFile(), presses the import button, then reads
// the picker, the plans step and the result lines, and last the requests the backend recorded.
class ClientImportFlowTest : public testsupport::ConsoleTest {
protected:
    void TearDown() override {
        // The dialog answer is set through a free function, so it would outlive this fixture and
        // hand the next test a path in a folder already removed.
        setFileDialogForTesting({});
        testsupport::ConsoleTest::TearDown();
    }
    // The sample lists, as the generator writes them.
    QString sample(const QString& suffix) {
        // The list is built from the clients the fake gym already has in g1, so an import meets
        // people the app knows. The tests rely on this when they expect an existing count above
        // zero.
        QList<fake::ImportMember> members;
        for (const fake::GymAccount& a : backend.gym().accounts())
            if (a.role == QLatin1String("client") && a.gymIds.contains(QStringLiteral("g1"))) members.append({a.fullName(), a.email, {}});
        const QList<QStringList> table = fake::importSampleTable(members, core::currentDate());
        const QString path = dir.filePath(QStringLiteral("clienti-esempio.") + suffix);
        if (suffix == QLatin1String("xlsx")) {
            EXPECT_TRUE(fake::writeImportSampleXlsx(table, path));
        } else {
            // The file closes, and so reaches the disk, when this block ends; the path returned
            // below names a complete file.
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(fake::importSampleCsv(table));
        }
        return path;
    }
    // Call this before the press that opens the dialog. The path is captured by value and the
    // answer stays in place until it is replaced or TearDown clears it, so one call serves several
    // imports in the same test.
    void chooseFile(const QString& path) {
        setFileDialogForTesting([path](const FileDialogRequest&) { return QStringList{path}; });
    }
    // Null while no picker is shown, which lets a test wait for the opening and for the closing
    // with the same call.
    ClientImportPicker* picker() { return shown<ClientImportPicker>(QStringLiteral("clientImportPicker")); }
    ImportPlansStep* plansStep() { return shown<ImportPlansStep>(QStringLiteral("importPlansStep")); }
    // Waits for the control to appear, activates it directly without a mouse event, then waits for
    // the program to settle. False means that the control never came or that things did not
    // settle, so callers assert on it.
    bool press(const QString& name) {
        KitPressable* b = nullptr;
        // The result of the wait is dropped because b tells the same: it is still null if the time
        // ran out.
        testsupport::waitUntil([&] { return (b = shown<KitPressable>(name)) != nullptr; });
        if (!b) return false;
        b->activate();
        return testsupport::waitUntilQuiet();
    }
    // Gives an empty string when there is no toast or no message in it, so it can be polled before
    // the toast exists.
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    // The order of the lines matters to the callers: the first is read as the number created, and
    // the desk test reads the second as the people already present.
    QStringList resultLines() {
        QStringList out;
        for (QLabel* l : allShown<QLabel>(QStringLiteral("importResultLine"))) out << l->text();
        return out;
    }
    // Taken from the window as it is now, so a shot made after a resize gets a name of its own.
    QString shotSize() const { return QStringLiteral("%1x%2").arg(app->width()).arg(app->height()); }
    // demo.owner signed in at 1440x900, on the CRM once it has loaded.
    bool openCrmAsOwner() {
        startApp(QSize(1440, 900));
        if (!signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner"))) return false;
        router()->go(QStringLiteral("/owner/crm"));
        // The screen is looked up again on every try, since it may not exist yet right after go().
        // Waiting for loading() to end keeps a test from pressing the header before the CRM has
        // its data.
        return testsupport::waitUntilAdvancing(clock, [&] {
                   auto* crm = shown<OwnerCrmScreen>(QStringLiteral("ownerCrmScreen"));
                   return crm && !crm->loading();
               }) &&
               testsupport::waitUntilQuiet();
    }
    static QString field(const fake::RecordedRequest& r, const QString& name) {
        for (const fake::FormPart& p : r.multipartParts())
            if (p.name == name) return p.filename.isEmpty() ? p.text() : p.filename;
        return QStringLiteral("<none>");
    }
    // Empty when the form has no "file" part, so a comparison with the source bytes fails instead
    // of stopping the test.
    static QByteArray fileBytes(const fake::RecordedRequest& r) {
        for (const fake::FormPart& p : r.multipartParts())
            if (p.name == QLatin1String("file")) return p.bytes;
        return {};
    }

    // Each test gets its own fixture and so its own folder, which Qt removes with the files in it
    // when the fixture goes.
    QTemporaryDir dir;
};

TEST_F(ClientImportFlowTest, TheOwnerImportsTheSampleXlsxFromTheCrmWithTheAiFilterAndOneNewPlan) {
    // The CRM's import button is in its desktop header: the compact shots narrow the window once the picker is open.
    const bool compact = qEnvironmentVariable("MOVARA_SHOT_SIZE") == QLatin1String("800x700");
    ASSERT_TRUE(openCrmAsOwner());
    const QString path = sample(QStringLiteral("xlsx"));
    QFile source(path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Kept to compare with both uploads: the preview and the import must each carry the file
    // exactly as it is on disk.
    const QByteArray bytes = source.readAll();
    chooseFile(path);
    ASSERT_TRUE(press(QStringLiteral("crmImportClients")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker() != nullptr; }));
    if (compact) {
        app->resize(800, 700);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
    const QList<fake::RecordedRequest> previews = backend.requests(kPost, kPreview);
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews.first().queryValue("all_rows"), QStringLiteral("true"));
    EXPECT_EQ(field(previews.first(), "file"), QStringLiteral("clienti-esempio.xlsx"));
    EXPECT_EQ(fileBytes(previews.first()), bytes);
    ClientImportPicker* p = picker();
    EXPECT_EQ(p->preview().rows.size(), 120) << "the older rows merged into their person";
    EXPECT_GT(p->preview().existingCount, 0);
    // This pointer is used again after the filters change, so the header has to update the same
    // label rather than build a new one.
    auto* subtitle = p->findChild<QLabel*>(QStringLiteral("appModuleBarSubtitle"));
    ASSERT_TRUE(subtitle && subtitle->isVisible());
    EXPECT_EQ(subtitle->text(), QStringLiteral("120 nel file · %1 già nell'app").arg(p->preview().existingCount))
        << "the header counts what the file holds";
    keepShot(QStringLiteral("client-import-picker-") + shotSize() + QStringLiteral(".png"));

    // The AI filter through its sheet's example chip.
    ASSERT_TRUE(press(QStringLiteral("importVeyla")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("veylaFilterSheet")) != nullptr; }));
    // The example chips share one object name, so the right one is found by its label.
    KitPressable* example = nullptr;
    for (AppActionButton* b : allShown<AppActionButton>(QStringLiteral("veylaExample")))
        if (b->label() == QStringLiteral("Non ancora nell'app")) example = b;
    ASSERT_TRUE(example);
    example->activate();
    // Both conditions are needed: the label shows that an answer was applied, and the busy flag
    // that no request is still running.
    ASSERT_TRUE(testsupport::waitUntil([&] { return p->aiLabel().has_value() && !p->aiBusy(); }));
    EXPECT_EQ(backend.requests(kPost, kAi).first().jsonObject(), (QJsonObject{{"query", "Non ancora nell'app"}}));
    EXPECT_EQ(p->filters().value("existing").toString(), QStringLiteral("only_new"));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("importAiChip")));
    // visible() holds positions in preview().rows, not row numbers of the file.
    for (int i : p->visible()) EXPECT_FALSE(p->preview().rows.at(i).existing);
    // A chip after the AI filter keeps its other conditions; the search narrows further.
    p->setFilter(QStringLiteral("status"), QStringLiteral("active"));
    // Changing a filter by hand drops the AI label, while the condition the AI had set stays in
    // force, as the next check shows.
    EXPECT_FALSE(p->aiLabel().has_value());
    EXPECT_EQ(p->filters().value("existing").toString(), QStringLiteral("only_new"));
    p->setQuery(QStringLiteral("marco"));
    // The number of people left by three conditions together: not yet in the app, active, and
    // matching the search. The rest of the test measures against it: people selected, the confirm
    // label, clients created and accounts added.
    const int shownGiulias = int(p->visible().size());
    ASSERT_GT(shownGiulias, 0);
    // Nothing was selected before this, so the selection must be exactly the people shown. Anyone
    // hidden by a filter who got selected would make the next count too high.
    ASSERT_TRUE(press(QStringLiteral("importSelectShown")));
    EXPECT_EQ(p->selected().size(), shownGiulias);
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("importConfirm"))->label(), QStringLiteral("Importa %1").arg(shownGiulias));
    // The third part of the subtitle appears once a filter or search is on; the same label had
    // just two parts when the picker opened.
    EXPECT_EQ(subtitle->text(), QStringLiteral("120 nel file · %1 già nell'app · %2 mostrati").arg(p->preview().existingCount).arg(shownGiulias));
    keepShot(QStringLiteral("client-import-picker-filtered-") + shotSize() + QStringLiteral(".png"));

    ASSERT_TRUE(press(QStringLiteral("importConfirm")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return plansStep() != nullptr; }));
    ImportPlansStep* step = plansStep();
    // The width is checked in a wide window alone, because the compact run has resized the window
    // to 800 px by now.
    if (app->width() >= 1440) { EXPECT_EQ(step->width(), px(760)) << "the whole sheet width on a desktop window, in the two-column layout"; }
    keepShot(QStringLiteral("client-import-plans-") + shotSize() + QStringLiteral(".png"));
    // One new plan: automatic creation off, then one unmatched plan created.
    step->setAuto(false);
    // Takes the first plan in map order that has no match. Its key is used three times: to set the
    // mode, to find the card, and to find the entry in the plan_map that is sent.
    QString created;
    for (auto it = step->choices().constBegin(); it != step->choices().constEnd(); ++it)
        if (it.value().mode == QLatin1String("none") && created.isEmpty()) created = it.key();
    ASSERT_FALSE(created.isEmpty());
    step->setMode(created, QStringLiteral("create"));
    // With automatic creation off, no other unmatched plan may count as new, so the total is
    // exactly one.
    EXPECT_EQ(step->newPlans(), 1);
    // A screen reader reads each control of the step by what it holds and
    // the plan it is for; the selectors without their chevron.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    {
        QWidget* card = shown<QWidget>(QStringLiteral("importPlan_") + created);
        ASSERT_TRUE(card);
        // Searches inside this one card, so a control of another plan's card cannot answer in its
        // place.
        const auto nameOf = [&](const QString& object) {
            QWidget* w = card->findChild<QWidget*>(object);
            return w ? QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name) : QStringLiteral("<none>");
        };
        const QString planName = nameOf(QStringLiteral("importPlanName"));
        ASSERT_TRUE(planName.startsWith(QStringLiteral("Nome del piano per \""))) << planName.toStdString();
        // Cuts from the first quote mark and keeps the quotes, so 'Nome del piano per "Mensile"'
        // gives '"Mensile"', 9 characters. A size above 2 then proves that there is a name between
        // the quotes.
        const QString plan = planName.mid(planName.indexOf(QLatin1Char('"')));
        ASSERT_GT(plan.size(), 2);
        EXPECT_EQ(nameOf(QStringLiteral("importPlanPrice")), QStringLiteral("Prezzo in euro per ") + plan);
        // The expected name is built from the button's own label with the chevron and the two
        // spaces before it taken off: a label "1 mese  ▾" must be read as ending in ": 1 mese".
        EXPECT_EQ(nameOf(QStringLiteral("importPlanMonths")),
                  QStringLiteral("Durata per ") + plan + QStringLiteral(": ") + card->findChild<AppActionButton*>(QStringLiteral("importPlanMonths"))
                                                                                    ->label().remove(QStringLiteral("  ▾")));
        EXPECT_EQ(nameOf(QStringLiteral("importPlanMode")), QStringLiteral("Piano nell'app per ") + plan + QStringLiteral(": Crea un piano nuovo"));
        // Offenders are gathered as object name and accessible name, so one failure lists them all
        // instead of stopping at the first.
        QStringList unnamed;
        for (QWidget* w : step->findChildren<QWidget*>()) {
            if (!w->isVisible() || !(qobject_cast<QLineEdit*>(w) || qobject_cast<KitPressable*>(w))) continue;
            const QString name = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
            if (name.trimmed().isEmpty() || name.contains(QStringLiteral("▾"))) unnamed << w->objectName() + QLatin1Char('=') + name;
        }
        EXPECT_EQ(unnamed.join(QLatin1Char(',')), QString()) << "every field and selector of the step has a clean name";
    }
    ASSERT_TRUE(press(QStringLiteral("importPlansConfirm")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !resultLines().isEmpty(); }));
    keepShot(QStringLiteral("client-import-result-") + shotSize() + QStringLiteral(".png"));

    const QList<fake::RecordedRequest> imports = backend.requests(kPost, kImport);
    // One confirmation must send one import. Going through the plans step must not post a first
    // request and then another.
    ASSERT_EQ(imports.size(), 1);
    const fake::RecordedRequest& sent = imports.first();
    EXPECT_EQ(sent.queryValue("update_existing"), QStringLiteral("true"));
    EXPECT_EQ(sent.queryValue("respect_status_column"), QStringLiteral("false"));
    EXPECT_EQ(fileBytes(sent), bytes) << "the same bytes again";
    QList<int> rows;
    // The rows travel as one comma-separated text: "4,9,12" becomes 4, 9 and 12.
    for (const QString& r : field(sent, "selected_rows").split(',')) rows << r.toInt();
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    // There can be more rows than people, because the preview merges older rows into their person
    // and such a person may stand for several rows of the file.
    EXPECT_GE(rows.size(), shownGiulias);
    // The plan choices are JSON text inside a form field, so they are parsed on their own. The key
    // is the one chosen in the plans step.
    const QJsonObject map = QJsonDocument::fromJson(field(sent, "plan_map").toUtf8()).object();
    EXPECT_EQ(map.value(created).toObject().value("action").toString(), QStringLiteral("create"));
    EXPECT_EQ(resultLines().first(), QStringLiteral("%1 clienti creati").arg(shownGiulias));
    EXPECT_TRUE(resultLines().contains(QStringLiteral("1 piano nuovo, già nella lista piani")));
    // Opening the CRM accounts for the first bundle. The count is read while the result is still
    // on screen, so a second one must have come before the owner presses OK.
    const int bundles = backend.count(QStringLiteral("GET"), QStringLiteral("/api/owner/crm/bundle"));
    EXPECT_GT(bundles, 1) << "the CRM reloaded before the result";
    ASSERT_TRUE(press(QStringLiteral("importResultOk")));
    // The new clients are members now.
    QList<fake::GymAccount> imported;
    // Accounts made by the import are told from the gym's earlier ones by the start of their id.
    for (const fake::GymAccount& a : backend.gym().accounts())
        if (a.userId.startsWith(QLatin1String("imp-g1-"))) imported.append(a);
    EXPECT_EQ(imported.size(), shownGiulias);
    // Each opens: its record reads, with the name imported.
    for (const fake::GymAccount& a : imported) {
        SCOPED_TRACE(a.userId.toStdString());
        // The record is built directly, without going through the client list, and is destroyed at
        // the end of each turn, so no two are open together.
        ClientFullDetailsSheet record(session->container(), a.userId, [] {});
        ASSERT_TRUE(testsupport::waitUntil([&] { return record.state() != ClientFullDetailsSheet::State::loading; }));
        ASSERT_EQ(record.state(), ClientFullDetailsSheet::State::loaded);
        ASSERT_TRUE(record.reply());
        // Qt writes JSON as UTF-8 and leaves accented letters as they are, so the last name can be
        // searched for as UTF-8 bytes.
        EXPECT_TRUE(QJsonDocument(*record.reply()).toJson().contains(a.lastName.toUtf8()));
    }
}

TEST_F(ClientImportFlowTest, TheDeskImportsTheCsvAndAClosedPickerSendsNothing) {
    startApp(QSize(1000, 700));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.staff"), QStringLiteral("/staff/members")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("staffQuickImport")) != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    chooseFile(sample(QStringLiteral("csv")));
    ASSERT_TRUE(press(QStringLiteral("staffQuickImport")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker() != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("importCancel")));
    // The picker has to be gone before the second import starts, or the wait for a new picker
    // would be met by the old one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker() == nullptr; }));
    EXPECT_EQ(backend.count(kPost, kImport), 0) << "closed: no import";

    ASSERT_TRUE(press(QStringLiteral("staffQuickImport")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker() != nullptr; }));
    ClientImportPicker* p = picker();
    // Keeps just the people the app already has, which is why the result below must report 0
    // created.
    p->setFilter(QStringLiteral("existing"), QStringLiteral("only_existing"));
    ASSERT_GT(p->visible().size(), 0);
    ASSERT_TRUE(press(QStringLiteral("importSelectShown")));
    keepShot(QStringLiteral("client-import-desk-") + shotSize() + QStringLiteral(".png"));
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("importCompleteSwitch"))) << "people already in the app are chosen";
    // The desk has already read its members by now, so the count is noted before the import and
    // the reload is proved by a higher one.
    const int members = backend.count(QStringLiteral("GET"), QStringLiteral("/api/staff/members"));
    ASSERT_TRUE(press(QStringLiteral("importConfirm")));
    // Both courses are accepted: the plans step may come first, or the result may come at once. If
    // neither arrives, the wait for the result lines below fails the test.
    if (testsupport::waitUntil([&] { return plansStep() != nullptr || !resultLines().isEmpty(); }) && plansStep()) {
        ASSERT_TRUE(press(QStringLiteral("importPlansConfirm")));
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return !resultLines().isEmpty(); }));
    EXPECT_EQ(resultLines().first(), QStringLiteral("0 clienti creati"));
    EXPECT_TRUE(resultLines().at(1).contains(QStringLiteral("già present"))) << resultLines().join('|').toStdString();
    ASSERT_TRUE(press(QStringLiteral("importResultOk")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.count(QStringLiteral("GET"), QStringLiteral("/api/staff/members")) > members; }))
        << "the desk reloads its members";
}

// A preview whose file rows are missing, repeated or out of range: those
// people are flagged and cannot be ticked, a tick chooses one person only,
// and no count reads as a wrapped number; at 1440 and 1000 px.
TEST_F(ClientImportFlowTest, AHostilePreviewFlagsItsRowsAndATickChoosesOnePerson) {
    ASSERT_TRUE(openCrmAsOwner());
    // 1e300 is a valid JSON number but far beyond any integer type, so both totals and one row
    // test the conversion. The six people cover a missing row, row 2 used twice, two usable rows
    // (3 and 4) and one out of range.
    const QJsonObject hostile = QJsonDocument::fromJson(R"({"total_rows": 1e300, "existing_count": -1e300, "fields_mapped": ["name"],
        "rows_preview": [{"display_name": "Anna Rossi"}, {"row": 2, "display_name": "Bruno Verdi"},
                         {"row": 2, "display_name": "Carla Bianchi"}, {"row": 3, "display_name": "Dario Neri"},
                         {"row": 1e300, "display_name": "Elena Gallo"}, {"row": 4, "display_name": "<b>Franco</b> Riva"}]})").object();
    // The scripted reply stands in for the preview, so what the CSV uploaded below contains has no
    // effect on the rows shown.
    backend.script(kPost, kPreview, fake::Reply::json(hostile));
    chooseFile(sample(QStringLiteral("csv")));
    ASSERT_TRUE(press(QStringLiteral("crmImportClients")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker() != nullptr; }));
    ClientImportPicker* p = picker();
    ASSERT_EQ(p->preview().rows.size(), 6);
    QList<bool> choosable;
    for (const auto& r : p->preview().rows) choosable.append(r.choosable());
    // Position 0 has no row, 1 and 2 both claim row 2, and 4 is out of range, which leaves 3 and
    // 5. Both holders of a repeated row are refused, not just the later one, since the number
    // cannot tell which person is meant.
    EXPECT_EQ(choosable, (QList<bool>{false, false, false, true, false, true}));
    // Each tick of a person ticks that person alone; a flagged one stays off.
    struct Tick {
        int position;
        QSet<int> chosen;
    };
    // The steps build on each other and use positions in the preview, not file rows: 0 and 1
    // change nothing, 3 gives {3}, 5 gives {3, 5}, and 3 again leaves {5}.
    const Tick ticks[] = {{0, {}}, {1, {}}, {3, {3}}, {5, {3, 5}}, {3, {5}}};
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.position);
        p->toggle(t.position);
        EXPECT_EQ(p->selected(), t.chosen);
    }
    // Ticks position 3 again, so the labels are checked with two people selected, {3, 5}.
    p->toggle(3);
    for (const QString& size : {QStringLiteral("1440x900"), QStringLiteral("1000x700")}) {
        const QStringList wh = size.split(u'x');
        app->resize(wh.at(0).toInt(), wh.at(1).toInt());
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        for (QLabel* l : p->findChildren<QLabel*>()) {
            if (!l->isVisible()) continue;
            // These are the traces of a bad conversion: the lowest 32-bit integer, a double
            // printed with an exponent such as 1e+300, and the digits of 2 to the power 63, which
            // also appear in the lowest 64-bit integer.
            EXPECT_FALSE(l->text().contains(QStringLiteral("-2147483648")) || l->text().contains(QStringLiteral("e+")) ||
                         l->text().contains(QStringLiteral("9223372036854775808")))
                << l->text().toStdString();
        }
        keepShot(QStringLiteral("client-import-hostile-") + size + QStringLiteral(".png"));
    }
    ASSERT_TRUE(press(QStringLiteral("importCancel")));
    EXPECT_EQ(backend.count(kPost, kImport), 0);
}

// At 800 and 1000 px the filter chips go onto further lines: each one whole
// (as wide as its label asks), none over another or over the select button,
// all inside the file pane; the longest labels and the AI chip included.
TEST_F(ClientImportFlowTest, TheFilterChipsWrapWholeAtNarrowWidths) {
    ASSERT_TRUE(openCrmAsOwner());
    chooseFile(sample(QStringLiteral("xlsx")));
    ASSERT_TRUE(press(QStringLiteral("crmImportClients")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker() != nullptr; }));
    ClientImportPicker* p = picker();
    p->setFilter(QStringLiteral("existing"), QStringLiteral("existing_incomplete"));
    p->setFilter(QStringLiteral("cert"), QStringLiteral("expired"));
    // The same open picker goes through both sizes, so the chips have to be laid out again on a
    // resize and not just when the picker is built.
    for (const QSize size : {QSize(1000, 700), QSize(800, 700)}) {
        SCOPED_TRACE(size.width());
        app->resize(size);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        auto* pane = shown<QWidget>(QStringLiteral("importFilePane"));
        ASSERT_TRUE(pane);
        // The pane and the pieces are all mapped to the window's coordinates, since positions
        // relative to different parents could not be compared.
        const QRect paneBox(pane->mapTo(app.get(), QPoint(0, 0)), pane->size());
        QList<QWidget*> pieces;
        for (auto* chip : allShown<QWidget>())
            if (chip->objectName().startsWith(QLatin1String("importChip_"))) pieces << chip;
        ASSERT_GE(pieces.size(), 4) << "status, certificate, gender and presence";
        for (QWidget* chip : pieces) EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->objectName().toStdString() << " whole";
        // Added after the width check, which is for the chips alone; from here on the button
        // counts as one more piece for the pane and overlap checks.
        pieces << shown<QWidget>(QStringLiteral("importSelectShown"));
        QList<QRect> boxes;
        for (QWidget* w : pieces) {
            const QRect box(w->mapTo(app.get(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(paneBox.contains(box)) << w->objectName().toStdString() << " inside the pane";
            // Compares with the boxes already placed, so each pair is tested once: five pieces
            // make ten pairs.
            for (const QRect& other : boxes) EXPECT_FALSE(other.intersects(box)) << w->objectName().toStdString() << " over another";
            boxes << box;
        }
        // The rows (or the line saying none match) start under the chips.
        QWidget* below = shown<QWidget>(QStringLiteral("importFileList"));
        // The two filters together may leave nobody, and then the line for an empty list stands
        // where the rows would be.
        if (!below) below = shown<QWidget>(QStringLiteral("importFileEmpty"));
        ASSERT_TRUE(below);
        // QRect::bottom() is the top plus the height minus one: a chip at y 100 and 32 px high
        // ends at 131, and rows starting at 132 pass.
        for (const QRect& box : boxes) EXPECT_LE(box.bottom(), below->mapTo(app.get(), QPoint(0, 0)).y()) << "under the chips";
        keepShot(QStringLiteral("client-import-chips-") + shotSize() + QStringLiteral(".png"));
    }
}

TEST_F(ClientImportFlowTest, AFileOver20MbIsRefusedBeforeAnyUpload) {
    startApp(QSize(1000, 700));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.staff"), QStringLiteral("/staff/members")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("staffQuickImport")) != nullptr; }));
    const QString big = dir.filePath(QStringLiteral("enorme.csv"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Setting the length is enough, with no content to write: 21 x 1024 x 1024 is 22,020,096
    // bytes, over the limit whether a megabyte is counted as 1,000,000 or 1,048,576 bytes.
    ASSERT_TRUE(f.resize(21LL * 1024 * 1024));
    f.close();
    chooseFile(big);
    ASSERT_TRUE(press(QStringLiteral("staffQuickImport")));
    // Waiting for the message first gives the zero below its meaning: the file was looked at and
    // refused, and it is not just that the upload had yet to start.
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText().startsWith(QStringLiteral("Il file supera i 20 MB")); }));
    EXPECT_EQ(backend.count(kPost, kPreview), 0);
}

}  // namespace client_import_flow_test
