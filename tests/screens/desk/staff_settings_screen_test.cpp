// The staff member's settings in the real program for demo.staff: two
// columns above 1024 px and one at 1024 (with account deletion and a pull
// that reads the gym information again), the profile from the gym
// information, the roles and rights, the management rows by right, the
// switches living only as long as the page, the session card, the
// not-yet-active "disconnect all" and the sign-out.

#include "screens/desk/staff_settings_screen.h"

#include "core/router.h"
#include "screens/console_fixture.h"
#include "support/fake_backend.h"
#include "widgets/file_pickers.h"
#include "support/window_driver.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/staff_roles_kit.h"
#include "widgets/wheel_pull_refresh.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace staff_settings_screen_test {

const QString kGet = QStringLiteral("GET");
const QString kGymInfo = QStringLiteral("/api/staff/gym-info");
const QString kMine = QStringLiteral("/api/staff/my-permissions");

TEST(StaffSettingsTexts, DatesAndSessionAges) {
    const struct {
        const char* text;
        const char* shown;
    } dates[] = {{"2024-09-02", "2 settembre 2024"},
                 {"2024-01-31T23:30:00Z", "31 gennaio 2024"},
                 {"2024-03-01T00:30:00+02:00", "29 febbraio 2024"},
                 {"2024-12-05T08:00:00", "5 dicembre 2024"},
                 {"da sempre", "da sempre"}};
    for (const auto& d : dates) EXPECT_EQ(StaffSettingsScreen::friendlyDate(QString::fromUtf8(d.text)), QString::fromUtf8(d.shown)) << d.text;
    const struct {
        qint64 minutes;
        const char* shown;
    } ages[] = {{0, "0m"}, {59, "59m"}, {60, "1h 0m"}, {125, "2h 5m"}};
    for (const auto& a : ages) EXPECT_EQ(StaffSettingsScreen::sessionAge(a.minutes), QString::fromLatin1(a.shown));
    EXPECT_EQ(StaffSettingsScreen::formatDateTime(QDateTime(QDate(2026, 3, 5), QTime(8, 4))), QString::fromUtf8("05/03/2026 — 08:04"));
}

