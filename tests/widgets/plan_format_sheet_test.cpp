// The export flow end to end: format sheet, preparing dialog while the real
// document is built, and the hand-off to the (recorded) print and save dialogs.

#include "widgets/plan_format_sheet.h"

#include "services/plan_export_service.h"
#include "core/cancel_flag.h"
#include "core/ordered_worker.h"
#include "widgets/app_button.h"
#include "config/client_colors.h"
#include "support/pdf_text.h"
#include "support/program_theme.h"
#include "widgets/library/plan_tools_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QJsonArray>

#include <atomic>

namespace {

using testsupport::Pending;

// The title has an en dash, spaces and an exclamation mark, so it also exercises the making of the
// file name, which comes out as push-day-settimana-1. The second exercise has no rest and gives
// its reps as a text range, where the first uses numbers.
const QJsonObject kWorkout{{"title", "Push Day – Settimana 1!"},
                           {"duration", 50},
                           {"exercises", QJsonArray{QJsonObject{{"name", "Panca piana"}, {"sets", 4}, {"reps", 8}, {"rest", 120}},
                                                    QJsonObject{{"name", "Dip alle parallele"}, {"sets", 3}, {"reps", "10-12"}}}}};

// Runs the export against the recorded dialogs of the base fixture: printed, printJobs, saveTitles
// and proposedNames tell what was handed off, and savePathAnswer is the path the save dialog
// replies with. A typical test starts a run, clicks widgets found by object name, advances the
// clock and waits for run.done before it reads the records.
class PlanFormatSheetTest : public testsupport::PlanToolsTest {
protected:
    // Builders that wait `ms` of virtual time first, so the test sees the dialog.
    PlanBytesBuilder slowPdf(int ms) {
        // The captures of a coroutine lambda live in the closure, not in the coroutine's frame.
        // Both are read here before the first suspension, and what follows uses only the constant
        // kWorkout, so a resumed builder does not depend on the closure still being there.
        return [this, ms]() -> QCoro::Task<QByteArray> {
            co_await clock.sleep(ms);
            co_return co_await PlanExport::workoutPdf(kWorkout, QStringLiteral("marco"));
        };
    }
    PlanBytesBuilder slowPng(int ms) {
        return [this, ms]() -> QCoro::Task<QByteArray> {
            co_await clock.sleep(ms);
            co_return co_await PlanExport::cardPng({}, PlanExport::exerciseLines(kWorkout), QString(), QStringLiteral("Push"));
        };
    }
    // Starts a run without waiting for it. Only one run at a time can be followed, since the
    // result of each goes into the same member.
    void startExport(QWidget* context, PlanBytesBuilder png, PlanBytesBuilder pdf) {
        // Clears the done state of an earlier run; otherwise a second wait in the same test would
        // end at once on the old result.
        run.reset();
        testsupport::start(finished(runPlanExport(context, planFilename(kWorkout.value("title").toString()), std::move(png), std::move(pdf),
                                         [] { return QStringLiteral("testo"); },
                                         [this](QWidget*, QString text) -> QCoro::Task<void> {
                                             // Records the text in place of a real sharer, so a
                                             // test can tell both that it was called and how
                                             // often.
                                             sharedTexts << text;
                                             co_return;
                                         })),
                           run);
    }
    // Turns a task without a result into one that yields true, because Pending<bool> needs a value
    // to store when the run ends.
    static QCoro::Task<bool> finished(QCoro::Task<void> task) {
        co_await std::move(task);
        co_return true;
    }
    Pending<bool> run;
    // Grows over all the runs of one test, since startExport does not clear it.
    QStringList sharedTexts;
};

TEST_F(PlanFormatSheetTest, APdfIsBuiltUnderThePreparingDialogAndOpenedInThePrintDialog) {
    // Both builders wait 500 ms of virtual time, which passes only when the test advances the
    // clock, so the preparing dialog stays up for as long as the checks below need.
    startExport(window.get(), slowPng(500), slowPdf(500));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("planFormatPdf")));
    // While the document is built the dialog says so, and Escape does not close it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown(QStringLiteral("preparingFileDialog")) != nullptr; }));
    EXPECT_EQ(shownText(QStringLiteral("preparingFileTitle")), QStringLiteral("Preparo il PDF…"));
    EXPECT_EQ(shownText(QStringLiteral("preparingFileDetail")), QStringLiteral("Scarico le immagini degli esercizi"));
    // The key goes to the window's native handle, so it takes the usual route of a key press
    // through the window instead of being given to one chosen widget.
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(shown(QStringLiteral("preparingFileDialog")));
    clock.advance(500);

    ASSERT_TRUE(clickWhenShown(QStringLiteral("fileReadyOpen")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.done; }));
    EXPECT_FALSE(shown(QStringLiteral("preparingFileDialog")));
    // Opening a PDF must reach the print dialog exactly once, under the file name made from the
    // title, and must leave the save dialog and the toast untouched.
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printJobs, QStringList{QStringLiteral("push-day-settimana-1.pdf")});
    EXPECT_EQ(testsupport::pdfPageCount(printed.first()), 1);
    EXPECT_TRUE(testsupport::pdfText(printed.first()).contains(QStringLiteral("Dip alle parallele")));
    EXPECT_TRUE(saveTitles.isEmpty());
    EXPECT_EQ(toastText(), QString());
}

