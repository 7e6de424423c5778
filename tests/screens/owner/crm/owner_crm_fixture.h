#pragma once
// The owner's CRM console in the real program: the demo owner signed in and
// the console opened from the shell, with the look-ups its tests share.

#include "screens/console_fixture.h"
#include "screens/owner/crm/owner_crm_screen.h"
#include "support/program_theme.h"

#include <QTest>

#include <optional>

namespace testsupport {

namespace owner_crm_paths {
inline const QString kGet = QStringLiteral("GET");
inline const QString kBundle = QStringLiteral("/api/owner/crm/bundle");
inline const QString kPip = QStringLiteral("/api/owner/crm/pipeline-clients");
inline const QString kAbb = QStringLiteral("/api/owner/crm/subscription-pipeline-clients");
inline const QString kImport = QStringLiteral("/api/owner/tesseramento/import-csv");
}  // namespace owner_crm_paths

class OwnerCrmFixture : public ConsoleTest {
protected:
    // Pictures show the program's own look (its slim scroll bars).
    void SetUp() override {
        ConsoleTest::SetUp();
        m_theme.emplace(ProgramTheme::picturesWanted());
    }
    void TearDown() override {
        ConsoleTest::TearDown();
        m_theme.reset();
    }
    OwnerCrmScreen* crm() { return shown<OwnerCrmScreen>(QStringLiteral("ownerCrmScreen")); }
    // Signs in as the demo owner and opens the CRM from the shell.
    bool opened() {
        if (!signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner"))) return false;
        router()->go(QStringLiteral("/owner/crm"));
        return waitUntilAdvancing(clock, [&] { return crm() && !crm()->loading(); }) && waitUntilQuiet();
    }
    bool tap(QWidget* w) {
        if (!w) return false;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        return waitUntilQuiet();
    }
    // The shown widget of a name whose property (when given) holds the value.
    QWidget* named(const QString& name, const QString& property = {}, const QString& value = {}) {
        for (QWidget* w : allShown<QWidget>(name))
            if (property.isEmpty() || w->property(property.toLatin1().constData()).toString() == value) return w;
        return nullptr;
    }
    QWidget* chip(const QString& key) { return named(QStringLiteral("crmChip"), QStringLiteral("chipKey"), key); }
    QWidget* tab(const QString& key) { return named(QStringLiteral("crmTab"), QStringLiteral("tabKey"), key); }

private:
    std::optional<ProgramTheme> m_theme;
};

}  // namespace testsupport
