// The team views shared by the owner's screens and the desk: the staff
// levels and role views with their two rules (a member's roles after a
// switch, the text of a failed roles request), a team member's sheet
// (role line, figures, staff role chips against the fake backend) and the
// gym chips (what they draw, what they send).

#include "widgets/staff_roles_kit.h"
#include "widgets/gym/team_gym_chips.h"
#include "widgets/gym/team_member_sheet.h"

#include "core/http_types.h"
#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "providers/staff_permissions_provider.h"
#include "support/fake_backend.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_toast.h"
#include "widgets/tinted_box.h"

#include <QJsonArray>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace team_sheets_test {

const QString kStaff = QStringLiteral("e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04");  // demo.staff, role "Reception"

// The id serves as the name too, as these tests tell roles apart by id alone.
StaffRole role(const QString& id, bool isDefault = false) {
    StaffRole r;
    r.id = id;
    r.name = id;
    r.isDefault = isDefault;
    return r;
}

StaffRoleMember memberWith(const QStringList& ids) {
    StaffRoleMember m;
    m.id = QStringLiteral("m");
    m.roleIds = ids;
    return m;
}

// Taking away the last role would leave none, so the default role steps in: A without A gives D.
// When the last role is itself the default, the result would be what the member already has, and a
// bundle without roles has no default to offer; both give nullopt, meaning there is nothing to
// change.
TEST(StaffRolesKit, ARoleSwitchAddsAtTheEndRemovesAndFallsBackToTheDefaultRole) {
    StaffRolesData withDefault;
    // D is the default by its flag and not by its place in the list.
    withDefault.roles = {role("A"), role("B"), role("D", true)};
    StaffRolesData none;
    const struct {
        const char* name;
        const StaffRolesData* bundle;
        QStringList ids;
        QString toggled;
        std::optional<QStringList> expected;
    } cases[] = {
        {"add at the end", &withDefault, {"A", "B"}, "D", QStringList{"A", "B", "D"}},
        {"remove one of two", &withDefault, {"A", "B"}, "A", QStringList{"B"}},
        {"the only role gives the default", &withDefault, {"A"}, "A", QStringList{"D"}},
        {"the only role is the default", &withDefault, {"D"}, "D", std::nullopt},
        {"no roles at all", &none, {"A"}, "A", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(staffRolesAfterToggle(*c.bundle, memberWith(c.ids), c.toggled), c.expected) << c.name;
}

// Wraps a failed reply the way a catch block would hand it on, as an exception_ptr. The status is
// always 400, so only the body differs from case to case.
std::exception_ptr replyFailure(const QJsonValue& body) {
    http::HttpResponse reply;
    reply.statusCode = 400;
    reply.data = body;
    return std::make_exception_ptr(http::HttpError(http::ErrorKind::badResponse, {}, reply, QStringLiteral("failed")));
}

TEST(StaffRolesKit, ARolesFailureReadsTheDetailOrTheFallback) {
    const QString fallback = QStringLiteral("Ruolo non assegnato");
    // Only a detail inside a JSON object is used. The other cases are an object without that key,
    // a body that is the bare string "detail", a failure that never had a reply, and an exception
    // that is no HttpError; each gives the fallback.
    EXPECT_EQ(staffRoleError(replyFailure(QJsonObject{{"detail", "Ruolo inesistente"}}), fallback), QStringLiteral("Ruolo inesistente"));
    EXPECT_EQ(staffRoleError(replyFailure(QJsonObject{{"error", "x"}}), fallback), fallback);
    EXPECT_EQ(staffRoleError(replyFailure(QJsonValue(QStringLiteral("detail"))), fallback), fallback);
    EXPECT_EQ(staffRoleError(std::make_exception_ptr(http::HttpError(http::ErrorKind::connectionError, {}, std::nullopt, "x")), fallback),
              fallback);
    EXPECT_EQ(staffRoleError(std::make_exception_ptr(std::runtime_error("x")), fallback), fallback);
}

TEST(StaffRolesKit, TheSummaryListsLevelsFromTheHighestAndTheViewsKeepTheirState) {
    // An untouched map has all eight areas at the lowest level, so they share one line. A level
    // that no area has gets no line, which is why the uniform map below has a single one too.
    EXPECT_EQ(StaffPermissionSummary(StaffLevelMap()).lines(),
              QStringList{"Non vede: Clienti, Documenti e certificati, Abbonamenti e vendite, Incassi e ricevute, Ingressi, "
                          "Corsi e calendario, Community, Profilo palestra"});
    EXPECT_EQ(StaffPermissionSummary(StaffLevelMap::uniform(StaffLevel::edit)).lines().size(), 1);
    EXPECT_TRUE(StaffPermissionSummary(StaffLevelMap::uniform(StaffLevel::edit)).lines().first().startsWith("Modifica: Clienti"));
    StaffLevelMap mixed;
    mixed.set("checkin", StaffLevel::edit);
    mixed.set("clients", StaffLevel::view);
    // Areas are grouped by level, edit before view. The areas not set here would fall into a
    // further line, so only the first two are compared.
    EXPECT_EQ(StaffPermissionSummary(mixed).lines().mid(0, 2), (QStringList{"Modifica: Ingressi", "Vede: Clienti"}));

    // The picker writes into this list through its callback, so the list is declared first and
    // outlives the picker.
    QList<StaffLevel> asked;
    StaffLevelPicker picker(StaffLevel::view, [&](StaffLevel l) { asked << l; });
    picker.tapSegment(StaffLevel::view);
    EXPECT_TRUE(asked.isEmpty()) << "the selected segment does nothing";
    picker.tapSegment(StaffLevel::edit);
    EXPECT_EQ(asked, QList<StaffLevel>{StaffLevel::edit});
    // The same level has two wordings: a short one for the picker's segment and a longer one that
    // opens a line of the summary.
    EXPECT_EQ(StaffLevelPicker::pickerLabel(StaffLevel::none), QStringLiteral("No"));
    EXPECT_EQ(StaffPermissionSummary::levelLabel(StaffLevel::none), QStringLiteral("Non vede"));
    // A chip can be tapped only when it is given a callback; without one it is just a label.
    EXPECT_FALSE(StaffRoleChip("Reception", Qt::blue, true).tappable());
    EXPECT_TRUE(StaffRoleChip("Reception", Qt::blue, false, [] {}).tappable());
}

TEST(TeamMemberSheetRules, TheRoleLineAndTheFiguresFollowTheRole) {
    // The commission is shown as a whole percent, so 12.5 reads 13%, and is left out at 0. Staff
    // have none on their line even when a number is passed, and an owner is worded as a trainer.
    EXPECT_EQ(TeamMemberSheet::roleLine("trainer", 20), QStringLiteral("Trainer · commissione 20%"));
    EXPECT_EQ(TeamMemberSheet::roleLine("trainer", 12.5), QStringLiteral("Trainer · commissione 13%"));
    EXPECT_EQ(TeamMemberSheet::roleLine("trainer", 0), QStringLiteral("Trainer"));
    EXPECT_EQ(TeamMemberSheet::roleLine("staff", 30), QStringLiteral("Staff"));
    EXPECT_EQ(TeamMemberSheet::roleLine("nutritionist", 15), QStringLiteral("Nutrizionista · commissione 15%"));
    EXPECT_EQ(TeamMemberSheet::roleLine("owner", 0), QStringLiteral("Trainer"));
    TeamMemberSheetInputs in;
    in.role = "staff";
    // For staff, figures that are all zero count as no figures, and a single subscription is
    // enough to change that.
    EXPECT_FALSE(TeamMemberSheet::hasNumbers(in));
    in.subCount = 1;
    EXPECT_TRUE(TeamMemberSheet::hasNumbers(in));
    in = TeamMemberSheetInputs();
    // The inputs start afresh here, so the count of 1 set above cannot be what makes the trainer's
    // figures appear.
    in.role = "trainer";
    EXPECT_TRUE(TeamMemberSheet::hasNumbers(in)) << "a trainer's zeros are shown";
}

// Holds one window for all the widgets of a test. The widgets work on the container of the
// signed-in session, so the window is destroyed before the base class ends that session.
class TeamSheetsTest : public testsupport::SessionTest {
protected:
    void TearDown() override {
        window.reset();
        SessionTest::TearDown();
    }
    // Made on first use, so a test that puts no widget opens no window.
    QWidget* host() {
        if (!window) {
            window = std::make_unique<QWidget>();
            window->resize(700, 800);
            window->show();
        }
        return window.get();
    }
    template <typename T>
    T* put(T* w) {
        // The host becomes the owner, so callers pass a plain new and need not delete. setParent
        // hides a widget, hence the show afterwards. Waiting for quiet lets the widget's first
        // requests finish before the test looks at it.
        w->setParent(host());
        w->resize(600, 700);
        w->show();
        testsupport::waitUntilQuiet();
        return w;
    }
    std::unique_ptr<QWidget> window;
};

TEST_F(TeamSheetsTest, AStaffSheetSwitchesOneRoleAtATimeAndNeverLeavesNone) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    TeamMemberSheetInputs in;
    in.id = kStaff;
    in.username = "demo.staff";
    in.role = "staff";
    auto* sheet = put(new TeamMemberSheet(session->container(), in));
    // Searched anew at each call, since the sheet may replace its chips when a reply comes in.
    const auto chips = [&] { return sheet->findChildren<StaffRoleChip*>(QStringLiteral("staffRoleChip")); };
    // The chips come with the roles read from the backend, in the order r-1, r-2; the indexes
    // below rest on that.
    ASSERT_TRUE(testsupport::waitUntil([&] { return chips().size() == 2; }));
    EXPECT_FALSE(sheet->findChild<QWidget*>(QStringLiteral("teamSheetNumbers"))) << "a staff member without figures";
    EXPECT_TRUE(chips().at(0)->selected());
    EXPECT_FALSE(chips().at(1)->selected());

    // The only role, and the default one: refused without a request.
    const QString path = QStringLiteral("/api/owner/staff/") + kStaff + QStringLiteral("/roles");
    // toggleRole is a coroutine. Started detached it behaves like a tap, and the wait after it
    // gives a request the time to go out, so that a count of 0 means something.
    platform::runDetached(sheet->toggleRole("r-1"));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), path), 0);

    // With the answer held back, the sheet stays in the middle of saving, and the second tap and
    // the unchanged chips can be checked at that point.
    backend.setAnswersHeld(true, path);
    platform::runDetached(sheet->toggleRole("r-2"));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), path, 1));
    EXPECT_EQ(sheet->savingRoles(), QStringList{"r-2"});
    platform::runDetached(sheet->toggleRole("r-1"));
    EXPECT_FALSE(chips().at(1)->selected()) << "the chips follow only the reply";
    // Holding is switched off first and the waiting answer is let go after that, so later requests
    // on this path are answered at once.
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet->savingRoles().isEmpty() && chips().size() == 2 && chips().at(1)->selected(); }));
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), path), 1) << "a tap while one saves is ignored";
    // The PUT carries the member's complete list of roles and not just the change, with the new
    // role at the end.
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), path).first().jsonObject(), (QJsonObject{{"role_ids", QJsonArray{"r-1", "r-2"}}}));

    // Both roles are held by now, so dropping r-1 is allowed and does reach the backend, unlike
    // the first tap in this test.
    backend.script(QStringLiteral("PUT"), path, fake::Reply::detail(409, QStringLiteral("Ruolo bloccato")), 1);
    platform::runDetached(sheet->toggleRole("r-1"));
    // An empty savingRoles alone would also be true before the request starts; the count of 2
    // shows that it went out.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet->savingRoles().isEmpty() && backend.count(QStringLiteral("PUT"), path) == 2; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(chips().at(0)->selected()) << "a refusal keeps the bundle's state";
}