// The document is drawn on a worker: while its drawing is held, the UI thread
// keeps running its events under the preparing dialog (the test waits on that
// loop); the drawing goes on only when the test lets it. Pictures of the
// dialog in the light look when MOVARA_SCREENSHOT_LOOK=light.
TEST_F(PlanFormatSheetTest, WhileThePdfIsDrawnOnAWorkerTheUiThreadRunsUnderThePreparingDialog) {
    const bool light = qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light");
    // The look is global to the program, so the earlier value is kept and put back near the end of
    // the test.
    const bool wasLight = ClientColors::isLight();
    ClientColors::setLight(light);
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());
    QSemaphore letGo;
    // These three are written by the drawing thread and read by the UI thread, hence the atomics.
    std::atomic<QThread*> drewOn{nullptr};
    std::atomic<bool> released{false};
    std::atomic<int> draws{0};
    // The hook runs on the thread that draws and blocks it until letGo has a permit. The wait is
    // limited to 20 seconds, so a test that fails early cannot hold the worker forever; after such
    // a timeout released stays false, which the last checks would notice.
    PlanExport::setDrawHookForTesting([&] {
        ++draws;
        drewOn = QThread::currentThread();
        released = letGo.tryAcquire(1, 20000);
    });
    startExport(window.get(), slowPng(0), slowPdf(0));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("planFormatPdf")));
    // The builder still awaits a sleep of 0 ms before it draws, so the clock is moved by 0 to let
    // that sleep end.
    clock.advance(0);
    // The hook sets drewOn just before it blocks, so a value here means that the drawing has begun
    // and is being held.
    ASSERT_TRUE(testsupport::waitUntil([&] { return drewOn.load() != nullptr; }));
    EXPECT_NE(drewOn.load(), QThread::currentThread());
    EXPECT_FALSE(released.load());
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown(QStringLiteral("preparingFileDialog")) != nullptr; }));
    const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        window->resize(size);
        // (settle() would wait for the held drawing: it waits for background work.)
        ASSERT_TRUE(testsupport::waitUntil([&] { return window->size() == size && shown(QStringLiteral("preparingFileDialog")); }));
        // Handles the events still queued after the resize, such as repaints, before the picture
        // is taken.
        QCoreApplication::processEvents();
        testsupport::keepScreenshot(window.get(), QStringLiteral("plan-pdf-preparing-%1-%2x%3").arg(look).arg(size.width()).arg(size.height()));
    }
    // Still false after both sizes: the dialog was shown, resized and drawn while the worker stood
    // still.
    EXPECT_FALSE(released.load());
    letGo.release();
    ASSERT_TRUE(clickWhenShown(QStringLiteral("fileReadyOpen")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.done; }));
    // The hook refers to local variables of this test, so it is removed before they go, and only
    // after the run has ended and nothing draws any more.
    PlanExport::setDrawHookForTesting({});
    ClientColors::setLight(wasLight);
    EXPECT_EQ(draws.load(), 1);
    // True only when the worker got its permit, so the drawing was let go by the test and did not
    // run into the time limit.
    EXPECT_TRUE(released.load());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(testsupport::pdfText(printed.first()).contains(QStringLiteral("Dip alle parallele")));
}

