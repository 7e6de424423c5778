// The receipts archive over the demo backend as the front desk uses it:
// two years of receipts filtered by year, month and range, deleting (a
// Stripe receipt refused at once, a refusal of the backend said and the list
// kept), the answer read on a worker while the loader shows, a failed load with "Riprova", pulling the list down to read it
// again, the content centred at most 880 px wide; and the receipt preview:
// the black-and-white version made once off the UI thread, saving without
// replacing, printing through the default printer or the dialog, and the
// "Altro" menu of a narrow page.

#include "screens/receipts/owner_receipts_screen.h"

#include "config/window_metrics.h"
#include "core/http_client.h"
#include "core/provider_container.h"
#include "providers/owner_service_provider.h"
#include "services/owner_service.h"
#include "support/fake_backend.h"
#include "support/fake_print_backend.h"
#include "support/held_worker.h"
#include "support/pdf_text.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/receipts/receipt_preview.h"
#include "widgets/receipts/receipt_print_service.h"
#include "widgets/wheel_pull_refresh.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace testsupport {
namespace {

// Fixture for the archive and the preview page. On top of the base's window, session and fake
// backend it adds a fake printer backend and a layout that each test puts its widget into.
class OwnerReceiptsTest : public AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        // A fatal assertion in the base SetUp ends that function alone, so without this check the
        // lines below would go on with a fixture that is half built.
        if (HasFatalFailure()) return;
        // The default printer is set through static calls and so is not tied to one test's
        // objects. It is cleared before and after each test, because the print test relies on
        // starting with none.
        ReceiptPrintService::clearDefaultPrinter();
        printers = std::make_unique<FakePrintBackend>(freshDir(QStringLiteral("archive-print")));
        // Passing the window as parent installs the layout on it and hands over ownership, so
        // column is a plain pointer that is not deleted here.
        column = new QVBoxLayout(window.get());
    }
    // Undoes SetUp from the inside out: the window is closed while the fake printers still exist,
    // and the base, which the window came from, goes last.
    void TearDown() override {
        ReceiptPrintService::clearDefaultPrinter();
        closeWindow();
        printers.reset();
        AccountSheetsTest::TearDown();
    }
    // Signs in, adds the archive to the window and returns once its first load has ended, well or
    // badly, so callers look at error() themselves. A failed sign-in is recorded without stopping,
    // since ASSERT macros cannot be used in a function that returns a value. The window owns the
    // returned screen.
    OwnerReceiptsScreen* openArchive(const QString& user) {
        EXPECT_TRUE(session->signIn(user));
        auto* screen = new OwnerReceiptsScreen(c());
        column->addWidget(screen);
        EXPECT_TRUE(waitUntil([&] { return !screen->loading(); }));
        settle();
        return screen;
    }
    // Works out the expected count from the full list, not from the filtered one, so it can be
    // held against the screen's own filter. Month 0 stands for the whole year; rows that are not
    // filterable() are left out.
    int countIn(const OwnerReceiptsScreen& s, int year, int month = 0) const {
        int n = 0;
        for (const ArchiveReceipt& r : s.receipts())
            if (r.filterable() && r.localDate.year() == year && (month == 0 || r.localDate.month() == month)) ++n;
        return n;
    }
    // Gives the first row with this source as an index into the filtered list, which is the index
    // that _onRowLongPress is called with; -1 if no shown row has it.
    int rowOf(const OwnerReceiptsScreen& s, const QString& source) const {
        const QList<ArchiveReceipt> shown = s.shownReceipts();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].source == source) return i;
        return -1;
    }

    // Made in SetUp and released in TearDown, so recorded jobs and refusing printers do not carry
    // over to the next test.
    std::unique_ptr<FakePrintBackend> printers;
    QVBoxLayout* column = nullptr;
};

