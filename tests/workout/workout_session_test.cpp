// The session model of the player: start-up, set completion with carried
// values, rest kept as an end time, groups by rounds, dropsets, list edits,
// the completion payload and the snapshot that survives a restart.

#include "models/workout_session.h"
#include "utils/exercise_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace workout;

namespace {

// Every session in these tests starts from this fixed instant, so elapsed and rest times can be
// checked as exact offsets such as kNow + 60000 and do not depend on the machine's clock.
constexpr qint64 kNow = 1767258000000;  // 2026-01-01 09:00 UTC

// Passing an undefined QJsonValue leaves the "sets" key out altogether. A null would be inserted
// as a key, which is a different input to the session.
QJsonObject ex(const char* name, QJsonValue sets, const char* reps, int rest) {
    QJsonObject o{{"name", name}, {"reps", reps}, {"rest", rest}};
    if (!sets.isUndefined()) o.insert("sets", sets);
    return o;
}

QJsonObject workoutOf(const QJsonArray& blocks, bool completed = false) {
    return {{"id", "w1"}, {"title", "Spinta"}, {"exercises", blocks}, {"completed", completed}};
}

// The label simply repeats the kind. Neither "sets" nor "rounds" is written on the block, so the
// members' own "sets" are the counts a session can read from it.
QJsonObject group(const char* kind, const char* id, const QJsonArray& items, int rest = -1) {
    QJsonObject g{{"kind", kind}, {"id", id}, {"label", kind}, {"items", items}};
    Q_UNUSED(rest);
    return g;
}

// Starts at kNow, so startedAtMs is kNow for a workout that is not completed. With coop true the
// session also fills partnerExercises. It is returned by value, so each test changes its own
// session.
WorkoutSession started(const QJsonArray& blocks, bool coop = false) {
    WorkoutSession s;
    s.init(workoutOf(blocks), coop, kNow);
    return s;
}

}  // namespace

// Start-up meets three shapes of exercise here: one with logged sets, one with no "sets" key and
// one recognised as cardio from its reps text. Coop is on, so the partner's list is built from the
// same blocks.
TEST(WorkoutSessionStart, EntriesSetCountsAndPointer) {
    QJsonObject withPerf = ex("Curl", 3, "10", 60);
    QJsonArray perf;
    // Five logged sets stand against "sets": 3, with the first two completed, so the first open
    // set has index 2. The "extra" key shows that fields the session does not know stay in the
    // set's data.
    for (int i = 0; i < 5; ++i) perf.append(QJsonObject{{"reps", "8"}, {"completed", i < 2}, {"extra", i}});
    withPerf.insert("performance", perf);
    QJsonObject cardio{{"name", "Tapis roulant"}, {"reps", "20 min"}};
    WorkoutSession s = started({withPerf, QJsonObject{{"name", "Panca"}, {"reps", "8"}}, cardio}, true);

    ASSERT_EQ(s.exercises.size(), 3);
    EXPECT_EQ(s.exercises[0].sets.size(), 5);  // the list wins over "sets"
    EXPECT_EQ(s.exercises[0].sets[3].data.value("extra").toInt(), 3);
    EXPECT_EQ(s.partnerExercises[0].sets.size(), 3);  // the partner gets "sets" fresh ones
    EXPECT_FALSE(s.partnerExercises[0].sets[0].completed());
    // The block has no "sets" key, so the count falls back to 3.
    EXPECT_EQ(s.exercises[1].sets.size(), 3);
    // Nothing in the block flags it as cardio: the "20 min" in reps is enough, and its number
    // becomes duration_min.
    EXPECT_TRUE(s.exercises[2].isCardio());
    EXPECT_EQ(s.exercises[2].data.value("duration_min").toInt(), 20);
    // The first open set: exercise 0, set 2.
    EXPECT_EQ(s.currentExercise, 0);
    EXPECT_EQ(s.activeSet, 2);
    ASSERT_TRUE(s.startedAtMs);
}

// Two states that look alike must stay apart: a workout flagged completed opens closed, while one
// whose sets are all ticked but has no flag still starts as a running session.
TEST(WorkoutSessionStart, CompletedWorkoutOpensClosedAndAllDoneStaysAtZero) {
    QJsonObject done = ex("Curl", 1, "10", 60);
    done.insert("performance", QJsonArray{QJsonObject{{"completed", true}}});
    WorkoutSession closed;
    closed.init(workoutOf({done, ex("Panca", 2, "8", 60)}, true), false, kNow);
    EXPECT_TRUE(closed.completed);
    // No start time is set on a closed workout, which is why the tick five seconds later leaves
    // elapsedMs at 0. The toggle is refused too, even though exercise 1 still has two open sets.
    EXPECT_FALSE(closed.startedAtMs);
    EXPECT_EQ(closed.currentExercise, 0);
    closed.tickClock(kNow + 5000);
    EXPECT_EQ(closed.elapsedMs, 0);
    EXPECT_FALSE(closed.toggleActiveSet().changed);

    // With no open set to find, the pointer falls back to exercise 0, set 0, and not past the end
    // of a list.
    WorkoutSession all = started({done, done});
    EXPECT_EQ(all.currentExercise, 0);
    EXPECT_EQ(all.activeSet, 0);
}

