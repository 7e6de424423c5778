// The owner dashboard's Team zone in the real program, as demo.owner (two
// gyms) against the fake backend: the list by gym with its figures, a
// member's sheet (one-to-one rate, shift right, password and username,
// gyms of work), approvals, invitations and the commissions by period;
// refusals keep the dialog and say why. Screenshots when asked for.

#include "screens/owner/dashboard/owner_dashboard_screen.h"
#include "screens/owner/team/owner_team_zone.h"
#include "screens/owner/team/staff_roles_screen.h"

#include "platform/crash_reporting.h"
#include "screens/console_fixture.h"
#include "support/fake_backend.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/external_links.h"
#include "widgets/secret_clipboard.h"
#include "widgets/gym/team_gym_chips.h"
#include "widgets/gym/team_member_sheet.h"
#include "widgets/tinted_box.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

namespace owner_team_zone_test {

// Every load of the dashboard data is a GET of this path, so the tests count these requests to
// tell whether an action caused a reload.
const QString kBundle = QStringLiteral("/api/owner/dashboard-bundle");
const QString kTrainer = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");  // demo.trainer
const QString kShared = QStringLiteral("g1-team-1");                              // Sara Colombo, Milan and Turin
// This sign-up waits for approval. It is absent from the team list until it is approved, and a
// rejection leaves it absent.
const QString kPending = QStringLiteral("g1-pending-1");
const QString kPost = QStringLiteral("POST");

// Drives the running app through its widgets, found by object name. The lookups return null or an
// empty value when something is not on screen, and the acting helpers return false in that case,
// so a test wraps them in ASSERT_TRUE and stops at the step that failed. They also wait for the
// app to settle before they return.
class OwnerTeamZoneTest : public testsupport::ConsoleTest {
protected:
    // The URL opener set by the sharing test refers to a list local to that test, so it has to be
    // removed before anything else can call it.
    void TearDown() override {
        setExternalUrlOpenerForTesting({});
        ConsoleTest::TearDown();
    }
    // The screen is looked up again at each call and not kept, so the result is null, not stale,
    // once the dashboard is no longer shown.
    OwnerDashboardScreen* dash() { return shown<OwnerDashboardScreen>(); }
    // Call this first in a test. The default width puts the zone beside its neighbour; a smaller
    // size gives the collapsible layout.
    bool opened(QSize size = QSize(1440, 900)) {
        startApp(size);
        if (!signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner"))) return false;
        // A visible dashboard is not enough, because its data arrives later. The wait ends once
        // loading is over and demo.trainer's row is listed, which tests rely on when they open
        // that sheet straight away.
        return testsupport::waitUntilAdvancing(clock, [&] { return dash() && !dash()->loading() && !row(kTrainer).isEmpty(); }) &&
               testsupport::waitUntilQuiet();
    }
    // Null when no list is visible, for instance while the narrow zone is collapsed. row() and
    // zoneShape() then give empty values, so an empty row means either no list or no such member.
    team_zone::TeamListView* list() { return shown<team_zone::TeamListView>(QStringLiteral("teamList")); }
    // A member's row: its name, rate pill and figures (empty when not listed).
    QVariantMap row(const QString& id) { return list() ? list()->rowInfo(id) : QVariantMap(); }
    // The zone list as it reads: headers, member ids and the link.
    QStringList zoneShape() { return list() ? list()->shape() : QStringList(); }
    // The ids of the listed members whose row shows this name.
    QString idNamed(const QString& name) {
        // The shape also holds headers and the link, whose row is empty and so matches no real
        // name. With two members of the same name the first in list order is returned.
        for (const QString& id : zoneShape())
            if (row(id).value("name").toString() == name) return id;
        return QString();
    }
    // Searches below one parent, which keeps apart widgets that share an object name in several
    // cards or sheets. Hidden ones are skipped, and a null parent gives null, so lookups can be
    // chained without a check in between.
    template <typename T = QWidget>
    T* in(QWidget* parent, const QString& name) {
        if (!parent) return nullptr;
        for (T* w : parent->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Sends a real mouse click to the middle of the widget, so it goes through the widget's own
    // mouse handling. Use it for chips, switches and links that are not a KitPressable.
    bool tap(QWidget* w) {
        if (!w) return false;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        return testsupport::waitUntilQuiet();
    }
    // Activates the button directly, without a mouse position, so it works for a button scrolled
    // out of sight. The result true means that the button was found, not that it did anything;
    // tests of repeated presses ignore it.
    bool press(const QString& name) {
        auto* b = shown<KitPressable>(name);
        if (!b) return false;
        b->activate();
        return testsupport::waitUntilQuiet();
    }
    // Replaces the whole content at once and does not type key by key. Return is sent only on
    // request, which lets a test submit either with the key or with the button.
    bool type(const QString& name, const QString& text, bool enter = false) {
        auto* f = shown<QLineEdit>(name);
        if (!f) return false;
        f->setText(text);
        if (enter) QTest::keyClick(f, Qt::Key_Return);
        return testsupport::waitUntilQuiet();
    }
    // Gives the empty text when no toast is up, so it can be polled inside a wait before the toast
    // has appeared.
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    // The rows are painted by one view and are not widgets, so a row cannot be found by name and
    // clicked. The view is asked for the row's rectangle and gets the click at that spot. An id
    // that is not listed gives null.
    TeamMemberSheet* openSheet(const QString& id) {
        team_zone::TeamListView* l = list();
        const std::optional<QRect> r = l ? l->rectOf(id) : std::nullopt;
        if (!r) return nullptr;
        // Two scroll areas are nested: the row is brought into view within the list first, and
        // then the list within the dashboard's body. The vertical margin of half the row's height
        // makes room for the full row and not just its middle.
        if (auto* scroll = shown<QScrollArea>(QStringLiteral("teamListScroll"))) scroll->ensureVisible(r->center().x(), r->center().y(), 0, r->height() / 2);
        if (dash() && dash()->body()) dash()->body()->ensureWidgetVisible(shown<QScrollArea>(QStringLiteral("teamListScroll")));
        testsupport::waitUntilQuiet();
        // The rectangle taken before scrolling is still right, because it is in the list's own
        // coordinates and scrolling moves the list as a whole.
        QTest::mouseClick(l, Qt::LeftButton, {}, r->center());
        testsupport::waitUntilQuiet();
        testsupport::waitUntil([&] { return shown<TeamMemberSheet>(QStringLiteral("teamMemberSheet")) != nullptr; });
        return shown<TeamMemberSheet>(QStringLiteral("teamMemberSheet"));
    }
    // The caller must take the count before the action that should reload, or a quick reload would
    // already be included and the wait would time out. More than one new request is accepted. The
    // quiet wait afterwards lets the answer reach the widgets before they are read.
    bool bundleReloaded(int before) {
        return testsupport::waitUntil([&] { return backend.count(QStringLiteral("GET"), kBundle) > before; }) &&
               testsupport::waitUntilQuiet();
    }
    int bundles() { return backend.count(QStringLiteral("GET"), kBundle); }
    // Both result texts are empty when no dialog is open, which the username test uses to show
    // that no message came up.
    QString resultTitle() { return labelText(QStringLiteral("appDialogTitle")); }
    QString resultMessage() { return labelText(QStringLiteral("teamResultMessage")); }
    // ASSERT_TRUE in a helper ends the helper and marks the test as failed, but the calling test
    // goes on with its next line.
    void advance(qint64 ms) { ASSERT_TRUE(testsupport::advanceQuietly(clock, ms, 500)); }
    // Uses the window's actual size, so the wide and the narrow screenshots of the same zone get
    // different file names.
    QString shotSize() const { return app ? QStringLiteral("%1x%2").arg(app->width()).arg(app->height()) : QString(); }
    void showZone() {
        if (dash() && dash()->body())
            if (QWidget* zone = shown<QWidget>(QStringLiteral("ownerTeamZone"))) dash()->body()->ensureWidgetVisible(zone, 0, 0);
        testsupport::waitUntilQuiet();
    }
};

TEST_F(OwnerTeamZoneTest, TheZoneGroupsTheTeamByGymWithTheirFiguresAndTheBanner) {
    ASSERT_TRUE(opened());
    showZone();
    keepShot(QStringLiteral("owner-team-zone-") + shotSize() + QStringLiteral(".png"));
    QWidget* zone = shown<QWidget>(QStringLiteral("ownerTeamZone"));
    ASSERT_TRUE(zone);
    EXPECT_FALSE(zone->property("collapsible").toBool()) << "beside the operations zone above 1024 px";
    const QStringList shape = zoneShape();
    // Five is the least that the checks below need: the header of this gym, one member, the second
    // header, the shared member and the link. It also keeps mid() from starting before the list.
    ASSERT_GE(shape.size(), 5);
    // The view reports headers in capitals, as painted, while the list builder's entry holds
    // "Questa palestra".
    EXPECT_EQ(shape.first(), QStringLiteral("QUESTA PALESTRA"));
    // The group for several gyms comes after this gym's own, and the link closes the list. The
    // shared trainer is the single member of that group, which the gym chips test relies on when
    // it empties it.
    EXPECT_EQ(shape.mid(shape.size() - 3), (QStringList{QStringLiteral("IN PIÙ PALESTRE"), kShared, QStringLiteral("link")}));
    EXPECT_TRUE(shape.contains(kTrainer));

    // A row's figures are its commission row's.
    const QVariantMap trainer = row(kTrainer);
    EXPECT_EQ(trainer.value("name").toString(), QStringLiteral("Marco Bianchi")) << "the name, not the user name";
    EXPECT_EQ(trainer.value("username").toString(), QStringLiteral("demo.trainer"));
    EXPECT_EQ(trainer.value("ratePill").toString(), QStringLiteral("30%"));
    const QStringList figures = trainer.value("figures").toStringList();
    // The three figures are revenue, amount due and clients, in that order. The size is asserted
    // because at(0) on a shorter list would abort the program.
    ASSERT_EQ(figures.size(), 3);
    EXPECT_TRUE(figures.at(0).endsWith(QStringLiteral("€")));
    EXPECT_NE(figures.at(0), QStringLiteral("0 €")) << "demo.trainer has revenue this month";
    // Staff have no commission rate: no pill.
    const QString staff = idNamed(QStringLiteral("Luca Romano"));
    // Without this check a missing member would pass unnoticed: row() of an empty id is empty, and
    // so is its rate pill.
    ASSERT_FALSE(staff.isEmpty());
    EXPECT_TRUE(row(staff).value("ratePill").toString().isEmpty());

    // The pending sign-up's banner sits on the dashboard.
    QWidget* card = shown<QWidget>(QStringLiteral("teamPendingCard"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->property("memberId").toString(), kPending);
    EXPECT_EQ(in<QLabel>(card, QStringLiteral("teamPendingName"))->text(), QStringLiteral("Irene Vitale")) << "the name, not the user name";
    EXPECT_EQ(in<QWidget>(card, QStringLiteral("teamRoleBadge"))->property("text").toString(), QStringLiteral("Trainer"));
}

// A screen reader finds each painted row of the team list: the headers as
// text, each member as a list item read as the row shows it, the other
// gyms' team as a link; a member's press opens that member's sheet.
TEST_F(OwnerTeamZoneTest, ScreenReadersFindEachPaintedRowAndPressingAMemberOpensItsSheet) {
    ASSERT_TRUE(opened());
    team_zone::TeamListView* l = list();
    ASSERT_TRUE(l);
    // Asking for the interface builds the accessible view of the list; its children stand for
    // painted rows that have no widget of their own.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(l);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->role(), QAccessible::List);
    const QStringList shape = zoneShape();
    // Rows and children must correspond one to one, because the loop uses the same index for both.
    ASSERT_EQ(view->childCount(), shape.size());
    QAccessibleInterface* trainer = nullptr;
    for (int i = 0; i < shape.size(); ++i) {
        QAccessibleInterface* item = view->child(i);
        ASSERT_TRUE(item && item->isValid()) << i;
        EXPECT_EQ(item->parent(), view);
        EXPECT_EQ(view->indexOfChild(item), i);
        // Asking twice must give the same object and not an equal copy, since the checks here, and
        // clients that hold on to an item, compare items by pointer.
        EXPECT_EQ(view->child(i), item) << "the same item each time it is asked for";
        const QString name = item->text(QAccessible::Name);
        const QStringList actions = item->actionInterface() ? item->actionInterface()->actionNames() : QStringList();
        // The kind of a row is worked out from its short text. The link is tested first; a header
        // equals its own upper-case form and has no member data. Both header conditions count,
        // because an id without lower-case letters would pass the first one alone.
        if (shape.at(i) == QStringLiteral("link")) {
            EXPECT_EQ(item->role(), QAccessible::Link);
            EXPECT_EQ(name, QStringLiteral("Team delle altre palestre"));
            EXPECT_EQ(actions, QStringList{QAccessibleActionInterface::pressAction()});
        } else if (shape.at(i) == shape.at(i).toUpper() && row(shape.at(i)).isEmpty()) {
            EXPECT_EQ(item->role(), QAccessible::StaticText);
            // The spoken header may keep its normal case, so it is put in capitals before it is
            // compared with the painted form.
            EXPECT_EQ(name.toUpper(), shape.at(i));
            EXPECT_TRUE(actions.isEmpty());
        } else {
            const QVariantMap info = row(shape.at(i));
            EXPECT_EQ(item->role(), QAccessible::ListItem);
            // The spoken text begins with the person's name and a comma and ends with the three
            // labelled figures. What stands between them, such as a role or rate, is left open so
            // that it can change without breaking this test.
            EXPECT_TRUE(name.startsWith(info.value("name").toString() + QStringLiteral(", "))) << name.toStdString();
            const QStringList figures = info.value("figures").toStringList();
            ASSERT_EQ(figures.size(), 3);
            EXPECT_TRUE(name.endsWith(QStringLiteral("Ricavi %1, Spettanza %2, Clienti %3").arg(figures[0], figures[1], figures[2])))
                << name.toStdString();
            EXPECT_EQ(actions, QStringList{QAccessibleActionInterface::pressAction()});
            // Where the row is painted, on the screen.
            const std::optional<QRect> at = l->rectOf(shape.at(i));
            ASSERT_TRUE(at);
            // Accessibility rectangles are in screen coordinates and rectOf() is in the list's
            // own, so the top left corner is mapped and the size is kept.
            EXPECT_EQ(item->rect(), QRect(l->mapToGlobal(at->topLeft()), at->size()));
            if (shape.at(i) == kTrainer) trainer = item;
        }
    }
    ASSERT_TRUE(trainer) << "demo.trainer is listed";
    // Looking up by position must lead back to the same item, which covers the way from a point on
    // the screen to a row.
    EXPECT_EQ(view->childAt(trainer->rect().center().x(), trainer->rect().center().y()), trainer);
    // The press goes through the accessibility action and not the mouse, so it has to reach the
    // same sheet that openSheet() gets with a click.
    trainer->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<TeamMemberSheet>(QStringLiteral("teamMemberSheet")) != nullptr; }));
}

TEST_F(OwnerTeamZoneTest, TheRateIsSetReadWithACommaRefusedWhenNotARateAndRemoved) {
    ASSERT_TRUE(opened());
    TeamMemberSheet* sheet = openSheet(kTrainer);
    ASSERT_TRUE(sheet);
    keepShot(QStringLiteral("owner-team-sheet-trainer-") + shotSize() + QStringLiteral(".png"));
    EXPECT_EQ(in<QLabel>(sheet, QStringLiteral("teamSheetRole"))->text(), QStringLiteral("Trainer · commissione 30%"));
    EXPECT_TRUE(in<QWidget>(sheet, QStringLiteral("teamScopeRow"))) << "two gyms: the gym-scope section";
    // The stored rate is shown with a comma and two decimals, while the requests below carry plain
    // JSON numbers.
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("teamRateField"))->text(), QStringLiteral("40,00"));
    const QString path = QStringLiteral("/api/owner/trainers/") + kTrainer + QStringLiteral("/session-rate");

