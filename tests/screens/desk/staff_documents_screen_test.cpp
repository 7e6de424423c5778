// The documents desk in the real program for demo.staff, tried as a new
// desk worker would: the tab opens the page only with the "documents" right
// (a spinner while the rights are read, a locked notice without them); the
// SSD gym offers the cards mode; 1024 px is narrow and 1025 wide; a search,
// a filter and the modes; a pending certificate approved, a file and a
// phone photo uploaded (names, bodies, one reload per change, refusals), the
// file opened with the session's token into a private file removed with
// the sheet, the signed waiver read and its PDF read back, the phone of a
// subscription edited, and a card member's record opened.

#include "screens/desk/staff_documents_screen.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/text_inks.h"
#include "core/ordered_worker.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "services/api_client.h"
#include "support/test_util.h"
#include "screens/console_fixture.h"
#include "models/staff_documents.h"
#include "screens/desk/staff_documents_list.h"
#include "services/persistent_cache.h"
#include "support/fake_backend.h"
#include "support/ink_probe.h"
#include "support/pdf_text.h"
#include "support/window_driver.h"
#include "utils/date_format_pref.h"
#include "icons/app_svg_icon.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/phone_handoff.h"
#include "widgets/client_record/certificate_detail_sheet.h"
#include "widgets/date_picker.h"
#include "widgets/elided_label.h"
#include "widgets/external_links.h"
#include "widgets/file_pickers.h"
#include "widgets/file_save_kit.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/desk/subscription_detail_sheet.h"
#include "widgets/overlay_host.h"
#include "widgets/scroll_away_bar.h"
#include "widgets/client_record/waiver_viewer_sheet.h"

#include "widgets/app_routes.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

namespace staff_documents_screen_test {

using fake::Reply;
using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;

// These strings are used both to script replies and to count requests at the fake backend, so they
// have to match what the app asks for exactly. With a misspelt path an expectation such as "count
// is 0" would pass without proving anything.
const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kDocs = QStringLiteral("/api/staff/members/documents");
const QString kMine = QStringLiteral("/api/staff/my-permissions");

// The wide table's expiry cell: a day the backend writes ISO reads in the
// format in use, a count of days as it is; each tone's text keeps 4.5:1 on
// the page, the cards and the sidebar in both looks (the warning yellow
// read at 1.5:1 on white).
TEST(StaffDocumentsExpiryCell, DaysReadInTheFormatInUseAndEveryToneReads) {
    // Each row pairs what the backend may send with what the cell must show. The first expectation
    // goes through formatDisplayDate, so it follows the format in use. "2026-13-45" has the shape
    // of an ISO day, but month 13 does not exist: it must come back as it was written, not as an
    // empty date.
    const struct {
        const char* expiry;
        QString shown;
    } texts[] = {{"2026-01-13", formatDisplayDate(QDate(2026, 1, 13))}, {"12 g rimasti", "12 g rimasti"}, {"scade oggi", "scade oggi"},
                 {"—", QString::fromUtf8("—")}, {"2026-13-45", "2026-13-45"}};
    for (const auto& t : texts) EXPECT_EQ(staff_docs::expiryCellText(QString::fromUtf8(t.expiry)), t.shown) << t.expiry;
    // Keeps the first row of the table from passing by accident: if the display format itself gave
    // ISO, the equality above would hold with no conversion done at all.
    EXPECT_NE(staff_docs::expiryCellText(QStringLiteral("2026-01-13")), QStringLiteral("2026-01-13"));
    // The look is a process-wide setting, so the inks are asked for again inside the loop, after
    // setLight. An ink read before the switch would belong to the other look.
    for (bool light : {false, true}) {
        ClientColors::setLight(light);
        for (staff_docs::Tone tone : {staff_docs::Tone::warning, staff_docs::Tone::danger, staff_docs::Tone::secondary}) {
            const QColor ink = staff_docs::expiryInk(tone);
            // A translucent ink has no contrast of its own, so it is first laid over the ground
            // and the resulting colour is compared with that same ground. One ground below the
            // limit fails the tone, whatever the others give.
            for (const QColor& ground : text_inks::underlays(Qt::transparent))
                EXPECT_GE(colors::contrastRatio(colors::over(ink, ground), ground), text_inks::kTextContrast)
                    << (light ? "light" : "dark") << " tone " << int(tone);
        }
    }
    // The look outlives this test. Left light, it would be the starting look of whatever runs next
    // in the process.
    ClientColors::setLight(false);
}

// Drives the page as a person would. open() starts the app, signs in and waits for the first rows;
// clickRow() and press() then act on what is shown, and sheet(), picker() and toast() report what
// came of it. Those lookups are made afresh at every call and give null or an empty text when
// nothing is there, so tests can poll them inside a wait and need not hold a widget that a reload
// may rebuild.
class StaffDocumentsTest : public testsupport::ConsoleTest {
protected:
    // Both hooks are global and the tests hand them lambdas that capture local variables by
    // reference. They are cleared here because TearDown also runs when an ASSERT has left the test
    // early, and a hook left set would reach into a finished test.
    void TearDown() override {
        setFileDialogForTesting({});
        setExternalUrlOpenerForTesting({});
        ConsoleTest::TearDown();
    }
    // Null until the route has built the page, and null again once another page is shown, so waits
    // test page() before they use it.
    StaffDocumentsScreen* page() { return shown<StaffDocumentsScreen>(QStringLiteral("staffDocumentsScreen")); }
    // The id of the member's certificate as the desk's documents list gives it (empty: none).
    QString certificateIdOf(const QString& memberId) {
        // The request goes through the session's own client and reaches the fake backend like any
        // other, so it adds one to the count of list reads. Call this before taking a "before"
        // count, never between that count and the check.
        const http::HttpResponse docs = testsupport::run(session->container().read(apiClientProvider)->get(kDocs));
        for (const QJsonValue& v : docs.data.toArray())
            if (v.toObject().value("id").toString() == memberId) {
                // A member without a certificate needs no branch of its own: toObject() of a
                // missing value is an empty object, its "id" is undefined, isDouble() is false and
                // the result is the empty string. Callers check for it before they build a path
                // from it.
                const QJsonValue id = v.toObject().value("medical_certificate").toObject().value("id");
                return id.isDouble() ? QString::number(id.toInt()) : QString();
            }
        return {};
    }
    // Gives false instead of failing by itself, so callers wrap it in ASSERT_TRUE and stop there.
    // The default size is wide, since 1440 is above 1024; tests of the narrow layout pass their
    // own size.
    bool open(QSize size = QSize(1440, 900)) {
        startApp(size);
        if (!signInTo(QStringLiteral("demo.staff"), QStringLiteral("/staff/members"))) return false;
        router()->go(QStringLiteral("/staff/documents"));
        // An open gate is not enough: the list is requested after the rights are known and is
        // sorted on a worker, so rows come later. Waiting for the first row lets callers use
        // rowOf() and clickRow() straight away.
        return waitUntilAdvancing(clock, [&] { return page() && page()->gate() == StaffDocumentsScreen::Gate::open && rowCount() > 0; });
    }
    // Counts what the model lists at this moment, after search and filter, not the number of
    // members. A missing page or view counts as 0, which lets waits call it while a layout is
    // being rebuilt.
    int rowCount() {
        DocsListView* v = page() ? page()->rowsView() : nullptr;
        return v ? int(v->rowsModel()->rows().size()) : 0;
    }
    // The row whose name reads so, or -1.
    int rowOf(const QString& name) {
        // Needs an open page, unlike rowCount(). The name is the first text of a row and is
        // compared whole; with two members of the same name the first row wins.
        DocsListView* v = page()->rowsView();
        for (int i = 0; i < v->rowsModel()->rows().size(); ++i)
            if (v->rowTexts(i).value(0) == name) return i;
        return -1;
    }
    void clickRow(const QString& name) {
        // Settles before looking the row up: a list reloaded or sorted in between would move the
        // member, and the index found earlier would then click somebody else.
        settle();
        const int row = rowOf(name);
        // A failed ASSERT in a helper leaves only the helper, and the calling test runs on. That
        // is why callers wait for the sheet after a click instead of taking it for granted.
        ASSERT_GE(row, 0) << name.toStdString();
        DocsListView* v = page()->rowsView();
        // visualRect() is in viewport coordinates, so a row that is scrolled out of view would
        // give a point outside the viewport and the click would miss it. The row is brought into
        // view first, and its rectangle is read after the events have run.
        v->scrollTo(v->model()->index(row, 0));
        QCoreApplication::processEvents();
        const QRect r = v->visualRect(v->model()->index(row, 0));
        // A third across and halfway down: a row at (0, 96) that is 900 wide and 48 high is
        // clicked at (300, 120), well away from its edges.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + r.width() / 3, r.top() + r.height() / 3));
        settle();
    }
    // Waits until the app has nothing left to do. A reply held at the fake backend does not keep
    // it waiting, and several tests settle while one is held; a job held on a worker does, so a
    // test that blocks the worker must let it go before calling this.
    void settle() { ASSERT_TRUE(testsupport::waitUntilQuiet()); }
    // Runs the control's action directly, with no mouse position involved, and settles on both
    // sides, so the action starts from a finished layout and its immediate effects are in place on
    // return. A control that is not shown fails the test here.
    void press(const QString& name) {
        settle();
        KitPressable* b = shown<KitPressable>(name);
        ASSERT_TRUE(b) << name.toStdString();
        b->activate();
        settle();
    }
    CertificateDetailSheet* sheet() { return shown<CertificateDetailSheet>(QStringLiteral("certificateDetailSheet")); }
    // Picks the entry of the source menu that reads so.
    void chooseSource(const QString& label) {
        // Filled in by the wait below. The menu opens a little after the press, and entries of a
        // menu that is no longer shown can still be children of the app, so visibility is checked
        // along with the label.
        QWidget* entry = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget* e : app->findChildren<QWidget*>(QStringLiteral("menuEntry"))) {
                auto* l = e->findChild<QLabel*>(QStringLiteral("photoSourceLabel"));
                if (e->isVisible() && l && l->text() == label) entry = e;
            }
            return entry != nullptr;
        })) << label.toStdString();
        testsupport::clickThrough(app.get(), entry);
        settle();
    }
    AppDatePicker* picker() { return shown<AppDatePicker>(); }
    // Writes a real file and makes the file dialog answer with its path. The hook stays set until
    // the next call or TearDown, so later dialogs get the same file. The path is captured by value
    // because the lambda outlives this function.
    void pickNext(const QString& name, const QByteArray& bytes) {
        const QString path = testsupport::freshDir(QStringLiteral("desk-docs")) + QLatin1Char('/') + name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closed before the dialog can hand the path out, so the buffered bytes are on disk when
        // the app reads the file.
        f.close();
        setFileDialogForTesting([path](const FileDialogRequest&) { return QStringList{path}; });
    }
    // Empty when no toast is up, so a comparison inside a wait is merely false until the message
    // appears.
    QString toast() {
        QWidget* t = currentAppToast();
        auto* l = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return l ? l->text() : QString();
    }
    // The day of the test's clock, not of the computer. The dates the page proposes are compared
    // with it, and the system date would make those tests depend on the day they run.
    QDate today() { return clock.now().toLocalTime().date(); }
};

