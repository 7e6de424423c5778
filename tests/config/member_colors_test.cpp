// A team member's colour: the same id always gives the same entry of the
// palette, long ids included (the hash keeps its low 31 bits at every step).

#include "config/member_colors.h"

#include <gtest/gtest.h>

namespace {

TEST(MemberColors, AnIdAlwaysGivesTheSameEntryOfThePalette) {
    const struct {
        std::optional<QString> id;
        QRgb color;
    } cases[] = {
        {std::nullopt, 0xFF38BDF8},
        {QString(), 0xFF38BDF8},
        {QStringLiteral("a"), 0xFF818CF8},
        {QStringLiteral("Zz"), 0xFF34D399},
        {QStringLiteral("st-302"), 0xFF818CF8},
        {QStringLiteral("st-303"), 0xFFA3E635},
        {QStringLiteral("g1-team-1"), 0xFFF472B6},
        {QStringLiteral("g1-team-2"), 0xFFF97316},
        {QStringLiteral("e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04"), 0xFFF97316},
        {QString::fromUtf8("ü"), 0xFF34D399},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(memberColor(c.id), QColor::fromRgba(c.color));
    }
}

}  // namespace
