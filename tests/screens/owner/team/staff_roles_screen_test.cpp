// The owner's staff roles: the screen's layouts, the new-role dialog, the
// role editor's saves (strictly in order, with "Salvataggio…" / "Salvato" on
// the program clock, a refused save restored), members, duplicates and
// deletion, against the fake backend's roles, whose own rules are checked
// here too (levels merged area by area, owners only, members of a deleted
// role moved to the role of new members, clashing names refused).

#include "screens/owner/team/staff_role_editor.h"
#include "screens/owner/team/staff_roles_screen.h"

#include "core/http_types.h"
#include "core/provider_container.h"
#include "models/staff_permissions.h"
#include "platform/crash_reporting.h"
#include "providers/session_providers.h"
#include "providers/staff_permissions_provider.h"
#include "services/api_client.h"
#include "support/fake_backend.h"
#include "support/fake_staff_roles.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/app_menu.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/staff_roles_kit.h"

#include <QScrollArea>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

namespace staff_roles_screen_test {

using testsupport::waitUntil;

using fake::Reply;

// A new role is posted to this path itself. The PUT and DELETE of a single role go to what putPath
// builds from it, a slash and the role's id.
const QString kRoles = QStringLiteral("/api/owner/staff-roles");
const QString kStaffId = QStringLiteral("e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04");  // demo.staff, "Reception" only

// Builds a role in memory for the rules tests, with its levels left at their defaults. A QColor
// made from a plain RGB number ignores the alpha bits, so 0x8E8E93 is opaque although it has no
// alpha byte.
StaffRole roleNamed(const QString& id, const QString& name, const QColor& color = QColor(0x8E8E93), bool isDefault = false) {
    StaffRole r;
    r.id = id;
    r.name = name;
    r.color = color;
    r.isDefault = isDefault;
    return r;
}

// These rules are pure functions of a StaffRolesData, so the test needs no window, session or
// backend and each bundle holds just the fields its rule reads.
TEST(StaffRolesRules, FreeColourMembersLabelAndCopyNames) {
    StaffRolesData none;
    EXPECT_EQ(staffRoleFreeColor(none), QColor(0x3B82F6));
    StaffRolesData foreign;
    foreign.roles = {roleNamed("a", "A", QColor(0x4F8EF7)), roleNamed("b", "B", QColor(0x123456))};
    EXPECT_EQ(staffRoleFreeColor(foreign), QColor(0x3B82F6)) << "colours outside the palette take none of it";
    StaffRolesData two;
    // With #3B82F6 and #A855F7 taken the next suggestion is #22C55E. Deleting or recolouring a
    // role therefore frees its colour for the next new one, since the choice depends on the roles
    // given and on no counter.
    two.roles = {roleNamed("a", "A", QColor(0x3B82F6)), roleNamed("b", "B", QColor(0xA855F7))};
    EXPECT_EQ(staffRoleFreeColor(two), QColor(0x22C55E));
    StaffRolesData all;
    // The colour's own name serves as id and role name, which keeps the ids distinct. Looping over
    // the palette uses up whatever colours it holds; its size is pinned separately below.
    for (const QColor& c : staffRolePalette()) all.roles << roleNamed(c.name(), c.name(), c);
    EXPECT_EQ(staffRoleFreeColor(all), QColor(0x8E8E93)) << "all ten taken: grey";
    EXPECT_EQ(staffRolePalette().size(), 10);

    // Zero has its own wording and one is singular; 300 checks that a large count gets no
    // thousands mark or cap.
    const struct {
        qint64 n;
        const char* text;
    } labels[] = {{0, "Nessun membro"}, {1, "1 membro"}, {2, "2 membri"}, {300, "300 membri"}};
    for (const auto& l : labels) EXPECT_EQ(staffRoleMembersLabel(l.n), QString::fromUtf8(l.text)) << l.n;

    StaffRolesData names;
    // The stored names set up the clashes. "RECEPTION COPIA" differs from "Reception copia" in
    // case alone and must still count as taken, so the copy becomes "Reception copia 2". "Bar"
    // finds both " copia" and " copia 2" taken and goes on to 3, while "Pulizie" finds nothing in
    // its way.
    names.roles = {roleNamed("1", "Reception"), roleNamed("2", "RECEPTION COPIA"), roleNamed("3", "Bar"),
                   roleNamed("4", "Bar copia"), roleNamed("5", "Bar copia 2")};
    // The length matters: 28 characters plus the 6 of " copia" make 34, over the limit of 30. The
    // base is cut to 24, and 24 + 6 is exactly 30. The ASSERT stops the test if the literal is
    // edited to another length, because left(24) below would then prove something else.
    const QString long28 = QStringLiteral("Responsabile sala pesi turno");  // 28 characters
    ASSERT_EQ(long28.size(), 28);
    const struct {
        QString name;
        QString copy;
    } copies[] = {
        {"Reception", "Reception copia 2"},
        {"Bar", "Bar copia 3"},
        {"Pulizie", "Pulizie copia"},
        {long28, long28.left(24) + " copia"},
    };
    for (const auto& c : copies) {
        const QString got = staffRoleDuplicateName(names, c.name);
        EXPECT_EQ(got, c.copy) << c.name.toStdString();
        EXPECT_LE(got.size(), 30);
    }
}

TEST(StaffRolesRules, DeleteQuestionCountsMembersHoldingOnlyThatRole) {
    StaffRolesData bundle;
    // "r" carries the default flag, which is where the question gets the name "Reception" from: it
    // names the role that receives the members left with none.
    bundle.roles = {roleNamed("r", "Reception", QColor(), true), roleNamed("x", "Bar")};
    const auto member = [](const QString& id, const QStringList& roles) {
        StaffRoleMember m;
        m.id = id;
        m.roleIds = roles;
        return m;
    };
    EXPECT_EQ(staffRoleDeleteTitle("Bar"), QStringLiteral("Eliminare \"Bar\"?"));
    // A member counts when the deleted role is the sole one held. In the first case the member
    // also has "r", so the count is 0 and the general sentence appears. In the second, member 2 is
    // skipped and the count is 1, which takes the singular verb. In the third, two members hold
    // "x" alone.
    const struct {
        QList<StaffRoleMember> members;
        const char* body;
    } cases[] = {
        {{member("1", {"r", "x"})}, "Chi ha questo ruolo perde i permessi che gli dava. Gli altri suoi ruoli restano."},
        {{member("1", {"x"}), member("2", {"r", "x"})}, "1 membro ha solo questo ruolo: passerà a \"Reception\"."},
        {{member("1", {"x"}), member("2", {"x"}), member("3", {"r"})},
         "2 membri hanno solo questo ruolo: passeranno a \"Reception\"."},
    };
    for (const auto& c : cases) {
        // The member list is replaced whole for each case while the two roles stay, so no case
        // sees the members of the one before.
        bundle.members = c.members;
        EXPECT_EQ(staffRoleDeleteBody(bundle, "x"), QString::fromUtf8(c.body));
    }
}

// Fixture for the screen placed directly in the test window, with no navigator around it. Tests
// call open() first, then act through the rows and the editor, and compare with bundle() (what the
// app's provider holds) or with the recorded requests.
class StaffRolesScreenTest : public testsupport::AccountSheetsTest {
protected:
    core::ProviderContainer& c() { return session->container(); }
    // The order matters. Answers still held are let go first, so that no request is left waiting
    // while things are torn down; the raw screen pointer is cleared before the window closes, so
    // that editor() answers null from then on; the base fixture goes last because the earlier
    // steps use its backend and window.
    void TearDown() override {
        backend.releaseHeld();
        screen = nullptr;
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    // Signs in as the owner, builds the screen and returns once the roles have loaded. It uses
    // EXPECT because googletest's ASSERT macros cannot be used in a function that returns a value,
    // so a failed sign-in is reported here but does not stop the test. The default width of 1100
    // gives the wide layout, with the editor beside the list.
    StaffRolesScreen* open(int width = 1100) {
        EXPECT_TRUE(session->signIn(QStringLiteral("demo.owner")));
        window->resize(width, 760);
        auto* column = new QHBoxLayout(window.get());
        // Without margins the screen is exactly as wide as the window. The 819 and 820 pixel
        // checks rely on that; with a margin the layout would change at another window width.
        column->setContentsMargins(0, 0, 0, 0);
        screen = new StaffRolesScreen(c());
        // The layout belongs to the window, so adding the screen makes the window its parent and
        // owner. The member pointer merely refers to it.
        column->addWidget(screen);
        EXPECT_TRUE(waitUntil([&] { return c().read(staffRolesProvider).hasValue(); }));
        settle();
        return screen;
    }
    // The roles as the app's provider has them, which can lag behind the backend. It needs a
    // loaded value, which open() waits for. Tests that want the backend's own state read
    // fake::staffRolesBundle instead.
    StaffRolesData bundle() { return c().read(staffRolesProvider).value(); }
    // Ask for the editor afresh after choosing a role or resizing instead of keeping the pointer,
    // since either may put another editor in its place. The null check covers the test that
    // deletes the screen.
    StaffRoleEditor* editor() const { return screen ? screen->editor() : nullptr; }
    // Ids of the visible rows, in the order of the object tree, which is what findChildren
    // follows. Hidden rows are left out.
    QStringList rowIds() const {
        QStringList out;
        for (QWidget* r : window->findChildren<QWidget*>(QStringLiteral("roleRow")))
            if (r->isVisible()) out << r->property("roleId").toString();
        return out;
    }
    int chevrons() const {
        int n = 0;
        for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("roleRowChevron")))
            if (w->isVisible()) ++n;
        return n;
    }
    // Returns straight after the click, so no other pointer in the list is touched once events
    // have run. If no visible row matches, the failure is recorded but the test goes on, and its
    // next check of the editor's role shows the effect.
    void tapRow(const QString& roleId) {
        for (QWidget* r : window->findChildren<QWidget*>(QStringLiteral("roleRow")))
            if (r->isVisible() && r->property("roleId").toString() == roleId) {
                QTest::mouseClick(r, Qt::LeftButton, {}, r->rect().center());
                settle();
                return;
            }
        ADD_FAILURE() << "no row " << roleId.toStdString();
    }
    // Picks the entry at a zero-based position in a dropdown's menu. The ASSERTs here end this
    // helper and not the calling test, so a caller that goes on must have later checks that fail
    // when nothing was chosen.
    void choose(const QString& name, int position) {
        auto* dropdown = shown<AppDropdown>(name);
        ASSERT_NE(dropdown, nullptr) << name.toStdString();
        // Opening the menu is a task. It is started detached so that this function can go on to
        // wait for the entries and click one.
        platform::runDetached(dropdown->openMenu());
        ASSERT_TRUE(waitUntil([&] { return !menuEntries().isEmpty(); }));
        // value() gives null for a position past the end, where at() would be out of bounds; the
        // ASSERT below turns it into a plain failure.
        QWidget* entry = menuEntries().value(position);
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, entry->rect().center());
        settle();
    }
    QList<QWidget*> menuEntries() const {
        QList<QWidget*> out;
        for (QWidget* m : window->findChildren<QWidget*>(QStringLiteral("appMenu")))
            if (m->isVisible()) out << m->findChildren<QWidget*>(QStringLiteral("menuEntry"));
        return out;
    }
    // Moves the fixture's clock, so the delays of the status text are tested without waiting in
    // real time.
    void advance(qint64 ms) { ASSERT_TRUE(testsupport::advanceQuietly(clock, ms, 100)); }
    QString putPath(const QString& id) const { return kRoles + QLatin1Char('/') + id; }

    StaffRolesScreen* screen = nullptr;
};

