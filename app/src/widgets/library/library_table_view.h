#pragma once
// The library table as model and view: LibraryTableModel holds the visible
// rows of one folder tree (library::LibraryTree) and what each item row
// shows; LibraryTableView, a QListView with a painting delegate, draws them
// the way the table kit's rows look (folder rows opening into indented
// cascades, item rows with their data columns, the unassigned group, notes)
// and turns the pointer into the library's gestures: open, selection box,
// Shift clicks, double click, long press, right click, drags of our MIME
// type and drops on folder rows and the unassigned group, inline rename.
//
// The view owns no library data: the list that hosts it keeps folders,
// selection and rename target, answers the callbacks and sets the state
// back. Rows are painted, so thousands of them cost one layout pass.

#include "models/library_tree.h"
#include "widgets/library/library_table.h"

#include <QAbstractListModel>
#include <QColor>
#include <QJsonObject>
#include <QLineEdit>
#include <QMargins>
#include <QListView>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

namespace core {
class ClockTimer;
}

// One data cell of an item row.
struct LibraryCellData {
    enum Kind { dash, plain, level, assigned };
    Kind kind = dash;
    QString text;      // text cells; the level label
    QColor color;      // the level dot
    QStringList names; // assigned cells
    int count = 0;

    static LibraryCellData ofText(const QString& t) { return t.isEmpty() ? LibraryCellData{} : LibraryCellData{plain, t, {}, {}, 0}; }
    static LibraryCellData ofLevel(const QString& label, const QColor& c) {
        return label.isEmpty() ? LibraryCellData{} : LibraryCellData{level, label, c, {}, 0};
    }
    static LibraryCellData ofAssigned(const QStringList& n, int c) { return LibraryCellData{assigned, {}, {}, n, c}; }
    // The text shown ("—" for a dash).
    QString shownText() const;
};

// The item rows' leading glyph.
enum class LibraryLeading { dumbbell, calendar };

class LibraryTableModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { KeyRole = Qt::UserRole + 1, TypeRole, DepthRole, TitleRole, CountRole, ExpandedRole, FolderRole };
    explicit LibraryTableModel(QObject* parent = nullptr);

    // The cells of an item (column order); called once per item and data change, when the item's row first shows.
    void setCellsOf(std::function<QList<LibraryCellData>(const QJsonObject&)> fn) { m_cellsOf = std::move(fn); }
    void setTree(const library::LibraryTree* tree);
    // The rows shown now (a reset of the view's rows).
    void setRows(library::Rows rows);
    // The items changed (cells are computed again).
    void itemsChanged();
    // Folders and items are rows of their own (the keyboard stops on them);
    // the headers, notes and the room at the end are not.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const library::LibraryTree* tree() const { return m_tree; }
    const library::Rows& shown() const { return m_rows; }
    const library::Row& rowAt(int row) const { return row < m_rows.rows.size() ? m_rows.rows[row] : m_spacer; }
    // "f:" + id for folders, the item id for items, "" for the rest.
    QString keyAt(int row) const;
    QString titleAt(int row) const;
    const QList<LibraryCellData>& cellsAt(int row) const;
    int rowOfKey(const QString& key) const;
    // The first row of a folder / item key, -1 when not shown.
    QModelIndex indexOfKey(const QString& key) const;
    // Room after the last row, in logical px (a row of its own; 0: none).
    void setTrailingSpace(double logical) { m_trailing = logical; }
    double trailingSpace() const { return m_trailing; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    QString folderFallbackName = QStringLiteral("Cartella");
    QString itemFallbackName;

private:
    const library::LibraryTree* m_tree = nullptr;
    library::Rows m_rows;
    std::function<QList<LibraryCellData>(const QJsonObject&)> m_cellsOf;
    mutable QVector<QList<LibraryCellData>> m_cells;  // per item of the tree, read when first shown
    mutable QVector<bool> m_cellsRead;
    double m_trailing = 0;
    library::Row m_spacer{library::Row::trailingSpace, 0, -1, QString(), false, 0};
};

class LibraryTableView : public QListView {
    Q_OBJECT
public:
    struct Config {
        QList<LibraryColumn> columns;
        LibraryLeading leading = LibraryLeading::dumbbell;
        bool splitHeader = false;        // "SENZA CARTELLA" always shown (else a gap until a drag hovers)
        QString unassignedLabel;         // the heading or the drop banner text
        QString emptyFolderText;
        QString unassignedHint;
        bool folderGap = true;           // 4 px below a folder header
        // Touch-style rows (the narrow window): a row drag starts only after
        // the pointer was held still for kLongPressMs, and moving before that
        // scrolls the list instead; a hold released without moving is the
        // long press.
        bool holdToDrag = false;
    };
    explicit LibraryTableView(Config config, QWidget* parent = nullptr);
    ~LibraryTableView() override;

