// Menus and drop-downs: width limits and placement of anchored menus, the
// marked current choice, disabled entries, none-valued choices, dismissals.

#include "widgets/app_menu.h"

#include "config/app_colors.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/elided_text.h"
#include "widgets/focus_ring.h"
#include "widgets/overlay_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {

// Opens menus and drop-downs in a test window, works them with clicks, keys and accessibility
// actions, and checks their size, marks, results and focus. A menu is usually started as a
// coroutine through testsupport::start, which reports its end in a Pending; settle() lets it
// appear, and menu() and entries() then find it by object name. A click, key or action ends it,
// and a second settle() comes before the result is read. In a Pending for a menu the value has two
// layers: the outer one is there once the task is done, the inner one is nullopt when nothing was
// chosen.
class AppMenuTest : public testsupport::OverlayWindowTest {
protected:
    // The button belongs to the window and is shown explicitly, because a child added to a window
    // already on screen stays hidden. The position and the height of 32 are fixed, as the width
    // test works out the menu's place from them; two anchors alive at once would lie on top of
    // each other.
    QPushButton* anchor(int width) {
        auto* b = new QPushButton(QStringLiteral("anchor"), window.get());
        b->setGeometry(40, 60, width, 32);
        b->show();
        return b;
    }
    // Looked up anew at each call and never cached, so a null result is how the tests see that no
    // menu is open.
    QWidget* menu() { return find<QWidget>(QStringLiteral("appMenu")); }
    // With the default name the list holds the rows that can be chosen; titles and dividers carry
    // the name menuEntryDisabled and are not counted. An index here is therefore not the index in
    // the list given to the menu. Without an open menu the list is empty.
    QList<QWidget*> entries(const QString& name = QStringLiteral("menuEntry")) {
        QList<QWidget*> out;
        if (QWidget* m = menu()) {
            for (QWidget* w : m->findChildren<QWidget*>(name)) out << w;
        }
        return out;
    }
};

// The cases pin both ends of the range. Without descriptions a 100 px anchor is raised to 160 and
// a 500 px one cut to 420; with descriptions the same anchors give 260 and 300. An anchor of 200
// lies within the limits and is followed exactly.
TEST_F(AppMenuTest, AnchoredMenuWidthsFollowTheAnchorWithinTheLimits) {
    const struct {
        int anchor;
        bool descriptions;
        int width;
    } cases[] = {{100, false, 160}, {500, false, 420}, {100, true, 260}, {500, true, 300}, {200, false, 200}};
    for (const auto& c : cases) {
        QPushButton* a = anchor(c.anchor);
        AnchoredMenuOptions options;
        // One description, on the first item alone, is enough to switch the whole menu to the
        // limits for menus with descriptions.
        if (c.descriptions) options.descriptions.insert(QStringLiteral("a"), QStringLiteral("Una descrizione"));
        testsupport::Pending<std::optional<QVariant>> picked;
        testsupport::start(showAnchoredMenu(a, {{QStringLiteral("a"), QStringLiteral("Uno")}, {QStringLiteral("b"), QStringLiteral("Due")}},
                                            options),
                           picked);
        settle();
        // Stops the test here, since the next lines go through the pointer.
        ASSERT_TRUE(menu()) << c.anchor;
        EXPECT_EQ(menu()->width(), c.width) << c.anchor << (c.descriptions ? " with descriptions" : "");
        // 4 px under the anchor, from its left edge.
        EXPECT_EQ(menu()->mapTo(window.get(), QPoint(0, 0)), QPoint(40, 60 + 32 + 4));
        QTest::keyClick(menu(), Qt::Key_Escape);
        settle();
        ASSERT_TRUE(picked.done);
        EXPECT_EQ(*picked.value, std::nullopt);  // dismissed
        // The next round puts its anchor on the same spot, so this one goes first. The menu is
        // already closed by Escape, so the deletion plays no part in the result.
        delete a;
    }
}