TEST_F(StaffRolesScreenTest, TheWidthDecidesTheLayoutAndTheRoleOfNewMembersShowsFirst) {
    // 819 is the last narrow width and 820 the first wide one. Testing both neighbours catches a
    // comparison that is off by one.
    open(819);
    EXPECT_FALSE(screen->wideLayout());
    EXPECT_EQ(rowIds(), (QStringList{"r-1", "r-2"}));
    EXPECT_EQ(chevrons(), 2) << "narrow: the list alone, with chevrons";
    EXPECT_FALSE(shown<StaffRoleEditor>(QStringLiteral("staffRoleEditor")));

    window->resize(820, 760);
    settle();
    ASSERT_TRUE(screen->wideLayout());
    EXPECT_EQ(chevrons(), 0);
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->roleId(), QStringLiteral("r-1")) << "nothing chosen: the role of new members";
    EXPECT_EQ(shownText(QStringLiteral("roleRowMembers")), QStringLiteral("4 membri · ruolo dei nuovi"));

    tapRow("r-2");
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->roleId(), QStringLiteral("r-2"));
    EXPECT_EQ(editor()->nameField()->text(), QStringLiteral("Responsabile sala"));
    // The chosen role must outlive the editor on view. Narrowing takes the editor away, and
    // widening has to bring back r-2 and not fall back to the role of new members, so the choice
    // cannot be kept in the editor alone.
    window->resize(700, 760);
    settle();
    EXPECT_FALSE(shown<StaffRoleEditor>(QStringLiteral("staffRoleEditor")));
    window->resize(1200, 760);
    settle();
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->roleId(), QStringLiteral("r-2")) << "widening again shows the same role";
    shot(QStringLiteral("staff-roles-wide"));
}

