/*
 * Draws the owner's monthly totals as a line chart and answers the pointer and the screen reader
 * from the same geometry. m_history holds the months in order, its last entry being the latest;
 * topValueCents gives the scale and targetFraction a month's resting height. shownFraction blends
 * that height with the one a running move started from, and pointAt turns it into pixels.
 * Painting, hit testing and the accessible rectangles go through pointAt, so they agree during a
 * move too. setHistory swaps the months and starts the move; m_touched is an index into the
 * current list and must be reset with it.
 */
#include "screens/owner/dashboard/revenue_trend_chart.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "widgets/app_anim.h"
#include "widgets/layout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

const QColor kTrendGreen(0xFF22C55E);
const QColor kTrendOrange(0xFFF97316);
const QColor kTrendRed(0xFFEF4444);
const QColor kTrendNavy(0xFF0F172A);
// Inset of the plot on both sides; the outer labels use it again to reach back to the widget's
// edges.
constexpr double kTrendSidePad = 10;

// Takes the colour by value, so the shared constants keep their own alpha.
QColor trendAlpha(QColor c, double a) {
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

}  // namespace

// Everything scales with the box: for a 14 px box at 0 pointing up, the shaft runs from y 11.2 to
// the tip at 2.8, and both strokes of the head start 3.92 lower, at 6.72. save and restore keep
// the caller's pen and brush.
void paintTrendArrow(QPainter& p, const QRectF& box, bool up, const QColor& color) {
    p.save();
    QPen pen(color, std::max(1.2, box.width() * 0.13), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double cx = box.center().x();
    const double t = box.top() + box.height() * 0.2;
    const double b = box.bottom() - box.height() * 0.2;
    const double head = box.width() * 0.28;
    const double tip = up ? t : b;
    const double tail = up ? b : t;
    p.drawLine(QPointF(cx, tail), QPointF(cx, tip));
    const double back = up ? tip + head : tip - head;
    p.drawLine(QPointF(cx - head, back), QPointF(cx, tip));
    p.drawLine(QPointF(cx + head, back), QPointF(cx, tip));
    p.restore();
}

RevenueTrendChart::RevenueTrendChart(QList<RevenueMonth> history, QWidget* parent)
    : QWidget(parent), m_history(std::move(history)) {
    setObjectName(QStringLiteral("revenueTrendChart"));
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // no tooltip.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The height is fixed to sizeHint, which sums the same three bands the painting uses; only the
    // width stretches.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RevenueTrendChart::sizeHint() const {
    if (m_history.isEmpty()) return QSize(0, 0);
    return QSize(px(320), px(kHeaderHeight + kChartHeight + kLabelBand));
}

QSize RevenueTrendChart::minimumSizeHint() const {
    if (m_history.isEmpty()) return QSize(0, 0);
    return QSize(px(160), px(kHeaderHeight + kChartHeight + kLabelBand));
}

// Integer cents: a largest total of 125000 gives 150000. The result is never 0, so the fractions
// can divide by it.
qint64 RevenueTrendChart::topValueCents(const QList<RevenueMonth>& history) {
    qint64 max = 0;
    for (const RevenueMonth& m : history) max = std::max(max, m.totalCents);
    return max > 0 ? max * 12 / 10 : 10000;
}

// Eight months give 0, 2, 4, 6 and 7; seven give 0, 2, 4, 6, where the last is already even.
QList<int> RevenueTrendChart::labelledIndexes(int months) {
    QList<int> out;
    for (int x = 0; x < months; ++x)
        if (months < 7 || x % 2 == 0 || x == months - 1) out << x;
    return out;
}

std::optional<double> RevenueTrendChart::change() const {
    const int n = int(m_history.size());
    if (n < 2) return std::nullopt;
    return revenue_text::changePercent(m_history.at(n - 1).totalCents, m_history.at(n - 2).totalCents);
}

// The 6 px taken off the top are also taken off the height, so the bottom stays at header plus
// chart height (34 + 160 = 194 unscaled) and the label band starts right below it.
QRectF RevenueTrendChart::plotRect() const {
    const double top = pxF(kHeaderHeight) + pxF(6);
    return QRectF(pxF(kTrendSidePad), top, std::max(1.0, width() - 2 * pxF(kTrendSidePad)), pxF(kChartHeight) - pxF(6));
}

// The first month stands on the left edge and the last on the right: four months over a 300 px
// plot are 100 px apart. A single month stands at the left edge, which also avoids dividing by n -
// 1 = 0.
QPointF RevenueTrendChart::pointAt(int index) const {
    const QRectF plot = plotRect();
    const int n = int(m_history.size());
    const double x = n <= 1 ? plot.left() : plot.left() + plot.width() * index / double(n - 1);
    return QPointF(x, plot.bottom() - plot.height() * shownFraction(index));
}

// The largest total rests at about 0.83 (1 / 1.2), which leaves headroom above the line. Negative
// totals are held at the bottom.
double RevenueTrendChart::targetFraction(int index) const {
    if (index < 0 || index >= m_history.size()) return 0.0;
    const double top = double(topValueCents(m_history));
    return std::clamp(double(m_history.at(index).totalCents) / top, 0.0, 1.0);
}

// Halfway through a move from 0.5 to 0.8 this gives 0.65. With m_fromFraction empty it gives the
// target whatever m_progress says.
double RevenueTrendChart::shownFraction(int index) const {
    const double to = targetFraction(index);
    if (m_progress >= 1.0 || index < 0 || index >= m_fromFraction.size()) return to;
    return AppAnim::lerp(m_fromFraction.at(index), to, m_progress);
}

// Only heights move: x comes from the current number of months at once. The starting heights are
// the previous months' resting places, not those of a move still under way.
void RevenueTrendChart::animateFrom(const QList<RevenueMonth>& previous) {
    if (previous.isEmpty() || m_history.isEmpty()) return;
    // The old totals are measured on their own scale, so a month whose amount is unchanged still
    // moves when the largest total changes.
    const double previousTop = double(topValueCents(previous));
    QHash<QString, double> was;
    for (const RevenueMonth& m : previous) {
        const QString key = m.yearMonth.isEmpty() ? m.month : m.yearMonth;
        if (!key.isEmpty()) was.insert(key, std::clamp(double(m.totalCents) / previousTop, 0.0, 1.0));
    }
    QList<double> from;
    bool moves = false;
    for (int i = 0; i < m_history.size(); ++i) {
        const RevenueMonth& m = m_history.at(i);
        const double to = targetFraction(i);
        // A month without a match starts at its own target and so stands still.
        const double start = was.value(m.yearMonth.isEmpty() ? m.month : m.yearMonth, to);
        moves = moves || std::abs(start - to) > 1e-9;
        from << start;
    }
    // With nothing to move, no animation is started.
    if (!moves) return;
    m_fromFraction = from;
    m_progress = 0.0;
    AppAnim::run(
        this, 150,
        [this](double t) {
            m_progress = t;
            update();
        },
        QEasingCurve::Linear);
}

namespace {

// The four-iterator std::equal also gives false for lists of different length. The split by source
// counts although only totals are drawn, since history() hands out the full months.
bool sameRevenueMonths(const QList<RevenueMonth>& a, const QList<RevenueMonth>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RevenueMonth& x, const RevenueMonth& y) {
        return x.yearMonth == y.yearMonth && x.month == y.month && x.label == y.label && x.totalCents == y.totalCents &&
               x.subscriptionsOnlineCents == y.subscriptionsOnlineCents && x.subscriptionsCashCents == y.subscriptionsCashCents &&
               x.appointmentsCents == y.appointmentsCents && x.nutritionCents == y.nutritionCents &&
               x.subscriptionsSource == y.subscriptionsSource;
    });
}

}  // namespace

