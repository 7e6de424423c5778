/*
 * Lays out the bottom navigation bar, a frosted pill of tabs beside a round action button, and
 * runs the full-window layer of quick actions which that button opens. The selected index and the
 * window's width go through applyLook, which restyles the tabs and button and then places both
 * pills. Pressing the button closes the layer, runs the spec's own action, starts a post or opens
 * the layer. The layer paints a picture of the page, holds a copy of the bar and moves its actions
 * by one progress value. The bar and the layer find each other through a shared pointer to the
 * open layer.
 */
#include "widgets/shell/app_bottom_nav.h"

#include "widgets/kit_accessible.h"

#include "config/color_ops.h"
#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/clock.h"
#include "icons/named_icon.h"
#include "l10n/app_lang.h"
#include "platform/haptics.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/focus_mark.h"
#include "widgets/glass.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "config/window_metrics.h"

#include <QFontMetrics>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {

// Monotonic milliseconds of the last accepted opening, shared by all bars in the process. -1 means
// no opening counts yet, so the double-tap check lets the next press through.
qint64& lastOpenedAt() {
    static qint64 at = -1;
    return at;
}

// The layer now open, or null. It is set in QuickActionsOverlay::open and cleared as soon as a
// close begins, so it is already null while the closing animation still runs. QPointer also
// empties itself if the layer is destroyed some other way.
QPointer<QuickActionsOverlay>& openOverlay() {
    static QPointer<QuickActionsOverlay> overlay;
    return overlay;
}



// The round action button: an accent gradient square with its icon.
class RightActionButton : public FocusPressable {
public:
    explicit RightActionButton(QWidget* parent) : FocusPressable(parent) {
        setObjectName(QStringLiteral("bottomNavAction"));
        setFixedSize(px(72), px(72));
    }
    // The size is in unscaled units and goes through pxF at paint time, so a new interface scale
    // needs no second call.
    void setIcon(AppGlyph glyph, double size) {
        m_glyph = glyph;
        m_size = size;
        update();
    }
    AppGlyph glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, colors::withAlpha(AppColors::primary(), 0.95));
        g.setColorAt(1, colors::withAlpha(AppColors::primaryHover(), 0.95));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), pxF(28), pxF(28));
        const double s = pxF(m_size);
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_glyph, Qt::white);
        paintFocusMark(p, QRectF(rect()).adjusted(pxF(3), pxF(3), -pxF(3), -pxF(3)), 25);
    }

private:
    AppGlyph m_glyph = NavIcons::arrowUp;
    double m_size = 28;
};

