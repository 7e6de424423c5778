// The desk's two-panel workspace in the real program for demo.staff: the
// breakpoint at 1024 px, the chips with their counts and the search over
// the register, a border dragged with the mouse (written to the preferences
// once, when the drag ends, and read back by the next workspace), the quick
// check-in from the table (one request however often it is clicked) and from
// the search results (which empties the search).

#include "screens/staff/staff_desktop_merged.h"

#include "core/prefs.h"
#include "providers/session_providers.h"
#include "screens/console_fixture.h"
#include "screens/staff/staff_dashboard_screen.h"
#include "support/fake_backend.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/desk_client_table.h"
#include "widgets/search_field.h"
#include "widgets/tinted_box.h"
#include "widgets/trainer_profile_sheet.h"
#include "widgets/chat/chat_conversation.h"
#include "services/staff_service.h"
#include "providers/staff_data_providers.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace staff_desktop_merged_test {

const QString kPost = QStringLiteral("POST");
// Used for holding the answers and for counting the requests, so both act on the same route.
// TearDown names it too, and so undoes a hold on exactly the route a test set it on.
const QString kCheckin = QStringLiteral("/api/staff/checkin");

// Tests call open() first. The helpers below use desk() without a null check, and the workspace
// comes and goes with the window width, so page() and desk() look it up anew on each call instead
// of keeping a pointer across a resize.
class DeskWorkspaceTest : public testsupport::ConsoleTest {
protected:
    // A failed ASSERT leaves a test at once, perhaps with check-in answers still held. The hold is
    // lifted first, then the waiting answers are let go, and the base class tears down last, with
    // no request left hanging on a test's hold.
    void TearDown() override {
        backend.setAnswersHeld(false, kCheckin);
        backend.releaseHeld();
        ConsoleTest::TearDown();
    }
    StaffDashboardScreen* page() { return shown<StaffDashboardScreen>(QStringLiteral("staffDashboardScreen")); }
    // Null while the staff page is not shown, and also when the page is shown in its narrow
    // layout. Waits can therefore poll it freely.
    StaffDesktopMerged* desk() { return page() ? page()->desktop() : nullptr; }
    // False when the sign-in fails or when no table row turns up in time. A width of 1024 or less
    // has no workspace, so it would also end in false.
    bool open(QSize size = QSize(1440, 900)) {
        startApp(size);
        if (!signInTo(QStringLiteral("demo.staff"), QStringLiteral("/staff/members"))) return false;
        return testsupport::waitUntilAdvancing(clock, [&] { return desk() && desk()->table()->shownCount() > 0; });
    }
    // The model holds the rows left by the chip and the search, in table order. Comparing this
    // list therefore checks the filter and the order together.
    QStringList tableIds() {
        QStringList out;
        DeskClientModel* model = desk()->table()->model();
        for (int i = 0; i < model->rowCount(); ++i) out << model->rowAt(i)->id;
        return out;
    }
    // Tapping the chip that is already selected clears it, so the same call both sets and removes
    // a filter. A failure here returns from this helper, not from the test that called it.
    void tapChip(const QString& label) {
        for (TintedBox* c : allShown<TintedBox>(QStringLiteral("deskFilterChip")))
            if (c->property("label").toString() == label) {
                testsupport::clickThrough(app.get(), c);
                ASSERT_TRUE(testsupport::waitUntilQuiet());
                return;
            }
        FAIL() << label.toStdString();
    }
    // An unknown label gives an empty string, which differs from a chip that counts "0".
    QString chipCount(const QString& label) {
        for (TintedBox* c : allShown<TintedBox>(QStringLiteral("deskFilterChip")))
            if (c->property("label").toString() == label) return c->findChild<QLabel*>(QStringLiteral("deskChipCount"))->text();
        return {};
    }
    // Selecting the old text first makes the new text replace it: "barbieri" typed after "m" gives
    // "barbieri", not "mbarbieri". An empty text has no keys to click, so Backspace deletes the
    // selection instead.
    void type(AppSearchField* field, const QString& text) {
        field->input()->selectAll();
        if (text.isEmpty()) QTest::keyClick(field->input(), Qt::Key_Backspace);
        else QTest::keyClicks(field->input(), text);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
    // Empty when no toast is up, so a wait can poll it before the toast appears.
    QString toast() {
        QWidget* t = currentAppToast();
        auto* l = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return l ? l->text() : QString();
    }
    // Clicks the quick check-in of a member's line in the table.
    void clickCheckIn(const QString& id) {
        DeskClientTable* table = desk()->table();
        DeskClientModel* model = table->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->rowAt(i)->id != id) continue;
            // The button's place is worked out from the line's rectangle, not found as a child
            // widget. visualRect gives viewport coordinates, which is why the click goes to the
            // viewport and not to the view. Nothing scrolls here, so the line has to be in sight
            // already.
            const QRect line = table->view()->visualRect(model->index(i));
            const QPoint at = DeskClientTable::checkInRect(line).center().toPoint();
            // Returns without waiting for the program to settle, which lets a test click again
            // while the first request is still pending.
            QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, at);
            return;
        }
        // A member missing from the table fails the test. Otherwise a check that nothing was sent
        // could pass merely because no click took place.
        ADD_FAILURE() << id.toStdString();
    }
};