// Follows what ticking a set writes into it. Typed values stay, an empty field takes the value of
// the earlier ticked set, and a first set with no reps takes the target if that is one whole
// number.
TEST(WorkoutSessionSets, CompletingCarriesValuesDefaultsAndStartsRest) {
    WorkoutSession s = started({ex("Panca", 3, "10", 90), ex("Alzate", 3, "8-12", 60)});
    // Set 1 typed, completed: the pointer moves to set 2 and the rest starts.
    s.setField(0, 0, "reps", "12");
    s.setField(0, 0, "weight", "40");
    // The Outcome carries the rest length and no time is passed in, so the countdown itself is a
    // separate startRest call, which needs the current time.
    Outcome o = s.toggleActiveSet();
    EXPECT_EQ(o.restSeconds, 90);
    EXPECT_EQ(s.activeSet, 1);
    // Set 2 empty: 12 and 40 carried over.
    s.toggleActiveSet();
    EXPECT_EQ(s.exercises[0].sets[1].text("reps"), "12");
    EXPECT_EQ(s.exercises[0].sets[1].text("weight"), "40");
    // First set of a range target: reps stay empty; of a whole target: the target.
    s.switchExercise(1);
    // "8-12" names no single number, so nothing is filled in. The whole target "10" further down
    // is copied into the first set.
    s.toggleActiveSet();
    EXPECT_EQ(s.exercises[1].sets[0].text("reps"), "");
    WorkoutSession t = started({ex("Panca", 2, "10", 0)});
    EXPECT_FALSE(t.toggleActiveSet().restSeconds);  // rest 0 never rests
    EXPECT_EQ(t.exercises[0].sets[0].text("reps"), "10");
}

// Ticking by row differs from ticking the active set: a row away from the pointer gives no rest
// and leaves the pointer alone. The second half checks that adding and removing sets keeps the
// stored count in step.
TEST(WorkoutSessionSets, RowTicksAndReopening) {
    WorkoutSession s = started({ex("Panca", 3, "10", 90), ex("Rematore", 1, "8", 60)});
    s.setField(0, 0, "reps", "9");
    // Row 0 is also the active set, so this tick moves the pointer to set index 1. That is the
    // state the next step needs.
    s.toggleSetRow(0, 0);
    // Set 3 ticked while set 2 is active: copies from set 1 (the nearest ticked), no rest, pointer stays.
    const Outcome o = s.toggleSetRow(0, 2);
    EXPECT_FALSE(o.restSeconds);
    EXPECT_EQ(s.activeSet, 1);
    EXPECT_EQ(s.exercises[0].sets[2].text("reps"), "9");
    // Reopening keeps values and the pointer.
    s.toggleSetRow(0, 2);
    EXPECT_FALSE(s.exercises[0].sets[2].completed());
    EXPECT_EQ(s.exercises[0].sets[2].text("reps"), "9");
    EXPECT_EQ(s.activeSet, 1);
    // The last open set of the last exercise starts no rest.
    s.switchExercise(1);
    // Panca still has two open sets at this point, so the rule looks at the last exercise alone
    // and not at the whole workout. Its own rest of 60 is not used.
    EXPECT_FALSE(s.toggleActiveSet().restSeconds);
    // Remove and add keep "sets" equal to the list; a single or ticked set is never removed.
    EXPECT_FALSE(s.removeSet(1, 0).changed);
    s.switchExercise(0);
    // Set index 2 was reopened above, so it may be removed. The list goes from 3 to 2 and back to
    // 3 with addSet; with the one set of Rematore the total is 4.
    s.removeSet(0, 2);
    EXPECT_EQ(s.exercises[0].sets.size(), 2);
    EXPECT_EQ(s.exercises[0].data.value("sets").toInt(), 2);
    s.addSet(0);
    EXPECT_EQ(s.exercises[0].setsValue(), 3);
    EXPECT_EQ(s.totalSets(), 4);
}

// After set 1 is ticked and set 2 removed, the list has one entry and activeSet is 1, equal to its
// size. Code that reads sets[activeSet] must therefore check the bound first.
TEST(WorkoutSessionSets, RemovingTheOnlyOpenSetPutsThePointerPastTheEnd) {
    WorkoutSession s = started({ex("Panca", 2, "10", 0), ex("Curl", 2, "10", 0)});
    s.toggleActiveSet();
    s.removeSet(0, 1);
    EXPECT_EQ(s.activeSet, 1);
    EXPECT_TRUE(s.exercises[0].allDone());
}

