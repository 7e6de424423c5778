/*
 * Loads the statistics of one post and shows them as a snippet, a views figure, total tiles and
 * two time charts. The screen's load() fetches the reply, stores either the data or an error, and
 * lets render() pick one of three bodies (content, spinner, error) for the scroll area. content()
 * turns the stored reply into widgets, handing the timeline points to each InsightsChart together
 * with a function for the value and one for the tooltip. The functions in the insights namespace
 * hold the rules for time, scale, labels and pointer, and they paint without a widget. The
 * painting and the hit test share one plot rectangle, so the point found under the pointer is the
 * one drawn there. The closing registration lets the page registry open the screen by name.
 */
#include "screens/community/post_insights_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "screens/community/community_side_kit.h"
#include "screens/shell/page_registry.h"
#include "services/client_service.h"
#include "utils/reply_details.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/wheel_pull_refresh.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cmath>

namespace {

using IL1 = QLatin1StringView;

// These are unscaled sizes: the px() or pxF() at each use adapts them, so do not scale them here
// as well.
constexpr double kInsightsChartHeight = 160;
constexpr double kInsightsBottomBand = 26;
constexpr double kInsightsMaxWidth = 600;

// Reads a count without failing: a missing key, null or a number sent as text gives 0, and a
// number goes through the int clamp. A count that is absent therefore looks the same as a real
// zero, so callers that must tell them apart check contains() first, as the participants tile
// does.
int insightsInt(const QJsonObject& map, const char* key) {
    const QJsonValue v = map.value(IL1(key));
    if (v.isDouble()) return json::clampToInt(v.toDouble());
    return 0;
}

// The colour is taken by value, so the caller's own colour keeps its alpha.
QColor insightsAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// A card of the page: rounded, surface fill, thin border.
QWidget* insightsCard(const QString& name) {
    // The card has no parent yet; the layout it is added to gives it one.
    auto* card = new QWidget();
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground, true);
    // The selector uses the object name, so fill and border stay on the card and do not spread to
    // the labels inside it. The name must therefore be set on the widget and be usable as a style
    // sheet id.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
                            .arg(name, ClientColors::surface().name(), ClientColors::border().name(QColor::HexArgb))
                            .arg(px(14)));
    return card;
}

// One statistic: icon, number and label in the tile's colour on its tint.
QWidget* insightsTile(const QString& name, const QString& label, int value, const QString& icon, const QColor& color) {
    auto* tile = new QWidget();
    tile->setObjectName(name);
    tile->setAttribute(Qt::WA_StyledBackground, true);
    // One colour gives the whole tile: 8 % alpha for the fill, 15 % for the border, full strength
    // for icon and number. HexArgb keeps the alpha, which the plain name() would drop.
    tile->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
                            .arg(name, insightsAlpha(color, 0.08).name(QColor::HexArgb), insightsAlpha(color, 0.15).name(QColor::HexArgb))
                            .arg(px(12)));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(px(14), px(12), px(14), px(12));
    column->setSpacing(px(4));
    auto* mark = new QLabel();
    const int s = px(20);
    mark->setFixedSize(s, s);
    mark->setPixmap(QPixmap::fromImage(IconLibrary::renderTinted(IconLibrary::setIconPath(icon), s, color, 1.0)));
    column->addWidget(mark);
    auto* number = community_side::plainText(QString::number(value), ui::TextStyle::of(20, 800, color));
    number->setObjectName(name + QStringLiteral("Value"));
    column->addWidget(number);
    column->addWidget(community_side::plainText(label, ui::TextStyle::of(12, 500, ClientColors::textSecondary())));
    return tile;
}

// Where the chart's plot lies in a canvas.
QRectF insightsPlot(const QSizeF& canvas) {
    // At scale 1 a canvas of 520 x 160 gives a plot from x 4 to 516 and y 8 to 134 (160 - 8 - 26 =
    // 126 high); the 26 below hold the bottom labels. Painting, indexAt() and the accessible items
    // all take their positions from here, so change the insets in this place only.
    return QRectF(pxF(4), pxF(8), canvas.width() - pxF(8), canvas.height() - pxF(8) - pxF(kInsightsBottomBand));
}

}  // namespace

// ---------------------------------------------------------------------------
// Time and chart rules

namespace insights {

// Turns a backend time into local time, or nothing when the text is empty or unreadable. Callers
// leave out the label in that case.
std::optional<QDateTime> parseLocal(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    static const QRegularExpression negativeOffset(QStringLiteral("-\\d\\d:\\d\\d$"));
    QString t = text;
    // A time without a zone counts as UTC: "T10:00:00" becomes "T10:00:00Z". Without this Qt would
    // read it as local time and shift it by the viewer's offset. A minus sign alone proves no
    // offset, since the date has hyphens too, hence the pattern that wants "-05:00" at the very
    // end.
    if (!t.endsWith(QLatin1Char('Z')) && !t.contains(QLatin1Char('+')) && !negativeOffset.match(t).hasMatch()) t += QLatin1Char('Z');
    QDateTime parsed = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!parsed.isValid()) parsed = QDateTime::fromString(t, Qt::ISODate);
    if (!parsed.isValid()) return std::nullopt;
    return parsed.toLocalTime();
}

