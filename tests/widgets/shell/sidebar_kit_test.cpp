// The professional sidebar kit: badges, conversation rows from partial
// maps, picture addresses, the account card's fallbacks, a row's own colour,
// the AI coach's highlight, keyboard use.

#include "widgets/shell/sidebar_kit.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "widgets/elided_label.h"
#include "widgets/app_anim.h"
#include "core/clock.h"
#include "widgets/overlay_fixture.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QScrollArea>
#include <QTest>

namespace {

// Rows load their pictures: every address stays on a closed loopback port.
class SidebarKitTest : public testsupport::OverlayWindowTest {
protected:
    // The base fixture comes first, then the address is set, so it is already in force when a test
    // body builds its first row and reads a picture address back.
    void SetUp() override {
        OverlayWindowTest::SetUp();
        ApiConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:9"));
    }
    // The loopback address is still in force while the base teardown runs and is dropped only
    // afterwards. It is set through a static call, so without this step it would carry over into
    // later tests of the same process.
    void TearDown() override {
        OverlayWindowTest::TearDown();
        ApiConfig::setBaseUrl({});
    }
};

TEST(SidebarKitFormat, BadgesCapAt99AndInitialsFallBack) {
    // The cap has no plus sign: 99 and 100 give the same text, so the pair around the limit checks
    // that the count is cut rather than printed in full.
    struct Case {
        int count;
        const char* text;
    } cases[] = {{5, "5"}, {99, "99"}, {150, "99"}, {100, "99"}};
    for (const Case& c : cases) EXPECT_EQ(sidebarBadgeText(c.count), QString::fromLatin1(c.text)) << c.count;
    // The initial is upper-cased, so "marco" gives "M"; the second argument is used only when the
    // name has no first letter to take.
    EXPECT_EQ(sidebarInitial(QStringLiteral("marco"), QStringLiteral("?")), QStringLiteral("M"));
    EXPECT_EQ(sidebarInitial(QString(), QStringLiteral("?")), QStringLiteral("?"));
}

TEST(SidebarKitFormat, PicturesOnTheBackendAreJoinedToItsAddress) {
    // The expected addresses are built from whatever base is configured, since this test runs
    // without the fixture and its loopback address.
    const QString base = ApiConfig::baseUrl();
    EXPECT_EQ(sidebarPictureUrl(QStringLiteral("/media/a.jpg")), base + QStringLiteral("/media/a.jpg"));
    // A relative path without its leading slash gets one, so both spellings end at the same
    // address.
    EXPECT_EQ(sidebarPictureUrl(QStringLiteral("media/a.jpg")), base + QStringLiteral("/media/a.jpg"));
    EXPECT_EQ(sidebarPictureUrl(QStringLiteral("https://cdn.example/a.jpg")), QStringLiteral("https://cdn.example/a.jpg"));
    // An empty string counts as no picture, the same as an absent value, so callers have a single
    // case to test for.
    EXPECT_EQ(sidebarPictureUrl(QString()), std::nullopt);
    EXPECT_EQ(sidebarPictureUrl(std::nullopt), std::nullopt);
}

TEST_F(SidebarKitTest, ANavRowShowsItsCountAndRunsItsActionFromTheKeyboard) {
    // One counter serves both ways of activating the row: the click makes it 1 and the Return key
    // 2, so a key press that did nothing, or ran the action twice, would show in the total.
    int taps = 0;
    SidebarNavItem::Options o;
    o.iconName = QStringLiteral("notification");
    o.count = 150;
    auto* row = new SidebarNavItem(QStringLiteral("Notifiche"), false, [&] { ++taps; }, o, window.get());
    row->setGeometry(0, 0, 240, 38);
    row->show();
    EXPECT_EQ(row->badgeText(), QStringLiteral("99"));
    // Zero gives an empty badge text, not "0".
    row->setCount(0);
    EXPECT_EQ(row->badgeText(), QString());
    QTest::mouseClick(row, Qt::LeftButton);
    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row, Qt::Key_Return);
    EXPECT_EQ(taps, 2);
}

TEST_F(SidebarKitTest, ARowWithItsOwnColourIsFaintIdleAndFullOnHoverOrSelection) {
    const QColor own(0x22, 0xC5, 0x5E);
    SidebarNavItem::Options o;
    o.color = own;
    auto* row = new SidebarNavItem(QStringLiteral("Crea"), false, [] {}, o, window.get());
    // The colours are compared with their alpha, so the idle ink must be the same green at 0.7
    // opacity, not a different shade.
    QColor faint = own;
    faint.setAlphaF(0.7f);
    EXPECT_EQ(row->inkColor(), faint);
    // The enter event is made by hand and delivered synchronously, so the hover state is settled
    // by the next line and does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(row, &enter);
    EXPECT_EQ(row->inkColor(), own);
    // With no colour in its options a row follows the theme instead: secondary text when idle, the
    // primary colour once selected.
    auto* plain = new SidebarNavItem(QStringLiteral("CRM"), false, [] {}, {}, window.get());
    EXPECT_EQ(plain->inkColor(), ClientColors::textSecondary());
    plain->setSelected(true);
    EXPECT_EQ(plain->inkColor(), AppColors::primary());
}

