/*
 * Paints and drives small controls: a switch, tappable and radio rows, a sheet handle and two
 * progress indicators. Input on the switch ends in toggle, which either asks the owner or flips
 * the value, while setOn changes what is shown and tells assistive technology. Radio rows hold no
 * group object: the group is worked out from the parent's children whenever it is needed, and tab
 * stops are settled again after a row is shown or its check changes. The progress indicators
 * repaint on the ticks of a loop that runs while they are shown.
 */
#include "widgets/app_switch.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <algorithm>

AppSwitch::AppSwitch(bool on, QWidget* parent) : QWidget(parent), m_on(on) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit_accessible::install();
}

// Does not call m_onToggled, so an owner can set the value from inside its own handler without a
// loop. An unchanged value causes no repaint and no accessibility event.
void AppSwitch::setOn(bool on) {
    if (m_on == on) return;
    m_on = on;
    update();
    QAccessible::State changed;
    // Marks which state changed, not its new value, so it is true for switching off as well.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void AppSwitch::toggle() {
    if (!isEnabled()) return;
    // With a handler m_on stays as it is here; the pill moves once the owner calls setOn.
    if (m_onToggled) {
        m_onToggled(!m_on);
    } else {
        setOn(!m_on);
    }
}

QSize AppSwitch::sizeHint() const { return QSize(px(40), px(24)); }

void AppSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double r = track.height() / 2;
    QColor fill = m_on ? AppColors::primary() : ClientColors::fg(0.14);
    if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, r, r);
    const double knob = track.height() - pxF(6);
    // At a scale of 1 the 40 × 24 widget has a 38 × 22 track starting at 1 and a knob of 16: its
    // left edge is at 4 when off and at 20 when on, 3 px from either end of the track.
    const double x = m_on ? track.right() - pxF(3) - knob : track.left() + pxF(3);
    p.setBrush(m_on ? QColor(Qt::white) : ClientColors::textSecondary());
    p.drawEllipse(QRectF(x, track.top() + pxF(3), knob, knob));
    focus_ring::paintIfVisible(p, this, r);
}

void AppSwitch::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the pill does nothing, so a press can be taken back by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggle();
}

void AppSwitch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        toggle();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppSwitch::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusInEvent(event);
}

void AppSwitch::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusOutEvent(event);
}

// --- KitTapRow ------------------------------------------------------------------

KitTapRow::KitTapRow(std::function<void()> onPressed, QWidget* parent) : KitPressable(parent) {
    setOnPressed(std::move(onPressed));
}

// The radius is kept unscaled; paintEvent scales it with pxF.
void KitTapRow::setLook(const QColor& fill, const QColor& border, double radius) {
    m_fill = fill;
    m_border = border;
    m_radius = radius;
    update();
}

// Tab stops are not settled here, since the sibling rows may not exist yet; showEvent does it.
KitRadioRow::KitRadioRow(bool checked, std::function<void()> onChosen, QWidget* parent)
    : KitTapRow(std::move(onChosen), parent), m_checked(checked) {}

// Changes this row alone: the owner has to uncheck the one chosen before. The tab stops of the
// whole group depend on the check, so they are settled again.
void KitRadioRow::setChecked(bool checked) {
    if (m_checked == checked) return;
    m_checked = checked;
    settleTabStops(parentWidget());
    update();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

// Takes direct children only. isHidden is true for rows hidden explicitly, so rows whose parent is
// not on screen yet still count.
QList<KitRadioRow*> KitRadioRow::group(QWidget* parent) {
    QList<KitRadioRow*> rows;
    if (!parent) return rows;
    for (QObject* child : parent->children())
        if (auto* row = qobject_cast<KitRadioRow*>(child); row && !row->isHidden()) rows << row;
    // Top to bottom, then left to right. Rows at the same position, as before a first layout, keep
    // their child order because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](const QWidget* a, const QWidget* b) {
        if (a->y() != b->y()) return a->y() < b->y();
        return a->x() < b->x();
    });
    return rows;
}

void KitRadioRow::nameGroup(QWidget* parent, const QString& name) {
    if (!parent) return;
    // (The name's change event makes the interface: it must see the mark.)
    parent->setProperty(kit_accessible::kGroupingProperty, true);
    parent->setAccessibleName(name);
}

QString KitRadioRow::groupName() const {
    const QWidget* parent = parentWidget();
    return parent && parent->property(kit_accessible::kGroupingProperty).toBool() ? parent->accessibleName() : QString();
}

