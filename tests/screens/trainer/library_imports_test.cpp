// The trainer library's imports against the demo backend: the Evolution Fit
// sample becoming workouts and folders with the options' query, hostile and
// oversized files refused before anything is sent, the backend's refusals,
// the summary texts, and the screenshot batch (two scans at a time, its
// progress rows, the first ten of twelve, the daily limit).

#include "screens/trainer/library_imports.h"

#include "screens/trainer/library_forms_fixture.h"
#include "support/evolution_export_sample.h"
#include "config/client_colors.h"
#include "core/cancel_flag.h"
#include "core/ordered_worker.h"
#include "utils/evolution_xml.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/file_pickers.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

using testsupport::run;
using testsupport::waitUntil;

namespace {

const QString kImport = QStringLiteral("/api/trainer/workouts/import-evolution");
const QString kScan = QStringLiteral("/api/trainer/workouts/scan-screenshot");

TEST(XmlImportTexts, TheSummaryOfAReply) {
    struct Case {
        const char* name;
        QJsonObject reply;
        QString expected;
    };
    // The cases walk through the summary's branches. The linked part "30/37" appears when there
    // are exercises to count and is dropped when the total is 0. With nothing created, the skipped
    // count is named first, then the reply's own message, then a fixed sentence. Missing keys, as
    // in the empty reply, must not break the text.
    const Case cases[] = {
        {"created with extras and links", QJsonObject{{"created", 7}, {"folders_created", 3}, {"skipped", 1}, {"exercises_matched", 30}, {"exercises_total", 37}},
         QString::fromUtf8("Importate 7 schede (3 cartelle, 1 saltate) — 30/37 esercizi collegati")},
        {"no exercises to link", QJsonObject{{"created", 2}, {"folders_created", 1}, {"skipped", 1}, {"exercises_matched", 0}, {"exercises_total", 0}},
         QStringLiteral("Importate 2 schede (1 cartelle, 1 saltate)")},
        {"only skipped", QJsonObject{{"created", 0}, {"skipped", 3}}, QString::fromUtf8("Nessuna nuova scheda — 3 già presenti")},
        {"nothing and a message", QJsonObject{{"created", 0}, {"message", "Filtro troppo stretto"}}, QStringLiteral("Filtro troppo stretto")},
        {"nothing at all", QJsonObject{}, QStringLiteral("Nessuna scheda importata")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xmlImportSummary(c.reply), c.expected);
    }
    // With an empty body the text depends on the status alone: 422 and 413 have their own, and 500
    // gets the general one that asks to try again.
    EXPECT_EQ(xmlImportFailureText(422, {}), QStringLiteral("File XML non valido"));
    EXPECT_EQ(xmlImportFailureText(413, {}), QStringLiteral("File troppo grande"));
    EXPECT_EQ(xmlImportFailureText(500, {}), QString::fromUtf8("Import fallito — riprova"));
}

class LibraryImportsTest : public testsupport::LibraryFormsTest {
protected:
    void SetUp() override {
        LibraryFormsTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Created after the base SetUp(), which provides the container and the window it is built
        // on.
        imports = new LibraryImports(c(), window.get());
        // The lambda records the request, so a test can check which extensions were asked for, and
        // returns the current value of answer. It captures the fixture, which is why TearDown()
        // removes it.
        setFileDialogForTesting([this](const FileDialogRequest& r) {
            requests.append(r);
            return answer;
        });
    }
    void TearDown() override {
        setFileDialogForTesting({});
        LibraryFormsTest::TearDown();
    }
    // The returned path is ready to read: f is closed, and so flushed, when the function returns.
    QString file(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Pictures differ in width and colour, so no two are the same image. The red value is 20 * i,
    // which reaches 220 for the twelfth picture; from the fourteenth on it would pass 255 and give
    // an invalid colour. The dash after the number matters to the daily limit test: "scheda_1-"
    // matches the first picture but not "scheda_10-".
    QStringList pictures(int n) {
        QStringList paths;
        for (int i = 0; i < n; ++i) {
            QImage image(40 + i, 30, QImage::Format_RGB32);
            image.fill(QColor(20 * i, 90, 140));
            const QString path = dir.filePath(QStringLiteral("scheda_%1-palestra.png").arg(i + 1));
            image.save(path);
            paths.append(path);
        }
        return paths;
    }
    int workoutCount() { return int(run(service->getWorkouts()).size()); }

    QTemporaryDir dir;
    LibraryImports* imports = nullptr;
    // The paths the next file dialog returns. It stays set, so a test that imports twice picks the
    // same file again.
    QStringList answer;
    QList<FileDialogRequest> requests;
    // Stays done once an import has ended, so a second import in the same test needs a Pending of
    // its own.
    testsupport::Pending<std::monostate> done;
};

TEST_F(LibraryImportsTest, TheEvolutionSampleBecomesWorkoutsAndFolders) {
    answer = {file(QStringLiteral("export_evolution.xml"), testsupport::evolutionExportSample())};
    // The demo library already has workouts, so the test compares the growth and not a total.
    const int before = workoutCount();
    const int foldersBefore = int(run(service->getWorkoutFolders()).size());
    testsupport::start(imports->startXmlImport(), done);
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("xmlImportOptions")));
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().extensions, QStringList{QStringLiteral("xml")});
    shot(QStringLiteral("xml-import-options"));
    press(QStringLiteral("xmlOptionsImport"));
    ASSERT_TRUE(waitUntil([&] { return done.done; }));
    const auto sent = backend.requests(QStringLiteral("POST"), kImport);
    ASSERT_EQ(sent.size(), 1);
    // The query for untouched options, compared in full and in order. The AI option is absent
    // here; it appears as use_ai=false once it is switched off, as in the second import below.
    EXPECT_EQ(sent.first().target, QByteArray("/api/trainer/workouts/import-evolution?group_by=scheda&skip_existing=true"));
    const auto parts = sent.first().multipartParts();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts.first().name, QStringLiteral("file"));
    EXPECT_EQ(parts.first().contentType, QByteArray("application/xml"));
    // The sample's sessions become workouts and its cards become folders, which the toast gives as
    // 7 and 3. Nothing was skipped, so that part is missing from the text.
    EXPECT_EQ(workoutCount(), before + testsupport::kSampleSessions);
    EXPECT_EQ(int(run(service->getWorkoutFolders()).size()), foldersBefore + testsupport::kSampleCards);
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Importate 7 schede (3 cartelle)"))) << toastText().toStdString();

    // Again, with a prefix, no folders and no AI: the sessions are already there.
    testsupport::Pending<std::monostate> again;
    testsupport::start(imports->startXmlImport(), again);
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("xmlImportOptions")));
    // The blanks around the prefix must be trimmed while the one inside stays: "  IPER A " is sent
    // as only_prefix=IPER+A.
    shown<QLineEdit>(QStringLiteral("xmlPrefix"))->setText(QStringLiteral("  IPER A "));
    shown<AppSwitch>(QStringLiteral("xmlUseAi"))->toggle();
    press(QStringLiteral("xmlOptionsImport"));
    ASSERT_TRUE(waitUntil([&] { return again.done; }));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kImport).last().target,
              QByteArray("/api/trainer/workouts/import-evolution?only_prefix=IPER+A&group_by=scheda&use_ai=false&skip_existing=true"));
    // The prefix narrows the file to one session, which the first import has already created. It
    // is skipped, and the workout count stays where it was.
    EXPECT_EQ(toastText(), QString::fromUtf8("Nessuna nuova scheda — 1 già presenti"));
    EXPECT_EQ(workoutCount(), before + testsupport::kSampleSessions);
}

