// The kit's lists of painted rows and painted tab rows, from the keyboard and
// for a screen reader: a list whose rows open is a Tab stop, its first row
// current, the arrows move, Return, keypad Enter and Space open the current
// row, the ring goes around it, and each row is a list item with its press;
// a painted row of tabs is one Tab stop whose arrows choose, read as a tab
// list with the chosen tab selected; the kit's pressables told as tabs, as
// the entry of the page shown, or as a choice keep enabled and pressable.

#include "widgets/painted_list_setup.h"

#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/painted_tab_bar.h"
#include "widgets/tinted_box.h"

#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QAccessibleInterface* listA11y(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

struct ListWindow {
    QWidget window;
    QPushButton* before = nullptr;
    QListView* list = nullptr;
    QStandardItemModel model;
    QStringList opened;

    ListWindow() {
        auto* column = new QVBoxLayout(&window);
        before = new QPushButton(QStringLiteral("Prima"));
        column->addWidget(before);
        list = new QListView();
        for (const char* name : {"Mario Rossi", "Giulia Bianchi", "Luca Verdi"}) model.appendRow(new QStandardItem(QString::fromLatin1(name)));
        list->setModel(&model);
        setUpPaintedList(list);
        list->setAccessibleName(QStringLiteral("Clienti"));
        painted_list::openRows(list, {[this](const QModelIndex& row) { opened << row.data().toString(); }});
        column->addWidget(list);
        window.resize(320, 300);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }
    bool ready() { return QTest::qWaitForWindowActive(&window, testsupport::kWaitMs); }
};

TEST(PaintedListRows, TabReachesTheListItsRowsOpenFromTheKeysAndTheRingIsOnTheCurrentRow) {
    ListWindow w;
    ASSERT_TRUE(w.ready());
    w.before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.before, Qt::Key_Tab);
    ASSERT_TRUE(w.list->hasFocus()) << "the list is a Tab stop";
    EXPECT_EQ(w.list->currentIndex().row(), 0) << "its first row is current";
    EXPECT_TRUE(focus_ring::visible(w.list));
    QTest::keyClick(w.list, Qt::Key_Down);
    EXPECT_EQ(w.list->currentIndex().row(), 1);
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Space, Qt::NoModifier}};
    for (const Key& k : keys) QTest::keyClick(w.list, k.key, k.modifiers);
    EXPECT_EQ(w.opened, QStringList(3, QStringLiteral("Giulia Bianchi")));
    // The ring is drawn over the current row.
    QWidget* ring = w.list->viewport()->findChild<QWidget*>(QStringLiteral("currentRowRing"));
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(ring->geometry().contains(w.list->visualRect(w.list->currentIndex())));
    // A click hides the ring and leaves the focus where it was.
    w.before->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, w.list->visualRect(w.model.index(2, 0)).center());
    EXPECT_TRUE(w.before->hasFocus());
}

TEST(PaintedListRows, AScreenReaderReadsListItemsThatItOpensThroughTheirPress) {
    ListWindow w;
    ASSERT_TRUE(w.ready());
    QAccessibleInterface* list = listA11y(w.list);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Clienti"));
    ASSERT_EQ(list->childCount(), 3);
    QAccessibleInterface* second = list->child(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->role(), QAccessible::ListItem);
    EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("Giulia Bianchi"));
    EXPECT_FALSE(second->state().disabled);
    QAccessibleActionInterface* actions = second->actionInterface();
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()}) << "a press, not a Toggle that does nothing";
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(testsupport::waitUntil([&] { return w.opened == QStringList{QStringLiteral("Giulia Bianchi")}; }));
    // The row the keyboard is on: focused and selected.
    w.list->setFocus(Qt::TabFocusReason);
    w.list->setCurrentIndex(w.model.index(2, 0));
    QAccessibleInterface* third = list->child(2);
    EXPECT_TRUE(third->state().focused);
    EXPECT_TRUE(third->state().selected);
    EXPECT_FALSE(list->child(0)->state().selected);
    ASSERT_TRUE(list->focusChild());
    EXPECT_EQ(list->focusChild()->text(QAccessible::Name), QStringLiteral("Luca Verdi"));
}

// A painted row of three tabs, as a client's record has.
class ThreeTabs : public PaintedTabBar {
public:
    ThreeTabs() {
        setAccessibleName(QStringLiteral("Scheda"));
        setFixedSize(300, 40);
    }
    int tabCount() const override { return 3; }
    QString tabName(int tab) const override { return QStringList{QStringLiteral("Allenamenti"), QStringLiteral("Progresso"), QStringLiteral("Note")}.value(tab); }
    QRect tabBox(int tab) const override { return QRect(tab * 100, 0, 100, 40); }
    int chosenTab() const override { return m_chosen; }
    void chooseTab(int tab) override {
        m_chosen = tab;
        tabsChanged();
    }

private:
    int m_chosen = 0;
};

