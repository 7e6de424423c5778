/*
 * Sets the look of lists with painted rows and lets their rows be opened by the keyboard and a
 * screen reader. Opening hangs on one helper object that is a child of the list and is found again
 * by its object name, so no separate registry is needed. The helper filters the events of the list
 * and its viewport, picks a current row when there is none, tells focus_ring whether the keyboard
 * is in use, and calls the stored callback. Unless the delegate draws the ring, a see-through
 * child of the viewport paints it.
 */
#include "widgets/painted_list_setup.h"

#include "config/window_metrics.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

void setUpPaintedList(QListView* list) {
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->verticalScrollBar()->setSingleStep(px(24));
    list->setMouseTracking(true);
    list->viewport()->setAttribute(Qt::WA_Hover);
    list->viewport()->setCursor(Qt::PointingHandCursor);
    // openRows replaces this policy, so this function has to run before it; the other way round
    // the list could no longer be reached with Tab.
    list->setFocusPolicy(Qt::NoFocus);
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    list->setPalette(pal);
    list->setAttribute(Qt::WA_TranslucentBackground);
}

namespace painted_list {

namespace {

const char* const kRowOpenerName = "_movara_row_opener";

// The ring around the current row: a see-through layer over the whole
// viewport (a repaint of a row repaints the ring over it), kept in place
// when the rows scroll (a scroll moves the viewport's children too).
class CurrentRowRing : public QWidget {
public:
    CurrentRowRing(QAbstractItemView* list, const RowOpening& opening)
        : QWidget(list->viewport()), m_list(list), m_radius(opening.ringRadius), m_margins(opening.ringMargins) {
        setObjectName(QStringLiteral("currentRowRing"));
        // Clicks and hover fall through to the rows underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(list->viewport()->rect());
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_list || !focus_ring::visible(m_list)) return;
        const QModelIndex current = m_list->currentIndex();
        if (!current.isValid()) return;
        const QRect row = m_list->visualRect(current);
        if (row.isEmpty()) return;
        QPainter p(this);
        // The margins shrink the box: at a scale of 1, a row of 300 by 60 with margins of 2 gets a
        // ring of 296 by 56.
        const QRectF box = QRectF(row).adjusted(pxF(m_margins.left()), pxF(m_margins.top()), -pxF(m_margins.right()),
                                                -pxF(m_margins.bottom()));
        focus_ring::paint(p, box, pxF(m_radius));
    }

private:
    QPointer<QAbstractItemView> m_list;
    double m_radius;
    QMarginsF m_margins;
};

// Lives as a child of the list, so the list's destruction frees it. It has no Q_OBJECT, which is
// why openerOf looks it up by name and not by type.
class RowOpener : public QObject {
public:
    RowOpener(QAbstractItemView* list, RowOpening opening) : QObject(list), m_alive(list), m_opening(std::move(opening)) {
        setObjectName(QString::fromLatin1(kRowOpenerName));
        if (!m_opening.delegatePaintsRing) m_ring = new CurrentRowRing(list, m_opening);
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        for (QScrollBar* bar : {list->verticalScrollBar(), list->horizontalScrollBar()})
            connect(bar, &QScrollBar::valueChanged, this, [this] { placeRing(); });
    }