    // Both texts are refused before anything is sent, as the count of zero after the loop shows.
    // The backend therefore has no part in this message.
    for (const QString& bad : {QStringLiteral("abc"), QStringLiteral("-3")}) {
        ASSERT_TRUE(type(QStringLiteral("teamRateField"), bad, true));
        EXPECT_EQ(toastText(), QStringLiteral("Tariffa non valida")) << bad.toStdString();
    }
    EXPECT_EQ(backend.count(QStringLiteral("PATCH"), path), 0);

    // 12,5 is 12.5; a second "Salva" while it runs sends nothing.
    backend.setAnswersHeld(true, path);
    ASSERT_TRUE(type(QStringLiteral("teamRateField"), QStringLiteral("12,5")));
    // Taken before the save, so that the reload caused by its success can be recognised further
    // down.
    int before = bundles();
    ASSERT_TRUE(press(QStringLiteral("teamRateSave")));
    // Waiting until the held request has arrived makes sure that the save is under way. The saving
    // state and the second press can then be checked without a race.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PATCH"), path, 1));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("teamRateEditor"))->property("saving").toBool());
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("teamRateSave"))->label(), QStringLiteral("…"));
    press(QStringLiteral("teamRateSave"));
    // Holding is switched off before the parked answer is released, so the PATCH requests later in
    // this test are answered at once.
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText().startsWith(QStringLiteral("Tariffa 1-a-1 aggiornata")); }));
    EXPECT_EQ(toastText(), QStringLiteral("Tariffa 1-a-1 aggiornata: 12,50 €/h"));
    // The second press came while the first save was running and must not have been queued either;
    // the count is taken after the first one finished.
    EXPECT_EQ(backend.count(QStringLiteral("PATCH"), path), 1);
    EXPECT_EQ(backend.requests(QStringLiteral("PATCH"), path).first().jsonObject(), (QJsonObject{{"session_rate", 12.5}}));
    ASSERT_TRUE(bundleReloaded(before));

    // Zero is a rate; an empty field removes it like "Rimuovi tariffa".
    ASSERT_TRUE(type(QStringLiteral("teamRateField"), QStringLiteral("0"), true));
    // The count rises to 2 with the rate 0, which must be sent as a number. Treating zero as no
    // rate would send null and remove the rate.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("PATCH"), path) == 2; }));
    EXPECT_EQ(backend.requests(QStringLiteral("PATCH"), path).last().jsonObject(), (QJsonObject{{"session_rate", 0}}));
    // The save has to finish first, because another one started while it runs would be ignored.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_TRUE(press(QStringLiteral("teamRateRemove")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Tariffa 1-a-1 rimossa"); }));
    // Removing a rate sends the key with an explicit null. The key is still there, which sets this
    // apart from a request that does not mention the rate.
    EXPECT_EQ(backend.requests(QStringLiteral("PATCH"), path).last().jsonObject(), (QJsonObject{{"session_rate", QJsonValue::Null}}));

    // A refusal says why.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // The scripted answer is used once. It has an "error" key but no "detail", so the text is the
    // fallback with the status; the next answer has a detail, which replaces the whole text.
    backend.script(QStringLiteral("PATCH"), path, fake::Reply::json(QJsonObject{{"error", "x"}}, 500), 1);
    ASSERT_TRUE(type(QStringLiteral("teamRateField"), QStringLiteral("20"), true));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Impossibile aggiornare la tariffa (errore 500)"); }));
    backend.script(QStringLiteral("PATCH"), path, fake::Reply::detail(422, QStringLiteral("Tariffa fuori scala")), 1);
    ASSERT_TRUE(type(QStringLiteral("teamRateField"), QStringLiteral("20"), true));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Tariffa fuori scala"); }));
    EXPECT_TRUE(shown<TeamMemberSheet>(QStringLiteral("teamMemberSheet"))) << "the sheet stays";
}