// Goes through one dialog three times: a blank name stopped before any request, a clash refused by
// the backend, then a success with the answer held back so that a second Enter can be tried during
// the request.
TEST_F(StaffRolesScreenTest, ANewRoleFromReceptionIsCreatedOnceAndOpened) {
    open();
    press(QStringLiteral("staffRolesNew"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("newRoleDialog")));
    auto* name = shown<QLineEdit>(QStringLiteral("newRoleName"));
    ASSERT_TRUE(name);
    EXPECT_EQ(shownText(QStringLiteral("newRoleCopyNote")), QStringLiteral("Parte senza permessi: li accendi tu, uno per uno."));

    QTest::keyClicks(name, QStringLiteral("   "));
    QTest::keyClick(name, Qt::Key_Return);
    settle();
    EXPECT_EQ(shownText(QStringLiteral("newRoleError")), QStringLiteral("Dai un nome al ruolo"));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kRoles), 0) << "a blank name sends nothing";

    // A clash is the backend's to refuse; its detail shows in the dialog.
    name->clear();
    // Lower case on purpose: the stored name is "Reception", and the clash has to be found
    // regardless of case.
    QTest::keyClicks(name, QStringLiteral("reception"));
    press(QStringLiteral("newRoleCreate"));
    ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("newRoleError")).startsWith("Esiste già"); }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("newRoleDialog"))) << "the dialog stays open";

    name->clear();
    QTest::keyClicks(name, QStringLiteral("Pulizie"));
    // Position 1 is Reception, as "copy_from": "r-1" in the request below confirms. The note
    // changes with the choice, from starting without permissions to starting with the same ones.
    choose(QStringLiteral("newRoleCopyFrom"), 1);
    EXPECT_EQ(shownText(QStringLiteral("newRoleCopyNote")), QStringLiteral("Parte con gli stessi permessi; poi li cambi come vuoi."));
    backend.setAnswersHeld(true, kRoles);
    // Drops the refused "reception" request from the record, so the counts below start at zero and
    // first() is the request for "Pulizie".
    backend.clearRequests();
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kRoles, 1));
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("newRoleCreate"))->label(), QStringLiteral("Creo..."));
    // The first request has arrived and its answer is held, so the dialog is certainly busy at
    // this moment. A dialog that merely relabelled its button would send a second POST here and
    // create two roles.
    QTest::keyClick(name, Qt::Key_Return);  // Enter again while it is under way
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kRoles), 1) << "one role, not two";
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kRoles).first().jsonObject(),
              (QJsonObject{{"name", "Pulizie"}, {"color", "#22C55E"}, {"copy_from", "r-1"}}));
    // Holding is switched off before the release. The other way round, a request sent in response
    // to the released answer could be held as well and the wait below would time out.
    backend.setAnswersHeld(false, kRoles);
    backend.releaseHeld(kRoles);
    // Both conditions are needed: the dialog must be gone and the editor must already show another
    // role, otherwise the id read next could still be r-1.
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("newRoleDialog")) && editor() && editor()->roleId() != "r-1"; }));
    const QString id = editor()->roleId();
    const std::optional<StaffRole> made = bundle().role(id);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, QStringLiteral("Pulizie"));
    EXPECT_EQ(made->levels, bundle().role("r-1")->levels) << "it starts from Reception's permissions";
    EXPECT_EQ(rowIds().last(), id);
}

// Holding each answer keeps a save in flight for as long as the test likes, which makes a second
// request sent too early visible.
TEST_F(StaffRolesScreenTest, OneEditorsSavesGoStrictlyInTheOrderMade) {
    open();
    tapRow("r-2");
    ASSERT_TRUE(editor() && editor()->roleId() == "r-2");
    const QString path = putPath("r-2");
    backend.setAnswersHeld(true, path);
    // "clients" is changed twice with "payments" in between. Merging the two picks, or sending
    // them out of order, would give other requests than the three expected, and "view" arriving
    // last would leave the role with a right the owner had just removed.
    editor()->setLevel("clients", StaffLevel::view);
    editor()->setLevel("payments", StaffLevel::none);
    editor()->setLevel("clients", StaffLevel::none);
    EXPECT_EQ(editor()->statusText(), QString::fromUtf8("Salvataggio…"));
    EXPECT_EQ(editor()->levelOverride("clients"), StaffLevel::none) << "the pick shows at once";
    const QList<QJsonObject> expected{{{"permissions", QJsonObject{{"clients", "view"}}}},
                                      {{"permissions", QJsonObject{{"payments", "none"}}}},
                                      {{"permissions", QJsonObject{{"clients", "none"}}}}};
    // Each pass waits for request i + 1, lets pending events run so that an early next one could
    // show itself, then releases one answer, which lets the queue send its next save. Holding
    // stays on until the last pass, so the second and third requests are caught in turn.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), path, i + 1));
        settle();
        EXPECT_EQ(backend.count(QStringLiteral("PUT"), path), i + 1) << "one request at a time";
        EXPECT_EQ(backend.requests(QStringLiteral("PUT"), path).at(i).jsonObject(), expected.at(i));
        EXPECT_EQ(editor()->statusText(), QString::fromUtf8("Salvataggio…")) << "until the last save ends";
        if (i == 2) backend.setAnswersHeld(false, path);
        backend.releaseHeld(path);
    }
    ASSERT_TRUE(waitUntil([&] { return editor()->pendingSaves() == 0; }));
    EXPECT_EQ(editor()->statusText(), QStringLiteral("Salvato"));
    // This checks that the optional is empty, not that the level is none. An override holding
    // StaffLevel::none is a value, as seen above; once saved it is dropped and the stored level
    // shows instead.
    EXPECT_FALSE(editor()->levelOverride("clients"));
    const StaffRole saved = *bundle().role("r-2");
    EXPECT_EQ(saved.levels.level("clients"), StaffLevel::none);
    EXPECT_EQ(saved.levels.level("payments"), StaffLevel::none);
    EXPECT_EQ(saved.levels.level("courses"), StaffLevel::edit) << "the areas not sent keep their level";
    // 1900 ms leaves the text in place and 200 more brings the total to 2100, so the two checks
    // bracket the 2000 ms after which it goes.
    advance(1900);
    EXPECT_EQ(editor()->statusText(), QStringLiteral("Salvato"));
    advance(200);
    EXPECT_EQ(editor()->statusText(), QString()) << "gone 2 s later";

    // A failed last save: no "Salvato".
    backend.script(QStringLiteral("PUT"), path, Reply::detail(500, QStringLiteral("x")), 1);
    editor()->setLevel("community", StaffLevel::view);
    ASSERT_TRUE(waitUntil([&] { return editor()->pendingSaves() == 0; }));
    EXPECT_EQ(editor()->statusText(), QString());
}

