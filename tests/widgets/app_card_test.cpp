/*
 * Checks that a card's look follows its kind, radius and accent, that changes of look animate or
 * jump, and that taps reach the action. Two values are compared throughout: decoration(), the look
 * the card is heading for, and shownDecoration(), the look it has at that moment. The global
 * AppAnim switch decides whether the second trails the first, so the fixture turns it back on
 * after each test.
 */
#include "config/app_border.h"
#include "config/app_colors.h"
#include "widgets/app_anim.h"
#include "widgets/app_card.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AppCardTest : public ::testing::Test {
protected:
    // AccentFlipAnimatesOrJumps turns animations off, and the switch would otherwise stay off for
    // the tests that run after it.
    void TearDown() override { AppAnim::setEnabled(true); }
};

TEST_F(AppCardTest, DecorationByKind) {
    const QColor accent = AppColors::primary();
    // The expected column spells out the defaults: a tile without a radius gets 14, and an inner
    // card ignores the accent, since its row with accent true still expects plain inner().
    const struct {
        CardKind kind;
        std::optional<double> radius;
        bool accent;
        BoxDecoration expected;
    } rows[] = {
        {CardKind::card, std::nullopt, false, AppCards::card()},
        {CardKind::card, 8.0, true, AppCards::card({.color = std::nullopt, .radius = 8, .accent = accent, .shadow = std::nullopt})},
        {CardKind::tile, std::nullopt, true, AppCards::tile({.color = std::nullopt, .radius = 14, .accent = accent})},
        {CardKind::tile, 4.0, false, AppCards::tile({.color = std::nullopt, .radius = 4, .accent = std::nullopt})},
        {CardKind::inner, std::nullopt, true, AppCards::inner()},
        {CardKind::inner, 3.0, false, AppCards::inner(3)},
    };
    for (const auto& r : rows) {
        AppCard card(new QLabel(QStringLiteral("x")), {.padding = QMargins(), .onTap = nullptr, .accent = r.accent,
                                                      .radius = r.radius, .kind = r.kind});
        EXPECT_EQ(card.decoration(), r.expected) << int(r.kind);
        EXPECT_EQ(card.shownDecoration(), r.expected) << int(r.kind);
    }
}

TEST_F(AppCardTest, AccentFlipAnimatesOrJumps) {
    AppCard card(new QLabel(QStringLiteral("x")));
    const BoxDecoration before = card.decoration();
    card.setAccent(true);
    EXPECT_NE(card.decoration(), before);
    EXPECT_EQ(card.shownDecoration(), before);  // starts from the old look

    AppAnim::setEnabled(false);
    card.setAccent(false);
    EXPECT_EQ(card.decoration(), before);
    EXPECT_EQ(card.shownDecoration(), before);
    card.setKind(CardKind::inner);
    EXPECT_EQ(card.shownDecoration(), AppCards::inner());
}

TEST_F(AppCardTest, TapsAnywhereRunTheActionOnlyWithOne) {
    int taps = 0;
    QWidget host;
    auto* card = new AppCard(new QLabel(QStringLiteral("contenuto")),
                             {.padding = QMargins(20, 20, 20, 20), .onTap = [&taps] { ++taps; }, .accent = false,
                              .radius = std::nullopt, .kind = CardKind::tile},
                             &host);
    card->resize(200, 100);
    host.show();
    EXPECT_EQ(card->cursor().shape(), Qt::PointingHandCursor);
    // (5, 5) falls inside the 20 px padding, so this press lands on the card itself, while the
    // next goes to the label; together they make two taps.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));    // in the padding
    QTest::mouseClick(card->child(), Qt::LeftButton, {}, QPoint(2, 2));  // on the child
    EXPECT_EQ(taps, 2);

    card->setOnTap(nullptr);
    EXPECT_NE(card->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(taps, 2);
}

}  // namespace
