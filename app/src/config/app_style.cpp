/*
 * Draws push buttons, line edits and scroll bars in the theme's look and passes everything else to
 * the base style. setTheme turns the theme into one set of pixel measures, and the size, rectangle
 * and paint methods all read that set, so what is reserved for padding and borders matches what is
 * painted. A change to one of these methods therefore usually needs the same change in the others.
 * The style holds no state per widget: focus, hover and default come with the style option, the
 * own-field mark from a widget property.
 */
#include "config/app_style.h"

#include "config/app_colors.h"
#include "config/window_metrics.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace {

// Borders are whole pixels; a hairline stays visible.
int wholeWidth(double w) { return std::max(1, int(std::lround(w))); }

// True for subclasses too, false for null. The callers below then fall back to the base style.
bool isLineEdit(const QWidget* w) { return w && w->inherits("QLineEdit"); }
// A line edit that draws its own field (AppStyle::kOwnFieldLook).
bool drawsOwnField(const QWidget* w) { return w && w->property(AppStyle::kOwnFieldLook).toBool(); }
bool isPushButton(const QWidget* w) { return qobject_cast<const QPushButton*>(w) != nullptr; }

// A rounded panel inside `rect`: a border of `width` along the edge and the
// fill within it (a translucent border is not laid over the fill).
void roundedPanel(QPainter* p, const QRect& rect, int radius, const QColor& fill, const QColor& border, int width) {
    if (rect.isEmpty()) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    const bool bordered = border.isValid() && width > 0;
    const QRectF outer(rect);
    // Capped at half the shorter side, so a radius of 20 on an 8 px wide handle becomes 4 and
    // gives round ends.
    const double r = std::min<double>(radius, std::min(outer.width(), outer.height()) / 2.0);
    if (fill.isValid() && fill.alpha() > 0) {
        // The fill starts where the border ends, its corners reduced by the same amount to stay
        // parallel: radius 12 with a 2 px border gives a fill radius of 10.
        const double in = bordered ? width : 0.0;
        QPainterPath inside;
        inside.addRoundedRect(outer.adjusted(in, in, -in, -in), std::max(0.0, r - in), std::max(0.0, r - in));
        p->fillPath(inside, fill);
    }
    if (bordered) {
        // A pen paints half its width on each side of the path. With a 2 px border the path runs 1
        // px inside the edge and covers 0 to 2 px, just up to the fill.
        const double half = width / 2.0;
        QPainterPath edge;
        edge.addRoundedRect(outer.adjusted(half, half, -half, -half), std::max(0.0, r - half), std::max(0.0, r - half));
        QPen pen(border, width);
        pen.setJoinStyle(Qt::RoundJoin);
        p->strokePath(edge, pen);
    }
    p->restore();
}

}  // namespace

// Can be called repeatedly: a style that is already installed is returned with its measures kept.
AppStyle* AppStyle::ensureInstalled(QApplication& app) {
    Q_UNUSED(app);
    if (auto* style = qobject_cast<AppStyle*>(QApplication::style())) return style;
    auto* style = new AppStyle();
    QApplication::setStyle(style);  // the application owns it
    return style;
}

// The proxy takes ownership of the base it is given; null means a Fusion style made here.
AppStyle::AppStyle(QStyle* base) : QProxyStyle(base ? base : QStyleFactory::create(QStringLiteral("Fusion"))) {
    setObjectName(QStringLiteral("appStyle"));
}

AppStyle::Measures AppStyle::measuresFor(const AppThemeData& t) {
    Measures m;
    const ThemeButtonStyle& o = t.outlinedButton;
    const ThemeButtonStyle& f = t.filledButton;
    m.buttonFill = o.background;
    m.buttonText = o.foreground;
    m.buttonBorder = o.borderColor;
    // Border widths are rounded without going through px, unlike paddings and radii: 1.4 gives 1,
    // 1.5 gives 2, and 0 still gives 1.
    m.buttonBorderWidth = wholeWidth(o.borderWidth);
    m.buttonRadius = WindowMetrics::px(o.radius);
    m.buttonPadding = QMargins(WindowMetrics::px(o.padding.left()), WindowMetrics::px(o.padding.top()),
                               WindowMetrics::px(o.padding.right()), WindowMetrics::px(o.padding.bottom()));
    // The default button is filled with the accent: its shade and label ink
    // are the ones that keep the label readable.
    const AppColors::AccentFill accent = AppColors::fillFor(f.background);
    // Just the resting shade and the ink are taken over; the hover and pressed shades of the fill
    // are not used here.
    m.defaultFill = accent.rest;
    m.defaultText = accent.ink;
    m.focusBorder = t.focusRing.color;
    m.focusBorderWidth = wholeWidth(t.focusRing.width);
    const AppThemeData::Input& in = t.input;
    m.inputFill = in.fill;
    m.inputBorder = in.border;
    m.inputFocusBorder = in.focusedBorder;
    m.inputBorderWidth = wholeWidth(in.borderWidth);
    m.inputRadius = WindowMetrics::px(in.radius);
    m.inputPadding = QMargins(WindowMetrics::px(in.padding.left()), WindowMetrics::px(in.padding.top()),
                              WindowMetrics::px(in.padding.right()), WindowMetrics::px(in.padding.bottom()));
    m.handle = t.scrollBar.handle;
    m.handleHover = t.scrollBar.handleHover;
    m.thickness = WindowMetrics::px(t.scrollBar.thickness);
    // Half the handle's width: scrollGroove leaves 1 px free on each side, so a thickness of 10
    // gives a handle of 8 and a radius of 4 (before scaling).
    m.handleRadius = WindowMetrics::px(t.scrollBar.thickness / 2 - 1);
    m.handleMinimum = WindowMetrics::px(32);
    return m;
}

