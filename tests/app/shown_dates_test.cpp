// The main pages of every demo account, walked as a person would (each
// branch of the sidebar or of the bottom navigation, wide and compact), show
// dates and times the way people read them: no visible text holds a machine
// time stamp such as "2026-12-24T18:00".

#include "app_window_fixture.h"

#include "core/prefs.h"
#include "core/router.h"
#include "providers/auth_notifier.h"
#include "screens/pro/pro_shell_frame.h"
#include "screens/trainer/trainer_client_list_view.h"
#include "screens/trainer/trainer_dashboard_screen.h"
#include "support/session_test.h"
#include "support/shown_text.h"
#include "support/test_util.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/shell/sidebar_kit.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace shown_dates_test {

// A date, a "T" and a time of day: what a backend's clock writes.
const QRegularExpression& machineStamp() {
    static const QRegularExpression re(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d"));
    return re;
}

// Every text a person can read in the window now: labels, buttons, fields
// and what the widgets that draw their own text tell assistive technology.
QStringList visibleTexts(QWidget* root) {
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->visibleRegion().isEmpty()) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) out << testsupport::shownText(label);
        if (auto* button = qobject_cast<QAbstractButton*>(w)) out << button->text();
        if (auto* field = qobject_cast<QLineEdit*>(w)) out << field->text() << field->placeholderText();
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w)) {
            out << a->text(QAccessible::Name) << a->text(QAccessible::Value) << a->text(QAccessible::Description);
        }
    }
    return out;
}

QStringList stampsIn(QWidget* root) {
    QStringList bad;
    for (const QString& text : visibleTexts(root))
        if (text.contains(machineStamp())) bad << text.left(160);
    bad.removeDuplicates();
    return bad;
}

class ShownDatesTest : public testsupport::AppWindowTest {
protected:
    // The page has loaded what it asked for and drawn it.
    void settle() {
        testsupport::advanceQuietly(clock, 1500, 100);
        QCoreApplication::processEvents();
    }
    template <typename T>
    QList<T*> visibleNamed(const QString& prefix) {
        QList<T*> out;
        for (T* w : app->findChildren<T*>())
            if (w->isVisible() && w->objectName().startsWith(prefix)) out << w;
        return out;
    }
    template <typename T>
    T* visible(const QString& name) {
        for (T* w : app->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The branches of the shell shown now: the client's sidebar tabs, the
    // trainer's entries, another professional's navigation rows (never the
    // account card or the sign-out entry).
    QList<SidebarNavItem*> branches(const QString& role) {
        QList<SidebarNavItem*> out;
        if (role == QLatin1String("client") || role == QLatin1String("trainer")) {
            const QString prefix = role == QLatin1String("client") ? QStringLiteral("clientSidebarTab") : QStringLiteral("trainerNav");
            for (int i = 0; i < 8; ++i)
                if (auto* item = visible<SidebarNavItem>(prefix + QString::number(i))) out << item;
            return out;
        }
        auto* frame = visible<ProShellFrame>(QStringLiteral("proShell_") + role);
        return frame ? frame->navItems() : out;
    }
    void expectNoStamps(const QString& where) {
        const QStringList bad = stampsIn(app.get());
        EXPECT_TRUE(bad.isEmpty()) << where.toStdString() << " shows: " << bad.join(QStringLiteral(" | ")).toStdString();
    }
};

TEST_F(ShownDatesTest, NoMainPageOfADemoAccountShowsAMachineTimeStamp) {
    struct Case {
        const char* user;
        const char* home;
        const char* role;
    } cases[] = {{"demo.client", "/home", "client"},
                 {"demo.trainer", "/trainer", "trainer"},
                 {"demo.nutri", "/nutritionist", "nutritionist"},
                 {"demo.owner", "/owner", "owner"},
                 {"demo.staff", "/staff/members", "staff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        app->resize(1440, 900);
        ASSERT_TRUE(signInTo(QString::fromLatin1(c.user), QString::fromLatin1(c.home)));
        settle();
        expectNoStamps(QString::fromLatin1(c.home));
        const QString role = QString::fromLatin1(c.role);
        if (role == QLatin1String("trainer")) {
            // The trainer's main page with a client open: her header and panel.
            auto* dashboard = visible<TrainerDashboardScreen>(QString());
            TrainerClientListView* list = dashboard ? dashboard->desktopList() : nullptr;
            ASSERT_TRUE(list && list->clientModel()->rowCount() > 0);
            const QModelIndex first = list->clientModel()->index(0, 0);
            list->scrollTo(first);
            QCoreApplication::processEvents();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(first).center());
            settle();
            ASSERT_TRUE(dashboard->selectedClient()) << "a client is open";
            expectNoStamps(QStringLiteral("the trainer's client"));
        }
        const int count = branches(role).size();
        EXPECT_GE(count, 3) << "the shell shows its branches";
        for (int i = 0; i < count; ++i) {
            const QList<SidebarNavItem*> now = branches(role);
            if (i >= now.size()) break;
            const QString label = now[i]->label();
            now[i]->activate();
            settle();
            expectNoStamps(label);
        }
        // The compact window: the client's bottom navigation.
        app->resize(1000, 700);
        settle();
        expectNoStamps(QStringLiteral("compact ") + QString::fromLatin1(c.home));
        if (auto navs = visibleNamed<AppBottomNav>(QStringLiteral("appBottomNav")); !navs.isEmpty()) {
            const int tabs = navs.first()->tabs().size();
            for (int i = 0; i < tabs; ++i) {
                navs = visibleNamed<AppBottomNav>(QStringLiteral("appBottomNav"));
                if (navs.isEmpty()) break;
                auto* tab = static_cast<BottomNavTab*>(navs.first()->tabs()[i]);
                tab->activate();
                settle();
                expectNoStamps(QStringLiteral("compact tab %1").arg(i));
            }
        }
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return app->router()->location() == QStringLiteral("/login"); }));
    }
}

// The check itself tells a stamp from the dates people read.
TEST(ShownDatesRule, TellsAMachineStampFromAReadableDate) {
    struct Case {
        const char* text;
        bool stamp;
    } cases[] = {{"Ultima sessione: 2026-12-24T18:00:00Z", true},
                 {"2026-12-29T12:52", true},
                 {"Ultima sessione: 24 dic 2026, 18:00", false},
                 {"29/12/2026 alle 12:52", false},
                 {"2026-12-29 alle 12:52", false}};
    for (const Case& c : cases)
        EXPECT_EQ(QString::fromUtf8(c.text).contains(machineStamp()), c.stamp) << c.text;
}

}  // namespace shown_dates_test