// One quick action: a label chip and, 10 to its right, a round glass button.
class FabActionView : public FocusPressable {
public:
    FabActionView(const AppBottomNav::FabAction& action, bool column, QWidget* parent)
        : FocusPressable(parent), m_action(action), m_column(column) {
        setObjectName(QStringLiteral("quickAction_") + action.key);
        setAccessibleName(action.label);
        QFont f = ui::TextStyle::of(12, 600).font();
        // The size has to hold what paintEvent draws with the same font and paddings. With a 40
        // wide label at scale 1, a column item is max(54, 48) = 54 wide, and a row item is 40 + 20
        // (chip padding) + 10 (gap) + 54 (button) = 124. Rounding up keeps the chip's left edge
        // from falling below 0.
        const double labelW = QFontMetricsF(f).horizontalAdvance(action.label);
        if (column)
            setFixedSize(int(std::ceil(std::max(pxF(54), labelW + pxF(8)))), int(std::ceil(pxF(54 + 6) + QFontMetricsF(f).height())));
        else
            setFixedSize(int(std::ceil(labelW + pxF(20) + pxF(10) + pxF(54))), px(54));
    }
    double progress = 0.0;  // 0..~1.1 (overshoot)
    QString key() const { return m_action.key; }
    QString label() const { return m_action.label; }

protected:
    void paintEvent(QPaintEvent*) override {
        const double v = progress;
        // An action whose turn in the stagger has not come has progress 0 and paints nothing.
        if (v <= 0.0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The easing overshoots past 1, which suits the scale but not an opacity, so only the
        // opacity is capped.
        p.setOpacity(std::clamp(v, 0.0, 1.0));
        if (m_column) {
            paintColumn(p, v);
            return;
        }
        // Scaled towards its right end.
        p.translate(width(), height() / 2.0);
        // With the translations around it, x maps to w + (x - w) * v. The middle of the right edge
        // stays put while the rest grows out of it: at v = 0.5 the left edge is drawn at w / 2.
        p.scale(std::max(0.0, v), std::max(0.0, v));
        p.translate(-width(), -height() / 2.0);
        const double d = pxF(54);
        const QRectF circle(width() - d, 0, d, d);
        QFont f = ui::TextStyle::of(12, 600).font();
        const QFontMetricsF fm(f);
        const double chipW = fm.horizontalAdvance(m_action.label) + pxF(20);
        const QRectF chip(circle.left() - pxF(10) - chipW, (height() - fm.height() - pxF(10)) / 2, chipW,
                          fm.height() + pxF(10));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 115));
        p.drawRoundedRect(chip, pxF(9), pxF(9));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(chip, Qt::AlignCenter, m_action.label);
        // The glass button: a light fill and a thin ring.
        p.setPen(QPen(QColor(255, 255, 255, 90), pxF(1.25 * AppBorder::width())));
        p.setBrush(QColor(255, 255, 255, isHovered() ? 56 : 36));
        // The pen straddles the outline and the widget clips at its edge, so the ring is pulled
        // inwards by half a pixel.
        p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        const double s = pxF(m_action.iconName == QLatin1String("_logo") ? 26 : 24);
        const QRectF iconBox(circle.center().x() - s / 2, circle.center().y() - s / 2, s, s);
        // A glyph set on the action wins over its icon name; the name is used only when there is
        // no glyph.
        if (m_action.glyph) {
            paintGlyph(p, iconBox, *m_action.glyph, Qt::white);
        } else {
            const QColor ink = m_action.key == QLatin1String("qr") ? AppColors::primary() : QColor(Qt::white);
            paintNamedIcon(p, iconBox, m_action.iconName, ink);
        }
        paintFocusMark(p, circle, 27);
    }

    // A frosted circle with a hairline holding the icon, the label under it,
    // both in the primary text colour; scaled from the middle of its foot.
    void paintColumn(QPainter& p, double v) {
        // The pivot is the middle of the bottom edge, matching placeActions, which positions
        // column items by their foot.
        p.translate(width() / 2.0, height());
        p.scale(std::max(0.0, v), std::max(0.0, v));
        p.translate(-width() / 2.0, -height());
        const double d = pxF(54);
        const QRectF circle((width() - d) / 2, 0, d, d);
        const QColor ink = ClientColors::textPrimary();
        p.setPen(QPen(ClientColors::fg(0.18), pxF(AppBorder::width())));
        p.setBrush(colors::withAlpha(ClientColors::surface(), isHovered() ? 0.92 : 0.8));
        p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        const double s = pxF(24);
        const QRectF iconBox(circle.center().x() - s / 2, circle.center().y() - s / 2, s, s);
        if (m_action.glyph) paintGlyph(p, iconBox, *m_action.glyph, ink);
        else paintNamedIcon(p, iconBox, m_action.iconName, ink);
        QFont f = ui::TextStyle::of(12, 600).font();
        p.setFont(f);
        p.setPen(ink);
        // The label gets what is left under the circle and the 6 gap. The constructor added one
        // line height for it, so the text is not cut.
        p.drawText(QRectF(0, d + pxF(6), width(), height() - d - pxF(6)), Qt::AlignHCenter | Qt::AlignTop, m_action.label);
        paintFocusMark(p, circle, 27);
    }

private:
    AppBottomNav::FabAction m_action;
    bool m_column;
};

