// The weight log over the demo backend: the start value, the nudges and
// their clamps, what "Salva peso" sends for today and for a past day, the
// picker's year, and refused saves that keep the dialog, its value and its
// day and say why.

#include "widgets/progress/log_weight_dialog.h"

#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/date_picker.h"
#include "widgets/shell/surface_openers.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Drives the weight dialog through its named controls and judges it by its fields and labels, the
// POST requests the fake backend recorded, and the toast's words, which logToast joins from the
// toast's labels (empty when no toast is up). The fixture signs in, shows a host widget and clears
// the request log, so counts start from zero. A test calls open(), presses controls with tap(),
// then waits with closed() before it opens the next dialog or counts what a successful save sent.
// Dialog and date picker are both looked up below the host widget, which owns them.
QString logToast() {
    QStringList out;
    if (QWidget* toast = currentAppToast())
        for (QLabel* l : toast->findChildren<QLabel*>()) out << l->text();
    return out.join(QLatin1Char(' '));
}

// The short form pads day and month to two digits (05 / 03), the long one does not (5 Marzo). 8
// March 2026 is a Sunday, day 7 in Qt's count from Monday, so a weekday name taken one place off
// would show up here.
TEST(LogWeightDates, BothDayTextsInEitherLanguage) {
    EXPECT_EQ(logWeightShortDate(QDate(2026, 3, 5)), QStringLiteral("05 / 03 / 2026"));
    EXPECT_EQ(logWeightLongDate(QDate(2026, 3, 5)), QStringLiteral("Giovedì 5 Marzo 2026"));
    EXPECT_EQ(logWeightLongDate(QDate(2026, 3, 8)), QStringLiteral("Domenica 8 Marzo 2026"));
    // Role and language are static state of AppLang, shared by the whole test process. Both are
    // put back at the end, or later tests would read English texts.
    AppLang::setRoleSilently(QStringLiteral("client"));
    AppLang::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(logWeightLongDate(QDate(2026, 3, 5)), QStringLiteral("Thursday 5 March 2026"));
    AppLang::setLanguage(QStringLiteral("it"));
    AppLang::setRoleSilently(QString());
}

// session, backend and clock come from the base fixture; this one adds the host window and
// shorthands for the dialog's life cycle.
class LogWeightDialogTest : public testsupport::SessionTest {
protected:
    // The base goes first because session and backend are used right after it. The request log is
    // cleared last, so the traffic of signing in never counts in a test.
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        opener = std::make_unique<QWidget>();
        opener->resize(1000, 800);
        opener->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(opener.get(), testsupport::kWaitMs));
        backend.clearRequests();
    }
    // Held answers are let go first, since a test that stopped at a failed ASSERT may have left
    // one waiting. Destroying the opener then deletes a dialog or picker still open below it, and
    // the wait for quiet lets pending work end before the base takes the session down.
    void TearDown() override {
        backend.setAnswersHeld(false);
        backend.releaseHeld();
        opener.reset();
        testsupport::waitUntilQuiet();
        SessionTest::TearDown();
    }
    // The predicate keeps the last lookup in d, so the result is null when no dialog turned up in
    // time; callers assert on it before use.
    LogWeightDialog* open(std::optional<double> weight) {
        showLogWeightDialog(opener.get(), session->container(), weight);
        LogWeightDialog* d = nullptr;
        testsupport::waitUntilAdvancing(clock, [&] { return (d = opener->findChild<LogWeightDialog*>()) && d->isVisible(); });
        return d;
    }
    // Waits until the dialog is no longer a child of the opener, not merely hidden. Otherwise the
    // next open() could find the old dialog again.
    bool closed() {
        return testsupport::waitUntilAdvancing(clock, [&] { return !opener->findChild<LogWeightDialog*>(); });
    }
    // Activates the control directly, without a mouse event. A failed ASSERT in here ends only
    // tap, not the test that called it.
    void tap(LogWeightDialog* d, const char* name) {
        auto* b = d->findChild<KitPressable*>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        b->activate();
    }
    // Counts only the weight POSTs, so reads that the dialog or the providers make do not disturb
    // the numbers.
    QList<fake::RecordedRequest> logs() { return backend.requests(QStringLiteral("POST"), QStringLiteral("/api/client/log-weight")); }
    std::unique_ptr<QWidget> opener;
};

