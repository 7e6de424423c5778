/*
 * Checks small lookups that turn stored values into the names, labels, colours and fonts shown on
 * screen. Muscle names go through an alias table to a canonical group, which then has a rank for
 * sorting and a label for display. Meal keys are mapped from older spellings, and person labels
 * are picked from the first usable field of a JSON record. The functions are called with plain
 * values and share no state, so the tests can run in any order.
 */
#include "utils/client_avatar_color.h"
#include "utils/emoji_text_style.h"
#include "utils/meal_types.h"
#include "utils/muscle_groups.h"
#include "utils/person_labels.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace muscle_groups_test {

// Case, outer spaces, and the choice of underscore, hyphen or space do not matter: "LOWER_BACK"
// and "lower-back" both reach "lower back", hence "schiena". A name such as "polso" that belongs
// to no group becomes "altro", while blank, null and absent input stay empty and are not filed
// under "altro".
TEST(MuscleGroups, CanonicalNames) {
    const struct {
        std::optional<QString> input;
        const char* expected;
    } rows[] = {
        {QStringLiteral("  Chest "), "petto"},
        {QStringLiteral("LOWER_BACK"), "schiena"},
        {QStringLiteral("lower-back"), "schiena"},
        {QStringLiteral("full_body"), "full-body"},
        {QStringLiteral("Full-Body"), "full-body"},
        {QStringLiteral("Abduttori"), "glutei"},
        {QStringLiteral("cardo"), "cardio"},
        {QStringLiteral("polso"), "altro"},
        {QStringLiteral("Quads"), "gambe"},
        {QStringLiteral("corpo_intero"), "full-body"},
        {QStringLiteral("   "), ""},
        {QString(), ""},
        {std::nullopt, ""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(canonicalMuscle(r.input), QString::fromUtf8(r.expected)) << r.input.value_or("<none>").toStdString();
    }
}

// Each alias is tried as written and in capitals. The group names are aliases of themselves, so a
// name that is already canonical passes through unchanged.
TEST(MuscleGroups, EveryAliasOfTheTableMapsToItsGroup) {
    const QList<std::pair<const char*, QStringList>> table = {
        {"petto", {"petto", "chest", "pecs", "pettorali", "pectorals", "pettorale"}},
        {"schiena", {"schiena", "back", "dorso", "dorsali", "lats", "lat", "lombari", "lower back"}},
        {"spalle", {"spalle", "spalla", "shoulders", "shoulder", "delts", "deltoidi"}},
        {"bicipiti", {"bicipiti", "bicipite", "biceps", "bicep"}},
        {"tricipiti", {"tricipiti", "tricipite", "triceps", "tricep"}},
        {"avambracci", {"avambracci", "avambraccio", "forearms", "forearm"}},
        {"trapezi", {"trapezi", "trapezio", "traps"}},
        {"addominali", {"addominali", "addome", "abs", "abdominals", "core", "obliqui"}},
        {"gambe", {"gambe", "gamba", "legs", "leg", "quadricipiti", "quads", "quadriceps"}},
        {"glutei", {"glutei", "gluteo", "glutes", "glute", "abduttori"}},
        {"femorali", {"femorali", "hamstrings", "hamstring"}},
        {"adduttori", {"adduttori", "adductors"}},
        {"polpacci", {"polpacci", "polpaccio", "calves", "calf"}},
        {"collo", {"collo", "neck"}},
        {"full-body", {"full-body", "full body", "fullbody", "total body", "corpo intero"}},
        {"cardio", {"cardio", "cardo"}},
    };
    int keys = 0;
    for (const auto& [group, aliases] : table) {
        for (const QString& alias : aliases) {
            ++keys;
            EXPECT_EQ(canonicalMuscle(alias), QLatin1String(group)) << alias.toStdString();
            EXPECT_EQ(canonicalMuscle(alias.toUpper()), QLatin1String(group)) << alias.toStdString();
        }
    }
    // Counts the aliases listed above, so adding or removing one there means changing this number
    // too.
    EXPECT_EQ(keys, 71);
}

// A group's rank is its index in the canonical list, and an unknown name gets the list's size, 17,
// which sorts it after "altro" at 16. Ranking expects a canonical name: "gambe " with its trailing
// space is unknown here, although canonicalMuscle ignores outer spaces.
TEST(MuscleGroups, RankAndLabel) {
    const QStringList groups = canonicalMuscleGroups();
    ASSERT_EQ(groups.size(), 17);
    for (int i = 0; i < groups.size(); ++i) EXPECT_EQ(muscleGroupRank(groups[i]), i);
    EXPECT_EQ(muscleGroupRank(QStringLiteral("petto")), 0);
    EXPECT_EQ(muscleGroupRank(QStringLiteral("altro")), 16);
    EXPECT_EQ(muscleGroupRank(QStringLiteral("gambe ")), 17);

    // Hyphens become spaces and only the first letter of the whole label is raised, so "a-b-c"
    // reads "A b c".
    const struct {
        const char* in;
        const char* out;
    } labels[] = {{"full-body", "Full body"}, {"petto", "Petto"}, {"", ""}, {"a-b-c", "A b c"}};
    for (const auto& l : labels) EXPECT_EQ(muscleGroupLabel(QString::fromUtf8(l.in)), QString::fromUtf8(l.out)) << l.in;
}

// The afternoon keys are easily mixed up: "spuntino_pom" becomes "pre_merenda", while "merenda"
// becomes "spuntino_pomeriggio". Keys already in use, such as "cena" and "pre_merenda", come back
// as they are.
TEST(MealTypes, LegacyKeys) {
    const struct {
        const char* in;
        const char* out;
    } rows[] = {{"spuntino", "spuntino_mattina"}, {"spuntino_pom", "pre_merenda"}, {"merenda", "spuntino_pomeriggio"},
                {"spuntino_ser", "spuntino_sera"}, {"pasto", "pranzo"},        {"cena", "cena"},
                {"pre_merenda", "pre_merenda"}};
    for (const auto& r : rows) EXPECT_EQ(canonicalMealType(QString::fromUtf8(r.in)), QString::fromUtf8(r.out)) << r.in;
}

// A field counts only if it is a string with something besides spaces, and is trimmed. A blank
// name gives way to client_name, a numeric one to member_name, which comes before username. With
// no usable field the fallback is shown, "Cliente" unless the caller passes another.
TEST(PersonLabels, StaffLabel) {
    EXPECT_EQ(staffLabel(QJsonObject{{"name", "  "}, {"client_name", " Mara "}}), QStringLiteral("Mara"));
    EXPECT_EQ(staffLabel(QJsonObject{{"name", 5}, {"member_name", "Ugo"}, {"username", "ugo1"}}), QStringLiteral("Ugo"));
    EXPECT_EQ(staffLabel(QJsonObject{{"username", "luca"}}), QStringLiteral("luca"));
    EXPECT_EQ(staffLabel(QJsonObject{}), QStringLiteral("Cliente"));
    EXPECT_EQ(staffLabel(QJsonObject{}, QStringLiteral("Ospite")), QStringLiteral("Ospite"));
}

// Only the boolean true makes a day pass; the text "true" gives no label even with an option
// beside it. The option is added after a dot unless it is "Giornaliero", which would repeat the
// word already in the label.
TEST(PersonLabels, GuestAndDayPass) {
    EXPECT_EQ(guestOfLabel(QJsonObject{{"guest_of", " Anna "}}), QStringLiteral("ospite da Anna"));
    EXPECT_EQ(guestOfLabel(QJsonObject{{"guest_of", " "}}), QString());
    const struct {
        QJsonObject record;
        QString expected;
    } rows[] = {
        {QJsonObject{{"day_pass", true}, {"day_pass_option", "Giornaliero"}}, QStringLiteral("ingresso giornaliero")},
        {QJsonObject{{"day_pass", true}, {"day_pass_option", " Sala pesi "}},
         QString::fromUtf8("ingresso giornaliero · Sala pesi")},
        {QJsonObject{{"day_pass", true}}, QStringLiteral("ingresso giornaliero")},
        {QJsonObject{{"day_pass", "true"}, {"day_pass_option", "Sala pesi"}}, QString()},
        {QJsonObject{{"day_pass", false}}, QString()},
    };
    for (const auto& r : rows) EXPECT_EQ(dayPassLabel(r.record), r.expected);
}

TEST(ClientAvatarColor, HueFromTheNameHash) {
    const QColor abc = clientAvatarColor(QStringLiteral("abc"));
    // The hash multiplies by 31 and adds each character: 97*961 + 98*31 + 99 = 96354, and 96354
    // modulo 360 is 234.
    EXPECT_EQ(abc.hslHue(), 234);  // h = 96354
    // QColor keeps its components as rounded integers, so saturation and lightness are compared
    // within a tolerance.
    EXPECT_NEAR(abc.hslSaturationF(), 0.45, 0.01);
    EXPECT_NEAR(abc.lightnessF(), 0.50, 0.01);
    EXPECT_EQ(abc.alpha(), 255);
    EXPECT_EQ(clientAvatarColor(QStringLiteral("Mara Rossi")), clientAvatarColor(QStringLiteral("Mara Rossi")));
    // A long name overflows 31 bits and still gives a valid hue.
    EXPECT_TRUE(clientAvatarColor(QString(200, QLatin1Char('z'))).isValid());
}

// The order of the families matters, since Qt tries them from first to last. The size is in
// pixels, not points.
TEST(EmojiTextStyle, FallsBackThroughTheEmojiFonts) {
    const QFont font = emojiTextStyle(13);
    EXPECT_EQ(font.families(), (QStringList{"Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji"}));
    EXPECT_EQ(font.pixelSize(), 13);
}

}  // namespace muscle_groups_test
