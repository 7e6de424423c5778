#include "widgets/chat/chat_list_view.h"

#include "config/window_metrics.h"
#include "widgets/app_anim.h"

#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>

namespace {

// Rows this far beyond the view are built too, so a scroll finds them ready.
constexpr int kBuildMargin = 240;

int measuredHeight(QWidget* w, int width) {
    if (QLayout* l = w->layout()) l->activate();
    if (w->hasHeightForWidth()) return std::max(0, w->heightForWidth(width));
    return std::max(0, w->sizeHint().height());
}

// A row widget that goes: hidden at once (its deletion waits for the event
// loop, and a loop run from inside a wait never deletes it: shown, it would
// lie over the rows laid out where it was), then deleted.
void listViewDropRow(QWidget* w) {
    if (!w) return;
    w->hide();
    w->deleteLater();
}

}  // namespace

ChatListView::ChatListView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("chatListView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(px(40));
}

ChatListView::~ChatListView() = default;

void ChatListView::setSource(Source source) {
    m_source = std::move(source);
    reload();
}

int ChatListView::rowWidth() const { return std::max(0, viewport()->width() - 2 * px(kSideMargin)); }

int ChatListView::heightAt(int position) const {
    const int h = m_heights[size_t(position)];
    return h >= 0 ? h : px(kEstimatedRowHeight);
}

double ChatListView::maxOffset() const {
    qint64 total = 2 * px(kEndMargin);
    for (size_t i = 0; i < m_heights.size(); ++i) total += heightAt(int(i));
    return std::max<double>(0.0, double(total - viewport()->height()));
}

void ChatListView::reload() {
    ++m_sourceRound;
    const int n = m_source.count ? std::max(0, m_source.count()) : 0;
    m_keys.clear();
    m_keys.reserve(n);
    m_heights.assign(size_t(n), -1);
    QSet<QString> present;
    for (int i = 0; i < n; ++i) {
        const QString key = m_source.key(i);
        m_keys.append(key);
        present.insert(key);
        if (const auto it = m_measured.constFind(key); it != m_measured.cend()) m_heights[size_t(i)] = *it;
    }
    dropRowsUnless([&](const Row& r) { return present.contains(r.key); });
    layoutRows();
}

ChatListView::Row* ChatListView::findRow(const QString& key) {
    for (Row& r : m_rows)
        if (r.key == key) return &r;
    return nullptr;
}

const ChatListView::Row* ChatListView::findRow(const QString& key) const {
    for (const Row& r : m_rows)
        if (r.key == key) return &r;
    return nullptr;
}

template <typename Keep>
void ChatListView::dropRowsUnless(Keep keep) {
    auto kept = m_rows.begin();
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        if (keep(*it)) {
            if (kept != it) *kept = std::move(*it);
            ++kept;
        } else {
            listViewDropRow(it->widget);
        }
    }
    m_rows.erase(kept, m_rows.end());
}

QWidget* ChatListView::ensureRow(int position, const QString& key, Row& row) {
    // A built row's signature is read again only after a reload: between two
    // the rows cannot change, however often they are laid out.
    if (row.widget && row.checkedInRound == m_sourceRound) return row.widget;
    const QByteArray signature = m_source.signature ? m_source.signature(position) : QByteArray();
    row.checkedInRound = m_sourceRound;
    if (row.widget && row.signature == signature) return row.widget;
    listViewDropRow(row.widget);
    QWidget* w = m_source.build(position, rowWidth());
    w->setParent(viewport());
    w->setObjectName(w->objectName().isEmpty() ? QStringLiteral("chatRow") : w->objectName());
    w->setProperty("rowKey", key);
    w->installEventFilter(this);
    row.widget = w;
    row.signature = signature;
    // A new widget of a known key is measured again.
    m_measured.remove(key);
    m_heights[size_t(position)] = -1;
    return w;
}

