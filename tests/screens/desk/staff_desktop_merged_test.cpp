// The desk's two-panel workspace in the real program for demo.staff: the
// breakpoint at 1024 px, the chips with their counts and the search over
// the register, a border dragged with the mouse (written to the preferences
// once, when the drag ends, and read back by the next workspace), the quick
// check-in from the table (one request however often it is clicked) and from
// the search results (which empties the search).

#include "screens/desk/staff_enrolment_wizard.h"
#include "screens/desk/staff_desktop_merged.h"

#include "core/prefs.h"
#include "providers/session_providers.h"
#include "screens/console_fixture.h"
#include "screens/desk/staff_dashboard_screen.h"
#include "support/fake_backend.h"
#include "support/fake_desk_data.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world.h"
#include "support/first_paint_watch.h"
#include "support/waiting_show_watch.h"
#include "support/window_driver.h"
#include "widgets/focus_ring.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "models/desk_register.h"
#include "widgets/app_button.h"
#include "widgets/app_card.h"
#include "widgets/desk/desk_member_list.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/elided_label.h"
#include "widgets/skeleton.h"
#include "widgets/desk/desk_client_table.h"
#include "widgets/plain_text.h"
#include "widgets/search_field.h"
#include "widgets/tinted_box.h"
#include "widgets/desk/trainer_profile_sheet.h"
#include "widgets/chat/chat_conversation.h"
#include "services/persistent_cache.h"
#include "services/staff_service.h"
#include "providers/staff_data_providers.h"

#include <QApplication>
#include <QHash>
#include <QHelpEvent>
#include <QToolTip>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>

namespace staff_desktop_merged_test {

// The desk's regulars the demo tells about (the rest of the gym is made up).
QStringList namedDeskIds(const QStringList& ids) {
    QStringList out;
    for (const QString& id : ids)
        if (id.startsWith(QLatin1String("m-1"))) out << id;
    return out;
}

// How many of Milano's desk members each chip holds, as the gym stands.
struct DeskChipCounts {
    int all = 0, active = 0, late = 0, cash = 0, review = 0;
};
DeskChipCounts deskChipCounts(fake::FakeGym& gym) {
    DeskChipCounts c;
    for (const fake::DeskDemoMember& m : fake::deskDemoMembers(gym, QStringLiteral("g1"))) {
        ++c.all;
        const bool late = QStringList{"past_due", "expiring", "canceled", "expired", "unpaid"}.contains(m.subscription);
        if (m.subscription.isEmpty()) ++c.cash;
        else if (late) ++c.late;
        else ++c.active;
        if (m.certificate == QLatin1String("pending")) ++c.review;
    }
    return c;
}

const QString kPost = QStringLiteral("POST");
const QString kCheckin = QStringLiteral("/api/staff/checkin");

class DeskWorkspaceTest : public testsupport::ConsoleTest {
protected:
    void TearDown() override {
        backend.setAnswersHeld(false, kCheckin);
        backend.releaseHeld();
        ConsoleTest::TearDown();
    }
    StaffDashboardScreen* page() { return shown<StaffDashboardScreen>(QStringLiteral("staffDashboardScreen")); }
    StaffDesktopMerged* desk() { return page() ? page()->desktop() : nullptr; }
    bool open(QSize size = QSize(1440, 900)) {
        startApp(size);
        if (!signInTo(QStringLiteral("demo.staff"), QStringLiteral("/staff/members"))) return false;
        return testsupport::waitUntilAdvancing(clock, [&] { return desk() && desk()->table()->shownCount() > 0; });
    }
    // The desk open with its lower blocks built and the demo's trainers shown.
    void openWithLowerBlocks(StaffDesktopMerged*& d) {
        ASSERT_TRUE(open());
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<AppCard>(QStringLiteral("deskTrainer")).size() > 0; }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        d = desk();
        ASSERT_TRUE(d && d->lowerBlocksBuilt());
    }
    // The rows of that name shown now, held so that a row made again shows.
    QList<QPointer<QWidget>> rowsOf(const char* rowName) {
        QList<QPointer<QWidget>> out;
        for (QWidget* r : allShown<QWidget>(QLatin1String(rowName))) out.append(r);
        return out;
    }
    QStringList tableIds() {
        QStringList out;
        DeskClientModel* model = desk()->table()->model();
        for (int i = 0; i < model->rowCount(); ++i) out << model->rowAt(i)->id;
        return out;
    }
    void tapChip(const QString& label) {
        for (TintedBox* c : allShown<TintedBox>(QStringLiteral("deskFilterChip")))
            if (c->property("label").toString() == label) {
                testsupport::clickThrough(app.get(), c);
                ASSERT_TRUE(testsupport::waitUntilQuiet());
                return;
            }
        FAIL() << label.toStdString();
    }
    QString chipCount(const QString& label) {
        for (TintedBox* c : allShown<TintedBox>(QStringLiteral("deskFilterChip")))
            if (c->property("label").toString() == label) return c->findChild<QLabel*>(QStringLiteral("deskChipCount"))->text();
        return {};
    }
    void type(AppSearchField* field, const QString& text) {
        field->input()->selectAll();
        if (text.isEmpty()) QTest::keyClick(field->input(), Qt::Key_Backspace);
        else QTest::keyClicks(field->input(), text);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
    QString toast() {
        QWidget* t = currentAppToast();
        auto* l = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return l ? l->text() : QString();
    }
    // Clicks the quick check-in of a member's line in the table.
    void clickCheckIn(const QString& id) {
        DeskClientTable* table = desk()->table();
        DeskClientModel* model = table->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->rowAt(i)->id != id) continue;
            const QRect line = table->view()->visualRect(model->index(i));
            const QPoint at = DeskClientTable::checkInRect(line).center().toPoint();
            QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, at);
            return;
        }
        ADD_FAILURE() << id.toStdString();
    }
};

TEST_F(DeskWorkspaceTest, TheWorkspaceStartsAbove1024) {
    ASSERT_TRUE(open(QSize(1025, 760)));
    EXPECT_TRUE(desk());
    app->resize(1024, 760);
    EXPECT_TRUE(testsupport::waitUntil([&] { return page() && !page()->desktop(); })) << "1024 itself is narrow";
    app->resize(1440, 900);
    ASSERT_TRUE(testsupport::waitUntil([&] { return desk() != nullptr; }));
    const QString total = QStringLiteral("%1 clienti totali").arg(deskChipCounts(backend.gym()).all);
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return labelText(QStringLiteral("deskClientsTotal")) == total; }));
    EXPECT_EQ(labelText(QStringLiteral("deskToday")), StaffDesktopMerged::italianDate(core::Clock::instance().now().date()));
    EXPECT_EQ(StaffDesktopMerged::italianDate(QDate(2026, 12, 1)), QStringLiteral("Mar 1 dicembre 2026"));
    keepShot(QStringLiteral("desk-workspace-1440x900.png"));
}

