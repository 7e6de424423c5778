/*
 * Lets the user drag a rectangle over a scrolling list and reports the keys of the rows it
 * touches. An event filter on the list's viewport turns press, move and release into _start, _move
 * and _end; a move runs _recompute, which finds the hits and the visible part that the overlay
 * paints. The anchor and the row boxes are kept in content coordinates, the pointer in widget
 * coordinates, so the rectangle grows as the list scrolls beneath it. Near the top or bottom edge
 * a timer scrolls the list, and that scroll asks for a new _recompute.
 */
#include "widgets/library/library_marquee.h"

#include "config/app_colors.h"
#include "core/clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

// The rectangle, over the list; it takes no pointer events.
class LibraryMarqueeOverlay : public QWidget {
public:
    explicit LibraryMarqueeOverlay(LibraryMarquee* owner) : QWidget(owner), m_owner(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_owner->m_rect) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = AppColors::primary();
        fill.setAlphaF(0.10f);
        QColor border = AppColors::primary();
        border.setAlphaF(0.60f);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(m_owner->m_rect->adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }

private:
    LibraryMarquee* m_owner;
};

LibraryMarquee::LibraryMarquee(QAbstractScrollArea* list, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("libraryMarquee"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_overlay = new LibraryMarqueeOverlay(this);
    m_ticker = core::Clock::instance().createTimer(this);
    m_ticker->setInterval(kFrameMs);
    connect(m_ticker, &core::ClockTimer::timeout, this, [this] { _onTick(); });
    setList(list);
}

LibraryMarquee::~LibraryMarquee() {
    if (m_list) m_list->viewport()->removeEventFilter(this);
}

QAbstractScrollArea* LibraryMarquee::list() const {
    return m_list;
}

void LibraryMarquee::setList(QAbstractScrollArea* list) {
    if (m_list == list) return;
    if (m_list) {
        m_list->viewport()->removeEventFilter(this);
        disconnect(m_list->verticalScrollBar(), nullptr, this, nullptr);
    }
    m_list = list;
    if (list) {
        layout()->addWidget(list);
        attach(list);
    }
    // A newly added list lies above its siblings; without this the rectangle would be hidden
    // behind it.
    m_overlay->raise();
}

void LibraryMarquee::attach(QAbstractScrollArea* list) {
    list->viewport()->setProperty("noDragScroll", true);
    list->viewport()->installEventFilter(this);
    // Presses that rows leave alone reach the viewport through its children too.
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScroll(); });
}

void LibraryMarquee::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    m_overlay->setGeometry(rect());
    m_overlay->raise();
}

double LibraryMarquee::scrollOffset() const {
    return m_list ? double(m_list->verticalScrollBar()->value()) : 0.0;
}