TEST_F(StaffDocumentsTest, WithoutTheDocumentsRightThePageIsLockedAndReadsNothing) {
    // "clients" stays at "edit" so that the worker still has a tab to be sent back to. With no
    // right at all the return to /staff/members would not be a fair expectation.
    backend.script(kGet, kMine, Reply::json(QJsonObject{{"permissions", QJsonObject{{"clients", "edit"}, {"documents", "none"}}}}));
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.staff"), QStringLiteral("/staff/members")));
    router()->go(QStringLiteral("/staff/documents"));
    settle();
    // The shell takes the worker back to a tab of theirs; the page itself, when built, stays locked.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/staff/members"); }));
    settle();
    // The page may never have been built, in which case this loop checks nothing. The request
    // count after it holds in both cases and is the real proof that no member's documents were
    // asked for.
    for (StaffDocumentsScreen* p : app->findChildren<StaffDocumentsScreen*>()) {
        EXPECT_EQ(p->gate(), StaffDocumentsScreen::Gate::locked);
        EXPECT_TRUE(p->findChild<QWidget*>(QStringLiteral("docsLocked")));
    }
    EXPECT_EQ(backend.count(kGet, kDocs), 0);
}

TEST_F(StaffDocumentsTest, WhileTheRightsAreReadASpinnerShowsThenThePageOpens) {
    // The held reply keeps the rights unanswered for as long as the test wants, which turns the
    // short loading state into one that can be looked at. The final 1 limits the script to one
    // request.
    backend.script(kGet, kMine, Reply::json(QJsonObject{{"permissions", QJsonObject{{"documents", "view"}}}}).heldBack(), 1);
    startApp();
    // Signs in without naming a page to arrive at, since the rights are still held. What is waited
    // for next is the rights request itself reaching the backend, so that the spinner seen later
    // belongs to a read in progress.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.heldCount(kMine) > 0; }));
    router()->go(QStringLiteral("/staff/documents"));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return page() != nullptr; }));
    EXPECT_EQ(page()->gate(), StaffDocumentsScreen::Gate::loading);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("docsGateLoading")));
    // The list must not be asked for ahead of the rights: a worker without them would otherwise
    // have the members' health documents sent to the computer before the lock shows.
    EXPECT_EQ(backend.count(kGet, kDocs), 0);
    backend.releaseHeld(kMine);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return page()->gate() == StaffDocumentsScreen::Gate::open && rowCount() > 0; }));
    // "view": the sheet opens the file and the waiver only.
    clickRow(QStringLiteral("Federico Conti"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    EXPECT_FALSE(sheet()->canEdit());
    // Federico's certificate is pending, and a worker with edit rights gets the approve button on
    // it. Its absence here therefore comes from the "view" right and not from the state of the
    // certificate.
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("certApprove")));
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("certDelete")));
    EXPECT_TRUE(shown<KitPressable>(QStringLiteral("certOpenFile")));
}

TEST_F(StaffDocumentsTest, NarrowUpTo1024WideFrom1025WithSearchFiltersAndModes) {
    // 1024 is the last narrow width and 1025, used further down, the first wide one. Testing the
    // two neighbours pins the comparison itself: an off-by-one would pass at 1000 and 1440.
    ASSERT_TRUE(open(QSize(1024, 700)));
    settle();
    EXPECT_FALSE(page()->wideLayout());
    EXPECT_TRUE(shown<DocsListView>(QStringLiteral("docsTiles")));
    // The pending banner of the narrow layout: one certificate awaits review
    // (the other one awaiting review is out of date: "Scaduto").
    auto* banner = shown<QWidget>(QStringLiteral("docsBanner"));
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->property("text").toString(), QStringLiteral("1 certificato da verificare"));
    const int all = rowCount();
    // One letter does not search yet, so every row stays; the second letter starts it. The later
    // "less than" check would be met by an empty list too, and the loop after it then has nothing
    // to check, so it describes the rows that remain and not how many.
    page()->setSearchText(QStringLiteral("r"));
    EXPECT_EQ(rowCount(), all);
    page()->setSearchText(QStringLiteral("ro"));
    EXPECT_LT(rowCount(), all);
    for (const QJsonObject& r : page()->currentRows())
        EXPECT_TRUE((r.value("name").toString() + r.value("username").toString()).toLower().contains("ro"));
    // The filter is set while "ro" is still searched, then the search is cleared. The 1 that
    // follows is thus the filter's own result and agrees with the number in the banner.
    page()->toggleFilter(QStringLiteral("pending"));
    page()->setSearchText(QString());
    EXPECT_EQ(rowCount(), 1);
    page()->toggleFilter(QStringLiteral("pending"));  // the same key again removes it
    EXPECT_EQ(rowCount(), all);

    app->resize(1025, 700);
    // The resize is answered by building the other layout, so the test waits for the switch and
    // settles before it looks for the wide widgets.
    ASSERT_TRUE(waitUntil([&] { return page()->wideLayout(); }));
    settle();
    EXPECT_TRUE(shown<DocsListView>(QStringLiteral("docsTableRows")));
    EXPECT_EQ(labelText(QStringLiteral("docsBreadcrumb")), QStringLiteral("Staff · Documenti"));
    // Each wide tile counts the rows its filter lists: "Mancanti" the two
    // without and the rejected one, never the certificates still to verify.
    int missing = -1;
    QList<std::pair<QString, int>> tiles;  // read first: a filter rebuilds the tiles
    // The "Mancanti" count is kept by its label, and each tile that has a filter key is kept with
    // its count. A tile without a key is left out of the comparison, as there is no filter to hold
    // it against.
    for (QWidget* t : allShown<QWidget>(QStringLiteral("docStatTile"))) {
        const int count = t->property("count").toInt();
        if (t->property("label").toString() == QStringLiteral("Mancanti")) missing = count;
        const QString key = t->property("filterKey").toString();
        if (!key.isEmpty()) tiles.append({key, count});
    }
    EXPECT_EQ(missing, 3);
    EXPECT_EQ(tiles.size(), 5) << "with its own \"Da verificare\"";
    for (const auto& [key, count] : tiles) {
        // The key is toggled on, compared and toggled off again, so that each filter is measured
        // alone. Left on, it would decide what the next toggle does.
        page()->toggleFilter(key);
        EXPECT_EQ(rowCount(), count) << key.toStdString();
        page()->toggleFilter(key);
    }
    settle();

    // The SSD gym offers three modes; switching clears the search and the filter.
    int segments = int(allShown<QWidget>(QStringLiteral("docsModeSegment")).size());
    EXPECT_EQ(segments, 3);
    // Both are set on purpose before the mode changes; otherwise the two checks that they are
    // cleared would pass on a page that had nothing to clear.
    page()->toggleFilter(QStringLiteral("valid"));
    page()->setSearchText(QStringLiteral("gi"));
    page()->selectMode(staff_docs::Mode::subscriptions);
    EXPECT_EQ(page()->search(), QString());
    EXPECT_FALSE(page()->currentFilter());
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return rowCount() > 0; }));
    // The last text of a row is its status, so this also fixes the order: subscriptions about to
    // end come before the others.
    const QStringList first = page()->rowsView()->rowTexts(0);
    EXPECT_TRUE(first.last().startsWith(QStringLiteral("In Scadenza"))) << first.join('|').toStdString();
    page()->selectMode(staff_docs::Mode::tesseramenti);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return rowCount() > 0; }));
    EXPECT_EQ(page()->table()->view()->rowTexts(0).last(), QStringLiteral("Da verificare"));
}

// The members' list answered: its certificates counted and sorted are a
// frame's work at a large gym, done off the UI thread. While the worker is
// held, the answered page makes no count tile and no row; the worker's
// result makes them, the same as the list itself gives, at both widths.
class StaffDocumentsAnswer : public StaffDocumentsTest, public ::testing::WithParamInterface<bool> {
protected:
    // Documenti open at that size, its members' list asked for and held.
    void openWithTheListHeld(QSize size) {
        // Answers are held before the app starts. Set later, the first list could already have
        // come and the state between request and answer would be gone.
        backend.setAnswersHeld(true, kDocs);
        startApp(size);
        ASSERT_TRUE(signInTo(QStringLiteral("demo.staff"), QStringLiteral("/staff/members")));
        router()->go(QStringLiteral("/staff/documents"));
        // Both conditions matter: the gate is open, so the page is the real one and not its
        // spinner, and the request has arrived, so what is missing is the answer alone.
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return page() && page()->gate() == StaffDocumentsScreen::Gate::open && backend.heldCount(kDocs) > 0; }));
        settle();
    }
};

TEST_P(StaffDocumentsAnswer, TheAnsweredListIsCountedAndSortedOffTheUiThread) {
    // The parameter is the layout: true gives 1440, above the 1024 limit, and false gives 1000,
    // below it.
    const QSize size = GetParam() ? QSize(1440, 900) : QSize(1000, 700);
    ASSERT_NO_FATAL_FAILURE(openWithTheListHeld(size));
    const bool wide = page()->wideLayout();
    EXPECT_EQ(wide, size.width() > 1024);
    const QString tileName = wide ? QStringLiteral("docStatTile") : QStringLiteral("docStatTap");
    // Makes the later zero meaningful: no tile exists before the answer, so one that appears while
    // the worker is held can only come from the UI thread.
    ASSERT_EQ(page()->findChildren<QWidget*>(tileName).size(), 0) << "no counts before the answer";
    // The worker held by a job of its own, given before the answer comes.
    QSemaphore letGo;
    // Lets the worker go on every way out. Without it a failed ASSERT would leave the holding job
    // blocked until its own limit of 60 s. On the normal path the semaphore is released twice, and
    // nobody takes the second permit.
    const auto release = qScopeGuard([&] { letGo.release(); });
    // The ordered worker runs its jobs one after the other, so this one, given first, keeps the
    // page's counting job waiting behind it. It must be queued before the answer is released, or
    // the counting could slip in ahead.
    QCoro::Task<bool> holder = core::inOrderOffThread([&letGo] { return letGo.tryAcquire(1, 60000); });
    // Holding is switched off before the held answers are let go. The other way round, a request
    // made in between would be held with nobody left to release it.
    backend.setAnswersHeld(false, kDocs);
    backend.releaseHeld(kDocs);
    // Waits for the data and not for rows: from this moment the UI thread has the list in hand and
    // could have counted it, which is exactly what must not happen.
    ASSERT_TRUE(waitUntil([&] { return session->container().read(staffMembersDocumentsProvider).hasValue(); }));
    // Gives the UI thread twenty rounds of its event loop in which to build tiles or rows.
    // settle() cannot be used here, since it would wait for the worker that is being held.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(page()->findChildren<QWidget*>(tileName).size(), 0) << "the UI thread counted the list";
    EXPECT_EQ(rowCount(), 0) << "the UI thread sorted the list";
    letGo.release();
    settle();
    ASSERT_GT(rowCount(), 0);
    // What the worker gave is what the list gives.
    const QList<QJsonObject> members = session->container().read(staffMembersDocumentsProvider).value();
    // The two layouts count differently, so the expectation is taken from the function that
    // belongs to the layout under test.
    const staff_docs::DocCounts n = wide ? staff_docs::desktopDocCounts(members) : staff_docs::docCounts(members);
    // Collected by filter key. A wide tile carries its count itself, while in the narrow layout
    // the count sits on the card inside the tappable tile, and a tile without that card adds no
    // entry.
    QHash<QString, int> counts;
    for (QWidget* t : page()->findChildren<QWidget*>(tileName)) {
        if (wide) counts.insert(t->property("filterKey").toString(), t->property("count").toInt());
        else if (auto* card = t->findChild<QWidget*>(QStringLiteral("docStatCard"))) counts.insert(t->property("filterKey").toString(), card->property("count").toInt());
    }
    // The default of -1 tells a missing tile from a count of zero: with a default of 0, a category
    // without members would pass even if its tile had never been made.
    EXPECT_EQ(counts.value(QStringLiteral("valid"), -1), n.valid);
    EXPECT_EQ(counts.value(QStringLiteral("expiring"), -1), n.expiring);
    EXPECT_EQ(counts.value(QStringLiteral("expired"), -1), n.expired);
    EXPECT_EQ(counts.value(QStringLiteral("missing"), -1), n.missing);
    // Names are gathered in list order on both sides, so the comparison covers the sorting as well
    // as the content. No filter and an empty search make docRows give the whole list.
    QStringList shownNames, listNames;
    for (const QJsonObject& r : page()->rowsView()->rowsModel()->rows()) shownNames.append(r.value("name").toString());
    for (const QJsonObject& r : staff_docs::docRows(members, std::nullopt, QString())) listNames.append(r.value("name").toString());
    EXPECT_EQ(shownNames, listNames);
    // A filter picked then is worked out at once, from the same list.
    page()->toggleFilter(QStringLiteral("expired"));
    // Read with no wait in between: once the list is in, a filter is worked out in the same call
    // and not handed to the worker.
    EXPECT_EQ(rowCount(), n.expired);
    page()->toggleFilter(QStringLiteral("expired"));
    EXPECT_EQ(rowCount(), listNames.size());
}

