/*
 * Builds the strength part of the progress page as a tree of Qt widgets and later updates its
 * figures without rebuilding it. The constructor picks an empty card or a set of cards from the
 * input's layout and data, and the builder functions record in Parts the views they create that
 * show figures. It also stores a shape string; refresh compares the new input's shape with it and
 * either writes the new figures through the pointers in Parts or returns false and leaves the
 * widgets alone. Best lifts are painted by LiftRowView, which measures its texts from the right
 * edge inwards. The free functions at the end map area keys, trends and lifts to names, colours
 * and texts for both the cards and the painted rows.
 */
#include "widgets/progress/progress_strength_section.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "icons/app_svg_icon.h"
#include "l10n/app_lang.h"
#include "widgets/elided_label.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel_bits.h"
#include "widgets/progress/progress_charts.h"
#include "widgets/wrap_layout.h"

#include <QFontMetricsF>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

QString strengthSectionText(const char* text) { return AppLang::t(QString::fromUtf8(text)); }

}  // namespace

// The views of the section that show a figure, kept so that new figures of
// the same kind land on them.
struct StrengthSection::Parts {
    // A pointer stays null when the area has no such view: with fewer than two points there is no
    // mark, count or sparkline, and a narrow row never has a mark. refresh therefore tests these
    // before use. The widgets belong to their Qt parents, so nothing here is deleted through
    // Parts.
    struct Area {
        TrendMark* mark = nullptr;
        ProgressCount* count = nullptr;
        Sparkline* spark = nullptr;
        QLabel* footer = nullptr;
    };
    ProgressCount* overall = nullptr;
    TrendMark* trendMark = nullptr;
    QLabel* trendLabel = nullptr;
    TimeSeriesChart* chart = nullptr;
    QHash<QString, Area> areas;  // by key
    QList<LiftRowView*> lifts;
};