TEST_F(TeamSheetsTest, AnAccountOutsideTheStaffIsSaidSo) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    TeamMemberSheetInputs in;
    // An id that is not among the staff. The roles part then shows a note, while the figures are
    // still drawn, because they come from the inputs.
    in.id = "nobody";
    in.role = "staff";
    in.totalRevenue = 10;
    auto* sheet = put(new TeamMemberSheet(session->container(), in));
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet->findChild<QLabel*>(QStringLiteral("teamSheetRolesNote")) != nullptr; }));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("teamSheetRolesNote"))->text(),
              QStringLiteral("Questo account non fa parte dello staff della palestra."));
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("teamSheetNumbers"))) << "figures above 0 are shown";
    // No username was given, so the avatar has no initial to show and falls back to a question
    // mark.
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("teamSheetAvatar"))->property("letter").toString(), QStringLiteral("?"));
}

TEST_F(TeamSheetsTest, GymChipsDrawOnlyForSeveralGymsAndSendTheOwnersGymsInOrder) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));  // one gym
    auto* single = put(new TeamGymChips(session->container(), QJsonObject{{"id", "x"}, {"gym_ids", QJsonArray{"g1"}}}, {}));
    EXPECT_TRUE(single->findChildren<TintedBox*>().isEmpty()) << "one gym: nothing drawn";
    // Deleting a child takes it off its parent, so the host will not delete it a second time. It
    // goes before the next sign-in.
    delete single;

    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    int saved = 0;
    // A mixed list on purpose: a number, a gym that is not the owner's, and one that is.
    const QJsonObject member{{"id", "g1-team-2"}, {"gym_ids", QJsonArray{7, "g3", "g1"}}, {"current_gym_id", "g1"}};
    // Counts how often a save is reported. The co_return makes the lambda a coroutine, as its Task
    // return type requires.
    auto* chips = put(new TeamGymChips(session->container(), member, [&saved]() -> QCoro::Task<void> {
        ++saved;
        co_return;
    }));
    EXPECT_EQ(chips->ids(), (QStringList{"7", "g3", "g1"})) << "numbers read as their text";
    // Three chips: one for each of the owner's two gyms and one for all of them. Neither 7 nor g3
    // gets a chip, though both stay in ids().
    ASSERT_TRUE(testsupport::waitUntil([&] { return chips->property("chips").toStringList().size() == 3; }));
    EXPECT_EQ(chips->property("chips").toStringList().last(), QStringLiteral("Tutte")) << "a gym of someone else does not count";
    const QString path = QStringLiteral("/api/owner/trainers/g1-team-2/gyms");
    backend.script(QStringLiteral("PUT"), path, fake::Reply::json(QJsonObject{{"gym_ids", QJsonArray{"7", "g3", "g1", "g2"}}}), 1);
    platform::runDetached(chips->toggleGym("g2"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return saved == 1; }));
    // Both PUTs of this test go to the same path, so last() picks the newest one.
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), path).last().jsonObject(),
              (QJsonObject{{"gym_ids", QJsonArray{"7", "g3", "g1", "g2"}}}))
        << "the other ids go again";
    // The scripted reply differs from what is sent, on purpose. Choosing all sends only the
    // owner's gyms, g1 and g2, without 7 and g3, and the ids afterwards are the reply's single g2,
    // which shows that the widget takes over the answer and not its own request.
    backend.script(QStringLiteral("PUT"), path, fake::Reply::json(QJsonObject{{"gym_ids", QJsonArray{"g2"}}}), 1);
    platform::runDetached(chips->chooseAll());
    ASSERT_TRUE(testsupport::waitUntil([&] { return saved == 2; }));
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), path).last().jsonObject(), (QJsonObject{{"gym_ids", QJsonArray{"g1", "g2"}}}));
    EXPECT_EQ(chips->ids(), QStringList{"g2"}) << "the reply's gyms";
    // The current gym stays g1 even though the new list no longer holds it.
    EXPECT_EQ(chips->currentId(), QStringLiteral("g1")) << "no current gym in the reply: unchanged";

    auto* anonymous = put(new TeamGymChips(session->container(), QJsonObject{{"gym_ids", QJsonArray{"g1"}}}, {}));
    // With an empty id the path would have two slashes in a row, so this is where a request sent
    // by mistake would be recorded. The count is taken before the tap and compared after it.
    const int before = backend.count(QStringLiteral("PUT"), QStringLiteral("/api/owner/trainers//gyms"));
    platform::runDetached(anonymous->toggleGym("g2"));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // The tap that sends nothing must not leave the widget marked as saving either.
    EXPECT_FALSE(anonymous->saving());
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), QStringLiteral("/api/owner/trainers//gyms")), before) << "no id: nothing sent";
}

}  // namespace team_sheets_test