TEST_F(LogWeightDialogTest, TheFieldStartsFromTheGivenWeightAndTheNudgesStayWithinBounds) {
    // 72.46 is shown with one decimal as 72,5. 20.2 - 0.5 would be 19.7 and stops at 20,0; 299.8 +
    // 0.5 stops at 300,0. Up, up, down and -1 from 80 give 79,1. A typed 65.34 plus 0.5 is 65.84,
    // shown as 65,8, and unreadable text falls back to the 80 held before, giving 79,5.
    const struct {
        std::optional<double> start;
        std::optional<QString> typed;
        QList<const char*> taps;
        const char* shown;
    } cases[] = {
        {72.46, std::nullopt, {}, "72,5"},
        {20.2, std::nullopt, {"logWeightNudge-0.5"}, "20,0"},
        {299.8, std::nullopt, {"logWeightNudge+0.5"}, "300,0"},
        {80, std::nullopt, {"logWeightUp", "logWeightUp", "logWeightDown", "logWeightNudge-1"}, "79,1"},
        {80, QStringLiteral("65.34"), {"logWeightNudge+0.5"}, "65,8"},
        {80, QStringLiteral("abc"), {"logWeightNudge-0.5"}, "79,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        LogWeightDialog* d = open(c.start);
        ASSERT_TRUE(d);
        if (c.typed) {
            // Without clearing, the typed keys would join the start value already in the field.
            d->field()->clear();
            QTest::keyClicks(d->field(), *c.typed);
        }
        for (const char* name : c.taps) tap(d, name);
        EXPECT_EQ(d->field()->text(), QString::fromLatin1(c.shown));
        tap(d, "logWeightCancel");
        ASSERT_TRUE(closed());
    }
    // The log is not cleared between the cases, so this covers the whole table.
    EXPECT_TRUE(logs().isEmpty()) << "closing sends nothing";
}

// Opened without a weight (the quick action "Peso"), the dialog starts from
// the last weight logged, 63,4 kg in the demo, once the history is read.
TEST_F(LogWeightDialogTest, WithoutAWeightTheLastOneLoggedIsProposed) {
    LogWeightDialog* d = open(std::nullopt);
    ASSERT_TRUE(d);
    // The dialog is visible before the history has been read, so the proposed weight is waited for
    // rather than checked at once.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return d->field()->text() == QStringLiteral("63,4"); }))
        << d->field()->text().toStdString();
    tap(d, "logWeightCancel");
    ASSERT_TRUE(closed());
    // Read once: the next opening starts from it at once.
    d = open(std::nullopt);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->field()->text(), QStringLiteral("63,4"));
    tap(d, "logWeightCancel");
    ASSERT_TRUE(closed());

}

// A screen reader reads the weight field by its caption, and every control
// of the dialog by a name; the steps are written with a decimal comma, as
// the weight beside them.
TEST_F(LogWeightDialogTest, EveryControlHasAName) {
    LogWeightDialog* d = open(72.0);
    ASSERT_TRUE(d);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(d->field())->text(QAccessible::Name), QStringLiteral("Peso"));
    QStringList steps;
    // The object names keep a decimal point while the spoken names carry a comma:
    // logWeightNudge-0.5 is read as "-0,5 kg".
    for (const char* key : {"logWeightNudge-1", "logWeightNudge-0.5", "logWeightNudge+0.5", "logWeightNudge+1"}) {
        auto* b = d->findChild<KitPressable*>(QString::fromLatin1(key));
        ASSERT_TRUE(b) << key;
        steps << QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name);
    }
    EXPECT_EQ(steps, (QStringList{"-1 kg", "-0,5 kg", "+0,5 kg", "+1 kg"}));
    auto* up = d->findChild<QWidget*>(QStringLiteral("logWeightUp"));
    ASSERT_TRUE(up);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(up)->text(QAccessible::Name), QStringLiteral("+0,1 kg"));
    QStringList unnamed;
    for (QWidget* w : d->findChildren<QWidget*>()) {
        // Only controls that Tab can reach have to be named. Hidden widgets, and those that take
        // focus by click alone or not at all, are passed over.
        if (!w->isVisible() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(w);
        // Offenders are gathered as objectName/class, so one failure lists them together instead
        // of stopping at the first.
        if (!read || read->text(QAccessible::Name).trimmed().isEmpty()) unnamed << w->objectName() + QLatin1Char('/') + QString::fromLatin1(w->metaObject()->className());
    }
    EXPECT_EQ(unnamed.join(QLatin1Char(',')), QString());
    tap(d, "logWeightCancel");
    ASSERT_TRUE(closed());
}