namespace {

using StrengthParts = StrengthSection::Parts;

// The object name doubles as the key into the carried counts, so renaming a count also cuts it off
// from its carried value. Without an entry `from` stays empty, which keeps "nothing carried"
// distinct from a carried 0.
ProgressCount* strengthCount(const StrengthSectionInput& in, const QString& name, double value, const ui::TextStyle& style) {
    std::optional<double> from;
    if (in.carry.counts.contains(name)) from = in.carry.counts.value(name);
    auto* count = new ProgressCount(value, [](double v) -> QString { return signedText(v, 1) + QStringLiteral("%"); }, style, from);
    count->setObjectName(name);
    return count;
}

// Writes only when the text differs, so a refresh with the same figures leaves the label
// untouched. A null label is ignored.
void strengthSetText(QLabel* label, const QString& text) {
    if (!label) return;
    // An elided label is compared and set by its full text, because the text it displays may be
    // the shortened one.
    if (auto* elided = qobject_cast<ElidedLabel*>(label)) {
        if (elided->fullText() != text) elided->setFullText(text);
    } else if (label->text() != text) {
        label->setText(text);
    }
}

// The dashed line where an area has too few points.
class FlatDash : public QWidget {
public:
    explicit FlatDash(QColor color) : m_color(std::move(color)) {
        setObjectName(QStringLiteral("flatDash"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is solid because the dashes are drawn one by one below. The round caps reach 1
        // px past each end of a dash, which the 4 px margins leave room for.
        p.setPen(QPen(m_color, pxF(2), Qt::SolidLine, Qt::RoundCap));
        const double y = height() / 2.0, end = width() - pxF(4);
        // Dashes of 4 px start every 10 px and the last one is cut at `end`. At scale 1 a width of
        // 78 gives end = 74 and seven dashes starting at 4, 14, … 64; at a width of 70 the dash at
        // 64 stops at 66. A widget of 8 px or less draws nothing.
        for (double x = pxF(4); x < end; x += pxF(10)) p.drawLine(QPointF(x, y), QPointF(std::min(x + pxF(4), end), y));
    }

private:
    QColor m_color;
};

// The 32 × 32 badge of an area: its colour at 14 % and its icon.
class CategoryBadge : public QWidget {
public:
    explicit CategoryBadge(const QString& key) : m_key(key) { setFixedSize(px(32), px(32)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colour is looked up on each paint rather than stored, so a repaint picks up the
        // current light or dark variant.
        const QColor color = strengthColor(m_key);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(color, 0.14));
        p.drawRoundedRect(QRectF(rect()), pxF(10), pxF(10));
        const double s = pxF(17);
        AppSvgIcon::paintAsset(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), strengthIconAsset(m_key), color);
    }

private:
    QString m_key;
};

QList<double> strengthValuesOf(const QList<TimePoint>& points) {
    QList<double> out;
    out.reserve(points.size());
    for (const TimePoint& p : points) out.append(p.value);
    return out;
}

// --- chart card ------------------------------------------------------------------------------------

TimeSeriesParams strengthChartParams(const StrengthSectionInput& in) {
    TimeSeriesParams params;
    for (const StrengthSeries& series : in.summary.series)
        if (!series.points.isEmpty())
            params.series.append(ChartSeries{strengthName(series.key), strengthColor(series.key), series.points});
    params.axisLabel = [](double v) -> QString {
        // The tolerance lets a tick with a small rounding error, such as 2.0000000001, count as
        // whole and lose its decimal, while 2.5 keeps one.
        const bool whole = std::abs(v - std::round(v)) < 1e-9;
        return signedText(v, whole ? 0 : 1) + QStringLiteral("%");
    };
    params.tooltipValue = [](double v) -> QString { return signedText(v, 1) + QStringLiteral("%"); };
    params.fillArea = false;
    params.includeZero = true;
    params.minSpan = 4;
    return params;
}

// Creates the average figure, its trend and the chart, and records them in parts for refresh.
// Compact puts the legend on a line of its own under the figure; otherwise it shares the figure's
// line at the right.
QWidget* strengthChartCard(const StrengthSectionInput& in, StrengthParts& parts, bool compact) {
    const StrengthSummary& s = in.summary;
    auto* card = new ProgressCard(compact ? QMargins(14, 14, 14, 10) : QMargins(20, 18, 20, 14));
    card->setObjectName(QStringLiteral("strength-chart-card"));
    auto* figure = new QHBoxLayout();
    figure->setSpacing(0);
    parts.overall = strengthCount(in, QStringLiteral("strength-overall"), s.progress,
                                  ui::TextStyle::of(compact ? 28 : 34, 800, progress_ink::strong()));
    figure->addWidget(parts.overall, 0, Qt::AlignBottom);
    figure->addSpacing(px(12));
    auto* side = new QVBoxLayout();
    side->setSpacing(px(2));
    side->addWidget(ui::text(strengthSectionText("Progresso medio"), ui::TextStyle::of(12.5, 600, progress_ink::secondary())));
    auto* trendLabel = ui::text(strengthTrendLabel(s.trend), ui::TextStyle::of(12.5, 700, progress_ink::trend(s.trend)));
    trendLabel->setObjectName(QStringLiteral("strength-trend"));
    parts.trendLabel = trendLabel;
    parts.trendMark = new TrendMark(s.trend, 15);
    side->addLayout(ui::hbox({parts.trendMark, ui::gap(5), trendLabel, ui::stretch()}));
    figure->addLayout(side);
    // Must follow addLayout: setAlignment only affects a layout that is already an item of
    // `figure`.
    figure->setAlignment(side, Qt::AlignBottom);
    auto* legendBox = new QWidget();
    legendBox->setObjectName(QStringLiteral("strength-legend"));
    auto* legend = new WrapLayout(px(14), px(6), legendBox);
    legend->setContentsMargins(0, 0, 0, 0);
    // Uses the same test as strengthChartParams, so each swatch has its series in the chart. The
    // legend is not kept in Parts and refresh never touches it; that works because the shape
    // string tells an empty series from a filled one, so a change of swatches forces a rebuild.
    for (const StrengthSeries& series : s.series)
        if (!series.points.isEmpty()) legend->addWidget(progressLegendSwatch(strengthColor(series.key), strengthName(series.key), false));
    if (compact) {
        figure->addStretch(1);
        card->column()->addLayout(figure);
        card->column()->addSpacing(px(10));
        card->column()->addWidget(legendBox);
        card->column()->addSpacing(px(10));
    } else {
        figure->addStretch(1);
        figure->addWidget(legendBox, 0, Qt::AlignBottom);
        card->column()->addLayout(figure);
        card->column()->addSpacing(px(18));
    }
    auto* chart = new TimeSeriesChart(strengthChartParams(in));
    chart->setObjectName(QStringLiteral("strength-chart"));
    parts.chart = chart;
    // The reveal state is looked up by object name, so the name has to be set before this line.
    if (const auto it = in.carry.reveals.constFind(chart->objectName()); it != in.carry.reveals.cend())
        chart->carryReveal(it->first, it->second);
    card->column()->addWidget(chart, 1);
    return card;
}

// --- categories ------------------------------------------------------------------------------------

QWidget* sparkOrDash(const StrengthSeries& series, double height, StrengthParts::Area& area) {
    if (series.points.size() >= 2) {
        auto* spark = new Sparkline(strengthValuesOf(series.points), strengthColor(series.key), height);
        spark->setObjectName(QStringLiteral("spark-") + series.key);
        area.spark = spark;
        return spark;
    }
    auto* dash = new FlatDash(ClientColors::fg(0.12));
    if (height > 0) dash->setFixedHeight(px(height));
    return dash;
}

QWidget* categoryCard(const StrengthSectionInput& in, StrengthParts& parts, const StrengthSeries& series) {
    // The reference points into the hash, and a later insertion may move its values. It is valid
    // here because no other area is added until this card is finished.
    StrengthParts::Area& area = parts.areas[series.key];
    auto* card = new ProgressCard(QMargins(16, 14, 16, 14));
    card->setObjectName(QStringLiteral("cat-") + series.key);
    auto* head = new QHBoxLayout();
    head->setSpacing(px(10));
    head->addWidget(new CategoryBadge(series.key));
    auto* name = homeElided(strengthName(series.key), ui::TextStyle::of(14, 700, progress_ink::strong()));
    head->addWidget(name, 1);
    // The same limit of two points as in sparkOrDash, so on a card the mark, the count and the
    // sparkline are either all present or all null.
    if (series.points.size() >= 2) {
        area.mark = new TrendMark(series.trend, 15);
        head->addWidget(area.mark);
        area.count = strengthCount(in, QStringLiteral("cat-progress-") + series.key, series.progress,
                                   ui::TextStyle::of(14, 800, progress_ink::trend(series.trend)));
        head->addWidget(area.count);
    }
    card->column()->addLayout(head);
    card->column()->addSpacing(px(10));
    const bool wide = in.layout == ProgressLayout::wide;
    // In the wide layout the line takes the spare height of the card, with 40 px as its minimum;
    // in the medium layout it is 44 px high and does not stretch.
    QWidget* line = sparkOrDash(series, wide ? 0 : 44, area);
    if (wide) line->setMinimumHeight(px(40));
    card->column()->addWidget(line, wide ? 1 : 0);
    card->column()->addSpacing(px(8));
    auto* footer = homeElided(strengthCategoryFooter(series), ui::TextStyle::of(12, 500, progress_ink::muted()));
    footer->setObjectName(QStringLiteral("cat-footer"));
    area.footer = footer;
    card->column()->addWidget(footer);
    return card;
}

// The areas in one card, a row each (narrow windows).
class CategoryList : public ProgressCard {
public:
    CategoryList() : ProgressCard(QMargins(14, 0, 14, 0)) {}
    // Filled by categoryList in display order, which the separators rely on. The widgets are owned
    // through the card's layout, not by this list.
    QList<QWidget*> rows;

protected:
    void paintEvent(QPaintEvent* e) override {
        ProgressCard::paintEvent(e);
        QPainter p(this);
        p.setPen(QPen(ClientColors::fg(0.07), 1));
        // Starts at 1 because a separator lies on the top edge of a row and the first row needs
        // none. Positions are read from the rows at paint time, so the lines follow a resize.
        // Child widgets paint over their parent, and the lines show because the rows are plain
        // widgets without a background of their own.
        for (int i = 1; i < rows.size(); ++i) p.drawLine(rows.at(i)->x(), rows.at(i)->y(), rows.at(i)->geometry().right(), rows.at(i)->y());
    }
};

// The narrow counterpart of categoryCard. It fills the same Area entry but creates no TrendMark,
// so here the trend shows only in the colour of the count.
QWidget* categoryRow(const StrengthSectionInput& in, StrengthParts& parts, const StrengthSeries& series) {
    StrengthParts::Area& area = parts.areas[series.key];
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("cat-") + series.key);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(13), 0, px(13));
    line->setSpacing(0);
    line->addWidget(new CategoryBadge(series.key));
    line->addSpacing(px(10));
    auto* text = new QVBoxLayout();
    text->setSpacing(px(2));
    text->addWidget(homeElided(strengthName(series.key), ui::TextStyle::of(14, 700, progress_ink::strong())));
    auto* footer = homeElided(strengthCategoryFooter(series), ui::TextStyle::of(12, 500, progress_ink::muted()));
    footer->setObjectName(QStringLiteral("cat-footer"));
    area.footer = footer;
    text->addWidget(footer);
    line->addLayout(text, 1);
    line->addSpacing(px(10));
    QWidget* spark = sparkOrDash(series, 30, area);
    // Sparkline and dash get the same fixed size, so the column lines up between areas with and
    // without data.
    spark->setFixedSize(px(78), px(30));
    line->addWidget(spark);
    line->addSpacing(px(12));
    QWidget* value;
    if (series.points.size() >= 2) {
        area.count = strengthCount(in, QStringLiteral("cat-progress-") + series.key, series.progress,
                                   ui::TextStyle::of(14, 800, progress_ink::trend(series.trend)));
        value = area.count;
    } else {
        // The placeholder is not recorded in the area. It needs no refresh, since reaching two
        // points changes the shape and leads to new cards.
        auto* none = ui::text(QStringLiteral("—"), ui::TextStyle::of(14, 700, progress_ink::muted()));
        none->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value = none;
    }
    // The fixed width keeps the sparklines to its left aligned whatever the length of the value;
    // the stretch inside pushes the value to the right edge.
    auto* holder = new QWidget();
    holder->setFixedWidth(px(58));
    auto* right = new QHBoxLayout(holder);
    right->setContentsMargins(0, 0, 0, 0);
    right->addStretch(1);
    right->addWidget(value);
    line->addWidget(holder);
    return row;
}