namespace {

// Counts the paints of the counts' holder that drew the count tiles while
// the page had no row yet.
class CountsBeforeRows : public QObject {
public:
    // The row count is passed as a function because it has to be read at the moment of each paint;
    // a number taken now would stay at its starting value.
    CountsBeforeRows(QWidget* counts, QString tileName, std::function<int()> rows)
        : m_counts(counts), m_tileName(std::move(tileName)), m_rows(std::move(rows)) {
        counts->installEventFilter(this);
    }
    // A subset of the other counter: it grows only for paints made while the list was still empty.
    // One or more proves that the tiles reached the screen ahead of the rows.
    int paintsWithoutRows = 0;
    int paintsWithTiles = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An event filter sees the paint before the widget handles it. Paints of the still empty
        // holder are passed over, since they say nothing about the tiles.
        if (watched == m_counts && event->type() == QEvent::Paint && !m_counts->findChildren<QWidget*>(m_tileName).isEmpty()) {
            ++paintsWithTiles;
            if (m_rows() == 0) ++paintsWithoutRows;
        }
        // False lets the event go on to the widget. True would swallow the paint, and the tiles
        // under test would not be drawn.
        return false;
    }

private:
    // Not owned: it belongs to the page and is here to be compared with the watched object and
    // searched for tiles.
    QWidget* m_counts;
    QString m_tileName;
    std::function<int()> m_rows;
};

}  // namespace

// The answered list at the opening: the count tiles are shown, laid out and
// painted first, the rows (a view as tall as every member) on the turn after
// that paint, not in the same stretch; then the page is whole and a filter
// works at once, as before.
TEST_P(StaffDocumentsAnswer, TheFirstRowsComeOnTheTurnAfterTheCountsArePainted) {
    const QSize size = GetParam() ? QSize(1440, 900) : QSize(1000, 700);
    ASSERT_NO_FATAL_FAILURE(openWithTheListHeld(size));
    const bool wide = page()->wideLayout();
    const QString tileName = wide ? QStringLiteral("docStatTile") : QStringLiteral("docStatTap");
    // The holder of the counts exists before any tile does, which is what allows it to be watched
    // from the start.
    QWidget* counts = page()->findChild<QWidget*>(QStringLiteral("docsCounts"));
    ASSERT_NE(counts, nullptr);
    // Installed before the answer is released. Afterwards the first paint with tiles, the one the
    // test is about, could already be over.
    CountsBeforeRows watch(counts, tileName, [this] { return rowCount(); });
    backend.setAnswersHeld(false, kDocs);
    backend.releaseHeld(kDocs);
    // Waits on paints: the virtual clock stands still (a paint wait is let go
    // by the clock's quarter of a second otherwise).
    ASSERT_TRUE(waitUntil([&] { return rowCount() > 0 && !page()->rowsWaitForCounts(); }));
    // One paint is enough, as the platform may join or repeat paints. An upper limit would tie the
    // test to how often the window happens to be redrawn.
    EXPECT_GE(watch.paintsWithoutRows, 1) << "the rows were placed in the counts' own turn";
    settle();
    EXPECT_GE(watch.paintsWithTiles, watch.paintsWithoutRows);
    const QList<QJsonObject> members = session->container().read(staffMembersDocumentsProvider).value();
    EXPECT_EQ(rowCount(), staff_docs::docRows(members, std::nullopt, QString()).size());
    // The wide layout has one tile more than the narrow one, "Da verificare"; the narrow page
    // shows those certificates in its banner instead.
    EXPECT_EQ(page()->findChildren<QWidget*>(tileName).size(), wide ? 5 : 4);
    page()->toggleFilter(QStringLiteral("expired"));
    const staff_docs::DocCounts n = wide ? staff_docs::desktopDocCounts(members) : staff_docs::docCounts(members);
    EXPECT_EQ(rowCount(), n.expired);
}

INSTANTIATE_TEST_SUITE_P(BothWidths, StaffDocumentsAnswer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Wide" : "Narrow"); });

// From the keyboard and for a screen reader: the mode switch is a row of
// tabs (the shown mode selected), a mode picked with the keyboard keeps the
// focus on its tab built anew; the count tiles are filters read with their
// counts, checked while they filter; the search field has a name; a row is a
// list item that Return opens.
TEST_F(StaffDocumentsTest, TheModesFiltersSearchAndRowsAreReachedAndReadFromTheKeyboard) {
    // This test goes through the page in order, and each part leaves it as the next one needs it:
    // the filter is switched off again, the sheet is closed, and the mode changes last because it
    // replaces the rows.
    ASSERT_TRUE(open(QSize(1440, 900)));
    settle();
    app->activateWindow();
    // Keyboard focus exists only in an active window. Without this QApplication::focusWidget()
    // would be null and the focus checks below would fail for a reason that has nothing to do with
    // the page.
    QApplication::setActiveWindow(app.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get(), testsupport::kWaitMs));
    const auto a11y = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w); };
    // Finds the tab again by its label. Picking a mode or a filter builds such widgets anew, and a
    // pointer kept from before would belong to the old ones.
    const auto segment = [&](const QString& label) -> QWidget* {
        for (QWidget* w : allShown<QWidget>(QStringLiteral("docsModeSegment")))
            if (w->property("label").toString() == label) return w;
        return nullptr;
    };
    QWidget* documents = segment(QStringLiteral("Documenti"));
    QWidget* subscriptions = segment(QStringLiteral("Abbonamenti"));
    ASSERT_TRUE(documents && subscriptions);
    EXPECT_EQ(a11y(documents)->role(), QAccessible::PageTab);
    EXPECT_EQ(a11y(documents)->text(QAccessible::Name), QStringLiteral("Documenti"));
    EXPECT_TRUE(a11y(documents)->state().selected);
    EXPECT_FALSE(a11y(subscriptions)->state().selected);
    EXPECT_TRUE(subscriptions->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(a11y(shown<QWidget>(QStringLiteral("docsDesktopModeToggle")))->role(), QAccessible::PageTabList);

    // The count tiles.
    QWidget* valid = nullptr;
    for (QWidget* t : allShown<QWidget>(QStringLiteral("docStatTile")))
        if (t->property("label").toString() == QStringLiteral("Validi")) valid = t;
    ASSERT_TRUE(valid);
    EXPECT_EQ(a11y(valid)->role(), QAccessible::Button);
    // The spoken name joins label and count, so a tile with 7 valid certificates reads "Validi,
    // 7". A screen reader gets the number without looking inside the tile.
    EXPECT_EQ(a11y(valid)->text(QAccessible::Name), QStringLiteral("Validi, ") + QString::number(valid->property("count").toInt()));
    EXPECT_TRUE(a11y(valid)->state().checkable);
    EXPECT_FALSE(a11y(valid)->state().checked);
    EXPECT_TRUE(valid->focusPolicy() & Qt::TabFocus);
    valid->setFocus(Qt::TabFocusReason);
    // Return switches the filter on here and Space switches it off below, so both keys are tried
    // and both directions of the toggle with them.
    QTest::keyClick(valid, Qt::Key_Return);
    settle();
    ASSERT_EQ(page()->currentFilter(), QStringLiteral("valid"));
    // The tile that took the key has been replaced in the meantime, so the pointer is renewed
    // before its state and its focus are read.
    for (QWidget* t : allShown<QWidget>(QStringLiteral("docStatTile")))
        if (t->property("label").toString() == QStringLiteral("Validi")) valid = t;
    EXPECT_TRUE(a11y(valid)->state().checked);
    EXPECT_EQ(QApplication::focusWidget(), valid) << "the focus stays on the tile built anew";
    QTest::keyClick(valid, Qt::Key_Space);
    settle();
    EXPECT_FALSE(page()->currentFilter());

    // The search field.
    auto* search = shown<QLineEdit>(QStringLiteral("docsSearchInput"));
    ASSERT_TRUE(search);
    EXPECT_FALSE(a11y(search)->text(QAccessible::Name).isEmpty());

    // A row: a list item with its press; Return opens the certificate.
    DocsListView* rows = page()->rowsView();
    QAccessibleInterface* first = a11y(rows)->child(0);
    ASSERT_TRUE(first);
    // The role and the press action make the row usable by a screen reader; painted text in a
    // plain view would offer neither.
    EXPECT_EQ(first->role(), QAccessible::ListItem);
    ASSERT_TRUE(first->actionInterface());
    EXPECT_EQ(first->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    rows->setFocus(Qt::TabFocusReason);
    // Return acts on the current row. Taking the focus with Tab has to make one current by itself,
    // or the keyboard would reach the list and find nothing to open.
    ASSERT_TRUE(rows->currentIndex().isValid());
    QTest::keyClick(rows, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; })) << "Return opened no row";
    // Clears whatever lies over the page, so that the mode tabs can take the focus again for the
    // last part.
    if (OverlayHost* host = OverlayHost::of(app.get()))
        for (QWidget* entry : host->entries()) host->remove(entry);
    settle();

    // A mode picked from the keyboard: the focus stays on its tab.
    subscriptions = segment(QStringLiteral("Abbonamenti"));
    subscriptions->setFocus(Qt::TabFocusReason);
    QTest::keyClick(subscriptions, Qt::Key_Space);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return page()->mode() == staff_docs::Mode::subscriptions; }));
    settle();
    subscriptions = segment(QStringLiteral("Abbonamenti"));
    ASSERT_TRUE(subscriptions);
    EXPECT_TRUE(a11y(subscriptions)->state().selected);
    // The focus is waited for: the new tab can only receive it after it has been built and shown.
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == subscriptions; }));
}

// The narrow page's banners (the certificates to review, the subscriptions
// and the cards that expire) write their text in their colour as it reads on
// their tint, painted in the real program in both looks (the amber read
// 1.9:1 on its pale tint in the light look).
class StaffDocumentsLooks : public StaffDocumentsTest, public ::testing::WithParamInterface<bool> {
protected:
    // The look is set after the common set-up and before a test opens the page, so the widgets are
    // built in that look and not recoloured later.
    void SetUp() override {
        StaffDocumentsTest::SetUp();
        ClientColors::setLight(GetParam());
    }
};