// The rest is held as an end time, here kNow + 90000, and each tick works out what is left from
// the time it is given. Late or skipped ticks therefore cannot add up to an error.
TEST(WorkoutSessionRest, CountsFromTheEndTime) {
    WorkoutSession s = started({ex("Panca", 3, "10", 90)});
    s.startRest(90, kNow);
    EXPECT_EQ(s.restLeft, 90);
    // The first tick one second later shows 88 (rounded toward zero from 89.x).
    RestTick t = s.restTick(kNow + 1000 + 300);
    EXPECT_EQ(t.kind, RestTick::counted);
    EXPECT_EQ(s.restLeft, 88);
    // A computer that slept: the countdown jumps, never drifts.
    t = s.restTick(kNow + 60000 + 500);
    EXPECT_EQ(s.restLeft, 29);
    // 900 ms are still left, but whole seconds round down to 0, and 0 ends the rest. Ending also
    // clears restEndsAtMs, so no later tick can find an old end time.
    t = s.restTick(kNow + 89000 + 100);
    EXPECT_EQ(t.kind, RestTick::ended);
    EXPECT_FALSE(s.resting);
    EXPECT_FALSE(s.restEndsAtMs);
}

// A group is flattened into consecutive exercises, and groupMembers gives their indices from the
// first one. Rounds run across the members: round 0 is the first set of each of the three.
TEST(WorkoutSessionGroups, SupersetOfThreeByRoundsWithGroupRest) {
    QJsonArray items{ex("Panca", 4, "10", 0), ex("Rematore", 4, "10", 0), ex("Croci", 4, "12", 0)};
    QJsonObject ss{{"kind", "superset"}, {"id", "g1"}, {"label", "Superset"}, {"sets", 4}, {"items", items}};
    WorkoutSession s = started({ss, ex("Curl", 3, "10", 60)});
    const QList<int> members = s.groupMembers(0);
    ASSERT_EQ(members, (QList<int>{0, 1, 2}));
    EXPECT_TRUE(s.isGroupStart(0));
    EXPECT_FALSE(s.isGroupStart(1));
    EXPECT_EQ(s.groupRounds(members), 4);
    // rest 0 on the first member: explicit zero never rests.
    s.exercises[0].data.insert("rest", 75);
    for (int round = 0; round < 4; ++round) {
        EXPECT_EQ(s.currentRound(members), round);
        // The first two ticks leave the round open, so they return no rest. The third completes
        // it, which starts the rest and raises roundsDone by one, after the last round too.
        EXPECT_FALSE(s.toggleSupersetCell(members, 0, round).restSeconds);
        EXPECT_FALSE(s.toggleSupersetCell(members, 1, round).restSeconds);
        const Outcome last = s.toggleSupersetCell(members, 2, round);
        EXPECT_EQ(last.restSeconds, 75) << "round " << round;
        EXPECT_EQ(s.roundsDone(members), round + 1);
    }
    // Empty once all four rounds are done, so a caller must test the result before using it as an
    // index.
    EXPECT_FALSE(s.currentRound(members));
    // The own pointer follows the first open set of the list: Curl.
    EXPECT_EQ(s.currentExercise, 3);
    EXPECT_EQ(s.activeSet, 0);
    // Unticking a cell of a done round starts nothing; ticking it again rests again.
    EXPECT_FALSE(s.toggleSupersetCell(members, 1, 3).restSeconds);
    EXPECT_EQ(s.toggleSupersetCell(members, 1, 3).restSeconds, 75);
}

// The members have 3 and 4 sets and the block says 3 rounds. The longest member decides, so the
// group has 4 rounds.
TEST(WorkoutSessionGroups, UnevenMembersDefaultRestAndAddedRound) {
    QJsonObject ss{{"kind", "circuit"}, {"id", "c1"}, {"label", "Circuito"}, {"rounds", 3},
                   {"items", QJsonArray{ex("A", 3, "10", 0), ex("B", 4, "x", 0)}}};
    WorkoutSession s = started({ss});
    const QList<int> m = s.groupMembers(0);
    EXPECT_TRUE(s.isCircuit(m));
    // The helper wrote an explicit 0, which means no rest. Only with the key gone does groupRest
    // fall back to its default of 90.
    s.exercises[0].data.remove("rest");
    EXPECT_EQ(s.groupRest(m), 90);
    EXPECT_EQ(s.groupRounds(m), 4);
    // Round 4 has only B: never done, ticking it starts no rest.
    EXPECT_FALSE(s.toggleSupersetCell(m, 1, 3).restSeconds);
    EXPECT_FALSE(s.roundDone(m, 3));
    // One set is added to each member whatever its length, so 3 and 4 become 4 and 5. The members
    // stay uneven, the round count goes from 4 to 5, and the stored "sets" follows the list.
    s.addSupersetRound(m);
    EXPECT_EQ(s.exercises[0].sets.size(), 4);
    EXPECT_EQ(s.exercises[1].sets.size(), 5);
    EXPECT_EQ(s.groupRounds(m), 5);
    EXPECT_EQ(s.exercises[1].data.value("sets").toInt(), 5);
}