TEST_F(StaffRolesScreenTest, SavesStillQueuedWhenTheEditorGoesAreSentAndAFailureIsStillSaid) {
    open();
    tapRow("r-2");
    const QString path = putPath("r-2");
    // Each case uses two areas of its own. A finished case leaves its "kept" area at none in the
    // backend, and the last check needs the refused area to have started at edit, so areas shared
    // between cases could hide a failure.
    const struct {
        const char* name;
        QString kept;     // saved by the backend
        QString refused;  // the backend refuses it after the editor went
        std::function<void()> leave;
    } cases[] = {
        {"another role chosen", "clients", "documents", [&] { tapRow("r-1"); }},
        {"narrowed below the wide layout", "sales", "payments", [&] {
             window->resize(700, 760);
             settle();
         }},
        {"the screen left", "checkin", "courses", [&] {
             // Deleting the screen takes its editor with it. This case has to stay last: with the
             // screen gone, nothing in the loop could open the r-2 editor for a further case.
             delete screen;
             screen = nullptr;
             settle();
         }},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        // Puts the r-2 editor back after the previous way of leaving. The window is widened first,
        // because in the narrow layout there is no editor beside the list, and the row is tapped
        // just when widening has not already brought r-2 back.
        if (screen && !(editor() && editor()->roleId() == "r-2")) {
            window->resize(1100, 760);
            settle();
            if (!(editor() && editor()->roleId() == "r-2")) tapRow("r-2");
        }
        ASSERT_TRUE(editor() && editor()->roleId() == "r-2");
        backend.clearRequests();
        backend.setAnswersHeld(true, path);
        editor()->setLevel(cs.kept, StaffLevel::none);
        editor()->setLevel(cs.refused, StaffLevel::none);
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), path, 1));
        // Scripted after the first request has arrived, so that request is not affected and the
        // single 500 falls to the second save, which is sent when the editor is no longer there.
        backend.script(QStringLiteral("PUT"), path, Reply::detail(500, QString()), 1);
        // A QPointer turns null when its object is deleted. The check after leaving can thus
        // accept either outcome, an editor destroyed or one merely hidden, without touching freed
        // memory.
        QPointer<StaffRoleEditor> gone = editor();
        cs.leave();
        ASSERT_FALSE(gone && gone->isVisible());
        backend.setAnswersHeld(false, path);
        backend.releaseHeld(path);
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), path, 2)) << "the second save is still sent";
        ASSERT_TRUE(waitToast(QStringLiteral("Permesso non salvato"))) << "its failure is said";
        // The queue is reached through the provider container and not through an editor, since in
        // the third case no screen is left to ask. This is also what allows saves to finish after
        // the editor has gone.
        ASSERT_TRUE(waitUntil([&] { return StaffRoleSaves::of(c()).pendingTotal() == 0; }));
        // What the backend holds.
        const StaffRolesData held = StaffRolesData::fromJson(fake::staffRolesBundle(backend.gym()));
        EXPECT_EQ(held.role("r-2")->levels.level(cs.kept), StaffLevel::none) << "the right revoked is revoked";
        EXPECT_EQ(held.role("r-2")->levels.level(cs.refused), StaffLevel::edit);
    }
}

TEST_F(StaffRolesScreenTest, AnEditorOpenedAgainShowsTheSavesStillUnderWay) {
    open();
    tapRow("r-2");
    const QString path = putPath("r-2");
    backend.setAnswersHeld(true, path);
    editor()->setLevel("clients", StaffLevel::view);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), path, 1));
    // Leaving r-2 and returning while its save is held. The new editor must learn of the pending
    // save from the shared queue; if it started from nothing it would show no status and miss the
    // "Salvato" that follows.
    tapRow("r-1");
    tapRow("r-2");
    ASSERT_TRUE(editor() && editor()->roleId() == "r-2");
    EXPECT_EQ(editor()->statusText(), QString::fromUtf8("Salvataggio…"));
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(waitUntil([&] { return editor()->statusText() == QStringLiteral("Salvato"); }));
    EXPECT_EQ(bundle().role("r-2")->levels.level("clients"), StaffLevel::view);
}

TEST_F(StaffRolesScreenTest, ARefusedSaveRestoresTheNameOrLevelAndSaysWhy) {
    open();
    tapRow("r-2");
    ASSERT_TRUE(editor());
    const QString path = putPath("r-2");
    // A detail from the backend is shown as it is. An empty detail and a dropped connection have
    // no text to show, so both fall back to the generic "Nome non salvato".
    const struct {
        const char* name;
        Reply reply;
        const char* toast;
    } cases[] = {
        {"a refusal with a detail", Reply::detail(400, QStringLiteral("Nome non ammesso")), "Nome non ammesso"},
        {"a server error", Reply::detail(500, QString()), "Nome non salvato"},
        {"no answer", Reply::dropped(), "Nome non salvato"},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        backend.script(QStringLiteral("PUT"), path, cs.reply, 1);
        QLineEdit* field = editor()->nameField();
        // The name is entered as a user would: focus, select the old text so that typing replaces
        // it, then Enter to save.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Capo sala"));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(waitToast(QString::fromUtf8(cs.toast)));
        ASSERT_TRUE(waitUntil([&] { return editor()->pendingSaves() == 0; }));
        EXPECT_EQ(field->text(), QStringLiteral("Responsabile sala"));
        EXPECT_EQ(bundle().role("r-2")->name, QStringLiteral("Responsabile sala"));
    }
    // A level: the override goes and the stored level shows again.
    backend.script(QStringLiteral("PUT"), path, Reply::detail(409, QStringLiteral("Ruolo bloccato")), 1);
    editor()->setLevel("gym_profile", StaffLevel::edit);
    ASSERT_TRUE(waitToast(QStringLiteral("Ruolo bloccato")));
    ASSERT_TRUE(waitUntil([&] { return editor()->pendingSaves() == 0; }));
    EXPECT_FALSE(editor()->levelOverride("gym_profile"));
    auto* row = shown<QWidget>(QStringLiteral("roleArea_gym_profile"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->property("level").toString(), QStringLiteral("view"));

    // An emptied or unchanged name sends nothing.
    const int puts = backend.count(QStringLiteral("PUT"), path);
    // The blank name is put back to the stored one by the first saveName(). The second call then
    // finds the field equal to the stored name, which covers the unchanged case.
    editor()->nameField()->setText(QStringLiteral("   "));
    editor()->saveName();
    EXPECT_EQ(editor()->nameField()->text(), QStringLiteral("Responsabile sala"));
    editor()->saveName();
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), path), puts);
}

