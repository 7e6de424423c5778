#pragma once
// The folder tree of one trainer library (workouts or splits) and the rows
// it shows. Folders come from the folder list ("id", "name", "parent_id",
// and "workout_ids" or "split_ids"); items are the workout or split maps
// (read here for "id" and the name key only). Membership lives on the
// folders: an item listed by several folders shows under each, an item
// listed by none is unassigned; ids naming no item are ignored.
//
// Pending memberships (item id → the full set of folders it should be in)
// are laid over the folder list until the server's list has been re-read:
// everything the rows show comes from that effective list.
//
// The tree indexes its data once per change (lower-cased names, children
// and items sorted by name, the folders in tree order, every folder's count),
// in time linear in the folders and memberships (up to a log factor for the
// sorts), so building the visible rows for a search text or an open folder
// is one walk over the shown part. No walk recurses: a long chain of
// folders never exhausts the stack.
//
// Folder lists come from the backend and from imported backups, so the
// parent links are not trusted: a folder that would nest deeper than
// kMaxFolderDepth levels, or that closes a loop of parents, loses that one
// link and shows at the top level instead (reported by refusedFolders()),
// so every folder and every item of the library stays reachable. A folder
// whose parent names no folder at all is shown nowhere, as before.

#include <QHash>
#include <QCollatorSortKey>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace library {

enum class Kind { workouts, splits };

// "workout_ids" or "split_ids".
QLatin1StringView itemsKey(Kind kind);
// "title" or "name".
QLatin1StringView nameKey(Kind kind);

// The palette slot of a folder's accent: slot 1 is the success colour,
// every other slot the accent colour.
int folderAccentSlot(const QString& folderId);
bool folderAccentIsSuccess(const QString& folderId);

struct Folder {
    QString id;
    QString name;                     // as given; may be empty
    bool hasName = false;             // false: shown as "Cartella"
    std::optional<QString> parentId;  // none: top level
    QStringList itemIds;              // as texts, in stored order
    QString lowerName;
};

// One visible row of the table.
struct Row {
    enum Type : quint8 {
        folder,            // a folder header
        item,              // a workout or split
        unassignedHeader,  // the drop target of the items in no folder
        emptyFolderNote,   // "nothing in this folder", under an open folder
        unassignedHint,    // splits: "drag a split here…" when nothing is unassigned
        trailingSpace,     // room after the last row (added by the view's model)
    };
    Type type = item;
    int depth = 0;              // nesting: 0 for top-level folders and unassigned items
    int index = -1;             // folder: index into folders(); item: index into items()
    QString inFolder;           // item rows: the folder whose content shows it (empty: none)
    bool expanded = false;      // folder rows
    int count = 0;              // folder rows: the number shown at the right
};

struct ViewState {
    QSet<QString> expanded{};
    QString query{};                    // as typed; trimmed and lower-cased here
    std::optional<QString> focused{};   // a folder picked in the rail
    QSet<QString> hiddenItems{};        // workouts being deleted
    QSet<QString> hiddenFolders{};      // folders being deleted (with everything below them)
};

struct Rows {
    QVector<Row> rows;
    QStringList order;       // row keys of the visible rows ("f:" + id for folders)
    int shownFolders = 0;
    bool noMatches = false;  // a search with no hit at all
    bool noItems = false;    // the library holds no item at all
    bool hasFolders = false;
};

// Nesting deeper than this (counted from 0 at the top level) is refused.
inline constexpr int kMaxFolderDepth = 64;

// A folder whose parent link was refused (it shows at the top level).
struct RefusedFolder {
    enum Reason : quint8 { tooDeep, loop };
    QString id;
    Reason reason = tooDeep;
};

struct MoveEntry {
    int depth = 0;
    std::optional<QString> id;  // none: the library root
    QString label;
};

class LibraryTree {
public:
    explicit LibraryTree(Kind kind = Kind::workouts);
    // A tree of all its data at once, indexed once (the items and the
    // overlay are given before the folders, so only the last step indexes):
    // what a worker builds for a large library.
    static LibraryTree indexed(Kind kind, const QList<QJsonObject>& folders, const QList<QJsonObject>& items,
                               const QList<QPair<QString, QStringList>>& pending);

