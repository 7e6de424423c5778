// The library folder tree: rows for open folders, search, focus and the
// unassigned group, pending memberships over the server's list, subtree
// counts, deepest-first deletion order, move-dialog entries and the folder
// accent, on a small nested fixture and on cycles in the parent links.

#include "models/library_tree.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {

using library::Kind;
using library::LibraryTree;
using library::Row;

QJsonObject folder(const char* id, const char* name, const char* parent, QStringList items, Kind kind = Kind::workouts) {
    QJsonObject f{{"id", id}, {"parent_id", parent ? QJsonValue(parent) : QJsonValue(QJsonValue::Null)}};
    if (name) f.insert("name", name);
    f.insert(kind == Kind::workouts ? "workout_ids" : "split_ids", QJsonArray::fromStringList(items));
    return f;
}

QJsonObject workout(const char* id, const char* title) { return {{"id", id}, {"title", title}}; }

// Forza
//   Principianti: w1 "Panca piana", w2 "Squat base"
//   Avanzati: w3 "Stacco pesante"
// Cardio: w2, w4 "Corsa lenta", ghost id "w9"
// (none): w5 "Addome express", w6 "addome tonico"
class LibraryTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.setFolders({folder("f-forza", "Forza", nullptr, {}),
                         folder("f-princ", "Principianti", "f-forza", {"w2", "w1"}),
                         folder("f-avz", "Avanzati", "f-forza", {"w3"}),
                         folder("f-cardio", "Cardio", nullptr, {"w2", "w4", "w9"})});
        tree.setItems({workout("w1", "Panca piana"), workout("w2", "Squat base"), workout("w3", "Stacco pesante"),
                       workout("w4", "Corsa lenta"), workout("w5", "Addome express"), workout("w6", "addome tonico")});
    }
    // The rows as short texts: "F:name(count)[+]" for folders, "name@depth" for items.
    QStringList shown(const library::ViewState& state) const {
        QStringList out;
        const library::Rows rows = tree.rows(state);
        for (const Row& r : rows.rows) {
            switch (r.type) {
            case Row::folder:
                out << QStringLiteral("F:%1(%2)%3").arg(tree.folders()[r.index].name).arg(r.count).arg(r.expanded ? "+" : "");
                break;
            case Row::item: out << QStringLiteral("%1@%2").arg(tree.itemName(r.index)).arg(r.depth); break;
            case Row::unassignedHeader: out << QStringLiteral("UNASSIGNED"); break;
            case Row::emptyFolderNote: out << QStringLiteral("EMPTY"); break;
            case Row::unassignedHint: out << QStringLiteral("HINT"); break;
            }
        }
        return out;
    }
    LibraryTree tree{Kind::workouts};
};

