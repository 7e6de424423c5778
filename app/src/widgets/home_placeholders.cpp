/*
 * Paints the loading skeletons and the two empty tiles of the home. Each animated widget gives
 * followAmbient a callback that asks for a repaint, and its paint event then reads the ambient
 * value t and derives the whole pose from it, so no widget stores animation state. The waves run a
 * whole number of times while t goes from 0 to 1, which makes both ends of the cycle look the
 * same. The tiles combine these drawings with a caption and an invitation built by shared helpers.
 */
#include "widgets/home_placeholders.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/home_motion.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace {

QColor inkStrong() { return ClientColors::isLight() ? QColor(0xFF141414u) : QColor(0xFFF5F5F5u); }

}  // namespace

// --- skeletons ----------------------------------------------------------------------

HomeSkeletonBar::HomeSkeletonBar(double width, double height, double radius, QWidget* parent)
    : QWidget(parent), m_width(width), m_height(height), m_radius(radius) {
    // A negative width means "fill the row": the bar expands and gets no fixed width. The height
    // is fixed either way.
    setSizePolicy(width < 0 ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (width >= 0) setFixedWidth(px(width));
    setFixedHeight(px(height));
    followAmbient(this, [this] { update(); });
}

// Four waves per cycle between 0.055 and 0.08: t = 0 gives 0.0675, t = 1/16 the peak of 0.08, and
// t = 1 is back at 0.0675.
double HomeSkeletonBar::fillOpacity(double t) { return 0.055 + 0.025 * (0.5 + 0.5 * std::sin(2 * M_PI * 4 * t)); }

// An expanding bar has no width of its own, so it hints 80 rather than a negative size.
QSize HomeSkeletonBar::sizeHint() const { return {px(m_width < 0 ? 80 : m_width), px(m_height)}; }

void HomeSkeletonBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::fg(fillOpacity(HomeMotion::ambientOf(this))));
    p.drawRoundedRect(QRectF(rect()), pxF(m_radius), pxF(m_radius));
}