TEST_F(StaffRolesScreenTest, ARefusedRenameAfterAnAcceptedOneGivesBackTheAcceptedName) {
    open();
    tapRow("r-2");
    ASSERT_TRUE(editor() && editor()->roleId() == "r-2");
    // If the list rebuilt its rows after the rename, this pointer would become null and the later
    // ASSERT would say so; a raw pointer would dangle instead.
    QPointer<QWidget> row;
    for (QWidget* r : window->findChildren<QWidget*>(QStringLiteral("roleRow")))
        if (r->isVisible() && r->property("roleId").toString() == "r-2") row = r;
    ASSERT_TRUE(row);
    const QString path = putPath("r-2");
    backend.setAnswersHeld(true, path);
    QLineEdit* field = editor()->nameField();
    field->setText(QStringLiteral("Capo sala"));
    editor()->saveName();
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), path, 1));
    // The second rename waits for the first, which the backend accepts; the second is refused.
    backend.script(QStringLiteral("PUT"), path, Reply::detail(400, QStringLiteral("Nome non ammesso")), 1);
    // The stored name goes from "Responsabile sala" to "Capo sala" when the first save is
    // accepted, and "Capo turno" is then refused. The field must return to "Capo sala". A fallback
    // name remembered when this rename was typed would still be "Responsabile sala", which the
    // backend no longer has.
    field->setText(QStringLiteral("Capo turno"));
    editor()->saveName();
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), path), 1) << "one save at a time";
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(waitToast(QStringLiteral("Nome non ammesso")));
    ASSERT_TRUE(waitUntil([&] { return editor()->pendingSaves() == 0; }));
    EXPECT_EQ(bundle().role("r-2")->name, QStringLiteral("Capo sala"));
    EXPECT_EQ(field->text(), QStringLiteral("Capo sala")) << "the name stored when the refused save began";
    // The list follows the rename in place: the same row, its new name.
    ASSERT_TRUE(row) << "the row is updated, not built again";
    auto* name = row->findChild<QLabel*>(QStringLiteral("roleRowName"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("Capo sala"));
    EXPECT_TRUE(row->property("selected").toBool());
}

// The list's rows are buttons for a screen reader (named by the role's
// whole name and its members, pressed by its action) and for the keyboard
// (Tab reaches them in order, Enter or Space opens the role).
TEST_F(StaffRolesScreenTest, TheRoleRowsArePressedByTheKeyboardAndByAScreenReader) {
    open();
    ASSERT_TRUE(editor() && editor()->roleId() == "r-1");
    // Rows are kept by role id for the whole test. That works because choosing a role updates the
    // rows in place.
    QHash<QString, QWidget*> rows;
    for (QWidget* r : window->findChildren<QWidget*>(QStringLiteral("roleRow")))
        if (r->isVisible()) rows.insert(r->property("roleId").toString(), r);
    ASSERT_EQ(rows.size(), 2);
    for (const StaffRole& role : bundle().roles) {
        SCOPED_TRACE(role.id.toStdString());
        QWidget* row = rows.value(role.id);
        ASSERT_TRUE(row);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(row);
        ASSERT_TRUE(iface && iface->isValid());
        EXPECT_EQ(iface->role(), QAccessible::Button);
        const QLabel* members = row->findChild<QLabel*>(QStringLiteral("roleRowMembers"));
        ASSERT_TRUE(members);
        EXPECT_EQ(iface->text(QAccessible::Name), role.name + QStringLiteral(", ") + members->text());
        EXPECT_TRUE(iface->state().focusable);
        ASSERT_TRUE(iface->actionInterface());
        EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }

    // The order of the presses matters. The editor starts on r-1, and each press opens the role
    // that is not showing: r-2, then r-1, then r-2 again. A press that did nothing would leave the
    // wrong role open and fail.
    const struct {
        const char* how;
        QString from;  // the row the key is pressed on (empty: the screen reader's press)
        int key;
        QString opens;
    } presses[] = {
        {"a screen reader's press", {}, 0, QStringLiteral("r-2")},
        {"Space on the focused row", QStringLiteral("r-1"), Qt::Key_Space, QStringLiteral("r-1")},
        {"Tab to the next row, Enter", QStringLiteral("r-1"), Qt::Key_Tab, QStringLiteral("r-2")},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.how);
        if (p.from.isEmpty()) {
            QAccessible::queryAccessibleInterface(rows.value(p.opens))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            rows.value(p.from)->setFocus(Qt::TabFocusReason);
            // Asks the window which of its children has the focus rather than the application, so
            // the check also holds when the test window is not the active one.
            ASSERT_EQ(window->focusWidget(), rows.value(p.from)) << "the row takes the keyboard focus";
            QTest::keyClick(rows.value(p.from), Qt::Key(p.key));
            // Tab moves the focus without opening anything, so Enter is sent to the row that
            // received it.
            if (p.key == Qt::Key_Tab) {
                ASSERT_EQ(window->focusWidget(), rows.value(p.opens)) << "Tab goes on to the next row";
                QTest::keyClick(rows.value(p.opens), Qt::Key_Return);
            }
        }
        settle();
        ASSERT_TRUE(editor());
        EXPECT_EQ(editor()->roleId(), p.opens);
        EXPECT_TRUE(rows.value(p.opens)->property("selected").toBool());
    }
}

