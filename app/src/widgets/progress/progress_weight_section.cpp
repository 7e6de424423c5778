/*
 * Builds the weight part of the progress page from one WeightSectionInput and later writes new
 * figures onto the same widgets. The constructor picks the cards by layout and by which figures
 * are present, and the card builders note the widgets they make in Parts. weightShapeOf condenses
 * those choices into a key, which refresh compares before it touches anything: an equal key means
 * the noted widgets fit the new figures, a different one makes refresh return false. Text helpers
 * such as weightCaption and weightGoalValue serve both paths, so a built card and a refreshed one
 * read the same. The builders dereference optionals such as the current weight, so they must run
 * after the checks in the constructor.
 */
#include "widgets/progress/progress_weight_section.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/elided_label.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel_bits.h"
#include "widgets/progress/progress_charts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Decodes as UTF-8 because the Italian source texts hold characters such as "·" and "ù". The
// decoded text is also what AppLang::t looks up, so changing a literal here changes the lookup
// too.
QString weightSectionText(const char* text) { return AppLang::t(QString::fromUtf8(text)); }

}  // namespace

// The views of the section that show a figure, kept so that new figures of
// the same kind land on them.
struct WeightSection::Parts {
    // The pointers are borrowed: the widgets belong to Qt's parent tree, not to Parts. A pointer
    // stays null when its widget was not built, and the code that updates the widgets tests for
    // that.
    QHash<QString, ProgressCount*> counts;  // by name
    QLabel* caption = nullptr;
    QLabel* percent = nullptr;
    ProgressRing* ring = nullptr;
    QLabel* goalValue = nullptr;
    QLabel* distance = nullptr;
    QLabel* bmiBand = nullptr;
    // Null with fewer than two weigh-ins, when the chart card shows a notice instead.
    TimeSeriesChart* chart = nullptr;
    // Set only for a projection toward the goal that has a date. The text below it exists on each
    // projection card.
    QLabel* projectionDate = nullptr;
    QLabel* projectionText = nullptr;
};

