// Every role lands in its frame: the client in the desktop shell (sidebar
// on wide windows, bottom navigation on compact ones), the professionals in
// their sidebar frame with the account and a sign-out entry that signs out.
// The client shell's width, tab selection and back requests. The trainer
// library's mobile tabs pulled past their ends switch the trainer's branch.

#include "app_window_fixture.h"

#include "config/desktop_layout.h"
#include "config/window_metrics.h"
#include "core/navigator_key.h"
#include "core/prefs.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "providers/auth_notifier.h"
#include "screens/client/home/client_desktop_shell.h"
#include "screens/pro/pro_shell_frame.h"
#include "screens/trainer/trainer_workouts_screen.h"
#include "services/file_open_service.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/desk/desk_client_table.h"
#include "widgets/desk/desk_member_list.h"
#include "widgets/elided_label.h"
#include "widgets/elided_text.h"
#include "widgets/glass.h"
#include "widgets/shell/home_pager.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/sidebar_kit.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <functional>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Each role's account and the page it starts on.
struct FirstPage {
    const char* user;
    const char* home;
};
constexpr FirstPage kFirstPages[] = {{"demo.client", "/home"},
                                     {"demo.owner", "/owner"},
                                     {"demo.staff", "/staff/members"},
                                     {"demo.trainer", "/trainer"},
                                     {"demo.nutri", "/nutritionist"}};

class RoleShellsTest : public testsupport::AppWindowTest {
protected:
    // Every shown part that asks for more than `room` along `axis`, outermost first.
    QString partsAskingMore(Qt::Orientation axis, int room) const {
        QStringList wider;
        for (QWidget* w : app->findChildren<QWidget*>()) {
            const QSize hint = w->minimumSizeHint();
            const int least = axis == Qt::Horizontal ? std::max(hint.width(), w->minimumWidth())
                                                     : std::max(hint.height(), w->minimumHeight());
            if (w->isVisible() && least > room)
                wider << QStringLiteral("%1 (%2) asks for %3")
                             .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                             .arg(least);
        }
        return wider.join(QStringLiteral("; "));
    }
    QSize windowSize() const override { return {1100, 760}; }
    void keepScreenshot(const QString& name) {
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        EXPECT_TRUE(app->grab().save(dir + QLatin1Char('/') + name));
    }
    template <typename T>
    T* visible(const QString& name) {
        for (T* w : app->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The sidebar's branch entries of a professional's console, in branch
    // order (the trainer's own frame names them "trainerNav<n>").
    QList<SidebarNavItem*> navItemsOf(const QString& role) {
        if (role == QLatin1String("trainer")) {
            QList<SidebarNavItem*> out;
            for (int i = 0; i < 5; ++i)
                if (auto* item = visible<SidebarNavItem>(QStringLiteral("trainerNav%1").arg(i))) out << item;
            return out;
        }
        auto* frame = visible<ProShellFrame>(QStringLiteral("proShell_") + role);
        return frame && frame->sidebar() && frame->sidebar()->isVisible() ? frame->navItems() : QList<SidebarNavItem*>();
    }
};

// What the widget paints now (a grab paints at once; no turn of the loop in
// which something else could take the focus).
QImage drawn(QWidget* w) { return w->grab().toImage(); }

// A row or tab is marked on screen, not only in its state: the keyboard
// focus draws the theme's ring (a click does not) and selecting it changes
// what it paints.
void expectMarksAreDrawn(FocusPressable* row, const std::function<void()>& select) {
    row->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(row->window(), testsupport::kWaitMs));
    row->clearFocus();
    const QImage idle = drawn(row);
    row->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(row->showsFocusMark());
    EXPECT_EQ(drawn(row), idle) << "a click marked the focus";
    row->clearFocus();
    row->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(row->showsFocusMark());
    EXPECT_NE(drawn(row), idle) << "the keyboard focus is not drawn";
    row->clearFocus();
    EXPECT_EQ(drawn(row), idle);
    select();
    // The new selection repaints from the event loop.
    EXPECT_TRUE(testsupport::waitUntil([&] { return drawn(row) != idle; })) << "the selection is not drawn";
}

TEST_F(RoleShellsTest, TheSelectedBranchAndTheKeyboardFocusAreDrawnInEveryShell) {
    struct Case {
        const char* user;
        const char* home;
        const char* role;
    } pros[] = {{"demo.owner", "/owner", "owner"},
                {"demo.staff", "/staff/members", "staff"},
                {"demo.trainer", "/trainer", "trainer"},
                {"demo.nutri", "/nutritionist", "nutritionist"}};
    for (const Case& c : pros) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(signInTo(QString::fromLatin1(c.user), QString::fromLatin1(c.home)));
        SidebarNavItem* second = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            const QList<SidebarNavItem*> items = navItemsOf(QString::fromLatin1(c.role));
            second = items.size() > 1 ? items[1] : nullptr;
            return second != nullptr;
        }));
        // The desk's entries show once its rights are known.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return second->isVisible(); }));
        ASSERT_FALSE(second->isSelected());
        expectMarksAreDrawn(second, [second] { second->activate(); });
        EXPECT_TRUE(second->isSelected());
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
    }

    // The client: the sidebar's rows when wide, the bottom navigation's tabs when compact.
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    auto* shell = visible<ClientDesktopShell>(QStringLiteral("clientDesktopShell"));
    ASSERT_TRUE(shell);
    auto* diet = visible<SidebarNavItem>(QStringLiteral("clientSidebarTab1"));
    ASSERT_TRUE(diet);
    ASSERT_FALSE(diet->isSelected());
    expectMarksAreDrawn(diet, [diet] { diet->activate(); });
    EXPECT_TRUE(diet->isSelected());

    app->resize(1000, 700);
    ASSERT_TRUE(testsupport::waitUntil([&] { return visible<AppBottomNav>(QStringLiteral("appBottomNav")) != nullptr; }));
    auto* nav = visible<AppBottomNav>(QStringLiteral("appBottomNav"));
    const int other = nav->selectedIndex() == 2 ? 3 : 2;
    auto* tab = static_cast<BottomNavTab*>(nav->tabs()[other]);
    ASSERT_FALSE(tab->isSelected());
    expectMarksAreDrawn(tab, [tab] { tab->activate(); });
    EXPECT_TRUE(tab->isSelected());
}