TEST_F(OwnerReceiptsTest, TheDeskFiltersTwoYearsOfReceiptsByYearMonthAndRange) {
    OwnerReceiptsScreen* s = openArchive(QStringLiteral("demo.staff"));
    ASSERT_FALSE(s->error());
    const int all = int(s->receipts().size());
    ASSERT_GT(all, 200);
    EXPECT_EQ(s->countText(), receiptCountLabel(all));
    EXPECT_EQ(s->listView()->model()->rowCount(), all);
    const QList<int> years = availableYears(s->receipts());
    // The steps below press the chip of years[1], so the demo data has to span at least two years.
    ASSERT_GE(years.size(), 2);
    ASSERT_NE(shown<QWidget>(QStringLiteral("receiptsChipYear%1").arg(years[1])), nullptr);
    shot(QStringLiteral("receipts-archive-all"));

    // A year through its chip, then a month, then the year's chip again clears it.
    press(QStringLiteral("receiptsChipYear%1").arg(years[1]));
    EXPECT_EQ(s->countText(), receiptCountLabel(countIn(*s, years[1])));
    // The month chip is looked up after the year is chosen; pressing it narrows that year instead
    // of replacing it, hence the count for year and month together.
    ASSERT_NE(shown<QWidget>(QStringLiteral("receiptsChipMonth3")), nullptr);
    press(QStringLiteral("receiptsChipMonth3"));
    EXPECT_EQ(s->countText(), receiptCountLabel(countIn(*s, years[1], 3)));
    for (const ArchiveReceipt& r : s->shownReceipts()) EXPECT_EQ(r.localDate.month(), 3);
    shot(QStringLiteral("receipts-archive-month"));
    press(QStringLiteral("receiptsChipYear%1").arg(years[1]));
    // The full count is back, so clearing the year has dropped March as well. Had the month
    // stayed, the count would still be a partial one.
    EXPECT_EQ(s->countText(), receiptCountLabel(all));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("receiptsChipAll"))->property("selected").toBool());

    // A range: the chip shows it; a day without receipts says so.
    const QDate day = s->receipts().first().localDate;
    int thatDay = 0;
    // The comparison adds 1 for a receipt of that day and 0 for another, giving the expected count
    // without going through the filter.
    for (const ArchiveReceipt& r : s->receipts()) thatDay += r.localDate == day;
    ASSERT_GT(thatDay, 0);
    // The same day at both ends must still find that day's receipts, so both ends of a range are
    // inclusive.
    s->setRange(day, day);
    EXPECT_EQ(s->countText(), receiptCountLabel(thatDay));
    for (const ArchiveReceipt& r : s->shownReceipts()) EXPECT_EQ(r.localDate, day);
    EXPECT_FALSE(s->filter().year);
    // Moves the range to the day after the first row's date. The zero expected next depends on the
    // demo data having no receipt on that day.
    s->setRange(day.addDays(1), day.addDays(1));
    EXPECT_EQ(s->countText(), QStringLiteral("0 ricevute"));
    EXPECT_EQ(shownText(QStringLiteral("receiptsEmpty")), QStringLiteral("Nessuna ricevuta nel periodo selezionato."));
    press(QStringLiteral("receiptsChipAll"));
    EXPECT_EQ(s->countText(), receiptCountLabel(all));
}

