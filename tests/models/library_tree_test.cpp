// The library folder tree: rows for open folders, search, focus and the
// unassigned group, pending memberships over the server's list, subtree
// counts, deepest-first deletion order, move-dialog entries and the folder
// accent, on a small nested fixture and on cycles in the parent links.

#include "models/library_tree.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <functional>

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
            case Row::trailingSpace: break;  // the view's room after the last row, not a row of the list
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

    // A loop of parents (a ↔ b, c ↔ c) opens at one link: the folder where
    // the walk met it again goes to the top level, the rest keeps its place,
    // and x (filed in a) stays in sight.
    LibraryTree looped;
    looped.setFolders({folder("a", "A", "b", {"x"}), folder("b", "B", "a", {}), folder("c", "C", "c", {})});
    looped.setItems({workout("x", "X")});
    const library::Rows top = looped.rows({{"a", "b", "c"}, {}, {}, {}});
    QStringList keys;
    for (const Row& r : top.rows)
        keys << (r.type == Row::folder ? looped.folders()[r.index].id + QStringLiteral("@%1").arg(r.depth)
                                       : r.type == Row::item ? looped.itemName(r.index) : QStringLiteral("-"));
    EXPECT_EQ(keys, (QStringList{"a@0", "b@1", "-", "X", "c@0", "-", "-"}));
    ASSERT_EQ(looped.refusedFolders().size(), 2);
    EXPECT_EQ(looped.refusedFolders()[0].id, QStringLiteral("a"));
    EXPECT_EQ(looped.refusedFolders()[1].reason, library::RefusedFolder::loop);
    EXPECT_EQ(looped.deepestFirst({"a"}), (QStringList{"b", "a"}));
    EXPECT_TRUE(looped.isInside("a", {"b"}));  // the server's links still keep a move out of its own loop
    EXPECT_EQ(looped.subtreeItemIds("a"), QStringList{"x"});
}

// Folder lists as a fuzzer mutated them (the backend and backup files both
// bring them): long chains and loops of parents. Each is taken in linear
// time without recursion; a link past the depth limit or closing a loop is
// cut, and every folder and item stays reachable.
TEST(LibraryTreeHostileFolders, ChainsPastTheLimitAndLoopsAreCutAtOneLinkLosingNothing) {
    // A chain: folder k's parent is k - 1 (k = 0 at the top level), or, with
    // `loopBack`, folder 0's parent is the last one.
    auto chain = [](int n, bool loopBack) {
        QList<QJsonObject> out;
        out.reserve(n);
        for (int k = 0; k < n; ++k) {
            const QJsonValue parent = k > 0 ? QJsonValue(QStringLiteral("c%1").arg(k - 1))
                                            : loopBack ? QJsonValue(QStringLiteral("c%1").arg(n - 1)) : QJsonValue(QJsonValue::Null);
            out.append(QJsonObject{{"id", QStringLiteral("c%1").arg(k)},
                                   {"name", QStringLiteral("Livello %1").arg(k)},
                                   {"parent_id", parent},
                                   {"workout_ids", k == n - 1 ? QJsonArray{"deep"} : QJsonArray{}}});
        }
        return out;
    };
    struct Case {
        const char* name;
        int folders;
        bool loopBack;
        int refused;
        library::RefusedFolder::Reason reason;
    };
    const int limit = library::kMaxFolderDepth;
    const QList<Case> cases{
        {"a chain exactly as deep as the limit", limit, false, 0, library::RefusedFolder::tooDeep},
        {"one level past the limit", limit + 1, false, 1, library::RefusedFolder::tooDeep},
        {"10,000 nested folders", 10'000, false, (10'000 - 1) / limit, library::RefusedFolder::tooDeep},
        {"50,000 nested folders (overflowed the stack)", 50'000, false, (50'000 - 1) / limit, library::RefusedFolder::tooDeep},
        {"a loop of 50,000 folders", 50'000, true, 1 + (50'000 - 1) / limit, library::RefusedFolder::loop},
    };
    for (const Case& c : cases) {
        LibraryTree tree;
        tree.setFolders(chain(c.folders, c.loopBack));
        tree.setItems({workout("deep", "In fondo"), workout("free", "Libero")});
        EXPECT_EQ(tree.refusedFolders().size(), c.refused) << c.name;
        if (c.refused > 0) { EXPECT_EQ(tree.refusedFolders().first().reason, c.reason) << c.name; }
        // Every folder open: each shows once, none deeper than the limit, both workouts in sight.
        library::ViewState open;
        for (const library::Folder& f : tree.folders()) open.expanded.insert(f.id);
        const library::Rows rows = tree.rows(open);
        QSet<int> shown;
        QStringList items;
        for (const Row& r : rows.rows) {
            if (r.type == Row::folder) {
                EXPECT_FALSE(shown.contains(r.index)) << c.name;
                shown.insert(r.index);
            }
            if (r.type == Row::item) items << tree.itemName(r.index);
            EXPECT_LT(r.depth, limit + 1) << c.name;
        }
        EXPECT_EQ(shown.size(), c.folders) << c.name;
        EXPECT_EQ(items, (QStringList{"In fondo", "Libero"})) << c.name;
        // Every count and walk holds: the top folder holds the deep workout; deletion goes deepest first.
        EXPECT_EQ(tree.subtreeItemIds("c0"), c.refused == 0 ? QStringList{"deep"} : QStringList{}) << c.name;
        const QStringList order = tree.deepestFirst({QStringLiteral("c%1").arg(c.folders - 1)});
        EXPECT_EQ(order.last(), QStringLiteral("c%1").arg(c.folders - 1)) << c.name;
        EXPECT_EQ(tree.moveEntries({QStringLiteral("c0")}).size(), 1) << c.name;  // on the server everything hangs below c0
        // Closed: the cut-off parts of the chain stand side by side at the top level.
        int tops = 0;
        for (const Row& r : tree.rows({}).rows) tops += r.type == Row::folder ? 1 : 0;
        EXPECT_EQ(tops, c.loopBack ? c.refused : c.refused + 1) << c.name;
    }
}