TEST_F(AppMenuTest, TheSelectedChoiceIsMarkedAndAChoiceComesBack) {
    QPushButton* a = anchor(200);
    AnchoredMenuOptions options;
    // The selected value is matched against the items' values, not their labels: "b" marks the row
    // labelled "Due".
    options.selected = QVariant(QStringLiteral("b"));
    testsupport::Pending<std::optional<QVariant>> picked;
    testsupport::start(showAnchoredMenu(a, {{QStringLiteral("a"), QStringLiteral("Uno")}, {QStringLiteral("b"), QStringLiteral("Due")}},
                                        options),
                       picked);
    settle();
    ASSERT_TRUE(menu());
    // The check inside the loop says nothing if no label is found, so the accented labels are
    // counted too: exactly one must remain at the end.
    int accented = 0;
    for (ElidedText* l : menu()->findChildren<ElidedText*>(QStringLiteral("menuLabel"))) {
        const bool accent = l->color() == AppColors::primary();
        EXPECT_EQ(accent, l->text() == QStringLiteral("Due")) << l->text().toStdString();
        accented += accent;
    }
    EXPECT_EQ(accented, 1);
    // The row clicked is "Uno", not the one marked, so the value that comes back must come from
    // the click and not from the selection passed in.
    clickOn(entries().value(0));
    settle();
    ASSERT_TRUE(picked.done);
    EXPECT_EQ(*picked.value, std::optional<QVariant>(QStringLiteral("a")));
    EXPECT_FALSE(menu());
}

TEST_F(AppMenuTest, LongLabelsAndDescriptionsWrapOnTwoLinesAndEndInAnEllipsis) {
    QPushButton* a = anchor(200);
    AnchoredMenuOptions options;
    options.descriptions.insert(QStringLiteral("long"),
                                QStringLiteral("Chiedi al titolare della palestra di reimpostare la password del tuo account "
                                               "staff: riceverai la nuova password di persona o con un messaggio"));
    // The second item has short texts on purpose: its row shows the least height beside the one
    // that wraps.
    options.descriptions.insert(QStringLiteral("short"), QStringLiteral("Breve"));
    testsupport::Pending<std::optional<QVariant>> picked;
    testsupport::start(showAnchoredMenu(a, {{QStringLiteral("long"), QStringLiteral("Sono dello staff e ho dimenticato la "
                                                                                  "password del mio account di lavoro in "
                                                                                  "palestra e nella sede distaccata")},
                                            {QStringLiteral("short"), QStringLiteral("Password")}},
                                        options),
                       picked);
    settle();
    ASSERT_TRUE(menu());
    const QList<QWidget*> rows = entries();
    ASSERT_EQ(rows.size(), 2);
    // 40 px is the least a row takes; two-line texts make it taller, never clipped.
    EXPECT_EQ(rows[1]->height(), std::max(40, rows[1]->sizeHint().height()));
    EXPECT_GT(rows[0]->height(), 40);
    for (ElidedText* t : rows[0]->findChildren<ElidedText*>()) {
        // Asks for the lines at the width the text really has in the row, so the check follows the
        // layout and not an assumed width. The label and the description of the long row are both
        // too long for two lines.
        const QStringList lines = t->linesAt(t->width());
        EXPECT_EQ(lines.size(), 2) << t->text().toStdString();
        // 0x2026 is the single ellipsis character, not three full stops.
        EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.join('|').toStdString();
        // Two ways of being clipped are ruled out: the text widget being lower than its lines
        // need, and, on the next line, its bottom edge, mapped to the row's coordinates, lying
        // below the row.
        EXPECT_GE(t->height(), t->heightForWidth(t->width()));
        EXPECT_LE(t->mapTo(rows[0], QPoint(0, t->height())).y(), rows[0]->height());
    }
    QTest::keyClick(menu(), Qt::Key_Escape);
    settle();
    delete a;
}

TEST_F(AppMenuTest, TitlesAndDividersCannotBeChosen) {
    QPushButton* a = anchor(200);
    testsupport::Pending<std::optional<QVariant>> picked;
    // Uses showAppMenu with a place worked out by menuBelow, as the anchored form takes plain
    // value and label pairs and has no titles or dividers in its list here.
    testsupport::start(showAppMenu(a, {ctxMenuTitle(QStringLiteral("Azioni")), ctxMenuRow(QStringLiteral("Modifica"), QStringLiteral("edit")),
                                       ctxMenuDivider(), ctxMenuRow(QStringLiteral("Elimina"), QStringLiteral("delete"))},
                                   menuBelow(a)),
                       picked);
    settle();
    const QList<QWidget*> disabled = entries(QStringLiteral("menuEntryDisabled"));
    ASSERT_EQ(disabled.size(), 2);
    // The disabled entries come in list order: first the title, 34 px high, then the divider, 9
    // px.
    EXPECT_EQ(disabled[0]->height(), 34);
    EXPECT_EQ(disabled[1]->height(), 9);
    // Both are clicked before settling, so that a choice wrongly made by either would have had
    // time to come back when the result is checked.
    for (QWidget* d : disabled) clickOn(d);
    settle();
    EXPECT_FALSE(picked.done);  // still open
    // Index 1 is "Elimina", the fourth element of the menu, because the title and the divider are
    // not among these entries.
    clickOn(entries().value(1));
    settle();
    ASSERT_TRUE(picked.done);
    EXPECT_EQ(*picked.value, std::optional<QVariant>(QStringLiteral("delete")));
}