// At every width of the wide desk the register's titles read whole
// ("STATO", "CERTIFICATO", never "STA…" or "CERTIF…"; EMAIL none where the
// column gives its room to the others, up to about 1150 px), and the
// columns still fit the line.
TEST_F(DeskWorkspaceTest, TheRegistersTitlesReadWholeAtEveryWideWidth) {
    ASSERT_TRUE(open(QSize(1440, 900)));
    const QStringList titles{QStringLiteral("CLIENTE"), QStringLiteral("EMAIL"), QStringLiteral("STATO"), QStringLiteral("CERTIFICATO")};
    for (int width : {1025, 1040, 1080, 1120, 1200, 1280, 1366, 1440}) {
        SCOPED_TRACE(width);
        app->resize(width, 800);
        ASSERT_TRUE(testsupport::waitUntil([&] { return desk() != nullptr && app->width() == width; }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        DeskClientTable* table = desk()->table();
        const bool email = width >= 1200;
        EXPECT_EQ(table->emailShown(), email);
        for (int c = 0; c < 4; ++c) {
            const QString expected = c == 1 && !email ? QString() : titles[c];
            EXPECT_EQ(table->shownTitle(c), expected) << "table " << table->width() << " px";
        }
        const std::array<double, 4> w = table->columnWidths();
        const double fixed = px(desk_register::kFixedPx) - (email ? 0 : px(10));  // a hidden EMAIL's gap too
        EXPECT_LE(w[0] + w[1] + w[2] + w[3] + fixed, table->width() + 1.0);
        EXPECT_GE(w[0], px(desk_register::kMinColumnPx) - 0.5) << "CLIENTE keeps its least width";
        if (width == 1025 || width == 1040) keepShot(QStringLiteral("desk-register-%1x800.png").arg(width));
    }
}

// Whether a text shown cut with "…" still keeps the first word of its source
// whole (an address its name up to the "@"): "Giulia…", "demo.client@ex…"
// read; "Ce…", "dem…" say nothing.
bool keepsAWord(const QString& source, const QString& shown) {
    if (shown == source) return true;
    if (!shown.endsWith(QChar(0x2026))) return false;
    const qsizetype at = source.indexOf(QLatin1Char('@'));
    const QString word = at > 0 ? source.left(at + 1) : source.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    return !word.isEmpty() && shown.startsWith(word);
}

// Every cell of the register reads at every width of the desk: the STATO
// badges and the certificate texts whole where the columns can give them
// the room, else in their short forms, never cut to "…"; the addresses
// with at least their name up to the "@", or EMAIL hidden with the address
// in the line's tooltip and accessible description; the names and titles
// never a fragment shorter than a word (at 1000 px the compact desk lists
// its members as cards).
TEST_F(DeskWorkspaceTest, TheRegistersCellsReadAtEveryWidth) {
    ASSERT_TRUE(open(QSize(1440, 900)));
    const struct {
        int width;
        bool whole;  // every badge and certificate shows its whole text
        bool email;  // the EMAIL column shows
    } cases[] = {{1000, true, true},  {1025, false, false}, {1032, false, false}, {1040, false, false},
                 {1060, false, false}, {1080, true, false},  {1100, true, false},  {1440, true, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.width);
        app->resize(k.width, 800);
        ASSERT_TRUE(testsupport::waitUntil([&] { return app->width() == k.width && (k.width > 1024) == (desk() != nullptr); }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        if (k.width <= 1024) {
            EXPECT_TRUE(shown<QWidget>(QStringLiteral("deskMemberList"))) << "the compact desk's cards";
            continue;
        }
        DeskClientTable* table = desk()->table();
        const std::array<double, 4> w = table->columnWidths();
        const QString widths = QStringLiteral("%1/%2/%3/%4 px").arg(w[0]).arg(w[1]).arg(w[2]).arg(w[3]);
        EXPECT_EQ(table->emailShown(), k.email) << widths.toStdString();
        EXPECT_EQ(w[1] > 0, k.email) << widths.toStdString();
        const QFontMetrics badgeMetrics(table->badgeFont());
        const QFontMetrics certMetrics(table->certFont());
        const QFontMetrics nameMetrics(table->nameFont());
        QSet<QString> labels, certs;
        QStringList cut;
        for (int line = 0; line < table->shownCount(); ++line) {
            const desk_register::Row* row = table->model()->rowAt(line);
            const QString label = row->badge.label;
            const DeskClientTable::BadgeCell badge = table->shownBadge(line);
            labels << label;
            // As the pill is painted: its text cut to the whole pixels it leaves.
            const int room = int(w[2] - px(DeskClientTable::badgePad(badge.dot)));
            const bool fits = badgeMetrics.elidedText(badge.text, Qt::ElideRight, room) == badge.text;
            const bool word = badge.text == label || badge.text == DeskClientTable::badgeShortForm(label);
            if (!fits || !word || (k.whole && badge.text != label) || badge.text.contains(QChar(0x2026)))
                cut << QStringLiteral("\"%1\" as \"%2\"%3").arg(label, badge.text, badge.dot ? "" : " (no dot)");
            // The certificate as its cell paints it, cut to the column's whole pixels.
            const QString cert = row->cert.label;
            const QString certShown = certMetrics.elidedText(table->shownCert(line), Qt::ElideRight, int(w[3]));
            certs << cert;
            const bool certWord = certShown == cert || certShown == DeskClientTable::certShortForm(cert);
            if (!certWord || (k.whole && certShown != cert) || certShown.contains(QChar(0x2026)))
                cut << QStringLiteral("certificate \"%1\" as \"%2\"").arg(cert, certShown);
            const DeskClientTable::NameCell name = table->shownName(line);
            const int nameRoom = int(w[0] - (name.square ? px(42) : 0));
            const QString nameShown = nameMetrics.elidedText(name.text, Qt::ElideRight, nameRoom);
            if (!keepsAWord(row->name, nameShown) && !keepsAWord(name.text, nameShown))
                cut << QStringLiteral("name \"%1\" as \"%2\"").arg(row->name, nameShown);
            if (k.email) {
                const QString mail = table->shownEmail(line);
                if (!keepsAWord(row->email, mail)) cut << QStringLiteral("address \"%1\" as \"%2\"").arg(row->email, mail);
            } else {
                // Hidden, the address is still the line's tooltip and accessible description.
                const QRect rect = table->view()->visualRect(table->model()->index(line));
                const QString tip = table->toolTipAt(QPoint(rect.left() + int(w[0]) + 20, rect.center().y()));
                const QString described = table->model()->index(line).data(Qt::AccessibleDescriptionRole).toString();
                if (!table->shownEmail(line).isEmpty() || tip != row->email || described != row->email)
                    cut << QStringLiteral("hidden address \"%1\" (tooltip \"%2\", description \"%3\")").arg(row->email, tip, described);
            }
        }
        for (int c = 0; c < 4; ++c) {
            const QString title = table->shownTitle(c);
            if (c == 1 && !k.email) EXPECT_TRUE(title.isEmpty()) << title.toStdString();
            else if (title.isEmpty() || title.contains(QChar(0x2026))) cut << QStringLiteral("title \"%1\"").arg(title);
        }
        EXPECT_GE(labels.size(), 5) << "the demo's members show several states";
        EXPECT_GE(certs.size(), 4) << "the demo's members show several certificates";
        EXPECT_TRUE(cut.isEmpty()) << widths.toStdString() << ": " << cut.join(QStringLiteral("; ")).toStdString();
        if (k.width == 1032 || k.width == 1060) keepShot(QStringLiteral("desk-register-%1x800.png").arg(k.width));
    }
}

TEST_F(DeskWorkspaceTest, ChipsCountTheWholeListAndCombineWithTheSearch) {
    ASSERT_TRUE(open());
    const DeskChipCounts n = deskChipCounts(backend.gym());
    ASSERT_GT(n.late, 5) << "made-up members lapse too";
    EXPECT_EQ(n.cash, 1);
    EXPECT_EQ(n.review, 2);
    const struct {
        const char* chip;
        int count;
    } counts[] = {{"Tutti", n.all}, {"Attivi", n.active}, {"In ritardo", n.late}, {"Cash", n.cash}, {"Da verificare", n.review}};
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    for (const auto& c : counts) EXPECT_EQ(chipCount(QString::fromUtf8(c.chip)), QString::number(c.count)) << c.chip;
    tapChip(QStringLiteral("In ritardo"));
    EXPECT_EQ(tableIds().size(), n.late);
    EXPECT_EQ(namedDeskIds(tableIds()), (QStringList{"m-103", "m-107", "m-109", "m-114", "m-117"}));
    auto* search = shown<AppSearchField>(QStringLiteral("deskClientSearch"));
    ASSERT_TRUE(search);
    type(search, QStringLiteral("LO"));
    EXPECT_EQ(namedDeskIds(tableIds()), (QStringList{"m-109", "m-117"})) << "Lorenzo Fontana, and nicolo.serra by his username";
    EXPECT_EQ(chipCount(QStringLiteral("In ritardo")), QString::number(n.late)) << "counts ignore the search";
    type(search, QStringLiteral("zzz"));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("deskTableEmpty")));
    type(search, QString());
    tapChip(QStringLiteral("In ritardo"));
    EXPECT_EQ(tableIds().size(), n.all) << "tapping the selected chip clears it";
}

TEST_F(DeskWorkspaceTest, ABorderDraggedWithTheMouseIsWrittenOnceWhenTheDragEnds) {
    ASSERT_TRUE(open());
    auto prefs = session->container().read(prefsProvider);
    const QString key = QString::fromLatin1(desk_register::kWeightsKey);
    EXPECT_FALSE(prefs->getString(key).has_value());
    DeskClientTable* table = desk()->table();
    QWidget* header = table->findChild<QWidget*>(QStringLiteral("deskTableHeader"));
    ASSERT_TRUE(header);
    const std::array<double, 4> before = table->columnWidths();
    // The border after EMAIL sits 14 + CLIENTE + 10 + EMAIL + 5 px in.
    const int x = int(14 + before[0] + 10 + before[1] + 5);
    const int y = header->height() / 2;
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(x, y));
    for (int step = 1; step <= 5; ++step) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x - step * 10, y), header->mapToGlobal(QPointF(x - step * 10, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(header, &move);
    }
    EXPECT_FALSE(prefs->getString(key).has_value()) << "nothing is written while dragging";
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(x - 50, y));
    const std::array<double, 4> after = table->columnWidths();
    EXPECT_NEAR(after[1], before[1] - 50, 1.0);
    EXPECT_NEAR(after[2], before[2] + 50, 1.0);
    ASSERT_TRUE(prefs->getString(key).has_value());
    EXPECT_EQ(*prefs->getString(key), table->weights().stored());
    // The next workspace (across the breakpoint) comes back with the same columns.
    app->resize(1000, 700);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page() && !page()->desktop(); }));
    app->resize(1440, 900);
    ASSERT_TRUE(testsupport::waitUntil([&] { return desk() != nullptr; }));
    EXPECT_EQ(desk()->table()->weights().weights(), desk_register::ColumnWeights::fromStored(prefs->getString(key)).weights());
}

TEST_F(DeskWorkspaceTest, TheRegisterIsWorkedFromTheKeyboardAndEnterOpensTheCurrentMember) {
    ASSERT_TRUE(open());
    auto* search = shown<AppSearchField>(QStringLiteral("deskClientSearch"));
    ASSERT_TRUE(search);
    type(search, QStringLiteral("davide russo"));
    ASSERT_EQ(tableIds(), (QStringList{"m-103"}));
    QListView* view = desk()->table()->view();
    EXPECT_EQ(view->accessibleName(), QStringLiteral("Clienti"));
    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->hasFocus() && view->currentIndex().isValid(); }))
        << "the first line is current once the keyboard reaches the list";
    const QString card = QStringLiteral("/api/staff/member/m-103");
    EXPECT_EQ(backend.count(QStringLiteral("GET"), card), 0);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), card, 1)) << "Enter opens Davide Russo's card";
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("staffMemberProfileSheet")) != nullptr; }));
}

// The register reached with Tab from the search: the first line is current
// with the focus ring, Down moves it, Space opens the member as Return does.
// (With MOVARA_SCREENSHOT_DIR: the ring at both sizes.)
TEST_F(DeskWorkspaceTest, TabReachesTheRegisterWithTheRingOnTheCurrentLineAndSpaceOpensIt) {
    ASSERT_TRUE(open());
    app->activateWindow();
    QApplication::setActiveWindow(app.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get(), testsupport::kWaitMs));
    QListView* view = desk()->table()->view();
    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->hasFocus() && view->currentIndex().row() == 0; }));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentIndex().row(), 1);
    EXPECT_TRUE(focus_ring::visible(view));
    keepShot(QStringLiteral("focus-ring-desk-register-1440x900.png"));
    app->resize(1100, 700);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    if (desk()) keepShot(QStringLiteral("focus-ring-desk-register-1100x700.png"));
    app->resize(1440, 900);
    ASSERT_TRUE(testsupport::waitUntil([&] { return desk() != nullptr; }));
    view = desk()->table()->view();
    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->currentIndex().isValid(); }));
    const QString id = desk()->table()->model()->rowAt(view->currentIndex().row())->id;
    const QString card = QStringLiteral("/api/staff/member/") + id;
    const int before = backend.count(QStringLiteral("GET"), card);
    QTest::keyClick(view, Qt::Key_Space);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), card, before + 1)) << "Space opens the member's card";
}

TEST_F(DeskWorkspaceTest, TheLineButtonsSayWhatTheyDo) {
    ASSERT_TRUE(open());
    DeskClientTable* table = desk()->table();
    DeskClientModel* model = table->model();
    int out = -1, in = -1;
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->rowAt(i)->checkedIn && in < 0) in = i;
        if (!model->rowAt(i)->checkedIn && out < 0) out = i;
    }
    ASSERT_GE(out, 0);
    ASSERT_GE(in, 0) << "the demo gym has members already in today";
    const struct {
        int line;
        QRectF (*area)(const QRect&);
        QString tip;
    } cases[] = {
        {out, &DeskClientTable::checkInRect, QStringLiteral("Check-in rapido")},
        {in, &DeskClientTable::checkInRect, QStringLiteral("Check-in già fatto oggi")},
        {out, &DeskClientTable::messageRect, QStringLiteral("Messaggio")},
        {in, &DeskClientTable::messageRect, QStringLiteral("Messaggio")},
    };
    for (const auto& c : cases) {
        const QRect line = table->view()->visualRect(model->index(c.line));
        const QPoint at = c.area(line).center().toPoint();
        EXPECT_EQ(table->toolTipAt(at), c.tip) << c.tip.toStdString();
        // The viewport answers the tooltip event with that text.
        QHelpEvent help(QEvent::ToolTip, at, table->view()->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(table->view()->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), ui::plainToolTip(c.tip)) << "shown as typed";
    }
    const QRect line = table->view()->visualRect(model->index(out));
    EXPECT_EQ(table->toolTipAt(QPoint(line.left() + 20, line.center().y())), QString()) << "the name has no tooltip";
    QToolTip::hideText();
}

// A turnstile's check-in marks the member's one line from the event: the
// member list is not fetched again and the register is not rebuilt. A frame
// that names no one listed member reads the list again.
TEST_F(DeskWorkspaceTest, ATurnstileCheckInMarksTheMembersLineWithoutFetchingTheList) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const QString members = QStringLiteral("/api/staff/members");
    const QString checkins = QStringLiteral("/api/staff/checkins/today");
    const QString staffId = backend.gym().account(QStringLiteral("demo.staff"))->userId;
    DeskClientModel* model = desk()->table()->model();
    const auto lineOf = [model](const QString& id) -> const desk_register::Row* {
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->rowAt(i)->id == id) return model->rowAt(i);
        return nullptr;
    };
    ASSERT_TRUE(lineOf(QStringLiteral("m-102")));
    ASSERT_FALSE(lineOf(QStringLiteral("m-102"))->checkedIn);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    const int membersRead = backend.count(QStringLiteral("GET"), members);
    int checkinsRead = backend.count(QStringLiteral("GET"), checkins);

    backend.sendFrameToUser(staffId, QJsonObject{{"type", "client_checkin"}, {"member_name", "Sara Esposito"},
                                                 {"username", "sara.esposito"}});
    // The event's own work: today's check-ins are read again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("GET"), checkins) > checkinsRead; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(lineOf(QStringLiteral("m-102"))->checkedIn) << "her line does not show the check-in";
    EXPECT_EQ(backend.count(QStringLiteral("GET"), members), membersRead) << "the member list was fetched again";
    EXPECT_EQ(resets.size(), 0) << "the register was rebuilt";
    ASSERT_EQ(changed.size(), 1);
    const int line = changed.first().at(0).toModelIndex().row();
    EXPECT_EQ(model->rowAt(line)->id, QStringLiteral("m-102")) << "another line was drawn again";
    const QRect rect = desk()->table()->view()->visualRect(model->index(line));
    EXPECT_EQ(desk()->table()->toolTipAt(DeskClientTable::checkInRect(rect).center().toPoint()),
              QStringLiteral("Check-in già fatto oggi"));

    // Someone the register does not list: the list is read again.
    checkinsRead = backend.count(QStringLiteral("GET"), checkins);
    backend.sendFrameToUser(staffId, QJsonObject{{"type", "client_checkin"}, {"name", "Ospite di passaggio"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("GET"), members) > membersRead; }));
}