// The picked file is read on a worker under the veil: while the reading is
// held, the UI thread runs a queued call (which finds the veil shown) and that
// call is what lets the reading go on. Read on the UI thread, the held reading
// would keep the call from running.
TEST_F(LibraryImportsTest, TheExportIsReadOnAWorkerUnderTheVeilWhileTheUiThreadRunsItsEvents) {
    answer = {file(QStringLiteral("export_evolution.xml"), testsupport::evolutionExportSample())};
    // Starts without a permit, so the reader stops in the hook until the queued call below
    // releases one.
    QSemaphore letGo;
    QThread* readOn = nullptr;
    bool heldUntilTheUiRan = false;
    // Runs on the reading thread and writes plain locals. The test reads them after the options
    // have appeared, when the reading is over.
    setXmlReadHookForTesting([&] {
        readOn = QThread::currentThread();
        // The limit of 20 seconds turns a blocked UI thread into a failed check: tryAcquire() then
        // returns false instead of waiting for good.
        heldUntilTheUiRan = letGo.tryAcquire(1, 20000);
    });
    bool veilWhileReading = false;
    bool uiRan = false;
    // Gives the queued call a receiver that lives on the UI thread. A call still waiting when it
    // is destroyed is dropped, so it cannot touch the locals later.
    QObject context;
    testsupport::start(imports->startXmlImport(), done);
    // Queued after the start, so it runs when waitShown() turns the event loop, with the import
    // already under way.
    QMetaObject::invokeMethod(&context, [&] {
        uiRan = true;
        veilWhileReading = shown<QWidget>(QStringLiteral("xmlImportProgress")) != nullptr;
        letGo.release();
    }, Qt::QueuedConnection);
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("xmlImportOptions")));
    // The hook refers to locals of this test, so it is cleared as soon as the reading is over.
    setXmlReadHookForTesting({});
    EXPECT_TRUE(uiRan);
    EXPECT_TRUE(veilWhileReading);
    EXPECT_TRUE(heldUntilTheUiRan);
    // Without this check the next one would also pass if the hook had never run, since a null
    // pointer differs from the current thread.
    EXPECT_NE(readOn, nullptr);
    EXPECT_NE(readOn, QThread::currentThread());
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("xmlImportProgress")));
    // Finishes the import instead of leaving it waiting at the options when the test ends.
    press(QStringLiteral("xmlOptionsImport"));
    ASSERT_TRUE(waitUntil([&] { return done.done; }));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kImport), 1);
}