TEST_F(OwnerTeamZoneTest, TheShiftRightTogglesAndARefusalKeepsTheSwitch) {
    ASSERT_TRUE(opened());
    TeamMemberSheet* sheet = openSheet(kTrainer);
    ASSERT_TRUE(sheet);
    const QString path = QStringLiteral("/api/owner/shifts/permissions");
    // The member starts without the right, so the three taps below mean grant, a refused
    // revocation and a successful revocation.
    EXPECT_FALSE(sheet->shiftsShown());
    ASSERT_TRUE(tap(in<AppSwitch>(sheet, QStringLiteral("teamSheetShiftSwitch"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return resultTitle() == QStringLiteral("Fatto"); }));
    EXPECT_EQ(resultMessage(), QStringLiteral("demo.trainer ora può gestire i turni"));
    EXPECT_EQ(backend.requests(kPost, path).last().jsonObject(), (QJsonObject{{"member_id", kTrainer}, {"can_manage_shifts", true}}));
    // The result dialog lies over the sheet and has to be closed before the switch can be tapped
    // again.
    ASSERT_TRUE(press(QStringLiteral("teamResultOk")));
    EXPECT_TRUE(sheet->shiftsShown());

    // One scripted failure only: the third tap reaches the fake backend's normal handling again.
    backend.script(kPost, path, fake::Reply::json(QJsonObject{{"error", "down"}}, 500), 1);
    ASSERT_TRUE(tap(in<AppSwitch>(sheet, QStringLiteral("teamSheetShiftSwitch"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return resultTitle() == QStringLiteral("Operazione non riuscita"); }));
    EXPECT_EQ(resultMessage(), QStringLiteral("Impossibile aggiornare il permesso (errore 500)"));
    ASSERT_TRUE(press(QStringLiteral("teamResultOk")));
    EXPECT_TRUE(sheet->shiftsShown()) << "the old value after a refusal";
    // The switch itself must agree with the sheet's state. Had it stayed in the tapped position,
    // it would show a right that the backend did not withdraw.
    EXPECT_TRUE(in<AppSwitch>(sheet, QStringLiteral("teamSheetShiftSwitch"))->isOn());

    ASSERT_TRUE(tap(in<AppSwitch>(sheet, QStringLiteral("teamSheetShiftSwitch"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return resultTitle() == QStringLiteral("Fatto"); }));
    EXPECT_EQ(resultMessage(), QStringLiteral("Permesso turni revocato a demo.trainer"));
    ASSERT_TRUE(press(QStringLiteral("teamResultOk")));
    EXPECT_FALSE(sheet->shiftsShown());
    // The next bundle keeps what the backend confirmed.
    const int before = bundles();
    // The sheet is closed first, so what is read next comes from the dashboard's reloaded data and
    // not from the sheet's own state.
    ASSERT_TRUE(closeTopModalEntryForTest());
    // The reload runs detached, and this line does not wait for it. The wait on the request count
    // below is what makes the following check meaningful.
    platform::runDetached(dash()->_loadAll(true));
    ASSERT_TRUE(bundleReloaded(before));
    EXPECT_FALSE(team_zone::memberById(*dash(), kTrainer)->value("can_manage_shifts").toBool());
}

TEST_F(OwnerTeamZoneTest, APasswordResetHandsOverACopiedPasswordThatLeavesTheClipboard) {
    // The capture starts before the app does, so the last check covers the log of the whole run
    // and not just of the dialog.
    testsupport::LogCapture log;
    ASSERT_TRUE(opened());
    ASSERT_TRUE(openSheet(kTrainer));
    const int before = bundles();
    // The entry may be a KitPressable or another kind of widget. press() returns false without
    // acting when it finds no such button, and then the mouse click is tried, so the action runs
    // once.
    ASSERT_TRUE(press(QStringLiteral("teamSheetResetPassword")) || tap(shown<QWidget>(QStringLiteral("teamSheetResetPassword"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<KitPressable>(QStringLiteral("appDialogConfirm")) != nullptr; }));
    EXPECT_EQ(labelText(QStringLiteral("appDialogMessage")),
              QStringLiteral("Generare una nuova password temporanea per demo.trainer? Dovrà cambiarla al primo accesso e le sessioni attive verranno disconnesse."));
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("teamCredentialsDialog")) != nullptr; }));
    keepShot(QStringLiteral("owner-team-credentials-") + shotSize() + QStringLiteral(".png"));
    EXPECT_EQ(labelText(QStringLiteral("teamCredentialsTitle")), QStringLiteral("Password reimpostata"));
    EXPECT_EQ(backend.requests(kPost, QStringLiteral("/api/staff/reset-member-password")).last().jsonObject(),
              (QJsonObject{{"member_id", kTrainer}}));
    // The dialog shows two values under the same object name, first the user name and then the
    // password. The size is asserted so that first() and last() are two different labels.
    QStringList values;
    for (QLabel* l : allShown<QLabel>(QStringLiteral("teamCredentialValue"))) values << l->text();
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values.first(), QStringLiteral("demo.trainer"));
    const QString password = values.last();
    ASSERT_FALSE(password.isEmpty());

    QClipboard* clipboard = QGuiApplication::clipboard();
    // Emptied beforehand, so that the text found next can only come from the copy button.
    clipboard->clear();
    ASSERT_TRUE(press(QStringLiteral("teamCredentialsCopyAll")));
    EXPECT_EQ(clipboard->text(), QStringLiteral("Username: demo.trainer\nPassword: ") + password);
    EXPECT_EQ(toastText(), QStringLiteral("Credenziali copiate"));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("teamCredentialsDialog"))) << "only \"Fatto\" closes it";
    // The two steps stand on either side of the limit: one second before it the text must still be
    // there, and one second after it the text must be gone. The test clock moves, so no real
    // minute passes.
    advance(kSecretClipboardMs - 1000);
    EXPECT_FALSE(clipboard->text().isEmpty());
    advance(2000);
    EXPECT_EQ(clipboard->text(), QString()) << "the password leaves the clipboard after a minute";
    ASSERT_TRUE(press(QStringLiteral("teamCredentialsDone")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("teamCredentialsDialog")));
    // The count was taken before the reset. An unchanged count shows that the whole flow, closing
    // the dialog included, asked for no new bundle.
    EXPECT_EQ(bundles(), before) << "a reset changes nothing shown";
    EXPECT_TRUE(log.linesContaining(password).isEmpty()) << "never logged";
}