TEST_F(SidebarKitTest, AConversationRowReadsPartialMaps) {
    // These rows sit on the stack although they have a parent. They are destroyed when the body
    // ends, before the fixture's window, and a destroyed child leaves its parent's list, so
    // nothing is deleted twice. The missing name becomes "Utente", and the initial is taken from
    // that fallback.
    SidebarMessageRow unnamed(QJsonObject{{"id", "c-1"}}, [] {}, window.get());
    EXPECT_EQ(unnamed.name(), QStringLiteral("Utente"));
    EXPECT_EQ(unnamed.initial(), QStringLiteral("U"));
    EXPECT_EQ(unnamed.unread(), 0);
    EXPECT_EQ(unnamed.pictureUrl(), std::nullopt);
    SidebarMessageRow full(QJsonObject{{"other_user_name", "giulia"},
                                       {"other_user_profile_picture", "/media/g.jpg"},
                                       {"last_message_preview", "  Ciao!  "},
                                       {"unread_count", 3}},
                           [] {}, window.get());
    EXPECT_EQ(full.initial(), QStringLiteral("G"));
    EXPECT_EQ(full.preview(), QStringLiteral("Ciao!"));
    EXPECT_EQ(full.unread(), 3);
    EXPECT_EQ(full.pictureUrl(), ApiConfig::baseUrl() + QStringLiteral("/media/g.jpg"));
    // The weights are compared with each other, not with a fixed number: 3 unread messages against
    // none.
    EXPECT_GT(full.nameLabel()->font().weight(), unnamed.nameLabel()->font().weight()) << "unread names are bolder";
}

TEST_F(SidebarKitTest, TheAccountCardFallsBackToItsNameAndThenToTheRole) {
    User noName;
    noName.id = QStringLiteral("u1");
    SidebarAccountCard card(noName, QStringLiteral("Staff"), QStringLiteral("Staff"), [] {}, window.get());
    EXPECT_EQ(card.shownName(), QStringLiteral("Staff"));
    // Only the second argument holds text here, so the "O" can come from nowhere else.
    SidebarAccountCard empty(noName, QStringLiteral("Owner"), QString(), [] {}, window.get());
    EXPECT_EQ(empty.initial(), QStringLiteral("O"));
    User named = noName;
    named.username = QStringLiteral("demo.owner");
    named.profilePicture = QStringLiteral("http://127.0.0.1:9/o.png");
    // A new user on a live card must refresh everything derived from it: the name, the initial and
    // the picture, whose absolute address passes through unchanged.
    empty.setUser(named);
    EXPECT_EQ(empty.shownName(), QStringLiteral("demo.owner"));
    EXPECT_EQ(empty.initial(), QStringLiteral("D"));
    EXPECT_EQ(empty.pictureUrl(), QStringLiteral("http://127.0.0.1:9/o.png"));
    int settings = 0;
    SidebarAccountCard withAction(named, QStringLiteral("Owner"), QStringLiteral("Owner"), [&] { ++settings; }, window.get());
    withAction.settingsChip()->activate();
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(withAction.settingsChip()->toolTip(), QStringLiteral("Impostazioni"));
}