QWidget* categoryList(const StrengthSectionInput& in, StrengthParts& parts) {
    auto* card = new CategoryList();
    card->setObjectName(QStringLiteral("strength-categories"));
    for (const StrengthSeries& series : in.summary.series) {
        QWidget* row = categoryRow(in, parts, series);
        card->rows.append(row);
        card->column()->addWidget(row);
    }
    return card;
}

// --- top lifts -------------------------------------------------------------------------------------

}  // namespace

// --- best lift row ---------------------------------------------------------------------------------

LiftRowView::LiftRowView(TopLift lift, bool firstInColumn, bool withSparkline, QWidget* parent)
    : QWidget(parent), m_first(firstInColumn), m_sparkColumn(withSparkline), m_reveal(new ChartReveal(this)) {
    setObjectName(QStringLiteral("lift-row"));
    setFixedHeight(px(60));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The reveal drives only the sparkline, so its steps cause no repaint in a row that shows
    // none.
    connect(m_reveal, &ChartReveal::changed, this, [this] {
        if (m_spark) update();
    });
    // Comes last because setLift reads m_sparkColumn and uses m_reveal, both of which must be set
    // up by then.
    setLift(std::move(lift));
}

void LiftRowView::setLift(TopLift lift) {
    m_lift = std::move(lift);
    // Decided anew for each lift: a row in a two-column grid still drops its sparkline when the
    // new lift has fewer than two history values, and the name gets the room. This is why the
    // shape string need not cover the history.
    m_spark = m_sparkColumn && m_lift.history.size() >= 2;
    m_trend = liftTrend(m_lift);
    // The row paints its texts itself and has no child labels, so name and weight are given here
    // for assistive tools. weightText reads m_lift, which must already hold the new lift.
    setAccessibleName(m_lift.name + QStringLiteral(", ") + weightText());
    if (m_spark) {
        size_t seed = 0x11f7;
        // Mixes the values in sequence, with each step depending on the seed so far, so the same
        // values in another order normally give another key. Only the history goes in: a changed
        // weight or name alone leaves the key as it was.
        for (double v : m_lift.history) seed ^= size_t(qHash(v)) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        m_reveal->setKey(seed);
    }
    update();
}

