// The reach wizard of the calendars' edit modes: its two pages, the
// decision each path gives, the date picker's bounds, a "Per sempre" that
// cannot be offered, and a dialog that only its actions close.

#include "widgets/calendar/schedule_edit_wizard.h"

#include "core/wall_clock.h"
#include "utils/date_format_pref.h"
#include "widgets/app_button.h"
#include "widgets/date_picker.h"
#include "widgets/overlay_fixture.h"
#include "widgets/overlay_host.h"

#include <QLabel>

namespace {

// Runs the wizard the way a user meets it: open() shows it over the test window, press() clicks
// its buttons by object name, and the tests then read the labels, the wizard's own state or the
// decision. That decision arrives through pending, which open() clears and starts anew, so one
// test can open several wizards in turn. Every step waits for the window to go quiet before
// anything is read. Dates are counted from today(), so the expected days hold whenever the tests
// run.
class ScheduleEditWizardTest : public testsupport::OverlayWindowTest {
protected:
    // The wizard as a dialog, its decision filled in when it closes.
    ScheduleEditWizard* open(ScheduleEditWizardInputs inputs) {
        // A second open() in one test must not find done still set by the wizard before it.
        pending.reset();
        testsupport::start(showScheduleEditWizard(window.get(), std::move(inputs)), pending);
        finish();
        return find<ScheduleEditWizard>(QStringLiteral("scheduleEditWizard"));
    }
    // ASSERT_TRUE needs a function that returns void, so open(), which returns the wizard, waits
    // through this one. A failure here leaves finish() only; the caller goes on.
    void finish() { ASSERT_TRUE(testsupport::waitUntilQuiet()); }
    // A missing button leaves press() but not the test, so later checks of the same test still run
    // and may fail as well.
    void press(const QString& name) {
        auto* b = find<KitPressable>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        clickOn(b);
        finish();
    }
    QDate today() const { return core::currentDate(); }
    testsupport::Pending<std::optional<ScheduleEditDecision>> pending;
};

// Each case opens a fresh wizard, presses its buttons in order and compares the whole decision.
// The last press of each list is the one that closes the dialog.
TEST_F(ScheduleEditWizardTest, EachPathGivesItsDecision) {
    // Ten days ahead, so a reach counted from today instead of the anchor would miss: the month
    // must end at today + 40, not today + 30.
    const QDate anchor = today().addDays(10);
    struct Case {
        const char* what;
        bool recurring;
        QStringList presses;
        ScheduleEditDecision expected;
    };
    // A chip's decision carries both the last day and the number of days. The month is 30 days,
    // not a calendar month.
    ScheduleEditDecision month;
    month.until = anchor.addDays(30);
    month.repeatDays = 30;
    ScheduleEditDecision week;
    week.until = anchor.addDays(7);
    week.repeatDays = 7;
    // For ever goes alone: no last day and no number of days beside it.
    ScheduleEditDecision forever;
    forever.forever = true;
    ScheduleEditDecision discard;
    discard.discard = true;
    // An empty expected decision means these lessons only. The case that goes back from "for ever"
    // expects it too, so a choice left on the second page must not leak into the answer. Discard
    // likewise carries no reach although later dates were chosen first.
    const QList<Case> cases{
        {"no weekly lesson: only a confirmation", false, {"wizardPrimary"}, {}},
        {"these lessons only", true, {"wizardPrimary"}, {}},
        {"later dates, the preselected month", true, {"wizardFuture", "wizardPrimary", "wizardApply"}, month},
        {"later dates, one week", true, {"wizardFuture", "wizardPrimary", "wizardHorizon0", "wizardApply"}, week},
        {"for ever", true, {"wizardFuture", "wizardPrimary", "wizardForever", "wizardApply"}, forever},
        {"for ever, then back to these lessons only", true,
         {"wizardFuture", "wizardPrimary", "wizardForever", "wizardBack", "wizardOnlyThese", "wizardPrimary"}, {}},
        {"discard", true, {"wizardFuture", "wizardDiscard"}, discard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScheduleEditWizardInputs inputs;
        inputs.moved = 1;
        inputs.touchesRecurring = c.recurring;
        inputs.anchor = anchor;
        ScheduleEditWizard* wizard = open(inputs);
        ASSERT_NE(wizard, nullptr);
        // Without a weekly lesson there are no later dates to change, so the choice itself is
        // absent.
        EXPECT_EQ(find<KitPressable>(QStringLiteral("wizardFuture")) != nullptr, c.recurring);
        for (const QString& name : c.presses) press(name);
        ASSERT_TRUE(pending.done);
        // Two layers: the outer value says the dialog answered, the inner one that the answer is a
        // decision.
        ASSERT_TRUE(pending.value && *pending.value);
        EXPECT_EQ(**pending.value, c.expected);
        // The closed wizard must leave the overlay before the next case looks one up by the same
        // name.
        EXPECT_TRUE(OverlayHost::of(window.get())->entries().isEmpty());
    }

    // "Continua a modificare" answers nothing.
    ScheduleEditWizardInputs inputs;
    inputs.removed = 2;
    open(inputs);
    press(QStringLiteral("wizardKeepEditing"));
    ASSERT_TRUE(pending.done);
    // The inner optional is empty, which sets this answer apart from discarding: that one is a
    // decision with discard set.
    EXPECT_FALSE(*pending.value);
}

TEST_F(ScheduleEditWizardTest, PagesSayWhatTheyDoAndOnlyTheActionsClose) {
    ScheduleEditWizardInputs inputs;
    inputs.moved = 1;
    inputs.reassigned = 3;
    inputs.touchesRecurring = true;
    inputs.anchor = today().addDays(3);
    ScheduleEditWizard* wizard = open(inputs);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->titleText(), QStringLiteral("Confermare le modifiche?"));
    // One moved lesson takes the singular and three trainers the plural; nothing was removed, so
    // no part speaks of it.
    EXPECT_EQ(labelText(QStringLiteral("wizardSummary")), QString::fromUtf8("1 lezione spostata · 3 trainer cambiati"));
    EXPECT_EQ(wizard->actionLabels(), (QStringList{"Continua a modificare", "Scarta", "Conferma"}));
    press(QStringLiteral("wizardFuture"));
    // With later dates chosen the primary button leads to the second page instead of confirming,
    // and its label says so.
    EXPECT_EQ(wizard->actionLabels(), (QStringList{"Continua a modificare", "Scarta", "Avanti"}));

    // A click outside and Escape leave it open.
    clickAt({4, 4});
    QTest::keyClick(window.get(), Qt::Key_Escape);
    finish();
    EXPECT_FALSE(pending.done);
    ASSERT_EQ(OverlayHost::of(window.get())->entries().size(), 1);

    press(QStringLiteral("wizardPrimary"));
    // Steps count from 0, so the second page is 1.
    EXPECT_EQ(wizard->step(), 1);
    EXPECT_EQ(wizard->titleText(), QStringLiteral("Fino a quando?"));
    EXPECT_EQ(wizard->actionLabels(), (QStringList{"Indietro", "Applica"}));
    // Built with the app's own date formatter, so the check does not depend on one written form of
    // dates.
    const QString monthOn = formatIsoDate(inputs.anchor->addDays(30).toString(Qt::ISODate));
    EXPECT_EQ(labelText(QStringLiteral("wizardReach")), QStringLiteral("Modifiche applicate fino al ") + monthOn);
    press(QStringLiteral("wizardForever"));
    EXPECT_EQ(labelText(QStringLiteral("wizardReach")), QStringLiteral("Modifiche applicate per sempre"));
    // Back and forth keeps the choice.
    press(QStringLiteral("wizardBack"));
    EXPECT_TRUE(wizard->appliesToFuture());
    press(QStringLiteral("wizardPrimary"));
    EXPECT_TRUE(wizard->foreverSelected());
    press(QStringLiteral("wizardApply"));
    ASSERT_TRUE(pending.done && pending.value && *pending.value);
    EXPECT_TRUE((*pending.value)->forever);
}

// Follows one reach through its three sources: the preselected month, a day from the picker, then
// a chip again.
TEST_F(ScheduleEditWizardTest, ThePickerCountsFromTodayForAPastAnchorAndAChipDropsThePickedDate) {
    ScheduleEditWizardInputs inputs;
    inputs.moved = 2;
    inputs.touchesRecurring = true;
    inputs.anchor = today().addDays(-20);
    ScheduleEditWizard* wizard = open(inputs);
    EXPECT_EQ(wizard->anchorDay(), today()) << "an anchor in the past counts from today";
    press(QStringLiteral("wizardFuture"));
    press(QStringLiteral("wizardPrimary"));
    press(QStringLiteral("wizardPickDate"));
    AppDatePicker* picker = find<AppDatePicker>(QStringLiteral("appDatePicker"));
    // When the name finds no picker, a visible one among the window's children is taken. The loop
    // does not stop at the first, so the last visible one wins.
    if (!picker)
        for (AppDatePicker* p : window->findChildren<AppDatePicker*>())
            if (p->isVisible()) picker = p;
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selected(), today().addDays(30)) << "it opens on the reach shown";
    // Its bounds: the day after the anchor … a year after it.
    picker->chooseDay(today());
    // A day out of bounds is ignored, not moved to the nearest bound: that would have selected
    // tomorrow.
    EXPECT_EQ(picker->selected(), today().addDays(30)) << "today itself is not offered";
    picker->chooseDay(today().addDays(366));
    EXPECT_EQ(picker->selected(), today().addDays(30)) << "nor more than a year";
    picker->chooseDay(today().addDays(45));
    picker->confirm();
    finish();
    EXPECT_EQ(wizard->customUntil(), std::optional<QDate>(today().addDays(45)));
    // The picked day is already the wizard's decision before Applica is pressed.
    EXPECT_EQ(wizard->decision().until, std::optional<QDate>(today().addDays(45)));
    EXPECT_EQ(wizard->decision().repeatDays, std::nullopt) << "a picked date sends no number of days";
    EXPECT_EQ(labelText(QStringLiteral("wizardReach")),
              QStringLiteral("Modifiche applicate fino al ") + formatIsoDate(today().addDays(45).toString(Qt::ISODate)));
    // A chip drops the date again.
    press(QStringLiteral("wizardHorizon3"));
    // The picked day and a chip exclude each other. Were the day kept, until would stay at 45 days
    // instead of the chip's 91.
    EXPECT_EQ(wizard->customUntil(), std::nullopt);
    EXPECT_EQ(wizard->decision().repeatDays, std::optional<int>(91));
    EXPECT_EQ(wizard->decision().until, std::optional<QDate>(today().addDays(91)));
    press(QStringLiteral("wizardApply"));
    EXPECT_TRUE(pending.done);
}