// In a sidebar of the shells' width the usual names and gyms show whole
// (on two lines where one is short); a longer one is cut on its second line
// and keeps the whole text in its tooltip.
TEST_F(SidebarKitTest, TheAccountCardShowsUsualNamesWholeInTheSidebarWidth) {
    auto* bar = new QWidget(window.get());
    SidebarMenuColumns columns = sidebarMenuColumns(bar);
    // The upper column takes all the stretch, which leaves the card below it at its own height.
    columns.outer->addWidget(columns.top, 1);
    User owner;
    owner.id = QStringLiteral("u1");
    owner.username = QStringLiteral("demo.owner");
    auto* card = new SidebarAccountCard(owner, QStringLiteral("Owner"), QStringLiteral("Owner"), [] {}, bar);
    columns.outer->addWidget(card);
    bar->setGeometry(0, 0, int(kProSidebarWidth), 800);
    bar->show();
    auto* name = card->findChild<ElidedLabel*>(QStringLiteral("sidebarAccountName"));
    auto* gym = card->findChild<ElidedLabel*>(QStringLiteral("sidebarAccountDetail"));
    // The labels are looked up by object name, so renaming them in the card stops the test here,
    // before a null pointer is used.
    ASSERT_TRUE(name && gym);
    struct Case {
        const char* name;
        const char* gym;
    } cases[] = {{"Alessandro Ricci", "Movara Fitness Milano"},
                 {"Francesca Ferrari", "Movara Fitness Torino"},
                 {"Marco Bianchi", "Movara Fitness Milano Centro"},
                 {"Giulia Rossi", "Palestra Comunale di Sesto"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        card->setDisplayName(QString::fromUtf8(c.name));
        card->setDetail(QString::fromUtf8(c.gym));
        // Activating the layout applies the new text's sizes at once; the event loop then handles
        // what was posted meanwhile. Measuring earlier would read the previous name's geometry.
        bar->layout()->activate();
        QCoreApplication::processEvents();
        for (ElidedLabel* label : {name, gym}) {
            SCOPED_TRACE(label->objectName().toStdString());
            EXPECT_FALSE(label->isElided()) << label->text().toStdString();
            // Every line shown fits the label's width and its height holds them all.
            const QFontMetrics fm(label->font());
            const QStringList lines = label->text().split(QLatin1Char('\n'));
            for (const QString& line : lines) EXPECT_LE(fm.horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
            // The last line needs no leading below it: two lines with a spacing of 16 and a
            // leading of 1 need 31 pixels, not 32.
            EXPECT_GE(label->height(), int(lines.size()) * fm.lineSpacing() - fm.leading());
            EXPECT_LE(lines.size(), 2);
            // The shown text carries the line break and the full text does not. Simplifying turns
            // the break into a space, so a name split over two lines still compares equal.
            EXPECT_EQ(label->text().simplified(), label->fullText()) << "shown whole";
            EXPECT_TRUE(label->geometry().right() < card->settingsChip()->geometry().left());
        }
    }
    // A name longer than two lines of the card is cut on the second; the whole
    // is in the tooltip (and read by a screen reader, kit_accessible).
    const QString longName = QStringLiteral("Maria Giovanna Castelfranchi Della Valle Montecatini");
    card->setDisplayName(longName);
    bar->layout()->activate();
    QCoreApplication::processEvents();
    EXPECT_TRUE(name->isElided());
    EXPECT_EQ(name->text().split(QLatin1Char('\n')).size(), 2);
    EXPECT_TRUE(name->text().endsWith(QStringLiteral("…"))) << name->text().toStdString();
    EXPECT_EQ(name->toolTip(), longName);
    // Going back to a short name must undo the cut completely: one line, no ellipsis and no
    // tooltip left from the long name.
    card->setDisplayName(QStringLiteral("Luca Romano"));
    bar->layout()->activate();
    QCoreApplication::processEvents();
    EXPECT_FALSE(name->isElided());
    EXPECT_EQ(name->text(), QStringLiteral("Luca Romano")) << "a short name on one line";
    EXPECT_TRUE(name->toolTip().isEmpty());
}

TEST(VeylaSidebarItemTest, TheHighlightStopsAreClampedAndIncreasing) {
    // The ends of the range matter most, because there clamping can push neighbouring stops onto
    // the same position. The comparison below is strict, so two equal positions fail as well as
    // reversed ones.
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        const auto stops = VeylaSidebarItem::gradientStops(t);
        ASSERT_FALSE(stops.isEmpty());
        for (qsizetype i = 1; i < stops.size(); ++i) EXPECT_GT(stops[i].first, stops[i - 1].first) << t;
        for (const auto& s : stops) {
            EXPECT_GE(s.first, 0.0);
            EXPECT_LE(s.first, 1.0);
        }
    }
    // Halfway through, nothing is clamped away: three stops remain, with the bright one exactly at
    // the sweep's position.
    const auto mid = VeylaSidebarItem::gradientStops(0.5);
    ASSERT_EQ(mid.size(), 3);
    EXPECT_DOUBLE_EQ(mid[1].first, 0.5);
    EXPECT_EQ(mid[1].second, QColor::fromRgba(0xFFFFC49B));
}

// The coach entry's highlight sweeps once when it comes into view and once
// more when the pointer comes over it, and otherwise stands still at its end.
TEST(VeylaSidebarItemTest, TheHighlightSweepsOnceWhenShownAndWhenHoveredThenStandsStill) {
    // The virtual clock is installed before the item exists, so the sweep's timers run on it and
    // time moves only when the test advances it.
    core::VirtualClock clock;
    core::Clock::setInstance(&clock);
    AppAnim::setEnabled(true);
    {
        // The inner scope destroys the item while the virtual clock is still installed.
        VeylaSidebarItem item([] {});
        item.resize(item.sizeHint());
        item.show();
        EXPECT_TRUE(item.isSweeping());
        clock.advance(VeylaSidebarItem::kSweepMs / 2);
        EXPECT_GT(item.shimmer(), 0.0);
        EXPECT_LT(item.shimmer(), 1.0);
        // Together with the half above this makes one and a half sweeps, so the highlight has to
        // stop at 1.0 and not run past it or start over.
        clock.advance(VeylaSidebarItem::kSweepMs);
        EXPECT_FALSE(item.isSweeping());
        EXPECT_DOUBLE_EQ(item.shimmer(), 1.0);
        EXPECT_EQ(clock.pendingTimers(), 0) << "a timer stays armed at rest";
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QCoreApplication::sendEvent(&item, &enter);
        EXPECT_TRUE(item.isSweeping());
        clock.advance(VeylaSidebarItem::kSweepMs + 100);
        EXPECT_FALSE(item.isSweeping());
        EXPECT_DOUBLE_EQ(item.shimmer(), 1.0);
    }
    AppAnim::setEnabled(true);
    // The clock is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    core::Clock::setInstance(nullptr);
}

}  // namespace