// At the compact size every role's bottom bar floats: its drawn pills keep
// the bar's margin from the window's bottom edge, and the first page's end,
// scrolled as far as it goes, lies wholly above the bar (the page keeps the
// bar's whole height free at its end).
TEST_F(RoleShellsTest, AtTheCompactSizeTheBarFloatsAndEachRolesPageEndsAboveIt) {
    for (const FirstPage& c : kFirstPages) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(signInTo(QString::fromLatin1(c.user), QString::fromLatin1(c.home))) << router()->location().toStdString();
        app->resize(1000, 700);
        QWidget* bar = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            bar = nullptr;
            for (const char* name : {"appBottomNav", "trainerBottomNav", "proBottomBar"})
                if (!bar) bar = visible<QWidget>(QString::fromLatin1(name));
            return bar != nullptr;
        }));
        testsupport::waitUntilQuiet();
        const int foot = app->height();
        const int barTop = bar->mapTo(app.get(), QPoint(0, 0)).y();
        EXPECT_EQ(barTop + bar->height(), foot) << "the bar stands on the window's bottom edge";
        const QList<GlassPill*> pills = bar->findChildren<GlassPill*>();
        ASSERT_FALSE(pills.isEmpty());
        for (GlassPill* pill : pills) {
            if (!pill->isVisible()) continue;
            const int drawnBottom = pill->mapTo(app.get(), QPoint(0, pill->height())).y();
            EXPECT_GE(foot - drawnBottom, px(AppBottomNav::kBottomMargin)) << "the pill ends " << foot - drawnBottom << " px above the foot";
        }
        // The page's scroll area that runs under the bar, scrolled to its end
        // (the trainer's page does not scroll: its list scrolls inside it).
        QWidget* content = QString::fromLatin1(c.user) == QLatin1String("demo.trainer")
                               ? visible<QWidget>(QStringLiteral("trainerDashboardMobile"))
                               : nullptr;
        QScrollArea* page = nullptr;
        for (QScrollArea* s : app->findChildren<QScrollArea*>()) {
            if (content || !s->isVisible() || !s->widget() || bar->isAncestorOf(s)) continue;
            const QRect box(s->mapTo(app.get(), QPoint(0, 0)), s->size());
            if (box.bottom() < barTop || box.width() < app->width() / 2) continue;
            if (!page || box.height() * box.width() > page->height() * page->width()) page = s;
        }
        if (page) {
            page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
            testsupport::waitUntilQuiet();
            content = page->widget();
        }
        ASSERT_TRUE(content) << "no page under the bar";
        // The page's end: the lowest of its shown parts that hold no shown
        // part of their own (a column stretched to the page's height is no row).
        int end = -1;
        QString lowest;
        for (QWidget* w : content->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->size().isEmpty()) continue;
            bool leaf = true;
            for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) leaf = leaf && !child->isVisible();
            // What its parents leave of it (a nested list clips its rows).
            const QRect shown = w->visibleRegion().boundingRect();
            if (!leaf || shown.isEmpty()) continue;
            const int bottom = w->mapTo(app.get(), QPoint(0, shown.bottom() + 1)).y();
            if (bottom > end) {
                end = bottom;
                lowest = w->objectName() + QLatin1Char(' ') + QString::fromLatin1(w->metaObject()->className());
            }
        }
        ASSERT_GT(end, 0) << "an empty page";
        EXPECT_LE(end, barTop) << lowest.toStdString() << ": the page's end lies " << end - barTop << " px under the bar's top";
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
        app->resize(windowSize());
    }
}