TEST_F(LogWeightDialogTest, SavingSendsTheTypedWeightForTodayOrThePickedDayAndReloadsEveryWeightView) {
    const QDate today = core::currentDate();
    // Comma and point are both accepted and sent as 72.36, with both decimals; only the toast
    // rounds, to 72,4. An emptied field sends the weight the dialog was opened with, 64.2.
    const struct {
        const char* typed;
        int daysAgo;
        const char* sent;
        const char* toast;
    } cases[] = {{"72,36", 0, "72.36", "Peso registrato: 72,4 kg"},
                 {"72.36", 1, "72.36", "Peso registrato: 72,4 kg"},
                 {"", 0, "64.2", "Peso registrato: 64,2 kg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        LogWeightDialog* d = open(64.2);
        ASSERT_TRUE(d);
        d->field()->clear();
        QTest::keyClicks(d->field(), QString::fromLatin1(c.typed));
        if (c.daysAgo) d->setDate(today.addDays(-c.daysAgo));
        // Cleared after the dialog is up and just before the save, so exactly one recorded POST
        // means that this tap sent one.
        backend.clearRequests();
        tap(d, "logWeightSave");
        ASSERT_TRUE(closed());
        ASSERT_EQ(logs().size(), 1);
        EXPECT_EQ(logs().first().queryValue("weight"), std::optional<QString>(QString::fromLatin1(c.sent)));
        // Today is sent by leaving weight_date out; a past day goes as an ISO date.
        EXPECT_EQ(logs().first().queryValue("weight_date"),
                  c.daysAgo ? std::optional<QString>(today.addDays(-c.daysAgo).toString(Qt::ISODate)) : std::nullopt);
        EXPECT_TRUE(logToast().contains(QString::fromUtf8(c.toast))) << logToast().toStdString();
    }
    // The weight views reload: the month's history now holds yesterday's weight.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        const auto v = session->container().read(weightHistoryProvider(QStringLiteral("month")));
        // A value still marked as loading may be the one from before the save, so it is passed
        // over until the reload has ended.
        if (!v.hasValue() || v.isLoading()) return false;
        for (const QJsonValue& row : v.value().value(QStringLiteral("data")).toArray())
            if (row.toObject().value(QStringLiteral("date")).toString() == today.addDays(-1).toString(Qt::ISODate))
                return row.toObject().value(QStringLiteral("weight")).toDouble() == 72.36;
        return false;
    }));
    // Today was logged twice, first 72.36 and then 64.2, so the profile has to show the second.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        const auto p = session->container().read(clientDataProvider);
        return p.hasValue() && !p.isLoading() && p.value().weight == std::optional<double>(64.2);
    })) << "the profile follows the latest weigh-in";
}

TEST_F(LogWeightDialogTest, OutOfRangeWeightsAreRefusedBeforeAnythingIsSent) {
    LogWeightDialog* d = open(70);
    ASSERT_TRUE(d);
    // 19,99 and 300,01 would round to the allowed 20,0 and 300,0, so the check has to use the
    // typed number and not its rounded text. Nudges clamp to the bounds, whereas a typed value
    // outside them is refused.
    for (const char* typed : {"15", "350", "19,99", "300,01"}) {
        SCOPED_TRACE(typed);
        d->field()->clear();
        QTest::keyClicks(d->field(), QString::fromLatin1(typed));
        tap(d, "logWeightSave");
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return logToast().contains(QStringLiteral("Inserisci un peso valido (20-300 kg)")); }));
        EXPECT_TRUE(opener->findChild<LogWeightDialog*>()) << "the dialog stays";
    }
    EXPECT_TRUE(logs().isEmpty());
}