// Takes one set through its life as a dropset: converted with its values as the first stage,
// extended, saved in joined form and reduced to a plain set again.
TEST(WorkoutSessionDropsets, ConvertEditSummariseAndSaveJoined) {
    WorkoutSession s = started({ex("Panca", 2, "10", 60)});
    s.setField(0, 0, "reps", "10");
    s.setField(0, 0, "weight", "40");
    s.convertToDropset(0, 0);
    // This reference points into the session's list, so it holds only while no call adds, removes
    // or replaces sets. The calls up to its last use change stages and the collapsed state only;
    // the plain set further down is fetched anew.
    SetEntry& set = s.exercises[0].sets[0];
    EXPECT_TRUE(WorkoutSession::isDropset(set));
    // Stage index 1 can be written straight after this without adding a stage, so the conversion
    // already made it. The summary leaves it out while it is empty.
    EXPECT_EQ(WorkoutSession::dropsetSummary(set), "10×40");
    s.setStageField(0, 0, 1, "reps", "8");
    s.setStageField(0, 0, 1, "weight", "30");
    // Adds stage index 2, which gets reps but no weight. A half-filled stage is shown in the
    // summary with a dot for the empty side.
    s.addDropsetStage(0, 0);
    s.setStageField(0, 0, 2, "reps", "6");
    EXPECT_EQ(WorkoutSession::dropsetSummary(set), "10×40, 8×30, 6×·");
    // A second conversion changes nothing, not even the collapsed state.
    s.toggleDropsetCollapsed(0, 0);
    // Converting again would otherwise overwrite the stages with a fresh pair. The collapsed state
    // is kept by the set's uid, not its index, so it stays with the set when the list changes.
    EXPECT_FALSE(s.convertToDropset(0, 0).changed);
    EXPECT_TRUE(s.collapsedDropsets.contains(set.uid));

    // The third stage has 6 reps and no weight, and it enters neither joined value: reps are 10 +
    // 8 = 18 and weights "40-30". It is still sent in the list of three stages.
    const QJsonObject saved = buildExercisePayload(s.exercises)[0].toObject()["performance"].toArray()[0].toObject();
    EXPECT_EQ(saved["reps"].toString(), "18");  // 10-8 summed by the reps rule
    EXPECT_EQ(saved["weight"].toString(), "40-30");
    EXPECT_TRUE(saved["is_dropset"].toBool());
    EXPECT_EQ(saved["stages"].toArray().size(), 3);

    // Removing down to one stage and then the last one makes a plain set again.
    s.removeDropsetStage(0, 0, 0);
    s.removeDropsetStage(0, 0, 1);
    EXPECT_EQ(WorkoutSession::dropsetStages(s.exercises[0].sets[0]).size(), 1);
    s.removeDropsetStage(0, 0, 0);
    const SetEntry& plain = s.exercises[0].sets[0];
    EXPECT_FALSE(WorkoutSession::isDropset(plain));
    EXPECT_EQ(plain.text("reps"), "8");
    EXPECT_EQ(plain.text("weight"), "30");
    EXPECT_FALSE(plain.data.contains("stages"));
    SetEntry onlyWeight = SetEntry::blank();
    onlyWeight.data.insert("stages", QJsonArray{QJsonObject{{"reps", ""}, {"weight", "40"}}});
    EXPECT_EQ(WorkoutSession::dropsetSummary(onlyWeight), "·×40");
    EXPECT_EQ(WorkoutSession::dropsetSummary(SetEntry::blank()), "vuoto");
}

// Removing an exercise before the current one must lower the pointer, so that it stays on the same
// exercise: C moves from index 2 to 1 and so does currentExercise.
TEST(WorkoutSessionEdits, RemovingRepairsThePointerAndSwapGivesFreshSets) {
    WorkoutSession s = started({ex("A", 2, "10", 0), ex("B", 2, "10", 0), ex("C", 2, "10", 0)});
    s.switchExercise(2);
    s.removeExercise(0);
    EXPECT_EQ(s.currentExercise, 1);
    EXPECT_EQ(s.exercises[1].name(), "C");
    s.removeExercise(1);  // the current, last one: the new last
    EXPECT_EQ(s.currentExercise, 0);
    EXPECT_FALSE(s.removeExercise(0).changed);  // never the only one

    WorkoutSession w = started({ex("Panca", 2, "10", 0)});
    // The flag is put on the old entry only and the replacement has none, so a cardio result after
    // the swap can only have been carried over.
    w.exercises[0].data.insert("is_cardio", true);
    w.toggleActiveSet();
    // The library's "id" is stored as "exercise_id". The swap keeps the number of sets, 2, but not
    // their progress: the set ticked just before is open again.
    w.applySwap(0, QJsonObject{{"id", "lib-9"}, {"name", "Chest press"}, {"muscle_group", "petto"}, {"video_id", "v9"}},
                true);
    const ExerciseEntry& e = w.exercises[0];
    EXPECT_EQ(e.name(), "Chest press");
    EXPECT_EQ(e.text("exercise_id"), "lib-9");
    EXPECT_EQ(e.completedCount(), 0);
    EXPECT_EQ(e.sets.size(), 2);
    EXPECT_TRUE(e.isCardio());  // kept from the old entry
}