// Each role's first page, also while it loads, asks for no more height than
// a 1440x900 or a 1000x700 screen has: the window is never made taller than
// the screen, its foot cut off.
TEST_F(RoleShellsTest, EachRolesFirstPageFitsTheHeightOfTheCommonScreens) {
    for (const FirstPage& c : kFirstPages) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(signInTo(QString::fromLatin1(c.user), QString::fromLatin1(c.home))) << router()->location().toStdString();
        for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
            SCOPED_TRACE(size.height());
            app->resize(size);
            testsupport::waitUntilQuiet();
            EXPECT_LE(std::max(app->minimumSizeHint().height(), app->minimumHeight()), size.height())
                << partsAskingMore(Qt::Vertical, size.height()).toStdString();
            EXPECT_EQ(app->height(), size.height()) << "the window grew while the page loaded";
        }
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
    }
}

// Each role's first page, also while it loads, asks for no more width than
// a 1440x900 or a 1000x700 screen has: nothing on its right edge is cut off.
TEST_F(RoleShellsTest, EachRolesFirstPageFitsTheWidthOfTheCommonScreens) {
    for (const FirstPage& c : kFirstPages) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(signInTo(QString::fromLatin1(c.user), QString::fromLatin1(c.home))) << router()->location().toStdString();
        for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
            SCOPED_TRACE(size.width());
            app->resize(size);
            testsupport::waitUntilQuiet();
            EXPECT_LE(std::max(app->minimumSizeHint().width(), app->minimumWidth()), size.width())
                << partsAskingMore(Qt::Horizontal, size.width()).toStdString();
            EXPECT_EQ(app->width(), size.width()) << "the window grew while the page loaded";
        }
        if (QString::fromLatin1(c.user) == QStringLiteral("demo.staff")) {
            // The register keeps a readable name at every width: at least the whole first name.
            QStringList cut;
            QStringList mixed;
            QList<int> widths;
            for (int w = 1000; w <= 1120; w += 5) widths << w;
            widths << 1200 << 1300 << 1440;
            for (const int w : widths) {
                app->resize(w, 900);
                testsupport::waitUntilQuiet();
                DeskClientTable* table = nullptr;
                for (DeskClientTable* t : app->findChildren<DeskClientTable*>())
                    if (t->isVisible()) table = t;
                if (!table) {
                    // The compact desk lists its members as cards, a whole line each.
                    bool cards = false;
                    for (DeskMemberList* list : app->findChildren<DeskMemberList*>()) cards = cards || list->isVisible();
                    if (!cards) cut << QStringLiteral("%1: no register").arg(w);
                    continue;
                }
                ASSERT_GT(table->shownCount(), 0);
                QList<bool> squares;
                for (int line = 0; line < std::min(table->shownCount(), 12); ++line) {
                    const QString name = table->model()->rowAt(line)->name;
                    const QString first = name.simplified().section(QLatin1Char(' '), 0, 0);
                    const QString shown = table->shownName(line).text;
                    // As the line is painted: cut to the whole pixels beside the square, if any.
                    const int room = int(table->columnWidths()[0] - (table->shownName(line).square ? px(32) + px(10) : 0));
                    const bool whole = QFontMetrics(table->nameFont()).elidedText(shown, Qt::ElideRight, room) == shown;
                    squares << table->shownName(line).square;
                    if (!shown.startsWith(first) || !whole) cut << QStringLiteral("%1: \"%2\" as \"%3\" in %4 px").arg(w).arg(name, shown).arg(table->columnWidths()[0]);
                }
                if (squares.contains(true) && squares.contains(false)) mixed << QString::number(w);
            }
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
            EXPECT_TRUE(mixed.isEmpty()) << "the initial squares show on every line or none at " << mixed.join(QStringLiteral(", ")).toStdString();
        }
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
    }
}