namespace {

using WeightParts = WeightSection::Parts;

// A count in the section, taking over the number a count of the same name showed.
ProgressCount* weightCount(const WeightSectionInput& in, WeightParts& parts, const QString& name, double value,
                           std::function<QString(double)> format, const ui::TextStyle& style) {
    // One name does three jobs here: it finds the number carried over from the replaced section,
    // becomes the widget's object name, and is the key under which refresh finds the count. Change
    // a name in one of these places and the count no longer carries on or no longer updates.
    // Without a carried number, from stays empty.
    std::optional<double> from;
    if (in.carry.counts.contains(name)) from = in.carry.counts.value(name);
    auto* count = new ProgressCount(value, std::move(format), style, from);
    count->setObjectName(name);
    parts.counts.insert(name, count);
    return count;
}

// A new text on a kept label (only when it differs, so nothing is laid out for nothing).
void weightSetText(QLabel* label, const QString& text) {
    // A missing label is accepted, so refresh can pass entries of Parts without knowing which
    // cards were built.
    if (!label) return;
    // An elided label has to be compared and set through its full text, since what it displays may
    // be a shortened form that would differ from the new text each time.
    if (auto* elided = qobject_cast<ElidedLabel*>(label)) {
        if (elided->fullText() != text) elided->setFullText(text);
    } else if (label->text() != text) {
        label->setText(text);
    }
}

QString weightCaption(const WeightSectionInput& in) {
    // The current weight can exist without a dated weigh-in. In that case the caption names the
    // profile as its source instead of a day relative to in.today.
    const WeightStats& s = in.stats;
    return s.lastDate ? weightSectionText("ultima pesata · ") + relativeDay(*s.lastDate, in.today) : weightSectionText("dal tuo profilo");
}

QString weightGoalPercent(const WeightStats& s) {
    // Rounds to the nearest whole percent: a progress of 0.426 becomes 42.6 and reads "43%". With
    // no progress value it reads "0%", matching the ring, which falls back to 0 as well.
    return QString::number(std::lround(s.goalProgress.value_or(0) * 100)) + QStringLiteral("%");
}

// Needs a goal, as the optional is dereferenced unchecked. The hero card, the chart parameters and
// refresh each call it only after testing s.goal.
QString weightGoalValue(const WeightStats& s) { return weightSectionText("Obiettivo") + QLatin1Char(' ') + formatKg(*s.goal); }

// --- hero ----------------------------------------------------------------------------------------

QWidget* weightHero(const WeightSectionInput& in, WeightParts& parts) {
    // Puts the current weight on the left and the goal on the right, either as a button that sets
    // one or as a ring with its figures. It dereferences s.current, so it may run only after the
    // constructor has dealt with the empty case.
    const WeightStats& s = in.stats;
    auto* card = new ProgressCard(QMargins(20, 20, 20, 20));
    card->setObjectName(QStringLiteral("weight-hero"));
    auto* left = new QVBoxLayout();
    left->setSpacing(0);
    left->addWidget(homeElided(weightSectionText("Peso attuale"), ui::TextStyle::of(13, 600, progress_ink::secondary())));
    left->addSpacing(px(4));
    auto* count = weightCount(in, parts, QStringLiteral("weight-current"), *s.current,
                              [](double v) -> QString { return number_text::fixed(v, 1); },
                              ui::TextStyle::of(40, 800, progress_ink::strong()));
    auto* unit = ui::text(QStringLiteral("kg"), ui::TextStyle::of(17, 700, progress_ink::secondary()));
    auto* figure = ui::hbox({count, ui::gap(6), unit, ui::stretch()});
    // The number is set at 40 and the unit at 17. Aligning both to the bottom keeps "kg" at the
    // foot of the number instead of halfway up.
    figure->setAlignment(unit, Qt::AlignBottom);
    figure->setAlignment(count, Qt::AlignBottom);
    left->addLayout(figure);
    left->addSpacing(px(6));
    auto* under = homeElided(weightCaption(in), ui::TextStyle::of(12.5, 500, progress_ink::muted()));
    under->setObjectName(QStringLiteral("weight-caption"));
    parts.caption = under;
    left->addWidget(under);
    // Takes up the spare height when the goal block is the taller side, so the three texts stay
    // together at the top.
    left->addStretch(1);

    QWidget* right;
    // Without a goal, the percent, ring, goal value and distance entries in Parts stay null. That
    // is why the presence of a goal belongs to the shape: setting or removing one needs a
    // different widget here, not a new text.
    if (!s.goal) {
        auto* set = new AppActionButton(weightSectionText("Imposta obiettivo"), in.editGoal, AppActionVariant::neutral);
        set->setIcon(AppIcons::add);
        set->setObjectName(QStringLiteral("weight-set-goal"));
        right = set;
    } else {
        auto* block = new QWidget();
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        const double fraction = s.goalProgress.value_or(0);
        auto* percent = ui::text(weightGoalPercent(s), ui::TextStyle::of(16, 800, progress_ink::strong()));
        percent->setObjectName(QStringLiteral("goal-percent"));
        // The percent label is handed to the ring to be shown with it, but it is noted separately
        // as well. Refresh has to update both, the label with weightGoalPercent and the ring with
        // the raw fraction, or the two would disagree.
        auto* ring = new ProgressRing(fraction, 76, 7, percent);
        ring->setObjectName(QStringLiteral("goal-ring"));
        parts.percent = percent;
        parts.ring = ring;
        column->addWidget(ring, 0, Qt::AlignHCenter);
        column->addSpacing(px(8));
        auto* goal = ui::text(weightGoalValue(s), ui::TextStyle::of(12.5, 700, progress_ink::goalGreen()));
        goal->setObjectName(QStringLiteral("goal-value"));
        parts.goalValue = goal;
        goal->setAlignment(Qt::AlignHCenter);
        column->addWidget(goal, 0, Qt::AlignHCenter);
        auto* distance = ui::text(goalDistanceText(*s.current, *s.goal), ui::TextStyle::of(12, 500, progress_ink::muted()));
        distance->setObjectName(QStringLiteral("goal-distance"));
        parts.distance = distance;
        column->addWidget(distance, 0, Qt::AlignHCenter);
        // Wraps the finished block, so a press anywhere on the ring or its texts runs the same
        // editGoal callback as the button shown without a goal.
        auto* press = new Pressable(block, in.editGoal, 0.98);
        press->setObjectName(QStringLiteral("weight-goal"));
        press->setAccessibleName(weightSectionText("Obiettivo peso"));
        right = press;
    }
    auto* row = new QHBoxLayout();
    row->setSpacing(px(16));
    row->addLayout(left, 1);
    row->addWidget(right, 0, Qt::AlignTop | Qt::AlignRight);
    card->column()->addLayout(row);
    return card;
}

// --- tiles -----------------------------------------------------------------------------------------

// The statistics card: cells in rows with 1 px lines between rows and cells.
class WeightTiles : public ProgressCard {
public:
    // Has no margins of its own, so the cells reach the card's edges and the lines run the full
    // width. The cells bring their own padding. The two pointers are filled in by weightTiles and
    // stay null until then.
    WeightTiles() : ProgressCard(QMargins()) {}
    QGridLayout* grid = nullptr;
    QWidget* bmiRow = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override {
        // The base paints first, so the card's background doesn't cover the lines drawn below.
        ProgressCard::paintEvent(e);
        QPainter p(this);
        p.setPen(QPen(ClientColors::fg(0.07), 1));
        for (int r = 0; grid && r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c) {
                // Each cell draws its own left and top edge, except in the first column and first
                // row, so lines appear only between cells. With four cells in two columns, the
                // last one (row 1, column 1) draws both edges, while the first draws none. The
                // grid has zero spacing, so the edges of neighbours meet without gaps.
                QLayoutItem* item = grid->itemAtPosition(r, c);
                if (!item) continue;
                const QRect g = item->geometry();
                if (c > 0) p.drawLine(g.left(), g.top(), g.left(), g.bottom());
                if (r > 0) p.drawLine(g.left(), g.top(), g.right(), g.top());
            }
        // The BMI row sits outside the grid, so the loop doesn't reach it and its dividing line is
        // drawn here across the whole card.
        if (bmiRow && bmiRow->isVisible()) p.drawLine(0, bmiRow->y(), width(), bmiRow->y());
    }
};

QWidget* statCell(const WeightSectionInput& in, WeightParts& parts, const QString& label, std::optional<double> value,
                  std::function<QString(double)> format, const QString& emptyText, const QString& name) {
    auto* cell = new QWidget();
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(px(16), px(14), px(16), px(14));
    column->setSpacing(px(4));
    column->addWidget(homeElided(label, ui::TextStyle::of(12, 600, progress_ink::secondary())));
    const QString countName = name.isEmpty() ? QStringLiteral("stat-") + label : name;
    // A missing value gives a dash with an optional hint, such as "— servono più giorni". That
    // label isn't noted in Parts, so it can't turn into a count later. Refresh relies on the
    // shape, which records for each of these figures whether it is present.
    if (value) {
        auto* count = weightCount(in, parts, countName, *value, std::move(format), ui::TextStyle::of(19, 800, progress_ink::strong()));
        column->addWidget(count);
    } else {
        QString text = QStringLiteral("—");
        if (!emptyText.isEmpty()) text += QLatin1Char(' ') + emptyText;
        auto* none = homeElided(text, ui::TextStyle::of(14, 600, progress_ink::muted()));
        none->setObjectName(countName + QStringLiteral("-empty"));
        column->addWidget(none);
    }
    column->addStretch(1);
    return cell;
}

QWidget* weightTiles(const WeightSectionInput& in, WeightParts& parts, int columns) {
    // The constructor calls this only with two or more weigh-ins. The object names passed to
    // statCell must match the names listed in refresh.
    const WeightStats& s = in.stats;
    auto* card = new WeightTiles();
    card->setObjectName(QStringLiteral("weight-tiles"));
    auto* grid = new QGridLayout();
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    card->grid = grid;
    const auto kg = [](double v) -> QString { return formatKg(v); };
    const QList<QWidget*> cells{
        statCell(in, parts, weightSectionText("Inizio periodo"), s.first, kg, QString(), QStringLiteral("stat-first")),
        statCell(in, parts, weightSectionText("Variazione"), s.change, [](double v) -> QString { return signedText(v, 1) + QStringLiteral(" kg"); },
                 QString(), QStringLiteral("stat-change")),
        statCell(in, parts, weightSectionText("Media 7 giorni"), s.avg7, kg, QString(), QStringLiteral("stat-avg7")),
        statCell(in, parts, weightSectionText("Ritmo"), s.ratePerWeek,
                 [](double v) -> QString { return signedText(v, 2) + QLatin1Char(' ') + AppLang::t(QStringLiteral("kg/sett")); },
                 weightSectionText("servono più giorni"), QStringLiteral("stat-rate")),
    };
    // Fills the grid row by row. With two columns, cell 3 lands at 3 / 2 = row 1 and 3 % 2 =
    // column 1; with four columns it lands at row 0, column 3. The columns argument must be above
    // zero.
    for (int i = 0; i < cells.size(); ++i) grid->addWidget(cells.at(i), i / columns, i % columns);
    // Equal stretch shares the spare width evenly, so a column with longer text gets no extra
    // share of it.
    for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
    card->column()->addLayout(grid);
    // The row is added only when a BMI is known. It is handed to the card as bmiRow, because the
    // card paints the line above it.
    if (s.bmi) {
        auto* row = new QWidget();
        row->setObjectName(QStringLiteral("bmi-row"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(px(16), px(12), px(16), px(12));
        line->setSpacing(px(10));
        line->addWidget(ui::text(QStringLiteral("BMI"), ui::TextStyle::of(12, 700, progress_ink::secondary())));
        auto* value = weightCount(in, parts, QStringLiteral("stat-bmi"), *s.bmi, [](double v) -> QString { return number_text::fixed(v, 1); },
                                  ui::TextStyle::of(15, 800, progress_ink::strong()));
        line->addWidget(value);
        auto* band = homeElided(bmiBand(*s.bmi), ui::TextStyle::of(12, 500, progress_ink::muted()));
        band->setObjectName(QStringLiteral("bmi-band"));
        parts.bmiBand = band;
        band->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(band, 1);
        card->column()->addWidget(row);
        card->bmiRow = row;
    }
    return card;
}

// --- chart card ------------------------------------------------------------------------------------

// The ghost chart with the notice over its centre.
class WeightGhostArea : public QWidget {
public:
    // The ghost chart becomes a child first and the notice second. Qt stacks later children on
    // top, so the other order would put the chart over the text and the button.
    WeightGhostArea(QWidget* notice) : m_ghost(new GhostChart(0, this)), m_notice(notice) {
        m_ghost->setOpacityFactor(0.8);
        notice->setParent(this);
        setMinimumHeight(px(120));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        m_ghost->setGeometry(rect());
        // The width is settled first, because the height of wrapped text depends on it. In an area
        // 500 wide at scale 1 the notice takes 360 and starts at (500 - 360) / 2 = 70. Both sizes
        // are capped by the area, so the offsets can't become negative.
        const int w = std::min(width(), px(360));
        const int h = std::min(height(), progressHeightAt(m_notice, w));
        m_notice->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }

private:
    GhostChart* m_ghost;
    QWidget* m_notice;
};

TimeSeriesParams weightChartParams(const WeightSectionInput& in) {
    // Used for building the chart and again by refresh, so both give the same series, goal line
    // and formats. The goal fields are filled only when there is a goal.
    const WeightStats& s = in.stats;
    TimeSeriesParams params;
    params.series = {ChartSeries{weightSectionText("Peso"), AppColors::primary(), in.points}};
    if (s.goal) {
        params.goalValue = s.goal;
        params.goalLabel = weightGoalValue(s);
        params.goalColor = progress_ink::goalGreen();
    }
    params.axisLabel = weightAxisLabel;
    params.tooltipValue = [](double v) -> QString { return formatKg(v); };
    params.fillArea = true;
    params.includeZero = false;
    params.minSpan = 2;
    return params;
}

QWidget* weightChartCard(const WeightSectionInput& in, WeightParts& parts, bool compact) {
    // With fewer than two weigh-ins the card returns early with a notice over a ghost chart,
    // leaving parts.chart null. Otherwise it builds the real chart. The compact form, used by the
    // narrow layout, has tighter margins and drops the button from the notice.
    const WeightStats& s = in.stats;
    auto* card = new ProgressCard(compact ? QMargins(14, 14, 14, 10) : QMargins(20, 18, 20, 14));
    card->setObjectName(QStringLiteral("weight-chart-card"));
    auto* head = new QHBoxLayout();
    head->setSpacing(0);
    head->addWidget(ui::text(weightSectionText("Andamento"), ui::TextStyle::of(15, 800, progress_ink::strong())));
    head->addStretch(1);
    // The legend appears only together with the real chart, and its goal entry only if a goal line
    // is drawn. Both conditions are part of the shape, so refresh needn't touch the legend.
    if (s.count >= 2) {
        head->addWidget(progressLegendSwatch(AppColors::primary(), weightSectionText("Peso"), false));
        if (s.goal) {
            head->addSpacing(px(14));
            head->addWidget(progressLegendSwatch(progress_ink::goalGreen(), weightSectionText("Obiettivo"), true));
        }
    }
    card->column()->addLayout(head);
    card->column()->addSpacing(px(compact ? 10 : 16));
    if (s.count < 2) {
        auto* notice = new QWidget();
        notice->setObjectName(QStringLiteral("weight-one-point"));
        auto* column = new QVBoxLayout(notice);
        column->setContentsMargins(px(12), px(10), px(12), px(10));
        column->setSpacing(px(12));
        // Zero weigh-ins can occur here, as the current weight may come from the profile. One
        // weigh-in asks for another in a few days, none asks for today's.
        auto* text = homeWrapped(s.count == 1 ? weightSectionText("Registra il peso ancora tra qualche giorno per vedere l'andamento.")
                                              : weightSectionText("Registra il peso di oggi: dalla prossima pesata vedi l'andamento."),
                                 ui::TextStyle::of(13.5, 600, progress_ink::secondary()));
        text->setAlignment(Qt::AlignCenter);
        text->setObjectName(QStringLiteral("weight-one-point-text"));
        column->addWidget(text);
        if (!compact) {
            auto* log = new AppActionButton(weightSectionText("Registra peso"), in.logWeight, AppActionVariant::neutral);
            log->setIcon(AppIcons::add);
            log->setObjectName(QStringLiteral("weight-one-point-log"));
            column->addWidget(log, 0, Qt::AlignHCenter);
        }
        card->column()->addWidget(new WeightGhostArea(notice), 1);
        return card;
    }
    auto* chart = new TimeSeriesChart(weightChartParams(in));
    chart->setObjectName(QStringLiteral("weight-chart"));
    parts.chart = chart;
    // The lookup uses the chart's object name, so the name must be set before it. When the
    // replaced section left an entry, the new chart takes over its reveal state.
    if (const auto it = in.carry.reveals.constFind(chart->objectName()); it != in.carry.reveals.cend())
        chart->carryReveal(it->first, it->second);
    card->column()->addWidget(chart, 1);
    return card;
}

// --- projection --------------------------------------------------------------------------------------

class ProjectionBadge : public QWidget {
public:
    explicit ProjectionBadge(QColor tint) : m_tint(std::move(tint)) { setFixedSize(px(30), px(30)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The same tint serves twice: at 12% opacity as the background and in full for the glyph.
        // The 16 px glyph in the 30 px square leaves (30 - 16) / 2 = 7 on each side at scale 1.
        p.setBrush(colors::withAlpha(m_tint, 0.12));
        p.drawRoundedRect(QRectF(rect()), pxF(10), pxF(10));
        const double s = pxF(16);
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), AppIcons::calendar, m_tint);
    }

private:
    QColor m_tint;
};

QWidget* projectionCard(const WeightSectionInput& in, WeightParts& parts) {
    const WeightStats& s = in.stats;
    const ProjectionKind kind = s.projection.kind;
    auto* card = new ProgressCard(QMargins(20, 20, 20, 20));
    card->setObjectName(QStringLiteral("projection-") + projectionKindName(kind));
    // Heading for the goal or having reached it gives the badge the primary colour; the other
    // kinds get the secondary text colour.
    const bool good = kind == ProjectionKind::toward || kind == ProjectionKind::reached;
    auto* head = ui::hbox({new ProjectionBadge(good ? AppColors::primary() : progress_ink::secondary()), ui::gap(10),
                           ui::text(weightSectionText("Previsione"), ui::TextStyle::of(13, 700, progress_ink::secondary())), ui::stretch()});
    card->column()->addLayout(head);
    card->column()->addSpacing(px(12));
    const QString sentence = projectionSentence(s.projection, s.goal, in.today.year());
    QLabel* text;
    // With a date, the date is the headline and the sentence becomes small print below it. In the
    // other cases the sentence takes the larger, stronger style. Refresh changes only the texts
    // and not the styles, which works because the kind and the presence of a date are both in the
    // shape.
    if (kind == ProjectionKind::toward && s.projection.date) {
        auto* date = homeWrapped(longDate(*s.projection.date, in.today.year()), ui::TextStyle::of(26, 800, progress_ink::strong()));
        date->setObjectName(QStringLiteral("projection-date"));
        parts.projectionDate = date;
        card->column()->addWidget(date);
        card->column()->addSpacing(px(4));
        text = homeWrapped(sentence, ui::TextStyle::of(13.5, 400, progress_ink::secondary()));
    } else {
        text = homeWrapped(sentence, ui::TextStyle::of(15, 600, progress_ink::strong()));
    }
    text->setObjectName(QStringLiteral("projection-text"));
    parts.projectionText = text;
    card->column()->addWidget(text);
    // The note explains an estimate, so it needs a weekly rate and a goal. With either missing,
    // the card ends after the sentence.
    if (s.ratePerWeek && kind != ProjectionKind::noGoal) {
        card->column()->addSpacing(px(10));
        auto* note = homeWrapped(weightSectionText("Stima sulla tendenza delle pesate del periodo."),
                                 ui::TextStyle::of(12, 500, progress_ink::muted()));
        note->setObjectName(QStringLiteral("projection-note"));
        card->column()->addWidget(note);
    }
    card->column()->addStretch(1);
    return card;
}

// --- arrangement -------------------------------------------------------------------------------------

QWidget* weightEntered(int order, QWidget* card) { return new HomeEntrance(order, card); }

// A row whose parts share its height.
QHBoxLayout* weightRow(double gap) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(gap));
    return row;
}

}  // namespace