TEST_F(PlanFormatSheetTest, AnImageOffersOnlySavingAndIsWrittenWhereTheUserChose) {
    startExport(window.get(), slowPng(10), slowPdf(10));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("planFormatImage")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown(QStringLiteral("preparingFileDialog")) != nullptr; }));
    EXPECT_EQ(shownText(QStringLiteral("preparingFileTitle")), QStringLiteral("Preparo l'immagine…"));
    // The line about fetching exercise pictures belongs to the PDF; for an image the dialog has a
    // title alone.
    EXPECT_FALSE(shown(QStringLiteral("preparingFileDetail")));
    clock.advance(10);
    // Waiting for the save button first makes the next two checks meaningful: the ready dialog is
    // complete, so a missing open button is really not offered.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown(QStringLiteral("fileReadySave")) != nullptr; }));
    EXPECT_TRUE(shown(QStringLiteral("fileReadyCancel")));
    EXPECT_FALSE(shown(QStringLiteral("fileReadyOpen")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("fileReadySave")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.done; }));
    EXPECT_EQ(proposedNames, QStringList{QStringLiteral("push-day-settimana-1.png")});
    EXPECT_EQ(saveTitles, QStringList{QStringLiteral("Salva")});
    // The recorded save dialog answers with this path, so reading it back proves that the bytes
    // were written there and form a whole PNG.
    QFile saved(savePathAnswer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QImage image;
    ASSERT_TRUE(image.loadFromData(saved.readAll(), "PNG"));
    EXPECT_EQ(image.size(), QSize(1080, 1080));
    EXPECT_EQ(toastText(), QStringLiteral("Salvato — allegalo dove vuoi"));
}

TEST_F(PlanFormatSheetTest, CancellingTheSaveDialogIsSilentAndAFailingBuilderEndsInOneToast) {
    // An empty path is how the save dialog reports that the user cancelled.
    savePathAnswer.clear();
    Pending<bool> shared;
    testsupport::start(sharePlanFile(window.get(), QByteArray("x"), QStringLiteral("a.png"), QStringLiteral("image/png")), shared);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("fileReadySave")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shared.done; }));
    // sharePlanFile tells its caller false when nothing was saved, and shows no toast, since the
    // user chose this.
    EXPECT_EQ(shared.value, false);
    EXPECT_EQ(toastText(), QString());

    // Throws only after 5 ms of virtual time, so the failure comes while the document is being
    // prepared and not at the call itself. One builder serves for both formats because the test
    // picks just the image.
    PlanBytesBuilder failing = [this]() -> QCoro::Task<QByteArray> {
        co_await clock.sleep(5);
        throw PlanExportError("raster produced no page");
    };
    startExport(window.get(), failing, failing);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("planFormatImage")));
    clock.advance(5);
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.done; }));
    EXPECT_FALSE(shown(QStringLiteral("preparingFileDialog")));
    EXPECT_FALSE(shown(QStringLiteral("fileReadyDialog")));
    EXPECT_EQ(toastText(), QStringLiteral("Esportazione non riuscita"));
}

