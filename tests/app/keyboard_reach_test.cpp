// The whole program from the keyboard, with its window the active one as a
// window manager makes it: the Tab chain stays on what the window shows
// (never on the pages beside it), the focus is never lost (after a "Turni"
// pick from the side bar), the "Messaggi"
// panel has the keyboard and closes with Escape while the page under it is
// out of reach, and what a screen reader is told of the side bar, the
// inbox, the trainer's folds and the nutritionist's goal field.

#include "app_window_fixture.h"

#include "core/router.h"
#include "providers/auth_notifier.h"
#include "screens/nutritionist/nutritionist_schedule_screen.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/library/library_table_view.h"
#include "widgets/overlay_host.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/sidebar_kit.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

namespace {

QAccessibleInterface* a11y(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

std::string describe(const QWidget* w) {
    if (!w) return "nothing";
    return std::string(w->metaObject()->className()) + "#" + w->objectName().toStdString();
}

class KeyboardReachTest : public testsupport::AppWindowTest {
protected:
    // Made the active window, as a window manager does when the program starts.
    void activate() {
        app->activateWindow();
        QApplication::setActiveWindow(app.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get(), testsupport::kWaitMs));
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // The focus is on a control the window shows.
    bool focusShown() const {
        QWidget* w = focused();
        if (!w || !w->isVisible() || !app->isAncestorOf(w)) return false;
        const QRect inWindow(w->mapTo(app.get(), QPoint()), w->size());
        return app->rect().intersects(inWindow);
    }
    void tab() {
        QTest::keyClick(focused() ? focused() : app.get(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    template <typename T>
    T* shownChild(const QString& name = QString()) {
        for (T* w : app->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    SidebarNavItem* sidebarEntry(const QString& label) {
        for (SidebarNavItem* item : app->findChildren<SidebarNavItem*>())
            if (item->isVisible() && item->label() == label) return item;
        return nullptr;
    }
    // Signed in as user on home in the active window, "Turni" chosen from
    // the side bar with the keyboard: the planner's route shows.
    void chooseTurniFromTheSideBar(const QString& user, const QString& home) {
        ASSERT_TRUE(signInTo(user, home));
        ASSERT_NO_FATAL_FAILURE(activate());
        testsupport::advanceQuietly(clock, 1000);
        SidebarNavItem* shifts = sidebarEntry(QStringLiteral("Turni"));
        ASSERT_TRUE(shifts);
        shifts->setFocus(Qt::TabFocusReason);
        QTest::keyClick(shifts, Qt::Key_Return);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/owner/shifts"); }));
    }
};

// Every stop of the trainer's Tab chain, on the client list and on the
// library, at the wide and the narrow size, is a control the window shows:
// the pages of the other branches stand beside the window and take no focus.
TEST_F(KeyboardReachTest, TheTrainersTabChainStaysOnWhatTheWindowShows) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    activate();
    struct Case {
        const char* where;
        QSize size;
    } cases[] = {{"/trainer", {1440, 900}}, {"/trainer/workouts", {1440, 900}}, {"/trainer", {1000, 700}}, {"/trainer/workouts", {1000, 700}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " at " + std::to_string(c.size.width()));
        app->resize(c.size);
        router()->go(QString::fromLatin1(c.where));
        testsupport::advanceQuietly(clock, 1500);
        int stops = 0;
        for (int i = 0; i < 60; ++i) {
            tab();
            if (!focused()) continue;
            ++stops;
            EXPECT_TRUE(focusShown()) << "Tab " << i + 1 << " went to " << describe(focused()) << " at "
                                      << focused()->mapTo(app.get(), QPoint()).x() << ","
                                      << focused()->mapTo(app.get(), QPoint()).y();
        }
        EXPECT_GE(stops, 50);
    }
}

// Signed in with the window the active one: the first page gives the focus
// to one of its controls (none had it on the sign-in page once it went).
TEST_F(KeyboardReachTest, TheFirstPageAfterSigningInHasTheFocusOnOneOfItsControls) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    for (const auto& [user, home] : {std::pair{"demo.trainer", "/trainer"}, std::pair{"demo.owner", "/owner"}}) {
        SCOPED_TRACE(user);
        activate();
        ASSERT_TRUE(signInTo(QString::fromLatin1(user), QString::fromLatin1(home)));
        // (The window manager keeps the program's window the active one.)
        if (!app->isActiveWindow()) activate();
        testsupport::advanceQuietly(clock, 1000);
        EXPECT_TRUE(focusShown()) << "the focus is on " << describe(focused());
        QWidget* page = router()->currentPage();
        EXPECT_TRUE(page && page->isAncestorOf(focused())) << "the focus is on " << describe(focused()) << ", not on the page";
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
    }
}

// "Turni" chosen from the side bar, then a member picked from the planner's
// filter menu with the keyboard: the planner builds its filter anew and the
// focus is on it, with its ring.
TEST_F(KeyboardReachTest, AfterATurniPickTheFocusIsOnThePlannersFilter) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    ASSERT_NO_FATAL_FAILURE(chooseTurniFromTheSideBar(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    const auto filter = [&]() -> KitPressable* {
        for (KitPressable* w : app->findChildren<KitPressable*>())
            if (w->isVisible() && w->metaObject()->className() == QByteArray("owner_shifts::MemberFilterPill")) return w;
        return nullptr;
    };
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return filter() != nullptr; }));
    testsupport::advanceQuietly(clock, 500);
    EXPECT_TRUE(focusShown()) << "after the page came in, the focus is on " << describe(focused());
    KitPressable* pill = filter();
    const QString before = pill->accessibleLabel();
    pill->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pill, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return focused() && a11y(focused()) && a11y(focused())->role() != QAccessible::NoRole &&
                                                    !pill->isAncestorOf(focused()) && focused() != pill; }))
        << "the menu has the keyboard";
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return filter() && filter()->accessibleLabel() != before; })) << "no member picked";
    testsupport::advanceQuietly(clock, 500);
    EXPECT_TRUE(focusShown()) << "after the pick, the focus is on " << describe(focused());
    EXPECT_EQ(focused(), filter()) << "the focus is on " << describe(focused());
}