QString bmiBand(double bmi) {
    // The lower bound belongs to the band and the upper one doesn't: 18.5 and 24.9 are inside, 25
    // is above.
    if (bmi < 18.5) return AppLang::t(QString::fromUtf8("sotto la fascia 18.5–25"));
    if (bmi < 25) return AppLang::t(QString::fromUtf8("nella fascia 18.5–25"));
    return AppLang::t(QString::fromUtf8("sopra la fascia 18.5–25"));
}

QString goalDistanceText(double current, double goal) {
    // The absolute difference makes losing and gaining read alike: 74.5 and 65.5 with a goal of 70
    // both give 4.5 kg to go. Overshooting by more than 0.3 therefore reads as a remaining
    // distance too.
    const double distance = std::abs(goal - current);
    if (distance <= 0.3) return AppLang::t(QStringLiteral("raggiunto"));
    return AppLang::tArgs(QStringLiteral("mancano {k}"), {{QStringLiteral("k"), formatKg(distance)}});
}

QString weightAxisLabel(double value) {
    // The tolerance catches tick values that arithmetic left a hair off a whole number, so
    // 72.0000000001 reads "72 kg" and not "72.0 kg". A value such as 72.5 keeps its one decimal.
    const bool whole = std::abs(value - std::round(value)) < 1e-9;
    return number_text::fixed(value, whole ? 0 : 1) + QStringLiteral(" kg");
}