// An invalid QVariant is a value like the others here. The callback has to run when it is chosen
// and stay silent when the menu is dismissed, and the number of recorded changes tells the two
// apart.
TEST_F(AppMenuTest, ADropdownChoiceOfNoneIsAChoiceAndADismissalIsNot) {
    QList<QVariant> changes;
    auto* dropdown = new AppDropdown(QVariant(1), {{QVariant(), QStringLiteral("Nessuno")}, {QVariant(1), QStringLiteral("Uno")}},
                                     [&](const QVariant& v) { changes << v; }, window.get());
    dropdown->setGeometry(20, 20, 220, 48);
    dropdown->show();
    EXPECT_EQ(dropdown->shownText(), QStringLiteral("Uno"));
    clickOn(dropdown);
    settle();
    ASSERT_TRUE(menu());
    // The menu is as wide as the drop-down, 220 px, which lies within the limits for a menu
    // without descriptions.
    EXPECT_EQ(menu()->width(), 220);
    clickOn(entries().value(0));
    settle();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(changes[0].isValid());  // the none-valued item

    clickOn(dropdown);
    settle();
    ASSERT_TRUE(menu());
    QTest::keyClick(menu(), Qt::Key_Escape);
    settle();
    // Still the one change from the choice above: Escape did not report a second none.
    EXPECT_EQ(changes.size(), 1);

    // Without a callback or without items: inert, and the hint or nothing is shown.
    AppDropdown inert(QVariant(5), {{QVariant(1), QStringLiteral("Uno")}}, nullptr, window.get());
    inert.setHint(QStringLiteral("Scegli"));
    EXPECT_FALSE(inert.isActive());
    EXPECT_EQ(inert.shownText(), QStringLiteral("Scegli"));
    EXPECT_EQ(inert.cursor().shape(), Qt::ArrowCursor);
    // The other way to be inert: there is a callback but nothing to choose. With no hint set
    // either, the text shown is empty.
    AppDropdown empty(QVariant(), {}, [](const QVariant&) {}, window.get());
    EXPECT_FALSE(empty.isActive());
    EXPECT_EQ(empty.shownText(), QString());
}

// A menu whose opener goes (a list rebuilt, its sheet closed) goes with it:
// nothing is left open over the page, and no choice comes back.
TEST_F(AppMenuTest, AMenuClosesWhenWhatOpenedItGoes) {
    QPushButton* opener = anchor(200);
    testsupport::Pending<std::optional<QVariant>> picked;
    testsupport::start(showAnchoredMenu(opener, {{QStringLiteral("reconfirm"), QStringLiteral("Riconferma scontrino")}}), picked);
    settle();
    ASSERT_TRUE(menu());
    // Deleted at once while the menu's task is still waiting, so whatever runs when the task
    // resumes cannot count on the opener being there.
    delete opener;
    // Waits for the task itself to end: a menu that vanished but left its caller waiting would
    // fail here.
    ASSERT_TRUE(testsupport::waitUntil([&] { return picked.done; }));
    settle();
    EXPECT_FALSE(menu()) << "the menu is gone with its opener";
    EXPECT_EQ(*picked.value, std::nullopt);
}

