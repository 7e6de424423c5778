// The client builder's exercise search: a table of queries over one small
// catalogue with the expected ranking (names and scores), for prefixes,
// whole words, near misses, accents, word order, ids and muscles, and the
// muscle and type filters; the edit distance; the filter menus.

#include "models/exercise_search.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The keys are those of a catalogue entry. Names and muscles are read as UTF-8, so accented
// letters stay single characters.
QJsonObject ex(const char* id, const char* name, const char* muscle, const char* type) {
    return {{"id", id}, {"name", QString::fromUtf8(name)}, {"muscle", QString::fromUtf8(muscle)}, {"type", type}};
}

// The order matters: equal scores keep it, a blank query returns it unchanged, and muscleKeyAt is
// called with these positions. Muscles are spelled in several ways and one type has a capital on
// purpose, so that matching by key and matching by exact text can be told apart.
QList<QJsonObject> catalogue() {
    // An empty muscle beside a filled muscle_group, for the fallback between the two fields.
    QJsonObject dip = ex("ex-7", "Dip alle parallele", "", "forza");
    dip.insert("muscle_group", "pettorali");
    return {ex("ex-1", "Curl con bilanciere", "Bicipiti", "forza"),   // 0
            ex("ex-2", "Leg curl", "Femorali", "forza"),              // 1
            ex("ex-3", "Hammercurl", "Bicipiti", "Forza"),            // 2
            ex("squat-bulgaro", "Squat bulgaro", "gambe", "forza"),   // 3
            ex("bench-press", "Panca piana", "petto", "forza"),       // 4
            ex("ex-6", "Croci ai cavi", "Chest", "forza"),            // 5
            dip,                                                      // 6
            ex("ex-8", "Tapis roulant", "cardio", "cardio"),          // 7
            ex("ex-9", "Panca inclinata", "petto", "forza"),          // 8
            ex("ex-10", "Alzate laterali", "Spalle", "forza")};       // 9
}

// "Name:score" per hit, in result order.
QStringList ranking(const ExerciseSearchIndex& index, const QString& query, const QString& muscle, const QString& type) {
    QStringList out;
    // A hit holds a position in the index's own list, so its name has to be looked up through
    // all().
    for (const ExerciseSearchIndex::Hit& h : index.search(query, muscle, type))
        out << index.all().at(h.index).value("name").toString() + QLatin1Char(':') + QString::number(h.score);
    return out;
}

struct SearchCase {
    const char* what;
    const char* query;
    const char* muscle;
    const char* type;
    QStringList expected;
};

TEST(ExerciseSearch, RanksQueriesAsTheTableSays) {
    const ExerciseSearchIndex index(catalogue());
    // With nothing to match, each exercise is kept with a score of 0.
    const QStringList library{"Curl con bilanciere:0", "Leg curl:0",       "Hammercurl:0",      "Squat bulgaro:0",
                              "Panca piana:0",         "Croci ai cavi:0",  "Dip alle parallele:0", "Tapis roulant:0",
                              "Panca inclinata:0",     "Alzate laterali:0"};
    // Each token adds its best score: 11 at the start of the name, 6 as a whole word, 2 for a near
    // miss, 1 inside a word or in the id. "curl bilanciere" gives 11 + 6 = 17. "piana" also finds
    // "Panca inclinata" with 2, because it is two edits from "panca" and five letters allow two.
    // "sqt" is two edits from "squat", but its three letters allow one. Every token must match
    // something, or the exercise is dropped.
    const SearchCase cases[] = {
        {"prefix 11, whole word 6, inside a word 1", "curl", "Tutti", "Tutti",
         {"Curl con bilanciere:11", "Leg curl:6", "Hammercurl:1"}},
        {"two tokens add up", "curl bilanciere", "Tutti", "Tutti", {"Curl con bilanciere:17"}},
        {"word order does not matter", "bilanciere curl", "Tutti", "Tutti", {"Curl con bilanciere:17"}},
        {"capitals and outer blanks", "  CURL  Bilanciere ", "Tutti", "Tutti", {"Curl con bilanciere:17"}},
        {"typo of five letters: allowance 2", "squot", "Tutti", "Tutti", {"Squat bulgaro:2"}},
        {"missing letter of four: allowance 1", "sqat", "Tutti", "Tutti", {"Squat bulgaro:2"}},
        {"too short for its length difference", "sqt", "Tutti", "Tutti", {}},
        {"two typos in two words", "pamca pianna", "Tutti", "Tutti", {"Panca piana:4", "Panca inclinata:4"}},
        {"an accent reads as one letter off", "pànca", "Tutti", "Tutti", {"Panca piana:2", "Panca inclinata:2"}},
        {"accented typo of a longer word", "lateràli", "Tutti", "Tutti", {"Alzate laterali:2"}},
        {"near miss on the muscle word", "peto", "Tutti", "Tutti", {"Panca piana:2", "Panca inclinata:2"}},
        {"a token found nowhere drops the exercise", "panca xyz", "Tutti", "Tutti", {}},
        {"found only in the id (dashes as blanks)", "bench", "Tutti", "Tutti", {"Panca piana:1"}},
        {"a whole word beats a near miss", "piana", "Tutti", "Tutti", {"Panca piana:6", "Panca inclinata:2"}},
        {"blank query: the library in order", "   ", "Tutti", "Tutti", library},
        {"muscle filter by canonical key (Chest, pettorali)", "", "petto", "Tutti",
         {"Panca piana:0", "Croci ai cavi:0", "Dip alle parallele:0", "Panca inclinata:0"}},
        {"muscle filter with a query", "curl", "bicipiti", "Tutti", {"Curl con bilanciere:11", "Hammercurl:1"}},
        {"type filter keeps letter case", "curl", "Tutti", "forza", {"Curl con bilanciere:11", "Leg curl:6"}},
        {"type filter alone", "", "Tutti", "cardio", {"Tapis roulant:0"}},
        {"both filters with a typo", "panka", "petto", "forza", {"Panca piana:2", "Panca inclinata:2"}},
    };
    // The expected lists fix the order as well as the scores, so a change in how ties are ordered
    // fails here too.
    for (const SearchCase& c : cases)
        EXPECT_EQ(ranking(index, QString::fromUtf8(c.query), QString::fromLatin1(c.muscle), QString::fromLatin1(c.type)),
                  c.expected)
            << c.what << " (query \"" << c.query << "\")";
}

