// The desk register's own tooltips: an address the narrow register hides is
// the line's tooltip, and, like every text from the backend, it is shown as
// typed, never read as markup. Its lines from the keyboard and for a screen
// reader: list items read as the line shows them, opened by their press and
// by Return, keypad Enter and Space.

#include "widgets/desk/desk_client_table.h"

#include "core/prefs.h"
#include "support/test_util.h"
#include "widgets/plain_text.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QJsonObject>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

TEST(DeskClientTableTooltips, AHiddenAddressIsTheLinesTooltipShownAsTyped) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto prefs = std::make_shared<core::Prefs>(dir.filePath(QStringLiteral("prefs.json")));
    desk_register::Row row;
    row.id = QStringLiteral("m1");
    row.name = QStringLiteral("Sara Colombo");
    row.email = QStringLiteral("<b>sara</b>@example.com");
    row.badge = {QStringLiteral("Attivo"), desk_member::BadgeTone::success};
    row.cert = {QStringLiteral("Valido"), desk_member::CertTone::success};
    DeskClientTable table(prefs);
    table.setRows({row});
    table.resize(360, 300);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table, testsupport::kWaitMs));
    ASSERT_FALSE(table.emailShown()) << "at this width the register hides its addresses";

    const QRect line = table.view()->visualRect(table.model()->index(0));
    const QPoint at(line.left() + int(table.columnWidths()[0]) + 20, line.center().y());
    ASSERT_EQ(table.toolTipAt(at), row.email);
    QHelpEvent help(QEvent::ToolTip, at, table.view()->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(table.view()->viewport(), &help);
    ASSERT_TRUE(testsupport::waitUntil([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), ui::plainToolTip(row.email)) << "the address is shown literally, not as bold markup";
    QToolTip::hideText();
}

// Today's check-ins given to a list that already shows them (it came
// marked from the worker) change nothing and copy nothing: the rows stay
// the ones shared with whoever set them (thousands at a large gym); a new
// check-in marks its line (and then the rows are the table's own).
TEST(DeskClientTableCheckins, CheckInsAlreadyShownCopyNoRows) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto prefs = std::make_shared<core::Prefs>(dir.filePath(QStringLiteral("prefs.json")));
    QList<desk_register::Row> rows;
    for (int i = 0; i < 50; ++i) {
        desk_register::Row row;
        row.id = QStringLiteral("m%1").arg(i);
        row.name = QStringLiteral("Socio %1").arg(i);
        row.checkedIn = i % 10 == 0;
        rows.append(row);
    }
    desk_register::markCheckedIn(rows, {QStringLiteral("m3")});
    ASSERT_TRUE(rows[3].checkedIn);
    EXPECT_TRUE(rows[3].record.value(QStringLiteral("checked_in_today")).toBool());
    DeskClientTable table(prefs);
    const QList<desk_register::Row> kept = rows;  // as the worker's result keeps them
    table.setRows(rows);
    ASSERT_EQ(table.model()->rows().constData(), kept.constData());
    table.showCheckins({QStringLiteral("m0"), QStringLiteral("m3"), QStringLiteral("m20"), QStringLiteral("nobody")});
    EXPECT_EQ(table.model()->rows().constData(), kept.constData()) << "the rows were copied to mark no line";
    table.showCheckins({QStringLiteral("m7")});
    EXPECT_TRUE(table.model()->rows().at(7).checkedIn);
    EXPECT_FALSE(kept.at(7).checkedIn) << "the rows set by the caller stay as they were";
    int in = 0;
    for (const desk_register::Row& row : table.model()->rows()) in += row.checkedIn ? 1 : 0;
    EXPECT_EQ(in, 5 + 1 + 1);
}

TEST(DeskClientTableKeys, ALineIsAListItemOpenedByItsPressAndByReturnEnterAndSpace) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto prefs = std::make_shared<core::Prefs>(dir.filePath(QStringLiteral("prefs.json")));
    QList<desk_register::Row> rows;
    for (const char* name : {"Sara Colombo", "Marco Ferri"}) {
        desk_register::Row row;
        row.id = QString::fromLatin1(name).toLower().remove(QLatin1Char(' '));
        row.name = QString::fromLatin1(name);
        row.badge = {QStringLiteral("Attivo"), desk_member::BadgeTone::success};
        row.cert = {QStringLiteral("Valido"), desk_member::CertTone::success};
        row.record = QJsonObject{{"id", row.id}, {"name", row.name}};
        rows << row;
    }
    DeskClientTable table(prefs);
    QStringList opened;
    table.onRowClicked = [&](const QJsonObject& record) { opened << record.value(QLatin1String("name")).toString(); };
    table.setRows(rows);
    table.resize(900, 300);
    table.show();
    table.activateWindow();
    QApplication::setActiveWindow(&table);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table, testsupport::kWaitMs));

    const QString first = table.model()->index(0).data().toString();
    const QString second = table.model()->index(1).data().toString();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(table.view());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface* line = list->child(1);
    EXPECT_EQ(line->role(), QAccessible::ListItem);
    EXPECT_EQ(line->text(QAccessible::Name), second + QStringLiteral(", Attivo, Valido"));
    ASSERT_TRUE(line->actionInterface());
    EXPECT_EQ(line->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    line->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened == QStringList{second}; }));

    table.view()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(table.view()->currentIndex().row(), 0) << "the first line is current";
    EXPECT_TRUE(list->child(0)->state().focused);
    QTest::keyClick(table.view(), Qt::Key_Space);
    QTest::keyClick(table.view(), Qt::Key_Down);
    QTest::keyClick(table.view(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(table.view(), Qt::Key_Return);
    EXPECT_EQ(opened, (QStringList{second, first, second, second}));
}

}  // namespace
