#include "widgets/staff_roles_kit.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/layout.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

ui::TextStyle roleChipStyle(bool selected) {
    return ui::TextStyle::of(12.5, selected ? 700 : 500, selected ? ClientColors::textPrimary() : ClientColors::fg(0.55));
}

}  // namespace

StaffRoleChip::StaffRoleChip(const QString& name, const QColor& color, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_name(name), m_color(color), m_selected(selected), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("staffRoleChip"));
    setProperty("name", name);
    setProperty("selected", selected);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_onTap) setCursor(Qt::PointingHandCursor);
}

QSize StaffRoleChip::sizeHint() const {
    const QFontMetrics fm(roleChipStyle(m_selected).font());
    return QSize(px(12) + px(8) + px(7) + fm.horizontalAdvance(m_name) + px(14), px(30));
}

void StaffRoleChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_color;
    fill.setAlphaF(0.14f);
    QColor border = m_color;
    border.setAlphaF(0.55f);
    p.setPen(QPen(m_selected ? border : ClientColors::fg(0.14), 1));
    p.setBrush(m_selected ? QBrush(fill) : QBrush(Qt::transparent));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const double dot = px(8);
    QColor dotColor = m_color;
    if (!m_selected) dotColor.setAlphaF(0.6f);
    p.setPen(Qt::NoPen);
    p.setBrush(dotColor);
    p.drawEllipse(QRectF(px(12), (height() - dot) / 2, dot, dot));
    const ui::TextStyle style = roleChipStyle(m_selected);
    p.setFont(style.font());
    p.setPen(style.color);
    p.drawText(QRectF(px(12) + dot + px(7), 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, m_name);
}

void StaffRoleChip::mouseReleaseEvent(QMouseEvent* event) {
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_onTap();
    QWidget::mouseReleaseEvent(event);
}

QString StaffPermissionSummary::areaLabel(const QString& key) {
    for (const StaffArea& a : staffAreas())
        if (a.key == key) return a.title;
    return key;
}

StaffPermissionSummary::StaffPermissionSummary(const StaffLevelMap& levels, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("staffPermissionSummary"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(4));
    const struct {
        StaffLevel level;
        const char* title;
        QColor color;
    } groups[] = {{StaffLevel::edit, "Modifica", ClientColors::success()},
                  {StaffLevel::view, "Vede", ClientColors::textPrimary()},
                  {StaffLevel::none, "Non vede", ClientColors::fg(0.45)}};
    for (const auto& g : groups) {
        QStringList areas;
        for (const StaffArea& a : staffAreas())
            if (levels.level(a.key) == g.level) areas << a.title;
        if (areas.isEmpty()) continue;
        const QString title = QString::fromUtf8(g.title);
        m_lines << title + QStringLiteral(": ") + areas.join(QStringLiteral(", "));
        auto* line = new QLabel(this);
        line->setObjectName(QStringLiteral("staffPermissionLine"));
        line->setWordWrap(true);
        line->setTextFormat(Qt::RichText);
        const QString color = g.color.name(QColor::HexArgb);
        line->setText(QStringLiteral("<span style=\"color:%1; font-weight:700\">%2:</span> %3")
                          .arg(color, title.toHtmlEscaped(), areas.join(QStringLiteral(", ")).toHtmlEscaped()));
        ui::TextStyle::of(12, 500, ClientColors::textSecondary()).apply(line);
        column->addWidget(line);
    }
}
