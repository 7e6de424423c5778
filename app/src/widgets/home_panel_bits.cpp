/*
 * Builds labels, painted blocks and localized date names for the home pages, and sends navigation
 * to the client's router. The block class paints itself from a stored look, and the icon tile is
 * that same block with a centred layout. Navigation looks the router up afresh on every call, so
 * no pointer is kept that could outlive its navigator.
 */
#include "widgets/home_panel_bits.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/navigator_key.h"
#include "core/router.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "widgets/elided_label.h"
#include "utils/calendar_names.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace home_ink {
QColor primary() { return ClientColors::textPrimary(); }
QColor secondary() { return ClientColors::textSecondary(); }
QColor tertiary() { return ClientColors::textTertiary(); }
}  // namespace home_ink

QLabel* homeElided(const QString& text, const ui::TextStyle& style, QWidget* parent) {
    auto* label = new ElidedLabel(text, parent);
    style.apply(label);
    // Ignored drops the text's width from the layout's reckoning: a long text can't widen the
    // panel and is cut instead.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QLabel* homeWrapped(const QString& text, const ui::TextStyle& style, QWidget* parent) {
    auto* label = ui::text(text, style, parent);
    label->setWordWrap(true);
    return label;
}

HomeInnerBlock::HomeInnerBlock(double radius, QColor fill, std::optional<QColor> border, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_fill(std::move(fill)), m_border(std::move(border)) {}

void HomeInnerBlock::setLook(QColor fill, std::optional<QColor> border) {
    m_fill = std::move(fill);
    m_border = std::move(border);
    update();
}

void HomeInnerBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = pxF(m_radius);
    // A 1 px pen straddles its path, so the half-pixel inset keeps the whole border inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(m_border ? QPen(*m_border, 1.0) : Qt::NoPen);
    p.setBrush(m_fill);
    p.drawRoundedRect(box, r, r);
}

QWidget* homeIconTile(QWidget* icon, double size, double radius, const QColor& fill) {
    // Made without a parent: the caller must place the tile, while the layout makes the icon its
    // child.
    auto* tile = new HomeInnerBlock(radius, fill);
    tile->setFixedSize(px(size), px(size));
    auto* box = new QVBoxLayout(tile);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(icon, 0, Qt::AlignCenter);
    return tile;
}

namespace home_names {

QString weekdayShortUpper(int weekday) {
    return calendar_names::weekday(std::clamp(weekday, 1, 7), AppLang::isEnglish(), calendar_names::Form::abbreviated,
                                   calendar_names::Case::upper);
}

QString weekdayLong(int weekday) {
    return calendar_names::weekday(std::clamp(weekday, 1, 7), AppLang::isEnglish());
}

// Zero-based, unlike the weekdays: a QDate month needs 1 taken off, or January (1) would read as
// February.
QString monthShort(int month) { return AppLang::monthsShort().value(std::clamp(month, 0, 11)); }

}  // namespace home_names

namespace {
core::Router* panelRouter() {
    // The client shell's navigator wins; the global one serves only when the shell has none.
    if (auto* n = qobject_cast<core::Navigator*>(clientShellNavigatorKey().currentWidget())) return n->router();
    if (auto* n = qobject_cast<core::Navigator*>(globalNavigatorKey().currentWidget())) return n->router();
    return nullptr;
}
}  // namespace

void homeGo(const QString& location) {
    if (core::Router* r = panelRouter()) r->go(location);
}

void homePush(const QString& location) {
    if (core::Router* r = panelRouter()) r->push(location);
}