TEST_F(RoleShellsTest, EveryCompactTabShowsItsWholeLabel) {
    app->resize(1000, 700);
    struct Case {
        const char* user;
        const char* home;
    } cases[] = {{"demo.client", "/home"},
                 {"demo.trainer", "/trainer"},
                 {"demo.nutri", "/nutritionist"},
                 {"demo.owner", "/owner"},
                 {"demo.staff", "/staff/members"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(signInTo(QString::fromLatin1(c.user), QString::fromLatin1(c.home)));
        QList<BottomNavTab*> tabs;
        // The desk's entries show once its rights are known.
        testsupport::waitUntilAdvancing(clock, [&] {
            tabs.clear();
            for (BottomNavTab* t : app->findChildren<BottomNavTab*>())
                if (t->isVisible()) tabs << t;
            return tabs.size() >= 4;
        });
        EXPECT_GE(tabs.size(), 4) << "the compact window shows the bottom navigation";
        for (BottomNavTab* t : tabs) {
            EXPECT_EQ(t->shownLabel(), t->label()) << t->label().toStdString() << " in " << t->width() << " px";
            EXPECT_TRUE(t->toolTip().isEmpty()) << t->label().toStdString();
        }
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
    }
}

TEST_F(RoleShellsTest, ShellLabelsFollowALanguageChange) {
    const QString language = AppLang::language();
    AppLang::setLanguage(QStringLiteral("it"));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    auto labels = [&] {
        QStringList out;
        for (SidebarNavItem* item : navItemsOf(QStringLiteral("trainer"))) out << item->label();
        return out;
    };
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return labels().contains(QStringLiteral("Allenamenti")); }))
        << labels().join(u',').toStdString();
    // A change of language rebuilds the pages and frames: the labels are translated again.
    AppLang::set(QStringLiteral("en"), *session->prefs);
    EXPECT_TRUE(testsupport::waitUntil([&] { return labels().contains(QStringLiteral("Workouts")); }))
        << labels().join(u',').toStdString();
    EXPECT_FALSE(labels().contains(QStringLiteral("Allenamenti")));
    AppLang::set(QStringLiteral("it"), *session->prefs);
    EXPECT_TRUE(testsupport::waitUntil([&] { return labels().contains(QStringLiteral("Allenamenti")); }));
    AppLang::setLanguage(language);
}