// A split of 40 exercises whose drawing is held on the worker: "Annulla"
// closes the preparing dialog at once; let go, the drawing stops at its next
// step (core::Cancelled, not a finished document), nothing is handed off and
// no file is left in the folder the save dialog would write to.
TEST_F(PlanFormatSheetTest, AnnullaStopsALongSplitPdfAndLeavesNoFile) {
    QJsonArray exercises;
    for (int i = 0; i < 40; ++i) exercises.append(QJsonObject{{"name", QStringLiteral("Esercizio %1").arg(i + 1)}, {"sets", 3}, {"reps", 10}});
    const QJsonObject split{{"name", "Forza 5 giorni"}, {"days_per_week", 5}};
    // Five days with the same 40 exercises make 200 entries, enough for the drawing to have
    // further steps left when it is cancelled in the first one.
    QList<QJsonObject> days;
    for (int d = 0; d < 5; ++d)
        days << QJsonObject{{"label", QStringLiteral("Giorno %1").arg(d + 1)},
                            {"workout", QJsonObject{{"title", QStringLiteral("Seduta %1").arg(d + 1)}, {"exercises", exercises}}}};
    QSemaphore letGo;
    std::atomic<bool> held{false};
    std::atomic<int> draws{0};
    PlanExport::setDrawHookForTesting([&] {
        ++draws;
        held = true;
        letGo.tryAcquire(1, 20000);
    });
    // Cleans up on every way out, including an ASSERT that returns early. It is declared after the
    // semaphore and the atomics, so it is destroyed before them, while the hook may still use
    // them. The order inside matters too: first a permit, so that a held worker can move, then the
    // wait, then the removal of the hook.
    struct HookReset {
        QSemaphore& letGo;
        ~HookReset() {
            letGo.release();
            // The worker lets go of the hook before it is cleared.
            if (!core::waitForInOrderJobs(testsupport::kWaitMs)) ADD_FAILURE() << "the worker never finished";
            PlanExport::setDrawHookForTesting({});
        }
    } reset{letGo};
    // Shared with the builder, which keeps its own reference, so the text stays valid even if the
    // coroutine ends after the test body.
    auto outcome = std::make_shared<QString>();
    PlanCancellableBuilder pdf = [split, days, outcome](core::CancelFlag cancel) -> QCoro::Task<QByteArray> {
        try {
            QByteArray bytes = co_await PlanExport::splitPdf(split, days, QStringLiteral("marco"), cancel);
            *outcome = QStringLiteral("finished");
            co_return bytes;
        } catch (const core::Cancelled&) {
            *outcome = QStringLiteral("cancelled");
            // Passed on after being noted, so that the export itself also learns of the
            // cancellation and can report it.
            throw;
        }
    };
    PlanCancellableBuilder png = [](core::CancelFlag) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
    // Repeats what startExport does, because that helper takes builders without a cancel flag.
    run.reset();
    testsupport::start(finished(runPlanExport(window.get(), QStringLiteral("forza-5-giorni"), png, pdf, [] { return QString(); },
                                              [](QWidget*, QString) -> QCoro::Task<void> { co_return; })),
                       run);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("planFormatPdf")));
    clock.advance(0);
    // Cancelling only once the hook holds the worker makes sure the drawing is under way; an
    // earlier click could stop the run before it draws at all.
    ASSERT_TRUE(testsupport::waitUntil([&] { return held.load(); }));
    auto* cancel = qobject_cast<AppActionButton*>(shown(QStringLiteral("preparingFileCancel")));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->accessibleLabel(), QStringLiteral("Annulla"));
    cancel->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown(QStringLiteral("preparingFileDialog")) == nullptr; }))
        << "the dialog closes before the drawing ends";
    // The dialog is gone, but the run still waits for the worker, which cannot notice the cancel
    // flag while it is blocked in the hook.
    EXPECT_FALSE(run.done);
    letGo.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.done; }));
    settle();
    EXPECT_EQ(*outcome, QStringLiteral("cancelled")) << "the drawing stopped at its next step";
    // The hook was entered once, for the step that was held; after the permit no second step was
    // drawn.
    EXPECT_EQ(draws.load(), 1);
    EXPECT_FALSE(shown(QStringLiteral("fileReadyDialog")));
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(saveTitles.isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{}) << "no file, whole or half";
    EXPECT_EQ(toastText(), QStringLiteral("Esportazione annullata"));
}

TEST_F(PlanFormatSheetTest, ClosingThePageWhileTheDocumentIsBuiltEndsTheRunQuietly) {
    // The run gets a child page as its context instead of the window, so the page can be deleted
    // while the window and its overlays live on.
    auto* page = new QWidget(window.get());
    page->resize(400, 300);
    page->show();
    startExport(page, slowPng(200), slowPdf(200));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("planFormatPdf")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown(QStringLiteral("preparingFileDialog")) != nullptr; }));
    delete page;
    // The builder finishes only now, after its page is gone. The run must still reach its end,
    // without a ready dialog, a toast or a print job.
    clock.advance(200);
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.done; }));
    settle();
    EXPECT_FALSE(shown(QStringLiteral("preparingFileDialog")));
    EXPECT_FALSE(shown(QStringLiteral("fileReadyDialog")));
    EXPECT_EQ(toastText(), QString());
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(PlanFormatSheetTest, TextGoesToTheSharerAndADismissedSheetDoesNothing) {
    startExport(window.get(), slowPng(1), slowPdf(1));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("planFormatText")));
    // No clock step is needed: the text comes from a plain function and not from the builders that
    // sleep.
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.done; }));
    EXPECT_EQ(sharedTexts, QStringList{QStringLiteral("testo")});

    startExport(window.get(), slowPng(1), slowPdf(1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown(QStringLiteral("planFormatSheet")) != nullptr; }));
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.done; }));
    // Still 1 from the first run, so the dismissed sheet added nothing.
    EXPECT_EQ(sharedTexts.size(), 1);
    EXPECT_FALSE(shown(QStringLiteral("preparingFileDialog")));
}

