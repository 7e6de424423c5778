/*
 * Keeps a list of chips in a model and shows any item model with the same roles as wrapping rows
 * of capsules that can be toggled by mouse, keyboard or screen reader. The view measures each chip
 * into m_measured, and rectsAt() turns those widths into rectangles cached for one widget width;
 * painting, hit testing and arrow keys all read that cache. Input doesn't change the model:
 * requestToggle() emits toggled(), and whoever listens decides and writes the check state. The
 * model's dataChanged then brings the view up to date. The accessible objects refer to chips by
 * row number and go back to the view for everything they report.
 */
#include "widgets/choice_chip_flow.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/plain_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWindow>
#include <cmath>

// --- the model --------------------------------------------------------------------------------

ChoiceChipModel::ChoiceChipModel(QObject* parent) : QAbstractListModel(parent) {}

void ChoiceChipModel::setChips(QList<ChoiceChip> chips) {
    // The reset signal makes a connected view measure all chips again and pull its current row
    // back into range.
    beginResetModel();
    m_chips = std::move(chips);
    endResetModel();
}

bool ChoiceChipModel::chosen(int row) const { return row >= 0 && row < m_chips.size() && m_chips.at(row).chosen; }

void ChoiceChipModel::setChosen(int row, bool chosen) {
    // An unknown row or an unchanged value emits nothing, so a listener that writes the same state
    // back can't start a loop.
    if (row < 0 || row >= m_chips.size() || m_chips.at(row).chosen == chosen) return;
    m_chips[row].chosen = chosen;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {Qt::CheckStateRole});
}

int ChoiceChipModel::rowOf(const QString& id) const {
    // With duplicate ids the first row wins.
    for (int i = 0; i < m_chips.size(); ++i)
        if (m_chips.at(i).id == id) return i;
    return -1;
}

// The list is flat: a valid parent is a chip, and chips have no children.
int ChoiceChipModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_chips.size()); }

QVariant ChoiceChipModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_chips.size()) return {};
    const ChoiceChip& chip = m_chips.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return chip.label;
    case Qt::ToolTipRole: return ui::plainToolTip(chip.label);
    case Qt::CheckStateRole: return chip.chosen ? Qt::Checked : Qt::Unchecked;
    case IdRole: return chip.id;
    default: return {};
    }
}

bool ChoiceChipModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole) return false;
    // Only the integer of Qt::Checked, 2, chooses the chip. Qt::PartiallyChecked and a plain
    // `true`, which converts to 1, count as not chosen.
    setChosen(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ChoiceChipModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
}

QHash<int, QByteArray> ChoiceChipModel::roleNames() const {
    // Starts from the base names so that Qt's standard roles stay reachable by name next to "id".
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    return names;
}

// --- accessibility ----------------------------------------------------------------------------

namespace {

// One chip as a check box for screen readers.
class ChoiceChipAccessible : public kit_accessible::ChildlessItem, public QAccessibleActionInterface {
public:
    // Holds a row and not a chip: after the model changes, the same object describes whichever
    // chip now sits in that row.
    ChoiceChipAccessible(ChoiceChipFlow* flow, int row) : m_flow(flow), m_row(row) {}

    // Becomes false when the flow is destroyed or the list shrinks below this row.
    bool isValid() const override { return m_flow && m_row < m_flow->count(); }
    QWindow* window() const override { return m_flow && m_flow->window() ? m_flow->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return m_flow ? QAccessible::queryAccessibleInterface(m_flow.data()) : nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!m_flow || (t != QAccessible::Name && t != QAccessible::Description)) return {};
        // Gives the whole label even where the chip on screen shows it cut with an ellipsis.
        return m_flow->fullText(m_row);
    }
    QRect rect() const override {
        if (!m_flow) return {};
        const QRect r = m_flow->chipRect(m_row);
        // Screen readers work in global coordinates, while chipRect() is relative to the flow.
        return QRect(m_flow->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!m_flow) return s;
        s.focusable = true;
        s.checkable = true;
        s.checked = m_flow->isChosen(m_row);
        s.focused = m_flow->hasFocus() && m_flow->currentRow() == m_row;
        // Read-only counts as disabled, matching requestToggle(), which ignores toggles in that
        // state.
        s.disabled = m_flow->isReadOnly() || !m_flow->isEnabled();
        s.invisible = !m_flow->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction(), pressAction()}; }
    void doAction(const QString& name) override {
        // Takes the same path as a click, so the read-only and range checks apply here too.
        if (m_flow && (name == toggleAction() || name == pressAction())) m_flow->requestToggle(m_row);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {QStringLiteral("Space")}; }

