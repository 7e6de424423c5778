// The gym scope picker as a function of its inputs: the chips it draws
// (the gym in use selected and locked, gyms outside the pickable ones
// disabled) and the set each tap hands on (all gyms on and off, a toggle
// while all gyms apply, the gym in use always kept, ids that may not be
// picked carried along); and the widget passing a tap to the callback.

#include "widgets/gym/gym_scope_picker.h"

#include "widgets/tinted_box.h"

#include <QTest>
#include <gtest/gtest.h>

namespace gym_scope_picker_test {

// Makes a gym with just an id and a name. The name is read as UTF-8, so it may hold accents; the
// id is Latin-1.
GymInfo gymOf(const char* id, const char* name) {
    GymInfo g;
    g.id = QString::fromLatin1(id);
    g.name = QString::fromUtf8(name);
    return g;
}

// The common starting point: three gyms, Milano in use and the only one selected, no limit on what
// may be picked. Each test changes only the inputs it is about.
GymScopeInputs threeGyms() {
    GymScopeInputs in;
    in.gyms = {gymOf("mi", "Milano"), gymOf("to", "Torino"), gymOf("bg", "Bergamo")};
    in.currentGymId = QStringLiteral("mi");
    in.selectedIds = {QStringLiteral("mi")};
    in.allLabel = QStringLiteral("Tutte le palestre");
    return in;
}

using Set = QSet<QString>;

// The three flags of a chip read selected, open to taps, and locked as the gym in use. Milano is
// therefore true, false, true, and the all-gyms chip comes first with an empty id.
TEST(GymScopePickerRules, TheChipsFollowTheInputs) {
    GymScopeInputs in = threeGyms();
    in.selectedIds = {"mi", "bg"};
    EXPECT_EQ(GymScopePicker::chips(in), (QList<GymScopeChipState>{{"", "Tutte le palestre", false, true, false},
                                                                    {"mi", "Milano", true, false, true},
                                                                    {"to", "Torino", false, true, false},
                                                                    {"bg", "Bergamo", true, true, false}}));
    // Now all gyms apply but only Torino may be picked. Torino shows as selected without being in
    // selectedIds, while Bergamo is in selectedIds and shows as off.
    in.allGyms = true;
    in.pickableIds = Set{"to"};
    in.allLabel = QStringLiteral("Tutte quelle del piano");
    EXPECT_EQ(GymScopePicker::chips(in), (QList<GymScopeChipState>{{"", "Tutte quelle del piano", true, true, false},
                                                                    {"mi", "Milano", true, false, true},
                                                                    {"to", "Torino", true, true, false},
                                                                    {"bg", "Bergamo", false, false, false}}))
        << "a gym outside the pickable ones is off and disabled, whatever the selection holds";
    // Reachable means the pickable gyms plus the one in use, even when that one is not among the
    // pickable ids.
    EXPECT_EQ(GymScopePicker::reachable(in), (Set{"mi", "to"}));
}

// Both functions take the inputs and return the new set with the new all-gyms flag, so each case
// is one call without a widget.
TEST(GymScopePickerRules, EachTapHandsOnTheNewSetAndFlag) {
    struct Case {
        const char* name;
        GymScopeInputs in;
        QString tapped;  // empty: the all-gyms chip
        GymScopeChange expected;
    };
    // selectedIds still holds Milano alone here. Tapping Torino nevertheless leaves Milano and
    // Bergamo, because with the flag on the toggle starts from every reachable gym and not from
    // the stored selection.
    GymScopeInputs all = threeGyms();
    all.allGyms = true;
    // selectedIds still names Milano, but turning all gyms off keeps only the gym in use, and
    // without one the set ends up empty.
    GymScopeInputs noCurrent = threeGyms();
    noCurrent.currentGymId.reset();
    noCurrent.allGyms = true;
    GymScopeInputs limited = threeGyms();
    limited.pickableIds = Set{"to"};
    // Tapping Torino gives Milano, Bergamo and Torino: Bergamo cannot be tapped, yet it is not
    // dropped. The flag stays false although every reachable gym is now in the set; in these cases
    // only the all-gyms chip turns it on.
    GymScopeInputs carried = threeGyms();
    carried.pickableIds = Set{"to"};
    carried.selectedIds = {"mi", "bg"};  // "bg" may not be picked
    const Case cases[] = {
        {"all on, a gym tapped: the others stay", all, "to", {Set{"mi", "bg"}, false}},
        {"all on, its chip tapped: only the gym in use", all, "", {Set{"mi"}, false}},
        {"all on without a gym in use: nothing left", noCurrent, "", {Set{}, false}},
        {"all off, its chip tapped: every reachable gym", threeGyms(), "", {Set{"mi", "to", "bg"}, true}},
        {"the gym in use cannot be toggled off", threeGyms(), "mi", {Set{"mi"}, false}},
        {"a gym toggled on keeps the gym in use", threeGyms(), "bg", {Set{"mi", "bg"}, false}},
        {"pickable ids limit the all-gyms chip", limited, "", {Set{"mi", "to"}, true}},
        {"an id that may not be picked stays in the set", carried, "to", {Set{"mi", "bg", "to"}, false}},
    };
    for (const Case& c : cases) {
        const GymScopeChange got = c.tapped.isEmpty() ? GymScopePicker::allChipTapped(c.in) : GymScopePicker::gymToggled(c.in, c.tapped);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(GymScopePickerWidget, ATapReachesTheCallbackAndLockedOrDisabledChipsIgnoreIt) {
    GymScopeInputs in = threeGyms();
    in.pickableIds = Set{"to"};
    QList<GymScopeChange> heard;
    // Records each call as a GymScopeChange, so what the widget hands on can be compared with the
    // results of the rules above.
    GymScopePicker picker(in, [&heard](QSet<QString> ids, bool all) { heard.append({ids, all}); });
    picker.resize(400, 80);
    picker.show();
    // The boxes come in the order of the chips: all gyms, Milano, Torino, Bergamo. The indexes
    // below rely on it.
    const QList<TintedBox*> boxes = picker.findChildren<TintedBox*>();
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_EQ(boxes.at(0)->objectName(), QStringLiteral("gymScopeAllChip"));
    EXPECT_TRUE(boxes.at(1)->isEnabled()) << "the gym in use keeps the enabled look";
    EXPECT_FALSE(boxes.at(3)->isEnabled()) << "a gym that may not be picked is disabled";
    // Milano's box is enabled, so the click does reach it and has to be turned down by the picker
    // itself; Bergamo's box is disabled.
    QTest::mouseClick(boxes.at(1), Qt::LeftButton);
    QTest::mouseClick(boxes.at(3), Qt::LeftButton);
    EXPECT_TRUE(heard.isEmpty()) << "locked and disabled chips ignore taps";
    QTest::mouseClick(boxes.at(2), Qt::LeftButton);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.first(), (GymScopeChange{Set{"mi", "to"}, false}));
    // tapChip tells whether the tap did anything: false for the locked gym in use, true for the
    // all-gyms chip, which hands on the reachable gyms with the flag set.
    EXPECT_FALSE(picker.tapChip(1));
    EXPECT_TRUE(picker.tapChip(0));
    EXPECT_EQ(heard.last(), (GymScopeChange{Set{"mi", "to"}, true}));
}

}  // namespace gym_scope_picker_test
