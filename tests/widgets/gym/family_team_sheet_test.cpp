// The team of the owner's gyms: the member lines (staying in one gym, only
// in one, also in others and where they are today), the avatar letter; and
// against the fake backend the blocks per gym with the shared trainer in
// both, a chip save that reloads the whole dialog, and a failed load whose
// error stays on screen while "Riprova" waits for the new reply.

#include "widgets/gym/family_team_sheet.h"

#include "platform/crash_reporting.h"
#include "support/fake_backend.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/gym/team_gym_chips.h"

#include <QJsonArray>
#include <QLabel>
#include <gtest/gtest.h>

namespace family_team_sheet_test {

using family_team::detailLine;

// Each row goes straight into detailLine, with no window and no backend. The line has up to three
// parts joined by " · ": the role word, where the member works, and today's gym. A missing or
// unlisted role reads as "Trainer". Without can_share the member stays in the gym asked about,
// even when gym_names lists two.
TEST(FamilyTeamRules, TheLineTellsWhereTheMemberWorks) {
    const struct {
        const char* name;
        QJsonObject member;
        const char* gym;
        const char* line;
    } cases[] = {
        {"staff stay", {{"role", "staff"}, {"can_share", false}}, "Milano", "Staff · resta in Milano"},
        {"no role reads as trainer", {{"gym_names", QJsonArray{"Milano", "Torino"}}}, "Milano", "Trainer · resta in Milano"},
        {"one gym only", {{"role", "trainer"}, {"can_share", true}, {"gym_names", QJsonArray{"Milano"}}}, "Milano",
         "Trainer · solo in Milano"},
        {"also elsewhere, here today",
         {{"role", "nutritionist"}, {"can_share", true}, {"gym_names", QJsonArray{"Milano", "Torino"}}, {"here", true},
          {"current_gym_name", "Milano"}},
         "Milano", "Nutrizionista · anche in Torino"},
        {"also elsewhere, there today",
         {{"role", "nutritionist"}, {"can_share", true}, {"gym_names", QJsonArray{"Milano", "Torino", "Bergamo"}}, {"here", false},
          {"current_gym_name", "Milano"}},
         "Torino", "Nutrizionista · anche in Milano, Bergamo · oggi in Milano"},
        {"today unknown", {{"role", "coach"}, {"can_share", true}, {"gym_names", QJsonArray{"Milano", "Torino"}}}, "Torino",
         "Trainer · anche in Milano"},
    };
    // The gym passed in is the block the line is shown under, so it is left out of "anche in": for
    // Torino, with Milano, Torino and Bergamo, the line names Milano and Bergamo. "oggi in" is
    // added only when "here" is given as false; the last row has no "here" and ends after the
    // gyms.
    for (const auto& c : cases)
        EXPECT_EQ(detailLine(c.member, QString::fromUtf8(c.gym)), QString::fromUtf8(c.line)) << c.name;
    // An empty name has no first letter, so a fixed "?" stands in; otherwise the first character
    // is upper-cased.
    EXPECT_EQ(family_team::avatarLetter(QString()), QStringLiteral("?"));
    EXPECT_EQ(family_team::avatarLetter(QStringLiteral("marco.b")), QStringLiteral("M"));
}

class FamilyTeamSheetTest : public testsupport::SessionTest {
protected:
    // The sign-in needs the session of the base fixture, so the base runs first. A failed ASSERT
    // here keeps the test body from running.
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
        window = std::make_unique<QWidget>();
        window->resize(900, 900);
        window->show();
    }
    // The window goes before the session, because the sheet inside it works on the session's
    // container.
    void TearDown() override {
        window.reset();
        SessionTest::TearDown();
    }
    // Null while no sheet is in the window, so the waits test the pointer before they ask it
    // anything. lines() needs an open sheet.
    FamilyTeamSheet* sheet() const { return window->findChild<FamilyTeamSheet*>(QStringLiteral("familyTeamSheet")); }
    QStringList lines() const {
        QStringList out;
        for (QLabel* l : sheet()->findChildren<QLabel*>(QStringLiteral("familyTeamDetail"))) out << l->text();
        return out;
    }
    std::unique_ptr<QWidget> window;
    // Kept in the fixture, since a test may end with the sheet still open and its task unfinished.
    testsupport::Pending<std::monostate> closed;
};