namespace {

// What decides which cards the section has: two inputs of the same shape
// differ only in the figures the cards show.
QByteArray weightShapeOf(const WeightSectionInput& in) {
    // Anything that decides whether a widget exists or how it is styled has to be part of this
    // key. If a new condition is added to a card builder but not here, refresh would accept input
    // that its cards can't show.
    const WeightStats& s = in.stats;
    QByteArray out = QByteArray::number(int(in.layout));
    // Without a current weight there is just the empty card, which depends on the layout alone, so
    // the other figures are left out.
    if (!s.current) return out + "|empty";
    // Capped at 2, because the cards differ only between none, one and several weigh-ins. Going
    // from 5 to 6 keeps the shape, while going from 1 to 2 changes it.
    out += '|' + QByteArray::number(std::min(s.count, 2));
    // One digit per optional figure, in this order. With all of them present but the BMI, the part
    // after the layout number reads "|21011111|", where the leading 2 is the capped count,
    // followed by the number of the projection kind.
    for (bool present : {s.goal.has_value(), s.bmi.has_value(), s.first.has_value(), s.change.has_value(), s.avg7.has_value(),
                         s.ratePerWeek.has_value(), s.projection.date.has_value()})
        out += present ? '1' : '0';
    out += '|' + QByteArray::number(int(s.projection.kind));
    return out;
}

}  // namespace