TEST_F(OwnerTeamZoneTest, AUsernameChangeIsTrimmedCheckedAndRefusalsSayWhy) {
    ASSERT_TRUE(opened());
    const QString path = QStringLiteral("/api/staff/change-member-username");
    // Runs the whole way from the list to the save button, since every attempt needs a freshly
    // opened sheet and dialog. It returns false at the first step that fails, which leaves the
    // assertion to the caller.
    const auto askFor = [&](const QString& text) {
        if (!openSheet(kShared)) return false;
        if (!tap(shown<QWidget>(QStringLiteral("teamSheetChangeUsername")))) return false;
        if (!testsupport::waitUntil([&] { return shown<QLineEdit>(QStringLiteral("teamUsernameField")) != nullptr; })) return false;
        if (!type(QStringLiteral("teamUsernameField"), text)) return false;
        return press(QStringLiteral("teamUsernameSave"));
    };
    // Two characters are below the minimum of three. The check runs in the app, so the count of
    // requests stays at zero.
    ASSERT_TRUE(askFor(QStringLiteral("ab")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return resultTitle() == QStringLiteral("Operazione non riuscita"); }));
    EXPECT_EQ(resultMessage(), QStringLiteral("Username troppo corto (min 3 caratteri)"));
    EXPECT_EQ(backend.count(kPost, path), 0) << "refused without a request";
    ASSERT_TRUE(press(QStringLiteral("teamResultOk")));

    // Without its spaces this is the name the member already has, so the dialog ends without a
    // request and without a result message. Comparing before trimming would send a change that
    // changes nothing.
    ASSERT_TRUE(askFor(QStringLiteral("  sara.colombo ")));
    EXPECT_EQ(backend.count(kPost, path), 0) << "unchanged: nothing sent";
    EXPECT_TRUE(resultTitle().isEmpty());

    // This name belongs to another member. The app cannot rule that out by its own checks, so the
    // request is sent and the reply's detail is shown.
    ASSERT_TRUE(askFor(QStringLiteral("demo.trainer")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return resultTitle() == QStringLiteral("Operazione non riuscita"); }));
    EXPECT_EQ(resultMessage(), QStringLiteral("Username già in uso")) << "the backend's detail";
    ASSERT_TRUE(press(QStringLiteral("teamResultOk")));

    const int before = bundles();
    ASSERT_TRUE(askFor(QStringLiteral("  sara.c  ")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return resultTitle() == QStringLiteral("Fatto"); }));
    EXPECT_EQ(resultMessage(), QStringLiteral("Username aggiornato: @sara.c"));
    EXPECT_EQ(backend.requests(kPost, path).last().jsonObject(), (QJsonObject{{"member_id", kShared}, {"new_username", "sara.c"}}));
    // The reload has already been requested by the time the success message is up, so the row can
    // be read as soon as the dialog is closed.
    EXPECT_GT(bundles(), before);
    ASSERT_TRUE(press(QStringLiteral("teamResultOk")));
    EXPECT_EQ(row(kShared).value("username").toString(), QStringLiteral("sara.c")) << "the next bundle has it";
    EXPECT_EQ(row(kShared).value("name").toString(), QStringLiteral("Sara Colombo")) << "still shown by name";
}

