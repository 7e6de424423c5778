// The desk register's own tooltips: an address the narrow register hides is
// the line's tooltip, and, like every text from the backend, it is shown as
// typed, never read as markup.

#include "widgets/desk/desk_client_table.h"

#include "core/prefs.h"
#include "support/test_util.h"
#include "widgets/plain_text.h"

#include <QHelpEvent>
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

}  // namespace