TEST_F(FamilyTeamSheetTest, EachGymListsItsTeamAndAChipSaveReloadsEveryLine) {
    testsupport::start(showFamilyTeamSheet(window.get(), session->container()), closed);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet() && !sheet()->loading(); }));
    ASSERT_EQ(sheet()->gyms().size(), 2);
    EXPECT_EQ(sheet()->gyms().at(0).value("is_current"), QJsonValue(true));
    const QString sharedLine = QStringLiteral(" · anche in Movara Fitness Torino");
    // One matching line in either block is enough, so the flags are gathered over all lines
    // instead of expecting a fixed order.
    bool shared = false, staff = false;
    for (const QString& l : lines()) {
        shared |= l.endsWith(sharedLine);
        staff |= l == QStringLiteral("Staff · resta in Movara Fitness Milano");
    }
    EXPECT_TRUE(shared) << lines().join('\n').toStdString();
    EXPECT_TRUE(staff) << lines().join('\n').toStdString();

    // The shared trainer's chips: taking Torino away saves and reloads the whole dialog.
    TeamGymChips* chips = nullptr;
    // The shared trainer is recognised by two chosen gyms. The loop doesn't stop at the first
    // match, so the last one found is used.
    for (TeamGymChips* c : sheet()->findChildren<TeamGymChips*>())
        if (c->ids().size() == 2) chips = c;
    ASSERT_NE(chips, nullptr);
    // Counted before the save, so that the reload shows as exactly one more read.
    const int before = backend.count("GET", "/api/owner/team/family");
    platform::runDetached(chips->toggleGym(QStringLiteral("g2")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count("GET", "/api/owner/team/family") == before + 1 && !lines().isEmpty(); }));
    // The count rises when the request arrives, while the old lines may still be on screen; this
    // second wait is for the new lines.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const QString& l : lines())
            if (l.endsWith(sharedLine)) return false;
        return true;
    })) << "no line names the other gym any more";
    EXPECT_EQ(backend.count("PUT", "/api/owner/trainers/g1-team-1/gyms"), 1);
}

TEST_F(FamilyTeamSheetTest, AFailedLoadOffersRiprovaAndKeepsTheErrorUntilTheReply) {
    // Scripted for one request only: the retry gets the backend's usual answer.
    backend.script("GET", "/api/owner/team/family", fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    testsupport::start(showFamilyTeamSheet(window.get(), session->container()), closed);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet() && sheet()->errorText().has_value(); }));
    EXPECT_EQ(sheet()->errorText(), QStringLiteral("Non riesco a caricare il team delle palestre."));
    // Held before the press, so the state between request and reply can be looked at. The 2
    // awaited below counts the failed load and the retry.
    backend.setAnswersHeld(true, "/api/owner/team/family");
    window->findChild<AppActionButton*>(QStringLiteral("familyTeamRetry"))->activate();
    ASSERT_TRUE(backend.waitForRequests("GET", "/api/owner/team/family", 2));
    EXPECT_TRUE(sheet()->errorText().has_value()) << "the error stays while the new reply is on its way";
    EXPECT_FALSE(sheet()->loading());
    backend.setAnswersHeld(false, "/api/owner/team/family");
    backend.releaseHeld("/api/owner/team/family");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet()->errorText() && !lines().isEmpty(); }));
    window->findChild<AppActionButton*>(QStringLiteral("familyTeamClose"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return closed.done; }));
}

}  // namespace family_team_sheet_test