// The desk left on its register and used as the reception uses it all day
// reads nothing that brings nothing new: today's check-ins once per ten
// second tick (not once per page that has a timer), and the member list
// neither for a turnstile check-in of a name two members share (today's
// check-ins, read again, say who came), nor for a quick check-in (the line
// shows it at once), nor when the window goes below the breakpoint and back.
TEST_F(DeskWorkspaceTest, ASteadyDeskReadsNeitherTheListNorTodaysCheckInsMoreThanItMust) {
    fake::WorldGym& milano = backend.gym().world().gym(QStringLiteral("g1"));
    QStringList out;
    for (const fake::DeskDemoMember& m : fake::deskDemoMembers(backend.gym(), QStringLiteral("g1")))
        if (!milano.enteredToday(m.id)) out << m.id;
    ASSERT_GE(out.size(), 3) << "the demo has members still out";
    // Two members of one name.
    fake::WorldMember* twin = milano.member(out.at(1));
    twin->firstName = milano.member(out.at(0))->firstName;
    twin->lastName = milano.member(out.at(0))->lastName;
    const QString sharedName = twin->name();
    const QString quick = out.at(2);
    ASSERT_TRUE(open());
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.webSocketCount() > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const QString get = QStringLiteral("GET");
    const QString members = QStringLiteral("/api/staff/members");
    const QString checkins = QStringLiteral("/api/staff/checkins/today");
    const int membersRead = backend.count(get, members);
    const auto lineOf = [this](const QString& id) -> const desk_register::Row* {
        DeskClientModel* model = desk()->table()->model();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->rowAt(i)->id == id) return model->rowAt(i);
        return nullptr;
    };

    // A minute with nothing happening: six ticks, one read each.
    int checkinsRead = backend.count(get, checkins);
    ASSERT_TRUE(testsupport::advanceQuietly(clock, 60000, 500));
    const int idleReads = backend.count(get, checkins) - checkinsRead;
    EXPECT_GE(idleReads, 5) << "today's check-ins are still read on the tick";
    EXPECT_LE(idleReads, 6) << "today's check-ins read " << idleReads << " times in a minute";

    // A turnstile check-in of the shared name.
    checkinsRead = backend.count(get, checkins);
    backend.sendFrameToUser(backend.gym().account(QStringLiteral("demo.staff"))->userId,
                            QJsonObject{{"type", "client_checkin"}, {"name", sharedName}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(get, checkins) > checkinsRead; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());

    // A quick check-in from the register.
    ASSERT_TRUE(lineOf(quick));
    checkinsRead = backend.count(get, checkins);
    clickCheckIn(quick);
    ASSERT_TRUE(testsupport::waitUntil([&] { return toast().contains(QStringLiteral("check-in effettuato")); })) << toast().toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(get, checkins) > checkinsRead; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(lineOf(quick)->checkedIn);

    // Below the breakpoint and back: the new workspace shows her in from today's check-ins.
    app->resize(1000, 700);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page() && !page()->desktop(); }));
    app->resize(1440, 900);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return desk() && desk()->table()->shownCount() > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_TRUE(lineOf(quick));
    EXPECT_TRUE(lineOf(quick)->checkedIn) << "the workspace made again forgot her check-in";

    EXPECT_EQ(backend.count(get, members), membersRead) << "the member list was read again";
}

// The sign-in's turns make what the first frame shows: under the workspace
// the narrow page is not made, nor are its figures and cards (thousands of
// search texts at a large gym), until it is the page shown, and a workspace
// makes the blocks under the quick check-in on the turn after its
// operations column first paints.
TEST_F(DeskWorkspaceTest, WhatTheFirstFrameDoesNotShowIsMadeWhenItShows) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<AppCard>(QStringLiteral("deskTrainer")).size() > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(page()->narrowBuilds(), 0);
    EXPECT_TRUE(!page()->memberList() || page()->memberList()->members().isEmpty()) << "the hidden narrow page was given the members";
    EXPECT_FALSE(page()->findChild<QWidget*>(QStringLiteral("staffMemberSearch"))) << "the narrow page was made under the workspace";
    EXPECT_TRUE(desk()->lowerBlocksBuilt());
    const qsizetype trainers = allShown<AppCard>(QStringLiteral("deskTrainer")).size();
    const auto members = session->container().read(staffMembersProvider);
    ASSERT_TRUE(members.hasValue());

    // A workspace made now, every list it shows already read: until its column paints, none of the blocks under the check-in.
    auto* fresh = new StaffDesktopMerged(session->container());
    EXPECT_FALSE(fresh->lowerBlocksBuilt());
    EXPECT_TRUE(fresh->findChildren<AppCard*>(QStringLiteral("deskTrainer")).isEmpty());
    EXPECT_FALSE(fresh->findChild<QWidget*>(QStringLiteral("deskRequests")));
    EXPECT_TRUE(fresh->findChild<QWidget*>(QStringLiteral("deskCheckinSearch"))) << "the top of the column is made at once";
    fresh->resize(1440, 860);
    fresh->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return fresh->lowerBlocksBuilt(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(fresh->findChildren<AppCard*>(QStringLiteral("deskTrainer")).size(), trainers);
    EXPECT_TRUE(fresh->findChild<QLabel*>(QStringLiteral("deskTrainersCount"))->text().endsWith(QStringLiteral(" attivi")));
    // Made after the window, the blocks still come under the quick check-in in the Tab order, before the register.
    QList<QWidget*> chain;
    for (QWidget* w = fresh->nextInFocusChain(); w && w != fresh && chain.size() < 100000; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) chain.append(w);
    auto* lower = fresh->findChild<QWidget*>(QStringLiteral("deskLowerBlocks"));
    const auto firstIn = [&](const QWidget* holder) {
        for (int i = 0; i < chain.size(); ++i)
            if (holder == chain.at(i) || holder->isAncestorOf(chain.at(i))) return i;
        return -1;
    };
    const int search = firstIn(fresh->findChild<QWidget*>(QStringLiteral("deskCheckinSearch")));
    const int blocks = firstIn(lower);
    const int table = firstIn(fresh->table());
    ASSERT_GE(search, 0);
    ASSERT_GE(blocks, 0) << "no control under the quick check-in takes Tab";
    ASSERT_GE(table, 0);
    EXPECT_LT(search, blocks);
    EXPECT_LT(blocks, table) << "Tab reaches the blocks under the check-in after the register";
    delete fresh;

    // Below the breakpoint the narrow page is built once, with every member.
    app->resize(1000, 700);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page() && !page()->desktop(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(page()->narrowBuilds(), 1);
    EXPECT_EQ(page()->memberList()->members().size(), members.value().size());
    EXPECT_EQ(labelText(QStringLiteral("staffStatMembers")), QString::number(members.value().size()) + QStringLiteral(" clienti"));
}

// The blocks under the quick check-in come one a turn after the column's
// first paint (the requests, today's appointments, the recent check-ins, the
// trainers), each under the one before: no turn makes, shows and lays out
// the rows of all of them, and the last one made leaves every row in place.
TEST_F(DeskWorkspaceTest, TheBlocksUnderTheCheckInComeOneATurn) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<AppCard>(QStringLiteral("deskTrainer")).size() > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const qsizetype trainers = allShown<AppCard>(QStringLiteral("deskTrainer")).size();

    // Every list already read: what spreads the blocks over turns is the desk itself.
    auto* fresh = new StaffDesktopMerged(session->container());
    fresh->resize(1440, 860);
    fresh->show();
    // One pass of the event loop at a time (the window's events, then the
    // calls and events posted before the pass).
    QList<int> made;
    for (int pass = 0; pass < 10000 && (made.isEmpty() || made.last() < 4); ++pass) {
        QCoreApplication::processEvents();
        if (made.isEmpty() || made.last() != fresh->lowerBlocksMade()) made.append(fresh->lowerBlocksMade());
        QThread::usleep(100);
    }
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(made.last(), 4) << "not every block came";
    for (int i = 1; i < made.size(); ++i) EXPECT_EQ(made.at(i), made.at(i - 1) + 1) << "blocks made on one turn: " << made.at(i) - made.at(i - 1);
    EXPECT_TRUE(fresh->lowerBlocksBuilt());
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(fresh->findChildren<AppCard*>(QStringLiteral("deskTrainer")).size(), trainers);
    // The headings read top to bottom in the order the blocks are made.
    QStringList headings;
    for (QLabel* l : fresh->findChild<QWidget*>(QStringLiteral("deskLowerBlocks"))->findChildren<QLabel*>(QStringLiteral("deskPanelHeading")))
        headings.append(l->text());
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Appuntamenti di Oggi"), QStringLiteral("Check-in Recenti"), QStringLiteral("Trainer")}));
    QList<int> tops;
    for (QLabel* l : fresh->findChild<QWidget*>(QStringLiteral("deskLowerBlocks"))->findChildren<QLabel*>(QStringLiteral("deskPanelHeading")))
        tops.append(l->mapTo(fresh, QPoint(0, 0)).y());
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << "a block made later stands above one made before";
    delete fresh;
}

// The trainers' cards come one a turn: the first with the block's count,
// each next one on a turn after it, under the one before (every card made in
// one turn, with a paint beside it, was the sign-in's longest stretch). Each
// is shown in the turn that makes it, in the list's order, and all come.
TEST_F(DeskWorkspaceTest, TheTrainersCardsComeOneATurn) {
    StaffDesktopMerged* d = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithLowerBlocks(d));
    const qsizetype trainers = allShown<AppCard>(QStringLiteral("deskTrainer")).size();
    ASSERT_GE(trainers, 2);
    QStringList ids;
    for (const QJsonObject& t : session->container().read(staffTrainersProvider).value()) ids << t.value(QStringLiteral("id")).toString();

    // Every list already read: what spreads the cards over turns is the desk itself.
    auto* fresh = new StaffDesktopMerged(session->container());
    fresh->resize(1440, 860);
    fresh->show();
    const auto cards = [&] { return fresh->findChildren<AppCard*>(QStringLiteral("deskTrainer")); };
    // The cards after each pass of the event loop, from the first pass that made one.
    QList<qsizetype> made;
    QString countWithFirst;
    bool countShownWithFirst = false;
    bool allShownInTheirPass = true;
    for (int pass = 0; pass < 200000 && (made.isEmpty() || made.last() < trainers); ++pass) {
        QCoreApplication::processEvents();
        const QList<AppCard*> now = cards();
        if (now.isEmpty()) continue;
        if (made.isEmpty()) {
            auto* count = fresh->findChild<QLabel*>(QStringLiteral("deskTrainersCount"));
            countWithFirst = count ? count->text() : QString();
            countShownWithFirst = count && count->isVisible();
        }
        for (AppCard* c : now) allShownInTheirPass = allShownInTheirPass && c->isVisible();
        made.append(now.size());
        QThread::usleep(100);
    }
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(made.last(), trainers) << "not every card came";
    EXPECT_EQ(made.first(), 1) << "the first pass with cards made " << made.first();
    for (int i = 1; i < made.size(); ++i) EXPECT_LE(made.at(i) - made.at(i - 1), 1) << "cards made on one turn: " << testing::PrintToString(made);
    EXPECT_EQ(countWithFirst, QString::number(trainers) + QStringLiteral(" attivi")) << "the count did not come with the first card";
    EXPECT_TRUE(countShownWithFirst);
    EXPECT_TRUE(allShownInTheirPass) << "a card was made in one pass and shown in a later one";
    // In the list's order, each under the one before.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    QStringList order;
    QList<int> tops;
    for (AppCard* c : cards()) {
        order << c->property("trainerId").toString();
        tops << c->mapTo(fresh, QPoint(0, 0)).y();
    }
    EXPECT_EQ(order, ids);
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << testing::PrintToString(tops);
    delete fresh;
}