TEST_F(OwnerReceiptsTest, DeletingAskssFirstAndARefusalKeepsTheListAndSaysWhy) {
    OwnerReceiptsScreen* s = openArchive(QStringLiteral("demo.owner"));
    const int all = int(s->receipts().size());
    // Stripe: only the toast.
    s->_onRowLongPress(rowOf(*s, QStringLiteral("stripe")));
    // The toast is awaited before looking for the dialog. Checked straight after the long press, a
    // missing dialog would prove little, as it might still have been on its way.
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Le ricevute Stripe non possono essere eliminate.")); }));
    EXPECT_EQ(shown(QStringLiteral("receiptDeleteConfirm")), nullptr);

    // The index is reused for every attempt below. That holds because a refused deletion must
    // leave the list, and so the row's position, as it was.
    const int row = rowOf(*s, QStringLiteral("manual"));
    const QString id = s->shownReceipts()[row].id;
    // The path carries the id, so the scripted refusals hit the deletion of this one receipt and
    // leave the other requests to the demo backend.
    const QString path = QStringLiteral("/api/owner/receipts/") + id;
    // Pairs what the backend answers with the toast the desk must then see.
    struct Refusal {
        fake::Reply reply;
        QString toast;
    };
    // Three ways to fail: a 400 with a detail, whose text is shown word for word; a 500 with a
    // plain body; and a dropped connection. The last two carry no message fit to show, so both
    // give the same general sentence.
    const Refusal refusals[] = {{fake::Reply::detail(400, QStringLiteral("Ricevuta già trasmessa all'AdE")), QStringLiteral("Ricevuta già trasmessa all'AdE")},
                                {fake::Reply::text("oops", 500), QStringLiteral("Impossibile eliminare la ricevuta.")},
                                {fake::Reply::dropped(), QStringLiteral("Impossibile eliminare la ricevuta.")}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.toast.toStdString());
        // Scripted for one request, so each round uses up its own refusal and the deletion after
        // the loop reaches the demo backend and succeeds.
        backend.script(QStringLiteral("DELETE"), path, r.reply, 1);
        s->_onRowLongPress(row);
        ASSERT_TRUE(waitShown(QStringLiteral("receiptDeleteConfirm")));
        press(QStringLiteral("receiptDeleteConfirm"));
        ASSERT_TRUE(waitToast(r.toast));
        EXPECT_EQ(s->receipts().size(), all) << "the row stays";
    }
    s->_onRowLongPress(row);
    ASSERT_TRUE(waitShown(QStringLiteral("receiptDeleteConfirm")));
    shot(QStringLiteral("receipts-archive-delete"));
    press(QStringLiteral("receiptDeleteConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Ricevuta eliminata.")));
    // The screen's list is one shorter by the time the toast shows. The backend is asked
    // separately afterwards, so a row removed just from the screen would not pass.
    EXPECT_EQ(s->receipts().size(), all - 1);
    // The backend forgot it too.
    EXPECT_EQ(testsupport::run(c().read(ownerServiceProvider)->getReceipts()).size(), all - 1);
}

TEST_F(OwnerReceiptsTest, TheAnswerIsReadOnAWorkerWhileTheLoaderShowsAndTheUiThreadTurns) {
    const QString list = QStringLiteral("/api/owner/receipts");
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    // The worker is held by a job of the test, so the archive's read waits behind it.
    testsupport::HeldWorker worker;
    // The job must hold the worker before the screen exists. Otherwise the archive's read could
    // get in first and the loading state checked below would already be over.
    ASSERT_TRUE(worker.waitHolding());
    // Built by hand because openArchive waits for loading to end, which cannot happen while the
    // worker is held.
    auto* s = new OwnerReceiptsScreen(c());
    column->addWidget(s);
    // The answer arrived and was handed over (the call is off the wire, the loop ran dry).
    ASSERT_TRUE(waitUntil([&] { return backend.requests(QStringLiteral("GET"), list).size() == 1 && http::HttpClient::callsOnTheWire() == 0; }));
    // Further turns of the event loop give a read done on the UI thread the chance to finish. If
    // there were one, loading() would be false and the list filled by now.
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_TRUE(s->loading()) << "read on the UI thread";
    EXPECT_TRUE(s->receipts().isEmpty());
    EXPECT_EQ(s->listView()->model()->rowCount(), 0);
    // The UI thread keeps answering meanwhile: a chip pressed, a zero timer run.
    bool turned = false;
    // A zero timer fires when the event loop comes round, so turned becomes true just if the UI
    // thread is not blocked behind the held worker.
    QTimer::singleShot(0, s, [&turned] { turned = true; });
    // Changing the filter with no receipts yet must be harmless and must not end the loading
    // state, which is checked again below.
    s->selectAll();
    ASSERT_TRUE(waitUntil([&] { return turned; }));
    EXPECT_TRUE(s->loading());

    // Frees the worker, and the read queued behind the test's job can run. From here on the usual
    // wait for loading to end applies.
    worker.letGo();
    ASSERT_TRUE(waitUntil([&] { return !s->loading(); }));
    EXPECT_TRUE(worker.ended());
    ASSERT_FALSE(s->error());
    const int all = int(s->receipts().size());
    ASSERT_GT(all, 200);
    EXPECT_EQ(s->listView()->model()->rowCount(), all);
    EXPECT_EQ(s->countText(), receiptCountLabel(all));
}