// "Turni" chosen from the side bar of each console that has it: the shift
// planner comes in with the focus on one of its controls, a named one a
// screen reader reads as a control, not on the planner's page itself (a
// frame read as nothing, where the keys of its shortcuts go).
TEST_F(KeyboardReachTest, AfterTurniFromTheSideBarTheFocusIsOnOneOfThePlannersControls) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    for (const auto& [user, home] : {std::pair{"demo.trainer", "/trainer"}, std::pair{"demo.owner", "/owner"},
                                     std::pair{"demo.staff", "/staff/members"}}) {
        SCOPED_TRACE(user);
        ASSERT_NO_FATAL_FAILURE(chooseTurniFromTheSideBar(QString::fromLatin1(user), QString::fromLatin1(home)));
        QWidget* planner = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            planner = shownChild<QWidget>(QStringLiteral("ownerShiftsScreen"));
            return planner != nullptr;
        }));
        testsupport::advanceQuietly(clock, 1500);
        QWidget* now = focused();
        EXPECT_TRUE(focusShown()) << "the focus is on " << describe(now);
        EXPECT_TRUE(now && planner->isAncestorOf(now)) << "the focus is on " << describe(now) << ", not on a control of the planner";
        QAccessibleInterface* read = now ? a11y(now) : nullptr;
        EXPECT_TRUE(read && read->role() != QAccessible::Client && read->role() != QAccessible::NoRole &&
                    !read->text(QAccessible::Name).isEmpty())
            << "the focus is on " << describe(now) << ", read as "
            << (read ? std::to_string(int(read->role())) + " '" + read->text(QAccessible::Name).toStdString() + "'" : "nothing");
        router()->pop();
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
    }
}