TEST_F(OwnerTeamZoneTest, GymChipsSaveTheChoiceAndKeepAtLeastOneGym) {
    ASSERT_TRUE(opened());
    TeamMemberSheet* sheet = openSheet(kShared);
    ASSERT_TRUE(sheet);
    auto* chips = in<TeamGymChips>(sheet, QStringLiteral("teamGymChips"));
    ASSERT_TRUE(chips);
    EXPECT_EQ(chips->ids(), (QStringList{"g1", "g2"}));
    EXPECT_EQ(chips->currentId(), QStringLiteral("g1"));
    EXPECT_EQ(in<QLabel>(sheet, QStringLiteral("teamScopeLine"))->text(), QStringLiteral("Lavora in 2 palestre e cambia sede dalla sua app."));
    // The shortcut for all gyms is offered only while a gym is missing. It appears after the first
    // gym is switched off and is used further down.
    EXPECT_FALSE(in<QWidget>(chips, QStringLiteral("teamGymChipAll"))) << "in every gym: no \"Tutte\"";
    const QString path = QStringLiteral("/api/owner/trainers/g1-team-1/gyms");
    const int before = bundles();
    QList<TintedBox*> gymChips = chips->findChildren<TintedBox*>(QStringLiteral("teamGymChip"));
    ASSERT_EQ(gymChips.size(), 2);
    ASSERT_TRUE(tap(gymChips.at(1)));  // Torino off
    // Both conditions are needed: the end of saving alone would also be true before the tap takes
    // effect, and the ids alone do not show that the chips accept input again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !chips->saving() && chips->ids() == QStringList{"g1"}; }));
    // The request holds the full list of gyms that remain, not the one that was removed.
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), path).last().jsonObject(), (QJsonObject{{"gym_ids", QJsonArray{"g1"}}}));
    EXPECT_GT(bundles(), before);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(zoneShape().contains(QStringLiteral("IN PIÙ PALESTRE"))) << "now in this gym only";

    // The only gym left cannot go.
    gymChips = chips->findChildren<TintedBox*>(QStringLiteral("teamGymChip"));
    // The rule of at least one gym is applied before sending, so the PUT count stays at 1 and the
    // chips need no undoing.
    ASSERT_TRUE(tap(gymChips.at(0)));
    EXPECT_EQ(toastText(), QStringLiteral("Un trainer deve lavorare in almeno una palestra."));
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), path), 1);

    // "Tutte" sends every gym in the owner's order; a reply without "gym_ids" shows the sent ones.
    backend.script(QStringLiteral("PUT"), path, fake::Reply::json(QJsonObject{{"current_gym_id", "g2"}}), 1);
    // The scripted reply lacks "gym_ids", so the chips must fall back to the list they sent. It
    // does name another current gym, which moves the dot from g1 to g2.
    ASSERT_TRUE(tap(in<QWidget>(chips, QStringLiteral("teamGymChipAll"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !chips->saving() && chips->ids().size() == 2; }));
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), path).last().jsonObject(), (QJsonObject{{"gym_ids", QJsonArray{"g1", "g2"}}}));
    EXPECT_EQ(chips->currentId(), QStringLiteral("g2")) << "the dot follows the reply";

    // A refusal keeps the chips.
    backend.script(QStringLiteral("PUT"), path, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    // The chips are looked up again after a change, so the test does not depend on older pointers
    // surviving a rebuild of the row.
    gymChips = chips->findChildren<TintedBox*>(QStringLiteral("teamGymChip"));
    ASSERT_TRUE(tap(gymChips.at(0)));
    // This message is fixed and leaves out the reply's detail, unlike the rate editor. Two gyms
    // were selected before the tap, so the one-gym rule does not apply and the request is really
    // sent.
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Non è stato possibile salvare le palestre."); }));
    EXPECT_EQ(chips->ids(), (QStringList{"g1", "g2"}));
}