private:
    QPointer<ChoiceChipFlow> m_flow;
    int m_row;
};

// The flow as a list whose children are its chips.
class ChoiceChipFlowAccessible : public QAccessibleWidget {
public:
    explicit ChoiceChipFlowAccessible(ChoiceChipFlow* flow) : QAccessibleWidget(flow, QAccessible::List) {}
    ~ChoiceChipFlowAccessible() override {
        // Registered interfaces belong to Qt's accessibility cache, so each one made by child()
        // has to be deleted by its id.
        for (QAccessible::Id id : std::as_const(m_ids)) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return flow() ? flow()->count() : 0; }
    QAccessibleInterface* child(int index) const override {
        // The range is checked before the cache. Entries for rows that no longer exist stay in
        // m_ids but can't be reached, and are used again if the list grows back.
        if (!flow() || index < 0 || index >= flow()->count()) return nullptr;
        auto it = m_ids.constFind(index);
        if (it != m_ids.constEnd()) return QAccessible::accessibleInterface(*it);
        auto* chip = new ChoiceChipAccessible(flow(), index);
        // Registered once per row, so repeated queries return the same object and indexOfChild()
        // can find it by pointer.
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(chip);
        m_ids.insert(index, id);
        return chip;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Searches only the children created so far; any other interface gives -1.
        for (auto it = m_ids.constBegin(); it != m_ids.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!flow()) return nullptr;
        // Between chips rowAt() returns -1, which child() answers with null.
        return child(flow()->rowAt(flow()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface* focusChild() const override {
        if (!flow() || !flow()->hasFocus()) return nullptr;
        return child(flow()->currentRow());
    }

private:
    ChoiceChipFlow* flow() const { return static_cast<ChoiceChipFlow*>(widget()); }
    // Row to interface id, filled on demand; mutable because child() is const.
    mutable QHash<int, QAccessible::Id> m_ids;
};

QAccessibleInterface* choiceChipAccessibleFactory(const QString& className, QObject* object) {
    // Qt offers each object to every installed factory, so null for other classes leaves them to
    // the rest.
    if (className == QLatin1String("ChoiceChipFlow") && object && object->isWidgetType())
        return new ChoiceChipFlowAccessible(static_cast<ChoiceChipFlow*>(object));
    return nullptr;
}

QColor chipAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

}  // namespace

// --- the view ---------------------------------------------------------------------------------

ChoiceChipFlow::ChoiceChipFlow(QAbstractItemModel* model, ChoiceChipLook look, QWidget* parent) : QWidget(parent), m_model(model), m_look(look) {
    // A function-local static runs its initialiser once, so the factory is installed with the
    // first flow and not again for later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(choiceChipAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("choiceChipFlow"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would arrive only while a button is held and hovering would
    // not show.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells the parent layout to ask heightForWidth(), since the number of rows depends on the
    // width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_font = ui::TextStyle::of(m_look.fontPx, m_look.weight, ClientColors::textPrimary()).font();
    if (m_model) {
        const auto reset = [this] {
            // With row 4 current and three chips left this gives 2; an empty list gives -1,
            // meaning no current chip.
            m_current = std::min(m_current, count() - 1);
            measure();
        };
        connect(m_model, &QAbstractItemModel::modelReset, this, reset);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, reset);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, reset);
        connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
            // The second bound keeps the loop inside m_measured if the reported range reaches past
            // the measured rows.
            for (int r = from.row(); r <= to.row() && r < m_measured.size(); ++r) {
                const int before = m_measured.at(r).width;
                measureRow(r);
                // Choosing a chip adds the tick and widens it, which can push later chips to
                // another row. With an unchanged width the cached rectangles stay valid and a
                // repaint is enough.
                if (m_measured.at(r).width != before) invalidateLayout();
                if (QAccessible::isActive()) {
                    QAccessible::State changed;
                    // In a state change event this marks which state changed, not its new value;
                    // the reader then asks state() for the chip.
                    changed.checked = true;
                    QAccessibleStateChangeEvent event(this, changed);
                    event.setChild(r);
                    QAccessible::updateAccessibility(&event);
                }
            }
            update();
        });
    }
    measure();
}