// Each block under the quick check-in is made after the window has painted
// the block before it: the rows of one block and the paint of the one
// before never fall in one turn (a stretch of the UI thread over a frame at
// the sign-in).
TEST_F(DeskWorkspaceTest, EachBlockUnderTheCheckInWaitsForThePaintOfTheOneBefore) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<AppCard>(QStringLiteral("deskTrainer")).size() > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());

    // Every list already read: what spreads the blocks is the desk itself.
    auto* fresh = new StaffDesktopMerged(session->container());
    // How many blocks there were at each paint of the window.
    struct PaintWatch : QObject {
        StaffDesktopMerged* desk = nullptr;
        QList<int> madeAtPaint;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::UpdateRequest) madeAtPaint.append(desk->lowerBlocksMade());
            return false;
        }
    } watch;
    watch.desk = fresh;
    fresh->installEventFilter(&watch);
    fresh->resize(1440, 860);
    fresh->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return fresh->lowerBlocksBuilt(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    for (int made = 1; made < 4; ++made)
        EXPECT_TRUE(watch.madeAtPaint.contains(made)) << "block " << made + 1 << " was made before the window painted block " << made
                                                      << " (blocks at each paint: " << testing::PrintToString(watch.madeAtPaint) << ")";
    fresh->removeEventFilter(&watch);
    delete fresh;
}

// The rows of the blocks under the quick check-in are shown in the turn that
// makes them. Left to Qt, rows put in a shown block wait for a later pass (a
// queued call) and are shown, polished and sized in the pass that lays the
// column out and paints it: the trainers' cards at the sign-in made that
// paint's stretch long. No posted call, layout or paint finds a row or a
// block's heading (its title, the trainers' count) made but not shown yet:
// cards shown under a heading still waiting read as a block without its
// count. In the end every row is shown and in the Tab order between the
// quick check-in and the register.
TEST_F(DeskWorkspaceTest, TheRowsOfTheBlocksAreShownInTheTurnThatMakesThem) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<AppCard>(QStringLiteral("deskTrainer")).size() > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const qsizetype trainers = allShown<AppCard>(QStringLiteral("deskTrainer")).size();

    // Every list already read: the rows come as the blocks are made.
    auto* fresh = new StaffDesktopMerged(session->container());
    static const char* const kRows[] = {"deskAppointment", "deskRecentCheckin", "deskTrainer", "deskPanelHeading", "deskTrainersCount"};
    testsupport::WaitingShowWatch watch;
    watch.root = fresh;
    for (const char* name : kRows) watch.names.append(QLatin1String(name));
    qApp->installEventFilter(&watch);
    fresh->resize(1440, 860);
    fresh->show();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return fresh->lowerBlocksBuilt() && fresh->findChildren<AppCard*>(QStringLiteral("deskTrainer")).size() == trainers;
    }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(watch.waiting.isEmpty()) << "rows made in one turn and shown in a later one: "
                                         << watch.waiting.join(QStringLiteral(", ")).toStdString();
    // Every row shown, each after the quick check-in's search and before the register's search in the Tab order.
    QWidget* checkin = fresh->findChild<QWidget*>(QStringLiteral("deskCheckinSearch"));
    QWidget* clients = fresh->findChild<QWidget*>(QStringLiteral("deskClientSearch"));
    ASSERT_TRUE(checkin && clients);
    QList<QWidget*> chain;
    for (QWidget* w = checkin->nextInFocusChain(); w && w != checkin && chain.size() < 5000; w = w->nextInFocusChain()) chain.append(w);
    const qsizetype clientsAt = chain.indexOf(clients);
    ASSERT_GE(clientsAt, 0);
    for (const char* name : kRows)
        for (QWidget* row : fresh->findChildren<QWidget*>(QLatin1String(name))) {
            EXPECT_TRUE(row->isVisible()) << name;
            if (row->focusPolicy() == Qt::NoFocus) continue;
            const qsizetype at = chain.indexOf(row);
            EXPECT_TRUE(at >= 0 && at < clientsAt) << name << " out of its place in the Tab order";
        }
    delete fresh;
}

// Lists read together (at the sign-in, a pull to refresh) fill the blocks
// under the quick check-in on turns of their own, each after the window has
// painted the rows of the one before: one turn making, showing, laying out
// and painting the rows of every block went over a frame at the sign-in.
// Every block gets its rows in the end.
TEST_F(DeskWorkspaceTest, ListsReadTogetherFillTheirBlocksOnTurnsOfTheirOwn) {
    StaffDesktopMerged* d = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithLowerBlocks(d));
    const qsizetype trainers = allShown<AppCard>(QStringLiteral("deskTrainer")).size();
    const qsizetype appointments = allShown<QWidget>(QStringLiteral("deskAppointment")).size();
    ASSERT_GT(appointments, 0);
    // The fills made by each paint of the window.
    struct PaintWatch : QObject {
        StaffDesktopMerged* desk = nullptr;
        QList<int> fillsAtPaint;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::UpdateRequest) fillsAtPaint.append(desk->lowerBlockFills());
            return false;
        }
    } watch;
    watch.desk = d;
    app->window()->installEventFilter(&watch);
    const QStringList paths{QStringLiteral("/api/staff/appointments/today"), QStringLiteral("/api/staff/trainers"),
                            QStringLiteral("/api/staff/checkins/today")};
    // Each list comes back changed (a list read again with the same answer
    // keeps its rows and fills nothing).
    const auto changed = [](const QList<QJsonObject>& list) {
        QJsonArray out;
        for (QJsonObject o : list) {
            o.insert(QStringLiteral("revision"), 2);
            out.append(o);
        }
        return out;
    };
    QJsonObject checkinsNow = session->container().read(staffCheckinsProvider).value();
    checkinsNow.insert(QStringLiteral("revision"), 2);
    backend.script(QStringLiteral("GET"), paths.at(0), fake::Reply::json(changed(session->container().read(staffAppointmentsProvider).value())), 1);
    backend.script(QStringLiteral("GET"), paths.at(1), fake::Reply::json(changed(session->container().read(staffTrainersProvider).value())), 1);
    backend.script(QStringLiteral("GET"), paths.at(2), fake::Reply::json(checkinsNow), 1);
    QHash<QString, int> asked;
    for (const QString& path : paths) {
        asked.insert(path, backend.count(QStringLiteral("GET"), path));
        backend.setAnswersHeld(true, path);
    }
    const int before = d->lowerBlockFills();
    // Fills per pass of the event loop; the first is the turn the lists are asked for in.
    QList<int> perPass;
    session->container().invalidate(staffAppointmentsProvider);
    session->container().invalidate(staffTrainersProvider);
    session->container().invalidate(staffCheckinsProvider);
    perPass.append(d->lowerBlockFills() - before);
    for (const QString& path : paths) ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), path, asked.value(path) + 1));
    int counted = d->lowerBlockFills();
    // The answers go together, and reach the program together.
    for (const QString& path : paths) backend.setAnswersHeld(false, path);
    backend.releaseHeld();
    QThread::msleep(20);
    for (int pass = 0; pass < 20000; ++pass) {
        QCoreApplication::processEvents();
        perPass.append(d->lowerBlockFills() - counted);
        counted = d->lowerBlockFills();
        if (backend.requestsLeftWaiting() == 0 && allShown<AppCard>(QStringLiteral("deskTrainer")).size() == trainers &&
            allShown<QWidget>(QStringLiteral("deskAppointment")).size() == appointments && counted - before >= 2 && pass > 200)
            break;
        QThread::usleep(100);
    }
    app->window()->removeEventFilter(&watch);
    EXPECT_GE(d->lowerBlockFills() - before, 2) << "the lists read filled no block";
    EXPECT_LE(*std::max_element(perPass.begin(), perPass.end()), 1) << "blocks filled on one turn: " << testing::PrintToString(perPass);
    for (int fill = before + 1; fill < d->lowerBlockFills(); ++fill)
        EXPECT_TRUE(watch.fillsAtPaint.contains(fill)) << "fill " << fill - before + 1 << " came before the window painted fill " << fill - before
                                                       << " (fills at each paint: " << testing::PrintToString(watch.fillsAtPaint) << ")";
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(allShown<AppCard>(QStringLiteral("deskTrainer")).size(), trainers);
    EXPECT_EQ(allShown<QWidget>(QStringLiteral("deskAppointment")).size(), appointments);
}

// At the sign-in on a wide window the workspace is made on the turn after a
// paint of the desk's page, not in the turn that builds the shell and the
// page (both in one went over a frame at the large gym); then it comes, once,
// with its register.
TEST_F(DeskWorkspaceTest, TheSignInsWorkspaceIsMadeAfterAPaintOfItsPage) {
    startApp(QSize(1440, 900));
    // The window's paints while the page is shown: without the workspace
    // yet, and with it.
    struct Watch : QObject {
        QWidget* window = nullptr;
        std::function<StaffDashboardScreen*()> page;
        int withoutWorkspace = 0;
        int withWorkspace = 0;
        QSet<QObject*> workspaces;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == window && event->type() == QEvent::UpdateRequest)
                if (StaffDashboardScreen* p = page()) {
                    if (p->desktop()) {
                        ++withWorkspace;
                        workspaces.insert(p->desktop());
                    } else {
                        ++withoutWorkspace;
                    }
                }
            return false;
        }
    } watch;
    watch.window = app->window();
    watch.page = [this] { return page(); };
    watch.window->installEventFilter(&watch);
    ASSERT_TRUE(signInTo(QStringLiteral("demo.staff"), QStringLiteral("/staff/members")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return desk() && desk()->table()->shownCount() > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    watch.window->removeEventFilter(&watch);
    EXPECT_GE(watch.withoutWorkspace, 1) << "the workspace was made in the turn that built its page";
    EXPECT_GE(watch.withWorkspace, 1);
    EXPECT_EQ(watch.workspaces.size(), 1) << "the workspace was made more than once";
    EXPECT_TRUE(desk()->isVisible());
    EXPECT_TRUE(desk()->table()->isVisible());
}

// At the sign-in the register's first lines are painted on a paint of the
// window after the one that drew its count and its chips (the lines, the
// count, the chips and the rest of the desk in one paint went over a frame at
// the large gym), whether the list was read before the desk shows or comes
// after it; and they are drawn in the end, in their place.
TEST_F(DeskWorkspaceTest, TheRegistersFirstLinesArePaintedAfterItsCountAndChips) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<AppCard>(QStringLiteral("deskTrainer")).size() > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    for (const bool readBeforeShown : {true, false}) {
        SCOPED_TRACE(readBeforeShown ? "read before the desk shows" : "read after the desk shows");
        auto* fresh = new StaffDesktopMerged(session->container());
        fresh->resize(1440, 860);
        DeskClientModel* model = fresh->table()->model();
        if (readBeforeShown) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return model->rowCount() > 0; }));
        }
        auto* total = fresh->findChild<QLabel*>(QStringLiteral("deskClientsTotal"));
        QWidget* lines = fresh->table()->view()->viewport();
        ASSERT_TRUE(total && lines);
        // The window's paints, and which of them first drew the count of the
        // list and the lines of it.
        struct Watch : QObject {
            QWidget* window = nullptr;
            QLabel* total = nullptr;
            QWidget* lines = nullptr;
            DeskClientModel* model = nullptr;
            int paints = 0;
            int countAt = -1;
            int linesAt = -1;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (watched == window && event->type() == QEvent::UpdateRequest) ++paints;
                if (event->type() != QEvent::Paint) return false;
                if (watched == total && countAt < 0 && total->text().endsWith(QStringLiteral("totali"))) countAt = paints;
                if (watched == lines && linesAt < 0 && model->rowCount() > 0) linesAt = paints;
                return false;
            }
        } watch;
        watch.window = fresh;
        watch.total = total;
        watch.lines = lines;
        watch.model = model;
        for (QObject* o : std::initializer_list<QObject*>{fresh, total, lines}) o->installEventFilter(&watch);
        fresh->show();
        ASSERT_TRUE(testsupport::waitUntil([&] { return watch.countAt >= 0 && watch.linesAt >= 0; }))
            << "count painted at " << watch.countAt << ", lines at " << watch.linesAt;
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        for (QObject* o : std::initializer_list<QObject*>{fresh, total, lines}) o->removeEventFilter(&watch);
        EXPECT_GE(watch.countAt, 1);
        EXPECT_GT(watch.linesAt, watch.countAt) << "the register's first lines were drawn in the paint of its count";
        EXPECT_TRUE(lines->isVisible());
        EXPECT_GT(fresh->table()->shownCount(), 0);
        EXPECT_FALSE(lines->visibleRegion().isEmpty());
        delete fresh;
    }
}