TEST_F(OwnerTeamZoneTest, SheetSectionsFollowTheRole) {
    ASSERT_TRUE(opened());
    const QString nutri = idNamed(QStringLiteral("Francesca Ferrari"));
    const QString staff = idNamed(QStringLiteral("Luca Romano"));
    TeamMemberSheet* sheet = openSheet(nutri);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(in<QWidget>(sheet, QStringLiteral("teamRateEditor"))) << "no rate for a nutritionist";
    EXPECT_TRUE(in<QWidget>(sheet, QStringLiteral("teamScopeRow")));
    EXPECT_TRUE(in<QWidget>(sheet, QStringLiteral("teamSheetNumbers")));
    EXPECT_FALSE(in<QWidget>(sheet, QStringLiteral("teamSheetRoles")));
    // The first sheet has to go before the second one opens, because openSheet() finds the sheet
    // by its object name and could return the old one. The pointer is then replaced, not reused.
    ASSERT_TRUE(closeTopModalEntryForTest());
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    sheet = openSheet(staff);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(in<QWidget>(sheet, QStringLiteral("teamScopeRow"))) << "no gyms section for staff";
    EXPECT_FALSE(in<QWidget>(sheet, QStringLiteral("teamRateEditor")));
    EXPECT_EQ(in<QLabel>(sheet, QStringLiteral("teamSheetRole"))->text(), QStringLiteral("Staff"));
    // The roles arrive after the sheet has opened. Either outcome ends the wait, the chips or the
    // note in their place, so the screenshot does not catch the section half filled.
    ASSERT_TRUE(testsupport::waitUntil([&] { return in<QWidget>(sheet, QStringLiteral("teamSheetRoleChips")) ||
                                                    in<QLabel>(sheet, QStringLiteral("teamSheetRolesNote")); }));
    keepShot(QStringLiteral("owner-team-sheet-staff-") + shotSize() + QStringLiteral(".png"));
}

TEST_F(OwnerTeamZoneTest, ManageRolesClosesTheSheetAndOpensTheRolesScreen) {
    ASSERT_TRUE(opened());
    TeamMemberSheet* sheet = openSheet(idNamed(QStringLiteral("Luca Romano")));
    ASSERT_TRUE(sheet);
    QWidget* link = nullptr;
    // The link shows up once the roles have loaded, so the condition looks for it on each try and
    // stores it as it goes.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (link = in<QWidget>(sheet, QStringLiteral("teamSheetManageRoles"))) != nullptr; }));
    ASSERT_TRUE(tap(link));
    StaffRolesScreen* roles = nullptr;
    // The wait asks for the screen, its editor and a role row together, since the screen can be
    // visible before its roles are there. The test clock advances meanwhile.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        roles = shown<StaffRolesScreen>(QStringLiteral("staffRolesScreen"));
        return roles && roles->editor() && shown<QWidget>(QStringLiteral("roleRow"));
    })) << "\"Ruoli e permessi\" opens with the gym's roles";
    EXPECT_FALSE(shown<TeamMemberSheet>(QStringLiteral("teamMemberSheet"))) << "the sheet closes first";
    EXPECT_EQ(roles->shownRoleId(), QStringLiteral("r-1")) << "the role of new members";
}

TEST_F(OwnerTeamZoneTest, ApprovalsRunOncePerMemberAndRejectionsAsk) {
    ASSERT_TRUE(opened());
    const QString approve = QStringLiteral("/api/owner/approve-trainer/") + kPending;
    // The answer is held so that the banner can be examined while the approval is still running.
    backend.setAnswersHeld(true, approve);
    ASSERT_TRUE(press(QStringLiteral("teamPendingApprove")));
    ASSERT_TRUE(backend.waitForRequests(kPost, approve, 1));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    auto* button = shown<AppActionIconButton>(QStringLiteral("teamPendingApprove"));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->hasPressAction()) << "disabled while its request runs";
    // Neither press may send anything: one would repeat the approval and the other would reject
    // the same person while the approval is pending. The two counts are checked once the approval
    // is through.
    press(QStringLiteral("teamPendingApprove"));
    press(QStringLiteral("teamPendingReject"));
    // Taken while the approval is still held, so the reload that follows its success is sure to
    // raise the count.
    const int before = bundles();
    backend.setAnswersHeld(false, approve);
    backend.releaseHeld(approve);
    ASSERT_TRUE(bundleReloaded(before));
    EXPECT_EQ(backend.count(kPost, approve), 1);
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/owner/reject-trainer/") + kPending), 0);
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("teamPendingBanner"))) << "nobody waits any more";
    EXPECT_FALSE(row(kPending).isEmpty()) << "the approved trainer joins the team";

    // "Gestione Team" reads the gym code once per opening.
    const QString code = QStringLiteral("/api/owner/gym-code");
    // The sheet fetches the code itself when it opens. The count of 1 here also shows that the
    // dashboard had not asked for it earlier.
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("teamSeeAll"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("teamManageSheet")) != nullptr; }));
    keepShot(QStringLiteral("owner-team-manage-") + shotSize() + QStringLiteral(".png"));
    EXPECT_EQ(backend.count(QStringLiteral("GET"), code), 1);
    EXPECT_EQ(labelText(QStringLiteral("teamGymCode")), QStringLiteral("G1"));
    // The approved person was the one who waited, so the sheet's list of requests must be empty as
    // well as the banner.
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("teamPendingRow")));
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("teamGymCodeCopy"))));
    EXPECT_EQ(clipboard->text(), QStringLiteral("G1"));
    EXPECT_EQ(toastText(), QStringLiteral("Codice copiato!"));
    ASSERT_TRUE(closeTopModalEntryForTest());
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("teamSeeAll"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("teamManageSheet")) != nullptr; }));
    // The second opening asks again, so a code changed in the meantime is shown and not one kept
    // from the first opening.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), code), 2);
}

TEST_F(OwnerTeamZoneTest, ARejectionAsksFirstAndAFailureSaysWhy) {
    ASSERT_TRUE(opened());
    const QString reject = QStringLiteral("/api/owner/reject-trainer/") + kPending;
    // Approving acts at once, but rejecting opens a question first, and no request is sent until
    // it is confirmed.
    ASSERT_TRUE(press(QStringLiteral("teamPendingReject")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<KitPressable>(QStringLiteral("appDialogCancel")) != nullptr; }));
    EXPECT_EQ(labelText(QStringLiteral("appDialogMessage")), QStringLiteral("Sei sicuro di voler rifiutare Irene Vitale?"));
    ASSERT_TRUE(press(QStringLiteral("appDialogCancel")));
    EXPECT_EQ(backend.count(kPost, reject), 0);

    backend.script(kPost, reject, fake::Reply::detail(409, QStringLiteral("Richiesta già gestita")), 1);
    ASSERT_TRUE(press(QStringLiteral("teamPendingReject")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<KitPressable>(QStringLiteral("appDialogConfirm")) != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Errore: Richiesta già gestita"); }));
    // A failed rejection must leave the person in the banner; otherwise the next attempt below
    // could not be made.
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("teamPendingBanner"))) << "the list stays";

    const int before = bundles();
    // The scripted refusal has been used up, so the same steps now succeed.
    ASSERT_TRUE(press(QStringLiteral("teamPendingReject")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<KitPressable>(QStringLiteral("appDialogConfirm")) != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(bundleReloaded(before));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("teamPendingBanner")));
    // The person disappears from the banner in both cases, but only an approval adds a row to the
    // team.
    EXPECT_TRUE(row(kPending).isEmpty());
}