QString LiftRowView::weightText() const { return liftWeightText(m_lift); }

QString LiftRowView::subText() const {
    QString sub = strengthName(m_lift.category);
    if (m_lift.date) sub += QStringLiteral(" · ") + shortDate(*m_lift.date);
    return sub;
}

QString LiftRowView::progressText() const {
    // Tied to m_trend rather than to the number, so that the text is missing exactly when the mark
    // is.
    return m_trend ? signedText(m_lift.progressPct, 1) + QStringLiteral("%") : QString();
}

// Space is handed out from the right: weight and trend first, then the sparkline, and the name
// gets the rest. At scale 1 with W = 400 and a weight 80 px wide, textRight is 306, the sparkline
// spans 234 to 306, textRight becomes 222 and the name has 207 px from x = 15.
void LiftRowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width(), H = height();
    if (!m_first) {
        p.setPen(QPen(ClientColors::fg(0.07), 1));
        // The half pixel puts the 1 px pen on the centre of the first pixel row; at y = 0
        // antialiasing would spread it over the edge.
        p.drawLine(QPointF(0, 0.5), QPointF(W, 0.5));
    }
    const QColor tint = strengthColor(m_lift.category);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRect(QRectF(0, (H - pxF(30)) / 2, pxF(3), pxF(30)));

    // The right column: the weight over the trend.
    const QFont weightFont = ui::TextStyle::of(14, 800).font();
    const QFont pctFont = ui::TextStyle::of(12, 700).font();
    const QFontMetricsF wm(weightFont), pm(pctFont);
    const QString weight = weightText();
    const QString pct = progressText();
    const double mark = pxF(13);
    double right = wm.horizontalAdvance(weight);
    // The column is as wide as the wider of its two lines, so neither the weight nor the mark with
    // its percentage runs into the sparkline or the name.
    if (m_trend) right = std::max(right, mark + pxF(4) + pm.horizontalAdvance(pct));
    const double top = (H - (wm.height() + pxF(2) + (m_trend ? pm.height() : 0))) / 2;
    p.setFont(weightFont);
    p.setPen(progress_ink::strong());
    p.drawText(QRectF(W - right, top, right, wm.height()), Qt::AlignRight | Qt::AlignVCenter, weight);
    if (m_trend) {
        const double y = top + wm.height() + pxF(2);
        const double pw = pm.horizontalAdvance(pct);
        p.setFont(pctFont);
        p.setPen(progress_ink::trend(*m_trend));
        p.drawText(QRectF(W - pw, y, pw, pm.height()), Qt::AlignRight | Qt::AlignVCenter, pct);
        // The mark is placed from the width of the percentage, so it stays 4 px to the left of the
        // text however many digits that has.
        TrendMark::paintMark(p, QRectF(W - pw - pxF(4) - mark, y + (pm.height() - mark) / 2, mark, mark), *m_trend);
    }
    double textRight = W - right - pxF(14);
    if (m_spark) {
        const QRectF box(textRight - pxF(72), (H - pxF(28)) / 2, pxF(72), pxF(28));
        Sparkline::paintValues(p, box, m_lift.history, tint, m_reveal->progress());
        textRight = box.left() - pxF(12);
    }
    // The name over its area and day, cut with an ellipsis.
    const double left = pxF(15);
    // Clamped because in a very narrow row the right column and the sparkline can use up the whole
    // width, which would give a negative text width.
    const double room = std::max(0.0, textRight - left);
    const QFont nameFont = ui::TextStyle::of(14, 700).font();
    const QFont subFont = ui::TextStyle::of(12, 500).font();
    const QFontMetricsF nm(nameFont), sm(subFont);
    const double textTop = (H - (nm.height() + pxF(2) + sm.height())) / 2;
    p.setFont(nameFont);
    p.setPen(progress_ink::strong());
    p.drawText(QRectF(left, textTop, room, nm.height()), Qt::AlignLeft | Qt::AlignVCenter, nm.elidedText(m_lift.name, Qt::ElideRight, room));
    p.setFont(subFont);
    p.setPen(progress_ink::muted());
    p.drawText(QRectF(left, textTop + nm.height() + pxF(2), room, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               sm.elidedText(subText(), Qt::ElideRight, room));
}

