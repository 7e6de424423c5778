// What a screen reader finds: on the first page of every role (and the
// sign-in page), and over a sample of sheets (the renewal sheet, a step of
// the enrolment wizard, a chat's composer, a diet day), every visible control
// of the accessibility tree has a role a screen reader knows and a name to
// read, and the sheet's own controls are among them.

#include "app_window_fixture.h"

#include "core/prefs.h"
#include "core/router.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "screens/client/diet/diet_screen.h"
#include "screens/staff/staff_enrolment_wizard.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/chat/chat_conversation.h"
#include "widgets/desk/renewal_sheet.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/overlay_host.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/shell/side_panel.h"

#include <QAccessible>
#include <QTest>
#include <functional>

namespace {

bool isControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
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
        out.append({node->role(), node->text(QAccessible::Name).trimmed(), where});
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
};

std::string unnamed(const QList<Found>& found) {
    std::string out;
    for (const Found& f : found)
        if (f.name.isEmpty()) out += "\n  role " + std::to_string(int(f.role)) + " " + f.where.toStdString();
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
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
    }
}

std::string names(const QList<Found>& found) {
    std::string out;
    for (const Found& f : found) out += "\n  " + f.name.toStdString();
    return out;
}

bool hasControl(const QList<Found>& found, QAccessible::Role role, const QString& namePrefix) {
    for (const Found& f : found)
        if (f.role == role && f.name.startsWith(namePrefix)) return true;
    return false;
}

TEST_F(AccessibilityTreeTest, EveryVisibleControlOfASampleOfSheetsHasARoleAndAName) {
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
    struct Expected {
        QAccessible::Role role;
        const char* name;  // the start of the name
    };
    struct Case {
        const char* what;
        const char* user;
        const char* home;
        std::function<void()> open;
        std::function<bool()> shown;
        QList<Expected> expected;
    } cases[] = {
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
    };
    for (const Case& c : cases) {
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
        if (OverlayHost* host = OverlayHost::of(app.get()))
            for (QWidget* entry : host->entries()) host->remove(entry);
        testsupport::run(session->notifier().logout());
        ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }));
    }
}

}  // namespace
