/*
 * Provides the moving and resizable parts of a desktop layout: a side column that slides open and
 * shut, buttons and a header for toggling, a drag strip with a divider built on it, a title bar,
 * and a widget whose descendants can look up an inset height. The column and the buttons do not
 * know one another: a press runs the owner's callback, and the owner calls setOpen or setExpanded.
 * Sizes are kept in unscaled units and turned into pixels by px or pxF, and DragStrip converts
 * pointer travel back. Slides start from the position shown, so they can be reversed midway.
 */
#include "widgets/desktop_layout_pieces.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/elided_label.h"
#include "widgets/focus_mark.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "config/window_metrics.h"
#include "widgets/plain_text.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

QColor pieceMutedInk() { return ClientColors::textSecondary(); }
QColor pieceStrongInk() { return ClientColors::textPrimary(); }

constexpr AppGlyph kHideColumn{glyph_fonts::v7, 1015151};
constexpr AppGlyph kShowColumn{glyph_fonts::v7, 1021166};
constexpr AppGlyph kExpanded{glyph_fonts::v7, 1014493};

// The tappable part of a CollapsibleHeader.
class HeaderToggle : public FocusPressable {
public:
    // A press only runs onToggle; the arrow and the accessible state change when the owner calls
    // setExpanded.
    HeaderToggle(const QString& caption, bool expanded, std::function<void()> onToggle, QWidget* parent)
        : FocusPressable(parent), m_caption(caption), m_expanded(expanded) {
        setObjectName(QStringLiteral("collapsibleHeaderToggle"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setOnPressed(std::move(onToggle));
        kit_accessible::setPressableExpanded(this, expanded);
    }
    void setExpanded(bool e) {
        m_expanded = e;
        kit_accessible::setPressableExpanded(this, e);
        update();
    }
    // Read by its caption, expanded while its part shows.
    QString accessibleLabel() const override { return m_caption; }
    QSize sizeHint() const override {
        QFont f = ui::TextStyle::of(10, 700).font();
        return {px(60), QFontMetrics(f).height() + px(8)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = isHovered() ? pieceStrongInk() : pieceMutedInk();
        const double icon = pxF(13);
        paintGlyph(p, QRectF(0, (height() - icon) / 2.0, icon, icon), m_expanded ? kExpanded : kShowColumn, ink);
        QFont f = ui::TextStyle::of(10, 700, ink).font();
        f.setLetterSpacing(QFont::AbsoluteSpacing, pxF(0.6));
        p.setFont(f);
        p.setPen(ink);
        const QRectF text(icon + pxF(6), 0, width() - icon - pxF(6), height());
        // The metrics come from f after its letter spacing is set, so the spacing counts towards
        // where the caption is cut.
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(m_caption, Qt::ElideRight, int(text.width())));
        paintFocusMark(p, QRectF(rect()), 6);
    }

private:
    QString m_caption;
    bool m_expanded;
};

}  // namespace

// --- CollapsibleSideColumn -----------------------------------------------------

CollapsibleSideColumn::CollapsibleSideColumn(bool open, double width, QWidget* child, QWidget* parent)
    : QWidget(parent), m_child(child), m_open(open), m_width(width), m_t(open ? 1.0 : 0.0) {
    setObjectName(QStringLiteral("collapsibleSideColumn"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    if (m_child) m_child->setParent(this);
    // Each run goes from m_from to the end that m_open names. A column reopened at 0.6 is at 0.6 +
    // (1 - 0.6) * 0.5 = 0.8 when t is 0.5.
    m_tween = new AppTween(this, kMs, [this](double t) { apply(m_from + ((m_open ? 1.0 : 0.0) - m_from) * t); },
                           QEasingCurve::InOutCubic);
    apply(m_t);
}

// m_from takes the fraction shown now, so a reversal midway starts there instead of jumping to an
// end. It must be stored before the restart, since the tween's callback reads it. Asking for the
// state already set leaves a running slide alone.
void CollapsibleSideColumn::setOpen(bool open) {
    if (open == m_open) return;
    m_open = open;
    m_from = m_t;
    m_tween->restart();
}

void CollapsibleSideColumn::setColumnWidth(double width) {
    m_width = width;
    apply(m_t);
}

// m_t is the open fraction, 0 closed and 1 open. With a width of 200 at scale 1, a t of 0.25 gives
// a 50 pixel column and puts the child at x = -150, still 200 wide, so its content keeps its
// layout while it slides.
void CollapsibleSideColumn::apply(double t) {
    m_t = std::clamp(t, 0.0, 1.0);
    // At the closed end the child is hidden, not just squeezed to zero width, so its controls
    // cannot take the keyboard focus.
    const bool gone = m_t <= 0.001;
    const int w = gone ? 0 : int(std::lround(m_t * px(m_width)));
    setFixedWidth(w);
    if (m_child) {
        m_child->setVisible(!gone);
        // Laid out at the full width, aligned to the right edge: it slides out to the left.
        m_child->setGeometry(w - px(m_width), 0, px(m_width), height());
    }
    updateGeometry();
}

// apply() places the child with the height of that moment; when the parent's layout changes the
// height, the child has to be placed again.
void CollapsibleSideColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_child) m_child->setGeometry(width() - px(m_width), 0, px(m_width), height());
}

QSize CollapsibleSideColumn::sizeHint() const {
    const int h = m_child ? m_child->sizeHint().height() : 0;
    return {width(), h};
}

QSize CollapsibleSideColumn::minimumSizeHint() const { return {width(), 0}; }

// --- SideCollapseButton --------------------------------------------------------

SideCollapseButton::SideCollapseButton(std::function<void()> onTap, const QString& tooltip, QWidget* parent)
    : FocusPressable(parent) {
    setObjectName(QStringLiteral("sideCollapseButton"));
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setOnPressed(std::move(onTap));
}

QSize SideCollapseButton::sizeHint() const { return {px(17 + 6), px(17 + 6)}; }

void SideCollapseButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintGlyph(p, QRectF(rect()).adjusted(pxF(3), pxF(3), -pxF(3), -pxF(3)), kHideColumn,
               isHovered() ? pieceStrongInk() : pieceMutedInk());
    paintFocusMark(p, QRectF(rect()), 6);
}