class StaffSettingsTest : public testsupport::ConsoleTest {
protected:
    StaffSettingsScreen* page() { return shown<StaffSettingsScreen>(QStringLiteral("staffSettingsScreen")); }
    bool open(QSize size) {
        startApp(size);
        if (!signInTo(QStringLiteral("demo.staff"), QStringLiteral("/staff/members"))) return false;
        router()->go(QStringLiteral("/staff/settings"));
        // Until the page's last card has come too (the wide page adds its cards one a paint).
        return testsupport::waitUntilAdvancing(clock, [&] {
            return page() && labelText(QStringLiteral("staffSettingsName")) == QStringLiteral("Luca Romano") &&
                   shown<StaffRoleChip>(QStringLiteral("staffRoleChip")) != nullptr &&
                   (!page()->wideLayout() || shown<QWidget>(QStringLiteral("staffSettingsSession")) != nullptr);
        });
    }
    QString rowValue(const QString& name) {
        QWidget* row = shown<QWidget>(name);
        return row ? row->property("value").toString() : QStringLiteral("<none>");
    }
    QString toast() {
        QWidget* t = currentAppToast();
        auto* l = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return l ? l->text() : QString();
    }
    void tap(const QString& name) {
        QWidget* w = shown<QWidget>(name);
        ASSERT_TRUE(w) << name.toStdString();
        testsupport::clickThrough(app.get(), w);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
};

// Made outside a window, as the router makes its pages, the page builds
// nothing until it is placed: the narrow layout its own default width would
// pick is not built first, to be thrown away for the wide one.
TEST_F(StaffSettingsTest, APageMadeOutsideAWindowIsBuiltOnlyOnceItIsPlacedInOne) {
    ASSERT_TRUE(open(QSize(1440, 900)));
    QWidget* shownPage = page();
    ASSERT_TRUE(shownPage);
    auto* made = new StaffSettingsScreen(session->container());
    EXPECT_EQ(made->findChild<QWidget*>(QStringLiteral("staffSettingsTitle")), nullptr) << "nothing is built before the placement";
    made->setParent(shownPage->parentWidget());
    made->setGeometry(shownPage->geometry());
    made->show();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(made->wideLayout());
    EXPECT_EQ(made->findChildren<QLabel*>(QStringLiteral("staffSettingsTitle")).size(), 1);
    EXPECT_EQ(made->findChild<QWidget*>(QStringLiteral("staffSettingsDeleteAccount")), nullptr) << "the narrow layout was never built";
    delete made;
}

// The wide page, as it is placed, builds its title and the first two cards
// of its left column; each other card comes in the turn after a paint of the
// window, one a paint, in the order the page lays them out, so that Tab and
// a screen reader go through them from the top of the left column to the
// bottom of the right one.
TEST_F(StaffSettingsTest, TheWidePageBuildsItsFirstCardsAndThenOneCardAPaint) {
    ASSERT_TRUE(open(QSize(1440, 900)));
    QWidget* shownPage = page();
    ASSERT_TRUE(shownPage);
    const QStringList laidOut{QStringLiteral("staffSettingsProfile"),  QStringLiteral("staffSettingsAccount"),
                              QStringLiteral("staffSettingsRoles"),    QStringLiteral("staffSettingsManagement"),
                              QStringLiteral("staffSettingsFeedback"), QStringLiteral("staffSettingsLogout"),
                              QStringLiteral("staffSettingsNotifications"), QStringLiteral("staffSettingsSession")};
    auto* made = new StaffSettingsScreen(session->container());
    // The cards standing in the new page at each paint of the window.
    struct PaintWatch : QObject {
        QWidget* window = nullptr;
        QWidget* page = nullptr;
        QStringList names;
        QList<int> cards;
        // Made (or, `shown`, on screen: a rebuild hides the cards it replaces).
        int count(bool shown = false) const {
            int n = 0;
            for (const QString& name : names)
                for (QWidget* card : page->findChildren<QWidget*>(name)) n += !shown || card->isVisible();
            return n;
        }
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (watched == window && e->type() == QEvent::UpdateRequest) cards.append(count(true));
            return false;
        }
    } watch;
    watch.window = shownPage->window();
    watch.page = made;
    watch.names = laidOut;
    watch.window->installEventFilter(&watch);
    made->setParent(shownPage->parentWidget());
    made->setGeometry(shownPage->geometry());
    made->show();
    made->raise();
    EXPECT_EQ(watch.count(), 2) << "placed, the page has its first two cards";
    // (The virtual clock stands still: each card waits for a paint, not for the wait's bound.)
    ASSERT_TRUE(testsupport::waitUntil([&] { return !watch.cards.isEmpty() && watch.cards.last() == int(laidOut.size()); }))
        << "all the cards are built and painted";
    watch.window->removeEventFilter(&watch);
    ASSERT_TRUE(made->wideLayout());
    EXPECT_EQ(watch.cards.first(), 2) << "the first paint shows the first two cards";
    for (qsizetype i = 1; i < watch.cards.size(); ++i) EXPECT_LE(watch.cards[i] - watch.cards[i - 1], 1) << "two cards between two paints";
    // Tab (and a screen reader, which reads the children in the same order) from the first card to the last.
    QList<int> order;
    QWidget* w = made;
    for (int i = 0; i < 2000; ++i) {
        w = w->nextInFocusChain();
        if (w == made) break;
        if (!made->isAncestorOf(w) || !w->isVisible()) continue;
        for (qsizetype c = 0; c < laidOut.size(); ++c) {
            QWidget* card = made->findChild<QWidget*>(laidOut[c]);
            if (card && (card == w || card->isAncestorOf(w))) {
                if (order.isEmpty() || order.last() != int(c)) order.append(int(c));
                break;
            }
        }
    }
    EXPECT_GE(order.size(), 4);
    EXPECT_TRUE(std::is_sorted(order.cbegin(), order.cend())) << "Tab goes through the cards in their order";
    QList<int> children;
    for (QWidget* card : made->findChildren<QWidget*>()) {
        const qsizetype c = laidOut.indexOf(card->objectName());
        if (c >= 0) children.append(int(c));
    }
    EXPECT_EQ(children, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7})) << "a screen reader reads the cards in their order";

    // New data once all have come: the page is made again at once, in place.
    const QPointer<QWidget> before = made->findChild<QWidget*>(QStringLiteral("staffSettingsSession"));
    watch.cards.clear();
    watch.window->installEventFilter(&watch);
    made->refresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !before && !watch.cards.isEmpty(); })) << "the page is made again";
    watch.window->removeEventFilter(&watch);
    EXPECT_EQ(watch.cards.last(), int(laidOut.size())) << "the cards are made again all at once";
    delete made;
}