ChoiceChipFlow::~ChoiceChipFlow() = default;

int ChoiceChipFlow::count() const { return m_model ? m_model->rowCount() : 0; }

QString ChoiceChipFlow::fullText(int row) const {
    if (!m_model || row < 0 || row >= count()) return {};
    return m_model->index(row, 0).data(Qt::DisplayRole).toString();
}

QString ChoiceChipFlow::shownText(int row) const { return row >= 0 && row < m_measured.size() ? m_measured.at(row).shown : QString(); }

bool ChoiceChipFlow::isChosen(int row) const {
    // A missing model or a row out of range reads as not chosen.
    if (!m_model || row < 0 || row >= count()) return false;
    return m_model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void ChoiceChipFlow::measureRow(int row) {
    const QFontMetrics metrics(m_font);
    // The row must already exist in m_measured; measure() resizes the list first.
    Measured& m = m_measured[row];
    const QString full = fullText(row);
    m.shown = metrics.elidedText(full, Qt::ElideRight, px(m_look.maxLabelWidth));
    const int text = metrics.horizontalAdvance(m.shown);
    const int tick = isChosen(row) ? px(m_look.tickSize) + px(5) : 0;
    // Example at scale 1 with padX 12, tickSize 16 and a text of 60: 84 when not chosen, 84 + 16 +
    // 5 = 105 when chosen. paintEvent() uses the same paddings and the same gap of 5, so the two
    // must change together.
    m.width = 2 * px(m_look.padX) + tick + text;
}

void ChoiceChipFlow::measure() {
    const QFontMetrics metrics(m_font);
    // All chips share one height, with room for the taller of text and tick, so choosing a chip
    // never changes its row's height.
    m_chipHeight = std::max(metrics.height(), px(m_look.tickSize)) + 2 * px(m_look.padY);
    m_measured.resize(count());
    for (int r = 0; r < m_measured.size(); ++r) measureRow(r);
    invalidateLayout();
    update();
}

void ChoiceChipFlow::invalidateLayout() {
    // No real widget width equals -1, so the next rectsAt() rebuilds the rectangles.
    // updateGeometry() makes the parent layout ask for the height again.
    m_layoutWidth = -1;
    updateGeometry();
}

// Fills the cache for this width. The returned reference shows other contents after a call with
// another width. Example: width 200, gap 8, height 30 and chips of 90, 90 and 60 give x 0 and 98
// in the first row; the third would reach 196 + 60 = 256, so it goes to x 0, y 38, and the total
// height is 68.
const QVector<QRect>& ChoiceChipFlow::rectsAt(int width) const {
    if (width == m_layoutWidth) return m_rects;
    m_layoutWidth = width;
    m_rects.resize(m_measured.size());
    const int gap = px(m_look.gap);
    int x = 0, y = 0;
    for (int r = 0; r < m_measured.size(); ++r) {
        // A chip wider than the flow is cut to its width; the lower limit of 1 keeps the rectangle
        // from being empty at width 0.
        const int w = std::min(m_measured.at(r).width, std::max(1, width));
        // The test on x keeps a chip that starts a row where it is, so an overlong one doesn't
        // leave an empty row above it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += m_chipHeight + gap;
        }
        m_rects[r] = QRect(x, y, w, m_chipHeight);
        x += w + gap;
    }
    m_layoutHeight = m_measured.isEmpty() ? 0 : y + m_chipHeight;
    return m_rects;
}

QRect ChoiceChipFlow::chipRect(int row) const {
    const QVector<QRect>& rects = rectsAt(width());
    return row >= 0 && row < rects.size() ? rects.at(row) : QRect();
}

