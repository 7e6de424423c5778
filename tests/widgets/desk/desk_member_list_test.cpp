// The narrow desk's painted member list worked from the keyboard alone: Tab
// reaches it with its first card current and the focus ring shown, the
// arrows move the current card and the page around the list scrolls to it,
// Enter (either key) opens that member and the menu key opens its actions;
// a click shows no ring. Cards are painted, so the ring is looked for in the
// pixels of the current card. The members' search texts come after a paint.

#include "widgets/desk/desk_member_list.h"

#include "config/app_theme.h"
#include "core/background_pool.h"
#include "widgets/focus_ring.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonObject>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <vector>

namespace desk_member_list_test {

QList<QJsonObject> members(int n) {
    QList<QJsonObject> out;
    for (int i = 1; i <= n; ++i)
        out.append(QJsonObject{{"id", QStringLiteral("m-%1").arg(i)},
                               {"name", QStringLiteral("Socio %1").arg(i, 2, 10, QLatin1Char('0'))},
                               {"email", QStringLiteral("socio%1@example.it").arg(i)}});
    return out;
}

// The list in a page that scrolls, as the desk has it: a window 420 px tall over 30 cards.
class DeskMemberListKeys : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(360, 420);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        area = new QScrollArea();
        area->setWidgetResizable(true);
        auto* page = new QWidget();
        auto* pageColumn = new QVBoxLayout(page);
        list = new DeskMemberList();
        list->setMembers(members(30));
        pageColumn->addWidget(list);
        pageColumn->addStretch();
        area->setWidget(page);
        column->addWidget(area);
        list->onOpen = [this](const QJsonObject& m) { opened.append(m.value("id").toString()); };
        list->onActions = [this](const QJsonObject& m) { actions.append(m.value("id").toString()); };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QListView* view() { return list->view(); }
    QString current() { return list->members().value(view()->currentIndex().row()).value("id").toString(); }

    // The card of that member as the page shows it, in the area's viewport; empty when out of view.
    QRect shownCard(const QString& id) {
        const QRect card = list->cardRect(id);
        const QRect inArea(view()->viewport()->mapTo(area->viewport(), card.topLeft()), card.size());
        return inArea.intersected(area->viewport()->rect()) == inArea ? inArea : QRect();
    }

    // Whether the ring's colour is painted along the left edge of the current card.
    bool ringOnCurrent() {
        const QRect card = list->cardRect(current());
        const QImage image = view()->viewport()->grab().toImage();
        const QColor ring = AppTheme::focusRing().color;
        int hits = 0;
        for (int y = card.top() + card.height() / 4; y < card.bottom() - card.height() / 4; ++y)
            for (int x = card.left(); x < card.left() + 6; ++x) {
                const QColor c = image.pixelColor(x * image.devicePixelRatio(), y * image.devicePixelRatio());
                if (std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green()) + std::abs(c.blue() - ring.blue()) < 40) ++hits;
            }
        return hits > 0;
    }

    QWidget window;
    QScrollArea* area = nullptr;
    DeskMemberList* list = nullptr;
    QStringList opened;
    QStringList actions;
};

TEST_F(DeskMemberListKeys, TabReachesTheListWithItsFirstCardCurrentAndRinged) {
    EXPECT_EQ(view()->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(view()->accessibleName(), QStringLiteral("Clienti"));
    view()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->hasFocus() && view()->currentIndex().isValid(); }));
    EXPECT_EQ(current(), QStringLiteral("m-1"));
    EXPECT_TRUE(focus_ring::visible(view()));
    EXPECT_TRUE(ringOnCurrent()) << "the current card shows the ring";
    // Focus given by a click shows no ring.
    view()->clearFocus();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, list->cardRect(QStringLiteral("m-2")).center());
    EXPECT_EQ(opened, QStringList{QStringLiteral("m-2")});
    EXPECT_TRUE(view()->hasFocus());
    EXPECT_FALSE(focus_ring::visible(view()));
    EXPECT_FALSE(ringOnCurrent());
    // A key pressed after the click brings the ring back.
    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_TRUE(focus_ring::visible(view()));
    EXPECT_TRUE(ringOnCurrent());
}