// Builds the layer for the client bar. Both callbacks are taken by value and moved in, so the
// layer does not depend on the bar that opened it.
QuickActionsLayer clientQuickActionsLayer(int selected, AppBottomNav::OnTab onTab, AppBottomNav::OnFabAction onFab) {
    QuickActionsLayer layer;
    layer.actions = AppBottomNav::fabActions();
    layer.onAction = std::move(onFab);
    layer.onTab = std::move(onTab);
    // Called later by the overlay's constructor, which passes a tab callback that closes the layer
    // first. The copy gets no quick-action callback because, built with overlayOpen true, its
    // button only closes the layer.
    layer.barCopy = [selected](AppBottomNav::OnTab closeThenTab, QWidget* parent) {
        return new AppBottomNav(selected, std::move(closeThenTab), {}, true, parent);
    };
    return layer;
}

// The input is clamped, not the result: a staggered action that has not started gives a negative x
// and rests at 0, while the value may still pass 1 before it settles.
double backOut(double x) { return QEasingCurve(QEasingCurve::OutBack).valueForProgress(std::clamp(x, 0.0, 1.0)); }

}  // namespace


// --- BottomNavTab --------------------------------------------------------------

BottomNavTab::BottomNavTab(AppGlyph icon, QString label, int index, QWidget* parent)
    : FocusPressable(parent), m_icon(icon), m_label(std::move(label)), m_index(index) {
    setObjectName(QStringLiteral("bottomNavTab%1").arg(index));
    setAccessibleName(m_label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Gives the tab its first fixed size. The label must be set by then, since the width is
    // measured from it; the bar's applyLook corrects the compact state afterwards.
    setCompact(false);
}

void BottomNavTab::setSelected(bool selected) {
    m_selected = selected;
    // The tab of the page shown is told as the selected one.
    kit_accessible::setPressableCurrent(this, selected);
    update();
}

void BottomNavTab::setCompact(bool compact) {
    // Stored before the size is set, because naturalWidth measures with the label font and minimum
    // width that depend on it.
    m_compact = compact;
    setFixedSize(naturalWidth(), px(72));
    update();
}

QFont BottomNavTab::labelFont(bool selected) const { return ui::TextStyle::of(m_compact ? 9 : 11, selected ? 600 : 400).font(); }

QRectF BottomNavTab::labelBox(double top, double height) const { return QRectF(pxF(2), top, width() - pxF(4), height); }

int BottomNavTab::naturalWidth() const {
    // The selected weight is the wider one; the label keeps 4 px either side.
    const double text = QFontMetricsF(labelFont(true)).horizontalAdvance(m_label);
    // At scale 1 a 40 wide label gives 64, or 56 when compact; a 60.3 wide one gives ceil(68.3) =
    // 69. Measuring the selected weight whatever the state keeps the tabs from shifting when the
    // selection moves.
    return std::max(px(m_compact ? 56 : 64), int(std::ceil(text + pxF(8))));
}

QString BottomNavTab::shownLabel() const {
    // Only the box's width matters for eliding, so its top and height are passed as 0. The font is
    // that of the current state, the same one paintEvent draws with.
    return QFontMetricsF(labelFont(m_selected)).elidedText(m_label, Qt::ElideRight, labelBox(0, 0).width());
}

void BottomNavTab::resizeEvent(QResizeEvent* e) {
    FocusPressable::resizeEvent(e);
    // A label cut by a narrow bar can still be read whole on hover.
    setToolTip(width() < naturalWidth() ? m_label : QString());
}

void BottomNavTab::setIconSize(double size) {
    m_iconSize = size;
    update();
}

void BottomNavTab::setIconName(const QString& name) {
    m_iconName = name;
    update();
}

void BottomNavTab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The bar's inks stay legible over whatever content lies under the frosted pill.
    const FrostedBarLook& look = FrostedBarLook::current();
    const QColor ink = m_selected ? look.selectedInk : look.ink;
    const double icon = pxF(m_iconSize);
    const QFont f = labelFont(m_selected);
    const QFontMetricsF fm(f);
    const double gap = pxF(4);
    const double total = icon + gap + fm.height();
    // Icon, gap and label are centred as one block. For instance, a 24 icon, the 4 gap and a 15
    // high line make 43, which starts at (72 - 43) / 2 = 14.5.
    const double top = (height() - total) / 2;
    const QRectF iconBox((width() - icon) / 2, top, icon, icon);
    // The named icon is tried first. The tab's glyph is drawn when no name is set or when
    // paintNamedIcon returns false.
    if (m_iconName.isEmpty() || !paintNamedIcon(p, iconBox, m_iconName, ink)) paintGlyph(p, iconBox, m_icon, ink);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(labelBox(top + icon + gap, fm.height()), Qt::AlignHCenter | Qt::AlignTop, shownLabel());
    paintFocusMark(p, QRectF(rect()).adjusted(pxF(2), pxF(6), -pxF(2), -pxF(6)), 14);
}