HomeSkeletonList::HomeSkeletonList(int rows, double leading, QWidget* parent)
    : QWidget(parent), m_rows(std::max(0, rows)), m_leading(leading) {
    setObjectName(QStringLiteral("home-panel-loading"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    followAmbient(this, [this] { update(); });
}

QSize HomeSkeletonList::sizeHint() const {
    // There is one gap fewer than there are rows: 3 rows of 44 make 132 + 28 = 160. Zero rows are
    // handled apart, as the formula would give -14.
    const double h = m_rows == 0 ? 0 : m_rows * m_leading + (m_rows - 1) * 14;
    return {px(200), px(h)};
}

void HomeSkeletonList::paintEvent(QPaintEvent*) {
    // The rows as HomeSkeletonBar draws them: one fill for every bar.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::fg(HomeSkeletonBar::fillOpacity(HomeMotion::ambientOf(this))));
    const double lead = pxF(m_leading);
    // Width left for the lines after the square and its gap of 12; held at 0 so that a narrow
    // widget gets no negative rectangles.
    const double free = std::max(0.0, width() - lead - pxF(12));
    for (int i = 0; i < m_rows; ++i) {
        const double y = i * (lead + pxF(14));
        p.drawRoundedRect(QRectF(0, y, lead, lead), pxF(10), pxF(10));
        const bool even = i % 2 == 0;
        // The two lines and the gap between them, centred as a group on the square: with a leading
        // of 44 they start (44 - 27) / 2 = 8.5 below its top. The second line's offset of 18 is
        // the first line plus the gap, 11 + 7.
        const double linesH = pxF(11 + 7 + 9);
        const double y1 = y + (lead - linesH) / 2;
        const double x = lead + pxF(12);
        p.drawRoundedRect(QRectF(x, y1, free * (even ? 0.62 : 0.48), pxF(11)), pxF(6), pxF(6));
        p.drawRoundedRect(QRectF(x, y1 + pxF(18), free * (even ? 0.38 : 0.52), pxF(9)), pxF(6), pxF(6));
    }
}

// --- tile texts ------------------------------------------------------------------------

QWidget* homeTileLabel(const QString& text, QWidget* parent) {
    ui::TextStyle s = ui::TextStyle::of(10, 700, ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor(0x55FFFFFFu));
    s.letterSpacing = 1.0;
    auto* label = ui::text(text, s, parent);
    label->setObjectName(QStringLiteral("homeTileLabel"));
    return label;
}

QWidget* homeInvite(const QString& text, const QString& action, AppGlyph icon, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("homeInvite"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    auto* body = ui::text(text, ui::TextStyle::of(12.5, 600, inkStrong()));
    body->setWordWrap(true);
    body->setObjectName(QStringLiteral("homeInviteText"));
    // At most three lines.
    body->setMaximumHeight(QFontMetrics(body->font()).lineSpacing() * 3 + px(2));
    column->addWidget(body);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(5));
    row->addWidget(new AppGlyphIcon(icon, 14, AppColors::primary()));
    auto* act = ui::text(action, ui::TextStyle::of(12.5, 800, AppColors::primary()));
    act->setObjectName(QStringLiteral("homeInviteAction"));
    row->addWidget(act);
    row->addStretch();
    column->addLayout(row);
    return box;
}

// --- ghost chart ---------------------------------------------------------------------------

HomeGhostChart::HomeGhostChart(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(px(40));
    followAmbient(this, [this] { update(); });
}

void HomeGhostChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width(), H = height();
    const double t = HomeMotion::ambientOf(this);
    const QColor accent = AppColors::primary();
    p.setPen(QPen(ClientColors::fg(0.08), pxF(1)));
    for (double f : {0.2, 0.5, 0.8}) {
        // Dashes of 3 in steps of 7; the minimum cuts the last one at the right edge.
        for (double x = 0; x < W; x += pxF(7)) p.drawLine(QPointF(x, H * f), QPointF(std::min(W, x + pxF(3)), H * f));
    }
    // Fractions of the height measured from the top, so growing values make the curve fall from
    // left to right.
    const double v[8] = {0.3, 0.38, 0.34, 0.5, 0.56, 0.52, 0.68, 0.74};
    QPainterPath curve;
    QPointF prev((W - pxF(8)) * 0 / 7 + pxF(2), H * v[0]);
    curve.moveTo(prev);
    for (int i = 1; i < 8; ++i) {
        const QPointF pt((W - pxF(8)) * i / 7 + pxF(2), H * v[i]);
        // Both control points sit halfway between the neighbours, each at the height of its own
        // end. The curve is therefore level at every point, and the segments join without a kink.
        const double m = (prev.x() + pt.x()) / 2;
        curve.cubicTo(QPointF(m, prev.y()), QPointF(m, pt.y()), pt);
        prev = pt;
    }
    // The copy is closed down to the bottom edge for the fill, while the open curve is kept for
    // the stroke. The two corners reuse the x of the curve's last and first points, so the sides
    // drop straight.
    QPainterPath area = curve;
    area.lineTo(W - pxF(6), H);
    area.lineTo(pxF(2), H);
    area.closeSubpath();
    QLinearGradient g(0, 0, 0, H);
    g.setColorAt(0, colors::withAlpha(accent, 0.18));
    g.setColorAt(1, colors::withAlpha(accent, 0));
    p.fillPath(area, g);
    QPen line(colors::withAlpha(accent, 0.55), pxF(2));
    line.setCapStyle(Qt::RoundCap);
    p.setPen(line);
    p.drawPath(curve);
    // Must match the curve's last point: 0.74 is the final entry of v, and the x is that of i = 7.
    const QPointF end(W - pxF(6), 0.74 * H);
    // Four rings per cycle, each growing and fading: t = 0.1 gives ph = 0.4, a radius of 8 and an
    // opacity of 0.21. At t = 1 ph is 0, and the ring hides under the dot of the same radius.
    const double ph = std::fmod(4 * t, 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(colors::withAlpha(accent, 0.35 * (1 - ph)));
    p.drawEllipse(end, pxF(4 + 10 * ph), pxF(4 + 10 * ph));
    p.setBrush(accent);
    p.drawEllipse(end, pxF(4), pxF(4));
}

// --- viewfinder --------------------------------------------------------------------------------

Viewfinder::Viewfinder(QWidget* parent) : QWidget(parent) {
    // The drawing covers the whole photo tile, so mouse events have to pass through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followAmbient(this, [this] { update(); });
}

// Every proportion of the figure and frame hangs on this unit: an area of 200 x 300 gives min(180,
// 168) = 168, so there the height decides.
double Viewfinder::unitFor(double w, double h) { return std::min(0.9 * w, 0.56 * h); }

void Viewfinder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width(), H = height();
    const double t = HomeMotion::ambientOf(this);
    const QColor accent = AppColors::primary();
    const bool light = ClientColors::isLight();
    QLinearGradient wash(0, 0, 0, H);
    wash.setColorAt(0, colors::withAlpha(accent, light ? 0.08 : 0.12));
    wash.setColorAt(1, colors::withAlpha(accent, 0));
    p.fillRect(rect(), wash);

    const double u = unitFor(W, H);
    // Centre line of the frame. As u is at most 0.56 H, the frame at its mean size ends at about
    // 0.6 H or higher, which leaves the lower part of the area to other content.
    const double y0 = 0.08 * H + 0.52 * u;
    const double d = 0.3 * u;
    // The figure bobs by up to 3 either way, twice per cycle; head and shoulders both add b, so
    // they move as one.
    const double b = pxF(3) * std::sin(2 * M_PI * 2 * t);
    // One gradient spans head and shoulders, so the figure fades continuously downwards. It is
    // anchored without b and stays still while the figure bobs.
    QLinearGradient body(0, y0 - d, 0, y0 - d + 0.62 * u);
    body.setColorAt(0, colors::withAlpha(accent, 0.42));
    body.setColorAt(1, colors::withAlpha(accent, 0.06));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(QPointF(W / 2, y0 - 0.12 * u + b), 0.13 * u, 0.13 * u);
    const double g = y0 + 0.04 * u + b;
    QPainterPath shoulders;
    shoulders.moveTo(W / 2 - 0.32 * u, y0 + d + b);
    shoulders.quadTo(QPointF(W / 2 - 0.31 * u, g), QPointF(W / 2, g));
    shoulders.quadTo(QPointF(W / 2 + 0.31 * u, g), QPointF(W / 2 + 0.32 * u, y0 + d + b));
    shoulders.closeSubpath();
    p.drawPath(shoulders);

    // A quarter wave ahead of the bob: at t = 1 the frame is at its largest while the figure is at
    // its middle position.
    const double e = std::sin(2 * M_PI * (2 * t + 0.25));
    const double fw = 0.86 * u + pxF(8) * e, fh = 0.82 * u + pxF(8) * e;
    const QRectF frame(W / 2 - fw / 2, y0 - fh / 2, fw, fh);
    const double L = 0.18 * std::min(fw, fh);
    QPen arm(colors::withAlpha(accent, 0.75), pxF(2.2));
    arm.setCapStyle(Qt::RoundCap);
    p.setPen(arm);
    // Clockwise from the top left. The signs in dx and dy follow the same order and point each arm
    // into the frame, so the three arrays must be changed together.
    const QPointF corners[4] = {frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft()};
    const double dx[4] = {1, -1, -1, 1}, dy[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i) {
        p.drawLine(corners[i], corners[i] + QPointF(dx[i] * L, 0));
        p.drawLine(corners[i], corners[i] + QPointF(0, dy[i] * L));
    }
    p.setPen(Qt::NoPen);
    // Indicator dot near the top right corner, pulsing between opacities 0.35 and 0.95 four times
    // per cycle.
    p.setBrush(colors::withAlpha(accent, std::clamp(0.35 + 0.6 * (1 + std::sin(2 * M_PI * 4 * t)) / 2, 0.0, 1.0)));
    p.drawEllipse(QPointF(frame.right() - 0.6 * L, frame.top() + 0.6 * L), pxF(3), pxF(3));
}

// --- the two empty tiles ----------------------------------------------------------------------

MetricsPlaceholder::MetricsPlaceholder(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("metricsPlaceholder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    column->addWidget(homeTileLabel(AppLang::t(QStringLiteral("METRICHE"))));
    // The stretch of 1 gives the chart all the height that the caption and the invitation leave.
    column->addWidget(new HomeGhostChart(), 1);
    column->addWidget(homeInvite(AppLang::t(QStringLiteral("Registra il peso: qui vedi la tendenza.")),
                                 AppLang::t(QStringLiteral("Registra")), AppIcons::add));
}

// The viewfinder is a child of the tile but not in its layout, because it lies behind the texts
// instead of taking space among them.
PhotoPlaceholder::PhotoPlaceholder(QWidget* parent) : QWidget(parent), m_viewfinder(new Viewfinder(this)) {
    setObjectName(QStringLiteral("photoPlaceholder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(12), px(12), px(12), px(12));
    column->setSpacing(0);
    column->addWidget(homeTileLabel(AppLang::t(QStringLiteral("FOTO"))));
    column->addStretch(1);
    column->addWidget(homeInvite(AppLang::t(QStringLiteral("La prima foto è il tuo punto zero.")),
                                 AppLang::t(QStringLiteral("Scatta")), AppIcons::camera));
    // Keeps the drawing below the caption and the invitation in the stacking order.
    m_viewfinder->lower();
}

void PhotoPlaceholder::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // No layout sizes the viewfinder, so it has to follow the tile here.
    m_viewfinder->setGeometry(rect());
}