TEST_F(RoleShellsTest, EachProfessionalLandsInItsSidebarFrameWithTheAccountAndTheSelectedBranch) {
    struct Case {
        const char* user;
        const char* home;
        const char* role;
        const char* label;
        int entries;
        const char* name;  // the person's name, shown in place of the user name
    } cases[] = {{"demo.owner", "/owner", "owner", "Owner", 6, "Alessandro Ricci"},
                 {"demo.staff", "/staff/members", "staff", "Staff", 4, "Luca Romano"},
                 {"demo.trainer", "/trainer", "trainer", "Trainer", 5, "Marco Bianchi"},
                 {"demo.nutri", "/nutritionist", "nutritionist", "Nutrizionista", 4, "Francesca Ferrari"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(signInTo(QString::fromLatin1(c.user), QString::fromLatin1(c.home))) << router()->location().toStdString();
        // A page put into a shown window shows on the next turn of the event loop;
        // the desk's entries show once its rights are known (a reply away on a busy machine).
        const QString roleName = QString::fromLatin1(c.role);
        QList<SidebarNavItem*> nav;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            nav = navItemsOf(roleName);
            return nav.size() == c.entries;
        })) << nav.size();
        EXPECT_TRUE(nav[0]->isSelected());
        QLabel* account = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (account = visible<QLabel>(QStringLiteral("sidebarAccountName"))) != nullptr; }));
        EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            account = visible<QLabel>(QStringLiteral("sidebarAccountName"));
            return account && static_cast<ElidedLabel*>(account)->fullText() == QString::fromUtf8(c.name);
        })) << (account ? static_cast<ElidedLabel*>(account)->fullText().toStdString() : std::string("no account card"));
        QLabel* role = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] { return (role = visible<QLabel>(QStringLiteral("sidebarAccountRole"))) != nullptr; }));
        EXPECT_EQ(static_cast<ElidedLabel*>(role)->fullText(), QString::fromLatin1(c.label));
        QLabel* gym = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] { return (gym = visible<QLabel>(QStringLiteral("sidebarAccountDetail"))) != nullptr; }));
        EXPECT_TRUE(static_cast<ElidedLabel*>(gym)->fullText().startsWith(QStringLiteral("Movara Fitness")));
        // A neutral branch page names its page, never a class; the owner's and the
        // trainer's, the desk's and the nutritionist's first pages are their dashboards.
        if (QString::fromLatin1(c.role) == QLatin1String("owner")) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return visible<QWidget>(QStringLiteral("ownerDashboardScreen")) != nullptr; }));
        } else if (QString::fromLatin1(c.role) == QLatin1String("trainer")) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return visible<QWidget>(QStringLiteral("trainerDashboard")) != nullptr; }));
        } else if (QString::fromLatin1(c.role) == QLatin1String("staff")) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return visible<QWidget>(QStringLiteral("staffDashboardScreen")) != nullptr; }));
        } else if (QString::fromLatin1(c.role) == QLatin1String("nutritionist")) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return visible<QWidget>(QStringLiteral("nutritionistDashboardScreen")) != nullptr; }));
        } else {
            QLabel* title = nullptr;
            ASSERT_TRUE(testsupport::waitUntil([&] { return (title = visible<QLabel>(QStringLiteral("neutralSurfaceTitle"))) != nullptr; }));
            EXPECT_FALSE(title->text().contains(QStringLiteral("Screen")));
        }
        keepScreenshot(QStringLiteral("shell-%1.png").arg(QString::fromLatin1(c.role)));

        // Another branch from the sidebar: marked; then the full sign-out (the
        // trainer's from the settings the account card opens).
        nav[1]->activate();
        EXPECT_TRUE(nav[1]->isSelected());
        EXPECT_FALSE(nav[0]->isSelected());
        if (roleName == QLatin1String("trainer")) {
            auto* card = visible<SidebarAccountCard>(QStringLiteral("sidebarAccountCard"));
            ASSERT_TRUE(card && card->settingsChip());
            card->settingsChip()->activate();
            QWidget* row = nullptr;
            ASSERT_TRUE(testsupport::waitUntil([&] { return (row = visible<QWidget>(QStringLiteral("accountSignOutRow"))) != nullptr; }));
            auto* button = row->findChild<KitPressable*>(QStringLiteral("settingsRowButton"));
            ASSERT_TRUE(button);
            button->activate();
        } else {
            SidebarNavItem* signOut = nullptr;
            ASSERT_TRUE(testsupport::waitUntil([&] { return (signOut = visible<SidebarNavItem>(QStringLiteral("shellSignOut"))) != nullptr; }));
            signOut->activate();
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
        EXPECT_EQ(session->state().status, AuthStatus::unauthenticated);
    }
}