// Returns whether any measure changed. It repaints and lays out nothing itself; that is left to
// the caller, who can skip it on false.
bool AppStyle::setTheme(const AppThemeData& theme) {
    const Measures next = measuresFor(theme);
    if (next == m_m) return false;
    m_m = next;
    return true;
}

void AppStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // Bold is put on the widget's own font, so that the button's size hint measures the same
        // text that is painted. The check spares a needless font change when the widget is
        // polished again.
        if (button->font().weight() != QFont::Bold) {
            QFont font = button->font();
            font.setWeight(QFont::Bold);
            button->setFont(font);
        }
    }
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent:
        return m_m.thickness;
    case PM_ScrollBarSliderMin:
        return m_m.handleMinimum;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                 const QWidget* widget) const {
    if (type == CT_PushButton && isPushButton(widget)) {
        // The plain border's width counts for default and focused buttons as well, so neither
        // state changes a button's size. Contents of 60 x 18 with paddings of 16 and 8 and a 1 px
        // border give 94 x 36.
        const int b = m_m.buttonBorderWidth;
        return contents + QSize(m_m.buttonPadding.left() + m_m.buttonPadding.right() + 2 * b,
                                m_m.buttonPadding.top() + m_m.buttonPadding.bottom() + 2 * b);
    }
    // Must come before the general line edit case. Such a field gets no padding here, no inset in
    // subElementRect and no panel in drawPrimitive; the three belong together.
    if (type == CT_LineEdit && isLineEdit(widget) && drawsOwnField(widget)) return contents;
    if (type == CT_LineEdit && isLineEdit(widget)) {
        const int b = m_m.inputBorderWidth;
        return contents + QSize(m_m.inputPadding.left() + m_m.inputPadding.right() + 2 * b,
                                m_m.inputPadding.top() + m_m.inputPadding.bottom() + 2 * b);
    }
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

QRect AppStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
    if (element == SE_LineEditContents && isLineEdit(widget) && drawsOwnField(widget)) return option->rect;
    if (element == SE_LineEditContents && isLineEdit(widget)) {
        const int b = m_m.inputBorderWidth;
        // The inverse of sizeFromContents: what was added there is taken off here, or the text
        // would be clipped or sit off centre.
        return option->rect.adjusted(b + m_m.inputPadding.left(), b + m_m.inputPadding.top(),
                                     -(b + m_m.inputPadding.right()), -(b + m_m.inputPadding.bottom()));
    }
    if (element == SE_PushButtonContents && isPushButton(widget)) {
        const int b = m_m.buttonBorderWidth;
        return option->rect.adjusted(b + m_m.buttonPadding.left(), b + m_m.buttonPadding.top(),
                                     -(b + m_m.buttonPadding.right()), -(b + m_m.buttonPadding.bottom()));
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QRect AppStyle::scrollGroove(const QStyleOptionComplex* option) const {
    // An option that is not a slider's leaves this null and is treated as vertical.
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    const bool horizontal = bar && bar->orientation == Qt::Horizontal;
    // A clear margin around the handle: 2 px along the bar, 1 px across it.
    return horizontal ? option->rect.adjusted(2, 1, -2, -1) : option->rect.adjusted(1, 2, -1, -2);
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                               const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(control, option, sub, widget);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRect groove = scrollGroove(option);
    const int length = horizontal ? groove.width() : groove.height();
    // Widened to 64 bits, as the difference of two ints, and the product below, can overflow an
    // int.
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int handle = length;
    // The handle takes the page's share of the whole content: range 900, page 100 and a groove of
    // 200 give 100 * 200 / 1000 = 20. With no range it fills the groove.
    if (range > 0) handle = int(qint64(std::max(0, bar->pageStep)) * length / (range + std::max(0, bar->pageStep)));
    // The minimum raises that 20 to 32 (unscaled). On a groove shorter than the minimum the lower
    // bound shrinks with it, since std::clamp needs it not above the upper one.
    handle = std::clamp(handle, std::min(m_m.handleMinimum, length), std::max(0, length));
    // The handle travels over what it leaves free: 200 - 32 = 168, so position 450 of 900 starts
    // it at 84.
    const int start = QStyle::sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                      std::max(0, length - handle), bar->upsideDown);
    auto along = [&](int from, int size) {
        return horizontal ? QRect(groove.x() + from, groove.y(), size, groove.height())
                          : QRect(groove.x(), groove.y() + from, groove.width(), size);
    };
    QRect r;
    switch (sub) {
    case SC_ScrollBarSlider:
        r = along(start, handle);
        break;
    case SC_ScrollBarSubPage:
        r = along(0, start);
        break;
    case SC_ScrollBarAddPage:
        // The three parts fill the groove without gap or overlap: 84 before the handle, 32 for it,
        // 84 after.
        r = along(start + handle, length - start - handle);
        break;
    case SC_ScrollBarGroove:
        r = groove;
        break;
    default:  // no arrow buttons
        return QRect();
    }
    // Mirrors horizontal bars in right-to-left layouts. Vertical ones stay put, their side margins
    // being equal.
    return visualRect(bar->direction, bar->rect, r);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    if ((element == PE_PanelLineEdit || element == PE_FrameLineEdit) && isLineEdit(widget) && drawsOwnField(widget)) return;
    if ((element == PE_PanelLineEdit || element == PE_FrameLineEdit) && isLineEdit(widget)) {
        const bool focus = option->state & State_HasFocus;
        // The panel draws fill and border in one go; the frame alone passes an invalid colour,
        // which roundedPanel takes as no fill. Focus changes the border's colour but not its
        // width.
        roundedPanel(painter, option->rect, m_m.inputRadius, element == PE_PanelLineEdit ? m_m.inputFill : QColor(),
                     focus ? m_m.inputFocusBorder : m_m.inputBorder, m_m.inputBorderWidth);
        return;
    }
    if (element == PE_FrameFocusRect && isPushButton(widget)) return;  // the border shows the focus
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (!button || !isPushButton(widget)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // A disabled default button is drawn as a disabled plain one: its disabled ink on the accent fill could not be read.
    const bool isDefault = (button->features & QStyleOptionButton::DefaultButton) && (button->state & State_Enabled);
    const bool focus = button->state & State_HasFocus;
    switch (element) {
    case CE_PushButton: {
        // Both parts go through proxy(), so that a style wrapped around this one can still replace
        // them. The bevel comes first, as it would cover the label.
        proxy()->drawControl(CE_PushButtonBevel, option, painter, widget);
        QStyleOptionButton label(*button);
        label.rect = proxy()->subElementRect(SE_PushButtonContents, option, widget);
        proxy()->drawControl(CE_PushButtonLabel, &label, painter, widget);
        return;
    }
    case CE_PushButtonBevel: {
        // An invalid colour and width 0 let the accent fill reach the edge; keyboard focus below
        // gives a default button a border after all.
        QColor border = isDefault ? QColor() : m_m.buttonBorder;
        int width = isDefault ? 0 : m_m.buttonBorderWidth;
        if (focus) {
            border = m_m.focusBorder;
            // The focus border may be wider than the plain one. It then grows inwards into the
            // padding, and the label keeps its place.
            width = m_m.focusBorderWidth;
        }
        roundedPanel(painter, option->rect, m_m.buttonRadius, isDefault ? m_m.defaultFill : m_m.buttonFill, border, width);
        return;
    }
    case CE_PushButtonLabel: {
        QStyleOptionButton label(*button);
        const bool enabled = button->state & State_Enabled;
        const QColor ink = !enabled ? button->palette.color(QPalette::Disabled, QPalette::ButtonText)
                           : isDefault ? m_m.defaultText
                                       : m_m.buttonText;
        // Set for all colour groups, so the ink holds whichever group the base reads; the disabled
        // ink was taken from the palette before this.
        label.palette.setColor(QPalette::ButtonText, ink);
        label.state &= ~State_HasFocus;
        // Calls the base directly: proxy() would lead back into this case and never end.
        QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
        return;
    }
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
    }
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The track stays clear: only the handle is drawn.
    const QRect handle = proxy()->subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget);
    // While the handle is dragged it stays the active part and sunken, so it keeps the hover
    // colour even when the pointer leaves it. Hovering over the clear track does not light it.
    const bool onHandle = bar->activeSubControls & SC_ScrollBarSlider;
    const bool hot = onHandle && (bar->state & (State_MouseOver | State_Sunken));
    roundedPanel(painter, handle, m_m.handleRadius, hot ? m_m.handleHover : m_m.handle, QColor(), 0);
}
