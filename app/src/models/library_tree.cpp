#include "models/library_tree.h"

#include "core/json.h"

#include <QJsonArray>

#include <algorithm>
#include <functional>

namespace library {

namespace {

using L = QLatin1StringView;

const QString kTop;  // the children key of the top level

QString parentKey(const std::optional<QString>& parent) { return parent ? *parent : kTop; }

}  // namespace

QLatin1StringView itemsKey(Kind kind) { return kind == Kind::workouts ? L("workout_ids") : L("split_ids"); }
QLatin1StringView nameKey(Kind kind) { return kind == Kind::workouts ? L("title") : L("name"); }

int folderAccentSlot(const QString& folderId) {
    quint32 h = 0;
    for (const QChar c : folderId) h = (h * 31u + c.unicode()) & 0x7FFFFFFFu;
    return int(h % 6u);
}

bool folderAccentIsSuccess(const QString& folderId) { return folderAccentSlot(folderId) == 1; }

LibraryTree::LibraryTree(Kind kind) : m_kind(kind) {}

void LibraryTree::setFolders(const QList<QJsonObject>& folders) {
    m_rawFolders = folders;
    m_serverMembership.clear();
    const L key = itemsKey(m_kind);
    for (const QJsonObject& f : folders) {
        const QString id = json::textOf(f.value(L("id")));
        for (const QJsonValue& v : f.value(key).toArray()) {
            QStringList& list = m_serverMembership[json::textOf(v)];
            if (!list.contains(id)) list.append(id);
        }
    }
    rebuildEffective();
}

void LibraryTree::setItems(const QList<QJsonObject>& items) {
    m_items = items;
    m_itemIds.clear();
    m_itemLower.clear();
    m_itemAt.clear();
    m_itemIds.reserve(items.size());
    m_itemLower.reserve(items.size());
    const L name = nameKey(m_kind);
    for (int i = 0; i < items.size(); ++i) {
        const QString id = json::textOf(items[i].value(L("id")));
        m_itemIds.append(id);
        m_itemLower.append(json::textOf(items[i].value(name)).toLower());
        if (!id.isEmpty() && !m_itemAt.contains(id)) m_itemAt.insert(id, i);
    }
    m_sortedItems.resize(items.size());
    for (int i = 0; i < items.size(); ++i) m_sortedItems[i] = i;
    std::stable_sort(m_sortedItems.begin(), m_sortedItems.end(), [this](int a, int b) { return m_itemLower[a] < m_itemLower[b]; });
    sortIndex();
}

void LibraryTree::setPending(const QList<QPair<QString, QStringList>>& pending) {
    m_pending = pending;
    rebuildEffective();
}

void LibraryTree::rebuildEffective() {
    const L key = itemsKey(m_kind);
    QHash<QString, const QStringList*> pendingOf;
    for (const auto& [item, set] : m_pending) pendingOf.insert(item, &set);
    m_folders.clear();
    m_folders.reserve(m_rawFolders.size());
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
        for (const QJsonValue& v : raw.value(key).toArray()) {
            const QString id = json::textOf(v);
            const QStringList* p = pendingOf.value(id);
            if (!p || p->contains(f.id)) f.itemIds.append(id);
        }
        for (const auto& [item, set] : m_pending)
            if (set.contains(f.id) && !f.itemIds.contains(item)) f.itemIds.append(item);
        if (!m_folderAt.contains(f.id)) m_folderAt.insert(f.id, int(m_folders.size()));
        m_folders.append(std::move(f));
    }
    sortIndex();
}

void LibraryTree::sortIndex() {
    m_children.clear();
    for (int i = 0; i < m_folders.size(); ++i) m_children[parentKey(m_folders[i].parentId)].append(i);
    for (QVector<int>& list : m_children)
        std::stable_sort(list.begin(), list.end(), [this](int a, int b) { return m_folders[a].lowerName < m_folders[b].lowerName; });
    m_foldered.fill(false, m_items.size());
    m_folderItems.resize(m_folders.size());
    for (int i = 0; i < m_folders.size(); ++i) {
        QVector<int>& list = m_folderItems[i];
        list.clear();
        for (const QString& id : m_folders[i].itemIds) {
            const int at = m_itemAt.value(id, -1);
            if (at < 0) continue;
            m_foldered[at] = true;
            if (!list.contains(at)) list.append(at);
        }
        std::stable_sort(list.begin(), list.end(), [this](int a, int b) { return m_itemLower[a] < m_itemLower[b]; });
    }
    // Workouts count the distinct workouts of the subtree, splits every listing.
    m_counts.resize(m_folders.size());
    for (int i = 0; i < m_folders.size(); ++i)
        m_counts[i] = m_kind == Kind::workouts ? int(subtreeItemIds(m_folders[i].id).size()) : subtreeCount(m_folders[i].id);
}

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
        copy.insert(itemsKey(m_kind), QJsonArray::fromStringList(m_folders[i].itemIds));
        out.append(copy);
    }
    return out;
}

QStringList LibraryTree::foldersContaining(const QString& itemId) const {
    for (const auto& [item, set] : m_pending)
        if (item == itemId) return set;
    return m_serverMembership.value(itemId);
}

QVector<int> LibraryTree::childFolders(const std::optional<QString>& parentId) const {
    return m_children.value(parentKey(parentId));
}