int ChoiceChipFlow::rowAt(const QPoint& point) const {
    const QVector<QRect>& rects = rectsAt(width());
    for (int r = 0; r < rects.size(); ++r)
        if (rects.at(r).contains(point)) return r;
    // The gaps between chips and the space after the last one belong to no chip.
    return -1;
}

// Repeats the wrapping of rectsAt() without storing rectangles. The two must follow the same
// rules, or the parent would reserve a height that doesn't fit the painted rows.
int ChoiceChipFlow::heightForWidth(int width) const {
    if (width == m_layoutWidth) return m_layoutHeight;
    // Asked for another width: measured without disturbing the cached layout.
    const int gap = px(m_look.gap);
    int x = 0, y = 0;
    for (const Measured& m : m_measured) {
        const int w = std::min(m.width, std::max(1, width));
        if (x > 0 && x + w > width) {
            x = 0;
            y += m_chipHeight + gap;
        }
        x += w + gap;
    }
    return m_measured.isEmpty() ? 0 : y + m_chipHeight;
}

QSize ChoiceChipFlow::sizeHint() const {
    // Before the flow has a useful width of its own the hint assumes 320 px, so the height isn't
    // worked out for a very narrow column.
    const int w = std::max(width(), px(320));
    return {w, heightForWidth(w)};
}

QSize ChoiceChipFlow::minimumSizeHint() const { return {px(80), m_measured.isEmpty() ? 0 : m_chipHeight}; }

void ChoiceChipFlow::setCurrentRow(int row) {
    if (count() == 0) row = -1;
    else row = std::clamp(row, 0, count() - 1);
    if (row == m_current) return;
    m_current = row;
    update();
    notifyFocus();
}

void ChoiceChipFlow::notifyFocus() {
    // Sent only while the flow has the focus; otherwise moving the current row in code would pull
    // a screen reader here.
    if (!QAccessible::isActive() || !hasFocus() || m_current < 0) return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(m_current);
    QAccessible::updateAccessibility(&event);
}

void ChoiceChipFlow::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    update();
}

void ChoiceChipFlow::requestToggle(int row) {
    if (m_readOnly || row < 0 || row >= count()) return;
    // Only announces the wish. The chip looks the same until a listener changes the model.
    Q_EMIT toggled(row);
}

bool ChoiceChipFlow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = rowAt(help->pos());
        // The tooltip appears only where the label was shortened, because elsewhere it would
        // repeat what is on screen.
        if (row >= 0 && shownText(row) != fullText(row)) ui::showPlainToolTip(help->globalPos(), fullText(row), this, chipRect(row));
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ChoiceChipFlow::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(m_font);
    const QVector<QRect>& rects = rectsAt(width());
    const QColor accent = AppColors::primary();
    const double radius = m_chipHeight / 2.0;
    const QRect dirty = e->rect();
    for (int r = 0; r < rects.size(); ++r) {
        // Half a pixel inwards puts the centre of the 1 px outline on pixel centres, so it stays
        // sharp and inside the chip.
        const QRectF box = QRectF(rects.at(r)).adjusted(0.5, 0.5, -0.5, -0.5);
        if (!dirty.intersects(rects.at(r))) continue;
        const bool chosen = isChosen(r);
        QColor fill = chosen ? chipAlpha(accent, 0.14) : QColor(Qt::transparent);
        if (r == m_hover && !m_readOnly) fill = chosen ? chipAlpha(accent, 0.2) : ClientColors::fg(0.04);
        p.setPen(QPen(chosen ? accent : ClientColors::border(), 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, radius, radius);
        int x = rects.at(r).left() + px(m_look.padX);
        if (chosen) {
            const int tick = px(m_look.tickSize);
            paintGlyph(p, QRectF(x, rects.at(r).center().y() - tick / 2.0 + 0.5, tick, tick), AppIcons::tickCircle, accent);
            x += tick + px(5);
        }
        p.setPen(chosen ? accent : ClientColors::textPrimary());
        // right() is the last pixel inside, hence the + 1. A chip 84 wide at x 0 with padX 12
        // gives 83 - 12 - 12 + 1 = 60, the text width measureRow() counted.
        const QRect text(x, rects.at(r).top(), rects.at(r).right() - px(m_look.padX) - x + 1, rects.at(r).height());
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_measured.at(r).shown);
        if (r == m_current && focus_ring::visible(this)) focus_ring::paint(p, box, radius);
    }
    if (m_readOnly || !isEnabled()) {
        // The chips wait while the owner's form is busy.
        p.setPen(Qt::NoPen);
        // Drawn after the chips, so the translucent background colour fades them all at once.
        p.setBrush(chipAlpha(ClientColors::background(), 0.35));
        p.drawRect(rect());
    }
}