// The side bar's quick conversations, read after the side bar was built,
// stand in the Tab order where they show: right after "Crea", before the
// entries below them (not after the whole page).
TEST_F(KeyboardReachTest, TheQuickConversationsFollowCreaInTheTabOrder) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    for (const auto& [user, home] : {std::pair{"demo.trainer", "/trainer"}, std::pair{"demo.owner", "/owner"}}) {
        SCOPED_TRACE(user);
        ASSERT_TRUE(signInTo(QString::fromLatin1(user), QString::fromLatin1(home)));
        activate();
        QList<SidebarMessageRow*> rows;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            rows.clear();
            for (SidebarMessageRow* r : app->findChildren<SidebarMessageRow*>())
                if (r->isVisible()) rows.append(r);
            return !rows.isEmpty();
        })) << "the demo has conversations";
        testsupport::advanceQuietly(clock, 1000);
        rows.clear();
        for (SidebarMessageRow* r : app->findChildren<SidebarMessageRow*>())
            if (r->isVisible()) rows.append(r);
        SidebarNavItem* crea = sidebarEntry(QStringLiteral("Crea"));
        ASSERT_TRUE(crea);
        crea->setFocus(Qt::TabFocusReason);
        for (SidebarMessageRow* row : rows) {
            tab();
            EXPECT_EQ(focused(), row) << "Tab went to " << describe(focused());
        }
        tab();
        EXPECT_TRUE(focused() && !qobject_cast<SidebarMessageRow*>(focused()) && focused()->mapTo(app.get(), QPoint()).x() < 240)
            << "after the rows Tab went to " << describe(focused());
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
    }
}

// "Agenda team" from the owner's side bar comes over the window with the
// keyboard on one of its controls (not on the page or its scroll frame, read
// as nothing), and Escape takes it back, the focus on its entry again.
TEST_F(KeyboardReachTest, TheTeamAgendaHasTheKeyboardAndEscapeClosesIt) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    activate();
    testsupport::advanceQuietly(clock, 1000);
    SidebarNavItem* entry = sidebarEntry(QStringLiteral("Agenda team"));
    ASSERT_TRUE(entry);
    entry->setFocus(Qt::TabFocusReason);
    QTest::keyClick(entry, Qt::Key_Return);
    const auto agenda = [&]() -> QWidget* {
        for (QWidget* w : app->findChildren<QWidget*>())
            if (w->isVisible() && w->inherits("TeamAgendaScreen")) return w;
        return nullptr;
    };
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return agenda() != nullptr; }));
    testsupport::advanceQuietly(clock, 1000);
    QWidget* page = agenda();
    ASSERT_TRUE(page);
    QWidget* now = focused();
    EXPECT_TRUE(focusShown()) << "the focus is on " << describe(now);
    EXPECT_TRUE(now && page->isAncestorOf(now)) << "the focus is on " << describe(now) << ", not inside the agenda";
    EXPECT_FALSE(qobject_cast<QScrollArea*>(now)) << "the focus is on the agenda's scroll frame";
    EXPECT_TRUE(now && a11y(now) && !a11y(now)->text(QAccessible::Name).isEmpty()) << "the focus is on " << describe(now)
                                                                                    << ", which tells no name";
    QTest::keyClick(now ? now : app.get(), Qt::Key_Escape);
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return agenda() == nullptr; })) << "Escape does not close it";
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return focused() == entry; }))
        << "the focus is on " << describe(focused()) << ", not back on its entry";
}

// The side bar's "Messaggi" opens the panel with the keyboard in it; the
// page under the panel takes no focus and no press meanwhile; Escape closes
// the panel and the focus is back on "Messaggi".
TEST_F(KeyboardReachTest, TheMessagesPanelHasTheKeyboardAndEscapeClosesIt) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    activate();
    testsupport::advanceQuietly(clock, 1000);
    SidebarNavItem* messages = sidebarEntry(QStringLiteral("Messaggi"));
    ASSERT_TRUE(messages);
    QWidget* page = router()->currentPage();
    ASSERT_TRUE(page);
    QWidget* pageControl = nullptr;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && a11y(w) && a11y(w)->role() == QAccessible::Button) {
            pageControl = w;
            break;
        }
    ASSERT_TRUE(pageControl);
    ASSERT_FALSE(a11y(pageControl)->state().disabled);
    messages->setFocus(Qt::TabFocusReason);
    QTest::keyClick(messages, Qt::Key_Return);
    SidePanelHostView* panel = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (panel = openSidePanelHost()) != nullptr; }));
    testsupport::advanceQuietly(clock, 600);
    EXPECT_TRUE(panel->isAncestorOf(focused())) << "the focus is on " << describe(focused());
    EXPECT_TRUE(a11y(pageControl)->state().disabled) << describe(pageControl) << " under the panel reads as usable";
    for (int i = 0; i < 5; ++i) {
        tab();
        EXPECT_TRUE(panel->isAncestorOf(focused())) << "Tab " << i + 1 << " went to " << describe(focused());
    }
    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return openSidePanelHost() == nullptr; }));
    testsupport::advanceQuietly(clock, 300);
    EXPECT_EQ(focused(), messages) << "the focus is on " << describe(focused());
    EXPECT_FALSE(a11y(pageControl)->state().disabled);
}

