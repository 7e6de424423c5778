// The CRM kit: whole days until a date, the custom-days rule and its
// dialog, the one search rule, the expiry menu, the chip row, the list
// panel's states, the status badge and the reply-file result dialog.

#include "widgets/client_record/crm_kit.h"

#include "support/animation_time.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/client_record/cert_status_badge.h"
#include "widgets/search_field.h"
#include "widgets/client_record/tesseramento_import_result_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>

#include <QDateTime>
#include <gtest/gtest.h>

namespace crm_kit_test {

// Today is passed in, so the expected numbers do not depend on the day the tests run. The sign
// tells the direction: 9 March against 10 March gives -1, and 9 April gives 21 + 9 = 30. A time of
// day never adds a part of a day, so 23:59:59 today is still 0. A value that names no real day
// gives nullopt rather than 0, which would read as "today".
TEST(CrmKit, DaysUntilADateCountWholeDaysBetweenLocalMidnights) {
    const QDate today(2026, 3, 10);
    struct Case {
        const char* name;
        std::optional<QString> text;
        std::optional<int> expected;
    } cases[] = {
        {"today", QStringLiteral("2026-03-10"), 0},
        {"yesterday", QStringLiteral("2026-03-09"), -1},
        {"in a month", QStringLiteral("2026-04-09"), 30},
        {"a date-time later today", QStringLiteral("2026-03-10T23:59:59"), 0},
        {"a UTC value by its own UTC day", QStringLiteral("2026-03-11T00:30:00Z"), 1},
        {"with an offset", QStringLiteral("2026-03-12T08:00:00+02:00"), 2},
        {"blank", QStringLiteral("   "), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"none", std::nullopt, std::nullopt},
        {"no date", QStringLiteral("domani"), std::nullopt},
        {"not a calendar day", QStringLiteral("2026-02-30"), std::nullopt},
        {"with milliseconds", QStringLiteral("2026-03-11T07:15:00.250Z"), 1},
        {"not a time", QStringLiteral("2026-03-10T25:61:00"), std::nullopt},
        {"an impossible day with a time", QStringLiteral("2026-02-30T10:00:00Z"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The date-time rows pin that the day is the one written in the value, not the day it
        // falls on in the local zone: 2026-03-11T00:30:00Z counts as 11 March, so 1, even where
        // local clocks still show the 10th.
        EXPECT_EQ(crm::daysUntilIso(c.text, today), c.expected);
    }
    // Times outside the plain form go to the full date-time reading and get its day.
    for (const char* odd : {"2026-03-10T24:00:00", "2026-03-10T10:00:00+0200", "2026-03-10T10:00:00.5+02:00"}) {
        SCOPED_TRACE(odd);
        // The expected value comes from Qt instead of being written down, so these odd forms are
        // held to whatever QDateTime makes of them. The format with milliseconds is tried first,
        // the plain ISO one only if that fails; when both fail the answer must be nullopt.
        QDateTime full = QDateTime::fromString(QString::fromLatin1(odd), Qt::ISODateWithMs);
        if (!full.isValid()) full = QDateTime::fromString(QString::fromLatin1(odd), Qt::ISODate);
        const std::optional<int> expected = full.isValid() ? std::optional<int>(int(today.daysTo(full.date()))) : std::nullopt;
        EXPECT_EQ(crm::daysUntilIso(QString::fromLatin1(odd), today), expected);
    }
}

// The table takes both limits and their outside neighbours: 1 and 3650 pass, 0 and 3651 do not.
// Blanks around the number are dropped, so " 45 " gives 45, while "4.5" is refused rather than cut
// to 4.
TEST(CrmKit, CustomDaysAcceptOnlyAWholeNumberFromOneTo3650) {
    struct Case {
        const char* text;
        std::optional<int> expected;
    } cases[] = {{"0", std::nullopt},    {"3651", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
                 {" 45 ", 45},           {"3650", 3650},         {"1", 1},               {"4.5", std::nullopt},
                 {"-3", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(crm::parseCustomExpiryDays(QString::fromLatin1(c.text)), c.expected);
    }
    EXPECT_EQ(crm::expiryButtonLabel(30), QStringLiteral("30g"));
    EXPECT_EQ(crm::expiryButtonLabel(std::nullopt), QStringLiteral("Personalizzato"));
    QStringList labels;
    // Only the labels are compared, and in order, so moving an entry in the menu fails here as
    // much as renaming it. With a 30-day window set there are six: four fixed windows, the custom
    // one and the removal.
    for (const auto& [value, label] : crm::expiryMenuChoices(30)) labels << label;
    EXPECT_EQ(labels, (QStringList{"Entro 7 giorni", "Entro 14 giorni", "Entro 30 giorni", "Entro 90 giorni", "Personalizzato…",
                                   "Rimuovi filtro"}));
    // Without a window there is nothing to remove, so the sixth entry drops out and five remain.
    EXPECT_EQ(crm::expiryMenuChoices(std::nullopt).size(), 5) << "no removal without a window";
}

// The dialog in a window: invalid input keeps it open, Enter applies a valid one.
TEST(CrmKit, TheCustomDaysDialogClosesOnlyWithAValidNumber) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    testsupport::Pending<std::optional<int>> result;
    // The dialog answers later, so the test cannot block on it: the call is started here, its
    // outcome lands in result, and the steps below play the user meanwhile.
    testsupport::start(crm::showCustomExpiryDaysDialog(&window, 14), result);
    QLineEdit* field = nullptr;
    // The dialog is built inside the window rather than returned, so its field is looked up by
    // object name, and again on each try until it exists and is visible. Typing before that would
    // have no target.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        field = window.findChild<QLineEdit*>(QStringLiteral("crmCustomDaysField"));
        return field && field->isVisible();
    }));
    EXPECT_EQ(field->text(), QStringLiteral("14")) << "pre-filled with the current window";
    QWidget* apply = window.findChild<QWidget*>(QStringLiteral("crmCustomDaysApply"));
    ASSERT_TRUE(apply);
    for (const char* bad : {"0", "3651", "tanti"}) {
        field->setText(QString::fromLatin1(bad));
        QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());
        // Pending work has to settle before the check. A dialog that wrongly accepted the value
        // might finish only a moment after the click, and an immediate look at done would miss it.
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_FALSE(result.done) << bad;
    }
    // The refused values left the same field usable, so the valid one goes into it without
    // reopening the dialog. The blanks show that the dialog trims as parseCustomExpiryDays does.
    field->setText(QStringLiteral(" 45 "));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.done; }));
    // Two optionals are nested here: the outer one says that a result arrived, the inner one holds
    // the chosen days. Both are needed, since an inner nullopt is a different outcome from 45.
    ASSERT_TRUE(result.value.has_value());
    EXPECT_EQ(*result.value, std::optional<int>(45));
}