TEST(PaintedTabBarTest, OneTabStopWhoseArrowsChooseReadAsATabListWithTheChosenTabSelected) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Prima"));
    column->addWidget(before);
    auto* tabs = new ThreeTabs();
    column->addWidget(tabs);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testsupport::kWaitMs));
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(tabs->hasFocus());
    EXPECT_TRUE(focus_ring::visible(tabs));
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(tabs->chosenTab(), 1);
    QTest::keyClick(tabs, Qt::Key_End);
    EXPECT_EQ(tabs->chosenTab(), 2);
    QTest::keyClick(tabs, Qt::Key_Left);
    EXPECT_EQ(tabs->chosenTab(), 1);

    QAccessibleInterface* list = listA11y(tabs);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    ASSERT_EQ(list->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->child(i)->role(), QAccessible::PageTab);
        EXPECT_EQ(list->child(i)->state().selected, i == 1) << i;
    }
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), QStringLiteral("Note"));
    ASSERT_TRUE(list->focusChild());
    EXPECT_EQ(list->focusChild()->text(QAccessible::Name), QStringLiteral("Progresso"));
    list->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(tabs->chosenTab(), 0);
    // A tap chooses without the ring.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabBox(2).center());
    EXPECT_EQ(tabs->chosenTab(), 2);
    EXPECT_FALSE(focus_ring::visible(tabs));
}

TEST(KitPressableChoices, TabsPageEntriesAndChoicesAreToldWhatTheyAreAndStayPressable) {
    int presses = 0;
    // The chosen tab has no press of its own (nothing to do): still enabled, still pressed.
    AppActionButton chosen(QStringLiteral("Inbox"));
    kit_accessible::setPressableTab(&chosen, true);
    EXPECT_EQ(listA11y(&chosen)->role(), QAccessible::PageTab);
    EXPECT_TRUE(listA11y(&chosen)->state().selected);
    EXPECT_FALSE(listA11y(&chosen)->state().disabled) << "the chosen tab read as disabled";
    EXPECT_TRUE(listA11y(&chosen)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    AppActionButton other(QStringLiteral("Richieste"), [&] { ++presses; });
    kit_accessible::setPressableTab(&other, false);
    EXPECT_EQ(listA11y(&other)->role(), QAccessible::PageTab);
    EXPECT_FALSE(listA11y(&other)->state().selected);
    kit_accessible::setPressableTab(&other, std::nullopt);
    EXPECT_EQ(listA11y(&other)->role(), QAccessible::Button) << "no longer a tab";

    // A marked pressable (a tap box) told as a tab of a tab list.
    QWidget row;
    kit_accessible::markTabList(&row, QStringLiteral("Messaggi"));
    EXPECT_EQ(listA11y(&row)->role(), QAccessible::PageTabList);
    EXPECT_EQ(listA11y(&row)->text(QAccessible::Name), QStringLiteral("Messaggi"));
    auto* box = new TintedBox({}, &row);
    box->setOnTap([&] { ++presses; });
    kit_accessible::setPressableTab(box, true);
    EXPECT_EQ(listA11y(box)->role(), QAccessible::PageTab);
    EXPECT_TRUE(listA11y(box)->state().selected);

    // A side bar's entry keeps its role; the page shown is the selected one.
    AppActionButton entry(QStringLiteral("Allenamenti"));
    kit_accessible::setPressableCurrent(&entry, true);
    EXPECT_EQ(listA11y(&entry)->role(), QAccessible::Button);
    EXPECT_TRUE(listA11y(&entry)->state().selected);
    EXPECT_FALSE(listA11y(&entry)->state().disabled);
    kit_accessible::setPressableCurrent(&entry, false);
    EXPECT_FALSE(listA11y(&entry)->state().selected);

    // A kit button that does not tell its own on/off value takes one from outside.
    AppActionButton eaten(QStringLiteral("Mangiato"), [&] { ++presses; });
    EXPECT_FALSE(listA11y(&eaten)->state().checkable);
    kit_accessible::setPressableChecked(&eaten, true);
    EXPECT_TRUE(listA11y(&eaten)->state().checkable);
    EXPECT_TRUE(listA11y(&eaten)->state().checked);
    EXPECT_EQ(presses, 0);
}

}  // namespace
