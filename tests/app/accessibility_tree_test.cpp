// What a screen reader finds: on the first page of every role (and the
// sign-in page), and over a sample of sheets and pages (the renewal sheet, a
// step of the enrolment wizard, a chat's composer, a diet day, the saved
// diets' folders, a saved diet's foods by day, the gym feed's showcase, the
// live class's music), every visible control of the accessibility tree has a
// role a screen reader knows and a name to read, the sheet's own controls
// are among them, and those that are pressed by a tap offer the same press;
// over the same pages and sheets at two sizes, every shown widget that reacts
// to the mouse is such a control, and a list's rows open by their action.

#include "app_window_fixture.h"

#include "core/prefs.h"
#include "core/router.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/trainer_service_provider.h"
#include "screens/client/diet/diet_screen.h"
#include "screens/courses/live_class_view.h"
#include "screens/desk/staff_enrolment_wizard.h"
#include "services/trainer_service.h"
#include "support/mouse_reach_probe.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/chat/chat_conversation.h"
#include "widgets/community/pinned_showcase.h"
#include "widgets/desk/renewal_sheet.h"
#include "widgets/diet_plan_preview.h"
#include "widgets/diet/saved_diets_sheet.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/overlay_host.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/shell/side_panel.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <functional>
#include <iostream>

namespace {

using mouse_reach::isControl;

// The roles of the controls that a tap works (a list's row opens by one): each offers the press too.
bool isPressedByATap(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::ListItem:
        return true;
    default:
        return false;
    }
}

// One control as the tree shows it.
struct Found {
    QAccessible::Role role;
    QString name;
    QString where;  // the widget's class and object name, for a failure's message
    bool enabled = true;
    bool pressable = false;  // offers the press action
};

void walk(QAccessibleInterface* node, const QRect& screen, QList<Found>& out, int depth = 0) {
    if (!node || !node->isValid() || depth > 60) return;
    const QAccessible::State state = node->state();
    if (state.invisible || state.offscreen) return;
    const QRect box = node->rect();
    if (box.isEmpty() || !box.intersects(screen)) return;
    if (isControl(node->role())) {
        QString where;
        if (QObject* object = node->object())
            where = QString::fromLatin1(object->metaObject()->className()) + QLatin1Char('#') + object->objectName();
        QAccessibleActionInterface* actions = node->actionInterface();
        const bool pressable = actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
        out.append({node->role(), node->text(QAccessible::Name).trimmed(), where, !state.disabled, pressable});
    }
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), screen, out, depth + 1);
}

class AccessibilityTreeTest : public testsupport::AppWindowTest {
protected:
    QList<Found> controls() {
        testsupport::advanceQuietly(clock, 1500);
        QList<Found> out;
        walk(QAccessible::queryAccessibleInterface(app.get()), QRect(app->mapToGlobal(QPoint()), app->size()), out);
        return out;
    }