// --- EdgePeekButton ------------------------------------------------------------

EdgePeekButton::EdgePeekButton(const QString& tooltip, std::function<void()> onTap, QWidget* parent)
    : FocusPressable(parent) {
    setObjectName(QStringLiteral("edgePeekButton"));
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    // 44 is the 32 wide tile plus the 12 it slides, so the tile stays inside the widget at the end
    // of its slide.
    setFixedSize(px(44), px(32));
    m_tween = new AppTween(this, kSlideMs, [this](double t) {
        m_slide = m_slideFrom + (m_slideTarget - m_slideFrom) * t;
        update();
    }, QEasingCurve::OutCubic);
    setOnPressed(std::move(onTap));
}

QSize EdgePeekButton::sizeHint() const { return {px(44), px(32)}; }

void EdgePeekButton::refreshLook() {
    // Hovered (or focused from the keyboard) the tile slides right by 12 and comes into view.
    const double target = isHovered() || showsFocusMark() ? 12.0 : 0.0;
    // Restarts only when the target changes, so repeated calls do not hold the tile back. A tile
    // that is leaving and has reached 5 turns round there, because the new run starts from
    // m_slide. The test of m_tween allows a call before the tween exists.
    if (m_tween && target != m_slideTarget) {
        const bool entering = target > m_slideTarget && isHovered();
        m_slideFrom = m_slide;
        m_slideTarget = target;
        m_tween->restart();
        // The tooltip comes after 400 ms.
        if (entering) {
            // The hover is tested again when the time is up, so a pointer that has left by then
            // gets no tooltip. With this as the context object, the timer does not fire on a
            // deleted button.
            QTimer::singleShot(400, this, [this] {
                if (isHovered()) ui::showPlainToolTip(mapToGlobal(QPoint(width(), height() / 2)), toolTip(), this);
            });
        }
    }
    FocusPressable::refreshLook();
}

void EdgePeekButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(pxF(m_slide), 0, pxF(32), pxF(32));
    p.setBrush(ClientColors::background());
    const double bw = pxF(AppBorder::width());
    p.setPen(QPen(ClientColors::border(), bw));
    p.drawRoundedRect(tile.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), pxF(8), pxF(8));
    const QColor ink = isHovered() ? pieceStrongInk() : ClientColors::textTertiary();
    const double icon = pxF(15);
    paintGlyph(p, QRectF(tile.center().x() - icon / 2, tile.center().y() - icon / 2, icon, icon), kShowColumn, ink);
    paintFocusMark(p, tile, 8);
}

// --- CollapsibleHeader ---------------------------------------------------------

CollapsibleHeader::CollapsibleHeader(const QString& caption, bool expanded, std::function<void()> onToggle,
                                     QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_expanded(expanded) {
    setObjectName(QStringLiteral("collapsibleHeader"));
    auto* row = new QHBoxLayout(this);
    ui::padding(row, 0, 4, 0, 4);
    m_toggle = new HeaderToggle(caption, expanded, std::move(onToggle), this);
    row->addWidget(m_toggle, 1);
    if (trailing) row->addWidget(trailing);
}

// Does not call onToggle, so an owner can call this from its own onToggle without looping. The
// cast holds because m_toggle is the HeaderToggle made in the constructor.
void CollapsibleHeader::setExpanded(bool expanded) {
    m_expanded = expanded;
    static_cast<HeaderToggle*>(m_toggle)->setExpanded(expanded);
}

// --- DragStrip -----------------------------------------------------------------

DragStrip::DragStrip(QWidget* parent, Qt::CursorShape cursor) : QWidget(parent) {
    setCursor(cursor);
    setAttribute(Qt::WA_Hover);
    setProperty("noDragScroll", true);
}

void DragStrip::enterEvent(QEnterEvent*) {
    m_hovered = true;
    litChanged();
}

void DragStrip::leaveEvent(QEvent*) {
    m_hovered = false;
    litChanged();
}

void DragStrip::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    e->accept();
    m_dragging = true;
    // Measured in global coordinates: a drag can move the strip itself, and local positions would
    // shift with it.
    m_lastX = e->globalPosition().x();
    if (onDragStart) onDragStart();
    litChanged();
}

void DragStrip::mouseMoveEvent(QMouseEvent* e) {
    if (!m_dragging) return;
    e->accept();
    const double x = e->globalPosition().x();
    // Turns pixels into unscaled units: 10 pixels at scale 1.25 are reported as 8. Each call
    // passes the step since the last move, not the distance from the press, so the receiver must
    // add the steps up.
    const double dx = (x - m_lastX) / WindowMetrics::scale();
    m_lastX = x;
    if (dx != 0 && onDrag) onDrag(dx);
}

void DragStrip::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (!m_dragging) return;
    // Cleared before onDragEnd, so that if the callback makes the window lose activation,
    // cancelDrag finds no drag and onDragCancel is not called as well.
    m_dragging = false;
    litChanged();
    if (onDragEnd) onDragEnd();
}

// Qt sends the second press of a double click here and not to mousePressEvent, so it starts no
// drag; the release that follows finds m_dragging false and stops there.
void DragStrip::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    if (onDoubleClick) onDoubleClick();
}

// The other way for a drag to end: event() calls this when the mouse grab or the window's
// activation is lost, and onDragCancel runs instead of onDragEnd. Without a drag it does nothing.
void DragStrip::cancelDrag() {
    if (!m_dragging) return;
    m_dragging = false;
    litChanged();
    if (onDragCancel) onDragCancel();
}

bool DragStrip::event(QEvent* e) {
    if (e->type() == QEvent::UngrabMouse || e->type() == QEvent::WindowDeactivate) cancelDrag();
    return QWidget::event(e);
}