TEST_F(LogWeightDialogTest, ARefusedSaveKeepsTheDialogItsValueAndItsDay) {
    LogWeightDialog* d = open(70);
    ASSERT_TRUE(d);
    // A day other than today, so that a dialog falling back to its default day after a refusal
    // would be noticed.
    const QDate day = core::currentDate().addDays(-3);
    d->setDate(day);
    d->field()->clear();
    QTest::keyClicks(d->field(), QStringLiteral("68,4"));
    // The text of a 400 is shown to the user as the server wrote it, that of a 500 is replaced by
    // a general message, and a dropped connection asks to check the connection.
    const struct {
        fake::Reply reply;
        const char* says;
    } refusals[] = {{fake::Reply::detail(400, QStringLiteral("La data non può essere nel futuro")), "La data non può essere nel futuro"},
                    {fake::Reply::detail(500, QStringLiteral("Internal error")), "Errore nel salvataggio"},
                    {fake::Reply::dropped(), "controlla la connessione"}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.says);
        backend.script(QStringLiteral("POST"), QStringLiteral("/api/client/log-weight"), r.reply, 1);
        // Requests pile up over the three refusals, so each save is measured against the count
        // before it.
        const int before = int(logs().size());
        tap(d, "logWeightSave");
        // A request is recorded before its answer has been dealt with; waiting for isSaving() to
        // fall as well makes sure the refusal has reached the dialog before its state is read.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return logs().size() == before + 1 && !d->isSaving(); }));
        EXPECT_TRUE(logToast().contains(QString::fromUtf8(r.says))) << logToast().toStdString();
        ASSERT_TRUE(opener->findChild<LogWeightDialog*>());
        EXPECT_EQ(d->field()->text(), QStringLiteral("68,4"));
        EXPECT_EQ(d->date(), day);
        EXPECT_FALSE(d->saveButton()->isBusy());
    }
    EXPECT_FALSE(backend.count(QStringLiteral("GET"), QStringLiteral("/api/client/weight-history")) > 0) << "nothing reloads after a refusal";

    // While the save runs the button waits and a second tap sends nothing; the answer closes the dialog.
    backend.setAnswersHeld(true, QStringLiteral("/api/client/log-weight"));
    backend.clearRequests();
    tap(d, "logWeightSave");
    // With the answer held, the save stays halfway for as long as the test needs, so the busy
    // state can be checked without a race.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(QStringLiteral("/api/client/log-weight")) == 1; }));
    EXPECT_TRUE(d->saveButton()->isBusy());
    EXPECT_TRUE(opener->findChild<LogWeightDialog*>()) << "open while the request runs";
    tap(d, "logWeightSave");
    backend.setAnswersHeld(false);
    backend.releaseHeld();
    ASSERT_TRUE(closed());
    ASSERT_EQ(logs().size(), 1);
    // The day picked before the three refusals is still the one sent when the save finally
    // succeeds.
    EXPECT_EQ(logs().first().queryValue("weight_date"), std::optional<QString>(day.toString(Qt::ISODate)));
}

TEST_F(LogWeightDialogTest, ThePickerOffersThePastYearUpToToday) {
    LogWeightDialog* d = open(70);
    ASSERT_TRUE(d);
    const QDate today = core::currentDate();
    tap(d, "logWeightDate");
    AppDatePicker* picker = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (picker = opener->findChild<AppDatePicker*>()); }));
    EXPECT_EQ(picker->selected(), today);
    EXPECT_FALSE(picker->canGoForward()) << "no day after today";
    // A day outside the range is ignored, not clamped: the selection stays where it was. The pair
    // 366 and 365 days back below pins the lower bound, with the 365th day still allowed.
    picker->chooseDay(today.addDays(1));
    EXPECT_EQ(picker->selected(), today);
    picker->chooseDay(today.addDays(-366));
    EXPECT_EQ(picker->selected(), today) << "nothing before a year ago";
    picker->chooseDay(today.addDays(-365));
    EXPECT_EQ(picker->selected(), today.addDays(-365));
    // Choosing moves only the picker's own selection; the dialog takes the day over on confirm().
    picker->chooseDay(today.addDays(-1));
    picker->confirm();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return d->date() == today.addDays(-1); }));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("logWeightShortDate"))->text(), logWeightShortDate(today.addDays(-1)));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("logWeightLongDate"))->text(), logWeightLongDate(today.addDays(-1)));
    // Cancelling the picker keeps the day.
    tap(d, "logWeightDate");
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (picker = opener->findChild<AppDatePicker*>()); }));
    picker->chooseDay(today.addDays(-30));
    picker->cancel();
    // The day is read after the picker has gone, so a choice handed over during its closing would
    // still be caught.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !opener->findChild<AppDatePicker*>(); }));
    EXPECT_EQ(d->date(), today.addDays(-1));
    // Today again sends no day.
    d->setDate(today);
    backend.clearRequests();
    tap(d, "logWeightSave");
    ASSERT_TRUE(closed());
    EXPECT_FALSE(logs().first().queryValue("weight_date").has_value());
}