// Pads to two digits: 7 gives "07", while longer numbers stay whole.
QString two(int value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); }

// Short label for the axis: "14:00" for hour buckets, day/month for any other bucket name. An
// absent time gives an empty text.
QString bucketLabel(const std::optional<QDateTime>& time, const QString& bucket) {
    if (!time) return {};
    if (bucket == QLatin1String("hour")) {
        const QDateTime local = time->toLocalTime();
        return two(local.time().hour()) + QLatin1Char(':') + two(local.time().minute());
    }
    // Day buckets are labelled by their UTC date. A bucket starting at midnight UTC would be 19:00
    // of the day before for a viewer at UTC-5, so the local date would name the wrong day; this
    // undoes the local conversion of parseLocal().
    const QDateTime utc = time->toUTC();
    return two(utc.date().day()) + QLatin1Char('/') + two(utc.date().month());
}

// Label for tooltips and the peak pill. Hour buckets gain the date ("03/05 14:00"), because a
// timeline may span several days; day buckets are already complete with the short label.
QString bucketLabelFull(const std::optional<QDateTime>& time, const QString& bucket) {
    if (!time) return {};
    if (bucket != QLatin1String("hour")) return bucketLabel(time, bucket);
    const QDateTime local = time->toLocalTime();
    return two(local.date().day()) + QLatin1Char('/') + two(local.date().month()) + QLatin1Char(' ') + two(local.time().hour()) +
           QLatin1Char(':') + two(local.time().minute());
}

QString fmtDateTime(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    return two(local.date().day()) + QLatin1Char('/') + two(local.date().month()) + QLatin1Char('/') +
           QString::number(local.date().year()) + QLatin1Char(' ') + two(local.time().hour()) + QLatin1Char(':') +
           two(local.time().minute());
}

// A point without a readable time is kept with an empty time: it still takes its place and value
// in the chart, only its label is blank.
TimelinePoint TimelinePoint::fromMap(const QJsonObject& map) {
    TimelinePoint p;
    const QJsonValue t = map.value(IL1("t"));
    if (t.isString()) p.time = parseLocal(t.toString());
    p.views = insightsInt(map, "views");
    p.likes = insightsInt(map, "likes");
    p.comments = insightsInt(map, "comments");
    p.shares = insightsInt(map, "shares");
    p.saves = insightsInt(map, "saves");
    return p;
}

// Keeps the points in the order of the reply and does not sort them; the chart spaces them evenly
// by index, not by time. A missing timeline gives an empty list, and entries that are not objects
// are skipped.
QList<TimelinePoint> timelineOf(const QJsonObject& reply) {
    QList<TimelinePoint> out;
    for (const QJsonValue& v : reply.value(IL1("timeline")).toObject().value(IL1("points")).toArray())
        if (v.isObject()) out.append(TimelinePoint::fromMap(v.toObject()));
    return out;
}

// Falls back to "day", the bucket whose labels show dates, when the reply names none.
QString bucketOf(const QJsonObject& reply) {
    const QJsonValue b = reply.value(IL1("timeline")).toObject().value(IL1("bucket"));
    return b.isString() ? b.toString() : QStringLiteral("day");
}

// Leaves 20 % of air above the highest value: a maximum of 10 gives 12. With no values or only
// zeros it returns 4, because the geometry divides by this number and a zero would break it.
double yTop(const QList<double>& values) {
    double most = 0;
    for (double v : values) most = std::max(most, v);
    return most > 0 ? most * 1.2 : 4;
}

// Thins the axis labels so they do not run into each other. Up to 6 points all are labelled;
// beyond that every step-th one, and the last in any case. With n = 30 the step is 5, which picks
// 0, 5, 10, 15, 20 and 29.
bool hasBottomLabel(int b, int n) {
    if (b < 0 || b >= n) return false;
    const int step = n <= 6 ? 1 : (n + 5) / 6;
    if (b == n - 1) return true;
    if (b % step != 0) return false;
    // Drops a regular label that stands closer than one step to the last one: in the example 25 is
    // only 4 away from 29, so it gives way.
    return !(step >= 2 && n - 1 - b < step);
}

// Finds the point nearest to a pointer position, using x alone. With a plot from 4 to 516 and 5
// points, x = 200 gives 196 / 512 * 4 = 1.53, rounded to index 2. Fewer than two points give
// nothing, which also avoids a division by count - 1 = 0 when inverting the spacing.
std::optional<int> indexAt(const QSizeF& canvas, int count, double x) {
    if (count < 2) return std::nullopt;
    const QRectF plot = insightsPlot(canvas);
    // A margin of 6 px beyond each end still counts, so the first and last point are easy to
    // reach; the clamp below brings such positions back to a valid index.
    if (x < plot.left() - pxF(6) || x > plot.right() + pxF(6)) return std::nullopt;
    const double at = (x - plot.left()) / plot.width() * (count - 1);
    return std::clamp(int(std::lround(at)), 0, count - 1);
}