namespace {

QWidget* topLiftsCard(const QList<TopLift>& lifts, int columns, StrengthParts& parts) {
    auto* card = new ProgressCard(QMargins(20, 18, 20, 8));
    card->setObjectName(QStringLiteral("top-lifts"));
    auto* head = ui::hbox({ui::text(strengthSectionText("Carichi migliori"), ui::TextStyle::of(15, 800, progress_ink::strong())), ui::gap(10),
                           ui::text(strengthSectionText("nel periodo"), ui::TextStyle::of(12.5, 500, progress_ink::muted())), ui::stretch()});
    head->setAlignment(Qt::AlignBottom);
    card->column()->addLayout(head);
    card->column()->addSpacing(px(6));
    auto* grid = new QHBoxLayout();
    grid->setSpacing(px(28));
    // A column without lifts still gets its stack and its share of the width, so a single lift in
    // a two-column grid fills only the left half.
    for (const QList<int>& column : liftColumns(int(lifts.size()), columns)) {
        auto* stack = new QVBoxLayout();
        stack->setSpacing(0);
        for (int i = 0; i < column.size(); ++i) {
            // The index within the column, not the one in the list, decides about the line on top.
            // Sparklines are allowed only from two columns up, so the narrow layout has none.
            auto* row = new LiftRowView(lifts.at(column.at(i)), i == 0, columns >= 2);
            parts.lifts.append(row);  // in the lifts' order: the columns follow it
            stack->addWidget(row);
        }
        // Keeps the rows of a shorter column at the top instead of spreading them over the height
        // of the longer one.
        stack->addStretch(1);
        grid->addLayout(stack, 1);
    }
    card->column()->addLayout(grid);
    return card;
}

QWidget* strengthEntered(int order, QWidget* card) { return new HomeEntrance(order, card); }

}  // namespace