// --- AppBottomNav --------------------------------------------------------------

const QList<AppBottomNav::FabAction>& AppBottomNav::fabActions() {
    // The order is the order on screen, from the lowest action upwards, since placeActions raises
    // each by its index. The last field is the key handed to the OnFabAction callback and used in
    // the view's object name, so renaming one affects both.
    static const QList<FabAction> actions{
        {QStringLiteral("Accesso"), QStringLiteral("ai-key"), std::nullopt, QStringLiteral("qr")},
        {QStringLiteral("Segnala bug"), QString(), NavIcons::bug, QStringLiteral("report_bug")},
        {QStringLiteral("Veyla"), QStringLiteral("_logo"), std::nullopt, QStringLiteral("coach")},
        {QStringLiteral("Pasto"), QStringLiteral("meal"), std::nullopt, QStringLiteral("meal_scan")},
        {QStringLiteral("Fisico"), QStringLiteral("muscle3"), std::nullopt, QStringLiteral("physique_photo")},
        {QStringLiteral("Peso"), QStringLiteral("weighing-scale2"), std::nullopt, QStringLiteral("log_weight")},
        {QStringLiteral("Prenota"), QStringLiteral("calendar"), std::nullopt, QStringLiteral("book_appointment")},
    };
    return actions;
}

double AppBottomNav::heightFor(double bottomInsetPhysical, double devicePixelRatio) {
    // The inset arrives in physical pixels and is divided by the ratio; a ratio of 0 or less
    // counts as 1. An inset of 68 at ratio 2 adds 34, giving 110 plus kBottomMargin.
    return bottomInsetPhysical / (devicePixelRatio > 0 ? devicePixelRatio : 1.0) + 76.0 + kBottomMargin;
}

double AppBottomNav::heightOf(const QWidget*) {
    // A desktop window has no bottom inset.
    return heightFor(0.0, 1.0);
}

BottomNavSpec BottomNavSpec::client() {
    BottomNavSpec spec;
    spec.tabs = {{0, NavIcons::home, {}, QStringLiteral("Home")},
                 {1, NavIcons::salad, {}, AppLang::t(QStringLiteral("Dieta"))},
                 {2, NavIcons::community, {}, QStringLiteral("Community")},
                 {3, NavIcons::user, {}, QStringLiteral("Profilo")}};
    // This is a tab id, not a position in the list: it is compared with the selected index, which
    // is matched against tab ids too.
    spec.composeTab = 2;
    spec.idleIcon = NavIcons::arrowUp;
    return spec;
}

AppBottomNav::AppBottomNav(int selectedIndex, OnTab onTab, OnFabAction onFabAction, bool overlayOpen, QWidget* parent)
    : AppBottomNav(BottomNavSpec::client(), selectedIndex, std::move(onTab), overlayOpen, parent) {
    // Set after the delegated constructor has finished, which is fine because nothing there reads
    // it; it is used only on a press.
    m_onFab = std::move(onFabAction);
}