    template <typename T>
    T* visibleOne() {
        for (T* w : app->findChildren<T*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    SavedDietsList* loadedSavedDiets() {
        SavedDietsList* list = visibleOne<SavedDietsList>();
        return list && !list->isLoading() && !list->folders().isEmpty() ? list : nullptr;
    }
    // The saved diets, one plan's sheet, and its foods shown day by day (by a
    // screen reader's press), scrolled to.
    void openSavedDietFoods() {
        platform::runDetached(showSavedDietsSheet(app.get(), session->container()));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return loadedSavedDiets() != nullptr; }));
        platform::runDetached(loadedSavedDiets()->openDetail(QStringLiteral("sd-1")));
        QWidget* toggle = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            DietPlanPreview* preview = visibleOne<DietPlanPreview>();
            return preview && (toggle = preview->findChild<QWidget*>(QStringLiteral("dietToggleFoods")));
        }));
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(toggle);
        ASSERT_TRUE(button && button->actionInterface());
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        DietPlanPager* pager = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (pager = visibleOne<DietPlanPager>()) != nullptr; }));
        for (QWidget* w = pager->parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                area->ensureWidgetVisible(pager, 0, 0);
                break;
            }
    }
    struct Expected {
        QAccessible::Role role;
        const char* name;  // the start of the name
    };
    struct SheetCase {
        const char* what;
        const char* user;
        const char* home;
        std::function<void()> open;
        std::function<bool()> shown;
        QList<Expected> expected;
    };
    // The sample of sheets and pages: opened once signed in as `user`.
    QList<SheetCase> sheetCases() {
        return {
            {"renewal sheet", "demo.staff", "/staff/members",
             [this] {
                 platform::runDetached(showRenewalSheet(app.get(), session->container(), QStringLiteral("m-103"),
                                                        QStringLiteral("Davide Russo"), std::nullopt, {}));
             },
             [this] { return app->findChild<RenewalSheet*>() != nullptr; },
             {{QAccessible::Button, "Open annuale"}, {QAccessible::Button, "Avanti"}, {QAccessible::Button, "Chiudi"}}},
            {"enrolment wizard, first step", "demo.staff", "/staff/members",
             [this] { platform::runDetached(showClientRegistrationWizard(app.get(), session->container())); },
             [this] { return app->findChild<ClientRegistrationWizard*>() != nullptr; },
             {{QAccessible::EditableText, ""}}},
            {"chat composer", "demo.client", "/home",
             [this] {
                 const QJsonObject chat{{"id", "c-11"}, {"other_user_id", "7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02"},
                                        {"other_user_name", "Marco Bianchi"}};
                 platform::runDetached(showChatSheet(app.get(), session->container(), chat));
             },
             [this] {
                 auto* view = app->findChild<ChatConversationView*>();
                 return view && view->loadedOnce();
             },
             {{QAccessible::EditableText, ""}}},
            {"diet day", "demo.client", "/home", [this] { router()->go(QStringLiteral("/diet")); },
             [this] {
                 auto* page = app->findChild<DietScreen*>();
                 return page && page->isVisible();
             },
             {}},
            {"saved diets, the folder chips", "demo.client", "/home",
             [this] { platform::runDetached(showSavedDietsSheet(app.get(), session->container())); },
             [this] { return loadedSavedDiets() != nullptr; },
             {{QAccessible::RadioButton, "Tutte"}, {QAccessible::RadioButton, "Definizione ("}, {QAccessible::Button, "Cartella"}}},
            {"a saved diet's foods, day by day", "demo.client", "/home", [this] { openSavedDietFoods(); },
             [this] { return visibleOne<DietPlanPager>() != nullptr; },
             {{QAccessible::PageTab, "Lunedì"}, {QAccessible::Button, "Nascondi gli alimenti"}}},
            {"the gym feed's showcase", "demo.client", "/home", [this] { router()->go(QStringLiteral("/community")); },
             [this] {
                 PinnedShowcase* showcase = visibleOne<PinnedShowcase>();
                 return showcase && showcase->findChild<QWidget*>(QStringLiteral("showcaseTrainerAvatar"));
             },
             {{QAccessible::Button, "Marco Bianchi"}, {QAccessible::Button, "Francesca"}}},
            {"the live class's playlists", "demo.trainer", "/trainer", [this] { openLiveClassWithMusic(); },
             [this] { return visibleOne<LiveClassView>() != nullptr; },
             {{QAccessible::Button, "Beast Mode, Spotify"}, {QAccessible::Button, "HIIT 140 BPM"}}},
        };
    }

    // The trainer's course with playlists, live.
    void openLiveClassWithMusic() {
        const QList<QJsonObject> courses = testsupport::run(session->container().read(trainerServiceProvider)->getCourses());
        for (const QJsonObject& course : courses)
            if (course.value(QLatin1String("id")).toString() == QLatin1String("c-functional")) {
                platform::runDetached(showLiveClass(app.get(), course));
                return;
            }
        ADD_FAILURE() << "the demo trainer's functional course is missing";
    }
};

std::string unnamed(const QList<Found>& found) {
    std::string out;
    for (const Found& f : found)
        if (f.name.isEmpty()) out += "\n  role " + std::to_string(int(f.role)) + " " + f.where.toStdString();
    return out;
}

// The controls offered (not disabled) whose role a tap works, but that a screen reader cannot press.
std::string unpressable(const QList<Found>& found) {
    std::string out;
    for (const Found& f : found)
        if (isPressedByATap(f.role) && f.enabled && !f.pressable)
            out += "\n  role " + std::to_string(int(f.role)) + " " + f.name.toStdString() + " " + f.where.toStdString();
    return out;
}