QString strengthName(const QString& key) {
    if (key == QLatin1String("upper_body")) return AppLang::t(QStringLiteral("Parte alta"));
    if (key == QLatin1String("lower_body")) return AppLang::t(QStringLiteral("Parte bassa"));
    return AppLang::t(QStringLiteral("Cardio"));
}

// The badge, chart line, legend, sparkline and lift bar of an area share this colour. Keys other
// than the two body halves get the cardio colour, matching the fallback in strengthName and
// strengthIconAsset.
QColor strengthColor(const QString& key) {
    const bool light = ClientColors::isLight();
    if (key == QLatin1String("upper_body")) return QColor::fromRgba(light ? 0xFF2563EB : 0xFF5B8DEF);
    if (key == QLatin1String("lower_body")) return QColor::fromRgba(light ? 0xFF15803D : 0xFF1F9D55);
    return QColor::fromRgba(light ? 0xFFDB2777 : 0xFFD9559A);
}

QString strengthIconAsset(const QString& key) {
    if (key == QLatin1String("upper_body")) return AppSvgIcons::liftingWeights;
    if (key == QLatin1String("lower_body")) return AppSvgIcons::warmUp31;
    return AppSvgIcons::cardio;
}

// A trend other than "up" or "down", an empty one included, reads as stable.
QString strengthTrendLabel(const QString& trend) {
    if (trend == QLatin1String("up")) return AppLang::t(QStringLiteral("In crescita"));
    if (trend == QLatin1String("down")) return AppLang::t(QStringLiteral("In calo"));
    return AppLang::t(QStringLiteral("Stabile"));
}