// The new months must be stored before animateFrom, which reads their targets from m_history. For
// the same reason previous must not be the reference returned by this chart's own history(): it
// would already show the new months.
void RevenueTrendChart::setHistory(QList<RevenueMonth> history, const QList<RevenueMonth>& previous) {
    if (sameRevenueMonths(history, m_history)) return;
    // sizeHint depends on the history only through its being empty or not, so the layout is told
    // only when that flips.
    const bool sized = history.isEmpty() != m_history.isEmpty();
    m_history = std::move(history);
    m_touched.reset();
    // Drops the starting heights of an earlier move, which belonged to the old indexes.
    m_fromFraction.clear();
    m_progress = 1.0;
    if (sized) updateGeometry();
    animateFrom(previous);
    update();
}

// Only the horizontal distance counts, so the pointer may be at any height. The threshold is
// inclusive, and on a tie the later month wins: 8 px from both neighbours picks the right one.
std::optional<int> RevenueTrendChart::monthAt(const QPointF& position) const {
    std::optional<int> best;
    double bestDistance = pxF(kTouchThreshold);
    for (int i = 0; i < m_history.size(); ++i) {
        const double d = std::abs(pointAt(i).x() - position.x());
        if (d <= bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

QString RevenueTrendChart::tooltipText(int index) const {
    if (index < 0 || index >= m_history.size()) return {};
    const RevenueMonth& m = m_history.at(index);
    return revenue_text::chartLabel(m) + QStringLiteral("  ") + revenue_text::wholeEuros(m.totalCents);
}

QString RevenueTrendChart::caption() const {
    return QStringLiteral("Ricavi ultimi %1 mesi").arg(m_history.size());
}

// One month gives only the first part; the change and the highest month need two. simplified()
// folds the tooltip's two spaces into one for speech.
QString RevenueTrendChart::summary() const {
    const int n = int(m_history.size());
    if (n == 0) return {};
    const auto said = [this](int i) { return tooltipText(i).simplified(); };
    QString out = QStringLiteral("ultimo mese ") + said(n - 1);
    if (const std::optional<double> c = change()) out += QStringLiteral(", ") + revenue_text::change(*c) + QStringLiteral(" sul mese prima");
    if (n > 1) {
        // The strict comparison keeps the earliest month when several share the highest total.
        int best = 0;
        for (int i = 1; i < n; ++i)
            if (m_history.at(i).totalCents > m_history.at(best).totalCents) best = i;
        out += QStringLiteral("; il più alto ") + said(best);
    }
    return out;
}

kit_accessible::PaintedItems::Item RevenueTrendChart::accessibleItem(int index) const {
    Item item;
    if (index < 0 || index >= m_history.size()) return item;
    item.name = tooltipText(index).simplified();
    const double r = pxF(kTouchThreshold);
    // A square of twice the touch threshold around the dot, clipped to the widget; it follows the
    // dot during a move.
    item.rect = QRectF(pointAt(index) - QPointF(r, r), QSizeF(2 * r, 2 * r)).toAlignedRect().intersected(rect());
    item.role = QAccessible::ListItem;
    item.selected = m_touched == index;
    return item;
}

// Moves within the same month stop here, so they cause no repaint.
void RevenueTrendChart::setTouchedMonth(std::optional<int> index) {
    if (index == m_touched) return;
    m_touched = index;
    update();
}

void RevenueTrendChart::mouseMoveEvent(QMouseEvent* event) {
    setTouchedMonth(monthAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

// No move events arrive once the pointer is outside; without this the tooltip would stay.
void RevenueTrendChart::leaveEvent(QEvent* event) {
    setTouchedMonth(std::nullopt);
    QWidget::leaveEvent(event);
}

void RevenueTrendChart::paintEvent(QPaintEvent*) {
    const int n = int(m_history.size());
    // Everything below may rely on at least one month, as pointAt(n - 1) does.
    if (n == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::primary();

    // Header: the caption and the change badge.
    p.setFont(ui::TextStyle::of(13, 700).font());
    p.setPen(ClientColors::textPrimary());
    const QRectF header(0, 0, width(), pxF(kHeaderHeight) - pxF(8));
    p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, caption());
    if (const std::optional<double> c = change()) {
        // No change counts as up: 0% gets the accent colour and the upward arrow.
        const bool up = *c >= 0;
        const QColor tone = up ? accent : kTrendRed;
        const QString text = revenue_text::change(*c);
        const QFont font = ui::TextStyle::of(11, 700).font();
        const double tw = QFontMetricsF(font).horizontalAdvance(text);
        const double bh = pxF(22);
        // 6 px margin, 14 px arrow, 4 px gap, the text, 6 px margin: a 30 px text makes a 60 px
        // badge.
        const double bw = tw + pxF(12 + 14 + 4);
        const QRectF badge(width() - bw, (header.height() - bh) / 2, bw, bh);
        p.setPen(Qt::NoPen);
        p.setBrush(trendAlpha(tone, 0.15));
        p.drawRoundedRect(badge, bh / 2, bh / 2);
        paintTrendArrow(p, QRectF(badge.left() + pxF(6), badge.top() + (bh - pxF(14)) / 2, pxF(14), pxF(14)), up, tone);
        p.setFont(font);
        p.setPen(tone);
        p.drawText(badge.adjusted(pxF(6 + 14 + 4), 0, -pxF(6), 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    const QRectF plot = plotRect();
    const qint64 top = topValueCents(m_history);
    // Grid lines at every third of the top value.
    p.setPen(QPen(ClientColors::fg(0.07), 1));
    for (int k = 0; k <= 3; ++k) {
        const double y = plot.bottom() - plot.height() * k / 3.0;
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    Q_UNUSED(top);

    QPainterPath line;
    for (int i = 0; i < n; ++i) {
        if (i == 0)
            line.moveTo(pointAt(i));
        else
            line.lineTo(pointAt(i));
    }
    // The area under the line.
    if (n >= 2) {
        // A copy, because closing the area down to the plot's bottom must not add those edges to
        // the stroked line.
        QPainterPath area = line;
        area.lineTo(QPointF(pointAt(n - 1).x(), plot.bottom()));
        area.lineTo(QPointF(pointAt(0).x(), plot.bottom()));
        area.closeSubpath();
        QLinearGradient fill(QPointF(0, plot.top()), QPointF(0, plot.bottom()));
        fill.setColorAt(0.0, trendAlpha(accent, 0.30));
        fill.setColorAt(0.7, trendAlpha(accent, 0.04));
        fill.setColorAt(1.0, trendAlpha(accent, 0.0));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(area);
        // Runs left to right, so the colour follows the month's position, not its amount.
        QLinearGradient stroke(QPointF(plot.left(), 0), QPointF(plot.right(), 0));
        stroke.setColorAt(0.0, kTrendGreen);
        stroke.setColorAt(1.0, kTrendOrange);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QBrush(stroke), pxF(2.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(line);
    }

    // The touched month's indicator under the dots.
    if (m_touched && *m_touched < n) {
        const QPointF at = pointAt(*m_touched);
        QPen dash(trendAlpha(accent, 0.4), pxF(1.5));
        // Dash lengths count in pen widths: 4 × 1.5 px gives 6 px dashes and gaps.
        dash.setDashPattern({4, 4});
        p.setPen(dash);
        p.drawLine(QPointF(at.x(), plot.top()), QPointF(at.x(), plot.bottom()));
    }
    // Dots: the months in green, the latest larger in orange with a ring of the ground.
    p.setPen(Qt::NoPen);
    for (int i = 0; i + 1 < n; ++i) {
        p.setBrush(kTrendGreen);
        p.drawEllipse(pointAt(i), pxF(2.5), pxF(2.5));
    }
    const QPointF last = pointAt(n - 1);
    // This disc of radius 6.5 under the dot of 4.5 leaves a 2 px ring that parts the dot from the
    // line.
    p.setBrush(ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface());
    p.drawEllipse(last, pxF(6.5), pxF(6.5));
    p.setBrush(kTrendOrange);
    p.drawEllipse(last, pxF(4.5), pxF(4.5));

    // Bottom labels.
    p.setFont(ui::TextStyle::of(10, 500).font());
    p.setPen(ClientColors::fg(0.45));
    const double labelTop = plot.bottom() + pxF(6);
    for (int x : labelledIndexes(n)) {
        const QString label = revenue_text::chartLabel(m_history.at(x));
        if (label.isEmpty()) continue;
        const QPointF at = pointAt(x);
        const double w = pxF(44);
        double left = at.x() - w / 2;
        Qt::Alignment align = Qt::AlignHCenter;
        if (n > 1 && x == 0) {
            // Centred on x = 10, the 44 px box would begin at -12 and be cut off; the first label
            // starts at the widget's left edge instead, and the last ends at the right one.
            left = at.x() - pxF(kTrendSidePad);
            align = Qt::AlignLeft;
        } else if (n > 1 && x == n - 1) {
            left = at.x() + pxF(kTrendSidePad) - w;
            align = Qt::AlignRight;
        }
        p.drawText(QRectF(left, labelTop, w, pxF(kLabelBand) - pxF(6)), align | Qt::AlignTop, label);
    }

    // The tooltip over the touched month.
    if (m_touched && *m_touched < n) {
        const QPointF at = pointAt(*m_touched);
        // Drawn last, so the marker and the box cover the line, the dots and the labels.
        p.setPen(QPen(Qt::white, pxF(2)));
        p.setBrush(accent);
        p.drawEllipse(at, pxF(5), pxF(5));
        const QString text = tooltipText(*m_touched);
        const QFont font = ui::TextStyle::of(11, 700).font();
        const QFontMetricsF fm(font);
        // The text has 16 px of padding until the cap: up to 110 px fits whole in the 120 px box,
        // and longer text is elided.
        const double w = std::min(pxF(120), fm.horizontalAdvance(text) + pxF(16));
        const double h = fm.height() + pxF(10);
        const QRectF box(at.x() - w / 2, at.y() - h - pxF(10), w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(kTrendNavy);
        p.drawRoundedRect(box, pxF(8), pxF(8));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, w - pxF(10)));
    }
}