WeightSection::WeightSection(const WeightSectionInput& in, QWidget* parent)
    : QWidget(parent), m_parts(std::make_unique<Parts>()), m_shape(weightShapeOf(in)) {
    // Arranges the cards for one of three layouts. The first argument of weightEntered is the
    // card's entrance order; without tiles, order 3 is left out and the projection of the narrow
    // and wide layouts still enters as 4.
    const WeightStats& s = in.stats;
    Parts& parts = *m_parts;
    setObjectName(QStringLiteral("weight-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    // Must come before the card builders and return, since weightHero dereferences the current
    // weight.
    if (!s.current) {
        QWidget* empty = progressEmptyCard(AppIcons::weight, weightSectionText("Il tuo peso nel tempo"),
                                           weightSectionText("Registra il peso di oggi: da qui in poi vedi come cambia, settimana dopo settimana."),
                                           weightSectionText("Registra peso"), in.logWeight, in.layout != ProgressLayout::narrow);
        empty->setObjectName(QStringLiteral("weight-empty"));
        column->addWidget(weightEntered(1, empty));
        return;
    }
    const bool tiles = s.count >= 2;
    switch (in.layout) {
    case ProgressLayout::narrow: {
        column->addWidget(weightEntered(1, weightHero(in, parts)));
        QWidget* chart = weightChartCard(in, parts, true);
        // The height depends on whether the notice or the chart is shown. It can stay fixed
        // afterwards, because crossing from one weigh-in to two changes the shape and so leads to
        // a new section.
        chart->setFixedHeight(px(s.count < 2 ? 230 : 260));
        column->addWidget(weightEntered(2, chart));
        if (tiles) column->addWidget(weightEntered(3, weightTiles(in, parts, 2)));
        column->addWidget(weightEntered(4, projectionCard(in, parts)));
        break;
    }
    case ProgressLayout::medium: {
        QHBoxLayout* row = weightRow(12);
        // Both cards have stretch 1 and entrance order 1, so they share the width evenly and come
        // in together.
        row->addWidget(weightEntered(1, weightHero(in, parts)), 1);
        row->addWidget(weightEntered(1, projectionCard(in, parts)), 1);
        column->addLayout(row);
        QWidget* chart = weightChartCard(in, parts, false);
        chart->setFixedHeight(px(340));
        column->addWidget(weightEntered(2, chart));
        if (tiles) column->addWidget(weightEntered(3, weightTiles(in, parts, 4)));
        break;
    }
    case ProgressLayout::wide: {
        QHBoxLayout* row = weightRow(16);
        QWidget* chart = weightChartCard(in, parts, false);
        // A minimum and not a fixed height: the chart shares its row with the side column and
        // grows along when the stacked cards there are taller.
        chart->setMinimumHeight(px(400));
        row->addWidget(weightEntered(1, chart), 1);
        auto* side = new QWidget();
        side->setObjectName(QStringLiteral("weight-side"));
        side->setFixedWidth(px(340));
        auto* stack = new QVBoxLayout(side);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(px(12));
        stack->addWidget(weightEntered(2, weightHero(in, parts)));
        if (tiles) stack->addWidget(weightEntered(3, weightTiles(in, parts, 2)));
        // The stretch lets the projection card take the height left in the side column, so the
        // column ends level with a taller chart.
        stack->addWidget(weightEntered(4, projectionCard(in, parts)), 1);
        row->addWidget(side);
        column->addLayout(row);
        break;
    }
    }
}

// Defined here because unique_ptr needs the complete Parts to delete it, and the header only
// declares that type.
WeightSection::~WeightSection() = default;

bool WeightSection::refresh(const WeightSectionInput& in) {
    // Compared before anything is written, so a false return leaves the section as it was. The
    // carry and the callbacks of the new input aren't read: the buttons keep the callbacks they
    // were built with, which must stay usable as long as the section lives.
    if (weightShapeOf(in) != m_shape) return false;
    const WeightStats& s = in.stats;
    Parts& parts = *m_parts;
    // The empty card shows no figures, so an equal shape means there is nothing to update.
    if (!s.current) return true;
    const struct {
        const char* name;
        std::optional<double> value;
    } figures[] = {{"weight-current", s.current}, {"stat-first", s.first}, {"stat-change", s.change},
                   {"stat-avg7", s.avg7},         {"stat-rate", s.ratePerWeek}, {"stat-bmi", s.bmi}};
    for (const auto& f : figures)
        if (ProgressCount* count = parts.counts.value(QLatin1String(f.name)); count && f.value) count->setValue(*f.value);
    weightSetText(parts.caption, weightCaption(in));
    if (s.goal) {
        weightSetText(parts.percent, weightGoalPercent(s));
        if (parts.ring) parts.ring->setValue(s.goalProgress.value_or(0));
        weightSetText(parts.goalValue, weightGoalValue(s));
        if (s.current) weightSetText(parts.distance, goalDistanceText(*s.current, *s.goal));
    }
    if (s.bmi) weightSetText(parts.bmiBand, bmiBand(*s.bmi));
    // The parameters are replaced as a whole, so the goal line and its label follow a changed goal
    // along with the points.
    if (parts.chart) parts.chart->setParams(weightChartParams(in));
    if (parts.projectionDate && s.projection.date) weightSetText(parts.projectionDate, longDate(*s.projection.date, in.today.year()));
    weightSetText(parts.projectionText, projectionSentence(s.projection, s.goal, in.today.year()));
    return true;
}

// The section has no parent yet, so the caller has to place it in a layout or give it one, or else
// delete it.
QWidget* buildWeightSection(const WeightSectionInput& in) { return new WeightSection(in); }