// The client's side bar opens its panels from the keyboard too: "Amici"
// (its list comes once read, in place of what showed while it was read)
// puts the focus on one of the panel's controls, not on nothing; Escape
// closes it and the focus is back on its entry.
TEST_F(KeyboardReachTest, TheClientsPanelsHaveTheKeyboardOnAControl) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    activate();
    testsupport::advanceQuietly(clock, 1500);
    for (QWidget* tour : app->findChildren<QWidget*>(QStringLiteral("clientHomeTour")))
        if (tour->isVisible()) QTest::keyClick(focused() ? focused() : app.get(), Qt::Key_Escape);
    testsupport::advanceQuietly(clock, 1000);
    const struct {
        const char* entry;
        bool escapeCloses;  // false: a notice over the panel waits for an answer
    } cases[] = {{"Amici", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        QWidget* entry = nullptr;
        for (QWidget* w : app->findChildren<QWidget*>())
            if (w->isVisible() && a11y(w) && a11y(w)->role() == QAccessible::Button &&
                a11y(w)->text(QAccessible::Name) == QString::fromLatin1(c.entry) && w->mapTo(app.get(), QPoint()).x() < 240)
                entry = w;
        ASSERT_TRUE(entry);
        entry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entry, Qt::Key_Return);
        SidePanelHostView* panel = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (panel = openSidePanelHost()) != nullptr; }));
        // Once what the panel shows has come in.
        testsupport::advanceQuietly(clock, 2000);
        QWidget* f = focused();
        EXPECT_TRUE(f && panel->isAncestorOf(f) && (f->focusPolicy() & Qt::TabFocus) && !qobject_cast<QScrollArea*>(f) &&
                    a11y(f) && a11y(f)->role() != QAccessible::Client)
            << "the focus is on " << describe(f);
        if (c.escapeCloses) {
            QTest::keyClick(f ? f : app.get(), Qt::Key_Escape);
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return openSidePanelHost() == nullptr; }));
            testsupport::advanceQuietly(clock, 300);
            EXPECT_EQ(focused(), entry) << "the focus is on " << describe(focused());
        } else {
            if (OverlayHost* host = OverlayHost::of(panel->body()))
                for (QWidget* e : host->entries()) host->remove(e);
            panel->close();
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return openSidePanelHost() == nullptr; }));
        }
    }
}

// The side bar's entries: the page shown is the selected entry, and the
// entries with a count say it.
TEST_F(KeyboardReachTest, TheSideBarTellsTheCurrentPageAndTheCounts) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    testsupport::advanceQuietly(clock, 1500);
    SidebarNavItem* clients = sidebarEntry(QStringLiteral("Utenti"));
    SidebarNavItem* library = sidebarEntry(QStringLiteral("Allenamenti"));
    ASSERT_TRUE(clients && library);
    EXPECT_TRUE(a11y(clients)->state().selected);
    EXPECT_FALSE(a11y(library)->state().selected);
    router()->go(QStringLiteral("/trainer/workouts"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return a11y(library)->state().selected; }));
    EXPECT_FALSE(a11y(clients)->state().selected);
    EXPECT_FALSE(a11y(library)->state().disabled) << "the current page's entry stays usable";
    for (const QString& label : {QStringLiteral("Notifiche"), QStringLiteral("Messaggi")}) {
        SidebarNavItem* entry = sidebarEntry(label);
        ASSERT_TRUE(entry) << label.toStdString();
        const QString name = a11y(entry)->text(QAccessible::Name);
        if (entry->count() > 0) EXPECT_EQ(name, label + QStringLiteral(", ") + QString::number(entry->count()));
        else EXPECT_EQ(name, label);
    }
    SidebarNavItem* messages = sidebarEntry(QStringLiteral("Messaggi"));
    ASSERT_GT(messages->count(), 0) << "the demo trainer has unread messages";
    messages->setCount(7);
    EXPECT_EQ(a11y(messages)->text(QAccessible::Name), QStringLiteral("Messaggi, 7"));
}