TEST_P(StaffDocumentsLooks, TheNarrowBannersReadOnTheirTint) {
    ASSERT_TRUE(open(QSize(1000, 700)));
    // One row per mode: the filter its banner stands for and the colour its text and tint are
    // derived from. The filter key identifies the banner, as all three share one object name.
    const struct {
        staff_docs::Mode mode;
        const char* key;
        QColor colour;
    } banners[] = {{staff_docs::Mode::documents, "pending", QColor::fromRgba(staff_docs::kAmber)},
                   {staff_docs::Mode::subscriptions, "expiring", QColor::fromRgba(0xFFFB923C)},
                   {staff_docs::Mode::tesseramenti, "expiring", ClientColors::warning()}};
    for (const auto& b : banners) {
        SCOPED_TRACE(b.key);
        page()->selectMode(b.mode);
        QWidget* banner = nullptr;
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
            for (QWidget* w : allShown<QWidget>(QStringLiteral("docsBanner")))
                if (w->property("filterKey").toString() == QLatin1String(b.key)) banner = w;
            return banner != nullptr;
        }));
        settle();
        auto* text = banner->findChild<QLabel*>(QStringLiteral("docsBannerText"));
        ASSERT_TRUE(text);
        // Reads what was really painted in the text's place, not the colour the label was given,
        // so a text drawn over the wrong ground is caught as well.
        const ink_probe::Reading r = ink_probe::onTint(text->text().toStdString(), ink_probe::painted(app.get(), app->size()), b.colour,
                                                       0.08, ink_probe::placeOf(app.get(), text));
        // Guards the contrast check after it: a reading from a handful of pixels, or from the
        // wrong spot, could give a good ratio without saying anything about the text.
        EXPECT_GE(r.pixels, 30) << r.what << ": the tint is drawn under the text";
        EXPECT_GE(r.contrast, text_inks::kTextContrast) << (GetParam() ? "light " : "dark ") << r.what;
    }
}

// A subscription's sheet: its initials and its status pill ("In Scadenza ·
// 3 giorni rimasti") in the bucket's orange as it reads on its tint (the raw
// orange read 2.1:1 in the light look when the sheet was built there).
TEST_P(StaffDocumentsLooks, TheSubscriptionSheetsInitialsAndStatusReadOnTheirTint) {
    ASSERT_TRUE(open());
    page()->selectMode(staff_docs::Mode::subscriptions);
    // rowOf() is asked only once there are rows, and this member is waited for by name, since the
    // list of the previous mode may be the one on show at first.
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return rowCount() > 0 && rowOf(QStringLiteral("Simone Greco")) >= 0; }));
    clickRow(QStringLiteral("Simone Greco"));
    ASSERT_TRUE(waitUntil([&] { return shown<SubscriptionDetailSheet>() != nullptr; }));
    settle();
    EXPECT_EQ(labelText(QStringLiteral("subStatus")), QString::fromUtf8("In Scadenza · 3 giorni rimasti"));
    // One picture serves both labels, taken after settling so that an opening animation does not
    // mix its colours into the reading.
    const QImage image = ink_probe::painted(app.get(), app->size());
    for (const char* name : {"subInitials", "subStatus"}) {
        auto* text = shown<QLabel>(QString::fromLatin1(name));
        ASSERT_TRUE(text) << name;
        const ink_probe::Reading r = ink_probe::onTint(name, image, QColor::fromRgba(0xFFFB923C), 0.12, ink_probe::placeOf(app.get(), text));
        EXPECT_GE(r.pixels, 30) << r.what << ": the tint is drawn under the text";
        EXPECT_GE(r.contrast, text_inks::kTextContrast) << (GetParam() ? "light " : "dark ") << r.what;
    }
}

INSTANTIATE_TEST_SUITE_P(BothLooks, StaffDocumentsLooks, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Light" : "Dark"; });

// Which segment of the shown mode switch draws which icon: the label and whether it is the vector asset.
QList<QPair<QString, bool>> docsModeIcons(const QList<QWidget*>& segments) {
    // Keeps the order of the segments, so comparing the whole list checks their order along with
    // their icons. A segment without an icon reads as false, the same as one whose icon is not the
    // vector asset.
    QList<QPair<QString, bool>> out;
    for (QWidget* seg : segments) {
        auto* icon = seg->findChild<AppAnyIcon*>(QStringLiteral("docsModeIcon"));
        out.append({seg->property("label").toString(), icon && icon->drawsAsset()});
    }
    return out;
}

TEST_F(StaffDocumentsTest, TheNarrowTitleBarScrollsAwayAndComesBackOnTheWayUp) {
    ASSERT_TRUE(open(QSize(1000, 700)));
    settle();
    ASSERT_FALSE(page()->wideLayout());
    auto* bar = shown<ScrollAwayBar>(QStringLiteral("docsTitleBar"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(labelText(QStringLiteral("docsTitle")), QStringLiteral("Documenti"));
    // "Abbonamenti" draws the wallet-check vector icon, in both layouts.
    const QList<QPair<QString, bool>> icons{{QStringLiteral("Documenti"), false},
                                            {QStringLiteral("Abbonamenti"), true},
                                            {QStringLiteral("Tesseramenti"), false}};
    EXPECT_EQ(docsModeIcons(allShown<QWidget>(QStringLiteral("docsModeSegment"))), icons);

    auto* scroll = shown<QScrollArea>(QStringLiteral("docsNarrowScroll"));
    ASSERT_TRUE(scroll);
    QScrollBar* v = scroll->verticalScrollBar();
    const int h = bar->height();
    // A scroll bar clamps its value to its maximum. With a shorter list the jump to 3h further
    // down would stop early and the bar might still be partly shown.
    ASSERT_GT(v->maximum(), 3 * h) << "the list is long enough to scroll";
    EXPECT_EQ(bar->shownHeight(), h);
    EXPECT_EQ(bar->geometry().top(), 0);
    // Down by half the bar: half of it has gone with the content.
    v->setValue(h / 2);
    // Written as h - h / 2 because the division drops the odd pixel: a bar of 57 scrolled by 28
    // shows 29 and has its top at -28. A plain h / 2 would expect 28 here and fail on odd heights.
    EXPECT_EQ(bar->shownHeight(), h - h / 2);
    EXPECT_EQ(bar->geometry().top(), -(h / 2));
    // Further down: gone, and it stays gone however far the list goes.
    v->setValue(3 * h);
    EXPECT_EQ(bar->shownHeight(), 0);
    EXPECT_FALSE(bar->isVisible());
    v->setValue(v->maximum());
    EXPECT_EQ(bar->shownHeight(), 0);
    // Up a little from the bottom: it slides back in at once, above the rows.
    v->setValue(v->maximum() - 10);
    // The bar returns by the distance scrolled back, ten pixels here, and never by more than its
    // own height; min() covers a bar lower than ten.
    EXPECT_EQ(bar->shownHeight(), std::min(10, h));
    EXPECT_TRUE(bar->isVisible());
    // Ten pixels and two bar heights above the bottom is more than the bar needs, so it must be
    // whole and stop at the top edge instead of sliding on into the rows.
    v->setValue(v->maximum() - 10 - 2 * h);
    EXPECT_EQ(bar->shownHeight(), h);
    EXPECT_EQ(bar->geometry().top(), 0);
    // As wide as the viewport and not as the scroll area, so it leaves the room of the vertical
    // scroll bar alone.
    EXPECT_EQ(bar->width(), scroll->viewport()->width());
    // Switching mode keeps the bar and shows the mode's title.
    page()->selectMode(staff_docs::Mode::subscriptions);
    EXPECT_EQ(labelText(QStringLiteral("docsTitle")), QStringLiteral("Abbonamenti"));

    app->resize(1440, 900);
    ASSERT_TRUE(waitUntil([&] { return page()->wideLayout(); }));
    settle();
    EXPECT_EQ(docsModeIcons(allShown<QWidget>(QStringLiteral("docsModeSegment"))), icons);
    EXPECT_FALSE(shown<ScrollAwayBar>(QStringLiteral("docsTitleBar"))) << "the wide page keeps its title in the header";
}

TEST_F(StaffDocumentsTest, ApprovingAPendingCertificateReloadsTheListOnce) {
    ASSERT_TRUE(open());
    settle();
    // Looked up before the count on the next lines is taken, since this lookup reads the same list
    // and would add to it.
    const QString certificate = certificateIdOf(QStringLiteral("m-105"));  // Federico Conti's
    ASSERT_FALSE(certificate.isEmpty());
    const int before = backend.count(kGet, kDocs);
    clickRow(QStringLiteral("Federico Conti"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    EXPECT_EQ(labelText(QStringLiteral("certReviewLine")), QStringLiteral("In attesa di verifica"));
    press(QStringLiteral("certApprove"));
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Certificato approvato"); }));
    EXPECT_FALSE(sheet());
    // The approval is addressed by the certificate's own id and not by the member's, which is
    // "m-105". The two kinds of id must not be exchanged.
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/staff/approve-certificate/") + certificate), 1);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count(kGet, kDocs) == before + 1; }));
    settle();
    // The wait above ends as soon as one reload has been made. This check, after settling, is the
    // one that would catch a second.
    EXPECT_EQ(backend.count(kGet, kDocs), before + 1);
    const int row = rowOf(QStringLiteral("Federico Conti"));
    ASSERT_GE(row, 0);
    EXPECT_TRUE(page()->rowsView()->rowTexts(row).contains(QStringLiteral("Valido")));
}

TEST_F(StaffDocumentsTest, AFileUploadSendsTheNamedDataAndShowsTheNewRecord) {
    ASSERT_TRUE(open());
    clickRow(QStringLiteral("Pietro Ferri"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("certEmptyState")));
    // Not a document: refused before anything is sent.
    pickNext(QStringLiteral("note.pdf"), QByteArray("solo testo"));
    press(QStringLiteral("certUpload"));
    chooseSource(QStringLiteral("Scegli file (PDF / immagine)"));
    EXPECT_EQ(toast(), QString::fromUtf8("Il file non è un PDF, un PNG o un JPEG"));
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/staff/upload-certificate/m-119")), 0);

    // The first bytes are what marks it as a PDF; the filler merely gives the body some length, so
    // that the comparison of the encoded data below covers more than a header.
    const QByteArray pdf = QByteArray("%PDF-1.4\n% certificato\n") + QByteArray(2000, 'x');
    pickNext(QStringLiteral("Scan.PDF"), pdf);
    press(QStringLiteral("certUpload"));
    chooseSource(QStringLiteral("Scegli file (PDF / immagine)"));
    ASSERT_TRUE(waitUntil([&] { return picker() != nullptr; }));
    // The proposal is 365 days ahead, which is not always the same day next year: from 1 March
    // 2027 it gives 29 February 2028. The test counts days in the same way.
    EXPECT_EQ(picker()->selected(), today().addDays(365));
    const int before = backend.count(kGet, kDocs);
    picker()->confirm();
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Certificato caricato"); }));
    const auto sent = backend.requests(kPost, QStringLiteral("/api/staff/upload-certificate/m-119"));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = sent.first().jsonObject();
    // The picked name "Scan.PDF" is not sent. The name is made from the client's, in lower case
    // with underscores, and the ending follows the type found in the content.
    EXPECT_EQ(body.value("filename").toString(), QStringLiteral("certificato_medico_pietro_ferri.pdf"));
    EXPECT_EQ(body.value("expiration_date").toString(), today().addDays(365).toString(Qt::ISODate));
    EXPECT_EQ(body.value("file_data").toString(), QStringLiteral("data:application/pdf;base64,") + QString::fromLatin1(pdf.toBase64()));
    // The sheet waited for the reloaded list: the new record, awaiting review.
    settle();
    // The count was taken just before confirming, so the difference is the upload's own reload:
    // exactly one.
    EXPECT_EQ(backend.count(kGet, kDocs), before + 1);
    ASSERT_TRUE(sheet());
    auto* file = shown<ElidedLabel>(QStringLiteral("certFileName"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->fullText(), QStringLiteral("certificato_medico_pietro_ferri.pdf"));
    EXPECT_EQ(labelText(QStringLiteral("certReviewLine")), QStringLiteral("In attesa di verifica"));
    EXPECT_FALSE(sheet()->busy());
}

TEST_F(StaffDocumentsTest, APhonePhotoArrivesAfterPollsAndIsSentAsJpg) {
    ASSERT_TRUE(open());
    clickRow(QStringLiteral("Martina Bruno"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    press(QStringLiteral("certUpload"));
    chooseSource(QStringLiteral("Scatta da telefono (QR)"));
    ASSERT_TRUE(waitUntil([&] { return shown<PhoneHandoffView>(QStringLiteral("certPhonePhoto")) != nullptr; }));
    auto* view = shown<PhoneHandoffView>(QStringLiteral("certPhonePhoto"));
    EXPECT_EQ(view->state(), PhoneHandoffView::State::waiting);
    EXPECT_TRUE(view->url().startsWith(QStringLiteral("https://")));
    // The session's token is the last segment of the address in the QR code: one that ends in /abc
    // gives "abc". The status path is built from it, so the polls of this session and no others
    // are counted.
    const QString token = view->url().section('/', -1);
    const QString status = QStringLiteral("/api/staff/photo-snap-session/") + token + QStringLiteral("/status");
    // Nothing before 2 s; then one poll every 2 s until the phone has sent it.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 1900, 100));
    EXPECT_EQ(backend.count(kGet, status), 0);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return picker() != nullptr; }, 200));
    // The polls at 2 s and 4 s: the first is told to wait and the second brings the photo. Steps
    // of 200 ms keep the clock from jumping over several polls at once.
    EXPECT_EQ(backend.count(kGet, status), 2);
    picker()->confirm();
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Certificato caricato"); }));
    const auto sent = backend.requests(kPost, QStringLiteral("/api/staff/upload-certificate/m-108"));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = sent.first().jsonObject();
    EXPECT_EQ(body.value("filename").toString(), QStringLiteral("certificato_medico_martina_bruno.jpg"));
    // "/9j/" is how the bytes FF D8 FF, the opening of a JPEG, read in base64. The check therefore
    // covers the content and not just the declared type.
    EXPECT_TRUE(body.value("file_data").toString().startsWith(QStringLiteral("data:image/jpeg;base64,/9j/")));
}

TEST_F(StaffDocumentsTest, APhoneSessionThatEndsOrTimesOutStopsAsking) {
    ASSERT_TRUE(open());
    clickRow(QStringLiteral("Martina Bruno"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    // The first session is gone at once (410); "Riprova" opens a new one that never gets a photo.
    auto asked = std::make_shared<int>(0);
    auto sendsText = std::make_shared<bool>(false);
    backend.setHandler([asked, sendsText](const fake::RecordedRequest& r) -> std::optional<Reply> {
        if (r.path.endsWith(QLatin1String("/status")) && r.path.contains(QLatin1String("photo-snap"))) {
            // The counter is raised after it is compared: the first status request finds 0 and is
            // told the session is gone, and those after it find 1 or more and go on below.
            if ((*asked)++ == 0) return Reply::detail(410, QStringLiteral("Sessione scaduta"));
            // A phone that sends a text file named as a photo.
            if (*sendsText)
                return Reply::json(QJsonObject{{"status", "uploaded"},
                                               {"photo_data", QString(QStringLiteral("data:image/jpeg;base64,") +
                                                                      QString::fromLatin1(QByteArray("non una foto").toBase64()))}});
            return Reply::json(QJsonObject{{"status", "waiting"}});
        }
        // No value means the handler has nothing to say, and the fake backend answers the request
        // in its usual way.
        return std::nullopt;
    });
    press(QStringLiteral("certUpload"));
    chooseSource(QStringLiteral("Scatta da telefono (QR)"));
    ASSERT_TRUE(waitUntil([&] { return shown<PhoneHandoffView>(QStringLiteral("certPhonePhoto")) != nullptr; }));
    auto* view = shown<PhoneHandoffView>(QStringLiteral("certPhonePhoto"));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return view->state() == PhoneHandoffView::State::expired; }, 200));
    EXPECT_EQ(labelText(QStringLiteral("certPhonePhotoStatus")), QStringLiteral("Codice QR scaduto"));
    const int sessions = backend.count(kPost, QStringLiteral("/api/staff/photo-snap-session"));
    press(QStringLiteral("certPhonePhotoRetry"));
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/staff/photo-snap-session")), sessions + 1);
    EXPECT_EQ(view->state(), PhoneHandoffView::State::waiting);
    // Goes past the limit by two poll intervals. The limit is taken from the dialog's own set-up,
    // so the test follows if it is changed.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, certificatePhotoHandoffSetup(nullptr).giveUpMs + 4000, 2000));
    EXPECT_EQ(view->state(), PhoneHandoffView::State::timedOut);
    EXPECT_EQ(labelText(QStringLiteral("certPhonePhotoStatus")), QStringLiteral("Nessuna foto ricevuta"));
    const int polls = view->polls();
    // At one poll every 2 s, 302 polls make about ten minutes. It is an upper bound, so a poll
    // more or less at the edge does not matter, but polling faster or past the limit does.
    EXPECT_LE(polls, 302);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 20000, 2000));
    // Twenty more seconds would hold ten polls. An unchanged number shows that the timer has
    // stopped and not merely that the dialog says so.
    EXPECT_EQ(view->polls(), polls);
    // Again, and the phone sends bytes that are no JPEG: said in the dialog, nothing uploaded.
    *sendsText = true;
    press(QStringLiteral("certPhonePhotoRetry"));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return view->state() == PhoneHandoffView::State::refused; }, 200));
    EXPECT_EQ(labelText(QStringLiteral("certPhonePhotoStatus")), QStringLiteral("Foto non valida"));
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 4000, 1000));
    EXPECT_TRUE(shown<PhoneHandoffView>(QStringLiteral("certPhonePhoto"))) << "the refusal stays until Annulla or Riprova";
    // "Annulla": no answer, nothing uploaded, no further request.
    press(QStringLiteral("certPhonePhotoCancel"));
    EXPECT_FALSE(shown<PhoneHandoffView>(QStringLiteral("certPhonePhoto")));
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/staff/upload-certificate/m-108")), 0);
    // The handler would otherwise go on answering status requests for as long as this backend
    // lives.
    backend.setHandler({});
}