TEST_F(AccessibilityTreeTest, EveryVisibleControlOfEachRolesFirstPageHasARoleAndAName) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    {
        SCOPED_TRACE("sign-in page");
        const QList<Found> found = controls();
        EXPECT_GE(found.size(), 3) << "the sign-in form's fields and buttons";
        EXPECT_EQ(unnamed(found), std::string());
    }
    struct Case {
        const char* user;
        const char* home;
        int atLeast;  // controls the page shows at least
    } roles[] = {{"demo.client", "/home", 40}, {"demo.owner", "/owner", 15}, {"demo.staff", "/staff/members", 20},
                 {"demo.trainer", "/trainer", 18}, {"demo.nutri", "/nutritionist", 15}};
    for (const Case& c : roles) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(signInTo(QString::fromLatin1(c.user), QString::fromLatin1(c.home)));
        const QList<Found> found = controls();
        EXPECT_GE(found.size(), c.atLeast);
        EXPECT_EQ(unnamed(found), std::string());
        EXPECT_EQ(unpressable(found), std::string());
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
    }
}

std::string names(const QList<Found>& found) {
    std::string out;
    for (const Found& f : found) out += "\n  " + f.name.toStdString();
    return out;
}

// A control of that role whose name starts so; one that a tap works offers the press while enabled.
bool hasControl(const QList<Found>& found, QAccessible::Role role, const QString& namePrefix) {
    for (const Found& f : found)
        if (f.role == role && f.name.startsWith(namePrefix) && (!isPressedByATap(role) || !f.enabled || f.pressable)) return true;
    return false;
}

TEST_F(AccessibilityTreeTest, EveryVisibleControlOfASampleOfSheetsHasARoleAndAName) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    for (const SheetCase& c : sheetCases()) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(signInTo(QString::fromLatin1(c.user), QString::fromLatin1(c.home)));
        const int before = int(controls().size());
        c.open();
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return c.shown(); }));
        // The sheet's own controls come once what it shows has loaded.
        QList<Found> found;
        const bool complete = testsupport::waitUntil([&] {
            found = controls();
            for (const Expected& e : c.expected)
                if (!hasControl(found, e.role, QString::fromUtf8(e.name))) return false;
            return true;
        });
        for (const Expected& e : c.expected)
            EXPECT_TRUE(hasControl(found, e.role, QString::fromUtf8(e.name))) << "role " << int(e.role) << " " << e.name << names(found);
        EXPECT_TRUE(complete);
        EXPECT_NE(int(found.size()), before) << "the sheet's controls are in the tree";
        EXPECT_EQ(unnamed(found), std::string());
        EXPECT_EQ(unpressable(found), std::string());
        if (OverlayHost* host = OverlayHost::of(app.get()))
            for (QWidget* entry : host->entries()) host->remove(entry);
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
    }
}

std::string failuresOf(const mouse_reach::Walk& walked) {
    std::string out;
    for (const QString& line : walked.failures) out += "\n  " + line.toStdString();
    return out;
}

// What the mouse works a screen reader works too: on the sign-in page and
// the first page of every role, at the desktop's size and a compact one,
// every shown widget that reacts to the mouse is a control with a role, a
// name and an action, and the rows of a list that reacts open by an action.
TEST_F(AccessibilityTreeTest, WhatTheMouseWorksOnEachRolesFirstPageAScreenReaderWorksToo) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    struct Case {
        const char* user;
        const char* home;
    } roles[] = {{"demo.client", "/home"}, {"demo.owner", "/owner"}, {"demo.staff", "/staff/members"},
                 {"demo.trainer", "/trainer"}, {"demo.nutri", "/nutritionist"}};
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        app->resize(size);
        testsupport::advanceQuietly(clock, 1000);
        {
            SCOPED_TRACE("sign-in page");
            const mouse_reach::Walk walked = mouse_reach::walk(app.get());
            EXPECT_GE(walked.reacting, 2) << "the sign-in form's buttons";
            EXPECT_EQ(failuresOf(walked), std::string());
        }
        for (const Case& c : roles) {
            SCOPED_TRACE(c.user);
            ASSERT_TRUE(signInTo(QString::fromLatin1(c.user), QString::fromLatin1(c.home)));
            testsupport::advanceQuietly(clock, 1500);
            mouse_reach::Walk total;  // the role's pages at this size, summed
            const auto walkPage = [&](const char* what) {
                const mouse_reach::Walk walked = mouse_reach::walk(app.get());
                std::cout << "[ mouse reach ] " << c.user << " " << what << " at " << size.width() << "x" << size.height()
                          << ": " << walked.widgets << " widgets walked, " << walked.reacting << " react to the mouse, "
                          << walked.failures.size() << " not reached\n";
                EXPECT_EQ(failuresOf(walked), std::string()) << what;
                total.widgets += walked.widgets;
                total.reacting += walked.reacting;
                total.failures += walked.failures;
                return walked;
            };
            QPointer<QWidget> tour;
            for (QWidget* w : app->findChildren<QWidget*>(QStringLiteral("clientHomeTour")))
                if (w->isVisible()) tour = w;
            if (tour) {
                // The client's first page opens under its tour: what the tour offers, then the page once Escape skipped it.
                EXPECT_GE(walkPage("home tour").reacting, 2) << "the tour's buttons";
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app.get(), Qt::Key_Escape);
                ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !tour || !tour->isVisible(); })) << "Escape skips the tour";
                testsupport::advanceQuietly(clock, 1000);
            }
            EXPECT_GE(walkPage(c.home).reacting, 10) << "the page's controls";
            // One line per role and size: the controls the walks checked (the shown widgets that react to
            // the mouse), of how many shown widgets, the controls of the tree in view, and the failures.
            const qsizetype inView = controls().size();
            std::cout << "[a11y] " << c.user << " " << size.width() << "x" << size.height() << ": " << total.reacting
                      << " controls walked (of " << total.widgets << " shown widgets; " << inView
                      << " controls of the tree in view), " << total.failures.size() << " failures\n";
            testsupport::run(session->notifier().logout());
            ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
        }
    }
}