// The counts of the folder rows against a plain recursive count, on a
// generated forest with shared memberships, unknown ids and duplicates.
TEST(LibraryTreeHostileFolders, CountsMatchAPlainWalkOfEverySubtree) {
    QList<QJsonObject> folders;
    QStringList ids;
    QHash<QString, QString> parentOf;
    QHash<QString, QStringList> itemsOf;
    for (int k = 0; k < 400; ++k) {
        const QString id = QStringLiteral("f%1").arg(k);
        const QString parent = k < 5 ? QString() : ids[(k * 7919) % k];
        QStringList items;
        for (int j = 0; j < (k * 31) % 6; ++j) items << QStringLiteral("w%1").arg((k * 13 + j * 101) % 250);
        if (k % 9 == 0) items << QStringLiteral("ghost") << items.value(0);
        folders.append(folder(qPrintable(id), qPrintable(QStringLiteral("Cartella %1").arg(k % 17)),
                              parent.isEmpty() ? nullptr : qPrintable(parent), items));
        ids << id;
        parentOf.insert(id, parent);
        itemsOf.insert(id, items);
    }
    QList<QJsonObject> workouts;
    QSet<QString> known;
    for (int w = 0; w < 250; ++w) {
        workouts.append(workout(qPrintable(QStringLiteral("w%1").arg(w)), "W"));
        known.insert(QStringLiteral("w%1").arg(w));
    }
    for (Kind kind : {Kind::workouts, Kind::splits}) {
        LibraryTree tree(kind);
        QList<QJsonObject> list = folders;
        if (kind == Kind::splits)
            for (QJsonObject& f : list) f.insert("split_ids", f.take("workout_ids"));
        tree.setFolders(list);
        tree.setItems(workouts);
        std::function<void(const QString&, QSet<QString>&, int&)> walk = [&](const QString& id, QSet<QString>& distinct, int& listed) {
            for (const QString& item : itemsOf.value(id))
                if (known.contains(item)) {
                    distinct.insert(item);
                    ++listed;
                }
            for (const QString& child : ids)
                if (parentOf.value(child) == id) walk(child, distinct, listed);
        };
        library::ViewState open;
        open.expanded = QSet<QString>(ids.begin(), ids.end());
        int checked = 0;
        for (const Row& r : tree.rows(open).rows) {
            if (r.type != Row::folder) continue;
            QSet<QString> distinct;
            int listed = 0;
            walk(tree.folders()[r.index].id, distinct, listed);
            EXPECT_EQ(r.count, kind == Kind::workouts ? int(distinct.size()) : listed) << tree.folders()[r.index].id.toStdString();
            ++checked;
        }
        EXPECT_EQ(checked, 400);
    }
}

TEST(LibraryFolderAccent, SlotsFollowTheHashOfTheId) {
    for (const char* id : {"1", "7", "f1"}) EXPECT_TRUE(library::folderAccentIsSuccess(id)) << id;
    for (const char* id : {"abc", "2", "42"}) EXPECT_FALSE(library::folderAccentIsSuccess(id)) << id;
}

}  // namespace

// Folders and items sort as an Italian reader expects: accents beside their
// letter ("Élite" between "Elastici" and "Esplosività", never after "Zumba"),
// case apart, numbers by value ("Giorno 2" before "Giorno 10").
TEST(LibraryTreeOrder, NamesSortInTheLanguagesOrderNotByCodeUnit) {
    LibraryTree tree{Kind::workouts};
    tree.setFolders({folder("f-z", "Zumba", nullptr, {}), folder("f-e", "Élite", nullptr, {}),
                     folder("f-el", "Elastici", nullptr, {}), folder("f-es", "esplosività", nullptr, {})});
    tree.setItems({workout("w1", "Giorno 10"), workout("w2", "Ōmega"), workout("w3", "Giorno 2"), workout("w4", "Zeta")});
    QStringList folders, items;
    for (const Row& r : tree.rows({}).rows) {
        if (r.type == Row::folder) folders << tree.folders()[r.index].name;
        if (r.type == Row::item) items << tree.itemName(r.index);
    }
    EXPECT_EQ(folders, (QStringList{"Elastici", "Élite", "esplosività", "Zumba"}));
    EXPECT_EQ(items, (QStringList{"Giorno 2", "Giorno 10", "Ōmega", "Zeta"}));
}