// A screen reader finds an area's three levels as radio buttons named by
// the area, the level in force checked, and the members as check boxes
// ticked when they have the role; a press does what a tap does.
TEST_F(StaffRolesScreenTest, AScreenReaderSetsAnAreasLevelAndTicksAMemberByName) {
    open();
    ASSERT_TRUE(editor() && editor()->roleId() == "r-1");
    // The role's name field is read as such.
    QWidget* nameField = shown<QWidget>(QStringLiteral("roleNameField"));
    ASSERT_TRUE(nameField);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(nameField)->text(QAccessible::Name), QStringLiteral("Nome del ruolo"));
    QWidget* row = shown<QWidget>(QStringLiteral("roleArea_clients"));
    ASSERT_TRUE(row);
    auto* picker = row->findChild<StaffLevelPicker*>(QStringLiteral("roleAreaPicker"));
    ASSERT_TRUE(picker);
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(picker);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->childCount(), 3);
    QStringList names;
    // -1 means no level found checked yet. The check inside the loop fails if a second one is
    // checked, and the ASSERT after it fails if none is.
    int checked = -1;
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* level = group->child(i);
        ASSERT_TRUE(level && level->isValid());
        EXPECT_EQ(level->role(), QAccessible::RadioButton);
        names << level->text(QAccessible::Name);
        if (level->state().checked) {
            EXPECT_EQ(checked, -1) << "one level in force";
            checked = i;
        }
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Clienti: No"), QStringLiteral("Clienti: Vede"), QStringLiteral("Clienti: Modifica")}));
    ASSERT_GE(checked, 0);
    // Cuts the area's name off the accessible name: in "Clienti: Vede" the separator is at index
    // 7, so mid(9) leaves "Vede". The result must be the label of the level the picker itself
    // reports.
    EXPECT_EQ(StaffLevelPicker::pickerLabel(picker->level()), names.at(checked).mid(names.at(checked).indexOf(QStringLiteral(": ")) + 2));
    // Any level other than the current one will do: pressing the one in force would change nothing
    // and no request would follow.
    const int other = checked == 0 ? 1 : 0;
    group->child(other)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), putPath(QStringLiteral("r-1")), 1));
    // Waits on the same accessible objects, so the new level has to be announced by the existing
    // picker, with the old one no longer checked.
    ASSERT_TRUE(waitUntil([&] { return group->child(other)->state().checked && !group->child(checked)->state().checked; }));

    StaffRoleMemberList* list = editor()->memberList();
    ASSERT_TRUE(list);
    QAccessibleInterface* members = QAccessible::queryAccessibleInterface(list);
    ASSERT_EQ(members->childCount(), list->rows().size());
    int staff = -1;
    for (int i = 0; i < list->rows().size(); ++i) {
        QAccessibleInterface* member = members->child(i);
        EXPECT_EQ(member->role(), QAccessible::CheckBox);
        EXPECT_TRUE(member->text(QAccessible::Name).startsWith(list->rows().at(i).name)) << member->text(QAccessible::Name).toStdString();
        EXPECT_EQ(member->state().checked, list->rows().at(i).ticked);
        if (list->rows().at(i).id == kStaffId) staff = i;
    }
    ASSERT_GE(staff, 0);
    // "Chi ha questo ruolo" names each person as the team does, the login name never beside a name.
    const StaffRolesData held = StaffRolesData::fromJson(fake::staffRolesBundle(backend.gym()));
    ASSERT_EQ(held.members.size(), list->rows().size());
    for (int i = 0; i < list->rows().size(); ++i) {
        ASSERT_FALSE(held.members.at(i).name.isEmpty());
        EXPECT_EQ(list->rows().at(i).name, held.members.at(i).name);
        EXPECT_TRUE(members->child(i)->text(QAccessible::Name).startsWith(held.members.at(i).name));
    }
    EXPECT_EQ(list->rows().at(staff).name, QStringLiteral("Luca Romano"));
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        window->resize(size);
        settle();
        if (auto* scroll = list->parentWidget() ? list->window()->findChild<QScrollArea*>() : nullptr) scroll->ensureWidgetVisible(list);
        shot(QStringLiteral("staff-role-holders-%1x%2").arg(size.width()).arg(size.height()));
    }
    // Back to the usual size after the pictures, so that the press below runs in the same layout
    // as the rest of the test.
    window->resize(1100, 760);
    settle();
    // demo.staff's only role is this one, the role of new members: the press is refused as a tap is.
    members->child(staff)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitToast(kStaffLastRoleRefusal));
}

TEST_F(StaffRolesScreenTest, AnAreasPickerStandsBesideItsTextsFrom460Px) {
    open();
    ASSERT_TRUE(editor());
    QWidget* row = shown<QWidget>(QStringLiteral("roleArea_clients"));
    ASSERT_TRUE(row);
    auto* picker = row->findChild<StaffLevelPicker*>(QStringLiteral("roleAreaPicker"));
    ASSERT_TRUE(picker);
    // The widths jump back and forth over the limit on a single row, so the change is tested in
    // both directions and not just the first time.
    const struct {
        int width;
        bool beside;
    } widths[] = {{459, false}, {460, true}, {300, false}, {640, true}};
    for (const auto& w : widths) {
        SCOPED_TRACE(w.width);
        // The row is resized by hand although it sits in a layout. No events are run before the
        // checks, because the layout around it could then give the row its own width back.
        row->resize(w.width, row->height());
        EXPECT_EQ(row->property("pickerBeside").toBool(), w.beside);
        // Applies the row's layout at once; otherwise the picker's geometry could still be that of
        // the previous width.
        row->layout()->activate();
        if (w.beside) {
            // QRect::right() is left + width - 1, so a picker flush with the edge of a 460 px row
            // ends at 459. Comparing with width - 2 allows one more pixel.
            EXPECT_GE(picker->geometry().right(), row->width() - 2) << "at the right end, beside the texts";
            EXPECT_LT(picker->geometry().top(), row->height() / 2);
        } else {
            EXPECT_EQ(picker->geometry().left(), 0) << "below the texts, from the left";
            EXPECT_GT(picker->geometry().top(), 0);
        }
    }
}