TEST_F(DeskMemberListKeys, ArrowsMoveTheCurrentCardIntoViewAndEnterOrTheMenuKeyActOnIt) {
    struct Case {
        const char* what;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        QString current;
        QStringList opened;
        QStringList actions;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const std::vector<Case> cases{
        {"Return on the first card", {{Qt::Key_Return, none}}, "m-1", {"m-1"}, {}},
        {"the keypad's Enter", {{Qt::Key_Enter, Qt::KeypadModifier}}, "m-1", {"m-1"}, {}},
        {"down once", {{Qt::Key_Down, none}, {Qt::Key_Return, none}}, "m-2", {"m-2"}, {}},
        {"down twice, up once", {{Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Up, none}, {Qt::Key_Return, none}}, "m-2", {"m-2"}, {}},
        {"six down, past the fold", {{Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Down, none},
                                     {Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Return, none}}, "m-7", {"m-7"}, {}},
        {"to the last card, far below the fold", {{Qt::Key_End, none}, {Qt::Key_Return, none}}, "m-30", {"m-30"}, {}},
        {"the end, then back to the top", {{Qt::Key_End, none}, {Qt::Key_Home, none}, {Qt::Key_Return, none}}, "m-1", {"m-1"}, {}},
        {"the menu key", {{Qt::Key_Down, none}, {Qt::Key_Menu, none}}, "m-2", {}, {"m-2"}},
        {"Shift+F10", {{Qt::Key_F10, Qt::ShiftModifier}}, "m-1", {}, {"m-1"}},
        {"arrows alone open nothing", {{Qt::Key_Down, none}, {Qt::Key_Down, none}}, "m-3", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        actions.clear();
        area->verticalScrollBar()->setValue(0);
        view()->clearFocus();
        view()->setCurrentIndex({});
        view()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view()->hasFocus() && view()->currentIndex().isValid(); }));
        for (const auto& [key, modifiers] : c.keys) QTest::keyClick(view(), key, modifiers);
        EXPECT_EQ(current(), c.current);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(actions, c.actions);
        EXPECT_FALSE(shownCard(c.current).isEmpty()) << "the page scrolled to the current card";
        // Clear of the page's last quarter, where the shell's bottom bar floats (unless the page ends there).
        if (area->verticalScrollBar()->value() < area->verticalScrollBar()->maximum()) {
            EXPECT_LE(shownCard(c.current).bottom(), area->viewport()->height() * 3 / 4 + list->rowHeight() / 2);
        }
    }
}

TEST_F(DeskMemberListKeys, AListEmptiedByItsFilterOpensNothingOnEnter) {
    list->setFilter(std::nullopt, std::nullopt, QStringLiteral("nessuno"));
    ASSERT_TRUE(list->members().isEmpty());
    view()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty());
    list->setFilter(std::nullopt, std::nullopt, QStringLiteral("socio 07"));
    ASSERT_EQ(list->ids(), QStringList{QStringLiteral("m-7")});
    QTest::keyClick(view(), Qt::Key_Down);
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{QStringLiteral("m-7")}) << "the one card left is reached with an arrow";
}