TEST_F(StaffDocumentsTest, TheFileOpensFromAPrivateCopyFetchedWithTheToken) {
    QList<QUrl> opened;
    // Takes the place of the system's viewer: it records what would have been opened, and true
    // reports that a program took it.
    setExternalUrlOpenerForTesting([&opened](const QUrl& u) {
        opened << u;
        return true;
    });
    ASSERT_TRUE(open());
    clickRow(QStringLiteral("Matteo Colombo"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    EXPECT_EQ(sheet()->_fullUrl(), backend.baseUrl() + QStringLiteral("/uploads/certificates/m-101"));
    press(QStringLiteral("certOpenFile"));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    const auto fetched = backend.requests(kGet, QStringLiteral("/uploads/certificates/m-101"));
    // One request: the file is fetched by the app and the viewer gets the local copy. A viewer
    // given the web address could not send the session's token.
    ASSERT_EQ(fetched.size(), 1);
    EXPECT_TRUE(fetched.first().header("authorization").value_or(QByteArray()).startsWith("Bearer "));
    ASSERT_TRUE(opened.first().isLocalFile());
    const QString path = opened.first().toLocalFile();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    f.close();
    // Masks out the read bits of group and others and expects none of them, since the copy is a
    // medical document in a place other accounts may be able to list.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    // Health data: never kept in the response cache.
    EXPECT_FALSE(PersistentCache::_isCacheable(QStringLiteral("/uploads/certificates/m-101")));
    ASSERT_TRUE(closeTopModalEntryForTest());
    // Waited for and not checked at once, as the file goes when the sheet does, and the sheet may
    // be deleted a turn after it closes.
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(path); }));
}