QStringList LibraryTree::subtreeItemIds(const QString& folderId) const {
    QStringList out;
    QSet<QString> seenItems, seenFolders;
    std::function<void(int)> walk = [&](int at) {
        const Folder& f = m_folders[at];
        if (seenFolders.contains(f.id)) return;
        seenFolders.insert(f.id);
        for (const QString& id : f.itemIds)
            if (m_itemAt.contains(id) && !seenItems.contains(id)) {
                seenItems.insert(id);
                out.append(id);
            }
        for (int child : m_children.value(f.id)) walk(child);
    };
    const int at = folderIndex(folderId);
    if (at >= 0) walk(at);
    return out;
}

int LibraryTree::subtreeCount(const QString& folderId) const {
    QSet<QString> seenFolders;
    std::function<int(int)> walk = [&](int at) {
        const Folder& f = m_folders[at];
        if (seenFolders.contains(f.id)) return 0;
        seenFolders.insert(f.id);
        int n = 0;
        for (const QString& id : f.itemIds)
            if (m_itemAt.contains(id)) ++n;
        for (int child : m_children.value(f.id)) n += walk(child);
        return n;
    };
    const int at = folderIndex(folderId);
    return at < 0 ? 0 : walk(at);
}

QStringList LibraryTree::deepestFirst(const QStringList& folderIds) const {
    QStringList result;
    QSet<QString> visited;
    std::function<void(const QString&)> visit = [&](const QString& id) {
        if (visited.contains(id)) return;
        visited.insert(id);
        for (const Folder& f : m_folders)
            if (f.parentId && *f.parentId == id) visit(f.id);
        result.append(id);
    };
    for (const QString& id : folderIds) visit(id);
    return result;
}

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

QList<MoveEntry> LibraryTree::moveEntries(const QSet<QString>& movedFolders) const {
    QList<MoveEntry> out{MoveEntry{0, std::nullopt, QString()}};
    QSet<QString> walked;
    std::function<void(const std::optional<QString>&, int)> walk = [&](const std::optional<QString>& parent, int depth) {
        for (int child : childFolders(parent)) {
            const Folder& f = m_folders[child];
            if (walked.contains(f.id) || isInside(f.id, movedFolders)) continue;
            walked.insert(f.id);
            out.append(MoveEntry{depth, f.id, f.name});
            walk(f.id, depth + 1);
        }
    };
    walk(std::nullopt, 0);
    return out;
}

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
    if (state.focused && folderIndex(*state.focused) >= 0) focused = state.focused;
    out.rows.reserve(m_items.size() + m_folders.size() + 4);
    QVector<bool> placed(m_folders.size(), false);
    if (focused) {
        appendFolder(out, placed, folderIndex(*focused), 0, false, query, state, focused);
    } else {
        for (int root : childFolders(std::nullopt)) appendFolder(out, placed, root, 0, false, query, state, focused);
    }
    if (!focused) {
        const bool headerless = m_folders.isEmpty() || (!query.isEmpty() && unassigned.isEmpty());
        if (!headerless) out.rows.append(Row{Row::unassignedHeader, 0, -1, QString(), false, 0});
        for (int i : unassigned) {
            out.rows.append(Row{Row::item, 0, i, QString(), false, 0});
            if (!m_itemIds[i].isEmpty()) out.order.append(m_itemIds[i]);
        }
        if (!headerless && m_kind == Kind::splits && query.isEmpty() && unassigned.isEmpty())
            out.rows.append(Row{Row::unassignedHint, 0, -1, QString(), false, 0});
    }
    out.noMatches = !query.isEmpty() && out.shownFolders == 0 && (focused || unassigned.isEmpty());
    return out;
}

void LibraryTree::appendFolder(Rows& out, QVector<bool>& placed, int at, int depth, bool ancestorMatches, const QString& query,
                               const ViewState& state, const std::optional<QString>& focused) const {
    const Folder& f = m_folders[at];
    // A folder met again below itself (a cycle in the parents) is not shown twice.
    if (placed[at]) return;
    placed[at] = true;
    const qsizetype orderAt = out.order.size();
    const qsizetype rowAt = out.rows.size();
    out.order.append(QStringLiteral("f:") + f.id);
    const bool selfMatch = ancestorMatches || query.isEmpty() || f.lowerName.contains(query);
    out.rows.append(Row{Row::folder, depth, at, QString(), false, m_counts[at]});

    for (int child : m_children.value(f.id)) appendFolder(out, placed, child, depth + 1, selfMatch, query, state, focused);
    const bool hasChildRows = out.rows.size() > rowAt + 1;
    QVector<int> shownItems;
    for (int i : m_folderItems[at]) {
        if (!state.hiddenItems.isEmpty() && state.hiddenItems.contains(m_itemIds[i])) continue;
        if (selfMatch || itemMatches(i, query)) shownItems.append(i);
    }
    if (!query.isEmpty() && !selfMatch && shownItems.isEmpty() && !hasChildRows) {
        out.rows.resize(rowAt);
        out.order.resize(orderAt);
        return;
    }
    ++out.shownFolders;
    const bool expanded = state.expanded.contains(f.id) || !query.isEmpty() || (focused && *focused == f.id);
    out.rows[rowAt].expanded = expanded;
    if (!expanded) {
        out.rows.resize(rowAt + 1);
        out.order.resize(orderAt + 1);
        return;
    }
    for (int i : shownItems) {
        out.rows.append(Row{Row::item, depth + 1, i, f.id, false, 0});
        out.order.append(m_itemIds[i]);
    }
    if (shownItems.isEmpty() && !hasChildRows) out.rows.append(Row{Row::emptyFolderNote, depth + 1, at, f.id, false, 0});
}

}  // namespace library