TEST_F(RoleShellsTest, TheClientHasTheSidebarWhenWideAndTheBottomNavigationWhenCompact) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    auto* shell = visible<ClientDesktopShell>(QStringLiteral("clientDesktopShell"));
    ASSERT_TRUE(shell);
    ASSERT_TRUE(shell->sidebar() && shell->sidebar()->isVisible());
    EXPECT_EQ(shell->sidebar()->width(), 240);
    EXPECT_EQ(visible<AppBottomNav>(QStringLiteral("appBottomNav")), nullptr);
    // Her account card names her, not her user name.
    QLabel* account = nullptr;
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        account = visible<QLabel>(QStringLiteral("sidebarAccountName"));
        return account && static_cast<ElidedLabel*>(account)->fullText() == QStringLiteral("Giulia Rossi");
    })) << (account ? static_cast<ElidedLabel*>(account)->fullText().toStdString() : std::string("no account card"));
    // And shows the picture her posts and chats show.
    auto* card = visible<SidebarAccountCard>(QStringLiteral("sidebarAccountCard"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->pictureUrl() && card->pictureUrl()->endsWith(QStringLiteral("/media/demo/avatar-giulia.jpg")))
        << card->pictureUrl().value_or(QStringLiteral("no picture")).toStdString();
    keepScreenshot(QStringLiteral("shell-client.png"));

    app->resize(1000, 700);
    QCoreApplication::processEvents();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shell->sidebar()->isVisible(); }));
    auto* nav = visible<AppBottomNav>(QStringLiteral("appBottomNav"));
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->selectedIndex(), 0);
    // A tab of the bar moves the shell to its branch.
    static_cast<BottomNavTab*>(nav->tabs()[1])->activate();
    EXPECT_EQ(router()->location(), QStringLiteral("/diet"));
    EXPECT_EQ(nav->selectedIndex(), 1);
    // The sidebar is gone, yet the side panel starts where the sidebar ends.
    EXPECT_DOUBLE_EQ(desktopSidebarWidth().value(), 240);
}

TEST_F(RoleShellsTest, TheClientSidebarWidthIsStoredOnlyAtTheEndOfADrag) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    auto* shell = visible<ClientDesktopShell>(QStringLiteral("clientDesktopShell"));
    ASSERT_TRUE(shell);
    const QString key = QStringLiteral("client_sidebar_width");
    shell->dragStart();
    shell->dragUpdate(200);
    EXPECT_DOUBLE_EQ(shell->sidebarWidth(), 350) << "240 + 200 stops at 350";
    EXPECT_DOUBLE_EQ(desktopSidebarWidth().value(), 350);
    EXPECT_FALSE(session->prefs->getDouble(key).has_value()) << "not stored during the drag";
    shell->dragEnd();
    EXPECT_DOUBLE_EQ(session->prefs->getDouble(key).value_or(0), 350);
    // A cancelled drag keeps the new width on screen and stores nothing.
    shell->dragStart();
    shell->dragUpdate(-60);
    shell->dragCancel();
    EXPECT_DOUBLE_EQ(shell->sidebarWidth(), 290);
    EXPECT_DOUBLE_EQ(session->prefs->getDouble(key).value_or(0), 350);
    shell->doubleTap();
    EXPECT_DOUBLE_EQ(shell->sidebarWidth(), 240);
    EXPECT_DOUBLE_EQ(session->prefs->getDouble(key).value_or(0), 240);
    for (const auto& [x, w] : {std::pair{500.0, 350.0}, std::pair{100.0, 230.0}}) {
        shell->_setWidth(x, false);
        EXPECT_DOUBLE_EQ(shell->sidebarWidth(), w) << x;
    }
}

TEST_F(RoleShellsTest, AStoredWidthIsAppliedClampedWhenTheShellStarts) {
    session->prefs->setDouble(QStringLiteral("client_sidebar_width"), 500);
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    auto* shell = visible<ClientDesktopShell>(QStringLiteral("clientDesktopShell"));
    ASSERT_TRUE(shell);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell->sidebarWidth() == 350; }));
    EXPECT_DOUBLE_EQ(desktopSidebarWidth().value(), 350);
}

TEST(ClientTabs, TheTabComesFromThePath) {
    const QList<QPair<QString, int>> cases{{"/home", 0},      {"/diet", 1},       {"/community/user/5", 2},
                                           {"/profile", 3},   {"/workouts", 0},   {"/user/9", 0}};
    for (const auto& [path, tab] : cases) EXPECT_EQ(ClientDesktopShell::_tabIndexForRoute(path), tab) << path.toStdString();
}