// Controls the walk finds that are not mended yet: told, not failed, and
// each must still be found, so that the list only shrinks (none left).
const QStringList kStillToMend = {};

QString stillToMend(const QString& failure) {
    for (const QString& known : kStillToMend)
        if (failure.startsWith(known + QLatin1Char(' ')) || failure.startsWith(known + QLatin1Char(':'))) return known;
    return {};
}

// The same over the sample of sheets and pages, at both sizes.
TEST_F(AccessibilityTreeTest, WhatTheMouseWorksInASampleOfSheetsAScreenReaderWorksToo) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    QSet<QString> knownSeen;
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        app->resize(size);
        for (const SheetCase& c : sheetCases()) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(signInTo(QString::fromLatin1(c.user), QString::fromLatin1(c.home)));
            c.open();
            ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return c.shown(); }));
            testsupport::waitUntil([&] {
                const QList<Found> found = controls();
                for (const Expected& e : c.expected)
                    if (!hasControl(found, e.role, QString::fromUtf8(e.name))) return false;
                return true;
            });
            mouse_reach::Walk walked = mouse_reach::walk(app.get());
            QStringList known;
            for (qsizetype i = walked.failures.size() - 1; i >= 0; --i)
                if (const QString k = stillToMend(walked.failures.at(i)); !k.isEmpty()) {
                    knownSeen.insert(k);
                    known.prepend(walked.failures.takeAt(i));
                }
            std::cout << "[ mouse reach ] " << c.what << " at " << size.width() << "x" << size.height() << ": " << walked.widgets
                      << " widgets walked, " << walked.reacting << " react to the mouse, " << walked.failures.size()
                      << " not reached, " << known.size() << " still to mend\n";
            EXPECT_GE(walked.reacting, 1);
            EXPECT_EQ(failuresOf(walked), std::string());
            if (OverlayHost* host = OverlayHost::of(app.get()))
                for (QWidget* entry : host->entries()) host->remove(entry);
            testsupport::run(session->notifier().logout());
            ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
        }
    }
    for (const QString& known : kStillToMend) EXPECT_TRUE(knownSeen.contains(known)) << known.toStdString() << " is mended: take it off the list";
}

// The live class's music header folds the playlists: a screen reader reads
// it as expanded while they show, and its press folds them.
TEST_F(AccessibilityTreeTest, TheLiveClassMusicHeaderTellsWhetherItsPlaylistsShow) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    openLiveClassWithMusic();
    LiveClassView* live = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (live = visibleOne<LiveClassView>()) != nullptr; }));
    testsupport::advanceQuietly(clock, 1500);  // the dialog has come in
    QWidget* header = live->findChild<QWidget*>(QStringLiteral("liveMusicHeader"));
    ASSERT_TRUE(header);
    const auto state = [header] { return QAccessible::queryAccessibleInterface(header)->state(); };
    ASSERT_TRUE(live->musicShown());
    EXPECT_TRUE(state().expandable);
    EXPECT_TRUE(state().expanded);
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(header)->actionInterface();
    ASSERT_TRUE(actions);
    actions->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !live->musicShown(); }));
    EXPECT_TRUE(state().expandable);
    EXPECT_FALSE(state().expanded);
    EXPECT_TRUE(state().collapsed);
}

}  // namespace