void ChoiceChipFlow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout work is needed here: rectsAt() notices the new width when the repaint asks for it.
    update();
}

void ChoiceChipFlow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = rowAt(event->position().toPoint());
    // The pressed chip also becomes the current one, so the keys carry on from there.
    if (m_pressed >= 0) setCurrentRow(m_pressed);
    event->accept();
}

void ChoiceChipFlow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const int row = rowAt(event->position().toPoint());
    // Toggles only if the button comes up over the chip it went down on; dragging off before
    // releasing cancels the click.
    if (row >= 0 && row == m_pressed) requestToggle(row);
    m_pressed = -1;
    event->accept();
}

void ChoiceChipFlow::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    // Repaints only when the pointer enters another chip or a gap, not on every move.
    if (row != m_hover) {
        m_hover = row;
        setCursor(row >= 0 && !m_readOnly ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void ChoiceChipFlow::leaveEvent(QEvent* event) {
    m_hover = -1;
    update();
    QWidget::leaveEvent(event);
}

void ChoiceChipFlow::keyPressEvent(QKeyEvent* event) {
    const int n = count();
    if (n == 0) return QWidget::keyPressEvent(event);
    // Nothing may be current yet (-1); the keys then start from the first chip.
    const int current = std::max(0, m_current);
    // Up and Down go to the chip of the row above or below nearest in x.
    const auto vertical = [&](int direction) {
        const QRect from = chipRect(current);
        int best = -1, bestDistance = 0;
        for (int r = 0; r < n; ++r) {
            const QRect to = chipRect(r);
            // Compares row tops, skipping chips in the same row or on the wrong side.
            if ((direction < 0 && to.top() >= from.top()) || (direction > 0 && to.top() <= from.top())) continue;
            const int rows = std::abs(to.top() - from.top());
            // `rows` is a distance in pixels, and its weight makes the nearest row win before x
            // counts. With rows 38 px apart, a chip one row away and 150 px aside scores 380150,
            // against 760000 for one straight ahead two rows away. On a tie the lower index stays.
            const int distance = rows * 10000 + std::abs(to.center().x() - from.center().x());
            if (best < 0 || distance < bestDistance) {
                best = r;
                bestDistance = distance;
            }
        }
        // In the first or last row there is nothing further that way, so the current chip is kept.
        return best < 0 ? current : best;
    };
    switch (event->key()) {
    // With no current chip, Right goes to the first one instead of skipping to the second.
    case Qt::Key_Right: setCurrentRow(m_current < 0 ? 0 : current + 1); break;
    case Qt::Key_Left: setCurrentRow(current - 1); break;
    case Qt::Key_Down: setCurrentRow(vertical(1)); break;
    case Qt::Key_Up: setCurrentRow(vertical(-1)); break;
    case Qt::Key_Home: setCurrentRow(0); break;
    case Qt::Key_End: setCurrentRow(n - 1); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_current < 0) setCurrentRow(0);
        requestToggle(m_current);
        break;
    // Other keys go to the base class and are not accepted here, so they can still reach the
    // parent.
    default: return QWidget::keyPressEvent(event);
    }
    event->accept();
}

void ChoiceChipFlow::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Sets the field directly because setCurrentRow() would announce the focus itself, and
    // notifyFocus() below would then do it a second time.
    if (m_current < 0 && count() > 0) m_current = 0;
    focus_ring::noteFocus(this, event);
    update();
    notifyFocus();
}

void ChoiceChipFlow::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    focus_ring::noteFocus(this, event);
    update();
}

void ChoiceChipFlow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // measure() also drops the cached rectangles and requests a new height, so nothing more has to
    // be done here.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) measure();
}
