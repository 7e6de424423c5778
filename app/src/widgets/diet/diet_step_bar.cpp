/*
 * Paints a wizard's progress as a row of segments that share the widget's width.
 */
#include "widgets/diet/diet_step_bar.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"

#include <QPainter>
#include <algorithm>

DietStepBar::DietStepBar(int current, int total, double gap, double edge, QWidget* parent)
    : QWidget(parent), m_current(current), m_total(std::max(1, total)), m_gap(gap), m_edge(edge) {
    setObjectName(QStringLiteral("dietWizardStepBar"));
    setFixedHeight(px(4));
}

void DietStepBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double gap = pxF(m_gap), edge = pxF(m_edge);
    // At scale 1, a width of 320 with four segments, gaps of 8 and no edge gives (320 - 24) / 4 =
    // 74 each. The constructor keeps the total at least 1.
    const double w = (width() - 2 * edge - (m_total - 1) * gap) / m_total;
    if (w <= 0) return;
    for (int i = 0; i < m_total; ++i) {
        p.setBrush(isFilled(i) ? AppColors::primary() : ClientColors::fg(0.1));
        p.drawRoundedRect(QRectF(edge + i * (w + gap), 0, w, height()), height() / 2.0, height() / 2.0);
    }
}
