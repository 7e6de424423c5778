/*
 * Shows a library's folders and items as one flat list of painted rows and turns mouse, keyboard
 * and drag input into callbacks. The model maps row numbers to tree entries and string keys; the
 * delegate asks the view for geometry, selection and background, so painting and hit testing share
 * the same rectangles. Hover, press, menu and drop state is held as keys, not row numbers. A left
 * press moves through m_pressed, m_armed, m_scrolling and m_longPressed and can end as a tap, long
 * press, scroll or drag. Rows hold indexes into the tree, so both must be replaced together.
 */
#include "widgets/library/library_table_view.h"

#include "widgets/painted_list_setup.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "l10n/app_lang.h"
#include "widgets/shell/home_pager.h"
#include "widgets/library/library_favourites.h"
#include "widgets/plain_text.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <cmath>

namespace {

using library::Row;
using library_paint::lx;

QColor viewTint(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// Paints every row from the model and the view's state; no widgets per row.
class LibraryRowDelegate : public QStyledItemDelegate {
public:
    explicit LibraryRowDelegate(LibraryTableView* view) : QStyledItemDelegate(view), m_view(view) {}

    // Row heights depend on the zoom, on the configuration and, for the unassigned header, on the
    // drop hover, so a change to one of these needs relayoutRows and not just a repaint. Without
    // splitHeader that header is a strip of 10 which grows to 38 * z while a drag is over it,
    // giving a larger target.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const double z = m_view->zoom();
        const Row& row = m_view->tableModel()->rowAt(index.row());
        double h = 40 * z;
        switch (row.type) {
        case Row::folder: h = 40 * z + (m_view->config().folderGap ? 4 : 0); break;
        case Row::item: break;
        case Row::unassignedHeader:
            h = m_view->config().splitHeader ? 30 * z : (m_view->dropHoverKey() == LibraryTableView::unassignedKey ? 38 * z : 10);
            break;
        case Row::emptyFolderNote: h = 30 * z; break;
        case Row::unassignedHint: h = 28 * z; break;
        // Returns at once because this height comes from the model and is not multiplied by the
        // zoom.
        case Row::trailingSpace: return QSize(1, int(std::lround(lx(m_view->tableModel()->trailingSpace()))));
        }
        return QSize(1, int(std::lround(lx(h))));
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const LibraryTableModel* model = m_view->tableModel();
        const int r = index.row();
        const Row& row = model->rowAt(r);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QString key = model->keyAt(r);
        // The row being dragged is faded until the drag ends. The test for an empty key matters:
        // notes have no key and draggingKey() is empty outside a drag, so they would compare equal
        // and fade too.
        if (!key.isEmpty() && key == m_view->draggingKey()) p->setOpacity(0.3);
        const double z = m_view->zoom();
        const QRect rect = option.rect;
        paintGuides(*p, rect, row.type == Row::folder ? row.depth : row.depth, z);
        switch (row.type) {
        case Row::folder: paintFolder(*p, rect, r, row, z); break;
        case Row::item: paintItem(*p, rect, r, row, z); break;
        case Row::unassignedHeader: paintUnassigned(*p, rect, z); break;
        case Row::emptyFolderNote: {
            p->setFont(library_paint::font(12 * z, 400));
            p->setPen(library_ink::faint());
            // The note is indented from the level above its own depth, then pushed in by a fixed
            // 44. indentOf treats a negative depth as zero, so a depth of 0 does no harm here.
            const double x = m_view->indentOf(row.depth - 1) + lx(44);
            p->drawText(QRectF(x, rect.top(), std::max(0.0, rect.right() - x), rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        m_view->config().emptyFolderText);
            break;
        }
        case Row::unassignedHint:
            p->setFont(library_paint::font(11, 400));
            p->setPen(library_ink::faint());
            p->drawText(QRectF(rect).adjusted(lx(12), 0, -lx(8), 0), Qt::AlignLeft | Qt::AlignVCenter, m_view->config().unassignedHint);
            break;
        case Row::trailingSpace: break;
        }
        p->restore();
    }

private:
    // The guide line of every cascade the row sits in.
    void paintGuides(QPainter& p, const QRect& rect, int depth, double z) const {
        // Draws one line for each level above the row. At scale and zoom 1 a row of depth 2 gets
        // lines at x = 18 and at 25 + 18 = 43. They span the full row height, so that lines of
        // neighbouring rows join up.
        for (int level = 0; level < depth; ++level) {
            const double x = m_view->indentOf(level) + lx(18 * z);
            p.fillRect(QRectF(rect.left() + x, rect.top(), 1, rect.height()), ClientColors::fg(0.12));
        }
    }

    void paintBackground(QPainter& p, const QRectF& box, const QColor& fill) const {
        // rowBackground returns a transparent colour for "no background", which ends here.
        if (fill.alpha() == 0) return;
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, lx(8), lx(8));
    }

    void paintFolder(QPainter& p, const QRect& rect, int r, const Row& row, double z) const {
        const LibraryTableModel* model = m_view->tableModel();
        const library::Folder& folder = model->tree()->folders()[row.index];
        const double left = rect.left() + m_view->indentOf(row.depth);
        // The height is that of the row proper, 40 * z, and not of rect, so the folder gap below
        // stays unpainted. QRect::right() is the last pixel inside, hence the + 1 to get the true
        // edge.
        const QRectF box(left, rect.top(), rect.right() + 1 - left, lx(40 * z));
        paintBackground(p, box, m_view->rowBackground(r));
        const QRectF slot = m_view->checkSlot(rect, row.depth);
        if (m_view->showsCheck(r)) {
            library_paint::check(p, slot, m_view->folderSelection(r), z);
        } else {
            const double s = lx(17 * z);
            const QColor accent = library::folderAccentIsSuccess(folder.id) ? ClientColors::success() : AppColors::primary();
            paintLibraryFolderGlyph(p, QRectF(slot.center().x() - s / 2, slot.center().y() - s / 2, s, s), accent, row.expanded);
        }
        // The rename field lies over the name, so name and count are left out while the background
        // and the glyph or check stay.
        if (m_view->renaming() == folder.id) return;
        const QString name = folder.hasName ? folder.name : model->folderFallbackName;
        const double x = slot.right() + lx(8 * z);
        const QFont countFont = library_paint::font(12 * z, 600);
        const QString count = QString::number(row.count);
        const double countW = QFontMetricsF(countFont).horizontalAdvance(count);
        // What remains for the name after the count, the gap before it and the right margin. It
        // can be negative in a narrow row, which is why the later uses hold it at zero.
        const double room = box.right() - lx(8) - x - lx(8 * z) - countW;
        // The name shrinks to fit (down to 70 %) before it is cut.
        QFont nameFont = library_paint::font(13.5 * z, 700);
        double nameW = QFontMetricsF(nameFont).horizontalAdvance(name);
        // With a name 100 wide and room for 80, the font shrinks to 0.8 of its size, 10.8 instead
        // of 13.5. With room for 50 it stops at 0.7, and elidedText cuts the rest.
        if (nameW > room && room > 0) {
            nameFont = library_paint::font(13.5 * z * std::max(0.7, room / nameW), 700);
            nameW = QFontMetricsF(nameFont).horizontalAdvance(name);
        }
        const QString shown = QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, int(std::max(0.0, room)));
        // The count is placed after nameW, so the width is capped to the room; otherwise a cut
        // name would push its count out of the row.
        nameW = std::min(nameW, std::max(0.0, room));
        p.setFont(nameFont);
        p.setPen(library_ink::strong());
        p.drawText(QRectF(x, box.top(), nameW + 2, box.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        p.setFont(countFont);
        p.setPen(library_ink::faint());
        p.drawText(QRectF(x + nameW + lx(8 * z), box.top(), countW + 2, box.height()), Qt::AlignLeft | Qt::AlignVCenter, count);
    }

    void paintItem(QPainter& p, const QRect& rect, int r, const Row& row, double z) const {
        const LibraryTableModel* model = m_view->tableModel();
        const double left = rect.left() + m_view->indentOf(row.depth);
        const QRectF box(left, rect.top(), rect.right() + 1 - left, rect.height());
        paintBackground(p, box, m_view->rowBackground(r));
        const QRectF slot = m_view->checkSlot(rect, row.depth);
        if (m_view->showsCheck(r)) {
            // An item is either selected or not, so the partial state (false) does not occur here;
            // it belongs to folders.
            library_paint::check(p, slot, m_view->isSelected(model->keyAt(r)) ? LibraryTriState(true) : std::nullopt, z);
        } else {
            const double s = lx(17 * z);
            const QRectF glyph(slot.center().x() - s / 2, slot.center().y() - s / 2, s, s);
            if (m_view->config().leading == LibraryLeading::calendar) library_paint::calendar(p, glyph, AppColors::primary());
            else library_paint::dumbbell(p, glyph, AppColors::primary());
        }
        const double x = slot.right() + lx(8 * z);
        const QFont titleFont = library_paint::font(13.5 * z, 600);
        p.setFont(titleFont);
        p.setPen(library_ink::strong());
        // Ends where titleRight puts the start of the first shown column. viewportEvent compares
        // the title against this same span and font to decide on a tooltip, so change them
        // together.
        const QRectF title(x, box.top(), std::max(0.0, m_view->titleRight(rect, row.depth) - x), box.height());
        p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(titleFont).elidedText(model->titleAt(r), Qt::ElideRight, int(title.width())));
        const QList<LibraryCellData>& cells = model->cellsAt(r);
        const QList<LibraryColumn>& columns = m_view->config().columns;
        const QFont cellFont = library_paint::font(12.5 * z, 400);
        p.setFont(cellFont);
        const QFontMetrics fm(cellFont);
        for (int c = 0; c < columns.size(); ++c) {
            const QRectF cellBox = m_view->cellRect(rect, row.depth, c);
            // cellRect returns an empty box for a column hidden at this row's width.
            if (cellBox.isEmpty()) continue;
            // A row may supply fewer cells than there are columns; the missing ones are default
            // cells.
            const LibraryCellData cell = c < cells.size() ? cells[c] : LibraryCellData{};
            const int align = int((columns[c].align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
            QString text = cell.shownText();
            if (cell.kind == LibraryCellData::dash || text.isEmpty()) {
                p.setPen(ClientColors::fg(0.25));
                p.drawText(cellBox, align, QStringLiteral("—"));
                continue;
            }
            QRectF textBox = cellBox;
            // The dot sits at the left of the cell, and the text starts two dot widths in: 14 for
            // a dot of 7 at zoom 1. The column's alignment then applies to the remaining box only.
            if (cell.kind == LibraryCellData::level) {
                const double dot = lx(7 * z);
                p.setPen(Qt::NoPen);
                p.setBrush(cell.color);
                p.drawEllipse(QRectF(cellBox.left(), cellBox.center().y() - dot / 2, dot, dot));
                textBox.setLeft(cellBox.left() + dot * 2);
            }
            p.setPen(library_ink::secondary());
            p.drawText(textBox, align, fm.elidedText(text, Qt::ElideRight, int(textBox.width())));
        }
    }

    // Without splitHeader the row stays blank until a drag hovers over it, then shows the frame, a
    // folder glyph and the label. With splitHeader the label is painted in both cases and the
    // hover adds the frame behind it.
    void paintUnassigned(QPainter& p, const QRect& rect, double z) const {
        const bool hover = m_view->dropHoverKey() == LibraryTableView::unassignedKey;
        const QColor accent = AppColors::primary();
        const QRectF box = QRectF(rect).adjusted(lx(4), lx(2), -lx(8), -lx(2));
        if (hover) {
            p.setPen(QPen(viewTint(accent, 0.5), 1));
            p.setBrush(viewTint(accent, 0.08));
            p.drawRoundedRect(box, lx(8), lx(8));
        }
        if (m_view->config().splitHeader) {
            QFont f = library_paint::font(10, 700);
            f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            p.setFont(f);
            p.setPen(library_ink::secondary());
            p.drawText(box.adjusted(lx(8), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_view->config().unassignedLabel);
        } else if (hover) {
            p.setFont(library_paint::font(11 * z, 600));
            p.setPen(accent);
            const double s = lx(13 * z);
            paintLibraryFolderGlyph(p, QRectF(box.left() + lx(10), box.center().y() - s / 2, s, s), accent, false);
            p.drawText(box.adjusted(lx(10) + s + lx(8), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_view->config().unassignedLabel);
        }
    }

    LibraryTableView* m_view;
};

}  // namespace

// ---- cells and model --------------------------------------------------------------

QString LibraryCellData::shownText() const {
    switch (kind) {
    case dash: return QStringLiteral("—");
    case plain:
    case level: return text;
    case assigned: {
        // A count below 1 or an empty name list gives an empty label, shown as a dash like a cell
        // without data.
        const QString label = LibraryAssignedCell::label(names, count);
        return label.isEmpty() ? QStringLiteral("—") : label;
    }
    }
    return {};
}

LibraryTableModel::LibraryTableModel(QObject* parent) : QAbstractListModel(parent) {}

// The tree is kept as a plain pointer and read on later calls, so it has to stay alive while it is
// set here. This does not reset the model: the rows still index the previous tree until setRows is
// called.
void LibraryTableModel::setTree(const library::LibraryTree* tree) {
    m_tree = tree;
    itemsChanged();
}

void LibraryTableModel::itemsChanged() {
    // Read when a row first asks (only the shown rows ever do): a library of
    // many thousand items costs nothing here.
    m_cells.clear();
    // Both lists are emptied before the early return, so without a tree or a cell function cellsAt
    // finds no entry and returns its empty list. Otherwise they run parallel to the tree's items
    // and not to the rows, which keeps cells across a change of rows.
    m_cellsRead.clear();
    if (!m_tree || !m_cellsOf) return;
    m_cells.resize(m_tree->items().size());
    m_cellsRead.fill(false, m_tree->items().size());
}

// The reset makes the view drop its indexes and lay out again. Code that has to find a row
// afterwards should hold its key.
void LibraryTableModel::setRows(library::Rows rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Folders are prefixed with "f:" so that a folder and an item with the same id stay apart; callers
// get the folder id back with mid(2). Notes, the trailing space and rows out of range have an
// empty key, which other code reads as "not a row one can act on".
QString LibraryTableModel::keyAt(int row) const {
    if (!m_tree || row < 0 || row >= m_rows.rows.size()) return {};
    const Row& r = m_rows.rows[row];
    if (r.type == Row::folder) return QStringLiteral("f:") + m_tree->folders()[r.index].id;
    if (r.type == Row::item) return json::textOf(m_tree->items()[r.index].value(QLatin1StringView("id")));
    if (r.type == Row::unassignedHeader) return LibraryTableView::unassignedKey;
    return {};
}

QString LibraryTableModel::titleAt(int row) const {
    const Row& r = rowAt(row);
    if (r.type == Row::folder) {
        const library::Folder& f = m_tree->folders()[r.index];
        return f.hasName ? f.name : folderFallbackName;
    }
    if (r.type != Row::item) return {};
    // Only a missing or null name takes the fallback; a name that is present but empty does not.
    const QJsonValue name = m_tree->items()[r.index].value(library::nameKey(m_tree->kind()));
    return name.isUndefined() || name.isNull() ? itemFallbackName : json::textOf(name);
}

// Fills the cache on first use, item by item, and hands out a reference into it. Do not hold that
// reference across itemsChanged or setTree, which clear the list. The bounds test also covers the
// case without a cell function, where the cache is empty.
const QList<LibraryCellData>& LibraryTableModel::cellsAt(int row) const {
    static const QList<LibraryCellData> none;
    const Row& r = rowAt(row);
    if (r.type != Row::item || r.index < 0 || r.index >= m_cells.size()) return none;
    if (!m_cellsRead[r.index]) {
        m_cells[r.index] = m_cellsOf(m_tree->items()[r.index]);
        m_cellsRead[r.index] = true;
    }
    return m_cells[r.index];
}

// A linear search that builds the key of each row until one matches, so avoid it in inner loops.
// Pass a non-empty key: an empty one would match the first row that has none, such as a note.
int LibraryTableModel::rowOfKey(const QString& key) const {
    for (int i = 0; i < m_rows.rows.size(); ++i)
        if (keyAt(i) == key) return i;
    return -1;
}

QModelIndex LibraryTableModel::indexOfKey(const QString& key) const {
    const int row = rowOfKey(key);
    return row < 0 ? QModelIndex() : index(row);
}

int LibraryTableModel::rowCount(const QModelIndex& parent) const {
    // The trailing space counts as one more row although m_rows does not contain it. Code looping
    // up to rowCount() therefore meets a row without an entry and has to check its type or key.
    return parent.isValid() ? 0 : int(m_rows.rows.size()) + (m_trailing > 0 ? 1 : 0);
}

// Headers, notes and the trailing space are neither enabled nor selectable. indexAt still finds
// them, so the mouse handlers test the row type or key themselves.
Qt::ItemFlags LibraryTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
    const Row& r = rowAt(index.row());
    if (r.type == Row::folder || r.type == Row::item) return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return Qt::ItemNeverHasChildren;
}

// Gives the rows to accessibility and to other readers of the model; the delegate does not go
// through here but reads the rows directly.
QVariant LibraryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& r = rowAt(index.row());
    switch (role) {
    case Qt::AccessibleTextRole:
        // A folder says so, with what it holds.
        if (r.type == Row::folder)
            return AppLang::tArgs(QStringLiteral("Cartella {name}, {n}"), {{QStringLiteral("name"), titleAt(index.row())}, {QStringLiteral("n"), r.count}});
        return titleAt(index.row());
    case Qt::DisplayRole:
    case TitleRole: return titleAt(index.row());
    case KeyRole: return keyAt(index.row());
    case TypeRole: return int(r.type);
    case DepthRole: return r.depth;
    case CountRole: return r.count;
    case ExpandedRole: return r.expanded;
    case FolderRole: return r.inFolder;
    default: return {};
    }
}

// ---- view ---------------------------------------------------------------------

LibraryTableView::LibraryTableView(Config config, QWidget* parent) : QListView(parent), m_config(std::move(config)) {
    setObjectName(QStringLiteral("libraryTableView"));
    m_model = new LibraryTableModel(this);
    setModel(m_model);
    setItemDelegate(new LibraryRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // Qt's own selection is switched off because the selected entries live in m_selectedItems and
    // m_selectedFolders, set from outside.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With per-pixel scrolling the scroll bar's value is a distance in pixels. rowRects and the
    // scrolling in mouseMoveEvent add and subtract it as such and would be wrong with per-item
    // steps.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, moves arrive only while a button is held, and the hover state would not
    // follow the pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);  // drops reach the rows through the viewport
    setDragEnabled(false);  // drags start from our own gestures
    setDropIndicatorShown(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // From the keyboard and a screen reader: the current folder opens or
    // closes, the current item opens, as a tap on them does.
    painted_list::RowOpening opening;
    opening.open = [this](const QModelIndex& index) { openRow(index); };
    opening.clickTakesFocus = true;
    painted_list::openRows(this, std::move(opening));
    viewport()->setAutoFillBackground(false);
    m_longPress = core::Clock::instance().createTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &core::ClockTimer::timeout, this, [this] {
        // The press may have ended or turned into a drag by now. Otherwise there are two outcomes:
        // a row that can be dragged becomes armed, and its long press is reported on release if it
        // has not moved; another row reports the long press now, and m_longPressed keeps the
        // release from counting as a tap.
        if (!m_pressed || m_pressKey.isEmpty()) return;
        // Held still on a row that can be dragged now: the next move drags it.
        if (m_config.holdToDrag && dragPayload && dragPayload(m_pressKey) &&
            !(m_renaming && m_pressKey == QStringLiteral("f:") + *m_renaming)) {
            setArmed(true);
            return;
        }
        m_longPressed = true;
        core::logLine(QStringLiteral("[Library] long press ") + m_pressKey);
        if (onLongPress) onLongPress(m_pressKey, m_pressGlobal);
    });
    // The field is a child of the viewport at a fixed position and does not move with the painted
    // rows, so it is placed again on each scroll.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRenameField(); });
}

LibraryTableView::~LibraryTableView() = default;

// Acts on changes only, so that the pager is told once to hold and once to let go. A path that
// ends a press has to come through here with false, or the pager stays held. The row is repainted
// because its background depends on being armed.
void LibraryTableView::setArmed(bool armed) {
    if (m_armed == armed) return;
    m_armed = armed;
    // A pager above leaves the pointer to the armed row.
    HomePager::holdPointer(this, armed);
    if (!m_pressKey.isEmpty()) repaintKey(m_pressKey);
}

double LibraryTableView::zoom() const { return LibraryScale::of(this); }

// One level is 18 up to the guide line, 1 for the line and 6 after it: 25 at zoom 1, and 36 + 1 +
// 12 = 49 at zoom 2, as the line itself keeps its width. Negative depths count as zero.
double LibraryTableView::indentOf(int depth) const {
    const double z = zoom();
    return std::max(0, depth) * (lx(18 * z) + 1 + lx(6 * z));
}

void LibraryTableView::setSelecting(bool on) {
    if (m_selecting == on) return;
    m_selecting = on;
    viewport()->update();
}

// Replaces both sets as a whole. Folders are given by plain id, without the "f:" that row keys
// carry.
void LibraryTableView::setSelectedEntries(const QSet<QString>& items, const QSet<QString>& folders) {
    m_selectedItems = items;
    m_selectedFolders = folders;
    viewport()->update();
}

void LibraryTableView::setMenuKey(const QString& key) {
    m_menuKey = key;
    viewport()->update();
}

void LibraryTableView::setRenaming(const std::optional<QString>& folderId) {
    // Asking again for the folder already being renamed changes nothing, so a refresh from outside
    // does not throw away the text typed so far.
    if (m_renaming == folderId && (m_renameField || !folderId)) return;
    // Stored before the old field is hidden: hiding a focused field takes its focus, which can run
    // the rename callbacks inside this call. The field is deleted later for a related reason,
    // since the call may come from its own handler.
    m_renaming = folderId;
    if (m_renameField) {
        m_renameField->hide();
        m_renameField->deleteLater();
        m_renameField = nullptr;
    }
    if (folderId) {
        const library::Folder* f = m_model->tree() ? m_model->tree()->folder(*folderId) : nullptr;
        // The callbacks run long after this call. They hold a guarded pointer, in case the view is
        // gone by then, and their own copy of the id.
        QPointer<LibraryTableView> self(this);
        const QString id = *folderId;
        m_renameField = library_paint::renameField(
            f ? f->name : QString(), library_paint::font(13.5 * zoom(), 700),
            [self, id](QString name) {
                if (self && self->onRename) self->onRename(id, std::move(name));
            },
            [self] {
                if (self && self->onRenameCancel) self->onRenameCancel();
            },
            viewport());
        placeRenameField();
    }
    viewport()->update();
}

// Safe to call at any time while nothing is renamed, as it returns at once. If the folder's row is
// not in the list, the field is hidden but kept, and it shows again when a later call finds the
// row.
void LibraryTableView::placeRenameField() {
    if (!m_renameField || !m_renaming) return;
    const QModelIndex index = m_model->indexOfKey(QStringLiteral("f:") + *m_renaming);
    if (!index.isValid()) {
        m_renameField->hide();
        return;
    }
    const QRect rect = visualRect(index);
    const double z = zoom();
    const Row& row = m_model->rowAt(index.row());
    const double x = checkSlot(rect, row.depth).right() + lx(8 * z);
    // At scale and zoom 1 this gives min(36, 26) = 26, placed (40 - 26) / 2 = 7 below the top of
    // the row. The left edge equals the x where paintFolder starts the name.
    const double h = std::min(lx(40 * z) - 4, lx(26 * z));
    m_renameField->setGeometry(QRectF(x, rect.top() + (lx(40 * z) - h) / 2, std::max(lx(80), rect.width() * 0.5), h).toAlignedRect());
    m_renameField->show();
}

// The base class calls this once rows have been laid out, when the folder's row may have moved.
void LibraryTableView::updateGeometries() {
    QListView::updateGeometries();
    placeRenameField();
}

void LibraryTableView::resizeEvent(QResizeEvent* e) {
    QListView::resizeEvent(e);
    placeRenameField();
}

// Full selection comes from the folder's own id alone. If its three items are each selected but
// the folder is not, the result is still false, the partial state drawn as a dash.
LibraryTriState LibraryTableView::folderSelection(int row) const {
    const Row& r = m_model->rowAt(row);
    if (r.type != Row::folder || !m_model->tree()) return std::nullopt;
    const library::Folder& f = m_model->tree()->folders()[r.index];
    if (m_selectedFolders.contains(f.id)) return true;
    if (m_selectedItems.isEmpty()) return std::nullopt;
    // Workouts: any workout of the subtree; splits: the folder's own.
    const QStringList ids = m_model->tree()->kind() == library::Kind::workouts ? m_model->tree()->subtreeItemIds(f.id) : f.itemIds;
    for (const QString& id : ids)
        if (m_selectedItems.contains(id)) return false;
    return std::nullopt;
}

// The box shows on the hovered row, or on folders and items alike while selecting. An item without
// an id is excluded first, because its empty key would equal an empty m_hoverKey.
bool LibraryTableView::showsCheck(int row) const {
    const Row& r = m_model->rowAt(row);
    if (r.type == Row::item && m_model->keyAt(row).isEmpty()) return false;
    if (r.type != Row::item && r.type != Row::folder) return false;
    return m_selecting || m_hoverKey == m_model->keyAt(row);
}

// The title starts at the right edge of this slot plus 8 * z in paintItem, paintFolder,
// placeRenameField and viewportEvent, so a change here moves them together. The height leaves out
// the folder gap, where a press is then not on the box.
QRectF LibraryTableView::checkSlot(const QRect& rowRect, int depth) const {
    const double z = zoom();
    return QRectF(rowRect.left() + indentOf(depth) + lx(8), rowRect.top(), lx(22 * z), lx(40 * z));
}

// The first match wins. For folders the order is drop target, selected, hovered; for items it is
// selected, armed, menu open, hovered. A selected item is tinted only in selection mode, a
// selected folder regardless of it.
QColor LibraryTableView::rowBackground(int row) const {
    const Row& r = m_model->rowAt(row);
    const QString key = m_model->keyAt(row);
    if (r.type == Row::folder) {
        const QString id = key.mid(2);
        if (m_dropKey == key) {
            const QColor accent = library::folderAccentIsSuccess(id) ? ClientColors::success() : AppColors::primary();
            return viewTint(accent, 0.10);
        }
        if (m_selectedFolders.contains(id)) return viewTint(AppColors::primary(), 0.10);
        if (m_hoverKey == key) return ClientColors::fg(0.03);
        return Qt::transparent;
    }
    if (r.type != Row::item) return Qt::transparent;
    if (m_selecting && m_selectedItems.contains(key)) return viewTint(AppColors::primary(), 0.10);
    // Held long enough: the row lifts, ready to be dragged.
    if (m_armed && !key.isEmpty() && m_pressKey == key) return viewTint(AppColors::primary(), 0.14);
    if (!key.isEmpty() && m_menuKey == key) return ClientColors::fg(0.05);
    if (!key.isEmpty() && m_hoverKey == key) return ClientColors::fg(0.03);
    return Qt::transparent;
}

// Takes off the shown columns from the right, in the same order and with the same gaps as
// cellRect; the two must stay in step or titles run under the cells.
double LibraryTableView::titleRight(const QRect& rowRect, int depth) const {
    const double z = zoom();
    double right = rowRect.right() + 1 - lx(8);
    // The width used to choose columns shrinks with the indent, with 24 given back to nested rows.
    // For a row 600 wide at zoom 1 this is 599 at depth 1 and 600 - 50 + 24 = 574 at depth 2, so a
    // column with a minimum of 580 shows in the first and not in the second.
    const double effective = rowRect.width() - indentOf(depth) + (depth > 0 ? lx(24 * z) : 0);
    const QList<int> shown = libraryShownColumns(m_config.columns, effective);
    for (int i = int(m_config.columns.size()) - 1; i >= 0; --i) {
        if (!shown.contains(i)) continue;
        right -= lx(m_config.columns[i].width * z) + lx(12 * z);
    }
    return right;
}

// Margin and gap are those of the header's paintEvent, and the indent does not shift the cells, so
// values stand below their captions. A hidden column or an index outside the list gives an empty
// box.
QRectF LibraryTableView::cellRect(const QRect& rowRect, int depth, int column) const {
    const double z = zoom();
    const double effective = rowRect.width() - indentOf(depth) + (depth > 0 ? lx(24 * z) : 0);
    const QList<int> shown = libraryShownColumns(m_config.columns, effective);
    double right = rowRect.right() + 1 - lx(8);
    for (int i = int(m_config.columns.size()) - 1; i >= 0; --i) {
        if (!shown.contains(i)) continue;
        const double w = lx(m_config.columns[i].width * z);
        if (i == column) return QRectF(right - w, rowRect.top(), w, lx(40 * z));
        right -= w + lx(12 * z);
    }
    return {};
}

QHash<QString, QRectF> LibraryTableView::rowRects() const {
    QHash<QString, QRectF> out;
    // visualRect is relative to the viewport, so adding the scroll offset gives positions that
    // stay put while the list scrolls: a row at y = -80 with an offset of 200 lies at 120. Rows
    // scrolled out of sight are included, as the marquee may cover them.
    const double offset = verticalScrollBar()->value();
    for (int i = 0; i < m_model->rowCount(); ++i) {
        const Row& r = m_model->rowAt(i);
        if (r.type != Row::folder && r.type != Row::item) continue;
        const QString key = m_model->keyAt(i);
        if (key.isEmpty()) continue;
        const QRect rect = visualRect(m_model->index(i));
        const double left = indentOf(r.depth);
        out.insert(key, QRectF(rect.left() + left, rect.top() + offset, rect.width() - left, lx(40 * zoom())));
    }
    return out;
}

QString LibraryTableView::keyAt(QPoint pos) const {
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? m_model->keyAt(index.row()) : QString();
}

// Mirrors what mousePressEvent and the drag start do with a press: folders, a visible selection
// box and draggable items claim it. The remaining places, such as notes or items without a
// payload, are left to the marquee.
bool LibraryTableView::rowTakesPress(QPointF pos) const {
    const QModelIndex index = indexAt(pos.toPoint());
    if (!index.isValid()) return false;
    const Row& r = m_model->rowAt(index.row());
    if (r.type == Row::folder) return true;
    if (r.type != Row::item) return false;
    const QString key = m_model->keyAt(index.row());
    if (key.isEmpty()) return false;
    if (showsCheck(index.row()) && checkSlot(visualRect(index), r.depth).contains(pos)) return true;
    return dragPayload && dragPayload(key).has_value();
}

// Returns -1 for places outside the cells, including the title and rows that are not items.
// viewportEvent relies on that to tell the title area from a cell.
int LibraryTableView::cellAt(QPoint pos) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || m_model->rowAt(index.row()).type != Row::item) return -1;
    const QRect rect = visualRect(index);
    for (int c = 0; c < m_config.columns.size(); ++c)
        if (cellRect(rect, m_model->rowAt(index.row()).depth, c).contains(pos)) return c;
    return -1;
}

void LibraryTableView::setHover(const QString& key) {
    // Runs for each mouse move, so an unchanged key must not repaint the whole viewport.
    if (m_hoverKey == key) return;
    m_hoverKey = key;
    viewport()->update();
}

void LibraryTableView::setDropKey(const QString& key) {
    if (m_dropKey == key) return;
    // True only when the drag enters or leaves the unassigned header, whose height depends on it
    // unless splitHeader is set. Moves from one folder to another need a repaint but no new
    // layout.
    const bool headerChanges = (m_dropKey == unassignedKey) != (key == unassignedKey);
    m_dropKey = key;
    if (headerChanges && !m_config.splitHeader) relayoutRows();
    viewport()->update();
}

// The layout is done later by the view, so row rectangles are not updated yet when this returns.
void LibraryTableView::relayoutRows() { scheduleDelayedItemsLayout(); }

void LibraryTableView::repaintKey(const QString& key) {
    const QModelIndex index = m_model->indexOfKey(key);
    if (index.isValid()) viewport()->update(visualRect(index));
}

bool LibraryTableView::event(QEvent* e) {
    // setFactor has already stored the new value, so zoom() is current here. The rename field gets
    // its font now and its position from updateGeometries after the layout.
    if (e->type() == LibraryScaleChangeEvent::eventType()) {
        relayoutRows();
        viewport()->update();
        if (m_renameField) m_renameField->setFont(library_paint::font(13.5 * zoom(), 700));
    }
    return QListView::event(e);
}

// Tooltips are decided per position: the names of an assigned cell first, then a title that does
// not fit. The event belongs to the viewport, so its position can go to indexAt unchanged.
bool LibraryTableView::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int column = cellAt(help->pos());
        const QModelIndex index = indexAt(help->pos());
        if (column >= 0 && index.isValid()) {
            const QList<LibraryCellData>& cells = m_model->cellsAt(index.row());
            if (column < cells.size() && cells[column].kind == LibraryCellData::assigned) {
                const QString tip = LibraryAssignedCell::tooltipText(cells[column].names, cells[column].count);
                if (!tip.isEmpty()) {
                    ui::showPlainToolTip(help->globalPos(), tip, viewport());
                    return true;
                }
            }
        }
        // A title cut short shows whole in the tooltip.
        if (index.isValid() && column < 0 && m_model->rowAt(index.row()).type == Row::item) {
            const QRect rect = visualRect(index);
            const library::Row& row = m_model->rowAt(index.row());
            const double x = checkSlot(rect, row.depth).right() + lx(8 * zoom());
            const QString title = m_model->titleAt(index.row());
            if (QFontMetricsF(library_paint::font(13.5 * zoom(), 600)).horizontalAdvance(title) > titleRight(rect, row.depth) - x) {
                ui::showPlainToolTip(help->globalPos(), title, viewport());
                return true;
            }
        }
        // Takes away a tooltip left from another row, and returning true keeps the base class from
        // showing its own.
        QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(e);
}

// Does not call the base class, so QListView's own press handling stays out of the way; a tap is
// decided on release.
void LibraryTableView::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const QString key = index.isValid() ? m_model->keyAt(index.row()) : QString();
    e->accept();
    if (!index.isValid() || key.isEmpty() || key == unassignedKey) {
        // Forgets the earlier row, so that a later release cannot act on it.
        m_pressKey.clear();
        return;
    }
    const Row& row = m_model->rowAt(index.row());
    if (e->button() == Qt::RightButton) {
        if (onContextMenu) onContextMenu(key, e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    m_pressKey = key;
    m_pressPos = pos;
    m_pressGlobal = e->globalPosition().toPoint();
    m_pressed = true;
    m_longPressed = false;
    m_scrolling = false;
    setArmed(false);
    // A press on the box toggles at once, on the way down. Clearing m_pressed then keeps the same
    // press from becoming a tap or a drag, and the long-press timer is not started.
    m_pressOnCheck = showsCheck(index.row()) && checkSlot(visualRect(index), row.depth).contains(e->position());
    if (m_pressOnCheck) {
        m_pressed = false;
        if (onToggleSelect) onToggleSelect(key);
        return;
    }
    if (onPressDown) onPressDown(key, m_pressGlobal);
    m_longPress->start();
}

// Handles three cases in turn: no left button means hover, a scroll under way goes on, and a press
// that has moved far enough becomes a scroll or a drag.
void LibraryTableView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (!(e->buttons() & Qt::LeftButton)) {
        const QString key = keyAt(pos);
        setHover(key == unassignedKey ? QString() : key);
        return;
    }
    if (m_scrolling) {
        // Moves by the distance since the last event, so the content follows the pointer: 5 px
        // down lowers the scroll value by 5.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - (pos.y() - m_scrollFromY));
        m_scrollFromY = pos.y();
        return;
    }
    if (m_pressed && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // The press is over as soon as the threshold is passed, so neither the timer nor the
        // release can still report it as a long press or tap.
        m_pressed = false;
        m_longPress->stop();
        const QString key = m_pressKey;
        if (m_config.holdToDrag && !m_armed) {
            // Moved before the hold: a scroll, not a drag.
            m_scrolling = true;
            m_scrollFromY = pos.y();
            return;
        }
        // Disarmed before the drag starts, because the drag runs its own event loop and the
        // release may not arrive here to do it. A folder being renamed is not dragged.
        setArmed(false);
        const std::optional<QJsonObject> payload = dragPayload ? dragPayload(key) : std::nullopt;
        if (payload && !(m_renaming && key == QStringLiteral("f:") + *m_renaming)) startRowDrag(key, *payload, m_pressPos);
    }
}

void LibraryTableView::mouseReleaseEvent(QMouseEvent* e) {
    // Both outcomes are read before the state is reset below; swapping the order would lose each
    // tap and each held press.
    const bool wasTap = m_pressed && !m_longPressed && !m_armed && e->button() == Qt::LeftButton;
    const bool heldStill = m_pressed && m_armed;
    m_pressed = false;
    m_scrolling = false;
    m_longPress->stop();
    setArmed(false);
    e->accept();
    // A hold that armed a drag and ended without moving is the long press.
    if (heldStill && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onLongPress) {
        m_longPressed = true;
        onLongPress(m_pressKey, m_pressGlobal);
        return;
    }
    if (!wasTap) return;
    const QModelIndex index = indexAt(e->position().toPoint());
    // A release over a different row than the one pressed is not a tap.
    if (!index.isValid() || m_model->keyAt(index.row()) != m_pressKey) return;
    const bool shift = (e->modifiers() & Qt::ShiftModifier) || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    const Row& row = m_model->rowAt(index.row());
    if (row.type == Row::folder) {
        // In selection mode, or with Shift held, a tap on a folder toggles it instead of opening
        // it. Items pass Shift on and leave the choice to the callback.
        if (m_selecting || shift) {
            if (onToggleSelect) onToggleSelect(m_pressKey);
        } else if (onOpenFolder) {
            onOpenFolder(m_pressKey.mid(2));
        }
    } else if (row.type == Row::item && onItemTap) {
        onItemTap(m_pressKey, shift);
    }
}

// The keyboard and screen reader counterpart of a tap. It follows the release handler's rules
// without Shift, so changes to what a tap does belong in both.
void LibraryTableView::openRow(const QModelIndex& index) {
    if (!index.isValid() || index.row() >= m_model->rowCount()) return;
    const Row& row = m_model->rowAt(index.row());
    const QString key = m_model->keyAt(index.row());
    if (row.type == Row::folder) {
        if (m_selecting) {
            if (onToggleSelect) onToggleSelect(key);
        } else if (onOpenFolder) {
            onOpenFolder(key.mid(2));
        }
    } else if (row.type == Row::item && onItemTap) {
        onItemTap(key, false);
    }
}

// Qt sends press, release, double click and release, so the first tap has already been reported.
// For an item outside selection mode m_pressed is cleared, which keeps the last release from being
// a second tap.
void LibraryTableView::mouseDoubleClickEvent(QMouseEvent* e) {
    const QModelIndex index = indexAt(e->position().toPoint());
    e->accept();
    if (!index.isValid() || e->button() != Qt::LeftButton) return;
    const Row& row = m_model->rowAt(index.row());
    const QString key = m_model->keyAt(index.row());
    if (row.type == Row::item && !key.isEmpty() && !m_selecting) {
        m_pressed = false;
        m_longPress->stop();
        if (onItemDoubleClick) onItemDoubleClick(key);
        return;
    }
    // A second click on a folder row is one more tap.
    mousePressEvent(e);
}

void LibraryTableView::leaveEvent(QEvent* e) {
    setHover(QString());
    QListView::leaveEvent(e);
}

// The caller owns the result; startRowDrag passes it on to QDrag.
QMimeData* LibraryTableView::mimeFor(const QJsonObject& payload) {
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(kLibraryDragMime), QJsonDocument(payload).toJson(QJsonDocument::Compact));
    return mime;
}

