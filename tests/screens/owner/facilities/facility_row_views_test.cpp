// The facilities page's initial avatar: its initial and its colour.

#include "screens/owner/facilities/facility_row_views.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <gtest/gtest.h>

namespace fr = facility_rows;

// The names pass through fromUtf8 so that "élodie" arrives as characters and not as bytes; outer
// spaces are skipped before the initial is taken, and a blank or empty name gives the middle dot.
TEST(FacilityRowViews, AvatarInitials) {
    const struct {
        const char* name;
        const char* initial;
    } cases[] = {{"anna", "A"}, {"  bruno galli ", "B"}, {"   ", "·"}, {"", "·"}, {"élodie", "É"}};
    for (const auto& c : cases) EXPECT_EQ(fr::avatarInitial(QString::fromUtf8(c.name)), QString::fromUtf8(c.initial)) << c.name;
}

TEST(FacilityRowViews, TheSameNameKeepsItsColourFromTheSixOfThePalette) {
    const QList<QRgb> palette{0xFF60A5FA, 0xFFA78BFA, 0xFFFBBF24, 0xFFEC4899, 0xFF34D399, 0xFFF87171};
    QSet<QRgb> used;
    for (const QString& name : QStringList{"Anna", "Bruno", "Carla", "Dario", "Elena", "Fabio", "Giulia", "Ugo", "Zoe", "", "·"}) {
        // Compared as rgba values, so the palette entries carry a full 0xFF alpha.
        const QRgb c = fr::avatarColor(name).rgba();
        EXPECT_TRUE(palette.contains(c)) << name.toStdString();
        EXPECT_EQ(fr::avatarColor(name).rgba(), c);
        used.insert(c);
    }
    // Eleven names are tried, so one constant palette colour would fail here.
    EXPECT_GE(used.size(), 3) << "names spread over the palette";
}