// Both lists live in one session, each with its own exercise and set pointer. The chosen tab
// decides which pair toggleActiveSet and nextExercise act on.
TEST(WorkoutSessionCoop, PartnerTabMovesOnlyThePartnerPointer) {
    WorkoutSession s = started({ex("A", 2, "10", 30), ex("B", 2, "10", 30)}, true);
    s.switchCoopTab(1);
    s.toggleActiveSet();
    EXPECT_EQ(s.partnerActiveSet, 1);
    EXPECT_EQ(s.activeSet, 0);
    EXPECT_TRUE(s.partnerExercises[0].sets[0].completed());
    EXPECT_FALSE(s.exercises[0].sets[0].completed());
    s.nextExercise();
    EXPECT_EQ(s.partnerCurrentExercise, 1);
    EXPECT_EQ(s.currentExercise, 0);
    // pointerExercise follows the tab, so it is back to 0 although the partner is on exercise 1.
    // The partner's ticked set is not in the count either.
    s.switchCoopTab(0);
    EXPECT_EQ(s.pointerExercise(), 0);
    EXPECT_EQ(s.completedSets(), 0);
}

// Dash-separated numbers are summed, so "8-12" gives 20. Other text gives its leading number,
// "3x10" giving 3, and text with none gives "0". In " -3 " the dash comes first after trimming, so
// it is a sign and not a separator.
TEST(WorkoutSessionPayload, RepsRuleTable) {
    const struct {
        QJsonValue in;
        const char* out;
    } cases[] = {{"8-12", "20"}, {"", "0"}, {"12", "12"}, {"3x10", "3"}, {"08", "8"}, {"12-10-8", "30"},
                 {"12 reps", "12"}, {"abc", "0"}, {QJsonValue(), "0"}, {QJsonValue(15), "15"}, {" -3 ", "-3"}};
    for (const auto& c : cases) EXPECT_EQ(sanitizeRepsForBackend(c.in), c.out) << QJsonDocument(QJsonArray{c.in}).toJson().constData();
}

// The exact key lists matter: "rest" is in the input but is not sent, and a set carries five
// fields without its uid. QJsonObject returns keys sorted, so the expected lists are alphabetical.
TEST(WorkoutSessionPayload, ExerciseResultsKeepKeysAndNotes) {
    QJsonObject spaced = ex("A", 1, "8-12", 0);
    spaced.insert("note", "   ");
    QJsonObject bare{{"name", "B"}};
    WorkoutSession s = started({spaced, bare});
    // The key is removed after start-up so that it is absent whatever start-up stored. The payload
    // must then still have "sets", as a null. An empty note is left out, while one made of spaces
    // is kept as typed.
    s.exercises[1].data.remove("sets");
    s.exercises[1].data.insert("note", "");
    s.setField(0, 0, "reps", "10");
    const QJsonArray out = buildExercisePayload(s.exercises);
    const QJsonObject a = out[0].toObject();
    EXPECT_EQ(a.keys(), (QStringList{"name", "note", "performance", "reps", "sets"}));
    EXPECT_EQ(a["note"].toString(), "   ");
    EXPECT_EQ(a["reps"].toString(), "8-12");  // the target as stored
    EXPECT_EQ(a["performance"].toArray()[0].toObject()["reps"].toString(), "10");
    EXPECT_EQ(a["performance"].toArray()[0].toObject().keys(),
              (QStringList{"completed", "distance", "duration", "reps", "weight"}));
    const QJsonObject b = out[1].toObject();
    EXPECT_FALSE(b.contains("note"));
    EXPECT_TRUE(b["sets"].isNull());
}

// Minutes are padded to two digits below an hour, and hours are shown without padding from 3600
// on: 3729 is 1 hour, 2 minutes and 9 seconds. The session duration drops seconds, so 45 min 30 s
// reads "45 min".
TEST(WorkoutSessionText, ElapsedAndDurationTable) {
    EXPECT_EQ(formatElapsed(425), "07:05");
    EXPECT_EQ(formatElapsed(59 * 60 + 59), "59:59");
    EXPECT_EQ(formatElapsed(3600), "1:00:00");
    EXPECT_EQ(formatElapsed(3729), "1:02:09");
    EXPECT_EQ(fmtSessionDuration(60), "1 min");
    EXPECT_EQ(fmtSessionDuration(45 * 60 + 30), "45 min");
    EXPECT_EQ(fmtSessionDuration(3900), "1h 5min");
}

// One ending is cut per word, once: "lunges" loses its s, "lunge" its e, and "press" keeps its
// double s. Short forms are expanded, and splitting at each space leaves an empty token between
// two spaces.
TEST(WorkoutSessionVideos, TokensAndMatching) {
    const struct {
        const char* in;
        QStringList tokens;
    } cases[] = {{"running", {"runn"}},      {"pressed", {"press"}},  {"press", {"press"}},
                 {"squats", {"squat"}},      {"lunges", {"lunge"}},   {"lunge", {"lung"}},
                 {"OHP manubri", {"overhead", "press", "manubri"}}, {"Curl bi", {"curl", "bicep"}},
                 {"a  b", {"a", "", "b"}}};
    for (const auto& c : cases) {
        // The tokens have no fixed order, so both lists are sorted before they are compared.
        QStringList got = normalizeTokens(c.in).values();
        got.sort();
        QStringList want = c.tokens;
        want.sort();
        EXPECT_EQ(got, want) << c.in;
    }
    const QList<QPair<QString, QString>> ids{{"Panca piana con manubri", "v1"}, {"Bicep curl", "v2"},
                                             {"Panca piana bilanciere", "v3"}, {"Squat", "v4"}};
    EXPECT_EQ(fuzzyMatchVideo("Panca piana db", ids), "v1");  // score 2, the first of equals wins
    // Word order does not count: "bi" becomes "bicep", so both tokens are found in "Bicep curl". A
    // match needs two shared tokens, which is why "Squat bulgaro" finds nothing.
    EXPECT_EQ(fuzzyMatchVideo("Curl bi", ids), "v2");
    EXPECT_FALSE(fuzzyMatchVideo("Squat bulgaro", ids));  // one shared token
}