namespace {

// Where each point of a chart lies in a canvas.
struct ChartGeometry {
    QRectF plot;
    QList<double> values;
    double top = 4;
    // Needs at least two values, since it divides by n - 1; the painters return early below that.
    // Screen y grows downwards, so the value is subtracted from the bottom: half of top lands at
    // mid-height.
    QPointF at(int i) const {
        const int n = int(values.size());
        return QPointF(plot.left() + plot.width() * i / double(n - 1), plot.bottom() - plot.height() * values.at(i) / top);
    }
};

ChartGeometry chartGeometry(const QSizeF& canvas, const ChartData& data) {
    ChartGeometry g;
    g.plot = insightsPlot(canvas);
    g.values.reserve(data.points.size());
    // One value per point, 0 when no value function is set, so an index is valid in both lists.
    for (const TimelinePoint& point : data.points) g.values.append(data.value ? data.value(point) : 0.0);
    g.top = yTop(g.values);
    return g;
}

// The line through the points. Long timelines: each 3 px column keeps its
// lowest and highest point (in their order), so the shape stays while the
// painter strokes a few hundred segments at most.
QPolygonF chartLine(const ChartGeometry& g) {
    const int n = int(g.values.size());
    QPolygonF line;
    line.reserve(n);
    // Up to 120 points the width stays 0, which means no reduction: each point goes into the line
    // as it is.
    const double columnWidth = n > 120 ? pxF(3) : 0.0;
    // The loop advances inside its body, by one point or by a whole column. As j starts at i + 1,
    // it moves on in each round and must end.
    for (int i = 0; i < n;) {
        const QPointF first = g.at(i);
        if (columnWidth <= 0) {
            line.append(first);
            ++i;
            continue;
        }
        const int column = int(first.x() / columnWidth);
        QPointF low = first, high = first;
        int j = i + 1;
        for (; j < n; ++j) {
            const QPointF q = g.at(j);
            if (int(q.x() / columnWidth) != column) break;
            // A larger y is lower on the screen, so "low" collects the greatest y. Points at y
            // 100, 40 and 90 in one column leave 100 and 40, and the 90 is dropped.
            if (q.y() > low.y()) low = q;
            if (q.y() < high.y()) high = q;
        }
        if (j - i == 1) {
            line.append(first);
        } else {
            // Both extremes go in by ascending x; otherwise the line would run backwards within
            // the column. In a flat column both are the same point, which is then added twice
            // without visible effect.
            line.append(low.x() <= high.x() ? low : high);
            line.append(low.x() <= high.x() ? high : low);
        }
        i = j;
    }
    // The reduction can drop the very last point. It is put back so that the line reaches the
    // right edge of the plot, where the filled area goes down to the baseline.
    if (!line.isEmpty() && line.last() != g.at(n - 1)) line.append(g.at(n - 1));
    return line;
}

// The grid, the filled line and the bottom labels: what does not change
// with the pointer.
void paintChartBase(QPainter& p, const QSizeF& canvas, const ChartData& data, const ChartGeometry& g) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF& plot = g.plot;
    const int n = int(g.values.size());
    // Grid lines every top / 3.
    p.setPen(QPen(insightsAlpha(ClientColors::textSecondary(), 0.15), 1));
    for (int i = 0; i <= 3; ++i) {
        const double y = plot.bottom() - plot.height() * i / 3.0;
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    // The grid is drawn even for a timeline too short to make a line; from here on the geometry
    // needs two points.
    if (n < 2) return;
    const QPolygonF line = chartLine(g);
    QPolygonF area = line;
    // Closes the shape along the baseline, right corner first, because the line has just ended on
    // the right. The reverse order would make the outline cross itself.
    area.append(QPointF(plot.right(), plot.bottom()));
    area.append(QPointF(plot.left(), plot.bottom()));
    QLinearGradient fill(0, plot.top(), 0, plot.bottom());
    fill.setColorAt(0, insightsAlpha(data.color, 0.30));
    fill.setColorAt(0.7, insightsAlpha(data.color, 0.04));
    fill.setColorAt(1, insightsAlpha(data.color, 0.0));
    // The fill's top edge lies under the line: no smoothing needed there.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(area);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Bevel joins: round ones cost a curve at every one of hundreds of short segments.
    p.setPen(QPen(data.color, pxF(2.5), Qt::SolidLine, Qt::RoundCap, n > 60 ? Qt::BevelJoin : Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A smoothed wide stroke is rasterised over its whole bounding box with
    // all of its edges, so one long polyline costs far more than short runs
    // of it; the runs share their end points and the round caps close the
    // seams (the pen is opaque, so the overlap does not show).
    constexpr int kRun = 8;
    // Each run takes 9 points and the next starts on the ninth. A line of 20 points gives 0 to 8,
    // 8 to 16 and 16 to 19; stepping by 9 instead would leave gaps. The condition k + 1 < size
    // prevents a last run of a single point.
    for (qsizetype k = 0; k + 1 < line.size(); k += kRun)
        p.drawPolyline(line.constData() + k, int(std::min<qsizetype>(kRun + 1, line.size() - k)));
    // The bottom labels.
    QFont small = ui::TextStyle::of(10, 400).font();
    p.setFont(small);
    p.setPen(ClientColors::textSecondary());
    const QFontMetricsF fm(small);
    for (int b = 0; b < n; ++b) {
        if (!hasBottomLabel(b, n)) continue;
        const QString label = bucketLabel(data.points.at(b).time, data.bucket);
        const double w = fm.horizontalAdvance(label);
        double x = g.at(b).x() - w / 2;
        // A label is centred under its point, then pushed inwards so that the first and last ones
        // are not cut off at the canvas edge.
        x = std::clamp(x, 0.0, canvas.width() - w);
        // drawText() with a point expects the baseline, so the ascent is added to put the top of
        // the text 6 px below the plot.
        p.drawText(QPointF(x, plot.bottom() + pxF(6) + fm.ascent()), label);
    }
}

// The hovered point: the dashed guide, the ringed dot and the tooltip.
void paintChartHover(QPainter& p, const QSizeF& canvas, const ChartData& data, const ChartGeometry& g, std::optional<int> hovered) {
    const int n = int(g.values.size());
    // The index may come from a caller with other data, so it is checked against this chart's
    // values before anything is read with it.
    if (n < 2 || !hovered || *hovered < 0 || *hovered >= n) return;
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF& plot = g.plot;
    const QPointF at = g.at(*hovered);
    QPen dashed(insightsAlpha(data.color, 0.4), 1);
    // Dash lengths count in pen widths; with a pen of 1 that is 4 on and 4 off.
    dashed.setDashPattern({4, 4});
    p.setPen(dashed);
    p.drawLine(QPointF(at.x(), plot.top()), QPointF(at.x(), plot.bottom()));
    p.setPen(QPen(Qt::white, pxF(2)));
    p.setBrush(data.color);
    p.drawEllipse(at, pxF(5), pxF(5));
    const QString tip = data.tooltip ? data.tooltip(data.points.at(*hovered)) : QString();
    if (tip.isEmpty()) return;
    QFont bold = ui::TextStyle::of(12, 700).font();
    p.setFont(bold);
    const QFontMetricsF tfm(bold);
    const double maxWidth = pxF(120);
    // Measures the text wrapped at 120 px; the height of 1000 only leaves room to grow. The flags
    // must match those of the drawing below, or the text could wrap differently from its card.
    const QRectF textBox = tfm.boundingRect(QRectF(0, 0, maxWidth, 1000), Qt::AlignCenter | Qt::TextWordWrap, tip);
    QRectF card(0, 0, textBox.width() + pxF(16), textBox.height() + pxF(10));
    card.moveCenter(QPointF(at.x(), 0));
    // The card sits 10 px above the dot but never leaves the top of the canvas. With the dot at y
    // 30 and a card 40 high, 30 - 40 - 10 = -20 becomes 0, and the card then covers the dot.
    card.moveTop(std::max(0.0, at.y() - card.height() - pxF(10)));
    if (card.left() < 0) card.moveLeft(0);
    // Checked after the left edge, so on a canvas narrower than the card the right edge wins.
    if (card.right() > canvas.width()) card.moveRight(canvas.width());
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::isLight() ? QColor(0x1F, 0x1F, 0x24) : QColor(0xF4, 0xF4, 0xF6));
    p.drawRoundedRect(card, pxF(8), pxF(8));
    p.setPen(ClientColors::isLight() ? Qt::white : QColor(0x14, 0x14, 0x18));
    // Takes off the same padding that was added to the card's size: 8 on each side makes the 16, 5
    // above and below the 10.
    p.drawText(card.adjusted(pxF(8), pxF(5), -pxF(8), -pxF(5)), Qt::AlignCenter | Qt::TextWordWrap, tip);
}

}  // namespace

// Paints only what the pointer does not change; the widget keeps the result as an image.
// paintChartPointer() must be given the same canvas size and data, or the dot would miss the line.
void paintChartLayer(QPainter& p, const QSizeF& canvas, const ChartData& data) {
    paintChartBase(p, canvas, data, chartGeometry(canvas, data));
}

void paintChartPointer(QPainter& p, const QSizeF& canvas, const ChartData& data, std::optional<int> hovered) {
    if (!hovered) return;
    paintChartHover(p, canvas, data, chartGeometry(canvas, data), hovered);
}

// Both layers in one go on one painter, with the geometry worked out once for the two.
void paintChart(QPainter& p, const QSizeF& canvas, const ChartData& data, std::optional<int> hovered) {
    const ChartGeometry g = chartGeometry(canvas, data);
    paintChartBase(p, canvas, data, g);
    paintChartHover(p, canvas, data, g, hovered);
}

}  // namespace insights

