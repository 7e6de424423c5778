#pragma once
// One library of the trainer (workouts or splits) as a table of folders:
// the search field (or, while selecting, the selection bar) with the
// library actions beside it, the favourites rail with the zoom slider, the
// header row, and the folder tree painted by LibraryTableView. It keeps the
// list's state — open folders, selection, pending memberships, favourites,
// focus, zoom, rename target — and runs every folder and membership change:
// shown at once; a membership put back silently when its write fails, a
// refused rename or folder deletion put back with the error said.
//
// The workout list lives in the desktop layout only; the split list is used
// on the desktop and, without rail, zoom, marquee and folder drags, as the
// mobile split tab.
//
// A large library (more folders and items than a frame's work to index) is
// indexed on the ordered worker: meanwhile the body says it is loading and
// the tree keeps what it showed before; when the index is ready it replaces
// the tree at once. A change given while a large index is being built
// supersedes it: the built one is dropped and the newest data indexed.

#include "models/library_tree.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppSearchField;
class LibraryFavouritesRail;
class LibraryHeaderRow;
class LibraryMarquee;
class LibraryScale;
class LibraryTableView;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class TrainerService;
struct TrainerClient;

class TrainerLibraryList : public QWidget {
    Q_OBJECT
public:
    struct Options {
        library::Kind kind = library::Kind::workouts;
        bool desktop = true;
        QWidget* toolbar = nullptr;                        // the library actions beside the search field
        std::function<void(QString)> onQueryChanged;       // workouts: the host keeps the text
        std::function<void(QJsonObject)> onEdit;           // workouts: opens the editor
        std::function<void()> onChanged;                   // after changes (re-reads the trainer bundle)
        std::function<void()> onCreate;                    // mobile splits: the create-split form
        std::function<void(QJsonObject)> onAssign;         // assigning an item to a client
        std::function<void(QJsonObject)> onEditSplit;      // splits: the edit sheet
    };
    TrainerLibraryList(core::ProviderContainer& container, Options options, QWidget* parent = nullptr);
    ~TrainerLibraryList() override;

    library::Kind kind() const { return m_options.kind; }
    void setItems(const QList<QJsonObject>& items);
    void setQuery(const QString& query);
    QString query() const { return m_query; }

    // Parts the tests and the host reach.
    LibraryTableView* view() const { return m_view; }
    AppSearchField* searchField() const { return m_search; }
    LibraryFavouritesRail* rail() const { return m_rail; }
    LibraryMarquee* marquee() const { return m_marquee; }
    LibraryScale* scale() const { return m_scale; }
    QWidget* selectionBar() const { return m_selectionBar; }
    QWidget* createHeader() const { return m_createHeader; }
    QWidget* emptyState() const { return m_emptyState; }
    const library::LibraryTree& tree() const { return m_tree; }
    const library::Rows& shownRows() const;
    // True while a large library is being indexed on the worker.
    bool indexing() const { return m_indexing; }
    // Libraries with more folders and items than this are indexed on the worker.
    static constexpr qsizetype kIndexOnWorkerFrom = 4000;

    // State (read by tests; changed through the operations below).
    QSet<QString> expandedFolders() const { return m_expanded; }
    bool selecting() const { return m_selecting; }
    QSet<QString> selectedItems() const { return m_selectedItems; }
    QSet<QString> selectedFolders() const { return m_selectedFolders; }
    QStringList favourites() const { return m_favourites; }
    std::optional<QString> focusedFolder() const { return m_focused; }
    std::optional<QString> renamingFolder() const { return m_renaming; }
    QSet<QString> hiddenItems() const { return m_hidden; }
    QSet<QString> hiddenFolders() const { return m_hiddenFolders; }
    bool hasPending(const QString& itemId) const;
    double zoom() const { return m_zoom; }