// "Annulla" on the reading veil: the veil goes at once; let go, the held
// reading stops at its next element; the options never open, nothing is
// sent and the library is as it was.
TEST_F(LibraryImportsTest, AnnullaWhileTheExportIsReadStopsItAndSendsNothing) {
    answer = {file(QStringLiteral("export_evolution.xml"), testsupport::evolutionExportSample())};
    const int before = workoutCount();
    QSemaphore letGo;
    // Set on the reading thread and polled from the UI thread, hence atomic.
    std::atomic<bool> held{false};
    setXmlReadHookForTesting([&] {
        held = true;
        letGo.tryAcquire(1, 20000);
    });
    // A destructor does the cleaning up because a failed ASSERT returns early. Its order matters:
    // first the permit, or the reader would sit out its 20 seconds, then the wait for the worker,
    // then the hook. It is declared after letGo and held, so it is destroyed before them and the
    // hook never outlives what it refers to. On the normal path the permit is a second one and
    // merely stays unused.
    struct HookReset {
        QSemaphore& letGo;
        ~HookReset() {
            letGo.release();
            // The worker lets go of the hook before it is cleared.
            if (!core::waitForInOrderJobs(testsupport::kWaitMs)) ADD_FAILURE() << "the worker never finished";
            setXmlReadHookForTesting({});
        }
    } reset{letGo};
    testsupport::start(imports->startXmlImport(), done);
    AppActionButton* cancel = nullptr;
    // Both conditions are needed: the reader must be inside the hook, and the cancel button must
    // be on screen to be picked up in the same step.
    ASSERT_TRUE(waitUntil([&] { return held.load() && (cancel = shown<AppActionButton>(QStringLiteral("xmlImportCancel"))); }));
    EXPECT_EQ(cancel->accessibleLabel(), QStringLiteral("Annulla"));
    testsupport::keepScreenshot(window.get(), QStringLiteral("xml-import-reading-%1-%2x%3")
                                                  .arg(ClientColors::isLight() ? QStringLiteral("light") : QStringLiteral("dark"))
                                                  .arg(window->width())
                                                  .arg(window->height()));
    // (press() settles, and settling waits for the held reading.)
    cancel->activate();
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("xmlImportProgress")) == nullptr; })) << "the veil goes at once";
    // Cancelling closes the veil but does not end the import, which still waits for the held
    // reader to return.
    EXPECT_FALSE(done.done);
    letGo.release();
    ASSERT_TRUE(waitUntil([&] { return done.done; }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("xmlImportOptions")));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kImport), 0);
    EXPECT_EQ(toastText(), QStringLiteral("Importazione annullata"));
    EXPECT_EQ(workoutCount(), before);

    // The reader itself: a set flag stops it with no cards.
    core::CancelFlag stopped;
    stopped.cancel();
    const EvolutionExport read = readEvolutionExport(testsupport::evolutionExportSample(), &stopped);
    EXPECT_EQ(read.error, EvolutionExport::Error::cancelled);
    EXPECT_TRUE(read.cards.isEmpty());
    const core::CancelFlag going;
    EXPECT_TRUE(readEvolutionExport(testsupport::evolutionExportSample(), &going).ok());
}