// A Return that closes the date picker ends there: held down, its repeats
// reach the weight field once the picker has gone and must not save the
// weight (a fresh Return in the field still does).
TEST_F(LogWeightDialogTest, TheReturnThatClosesThePickerDoesNotAlsoSaveTheWeight) {
    const QDate today = core::currentDate();
    // Each case picks yesterday with Left and Return. Three repeats after that save nothing, the
    // same repeats followed by a new press save once, and a lone Return saves nothing.
    const struct {
        const char* what;
        int repeats;
        bool freshReturn;
        int saves;
    } cases[] = {{"held through the close", 3, false, 0},
                 {"then a new Return in the field", 3, true, 1},
                 {"a single Return", 0, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogWeightDialog* d = open(70);
        ASSERT_TRUE(d);
        opener->activateWindow();
        // The field has the focus before the picker opens, so that focus can return to it on
        // close; that is what puts the repeats in its way.
        d->field()->setFocus();
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return d->field()->hasFocus(); }));
        backend.clearRequests();
        tap(d, "logWeightDate");
        AppDatePicker* picker = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            return (picker = opener->findChild<AppDatePicker*>()) && picker->isVisible();
        }));
        picker->setFocus();
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return picker->hasFocus(); }));
        QTest::keyPress(picker, Qt::Key_Left);
        QTest::keyRelease(picker, Qt::Key_Left);
        // Pressed without a release: the key is still down while the picker closes, and its
        // release is sent by hand further below.
        QTest::keyPress(picker, Qt::Key_Return);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return d->date() == today.addDays(-1); }));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !opener->findChild<AppDatePicker*>(); }));
        // The key is still down: X sends its repeats to whatever has the focus now.
        for (int i = 0; i < c.repeats; ++i) {
            // Looked up again for each repeat, since the focus may move between them.
            QWidget* focused = QApplication::focusWidget();
            ASSERT_TRUE(focused);
            // The last argument marks the event as an auto-repeat, which is what sets it apart
            // from a new press of Return.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
            QApplication::sendEvent(focused, &repeat);
        }
        if (QWidget* focused = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(focused, &release);
        }
        // A save started by mistake needs time to reach the backend; without this wait the empty
        // log would prove nothing.
        testsupport::waitUntilQuiet();
        EXPECT_TRUE(logs().isEmpty()) << "the picker's Return saved the weight";
        ASSERT_TRUE(opener->findChild<LogWeightDialog*>()) << "the weight dialog closed";
        if (c.freshReturn) {
            ASSERT_EQ(QApplication::focusWidget(), d->field());
            QTest::keyClick(d->field(), Qt::Key_Return);
            ASSERT_TRUE(closed());
        }
        EXPECT_EQ(logs().size(), c.saves);
        if (c.saves) {
            EXPECT_EQ(logs().first().queryValue("weight_date"), std::optional<QString>(today.addDays(-1).toString(Qt::ISODate)));
        }
        // The cases without a new Return leave the dialog open, so it is closed here before the
        // next pass opens its own.
        if (QPointer<LogWeightDialog> still = opener->findChild<LogWeightDialog*>()) {
            still->close();
            ASSERT_TRUE(closed());
        }
    }
}

}  // namespace
