// A page's locked state for a role without the area's right: a lock, the
// title and the reason, centred (see the header).

#include "widgets/locked_area_view.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_svg_icon.h"
#include "icons/app_glyph.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QVBoxLayout>

LockedAreaView::LockedAreaView(const QString& title, const QString& reason, const QString& name, QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(32), px(24), px(32), px(24));
    column->setSpacing(px(10));
    column->addStretch(1);
    column->addWidget(new AppAnyIcon(AppIcons::shieldLock, std::nullopt, 44, ClientColors::fg(0.35), this), 0, Qt::AlignCenter);
    m_title = ui::text(title, ui::TextStyle::of(16, 700, ClientColors::textPrimary()), this);
    m_title->setObjectName(name + QStringLiteral("Title"));
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignCenter);
    // The wrapped texts take the column's width (an alignment in the layout would
    // give them their one-line width and cut the lines that wrap).
    column->addWidget(m_title);
    m_reason = ui::text(reason, ui::TextStyle::of(13, 500, ClientColors::textSecondary()), this);
    m_reason->setObjectName(name + QStringLiteral("Reason"));
    m_reason->setWordWrap(true);
    m_reason->setAlignment(Qt::AlignCenter);
    column->addWidget(m_reason);
    column->addStretch(2);
    setAccessibleName(title);
    setAccessibleDescription(reason);
}