TEST_F(ScheduleEditWizardTest, ABlockedForeverShowsWhyAndCannotBeChosen) {
    ScheduleEditWizardInputs inputs;
    inputs.moved = 1;
    inputs.touchesRecurring = true;
    inputs.foreverBlockedReason = QString::fromUtf8("\"Per sempre\" non è disponibile: Pilates si tiene già nel giorno scelto. Usa una durata.");
    ScheduleEditWizard* wizard = open(inputs);
    press(QStringLiteral("wizardFuture"));
    press(QStringLiteral("wizardPrimary"));
    EXPECT_EQ(labelText(QStringLiteral("wizardForeverReason")), *inputs.foreverBlockedReason);
    // The blocked choice is still on the page, since press() fails when it finds no button.
    press(QStringLiteral("wizardForever"));
    EXPECT_FALSE(wizard->foreverSelected());
    // Called directly, past the button: the wizard itself has to refuse, not just its disabled
    // look.
    wizard->chooseForever();
    EXPECT_FALSE(wizard->foreverSelected());
    // The refused choice leaves the preselected chip in place: index 2, the 30 days that the
    // decision below carries.
    EXPECT_EQ(wizard->horizonIndex(), std::optional<int>(2));
    press(QStringLiteral("wizardApply"));
    ASSERT_TRUE(pending.done && pending.value && *pending.value);
    EXPECT_FALSE((*pending.value)->forever);
    EXPECT_EQ((*pending.value)->repeatDays, std::optional<int>(30));
}

}  // namespace