// The workspace's first showing (the sign-in): the window's first paint of
// it draws the operations column (its title, the date, the quick check-in's
// search), and the register's panel (its title and count, its search, its
// chips, the table's skeleton or lines) is drawn on a paint after it, its
// lines read before the desk showed on a paint after the panel's. All of it
// in one paint, every text of the desk drawn for the first time, went over a
// frame at the large gym. Nothing is lost: each part is drawn in the end,
// where the layout put it.
TEST_F(DeskWorkspaceTest, TheFirstShowingPaintsTheOperationsBeforeTheRegistersPanel) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<AppCard>(QStringLiteral("deskTrainer")).size() > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    for (const bool readBeforeShown : {false, true}) {
        SCOPED_TRACE(readBeforeShown ? "list read before the desk shows" : "list read after the desk shows");
        auto* fresh = new StaffDesktopMerged(session->container());
        fresh->resize(1440, 860);
        DeskClientModel* model = fresh->table()->model();
        if (readBeforeShown) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return model->rowCount() > 0; }));
        }
        QWidget* today = fresh->findChild<QLabel*>(QStringLiteral("deskToday"));
        QWidget* checkinSearch = fresh->findChild<AppSearchField*>(QStringLiteral("deskCheckinSearch"));
        QWidget* total = fresh->findChild<QLabel*>(QStringLiteral("deskClientsTotal"));
        QWidget* clientSearch = fresh->findChild<AppSearchField*>(QStringLiteral("deskClientSearch"));
        QWidget* chips = fresh->findChild<QWidget*>(QStringLiteral("deskFilterRow"));
        QWidget* lines = fresh->table()->view()->viewport();
        const QList<QWidget*> operations{today, checkinSearch};
        const QList<QWidget*> panel{total, clientSearch, chips};
        for (QWidget* w : operations + panel) ASSERT_TRUE(w);
        testsupport::FirstPaintWatch watch;
        watch.window = fresh;
        const QList<QWidget*> watched = operations + panel + QList<QWidget*>{lines};
        fresh->installEventFilter(&watch);
        for (QWidget* w : watched) w->installEventFilter(&watch);
        fresh->show();
        const auto painted = [&](const QList<QWidget*>& ws) {
            return std::all_of(ws.begin(), ws.end(), [&](QWidget* w) { return watch.firstAt.contains(w); });
        };
        ASSERT_TRUE(testsupport::waitUntil([&] { return painted(operations) && painted(panel) && (!readBeforeShown || painted({lines})); }))
            << "painted: " << watch.firstAt.size() << " of " << watched.size();
        ASSERT_TRUE(testsupport::waitUntil([&] { return model->rowCount() > 0 && painted({lines}); }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        fresh->removeEventFilter(&watch);
        for (QWidget* w : watched) w->removeEventFilter(&watch);
        int operationsAt = 0;
        for (QWidget* w : operations) operationsAt = std::max(operationsAt, watch.firstAt.value(w));
        int panelAt = watch.windowPaints + 1;
        for (QWidget* w : panel) panelAt = std::min(panelAt, watch.firstAt.value(w));
        EXPECT_GE(operationsAt, 1);
        EXPECT_GT(panelAt, operationsAt) << "the register's panel was drawn in the paint of the operations column";
        if (readBeforeShown) {
            EXPECT_GT(watch.firstAt.value(lines), panelAt) << "the register's lines were drawn with its panel";
        }
        for (QWidget* w : watched) {
            EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
            EXPECT_FALSE(w->visibleRegion().isEmpty()) << w->objectName().toStdString();
        }
        delete fresh;
    }
}

// The register's first lines are drawn in two paints: the first one that
// draws lines draws those of the upper half of the view, the next one the
// rest (every line in view shaped and drawn for the first time in one
// paint, with the desk around it, went over a frame at the large gym).
// Nothing is lost: in the end every line in view has been drawn, and a
// later paint draws them all at once.
TEST_F(DeskWorkspaceTest, TheRegistersFirstLinesAreDrawnInTwoPaints) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<AppCard>(QStringLiteral("deskTrainer")).size() > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    auto* fresh = new StaffDesktopMerged(session->container());
    fresh->resize(1440, 860);
    DeskClientTable* table = fresh->table();
    QWidget* viewport = table->view()->viewport();
    // The lines drawn before each paint of the register's view.
    struct Watch : QObject {
        DeskClientTable* table = nullptr;
        QList<int> drawnBefore;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) drawnBefore.append(table->linesDrawn());
            return false;
        }
    } watch;
    watch.table = table;
    viewport->installEventFilter(&watch);
    fresh->show();
    const auto inView = [&] {
        int n = 0;
        for (int i = 0; i < table->model()->rowCount(); ++i)
            if (viewport->rect().intersects(table->view()->visualRect(table->model()->index(i)))) ++n;
        return n;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return inView() > 4 && table->linesDrawn() >= inView(); }))
        << "lines drawn " << table->linesDrawn() << " of " << inView() << " in view";
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const int lines = inView();
    // What each paint drew: the first paints draw nothing until the rows come.
    QList<int> perPaint;
    for (int i = 0; i < watch.drawnBefore.size(); ++i)
        perPaint.append((i + 1 < watch.drawnBefore.size() ? watch.drawnBefore.at(i + 1) : table->linesDrawn()) - watch.drawnBefore.at(i));
    while (!perPaint.isEmpty() && perPaint.first() == 0) perPaint.removeFirst();
    ASSERT_GE(perPaint.size(), 2) << testing::PrintToString(perPaint);
    EXPECT_GT(perPaint.at(0), 0);
    EXPECT_LT(perPaint.at(0), lines) << "every line in view was drawn on the first paint of lines: " << testing::PrintToString(perPaint);
    EXPECT_GE(perPaint.at(0) + perPaint.at(1), lines) << "the second paint did not draw the rest: " << testing::PrintToString(perPaint);
    // A later paint draws every line in view.
    const int before = table->linesDrawn();
    viewport->repaint();
    EXPECT_EQ(table->linesDrawn() - before, lines);
    viewport->removeEventFilter(&watch);
    delete fresh;
}

// The paint that draws the register's first lines is a pass of its own: from
// the showing of a workspace whose list is read until the window's paint that
// draws its first lines, none of the operations column's pieces runs (no
// block under the quick check-in is made, no block gets its rows, no request
// card is made). The lines' first paint with a block's rows or a request card
// beside it went over a frame at the sign-in. Every piece comes after it.
TEST_F(DeskWorkspaceTest, TheOperationsColumnMakesNothingWhileTheRegistersFirstLinesWaitForTheirPaint) {
    StaffDesktopMerged* d = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithLowerBlocks(d));
    const auto requestCards = [](QWidget* root) {
        return int(root->findChildren<QWidget*>(QStringLiteral("transferRequestCard")).size() +
                   root->findChildren<QWidget*>(QStringLiteral("packRequestCard")).size());
    };
    const qsizetype trainers = allShown<AppCard>(QStringLiteral("deskTrainer")).size();
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestCards(d) > 0; }));
    const int cards = requestCards(d);

    auto* fresh = new StaffDesktopMerged(session->container());
    fresh->resize(1440, 860);
    DeskClientTable* table = fresh->table();
    ASSERT_TRUE(testsupport::waitUntil([&] { return table->model()->rowCount() > 0; }));
    // At each paint of the window: what the column had made, and how many of
    // the register's lines had been drawn.
    struct Made {
        int blocks = 0, fills = 0, cards = 0, lines = 0;
    };
    struct Watch : QObject {
        StaffDesktopMerged* desk = nullptr;
        std::function<int(QWidget*)> cardsOf;
        QList<Made> atPaint;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::UpdateRequest)
                atPaint.append({desk->lowerBlocksMade(), desk->lowerBlockFills(), cardsOf(desk), desk->table()->linesDrawn()});
            return false;
        }
    } watch;
    watch.desk = fresh;
    watch.cardsOf = requestCards;
    fresh->installEventFilter(&watch);
    fresh->show();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return fresh->lowerBlocksBuilt() && table->linesDrawn() > 0 && requestCards(fresh) == cards &&
               fresh->findChildren<AppCard*>(QStringLiteral("deskTrainer")).size() == trainers;
    })) << "blocks " << fresh->lowerBlocksMade() << ", lines drawn " << table->linesDrawn() << ", request cards " << requestCards(fresh);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    fresh->removeEventFilter(&watch);
    // The paint that drew the first lines is the one before the first paint that finds them drawn.
    const auto after = std::find_if(watch.atPaint.cbegin(), watch.atPaint.cend(), [](const Made& m) { return m.lines > 0; });
    ASSERT_NE(after, watch.atPaint.cbegin());
    ASSERT_NE(after, watch.atPaint.cend()) << "no paint of the window came after the lines' first paint";
    for (auto at = watch.atPaint.cbegin(); at != after; ++at) {
        SCOPED_TRACE(testing::Message() << "paint " << (at - watch.atPaint.cbegin()) + 1 << " of the window");
        EXPECT_EQ(at->blocks, 0) << "a block under the quick check-in was made before the register's first lines were drawn";
        EXPECT_EQ(at->fills, 0) << "a block got its rows before the register's first lines were drawn";
        EXPECT_EQ(at->cards, 0) << "a request card was made before the register's first lines were drawn";
    }
    // Nothing is lost: the blocks, their rows and the cards all came after it.
    EXPECT_EQ(fresh->lowerBlocksMade(), 4);
    EXPECT_EQ(requestCards(fresh), cards);
    delete fresh;
}