// The shared temp folder may hold a "movara-open" somebody else made first
// (here a link to a folder of theirs): the opened copy never lands there,
// with or without a runtime folder of this user's own.
TEST_F(StaffDocumentsTest, TheOpenedCopyNeverLandsInAFolderPreparedInTheSharedTemp) {
    // Remembers an environment variable and puts it back when it goes out of scope. Set and empty
    // are told apart: qgetenv() gives an empty value for both, so a variable that was absent has
    // to be unset again and not set to nothing.
    struct Env {
        const char* name;
        bool set;
        QByteArray value;
        explicit Env(const char* n) : name(n), set(qEnvironmentVariableIsSet(n)), value(qgetenv(n)) {}
        ~Env() {
            if (set) qputenv(name, value);
            else qunsetenv(name);
        }
    };
    // Made before anything can fail, so that an ASSERT leaving the test halfway still restores
    // both variables for the tests that follow in this process.
    const Env keepTmp("TMPDIR"), keepRuntime("XDG_RUNTIME_DIR");
    QList<QUrl> opened;
    setExternalUrlOpenerForTesting([&opened](const QUrl& u) {
        opened << u;
        return true;
    });
    ASSERT_TRUE(open());
    const struct {
        const char* name;
        bool runtimeFolder;
        const char* expectedUnder;  // relative to the case's root
    } cases[] = {
        {"a runtime folder of this user's own", true, "run/movara/open"},
        {"no runtime folder", false, "tmp/movara-%1/open"},  // %1: this user's uid
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a root of its own, "cert-open-1" and "cert-open-0", so that a folder made
        // by the first cannot help or disturb the second.
        const QString root = testsupport::freshDir(QStringLiteral("cert-open-") + QString::number(c.runtimeFolder));
        const QString shared = root + QStringLiteral("/tmp");
        const QString theirs = root + QStringLiteral("/theirs");
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_TRUE(QDir().mkpath(theirs));
        // The mode of a real shared temp folder: everybody may write, and the sticky bit lets only
        // the owner of an entry remove it. It is set with chmod because mkpath() is subject to the
        // umask.
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0777), 0);
        // A link and not a folder: code that just checks whether the name exists, or creates it if
        // needed, would follow it and write the copy into "theirs".
        ASSERT_TRUE(QFile::link(theirs, shared + QStringLiteral("/movara-open")));
        qputenv("TMPDIR", QFile::encodeName(shared));
        if (c.runtimeFolder) {
            const QString run = root + QStringLiteral("/run");
            ASSERT_TRUE(QDir().mkpath(run));
            // A runtime folder belongs to its user alone. With wider rights it would not be a fair
            // example of one that can be used.
            ASSERT_EQ(::chmod(QFile::encodeName(run).constData(), 0700), 0);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
        // Without this the wait below would be met at once by the address left from the previous
        // case.
        opened.clear();
        clickRow(QStringLiteral("Matteo Colombo"));
        ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
        press(QStringLiteral("certOpenFile"));
        ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
        ASSERT_TRUE(opened.first().isLocalFile());
        const QFileInfo copy(opened.first().toLocalFile());
        // Hidden entries are listed as well, since a temporary file with a leading dot would
        // otherwise go unnoticed.
        EXPECT_TRUE(QDir(theirs).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty())
            << "nothing written into the other account's folder";
        // The user's number fills the placeholder, so uid 1000 gives "tmp/movara-1000/open". The
        // first case has no placeholder and stays as it is.
        const QString expected = root + QLatin1Char('/') + QString::fromLatin1(c.expectedUnder).replace(QStringLiteral("%1"), QString::number(::getuid()));
        EXPECT_EQ(copy.absolutePath(), expected);
        // absolutePath() is the path as it was handed out and canonicalPath() the one with links
        // resolved. Both being the expected folder means that what was asked for is also where the
        // file lies.
        EXPECT_EQ(copy.canonicalPath(), expected) << "no link on the way";
        struct stat st {};
        // lstat describes the entry itself, where stat would follow a link and report the folder
        // behind it, so the check for a directory would pass for a link too.
        ASSERT_EQ(::lstat(QFile::encodeName(copy.absolutePath()).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The whole mode is compared, not just the bits for others: the owner has full use of the
        // folder and nobody else has any.
        EXPECT_EQ(int(st.st_mode & 0777), 0700);
        EXPECT_EQ(st.st_uid, ::getuid());
        QFile f(copy.absoluteFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().startsWith("%PDF"));
        f.close();
        ASSERT_TRUE(closeTopModalEntryForTest());
        // The next case opens the same client again, so this one has to be over first: no sheet
        // left to be mistaken for the new one, and the copy removed.
        ASSERT_TRUE(waitUntil([&] { return !sheet() && !QFile::exists(copy.absoluteFilePath()); }));
    }
}

// With a viewer or without one, the toast says what happened and offers
// "Salva sul PC", which writes the fetched file where the person chose.
TEST_F(StaffDocumentsTest, TheOpenedCertificateCanBeSavedWithOrWithoutAViewer) {
    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());
    QStringList proposed;
    // The first entry stays empty and the second answers the save dialog. It records the proposed
    // name and adds "copia-" to it, so that a file found later proves the chosen path was used and
    // not the proposal.
    setPlanFileDialogsForTesting({{}, [&](QWidget*, const QString&, const QString& name) {
        proposed << name;
        return saved.filePath(QStringLiteral("copia-") + name);
    }});
    const struct {
        const char* name;
        bool viewer;
        const char* told;
        const char* kind;
    } cases[] = {{"a viewer opens it", true, "Certificato aperto nel visualizzatore del sistema", "done"},
                 {"no viewer", false, "Nessun programma di questo computer apre il certificato", "error"}};
    ASSERT_TRUE(open());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        // The returned value decides the case: true stands for a viewer that took the file and
        // false for a computer without one. The count shows that the opener is not tried again
        // after a refusal.
        setExternalUrlOpenerForTesting([&asked, &c](const QUrl&) {
            ++asked;
            return c.viewer;
        });
        clickRow(QStringLiteral("Matteo Colombo"));
        ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
        press(QStringLiteral("certOpenFile"));
        ASSERT_TRUE(waitUntil([&] { return testsupport::shownToastText() == QString::fromUtf8(c.told); }));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(testsupport::shownToastKind(), QString::fromLatin1(c.kind));
        // Looked up in the toast that is showing now. Saving replaces it with another message, so
        // the button is not kept beyond the click.
        QWidget* action = currentAppToast()->findChild<QWidget*>(QStringLiteral("appToastAction"));
        ASSERT_TRUE(action);
        QTest::mouseClick(action, Qt::LeftButton, {}, action->rect().center());
        ASSERT_TRUE(waitUntil([&] { return testsupport::shownToastText().startsWith(QStringLiteral("Certificato salvato in ")); }));
        ASSERT_FALSE(proposed.isEmpty());
        EXPECT_EQ(proposed.last(), QStringLiteral("certificato.pdf"));
        QFile copy(saved.filePath(QStringLiteral("copia-certificato.pdf")));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_TRUE(copy.readAll().startsWith("%PDF"));
        copy.close();
        // Both cases save under the same name. The first copy is removed so that the second case
        // has to write its own.
        copy.remove();
        ASSERT_TRUE(closeTopModalEntryForTest());
        ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
    }
    // The lambda refers to this test's folder and list, which are about to go.
    setPlanFileDialogsForTesting({});
}

// "Scarica PDF" draws the waiver on a worker: while the drawing is held the
// UI thread keeps running its events (the test waits on that loop) and the
// button shows it is busy; the finished file is then saved where chosen.
TEST_F(StaffDocumentsTest, TheWaiverPdfIsDrawnOnAWorkerWhileTheButtonIsBusy) {
    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());
    setPlanFileDialogsForTesting({{}, [&](QWidget*, const QString&, const QString& name) { return saved.filePath(name); }});
    QSemaphore letGo;
    // Atomic because the worker writes these two and the test reads them from its own thread while
    // the drawing is still going on.
    std::atomic<QThread*> drewOn{nullptr};
    std::atomic<bool> released{false};
    // Runs on whichever thread draws. The thread is noted before blocking, so the test can see
    // that the drawing has begun; "released" turns true only if the permit came within 20 s and
    // not if the wait ran out.
    WaiverViewerSheet::setPdfDrawHookForTesting([&] {
        drewOn = QThread::currentThread();
        released = letGo.tryAcquire(1, 20000);
    });
    ASSERT_TRUE(open());
    clickRow(QStringLiteral("Giulia Rossi"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    auto* chip = shown<QWidget>(QStringLiteral("certWaiverChip"));
    ASSERT_TRUE(chip);
    testsupport::clickThrough(app.get(), chip);
    WaiverViewerSheet* viewer = nullptr;
    // The pointer is assigned inside the condition and loaded() is asked only if a viewer was
    // found, so the wait also covers the time before the sheet exists.
    ASSERT_TRUE(waitUntil([&] { return (viewer = shown<WaiverViewerSheet>()) && viewer->loaded(); }));
    // The sheet's content comes with the record, and its widgets show on the
    // turn after. A bare click: press() settles, and settling waits for the
    // held drawing.
    QWidget* download = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (download = shown<QWidget>(QStringLiteral("waiverDownloadPdf"))) != nullptr; }));
    QTest::mouseClick(download, Qt::LeftButton, {}, download->rect().center());
    ASSERT_TRUE(waitUntil([&] { return drewOn.load() != nullptr; }));
    EXPECT_NE(drewOn.load(), QThread::currentThread());
    // The event loop has been running for the waits above and the drawing is still held, so the
    // two do not share a thread.
    EXPECT_FALSE(released.load());
    EXPECT_TRUE(viewer->generating());
    letGo.release();
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("fileReadySave")) != nullptr; }));
    // press() may settle again from here on, since the drawing has finished and nothing is held
    // any more.
    press(QStringLiteral("fileReadySave"));
    ASSERT_TRUE(waitUntil([&] { return !viewer->generating(); }));
    // Both hooks refer to local variables of this test and are cleared before those go out of
    // scope.
    WaiverViewerSheet::setPdfDrawHookForTesting({});
    setPlanFileDialogsForTesting({});
    EXPECT_TRUE(released.load());
    QFile file(saved.filePath(QStringLiteral("liberatoria_Giulia_Rossi.pdf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read back through the PDF's text and not just by its size, so a file cut short or drawn with
    // an empty record would be noticed.
    EXPECT_TRUE(testsupport::pdfText(file.readAll()).contains(QStringLiteral("Cliente: Giulia Rossi")));
}

TEST_F(StaffDocumentsTest, TheSignedWaiverReadsBackFromItsPdf) {
    ASSERT_TRUE(open());
    clickRow(QStringLiteral("Giulia Rossi"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    auto* chip = shown<QWidget>(QStringLiteral("certWaiverChip"));
    ASSERT_TRUE(chip);
    EXPECT_TRUE(chip->property("complete").toBool());
    testsupport::clickThrough(app.get(), chip);
    WaiverViewerSheet* viewer = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (viewer = shown<WaiverViewerSheet>()) && viewer->loaded(); }));
    settle();
    EXPECT_EQ(viewer->pdfFileName(), QStringLiteral("liberatoria_Giulia_Rossi.pdf"));
    const QString text = testsupport::pdfText(viewer->pdfBytes());
    // Asks for the order along with the presence: heading, client, signature and then the clause
    // that the second signature approves.
    EXPECT_GE(testsupport::positionsInOrder(text, {"Liberatoria firmata", "Cliente: Giulia Rossi", "Firma del cliente:",
                                                   "approvazione clausole vessatorie"})
                  .last(),
              0)
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ATTENZIONE")));
    for (QWidget* s : allShown<QWidget>(QStringLiteral("waiverViewerSignature"))) EXPECT_FALSE(s->property("placeholder").toBool());
    // The loop before it would pass with no signature at all on show, so the number is checked
    // too: the signature itself and the one for the clauses.
    EXPECT_EQ(allShown<QWidget>(QStringLiteral("waiverViewerSignature")).size(), 2);
    // Saved into Downloads twice: the second copy does not replace the first.
    for (const char* n : {"liberatoria_Giulia_Rossi.pdf", "liberatoria_Giulia_Rossi (2).pdf"})
        QFile::remove(downloadsFolder() + QLatin1Char('/') + QString::fromLatin1(n));
    // Copies left in the folder by an earlier run are removed first, or the first save would
    // already get a number. Saving the same bytes under the same name twice then gives the plain
    // name and " (2)".
    const auto a = WaiverViewerSheet::_savePdfToDownloads(viewer->pdfBytes(), viewer->pdfFileName());
    const auto b = WaiverViewerSheet::_savePdfToDownloads(viewer->pdfBytes(), viewer->pdfFileName());
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->endsWith(QStringLiteral("liberatoria_Giulia_Rossi.pdf")));
    EXPECT_TRUE(b->endsWith(QStringLiteral("liberatoria_Giulia_Rossi (2).pdf")));
}

TEST_F(StaffDocumentsTest, AWaiverWithoutTheSecondSignatureCarriesTheWarningBox) {
    ASSERT_TRUE(open());
    clickRow(QStringLiteral("Sara Esposito"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    EXPECT_EQ(labelText(QStringLiteral("certWaiverMissing")), QStringLiteral("Seconda firma mancante (clausole vessatorie)"));
    testsupport::clickThrough(app.get(), shown<QWidget>(QStringLiteral("certWaiverChip")));
    WaiverViewerSheet* viewer = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (viewer = shown<WaiverViewerSheet>()) && viewer->loaded(); }));
    settle();
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("waiverViewerMissingSecond")));
    // Text read from a PDF can carry line breaks where the box wrapped it. simplified() turns each
    // run of white space into one blank, so the sentence is found wherever it was broken.
    const QString text = testsupport::pdfText(viewer->pdfBytes()).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("ATTENZIONE: questo modulo non riporta la seconda firma"))) << text.toStdString();
    // The heading of the second signature must be missing as well: a warning above an empty
    // signature line would contradict itself.
    EXPECT_FALSE(text.contains(QStringLiteral("approvazione clausole vessatorie (artt. 1341/1342 c.c.):")));
}