TEST_F(AppMenuTest, FormFieldKeepsAnEmptyLineAndResetsOnANewInitialValue) {
    QList<QVariant> changes;
    AppDropdownFormField::Options options;
    options.label = QStringLiteral("Tipo");
    // Returns the message for the none value and nullopt for a valid one, so the field starts in
    // error once validated and any chosen item passes.
    options.validator = [](const QVariant& v) -> std::optional<QString> {
        if (!v.isValid()) return QStringLiteral("Obbligatorio");
        return std::nullopt;
    };
    auto* field = new AppDropdownFormField({{QVariant(1), QStringLiteral("Uno")}, {QVariant(2), QStringLiteral("Due")}},
                                           [&](const QVariant& v) { changes << v; }, options, window.get());
    field->setGeometry(20, 200, 300, 90);
    field->show();
    EXPECT_FALSE(field->hasSelection());
    // With nothing chosen and no hint there is no text to give the content its height; the minimum
    // of 18 px keeps the line from collapsing.
    EXPECT_GE(field->findChild<QLabel*>(QStringLiteral("fieldContent"))->minimumHeight(), 18);
    EXPECT_FALSE(field->validate());
    EXPECT_EQ(field->errorText(), QStringLiteral("Obbligatorio"));

    testsupport::Pending<bool> opened;
    // The field is passed as a parameter and not captured: parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, which is gone at the end of
    // this statement with the task still waiting for the menu. The bool only gives Pending a value
    // to hold.
    testsupport::start([](AppDropdownFormField* f) -> QCoro::Task<bool> {
        co_await f->openMenu();
        co_return true;
    }(field), opened);
    settle();
    clickOn(entries().value(1));
    settle();
    EXPECT_EQ(field->formValue(), QVariant(2));
    EXPECT_EQ(changes, QList<QVariant>{QVariant(2)});
    // The choice alone clears the message left by validate(); nothing validates again in between.
    EXPECT_EQ(field->errorText(), std::nullopt);

    // The same options go back with just the initial value changed, from unset to 1. That replaces
    // the chosen 2, and the callback's count stays at one.
    options.initialValue = QVariant(1);
    field->setOptions(options);
    EXPECT_EQ(field->formValue(), QVariant(1));
    EXPECT_EQ(changes.size(), 1);  // no callback for the reset
}

TEST_F(AppMenuTest, ComposePickerRunsTheChosenOptionAndIgnoresAnEmptyList) {
    QPushButton* a = anchor(120);
    QStringList ran;
    // An empty list has to let the task finish by itself, as nobody is there to dismiss a menu.
    testsupport::run(showComposePicker(a, {}));
    EXPECT_FALSE(menu());
    testsupport::Pending<bool> done;
    QList<ComposeOption> options;
    options << ComposeOption{AppIcons::update, QStringLiteral("Post"), QStringLiteral("Scrivi"), [&ran] { ran << "post"; }};
    options << ComposeOption{AppIcons::update, QStringLiteral("Evento"), QStringLiteral("Crea"), [&ran] { ran << "event"; }};
    // The anchor and the options are parameters for the same reason as in the form field test: the
    // coroutine's frame must own them while the menu is open. The callbacks in the list refer to
    // ran, which outlives the task.
    testsupport::start([](QWidget* w, QList<ComposeOption> o) -> QCoro::Task<bool> {
        co_await showComposePicker(w, std::move(o));
        co_return true;
    }(a, options), done);
    settle();
    ASSERT_TRUE(menu());
    // The anchor is 120 px wide, so the lower limit for menus with descriptions applies.
    EXPECT_EQ(menu()->width(), 260);  // with descriptions
    clickOn(entries().value(1));
    settle();
    EXPECT_TRUE(done.done);
    // One entry means the chosen callback ran once and the other option's did not run.
    EXPECT_EQ(ran, QStringList{"event"});
}

}  // namespace

namespace {

// The keyboard alone: Tab to a kit button, Enter opens its menu with the
// first row current, the arrows and typed letters move, Enter chooses,
// Escape closes; either way the focus goes back to the button with its ring.
// A screen reader finds a menu whose rows are items named by their text.
TEST_F(AppMenuTest, AMenuIsWorkedFromTheKeyboardAndReadByAScreenReader) {
    // Declared outside the loop because the opener's callback holds a reference to it and starts a
    // new menu into it at each press; the loop clears it before every round.
    testsupport::Pending<std::optional<QVariant>> picked;
    auto* opener = new AppActionButton(QStringLiteral("Azioni"), {}, AppActionVariant::neutral, window.get());
    opener->setOnPressed([&] {
        testsupport::start(showAnchoredMenu(opener, {{QStringLiteral("edit"), QStringLiteral("Modifica")},
                                                     {QStringLiteral("copy"), QStringLiteral("Duplica")},
                                                     {QStringLiteral("pause"), QStringLiteral("Sospendi")},
                                                     {QStringLiteral("delete"), QStringLiteral("Elimina")}}),
                           picked);
    });
    opener->setGeometry(40, 60, 120, 34);
    opener->show();
    window->activateWindow();
    // Keyboard focus needs an active window: until then QApplication::focusWidget() does not give
    // the opener or the menu.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kWaitMs));
    // The current row is read from its accessible focused state, because the Qt focus widget is
    // the menu itself and not a row. The placeholder text makes a failed comparison readable when
    // no row is current.
    const auto current = [&]() -> QString {
        for (QWidget* row : entries())
            if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(row); a && a->state().focused)
                return a->text(QAccessible::Name);
        return QStringLiteral("<none>");
    };

