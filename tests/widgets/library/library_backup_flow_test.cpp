// The library backup flows against the demo backend: the file written by an
// export, the refusals of damaged and hostile files (nothing is sent), the
// role rule, the picker's name rule and the server's errors.

#include "widgets/library/library_backup_flow.h"

#include "core/wall_clock.h"
#include "providers/auth_notifier.h"
#include "support/fake_backend.h"
#include "utils/library_backup.h"
#include "widgets/library/plan_tools_fixture.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

using testsupport::Pending;

// The flows run in a real window while the fixture's savePathAnswer and pickAnswer stand for the
// file dialogs. Export stops at a ready dialog until Save is clicked, and opening a file stops at
// a confirmation, so those calls are started, clicked through and then awaited; the picker import
// runs to its end by itself. Each outcome is judged by the returned value, the toast and the
// number of import requests. The parsing, naming and text functions are also called directly,
// without a window.
class LibraryBackupFlowTest : public testsupport::PlanToolsTest {
protected:
    // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. The bytes are
    // on disk once f is destroyed at the return, before a flow opens the path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Counts over the whole test, since the requests are not cleared in between; a later check has
    // to compare with an earlier count.
    int imports() { return backend.count(QStringLiteral("POST"), QStringLiteral("/api/trainer/library/import")); }
};

TEST_F(LibraryBackupFlowTest, ExportWritesTheLibraryAsAnIndentedMvdocFileAndPlaysTheConfirmation) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    Pending<bool> exported;
    // Started and not run to its end, because the export waits for the Save button that the next
    // line clicks.
    testsupport::start(exportLibraryBackup(window.get(), c()), exported);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("fileReadySave")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return exported.done; }));
    ASSERT_FALSE(exported.error);
    EXPECT_EQ(exported.value, true);
    EXPECT_FALSE(shown(QStringLiteral("fileReadyOpen")));  // a backup is saved, never printed
    // The name uses core::currentDate(), the program's own date, so the check follows it even
    // where that differs from the system's.
    EXPECT_EQ(proposedNames,
              QStringList{QStringLiteral("movara-fit-libreria-") + core::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                          QStringLiteral(".mvdoc")});
    EXPECT_TRUE(sounds.playedIds().contains(AppSounds::playerId(QStringLiteral("conferma"))));

    QFile file(savePathAnswer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The checks work on the raw bytes because QJsonObject sorts its members and would hide their
    // order. QJsonDocument would also indent by four and end with a newline, both of which the
    // next lines rule out.
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("{\n  \"format\": \"mvdoc\",\n  \"version\": 1,\n"));  // the server's member order
    EXPECT_FALSE(bytes.endsWith('\n'));
    EXPECT_TRUE(bytes.contains("\n    {\n      \"id\": "));
    EXPECT_TRUE(bytes.contains("\"assigned_to\"") == false);
    // These three bytes are the en dash U+2013 in UTF-8; the next line makes sure that it is not
    // written as an escape.
    EXPECT_TRUE(bytes.contains("\xE2\x80\x93"));  // non-ASCII stays UTF-8
    EXPECT_FALSE(bytes.contains("\\u2013"));
    const std::optional<QJsonObject> parsed = parseBackupBytes(bytes);
    ASSERT_TRUE(parsed);
    // Parsing the file back shows that the program accepts its own export and that it holds the
    // whole demo library.
    EXPECT_EQ(parsed->value("workouts").toArray().size(), 120);
    EXPECT_EQ(parsed->value("splits").toArray().size(), 20);
}

