/*
 * Measures, chooses and paints a row of dot, value and caption cells without any child widgets.
 * The form is stored nowhere: sizeHint and paintEvent each work it out again from the window's
 * width, the strip's own width and the cells, so the requested height and the picture follow the
 * same rule. Measuring and painting use logical pixels under a painter scaled once, and the size
 * hints convert with px.
 */
#include "widgets/calendar/calendar_kpi_strip.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/calendar_paint.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kBarHeight = 44;
// Top padding, value row, gap, caption row and bottom padding, 47 in all. paintTiles places its
// rows with the same numbers, so both must change together.
constexpr double kTileHeight = 6 + 18 + 3 + 14 + 6;
constexpr double kTileGap = 8;

// The floor keeps the divisions by the scale in form and paintEvent away from zero.
double kpiScale() { return std::max(0.1, WindowMetrics::scale()); }

QFont kpiValueFont(double size) {
    return calendar_paint::font(size, 900, -0.3);
}

QString kpiLabel(const CalendarKpiCell& cell, bool compact) {
    return compact && cell.shortCaption ? *cell.shortCaption : cell.caption;
}

}  // namespace

CalendarKpiStrip::CalendarKpiStrip(QList<CalendarKpiCell> cells, double inlineMinWidth, QWidget* parent)
    : QWidget(parent), m_cells(std::move(cells)), m_inlineMinWidth(inlineMinWidth) {
    setObjectName(QStringLiteral("calendarKpiStrip"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CalendarKpiStrip::setCells(QList<CalendarKpiCell> cells) {
    m_cells = std::move(cells);
    updateGeometry();
    update();
}

int CalendarKpiStrip::naturalWidth(const QList<CalendarKpiCell>& cells, bool compact) {
    // 36 is the 16 before the first dot plus 20 after the last caption. Two cells with values 30
    // wide and captions 50 wide give 36 + 2 × (16 + 30 + 6 + 50) + 33 = 273. paintInline advances
    // x by the same steps, so a spacing changed here must change there too.
    double total = 36;
    const QFont value = kpiValueFont(18);
    const QFont label = calendar_paint::font(12.5, 600);
    for (int i = 0; i < cells.size(); ++i) {
        const CalendarKpiCell& c = cells.at(i);
        total += 16 + calendar_paint::textWidth(c.value, value) + 6 + calendar_paint::textWidth(kpiLabel(c, compact), label);
        if (i > 0) total += 33;
    }
    return int(std::ceil(total));
}

CalendarKpiStrip::Form CalendarKpiStrip::formFor(double windowWidth, double width) const {
    // If the cells need 700 in full and 500 with short captions, then in a wide enough window a
    // strip of 600 gets inlineShort and one of 450 gets tiles.
    if (windowWidth >= m_inlineMinWidth) {
        if (width >= naturalWidth(m_cells, false)) return Form::inlineFull;
        if (width >= naturalWidth(m_cells, true)) return Form::inlineShort;
    }
    return Form::tiles;
}

CalendarKpiStrip::Form CalendarKpiStrip::form() const {
    const double s = kpiScale();
    const QWidget* w = window();
    return formFor((w ? w->width() : width()) / s, width() / s);
}

QSize CalendarKpiStrip::sizeHint() const {
    const bool tiles = form() == Form::tiles;
    // The width is that of the full bar in every form; only the height follows the current form.
    return QSize(px(naturalWidth(m_cells, false)), px(tiles ? kTileHeight : kBarHeight));
}

QSize CalendarKpiStrip::minimumSizeHint() const { return QSize(px(120), sizeHint().height()); }

void CalendarKpiStrip::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A new width can switch the form and so the height, which the layout learns only through
    // updateGeometry.
    if (height() != sizeHint().height()) updateGeometry();
}

bool CalendarKpiStrip::event(QEvent* e) {
    if (e->type() == UiScaleChangeEvent::eventType()) updateGeometry();
    return QWidget::event(e);
}

void CalendarKpiStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = kpiScale();
    p.scale(s, s);
    switch (form()) {
        case Form::inlineFull: paintInline(p, false); break;
        case Form::inlineShort: paintInline(p, true); break;
        case Form::tiles: paintTiles(p, width() / s); break;
    }
}

void CalendarKpiStrip::paintInline(QPainter& p, bool compact) {
    const double w = naturalWidth(m_cells, compact);
    const QRectF bar(0.5, 0.5, w - 1, kBarHeight - 1);
    p.setPen(QPen(AppBorder::color(), std::max(0.5, AppBorder::width())));
    p.setBrush(ClientColors::surface());
    p.drawRoundedRect(bar, 12, 12);
    const QFont value = kpiValueFont(18);
    const QFont label = calendar_paint::font(12.5, 600);
    double x = 16;
    for (int i = 0; i < m_cells.size(); ++i) {
        const CalendarKpiCell& c = m_cells.at(i);
        if (i > 0) {
            // 16 before the divider, 1 for it and 16 after make the 33 that naturalWidth counts.
            p.fillRect(QRectF(x + 16, (kBarHeight - 20) / 2, 1, 20), ClientColors::border());
            x += 33;
        }
        // The outline and drawLine both leave a pen set, which would otherwise ring the dot.
        p.setPen(Qt::NoPen);
        p.setBrush(c.dotColor);
        p.drawEllipse(QRectF(x, (kBarHeight - 8) / 2, 8, 8));
        x += 16;
        const double vw = calendar_paint::textWidth(c.value, value);
        // The spare pixel keeps a value that fits exactly from being cut by rounding.
        calendar_paint::drawLine(p, QRectF(x, 0, vw + 1, kBarHeight), c.value, value, ClientColors::textPrimary(),
                                 Qt::AlignLeft | Qt::AlignVCenter);
        x += vw + 6;
        const QString text = kpiLabel(c, compact);
        const double lw = calendar_paint::textWidth(text, label);
        calendar_paint::drawLine(p, QRectF(x, 1, lw + 1, kBarHeight), text, label, ClientColors::textSecondary(),
                                 Qt::AlignLeft | Qt::AlignVCenter);
        x += lw;
    }
}

void CalendarKpiStrip::paintTiles(QPainter& p, double width) {
    const int n = int(m_cells.size());
    if (n == 0) return;
    // Three cells in a width of 400 give (400 - 16) / 3 = 128 each, starting at 0, 136 and 272.
    const double tile = (width - kTileGap * (n - 1)) / n;
    const QFont value = kpiValueFont(15);
    const QFont label = calendar_paint::font(10.5, 600);
    for (int i = 0; i < n; ++i) {
        const CalendarKpiCell& c = m_cells.at(i);
        const QRectF box(i * (tile + kTileGap) + 0.5, 0.5, tile - 1, kTileHeight - 1);
        p.setPen(QPen(AppBorder::color(), std::max(0.5, AppBorder::width())));
        p.setBrush(ClientColors::surface());
        p.drawRoundedRect(box, 10, 10);
        const double left = box.left() + 8;
        const double inner = box.width() - 16;
        p.setPen(Qt::NoPen);
        p.setBrush(c.dotColor);
        p.drawEllipse(QRectF(left, 6 + (18 - 5) / 2.0, 5, 5));
        calendar_paint::drawLine(p, QRectF(left + 11, 6, std::max(0.0, inner - 11), 18), c.value, value,
                                 ClientColors::textPrimary(), Qt::AlignLeft | Qt::AlignVCenter);
        calendar_paint::drawLine(p, QRectF(left, 6 + 18 + 3, inner, 14), c.shortCaption.value_or(c.caption), label,
                                 ClientColors::textSecondary(), Qt::AlignLeft | Qt::AlignVCenter);
    }
}