// ---------------------------------------------------------------------------
// The chart widget

InsightsChart::InsightsChart(insights::ChartData data, QWidget* parent) : QWidget(parent), m_data(std::move(data)) {
    setObjectName(QStringLiteral("insightsChart"));
    // Without tracking, Qt reports moves only while a button is held, and the tooltip would not
    // follow a plain hover.
    setMouseTracking(true);
    setFixedHeight(px(kInsightsChartHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize InsightsChart::sizeHint() const { return QSize(px(520), px(kInsightsChartHeight)); }

// Moves that stay nearest to the same point end here, so they cause no repaint.
void InsightsChart::setHovered(std::optional<int> index) {
    if (index == m_hover) return;
    m_hover = index;
    update();
}

void InsightsChart::paintEvent(QPaintEvent*) {
    // The grid, line and labels are painted once per size, ratio and theme
    // into an image; a pointer move only blits it and adds the hovered point.
    const qreal ratio = devicePixelRatioF();
    const bool light = ClientColors::isLight();
    // The size is compared with the same expression that creates the image, so fractional ratios
    // round alike: 101 * 1.5 gives 152 in both places. The data is not part of the check: a chart
    // receives it on construction, and content() builds new charts for a new reply. Code that
    // changes m_data in place would also have to clear m_base.
    if (m_base.isNull() || m_base.size() != size() * ratio || m_baseRatio != ratio || m_baseLight != light) {
        m_base = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter opens, so that the layer is drawn in logical coordinates but at
        // full device resolution.
        m_base.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels; without the fill they would show between the lines.
        m_base.fill(Qt::transparent);
        // This painter ends with the block, before the image is drawn onto the widget.
        QPainter base(&m_base);
        insights::paintChartLayer(base, QSizeF(size()), m_data);
        m_baseRatio = ratio;
        m_baseLight = light;
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_base);
    insights::paintChartPointer(p, QSizeF(size()), m_data, m_hover);
}

void InsightsChart::mouseMoveEvent(QMouseEvent* e) {
    // Leaving the plot sideways yields no index, which clears the tooltip while the pointer is
    // still inside the widget.
    setHovered(insights::indexAt(QSizeF(size()), int(m_data.points.size()), e->position().x()));
}

void InsightsChart::leaveEvent(QEvent*) { setHovered(std::nullopt); }

// Describes one point to assistive technology as a full-height strip around its x. With a 512 px
// plot and 5 points the spacing is 128, so each strip reaches 64 to both sides, cut at the
// widget's edge. An index out of range returns an empty item.
kit_accessible::PaintedItems::Item InsightsChart::accessibleItem(int index) const {
    Item item;
    if (index < 0 || index >= m_data.points.size()) return item;
    const insights::TimelinePoint& point = m_data.points.at(index);
    // simplified() turns the line break of the interactions tooltip into a space, so the name
    // reads as one sentence.
    item.name = (m_data.tooltip ? m_data.tooltip(point) : QString()).simplified();
    const QRectF plot = insightsPlot(QSizeF(size()));
    const int n = int(m_data.points.size());
    const double x = n > 1 ? plot.left() + plot.width() * index / double(n - 1) : plot.center().x();
    // At least 2 px to each side, so the points of a dense timeline keep an area; neighbouring
    // strips may then overlap.
    const double half = n > 1 ? std::max(2.0, plot.width() / double(n - 1) / 2) : plot.width() / 2;
    item.rect = QRectF(x - half, 0, 2 * half, height()).toAlignedRect().intersected(rect());
    item.role = QAccessible::ListItem;
    item.selected = m_hover == index;
    return item;
}

// ---------------------------------------------------------------------------
// The screen

PostInsightsScreen::PostInsightsScreen(core::ProviderContainer& container, QString postId, QJsonObject post, QWidget* parent)
    : QWidget(parent), m_container(container), m_postId(std::move(postId)), m_post(std::move(post)) {
    setObjectName(QStringLiteral("postInsightsScreen"));
    setProperty("surfaceName", QStringLiteral("PostInsightsScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppModuleBar(AppLang::t(QStringLiteral("Statistiche post")), QString(), {}, {}, this, AppModuleBarExit::back));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("insightsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);  // always scrollable: a pull refreshes short pages too
    ui::clearScrollBackground(m_scroll);
    column->addWidget(m_scroll, 1);
    // The refresh callback can run after the page is gone, so it holds a guarded pointer rather
    // than a bare this.
    QPointer<PostInsightsScreen> self(this);
    m_pull = WheelPullRefresh::whileRunning(m_scroll, this, [self]() -> QCoro::Task<void> {
        if (self) co_await self->load();
    });
    // Shows the spinner at once: with neither data nor error the body is "loading". The render()
    // inside load() then finds the same state and leaves it alone.
    render();
    platform::runDetached(load());
}

// The order matters: data comes first, so a failed refresh keeps the numbers on screen instead of
// replacing them with the error. Having no error yet also counts as loading, which covers the time
// before the first request.
QString PostInsightsScreen::shownBody() const {
    if (m_data) return QStringLiteral("content");
    if (m_loading || !m_error) return QStringLiteral("loading");
    return QStringLiteral("error");
}

// A failure without a status, such as a lost connection, falls through to the network text, as do
// statuses other than 404 and 403.
QString PostInsightsScreen::errorText() const {
    if (m_status == 404) return AppLang::t(QStringLiteral("Post non trovato"));
    if (m_status == 403) return AppLang::t(QStringLiteral("Solo l'autore può vedere le statistiche"));
    return AppLang::t(QStringLiteral("Errore di rete"));
}

// Used for the first load, the pull and the retry. A failure ends in the page's state, not in an
// exception to the caller.
QCoro::Task<void> PostInsightsScreen::load() {
    // Loading is only flagged while there is nothing to show; a refresh keeps the present content.
    m_loading = !m_data.has_value();
    m_error.reset();
    m_status.reset();
    render();
    QPointer<PostInsightsScreen> self(this);
    QJsonObject reply;
    // The failure is carried out of the handler, so that success and error both pass the check for
    // a living page before they touch a member.
    std::exception_ptr failure;
    try {
        // Read inside the try, so a missing service takes the same path as a failed request. The
        // local shared pointer keeps the service alive during the wait.
        const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        if (!service) throw std::runtime_error("no client service");
        reply = co_await service->getPostInsights(m_postId);
    } catch (...) {
        failure = std::current_exception();
    }
    // The page can be closed while the request runs. This check must stay directly after the wait,
    // before the first use of a member.
    if (!self) co_return;
    m_loading = false;
    if (!failure) {
        m_data = reply;
    } else {
        m_status = replyStatusOf(failure);
        // With older numbers on screen the error body will not appear, so a toast is the only sign
        // that the refresh failed.
        if (m_data) showAppToast(this, AppLang::t(QStringLiteral("Aggiornamento non riuscito")), ToastOptions::errorIf(true));
        m_error = QStringLiteral("failed");
    }
    render();
}

// Chooses the body from the state and swaps it into the scroll area. An unchanged spinner or error
// returns early, which keeps the spinner from being replaced by a new one.
void PostInsightsScreen::render() {
    const QString shown = shownBody();
    // The content is built again only with new data; a state change alone keeps it.
    if (shown == m_shown && shown != QLatin1String("content")) return;
    m_shown = shown;
    QWidget* body = nullptr;
    if (shown == QLatin1String("content")) {
        body = content();
    } else if (shown == QLatin1String("loading")) {
        body = new QWidget();
        auto* box = new QVBoxLayout(body);
        box->addStretch();
        box->addWidget(new KitSpinner(24), 0, Qt::AlignHCenter);
        box->addStretch();
    } else {
        // Only the author may see them: nothing to try again.
        LoadErrorView::Options look;
        look.messageName = QStringLiteral("insightsError");
        look.retryName = QStringLiteral("insightsRetry");
        // An empty status also differs from 403, so the retry shows after a network failure.
        look.retryShown = m_status != 403;
        auto* failed = new LoadErrorView(errorText(), look);
        QPointer<PostInsightsScreen> self(this);
        connect(failed, &LoadErrorView::retryRequested, this, [self] {
            if (self) platform::runDetached(self->load());
        });
        body = failed;
    }
    body->setAutoFillBackground(false);
    // The scroll area takes ownership and deletes the body it held before, so no pointer into an
    // old body may be kept.
    m_scroll->setWidget(body);
}

// Needs m_data to be set, which render() ensures by asking shownBody() first. The returned widget
// has no parent; the caller hands it to the scroll area.
QWidget* PostInsightsScreen::content() {
    const QJsonObject data = *m_data;
    const QJsonObject post = data.value(IL1("post")).toObject();
    const QJsonObject totals = data.value(IL1("totals")).toObject();
    const QString bucket = insights::bucketOf(data);
    const QList<insights::TimelinePoint> points = insights::timelineOf(data);

    auto* host = new QWidget();
    auto* outer = new QHBoxLayout(host);
    outer->setContentsMargins(px(16), px(16), px(16), px(24));
    auto* page = new QWidget();
    // The page takes the width up to its limit because of its stretch of 100; the empty stretches
    // share the rest. Of 1000 px at scale 1, the margins leave 968, the page takes 600 and each
    // side gets 184.
    page->setMaximumWidth(px(kInsightsMaxWidth));
    outer->addStretch();
    outer->addWidget(page, 100);
    outer->addStretch();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));

    // The snippet.
    auto* snippet = insightsCard(QStringLiteral("insightsSnippet"));
    auto* sbox = new QVBoxLayout(snippet);
    sbox->setContentsMargins(px(16), px(14), px(16), px(14));
    // Three sources in turn: the preview of the reply, the text of the post the page was opened
    // with, then a fixed placeholder. Trimming first makes a text of blanks count as empty.
    QString preview = post.value(IL1("content_preview")).toString().trimmed();
    if (preview.isEmpty()) preview = m_post.value(IL1("content")).toString().trimmed();
    if (preview.isEmpty()) preview = QStringLiteral("(nessun testo)");
    auto* text = community_side::plainText(preview, ui::TextStyle::of(14, 500, ClientColors::textPrimary()));
    text->setObjectName(QStringLiteral("insightsSnippetText"));
    text->setWordWrap(true);
    // Limits the label to three lines of its own font, with 2 px to spare; longer text is cut off
    // there.
    text->setMaximumHeight(int(QFontMetricsF(text->font()).lineSpacing() * 3) + px(2));
    sbox->addWidget(text);
    // An absent or unreadable time leaves out the whole line rather than showing an empty date.
    if (const std::optional<QDateTime> at = insights::parseLocal(post.value(IL1("created_at")).toString())) {
        auto* when = community_side::plainText(AppLang::tArgs(QStringLiteral("Pubblicato il {d}"), {{QStringLiteral("d"), insights::fmtDateTime(*at)}}),
                                   ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
        when->setObjectName(QStringLiteral("insightsPublished"));
        sbox->addWidget(when);
    }
    column->addWidget(snippet);

    // The views.
    auto* hero = insightsCard(QStringLiteral("insightsViews"));
    auto* hbox = new QVBoxLayout(hero);
    hbox->setContentsMargins(px(18), px(16), px(18), px(16));
    hbox->setSpacing(px(4));
    auto* caption = community_side::plainText(QStringLiteral("VISUALIZZAZIONI"), ui::TextStyle::of(11, 700, ClientColors::textSecondary()));
    hbox->addWidget(caption);
    auto* views = community_side::plainText(QString::number(insightsInt(totals, "views")), ui::TextStyle::of(36, 800, ClientColors::textPrimary()));
    views->setObjectName(QStringLiteral("insightsViewsValue"));
    hbox->addWidget(views);
    auto* reached = community_side::plainText(AppLang::tArgs(QStringLiteral("Persone raggiunte (ultimi 30 giorni): {n}"),
                                                 {{QStringLiteral("n"), QString::number(insightsInt(totals, "unique_viewers"))}}),
                                  ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
    reached->setObjectName(QStringLiteral("insightsReached"));
    hbox->addWidget(reached);
    column->addWidget(hero);

    // The totals, two to a row.
    struct Tile {
        // The pointers refer to string literals, which live as long as the program. The key serves
        // twice, for the number in the totals and for the tile's object name, so renaming it
        // changes both.
        const char* label;
        const char* key;
        const char* icon;
        QColor color;
    };
    QList<Tile> tiles{{"Mi piace", "likes", "heart-fill", QColor(0xF4, 0x72, 0xB6)},
                      {"Commenti", "comments", "chat-fill", QColor(0x60, 0xA5, 0xFA)},
                      {"Condivisioni", "shares", "send-fill", QColor(0x4A, 0xDE, 0x80)},
                      {"Salvataggi", "saves", "archive", QColor(0xAB, 0x47, 0xBC)},
                      {"Menzioni", "mentions", "at", ClientColors::warning().isValid() ? ClientColors::warning() : QColor(0xFA, 0xCC, 0x15)}};
    // Depends on the key being there, not on its value: a total of 0 participants still gets its
    // tile.
    if (totals.contains(IL1("participants")))
        tiles.append({"Partecipanti", "participants", "people", ClientColors::success().isValid() ? ClientColors::success() : QColor(0x22, 0xC5, 0x5E)});
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(px(10));
    grid->setVerticalSpacing(px(10));
    for (int i = 0; i < tiles.size(); ++i) {
        const Tile& t = tiles.at(i);
        // Fills row by row: tile 5 goes to row 2, column 1. Without the participants tile the last
        // row has only its left cell filled.
        grid->addWidget(insightsTile(QStringLiteral("insightsTile_") + QString::fromLatin1(t.key), AppLang::t(QString::fromUtf8(t.label)),
                                     insightsInt(totals, t.key), QString::fromLatin1(t.icon), t.color),
                        i / 2, i % 2);
    }
    // Equal stretch keeps both columns the same width whatever the length of the labels.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    // The two charts.
    const auto chartCard = [&](const QString& name, const QString& title, const QColor& color,
                               std::function<double(const insights::TimelinePoint&)> value,
                               std::function<QString(const insights::TimelinePoint&)> tooltip, QWidget* trailing) {
        auto* card = insightsCard(name);
        auto* box = new QVBoxLayout(card);
        box->setContentsMargins(px(16), px(14), px(16), px(12));
        box->setSpacing(px(10));
        auto* head = new QHBoxLayout();
        head->addWidget(community_side::plainText(title, ui::TextStyle::of(14, 700, ClientColors::textPrimary())), 1);
        if (trailing) head->addWidget(trailing);
        box->addLayout(head);
        // A line needs two points. The replacement text has the chart's height, so the card is as
        // tall as one with a chart.
        if (points.size() < 2) {
            auto* few = community_side::plainText(AppLang::t(QStringLiteral("Dati insufficienti per il grafico")),
                                      ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
            few->setObjectName(QStringLiteral("insightsTooFew"));
            few->setAlignment(Qt::AlignCenter);
            few->setFixedHeight(px(kInsightsChartHeight));
            box->addWidget(few);
        } else {
            // The chart gets its own copy of the points and takes over the functions, because it
            // lives on after this method has returned.
            auto* chart = new InsightsChart({color, bucket, points, std::move(value), std::move(tooltip)});
            // Replaces the name given in the chart's constructor, so the two charts can be told
            // apart.
            chart->setObjectName(name + QStringLiteral("Chart"));
            chart->setAccessibleName(title);
            box->addWidget(chart);
        }
        column->addWidget(card);
    };
    QWidget* peak = nullptr;
    if (data.contains(IL1("peak"))) {
        // Uses the same label rule as the tooltips, so the pill and the tooltip of the peak's
        // bucket show the same text.
        const QString at = insights::bucketLabelFull(insights::parseLocal(data.value(IL1("peak")).toObject().value(IL1("t")).toString()), bucket);
        auto* pill = community_side::plainText(AppLang::tArgs(QStringLiteral("Picco {l}"), {{QStringLiteral("l"), at}}),
                                   ui::TextStyle::of(11.5, 700, AppColors::primary()));
        pill->setObjectName(QStringLiteral("insightsPeak"));
        pill->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; padding: %3px %4px;")
                                .arg(insightsAlpha(AppColors::primary(), 0.15).name(QColor::HexArgb))
                                .arg(px(10))
                                .arg(px(3))
                                .arg(px(9)));
        peak = pill;
    }
    chartCard(QStringLiteral("insightsViewsCard"), AppLang::t(QStringLiteral("Visualizzazioni nel tempo")), AppColors::primary(),
              [](const insights::TimelinePoint& p) { return double(p.views); },
              [bucket](const insights::TimelinePoint& p) -> QString {
                  return insights::bucketLabelFull(p.time, bucket) + QStringLiteral(" · ") + QString::number(p.views) +
                         QStringLiteral(" visualizzazioni");
              },
              peak);
    // The bucket is captured by value here, as in the views chart: the tooltip runs on hover, long
    // after the local variable is gone. The line shows the sum of interactions, the tooltip its
    // parts.
    chartCard(QStringLiteral("insightsInteractionsCard"), AppLang::t(QStringLiteral("Interazioni nel tempo")), QColor(0x60, 0xA5, 0xFA),
              [](const insights::TimelinePoint& p) { return double(p.interactions()); },
              [bucket](const insights::TimelinePoint& p) -> QString {
                  return insights::bucketLabelFull(p.time, bucket) + QStringLiteral("\nMi piace ") + QString::number(p.likes) +
                         QStringLiteral(" · Commenti ") + QString::number(p.comments) + QStringLiteral(" · Condivisioni ") +
                         QString::number(p.shares) + QStringLiteral(" · Salvataggi ") + QString::number(p.saves);
              },
              nullptr);
    auto* note = community_side::plainText(QStringLiteral("Le visualizzazioni vengono conteggiate solo dall'introduzione delle statistiche; i post "
                                              "pubblicati prima partono da zero."),
                               ui::TextStyle::of(11.5, 400, ClientColors::textSecondary()));
    note->setWordWrap(true);
    column->addWidget(note);
    // Takes up the spare height, so on a short page the cards stay at the top instead of spreading
    // out.
    column->addStretch();
    return host;
}

// ---------------------------------------------------------------------------

namespace {

// The constant exists for its initialiser, which registers the page during static initialisation;
// no other call is needed.
const bool kPostInsightsRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("PostInsightsScreen"), [](const PageArgs& args) -> QWidget* {
        // An absent post becomes an empty object. The page can then still load by its id, and only
        // the snippet loses one of its fallbacks.
        const QJsonObject post = QJsonObject::fromVariantMap(args.values.value(QStringLiteral("post")).toMap());
        return new PostInsightsScreen(args.container, args.values.value(QStringLiteral("postId")).toString(), post);
    });
    return true;
}();

}  // namespace