void ChatListView::layoutRows() {
    if (m_layingOut) return;
    // A hidden list has no real size yet: its rows would be built for the wrong width, then again.
    if (!isVisible()) {
        syncScrollBar();
        return;
    }
    m_layingOut = true;
    const int width = rowWidth();
    if (width != m_lastWidth) {
        m_lastWidth = width;
        m_measured.clear();
        std::fill(m_heights.begin(), m_heights.end(), -1);
        for (Row& r : m_rows)
            listViewDropRow(r.widget);
        m_rows.clear();
        Q_EMIT rowWidthChanged(width);
    }
    const int vh = viewport()->height();
    const int n = int(m_keys.size());
    // An empty list fills the view first and its margin on the next turn of
    // the event loop: the first screen waits only for the rows it shows.
    if (m_rows.empty() && n > 0 && !m_marginDeferred && !m_buildingMargin) {
        m_marginDeferred = true;
        // A timer of its own: a zero single shot would be a posted call, run
        // with the layout's own posted events before the first frame.
        if (!m_marginTimer) {
            m_marginTimer = new QTimer(this);
            m_marginTimer->setSingleShot(true);
            m_marginTimer->setInterval(0);
            connect(m_marginTimer, &QTimer::timeout, this, [this] {
                m_marginDeferred = false;
                m_buildingMargin = true;  // this layout does not defer again
                layoutRows();
                m_buildingMargin = false;
            });
        }
        m_marginTimer->start();
    }
    const int margin = m_marginDeferred ? 0 : kBuildMargin;
    bool oldestInReach = false;
    for (int pass = 0; pass < 3; ++pass) {
        const double before = m_offset;
        QSet<QString> wanted;
        oldestInReach = false;
        int y = px(kEndMargin);  // bottom of the current row, from the bottom of the list
        for (int i = 0; i < n; ++i) {
            int h = heightAt(i);
            const int rowBottom = y;
            const int rowTop = y + h;
            if (rowTop < m_offset - margin) {
                y += h;
                continue;
            }
            if (rowBottom > m_offset + vh + margin) break;
            const QString& key = m_keys.at(i);
            Row* found = findRow(key);
            if (!found) {
                m_rows.push_back(Row{});
                found = &m_rows.back();
                found->key = key;
            }
            Row& row = *found;
            QWidget* w = ensureRow(i, key, row);
            row.position = i;
            if (m_heights[size_t(i)] < 0) {
                const int real = measuredHeight(w, width);
                m_heights[size_t(i)] = real;
                m_measured.insert(key, real);
                // A row below the view that turned out taller or shorter moves what is above it:
                // the offset follows, so the rows on screen stay where they are.
                if (rowTop <= m_offset && real != h) m_offset = std::max(0.0, m_offset + (real - h));
                h = real;
            }
            row.height = h;
            row.top = rowBottom + h;  // from the bottom, fixed up below
            wanted.insert(key);
            y += h;
            if (i == n - 1) oldestInReach = true;
        }
        dropRowsUnless([&](const Row& r) { return wanted.contains(r.key); });
        m_offset = std::clamp(m_offset, 0.0, maxOffset());
        if (std::abs(m_offset - before) < 0.5) break;
    }
    const int left = px(kSideMargin);
    for (Row& row : m_rows) {
        if (!row.widget) continue;
        const int topInView = int(std::lround(vh - (row.top - m_offset)));
        row.widget->setGeometry(left, topInView, width, row.height);
        row.widget->show();
    }
    m_layingOut = false;
    syncScrollBar();
    if (oldestInReach && !m_topSignalQueued) {
        m_topSignalQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_topSignalQueued = false;
                Q_EMIT reachedTop();
            },
            Qt::QueuedConnection);
    }
}

void ChatListView::syncScrollBar() {
    m_syncingBar = true;
    QScrollBar* bar = verticalScrollBar();
    const int max = int(std::lround(maxOffset()));
    bar->setRange(0, max);
    bar->setPageStep(viewport()->height());
    bar->setValue(max - int(std::lround(m_offset)));
    m_syncingBar = false;
}

void ChatListView::setOffset(double offset, bool fromScrollBar) {
    const double next = std::clamp(offset, 0.0, maxOffset());
    if (std::abs(next - m_offset) < 0.01 && !fromScrollBar) return;
    m_offset = next;
    layoutRows();
    Q_EMIT offsetChanged(m_offset);
}

void ChatListView::jumpTo(double offset) {
    if (m_animation) m_animation->stop();
    setOffset(offset);
}

void ChatListView::animateTo(double offset, int ms) {
    if (m_animation) m_animation->stop();
    const double from = m_offset;
    const double to = std::clamp(offset, 0.0, maxOffset());
    QPointer<ChatListView> self(this);
    m_animation = AppAnim::run(
        this, ms, [self, from, to](double t) {
            if (self) self->setOffset(from + (to - from) * t);
        },
        QEasingCurve::OutCubic);
}

void ChatListView::reveal(int position, double alignment, int ms) {
    if (position < 0 || position >= int(m_keys.size())) return;
    const int vh = viewport()->height();
    auto targetOf = [&] {
        qint64 top = px(kEndMargin);
        for (int j = 0; j <= position; ++j) top += heightAt(j);
        return double(top) - vh * (1.0 - alignment);
    };
    // Near the row first (its neighbours get measured), then to its exact place.
    for (int pass = 0; pass < 3; ++pass) jumpTo(targetOf());
    if (ms > 0) animateTo(targetOf(), ms);
}

QWidget* ChatListView::rowWidget(int position) const {
    if (position < 0 || position >= int(m_keys.size())) return nullptr;
    const Row* row = findRow(m_keys.at(position));
    return row ? row->widget.data() : nullptr;
}

QList<int> ChatListView::builtPositions() const {
    QList<int> out;
    for (const Row& r : m_rows)
        if (r.widget) out.append(r.position);
    std::sort(out.begin(), out.end());
    return out;
}

QList<int> ChatListView::visiblePositions() const {
    QList<int> out;
    const QRect view = viewport()->rect();
    for (const Row& r : m_rows)
        if (r.widget && r.widget->geometry().intersects(view)) out.append(r.position);
    std::sort(out.begin(), out.end());
    return out;
}

QRect ChatListView::rowRect(int position) const {
    QWidget* w = rowWidget(position);
    return w ? w->geometry() : QRect();
}

void ChatListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutRows();
}

void ChatListView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    layoutRows();
}

void ChatListView::scrollContentsBy(int, int) {
    if (m_syncingBar || m_layingOut) return;
    const double max = maxOffset();
    setOffset(max - verticalScrollBar()->value(), true);
}

bool ChatListView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest && !m_layingOut) {
        const QString key = watched->property("rowKey").toString();
        const Row* it = findRow(key);
        if (it && it->widget == watched && it->position >= 0 &&
            it->position < int(m_heights.size())) {
            auto* w = static_cast<QWidget*>(watched);
            const int real = measuredHeight(w, rowWidth());
            if (real != it->height) {
                m_heights[size_t(it->position)] = -1;
                m_measured.remove(key);
                QMetaObject::invokeMethod(this, [this] { layoutRows(); }, Qt::QueuedConnection);
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool ChatListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) layoutRows();
    return QAbstractScrollArea::viewportEvent(event);
}