TEST_F(DeskWorkspaceTest, TheWorkspaceStartsAbove1024) {
    // 1025 is the narrowest width that still gets the workspace; the resize below takes away that
    // one pixel.
    ASSERT_TRUE(open(QSize(1025, 760)));
    EXPECT_TRUE(desk());
    app->resize(1024, 760);
    // page() is part of the condition so that the wait ends on the narrow layout of the staff
    // page, not on a moment when the page itself is missing.
    EXPECT_TRUE(testsupport::waitUntil([&] { return page() && !page()->desktop(); })) << "1024 itself is narrow";
    app->resize(1440, 900);
    ASSERT_TRUE(testsupport::waitUntil([&] { return desk() != nullptr; }));
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return labelText(QStringLiteral("deskClientsTotal")) == QStringLiteral("22 clienti totali"); }));
    // The expected date comes from the program's own clock, not from the system date.
    EXPECT_EQ(labelText(QStringLiteral("deskToday")), StaffDesktopMerged::italianDate(core::Clock::instance().now().date()));
    // A fixed date pins the format: short weekday, day without a leading zero, month in lower
    // case. 1 December 2026 is a Tuesday, hence "Mar".
    EXPECT_EQ(StaffDesktopMerged::italianDate(QDate(2026, 12, 1)), QStringLiteral("Mar 1 dicembre 2026"));
    keepShot(QStringLiteral("desk-workspace-1440x900.png"));
}

TEST_F(DeskWorkspaceTest, ChipsCountTheWholeListAndCombineWithTheSearch) {
    ASSERT_TRUE(open());
    const struct {
        const char* chip;
        // The four chips after "Tutti" add up to 16 + 5 + 1 + 2 = 24, more than the 22 members, so
        // a member can count under more than one chip.
        const char* count;
    } counts[] = {{"Tutti", "22"}, {"Attivi", "16"}, {"In ritardo", "5"}, {"Cash", "1"}, {"Da verificare", "2"}};
    // open() returns as soon as the table has one row; the counts are read once things have
    // settled.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    for (const auto& c : counts) EXPECT_EQ(chipCount(QString::fromUtf8(c.chip)), QLatin1String(c.count)) << c.chip;
    tapChip(QStringLiteral("In ritardo"));
    EXPECT_EQ(tableIds(), (QStringList{"m-103", "m-107", "m-109", "m-114", "m-117"}));
    auto* search = shown<AppSearchField>(QStringLiteral("deskClientSearch"));
    ASSERT_TRUE(search);
    // Typed in capitals on purpose: the matches are in lower case or mixed case, so the search has
    // to ignore case. The chip stays selected, and two of its five members remain.
    type(search, QStringLiteral("LO"));
    EXPECT_EQ(tableIds(), (QStringList{"m-109", "m-117"})) << "Lorenzo Fontana, and nicolo.serra by his username";
    EXPECT_EQ(chipCount(QStringLiteral("In ritardo")), QStringLiteral("5")) << "counts ignore the search";
    type(search, QStringLiteral("zzz"));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("deskTableEmpty")));
    type(search, QString());
    // The search was emptied just before, so this second tap removes the last filter. The 22 rows
    // return only when both are off.
    tapChip(QStringLiteral("In ritardo"));
    EXPECT_EQ(tableIds().size(), 22) << "tapping the selected chip clears it";
}