TEST(WorkoutSessionVideos, LibraryFillsOnlyWhatIsMissing) {
    QJsonObject hasUrl = ex("Panca piana", 1, "8", 0);
    hasUrl.insert("video_url", "https://cdn.example/panca.mp4");
    QJsonObject nullUrl = ex("Squat", 1, "8", 0);
    // The text "null" counts as no address, so this exercise is filled from the library, while the
    // first one keeps its own video_url and gets no video_id beside it.
    nullUrl.insert("video_url", "null");
    WorkoutSession s = started({hasUrl, nullUrl, ex("Panca piana db", 1, "8", 0)});
    // The order of this list decides ties. The entry with an empty name is there to show that it
    // matches nothing.
    syncVideoIds(s.exercises, {QJsonObject{{"name", "Panca piana"}, {"video_id", "p1"}},
                               QJsonObject{{"name", "Squat"}, {"video_url", "/v/squat.mp4"}, {"video_id", "s1"}},
                               QJsonObject{{"name", "Panca piana con manubri"}, {"video_id", "p2"}},
                               QJsonObject{{"name", ""}, {"video_id", "zz"}}});
    EXPECT_FALSE(s.exercises[0].data.contains("video_id"));
    EXPECT_EQ(s.exercises[1].text("video_url"), "/v/squat.mp4");
    EXPECT_EQ(s.exercises[2].text("video_id"), "p1");  // "panca"+"piana" score 2, first in the library
}

// A copy is taken 10 s into the session with a rest running, then read back by new sessions at two
// later times. The rest is restored from its end time, so the time in between counts as rested.
TEST(WorkoutSessionSnapshot, RestoresProgressPointerAndRestEndTime) {
    const QJsonArray blocks{ex("Panca", 3, "10", 90), ex("Curl", 2, "12", 60)};
    WorkoutSession s = started(blocks);
    s.setField(0, 0, "weight", "50");
    s.toggleActiveSet();
    s.startRest(90, kNow + 10000);
    s.setNote(1, "  presa stretta ");
    // The copy goes through JSON text and back, as a stored one must, so a value that does not
    // survive the format would show up here.
    const QJsonObject copy = QJsonDocument::fromJson(QJsonDocument(s.snapshot()).toJson()).object();

    WorkoutSession later;
    later.init(workoutOf(blocks), false, kNow + 40000);
    // The session was started at kNow + 40000, and restoring moves the start back to kNow. The
    // rest ends at kNow + 10000 + 90000, which leaves 60 seconds. The note comes back without its
    // outer spaces.
    ASSERT_TRUE(later.restore(copy, kNow + 40000));
    EXPECT_TRUE(later.exercises[0].sets[0].completed());
    EXPECT_EQ(later.exercises[0].sets[0].text("weight"), "50");
    EXPECT_EQ(later.exercises[1].text("note"), "presa stretta");
    EXPECT_EQ(later.activeSet, 1);
    EXPECT_EQ(later.startedAtMs, kNow);
    EXPECT_TRUE(later.resting);
    EXPECT_EQ(later.restLeft, 60);
    EXPECT_EQ(later.restEndsAtMs, kNow + 100000);

    // After the end time the rest is over; another workout's copy is refused.
    WorkoutSession afterRest;
    afterRest.init(workoutOf(blocks), false, kNow + 200000);
    ASSERT_TRUE(afterRest.restore(copy, kNow + 200000));
    EXPECT_FALSE(afterRest.resting);
    QJsonObject other = workoutOf(blocks);
    other.insert("id", "w2");
    WorkoutSession w2;
    // The same exercises under another workout id: the id alone makes the copy unusable. The last
    // check gives an object whose version is text and which has no workout at all.
    w2.init(other, false, kNow);
    EXPECT_FALSE(w2.restore(copy, kNow));
    EXPECT_FALSE(w2.restore(QJsonObject{{"version", "x"}}, kNow));
}