TEST(CrmKit, TheSearchRuleMatchesTrimmedLowerCaseTextsOnly) {
    // The rows differ in what they lack: Sara's plan_name is a number instead of a text, and Paola
    // has neither plan nor trainer. A search must pass over such values without matching or
    // failing.
    const QList<QJsonObject> rows{
        QJsonObject{{"name", "Anna Gialli"}, {"plan_name", "Gold Annuale"}},
        QJsonObject{{"name", "Marco Neri"}, {"trainer_name", "Luca GOLDONI"}},
        QJsonObject{{"name", "Sara Bianchi"}, {"plan_name", 42}},
        QJsonObject{{"name", "Paola Rossi Verdi"}},
    };
    const QStringList keys{"name", "plan_name", "trainer_name"};
    auto names = [](const QList<QJsonObject>& found) {
        QStringList out;
        for (const QJsonObject& r : found) out << r.value("name").toString();
        return out;
    };
    // "  GOLD " becomes "gold" and is found in "Gold Annuale" and inside "Luca GOLDONI", so one
    // match in any of the keys is enough. The query stays one piece: "rossi verdi" matches, "verdi
    // rossi" does not. "42" finds nothing because Sara's 42 is not a text, and an empty query
    // keeps all the rows in their order.
    struct Case {
        const char* query;
        QStringList expected;
    } cases[] = {
        {"  GOLD ", {"Anna Gialli", "Marco Neri"}},
        {"gol", {"Anna Gialli", "Marco Neri"}},
        {"42", {}},
        {"rossi verdi", {"Paola Rossi Verdi"}},
        {"verdi rossi", {}},
        {"", {"Anna Gialli", "Marco Neri", "Sara Bianchi", "Paola Rossi Verdi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(names(crm::applyCrmSearch(rows, QString::fromLatin1(c.query), keys)), c.expected);
    }
}

TEST(CrmKit, ChipsReportTheirKeyAndThePanelShowsOneStateAtATime) {
    QStringList tapped;
    // The row does not hold the selection itself; it asks the first function for each key and
    // reports taps through the second. The callback writes to tapped by reference, so that list is
    // declared first and outlives the chips.
    std::unique_ptr<QWidget> chips(crm::buildCrmBucketChips(
        {{"all", "Tutti", 3, Qt::red}, {"guest", "Ospiti", 0, Qt::blue}}, [](const QString& k) { return k == QLatin1String("all"); },
        [&](const QString& k) { tapped << k; }));
    chips->resize(400, 40);
    chips->show();
    QList<QWidget*> found = chips->findChildren<QWidget*>(QStringLiteral("crmChip"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_TRUE(found[0]->property("selected").toBool());
    EXPECT_FALSE(found[1]->property("selected").toBool());
    // Both chips are tapped, the one already selected and the one with a count of 0. Each still
    // reports its key, so neither state disables a chip.
    for (QWidget* c : found) QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
    EXPECT_EQ(tapped, (QStringList{"all", "guest"}));

    QStringList opened, chats, searches;
    crm::ListPanelOptions o;
    o.accent = Qt::green;
    // The panel takes plain JSON rows and leaves it to this function to say what a row displays.
    // The callbacks below get the JSON row back, not the look.
    o.look = [](const QJsonObject& r) {
        crm::RowLook l;
        l.title = r.value("name").toString();
        l.chat = true;
        return l;
    };
    o.onOpen = [&](const QJsonObject& r) { opened << r.value("name").toString(); };
    o.onChat = [&](const QJsonObject& r) { chats << r.value("name").toString(); };
    o.onSearch = [&](const QString& t) { searches << t; };
    crm::ListPanel panel(o);
    panel.resize(500, 300);
    panel.show();
    // A row is handed over together with the loading flag, so two states compete and the spinner
    // has to win.
    panel.present({QJsonObject{{"name", "Anna"}}}, true, false, QStringLiteral("vuoto"));
    EXPECT_TRUE(panel.showsSpinner()) << "loading wins over rows";
    panel.present({}, false, false, QStringLiteral("Nessun cliente in questo stato."));
    EXPECT_TRUE(panel.showsEmpty());
    EXPECT_EQ(panel.emptyText(), QStringLiteral("Nessun cliente in questo stato."));
    panel.present({QJsonObject{{"name", "Anna"}}, QJsonObject{{"name", "Bruno"}}}, false, false, QString());
    EXPECT_FALSE(panel.showsEmpty() || panel.showsSpinner());
    // The numbers are positions in the rows last presented, so 1 is Bruno and 0 is Anna. The two
    // calls use different rows, so that swapped callbacks or a fixed index would show up.
    panel.openRow(1);
    panel.chatRow(0);
    EXPECT_EQ(opened, QStringList{"Bruno"});
    EXPECT_EQ(chats, QStringList{"Anna"});
    // The clear glyph follows the text (blanks count) and empties it.
    QWidget* clear = panel.findChild<QWidget*>(QStringLiteral("crmSearchClear"));
    ASSERT_TRUE(clear);
    EXPECT_FALSE(clear->isVisible());
    QTest::keyClicks(panel.searchField()->input(), QStringLiteral(" "));
    EXPECT_TRUE(clear->isVisible());
    // Clearing has to do more than empty the field: the owner must hear of it through onSearch,
    // with an empty text, or its list would stay filtered. The check follows the click directly,
    // so the report may not be delayed.
    QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
    EXPECT_EQ(panel.searchField()->text(), QString());
    EXPECT_EQ(searches.last(), QString());
}

TEST(CrmKit, TheListPanelsRowsAreANamedListThatTabReachesAndTheArrowsWalk) {
    crm::ListPanelOptions o;
    o.look = [](const QJsonObject& r) {
        crm::RowLook l;
        l.title = r.value("name").toString();
        return l;
    };
    QStringList opened;
    o.onOpen = [&](const QJsonObject& r) { opened << r.value("name").toString(); };
    crm::ListPanel panel(o);
    panel.resize(500, 300);
    panel.show();
    QApplication::setActiveWindow(&panel);
    // Qt gives keyboard focus only within the active window. Without this wait focusWidget() could
    // be null or belong elsewhere, and the Tab below would go astray.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, testsupport::kWaitMs));
    panel.present({QJsonObject{{"name", "Anna Neri"}}, QJsonObject{{"name", "Bruno Gialli"}}}, false, false, QString());
    QListView* list = panel.listView();
    panel.searchField()->input()->setFocus(Qt::TabFocusReason);
    // The key goes to the widget that really holds the focus, as a user's key press would, so the
    // test follows the true tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list) << "Tab from the search bar reaches the rows";
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->role(), QAccessible::List);
    EXPECT_EQ(rows->text(QAccessible::Name), QStringLiteral("Clienti")) << "the list has a name of its own";
    // One Down lands on Bruno, the second row, so Anna must already be current when the list
    // receives the focus.
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(rows->focusChild());
    EXPECT_EQ(rows->focusChild()->role(), QAccessible::ListItem);
    EXPECT_TRUE(rows->focusChild()->state().focused);
    // Only the start of the name is fixed, which leaves room for further text of the row after the
    // title.
    EXPECT_TRUE(rows->focusChild()->text(QAccessible::Name).startsWith(QStringLiteral("Bruno Gialli")));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{QStringLiteral("Bruno Gialli")});

    // The copy keeps look and onOpen and changes just the name. The panel is never shown, so the
    // name must be in place from construction; without listName it is "Clienti", as checked above.
    crm::ListPanelOptions named = o;
    named.listName = QStringLiteral("Abbonamenti");
    crm::ListPanel subscriptions(named);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(subscriptions.listView())->text(QAccessible::Name), QStringLiteral("Abbonamenti"));
}

// A large list of rows of two heights is laid out in batches after it
// shows: every row comes, each where the heights before it put it, and the
// keyboard reaches the last one.
TEST(CrmKit, AThousandRowsOfTwoHeightsAreAllLaidOutWhereTheirHeightsPutThem) {
    crm::ListPanelOptions o;
    o.look = [](const QJsonObject& r) {
        crm::RowLook l;
        l.title = r.value("name").toString();
        // Every third row, starting with row 0, gets two more lines: 334 tall rows and 666 short
        // ones, mixed so that one height times the row number cannot give the right position.
        if (r.value("n").toInt() % 3 == 0) l.extraLines = {QStringLiteral("Abbonamento mensile"), QStringLiteral("Scade il 3 marzo")};
        return l;
    };
    crm::ListPanel panel(o);
    panel.resize(500, 600);
    panel.show();
    QApplication::setActiveWindow(&panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, testsupport::kWaitMs));
    constexpr int kRows = 1000;
    QList<QJsonObject> rows;
    for (int i = 0; i < kRows; ++i) rows.append(QJsonObject{{"name", QStringLiteral("Cliente %1").arg(i)}, {"n", i}});
    panel.present(rows, false, false, QString());
    QListView* list = panel.listView();
    // The index is taken after present(), because a plain QModelIndex must not be kept across a
    // change of the model's rows.
    const QModelIndex last = list->model()->index(kRows - 1, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return list->visualRect(last).isValid(); })) << "the last row is laid out";
    int top = 0;
    QStyleOptionViewItem option;
    // The delegate is asked with the width of the viewport, the one the list lays its rows out in,
    // in case a height depends on it.
    option.rect = QRect(0, 0, list->viewport()->width(), 0);
    for (int i = 0; i < kRows - 1; ++i) top += list->itemDelegate()->sizeHint(option, list->model()->index(i, 0)).height();
    // visualRect() is relative to the visible part, so the scroll offset is added to get the
    // position in the whole list. It must equal the summed heights of rows 0 to 998, without a gap
    // or an overlap.
    EXPECT_EQ(list->visualRect(last).top() + list->verticalScrollBar()->value(), top);
    // Guards the test itself: if rows 0 and 1 were equally high, the sum above would prove nothing
    // about mixed heights.
    EXPECT_GT(list->itemDelegate()->sizeHint(option, list->model()->index(0, 0)).height(),
              list->itemDelegate()->sizeHint(option, list->model()->index(1, 0)).height())
        << "the rows differ in height";
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentIndex().row(), kRows - 1);
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(last))) << "End shows the last row";
}