TEST_F(OwnerReceiptsTest, AFailedLoadOffersRiprova) {
    // Scripted before the screen is opened, as it loads on its own once created. The single
    // failure is used up by that load, so pressing "Riprova" gets the demo backend's real answer.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/receipts"), fake::Reply::detail(500, QStringLiteral("giù")), 1);
    OwnerReceiptsScreen* s = openArchive(QStringLiteral("demo.staff"));
    // The detail "giù" sent with the 500 is not what the desk reads; a failed load shows its own
    // fixed sentence.
    EXPECT_EQ(s->error(), QStringLiteral("Impossibile caricare le ricevute."));
    EXPECT_EQ(shownText(QStringLiteral("receiptsError")), QStringLiteral("Impossibile caricare le ricevute."));
    press(QStringLiteral("receiptsRetry"));
    ASSERT_TRUE(waitUntil([&] { return !s->loading() && !s->receipts().isEmpty(); }));
    EXPECT_FALSE(s->error());
}

TEST_F(OwnerReceiptsTest, ALoadThatTimesOutSaysSoAndRiprovaReadsAgain) {
    // The backend never answers the read nor its one retry.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/receipts"), fake::Reply::silent(), 2);
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    auto* s = new OwnerReceiptsScreen(c());
    column->addWidget(s);
    // The test clock is moved on while waiting, so both timeouts run out without being sat
    // through. openArchive is not used here because its wait does not move the clock.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !s->loading(); }, 500));
    settle();
    const QString timedOut = QStringLiteral("Il server non ha risposto in tempo. Riprova.");
    EXPECT_EQ(s->error(), timedOut);
    EXPECT_EQ(shownText(QStringLiteral("receiptsError")), timedOut);
    // Both sizes serve the screenshots; the error text itself has been checked above.
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        window->resize(size);
        settle();
        shot(QStringLiteral("receipts-timed-out-%1x%2").arg(size.width()).arg(size.height()));
    }
    // The two silent replies went to the read and its retry, so this new read is answered.
    press(QStringLiteral("receiptsRetry"));
    ASSERT_TRUE(waitUntil([&] { return !s->loading() && !s->receipts().isEmpty(); }));
    EXPECT_FALSE(s->error());
}