// The plan lists one done flag and one weight per set. setIndex counts from 0, so 1 is the second
// set. Its weight is still empty because 40 is carried over when the set is ticked, not before.
TEST(WorkoutSessionPlan, LiveNotificationPlan) {
    WorkoutSession s = started({ex("Panca", 2, "10", 90)});
    s.setField(0, 0, "weight", "40");
    s.toggleActiveSet();
    const QJsonObject plan = s.buildWorkoutPlan();
    EXPECT_EQ(plan["title"].toString(), "Spinta");
    EXPECT_EQ(plan["setIndex"].toInt(), 1);
    const QJsonObject e = plan["exercises"].toArray()[0].toObject();
    EXPECT_EQ(e["sets"].toInt(), 2);
    EXPECT_EQ(e["targetReps"].toString(), "10");
    EXPECT_EQ(e["done"].toArray(), (QJsonArray{true, false}));
    EXPECT_EQ(e["weights"].toArray(), (QJsonArray{"40", ""}));
}

// Two log entries point outside the workout, at 7 and -1, and are passed over without stopping the
// others. The result is still true because the first two were applied.
TEST(WorkoutSessionLogs, ReconcileSkipsBadIndicesAndMovesThePointer) {
    WorkoutSession s = started({ex("Panca", 2, "10", 0), ex("Curl", 2, "10", 0)});
    EXPECT_TRUE(s.reconcileLogs({QJsonObject{{"exerciseIndex", 0}, {"setIndex", 0}, {"weight", "40"}, {"reps", "9"}},
                                 QJsonObject{{"exerciseIndex", 0}, {"setIndex", 1}, {"weight", ""}},
                                 QJsonObject{{"exerciseIndex", 7}, {"setIndex", 0}},
                                 QJsonObject{{"exerciseIndex", -1}, {"setIndex", 0}}}));
    EXPECT_EQ(s.exercises[0].sets[0].text("weight"), "40");
    // An entry marks its set completed even when its weight is empty. That finishes Panca, so the
    // pointer moves on to the first set of Curl.
    EXPECT_TRUE(s.exercises[0].sets[1].completed());
    EXPECT_EQ(s.currentExercise, 1);
    EXPECT_EQ(s.activeSet, 0);
}

TEST(ExerciseHelpers, TypeLabelsColoursAndCatalogueLinks) {
    // A video page address gives no catalogue link, even though the entry also has a video_id that
    // would give one by itself, as the next line shows.
    EXPECT_FALSE(exercise::catalogueVideoUrl({{"video_url", "https://www.youtube.com/watch?v=1"}, {"video_id", "a"}}));
    EXPECT_TRUE(exercise::catalogueVideoUrl({{"video_id", "a"}})->endsWith("/static/videos/a.mp4"));
    EXPECT_EQ(exercise::exerciseTypeLabel("  CARDIO "), "Cardio");
    EXPECT_EQ(exercise::exerciseTypeLabel("compound"), "Compound");
    EXPECT_EQ(exercise::exerciseTypeLabel(""), "");
    EXPECT_EQ(exercise::difficultyColor("Beginner"), exercise::difficultyColor("other"));
    EXPECT_NE(exercise::difficultyColor("beginner"), exercise::difficultyColor("advanced"));
    // The text "null" is passed over, and a video_id that is already a full address is used as it
    // stands instead of being built into a catalogue path.
    EXPECT_EQ(exercise::playerVideoUrl({{"video_url", "null"}, {"video_id", "https://x/y.mp4"}}), "https://x/y.mp4");
}

// Stored copies as a fuzzer mutated them: times far outside what a clock
// gives once overflowed the arithmetic of the clock and the rest. Each is
// refused as a whole number first; the fresh start stays, the rest is off.
TEST(WorkoutSessionHostile, StoredTimesOutOfRangeKeepTheFreshStartAndNoRest) {
    const QJsonArray blocks{ex("Panca", 3, "10", 90)};
    const QJsonObject sound = started(blocks).snapshot();
    // One minute after the stored start, so startedAtMs shows which start was used: now for a
    // refused one, kNow for an accepted one.
    const qint64 now = kNow + 60000;
    // A default QJsonValue is null and not undefined, so the cases with none store a null end
    // time.
    const QJsonValue none;
    struct Case {
        const char* name;
        QJsonValue started, ends;
        qint64 startedAt;
        bool resting;
        int left;
    };
    // 2^63 is one past the largest qint64, and converting a double outside that range is undefined
    // in C++, so the check must come before the conversion. The sound copy at the end shows that
    // good times are still accepted.
    const QList<Case> cases{
        {"a start of 1e300", 1e300, none, now, false, 0},
        {"a start of -1e300", -1e300, none, now, false, 0},
        {"a start of 2^63", 9223372036854775808.0, none, now, false, 0},
        {"a start before the epoch", -5.0, none, now, false, 0},
        {"a rest ending at 1e300", double(kNow), 1e300, kNow, false, 0},
        {"a rest ending at -1e300", double(kNow), -1e300, kNow, false, 0},
        {"a rest ending at -2^63", double(kNow), -9223372036854775808.0, kNow, false, 0},
        {"a rest ending past the longest rest", double(kNow), double(now) + 3.0e12, kNow, false, 0},
        {"a sound copy", double(kNow), double(now + 30000), kNow, true, 30},
    };
    for (const Case& c : cases) {
        QJsonObject copy = sound;
        copy.insert("started_at_ms", c.started);
        if (!c.ends.isUndefined()) copy.insert("rest_ends_at_ms", c.ends);
        WorkoutSession later;
        later.init(workoutOf(blocks), false, now);
        // A bad time does not make the whole copy unusable: restore still succeeds, and only the
        // start or the rest falls back.
        ASSERT_TRUE(later.restore(copy, now)) << c.name;
        EXPECT_EQ(later.startedAtMs, c.startedAt) << c.name;
        EXPECT_EQ(later.resting, c.resting) << c.name;
        EXPECT_EQ(later.restLeft, c.left) << c.name;
        later.tickClock(now + 5000);
        // These calls do the arithmetic that far-off times would overflow. With a refused start 5
        // s have passed, with the stored one 65 s, and the sound rest has gone from 30 to 25.
        EXPECT_EQ(later.durationSecondsAt(now + 5000), (now + 5000 - c.startedAt) / 1000) << c.name;
        EXPECT_EQ(later.restTick(now + 5000).left, c.resting ? 25 : 0) << c.name;
    }
}