TEST_F(DeskWorkspaceTest, ABorderDraggedWithTheMouseIsWrittenOnceWhenTheDragEnds) {
    ASSERT_TRUE(open());
    auto prefs = session->container().read(prefsProvider);
    const QString key = QString::fromLatin1(desk_register::kWeightsKey);
    // The key must start out empty, or the check during the drag would prove nothing.
    EXPECT_FALSE(prefs->getString(key).has_value());
    DeskClientTable* table = desk()->table();
    QWidget* header = table->findChild<QWidget*>(QStringLiteral("deskTableHeader"));
    ASSERT_TRUE(header);
    // A copy of the widths, so it keeps the values from before the drag.
    const std::array<double, 4> before = table->columnWidths();
    // The border after EMAIL sits 14 + CLIENTE + 10 + EMAIL + 5 px in.
    const int x = int(14 + before[0] + 10 + before[1] + 5);
    const int y = header->height() / 2;
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(x, y));
    for (int step = 1; step <= 5; ++step) {
        // Built by hand to carry the left button as held during the move, which is how a drag
        // differs from plain hovering. Five steps of 10 px end at x - 50.
        QMouseEvent move(QEvent::MouseMove, QPointF(x - step * 10, y), header->mapToGlobal(QPointF(x - step * 10, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(header, &move);
    }
    EXPECT_FALSE(prefs->getString(key).has_value()) << "nothing is written while dragging";
    // Released where the last move ended, so the release adds no distance of its own.
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(x - 50, y));
    const std::array<double, 4> after = table->columnWidths();
    // The two columns beside the border trade width: EMAIL loses the 50 px that the next column
    // gains.
    EXPECT_NEAR(after[1], before[1] - 50, 1.0);
    EXPECT_NEAR(after[2], before[2] + 50, 1.0);
    ASSERT_TRUE(prefs->getString(key).has_value());
    EXPECT_EQ(*prefs->getString(key), table->weights().stored());
    // The next workspace (across the breakpoint) comes back with the same columns.
    app->resize(1000, 700);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page() && !page()->desktop(); }));
    app->resize(1440, 900);
    ASSERT_TRUE(testsupport::waitUntil([&] { return desk() != nullptr; }));
    // The table is fetched again because the earlier pointer belongs to the workspace that went
    // away at 1000 px. The expected weights are parsed from the stored text, the same form the new
    // workspace reads.
    EXPECT_EQ(desk()->table()->weights().weights(), desk_register::ColumnWeights::fromStored(prefs->getString(key)).weights());
}