TEST_F(LibraryImportsTest, HostileOrOversizedFilesAreRefusedBeforeAnythingIsSent) {
    const int before = workoutCount();
    // Entity b would expand to 8 * 10 = 80 characters, so the file is harmless in size. It has to
    // be refused for declaring entities at all, not for what they grow to.
    QByteArray bomb = R"(<?xml version="1.0"?><!DOCTYPE EvolutionFit [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>
<EvolutionFit><Schede><Scheda nome="&b;"><Seduta nome="x"><Esercizio nome="Squat"/></Seduta></Scheda></Schede></EvolutionFit>)";
    // The 5000 levels are closed properly, which leaves the depth as the one reason to refuse the
    // file.
    QByteArray deep = "<EvolutionFit>" + QByteArray("<a>").repeated(5000) + QByteArray("</a>").repeated(5000) + "</EvolutionFit>";
    // A valid export followed by a comment of 20 * 1024 * 1024 = 20971520 bytes. The XML stays
    // well formed, so the refusal can come from the size alone.
    QByteArray huge = testsupport::evolutionExportSample();
    huge.append("<!--" + QByteArray(20 * 1024 * 1024, 'x') + "-->");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString toast;
    };
    // An empty toast marks the case where just the beginning of the message is compared, because
    // the rest is the detail about the unreadable XML.
    const Case cases[] = {
        {"entities", bomb, QStringLiteral("File XML non valido: Il file contiene una dichiarazione DTD o entità non ammesse")},
        {"deep nesting", deep, QStringLiteral("File XML non valido: Struttura XML troppo annidata")},
        {"20 MB", huge, QStringLiteral("File troppo grande")},
        {"broken", QByteArray("<EvolutionFit><Schede><Scheda nome=\"x\">"), QString()},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        answer = {file(QStringLiteral("%1.xml").arg(QString::fromLatin1(cs.name).replace(' ', '_')), cs.bytes)};
        // A fresh Pending for each file, or the wait would end at once on the previous file's
        // result.
        testsupport::Pending<std::monostate> job;
        testsupport::start(imports->startXmlImport(), job);
        ASSERT_TRUE(waitUntil([&] { return job.done; }));
        if (cs.toast.isEmpty()) EXPECT_TRUE(toastText().startsWith(QStringLiteral("File XML non valido: XML non leggibile"))) << toastText().toStdString();
        else EXPECT_EQ(toastText(), cs.toast);
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("xmlImportOptions")));
    }
    // Checked after the loop, so it covers the four files together: none of them may reach the
    // backend.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kImport), 0);
    EXPECT_EQ(workoutCount(), before);
}

TEST_F(LibraryImportsTest, TheBackendsRefusalsShowTheirTextsAndTheVeilGoes) {
    answer = {file(QStringLiteral("export.xml"), testsupport::evolutionExportSample())};
    struct Case {
        int status;
        QString toast;
    };
    const Case cases[] = {{413, "File troppo grande"}, {422, "File XML non valido"}, {500, QString::fromUtf8("Import fallito — riprova")}};
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.status);
        // The reply is held back so that the veil stays up long enough to be examined. Its detail
        // "no" must not appear: the toast shows the import's own text for the status.
        backend.script(QStringLiteral("POST"), kImport, fake::Reply::detail(cs.status, QStringLiteral("no")).heldBack(), 1);
        testsupport::Pending<std::monostate> job;
        testsupport::start(imports->startXmlImport(), job);
        ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("xmlImportOptions")));
        press(QStringLiteral("xmlOptionsImport"));
        ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("xmlImportProgress")));
        if (cs.status == 413) shot(QStringLiteral("xml-import-progress"));
        // A tap outside does not close the veil.
        dismissTop();
        EXPECT_TRUE(shown<QWidget>(QStringLiteral("xmlImportProgress")));
        // The request has to have arrived before releaseHeld() is called, or there would be no
        // reply to let go.
        ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 1; }));
        backend.releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return job.done; }));
        EXPECT_EQ(toastText(), cs.toast);
        // The toast can be there before the veil has left the screen, so pending events are run
        // first.
        settle();
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("xmlImportProgress")));
    }
}