// --- ResizableDivider ----------------------------------------------------------

ResizableDivider::ResizableDivider(std::function<void(double)> onDragged, std::function<void()> onEnd,
                                   double lineWidth, QWidget* parent)
    : DragStrip(parent), m_lineWidth(lineWidth), m_color(new AppColorTween(this, 120, ClientColors::fg(0.08))) {
    setObjectName(QStringLiteral("resizableDivider"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The strip is at least 8 wide so that a thin line can be grabbed. A lineWidth of 1 at scale 1
    // gives an 8 pixel strip with the line painted from 3.5 to 4.5.
    setFixedWidth(std::max(px(8), px(lineWidth)));
    onDrag = std::move(onDragged);
    // Only a release reaches onEnd; a drag that is broken off goes to onDragCancel, which is not
    // set here.
    onDragEnd = std::move(onEnd);
    connect(m_color, &AppColorTween::changed, this, [this] { update(); });
}

QSize ResizableDivider::sizeHint() const { return {std::max(px(8), px(m_lineWidth)), px(40)}; }

void ResizableDivider::litChanged() { m_color->setTarget(ClientColors::fg(isLit() ? 0.25 : 0.08)); }

void ResizableDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double w = pxF(m_lineWidth);
    p.fillRect(QRectF((width() - w) / 2.0, 0, w, height()), m_color->value());
}

// --- AppModuleBar --------------------------------------------------------------

double AppModuleBar::heightFor(bool hasSubtitle, double textScale) {
    const double title = 1.3 * 15 * textScale;
    const double sub = hasSubtitle ? 1.3 * 12 * textScale : 0.0;
    return std::max(48.0, title + sub + 14);
}

// A bar built with an empty subtitle has no label for one, so later text is dropped; its height
// was chosen without that line too.
void AppModuleBar::setSubtitle(const QString& text) {
    if (m_subtitle) static_cast<ElidedLabel*>(m_subtitle)->setFullText(text);
}

AppModuleBar::AppModuleBar(const QString& title, const QString& subtitle, QList<QWidget*> actions,
                           std::function<void()> onClose, QWidget* parent, AppModuleBarExit exit)
    : QWidget(parent), m_hasSubtitle(!subtitle.isEmpty()) {
    setObjectName(QStringLiteral("appModuleBar"));
    auto* row = new QHBoxLayout(this);
    ui::padding(row, 8, 0, 8, 0);
    ui::spacing(row, 12);
    // A spacer as wide as the trailing part keeps the title centred.
    auto* lead = new QWidget(this);
    row->addWidget(lead);
    auto* middle = new QVBoxLayout();
    middle->setSpacing(0);
    middle->addStretch();
    m_title = new ElidedLabel(title, this);
    m_title->setObjectName(QStringLiteral("appModuleBarTitle"));
    ui::TextStyle::of(15, 600, ClientColors::textPrimary()).apply(m_title);
    m_title->setAlignment(Qt::AlignCenter);
    middle->addWidget(m_title);
    if (m_hasSubtitle) {
        auto* sub = new ElidedLabel(subtitle, this);
        sub->setObjectName(QStringLiteral("appModuleBarSubtitle"));
        ui::TextStyle::of(12, 400, ClientColors::textTertiary()).apply(sub);
        sub->setAlignment(Qt::AlignCenter);
        middle->addWidget(sub);
        m_subtitle = sub;
    }
    middle->addStretch();
    row->addLayout(middle, 1);
    auto* trailing = new QWidget(this);
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(0);
    for (QWidget* a : actions) trailingRow->addWidget(a);
    if (!actions.isEmpty()) ui::add(trailingRow, {ui::gap(6)});
    auto close = onClose ? std::move(onClose) : std::function<void()>([this] { popRoute(this); });
    if (exit == AppModuleBarExit::back) {
        // The arrow leads; the lead and the trailing part are equally wide, so the title stays centred.
        auto* back = new AppActionIconButton(AppIcons::arrowBack, close, AppIconButtonLook{.ghost = true}, lead);
        back->setObjectName(QStringLiteral("appModuleBarBack"));
        back->setTip(AppLang::t(QStringLiteral("Indietro")));
        auto* leadRow = new QHBoxLayout(lead);
        leadRow->setContentsMargins(0, 0, 0, 0);
        leadRow->addWidget(back, 0, Qt::AlignLeft | Qt::AlignVCenter);
        leadRow->addStretch(1);
        m_close = back;
        row->addWidget(trailing);
        m_lead = lead;
        m_trailing = trailing;
        // Measured once the arrow is in the lead's layout, so balanceSides never makes the lead
        // narrower than the arrow, however narrow the actions are.
        m_leadNatural = lead->sizeHint().width();
        balanceSides();
        trailing->installEventFilter(this);
        for (QWidget* a : actions) a->installEventFilter(this);
        applyHeight();
        return;
    }
    m_close = new AppCloseButton(close, QString(), trailing);
    m_close->setObjectName(QStringLiteral("appModuleBarClose"));
    trailingRow->addWidget(m_close);
    row->addWidget(trailing);
    m_lead = lead;
    m_trailing = trailing;
    balanceSides();
    trailing->installEventFilter(this);
    for (QWidget* a : actions) a->installEventFilter(this);
    applyHeight();
}

// The trailing widget's sizeHint() comes from its layout and ignores the minimum width set here
// earlier, so the sides can shrink again. With an arrow of 30 and actions of 90 both sides are 90;
// when the actions drop to 50, both become 50.
void AppModuleBar::balanceSides() {
    // Both sides as wide as the wider one, for the actions shown now (a
    // page that swaps its buttons for a narrower set gives the title room).
    const int side = std::max(m_leadNatural, m_trailing->sizeHint().width());
    if (m_lead->minimumWidth() != side || m_lead->maximumWidth() != side) m_lead->setFixedWidth(side);
    if (m_trailing->minimumWidth() != side) m_trailing->setMinimumWidth(side);
}

bool AppModuleBar::eventFilter(QObject* watched, QEvent* e) {
    // An action shown or hidden, or one whose size changed (a count label's text).
    const QEvent::Type t = e->type();
    if (watched == m_trailing && t == QEvent::LayoutRequest) {
        balanceSides();
    } else if (watched != m_trailing && (t == QEvent::ShowToParent || t == QEvent::HideToParent)) {
        // The trailing layout's hint is kept until it is invalidated.
        if (QLayout* l = m_trailing->layout()) l->invalidate();
        balanceSides();
    }
    return QWidget::eventFilter(watched, e);
}

QLabel* AppModuleBar::titleLabel() const { return m_title; }

// The height is fixed in pixels of the current scale, which is why event() calls this again when
// the scale changes.
void AppModuleBar::applyHeight() { setFixedHeight(px(heightFor(m_hasSubtitle, 1.0))); }

bool AppModuleBar::event(QEvent* e) {
    if (e->type() == UiScaleChangeEvent::eventType()) applyHeight();
    return QWidget::event(e);
}

void AppModuleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double w = std::max(1.0, pxF(AppBorder::width()));
    p.fillRect(QRectF(0, height() - w, width(), w), AppBorder::color());
}

// --- TopBarInset ---------------------------------------------------------------

TopBarInset::TopBarInset(double height, QWidget* child, QWidget* parent) : QWidget(parent), m_height(height) {
    setObjectName(QStringLiteral("topBarInset"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (child) column->addWidget(child);
}

// The signal is sent after the new height is stored and only on a change, so a listener that reads
// insetHeight() gets the new value.
void TopBarInset::setInsetHeight(double height) {
    if (height == m_height) return;
    m_height = height;
    Q_EMIT insetHeightChanged(height);
}

// Walks up from context, itself included, and the nearest TopBarInset wins over one further out.
// Without one, or with a null context, the inset is 0.
double TopBarInset::of(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* inset = qobject_cast<const TopBarInset*>(w)) return inset->insetHeight();
    }
    return 0.0;
}