// Back on the workspace from another page: the window's first paint draws
// its frame, the operations column's top and the register's header, and the
// register's lines and the blocks under the quick check-in come each on a
// paint of their own after it (one paint of all of it went over a frame at
// the large gym). Nothing is lost: each is painted, and stays where it was.
TEST_F(DeskWorkspaceTest, TheWorkspaceShownAgainPaintsTheLinesAndTheBlocksOnPaintsOfTheirOwn) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<AppCard>(QStringLiteral("deskTrainer")).size() > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    StaffDesktopMerged* workspace = desk();
    QWidget* window = workspace->window();
    QWidget* total = workspace->findChild<QLabel*>(QStringLiteral("deskClientsTotal"));
    QWidget* lines = workspace->table()->view()->viewport();
    // The blocks under the check-in (their top is in view).
    QWidget* lower = workspace->findChild<QWidget*>(QStringLiteral("deskLowerBlocks"));
    ASSERT_TRUE(total && lower);
    ASSERT_FALSE(lower->visibleRegion().isEmpty());
    // Which paint of the window first drew each of the three.
    testsupport::FirstPaintWatch watch;
    watch.window = window;

    router()->go(QStringLiteral("/staff/documents"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !workspace->isVisible(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const QRect linesPlace(lines->mapTo(window, QPoint(0, 0)), lines->size());
    for (QObject* o : std::initializer_list<QObject*>{window, total, lines, lower}) o->installEventFilter(&watch);
    router()->go(QStringLiteral("/staff/members"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return watch.firstAt.size() == 3; })) << "not every part of the workspace was painted: total " << watch.firstAt.value(total, -1) << " lines "
        << watch.firstAt.value(lines, -1) << " blocks " << watch.firstAt.value(lower, -1);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    for (QObject* o : std::initializer_list<QObject*>{window, total, lines, lower}) o->removeEventFilter(&watch);
    const int first = watch.firstAt.value(total);
    EXPECT_GE(first, 1);
    EXPECT_GT(watch.firstAt.value(lines), first) << "the register's lines were drawn in the workspace's first paint";
    EXPECT_GT(watch.firstAt.value(lower), watch.firstAt.value(lines)) << "the blocks under the check-in were drawn with the lines";
    EXPECT_EQ(QRect(lines->mapTo(window, QPoint(0, 0)), lines->size()), linesPlace) << "the register moved";
    EXPECT_TRUE(lines->isVisible());
    EXPECT_TRUE(lower->isVisible());
}

// A member list read while today's check-ins are known shows every line of
// them checked in (marked on the worker with the rows), its record too.
TEST_F(DeskWorkspaceTest, TheMembersComeWithTodaysCheckInsMarked) {
    const QString members = QStringLiteral("/api/staff/members");
    backend.setAnswersHeld(true, members);
    startApp(QSize(1440, 900));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.staff"), QStringLiteral("/staff/members")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return session->container().read(staffCheckinsProvider).hasValue(); }));
    const QSet<QString> today = desk_register::checkedInIds(session->container().read(staffCheckinsProvider).value());
    ASSERT_FALSE(today.isEmpty()) << "the demo has check-ins today";
    backend.setAnswersHeld(false, members);
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return desk() && desk()->table()->shownCount() > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    DeskClientModel* model = desk()->table()->model();
    QSet<QString> marked;
    for (const desk_register::Row& row : model->rows())
        if (row.checkedIn) {
            marked << row.id;
            EXPECT_TRUE(row.record.value(QStringLiteral("checked_in_today")).toBool()) << row.id.toStdString();
        }
    QSet<QString> listed;
    for (const desk_register::Row& row : model->rows()) listed << row.id;
    EXPECT_EQ(marked, today & listed);

    // The list read again (the clock held: the day's check-ins are not read
    // again meanwhile): its rows come marked from the worker, and are not
    // looked up again on this thread to be marked.
    const int generation = model->generation();
    const int markings = model->markingsByIds();
    session->container().invalidate(staffMembersProvider);
    ASSERT_TRUE(testsupport::waitUntil([&] { return model->generation() > generation; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    QSet<QString> markedAgain;
    for (const desk_register::Row& row : model->rows())
        if (row.checkedIn) markedAgain << row.id;
    EXPECT_EQ(markedAgain, marked);
    EXPECT_EQ(model->markingsByIds(), markings) << "rows marked on the worker were marked again";
}

TEST_F(DeskWorkspaceTest, QuickCheckInsRunOnePerMemberAndTheResultsSearchEmpties) {
    ASSERT_TRUE(open());
    const QString id = QStringLiteral("m-102");  // not in yet
    backend.setAnswersHeld(true, kCheckin);
    clickCheckIn(id);
    ASSERT_TRUE(backend.waitForRequests(kPost, kCheckin, 1));
    EXPECT_TRUE(desk()->quickCheckInPending(id));
    clickCheckIn(id);
    clickCheckIn(id);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(kPost, kCheckin), 1);
    backend.setAnswersHeld(false, kCheckin);
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toast() == QStringLiteral("Sara Esposito check-in effettuato"); })) << toast().toStdString();
    // The table learns she is in: her quick check-in is now disabled.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        DeskClientModel* model = desk()->table()->model();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->rowAt(i)->id == id) return model->rowAt(i)->checkedIn;
        return false;
    }));
    clickCheckIn(id);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(kPost, kCheckin), 1) << "already in: nothing sent";

    auto* search = shown<AppSearchField>(QStringLiteral("deskCheckinSearch"));
    ASSERT_TRUE(search);
    type(search, QStringLiteral("m"));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("deskCheckinResult"))) << "one character shows nothing";
    type(search, QStringLiteral("barbieri"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("deskCheckinResult")) != nullptr; }));
    EXPECT_EQ(shown<AppActionIconButton>(QStringLiteral("deskResultCheckIn"))->toolTip(), QStringLiteral("Check-in"));
    keepShot(QStringLiteral("desk-workspace-checkin-search-1440x900.png"));
    KitPressable* go = shown<KitPressable>(QStringLiteral("deskResultCheckIn"));
    go->setFocus();
    go->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toast() == QStringLiteral("Valentina Barbieri check-in effettuato"); }));
    EXPECT_TRUE(search->input()->hasFocus()) << "the keyboard goes back to the search, not to the next control";
    EXPECT_EQ(desk()->checkinQuery(), QString());
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(backend.requests(kPost, kCheckin).last().jsonObject(), (QJsonObject{{"member_id", "m-112"}}));
}

// The door icon of a register row says what the manual check-in says: a
// member whose certificate is still to verify is let in with a word of it.
// The demo's members whose certificate awaits review have all come in
// today, so a member still out hands one in first.
TEST_F(DeskWorkspaceTest, AQuickCheckInSaysACertificateIsNotInOrder) {
    fake::WorldGym& milano = backend.gym().world().gym(QStringLiteral("g1"));
    QString out;
    for (const fake::DeskDemoMember& m : fake::deskDemoMembers(backend.gym(), QStringLiteral("g1")))
        if (m.certificate == QLatin1String("valid") && !milano.enteredToday(m.id)) {
            out = m.id;
            break;
        }
    ASSERT_FALSE(out.isEmpty()) << "the demo has members with a valid certificate still out";
    milano.member(out)->certificate = QStringLiteral("pending");
    ASSERT_TRUE(open());
    DeskClientModel* model = desk()->table()->model();
    QString id, name;
    for (int i = 0; i < model->rowCount() && id.isEmpty(); ++i)
        if (!model->rowAt(i)->checkedIn && model->rowAt(i)->certState == QLatin1String("pending")) {
            id = model->rowAt(i)->id;
            name = model->rowAt(i)->name;
        }
    ASSERT_EQ(id, out) << "the register shows the certificate to verify of the member still out";
    clickCheckIn(id);
    ASSERT_TRUE(testsupport::waitUntil([&] { return toast().startsWith(name + QStringLiteral(" check-in effettuato")); }))
        << toast().toStdString();
    EXPECT_TRUE(toast().contains(QStringLiteral("attenzione: ")) && toast().contains(QStringLiteral("certificato da verificare")))
        << toast().toStdString();
    EXPECT_EQ(testsupport::shownToastKind(), QStringLiteral("notice"));
}

TEST_F(DeskWorkspaceTest, ATrainerRowOpensTheirWeekAndOneSheetOpensAtATime) {
    ASSERT_TRUE(open());
    // The gym's professionals as the desk reads them: one row each, two trainers and a nutritionist among them.
    const QList<QJsonObject> team = testsupport::run(session->container().read(staffServiceProvider)->getTrainers());
    QList<QJsonObject> trainers;
    QJsonObject nutritionist;
    for (const QJsonObject& t : team) {
        if (t.value("sub_role").toString() == QLatin1String("trainer")) trainers << t;
        else if (t.value("sub_role").toString() == QLatin1String("nutritionist") && nutritionist.isEmpty()) nutritionist = t;
    }
    ASSERT_GE(trainers.size(), 2);
    ASSERT_FALSE(nutritionist.isEmpty());
    const QString trainerId = trainers.first().value("id").toString();
    const QString otherId = trainers.at(1).value("id").toString();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<AppCard>(QStringLiteral("deskTrainer")).size() == team.size(); }));
    // The lists read at the opening fill their blocks in turns: the rows are picked once they are all in.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    QList<AppCard*> rows = allShown<AppCard>(QStringLiteral("deskTrainer"));
    EXPECT_EQ(labelText(QStringLiteral("deskTrainersCount")), QString::number(team.size()) + QStringLiteral(" attivi"));
    AppCard* trainer = nullptr;
    AppCard* nutri = nullptr;
    for (AppCard* r : rows) {
        if (r->property("trainerId").toString() == trainerId) trainer = r;
        if (r->findChild<ElidedLabel*>(QStringLiteral("deskLineTitle"))->fullText() == nutritionist.value("name").toString()) nutri = r;
    }
    ASSERT_TRUE(trainer && nutri);
    testsupport::clickThrough(app.get(), trainer);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto* sheet = shown<TrainerProfileSheet>(QStringLiteral("trainerProfileSheet"));
        return sheet && !sheet->loading();
    }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/staff/trainer/") + trainerId + QStringLiteral("/schedule")), 1);
    EXPECT_EQ(labelText(QStringLiteral("trainerName")), trainers.first().value("name").toString());
    EXPECT_EQ(labelText(QStringLiteral("trainerBarRole")), QStringLiteral("Trainer"));
    EXPECT_TRUE(desk()->opening());
    keepShot(QStringLiteral("desk-trainer-week-1440x900.png"));
    // While the sheet is open the workspace takes no other trainer or chat.
    testsupport::run(desk()->_openTrainerProfile(QJsonObject{{"id", otherId}, {"name", trainers.at(1).value("name")}}));
    EXPECT_EQ(allShown<TrainerProfileSheet>(QStringLiteral("trainerProfileSheet")).size(), 1);
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/staff/trainer/") + otherId + QStringLiteral("/schedule")), 0);
    shown<KitPressable>(QStringLiteral("trainerClose"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !desk()->opening(); }));
    testsupport::run(desk()->_openTrainerProfile(QJsonObject{{"name", "Senza id"}}));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(shown<TrainerProfileSheet>(QStringLiteral("trainerProfileSheet"))) << "a trainer without id opens nothing";
    testsupport::clickThrough(app.get(), nutri);
    ASSERT_TRUE(testsupport::waitUntil([&] { return labelText(QStringLiteral("trainerBarRole")) == QStringLiteral("Nutrizionista"); }));
}