AppBottomNav::AppBottomNav(BottomNavSpec spec, int selectedIndex, OnTab onTab, bool overlayOpen, QWidget* parent)
    : QWidget(parent), m_spec(std::move(spec)), m_selected(selectedIndex), m_onTab(std::move(onTab)),
      m_overlayOpen(overlayOpen) {
    setObjectName(overlayOpen ? QStringLiteral("appBottomNavCopy") : QStringLiteral("appBottomNav"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* tabsBox = new QWidget();
    auto* row = new QHBoxLayout(tabsBox);
    row->setContentsMargins(px(6), 0, px(6), 0);
    row->setSpacing(0);
    // A stretch before, between and after the tabs spreads the spare width evenly around them.
    row->addStretch();
    for (const BottomNavTabSpec& t : m_spec.tabs) {
        auto* tab = new BottomNavTab(t.glyph, t.label, t.id, tabsBox);
        tab->setIconName(t.iconName);
        // The press handler outlives the loop, so it keeps its own copy of the id.
        const int id = t.id;
        tab->setOnPressed([this, id] {
            if (m_onTab) m_onTab(id);
        });
        row->addWidget(tab);
        row->addStretch();
        m_tabs.append(tab);
    }
    GlassPill::Options pill;
    pill.radius = 28;
    pill.shine = true;
    pill.legibleTint = true;
    // placeParts grows both pills' boxes by these same four margins, so the two places must change
    // together.
    pill.shadowRoom = QMargins(px(14), px(10), px(14), px(4));
    m_pill = new GlassPill(tabsBox, pill, this);
    m_pill->setObjectName(QStringLiteral("bottomNavPill"));
    auto* action = new RightActionButton(nullptr);
    action->setOnPressed([this] { pressAction(); });
    // Kept as a plain QWidget pointer and cast back to RightActionButton in applyLook and
    // actionIcon, so nothing else may be stored here.
    m_action = action;
    GlassPill::Options round;
    round.radius = 28;
    round.shadowRoom = pill.shadowRoom;
    m_actionPill = new GlassPill(action, round, this);
    setFixedHeight(px(kBarHeight));
    // Dialogs stand above the bar (its copy over the quick actions is not the page's).
    if (!m_overlayOpen) OverlayHost::markBottomBar(this);
    // Must come last: it writes to the tabs and the action button and places both pills, so all of
    // them have to exist.
    applyLook();
}

AppBottomNav::~AppBottomNav() {
    // Released only if a show acquired it; a bar that was never shown holds nothing.
    if (m_holdsTilt) releaseNavTilt();
}

void AppBottomNav::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Acquired at the first show and held until destruction. The flag keeps repeated shows from
    // acquiring it again, so one release balances it.
    if (!m_holdsTilt) {
        m_holdsTilt = true;
        acquireNavTilt();
    }
    // The compact state depends on the width of the window the bar stands in, which may differ
    // from what the constructor saw.
    applyLook();
}

bool AppBottomNav::event(QEvent* e) {
    // Sizes made with px are fixed numbers, so they are worked out again at the new scale: the
    // height here, the tabs and pill boxes through applyLook. The event still goes on to the base
    // class.
    if (e->type() == UiScaleChangeEvent::eventType()) {
        setFixedHeight(px(kBarHeight));
        applyLook();
    }
    return QWidget::event(e);
}

// Changes only the look and does not call the tab callback, so the page can set it without causing
// another switch.
void AppBottomNav::setSelectedIndex(int index) {
    if (index == m_selected) return;
    m_selected = index;
    applyLook();
}

void AppBottomNav::applyLook() {
    // Measured on the window, not on the bar, and in logical units, so kCompactWidth is compared
    // without px.
    const bool compact = WindowMetrics::logicalWidth(window()) < kCompactWidth;
    for (QWidget* w : m_tabs) {
        auto* tab = static_cast<BottomNavTab*>(w);
        tab->setSelected(tab->index() == m_selected);
        tab->setCompact(compact);
    }
    // The open layer is tested first, so the copy shows the close icon even on the compose tab. A
    // negative composeTab means that no tab has the compose button.
    auto* action = static_cast<RightActionButton*>(m_action);
    // Named after what a press does now, for screen readers and the walks.
    if (m_overlayOpen) {
        action->setIcon(AppIcons::close, 26);
        action->setAccessibleName(QStringLiteral("Chiudi"));
    } else if (m_spec.composeTab >= 0 && m_selected == m_spec.composeTab) {
        action->setIcon(NavIcons::pencil, 24);
        action->setAccessibleName(QStringLiteral("Nuovo post"));
    } else {
        action->setIcon(m_spec.idleIcon, m_spec.idleIconSize);
        action->setAccessibleName(QStringLiteral("Azioni rapide"));
    }
    placeParts();
}

AppGlyph AppBottomNav::actionIcon() const { return static_cast<const RightActionButton*>(m_action)->glyph(); }

void AppBottomNav::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyLook();
}