TEST_F(StaffRolesScreenTest, MembersDuplicateAndDeleteGoThroughTheBackend) {
    open();
    ASSERT_TRUE(editor() && editor()->roleId() == "r-1");
    // The only role of demo.staff is the role of new members: refused here.
    const QString memberPath = QStringLiteral("/api/owner/staff/") + kStaffId + QStringLiteral("/roles");
    // Removing the role would leave demo.staff with none, so the app refuses by itself: the toast
    // appears, no PUT is sent and the count stays at 4.
    editor()->toggleMember(kStaffId);
    ASSERT_TRUE(waitToast(kStaffLastRoleRefusal));
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), memberPath), 0);
    EXPECT_EQ(shownText(QStringLiteral("roleMembersCount")), QStringLiteral("4 membri"));

    // Duplicate Reception: the copy opens beside the list.
    backend.clearRequests();
    press(QStringLiteral("roleDuplicate"));
    ASSERT_TRUE(waitUntil([&] { return editor() && editor()->roleId() != "r-1"; }));
    const QString copy = editor()->roleId();
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kRoles).first().jsonObject(),
              (QJsonObject{{"name", "Reception copia"}, {"copy_from", "r-1"}})) << "no colour for a copy";
    EXPECT_EQ(bundle().role(copy)->name, QStringLiteral("Reception copia"));

    // Tick demo.staff: the copy goes at the end of the member's roles.
    StaffRoleMemberList* list = editor()->memberList();
    ASSERT_TRUE(list);
    int index = -1;
    for (int i = 0; i < list->rows().size(); ++i)
        if (list->rows().at(i).id == kStaffId) index = i;
    ASSERT_GE(index, 0);
    EXPECT_FALSE(list->rows().at(index).ticked);
    // The members are rows inside one list widget, not widgets of their own, so the click goes to
    // the list at the centre of the row's rectangle.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(index).center());
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), memberPath, 1));
    // The request carries the member's complete list of roles, not just the change. Leaving r-1
    // out of it would take that role away.
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), memberPath).first().jsonObject(),
              (QJsonObject{{"role_ids", QJsonArray{"r-1", copy}}}));
    // Waits for the end of the request and for the tick. value() gives a default row if the list
    // is shorter for a moment during a refresh, where at() would be out of bounds.
    ASSERT_TRUE(waitUntil([&] { return !editor()->memberBusy(kStaffId) && editor()->memberList()->rows().value(index).ticked; }));
    EXPECT_EQ(shownText(QStringLiteral("roleMembersCount")), QStringLiteral("1 membro"));

    // Delete it: the question, then the request and the toast.
    press(QStringLiteral("roleDelete"));
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("roleDeleteBody")));
    EXPECT_EQ(shownText(QStringLiteral("roleDeleteBody")),
              QStringLiteral("Chi ha questo ruolo perde i permessi che gli dava. Gli altri suoi ruoli restano."));
    // demo.staff holds r-1 as well as the copy, so nobody holds the copy alone and the general
    // sentence was shown. For the same reason the member is left with r-1 afterwards.
    press(QStringLiteral("roleDeleteConfirm"));
    ASSERT_TRUE(waitUntil([&] { return editor() && editor()->roleId() == "r-1"; })) << "back to the role of new members";
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), putPath(copy)), 1);
    EXPECT_FALSE(bundle().role(copy));
    EXPECT_EQ(bundle().member(kStaffId)->roleIds, QStringList{"r-1"});

    // The role of new members cannot be deleted and its switch cannot be turned off.
    auto* remove = shown<AppActionButton>(QStringLiteral("roleDelete"));
    ASSERT_TRUE(remove);
    EXPECT_FALSE(remove->isShownEnabled());
    EXPECT_EQ(shownText(QStringLiteral("roleDefaultNote")), QStringLiteral("Il ruolo dei nuovi membri non si elimina."));
    auto* toggle = shown<QWidget>(QStringLiteral("roleDefaultSwitch"));
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(toggle->isEnabled());
}

// --- below 820 px: the role on its own page --------------------------------------

class StaffRolePageTest : public testsupport::NavigatorHomeTest {
protected:
    void TearDown() override {
        backend.releaseHeld();
        closeWindow();
        NavigatorHomeTest::TearDown();
    }
    // The screen pushed over the home page of a window 800 px wide.
    void openNarrow() {
        // The helpers' ASSERTs return from the helper alone; this macro passes the failure on, so
        // the test does not go on without a home page. The width of 800 is below the 820 at which
        // the editor moves beside the list.
        ASSERT_NO_FATAL_FAILURE(showHome(QStringLiteral("demo.owner"), QSize(800, 700)));
        screen = new StaffRolesScreen(c());
        root->pushPage(screen);
        ASSERT_TRUE(waitUntil([&] { return c().read(staffRolesProvider).hasValue() && shown<QWidget>(QStringLiteral("roleRow")); }));
        settle();
    }
    StaffRolesData bundle() { return c().read(staffRolesProvider).value(); }
    // Finds the editor by what is visible in the window, since here it stands on a page of its
    // own. Null means that no role page is showing.
    StaffRoleEditor* pageEditor() const { return shown<StaffRoleEditor>(QStringLiteral("staffRoleEditor")); }
    // A tap on a level of an area's picker ("No", "Vede", "Modifica" from the left).
    void tapLevel(const QString& area, int segment) {
        QWidget* row = shown<QWidget>(QStringLiteral("roleArea_") + area);
        ASSERT_NE(row, nullptr) << area.toStdString();
        auto* picker = row->findChild<StaffLevelPicker*>(QStringLiteral("roleAreaPicker"));
        ASSERT_NE(picker, nullptr);
        // Aims at the middle of one of three equal segments: for a picker 300 px wide, segments 0,
        // 1 and 2 give x = 50, 150 and 250.
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() * (2 * segment + 1) / 6, picker->height() / 2));
    }

    StaffRolesScreen* screen = nullptr;
};