TEST_F(OwnerTeamZoneTest, InvitationsRunOneAtATimeAndRefusalsKeepTheDialog) {
    ASSERT_TRUE(opened());
    const QString invite = QStringLiteral("/api/owner/invite-staff");
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("teamNewChip"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("teamInviteDialog")) != nullptr; }));
    keepShot(QStringLiteral("owner-team-invite-") + shotSize() + QStringLiteral(".png"));
    // Spaces alone count as no name for an account, so the button sends nothing and the dialog
    // remains.
    ASSERT_TRUE(type(QStringLiteral("teamInviteName"), QStringLiteral("   ")));
    ASSERT_TRUE(press(QStringLiteral("teamInviteCreate")));
    EXPECT_EQ(backend.count(kPost, invite), 0) << "a blank name sends nothing";

    // A refusal keeps the dialog and its input.
    backend.script(kPost, invite, fake::Reply::detail(422, QStringLiteral("Nome già usato")), 1);
    ASSERT_TRUE(type(QStringLiteral("teamInviteName"), QStringLiteral("  Giulia Neri ")));
    ASSERT_TRUE(press(QStringLiteral("teamInviteCreate")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Errore: Nome già usato"); }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("teamInviteDialog")));
    // The field keeps exactly what was typed, spaces included. Trimming applies to the request, as
    // its body further down shows.
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("teamInviteName"))->text(), QStringLiteral("  Giulia Neri "));

    // Trainer; both buttons wait while the request runs.
    QList<TintedBox*> pills = allShown<TintedBox>(QStringLiteral("teamRolePill"));
    // The two pills are staff, which is selected at first, and trainer. The size is asserted
    // because at(1) needs both.
    ASSERT_EQ(pills.size(), 2);
    ASSERT_TRUE(tap(pills.at(1)));
    // The pills are searched again by their "role" property on every try, so the check does not
    // depend on the old pointers after the selection is redrawn.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (TintedBox* p : allShown<TintedBox>(QStringLiteral("teamRolePill")))
            if (p->property("role") == QStringLiteral("trainer")) return p->property("selected").toBool();
        return false;
    }));
    backend.setAnswersHeld(true, invite);
    ASSERT_TRUE(press(QStringLiteral("teamInviteCreate")));
    // The total is 2 because the refused attempt above already counts as one and the blank name
    // sent none.
    ASSERT_TRUE(backend.waitForRequests(kPost, invite, 2));
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("teamInviteCreate"))->isShownEnabled());
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("teamInviteCode"))->isShownEnabled());
    // One running request blocks both ways of inviting: a second account and an invite code. Both
    // counts are checked after the answer has come.
    press(QStringLiteral("teamInviteCreate"));
    press(QStringLiteral("teamInviteCode"));
    const int before = bundles();
    backend.setAnswersHeld(false, invite);
    backend.releaseHeld(invite);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("teamCredentialsDialog")) != nullptr; }));
    EXPECT_EQ(backend.count(kPost, invite), 2) << "one request for the two taps";
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/owner/trainer-invites")), 0);
    EXPECT_EQ(backend.requests(kPost, invite).last().jsonObject(), (QJsonObject{{"name", "Giulia Neri"}, {"role", "trainer"}}));
    EXPECT_EQ(labelText(QStringLiteral("teamCredentialsTitle")), QStringLiteral("Account Trainer creato"));
    EXPECT_EQ(labelText(QStringLiteral("teamCredentialsName")), QStringLiteral("Giulia Neri"));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("teamInviteDialog")));
    ASSERT_TRUE(bundleReloaded(before));
    ASSERT_TRUE(press(QStringLiteral("teamCredentialsDone")));
    // The backend chooses the new member's id, so the row is searched by its name. The user name
    // is compared by its beginning only, which allows for an ending added to keep it unique.
    bool listed = false;
    for (const QString& id : zoneShape())
        listed = listed || (row(id).value("name").toString() == QStringLiteral("Giulia Neri") &&
                            row(id).value("username").toString().startsWith("giulia.neri"));
    EXPECT_TRUE(listed) << "the new member is in the next bundle";
}

TEST_F(OwnerTeamZoneTest, AnInviteCodeIsCopiedAndSharedByWhatsApp) {
    // Must be declared before the opener that refers to it. It collects the links instead of
    // passing them to a browser, and returning true reports each one as opened.
    QList<QUrl> opened_;
    setExternalUrlOpenerForTesting([&](const QUrl& url) {
        opened_ << url;
        return true;
    });
    ASSERT_TRUE(opened());
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("teamNewChip"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("teamInviteDialog")) != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("teamInviteCode")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("teamInviteCodeDialog")) != nullptr; }));
    keepShot(QStringLiteral("owner-team-code-") + shotSize() + QStringLiteral(".png"));
    // The whole body is compared, so an extra key with an empty label would fail here. Unlike an
    // account, a code can be made without a name.
    EXPECT_EQ(backend.requests(kPost, QStringLiteral("/api/owner/trainer-invites")).last().jsonObject(), (QJsonObject{{"role", "staff"}}))
        << "an empty name sends no label";
    const QString code = shown<QWidget>(QStringLiteral("teamInviteCodeDialog"))->property("code").toString();
    ASSERT_EQ(code.size(), 8);
    EXPECT_FALSE(shown<QLabel>(QStringLiteral("teamInviteCodeLabel")));
    ASSERT_TRUE(press(QStringLiteral("teamInviteCodeCopy")));
    // The clipboard must hold the bare code, without the invitation text that the share button
    // adds.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), code);
    EXPECT_EQ(toastText(), QStringLiteral("Codice copiato"));
    ASSERT_TRUE(press(QStringLiteral("teamInviteCodeWhatsApp")));
    ASSERT_EQ(opened_.size(), 1);
    // The link is compared in its encoded form. Decoding it on the way to the opener and encoding
    // it again could change the escapes and so the message.
    EXPECT_EQ(opened_.first().toString(QUrl::FullyEncoded), team_zone::inviteShareUrl(code, QString(), QStringLiteral("staff")));
    EXPECT_TRUE(opened_.first().toString(QUrl::FullyEncoded).startsWith(QStringLiteral("https://wa.me/?text=Ciao!%20Ti%20invito")));
    ASSERT_TRUE(press(QStringLiteral("teamInviteCodeDone")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("teamInviteCodeDialog")));

    // A new opening starts again on "staff" with an empty name.
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("teamNewChip"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("teamInviteDialog")) != nullptr; }));
    EXPECT_TRUE(shown<QLineEdit>(QStringLiteral("teamInviteName"))->text().isEmpty());
}