int AppBottomNav::sideRoom(int barWidth) {
    // The pills are drawn over their room too, so their outer edges keep the
    // page's margin from the window's sides; a phone-narrow bar keeps the
    // room its four tabs need.
    const int room = px(14);
    // placeActions subtracts the narrow value, px(12), from this result to learn how far a wide
    // bar shifts its button inwards. If that value changes, the subtraction there must follow.
    return barWidth >= px(kCompactWidth) ? px(kPageMargin) + room : px(12);
}

void AppBottomNav::placeParts() {
    const QMargins room(px(14), px(10), px(14), px(4));
    const int side = sideRoom(width());
    const int box = px(72);
    const int top = px(10);
    const int actionX = width() - side - box;
    const int pillRight = actionX - px(10);
    // With a 360 wide bar and a side of 12 at scale 1, the action box starts at 276, the pill ends
    // at 266 and is 254 wide. Adding the room gives the pill widget x = -2 and a size of 282 by
    // 86. A very narrow bar gives an empty pill box instead of a negative width.
    const QRect pillBox(side, top, std::max(0, pillRight - side), box);
    const QRect actionBox(actionX, top, box, box);
    m_pill->setGeometry(pillBox.marginsAdded(room));
    m_actionPill->setGeometry(actionBox.marginsAdded(room));
}

void AppBottomNav::pressAction() {
    Haptics::medium();
    // Tested in order, first match wins: the copy over the layer closes it, a spec with its own
    // action runs that, the compose tab asks for a new post, and everything else opens the quick
    // actions.
    if (m_overlayOpen) {
        // The pointer is null once closing has begun, so a second press on the copy does nothing.
        if (QuickActionsOverlay* overlay = openOverlay().data()) overlay->close();
        return;
    }
    if (m_spec.onAction) {
        m_spec.onAction();
        return;
    }
    if (m_selected == m_spec.composeTab) {
        // This key is not in fabActions; the callback has to handle it besides the keys listed
        // there.
        if (m_onFab) m_onFab(QStringLiteral("create_post"));
        return;
    }
    _showQuickActions();
}

QuickActionsOverlay* AppBottomNav::openQuickActions() { return openOverlay().data(); }

// Makes the next press open the layer however soon it follows the last one.
void AppBottomNav::_resetQuickActionsGuard() { lastOpenedAt() = -1; }

void AppBottomNav::_showQuickActions() {
    const qint64 now = core::Clock::instance().monotonicMs();
    // The time is stored only after this check, so ignored presses do not extend the waiting
    // period. The clock is monotonic, so a change of the system time cannot block or allow a
    // press.
    if (lastOpenedAt() >= 0 && now - lastOpenedAt() < kDoubleTapMs) return;
    lastOpenedAt() = now;
    QuickActionsOverlay::open(this, clientQuickActionsLayer(m_selected, m_onTab, m_onFab));
}

// --- QuickActionsOverlay -------------------------------------------------------

QuickActionsOverlay* QuickActionsOverlay::open(QWidget* from, QuickActionsLayer layer) {
    OverlayHost* host = OverlayHost::of(from);
    // Without a mounted host nothing is created and the caller gets null.
    if (!host || !host->isMounted()) return nullptr;
    QWidget* win = from->window();
    // Taken before the overlay exists, so the picture shows the page alone.
    const QImage page = win ? win->grab().toImage() : QImage();
    auto* overlay = new QuickActionsOverlay(std::move(layer));
    overlay->setBackdrop(page);
    openOverlay() = overlay;
    OverlayEntryOptions entry;
    entry.modal = true;
    // The host's dimming is fully transparent because paintEvent darkens the page itself, in step
    // with the animation.
    entry.dimColor = QColor(0, 0, 0, 0);
    // The overlay fills the whole area and closes itself on a tap, through close() and its
    // animation, so the barrier is not asked to dismiss it.
    entry.dismissOnBarrierTap = false;
    entry.placement = [](const QRect& area, QWidget*) { return area; };
    host->insert(overlay, entry);
    // Key presses go to the focused widget; without this Escape would not reach keyPressEvent.
    overlay->setFocus(Qt::OtherFocusReason);
    return overlay;
}