// Workouts far past any plan: a million sets once took 13.5 s and 676 MB
// to open. Sets and exercises stop at the limits and the session says so.
TEST(WorkoutSessionHostile, SetAndExerciseCountsStopAtTheLimits) {
    // Three oversized inputs, each past a limit in its own way: too many exercises, too many
    // logged sets in one exercise, and too many members inside a single group.
    QJsonArray many;
    for (int k = 0; k < 5000; ++k) many.append(ex("Curl", 3, "10", 60));
    QJsonArray longLog;
    for (int k = 0; k < 5000; ++k) longLog.append(QJsonObject{{"reps", "10"}, {"weight", "20"}, {"completed", true}});
    QJsonObject logged = ex("Panca", 5000, "10", 60);
    logged.insert("performance", longLog);
    QJsonArray wideGroup;
    for (int k = 0; k < 400; ++k) wideGroup.append(ex("Affondi", 4, "12", 30));
    struct Case {
        const char* name;
        QJsonArray blocks;
        qsizetype exercises;
        qsizetype firstSets;
        bool trimmed;
    };
    // The last case sits exactly on the limit and must not count as trimmed. A group's members
    // count as exercises, so 400 of them are cut like a plain list.
    const QList<Case> cases{
        {"\"sets\": 1,000,000", {ex("Panca", 1'000'000, "10", 60)}, 1, kMaxSetsPerExercise, true},
        {"\"sets\": 10,000,000", {ex("Panca", 10'000'000, "10", 60)}, 1, kMaxSetsPerExercise, true},
        {"\"sets\": 1e300 (read as missing, like any count past 9e18)", {ex("Panca", 1e300, "10", 60)}, 1, 3, false},
        {"5,000 exercises", many, kMaxExercisesPerWorkout, 3, true},
        {"a performance of 5,000 sets", {logged}, 1, kMaxSetsPerExercise, true},
        {"a superset of 400 members", {group("superset", "g1", wideGroup)}, kMaxExercisesPerWorkout, 4, true},
        {"a plan as large as the limits", {ex("Panca", kMaxSetsPerExercise, "10", 60)}, 1, kMaxSetsPerExercise, false},
    };
    for (const Case& c : cases) {
        WorkoutSession s = started(c.blocks, true);
        EXPECT_EQ(s.exercises.size(), c.exercises) << c.name;
        EXPECT_EQ(s.partnerExercises.size(), c.exercises) << c.name;
        ASSERT_FALSE(s.exercises.isEmpty()) << c.name;
        EXPECT_EQ(s.exercises[0].sets.size(), c.firstSets) << c.name;
        // The stored count is cut together with the list. If it kept 1,000,000, the payload and
        // the partner's fresh sets would no longer agree with the sets shown.
        EXPECT_EQ(s.exercises[0].setsValue(), c.firstSets) << c.name;
        EXPECT_EQ(s.partnerExercises[0].sets.size(), c.firstSets) << c.name;
        EXPECT_EQ(s.trimmed, c.trimmed) << c.name;
        EXPECT_LE(buildExercisePayload(s.exercises).size(), kMaxExercisesPerWorkout) << c.name;
    }
    // At the limit no set is added; a stored copy past it is cut as it is read.
    WorkoutSession full = started({ex("Panca", 1'000'000, "10", 60)});
    EXPECT_FALSE(full.addSet(0).changed);
    EXPECT_EQ(full.exercises[0].sets.size(), kMaxSetsPerExercise);
    WorkoutSession sound = started({ex("Panca", 3, "10", 60)});
    EXPECT_FALSE(sound.trimmed);
    QJsonObject copy = sound.snapshot();
    QJsonObject stored = copy.value("exercises").toArray().first().toObject();
    stored.insert("performance", longLog);
    copy.insert("exercises", QJsonArray{stored});
    // restore accepts the copy and cuts it. The trimmed flag was false after init, so it is the
    // restore that raises it.
    ASSERT_TRUE(sound.restore(copy, kNow));
    EXPECT_EQ(sound.exercises[0].sets.size(), kMaxSetsPerExercise);
    EXPECT_TRUE(sound.trimmed);
}