TEST_F(StaffSettingsTest, TheWidePageShowsWhoIsSignedInTheirRightsAndTheSession) {
    ASSERT_TRUE(open(QSize(1440, 900)));
    StaffSettingsScreen* s = page();
    EXPECT_TRUE(s->wideLayout());
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("staffSettingsDeleteAccount"))) << "no deletion on the wide page";
    EXPECT_EQ(labelText(QStringLiteral("staffSettingsInitial")), QStringLiteral("L")) << "the first letter of the name shown";
    EXPECT_EQ(labelText(QStringLiteral("staffSettingsSince")), QStringLiteral("Membro dal 2 settembre 2024"));
    EXPECT_EQ(rowValue(QStringLiteral("staffSettingsGym")), QStringLiteral("Movara Fitness Milano"));
    EXPECT_EQ(rowValue(QStringLiteral("staffSettingsRole")), QStringLiteral("Staff / Reception"));
    // One role: "Il tuo ruolo", the chip and the rights by level.
    auto* roles = shown<QWidget>(QStringLiteral("staffSettingsRoles"));
    ASSERT_TRUE(roles);
    EXPECT_EQ(roles->findChild<QLabel*>(QStringLiteral("settingsSectionTitle"))->text(), QStringLiteral("Il tuo ruolo"));
    EXPECT_EQ(shown<StaffRoleChip>(QStringLiteral("staffRoleChip"))->name(), QStringLiteral("Reception"));
    EXPECT_EQ(shown<StaffPermissionSummary>(QStringLiteral("staffPermissionSummary"))->lines(),
              (QStringList{QStringLiteral("Modifica: Clienti, Documenti e certificati, Abbonamenti e vendite, Ingressi"),
                           QStringLiteral("Vede: Incassi e ricevute, Corsi e calendario"),
                           QStringLiteral("Non vede: Community, Profilo palestra")}));
    // Management by right: receipts (view on payments) and import (edit on clients), no gym profile.
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("staffSettingsGymProfile")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("staffSettingsReceipts")));
    // The import starts there: an old ".xls" list is refused by the backend, which says why.
    QTemporaryDir importDir;
    const QString xls = importDir.filePath(QStringLiteral("vecchio.xls"));
    QFile xlsFile(xls);
    ASSERT_TRUE(xlsFile.open(QIODevice::WriteOnly));
    xlsFile.write("\xD0\xCF\x11\xE0 old workbook");
    xlsFile.close();
    setFileDialogForTesting([xls](const FileDialogRequest&) { return QStringList{xls}; });
    tap(QStringLiteral("staffSettingsImport"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("POST"), QStringLiteral("/api/owner/import-clients/preview")) == 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toast() == QStringLiteral("Il formato .xls non è supportato: salva il file come .xlsx o .csv"); }));
    setFileDialogForTesting({});
    // The session counts from the page's creation.
    EXPECT_EQ(rowValue(QStringLiteral("staffSessionAge")), QStringLiteral("0m"));
    EXPECT_EQ(rowValue(QStringLiteral("staffSessionLast")), StaffSettingsScreen::formatDateTime(s->sessionStart()));
    EXPECT_EQ(rowValue(QStringLiteral("staffSessionDevice")), QStringLiteral("Mac"));
    keepShot(QStringLiteral("staff-settings-1440x900.png"));

    // A switch lives in the page only.
    QList<AppSwitch*> switches;
    for (const char* name : {"staffNotifyCheckins", "staffNotifyCertificates", "staffNotifySubscriptions", "staffNotifyAppointments"})
        switches << shown<QWidget>(QString::fromLatin1(name))->findChild<AppSwitch*>();
    EXPECT_EQ((QList<bool>{switches[0]->isOn(), switches[1]->isOn(), switches[2]->isOn(), switches[3]->isOn()}),
              (QList<bool>{true, true, false, true}));
    switches[2]->toggle();
    EXPECT_TRUE(s->notifyExpiredSubscriptions());

    // "Disconnetti tutti i dispositivi": asks; "Annulla" does nothing, "Disconnetti" only says it is coming.
    const int requests = backend.requests().size();
    const QString coming = QString::fromUtf8("Funzionalità in arrivo — al momento questa azione non è ancora attiva.");
    tap(QStringLiteral("staffSessionDisconnectAll"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<KitPressable>(QStringLiteral("appDialogCancel")) != nullptr; }));
    shown<KitPressable>(QStringLiteral("appDialogCancel"))->activate();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_NE(toast(), coming);
    tap(QStringLiteral("staffSessionDisconnectAll"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<KitPressable>(QStringLiteral("appDialogConfirm")) != nullptr; }));
    keepShot(QStringLiteral("staff-settings-disconnect-1440x900.png"));
    shown<KitPressable>(QStringLiteral("appDialogConfirm"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toast() == coming; }));
    EXPECT_EQ(backend.requests().size(), requests) << "nothing is sent";

    // "Esci" signs out at once.
    tap(QStringLiteral("staffSettingsLogout"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/login"); }));
}

TEST_F(StaffSettingsTest, At1024OneColumnThatAPullRefreshesAndRightsDecideTheCards) {
    const QJsonObject two{{"permissions", QJsonObject{{"clients", "view"}, {"checkin", "edit"}, {"gym_profile", "view"}}},
                          {"roles", QJsonArray{QJsonObject{{"name", "Reception"}, {"color", "#4F8EF7"}},
                                               QJsonObject{{"name", "Istruttore sala"}, {"color", "#22C55E"}}}}};
    backend.script(kGet, kMine, fake::Reply::json(two));
    ASSERT_TRUE(open(QSize(1024, 760)));
    StaffSettingsScreen* s = page();
    EXPECT_FALSE(s->wideLayout());
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("staffSettingsDeleteAccount")));
    auto* roles = shown<QWidget>(QStringLiteral("staffSettingsRoles"));
    ASSERT_TRUE(roles);
    EXPECT_EQ(roles->findChild<QLabel*>(QStringLiteral("settingsSectionTitle"))->text(), QStringLiteral("I tuoi ruoli"));
    EXPECT_EQ(allShown<StaffRoleChip>(QStringLiteral("staffRoleChip")).size(), 2);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("staffSettingsGymProfile")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("staffSettingsReceipts")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("staffSettingsImport")));
    keepShot(QStringLiteral("staff-settings-1024x760.png"));

    // A pull past the top reads the gym information again and spins until it answers.
    const int reads = backend.count(kGet, kGymInfo);
    backend.script(kGet, kGymInfo, fake::Reply::json(QJsonObject{{"gym_name", "Movara Fitness Milano"}, {"staff_name", "Luca Romano"}}).heldBack(), 1);
    auto* scroll = s->findChild<QScrollArea*>(QStringLiteral("staffSettingsNarrowScroll"));
    ASSERT_TRUE(scroll);
    const QPointF at(200, 200);
    QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, int(WheelPullRefresh::kPullDistance) + 40), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(scroll->viewport(), &wheel);
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(kGet, kGymInfo) == reads + 1; }));
    EXPECT_TRUE(s->pull()->isRefreshing());
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !s->pull()->isRefreshing(); }));
    // The new reply has no member-since date: "Membro attivo"; and no gym id: the gym page cannot open.
    ASSERT_TRUE(testsupport::waitUntil([&] { return labelText(QStringLiteral("staffSettingsSince")) == QStringLiteral("Membro attivo"); }));
    tap(QStringLiteral("staffSettingsGymProfile"));
    EXPECT_EQ(toast(), QStringLiteral("Profilo palestra non disponibile"));

    // A new page starts the switches again from their first values.
    shown<QWidget>(QStringLiteral("staffNotifyCheckins"))->findChild<AppSwitch*>()->toggle();
    EXPECT_FALSE(s->notifyCheckins());
}

}  // namespace staff_settings_screen_test