    LibraryTableModel* tableModel() const { return m_model; }
    const Config& config() const { return m_config; }
    double zoom() const;
    // Left inset of a row of this depth (the cascades' indent).
    double indentOf(int depth) const;
    // Room around the rows inside the scrolling area.
    void setInsets(const QMargins& insets) { setViewportMargins(insets); }

    // State the host keeps and sets back.
    void setSelecting(bool on);
    bool selecting() const { return m_selecting; }
    void setSelectedEntries(const QSet<QString>& items, const QSet<QString>& folders);
    void setMenuKey(const QString& key);
    void setRenaming(const std::optional<QString>& folderId);
    std::optional<QString> renaming() const { return m_renaming; }
    QLineEdit* renameField() const { return m_renameField; }
    QString hoverKey() const { return m_hoverKey; }
    QString dropHoverKey() const { return m_dropKey; }
    QString draggingKey() const { return m_dragKey; }
    // The row whose hold has armed a drag (holdToDrag), "" when none.
    QString armedKey() const { return m_armed ? m_pressKey : QString(); }

    // What the delegate shows.
    bool isSelected(const QString& itemId) const { return m_selectedItems.contains(itemId); }
    LibraryTriState folderSelection(int row) const;
    bool showsCheck(int row) const;
    QRectF checkSlot(const QRect& rowRect, int depth) const;
    QColor rowBackground(int row) const;

    // The boxes of the rows with a key, in content coordinates (the marquee's input).
    QHash<QString, QRectF> rowRects() const;
    // Whether a press here belongs to a row (a drag source or a folder row).
    bool rowTakesPress(QPointF viewportPos) const;
    // The key of the row at a viewport position ("" for none; "unassigned" for its header).
    QString keyAt(QPoint viewportPos) const;
    // The cell under a viewport position of an item row (-1 when none): column index.
    int cellAt(QPoint viewportPos) const;
    // Where a column's cell sits in an item row rect (empty when hidden).
    QRectF cellRect(const QRect& rowRect, int depth, int column) const;
    double titleRight(const QRect& rowRect, int depth) const;

    // Callbacks (any may be empty).
    std::function<void(QString folderId)> onOpenFolder;
    std::function<void(QString key)> onToggleSelect;        // the selection box, or a folder row in selection / Shift
    std::function<void(QString itemId, bool shift)> onItemTap;
    std::function<void(QString itemId)> onItemDoubleClick;
    std::function<void(QString key, QPoint globalPos)> onLongPress;
    std::function<void(QString key, QPoint globalPos)> onContextMenu;
    std::function<void(QString key, QPoint globalPos)> onPressDown;
    std::function<std::optional<QJsonObject>(QString key)> dragPayload;  // none: not a drag source now
    std::function<QString(const QJsonObject& payload)> dragLabel;
    std::function<bool(QString targetKey, const QJsonObject& payload)> acceptsDrop;  // "f:"+id or "unassigned"
    std::function<void(QString targetKey, QJsonObject payload)> onDrop;
    std::function<void(QString folderId, QString name)> onRename;
    std::function<void()> onRenameCancel;

    static constexpr int kLongPressMs = 500;
    static inline const QString unassignedKey = QStringLiteral("unassigned");

    // The drag payload of a drop event (none when it is not ours).
    static std::optional<QJsonObject> payloadOf(const QMimeData* mime);
    static QMimeData* mimeFor(const QJsonObject& payload);

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // What Return on a row does: a tap on it.
    void openRow(const QModelIndex& index);
    void setHover(const QString& key);
    void setDropKey(const QString& key);
    void startRowDrag(const QString& key, const QJsonObject& payload, QPoint at);
    void placeRenameField();
    void relayoutRows();
    void repaintKey(const QString& key);
    std::optional<QString> dropTargetAt(QPoint pos, const QJsonObject& payload) const;

    Config m_config;
    LibraryTableModel* m_model;
    bool m_selecting = false;
    QSet<QString> m_selectedItems, m_selectedFolders;
    QString m_hoverKey, m_menuKey, m_dropKey, m_dragKey;
    std::optional<QString> m_renaming;
    QPointer<QLineEdit> m_renameField;
    core::ClockTimer* m_longPress;
    QString m_pressKey;
    QPoint m_pressPos, m_pressGlobal;
    bool m_pressed = false, m_longPressed = false, m_pressOnCheck = false;
    bool m_armed = false;       // holdToDrag: held long enough, the next move drags
    bool m_scrolling = false;   // holdToDrag: moved before the hold, the list follows the pointer
    int m_scrollFromY = 0;
    void setArmed(bool armed);
};