TEST_F(LibraryImportsTest, TheBatchScansTwoAtATimeAndShowsEveryPicture) {
    // Two more pictures than the limit of ten. The surplus is cut before scanning starts, so the
    // batch holds ten entries.
    answer = pictures(12);
    const int before = workoutCount();
    testsupport::start(imports->startBatchImport(), done);
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("batchProgressDialog")));
    EXPECT_EQ(toastText(), QString::fromUtf8("Massimo 10 scansioni al giorno — importo le prime 10."));
    EXPECT_EQ(imports->batchEntries().size(), kBatchScanLimit);
    // Some scans finish before the replies are held, so the picture shows finished rows next to
    // waiting ones.
    ASSERT_TRUE(waitUntil([&] { return imports->batchDoneCount() >= 3; }));
    // The next scans wait on the server while the trainer goes on working.
    backend.setAnswersHeld(true, kScan);
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount() >= 1; }));
    shot(QStringLiteral("batch-scan-progress"));
    // The import button re-opens the live rows.
    press(QStringLiteral("batchClose"));
    EXPECT_FALSE(imports->batchDialogOpen());
    // While a batch is running, the import button brings back its dialog instead of starting
    // another import. Closing the dialog has not stopped the scans.
    imports->onImportTap(nullptr);
    settle();
    EXPECT_TRUE(imports->batchDialogOpen());
    press(QStringLiteral("batchClose"));
    // Holding is switched off before the release. The other way round, scans sent after the
    // release could be held again and the batch would not end.
    backend.setAnswersHeld(false, kScan);
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return done.done; }));
    // Equality checks both sides: never more scans at once than there are workers, and the workers
    // really did run side by side.
    EXPECT_EQ(imports->batchPeakScans(), kBatchScanWorkers);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kScan), kBatchScanLimit);
    EXPECT_EQ(imports->batchCreatedCount(), kBatchScanLimit);
    EXPECT_EQ(workoutCount(), before + kBatchScanLimit);
    EXPECT_EQ(toastText(), QStringLiteral("Importazione completata: 10 workout creati"));
    for (const auto& e : imports->batchEntries()) EXPECT_EQ(e.status, LibraryImports::ScanStatus::done);
    // The pictures went as they were, named, with their type.
    const auto part = backend.requests(QStringLiteral("POST"), kScan).first().multipartParts().first();
    EXPECT_EQ(part.contentType, QByteArray("image/png"));
    EXPECT_TRUE(part.filename.startsWith(QStringLiteral("scheda_")));
}

TEST_F(LibraryImportsTest, TheDailyLimitStopsTheRestWithItsText) {
    answer = pictures(5);
    // The first picture's scan answers late; the second's meets the daily limit meanwhile.
    backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        // Requests to other paths are not taken apart. They get an empty name, match neither
        // prefix and fall through to std::nullopt, which supplies no reply from here.
        const auto parts = r.path == kScan ? r.multipartParts() : QList<fake::FormPart>();
        const QString name = parts.isEmpty() ? QString() : parts.first().filename;
        if (name.startsWith(QStringLiteral("scheda_1-")))
            return fake::Reply::json(QJsonObject{{"title", "Spalle"}, {"exercises", QJsonArray{QJsonObject{{"name", "Lento avanti"}, {"sets", "4"}}}}})
                .heldBack();
        if (name.startsWith(QStringLiteral("scheda_2-")))
            return fake::Reply::detail(429, QStringLiteral("Hai raggiunto il limite giornaliero di scansioni"));
        return std::nullopt;
    });
    testsupport::start(imports->startBatchImport(), done);
    // Waits for the one moment that matters: the second scan has met the limit while the first is
    // still under way. Releasing earlier would not show that a running scan may still finish.
    ASSERT_TRUE(waitUntil([&] {
        return imports->batchEntries().size() == 5 &&
               imports->batchEntries().at(1).status == LibraryImports::ScanStatus::error && backend.heldCount() == 1;
    }));
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return done.done; }));
    backend.setHandler({});
    const auto& entries = imports->batchEntries();
    // The size is asserted first because the at() calls below need five entries.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries.at(0).status, LibraryImports::ScanStatus::done);
    EXPECT_EQ(entries.at(0).message, QStringLiteral("Spalle"));
    EXPECT_EQ(entries.at(1).status, LibraryImports::ScanStatus::error);
    EXPECT_EQ(entries.at(1).message, QStringLiteral("Limite giornaliero raggiunto"));
    // The other three were never sent. Of five pictures one is done, one carries the error and
    // three are skipped, which fits the two scan requests counted below.
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(entries.at(i).status, LibraryImports::ScanStatus::skipped);
        EXPECT_EQ(entries.at(i).message, QStringLiteral("Saltata (limite)"));
    }
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kScan), 2);
    // The dialog stays open after the batch has ended, so the trainer can read which pictures were
    // left out.
    EXPECT_TRUE(imports->batchDialogOpen());
    // The dialog is rebuilt on every change; its new rows show from the loop.
    EXPECT_TRUE(waitUntil([&] { return shown<QLabel>(QStringLiteral("scanRowMessage")) != nullptr; }));
    shot(QStringLiteral("batch-scan-limit"));
    ASSERT_TRUE(shown(QStringLiteral("batchClose")));
    EXPECT_EQ(shown(QStringLiteral("batchClose"))->label(), QStringLiteral("Chiudi"));
}

}  // namespace