TEST_F(StaffDocumentsTest, ASubscriptionsPhoneIsEditedAndRefusalsKeepTheDialog) {
    ASSERT_TRUE(open());
    page()->selectMode(staff_docs::Mode::subscriptions);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return rowCount() > 0; }));
    clickRow(QStringLiteral("Lorenzo Fontana"));  // expired, with a phone
    ASSERT_TRUE(waitUntil([&] { return shown<SubscriptionDetailSheet>() != nullptr; }));
    settle();
    EXPECT_TRUE(labelText(QStringLiteral("subStatus")).startsWith(QStringLiteral("Scaduti · scaduto da 20g")));
    EXPECT_TRUE(shown<KitPressable>(QStringLiteral("subWhatsApp")));
    // Refuses one request only. The second save then gets the backend's usual answer, which lets
    // one dialog show both outcomes.
    backend.script(QStringLiteral("PUT"), QStringLiteral("/api/staff/member/m-109/phone"),
                   Reply::detail(400, QStringLiteral("Numero non valido")), 1);
    press(QStringLiteral("subPhoneEdit"));
    auto* field = shown<QLineEdit>(QStringLiteral("subPhoneField"));
    ASSERT_TRUE(field);
    // The blanks around the number serve two checks: after the refusal the field still holds them,
    // because the person's text is left alone, and the accepted request carries the number without
    // them.
    field->setText(QStringLiteral("  +39 333 0001112 "));
    press(QStringLiteral("subPhoneSave"));
    ASSERT_TRUE(waitUntil([&] { return labelText(QStringLiteral("subPhoneError")) == QStringLiteral("Numero non valido"); }));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("subPhoneField"))->text(), QStringLiteral("  +39 333 0001112 "));
    // Saved again without retyping, which is what keeping the dialog open after a refusal is for.
    press(QStringLiteral("subPhoneSave"));
    ASSERT_TRUE(waitUntil([&] { return !shown<QLineEdit>(QStringLiteral("subPhoneField")); }));
    const auto puts = backend.requests(QStringLiteral("PUT"), QStringLiteral("/api/staff/member/m-109/phone"));
    ASSERT_EQ(puts.size(), 2);
    EXPECT_EQ(puts.last().jsonObject().value("phone").toString(), QStringLiteral("+39 333 0001112"));
    EXPECT_EQ(labelText(QStringLiteral("subPhone")), QStringLiteral("+39 333 0001112"));
}

TEST_F(StaffDocumentsTest, ACardMemberOpensTheClientRecord) {
    ASSERT_TRUE(open());
    page()->selectMode(staff_docs::Mode::tesseramenti);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return rowCount() > 0; }));
    // Taken before the click, as the click opens a record over the list and this test is about
    // whichever member comes first.
    const QJsonObject first = page()->currentRows().first();
    clickRow(first.value("name").toString());
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("clientFullDetailsSheet")) != nullptr; }));
    // Closing the record does not reload the cards.
    const int cards = backend.count(kGet, QStringLiteral("/api/staff/members/tesseramento"));
    ASSERT_TRUE(closeTopModalEntryForTest());
    // Settling gives an unwanted reload the time to be made. Without it the equal count could just
    // mean that the test looked too early.
    settle();
    EXPECT_EQ(backend.count(kGet, QStringLiteral("/api/staff/members/tesseramento")), cards);
}


TEST_F(StaffDocumentsTest, ReviewAndExpiryChangesAreKeyedRightAndRefusalsKeepTheSheet) {
    ASSERT_TRUE(open());
    // The three requests of this test do not share a key: rejecting uses this certificate id,
    // while changing the expiry and deleting use the client's id, "m-104".
    const QString certificate = certificateIdOf(QStringLiteral("m-121"));  // Gabriele De Luca's
    ASSERT_FALSE(certificate.isEmpty());
    // Rejecting: the reason goes without its blanks.
    clickRow(QStringLiteral("Gabriele De Luca"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    EXPECT_TRUE(labelText(QStringLiteral("certExpiry")).startsWith(QStringLiteral("Scade il ")));
    press(QStringLiteral("certReject"));
    auto* reason = shown<QTextEdit>(QStringLiteral("certRejectReason"));
    ASSERT_TRUE(reason);
    reason->setPlainText(QStringLiteral("  Manca il timbro  "));
    press(QStringLiteral("certRejectConfirm"));
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Certificato rifiutato"); }));
    const auto rejected = backend.requests(kPost, QStringLiteral("/api/staff/reject-certificate/") + certificate);
    ASSERT_EQ(rejected.size(), 1);
    EXPECT_EQ(rejected.first().jsonObject(), (QJsonObject{{"reason", "Manca il timbro"}}));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] {
        const int row = rowOf(QStringLiteral("Gabriele De Luca"));
        // A rejected certificate reads as none at all in the list, in line with the "Mancanti"
        // count that includes it.
        return row >= 0 && page()->rowsView()->rowTexts(row).contains(QStringLiteral("Nessun certificato"));
    }));

    // The expiry is changed by the client's id; a refusal keeps the sheet and says why.
    clickRow(QStringLiteral("Chiara Gallo"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    backend.script(QStringLiteral("PUT"), QStringLiteral("/api/staff/update-certificate/m-104"),
                   Reply::detail(400, QStringLiteral("La data non può essere nel passato")), 1);
    press(QStringLiteral("certEditExpiry"));
    ASSERT_TRUE(waitUntil([&] { return picker() != nullptr; }));
    // Confirms the proposed day unchanged. It is the scripted reply that refuses, so the date
    // itself does not matter here.
    picker()->confirm();
    ASSERT_TRUE(waitUntil([&] { return toast().startsWith(QStringLiteral("Errore: ")); }));
    EXPECT_TRUE(toast().contains(QString::fromUtf8("La data non può essere nel passato"))) << toast().toStdString();
    ASSERT_TRUE(sheet());
    // The sheet must be free again after a refusal. Still busy, it would keep its controls inert
    // and the second attempt below could not start.
    EXPECT_FALSE(sheet()->busy());
    press(QStringLiteral("certEditExpiry"));
    ASSERT_TRUE(waitUntil([&] { return picker() != nullptr; }));
    // Read while the picker is open, since confirming closes it.
    const QDate chosen = picker()->selected();
    picker()->confirm();
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Scadenza aggiornata"); }));
    settle();
    // Two requests went to this path, the refused one and this, so the last is the one whose date
    // is compared.
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), QStringLiteral("/api/staff/update-certificate/m-104")).last().jsonObject(),
              (QJsonObject{{"expiration_date", chosen.toString(Qt::ISODate)}}));
    EXPECT_EQ(labelText(QStringLiteral("certExpiry")), QStringLiteral("Scade il ") + chosen.toString(Qt::ISODate));

    // Deleting, refused by the server (500): the sheet stays; then accepted, by the client's id.
    backend.script(QStringLiteral("DELETE"), QStringLiteral("/api/staff/delete-certificate/m-104"), Reply::detail(500, QStringLiteral("Errore interno")), 1);
    press(QStringLiteral("certDelete"));
    press(QStringLiteral("appDialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return toast().startsWith(QStringLiteral("Errore: ")); }));
    ASSERT_TRUE(sheet());
    EXPECT_TRUE(shown<KitPressable>(QStringLiteral("certDelete")));
    press(QStringLiteral("certDelete"));
    press(QStringLiteral("appDialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Certificato eliminato"); }));
    // The refused attempt and the accepted one: each confirmation sends exactly one request, and a
    // refusal is not repeated by the app on its own.
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), QStringLiteral("/api/staff/delete-certificate/m-104")), 2);
    EXPECT_FALSE(sheet());
}

TEST_F(StaffDocumentsTest, WhileAChangeRunsNoOtherChangeCanStart) {
    ASSERT_TRUE(open());
    clickRow(QStringLiteral("Chiara Gallo"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    backend.script(QStringLiteral("PUT"), QStringLiteral("/api/staff/update-certificate/m-104"),
                   Reply::json(QJsonObject{{"ok", true}}).heldBack(), 1);
    press(QStringLiteral("certEditExpiry"));
    ASSERT_TRUE(waitUntil([&] { return picker() != nullptr; }));
    picker()->confirm();
    // Makes sure that the change is really under way before the controls are looked at; a moment
    // earlier they would still be active.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(QStringLiteral("/api/staff/update-certificate/m-104")) == 1; }));
    settle();
    EXPECT_TRUE(sheet()->busy());
    // The change controls are inert; the file still opens.
    for (const char* name : {"certEditExpiry", "certReplaceFile"}) {
        auto* b = shown<KitPressable>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        // These two stay in place but have no action, while the delete button is taken away
        // altogether, so they are tested by their press action and not by being absent.
        EXPECT_FALSE(b->hasPressAction()) << name;
    }
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("certDelete")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("certBusy")));
    EXPECT_TRUE(shown<KitPressable>(QStringLiteral("certOpenFile"))->hasPressAction());
    // Goes round the inert button and calls the method itself. Being busy has to stop it there as
    // well, or another way in could start a second change; the missing source menu shows that it
    // returned early.
    sheet()->_uploadCertificate(shown<QWidget>(QStringLiteral("certReplaceFile")));
    settle();
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("menuEntry")));
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Scadenza aggiornata"); }));
    EXPECT_FALSE(sheet()->busy());
}

TEST_F(StaffDocumentsTest, ASheetClosedWhileItsChangeRunsIsGoneAndTheAcceptedChangeStillReloadsTheList) {
    // One change of the sheet per row, with what is needed to start it: the control to press and
    // whether a confirmation or a date picker comes in between.
    struct Case {
        const char* what;
        const char* client;
        const char* method;
        const char* path;  // ending in "/": the client's certificate id follows
        const char* control;
        bool confirmDialog;
        bool datePicker;
        const char* clientId;
    };
    const Case cases[] = {
        {"the expiry", "Chiara Gallo", "PUT", "/api/staff/update-certificate/m-104", "certEditExpiry", false, true, "m-104"},
        {"an approval", "Federico Conti", "POST", "/api/staff/approve-certificate/", "certApprove", false, false, "m-105"},
        {"a deletion", "Chiara Gallo", "DELETE", "/api/staff/delete-certificate/m-104", "certDelete", true, false, "m-104"},
    };
    ASSERT_TRUE(open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString path = QString::fromLatin1(c.path);
        // Looked up anew for each case and before the list reads are counted, since the lookup is
        // such a read itself.
        if (path.endsWith(QLatin1Char('/'))) path += certificateIdOf(QString::fromLatin1(c.clientId));
        // A certificate without an id would leave the path ending in "/", and the script would
        // then wait for a request that is never made. It fails here with a clearer cause.
        ASSERT_FALSE(path.endsWith(QLatin1Char('/')));
        backend.script(QString::fromLatin1(c.method), path, Reply::json(QJsonObject{{"ok", true}}).heldBack(), 1);
        clickRow(QString::fromLatin1(c.client));
        ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
        // A QPointer turns null when its object is deleted, which makes the deletion itself
        // observable. A plain pointer would keep its value and could not be asked.
        QPointer<CertificateDetailSheet> shownSheet = sheet();
        press(QString::fromLatin1(c.control));
        if (c.confirmDialog) press(QStringLiteral("appDialogConfirm"));
        if (c.datePicker) {
            ASSERT_TRUE(waitUntil([&] { return picker() != nullptr; }));
            picker()->confirm();
        }
        // The sheet may be closed only once the request is out. Closed earlier, the change might
        // never have been sent and there would be nothing to reload for.
        ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
        // Closed (and deleted) while the server has not answered yet.
        press(QStringLiteral("appModuleBarClose"));
        ASSERT_TRUE(waitUntil([&] {
            // deleteLater() leaves an event that an ordinary round of processEvents() does not
            // always carry out, so these events are sent explicitly. Otherwise the wait could run
            // out with the sheet closed but not yet deleted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return shownSheet.isNull();
        }));
        settle();
        // Counted after the close has settled, so that a read caused by closing is not taken for
        // the reload that the accepted change must bring.
        const int lists = backend.count(kGet, kDocs);
        backend.releaseHeld();
        // The server took the change: the documents list is read again, once.
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count(kGet, kDocs) == lists + 1; }));
        settle();
        EXPECT_EQ(backend.count(kGet, kDocs), lists + 1);
        EXPECT_FALSE(sheet());
    }
}