TEST_F(OwnerTeamZoneTest, CommissionsApplyOnlyTheSelectedPeriodAndRatesAreChecked) {
    ASSERT_TRUE(opened());
    const QString path = QStringLiteral("/api/owner/commissions");
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("teamCommissionsLink"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("teamCommissionsSheet")) != nullptr; }));
    keepShot(QStringLiteral("owner-team-commissions-") + shotSize() + QStringLiteral(".png"));
    EXPECT_EQ(backend.requests(QStringLiteral("GET"), path).last().queryValue("period"), QStringLiteral("month"));
    // The cards are read afresh at every call, because a change of period can replace them.
    const auto cards = [&] { return allShown<QWidget>(QStringLiteral("teamCommissionCard")); };
    ASSERT_FALSE(cards().isEmpty());
    // Each trainer by name, as the team rows show them.
    for (QWidget* card : cards()) {
        // A trainer in the commissions need not be in the team list; such a card has no row to
        // compare with and is passed over.
        const QVariantMap listed = row(card->property("trainerId").toString());
        if (!listed.isEmpty()) { EXPECT_EQ(card->property("name").toString(), listed.value("name").toString()); }
        if (card->property("trainerId").toString() == kTrainer) { EXPECT_EQ(card->property("name").toString(), QStringLiteral("Marco Bianchi")); }
    }
    // Gives null for a period without a chip, and tap() then returns false, so a missing chip
    // fails the assertion.
    const auto chip = [&](const QString& period) -> QWidget* {
        for (QWidget* w : allShown<QWidget>(QStringLiteral("teamPeriodChip")))
            if (w->property("period").toString() == period) return w;
        return nullptr;
    };
    // Kept as the mark for a change: the wait after the next period's tap ends when the total
    // differs from this one.
    const auto monthTotal = labelText(QStringLiteral("teamCommissionsTotal"));

    // "Mese scorso" answers late, after "Sempre": the later tap's rows stay.
    backend.setAnswersHeld(true, path);
    ASSERT_TRUE(tap(chip(QStringLiteral("last_month"))));
    // The second GET is the one for last month, as the first was made when the sheet opened. It
    // must have arrived before holding ends, or it would be answered straight away.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), path, 2));
    // Ending the hold does not release the parked answer, so the request for "all" overtakes it.
    // The older answer is released only after the newer total is on screen.
    backend.setAnswersHeld(false, path);
    ASSERT_TRUE(tap(chip(QStringLiteral("all"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return labelText(QStringLiteral("teamCommissionsTotal")) != monthTotal; }));
    const QString allTotal = labelText(QStringLiteral("teamCommissionsTotal"));
    backend.releaseHeld(path);
    // The late answer needs time to be handled. Checking at once would pass even if it were about
    // to replace the rows.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(shown<QWidget>(QStringLiteral("teamCommissionsSheet"))->property("period").toString(), QStringLiteral("all"));
    EXPECT_EQ(labelText(QStringLiteral("teamCommissionsTotal")), allTotal) << "the late answer of another period is dropped";

    // Rates: a comma reads, out of range is refused, a failure says why, a success stays.
    QWidget* first = cards().first();
    const QString trainer = first->property("trainerId").toString();
    const QString put = QStringLiteral("/api/owner/trainers/") + trainer + QStringLiteral("/commission");
    EXPECT_FALSE(in<QLineEdit>(first, QStringLiteral("teamCommissionRate"))) << "the field is made when tapped";
    // The rate is painted on the card until it is tapped, so the click goes to the rectangle that
    // the card reports for it, and the edit field is then looked up.
    QTest::mouseClick(first, Qt::LeftButton, {}, first->property("rateRect").toRect().center());
    auto* field = in<QLineEdit>(first, QStringLiteral("teamCommissionRate"));
    ASSERT_TRUE(field);
    // 150 lies above the limit of 100 and is refused without a PUT.
    field->setText(QStringLiteral("150"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(toastText(), QStringLiteral("Commissione non valida"));
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), put), 0);
    backend.script(QStringLiteral("PUT"), put, fake::Reply::json(QJsonObject{{"error", "x"}}, 500), 1);
    field->setText(QStringLiteral("12,5"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Impossibile aggiornare la commissione (errore 500)"); }));
    // The field remains usable after the failure, and the second attempt reaches the fake
    // backend's normal answer.
    field->setText(QStringLiteral("12,5"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Commissione aggiornata"); }));
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), put).last().jsonObject(), (QJsonObject{{"commission_rate", 12.5}}));
    ASSERT_TRUE(tap(chip(QStringLiteral("month"))));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    for (QWidget* card : cards())
        if (card->property("trainerId").toString() == trainer) {
            // The saved 12.5 is a tie and reads 13, rounded away from zero. Moving to the month
            // first shows that the new rate holds for another period's rows too.
            EXPECT_EQ(card->property("rateText").toString(), QStringLiteral("13"))
                << "the saved rate, not the old one";
        }
    // A new opening starts on this month again.
    ASSERT_TRUE(tap(chip(QStringLiteral("year"))));
    // The sheet is closed while "year" is selected, so finding "month" after reopening shows that
    // the choice is not carried over.
    ASSERT_TRUE(closeTopModalEntryForTest());
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("teamCommissionsLink"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("teamCommissionsSheet")) != nullptr; }));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("teamCommissionsSheet"))->property("period").toString(), QStringLiteral("month"));
}

TEST_F(OwnerTeamZoneTest, NarrowTheZoneCollapsesAndTheChipsOpenThePlanner) {
    // 1000 pixels is below the limit of 1024, so the zone is laid out as a collapsible section.
    ASSERT_TRUE(opened(QSize(1000, 700)));
    QWidget* zone = shown<QWidget>(QStringLiteral("ownerTeamZone"));
    ASSERT_TRUE(zone);
    EXPECT_TRUE(zone->property("collapsible").toBool());
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("teamCard"))) << "starts expanded";
    showZone();
    keepShot(QStringLiteral("owner-team-zone-") + shotSize() + QStringLiteral(".png"));
    // The same header hides and shows the card. The second tap also leaves the zone open, so the
    // shifts chip can be reached.
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("teamZoneHeader"))));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("teamCard")));
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("teamZoneHeader"))));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("teamCard")));

    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("teamShiftsChip"))));
    // The planner is searched for anywhere in the app by name, so the test needs no header for its
    // class.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->findChild<QWidget*>(QStringLiteral("ownerShiftsScreen")) != nullptr; }));
}

}  // namespace owner_team_zone_test