TEST_F(LibraryBackupFlowTest, DamagedAndHostileFilesAreRefusedWithAClearTextAndNothingIsSent) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    // 3000 open lists go beyond what Qt's JSON parser accepts. The parse fails, yet the toast must
    // speak of nesting and not say that the file is no backup.
    QByteArray deep("{\"format\":\"mvdoc\",\"workouts\":[],\"x\":");
    for (int i = 0; i < 3000; ++i) deep += '[';
    for (int i = 0; i < 3000; ++i) deep += ']';
    deep += '}';
    // 100 levels are within Qt's limit, so the document parses and the refusal has to come from
    // the program's own depth rule.
    QByteArray nested("{\"format\":\"mvdoc\",\"workouts\":[{\"title\":\"a\",\"notes\":");
    for (int i = 0; i < 100; ++i) nested += "{\"n\":";
    nested += "1";
    for (int i = 0; i < 100; ++i) nested += '}';
    nested += "}]}";
    // Two million characters stay well below the 40 MB file limit, so it is the rule on text
    // length that refuses this one.
    const QByteArray longText = "{\"format\":\"mvdoc\",\"workouts\":[{\"title\":\"" + QByteArray(2'000'000, 'a') + "\"}]}";
    // Breaks both the text rule and the size rule. The size toast is expected, so the size is
    // judged before the contents.
    const QByteArray huge = "{\"format\":\"mvdoc\",\"workouts\":[{\"title\":\"" + QByteArray(50 * 1024 * 1024, 'a') + "\"}]}";
    // Folders as a list whose parents chain: n deep, or back to the first.
    auto chained = [](int n, bool loop, const char* kind = "workout") {
        QJsonArray folders;
        // Each folder names the one before it as parent. The first has a null parent, or the last
        // folder when loop is set: with three folders f0 points to f2, f2 to f1 and f1 to f0.
        for (int k = 0; k < n; ++k)
            folders.append(QJsonObject{{"id", QStringLiteral("f%1").arg(k)},
                                       {"name", QStringLiteral("Livello %1").arg(k)},
                                       {"kind", kind},
                                       {"parent_id", k > 0 ? QJsonValue(QStringLiteral("f%1").arg(k - 1))
                                                           : loop ? QJsonValue(QStringLiteral("f%1").arg(n - 1)) : QJsonValue()}});
        return QJsonDocument(QJsonObject{{"format", "mvdoc"}, {"workouts", QJsonArray()}, {"folders", folders}}).toJson();
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        QString toast;
    };
    const QString notBackup = QStringLiteral("Il file non è un backup Movara Fit");
    // The first rows fail before a valid "mvdoc" header is recognised and share one text. From
    // "workouts of the wrong type" on, the format is right and the toast names what is damaged,
    // except for the oversized file. In the UTF-8 row, C3 announces a second byte that 28 cannot
    // be.
    const QList<Case> cases{
        {"truncated", QByteArray("{\"format\":\"mvdoc\",\"workouts\":[{\"title\":\"Pu"), notBackup},
        {"invalid utf-8", QByteArray("{\"format\":\"mvdoc\",\"workouts\":[{\"title\":\"\xC3\x28\"}]}"), notBackup},
        {"a list", QByteArray("[{\"format\":\"mvdoc\"}]"), notBackup},
        {"format in other case", QByteArray("{\"format\":\"MVDOC\",\"workouts\":[]}"), notBackup},
        {"no format", QByteArray("{\"workouts\":[]}"), notBackup},
        {"byte-order mark", QByteArray("\xEF\xBB\xBF{\"format\":\"mvdoc\"}"), notBackup},
        {"workouts of the wrong type", QByteArray("{\"format\":\"mvdoc\",\"workouts\":\"tutti\"}"),
         QStringLiteral("Il backup è danneggiato: \"workouts\" non è un elenco valido")},
        {"folders holding texts", QByteArray("{\"format\":\"mvdoc\",\"folders\":[\"Forza\"]}"),
         QStringLiteral("Il backup è danneggiato: \"folders\" non è un elenco valido")},
        {"nested past the parser", deep, QStringLiteral("Il backup è danneggiato: la struttura è annidata troppo in profondità")},
        {"nested 100 levels", nested, QStringLiteral("Il backup è danneggiato: la struttura è annidata troppo in profondità")},
        {"a 2 MB text", longText, QStringLiteral("Il backup è danneggiato: contiene un testo troppo lungo")},
        {"a 50 MB text", huge, QStringLiteral("Il file è troppo grande per un backup (massimo 40 MB)")},
        {"10,000 nested folders", chained(10'000, false), QStringLiteral("Il backup è danneggiato: le cartelle sono annidate oltre 64 livelli")},
        {"a loop of three folders", chained(3, true), QStringLiteral("Il backup è danneggiato: alcune cartelle si contengono a vicenda")},
    };
    int n = 0;
    for (const Case& tc : cases) {
        // Each case gets a file of its own, so none can read what an earlier one wrote.
        const QString path = writeFile(QStringLiteral("case-%1.mvdoc").arg(++n), tc.bytes);
        Pending<bool> opened;
        testsupport::start(openBackupFile(window.get(), c(), path), opened);
        ASSERT_TRUE(testsupport::waitUntil([&] { return opened.done; })) << tc.name;
        EXPECT_EQ(opened.value, false) << tc.name;
        EXPECT_EQ(toastText(), tc.toast) << tc.name;
        // A refusal must come before the confirmation, or the user could still press Import.
        EXPECT_FALSE(shown(QStringLiteral("backupConfirm"))) << tc.name;
    }
    EXPECT_EQ(imports(), 0);
    // As deep as the library nests is fine, and each kind of folder is a tree of its own.
    EXPECT_TRUE(parseBackupBytes(chained(64, false)));
    // Starts from workout folders where f1 lies in f0, then adds split folders with the same ids
    // where f0 lies in f1. Put into one tree they would form a loop; kept apart by kind, both are
    // valid.
    QJsonObject twoKinds = QJsonDocument::fromJson(chained(2, false)).object();
    QJsonArray folders = twoKinds.value("folders").toArray();
    folders.append(QJsonObject{{"id", "f0"}, {"name", "Split"}, {"kind", "split"}, {"parent_id", "f1"}});
    folders.append(QJsonObject{{"id", "f1"}, {"name", "Split 2"}, {"kind", "split"}, {"parent_id", QJsonValue()}});
    // toArray() gave a copy, so the extended list has to be put back into the object.
    twoKinds.insert("folders", folders);
    EXPECT_TRUE(parseBackupBytes(QJsonDocument(twoKinds).toJson()));
}

TEST_F(LibraryBackupFlowTest, OnlyTrainersAndOwnersOpenBackupsAndTheConfirmationCountsTheContents) {
    // The file itself is valid, so the refusals below can come from the role alone.
    const QString path = writeFile(QStringLiteral("Libreria di Marco.mvdoc"),
                                   QByteArray("{\"format\":\"mvdoc\",\"workouts\":[{\"title\":\"Nuovo A\"},{\"title\":\"Nuovo B\"}],"
                                              "\"splits\":[{\"name\":\"Split nuova\"}]}"));
    struct RoleCase {
        const char* user;
        QString refusal;
    };
    for (const RoleCase& rc : {RoleCase{"demo.client", QStringLiteral("Questo file si apre solo con un account trainer")},
                               RoleCase{"demo.staff", QStringLiteral("Questo file si apre solo con un account trainer")}}) {
        ASSERT_TRUE(session->signIn(QString::fromLatin1(rc.user)));
        Pending<bool> opened;
        testsupport::start(openBackupFile(window.get(), c(), path), opened);
        ASSERT_TRUE(testsupport::waitUntil([&] { return opened.done; }));
        EXPECT_EQ(opened.value, false);
        EXPECT_EQ(toastText(), rc.refusal) << rc.user;
        // Logging out lets the next user sign in, and after the last row it leaves nobody signed
        // in, which the following case needs.
        testsupport::run(session->notifier().logout());
    }
    Pending<bool> signedOut;
    testsupport::start(openBackupFile(window.get(), c(), path), signedOut);
    ASSERT_TRUE(testsupport::waitUntil([&] { return signedOut.done; }));
    EXPECT_EQ(toastText(), QStringLiteral("Accedi con un account trainer per aprire questo file"));

    // An owner may: the confirmation names the file and counts what it holds.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    Pending<bool> opened;
    testsupport::start(openBackupFile(window.get(), c(), path), opened);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown(QStringLiteral("backupConfirm")) != nullptr; }));
    auto* fileName = shown<QLabel>(QStringLiteral("backupFileName"));
    ASSERT_TRUE(fileName);
    // The tooltip is read because it holds the complete file name, without the folder.
    EXPECT_EQ(fileName->toolTip(), QStringLiteral("Libreria di Marco.mvdoc"));
    // The confirmation counts folders even when there are none, while the toast after the import
    // leaves out what is zero.
    EXPECT_TRUE(shownText(QStringLiteral("backupContents")).startsWith(QStringLiteral("Contiene 2 workout, 1 split e 0 cartelle.")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("backupCancel")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.done; }));
    EXPECT_EQ(opened.value, false);
    // A cancelled confirmation returns false, as a refusal does, and sends nothing. The same file
    // can then be opened again below.
    EXPECT_EQ(imports(), 0);

    Pending<bool> confirmed;
    testsupport::start(openBackupFile(window.get(), c(), path), confirmed);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("backupImport")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return confirmed.done; }));
    EXPECT_EQ(confirmed.value, true);
    // The total for the whole test is one, so the refused, signed-out and cancelled attempts sent
    // nothing.
    EXPECT_EQ(imports(), 1);
    EXPECT_EQ(toastText(), QStringLiteral("Importati 2 workout, 1 split"));
}