// A chip row or an expiry button built again after a change starts from the
// look the old one showed and reaches the new one linearly in 200 ms; what
// did not change (or a row built without a past) stands still.
TEST(CrmKit, ChipsAndTheExpiryButtonMoveFromTheLookTheyShowedBefore) {
    // With animations off the values would jump straight to their end and the halfway checks below
    // could not hold.
    ASSERT_TRUE(AppAnim::enabled());
    testsupport::AnimationTime time;
    auto shown = [](QWidget* w, const char* property) { return w->property(property).toDouble(); };
    const QList<crm::ChipEntry> entries{{"all", "Tutti", 3, Qt::red}, {"at_risk", "A Rischio", 2, Qt::yellow}, {"new", "Nuovi", 1, Qt::green}};
    // "A Rischio" selected after "Tutti".
    std::unique_ptr<QWidget> row(crm::buildCrmBucketChips(
        entries, [](const QString& k) { return k == QLatin1String("at_risk"); }, {},
        [](const QString& k) { return k == QLatin1String("all"); }));
    row->resize(500, 40);
    row->show();
    QHash<QString, QWidget*> chip;
    // Chips are looked up by key, so the checks do not depend on the order in which they are
    // found.
    for (QWidget* c : row->findChildren<QWidget*>(QStringLiteral("crmChip"))) chip.insert(c->property("chipKey").toString(), c);
    ASSERT_EQ(chip.size(), 3);
    struct Step {
        qint64 ms;
        double all, atRisk;
    } steps[] = {{0, 1.0, 0.0}, {100, 0.5, 0.5}, {100, 0.0, 1.0}, {100, 0.0, 1.0}};
    // The times are steps, not totals: the looks are read at 0, 100, 200 and 300 ms. At 100 ms
    // both chips stand at 0.5, and the last step shows that they rest once the 200 ms are over.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        if (s.ms) { ASSERT_TRUE(time.advance(s.ms)); }
        EXPECT_NEAR(shown(chip["all"], "selectionShown"), s.all, 0.02);
        EXPECT_NEAR(shown(chip["at_risk"], "selectionShown"), s.atRisk, 0.02);
        EXPECT_DOUBLE_EQ(shown(chip["new"], "selectionShown"), 0.0) << "not selected before or after: still";
    }
    // Without a past the row shows its selection at once.
    std::unique_ptr<QWidget> fresh(crm::buildCrmBucketChips(entries, [](const QString& k) { return k == QLatin1String("new"); }, {}));
    for (QWidget* c : fresh->findChildren<QWidget*>(QStringLiteral("crmChip")))
        EXPECT_DOUBLE_EQ(shown(c, "selectionShown"), c->property("chipKey") == QStringLiteral("new") ? 1.0 : 0.0);

    // The expiry button: a window set after none, and removed after 30 days.
    struct Button {
        const char* name;
        std::optional<int> window;
        // Three cases, not two: false and true are a known past to move from, while nullopt means
        // there was none, so the 7-day button stands at 1.0 from the start.
        std::optional<bool> wasOn;
        double start, half, end;
    } buttons[] = {{"set", 30, false, 0.0, 0.5, 1.0}, {"removed", std::nullopt, true, 1.0, 0.5, 0.0}, {"no past", 7, std::nullopt, 1.0, 1.0, 1.0}};
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.name);
        std::unique_ptr<QWidget> button(crm::buildExpiryFilterButton({}, {}, b.window, b.wasOn));
        // Only the look moves, not the text: the "removed" button already reads "Personalizzato"
        // while activeShown is still 1.0.
        EXPECT_EQ(button->property("label").toString(), crm::expiryButtonLabel(b.window)) << "the label is the new one at once";
        EXPECT_NEAR(shown(button.get(), "activeShown"), b.start, 0.02);
        ASSERT_TRUE(time.advance(100));
        EXPECT_NEAR(shown(button.get(), "activeShown"), b.half, 0.02);
        ASSERT_TRUE(time.advance(100));
        EXPECT_NEAR(shown(button.get(), "activeShown"), b.end, 0.02);
    }
}