TEST(ExerciseSearch, EditDistanceAndAllowance) {
    // Against an empty text the distance is the other one's length. Swapped letters are not a
    // single edit: "curl" and "lurc" differ in two places and give 2. An accented letter is one
    // substitution.
    struct Case {
        const char *a, *b;
        int distance;
    } cases[] = {{"", "abc", 3}, {"abc", "", 3}, {"squat", "squat", 0}, {"kitten", "sitting", 3},
                 {"flaw", "lawn", 2}, {"pànca", "panca", 1}, {"curl", "lurc", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(ExerciseSearchIndex::levenshtein(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.distance)
            << c.a << " / " << c.b;
    // The pairs sit on the edges of the steps: up to 4 letters one edit, 5 to 8 two, from 9 on
    // three, with no further growth for long words.
    const std::pair<int, int> allowances[] = {{1, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}, {30, 3}};
    for (const auto& [length, k] : allowances) EXPECT_EQ(ExerciseSearchIndex::allowance(length), k) << length;
}

TEST(ExerciseSearch, FilterChoicesAndMuscleKeys) {
    const ExerciseSearchIndex index(catalogue());
    // Types are listed once per spelling, since the type filter compares letter case. The order is
    // alphabetical first and puts the small letter before the capital, unlike plain code point
    // order.
    EXPECT_EQ(index.typeFilters(), (QStringList{"cardio", "forza", "Forza"}));
    // Each key appears once however it was spelled, and only if the catalogue has it. The order is
    // neither alphabetical nor that of the catalogue, so sorting the menu would break this.
    EXPECT_EQ(index.muscleFilters(), (QStringList{"petto", "spalle", "bicipiti", "gambe", "femorali", "cardio"}));
    EXPECT_EQ(index.muscleKeyAt(5), QStringLiteral("petto")) << "Chest";
    EXPECT_EQ(index.muscleKeyAt(6), QStringLiteral("petto")) << "blank muscle falls back to muscle_group";
    // Having no muscle at all is kept apart from having an unknown one: the first gives an empty
    // key, the second "altro".
    EXPECT_EQ(ExerciseSearchIndex::muscleKeyOf(QJsonObject{{"name", "X"}}), QString());
    EXPECT_EQ(ExerciseSearchIndex::muscleKeyOf(QJsonObject{{"muscle", "boh"}}), QStringLiteral("altro"));

    // An index built without a catalogue must answer with empty lists, also when search is called
    // with the query alone.
    const ExerciseSearchIndex empty;
    EXPECT_TRUE(empty.typeFilters().isEmpty());
    EXPECT_TRUE(empty.muscleFilters().isEmpty());
    EXPECT_TRUE(empty.search("panca").isEmpty());
}

}  // namespace