TEST_F(OwnerReceiptsTest, PullingTheListDownReadsItAgainAndTheContentStaysCentred) {
    const QString list = QStringLiteral("/api/owner/receipts");
    window->resize(1440, 900);
    OwnerReceiptsScreen* s = openArchive(QStringLiteral("demo.owner"));
    ASSERT_FALSE(s->receipts().isEmpty());
    // At most 880 px of content, centred; narrower windows keep their side padding.
    QListView* view = s->listView();
    // px() turns design pixels into those of the current scale, so the limit is compared in the
    // same unit as the widget's width.
    EXPECT_LE(view->width(), px(OwnerReceiptsScreen::kContentWidth));
    const QPoint left = view->mapTo(s, QPoint(0, 0));
    // The space left of the list must equal the space right of it; the tolerance of 2 px takes up
    // the rounding when an odd remainder is halved.
    EXPECT_NEAR(left.x(), s->width() - (left.x() + view->width()), 2) << "centred";
    struct Width {
        int window;
        int side;
    };
    // With px() leaving numbers unchanged: 1440 gives (1440 - 880) / 2 = 280 a side and 1000 gives
    // 60. At 700 the same sum is negative, so the minimum of 24 holds, and at 480 the smaller
    // padding of 16 applies.
    for (const Width w : {Width{1440, (1440 - px(880)) / 2}, Width{1000, std::max(px(24), (1000 - px(880)) / 2)}, Width{700, px(24)},
                          Width{480, px(16)}})
        EXPECT_EQ(OwnerReceiptsScreen::sidePadding(w.window), w.side) << w.window;

    // Wheel turns upwards at the top pull the indicator in; far enough, the archive is read again.
    const int before = int(backend.requests(QStringLiteral("GET"), list).size());
    // Answers for this path are held back so that the reloading state lasts long enough to be
    // looked at; otherwise the reload could be over before the checks.
    backend.setAnswersHeld(true, list);
    const QPoint at = view->viewport()->rect().center();
    // Sends wheel steps of 120 until their sum is at least the pull distance plus one step. For a
    // distance of 100 that is two turns, 240 in all, so the threshold is passed and not just
    // touched.
    for (int turn = 0; turn * 120 < WheelPullRefresh::kPullDistance + 120; ++turn) {
        // The event is sent to the viewport, where a scroll area receives its wheel input. The
        // positive angle delta of 120 is one notch upwards.
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(view->viewport(), &wheel);
    }
    // Exactly one request may be waiting: the wheel turns past the threshold must not start a
    // second reload.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(list) == 1; }));
    EXPECT_TRUE(s->loading()) << "the body shows the spinner again";
    EXPECT_TRUE(s->pullRefresh()->isRefreshing());
    // Holding is switched off first and the waiting answer released afterwards, so a request
    // arriving between the two would not be held again.
    backend.setAnswersHeld(false, list);
    backend.releaseHeld(list);
    ASSERT_TRUE(waitUntil([&] { return !s->loading() && !s->pullRefresh()->isRefreshing(); }));
    // Counted against the number taken before the pull, since opening the archive had already made
    // a request of its own.
    EXPECT_EQ(backend.requests(QStringLiteral("GET"), list).size(), before + 1);
    EXPECT_FALSE(s->receipts().isEmpty());
    shot(QStringLiteral("receipts-archive-1440"));
}

TEST_F(OwnerReceiptsTest, RowsOnAContentUnder560PxTakeTheirCompactForm) {
    OwnerReceiptsScreen* s = openArchive(QStringLiteral("demo.staff"));
    ASSERT_FALSE(s->error());
    // The screen's width → its content's (the side padding is 16 under 600 px, else 24 at least).
    const int frame = window->width() - s->width();
    // The cases sit close to the limit of 560. 610 leaves 610 - 48 = 562, still full; 592 leaves
    // 592 - 32 = 560, which is not under the limit; 590 leaves 558 and turns compact. Because the
    // padding grows at 600, a screen 600 wide has 552 left and is compact although 592 is not, so
    // the form cannot be told from the screen's width alone.
    const struct {
        int width;
        bool compact;
    } cases[] = {{1440, false}, {610, false}, {592, false}, {590, true}, {420, true}};
    // Inside this loop c is the case, hiding the fixture's c() that gives the container.
    for (const auto& c : cases) {
        window->resize(c.width + frame, 800);
        settle();
        // Stops here if a minimum size kept the window wider than asked, because the figures below
        // would then belong to another width.
        ASSERT_EQ(s->width(), c.width);
        const int content = s->width() - 2 * OwnerReceiptsScreen::sidePadding(s->width());
        EXPECT_EQ(s->compactRows(), content < px(560)) << c.width;
        EXPECT_EQ(s->compactRows(), c.compact) << c.width << " (content " << content << ")";
        const QRect row = s->listView()->visualRect(s->listView()->model()->index(0, 0));
        // The height comes from the view's own layout, so a changed compact flag is not enough:
        // the view must also have asked for the new row sizes.
        EXPECT_EQ(row.height(), px(c.compact ? 104 : 84)) << c.width << ": the rows are laid out again";
        EXPECT_LE(row.right(), s->listView()->viewport()->width()) << c.width;
        if (c.width == 420) shot(QStringLiteral("receipts-archive-compact"));
    }
}