TEST_F(LibraryBackupFlowTest, ThePickerTakesMvdocAndJsonNamesInAnyCaseAndServerErrorsReadShort) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    // The demo library already has this folder, so importing it changes nothing and can be
    // repeated: each accepted name gives the same toast with one item skipped.
    const QByteArray doc("{\"format\":\"mvdoc\",\"folders\":[{\"id\":\"f1\",\"name\":\"Programmi clienti\",\"kind\":\"workout\"}]}");
    struct PickCase {
        QString name;
        bool imported;
        QString toast;
    };
    // The three files have the same contents, so the name alone decides. The refused one must not
    // reach the server, which the count in the loop checks.
    const QList<PickCase> cases{{QStringLiteral("Backup.MVDOC"), true, QStringLiteral("Niente di nuovo da importare · 1 già presenti, saltati")},
                                {QStringLiteral("libreria.json"), true, QStringLiteral("Niente di nuovo da importare · 1 già presenti, saltati")},
                                {QStringLiteral("libreria.txt"), false, QStringLiteral("Scegli un file .mvdoc")}};
    int before = imports();
    for (const PickCase& pc : cases) {
        pickAnswer = {writeFile(pc.name, doc)};
        // Can be run to its end without a click, because this import asks for no confirmation
        // after the file is chosen.
        const std::optional<QJsonObject> result = testsupport::run(importLibraryBackup(window.get(), c()));
        EXPECT_EQ(result.has_value(), pc.imported) << pc.name.toStdString();
        EXPECT_EQ(toastText(), pc.toast) << pc.name.toStdString();
        EXPECT_EQ(imports(), before + (pc.imported ? 1 : 0));
        before = imports();
    }
    pickAnswer = {};
    // An empty answer stands for a closed picker and gives nullopt.
    EXPECT_FALSE(testsupport::run(importLibraryBackup(window.get(), c())));  // cancelled: silent

    // The scripted reply is used once. The server's own "Non autorizzato" is not shown; status 403
    // is turned into the text about the expired session.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/trainer/library/import"),
                   fake::Reply::detail(403, QStringLiteral("Non autorizzato")), 1);
    pickAnswer = {writeFile(QStringLiteral("again.mvdoc"), doc)};
    EXPECT_FALSE(testsupport::run(importLibraryBackup(window.get(), c())));
    EXPECT_EQ(toastText(), QStringLiteral("Import non riuscito: Sessione scaduta: rientra e riprova."));

    // A 404 on the export is read as a server that does not know backups yet, and again the
    // server's own words are replaced.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/trainer/library/export"),
                   fake::Reply::detail(404, QStringLiteral("Not Found")), 1);
    Pending<bool> exported;
    testsupport::start(exportLibraryBackup(window.get(), c()), exported);
    ASSERT_TRUE(testsupport::waitUntil([&] { return exported.done; }));
    EXPECT_EQ(exported.value, false);
    // The dialog shown while the file is prepared must be gone after a failure too, so that it
    // does not cover the window.
    EXPECT_FALSE(shown(QStringLiteral("preparingFileDialog")));
    EXPECT_EQ(toastText(), QStringLiteral("Backup non riuscito: Il server non supporta ancora i backup: aggiornalo e riprova."));
}