void KitRadioRow::settleTabStops(QWidget* parent) {
    const QList<KitRadioRow*> rows = group(parent);
    const bool anyChecked = std::any_of(rows.begin(), rows.end(), [](const KitRadioRow* r) { return r->m_checked; });
    for (KitRadioRow* row : rows) {
        const bool stop = anyChecked ? row->m_checked : row == rows.first();
        // The other rows keep click focus, so the mouse and setFocus still reach them while Tab
        // passes by.
        row->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// Does nothing to the focus when no row is checked, for instance when the owner refused the choice
// and nothing was chosen before.
void KitRadioRow::focusChecked(QWidget* parent) {
    settleTabStops(parent);
    for (KitRadioRow* row : group(parent))
        if (row->m_checked) {
            row->setFocus(Qt::TabFocusReason);
            return;
        }
}

void KitRadioRow::showEvent(QShowEvent* event) {
    KitTapRow::showEvent(event);
    // A row that appears can change which one is first or checked among the shown rows, so the
    // group is settled with each show.
    settleTabStops(parentWidget());
}

void KitRadioRow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // A held Enter or Space chooses once; held arrows go on stepping.
    const bool choose = (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !event->isAutoRepeat();
    const int step = key == Qt::Key_Down || key == Qt::Key_Right ? 1 : key == Qt::Key_Up || key == Qt::Key_Left ? -1 : 0;
    if ((!choose && step == 0) || event->modifiers() != Qt::NoModifier) {
        KitTapRow::keyPressEvent(event);
        return;
    }
    event->accept();
    // Guarded because activate may run code that destroys the parent. After that call neither this
    // row nor the target is touched.
    QPointer<QWidget> parent(parentWidget());
    KitRadioRow* target = this;
    if (step != 0) {
        const QList<KitRadioRow*> rows = group(parent);
        const qsizetype at = rows.indexOf(this) + step;
        // With three rows, Down on the last gives index 3 and returns. The event is already
        // accepted, so the arrow does not travel on to the parent.
        if (at < 0 || at >= rows.size()) return;  // the ends stop the arrows
        target = rows.at(at);
    }
    // The choice may build the rows anew (this one goes later, the new ones
    // show once the layout has taken them): the focus follows after that.
    target->activate();
    // Queued with the parent as context: the call is dropped if the parent goes first, and
    // otherwise looks the checked row up afresh.
    if (parent) QMetaObject::invokeMethod(parent, [parent] { if (parent) focusChecked(parent); }, Qt::QueuedConnection);
}

void KitTapRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_fill;
    // A visible fill is lightened by 12 %; a row without one gets a faint ink instead, as there is
    // no colour to lighten.
    if (isHovered() && isActive()) fill = fill.isValid() && fill.alpha() > 0 ? fill.lighter(112) : ClientColors::fg(0.04);
    const double bw = m_border.isValid() ? AppBorder::width() : 0.0;
    // The pen is centred on the outline, so half its width is taken off each side to keep the
    // border inside the widget.
    const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    p.setPen(m_border.isValid() ? QPen(m_border, bw) : QPen(Qt::NoPen));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(r, pxF(m_radius), pxF(m_radius));
}

// Returned without a parent: the caller must put it into a layout or under a widget, or delete it.
QWidget* kitGrabHandle() {
    auto* handle = new QWidget;
    handle->setObjectName(QStringLiteral("sheetGrabHandle"));
    handle->setFixedSize(px(36), px(4));
    handle->setAutoFillBackground(true);
    QPalette pal = handle->palette();
    pal.setColor(QPalette::Window, ClientColors::fg(0.15));
    handle->setPalette(pal);
    return handle;
}

// --- KitSpinner -----------------------------------------------------------------

KitSpinner::KitSpinner(double size, QColor color, double stroke, QWidget* parent)
    : QWidget(parent), m_size(size), m_color(color), m_stroke(stroke), m_loop(new AppLoop(this, 900)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_loop, &AppLoop::tick, this, [this] { update(); });
}

QSize KitSpinner::sizeHint() const { return QSize(px(m_size), px(m_size)); }

void KitSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    // The largest centred square, so a stretched widget keeps a round arc: 30 × 18 gives a side of
    // 18 starting at x 6.
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    paintKitSpinner(p, box, m_color.isValid() ? m_color : AppColors::primary(), pxF(m_stroke), m_loop->phase());
}

void KitSpinner::showEvent(QShowEvent* event) {
    // The loop is tied to visibility, so a hidden spinner asks for no repaints.
    m_loop->start();
    QWidget::showEvent(event);
}

void KitSpinner::hideEvent(QHideEvent* event) {
    m_loop->stop();
    QWidget::hideEvent(event);
}

KitLinearProgress::KitLinearProgress(double height, QColor color, QWidget* parent)
    : QWidget(parent), m_height(height), m_color(color), m_loop(new AppLoop(this, 1400)) {
    setObjectName(QStringLiteral("kitLinearProgress"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(px(m_height));
    connect(m_loop, &AppLoop::tick, this, [this] { update(); });
}

QSize KitLinearProgress::sizeHint() const { return QSize(px(120), px(m_height)); }

void KitLinearProgress::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_color.isValid() ? m_color : AppColors::primary();
    QColor track = ink;
    track.setAlphaF(0.18f);
    const double r = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(QRectF(rect()), r, r);
    // A segment of a third of the width enters at the left and leaves at the right.
    const double w = width();
    const double segment = w / 3.0;
    // For a width of 120 the segment is 40 and x runs from -40 to 120: out of sight at both ends
    // of the loop, so the restart does not show, and centred at phase 0.5.
    const double x = -segment + (w + segment) * m_loop->phase();
    p.setBrush(ink);
    p.setClipRect(rect());
    p.drawRoundedRect(QRectF(x, 0, segment, height()), r, r);
}

void KitLinearProgress::showEvent(QShowEvent* event) {
    m_loop->start();
    QWidget::showEvent(event);
}

void KitLinearProgress::hideEvent(QHideEvent* event) {
    m_loop->stop();
    QWidget::hideEvent(event);
}
