// The gym switcher: tile logos (relative, absolute, empty) and initials
// ("P" without a name), the gym in use, the gym a creation moves into (the
// refreshed list's, else built from the reply or the typed name); and
// against the fake backend one gym, a creation that lists and switches into
// the new gym, a reply without "id" that stays, and a refused creation.

#include "widgets/gym/gym_switcher_sheet.h"

#include "config/api_config.h"
#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "providers/gym_providers.h"
#include "support/fake_backend.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/tinted_box.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace gym_switcher_sheet_test {

using namespace gym_switcher;

// A gym with only an id and a name, enough for the rules below and for _switchTo.
GymInfo gym(const char* id, const char* name) {
    GymInfo g;
    g.id = QString::fromLatin1(id);
    g.name = QString::fromUtf8(name);
    return g;
}

// The sheet's free functions on their own: what a tile shows, which gym counts as the one in use,
// and which gym is opened after a creation.
TEST(GymSwitcherRules, LogosInitialsAndTheGymsChosen) {
    EXPECT_EQ(tileLogoUrl(std::nullopt), std::nullopt);
    // Spaces only count as no logo. An absolute address is used as it is, and a path from the
    // backend gets the API's base address in front.
    EXPECT_EQ(tileLogoUrl(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(tileLogoUrl(QStringLiteral("https://cdn.example.com/l.png")), QStringLiteral("https://cdn.example.com/l.png"));
    EXPECT_EQ(tileLogoUrl(QStringLiteral("/uploads/gym-logos/g1.png")), ApiConfig::baseUrl() + QStringLiteral("/uploads/gym-logos/g1.png"));
    EXPECT_EQ(tileInitial(QString()), QStringLiteral("P"));
    EXPECT_EQ(tileInitial(QStringLiteral(" movara")), QStringLiteral("M"));
    const QList<GymInfo> gyms{gym("g1", "Milano"), gym("g2", "Torino")};
    EXPECT_EQ(gymInUse(gyms, QStringLiteral("g2"), QStringLiteral("g1"), std::nullopt), QStringLiteral("g2")) << "the identity's own gym";
    // "brand" is no gym in the list, so the next id given decides, and it wins over the one after
    // it. With no usable id at all, the first gym of the list is taken.
    EXPECT_EQ(gymInUse(gyms, QStringLiteral("brand"), QStringLiteral("g2"), QStringLiteral("g1")), QStringLiteral("g2"));
    EXPECT_EQ(gymInUse(gyms, QStringLiteral("brand"), std::nullopt, std::nullopt), QStringLiteral("g1"));
    // Three steps: the gym with the new id from the list, else a gym named by the reply, else one
    // with the typed name. "g9" is not in the list, so the last two lines fall through to the
    // reply and then to "Typed".
    EXPECT_EQ(gymToOpen(gyms, "g2", {}, "x").name, QStringLiteral("Torino"));
    EXPECT_EQ(gymToOpen(gyms, "g9", {{"name", "Bergamo"}}, "Typed").name, QStringLiteral("Bergamo"));
    EXPECT_EQ(gymToOpen(gyms, "g9", {}, "Typed").name, QStringLiteral("Typed"));
}

// Shows the sheet in a bare window on top of a session test. Each test signs in by itself, since
// the owner and the staff member see different gyms.
class GymSwitcherTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(900, 800);
        window->show();
    }
    void TearDown() override {
        // The window goes first, and the sheet with it, while the session whose container the
        // sheet was given is still there.
        window.reset();
        SessionTest::TearDown();
    }
    GymSwitcherSheet* sheet() const { return window->findChild<GymSwitcherSheet*>(QStringLiteral("gymSwitcherSheet")); }
    QList<TintedBox*> tiles() const { return sheet()->findChildren<TintedBox*>(QStringLiteral("gymSwitcherRow")); }
    // Returns once the sheet has at least one tile. It does not reset closed, so a test that opens
    // the sheet a second time has to do that first.
    void open() {
        testsupport::start(showGymSwitcherSheet(window.get(), session->container()), closed);
        ASSERT_TRUE(testsupport::waitUntil([&] { return sheet() != nullptr && !tiles().isEmpty(); }));
    }
    // Starts the creation without waiting for it, because it stops at the name prompt that is
    // filled in here. It returns as soon as the create button is pressed; the answer of the
    // backend is for the caller to wait for.
    void createNamed(const QString& name) {
        platform::runDetached(sheet()->_createGym());
        ASSERT_TRUE(testsupport::waitUntil([&] { return window->findChild<QLineEdit*>(QStringLiteral("newGymName")) != nullptr; }));
        window->findChild<QLineEdit*>(QStringLiteral("newGymName"))->setText(name);
        window->findChild<AppActionButton*>(QStringLiteral("newGymCreate"))->activate();
    }
    std::unique_ptr<QWidget> window;
    // done turns true when the sheet has closed. It carries no value: the gym to move into is read
    // from pendingGymSwitchProvider.
    testsupport::Pending<std::monostate> closed;
};