bool LibraryMarquee::eventFilter(QObject* watched, QEvent* event) {
    if (!m_list || watched != m_list->viewport()) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // The press is only remembered and still goes on to the list, so a plain click keeps
        // working. m_pressTaken can claim it for something else and gets the position in viewport
        // coordinates.
        if (e->button() == Qt::LeftButton && !(m_pressTaken && m_pressTaken(e->position())))
            m_pressAt = m_list->viewport()->mapTo(this, e->position());
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPointF local = m_list->viewport()->mapTo(this, e->position());
        if (m_anchor) {
            _move(local);
            return true;
        }
        if (m_pressAt && (e->buttons() & Qt::LeftButton) &&
            (local - *m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            // Starts at the remembered press, not at the present position, so the way covered
            // before the threshold belongs to the rectangle.
            _start(*m_pressAt);
            _move(local);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        m_pressAt.reset();
        if (m_anchor) {
            _end();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void LibraryMarquee::_start(QPointF local) {
    // Adding the offset fixes the anchor to the content. Pressed at y 100 with offset 50 it is
    // 150; after scrolling to 250 with the pointer at y 20, the rectangle runs from 150 to 270 in
    // the content and from -100 to 20 in the widget, of which 0 to 20 is drawn.
    m_anchor = QPointF(local.x(), local.y() + scrollOffset());
    m_pointer = local;
    m_rowRects.clear();
    m_scrollExact = scrollOffset();
    m_ticker->start();
    _recompute();
}

void LibraryMarquee::_move(QPointF local) {
    m_pointer = local;
    _recompute();
}

void LibraryMarquee::_recompute() {
    if (!m_anchor || !m_pointer || !isVisible()) return;
    const double offset = scrollOffset();
    const QPointF pointer(m_pointer->x(), m_pointer->y() + offset);
    const QRectF r(QPointF(std::min(m_anchor->x(), pointer.x()), std::min(m_anchor->y(), pointer.y())),
                   QPointF(std::max(m_anchor->x(), pointer.x()), std::max(m_anchor->y(), pointer.y())));
    // Boxes are added or renewed but not dropped until the drag ends, so a row that is hidden or
    // gone after scrolling keeps its last box and can stay selected.
    for (auto it = m_rowKeys.cbegin(); it != m_rowKeys.cend(); ++it) {
        QWidget* row = it.value();
        if (!row || !row->isVisible() || !isAncestorOf(row)) continue;
        const QPointF topLeft = row->mapTo(this, QPointF(0, 0));
        m_rowRects.insert(it.key(), QRectF(topLeft.x(), topLeft.y() + offset, row->width(), row->height()));
    }
    if (m_rowRectsOf) {
        // The view's boxes are in its viewport's content coordinates; the marquee's own start at its top-left.
        const QPointF shift = m_list->viewport()->mapTo(this, QPointF(0, 0));
        const QHash<QString, QRectF> boxes = m_rowRectsOf();
        for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) m_rowRects.insert(it.key(), it.value().translated(shift));
    }
    QSet<QString> hits;
    for (auto it = m_rowRects.cbegin(); it != m_rowRects.cend(); ++it) {
        const QRectF& b = it.value();
        // Touching edges do not count. A rectangle without width can still hit a row, so a
        // straight vertical drag selects although nothing is drawn for it.
        const bool miss = r.left() >= b.right() || r.right() <= b.left() || r.top() >= b.bottom() || r.bottom() <= b.top();
        if (!miss) hits.insert(it.key());
    }
    QRectF shown = r.translated(0, -offset).intersected(QRectF(0, 0, width(), height()));
    const QRectF drawn = r.translated(0, -offset);
    const double left = std::max(0.0, drawn.left()), top = std::max(0.0, drawn.top());
    const double right = std::min(double(width()), drawn.right()), bottom = std::min(double(height()), drawn.bottom());
    if (left >= right || top >= bottom)
        m_rect.reset();
    else
        m_rect = QRectF(QPointF(left, top), QPointF(right, bottom));
    Q_UNUSED(shown);
    m_overlay->update();
    if (m_onSelection) m_onSelection(hits);
}

// The nullopt says that the drag is over, unlike the empty set sent while the rectangle touches no
// row. State is cleared first, so the callback finds no drag running.
void LibraryMarquee::_end() {
    if (!m_anchor) return;
    m_ticker->stop();
    m_anchor.reset();
    m_pointer.reset();
    m_rowRects.clear();
    m_rect.reset();
    m_overlay->update();
    if (m_onSelection) m_onSelection(std::nullopt);
}

// Several scroll changes in a row lead to one _recompute, run once they have been handled. If the
// drag ends in between, _recompute finds no anchor and returns.
void LibraryMarquee::onScroll() {
    if (!m_anchor || m_recomputeQueued) return;
    m_recomputeQueued = true;
    core::Clock::instance().singleShot(0, this, [this] {
        m_recomputeQueued = false;
        _recompute();
    });
}

void LibraryMarquee::_onTick() {
    if (!m_pointer || !m_list) return;
    QScrollBar* bar = m_list->verticalScrollBar();
    const double h = height();
    const double y = m_pointer->y();
    double speed = 0;
    // Speed grows with the depth inside the edge zone: half of kEdge gives 0.5, the border itself
    // 1, and a pointer beyond it more, with kMaxSpeed as the cap.
    if (y < kEdge)
        speed = -std::clamp((kEdge - y) / kEdge, 0.0, kMaxSpeed);
    else if (y > h - kEdge)
        speed = std::clamp((y - (h - kEdge)) / kEdge, 0.0, kMaxSpeed);
    if (speed == 0) return;
    if (std::abs(m_scrollExact - bar->value()) >= 1) m_scrollExact = bar->value();  // scrolled by other means
    const double target = std::clamp(m_scrollExact + kStepPerFrame * speed, double(bar->minimum()), double(bar->maximum()));
    if (target == m_scrollExact) return;
    // The fraction is kept here because the bar takes whole numbers: steps of 0.3 from 10 give
    // 10.3, 10.6 and 10.9, and bar values 10, 11 and 11. Starting from the bar's own value each
    // time would stay at 10.
    m_scrollExact = target;
    bar->setValue(int(std::lround(target)));
}