// The nutritionist's agenda: Tab reaches the week's appointments, the
// arrows go from one to the next, Return opens the one the keyboard is on.
TEST_F(KeyboardReachTest, TheNutritionistsAppointmentsAreReachedAndOpenedFromTheKeyboard) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.nutri"), QStringLiteral("/nutritionist")));
    activate();
    router()->go(QStringLiteral("/nutritionist/schedule"));
    WeekCalendarGrid* week = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        week = shownChild<WeekCalendarGrid>(QStringLiteral("scheduleWeek"));
        return week && !week->config().events.isEmpty();
    }));
    testsupport::advanceQuietly(clock, 500);
    bool reached = false;
    for (int i = 0; i < 80 && !reached; ++i) {
        tab();
        reached = focused() == week;
    }
    ASSERT_TRUE(reached) << "Tab never reached the week";
    ASSERT_TRUE(week->keyboardPill());
    const QString first = *week->keyboardPill();
    QAccessibleInterface* grid = a11y(week);
    ASSERT_TRUE(grid->focusChild());
    EXPECT_EQ(grid->focusChild()->role(), QAccessible::Button);
    if (week->config().events.size() > 1) {
        QTest::keyClick(week, Qt::Key_Right);
        ASSERT_TRUE(week->keyboardPill());
        EXPECT_NE(*week->keyboardPill(), first);
        QTest::keyClick(week, Qt::Key_Left);
        EXPECT_EQ(week->keyboardPill(), first);
    }
    const QString before = router()->location();
    const int entries = OverlayHost::of(app.get()) ? int(OverlayHost::of(app.get())->entries().size()) : 0;
    QTest::keyClick(week, Qt::Key_Return);
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        OverlayHost* host = OverlayHost::of(app.get());
        return router()->location() != before || (host && int(host->entries().size()) > entries);
    })) << "Return opened nothing";
}

// The trainer's library: the table's folders and workouts are list items
// with their press; Tab reaches the table, its first row current, and Return
// opens the folder the keyboard is on as a tap does.
TEST_F(KeyboardReachTest, TheLibrarysFoldersAreListItemsThatReturnOpens) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    activate();
    router()->go(QStringLiteral("/trainer/workouts"));
    LibraryTableView* table = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        table = shownChild<LibraryTableView>(QStringLiteral("libraryTableView"));
        return table && table->model()->rowCount() > 1;
    }));
    testsupport::advanceQuietly(clock, 500);
    QAccessibleInterface* rows = a11y(table);
    int folder = -1;
    for (int i = 0; i < rows->childCount() && folder < 0; ++i)
        if (rows->child(i)->text(QAccessible::Name).startsWith(QStringLiteral("Cartella "))) folder = i;
    ASSERT_GE(folder, 0) << "no folder row is read as one";
    QAccessibleInterface* row = rows->child(folder);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    ASSERT_TRUE(row->actionInterface());
    EXPECT_EQ(row->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    table->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(table->currentIndex().isValid()) << "a row is current";
    table->setCurrentIndex(table->model()->index(folder, 0));
    const auto shownRows = [&] {
        QStringList out;
        for (int i = 0; i < table->model()->rowCount(); ++i) out << table->model()->index(i, 0).data(Qt::AccessibleTextRole).toString();
        return out;
    };
    const QStringList before = shownRows();
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shownRows() != before; })) << "Return opened nothing";
}

}  // namespace