// ---- the preview ----

TEST_F(OwnerReceiptsTest, ANarrowPreviewPutsBlackAndWhiteAndSaveUnderAltro) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    // The preview is tested without the archive: the receipts and the PDF come straight from the
    // service, and run() gives back the finished result of each call.
    const QList<QJsonObject> rows = testsupport::run(c().read(ownerServiceProvider)->getReceipts());
    ASSERT_FALSE(rows.isEmpty());
    const QByteArray pdf = testsupport::run(c().read(ownerServiceProvider)->getReceiptPdfBytes(rows.first().value("id").toString())).bytes;
    window->resize(380, 700);
    auto* page = new ReceiptPreviewPage(pdf, rows.first().value("client_name").toString(), QStringLiteral("Ricevuta 12/2026"));
    column->addWidget(page);
    // The pages appear some time after the page is built, so the test waits for the single one
    // before looking at the bar.
    ASSERT_TRUE(waitUntil([&] { return page->pagesShown() == 1; }));
    EXPECT_TRUE(page->narrow());
    EXPECT_TRUE(page->iconsOnly());
    EXPECT_TRUE(shown<AppActionIconButton>(QStringLiteral("receiptPreviewMore")));
    EXPECT_TRUE(shown<AppActionIconButton>(QStringLiteral("receiptPreviewPrint")));
    // The icon and the labelled button go by the same object name, so the type given to the lookup
    // tells them apart.
    EXPECT_FALSE(shown(QStringLiteral("receiptPreviewPrint"))) << "no labelled button beside the icons";
    // From 380 to 500 px the print button stands whole inside the page, clear of the title.
    for (const int width : {380, 440, 500}) {
        window->resize(width, 700);
        settle();
        auto* print = shown<KitPressable>(QStringLiteral("receiptPreviewPrint"));
        ASSERT_TRUE(print) << width;
        // The button's rectangle is moved into the page's coordinates; containing it whole means
        // that no edge is cut off.
        const QRect at(print->mapTo(page, QPoint(0, 0)), print->size());
        EXPECT_TRUE(page->rect().contains(at)) << width << ": the print button is cut";
        // A layout short of room may squeeze a button and still keep it inside the page, so its
        // width is also held against its size hint.
        EXPECT_GE(print->width(), print->sizeHint().width()) << width;
        auto* more = shown<KitPressable>(QStringLiteral("receiptPreviewMore"));
        ASSERT_TRUE(more) << width;
        EXPECT_TRUE(page->rect().contains(QRect(more->mapTo(page, QPoint(0, 0)), more->size()))) << width;
    }
    window->resize(380, 700);
    settle();
    EXPECT_FALSE(shown(QStringLiteral("receiptPreviewBw")));
    EXPECT_FALSE(shown(QStringLiteral("receiptPreviewSave")));
    // Collects the labels of visible entries in the order found. Hidden ones are skipped, so
    // entries left from a menu that was closed do not count.
    const auto menuLabels = [&] {
        QStringList out;
        for (QWidget* entry : window->findChildren<QWidget*>(QStringLiteral("menuEntry")))
            if (entry->isVisible())
                if (auto* l = entry->findChild<QLabel*>(QStringLiteral("menuLabel"))) out << l->text();
        return out;
    };
    // Clicks the visible entry with this label and returns false if there is none. It returns
    // right after the click, so the entries gathered before it are not touched once the menu has
    // reacted.
    const auto choose = [&](const QString& label) {
        for (QWidget* entry : window->findChildren<QWidget*>(QStringLiteral("menuEntry")))
            if (auto* l = entry->findChild<QLabel*>(QStringLiteral("menuLabel")); entry->isVisible() && l && l->text() == label) {
                QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
                return true;
            }
        return false;
    };
    press(QStringLiteral("receiptPreviewMore"));
    ASSERT_TRUE(waitUntil([&] { return !menuLabels().isEmpty(); }));
    EXPECT_EQ(menuLabels(), (QStringList{"Bianco e nero", "Salva PDF"}));
    QWidget* menu = nullptr;
    for (QWidget* m : window->findChildren<QWidget*>(QStringLiteral("appMenu")))
        if (m->isVisible()) menu = m;
    ASSERT_TRUE(menu);
    EXPECT_GE(menu->width(), ReceiptPreviewPage::kMenuMinWidth);
    EXPECT_LE(menu->width(), ReceiptPreviewPage::kMenuMaxWidth);
    EXPECT_LE(menu->mapTo(window.get(), QPoint(menu->width(), 0)).x(), window->width()) << "inside the window";
    shot(QStringLiteral("receipt-preview-narrow-menu"));
    ASSERT_TRUE(choose(QStringLiteral("Bianco e nero")));
    // Waits for the mode, the end of the conversion and the page being drawn again. The mode alone
    // would not show that the new page is on screen.
    ASSERT_TRUE(waitUntil([&] { return page->blackAndWhite() && !page->busy() && page->pagesShown() == 1; }));
    press(QStringLiteral("receiptPreviewMore"));
    ASSERT_TRUE(waitUntil([&] { return !menuLabels().isEmpty(); }));
    EXPECT_EQ(menuLabels(), (QStringList{"Visualizza a colori", "Salva PDF"}));
    // Declared before the override of the downloads folder: objects are destroyed in reverse
    // order, so the override ends before its directory is removed.
    QTemporaryDir downloads;
    const testsupport::ScopedDownloadsFolder downloadsHere(downloads.path());
    ASSERT_TRUE(choose(QStringLiteral("Salva PDF")));
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("PDF salvato: ")); }));
    EXPECT_TRUE(toastText().endsWith(QStringLiteral("Ricevuta_12_2026_bw.pdf"))) << toastText().toStdString();
    // Saving used the black-and-white version already made for the view, so the count stays at
    // one.
    EXPECT_EQ(page->conversions(), 1);

    // Wide again: the two buttons come back.
    window->resize(1200, 700);
    settle();
    EXPECT_FALSE(page->narrow());
    EXPECT_TRUE(shown(QStringLiteral("receiptPreviewBw")));
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("receiptPreviewMore")));
}

