/*
 * Turns raw folder and item records into parallel index arrays, then answers lookups and builds
 * visible rows from those arrays. A change of folders or overlay runs rebuildEffective,
 * placeFolders, sortIndex and countFolders in that order, because each step reads what the one
 * before wrote; a change of items enters at sortIndex, since it moves no folder. Inside the class,
 * folders and items are plain positions in m_folders and m_items, so a stored position means
 * nothing after the next setter. The const methods only read these arrays.
 */
#include "models/library_tree.h"

#include "core/json.h"
#include "utils/name_order.h"

#include <QJsonArray>

#include <algorithm>

namespace library {

namespace {

using L = QLatin1StringView;

}  // namespace

QLatin1StringView itemsKey(Kind kind) { return kind == Kind::workouts ? L("workout_ids") : L("split_ids"); }
QLatin1StringView nameKey(Kind kind) { return kind == Kind::workouts ? L("title") : L("name"); }

// Polynomial hash over the UTF-16 units of the id, so the same id gets the same slot on every run.
// The mask keeps h within 31 bits, so the cast to int cannot go negative. For "a", h is 97 and 97
// % 6 = 1; for "ab", h is 97 * 31 + 98 = 3105 and the slot is 3. An empty id gives 0.
int folderAccentSlot(const QString& folderId) {
    quint32 h = 0;
    for (const QChar c : folderId) h = (h * 31u + c.unicode()) & 0x7FFFFFFFu;
    return int(h % 6u);
}

bool folderAccentIsSuccess(const QString& folderId) { return folderAccentSlot(folderId) == 1; }

LibraryTree::LibraryTree(Kind kind) : m_kind(kind) {}

LibraryTree LibraryTree::indexed(Kind kind, const QList<QJsonObject>& folders, const QList<QJsonObject>& items,
                                 const QList<QPair<QString, QStringList>>& pending) {
    LibraryTree tree(kind);
    tree.setItems(items);
    tree.setPending(pending);
    tree.setFolders(folders);
    return tree;
}

void LibraryTree::setFolders(const QList<QJsonObject>& folders) {
    m_rawFolders = folders;
    m_serverMembership.clear();
    const L key = itemsKey(m_kind);
    // Two records with one id are rare: only then is a membership list searched.
    QSet<QString> seenIds, sharedIds;
    // A first pass finds the ids that occur more than once, so that the second pass can use the
    // cheap last-entry test for all the others.
    for (const QJsonObject& f : folders) {
        const QString id = json::textOf(f.value(L("id")));
        if (seenIds.contains(id)) sharedIds.insert(id);
        seenIds.insert(id);
    }
    for (const QJsonObject& f : folders) {
        const QString id = json::textOf(f.value(L("id")));
        const bool shared = sharedIds.contains(id);
        for (const QJsonValue& v : f.value(key).toArray()) {
            // operator[] creates the list on first sight, and lists grow in folder order. If
            // records A, B, A all list item x, x ends up with [A, B]: at the second A the last
            // entry is B, but A is shared, so the full search finds it.
            QStringList& list = m_serverMembership[json::textOf(v)];
            // Within one record an item's list only ever ends with this folder.
            if (list.isEmpty() || (list.last() != id && (!shared || !list.contains(id)))) list.append(id);
        }
    }
    rebuildEffective();
}

// Fills arrays that run parallel to m_items; they must keep the same length and order, because one
// index is used across all of them.
void LibraryTree::setItems(const QList<QJsonObject>& items) {
    m_items = items;
    m_itemIds.clear();
    m_itemLower.clear();
    m_itemKeys.clear();
    m_itemAt.clear();
    m_itemIds.reserve(items.size());
    m_itemLower.reserve(items.size());
    m_itemKeys.reserve(items.size());
    const L name = nameKey(m_kind);
    for (int i = 0; i < items.size(); ++i) {
        const QString id = json::textOf(items[i].value(L("id")));
        m_itemIds.append(id);
        m_itemLower.append(json::textOf(items[i].value(name)).toLower());
        m_itemKeys.append(name_order::sortKey(m_itemLower.last()));
        // The first record with an id wins the lookup. An empty id is never entered, so no
        // membership can resolve to such an item.
        if (!id.isEmpty() && !m_itemAt.contains(id)) m_itemAt.insert(id, i);
    }
    m_sortedItems.resize(items.size());
    for (int i = 0; i < items.size(); ++i) m_sortedItems[i] = i;
    // Sorts positions rather than items, by keys computed once above, so that comparing two names
    // does not repeat the collation work. Stability leaves items with equal names in list order.
    std::stable_sort(m_sortedItems.begin(), m_sortedItems.end(), [this](int a, int b) { return m_itemKeys[a].compare(m_itemKeys[b]) < 0; });
    // Must come last: it resolves the folders' item ids through m_itemAt and sorts them by
    // m_itemKeys, which have only now been refilled.
    sortIndex();
}

void LibraryTree::setPending(const QList<QPair<QString, QStringList>>& pending) {
    m_pending = pending;
    rebuildEffective();
}

// Merges the overlay into the raw folder records. If A lists x and y, B lists z, and y is pending
// for {B}, then A becomes [x] and B becomes [z, y]. An item pending with an empty set disappears
// from every folder.
void LibraryTree::rebuildEffective() {
    const L key = itemsKey(m_kind);
    QHash<QString, const QStringList*> pendingOf;
    QHash<QString, QStringList> pendingInto;  // folder id → pending items, in the overlay's order
    for (const auto& [item, set] : m_pending) {
        // Stores a pointer into m_pending instead of a copy, so m_pending must not change while
        // this method runs.
        pendingOf.insert(item, &set);
        for (const QString& folderId : set) pendingInto[folderId].append(item);
    }
    m_folders.clear();
    m_folders.reserve(m_rawFolders.size());
    m_folderKeys.clear();
    m_folderKeys.reserve(m_rawFolders.size());
    m_folderAt.clear();
    for (const QJsonObject& raw : m_rawFolders) {
        Folder f;
        f.id = json::textOf(raw.value(L("id")));
        const QJsonValue name = raw.value(L("name"));
        f.hasName = !name.isUndefined() && !name.isNull();
        f.name = json::textOf(name);
        f.lowerName = f.name.toLower();
        const QJsonValue parent = raw.value(L("parent_id"));
        if (!parent.isNull() && !parent.isUndefined()) f.parentId = json::textOf(parent);
        const QJsonArray ids = raw.value(key).toArray();
        f.itemIds.reserve(ids.size());
        for (const QJsonValue& v : ids) {
            QString id = json::textOf(v);
            const QStringList* p = pendingOf.value(id);
            // A null pointer means the item has no overlay entry and the server's listing stands;
            // otherwise the listing survives only if the pending set names this folder.
            if (!p || p->contains(f.id)) f.itemIds.append(std::move(id));
        }
        const auto into = pendingInto.constFind(f.id);
        if (into != pendingInto.constEnd()) {
            // Items already listed keep their stored position; only the missing ones are added at
            // the end. The set also stops an item from being added twice if the overlay repeats
            // it.
            QSet<QString> present(f.itemIds.cbegin(), f.itemIds.cend());
            for (const QString& item : *into)
                if (!present.contains(item)) {
                    present.insert(item);
                    f.itemIds.append(item);
                }
        }
        // With repeated ids the first record is the one found by id, and so the one children
        // attach to. Later records still keep their own entry in m_folders.
        if (!m_folderAt.contains(f.id)) m_folderAt.insert(f.id, int(m_folders.size()));
        m_folderKeys.append(name_order::sortKey(f.lowerName));
        m_folders.append(std::move(f));
    }
    // sortIndex groups folders by m_parent, so the places have to be decided first.
    placeFolders();
    sortIndex();
}

// Resolves the server's link, not the shown one: -1 for no parent, -2 for a parent id that matches
// no folder. Callers rely on both being negative. A folder naming itself gets its own index and is
// later treated as a loop.
int LibraryTree::parentIndexOf(int at) const {
    const Folder& f = m_folders[at];
    return f.parentId ? m_folderAt.value(*f.parentId, -2) : -1;
}

void LibraryTree::placeFolders() {
    // Every folder gets one place: under its parent, at the top level, or
    // (its parent names no folder) as a hidden root. The parents are walked
    // upwards with an explicit path, each folder once; a link that closes a
    // loop, or that would nest deeper than kMaxFolderDepth, is refused and
    // its folder goes to the top level.
    const int n = int(m_folders.size());
    m_parent.fill(-1, n);
    m_depth.fill(0, n);
    m_refused.clear();
    enum : quint8 { unseen, onPath, placed };
    QVector<quint8> state(n, unseen);
    QVector<int> path;
    QHash<int, RefusedFolder::Reason> refusedAt;
    // Gives a folder its final place; the parent must already be placed, because its depth is read
    // here. The negative values -1 and -2 are stored as they are, which is how hidden roots are
    // marked. The greatest depth granted is 63: a child of a folder at depth 63 goes to the top
    // level at depth 0, and its own descendants count on from there.
    auto placeUnder = [&](int at, int parent) {
        state[at] = placed;
        if (parent < 0) {
            m_parent[at] = parent;
            m_depth[at] = 0;
        } else if (m_depth[parent] + 1 >= kMaxFolderDepth) {
            m_parent[at] = -1;
            m_depth[at] = 0;
            refusedAt.insert(at, RefusedFolder::tooDeep);
        } else {
            m_parent[at] = parent;
            m_depth[at] = m_depth[parent] + 1;
        }
    };
    for (int start = 0; start < n; ++start) {
        if (state[start] != unseen) continue;
        path.clear();
        int at = start;
        while (true) {
            state[at] = onPath;
            path.append(at);
            const int parent = parentIndexOf(at);
            if (parent < 0) {  // top level (-1) or a parent that names no folder (-2)
                placeUnder(at, parent);
                break;
            }
            // The chain above is already settled, so nothing is placed here; the downward pass
            // attaches the path to it.
            if (state[parent] == placed) break;
            // For A under B, B under C and C under A, starting at A, the path is A, B, C and C's
            // parent is on it. A goes to the top level, then the downward pass puts C under A at
            // depth 1 and B under C at depth 2. Only A loses its link.
            if (state[parent] == onPath) {  // the parents loop back: the loop opens at that folder
                placeUnder(parent, -1);
                refusedAt.insert(parent, RefusedFolder::loop);
                break;
            }
            at = parent;
        }
        // Downwards again: each folder's parent is placed before it.
        for (qsizetype k = path.size() - 1; k >= 0; --k)
            if (state[path[k]] != placed) placeUnder(path[k], parentIndexOf(path[k]));
    }
    // Walking by index reports the refused folders in list order, which the hash alone would not
    // give.
    for (int i = 0; i < n; ++i)
        if (const auto it = refusedAt.constFind(i); it != refusedAt.constEnd()) m_refused.append(RefusedFolder{m_folders[i].id, *it});
}

// Derives everything that depends on names or on item positions: child lists, tree order, subtree
// sizes and each folder's resolved items. With roots A (children B and C) and D, the tree order is
// A, B, C, D and the sizes are 3, 1, 1, 1, so A's subtree is positions 0 to 2.
void LibraryTree::sortIndex() {
    const int n = int(m_folders.size());
    auto byName = [this](int a, int b) { return m_folderKeys[a].compare(m_folderKeys[b]) < 0; };
    m_roots.clear();
    QVector<int> hiddenRoots;
    m_children = QVector<QVector<int>>(n);
    m_childrenListed = QVector<QVector<int>>(n);
    for (int i = 0; i < n && i < m_parent.size(); ++i) {
        if (m_parent[i] == -1) m_roots.append(i);
        else if (m_parent[i] == -2) hiddenRoots.append(i);
        else m_childrenListed[m_parent[i]].append(i);
    }
    std::stable_sort(m_roots.begin(), m_roots.end(), byName);
    for (int i = 0; i < n; ++i) {
        // The list-order children stay untouched for deepestFirst, and the stable sort of the copy
        // lets folders with equal names keep that order.
        m_children[i] = m_childrenListed[i];
        std::stable_sort(m_children[i].begin(), m_children[i].end(), byName);
    }
    // Tree order without recursion: the top level first, then the hidden roots.
    m_preorder.clear();
    m_preorder.reserve(n);
    m_preorderAt.fill(-1, n);
    m_subtreeSize.fill(1, n);
    QVector<int> stack;
    for (const QVector<int>* tops : {&m_roots, &hiddenRoots})
        for (int root : *tops) {
            stack.append(root);
            while (!stack.isEmpty()) {
                const int at = stack.takeLast();
                m_preorderAt[at] = int(m_preorder.size());
                m_preorder.append(at);
                const QVector<int>& kids = m_children[at];
                // Pushed in reverse, so the first child by name is taken next and its whole
                // subtree is finished before its sibling starts. The contiguous runs depend on
                // this.
                for (qsizetype k = kids.size() - 1; k >= 0; --k) stack.append(kids[k]);
            }
        }
    // Backwards through the tree order, every descendant comes before its ancestor, so a size is
    // complete by the time it is added to the parent.
    for (qsizetype k = m_preorder.size() - 1; k >= 0; --k) {
        const int at = m_preorder[k];
        if (m_parent[at] >= 0) m_subtreeSize[m_parent[at]] += m_subtreeSize[at];
    }

    m_foldered.fill(false, m_items.size());
    m_folderItems.resize(n);
    QVector<int> stamp(m_items.size(), -1);  // the last folder that listed an item
    for (int i = 0; i < n; ++i) {
        QVector<int>& list = m_folderItems[i];
        list.clear();
        for (const QString& id : m_folders[i].itemIds) {
            const int at = m_itemAt.value(id, -1);
            // Skips ids that name no item and repeats within this folder. The stamp holds a folder
            // index, so it needs no clearing between folders, and the same item can still appear
            // under another folder.
            if (at < 0 || stamp[at] == i) continue;
            stamp[at] = i;
            m_foldered[at] = true;
            list.append(at);
        }
        std::stable_sort(list.begin(), list.end(), [this](int a, int b) { return m_itemKeys[a].compare(m_itemKeys[b]) < 0; });
    }
    countFolders();
}

namespace {

// Prefix sums that can change (a Fenwick tree).
class Fenwick {
public:
    explicit Fenwick(qsizetype n) : m_tree(n + 1, 0) {}
    void add(qsizetype at, int delta) {
        // The outer index is 0-based, the tree 1-based. With four values, add(2, d) updates cells
        // 3 and 4, and the next step, 8, is past the end.
        for (++at; at < m_tree.size(); at += at & -at) m_tree[at] += delta;
    }
    int prefix(qsizetype end) const {  // the sum of [0, end)
        int sum = 0;
        // Removes the lowest set bit each time: prefix(3) adds cells 3 and 2, then stops at 0.
        for (; end > 0; end -= end & -end) sum += m_tree[end];
        return sum;
    }

private:
    QVector<int> m_tree;
};

}  // namespace

void LibraryTree::countFolders() {
    // Splits count every known listing of the subtree; workouts the distinct
    // known workouts of the subtree. Each subtree is one run of the tree
    // order, so the workouts' counts are distinct values over ranges,
    // answered offline in one sweep.
    const int n = int(m_folders.size());
    m_counts.fill(0, n);
    if (m_kind == Kind::splits) {
        for (int i = 0; i < n; ++i)
            for (const QString& id : m_folders[i].itemIds)
                if (m_itemAt.contains(id)) ++m_counts[i];
        // The reverse tree order again makes each child's total final before it is added to its
        // parent.
        for (qsizetype k = m_preorder.size() - 1; k >= 0; --k) {
            const int at = m_preorder[k];
            if (m_parent[at] >= 0) m_counts[m_parent[at]] += m_counts[at];
        }
        return;
    }
    QVector<int> sequence;      // the folders' known workouts, in tree order
    QVector<qsizetype> begins;  // per tree position: where its workouts begin
    begins.reserve(m_preorder.size() + 1);
    for (int at : m_preorder) {
        begins.append(sequence.size());
        sequence.append(m_folderItems[at]);
    }
    // One extra entry closes the last run, so first + m_subtreeSize[at] is a valid position even
    // for the final folder.
    begins.append(sequence.size());
    // The runs, by their end.
    QVector<QVector<int>> endingAt(sequence.size() + 1);
    for (int at : m_preorder) {
        const int first = m_preorderAt[at];
        endingAt[begins[first + m_subtreeSize[at]]].append(at);
    }
    Fenwick fenwick(sequence.size());
    QVector<qsizetype> last(m_items.size(), -1);
    // Only the latest occurrence of each workout carries a 1. With A holding w1, w2 and its child
    // B holding w2, w3, the sequence is w1, w2, w2, w3; after all four the marks sit at 0, 2 and
    // 3. A's range [0, 4) gives 3, and B's range [2, 4) gives 3 - 1 = 2.
    for (qsizetype end = 0; end <= sequence.size(); ++end) {
        // Ranges are half-open, so they are answered before the workout at end is added. The loop
        // therefore runs one step past the last workout, to answer the ranges that finish there.
        for (int at : endingAt[end]) m_counts[at] = fenwick.prefix(end) - fenwick.prefix(begins[m_preorderAt[at]]);
        if (end == sequence.size()) break;
        const int item = sequence[end];
        // Moving the mark to the newer position keeps a repeated workout at one within every range
        // that ends from here on.
        if (last[item] >= 0) fenwick.add(last[item], -1);
        fenwick.add(end, 1);
        last[item] = end;
    }
}

// The pointer refers into m_folders and is valid only until setFolders or setPending rebuilds that
// list.
const Folder* LibraryTree::folder(const QString& id) const {
    const int at = m_folderAt.value(id, -1);
    return at < 0 ? nullptr : &m_folders[at];
}

const QJsonObject* LibraryTree::item(const QString& id) const {
    const int at = m_itemAt.value(id, -1);
    return at < 0 ? nullptr : &m_items[at];
}

QString LibraryTree::itemName(int index) const {
    return index < 0 || index >= m_items.size() ? QString() : json::textOf(m_items[index].value(nameKey(m_kind)));
}

QList<QJsonObject> LibraryTree::effectiveFolderMaps() const {
    QList<QJsonObject> out;
    out.reserve(m_rawFolders.size());
    for (int i = 0; i < m_rawFolders.size() && i < m_folders.size(); ++i) {
        QJsonObject copy = m_rawFolders[i];
        // Only the membership list is replaced. The other fields stay as received, including a
        // parent link that the shown tree refused.
        copy.insert(itemsKey(m_kind), QJsonArray::fromStringList(m_folders[i].itemIds));
        out.append(copy);
    }
    return out;
}

// A pending entry answers even when its set is empty, which means the item is in no folder; the
// server's list is not consulted then.
QStringList LibraryTree::foldersContaining(const QString& itemId) const {
    for (const auto& [item, set] : m_pending)
        if (item == itemId) return set;
    return m_serverMembership.value(itemId);
}

QVector<int> LibraryTree::childFolders(const std::optional<QString>& parentId) const {
    if (!parentId) return m_roots;
    const int at = folderIndex(*parentId);
    return at < 0 ? QVector<int>() : m_children[at];
}

// Reads the shown place, so a folder whose link was refused gives 0, and so does a hidden root.
int LibraryTree::folderDepth(const QString& id) const {
    const int at = folderIndex(id);
    return at < 0 ? -1 : m_depth[at];
}

QStringList LibraryTree::subtreeItemIds(const QString& folderId) const {
    QStringList out;
    const int at = folderIndex(folderId);
    if (at < 0) return out;
    QSet<QString> seen;
    const int first = m_preorderAt[at];
    // The subtree is one run of the tree order, so no walk over children is needed.
    for (int k = first; k < first + m_subtreeSize[at]; ++k)
        for (const QString& id : m_folders[m_preorder[k]].itemIds)
            if (m_itemAt.contains(id) && !seen.contains(id)) {
                seen.insert(id);
                out.append(id);
            }
    return out;
}

// Unlike the count on a workout row, a workout listed by two folders of the subtree counts twice:
// A with w1, w2 over B with w2, w3 gives 4 here and 3 on the row.
int LibraryTree::subtreeCount(const QString& folderId) const {
    const int at = folderIndex(folderId);
    if (at < 0) return 0;
    int n = 0;
    const int first = m_preorderAt[at];
    for (int k = first; k < first + m_subtreeSize[at]; ++k)
        for (const QString& id : m_folders[m_preorder[k]].itemIds)
            if (m_itemAt.contains(id)) ++n;
    return n;
}

// Post-order walk over the shown tree with one visited set for all given ids. If B is a child of
// A, both [A, B] and [B, A] give B, A.
QStringList LibraryTree::deepestFirst(const QStringList& folderIds) const {
    // Children in list order, each folder after all of its descendants.
    QStringList result;
    QSet<QString> visited;
    struct Frame {
        int at;
        qsizetype next;
    };
    QVector<Frame> stack;
    for (const QString& id : folderIds) {
        if (visited.contains(id)) continue;
        visited.insert(id);
        const int root = folderIndex(id);
        if (root < 0) {
            // An id that names no folder is still returned, at its turn, so the caller loses none
            // of the ids it passed in.
            result.append(id);
            continue;
        }
        stack.append({root, 0});
        while (!stack.isEmpty()) {
            // The reference is dead once stack.append runs, as that may reallocate; the loop
            // fetches it again on each turn.
            Frame& top = stack.last();
            const QVector<int>& kids = m_childrenListed[top.at];
            if (top.next < kids.size()) {
                const int child = kids[top.next++];
                if (visited.contains(m_folders[child].id)) continue;
                visited.insert(m_folders[child].id);
                stack.append({child, 0});
                continue;
            }
            result.append(m_folders[top.at].id);
            stack.removeLast();
        }
    }
    return result;
}

// Membership is tested before the lookup, so an id in the set counts as inside even when it names
// no folder. The seen set ends the walk on a loop.
bool LibraryTree::isInside(const QString& id, const QSet<QString>& folders) const {
    QSet<QString> seen;
    std::optional<QString> at = id;
    while (at && !seen.contains(*at)) {
        if (folders.contains(*at)) return true;
        seen.insert(*at);
        const Folder* f = folder(*at);
        if (!f) break;
        at = f->parentId;
    }
    return false;
}

// The first half follows the server's links and the second half lists the shown tree. A folder
// shown at the top level because its link was refused therefore still stays out if those links
// lead to a moved folder.
QList<MoveEntry> LibraryTree::moveEntries(const QSet<QString>& movedFolders) const {
    // Whether each folder lies in a moved one, along the server's parents,
    // each folder walked once.
    const int n = int(m_folders.size());
    enum : quint8 { unknown, walking, inside, outside };
    QVector<quint8> where(n, unknown);
    QVector<int> path;
    for (int start = 0; start < n; ++start) {
        if (where[start] != unknown) continue;
        path.clear();
        quint8 answer = outside;
        int at = start;
        while (true) {
            if (movedFolders.contains(m_folders[at].id)) {
                answer = inside;
                break;
            }
            if (where[at] == inside || where[at] == outside) {
                answer = where[at];
                break;
            }
            if (where[at] == walking) break;  // a loop without a moved folder
            where[at] = walking;
            path.append(at);
            const int parent = parentIndexOf(at);
            if (parent < 0) break;
            at = parent;
        }
        // The walk stops on a moved folder before adding it to the path, so it has to be marked
        // separately.
        if (movedFolders.contains(m_folders[at].id)) where[at] = inside;
        for (int k : path) where[k] = answer;
    }
    // The library root is offered in every case, even when all folders are being moved.
    QList<MoveEntry> out{MoveEntry{0, std::nullopt, QString()}};
    QVector<int> stack;
    QSet<QString> listed;  // two records with one id are offered once
    for (qsizetype k = m_roots.size() - 1; k >= 0; --k) stack.append(m_roots[k]);
    while (!stack.isEmpty()) {
        const int at = stack.takeLast();
        if (where[at] == inside || listed.contains(m_folders[at].id)) continue;  // it and everything below it stay out
        listed.insert(m_folders[at].id);
        out.append(MoveEntry{m_depth[at], m_folders[at].id, m_folders[at].name});
        const QVector<int>& kids = m_children[at];
        for (qsizetype k = kids.size() - 1; k >= 0; --k) stack.append(kids[k]);
    }
    return out;
}

// The query must already be lower-cased, and the index must be valid; it is not checked.
bool LibraryTree::itemMatches(int index, const QString& query) const {
    return query.isEmpty() || m_itemLower[index].contains(query);
}

Rows LibraryTree::rows(const ViewState& state) const {
    Rows out;
    out.noItems = m_items.isEmpty();
    out.hasFolders = !m_folders.isEmpty();
    const QString query = state.query.trimmed().toLower();
    auto visible = [&](int item) { return state.hiddenItems.isEmpty() || !state.hiddenItems.contains(m_itemIds[item]); };

    // Items without an id are never filed: they show among the unassigned.
    QVector<int> unassigned;
    for (int i : m_sortedItems)
        if (!m_foldered[i] && visible(i) && itemMatches(i, query)) unassigned.append(i);

    std::optional<QString> focused;
    // A focus on an unknown or hidden folder is dropped, and the whole library shows instead.
    if (state.focused && folderIndex(*state.focused) >= 0 && !state.hiddenFolders.contains(*state.focused)) focused = state.focused;
    out.rows.reserve(m_items.size() + m_folders.size() + 4);
    if (focused) {
        appendFolder(out, folderIndex(*focused), query, state, focused);
    } else {
        for (int root : m_roots)
            if (!state.hiddenFolders.contains(m_folders[root].id)) appendFolder(out, root, query, state, focused);
    }
    if (!focused) {
        // Without folders the items form a flat list with no header. A search that hits no
        // unassigned item also drops the header, while an empty group without a search keeps it.
        const bool headerless = m_folders.isEmpty() || (!query.isEmpty() && unassigned.isEmpty());
        if (!headerless) out.rows.append(Row{Row::unassignedHeader, 0, -1, QString(), false, 0});
        for (int i : unassigned) {
            out.rows.append(Row{Row::item, 0, i, QString(), false, 0});
            // An item without an id gets a row but no key, and header rows have no key either, so
            // positions in order do not match positions in rows.
            if (!m_itemIds[i].isEmpty()) out.order.append(m_itemIds[i]);
        }
        if (!headerless && m_kind == Kind::splits && query.isEmpty() && unassigned.isEmpty())
            out.rows.append(Row{Row::unassignedHint, 0, -1, QString(), false, 0});
    }
    // A folder with a hit anywhere below it counts as shown, so zero shown folders covers the
    // filed items too. The unassigned items matter only without a focus, as they are not listed
    // under one.
    out.noMatches = !query.isEmpty() && out.shownFolders == 0 && (focused || unassigned.isEmpty());
    return out;
}

void LibraryTree::appendFolder(Rows& out, int top, const QString& query, const ViewState& state,
                               const std::optional<QString>& focused) const {
    // The rows of one folder and everything below it, walked with an explicit
    // stack: a folder's rows are settled once its children's rows are in.
    struct Frame {
        int at;
        int depth;
        bool selfMatch;
        bool expanded;
        qsizetype rowAt, orderAt;
        qsizetype next = 0;
    };
    QVector<Frame> stack;
    auto enter = [&](int at, int depth, bool ancestorMatches) {
        const Folder& f = m_folders[at];
        // selfMatch passes down: once a folder's name matches, all its descendants and their items
        // show. A search also opens every folder. rowAt and orderAt are read before the header is
        // added, so they point at the header itself.
        Frame frame{at, depth, ancestorMatches || query.isEmpty() || f.lowerName.contains(query),
                    state.expanded.contains(f.id) || !query.isEmpty() || (focused && *focused == f.id), out.rows.size(),
                    out.order.size()};
        out.order.append(QStringLiteral("f:") + f.id);
        out.rows.append(Row{Row::folder, depth, at, QString(), false, m_counts[at]});
        if (!frame.expanded && query.isEmpty()) {
            // Closed without a search: nothing below shows, nothing below hides.
            frame.next = m_children[at].size();
            // Counts the folders below a closed one without visiting them; the folder itself is
            // added when it is settled. A closed subtree of 3 adds 2 here and 1 later.
            out.shownFolders += m_subtreeSize[at] - 1;
        }
        stack.append(frame);
    };
    enter(top, 0, false);
    while (!stack.isEmpty()) {
        Frame& frame = stack.last();
        const QVector<int>& kids = m_children[frame.at];
        if (frame.next < kids.size()) {
            const int child = kids[frame.next++];
            if (!state.hiddenFolders.isEmpty() && state.hiddenFolders.contains(m_folders[child].id)) continue;
            // Depth and match are copied out first, because enter appends to the stack and may
            // invalidate the frame reference.
            const int depth = frame.depth + 1;
            const bool matches = frame.selfMatch;
            enter(child, depth, matches);
            continue;
        }
        const Frame done = frame;
        stack.removeLast();
        const Folder& f = m_folders[done.at];
        // Children that failed the search have already removed their rows, so anything beyond this
        // folder's own header is a surviving child.
        const bool hasChildRows = out.rows.size() > done.rowAt + 1;
        QVector<int> shownItems;
        for (int i : m_folderItems[done.at]) {
            if (!state.hiddenItems.isEmpty() && state.hiddenItems.contains(m_itemIds[i])) continue;
            if (done.selfMatch || itemMatches(i, query)) shownItems.append(i);
        }
        // Takes the header back when neither the name, an item nor a child matches. For the search
        // "leg", folder A over folder B with the item "Leg day" keeps both: B has an item row, and
        // A then sees B's rows.
        if (!query.isEmpty() && !done.selfMatch && shownItems.isEmpty() && !hasChildRows) {
            out.rows.resize(done.rowAt);
            out.order.resize(done.orderAt);
            continue;
        }
        ++out.shownFolders;
        out.rows[done.rowAt].expanded = done.expanded;
        if (!done.expanded) {
            out.rows.resize(done.rowAt + 1);
            out.order.resize(done.orderAt + 1);
            continue;
        }
        // Added after the child folders' rows, so a folder's own items appear below its
        // subfolders. These ids came through m_itemAt and are never empty.
        for (int i : shownItems) {
            out.rows.append(Row{Row::item, done.depth + 1, i, f.id, false, 0});
            out.order.append(m_itemIds[i]);
        }
        // Hidden items count as absent, so a folder whose last items are all being deleted already
        // shows the note.
        if (shownItems.isEmpty() && !hasChildRows) out.rows.append(Row{Row::emptyFolderNote, done.depth + 1, done.at, f.id, false, 0});
    }
}

}  // namespace library