// The limits of 2, 1 and 0 points are those that decide the card's contents: with one point the
// dash is shown and the footer tells what is lacking. Unlike strengthName, this tests for the
// cardio key itself, so an unknown key without points gets the general text.
QString strengthCategoryFooter(const StrengthSeries& series) {
    if (series.points.size() >= 2)
        return AppLang::tArgs(QStringLiteral("{n} allenamenti"), {{QStringLiteral("n"), int(series.points.size())}});
    if (series.points.size() == 1) return AppLang::t(QStringLiteral("Un allenamento: serve il secondo"));
    if (series.key == QLatin1String("cardio")) return AppLang::t(QStringLiteral("Nessun cardio nel periodo"));
    return AppLang::t(QStringLiteral("Nessun allenamento nel periodo"));
}

std::optional<QString> liftTrend(const TopLift& lift) {
    // Below 0.05 the change would round to 0.0 at the one decimal shown, so no trend is given.
    // Beyond that the limits are strict: 0.04 gives none, 0.3 and 0.5 give "stable", 0.6 gives
    // "up" and -0.6 gives "down".
    if (lift.history.size() < 2 || std::abs(lift.progressPct) < 0.05) return std::nullopt;
    if (lift.progressPct > 0.5) return QStringLiteral("up");
    if (lift.progressPct < -0.5) return QStringLiteral("down");
    return QStringLiteral("stable");
}

QList<QList<int>> liftColumns(int count, int columns) {
    QList<QList<int>> out;
    // Guards the division below against zero or negative column counts.
    columns = std::max(1, columns);
    // Integer division rounded up. Five lifts in two columns give per = (5 + 1) / 2 = 3, hence 0,
    // 1, 2 and 3, 4. One lift in two columns gives 0 and an empty list; the result has `columns`
    // lists even when count is 0.
    const int per = (count + columns - 1) / columns;
    for (int c = 0; c < columns; ++c) {
        QList<int> column;
        for (int i = c * per; i < std::min(count, (c + 1) * per); ++i) column.append(i);
        out.append(column);
    }
    return out;
}

QString liftWeightText(const TopLift& lift) {
    QString text = formatKg(lift.weight);
    if (lift.reps >= 1) text += QStringLiteral(" × ") + QString::number(lift.reps);
    return text;
}

namespace {

// What decides which cards the section has: two inputs of the same shape
// differ only in the figures the cards show.
QByteArray strengthShapeOf(const StrengthSectionInput& in) {
    const StrengthSummary& s = in.summary;
    QByteArray out = QByteArray::number(int(in.layout));
    // Without a trend the constructor builds only the empty card, so the lifts and series are left
    // out and changes in them do not force a rebuild. One workout day is told apart because its
    // texts differ.
    if (!s.hasTrend()) return out + (s.workoutDays == 1 ? "|almost" : "|empty");
    for (const StrengthSeries& series : s.series)
        out += '|' + series.key.toUtf8() + QByteArray::number(std::min<qsizetype>(series.points.size(), 2));
    // Only the number of lifts counts: a row can take over a different lift through setLift.
    out += "|lifts" + QByteArray::number(in.lifts.size());
    return out;
}

}  // namespace

