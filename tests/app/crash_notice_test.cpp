// The notice after a run that closed unexpectedly stays until the person
// closes it (no toast that goes by itself), tells where the report is, and
// is worked from the keyboard and by a screen reader.

#include "app_window_fixture.h"

#include "widgets/app_button.h"
#include "widgets/crash_notice.h"
#include "widgets/overlay_host.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>

namespace {

class CrashNoticeTest : public testsupport::AppWindowTest {};

TEST_F(CrashNoticeTest, TheNoticeKeepsTheReportsPlaceUntilThePersonClosesIt) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    const QString report = QStringLiteral("/home/reception/.local/state/movara/crash-20261230-184502.txt");
    showCrashNotice(app.get(), report);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shownCrashNotice(app.get()) != nullptr; }));
    // Long past any toast's time, and past a sign-in.
    testsupport::advanceQuietly(clock, 30000);
    QWidget* notice = shownCrashNotice(app.get());
    ASSERT_TRUE(notice) << "the notice went by itself";
    auto* path = notice->findChild<QLabel*>(QStringLiteral("crashNoticePath"));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->text(), report);
    EXPECT_EQ(path->textFormat(), Qt::PlainText);
    EXPECT_TRUE(path->textInteractionFlags() & Qt::TextSelectableByMouse) << "the path can be selected and copied";

    // "Copia il percorso" copies it; the notice stays.
    auto* copy = app->findChild<AppActionButton*>(QStringLiteral("crashNoticeCopy"));
    ASSERT_TRUE(copy && copy->isVisible());
    QAccessibleInterface* copyNode = QAccessible::queryAccessibleInterface(copy);
    ASSERT_TRUE(copyNode && copyNode->actionInterface());
    copyNode->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(testsupport::waitUntil([&] { return QApplication::clipboard()->text() == report; }))
        << QApplication::clipboard()->text().toStdString();
    testsupport::advanceQuietly(clock, 5000);
    EXPECT_TRUE(shownCrashNotice(app.get()));

    // "Ho capito" from the keyboard closes it.
    auto* ok = app->findChild<AppActionButton*>(QStringLiteral("crashNoticeOk"));
    ASSERT_TRUE(ok && ok->isVisible());
    ok->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shownCrashNotice(app.get()) == nullptr; }));
}

TEST_F(CrashNoticeTest, NoReportNoNotice) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    // (A notice opens at once, within the call.)
    showCrashNotice(app.get(), QString());
    EXPECT_EQ(shownCrashNotice(app.get()), nullptr);
    EXPECT_TRUE(OverlayHost::of(app.get())->entries().isEmpty());
}

}  // namespace