    // Folders and membership.
    QCoro::Task<void> _createFolder(std::optional<QString> parentId = std::nullopt);
    QCoro::Task<void> _createRootFolder() { return _createFolder(std::nullopt); }
    QCoro::Task<void> _renameFolderTo(QString folderId, QString name);
    QCoro::Task<void> _showFolderActions(QString folderId, QPoint globalPos);
    QCoro::Task<void> _showMoveDialog(QStringList folderIds, QStringList itemIds);
    QCoro::Task<void> _moveMany(QStringList folderIds, QStringList itemIds, std::optional<QString> target);
    QCoro::Task<void> _moveFolder(QString folderId, std::optional<QString> parent);
    void _dropOnFolder(const QJsonObject& payload, const QString& folderId);
    void _dropOnUnassigned(const QJsonObject& payload);
    void _dropAnyOnFolder(const QJsonObject& payload, const QString& folderId);
    void _dropAnyOnUnassigned(const QJsonObject& payload);
    QCoro::Task<void> _syncPendingMove(QString itemId, QStringList folderIds);
    QCoro::Task<void> _confirmDeleteFolder(QString folderId);
    QCoro::Task<void> _confirmDeleteSelected();
    QCoro::Task<void> _deleteIds(QStringList ids);
    QCoro::Task<void> _convertFolderToSplit(QString folderId);
    QCoro::Task<void> _showItemActions(QString itemId, QPoint globalPos);
    QCoro::Task<void> _editFolderContents(QString folderId);
    QCoro::Task<void> _editSplitFolders(QString splitId);
    void _revealFolder(const QString& folderId);
    bool _acceptsOnFolder(const QJsonObject& payload, const QString& folderId) const;
    bool _acceptsOnUnassigned(const QJsonObject& payload) const;
    std::optional<QJsonObject> dragPayloadOf(const QString& rowKey) const;

    // Selection.
    int _selectionCount() const { return int(m_selectedItems.size() + m_selectedFolders.size()); }
    void _enterSelect(const QString& itemId);
    void _exitSelect();
    void _clickRow(const QString& key, bool shift);
    void _onMarquee(const std::optional<QSet<QString>>& keys);

    // View.
    void _toggleExpand(const QString& folderId);
    void _toggleFavourite(const QString& folderId);
    void _focusFolder(const std::optional<QString>& folderId);
    void _setZoom(double zoom);
    void _refreshAll();

    // Waits for the folder provider's next value (the re-read after a change).
    QCoro::Task<void> rereadFolders();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // What changed since the tree was last indexed.
    enum IndexChange : quint8 { folderChange = 1, itemChange = 2, pendingChange = 4 };
    // Indexes the changes: at once for a small library, else on the worker.
    void reindex(quint8 changes);
    QCoro::Task<void> indexOnWorker();
    // What follows an index: hidden sets cleaned, the rows built.
    void afterIndex(quint8 changes);
    void rebuild();
    void rebuildRail();
    void rebuildTopBar();
    void setPendingEntry(const QString& itemId, const std::optional<QStringList>& folders);
    void applyPending();
    // Shows a folder under another name at once (undefined: no name), when
    // its shown name is still `onlyIf` (undefined: whatever it is).
    void setShownFolderName(const QString& folderId, const QJsonValue& name, const QJsonValue& onlyIf = QJsonValue::Undefined);
    void hideFolders(const QStringList& ids, bool hidden);
    // Says once, while shown, that folders nesting too deep or in a loop now sit at the top level.
    void noteRefusedFolders();    TrainerService& service() const;
    QString itemWord() const;
    QList<QJsonObject> clientMaps() const;

    core::ProviderContainer& m_container;
    Options m_options;
    library::LibraryTree m_tree;
    QList<QJsonObject> m_items;
    QList<QJsonObject> m_folderList;
    bool m_foldersRead = false;  // the folder provider has given a list (not an error)
    quint8 m_unindexed = 0;      // changes not yet in m_tree
    bool m_indexing = false;
    QString m_query;
    QSet<QString> m_expanded;
    bool m_selecting = false;
    QSet<QString> m_selectedItems, m_selectedFolders;
    QString m_anchor;
    QList<QPair<QString, QStringList>> m_pending;
    QSet<QString> m_hidden;
    QSet<QString> m_hiddenFolders;  // folders being deleted: hidden at once, back when refused
    QSet<QString> m_reportedRefused;
    QStringList m_favourites;
    std::optional<QString> m_focused;
    double m_zoom = 1.0;
    std::optional<QString> m_renaming;
    QString m_menuItem;

    QVBoxLayout* m_column = nullptr;
    QWidget* m_topBar = nullptr;
    QStackedWidget* m_topStack = nullptr;
    AppSearchField* m_search = nullptr;
    QWidget* m_selectionBar = nullptr;
    QLabel* m_selectionCount = nullptr;
    QList<QWidget*> m_selectionButtons;
    QWidget* m_railSlot = nullptr;
    LibraryFavouritesRail* m_rail = nullptr;
    LibraryScale* m_scale = nullptr;
    LibraryMarquee* m_marquee = nullptr;
    LibraryHeaderRow* m_header = nullptr;
    LibraryTableView* m_view = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_bodyNote = nullptr;
    QWidget* m_emptyState = nullptr;
    QWidget* m_createHeader = nullptr;
    QPointer<QWidget> m_revealTarget;
    int m_revealToken = 0;
};