TEST(LibraryBackupTexts, SummaryErrorsAndFileNameFollowTheirRules) {
    struct SummaryCase {
        QJsonObject result;
        QString text;
    };
    // Created counts that are zero or missing are left out, and the skipped ones are added up: 3
    // workouts + 1 split = 4. A number sent as text is accepted ("3" gives 3), and a fraction is
    // cut, not rounded (2.9 gives 2).
    const QList<SummaryCase> cases{
        {{}, QStringLiteral("Niente di nuovo da importare")},
        {{{"workouts_created", 2}, {"folders_created", 1}, {"workouts_skipped", 3}, {"splits_skipped", 1}},
         QStringLiteral("Importati 2 workout, 1 cartella · 4 già presenti, saltati")},
        {{{"splits_created", "3"}, {"exercises_created", 1}, {"folders_created", 4}, {"folders_filled", 1}},
         QStringLiteral("Importati 3 split, 4 cartelle, 1 esercizi · 1 cartella ripopolate")},
        {{{"workouts_created", 2.9}, {"folders_filled", 2}}, QStringLiteral("Importati 2 workout · 2 cartelle ripopolate")},
    };
    for (const SummaryCase& sc : cases) EXPECT_EQ(importSummaryText(sc.result), sc.text);
    EXPECT_EQ(library_backup::backupFilename(QDate(2026, 3, 5)), QStringLiteral("movara-fit-libreria-20260305.mvdoc"));
    // Nullopt means that the role may open the file; any other result is the text to show.
    EXPECT_EQ(backupOpenBlocker(QStringLiteral("owner")), std::nullopt);
    EXPECT_EQ(backupOpenBlocker(QStringLiteral("trainer")), std::nullopt);
    EXPECT_EQ(backupOpenBlocker(QStringLiteral("nutritionist")), QStringLiteral("Questo file si apre solo con un account trainer"));
    // The connection failure is recognised by the wording of the message. A message that fits no
    // known case is passed on unchanged, as the next check shows.
    EXPECT_EQ(backupErrorMessage(std::make_exception_ptr(std::runtime_error("SocketException: refused"))),
              QStringLiteral("Nessuna connessione al server."));
    EXPECT_EQ(backupErrorMessage(std::make_exception_ptr(std::runtime_error("boom"))), QStringLiteral("boom"));

    // The file keeps the reply's member order, indents by two, writes UTF-8 and empty lists as [].
    const QByteArray file = library_backup::backupFileBytes(
        "{\"format\":\"mvdoc\", \"b\":[],\"a\":{\"t\":\"Panca \\u2013 \\\"piana\\\"\",\"n\":[1,2]},\"e\":{}}");
    // "b" stays before "a", which a sorted object would not allow. The escaped dash becomes its
    // UTF-8 bytes while the quotes keep their backslashes, and the empty list and object stay on
    // one line.
    EXPECT_EQ(file, QByteArray("{\n  \"format\": \"mvdoc\",\n  \"b\": [],\n  \"a\": {\n    \"t\": \"Panca \xE2\x80\x93 \\\"piana\\\"\",\n"
                               "    \"n\": [\n      1,\n      2\n    ]\n  },\n  \"e\": {}\n}"));
    // A list is valid JSON, but a backup must be an object, so nothing is written from it.
    EXPECT_THROW(library_backup::backupFileBytes("[1]"), std::runtime_error);
}

}  // namespace