// Gives nothing when the format is absent or its bytes are not a JSON object, which is how drags
// of other kinds are told apart.
std::optional<QJsonObject> LibraryTableView::payloadOf(const QMimeData* mime) {
    if (!mime || !mime->hasFormat(QLatin1String(kLibraryDragMime))) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(mime->data(QLatin1String(kLibraryDragMime)));
    if (!doc.isObject()) return std::nullopt;
    return doc.object();
}

// Blocks until the drag is over. A key without a row starts nothing.
void LibraryTableView::startRowDrag(const QString& key, const QJsonObject& payload, QPoint at) {
    const QModelIndex index = m_model->indexOfKey(key);
    if (!index.isValid()) return;
    const Row& row = m_model->rowAt(index.row());
    const bool isFolder = row.type == Row::folder;
    // The card that follows the pointer.
    const QString text = dragLabel ? dragLabel(payload) : m_model->titleAt(index.row());
    const double dpr = devicePixelRatioF();
    const QFont f = library_paint::font(13, isFolder ? 700 : 600);
    // A folder's card is as wide as its name plus 48, up to 260; an item's card is a fixed 260.
    const int w = isFolder ? int(std::min(lx(260), QFontMetrics(f).horizontalAdvance(text) + lx(24 + 24))) : int(lx(260));
    const int h = int(lx(isFolder ? 34 : 44));
    // The extra 12 leaves a margin around the card for the shadow, which is drawn 3 lower. The
    // pixmap is allocated in device pixels: a card of 260 by 44 at a ratio of 2 takes 544 by 112,
    // while the painting below keeps to logical sizes.
    QPixmap card(QSize(w + 12, h + 12) * dpr);
    card.setDevicePixelRatio(dpr);
    card.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the drag.
        QPainter p(&card);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::primary();
        const QRectF box(6, 3, w, h);
        if (!isFolder) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 60));
            p.drawRoundedRect(box.translated(0, 3), lx(14), lx(14));
        }
        p.setBrush(ClientColors::darkOr(ClientColors::surface()));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(box, lx(isFolder ? 10 : 14), lx(isFolder ? 10 : 14));
        // This tint is translucent and needs the surface colour painted beneath it.
        p.setBrush(viewTint(accent, 0.15));
        p.setPen(QPen(viewTint(accent, 0.4), 0.5));
        p.drawRoundedRect(box, lx(isFolder ? 10 : 14), lx(isFolder ? 10 : 14));
        const double s = lx(isFolder ? 16 : 18);
        const QRectF glyph(box.left() + lx(12), box.center().y() - s / 2, s, s);
        if (isFolder) {
            const QString id = key.mid(2);
            paintLibraryFolderGlyph(p, glyph, library::folderAccentIsSuccess(id) ? ClientColors::success() : accent, false);
        } else if (m_config.leading == LibraryLeading::calendar) {
            library_paint::calendar(p, glyph, accent);
        } else {
            library_paint::dumbbell(p, glyph, accent);
        }
        p.setFont(f);
        p.setPen(library_ink::strong());
        const QRectF textBox(glyph.right() + lx(isFolder ? 8 : 10), box.top(), box.right() - glyph.right() - lx(20), box.height());
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(text, Qt::ElideRight, int(textBox.width())));
    }
    core::logLine(QStringLiteral("[Library] drag ") + key);
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeFor(payload));
    drag->setPixmap(card);
    const QRect rect = visualRect(index);
    // Keeps the grabbed point under the pointer where the card allows it: a row caught 500 px from
    // its left edge, with a card 260 wide, is held at 260.
    drag->setHotSpot(QPoint(std::clamp(at.x() - rect.left(), 0, w), std::clamp(at.y() - rect.top(), 0, h)));
    // Set before exec, which returns only after the drop, so the row is painted faded meanwhile.
    m_dragKey = key;
    viewport()->update();
    QPointer<LibraryTableView> self(this);
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // The view may have been destroyed while the drag ran its event loop, and no member may be
    // touched in that case.
    if (!self) return;
    m_dragKey.clear();
    setDropKey(QString());
    viewport()->update();
}