    // A round presses the keys, types the text, checks the current row and then ends the menu. For
    // example End, Home, Down goes to the last row, the first and then the second, "Duplica", so
    // Enter gives "copy". Typing "s" moves to "Sospendi", but with chosen unset Escape follows and
    // nothing comes back.
    struct Case {
        QList<int> keys;      // after the menu opened
        QString typed;        // then typed
        QString currentThen;  // the row the keyboard is on
        std::optional<QString> chosen;  // after Enter (none: Escape)
    } cases[] = {
        {{}, {}, QStringLiteral("Modifica"), QStringLiteral("edit")},
        {{Qt::Key_Down, Qt::Key_Down}, {}, QStringLiteral("Sospendi"), QStringLiteral("pause")},
        {{Qt::Key_Up}, {}, QStringLiteral("Elimina"), QStringLiteral("delete")},  // round to the last
        {{Qt::Key_End, Qt::Key_Home, Qt::Key_Down}, {}, QStringLiteral("Duplica"), QStringLiteral("copy")},
        {{}, QStringLiteral("el"), QStringLiteral("Elimina"), QStringLiteral("delete")},
        {{}, QStringLiteral("s"), QStringLiteral("Sospendi"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentThen.toStdString());
        picked = {};
        // After the first round the opener already has the focus, and setting it again would do
        // nothing. Clearing it makes the next call a real change, with Tab as its reason, which is
        // what brings the ring.
        opener->clearFocus();
        opener->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focus_ring::visible(opener));
        QTest::keyClick(opener, Qt::Key_Return);
        settle();
        ASSERT_TRUE(menu());
        ASSERT_EQ(QApplication::focusWidget(), menu()) << "the open menu has the keyboard";
        // The target is asked for again at each key, so the keys go where the keyboard really is
        // and not to a widget assumed to have it.
        for (int key : c.keys) QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        if (!c.typed.isEmpty()) QTest::keyClicks(QApplication::focusWidget(), c.typed);
        EXPECT_EQ(current(), c.currentThen);
        QTest::keyClick(QApplication::focusWidget(), c.chosen ? Qt::Key_Return : Qt::Key_Escape);
        settle();
        ASSERT_TRUE(picked.done);
        if (c.chosen) {
            // The outer layer says that the task ended, this inner one that something was chosen;
            // it must hold before the value is taken.
            ASSERT_TRUE(picked.value->has_value());
            EXPECT_EQ(picked.value->value().toString(), *c.chosen);
        } else {
            EXPECT_EQ(*picked.value, std::nullopt);
        }
        EXPECT_EQ(menu(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), opener) << "the focus is back on the opener";
        EXPECT_TRUE(focus_ring::visible(opener)) << "with its ring";
    }

    // What a screen reader finds in the open menu.
    opener->activate();
    settle();
    ASSERT_TRUE(menu());
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(menu());
    EXPECT_EQ(card->role(), QAccessible::PopupMenu);
    QStringList items;
    for (QWidget* row : entries()) {
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(row);
        EXPECT_EQ(item->role(), QAccessible::MenuItem);
        items << item->text(QAccessible::Name);
    }
    EXPECT_EQ(items, QStringList({QStringLiteral("Modifica"), QStringLiteral("Duplica"), QStringLiteral("Sospendi"),
                                  QStringLiteral("Elimina")}));
    // Its press action chooses.
    QAccessibleInterface* second = QAccessible::queryAccessibleInterface(entries().at(1));
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    // The last keyboard round ended with Escape, so a value here can only come from this press
    // action.
    ASSERT_TRUE(picked.done && picked.value->has_value());
    EXPECT_EQ(picked.value->value().toString(), QStringLiteral("copy"));
}

}  // namespace