StrengthSection::StrengthSection(const StrengthSectionInput& in, QWidget* parent)
    : QWidget(parent), m_parts(std::make_unique<Parts>()), m_shape(strengthShapeOf(in)) {
    const StrengthSummary& s = in.summary;
    Parts& parts = *m_parts;
    setObjectName(QStringLiteral("strength-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    // Returns early with the pointers in Parts still null and its lists empty. refresh has the
    // matching early exit.
    if (!s.hasTrend()) {
        const bool almost = s.workoutDays == 1;
        QWidget* empty = progressEmptyCard(
            AppIcons::workout, almost ? strengthSectionText("Ci sei quasi") : strengthSectionText("La tua forza, allenamento dopo allenamento"),
            almost ? strengthSectionText("Hai registrato un allenamento con i pesi: completane un altro e qui vedi come cresce la tua forza.")
                   : strengthSectionText("Completa 2 allenamenti con i pesi e qui vedi come cresce la tua forza."),
            strengthSectionText("Vai agli allenamenti"), in.goWorkouts, in.layout != ProgressLayout::narrow);
        empty->setObjectName(QStringLiteral("strength-empty"));
        column->addWidget(strengthEntered(5, empty));
        return;
    }
    switch (in.layout) {
    case ProgressLayout::narrow: {
        QWidget* chart = strengthChartCard(in, parts, true);
        // The card's height is fixed, and the chart inside has the stretch, so it takes what the
        // figure and the legend leave.
        chart->setFixedHeight(px(300));
        column->addWidget(strengthEntered(5, chart));
        column->addWidget(strengthEntered(6, categoryList(in, parts)));
        break;
    }
    case ProgressLayout::medium: {
        QWidget* chart = strengthChartCard(in, parts, false);
        chart->setFixedHeight(px(340));
        column->addWidget(strengthEntered(5, chart));
        auto* row = new QHBoxLayout();
        row->setSpacing(px(12));
        for (const StrengthSeries& series : s.series) row->addWidget(strengthEntered(6, categoryCard(in, parts, series)), 1);
        column->addLayout(row);
        break;
    }
    case ProgressLayout::wide: {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(16));
        QWidget* chart = strengthChartCard(in, parts, false);
        chart->setMinimumHeight(px(380));
        row->addWidget(strengthEntered(5, chart), 1);
        auto* side = new QWidget();
        side->setObjectName(QStringLiteral("strength-side"));
        side->setFixedWidth(px(340));
        auto* stack = new QVBoxLayout(side);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(px(12));
        int order = 6;
        // Here the cards are stacked, so each takes the next entrance order: 6 for the first, 7
        // for the second. The medium layout has them side by side and gives them the same order 6.
        for (const StrengthSeries& series : s.series) stack->addWidget(strengthEntered(order++, categoryCard(in, parts, series)), 1);
        row->addWidget(side);
        column->addLayout(row);
        break;
    }
    }
    if (!in.lifts.isEmpty()) {
        column->addSpacing(px(4));  // 16 apart
        column->addWidget(strengthEntered(8, topLiftsCard(in.lifts, in.layout == ProgressLayout::narrow ? 1 : 2, parts)));
    }
}

// Defined here because unique_ptr needs the complete Parts to delete it, and the header only
// declares that type.
StrengthSection::~StrengthSection() = default;

bool StrengthSection::refresh(const StrengthSectionInput& in) {
    // Has to come before the first change, so that a false result leaves the section as it was.
    // m_shape needs no update afterwards, since it equals the new shape.
    if (strengthShapeOf(in) != m_shape) return false;
    const StrengthSummary& s = in.summary;
    Parts& parts = *m_parts;
    // The texts of the empty card depend only on what the shape covers, so an equal shape means
    // there is nothing to write. The card keeps the goWorkouts callback it was built with.
    if (!s.hasTrend()) return true;
    if (parts.overall) parts.overall->setValue(s.progress);
    if (parts.trendMark) parts.trendMark->setTrend(s.trend);
    if (parts.trendLabel) {
        strengthSetText(parts.trendLabel, strengthTrendLabel(s.trend));
        // The trend sets the colour as well as the text, so the style is applied again along with
        // it.
        ui::TextStyle::of(12.5, 700, progress_ink::trend(s.trend)).apply(parts.trendLabel);
    }
    if (parts.chart) parts.chart->setParams(strengthChartParams(in));
    for (const StrengthSeries& series : s.series) {
        // constFind does not add an entry for an unknown key, as operator[] would.
        const auto it = parts.areas.constFind(series.key);
        if (it == parts.areas.cend()) continue;
        if (it->mark) it->mark->setTrend(series.trend);
        if (it->count) {
            it->count->setValue(series.progress);
            it->count->setColor(progress_ink::trend(series.trend));
        }
        if (it->spark) it->spark->setValues(strengthValuesOf(series.points));
        strengthSetText(it->footer, strengthCategoryFooter(series));
    }
    // Rows and lifts are matched by position, which relies on topLiftsCard having appended the
    // rows in the order of the list.
    for (int i = 0; i < parts.lifts.size() && i < in.lifts.size(); ++i) parts.lifts.at(i)->setLift(in.lifts.at(i));
    return true;
}

// The widget is returned without a parent, so the caller has to place it in a layout or otherwise
// take ownership.
QWidget* buildStrengthSection(const StrengthSectionInput& in) { return new StrengthSection(in); }