// Only folders and the unassigned header can be targets, and acceptsDrop has the last word;
// without that callback nothing is accepted. The result is a row key, so a folder carries its
// "f:".
std::optional<QString> LibraryTableView::dropTargetAt(QPoint pos, const QJsonObject& payload) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return std::nullopt;
    const Row& row = m_model->rowAt(index.row());
    QString target;
    if (row.type == Row::folder) target = m_model->keyAt(index.row());
    else if (row.type == Row::unassignedHeader) target = unassignedKey;
    else return std::nullopt;
    if (!acceptsDrop || !acceptsDrop(target, payload)) return std::nullopt;
    return target;
}

void LibraryTableView::dragEnterEvent(QDragEnterEvent* e) {
    const std::optional<QJsonObject> payload = payloadOf(e->mimeData());
    if (!payload) {
        e->ignore();
        return;
    }
    // Entered anywhere (the drag starts over its own row): the moves decide per row.
    e->acceptProposedAction();
    setDropKey(dropTargetAt(e->position().toPoint(), *payload).value_or(QString()));
}

void LibraryTableView::dragMoveEvent(QDragMoveEvent* e) {
    const std::optional<QJsonObject> payload = payloadOf(e->mimeData());
    if (!payload) {
        e->ignore();
        return;
    }
    const QPoint pos = e->position().toPoint();
    // Found before the scrolling below, so it describes the row that was under the pointer when
    // the event came.
    const std::optional<QString> target = dropTargetAt(pos, *payload);
    setDropKey(target.value_or(QString()));
    // Near the edges the list scrolls under the pointer.
    const int edge = int(lx(36));
    // One step for each move event. At scale 1 and a viewport 400 high, y below 36 scrolls up by 8
    // and y above 364 scrolls down by 8; the scroll bar stops at its ends by itself.
    if (pos.y() < edge) verticalScrollBar()->setValue(verticalScrollBar()->value() - int(lx(8)));
    else if (pos.y() > viewport()->height() - edge) verticalScrollBar()->setValue(verticalScrollBar()->value() + int(lx(8)));
    if (target) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void LibraryTableView::dragLeaveEvent(QDragLeaveEvent* e) {
    setDropKey(QString());
    e->accept();
}

void LibraryTableView::dropEvent(QDropEvent* e) {
    const std::optional<QJsonObject> payload = payloadOf(e->mimeData());
    // The target is worked out again from the drop position instead of being taken from m_dropKey.
    // It exists only with a payload, which is why payload can be read freely after the check on
    // target.
    const std::optional<QString> target = payload ? dropTargetAt(e->position().toPoint(), *payload) : std::nullopt;
    // Cleared before onDrop runs, so the highlight is gone on the refused path too and does not
    // depend on what the callback does to the rows.
    setDropKey(QString());
    if (!target) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::MoveAction);
    e->accept();
    core::logLine(QStringLiteral("[Library] drop ") + payload->value(QLatin1StringView("type")).toString() + QStringLiteral(" on ") + *target);
    if (onDrop) onDrop(*target, *payload);
}