TEST_F(StaffDocumentsTest, WinBackWhatsAppAndRemovalFromTheSubscriptionSheet) {
    QList<QUrl> opened;
    setExternalUrlOpenerForTesting([&opened](const QUrl& u) {
        opened << u;
        return true;
    });
    ASSERT_TRUE(open());
    page()->selectMode(staff_docs::Mode::subscriptions);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return rowCount() > 0; }));
    // The backend's link opens only when it is a safe web address.
    backend.script(kPost, QStringLiteral("/api/owner/crm/whatsapp-link"),
                   Reply::json(QJsonObject{{"whatsapp_link", "javascript:alert(1)"}}), 1);
    clickRow(QStringLiteral("Lorenzo Fontana"));
    ASSERT_TRUE(waitUntil([&] { return shown<SubscriptionDetailSheet>() != nullptr; }));
    press(QStringLiteral("subWhatsApp"));
    ASSERT_TRUE(waitUntil([&] { return toast().startsWith(QStringLiteral("Errore: ")); }));
    // An error toast alone would not be enough: the address must not have reached the system at
    // all.
    EXPECT_TRUE(opened.isEmpty());
    const auto asked = backend.requests(kPost, QStringLiteral("/api/owner/crm/whatsapp-link"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().jsonObject().value("message").toString(),
              QStringLiteral("Ciao Lorenzo Fontana! Ci manchi in palestra. Torna a trovarci!"));

    // Removal: confirmed by the typed name, sent with cancel_subscription=true; the button is inert while it runs.
    clickRow(QStringLiteral("Lorenzo Fontana"));
    ASSERT_TRUE(waitUntil([&] { return shown<SubscriptionDetailSheet>() != nullptr; }));
    backend.script(kPost, QStringLiteral("/api/staff/kick-client/m-109"), Reply::json(QJsonObject{{"ok", true}}).heldBack(), 1);
    press(QStringLiteral("subRemove"));
    auto* name = shown<QLineEdit>(QStringLiteral("removeClientName"));
    ASSERT_TRUE(name);
    // Typed in lower case while the client is "Lorenzo Fontana": the confirmation compares the
    // name without regard to case.
    name->setText(QStringLiteral("lorenzo fontana"));
    press(QStringLiteral("removeClientConfirm"));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(QStringLiteral("/api/staff/kick-client/m-109")) == 1; }));
    settle();
    EXPECT_TRUE(shown<SubscriptionDetailSheet>()->removing());
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("subRemove"))->hasPressAction());
    const int buckets = backend.count(kGet, QStringLiteral("/api/staff/subscription-buckets"));
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Lorenzo Fontana rimosso dalla palestra"); }));
    const auto kicked = backend.requests(kPost, QStringLiteral("/api/staff/kick-client/m-109"));
    ASSERT_EQ(kicked.size(), 1);
    // The choice travels in the query and the body stays empty, so both are checked; a body with
    // the same value would not be the same request.
    EXPECT_EQ(kicked.first().queryValue("cancel_subscription").value_or(QString()), QStringLiteral("true"));
    EXPECT_TRUE(kicked.first().body.isEmpty());
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count(kGet, QStringLiteral("/api/staff/subscription-buckets")) == buckets + 1; }));
    EXPECT_FALSE(shown<SubscriptionDetailSheet>());
}

// Closed while the removal runs: the sheet is gone, and the removal the
// server took still reloads the subscriptions (the callback was taken
// before the request, not read from the closed sheet).
TEST_F(StaffDocumentsTest, ASubscriptionSheetClosedDuringTheRemovalStillReloadsTheList) {
    ASSERT_TRUE(open());
    page()->selectMode(staff_docs::Mode::subscriptions);
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return rowCount() > 0; }));
    clickRow(QStringLiteral("Lorenzo Fontana"));
    ASSERT_TRUE(waitUntil([&] { return shown<SubscriptionDetailSheet>() != nullptr; }));
    const QString path = QStringLiteral("/api/staff/kick-client/m-109");
    backend.script(kPost, path, Reply::json(QJsonObject{{"ok", true}}).heldBack(), 1);
    press(QStringLiteral("subRemove"));
    auto* name = shown<QLineEdit>(QStringLiteral("removeClientName"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("lorenzo fontana"));
    press(QStringLiteral("removeClientConfirm"));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
    QPointer<SubscriptionDetailSheet> closing = shown<SubscriptionDetailSheet>();
    ASSERT_TRUE(closing);
    // Closes the sheet by its route, without pressing anything in it, as its own controls may be
    // inert during the removal.
    ASSERT_TRUE(popRoute(closing));
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closing.isNull();
    }));
    settle();
    const int buckets = backend.count(kGet, QStringLiteral("/api/staff/subscription-buckets"));
    backend.releaseHeld();
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count(kGet, QStringLiteral("/api/staff/subscription-buckets")) == buckets + 1; }));
    settle();
    EXPECT_FALSE(shown<SubscriptionDetailSheet>());
    // Losing the sheet must not make the app send the removal a second time.
    EXPECT_EQ(backend.count(kPost, path), 1);
}

// Closed while the uploaded certificate's list is read again: the sheet is
// gone and nothing of it is read when the list comes.
TEST_F(StaffDocumentsTest, ACertificateSheetClosedWhileTheUploadReloadsIsLeftAlone) {
    ASSERT_TRUE(open());
    clickRow(QStringLiteral("Pietro Ferri"));
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    QPointer<CertificateDetailSheet> closing = sheet();
    const QByteArray pdf = QByteArray("%PDF-1.4\n% certificato\n") + QByteArray(2000, 'x');
    pickNext(QStringLiteral("Scan.pdf"), pdf);
    press(QStringLiteral("certUpload"));
    chooseSource(QStringLiteral("Scegli file (PDF / immagine)"));
    ASSERT_TRUE(waitUntil([&] { return picker() != nullptr; }));
    // Held from here on and not earlier: the sheet needed the list to open, and the upload goes to
    // another path, so it is accepted and the run stops exactly at the reload that follows.
    backend.setAnswersHeld(true, kDocs);
    picker()->confirm();
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kDocs) >= 1; }));
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/staff/upload-certificate/m-119")), 1);
    press(QStringLiteral("appModuleBarClose"));
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closing.isNull();
    }));
    backend.setAnswersHeld(false, kDocs);
    backend.releaseHeld();
    settle();
    EXPECT_FALSE(sheet());
    // The message is the last step of the sheet's own work after the reload. Its absence shows
    // that this work ended with the sheet instead of going on without it.
    EXPECT_NE(toast(), QStringLiteral("Certificato caricato"));
    // The page goes on: the list shows the new record.
    EXPECT_GE(rowOf(QStringLiteral("Pietro Ferri")), 0);
}

// The pictures of scripts/screenshot-documents (MOVARA_SCREENSHOT_DIR): each mode, the sheets, at both sizes.
TEST_F(StaffDocumentsTest, ScreensAtBothSizes) {
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        SCOPED_TRACE(size.width());
        // The app is started for the first size only; the second reuses it and is reached by the
        // resize below, with the wide layout giving way to the narrow one.
        if (!app) { ASSERT_TRUE(open(size)); }
        app->resize(size);
        // The layout must match the size before a picture is taken: 1440 is wide and 1000 is not.
        // The rows are waited for as well, as the new layout fills its own view.
        ASSERT_TRUE(waitUntil([&] { return page()->wideLayout() == (size.width() > 1024) && rowCount() > 0; }));
        // Gives "-1440x900.png" and "-1000x700.png", so that the two rounds do not overwrite each
        // other's pictures.
        const QString tag = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        page()->selectMode(staff_docs::Mode::documents);
        settle();
        keepShot(QStringLiteral("documents-certificates") + tag);
        if (auto* scroll = shown<QScrollArea>(QStringLiteral("docsNarrowScroll"))) {
            // Down the list and a little back up: the title bar over the rows.
            scroll->verticalScrollBar()->setValue(600);
            // Forty pixels back up from 600 are enough for the title bar to slide in again, while
            // the list stays far from its top.
            scroll->verticalScrollBar()->setValue(560);
            settle();
            keepShot(QStringLiteral("documents-title-back") + tag);
            // Back to the top, so that the pictures and clicks that follow start from the same
            // place as in the wide layout.
            scroll->verticalScrollBar()->setValue(0);
            settle();
        }
        clickRow(QStringLiteral("Martina Bruno"));
        ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
        press(QStringLiteral("certUpload"));
        chooseSource(QStringLiteral("Scatta da telefono (QR)"));
        ASSERT_TRUE(waitUntil([&] { return shown<PhoneHandoffView>(QStringLiteral("certPhonePhoto")) != nullptr; }));
        settle();
        keepShot(QStringLiteral("documents-phone-photo") + tag);
        // The phone dialog is cancelled first, which ends its polling; the sheet under it is then
        // closed with whatever else is still open.
        press(QStringLiteral("certPhonePhotoCancel"));
        while (closeTopModalEntryForTest()) settle();
        clickRow(QStringLiteral("Federico Conti"));
        ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
        keepShot(QStringLiteral("documents-certificate-pending") + tag);
        ASSERT_TRUE(closeTopModalEntryForTest());
        settle();
        clickRow(QStringLiteral("Giulia Rossi"));
        ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
        keepShot(QStringLiteral("documents-certificate-valid") + tag);
        testsupport::clickThrough(app.get(), shown<QWidget>(QStringLiteral("certWaiverChip")));
        ASSERT_TRUE(waitUntil([&] { return shown<WaiverViewerSheet>() && shown<WaiverViewerSheet>()->loaded(); }));
        settle();
        keepShot(QStringLiteral("documents-waiver") + tag);
        while (closeTopModalEntryForTest()) settle();
        page()->selectMode(staff_docs::Mode::subscriptions);
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return rowCount() > 0; }));
        settle();
        keepShot(QStringLiteral("documents-subscriptions") + tag);
        clickRow(QStringLiteral("Lorenzo Fontana"));
        ASSERT_TRUE(waitUntil([&] { return shown<SubscriptionDetailSheet>() != nullptr; }));
        settle();
        keepShot(QStringLiteral("documents-subscription-sheet") + tag);
        ASSERT_TRUE(closeTopModalEntryForTest());
        settle();
        // The cards come last, and the next round begins by choosing the certificates again, so
        // each size starts from the same mode.
        page()->selectMode(staff_docs::Mode::tesseramenti);
        ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return rowCount() > 0; }));
        settle();
        keepShot(QStringLiteral("documents-cards") + tag);
    }
}

}  // namespace staff_documents_screen_test