TEST(CrmKit, TheRowModelKeepsNoRoomForTheLooksOfALongerListBefore) {
    crm::RowModel model([](const QJsonObject& row) {
        crm::RowLook look;
        look.title = row.value("name").toString();
        return look;
    });
    // One model is reused with ever shorter lists, since leftovers of an earlier list can only
    // show after a longer one.
    for (const int count : {5000, 3, 0}) {
        QList<QJsonObject> rows;
        for (int i = 0; i < count; ++i) rows.append(QJsonObject{{"id", QString::number(i)}, {"name", QStringLiteral("Socio %1").arg(i)}});
        model.setRows(rows);
        ASSERT_EQ(model.rowCount(), count);
        // With no rows, count - 1 would be -1, which is not a row to ask for.
        if (count > 0) {
            EXPECT_EQ(model.lookAt(count - 1).title, QStringLiteral("Socio %1").arg(count - 1));
        }
        // The number of slots must follow the rows down as well: 3 after 5000, then 0.
        EXPECT_EQ(model.lookSlots(), size_t(count)) << count << " rows";
    }
}

TEST(CertStatusBadge, KnownStatusesGetTheirWordAndColourOthersShowAsTheyAre) {
    struct Case {
        const char* status;
        const char* text;
        // Colours are compared as 0xAARRGGBB, so the leading FF also requires them to be opaque.
        // "missing" is not among the known words: it is shown unchanged in grey, and an empty
        // status gives an empty text in the same grey.
        QRgb color;
    } cases[] = {{"valid", "Valido", 0xFF4ADE80}, {"expiring", "In scadenza", 0xFFEAB308}, {"expired", "Scaduto", 0xFFF87171},
                 {"missing", "missing", 0xFF9E9E9E}, {"", "", 0xFF9E9E9E}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const CertStatusLook look = certStatusLook(QString::fromLatin1(c.status));
        EXPECT_EQ(look.text, QString::fromLatin1(c.text));
        EXPECT_EQ(look.color.rgba(), c.color);
        // The badge must carry the same word as the look. It has no parent, so the unique_ptr
        // deletes it.
        std::unique_ptr<QWidget> badge(certStatusBadge(QString::fromLatin1(c.status)));
        EXPECT_EQ(badge->findChild<QLabel*>(QStringLiteral("certStatusBadgeText"))->text(), QString::fromLatin1(c.text));
    }
}

