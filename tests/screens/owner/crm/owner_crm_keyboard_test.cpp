// The owner's CRM from the keyboard and for a screen reader, in the real
// program: the filter chips are choices read with their counts and the
// chosen one checked, a chip picked from the keyboard keeps the focus on the
// chip built anew (with its ring); the pipeline's cards are pressed and read
// with their counts; the section tabs are tabs with the shown one selected;
// the expiry drop-down is there and opens its menu; the list rows open.

#include "screens/owner/crm/owner_crm_screen.h"

#include "screens/owner/crm/owner_crm_fixture.h"
#include "widgets/app_menu.h"
#include "widgets/focus_ring.h"
#include "widgets/overlay_host.h"

#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QTest>

namespace owner_crm_keyboard_test {

QAccessibleInterface* a11y(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

void pressIt(QWidget* w) {
    QAccessibleActionInterface* actions = a11y(w)->actionInterface();
    ASSERT_TRUE(actions);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction())) << actions->actionNames().join(',').toStdString();
    actions->doAction(QAccessibleActionInterface::pressAction());
}

class OwnerCrmKeyboardTest : public testsupport::OwnerCrmFixture {
protected:
    void activate() {
        app->activateWindow();
        QApplication::setActiveWindow(app.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get(), testsupport::kWaitMs));
    }
};

TEST_F(OwnerCrmKeyboardTest, TheChipsAreChoicesWithTheirCountsAndAKeyboardPickKeepsTheFocus) {
    startApp();
    ASSERT_TRUE(opened());
    activate();
    QWidget* all = chip(QStringLiteral("all"));
    QWidget* atRisk = chip(QStringLiteral("at_risk"));
    ASSERT_TRUE(all && atRisk);
    EXPECT_EQ(a11y(atRisk)->role(), QAccessible::RadioButton);
    EXPECT_EQ(a11y(atRisk)->text(QAccessible::Name),
              QStringLiteral("A Rischio, ") + QString::number(atRisk->property("count").toInt()));
    EXPECT_TRUE(a11y(all)->state().checkable);
    EXPECT_EQ(a11y(all)->state().checked, all->property("selected").toBool());
    EXPECT_FALSE(a11y(atRisk)->state().checked);
    EXPECT_TRUE(atRisk->focusPolicy() & Qt::TabFocus);

    // Picked with Space from the keyboard: the page builds its chips anew and
    // the focus is on the new "A Rischio", ring shown.
    atRisk->setFocus(Qt::TabFocusReason);
    QTest::keyClick(atRisk, Qt::Key_Space);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm()->pipStatus() == QStringLiteral("at_risk"); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    QWidget* now = chip(QStringLiteral("at_risk"));
    ASSERT_TRUE(now);
    EXPECT_TRUE(a11y(now)->state().checked);
    EXPECT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == now; }))
        << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    EXPECT_TRUE(focus_ring::visible(now));
    keepShot(QStringLiteral("focus-ring-crm-chip-1440x900.png"));
    if (!qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) {
        // The narrow console builds its chips anew: the focus and its ring follow.
        app->resize(1000, 700);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == chip(QStringLiteral("at_risk")); }));
        keepShot(QStringLiteral("focus-ring-crm-chip-1000x700.png"));
        app->resize(1440, 900);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }

    // A screen reader's press picks too.
    pressIt(chip(QStringLiteral("all")));
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm()->pipStatus() != QStringLiteral("at_risk"); }));
}

TEST_F(OwnerCrmKeyboardTest, TheCardsTabsAndTheExpiryDropDownAreControlsAndTheRowsOpen) {
    startApp();
    ASSERT_TRUE(opened());
    activate();
    // A pipeline card: read with its count, a Tab stop, pressed to list its status.
    QWidget* card = named(QStringLiteral("crmPipelineCard"), QStringLiteral("segmentKey"), QStringLiteral("active"));
    ASSERT_TRUE(card);
    EXPECT_EQ(a11y(card)->role(), QAccessible::Button);
    EXPECT_TRUE(a11y(card)->text(QAccessible::Name).contains(QString::number(card->property("count").toInt())))
        << a11y(card)->text(QAccessible::Name).toStdString();
    EXPECT_TRUE(card->focusPolicy() & Qt::TabFocus);
    pressIt(card);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm()->pipStatus() == QStringLiteral("active"); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    card = named(QStringLiteral("crmPipelineCard"), QStringLiteral("segmentKey"), QStringLiteral("active"));
    EXPECT_TRUE(a11y(card)->state().checked);

    // The section tabs.
    QWidget* clients = tab(QStringLiteral("clienti"));
    QWidget* plans = tab(QStringLiteral("abbonamenti"));
    ASSERT_TRUE(clients && plans);
    EXPECT_EQ(a11y(clients)->role(), QAccessible::PageTab);
    EXPECT_TRUE(a11y(clients)->state().selected);
    EXPECT_FALSE(a11y(clients)->state().disabled) << "the shown tab read as disabled";
    EXPECT_FALSE(a11y(plans)->state().selected);
    ASSERT_TRUE(named(QStringLiteral("crmTabs")));
    EXPECT_EQ(a11y(named(QStringLiteral("crmTabs")))->role(), QAccessible::PageTabList);
    pressIt(plans);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm()->crmTab() == QStringLiteral("abbonamenti"); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(a11y(tab(QStringLiteral("abbonamenti")))->state().selected);
    pressIt(tab(QStringLiteral("clienti")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return crm()->crmTab() == QStringLiteral("clienti"); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());

    // The expiry window's drop-down: named by what it shows, its press opens the menu.
    QWidget* expiry = named(QStringLiteral("crmExpiryFilter"));
    ASSERT_TRUE(expiry);
    EXPECT_EQ(a11y(expiry)->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(a11y(expiry)->text(QAccessible::Name), QStringLiteral("Scadenza: Personalizzato"));
    EXPECT_TRUE(expiry->focusPolicy() & Qt::TabFocus);
    pressIt(expiry);
    EXPECT_TRUE(testsupport::waitUntil([&] {
        for (QWidget* w : app->findChildren<QWidget*>())
            if (w->isVisible() && QAccessible::queryAccessibleInterface(w)->role() == QAccessible::PopupMenu) return true;
        return false;
    })) << "no menu";
    // Escape closes the menu and the page is in reach again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !OverlayHost::isCovered(expiry); })) << "the menu stays";
    ASSERT_TRUE(testsupport::waitUntilQuiet());

    // The list's rows: list items with a press, opened from Return too.
    auto* rows = named(QStringLiteral("crmListRows")) ? qobject_cast<QListView*>(named(QStringLiteral("crmListRows"))) : nullptr;
    ASSERT_TRUE(rows);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return rows->model()->rowCount() > 0; }));
    EXPECT_FALSE(a11y(rows)->state().disabled);
    QAccessibleInterface* first = a11y(rows)->child(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->role(), QAccessible::ListItem);
    EXPECT_FALSE(first->text(QAccessible::Name).isEmpty());
    ASSERT_TRUE(first->actionInterface());
    EXPECT_TRUE(first->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    rows->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(rows->currentIndex().isValid());
    QTest::keyClick(rows, Qt::Key_Return);
    EXPECT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("crmDetailSheet")) != nullptr; })) << "Return opened no row";
}

}  // namespace owner_crm_keyboard_test