TEST_F(PlanFormatSheetTest, ThePreparingDialogClosesOnceAndFileNamesKeepLettersAndDigits) {
    const PreparingFileDialog dialog = showPreparingFileDialog(window.get(), std::nullopt, QStringLiteral("Preparo…"));
    EXPECT_TRUE(dialog.isOpen());
    OverlayHost* host = OverlayHost::of(window.get());
    // Counted with the first dialog open. The second adds one entry and closing the first takes
    // one away, so the count must return to this value; if the repeated close also removed the
    // other dialog, it would be one lower.
    const qsizetype entries = host->entries().size();
    const PreparingFileDialog other = showPreparingFileDialog(window.get(), std::nullopt, QStringLiteral("Altro"));
    dialog.close();
    dialog.close();  // the second call closes nothing else
    settle();
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_TRUE(other.isOpen());
    EXPECT_EQ(host->entries().size(), entries);
    other.close();

    // Runs of other characters become a single dash, with none left at the ends, and letters turn
    // lower case. Accented letters count as other characters: in "Forza più" the last letter is
    // dropped, leaving forza-pi. A title with no usable character, such as emoji and exclamation
    // marks, falls back to movara-fit.
    const QList<std::pair<QString, QString>> names{{QStringLiteral("Push Day – Settimana 1!"), QStringLiteral("push-day-settimana-1")},
                                                   {QStringLiteral("🔥🔥 !!"), QStringLiteral("movara-fit")},
                                                   {QStringLiteral("Gambe & Glutei — 3°"), QStringLiteral("gambe-glutei-3")},
                                                   {QStringLiteral("Forza più"), QStringLiteral("forza-pi")}};
    for (const auto& [title, base] : names) EXPECT_EQ(planFilename(title), base) << title.toStdString();
}

// The real save dialog, not the recorded one: once it shows, what it offers is read and it is cancelled.
TEST_F(PlanFormatSheetTest, TheSystemSaveDialogOpensInTheDocumentsFolderOfferingTheFilesOwnType) {
    setPlanFileDialogsForTesting({});
    // A private configuration folder names its own documents folder, so the result does not depend
    // on the account that runs the test.
    const QString dir = testsupport::freshDir(QStringLiteral("save-dialog"));
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/config")));
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/Documenti")));
    {
        // The inner block closes the file at its end, so the line is on disk before the dialog
        // looks up the folder.
        QFile dirs(dir + QStringLiteral("/config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1/Documenti\"\n").arg(dir).toUtf8());
    }
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    // qgetenv gives an empty value both for an unset variable and for an empty one, so whether it
    // was set is kept separately and decides between restoring and unsetting.
    const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", (dir + QStringLiteral("/config")).toUtf8());
    QString opened, proposed, filter;
    QList<QUrl> places;
    QStringList buttonsWithIcons;
    QTimer look;
    look.setInterval(10);
    // The save call blocks in an event loop of its own, so the dialog can be read only from inside
    // that loop. The timer looks every 10 ms until the active modal widget is a file dialog.
    QObject::connect(&look, &QTimer::timeout, &look, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopping here has a second use: a timer still active after the call means that the
        // dialog was never found.
        look.stop();
        opened = dialog->directory().absolutePath();
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) proposed = name->text();
        filter = dialog->selectedNameFilter();
        places = dialog->sidebarUrls();
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (!b->icon().isNull()) buttonsWithIcons << b->text();
        // Rejecting ends the blocking call, which then returns an empty path.
        dialog->reject();
    });
    look.start();
    EXPECT_TRUE(saveFilePathWithSystemDialog(nullptr, QStringLiteral("Salva esportazione"), QStringLiteral("movara-fit-export.json")).isEmpty());
    if (had) qputenv("XDG_CONFIG_HOME", before);
    else qunsetenv("XDG_CONFIG_HOME");
    EXPECT_FALSE(look.isActive()) << "the dialog never showed";
    EXPECT_EQ(opened, dir + QStringLiteral("/Documenti"));
    EXPECT_EQ(proposed, QStringLiteral("movara-fit-export.json"));
    // The filter follows from the ending of the proposed name, here .json.
    EXPECT_EQ(filter, QStringLiteral("File JSON (*.json)"));
    EXPECT_TRUE(places.contains(QUrl::fromLocalFile(dir + QStringLiteral("/Documenti"))));
    EXPECT_TRUE(buttonsWithIcons.isEmpty()) << buttonsWithIcons.join(QLatin1Char(',')).toStdString();
}

}  // namespace
