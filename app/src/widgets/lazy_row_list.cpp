/*
 * Lays rows of known height on one tall canvas and creates factory widgets just for those near the
 * viewport. relayout() turns the heights into tops and a total, sizes the canvas and ends in
 * place(), which builds, positions or drops widgets for the current scroll value. Scrolling runs
 * place() alone; new rows, padding, a resize or a layout request go through relayout() first,
 * because place() needs tops that match m_rows. m_built links keys to widgets, and m_placing keeps
 * the two passes from re-entering each other.
 */
#include "widgets/lazy_row_list.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>

namespace {

// The height a ready-made widget asks for at a width, within its limits.
int lazyFixedHeight(QWidget* w, int width) {
    if (!w) return 0;
    int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    if (h < 0) h = w->sizeHint().height();
    return qBound(w->minimumHeight(), h, w->maximumHeight());
}

}  // namespace

LazyRowList::LazyRowList(QWidget* parent) : QScrollArea(parent), m_canvas(new QWidget()) {
    setObjectName(QStringLiteral("lazyRowList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    m_canvas->setObjectName(QStringLiteral("lazyRowCanvas"));
    m_canvas->setAutoFillBackground(false);
    setWidget(m_canvas);
    m_canvas->installEventFilter(this);
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
}

void LazyRowList::setSidePadding(int left, int right) {
    m_left = left;
    m_right = right;
    relayout();
}

void LazyRowList::setRows(QList<Row> rows) {
    QSet<QString> keys;
    for (const Row& r : rows) keys.insert(r.key);
    // Widgets of rows that left the list go (later: one may be handling the
    // click that led here).
    for (auto it = m_built.begin(); it != m_built.end();) {
        if (!keys.contains(it.key())) {
            if (QWidget* w = it.value()) {
                w->hide();
                bool isFixed = false;
                // Looks in the old m_rows, so they may be replaced only after this loop: a fixed
                // widget leaving the list is hidden and unhooked, not deleted.
                for (const Row& old : std::as_const(m_rows))
                    if (old.key == it.key() && old.fixed) isFixed = true;
                if (!isFixed) w->deleteLater();
                else w->removeEventFilter(this);
            }
            it = m_built.erase(it);
        } else {
            ++it;
        }
    }
    m_rows = std::move(rows);
    for (const Row& r : std::as_const(m_rows)) {
        if (!r.fixed) continue;
        // Reparenting hides a widget, so one already on the canvas is left alone.
        if (r.fixed->parentWidget() != m_canvas) r.fixed->setParent(m_canvas);
        r.fixed->installEventFilter(this);
        m_built.insert(r.key, r.fixed);
    }
    relayout();
}

QList<QWidget*> LazyRowList::builtWidgets() const {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& w : m_built)
        if (w) out << w;
    return out;
}

QWidget* LazyRowList::widgetFor(const QString& key) const { return m_built.value(key); }

QWidget* LazyRowList::widgetWithKeyPrefix(const QString& prefix) const {
    for (const Row& r : m_rows)
        if (r.key.startsWith(prefix)) return m_built.value(r.key);
    return nullptr;
}

void LazyRowList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    relayout();
}

bool LazyRowList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest && !m_placing) relayout();
    if (watched == m_canvas) return false;
    return QScrollArea::eventFilter(watched, event);
}

void LazyRowList::relayout() {
    const int width = qMax(0, viewport()->width() - m_left - m_right);
    m_tops.resize(m_rows.size());
    // Heights 40, 100 and 60 give tops 0, 40 and 140 and a total of 200.
    int y = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_tops[i] = y;
        const Row& r = m_rows.at(i);
        y += r.height ? qMax(0, r.height(width)) : lazyFixedHeight(r.fixed, width);
    }
    m_total = y;
    // Resizing the canvas can move the scroll bar, whose signal calls place(); the flag makes that
    // call return at once, and one pass runs below with final numbers.
    m_placing = true;
    m_canvas->resize(viewport()->width(), qMax(m_total, 0));
    m_placing = false;
    place();
}

void LazyRowList::place() {
    if (m_placing) return;
    m_placing = true;
    const int width = qMax(0, viewport()->width() - m_left - m_right);
    const int top = verticalScrollBar()->value();
    const int view = qMax(viewport()->height(), 1);
    // One view height is added above and below the visible part: scrolled to 1000 in a view 600
    // high, rows touching 400 to 2200 have widgets.
    const int from = top - view;
    const int to = top + 2 * view;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows.at(i);
        const int y = m_tops.value(i);
        const int h = (i + 1 < m_rows.size() ? m_tops.value(i + 1) : m_total) - y;
        const bool near = y + h >= from && y <= to;
        QPointer<QWidget> w = m_built.value(r.key);
        if (!near && !r.fixed) {
            if (w) {
                w->hide();
                w->deleteLater();
            }
            m_built.remove(r.key);
            continue;
        }
        // The pointer is null for a row not built yet, dropped earlier or destroyed elsewhere. A
        // factory that returned null is asked again on the next pass.
        if (!w && r.build) {
            w = r.build();
            if (!w) continue;
            w->setParent(m_canvas);
            m_built.insert(r.key, w);
        }
        if (!w) continue;
        w->setGeometry(m_left, y, width, h);
        w->setVisible(h > 0 || r.fixed);
    }
    m_placing = false;
}