TEST_F(OwnerReceiptsTest, ThePreviewConvertsOnceSavesWithoutReplacingAndPrints) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    const QList<QJsonObject> rows = testsupport::run(c().read(ownerServiceProvider)->getReceipts());
    ASSERT_FALSE(rows.isEmpty());
    QJsonObject noCode;
    // Keeps the last row without a receipt_code, so the rest runs on a receipt that has no code.
    for (const QJsonObject& r : rows)
        if (!r.contains("receipt_code")) noCode = r;
    ASSERT_FALSE(noCode.isEmpty());
    const QByteArray pdf = testsupport::run(c().read(ownerServiceProvider)->getReceiptPdfBytes(noCode.value("id").toString())).bytes;
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    auto* page = new ReceiptPreviewPage(pdf, noCode.value("client_name").toString(), QStringLiteral("Ricevuta sportiva"));
    column->addWidget(page);
    ASSERT_TRUE(waitUntil([&] { return page->pagesShown() == 1; }));
    shot(QStringLiteral("receipt-preview-colour"));

    // Black and white: made once, page by page, grey.
    page->_toggleBw();
    // Read straight after the toggle: the conversion has been started but its result cannot be in
    // yet, which shows that the call did not wait for it.
    EXPECT_TRUE(page->busy());
    ASSERT_TRUE(waitUntil([&] { return page->blackAndWhite() && !page->busy(); }));
    EXPECT_EQ(pdfPageCount(page->activeBytes()), 1);
    page->_toggleBw();
    EXPECT_FALSE(page->blackAndWhite());
    page->_toggleBw();
    // No wait this time: the kept version is switched in at once, and the count below confirms
    // that nothing was converted again.
    EXPECT_TRUE(page->blackAndWhite());
    EXPECT_EQ(page->conversions(), 1);
    EXPECT_EQ(page->fileName(), QStringLiteral("Ricevuta_sportiva_bw.pdf"));
    ASSERT_TRUE(waitUntil([&] { return page->pagesShown() == 1; }));
    shot(QStringLiteral("receipt-preview-bw"));

    // Saved twice: the second never replaces the first.
    QTemporaryDir downloads;
    const testsupport::ScopedDownloadsFolder downloadsHere(downloads.path());
    // Saving takes the version being shown, so going back to colour gives the name without "_bw"
    // and bytes that can be compared with the original PDF.
    page->_toggleBw();  // back to colour
    QStringList saved;
    for (int i = 0; i < 2; ++i) {
        page->_save();
        ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("PDF salvato: ")) && !saved.contains(toastText()); }));
        // "PDF salvato: " is 13 characters long, so what remains is the path of the saved file,
        // opened further down.
        saved << toastText().mid(13);
    }
    EXPECT_EQ(QFileInfo(saved[0]).fileName(), QStringLiteral("Ricevuta_sportiva.pdf"));
    EXPECT_EQ(QFileInfo(saved[1]).fileName(), QStringLiteral("Ricevuta_sportiva (2).pdf"));
    QFile first(saved[0]);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // Read after the second save, so equal bytes show both that the first file was left alone and
    // that the colour PDF was written unchanged.
    EXPECT_EQ(first.readAll(), pdf);

    // Print: no default printer yet, "No, stampa ora" goes to the dialog.
    page->_print();
    // The prompt appears because SetUp cleared the default printer.
    ASSERT_TRUE(waitShown(QStringLiteral("receiptPrinterPromptNo")));
    press(QStringLiteral("receiptPrinterPromptNo"));
    ASSERT_TRUE(waitUntil([&] { return printers->jobs().size() == 1; }));
    EXPECT_TRUE(printers->jobs()[0].viaDialog);
    // The client's name is searched in the text of the printed PDF, which ties the job to this
    // receipt and not just to some document.
    EXPECT_TRUE(pdfText(printers->jobs()[0].pdf).contains(noCode.value("client_name").toString()));
    // A refusing default printer is said.
    ReceiptPrintService::setDefaultPrinter(FakePrintBackend::office());
    // The fake refuses by printer address, so this affects the office printer that has just been
    // made the default.
    printers->setRefusing(FakePrintBackend::office().url, true);
    page->_print();
    ASSERT_TRUE(waitToast(QStringLiteral("Stampa: La stampante predefinita ha rifiutato il lavoro.")));
}

// Needs no window or backend, so it is a plain test outside the fixture.
TEST(ReceiptPreviewNames, UnsafeRunsBecomeOneUnderscore) {
    // The space and the slash stand apart, so each becomes its own underscore.
    EXPECT_EQ(receiptPdfFileName(QStringLiteral("Ricevuta 12/2026"), false), QStringLiteral("Ricevuta_12_2026.pdf"));
    // The two spaces give one underscore, and the seven characters between a and b give one as
    // well. "_bw" is then added before the extension, for a_b_bw.pdf at the end.
    EXPECT_EQ(receiptPdfFileName(QStringLiteral("Ricevuta  a:*?\"<>|b"), true), QStringLiteral("Ricevuta_a_b_bw.pdf"));
    EXPECT_EQ(receiptPdfFileName(QStringLiteral("Ricevuta sportiva"), false), QStringLiteral("Ricevuta_sportiva.pdf"));
}

}  // namespace
}  // namespace testsupport