TEST_F(DeskWorkspaceTest, QuickCheckInsRunOnePerMemberAndTheResultsSearchEmpties) {
    ASSERT_TRUE(open());
    const QString id = QStringLiteral("m-102");  // not in yet
    // With the answer held, the first check-in stays pending while the next two clicks arrive. An
    // immediate answer could finish it in between, and the clicks would no longer test the pending
    // state.
    backend.setAnswersHeld(true, kCheckin);
    clickCheckIn(id);
    // Waits until the request has reached the backend, so the clicks that follow are surely
    // repeats.
    ASSERT_TRUE(backend.waitForRequests(kPost, kCheckin, 1));
    EXPECT_TRUE(desk()->quickCheckInPending(id));
    clickCheckIn(id);
    clickCheckIn(id);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(kPost, kCheckin), 1);
    backend.setAnswersHeld(false, kCheckin);
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toast() == QStringLiteral("Sara Esposito check-in effettuato"); })) << toast().toStdString();
    // The table learns she is in: her quick check-in is now disabled.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        DeskClientModel* model = desk()->table()->model();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->rowAt(i)->id == id) return model->rowAt(i)->checkedIn;
        // Also reached when the member's line is not in the model at that moment; the wait then
        // just tries again.
        return false;
    }));
    // The first request has been answered by now, so this click tests the member's checked-in
    // state, not the pending guard. The count is cumulative and must stay at 1.
    clickCheckIn(id);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(kPost, kCheckin), 1) << "already in: nothing sent";

    auto* search = shown<AppSearchField>(QStringLiteral("deskCheckinSearch"));
    ASSERT_TRUE(search);
    type(search, QStringLiteral("m"));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("deskCheckinResult"))) << "one character shows nothing";
    type(search, QStringLiteral("barbieri"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("deskCheckinResult")) != nullptr; }));
    keepShot(QStringLiteral("desk-workspace-checkin-search-1440x900.png"));
    shown<KitPressable>(QStringLiteral("deskResultCheckIn"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toast() == QStringLiteral("Valentina Barbieri check-in effettuato"); }));
    // The workspace keeps its query apart from the text in the field, so both are checked:
    // emptying one would not prove the other.
    EXPECT_EQ(desk()->checkinQuery(), QString());
    EXPECT_EQ(search->text(), QString());
    // The comparison covers the whole body: the member's id and no other key.
    EXPECT_EQ(backend.requests(kPost, kCheckin).last().jsonObject(), (QJsonObject{{"member_id", "m-112"}}));
}

TEST_F(DeskWorkspaceTest, ATrainerRowOpensTheirWeekAndOneSheetOpensAtATime) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<TintedBox>(QStringLiteral("deskTrainer")).size() == 4; }));
    QList<TintedBox*> rows = allShown<TintedBox>(QStringLiteral("deskTrainer"));
    EXPECT_EQ(labelText(QStringLiteral("deskTrainersCount")), QStringLiteral("4 attivi"));
    // One row is found by its id property and the other by its visible title; both must exist
    // before either is clicked.
    TintedBox* paolo = nullptr;
    TintedBox* francesca = nullptr;
    for (TintedBox* r : rows) {
        if (r->property("trainerId").toString() == QLatin1String("t-202")) paolo = r;
        if (r->findChild<QLabel*>(QStringLiteral("deskLineTitle"))->text() == QLatin1String("Francesca Ferrari")) francesca = r;
    }
    ASSERT_TRUE(paolo && francesca);
    testsupport::clickThrough(app.get(), paolo);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto* sheet = shown<TrainerProfileSheet>(QStringLiteral("trainerProfileSheet"));
        // The sheet can be on screen while its week is still loading, so being shown is not
        // enough.
        return sheet && !sheet->loading();
    }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/staff/trainer/t-202/schedule")), 1);
    EXPECT_EQ(labelText(QStringLiteral("trainerName")), QStringLiteral("Paolo Santoro"));
    EXPECT_EQ(labelText(QStringLiteral("trainerBarRole")), QStringLiteral("Trainer"));
    EXPECT_TRUE(desk()->opening());
    keepShot(QStringLiteral("desk-trainer-week-1440x900.png"));
    // While the sheet is open the workspace takes no other trainer or chat.
    testsupport::run(desk()->_openTrainerProfile(QJsonObject{{"id", "t-203"}, {"name", "Silvia Marchetti"}}));
    EXPECT_EQ(allShown<TrainerProfileSheet>(QStringLiteral("trainerProfileSheet")).size(), 1);
    // The refused call must not read the other trainer's schedule either, beyond not showing a
    // second sheet.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/staff/trainer/t-203/schedule")), 0);
    shown<KitPressable>(QStringLiteral("trainerClose"))->activate();
    // Needed before the next call: while opening() is still true the workspace refuses any
    // trainer, and the case without an id would pass for the wrong reason.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !desk()->opening(); }));
    testsupport::run(desk()->_openTrainerProfile(QJsonObject{{"name", "Senza id"}}));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(shown<TrainerProfileSheet>(QStringLiteral("trainerProfileSheet"))) << "a trainer without id opens nothing";
    testsupport::clickThrough(app.get(), francesca);
    // Paolo's sheet showed "Trainer" in this same label, so the role has to follow the trainer
    // opened.
    ASSERT_TRUE(testsupport::waitUntil([&] { return labelText(QStringLiteral("trainerBarRole")) == QStringLiteral("Nutrizionista"); }));
}

