/*
 * Supplies the small shared pieces of the dashboard panels: theme colours, text labels, a rounded
 * block, an icon tile, day and month names, navigation, and a host whose content can be swapped.
 * Colours and names are looked up at call time, so a widget that stored one keeps it until it is
 * set again. Navigation looks for a router on each call and does nothing when none is found.
 */
#include "widgets/home/home_panel_bits.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/navigator_key.h"
#include "core/router.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "widgets/elided_label.h"
#include "widgets/home/home_panel.h"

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
    // With an ignored width the layout may squeeze the label below its text; otherwise a long
    // text's size hint would count in the width of the row.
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
    // The 1 px pen is centred on the outline, so the box is inset by half a pixel; on the bare
    // rectangle the outer half of the border would be cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(m_border ? QPen(*m_border, 1.0) : Qt::NoPen);
    p.setBrush(m_fill);
    p.drawRoundedRect(box, r, r);
}

QWidget* homeIconTile(QWidget* icon, double size, double radius, const QColor& fill) {
    auto* tile = new HomeInnerBlock(radius, fill);
    tile->setFixedSize(px(size), px(size));
    auto* box = new QVBoxLayout(tile);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(icon, 0, Qt::AlignCenter);
    return tile;
}

QColor homeInnerBorderColor() { return homeInnerBorder().top.color; }

namespace home_names {

QString weekdayShortUpper(int weekday) {
    static const char* it[] = {"LUN", "MAR", "MER", "GIO", "VEN", "SAB", "DOM"};
    static const char* en[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    // Weekdays count from 1 for Monday. Values out of range are clamped before indexing: 0 gives
    // MON and 9 gives SUN.
    const int i = std::clamp(weekday, 1, 7) - 1;
    return QString::fromLatin1(AppLang::isEnglish() ? en[i] : it[i]);
}

QString weekdayLong(int weekday) {
    static const char* it[] = {"lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato", "domenica"};
    static const char* en[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    const int i = std::clamp(weekday, 1, 7) - 1;
    return QString::fromUtf8(AppLang::isEnglish() ? en[i] : it[i]);
}

// Months count from 0 here, unlike the weekdays above: 0 is January, and 12 is clamped to
// December.
QString monthShort(int month) { return AppLang::monthsShort().value(std::clamp(month, 0, 11)); }

}  // namespace home_names

namespace {
core::Router* panelRouter() {
    // The client shell's navigator wins over the global one, which is asked only when the shell
    // has no navigator mounted.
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

HomePanelHost::HomePanelHost(const QString& key, QWidget* parent) : QWidget(parent) {
    setObjectName(key);
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(0);
}

void HomePanelHost::setContent(QWidget* content) {
    ui::discard(m_content);
    m_content = content;
    // The counter also rises when the content is null and the host is left empty.
    ++m_rebuilds;
    if (content) m_box->addWidget(content);
    updateGeometry();
}