QuickActionsOverlay::QuickActionsOverlay(int selectedIndex, AppBottomNav::OnTab onTab,
                                         AppBottomNav::OnFabAction onFabAction, QWidget* parent)
    : QuickActionsOverlay(clientQuickActionsLayer(selectedIndex, std::move(onTab), std::move(onFabAction)), parent) {}

QuickActionsOverlay::QuickActionsOverlay(QuickActionsLayer layer, QWidget* parent)
    : QWidget(parent), m_layer(std::move(layer)) {
    setObjectName(QStringLiteral("quickActions"));
    setAccessibleName(m_layer.accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    for (const AppBottomNav::FabAction& a : m_layer.actions) {
        auto* view = new FabActionView(a, m_layer.columns, this);
        const QString key = a.key;
        view->setOnPressed([this, key] {
            // The inner callback holds copies of the action callback and the key rather than the
            // overlay, because it runs on a later turn of the event loop, when the overlay may be
            // gone.
            close([fab = m_layer.onAction, key] {
                if (fab) fab(key);
            });
        });
        m_actions.append(view);
    }
    // A tab of the copy closes the layer (not waiting for it), then switches.
    const AppBottomNav::OnTab closeThenTab = [this](int index) {
        close([tab = m_layer.onTab, index] {
            if (tab) tab(index);
        });
    };
    // Created after the actions, so the client copy of the bar is stacked above them and they
    // appear to rise from behind it. A layer without barCopy has no bar, hence the null check in
    // resizeEvent.
    m_bar = m_layer.barCopy ? m_layer.barCopy(closeThenTab, this) : nullptr;
    // The animation is linear because each part eases on its own: the actions with a stagger in
    // placeActions, the backdrop in paintEvent.
    AppAnim::run(this, kMs, [this](double t) { setProgress(t); }, QEasingCurve::Linear);
}

QuickActionsOverlay::~QuickActionsOverlay() {
    // The comparison matters when a newer layer has been opened while this one was closing: its
    // pointer must not be cleared here.
    if (openOverlay() == this) openOverlay() = nullptr;
}

void QuickActionsOverlay::setBackdrop(const QImage& sharp) {
    m_sharp = sharp;
    // Blurred at half size, so a quarter of the pixels are worked on; paintEvent stretches it back
    // over the whole layer. A null picture stays null and leaves only the dimming.
    m_blurred = sharp.isNull() ? QImage() : blurredImage(sharp.scaled(sharp.size() / 2), 7.0);
    update();
}

// Used in both directions: opening runs from 0 to 1 and closing from 1 to 0, so the actions go
// back along the same path.
void QuickActionsOverlay::setProgress(double t) {
    m_t = std::clamp(t, 0.0, 1.0);
    placeActions();
    update();
}

void QuickActionsOverlay::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (m_bar) m_bar->setGeometry(0, height() - m_bar->height(), width(), m_bar->height());
    placeActions();
}