TEST_F(LibraryTreeTest, RowsFollowOpenFoldersSearchAndFocus) {
    struct Case {
        const char* name;
        library::ViewState state;
        QStringList rows;
        bool noMatches;
    };
    const QList<Case> cases{
        {"closed", {}, {"F:Cardio(2)", "F:Forza(3)", "UNASSIGNED", "Addome express@0", "addome tonico@0"}, false},
        {"open nested",
         {{"f-forza", "f-princ"}, {}, {}, {}},
         {"F:Cardio(2)", "F:Forza(3)+", "F:Avanzati(1)", "F:Principianti(2)+", "Panca piana@2", "Squat base@2", "UNASSIGNED",
          "Addome express@0", "addome tonico@0"},
         false},
        // A hit inside a nested folder opens the path and hides siblings without hits.
        {"item in nested folder",
         {{}, QStringLiteral("  PANCA "), {}, {}},
         {"F:Forza(3)+", "F:Principianti(2)+", "Panca piana@2"},
         false},
        // A folder's own name shows all of it, subfolders included.
        {"folder name", {{}, QStringLiteral("forza"), {}, {}},
         {"F:Forza(3)+", "F:Avanzati(1)+", "Stacco pesante@2", "F:Principianti(2)+", "Panca piana@2", "Squat base@2"}, false},
        // Hits only among the unassigned: after the drop target.
        {"unassigned only", {{}, QStringLiteral("addome"), {}, {}}, {"UNASSIGNED", "Addome express@0", "addome tonico@0"}, false},
        // A workout listed by two folders shows under both.
        {"two folders", {{}, QStringLiteral("squat"), {}, {}},
         {"F:Cardio(2)+", "Squat base@1", "F:Forza(3)+", "F:Principianti(2)+", "Squat base@2"}, false},
        {"nothing", {{}, QStringLiteral("zumba"), {}, {}}, {}, true},
        // The focused folder alone, always open, without the unassigned group.
        {"focus", {{}, {}, QStringLiteral("f-forza"), {}}, {"F:Forza(3)+", "F:Avanzati(1)", "F:Principianti(2)"}, false},
        {"focus gone", {{}, {}, QStringLiteral("f-nope"), {}},
         {"F:Cardio(2)", "F:Forza(3)", "UNASSIGNED", "Addome express@0", "addome tonico@0"}, false},
        {"hidden", {{"f-cardio"}, {}, {}, {"w2", "w5"}}, {"F:Cardio(2)+", "Corsa lenta@1", "F:Forza(3)", "UNASSIGNED", "addome tonico@0"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(c.state), c.rows) << c.name;
        EXPECT_EQ(tree.rows(c.state).noMatches, c.noMatches) << c.name;
    }
    // The visible order holds folder keys and item ids as shown (Shift ranges follow it).
    const library::Rows open = tree.rows({{"f-forza"}, {}, {}, {}});
    EXPECT_EQ(open.order, (QStringList{"f:f-cardio", "f:f-forza", "f:f-avz", "f:f-princ", "w5", "w6"}));
}

TEST_F(LibraryTreeTest, EmptyLibrariesAndTheSplitHint) {
    LibraryTree splits(Kind::splits);
    splits.setFolders({folder("s1", nullptr, nullptr, {"a", "b"}, Kind::splits), folder("s2", "Vuota", "s1", {"a"}, Kind::splits)});
    splits.setItems({QJsonObject{{"id", "a"}, {"name", "Full body"}}, QJsonObject{{"id", "b"}, {"name", "Push pull"}}});
    const library::Rows rows = splits.rows({{"s1"}, {}, {}, {}});
    ASSERT_EQ(rows.rows.size(), 6);
    EXPECT_FALSE(splits.folders()[0].hasName);                 // shown as "Cartella"
    EXPECT_EQ(rows.rows[0].count, 3);                          // splits count every listing of the subtree
    EXPECT_EQ(rows.rows[1].type, Row::folder);                 // the subfolder first
    EXPECT_EQ(rows.rows.back().type, Row::unassignedHint);     // nothing unassigned, no search
    EXPECT_EQ(rows.rows[4].type, Row::unassignedHeader);

    LibraryTree empty(Kind::splits);
    empty.setFolders({folder("s1", "Vuota", nullptr, {}, Kind::splits)});
    const library::Rows none = empty.rows({{"s1"}, {}, {}, {}});
    ASSERT_EQ(none.rows.size(), 4);
    EXPECT_EQ(none.rows[1].type, Row::emptyFolderNote);
    EXPECT_TRUE(none.noItems);

    LibraryTree flat;
    flat.setItems({workout("a", "B"), workout("b", "a"), QJsonObject{{"title", "Senza id"}}});
    const library::Rows noFolders = flat.rows({});
    ASSERT_EQ(noFolders.rows.size(), 3);  // no header without folders; an id-less workout shows too
    EXPECT_EQ(flat.itemName(noFolders.rows[0].index), QStringLiteral("a"));  // case-blind order
    EXPECT_EQ(noFolders.order, (QStringList{"b", "a"}));
}

TEST_F(LibraryTreeTest, PendingMembershipsShowAtOnceAndFallBackToTheServerList) {
    EXPECT_EQ(tree.foldersContaining("w2"), (QStringList{"f-princ", "f-cardio"}));
    // w1 moved to Cardio only; w5 filed into Avanzati.
    tree.setPending({{"w1", {"f-cardio"}}, {"w5", {"f-avz"}}});
    EXPECT_EQ(tree.folder("f-cardio")->itemIds, (QStringList{"w2", "w4", "w9", "w1"}));
    EXPECT_EQ(tree.folder("f-princ")->itemIds, (QStringList{"w2"}));
    EXPECT_EQ(tree.foldersContaining("w1"), QStringList{"f-cardio"});
    EXPECT_EQ(shown({}), (QStringList{"F:Cardio(3)", "F:Forza(3)", "UNASSIGNED", "addome tonico@0"}));
    // The write failed: the overlay goes and the server's places come back.
    tree.setPending({});
    EXPECT_EQ(tree.foldersContaining("w1"), QStringList{"f-princ"});
    EXPECT_EQ(shown({}), (QStringList{"F:Cardio(2)", "F:Forza(3)", "UNASSIGNED", "Addome express@0", "addome tonico@0"}));
}

TEST_F(LibraryTreeTest, SubtreesMovesAndCycles) {
    EXPECT_EQ(tree.subtreeItemIds("f-forza"), (QStringList{"w3", "w2", "w1"}));  // own, then children by name
    EXPECT_EQ(tree.deepestFirst({"f-forza", "f-avz"}), (QStringList{"f-princ", "f-avz", "f-forza"}));
    EXPECT_TRUE(tree.isInside("f-princ", {"f-forza"}));
    EXPECT_TRUE(tree.isInside("f-forza", {"f-forza"}));
    EXPECT_FALSE(tree.isInside("f-cardio", {"f-forza"}));

    // Moving Forza: neither it nor anything inside is offered; the root is.
    QStringList labels;
    for (const library::MoveEntry& e : tree.moveEntries({"f-forza"})) labels << QStringLiteral("%1:%2").arg(e.depth).arg(e.id.value_or("root"));
    EXPECT_EQ(labels, (QStringList{"0:root", "0:f-cardio"}));
    labels.clear();
    for (const library::MoveEntry& e : tree.moveEntries({"f-avz"})) labels << QStringLiteral("%1:%2").arg(e.depth).arg(e.id.value_or("root"));
    EXPECT_EQ(labels, (QStringList{"0:root", "0:f-cardio", "0:f-forza", "1:f-princ"}));

    // A cycle in the parents (a ↔ b) is never reached from the top level and never loops.
    LibraryTree looped;
    looped.setFolders({folder("a", "A", "b", {"x"}), folder("b", "B", "a", {}), folder("c", "C", "c", {})});
    looped.setItems({workout("x", "X")});
    const library::Rows top = looped.rows({});
    ASSERT_EQ(top.rows.size(), 1);  // only the unassigned drop target: x is filed in a folder shown nowhere
    EXPECT_EQ(top.rows.first().type, Row::unassignedHeader);
    EXPECT_FALSE(looped.rows({{"a", "b"}, {}, QStringLiteral("a"), {}}).rows.isEmpty());
    EXPECT_EQ(looped.deepestFirst({"a"}), (QStringList{"b", "a"}));
    EXPECT_TRUE(looped.isInside("a", {"b"}));
    EXPECT_EQ(looped.subtreeItemIds("b"), QStringList{"x"});
}

TEST(LibraryFolderAccent, SlotsFollowTheHashOfTheId) {
    for (const char* id : {"1", "7", "f1"}) EXPECT_TRUE(library::folderAccentIsSuccess(id)) << id;
    for (const char* id : {"abc", "2", "42"}) EXPECT_FALSE(library::folderAccentIsSuccess(id)) << id;
}

}  // namespace