namespace {

// Keeps the list items and skips null children and children with another role. The order is that
// of the children, so an index here matches the position in the drop-down's item list, as the
// tests expect.
QList<QAccessibleInterface*> itemsOf(QAccessibleInterface* combo) {
    QList<QAccessibleInterface*> out;
    for (int i = 0; i < combo->childCount(); ++i)
        if (QAccessibleInterface* child = combo->child(i); child && child->role() == QAccessible::ListItem) out << child;
    return out;
}

// Joins the names of all selected items instead of taking the first, so two selected at once would
// give something like "Uno|Due" and fail the comparison. None selected gives an empty string.
QString selectedItem(QAccessibleInterface* combo) {
    QStringList selected;
    for (QAccessibleInterface* item : itemsOf(combo))
        if (item->state().selected) selected << item->text(QAccessible::Name);
    return selected.join(QLatin1Char('|'));
}

// A drop-down to a screen reader: a combo box named by its accessible name
// (else by what it shows), whose value is the item shown and whose items are
// its children, the shown one selected, each chosen through its action. To
// the keyboard: Tab reaches it with its ring, the arrows step through the
// items, Space opens the menu on the item shown and Enter chooses there. A
// choice is shown even when the callback does not set it again.
TEST_F(AppMenuTest, ADropdownIsAComboBoxReadWithItsItemsAndWorkedFromTheKeyboard) {
    QList<QVariant> changes;
    auto* dropdown = new AppDropdown(QVariant(),
                                     {{QVariant(), QStringLiteral("Nessuno")},
                                      {QStringLiteral("r-1"), QStringLiteral("Reception")},
                                      {QStringLiteral("r-2"), QStringLiteral("Istruttori")}},
                                     [&](const QVariant& v) { changes << v; }, window.get());
    dropdown->setGeometry(20, 20, 220, 48);
    dropdown->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kWaitMs));

    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(dropdown);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->role(), QAccessible::ComboBox);
    // No accessible name is set yet, so name and value agree; once one is set below, the name
    // changes and the value stays with the item shown.
    EXPECT_EQ(combo->text(QAccessible::Name), QStringLiteral("Nessuno"));
    EXPECT_EQ(combo->text(QAccessible::Value), QStringLiteral("Nessuno"));
    EXPECT_TRUE(combo->state().focusable);
    QStringList names;
    for (QAccessibleInterface* item : itemsOf(combo)) {
        names << item->text(QAccessible::Name);
        EXPECT_TRUE(item->state().offscreen) << "shown by the menu only";
    }
    EXPECT_EQ(names, QStringList({QStringLiteral("Nessuno"), QStringLiteral("Reception"), QStringLiteral("Istruttori")}));
    EXPECT_EQ(selectedItem(combo), QStringLiteral("Nessuno"));
    dropdown->setAccessibleName(QStringLiteral("Parti dai permessi di"));
    EXPECT_EQ(combo->text(QAccessible::Name), QStringLiteral("Parti dai permessi di"));
    EXPECT_EQ(combo->text(QAccessible::Value), QStringLiteral("Nessuno"));

    // An item's press action chooses it.
    QAccessibleActionInterface* pressReception = itemsOf(combo).value(1)->actionInterface();
    ASSERT_TRUE(pressReception);
    ASSERT_TRUE(pressReception->actionNames().contains(QAccessibleActionInterface::pressAction()));
    pressReception->doAction(QAccessibleActionInterface::pressAction());
    // Checked without settling: the action has to choose within the call, with no menu involved.
    EXPECT_EQ(changes, QList<QVariant>{QStringLiteral("r-1")});
    EXPECT_EQ(dropdown->shownText(), QStringLiteral("Reception"));
    EXPECT_EQ(combo->text(QAccessible::Value), QStringLiteral("Reception"));
    EXPECT_EQ(selectedItem(combo), QStringLiteral("Reception"));

    // The arrows, Home and End step through the items; a step past the end changes nothing.
    dropdown->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focus_ring::visible(dropdown));
    // The count starts at 1, from the press action that chose "Reception". Down makes it 2 on
    // "Istruttori", the second Down stays there and adds nothing, then Up, Home and End bring it
    // to 5. A step that changes no item must not call the callback.
    struct Step {
        Qt::Key key;
        const char* shown;
        int changes;  // the callback's calls so far
    } steps[] = {{Qt::Key_Down, "Istruttori", 2}, {Qt::Key_Down, "Istruttori", 2}, {Qt::Key_Up, "Reception", 3},
                 {Qt::Key_Home, "Nessuno", 4},    {Qt::Key_End, "Istruttori", 5}};
    for (const Step& s : steps) {
        QTest::keyClick(dropdown, s.key);
        EXPECT_EQ(dropdown->shownText(), QString::fromUtf8(s.shown)) << s.key;
        EXPECT_EQ(int(changes.size()), s.changes) << s.key;
    }
    EXPECT_EQ(menu(), nullptr) << "the arrows do not open the menu";

    // Space opens the menu on the item shown; Up and Enter choose the one above it.
    const auto currentRow = [&]() -> QString {
        for (QWidget* row : entries())
            if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(row); a && a->state().focused)
                return a->text(QAccessible::Name);
        return QStringLiteral("<none>");
    };
    QTest::keyClick(dropdown, Qt::Key_Space);
    settle();
    ASSERT_TRUE(menu());
    // End left the drop-down on the last item, so the menu has to open on its third row and not on
    // the first.
    EXPECT_EQ(currentRow(), QStringLiteral("Istruttori"));
    // Sent to the focus widget and no longer to the drop-down, since the open menu has the
    // keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(changes.last(), QVariant(QStringLiteral("r-1")));
    EXPECT_EQ(dropdown->shownText(), QStringLiteral("Reception"));
    EXPECT_EQ(QApplication::focusWidget(), dropdown) << "the focus is back on the drop-down";

    // Its ShowMenu action opens the menu; Escape closes it with nothing chosen.
    const int before = int(changes.size());
    ASSERT_TRUE(combo->actionInterface());
    ASSERT_TRUE(combo->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    combo->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    settle();
    ASSERT_TRUE(menu());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(int(changes.size()), before);

    // Inert (no callback): no focus, no actions, items that cannot be chosen.
    AppDropdown inert(QVariant(1), {{QVariant(1), QStringLiteral("Uno")}}, nullptr, window.get());
    QAccessibleInterface* still = QAccessible::queryAccessibleInterface(&inert);
    EXPECT_EQ(inert.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(still->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    ASSERT_EQ(itemsOf(still).size(), 1);
    // The item is still there to be read, but offers no action by which to choose it.
    EXPECT_TRUE(itemsOf(still).at(0)->actionInterface()->actionNames().isEmpty());
}

// A form's drop-down: a combo box named by its label, valued by its hint
// until chosen, its items chosen through their action or the arrows.
TEST_F(AppMenuTest, AFormDropdownIsAComboBoxNamedByItsLabel) {
    QList<QVariant> changes;
    AppDropdownFormField::Options options;
    options.label = QStringLiteral("Tipo");
    options.hint = QStringLiteral("Scegli il tipo");
    auto* field = new AppDropdownFormField({{QVariant(1), QStringLiteral("Uno")}, {QVariant(2), QStringLiteral("Due")}},
                                           [&](const QVariant& v) { changes << v; }, options, window.get());
    field->setGeometry(20, 200, 300, 90);
    field->show();
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(field);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->role(), QAccessible::ComboBox);
    EXPECT_EQ(combo->text(QAccessible::Name), QStringLiteral("Tipo"));
    EXPECT_EQ(combo->text(QAccessible::Value), QStringLiteral("Scegli il tipo"));
    // The hint is given as the value, yet it is not an item, so nothing is selected.
    EXPECT_EQ(selectedItem(combo), QString());
    // Chooses "Due" directly through the second item, without opening the menu.
    itemsOf(combo).value(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(field->formValue(), QVariant(2));
    EXPECT_EQ(combo->text(QAccessible::Value), QStringLiteral("Due"));
    EXPECT_EQ(selectedItem(combo), QStringLiteral("Due"));
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->formValue(), QVariant(1));
    // Both ways of choosing reach the callback once, in order: 2 from the action, then 1 from the
    // Up key.
    EXPECT_EQ(changes, QList<QVariant>({QVariant(2), QVariant(1)}));
}

}  // namespace