TEST_F(DeskWorkspaceTest, TheLatestSixCheckInsAndTheDialogWithTheWholeDay) {
    ASSERT_TRUE(open());
    const QString path = QStringLiteral("/api/staff/checkins/today");
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<QWidget>(QStringLiteral("deskRecentCheckin")).size() == 6; }));
    const QJsonObject day = testsupport::run(session->container().read(staffServiceProvider)->getCheckinsToday(std::optional<int>(0)));
    const int total = day.value("count").toInt();
    ASSERT_GT(total, 6) << "the demo day has more entrances than the block shows";
    EXPECT_EQ(labelText(QStringLiteral("deskRecentAllLabel")), QStringLiteral("Vedi tutti (") + QString::number(total) + QLatin1Char(')'));
    const int reads = backend.count(QStringLiteral("GET"), path);
    testsupport::clickThrough(app.get(), shown<QWidget>(QStringLiteral("deskRecentAll")));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto* view = shown<DeskTodayCheckinsView>(QStringLiteral("deskTodayCheckins"));
        return view && view->loaded();
    }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(QStringLiteral("GET"), path), reads + 1);
    EXPECT_EQ(backend.requests(QStringLiteral("GET"), path).last().queryValue(QStringLiteral("limit")), std::optional<QString>(QStringLiteral("0")));
    EXPECT_EQ(labelText(QStringLiteral("appDialogTitle")), QStringLiteral("Check-in di oggi (") + QString::number(total) + QLatin1Char(')'));
    auto* view = shown<DeskTodayCheckinsView>(QStringLiteral("deskTodayCheckins"));
    EXPECT_EQ(view->findChildren<QWidget*>(QStringLiteral("deskRecentCheckin")).size(), total);
    keepShot(QStringLiteral("desk-today-checkins-1440x900.png"));
    // A member's row closes the dialog and opens the chat with them.
    QWidget* first = view->findChildren<QWidget*>(QStringLiteral("deskRecentCheckin")).first();
    const QString member = first->property("memberId").toString();
    ASSERT_FALSE(member.isEmpty());
    testsupport::clickThrough(app.get(), first);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<DeskTodayCheckinsView>(QStringLiteral("deskTodayCheckins")); }));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (ChatConversationView* v : app->window()->findChildren<ChatConversationView*>())
            if (v->otherUserId() == member) return true;
        return false;
    }));
}

// The side blocks over lists the backend is made to answer for the case.
class DeskSideBlocksTest : public DeskWorkspaceTest {
protected:
    static QJsonObject member(const QString& id, const QString& name, const QString& username) {
        return {{"id", id}, {"name", name}, {"username", username}, {"subscription_status", "active"}, {"cert_state", "valid"}};
    }
    QStringList titlesOf(const QString& rowName) {
        QStringList out;
        for (QWidget* r : allShown<QWidget>(rowName))
            if (auto* t = r->findChild<ElidedLabel*>(QStringLiteral("deskLineTitle"))) out << t->fullText();
        return out;
    }
    QString statValue(const QString& tile) {
        auto* box = shown<QWidget>(tile);
        auto* v = box ? box->findChild<QLabel*>(QStringLiteral("deskStatValue")) : nullptr;
        return v ? v->text() : QString();
    }
    // Today's check-ins answered with `reply` from now on, read again at once.
    void answerCheckins(const QJsonObject& reply) {
        const QString path = QStringLiteral("/api/staff/checkins/today");
        const int before = backend.count(QStringLiteral("GET"), path);
        backend.clearScripts();
        backend.script(QStringLiteral("GET"), path, fake::Reply::json(reply));
        session->container().invalidate(staffCheckinsProvider);
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), path, before + 1));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
    // The lists under the quick check-in: the route, its rows' name and the
    // provider that reads it (an object or a list).
    struct LowerList {
        const char* path;
        const char* row;
        const core::FutureProvider<QJsonObject>* object;
        const core::FutureProvider<QList<QJsonObject>>* list;
    };
    static constexpr LowerList kLowerLists[] = {
        {"/api/staff/trainers", "deskTrainer", nullptr, &staffTrainersProvider},
        {"/api/staff/appointments/today", "deskAppointment", nullptr, &staffAppointmentsProvider},
        {"/api/staff/checkins/today", "deskRecentCheckin", &staffCheckinsProvider, nullptr},
    };
    void readAgain(const LowerList& l) {
        if (l.object) session->container().invalidate(*l.object);
        else session->container().invalidate(*l.list);
    }
    static QJsonArray checkins(int n, bool withIds = true) {
        QJsonArray out;
        for (int i = 0; i < n; ++i) {
            QJsonObject c{{"member_name", QStringLiteral("Socio %1").arg(i + 1)}, {"time", QStringLiteral("08:%1").arg(10 + i)}};
            if (withIds) c.insert("member_id", QStringLiteral("m-%1").arg(900 + i));
            out.append(c);
        }
        return out;
    }
};

TEST_F(DeskSideBlocksTest, TodaysAppointmentsShowFiveRowsWithTheirStatusBars) {
    const QJsonArray appointments{
        QJsonObject{{"status", "confirmed"}, {"client_name", "Giulia Rossi"}, {"time", "09:00"}, {"trainer_name", "Marco Bianchi"}},
        QJsonObject{{"status", "completed"}, {"client_name", "Luca Greco"}, {"time", "10:00"}, {"trainer_name", "Paolo Santoro"}},
        QJsonObject{{"status", "canceled"}, {"client_name", "Elena Marino"}, {"time", "11:00"}, {"trainer_name", "Paolo Santoro"}},
        QJsonObject{{"status", "pending_trainer"}, {"client_name", "Sara Esposito"}, {"time", "12:00"}, {"trainer_name", "Marco Bianchi"}},
        QJsonObject{{"status", "no_show"}},
        QJsonObject{{"client_name", "Sesto"}},
        QJsonObject{{"client_name", "Settimo"}}};
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/staff/appointments/today"), fake::Reply::json(appointments));
    ASSERT_TRUE(open());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<TintedBox>(QStringLiteral("deskAppointment")).size() == 5; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(statValue(QStringLiteral("deskStatAppointments")), QStringLiteral("7")) << "the figure counts all of them";
    const QList<TintedBox*> rows = allShown<TintedBox>(QStringLiteral("deskAppointment"));
    ASSERT_EQ(rows.size(), 5) << "seven appointments show five rows";
    const QColor bars[] = {ClientColors::success(), QColor(0x60, 0xA5, 0xFA), ClientColors::danger(), QColor(0xFF, 0x98, 0x00),
                           ClientColors::warning()};
    for (int i = 0; i < 5; ++i) {
        auto* bar = rows[i]->findChild<TintedBox*>(QStringLiteral("deskAppointmentBar"));
        ASSERT_TRUE(bar) << i;
        EXPECT_EQ(bar->look().fill, bars[i]) << rows[i]->property("status").toString().toStdString();
    }
    EXPECT_EQ(titlesOf(QStringLiteral("deskAppointment")),
              (QStringList{"Giulia Rossi", "Luca Greco", "Elena Marino", "Sara Esposito", "Cliente"}));
    EXPECT_EQ(rows[0]->findChild<ElidedLabel*>(QStringLiteral("deskLineSubtitle"))->fullText(), QString::fromUtf8("09:00 · Marco Bianchi"));
    EXPECT_EQ(rows[4]->findChild<ElidedLabel*>(QStringLiteral("deskLineSubtitle"))->fullText(), QString::fromUtf8(" · "))
        << "neither time nor trainer";
    for (TintedBox* r : rows)
        for (QLabel* l : r->findChildren<QLabel*>()) EXPECT_FALSE(l->text().contains(QStringLiteral("confirmed"))) << "the status is not written";
}

TEST_F(DeskSideBlocksTest, QuickCheckInResultsFromTwoCharactersUpToEight) {
    QJsonArray members;
    for (int i = 1; i <= 12; ++i) members.append(member(QStringLiteral("r-%1").arg(i), QStringLiteral("Rossi %1").arg(i), QStringLiteral("rossi%1").arg(i)));
    members.append(member(QStringLiteral("u-1"), QStringLiteral("Anna Neri"), QStringLiteral("marco.fabbri")));
    members.append(QJsonObject{{"id", "e-1"}, {"name", "Pia Gallo"}, {"username", "pgallo"}, {"email", "zeta@example.it"}});
    members.append(member(QStringLiteral("s-1"), QStringLiteral("Ugolino"), QStringLiteral("ugo")));
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/staff/members"), fake::Reply::json(members));
    ASSERT_TRUE(open());
    auto* search = shown<AppSearchField>(QStringLiteral("deskCheckinSearch"));
    ASSERT_TRUE(search);
    const struct {
        const char* query;
        QStringList names;  // empty with noResult: "Nessun risultato"
        bool noResult;
    } cases[] = {
        {"r", {}, false},  // one character: no block at all
        {"ROSSI", {"Rossi 1", "Rossi 2", "Rossi 3", "Rossi 4", "Rossi 5", "Rossi 6", "Rossi 7", "Rossi 8"}, false},
        {"FABBRI", {"Anna Neri"}, false},  // by the username
        {"zeta", {}, true},                // the e-mail is not searched here
        {"ugo ", {}, true},                // a trailing space must be there too
    };
    for (const auto& c : cases) {
        type(search, QString::fromUtf8(c.query));
        EXPECT_EQ(titlesOf(QStringLiteral("deskCheckinResult")), c.names) << c.query;
        EXPECT_EQ(shown<QLabel>(QStringLiteral("deskCheckinNoResult")) != nullptr, c.noResult) << c.query;
        if (c.noResult) {
            EXPECT_EQ(labelText(QStringLiteral("deskCheckinNoResult")), QStringLiteral("Nessun risultato"));
        }
        EXPECT_EQ(shown<QWidget>(QStringLiteral("deskCheckinResults")) != nullptr, !c.names.isEmpty()) << "one card holds the rows";
    }
    // A check-in from the results: its button rests while the request runs.
    type(search, QStringLiteral("neri"));
    backend.setAnswersHeld(true, kCheckin);
    shown<AppActionIconButton>(QStringLiteral("deskResultCheckIn"))->activate();
    ASSERT_TRUE(backend.waitForRequests(kPost, kCheckin, 1));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    auto* button = shown<AppActionIconButton>(QStringLiteral("deskResultCheckIn"));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->hasPressAction());
    button->activate();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(kPost, kCheckin), 1);
    EXPECT_EQ(backend.requests(kPost, kCheckin).last().jsonObject(), (QJsonObject{{"member_id", "u-1"}}));
}

TEST_F(DeskSideBlocksTest, RecentCheckInsShowSixAndTheButtonWhenTheDayHasMore) {
    ASSERT_TRUE(open());
    const struct {
        const char* name;
        QJsonObject reply;
        int rows;
        int button;  // the total on "Vedi tutti", 0 for no button
    } cases[] = {
        {"four, no count", {{"recent", checkins(4)}}, 4, 0},
        {"six of six", {{"recent", checkins(6)}, {"count", 6}}, 6, 0},
        {"ten, no count", {{"recent", checkins(10)}}, 6, 10},
        {"six of forty", {{"recent", checkins(6)}, {"count", 40}}, 6, 40},
        {"none of three", {{"recent", QJsonArray()}, {"count", 3}}, 0, 0},
    };
    for (const auto& c : cases) {
        answerCheckins(c.reply);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
            return int(allShown<QWidget>(QStringLiteral("deskRecentCheckin")).size()) == c.rows &&
                   (c.rows > 0 || shown<QWidget>(QStringLiteral("deskEmptyTile")));
        })) << c.name;
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(labelText(QStringLiteral("deskRecentAllLabel")),
                  c.button ? QStringLiteral("Vedi tutti (%1)").arg(c.button) : QString()) << c.name;
        if (c.rows == 0) {
            bool empty = false;
            for (QLabel* l : allShown<QLabel>(QStringLiteral("deskEmptyText"))) empty = empty || l->text() == QStringLiteral("Nessun check-in oggi");
            EXPECT_TRUE(empty) << "an empty list with a count still reads as none";
        }
    }
    // A check-in without its member is shown but cannot be tapped.
    answerCheckins({{"recent", checkins(2, false)}});
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<QWidget>(QStringLiteral("deskRecentCheckin")).size() == 2; }));
    for (auto* row : allShown<KitPressable>(QStringLiteral("deskRecentCheckin"))) EXPECT_FALSE(row->hasPressAction());
}