// Three creations in a row: one that succeeds and closes the sheet, one whose reply has no id, and
// one that is refused. The last two leave the sheet open.
TEST_F(GymSwitcherTest, ACreatedGymIsListedAndSwitchedIntoAndAReplyWithoutIdStays) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    open();
    ASSERT_EQ(tiles().size(), 2);
    EXPECT_TRUE(tiles().at(0)->property("active").toBool());
    // Keeps the creation unfinished, so that the busy sheet can be looked at.
    backend.setAnswersHeld(true, "/api/owner/gyms");
    createNamed(QStringLiteral("Movara Bergamo"));
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/owner/gyms", 1));
    // A marker takes the place of a gym id while a gym is being created.
    EXPECT_EQ(sheet()->busy(), QStringLiteral("__new__"));
    EXPECT_FALSE(window->findChild<AppActionButton*>(QStringLiteral("gymSwitcherNew"))->isShownEnabled());
    EXPECT_EQ(window->findChild<AppActionButton*>(QStringLiteral("gymSwitcherNew"))->label(), QStringLiteral("Un attimo…"));
    // Calls the switch directly, past the tiles, so the refusal has to come from _switchTo itself.
    sheet()->_switchTo(gym("g2", "Torino"));
    EXPECT_FALSE(session->container().read(pendingGymSwitchProvider)) << "no switch while a gym is being made";
    backend.setAnswersHeld(false, "/api/owner/gyms");
    backend.releaseHeld("/api/owner/gyms");
    ASSERT_TRUE(testsupport::waitUntil([&] { return closed.done; }));
    const std::optional<GymInfo> pending = session->container().read(pendingGymSwitchProvider);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->name, QStringLiteral("Movara Bergamo"));
    // Exactly one read, made after the creation: opening the sheet sent none of its own.
    EXPECT_EQ(backend.count("GET", "/api/owner/gyms"), 1) << "the list was read again";
    bool listed = false;
    for (const GymInfo& g : session->container().read(ownerGymsProvider)) listed |= g.id == pending->id;
    EXPECT_TRUE(listed);

    // Emptied by hand, so that the check after the next creation cannot be met or broken by the
    // first gym.
    session->container().notifier(pendingGymSwitchProvider).set(std::nullopt);
    closed = {};
    open();
    // The creation succeeds but its reply gives only a name. The list is still read again, yet no
    // switch is set, since there is no id to switch to.
    backend.script("POST", "/api/owner/gyms", fake::Reply::json(QJsonObject{{"name", "Senza id"}}), 1);
    createNamed(QStringLiteral("Senza id"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count("GET", "/api/owner/gyms") == 2 && !sheet()->busy(); }));
    EXPECT_FALSE(closed.done) << "no id: the owner stays";
    EXPECT_FALSE(session->container().read(pendingGymSwitchProvider));

    backend.script("POST", "/api/owner/gyms", fake::Reply::detail(500, QStringLiteral("x")), 1);
    createNamed(QStringLiteral("Ancora"));
    // The third POST of the test, after the one that worked and the one without an id. Waiting for
    // busy to clear shows that a refusal makes the sheet usable again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count("POST", "/api/owner/gyms") == 3 && !sheet()->busy(); }));
    EXPECT_EQ(backend.count("GET", "/api/owner/gyms"), 2) << "a refused creation reloads nothing";
    window->findChild<AppActionButton*>(QStringLiteral("gymSwitcherClose"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return closed.done; }));
}

// The name prompt is named for screen readers and starts each typed word with a capital; what is pasted or
// corrected stays as it is.
TEST_F(GymSwitcherTest, TheNewGymsNameIsNamedAndStartsEachWordWithACapital) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    open();
    platform::runDetached(sheet()->_createGym());
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->findChild<QLineEdit*>(QStringLiteral("newGymName")) != nullptr; }));
    QLineEdit* field = window->findChild<QLineEdit*>(QStringLiteral("newGymName"));
    // The interface belongs to Qt's accessibility cache and is not deleted here.
    QAccessibleInterface* named = QAccessible::queryAccessibleInterface(field);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->text(QAccessible::Name), QStringLiteral("Nome della palestra")) << "what a screen reader calls the field";
    // Goes in key by key, so each letter passes through the field's handling of typed text: the
    // first letter and those after a space come out as capitals.
    QTest::keyClicks(field, QStringLiteral("movara fitness bergamo"));
    EXPECT_EQ(field->text(), QStringLiteral("Movara Fitness Bergamo"));
    // setText puts the whole text in at once, with no key presses, and the small letters stay.
    field->setText(QStringLiteral("movara di bergamo"));
    EXPECT_EQ(field->text(), QStringLiteral("movara di bergamo"));
    window->findChild<AppActionButton*>(QStringLiteral("newGymCancel"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->findChild<QLineEdit*>(QStringLiteral("newGymName")) == nullptr; }));
    // Cancelling the prompt ends the creation before any request is made.
    EXPECT_EQ(backend.count("POST", "/api/owner/gyms"), 0);
}

TEST_F(GymSwitcherTest, OneGymIsTheActiveOneAndDoesNotReact) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    // The active gym is set by hand before the sheet opens, so that its tile is marked from the
    // start.
    session->container().notifier(activeGymIdProvider).set(QStringLiteral("g1"));
    open();
    ASSERT_GE(tiles().size(), 1);
    TintedBox* tile = tiles().first();
    EXPECT_TRUE(tile->property("active").toBool());
    EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("gymSwitcherHint"))->text(), QStringLiteral("Palestra attiva"));
    // Return on the focused tile is the keyboard's way of choosing it, and for the gym already in
    // use it must do nothing.
    tile->setFocus();
    QTest::keyClick(tile, Qt::Key_Return);
    // The next two checks are about things that do not happen, so pending work is given time to
    // finish first.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(closed.done);
    EXPECT_FALSE(session->container().read(pendingGymSwitchProvider));
    // The ignored tile has not made the sheet busy: a new gym can still be created.
    EXPECT_TRUE(window->findChild<AppActionButton*>(QStringLiteral("gymSwitcherNew"))->isShownEnabled());
}

}  // namespace gym_switcher_sheet_test