TEST_F(RoleShellsTest, SelectingDietClosesThePanelAndEmptiesTheClientStack) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    auto* shell = visible<ClientDesktopShell>(QStringLiteral("clientDesktopShell"));
    ASSERT_TRUE(shell);
    auto* clientNavigator = qobject_cast<core::Navigator*>(clientShellNavigatorKey().currentWidget());
    ASSERT_TRUE(clientNavigator);
    clientNavigator->pushPage(new QLabel(QStringLiteral("uno")));
    clientNavigator->pushPage(new QLabel(QStringLiteral("due")));
    openSidePanelChat(shell, session->container(), QJsonObject{{"id", "c-11"}});
    QCoreApplication::processEvents();
    ASSERT_TRUE(openSidePanelHost());
    shell->select(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(openSidePanelHost(), nullptr);
    EXPECT_EQ(clientNavigator->depth(), 1);
    EXPECT_EQ(router()->location(), QStringLiteral("/diet"));
    EXPECT_EQ(shell->selectedIndex(), 1);
}

TEST_F(RoleShellsTest, BackClosesADialogFirstThenPopsTheClientStackThenAsksToClose) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    auto* handler = visible<ClientBackHandler>(QStringLiteral("clientBackHandler"));
    ASSERT_TRUE(handler);
    auto* clientNavigator = qobject_cast<core::Navigator*>(clientShellNavigatorKey().currentWidget());
    ASSERT_TRUE(clientNavigator);
    clientNavigator->pushPage(new QLabel(QStringLiteral("dettaglio")));
    testsupport::Pending<std::optional<bool>> dialog;
    testsupport::start(showConfirmDialog(handler, QStringLiteral("Uscire?"), QStringLiteral("Davvero?")), dialog);
    QCoreApplication::processEvents();
    EXPECT_TRUE(handler->_onBack());
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.done; }));
    EXPECT_EQ(clientNavigator->depth(), 2) << "the dialog went, the page stayed";
    EXPECT_TRUE(handler->_onBack());
    EXPECT_EQ(clientNavigator->depth(), 1);
    // Nothing left to pop: the home asks whether to close the app.
    EXPECT_TRUE(handler->_onBack());
    QCoreApplication::processEvents();
    bool asked = false;
    for (QLabel* l : app->findChildren<QLabel*>())
        asked = asked || (l->isVisible() && l->text() == QStringLiteral("Chiudi app?"));
    EXPECT_TRUE(asked);
}

TEST_F(RoleShellsTest, PullingTheTrainerLibraryTabsPastTheirEndsLeavesForTheNeighbouringBranch) {
    app->resize(1000, 700);
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    const auto pull = [](QWidget* w, int dx) {
        const QPoint from = w->rect().center();
        const QPoint start = w->mapToGlobal(from);
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 6; ++i) QTest::mouseMove(w, w->mapFromGlobal(start + QPoint(dx * i / 6, 0)));
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, w->mapFromGlobal(start + QPoint(dx, 0)));
        QCoreApplication::processEvents();
    };
    struct Case {
        int tab;
        int dx;
        const char* leavesFor;
    };
    for (const Case& k : {Case{2, -150, "/trainer/community"}, Case{0, 150, "/trainer"}}) {
        router()->go(QStringLiteral("/trainer/workouts"));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/trainer/workouts"); }));
        TrainerWorkoutsScreen* screen = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            for (auto* s : app->findChildren<TrainerWorkoutsScreen*>())
                if (s->isVisible() && s->mobilePager()) screen = s;
            return screen != nullptr;
        })) << "the mobile tabs on a 1000 px window";
        screen->setMobileTab(k.tab);
        QCoreApplication::processEvents();
        QWidget* page = screen->mobilePager()->page(k.tab);
        // A short pull the other way stays inside the tabs.
        pull(page, -k.dx);
        EXPECT_EQ(router()->location(), QStringLiteral("/trainer/workouts")) << k.leavesFor;
        EXPECT_EQ(screen->mobileTab(), k.tab);
        pull(page, k.dx);
        EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QString::fromLatin1(k.leavesFor); }))
            << router()->location().toStdString();
    }
}

}  // namespace