TEST_F(DeskWorkspaceTest, TheLatestSixCheckInsAndTheDialogWithTheWholeDay) {
    ASSERT_TRUE(open());
    const QString path = QStringLiteral("/api/staff/checkins/today");
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<QWidget>(QStringLiteral("deskRecentCheckin")).size() == 6; }));
    // Asks with limit 0, as the dialog does below, to learn the day's full count. It runs before
    // the baseline of reads is taken, so this request is not mistaken for the dialog's.
    const QJsonObject day = testsupport::run(session->container().read(staffServiceProvider)->getCheckinsToday(std::optional<int>(0)));
    const int total = day.value("count").toInt();
    // With six or fewer, the short block and the whole day would look the same and the dialog
    // would prove nothing.
    ASSERT_GT(total, 6) << "the demo day has more entrances than the block shows";
    EXPECT_EQ(labelText(QStringLiteral("deskRecentAllLabel")), QStringLiteral("Vedi tutti (") + QString::number(total) + QLatin1Char(')'));
    const int reads = backend.count(QStringLiteral("GET"), path);
    testsupport::clickThrough(app.get(), shown<QWidget>(QStringLiteral("deskRecentAll")));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto* view = shown<DeskTodayCheckinsView>(QStringLiteral("deskTodayCheckins"));
        return view && view->loaded();
    }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(QStringLiteral("GET"), path), reads + 1);
    EXPECT_EQ(backend.requests(QStringLiteral("GET"), path).last().queryValue(QStringLiteral("limit")), std::optional<QString>(QStringLiteral("0")));
    EXPECT_EQ(labelText(QStringLiteral("appDialogTitle")), QStringLiteral("Check-in di oggi (") + QString::number(total) + QLatin1Char(')'));
    auto* view = shown<DeskTodayCheckinsView>(QStringLiteral("deskTodayCheckins"));
    // Searched inside the dialog's view, because the block behind it uses the same object name for
    // its six rows.
    EXPECT_EQ(view->findChildren<QWidget*>(QStringLiteral("deskRecentCheckin")).size(), total);
    keepShot(QStringLiteral("desk-today-checkins-1440x900.png"));
    // A member's row closes the dialog and opens the chat with them.
    QWidget* first = view->findChildren<QWidget*>(QStringLiteral("deskRecentCheckin")).first();
    // Read before the click, since the row belongs to the dialog that the click closes.
    const QString member = first->property("memberId").toString();
    // An empty id could match a conversation that has no other user set, and the last wait would
    // then prove nothing.
    ASSERT_FALSE(member.isEmpty());
    testsupport::clickThrough(app.get(), first);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<DeskTodayCheckinsView>(QStringLiteral("deskTodayCheckins")); }));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (ChatConversationView* v : app->window()->findChildren<ChatConversationView*>())
            if (v->otherUserId() == member) return true;
        return false;
    }));
}

}  // namespace staff_desktop_merged_test