TEST(TesseramentoImportResult, CountsAndSectionsFollowTheReply) {
    const QJsonObject reply{
        {"total_rows", 5},
        {"updated", 1},
        {"updated_clients", QJsonArray{QJsonObject{{"member_name", "Irene Pellegrini"}, {"tessera_number", "CSEN-1"},
                                                   {"expiry_date", "2026-08-31"}, {"match_by", "fiscal_code"}}}},
        {"skipped", QJsonArray{QJsonObject{{"row", 4}, {"reason", "Nessun socio corrispondente"}}}},
        {"errors", QJsonArray{QJsonObject{{"row", 5}, {"detail", "Numero tessera mancante"}}, QJsonObject{{"row", 6}}}},
    };
    // Total and updated are numbers in the reply, while the skipped and error counts are the
    // lengths of their lists, here 1 and 2.
    const TesseramentoImportSummary s = TesseramentoImportSummary::of(reply);
    EXPECT_EQ(s.totalRows, 5);
    EXPECT_EQ(s.updated, 1);
    EXPECT_EQ(s.created, 0) << "absent numbers count 0";
    EXPECT_EQ(s.skipped, 1);
    EXPECT_EQ(s.errors, 2);
    EXPECT_EQ(s.sectionTitles(), (QStringList{"Tessere promosse → Attiva", "Righe saltate", "Errori"})) << "empty lists have no section";
    ASSERT_EQ(s.updatedClients.size(), 1);
    EXPECT_EQ(s.updatedClients[0].name, QStringLiteral("Irene Pellegrini"));
    EXPECT_EQ(s.updatedClients[0].number, QStringLiteral("CSEN-1"));
    // The line joins expiry_date with a readable word for match_by, so "fiscal_code" appears as
    // "Codice Fiscale". fromUtf8 is needed for the middle dot, which is not ASCII.
    EXPECT_EQ(s.updatedClients[0].detail, QString::fromUtf8("Scade 2026-08-31  ·  match: Codice Fiscale"));
    ASSERT_EQ(s.skippedRows.size(), 1);
    EXPECT_EQ(s.skippedRows[0].row, QStringLiteral("#4"));
    EXPECT_EQ(s.skippedRows[0].text, QStringLiteral("Nessun socio corrispondente"));
    ASSERT_EQ(s.errorRows.size(), 2);
    EXPECT_EQ(s.errorRows[0].text, QStringLiteral("Numero tessera mancante"));
    EXPECT_EQ(s.errorRows[1].row, QStringLiteral("#6"));
    // The second error came without a detail. Its row is kept with an empty text, so the list
    // still agrees with the count of 2.
    EXPECT_EQ(s.errorRows[1].text, QString());
    bool closed = false;
    std::unique_ptr<QWidget> view(TesseramentoImportResultDialog(reply, [&] { closed = true; }));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("tessImportTotal"))->text(), QStringLiteral("5 righe nel file"));
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("tessImportErrors"))->property("value").toInt(), 2);
    QWidget* close = view->findChild<QWidget*>(QStringLiteral("tessImportClose"));
    // Showing the view first lets its layout place the button, so that the centre of its rectangle
    // is a real spot to click.
    view->show();
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    EXPECT_TRUE(closed);
}

}  // namespace crm_kit_test
