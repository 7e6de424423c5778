/*
 * Builds the small views the booking screens are put together from. The factory functions take no
 * parent, so whoever calls them places the new widget in a layout or parent that then owns it.
 * They build on each other: iconTile and avatar combine box and icon, and wrapped starts from
 * label. Tile and Chevron paint themselves from values they hold and call update() when such a
 * value changes.
 */
#include "widgets/booking/booking_parts.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/app_anim.h"
#include "widgets/elided_label.h"
#include "widgets/home_text.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/tinted_box.h"

#include <QLabel>
#include <QScrollArea>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace booking_ui {

Tile::Tile(Look look, std::function<void()> onPressed, QWidget* parent) : KitPressable(parent), m_look(std::move(look)) {
    setOnPressed(std::move(onPressed));
    setAttribute(Qt::WA_NoSystemBackground);
}

void Tile::setLook(Look look) {
    m_look = std::move(look);
    update();
}

void Tile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool hasBorder = m_look.border.isValid() && m_look.border.alpha() > 0;
    // A visible border is at least 0.5 wide. The box is then pulled in by half of that on each
    // side, because a pen paints on both sides of its path: a width of 1 on a 100 wide tile draws
    // from 0.5 to 99.5, so nothing is clipped.
    const double bw = hasBorder ? std::max(0.5, pxF(m_look.borderWidth)) : 0.0;
    const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    // The radius stops at half the shorter side, so a radius of 14 on a box 20 high becomes 10 and
    // gives a full pill end.
    const double radius = std::min(pxF(m_look.radius), std::min(r.width(), r.height()) / 2);
    QColor fill = m_look.fill;
    if (isHovered() && isActive()) fill = m_look.hoverFill.isValid() ? m_look.hoverFill : fill;
    p.setPen(hasBorder ? QPen(m_look.border, bw) : QPen(Qt::NoPen));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(r, radius, radius);
}

QWidget* box(const QColor& fill, const QColor& border, double radius) {
    TintedBox::Look look;
    look.fill = fill;
    look.border = border;
    // An invalid border colour goes with width 0, which is how iconTile asks for a box without an
    // outline.
    look.borderWidth = border.isValid() ? 1 : 0;
    look.radius = radius;
    return new TintedBox(look);
}

QWidget* icon(const QString& name, double size, const QColor& color) { return new HomeSetIcon(name, size, color); }

QWidget* iconTile(const QString& iconName, const QColor& color, double size, double radius, double iconSize) {
    QWidget* tile = box(colors::withAlpha(color, 0.15), QColor(), radius);
    tile->setFixedSize(px(size), px(size));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(icon(iconName, iconSize, color), 0, Qt::AlignCenter);
    return tile;
}

QWidget* avatar(const std::optional<QString>& url, double size, const QColor& color) {
    auto* fallback = new QWidget();
    auto* column = new QVBoxLayout(fallback);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(icon(QStringLiteral("person-fill"), size * 0.55, color), 0, Qt::AlignCenter);
    // A blank address counts as no picture, so the person icon stays.
    const std::optional<QString> picture = url && !url->trimmed().isEmpty() ? url : std::nullopt;
    // The corner radius is half the size, which makes a circle. A size of 32 still asks for the
    // small picture and anything above it for the medium one.
    auto* view = new NetAvatar(picture, px(size / 2.0), size > 32 ? NetImageSize::avatarMd : NetImageSize::avatarSm,
                               colors::withAlpha(color, 0.25), fallback);
    view->setFixedSize(px(size), px(size));
    return view;
}

QWidget* dot(double size, const QColor& color) { return ui::dot(size, color); }

QWidget* divider() { return ui::hairline(QStringLiteral("bookingDivider")); }

QLabel* label(const QString& text, const ui::TextStyle& style, const QString& name) {
    QLabel* l = ui::text(text, style);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

QLabel* wrapped(const QString& text, const ui::TextStyle& style, const QString& name) {
    QLabel* l = label(text, style, name);
    l->setWordWrap(true);
    return l;
}

ElidedLabel* elided(const QString& text, const ui::TextStyle& style, const QString& name) {
    auto* l = new ElidedLabel(text);
    style.apply(l);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

// Takes the state before and after because the turn starts in the constructor: closed to open runs
// from 0 to 180 degrees, and equal states stay still without an animation.
Chevron::Chevron(bool wasOpen, bool open, const QColor& color, QWidget* parent)
    : QWidget(parent), m_angle(wasOpen ? 180.0 : 0.0), m_color(color) {
    setFixedSize(px(20), px(20));
    const double from = m_angle;
    const double to = open ? 180.0 : 0.0;
    if (from == to) return;
    // The animation step may still be called when the chevron is gone, so it goes through a
    // guarded pointer and does nothing then.
    QPointer<Chevron> self(this);
    AppAnim::run(this, 200, [self, from, to](double t) {
        if (!self) return;
        self->m_angle = AppAnim::lerp(from, to, t);
        self->update();
    });
}

void Chevron::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    // Rotation works around the painter's origin, so the origin moves to the centre for the turn
    // and back again before the icon is drawn.
    p.translate(c);
    p.rotate(m_angle);
    p.translate(-c);
    HomeSetIcon::paintNamed(p, QRectF(rect()).adjusted(pxF(3), pxF(3), -pxF(3), -pxF(3)), QStringLiteral("chevron-down"),
                            m_color);
}

std::function<QList<QWidget*>(const DialogRoute<bool>&)> cancelQuestionActions() {
    return [](const DialogRoute<bool>& route) {
        // Each button keeps its own copy of the route, since the reference passed in need not last
        // until the tap.
        auto* no = new AppActionButton(AppLang::t(QStringLiteral("No")), [route] { route.pop(false); });
        no->setObjectName(QStringLiteral("cancelNo"));
        auto* yes = new AppActionButton(AppLang::t(QStringLiteral("Si, annulla")), [route] { route.pop(true); }, AppActionVariant::danger);
        yes->setObjectName(QStringLiteral("cancelYes"));
        return QList<QWidget*>{no, yes};
    };
}

std::optional<QSize> scrolledContentHint(const QWidget* sheet, double width) {
    // The search covers the whole tree below the sheet, so the scroll area may sit inside other
    // layouts or widgets.
    auto* scroll = sheet->findChild<QScrollArea*>();
    if (!scroll || !scroll->widget()) return std::nullopt;
    return QSize(px(width), scroll->widget()->sizeHint().height() + px(4));
}

}  // namespace booking_ui