// A list without actions: neither the menu key nor a click where the
// actions icon stood offers them; the chat icon takes that place, and the
// gear is not painted there.
TEST_F(DeskMemberListKeys, AListWithoutActionsOffersNoneAndTheChatTakesTheirPlace) {
    QStringList chats;
    list->onChat = [&chats](const QJsonObject& m) { chats.append(m.value("id").toString()); };
    const QRect card = list->cardRect(QStringLiteral("m-1"));
    const QImage withGear = view()->viewport()->grab().toImage();
    list->setActionsShown(false);
    view()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->hasFocus() && view()->currentIndex().isValid(); }));
    QTest::keyClick(view(), Qt::Key_Menu);
    QTest::keyClick(view(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(actions.isEmpty());
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, DeskMemberList::actionsRect(card).center().toPoint());
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_EQ(chats, QStringList{QStringLiteral("m-1")}) << "the chat icon stands where the actions were";
    EXPECT_TRUE(opened.isEmpty());
    // Where the chat stood (left of the actions) is now the card's body: the member opens.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, DeskMemberList::chatRect(card).center().toPoint());
    EXPECT_EQ(opened, QStringList{QStringLiteral("m-1")});
    // The chat's former place shows no icon any more: its pixels changed.
    const QImage without = view()->viewport()->grab().toImage();
    const qreal dpr = without.devicePixelRatio();
    const QRect old = DeskMemberList::chatRect(card).toRect();
    bool changed = false;
    for (int y = old.top(); y <= old.bottom() && !changed; ++y)
        for (int x = old.left(); x <= old.right() && !changed; ++x)
            changed = withGear.pixel(int(x * dpr), int(y * dpr)) != without.pixel(int(x * dpr), int(y * dpr));
    EXPECT_TRUE(changed);
}

// Thousands of members at a large gym: their search texts are not made in
// the turn the list is given (with its layout and the paint it asks for) but
// on a turn after the window's next paint; a search before then finds what
// it finds after.
TEST_F(DeskMemberListKeys, TheSearchTextsComeAfterAPaintAndASearchBeforeThemFinds) {
    list->setMembers(members(40));
    EXPECT_EQ(list->heldMembers(), 40);
    EXPECT_EQ(list->heldSearchTexts(), 0) << "the search texts were made in the turn the list came";
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->heldSearchTexts() == 40; }, 30000));
    // A new list searched in the turn it is given.
    list->setMembers(members(12));
    list->setFilter(std::nullopt, std::nullopt, QStringLiteral("SOCIO 1"));
    QStringList ids;
    for (const QJsonObject& m : list->members()) ids << m.value("id").toString();
    EXPECT_EQ(ids, (QStringList{"m-10", "m-11", "m-12"}));
    EXPECT_EQ(list->heldSearchTexts(), 12);
}

// The search texts of a list given are made on a worker, not by the UI
// thread (thousands of them in one turn at a large gym's sign-in), and kept only for
// the list they were made of: a search before they are there makes them at
// once, and a list let go keeps none.
TEST_F(DeskMemberListKeys, TheSearchTextsOfAListGivenAreMadeOnAWorker) {
    const auto jobsEnded = [&] {
        return QTest::qWaitFor([&] { return core::backgroundJobsUnderWay() == 0; }, 30000);
    };
    ASSERT_TRUE(jobsEnded());
    const int before = list->searchTextsMadeHere();
    list->setMembers(members(40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->heldSearchTexts() == 40; }, 30000));
    EXPECT_EQ(list->searchTextsMadeHere(), before) << "the UI thread made the search texts";
    list->setFilter(std::nullopt, std::nullopt, QStringLiteral("SOCIO 3"));
    QStringList ids;
    for (const QJsonObject& m : list->members()) ids << m.value("id").toString();
    EXPECT_EQ(ids, (QStringList{"m-30", "m-31", "m-32", "m-33", "m-34", "m-35", "m-36", "m-37", "m-38", "m-39"}));
    EXPECT_EQ(list->searchTextsMadeHere(), before) << "a search made the texts again";
    list->setFilter(std::nullopt, std::nullopt, QString());
    // A list let go before its worker ends keeps no text of it.
    list->setMembers(members(25));
    list->release();
    ASSERT_TRUE(jobsEnded());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(list->heldSearchTexts(), 0);
    EXPECT_EQ(list->heldMembers(), 0);
    EXPECT_EQ(list->searchTextsMadeHere(), before);
}

}  // namespace desk_member_list_test