    void open(const QModelIndex& row) {
        // An index from another model, such as one kept from before a model switch, is dropped; so
        // is any row when no callback was set.
        if (live() && row.isValid() && row.model() == live()->model() && m_opening.open) m_opening.open(row);
    }

protected:
    // Returning false lets the list handle the event as usual. True is returned just for the
    // opening keys, so the arrows still reach the view and move its current row.
    bool eventFilter(QObject* watched, QEvent* event) override {
        QAbstractItemView* const list = live();
        if (!list) return false;
        if (watched == list->viewport()) {
            // The press is noted and passed on, so the list's own mouse handling still runs.
            if (event->type() == QEvent::MouseButtonPress) keyboard(false);
            if (event->type() == QEvent::Resize) placeRing();
            return false;
        }
        if (watched != live()) return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            auto* focus = static_cast<QFocusEvent*>(event);
            focus_ring::noteFocus(live(), focus);
            // Brought by the keyboard: a row is current at once.
            if (focus->reason() != Qt::MouseFocusReason && !live()->currentIndex().isValid()) firstRowCurrent();
            live()->viewport()->update();
            break;
        }
        case QEvent::FocusOut:
            focus_ring::noteFocus(live(), static_cast<QFocusEvent*>(event));
            live()->viewport()->update();
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            keyboard(true);
            const int k = key->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
                // Holding the key down opens the row once: the repeats are swallowed too, but open
                // nothing.
                if (!key->isAutoRepeat()) {
                    // Focus brought by the mouse may leave no row current, so the first opening
                    // key picks one and then opens it.
                    if (!live()->currentIndex().isValid()) firstRowCurrent();
                    open(live()->currentIndex());
                }
                key->accept();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    void keyboard(bool byKeyboard) {
        if (!live()) return;
        // Nothing to do when the ring already shows as wanted, which saves a repaint on each
        // further key press. Without focus the wanted state is hidden, whatever byKeyboard says.
        if (focus_ring::visible(live()) == (byKeyboard && live()->hasFocus())) return;
        focus_ring::noteKeyboard(live(), byKeyboard);
        live()->viewport()->update();
    }
    void firstRowCurrent() {
        QAbstractItemModel* model = live() ? live()->model() : nullptr;
        if (!model) return;
        // The caller's choice counts if it is a valid index of the list's present model; otherwise
        // the search below runs.
        if (m_opening.firstCurrent)
            if (const QModelIndex chosen = m_opening.firstCurrent(); chosen.isValid() && chosen.model() == model) {
                live()->setCurrentIndex(chosen);
                return;
            }
        const QModelIndex root = live()->rootIndex();
        // Takes the first row that is neither hidden in a QListView nor disabled. With row 0
        // hidden and row 1 disabled, row 2 becomes current; if no row qualifies, the current index
        // stays invalid and open() ignores it.
        for (int r = 0; r < model->rowCount(root); ++r) {
            if (auto* listView = qobject_cast<QListView*>(live()); listView && listView->isRowHidden(r)) continue;
            const QModelIndex index = model->index(r, 0, root);
            if (!(model->flags(index) & Qt::ItemIsEnabled)) continue;
            live()->setCurrentIndex(index);
            return;
        }
    }
    void placeRing() {
        // There is no ring to place when the delegate paints its own.
        if (!m_ring || !live()) return;
        m_ring->setGeometry(live()->viewport()->rect());
        m_ring->raise();
        m_ring->update();
    }

    // The list while it is one: a list being destroyed (its children still
    // send events as they go) is no list any more and is left alone, never
    // read through a pointer of its own type.
    QAbstractItemView* live() const { return qobject_cast<QAbstractItemView*>(m_alive.data()); }

    QPointer<QObject> m_alive;
    RowOpening m_opening;
    CurrentRowRing* m_ring = nullptr;
};

RowOpener* openerOf(const QAbstractItemView* list) {
    // The cast below is unchecked: it holds as long as no other direct child of the list takes
    // this name.
    QObject* found = list ? list->findChild<QObject*>(QString::fromLatin1(kRowOpenerName), Qt::FindDirectChildrenOnly) : nullptr;
    return static_cast<RowOpener*>(found);
}

}  // namespace

void openRows(QAbstractItemView* list, RowOpening opening) {
    // A second call changes nothing: the first RowOpening stays in force.
    if (!list || openerOf(list)) return;
    kit_accessible::install();
    list->setFocusPolicy(opening.clickTakesFocus ? Qt::StrongFocus : Qt::TabFocus);
    new RowOpener(list, std::move(opening));
    // Made again now that its rows open (a reader may have asked for it before).
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(list))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

bool opensRows(const QAbstractItemView* list) { return openerOf(list) != nullptr; }

bool openRow(QAbstractItemView* list, const QModelIndex& row) {
    RowOpener* opener = openerOf(list);
    // True means the row belongs to the list and was handed on, not that a callback was set.
    if (!opener || !row.isValid() || row.model() != list->model()) return false;
    opener->open(row);
    return true;
}

}  // namespace painted_list