// A list read again changes the day's figures in their tiles: the tiles,
// made once, are not made again with each list (three lists at the sign-in
// made and laid out the three tiles three times).
TEST_F(DeskSideBlocksTest, TheDaysFiguresChangeInTheTilesMadeOnce) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<AppCard>(QStringLiteral("deskTrainer")).size() > 0; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const QStringList tiles{QStringLiteral("deskStatCheckins"), QStringLiteral("deskStatAppointments"), QStringLiteral("deskStatTrainers")};
    QList<QPointer<QWidget>> before;
    for (const QString& tile : tiles) {
        QWidget* box = shown<QWidget>(tile);
        ASSERT_TRUE(box) << tile.toStdString();
        before.append(box);
        before.append(box->findChild<QLabel*>(QStringLiteral("deskStatValue")));
    }
    for (const int count : {123, 7}) {
        answerCheckins({{"recent", checkins(3)}, {"count", count}});
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return statValue(QStringLiteral("deskStatCheckins")) == QString::number(count); }))
            << statValue(QStringLiteral("deskStatCheckins")).toStdString();
        QList<QPointer<QWidget>> now;
        for (const QString& tile : tiles) {
            QWidget* box = shown<QWidget>(tile);
            ASSERT_TRUE(box) << tile.toStdString();
            now.append(box);
            now.append(box->findChild<QLabel*>(QStringLiteral("deskStatValue")));
        }
        EXPECT_EQ(now, before) << "a tile was made again for the figure " << count;
        for (const QPointer<QWidget>& w : before) EXPECT_TRUE(w && w->isVisible());
    }
}

// A list read again with the same answer (a refresh, today's check-ins on
// the tick) keeps its block's rows as they are: nothing under the quick
// check-in is made, laid out or painted again for it.
TEST_F(DeskSideBlocksTest, AListReadAgainWithTheSameAnswerKeepsItsRows) {
    StaffDesktopMerged* d = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithLowerBlocks(d));
    for (const LowerList& list : kLowerLists) {
        SCOPED_TRACE(list.path);
        const QList<QPointer<QWidget>> rows = rowsOf(list.row);
        ASSERT_FALSE(rows.isEmpty()) << "the demo has rows in this block";
        const int fills = d->lowerBlockFills();
        const int asked = backend.count(QStringLiteral("GET"), QLatin1String(list.path));
        readAgain(list);
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QLatin1String(list.path), asked + 1));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(d->lowerBlockFills(), fills) << "the block was filled again with the same answer";
        EXPECT_EQ(rowsOf(list.row), rows) << "the rows were made again";
    }
}

TEST_F(DeskSideBlocksTest, AListReadAgainThatFailsKeepsItsRows) {
    // A read again that fails keeps the answer before it, and the block shows
    // that answer as it did: its rows stay as they are.
    StaffDesktopMerged* d = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithLowerBlocks(d));
    core::ProviderContainer& container = session->container();
    for (const LowerList& list : kLowerLists) {
        SCOPED_TRACE(list.path);
        const QList<QPointer<QWidget>> rows = rowsOf(list.row);
        ASSERT_FALSE(rows.isEmpty()) << "the demo has rows in this block";
        const int fills = d->lowerBlockFills();
        const int asked = backend.count(QStringLiteral("GET"), QLatin1String(list.path));
        // No copy on disk to fall back on: the read fails with the answer before it kept.
        PersistentCache* cache = container.read(persistentCacheProvider);
        ASSERT_TRUE(cache);
        testsupport::run(cache->remove(QLatin1String(list.path)));
        backend.script(QStringLiteral("GET"), QLatin1String(list.path), fake::Reply::detail(400, QStringLiteral("Servizio non disponibile")), 1);
        readAgain(list);
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QLatin1String(list.path), asked + 1));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        if (list.object) ASSERT_TRUE(container.read(*list.object).hasError() && container.read(*list.object).hasValue());
        else ASSERT_TRUE(container.read(*list.list).hasError() && container.read(*list.list).hasValue());
        EXPECT_EQ(allShown<QLabel>(QStringLiteral("deskBlockError")).size(), 0) << "the rows stay readable";
        EXPECT_EQ(d->lowerBlockFills(), fills) << "the block was filled again with the answer it shows";
        EXPECT_EQ(rowsOf(list.row), rows) << "the rows were made again";
    }
}

TEST_F(DeskSideBlocksTest, LoadingShowsSkeletonsAndFailuresTheirText) {
    const fake::Reply refused = fake::Reply::detail(400, QStringLiteral("Servizio non disponibile"));
    // The register, the appointments and the trainers wait, then fail; today's
    // check-ins fail at once.
    for (const char* p : {"/api/staff/appointments/today", "/api/staff/trainers", "/api/staff/members"})
        backend.script(QStringLiteral("GET"), QLatin1String(p), fake::Reply(refused).heldBack(), 1);
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/staff/checkins/today"), refused);
    startApp();
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return desk() != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // While they load: the two blocks' skeletons, their figures "…", no
    // trainer count, the register's skeleton.
    EXPECT_EQ(allShown<ShimmerWrap>().size(), 3);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("deskTableLoading")));
    for (const char* tile : {"deskStatAppointments", "deskStatTrainers"}) EXPECT_EQ(statValue(QLatin1String(tile)), QString::fromUtf8("…")) << tile;
    EXPECT_EQ(statValue(QStringLiteral("deskStatCheckins")), QStringLiteral("-"));
    EXPECT_EQ(labelText(QStringLiteral("deskTrainersCount")), QString());
    EXPECT_EQ(labelText(QStringLiteral("deskClientsTotal")), QString::fromUtf8("Caricamento…"));
    // Every figure keeps its icon square.
    for (const char* tile : {"deskStatCheckins", "deskStatAppointments", "deskStatTrainers"})
        EXPECT_TRUE(shown<QWidget>(QLatin1String(tile))->findChild<QWidget*>(QStringLiteral("deskStatIcon"))) << tile;
    // A search while the members load shows the thin progress line.
    type(shown<AppSearchField>(QStringLiteral("deskCheckinSearch")), QStringLiteral("ro"));
    EXPECT_TRUE(shown<KitLinearProgress>());
    keepShot(QStringLiteral("desk-workspace-loading-1440x900.png"));
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return allShown<QLabel>(QStringLiteral("deskBlockError")).size() == 3; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    for (QLabel* l : allShown<QLabel>(QStringLiteral("deskBlockError"))) EXPECT_TRUE(l->text().startsWith(QStringLiteral("Errore: "))) << l->text().toStdString();
    for (const char* tile : {"deskStatCheckins", "deskStatAppointments", "deskStatTrainers"})
        EXPECT_EQ(statValue(QLatin1String(tile)), QStringLiteral("-")) << tile;
    EXPECT_EQ(labelText(QStringLiteral("deskTrainersCount")), QString());
    EXPECT_FALSE(shown<KitLinearProgress>()) << "a failed member list shows no results";
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("deskCheckinNoResult")));
    EXPECT_TRUE(labelText(QStringLiteral("deskTableError")).startsWith(QStringLiteral("Errore: ")));
    EXPECT_EQ(allShown<ShimmerWrap>().size(), 0);
}

TEST_F(DeskSideBlocksTest, TrainersReadTheirNamesAndRoles) {
    const QJsonArray trainers{QJsonObject{{"id", "t-1"}},
                              QJsonObject{{"id", "t-2"}, {"username", "dario.b"}, {"sub_role", "both"}},
                              QJsonObject{{"id", "t-3"}, {"name", "Irene Galli"}, {"sub_role", "nutritionist"}}};
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/staff/trainers"), fake::Reply::json(trainers));
    ASSERT_TRUE(open());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return allShown<AppCard>(QStringLiteral("deskTrainer")).size() == 3; }));
    EXPECT_EQ(titlesOf(QStringLiteral("deskTrainer")), (QStringList{"?", "dario.b", "Irene Galli"}));
    QStringList roles;
    for (QLabel* l : allShown<QLabel>(QStringLiteral("deskTrainerRole"))) roles << l->text();
    EXPECT_EQ(roles, (QStringList{"Trainer", "Trainer / Nutrizionista", "Nutrizionista"}));
    EXPECT_EQ(labelText(QStringLiteral("deskTrainersCount")), QStringLiteral("3 attivi"));
    EXPECT_EQ(statValue(QStringLiteral("deskStatTrainers")), QStringLiteral("3"));
}

// The operations column draws nothing of its own: when it grows (a block's
// list comes back longer), what stands above the change is not drawn again,
// only what is new or moved (the whole column drawn again for each card that
// came made the sign-in's paints long).
TEST_F(DeskSideBlocksTest, TheColumnGrowingDrawsNothingAboveWhatChanged) {
    StaffDesktopMerged* d = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithLowerBlocks(d));
    auto* today = d->findChild<QLabel*>(QStringLiteral("deskToday"));
    auto* scroll = d->findChild<QScrollArea*>(QStringLiteral("deskLeftPanel"));
    ASSERT_TRUE(today && scroll);
    QWidget* column = scroll->widget();
    ASSERT_FALSE(today->visibleRegion().isEmpty());
    const int heightBefore = column->height();
    ASSERT_GT(heightBefore, scroll->viewport()->height()) << "the column is not taller than its panel";
    QJsonArray trainersNow;
    for (const QJsonObject& t : session->container().read(staffTrainersProvider).value()) trainersNow.append(t);
    trainersNow.append(QJsonObject{{"id", "t-new"}, {"name", "Nora Ferri"}, {"sub_role", "trainer"}});
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/staff/trainers"), fake::Reply::json(trainersNow));
    // The paints of the date on top of the column, and of the panel's scroll
    // bar (drawn again as the column's height changes, in the same paint of
    // the window as whatever the growing column asked to draw).
    struct Watch : QObject {
        QWidget* today = nullptr;
        QWidget* bar = nullptr;
        QWidget* column = nullptr;
        int heightBefore = 0;
        int todayPaints = 0;
        int barPaintsGrown = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::Paint) return false;
            if (watched == today) ++todayPaints;
            if (watched == bar && column->height() > heightBefore) ++barPaintsGrown;
            return false;
        }
    } watch;
    watch.today = today;
    watch.bar = scroll->verticalScrollBar();
    watch.column = column;
    watch.heightBefore = heightBefore;
    const auto cards = [&] { return d->findChildren<AppCard*>(QStringLiteral("deskTrainer")).size(); };
    ASSERT_LT(cards(), trainersNow.size());
    qApp->installEventFilter(&watch);
    session->container().invalidate(staffTrainersProvider);
    ASSERT_TRUE(testsupport::waitUntil([&] { return watch.barPaintsGrown > 0; })) << "trainers' cards " << cards() << " of " << trainersNow.size() << ", column " << column->height() << " px from " << heightBefore;
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(watch.todayPaints, 0) << "the column was drawn again above the new card";
    EXPECT_EQ(cards(), trainersNow.size());
    EXPECT_EQ(allShown<AppCard>(QStringLiteral("deskTrainer")).size(), trainersNow.size());
}

TEST_F(DeskWorkspaceTest, RegistraOpensTheEnrolmentWizardAsACentredCard) {
    ASSERT_TRUE(open());
    auto* enrol = shown<KitPressable>(QStringLiteral("deskEnrol"));
    ASSERT_TRUE(enrol) << "Reception edits clients";
    enrol->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<ClientRegistrationWizard>(QStringLiteral("enrolmentWizard")) != nullptr; }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("appCenteredSheet"))) << "a centred card on the wide desk";
    EXPECT_EQ(toast(), QString()) << "no \"not available\" notice any more";
}

}  // namespace staff_desktop_merged_test