TEST_F(StaffRolePageTest, BelowTheWideLayoutARoleOpensOnItsOwnPageSavesInOrderAndGoesBack) {
    ASSERT_NO_FATAL_FAILURE(openNarrow());
    EXPECT_FALSE(screen->wideLayout());
    EXPECT_EQ(pageEditor(), nullptr) << "the list alone";
    shot(QStringLiteral("staff-roles-800"));
    QWidget* row = nullptr;
    for (QWidget* r : window->findChildren<QWidget*>(QStringLiteral("roleRow")))
        if (r->isVisible() && r->property("roleId").toString() == "r-2") row = r;
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    // The home page and the list make a depth of 2, so the role's page makes 3. Going back is
    // checked the same way, by the return to 2.
    ASSERT_TRUE(waitUntil([&] { return root->depth() == 3 && pageEditor(); })) << "the role's page over the list";
    settle();
    EXPECT_EQ(pageEditor()->roleId(), QStringLiteral("r-2"));
    EXPECT_EQ(shownText(QStringLiteral("appModuleBarTitle")), QStringLiteral("Responsabile sala"));
    EXPECT_GE(pageEditor()->width(), 790) << "the editor takes the page's width";
    shot(QStringLiteral("staff-role-page-800"));

    // Two quick picks: sent one at a time, in the order made.
    const QString path = kRoles + QStringLiteral("/r-2");
    backend.setAnswersHeld(true, path);
    ASSERT_NO_FATAL_FAILURE(tapLevel(QStringLiteral("clients"), 1));
    ASSERT_NO_FATAL_FAILURE(tapLevel(QStringLiteral("payments"), 0));
    EXPECT_EQ(pageEditor()->levelOverride("clients"), StaffLevel::view) << "the pick shows at once";
    EXPECT_EQ(pageEditor()->statusText(), QString::fromUtf8("Salvataggio…"));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), path, 1));
    settle();
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), path), 1) << "the second waits for the first";
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(waitUntil([&] { return pageEditor()->pendingSaves() == 0; }));
    // Read once both saves have ended, so the record is complete and its order is the order of
    // sending.
    const QList<fake::RecordedRequest> puts = backend.requests(QStringLiteral("PUT"), path);
    ASSERT_EQ(puts.size(), 2);
    EXPECT_EQ(puts.at(0).jsonObject(), (QJsonObject{{"permissions", QJsonObject{{"clients", "view"}}}}));
    EXPECT_EQ(puts.at(1).jsonObject(), (QJsonObject{{"permissions", QJsonObject{{"payments", "none"}}}}));
    EXPECT_EQ(pageEditor()->statusText(), QStringLiteral("Salvato"));
    EXPECT_EQ(bundle().role("r-2")->levels.level("clients"), StaffLevel::view);
    EXPECT_EQ(shown<QWidget>(QStringLiteral("roleArea_clients"))->property("level").toString(), QStringLiteral("view"));
    shot(QStringLiteral("staff-role-page-800-saved"));

    // Back: the list again, showing the role's new state.
    auto* bar = shown<AppModuleBar>(QStringLiteral("roleEditorPageBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->closeButton(), nullptr);
    QTest::mouseClick(bar->closeButton(), Qt::LeftButton, {}, bar->closeButton()->rect().center());
    ASSERT_TRUE(waitUntil([&] { return root->depth() == 2 && !pageEditor(); }));
    // The same screen object must be on top again, not a new one built on the way back.
    EXPECT_EQ(root->topPage(), screen);
}

// --- the fake backend's roles ------------------------------------------------------

TEST_F(StaffRolesScreenTest, TheBackendMergesLevelsGuardsTheOwnersRightsAndMovesMembersOfADeletedRole) {
    // Calls the API directly and never opens the screen, so what is checked here is the fake's own
    // behaviour, which the other tests build on.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    const std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
    const auto bundleNow = [&] { return StaffRolesData::fromJson(fake::staffRolesBundle(backend.gym())); };
    const StaffLevelMap before = bundleNow().role("r-2")->levels;
    testsupport::run(api->put(putPath("r-2"), QJsonObject{{"permissions", QJsonObject{{"community", "none"}}}}));
    StaffLevelMap after = before;
    // The expected map is the earlier one with a single area changed. Comparing whole maps also
    // catches an area the backend reset or dropped.
    after.set("community", StaffLevel::none);
    EXPECT_EQ(bundleNow().role("r-2")->levels, after) << "only the area sent changes";

    // Runs a call and returns its status with the error's detail. A call that succeeds counts as
    // 200, so an expected refusal that does not come fails the comparison; 0 means the error came
    // without any response.
    const auto refusal = [&](QCoro::Task<http::HttpResponse>&& call) -> std::pair<int, QString> {
        try {
            testsupport::run(std::move(call));
        } catch (const http::HttpError& e) {
            const int status = e.response() ? e.response()->statusCode : 0;
            const QString detail = e.response() ? e.response()->data.toObject().value("detail").toString() : QString();
            return {status, detail};
        }
        return {200, QString()};
    };
    EXPECT_EQ(refusal(api->put(putPath("r-2"), QJsonObject{{"name", "RECEPTION"}})).first, 409);
    // The spaces and the lower case must both be ignored for this to clash with "Reception".
    EXPECT_FALSE(refusal(api->post(kRoles, QJsonObject{{"name", " reception "}})).second.isEmpty()) << "a clash has a detail";
    EXPECT_EQ(refusal(api->put(putPath("r-2"), QJsonObject{{"permissions", QJsonObject{{"clients", "all"}}}})).first, 400);
    EXPECT_EQ(bundleNow().role("r-2")->levels, after) << "a refused change changes nothing";

    // Members who held only the deleted role move to the role of new members.
    testsupport::run(api->put(QStringLiteral("/api/owner/staff/st-304/roles"), QJsonObject{{"role_ids", QJsonArray{"r-2"}}}));
    testsupport::run(api->del(putPath("r-2")));
    EXPECT_EQ(bundleNow().member("st-304")->roleIds, QStringList{"r-1"});
    EXPECT_EQ(bundleNow().member("st-302")->roleIds, QStringList{"r-1"});

    // Staff may not change roles.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    // The client is read again after the second sign-in, so these calls are made as demo.staff and
    // not as the owner.
    const std::shared_ptr<ApiClient> staffApi = c().read(apiClientProvider);
    EXPECT_EQ(refusal(staffApi->post(kRoles, QJsonObject{{"name", "Mio ruolo"}})).first, 403);
    EXPECT_EQ(refusal(staffApi->put(putPath("r-1"), QJsonObject{{"name", "Capo"}})).first, 403);
    EXPECT_EQ(refusal(staffApi->del(putPath("r-1"))).first, 403);
    // r-2 was deleted above, which leaves r-1 alone. A count of 1 shows that the refused creation
    // added nothing and the refused deletion removed nothing.
    EXPECT_EQ(bundleNow().roles.size(), 1);
}

}  // namespace staff_roles_screen_test