void QuickActionsOverlay::placeActions() {
    if (m_layer.columns) {
        // Each starts 0.06 later than the one below and overshoots a little;
        // its foot rises to 92·i + 4 above the bar's top.
        for (int i = 0; i < m_actions.size(); ++i) {
            auto* view = static_cast<FabActionView*>(m_actions[i]);
            const double start = 0.06 * i;
            // The division stretches the remaining time, so every action arrives at m_t = 1. For i
            // = 2 the start is 0.12, and m_t = 0.56 gives 0.44 / 0.88 = 0.5 before easing. The
            // start must stay below 1, which holds up to i = 16.
            const double v = backOut((m_t - start) / (1.0 - start));
            view->progress = v;
            const double foot = (92.0 * i + AppBottomNav::kBarHeight + 4.0) * v;
            view->move(width() - px(16) - (AppBottomNav::sideRoom(width()) - px(12)) - view->width(),
                       height() - int(std::lround(pxF(foot))) - view->height());
            // Hidden rather than just unpainted, so an action that has not appeared takes no press
            // or focus.
            view->setVisible(v > 0.0);
            view->update();
        }
        return;
    }
    for (int i = 0; i < m_actions.size(); ++i) {
        auto* view = static_cast<FabActionView*>(m_actions[i]);
        const double start = i * 0.05;
        // The same stagger with a step of 0.05: for i = 2, m_t = 0.55 gives 0.45 / 0.9 = 0.5
        // before easing.
        const double v = backOut((m_t - start) / (1.0 - start));
        view->progress = v;
        // The lowest one's centre clears the bar by 8 above its 54 px
        // button; the others follow 64 apart.
        const double rise = (AppBottomNav::kBarHeight + 8.0 + 27.0 + 64.0 * i) * v;
        // Under the bar's button, wherever the bar's margin puts it.
        const int x = width() - px(23) - (AppBottomNav::sideRoom(width()) - px(12)) - view->width();
        // The rise is measured to the view's centre, hence half its height; the column branch
        // measures to the foot and takes off the whole height.
        const int y = height() - int(std::lround(pxF(rise))) - view->height() / 2;
        view->move(x, y);
        view->setVisible(v > 0.0);
        view->update();
    }
}

void QuickActionsOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // While closing, m_t falls from 1 to 0, so InCubic makes the blur and dimming drop quickly and
    // then fade out slowly. Halfway through, opening stands at 0.875 and closing at 0.125.
    const double e = m_closing ? QEasingCurve(QEasingCurve::InCubic).valueForProgress(m_t)
                               : QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_t);
    if (!m_sharp.isNull()) {
        p.drawImage(QRectF(rect()), m_sharp);
        // The blurred picture fades in over the sharp one, which stays opaque beneath it. The
        // opacity is then reset so that the dimming, which already contains e, is not weakened
        // twice.
        p.setOpacity(e);
        p.drawImage(QRectF(rect()), m_blurred);
        p.setOpacity(1.0);
    }
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(0.5 * e)));
}

void QuickActionsOverlay::mousePressEvent(QMouseEvent* e) {
    e->accept();
    m_pressed = e->button() == Qt::LeftButton;
}

void QuickActionsOverlay::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    // A tap needs a left press that began on the layer and a release inside it; dragging out
    // before letting go cancels it.
    const bool tap = m_pressed && rect().contains(e->position().toPoint());
    m_pressed = false;
    if (tap) close();
}

void QuickActionsOverlay::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void QuickActionsOverlay::close(std::function<void()> after) {
    // Only the first call counts. The callback of a later one is dropped, so two quick presses
    // cannot run two actions.
    if (m_closing) return;
    m_closing = true;
    // Cleared now rather than at removal, so openQuickActions no longer reports a layer that is on
    // its way out.
    if (openOverlay() == this) openOverlay() = nullptr;
    // The close is accepted at once; the caller's step runs on the next turn.
    if (after) QTimer::singleShot(0, qApp, std::move(after));
    QPointer<QuickActionsOverlay> self(this);
    // The host is looked for two parents up, then through OverlayHost::of. The guarded pointer
    // makes this do nothing if the overlay has already been destroyed.
    auto remove = [self] {
        if (!self) return;
        if (auto* host = qobject_cast<OverlayHost*>(self->parentWidget() ? self->parentWidget()->parentWidget() : nullptr))
            host->remove(self);
        else if (OverlayHost* h = OverlayHost::of(self))
            h->remove(self);
    };
    QVariantAnimation* a = AppAnim::run(this, kMs, [this](double t) { setProgress(1.0 - t); }, QEasingCurve::Linear);
    // No animation object means there is no finished signal to wait for, so the overlay is removed
    // at once.
    if (!a) {
        remove();
        return;
    }
    connect(a, &QVariantAnimation::finished, this, remove);
}