    Kind kind() const { return m_kind; }
    // The provider's folder list (none loaded counts as empty).
    void setFolders(const QList<QJsonObject>& folders);
    void setItems(const QList<QJsonObject>& items);
    // Replaces the whole overlay: item id → folder ids, in the map's order.
    void setPending(const QList<QPair<QString, QStringList>>& pending);

    // The effective folders (overlay applied), in list order.
    const QVector<Folder>& folders() const { return m_folders; }
    const QList<QJsonObject>& items() const { return m_items; }
    int folderIndex(const QString& id) const { return m_folderAt.value(id, -1); }
    int itemIndex(const QString& id) const { return m_itemAt.value(id, -1); }
    const Folder* folder(const QString& id) const;
    const QJsonObject* item(const QString& id) const;
    QString itemName(int index) const;
    // The effective folder list as maps again.
    QList<QJsonObject> effectiveFolderMaps() const;

    // The folders holding an item now: its pending set, else the provider's list.
    QStringList foldersContaining(const QString& itemId) const;
    // Children of a folder in name order (none: the top-level folders).
    QVector<int> childFolders(const std::optional<QString>& parentId) const;
    // The folders whose parent link was refused at the last change, in list order.
    const QVector<RefusedFolder>& refusedFolders() const { return m_refused; }
    // The nesting level a folder shows at (0: top level; -1: unknown id).
    int folderDepth(const QString& id) const;
    // The distinct known item ids of a folder and its subtree (own ids first,
    // then each child's in name order).
    QStringList subtreeItemIds(const QString& folderId) const;
    // Known ids of the folder plus those of every descendant, duplicates counted.
    int subtreeCount(const QString& folderId) const;
    // The given folders and all their descendants, each once, every folder
    // after all of its descendants.
    QStringList deepestFirst(const QStringList& folderIds) const;
    // Whether id lies in (or is) one of the folders, walking up the parents
    // the server gave (stops at a missing folder or a cycle).
    bool isInside(const QString& id, const QSet<QString>& folders) const;
    // The move dialog's choices for moving these folders.
    QList<MoveEntry> moveEntries(const QSet<QString>& movedFolders) const;

    // The visible rows for the open folders, search and focus of a list.
    Rows rows(const ViewState& state) const;

private:
    void rebuildEffective();
    void placeFolders();
    void sortIndex();
    void countFolders();
    void appendFolder(Rows& out, int folderIndex, const QString& query, const ViewState& state,
                      const std::optional<QString>& focused) const;
    bool itemMatches(int index, const QString& query) const;
    int parentIndexOf(int folder) const;

    Kind m_kind;
    QList<QJsonObject> m_rawFolders;
    QList<QPair<QString, QStringList>> m_pending;
    QHash<QString, QStringList> m_serverMembership;  // item id → folders of the provider's list
    QVector<Folder> m_folders;
    QHash<QString, int> m_folderAt;
    // The shown tree: every folder has one place (a parent, the top level,
    // or, when its parent names no folder, a hidden root of its own).
    QVector<int> m_parent;                  // per folder: shown parent index, -1 top level, -2 hidden root
    QVector<int> m_depth;                   // per folder: shown nesting level
    QVector<int> m_roots;                   // top-level folders, by name
    QVector<QVector<int>> m_children;       // per folder: children by name
    QVector<QVector<int>> m_childrenListed; // per folder: children in list order
    QVector<int> m_preorder;                // every folder, each subtree one run (roots, then hidden roots)
    QVector<int> m_preorderAt;              // per folder: its position in m_preorder
    QVector<int> m_subtreeSize;             // per folder: folders in its subtree, itself included
    QVector<RefusedFolder> m_refused;
    QVector<QVector<int>> m_folderItems;    // per folder: known item indices, each once, sorted by name
    QList<QJsonObject> m_items;
    QStringList m_itemIds;
    QStringList m_itemLower;
    QList<QCollatorSortKey> m_itemKeys;   // per item: its name's place in the language's order
    QList<QCollatorSortKey> m_folderKeys; // per folder: the same
    QHash<QString, int> m_itemAt;
    QVector<int> m_sortedItems;
    QVector<bool> m_foldered;  // per item: listed by some effective folder
    QVector<int> m_counts;     // per folder: the count its row shows
};

}  // namespace library
