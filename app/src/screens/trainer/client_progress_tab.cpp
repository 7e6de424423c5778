// The panel's "Progresso" tab: four quick figures, the weight and diet
// cards side by side, the strength card and the grid of the recent days.
#include "screens/trainer/client_workout_log_panel.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_svg_icon.h"
#include "l10n/app_lang.h"
#include "utils/client_log_rules.h"
#include "widgets/app_switch.h"
#include "widgets/layout.h"
#include "widgets/progress/client_progress_charts.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QDate>
#include <QLocale>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace charts = client_charts;

namespace {

using ProgressLook = TintedBox::Look;

// The colour comes in by value, so the caller's copy keeps its alpha. The alpha is replaced, not
// multiplied: 0.15 gives 15% opacity whatever the colour had before.
QColor progressTint(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// Made without a parent. The card gets one when the layout it is added to belongs to a widget, so
// every caller has to place it in the tab's layouts.
TintedBox* progressCard(const QString& name) {
    auto* card = new TintedBox(ProgressLook{ClientColors::fg(0.03), ClientColors::fg(0.08), AppBorder::width(), 14});
    card->setObjectName(name);
    return card;
}

// The day and month of a "YYYY-MM-DD" text as people read them ("2 dic");
// a text that is no date from its sixth character on.
QString progressDayLabel(const QJsonValue& date) {
    // Ten characters are enough for the date, so a text with a time behind it, such as
    // "2024-12-02T08:30:00", still reads as 2 December. A value that is not a string turns into an
    // empty text.
    const QString text = date.toString();
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    // "2024-13-40" is no valid date and gives "13-40". A text of five characters or fewer gives an
    // empty label, which still holds its place in the label list.
    if (!day.isValid()) return text.mid(5);
    return AppLang::locale().toString(day, QStringLiteral("d MMM"));
}

QLabel* progressCentred(const QString& text, const QString& name) {
    QLabel* l = ui::text(text, ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The title takes the spare width and pushes the right-hand text to the edge. With an empty right
// text no label is made at all, so nothing carries rightName and rightInk may be an invalid
// colour.
QHBoxLayout* progressTitleRow(const QString& title, const QString& right, const QColor& rightInk, const QString& rightName) {
    auto* row = new QHBoxLayout();
    row->setSpacing(px(8));
    row->addWidget(ui::text(title, ui::TextStyle::of(13.5, 700, ClientColors::textPrimary())), 1);
    if (!right.isEmpty()) {
        QLabel* r = ui::text(right, ui::TextStyle::of(12, 700, rightInk));
        r->setObjectName(rightName);
        row->addWidget(r);
    }
    return row;
}

QWidget* progressQuickStat(const QString& value, const QString& label, const QColor& ink, const QString& name) {
    auto* cell = new TintedBox(ProgressLook{ClientColors::fg(0.03), ClientColors::fg(0.08), AppBorder::width(), 12});
    cell->setObjectName(name);
    auto* col = new QVBoxLayout(cell);
    ui::padding(col, 8, 10);
    col->setSpacing(px(2));
    QLabel* v = ui::text(value, ui::TextStyle::of(15, 800, ink));
    // The figure can be found by the cell's name plus "Value": the cell "statWeight" holds the
    // label "statWeightValue".
    v->setObjectName(name + QStringLiteral("Value"));
    v->setAlignment(Qt::AlignCenter);
    QLabel* l = ui::text(label, ui::TextStyle::of(9, 700, ClientColors::textSecondary()));
    l->setAlignment(Qt::AlignCenter);
    col->addWidget(v);
    col->addWidget(l);
    return cell;
}

QWidget* progressGoalBadge(const QString& text, const QColor& color) {
    // Fill and border come from the same colour as the text, at 15% and 30% opacity, which ties a
    // badge to its area's line and legend mark.
    auto* badge = new TintedBox(ProgressLook{progressTint(color, 0.15), progressTint(color, 0.30), 1, 6});
    badge->setObjectName(QStringLiteral("goalBadge"));
    auto* row = new QHBoxLayout(badge);
    ui::padding(row, 8, 3);
    QLabel* l = ui::text(text, ui::TextStyle::of(11, 700, color));
    l->setObjectName(QStringLiteral("goalBadgeText"));
    row->addWidget(l);
    // Keeps the badge at the size of its text. Without it the column beside the strength chart
    // could stretch it.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

// Reads JSON numbers and nothing else: a missing key, null or a numeric string such as "72.5" all
// count as 0. Callers that must tell "no value" from 0 have to test the value themselves.
double progressNumber(const QJsonValue& v) { return v.isDouble() ? v.toDouble() : 0.0; }

// A day of the grid: done, today, a day without training, or missed.
class ProgressDaySquare : public QWidget {
public:
    // Settles the kind once, from the day's data, and paintEvent then goes by it. The flags must
    // be real JSON booleans; a 1 or "true" counts as not set.
    explicit ProgressDaySquare(const QJsonObject& day) : m_day(day) {
        setObjectName(QStringLiteral("streakDay"));
        setFixedSize(px(28), px(28));
        const bool done = day.value(QLatin1String("completed")) == QJsonValue(true);
        const bool today = day.value(QLatin1String("is_today")) == QJsonValue(true);
        const int total = day.value(QLatin1String("total")).toInt();
        // The order decides when several conditions hold: a completed today is "done", and a today
        // with nothing planned is "today", not "rest". A missing total reads as 0, so such a past
        // day is "rest" and not "missed".
        m_kind = done ? QStringLiteral("done") : today ? QStringLiteral("today") : total < 1 ? QStringLiteral("rest") : QStringLiteral("missed");
        // Makes the kind readable from outside the widget, since the class has no getter for it.
        setProperty("kind", m_kind);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen one unit wide is centred on the outline. The half-unit inset keeps the whole
        // stroke inside the widget: a square 28 wide is outlined from 0.5 to 27.5, where an
        // outline at 0 would lose its outer half.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill, border, ink;
        // The day's name stays as the text for "today" and "rest"; the "done" and "missed"
        // branches replace it with a tick or a cross.
        QString text = m_day.value(QLatin1String("day_name")).toString();
        QFont font = ui::TextStyle::of(8, 700).font();
        if (m_kind == QLatin1String("done")) {
            fill = AppColors::primary();
            border = AppColors::primaryHover();
            ink = Qt::white;
            text = QStringLiteral("\u2713");
            font = ui::TextStyle::of(12, 800).font();
        } else if (m_kind == QLatin1String("today")) {
            fill = ClientColors::fg(0.06);
            border = AppColors::primary();
            ink = AppColors::primary();
        } else if (m_kind == QLatin1String("rest")) {
            fill = ClientColors::fg(0.03);
            border = ClientColors::fg(0.06);
            ink = ClientColors::textTertiary();
            font = ui::TextStyle::of(8, 500).font();
        } else {
            fill = progressTint(ClientColors::danger(), 0.20);
            border = progressTint(ClientColors::danger(), 0.30);
            ink = ClientColors::danger();
            text = QStringLiteral("\u2715");
            font = ui::TextStyle::of(11, 700).font();
        }
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, pxF(7), pxF(7));
        p.setPen(ink);
        p.setFont(font);
        p.drawText(rect(), Qt::AlignCenter, text);
    }

private:
    QJsonObject m_day;
    QString m_kind;
};

}  // namespace

// Builds the whole tab anew from m_weight, m_diet, m_strength and m_streak and swaps it into the
// scroll area at the end. Nothing here is updated in place, so a change to those objects or to the
// loading flag shows after another call.
void ClientWorkoutLogPanel::rebuildProgress() {
    QScrollArea* scroll = m_scrolls[progressTab];
    // Read before the swap, because exchanging the content changes the scroll bar's range and can
    // move its value.
    const int keep = scroll->verticalScrollBar()->value();
    auto* inner = new QWidget();
    inner->setObjectName(QStringLiteral("clientProgressTab"));
    auto* col = new QVBoxLayout(inner);
    if (m_compact) ui::padding(col, 14, 12, 14, 24);
    else ui::padding(col, 24, 16, 24, 24);
    col->setSpacing(px(12));
    // While loading, the tab holds just the spinner, centred between two stretches; none of the
    // data objects is read.
    if (m_loadingProgress) {
        col->addStretch();
        col->addWidget(new KitSpinner(24, AppColors::primary()), 0, Qt::AlignCenter);
        col->addStretch();
    } else {
        // Derived figures.
        const QJsonArray weights = m_weight.value(QLatin1String("data")).toArray();
        // Optional, so that an empty list shows "--" and no change, and is not mistaken for a
        // weight of 0.
        std::optional<double> current, change;
        if (!weights.isEmpty()) {
            current = progressNumber(weights.last().toObject().value(QLatin1String("weight")));
            // The last entry minus the first, which counts on the list running from oldest to
            // newest: 82.0 first and 79.5 last give -2.5. A single entry is both first and last
            // and gives 0.
            change = *current - progressNumber(weights.first().toObject().value(QLatin1String("weight")));
        }
        const QJsonObject categories = m_strength.value(QLatin1String("categories")).toObject();
        double average = 0;
        if (!categories.isEmpty()) {
            for (const char* key : {"upper_body", "lower_body", "cardio"})
                average += progressNumber(categories.value(QLatin1String(key)).toObject().value(QLatin1String("progress")));
            // Divides by three even when an area is missing, which then counts as 0: progress of
            // 12 and 6 with no cardio gives (12 + 6 + 0) / 3 = 6. With no categories at all the
            // average stays 0.
            average /= 3;
        }

        auto* figures = new QHBoxLayout();
        figures->setSpacing(px(8));
        figures->addWidget(progressQuickStat(current ? charts::fixedText(*current, 1) : QStringLiteral("--"), QStringLiteral("PESO (KG)"),
                                             ClientColors::textPrimary(), QStringLiteral("statWeight")),
                           1);
        // A missing streak is shown as 0; any other value goes to numText as it arrived. The diet
        // figure next to it is stricter and replaces everything that is not a number.
        figures->addWidget(progressQuickStat(client_log::numText(m_streak.value(QLatin1String("current_streak")).isUndefined()
                                                                     ? QJsonValue(0)
                                                                     : m_streak.value(QLatin1String("current_streak"))),
                                             QStringLiteral("SERIE GIORNI"), AppColors::primary(), QStringLiteral("statStreak")),
                           1);
        figures->addWidget(progressQuickStat(client_log::numText(m_diet.value(QLatin1String("average_score")).isDouble()
                                                                     ? m_diet.value(QLatin1String("average_score"))
                                                                     : QJsonValue(0)),
                                             QStringLiteral("DIETA %"), ClientColors::success(), QStringLiteral("statDiet")),
                           1);
        // An average of exactly 0 gets the upward arrow, so this cell has an arrow even when there
        // is no strength data.
        figures->addWidget(progressQuickStat(QString(average >= 0 ? QStringLiteral("\u2191 ") : QStringLiteral("\u2193 ")) +
                                                 charts::fixedText(average, 0) + QLatin1Char('%'),
                                             QStringLiteral("FORZA"), AppColors::primary(), QStringLiteral("statStrength")),
                           1);
        col->addLayout(figures);

        // Weight and diet side by side.
        auto* pair = new QHBoxLayout();
        pair->setSpacing(px(12));
        {
            auto* card = progressCard(QStringLiteral("weightCard"));
            // Both cards of the pair have the same fixed height, so they line up; the chart or the
            // empty message takes what the title and the foot line leave.
            card->setFixedHeight(px(200));
            auto* c = new QVBoxLayout(card);
            ui::padding(c, 14, 12);
            c->setSpacing(px(6));
            QString right;
            QColor rightInk;
            // Without entries the text stays empty and progressTitleRow leaves the label out. A
            // change of 0 or more gets a plus sign and the success colour, a loss the danger
            // colour.
            if (change) {
                right = (*change >= 0 ? QStringLiteral("+") : QString()) + charts::fixedText(*change, 1) + QStringLiteral(" kg");
                rightInk = *change >= 0 ? ClientColors::success() : ClientColors::danger();
            }
            c->addLayout(progressTitleRow(AppLang::t(QStringLiteral("Progresso Peso")), right, rightInk, QStringLiteral("weightChange")));
            if (weights.isEmpty()) {
                c->addWidget(progressCentred(AppLang::t(QStringLiteral("Nessun dato")), QStringLiteral("weightEmpty")), 1);
            } else {
                QList<double> values;
                QStringList labels;
                // Values and labels grow together, one of each per entry, so the index i means the
                // same day in both. An entry without a numeric weight is kept as 0.
                for (const QJsonValue& w : weights) {
                    values << progressNumber(w.toObject().value(QLatin1String("weight")));
                    labels << progressDayLabel(w.toObject().value(QLatin1String("date")));
                }
                // The lists are captured by copy: painting happens after this function has
                // returned, when its local variables are gone.
                auto* chart = new ClientChartView([values, labels](QPainter& p, const QSizeF& s) { charts::paintWeightChart(p, s, values, labels); });
                chart->setObjectName(QStringLiteral("weightChart"));
                // The same points as text, one line per entry with its day and weight, handed to
                // the chart under the card's title.
                QStringList said;
                for (qsizetype i = 0; i < values.size(); ++i)
                    said << labels.at(i) + QStringLiteral(": ") + charts::fixedText(values.at(i), 1) + QStringLiteral(" kg");
                chart->describe(AppLang::t(QStringLiteral("Progresso Peso")), said);
                c->addWidget(chart, 1);
            }
            auto* foot = new QHBoxLayout();
            QLabel* now = ui::text(AppLang::t(QStringLiteral("Attuale: ")) + (current ? charts::fixedText(*current, 1) : QStringLiteral("--")) +
                                       QStringLiteral(" kg"),
                                   ui::TextStyle::of(11, 600, ClientColors::textSecondary()));
            now->setObjectName(QStringLiteral("weightCurrent"));
            foot->addWidget(now, 1);
            const QJsonValue goal = m_weight.value(QLatin1String("goal_weight"));
            // The goal may be a number or a string, and both go through numText; null, a missing
            // key or any other type shows "--".
            QLabel* g = ui::text(AppLang::t(QStringLiteral("Obiettivo: ")) + (goal.isDouble() || goal.isString() ? client_log::numText(goal) : QStringLiteral("--")) +
                                     QStringLiteral(" kg"),
                                 ui::TextStyle::of(11, 700, AppColors::primary()));
            g->setObjectName(QStringLiteral("weightGoal"));
            foot->addWidget(g);
            c->addLayout(foot);
            pair->addWidget(card, 1);
        }
        {
            auto* card = progressCard(QStringLiteral("dietCard"));
            card->setFixedHeight(px(200));
            auto* c = new QVBoxLayout(card);
            ui::padding(c, 14, 12);
            c->setSpacing(px(6));
            const QJsonArray days = m_diet.value(QLatin1String("data")).toArray();
            // The title row's right text is never empty here, so the "dietStreak" label exists
            // even without data and then reads a streak of 0.
            c->addLayout(progressTitleRow(AppLang::t(QStringLiteral("Costanza Dieta")),
                                          client_log::numText(m_diet.value(QLatin1String("current_streak")).isDouble()
                                                                  ? m_diet.value(QLatin1String("current_streak"))
                                                                  : QJsonValue(0)) +
                                              QStringLiteral(" day streak"),
                                          ClientColors::success(), QStringLiteral("dietStreak")));
            if (days.isEmpty()) {
                c->addWidget(progressCentred(QStringLiteral("No diet data logged"), QStringLiteral("dietEmpty")), 1);
            } else {
                QList<double> values;
                QStringList labels;
                for (const QJsonValue& d : days) {
                    // A day without a numeric score is drawn as 0, not as a gap. The strength card
                    // below treats its missing values differently.
                    values << progressNumber(d.toObject().value(QLatin1String("score")));
                    labels << progressDayLabel(d.toObject().value(QLatin1String("date")));
                }
                auto* chart = new ClientChartView([values, labels](QPainter& p, const QSizeF& s) { charts::paintDietChart(p, s, values, labels); });
                chart->setObjectName(QStringLiteral("dietChart"));
                QStringList said;
                for (qsizetype i = 0; i < values.size(); ++i)
                    said << labels.at(i) + QStringLiteral(": ") + charts::fixedText(values.at(i), 0) + QLatin1Char('%');
                chart->describe(AppLang::t(QStringLiteral("Costanza Dieta")), said);
                c->addWidget(chart, 1);
            }
            auto* foot = new QHBoxLayout();
            // Both foot figures pass through progressNumber first, so a missing average or day
            // count is printed as the number 0, with no "--" as in the weight card.
            foot->addWidget(ui::text(AppLang::t(QStringLiteral("Media: ")) + client_log::numText(QJsonValue(progressNumber(m_diet.value(QLatin1String("average_score"))))) +
                                         QLatin1Char('%'),
                                     ui::TextStyle::of(11, 600, ClientColors::textSecondary())),
                          1);
            foot->addWidget(ui::text(AppLang::t(QStringLiteral("Tracciati: ")) + client_log::numText(QJsonValue(progressNumber(m_diet.value(QLatin1String("total_days"))))) +
                                         AppLang::t(QStringLiteral(" giorni")),
                                     ui::TextStyle::of(11, 700, AppColors::primary())));
            c->addLayout(foot);
            pair->addWidget(card, 1);
        }
        col->addLayout(pair);

        // Strength.
        {
            auto* card = progressCard(QStringLiteral("strengthCard"));
            card->setFixedHeight(px(220));
            auto* c = new QVBoxLayout(card);
            ui::padding(c, 14, 12);
            c->setSpacing(px(6));
            // One area under its two names in the data: key finds it in "categories", goal finds
            // it in "goals", as with "upper_body" and "upper". The name is the legend's text, and
            // the colour is shared by line, legend and badge.
            struct Area {
                const char* key;
                const char* name;
                QColor color;
                const char* goal;
            };
            const QList<Area> areas{{"upper_body", "Upper", AppColors::primary(), "upper"},
                                    {"lower_body", "Lower", ClientColors::warning(), "lower"},
                                    {"cardio", "Cardio", ClientColors::success(), "cardio"}};
            QList<ClientChartSeries> series;
            QStringList labels;
            for (const Area& a : areas) {
                const QJsonValue area = categories.value(QLatin1String(a.key));
                // An area missing from the data is skipped here, yet it can still get a badge
                // further down if the goals name it.
                if (!area.isObject()) continue;
                ClientChartSeries s{QString::fromLatin1(a.name), a.color, {}};
                bool any = false;
                QStringList dates;
                for (const QJsonValue& pt : area.toObject().value(QLatin1String("data")).toArray()) {
                    const QJsonValue v = pt.toObject().value(QLatin1String("strength"));
                    // A point without a number stays in the list as an empty value. 40, null, 45
                    // gives three entries, so 45 keeps index 2 and still matches the third date.
                    s.data << (v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt);
                    any = any || v.isDouble();
                    dates << progressDayLabel(pt.toObject().value(QLatin1String("date")));
                }
                // An area with no number at all gets neither a line nor a legend mark, and its
                // dates are not used as labels.
                if (!any) continue;
                // The labels come from the first area that is kept. The other series are matched
                // to them by position, so the point at index i has to be the same day in each
                // area.
                if (series.isEmpty()) labels = dates;
                series << s;
            }
            auto* title = new QHBoxLayout();
            title->setSpacing(px(10));
            title->addWidget(ui::text(AppLang::t(QStringLiteral("Progresso Forza")), ui::TextStyle::of(13.5, 700, ClientColors::textPrimary())), 1);
            // Runs after the series are complete, so the legend names the areas that are drawn, in
            // the same order.
            for (const ClientChartSeries& s : series) {
                auto* bar = new TintedBox(ProgressLook{s.color, QColor(), 0, 1.5});
                bar->setFixedSize(px(16), px(3));
                title->addWidget(bar);
                QLabel* name = ui::text(s.label, ui::TextStyle::of(11, 600, ClientColors::textSecondary()));
                name->setObjectName(QStringLiteral("strengthLegend"));
                title->addWidget(name);
            }
            c->addLayout(title);
            if (series.isEmpty()) {
                c->addWidget(progressCentred(AppLang::t(QStringLiteral("Nessun dato")), QStringLiteral("strengthEmpty")), 1);
            } else {
                auto* body = new QHBoxLayout();
                body->setSpacing(px(10));
                auto* chart = new ClientChartView([series, labels](QPainter& p, const QSizeF& s) { charts::paintStrengthChart(p, s, series, labels); });
                chart->setObjectName(QStringLiteral("strengthChart"));
                QStringList said;
                // Walks the days and gathers each area's value for that day into one line. The
                // size test covers a series shorter than the labels, empty values are passed over,
                // and a day with no value in any area gets no line.
                for (qsizetype i = 0; i < labels.size(); ++i) {
                    QStringList parts;
                    for (const ClientChartSeries& one : series)
                        if (i < one.data.size() && one.data.at(i))
                            parts << one.label + QLatin1Char(' ') + charts::fixedText(*one.data.at(i), 1);
                    if (!parts.isEmpty()) said << labels.at(i) + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
                }
                chart->describe(AppLang::t(QStringLiteral("Progresso Forza")), said);
                body->addWidget(chart, 1);
                const QJsonObject goals = m_strength.value(QLatin1String("goals")).toObject();
                // With no goals and no progress other than 0 the badge column is not made, which
                // leaves the chart the full width. This part is reached only when at least one
                // series is drawn.
                bool anyProgress = false;
                for (const Area& a : areas)
                    anyProgress = anyProgress || progressNumber(categories.value(QLatin1String(a.key)).toObject().value(QLatin1String("progress"))) != 0;
                if (!goals.isEmpty() || anyProgress) {
                    auto* badges = new QVBoxLayout();
                    badges->setSpacing(px(6));
                    for (const Area& a : areas) {
                        const double progress = progressNumber(categories.value(QLatin1String(a.key)).toObject().value(QLatin1String("progress")));
                        const QJsonValue goal = goals.value(QLatin1String(a.goal));
                        // A goal decides whether a progress of 0 is worth a badge; the badge
                        // itself shows the progress, not the goal. With a goal for "upper" alone
                        // and progress 0, 0 and 5, the badges read 0% for Upper and 5% for Cardio,
                        // and Lower has none.
                        if (progress == 0 && (goal.isUndefined() || goal.isNull())) continue;
                        badges->addWidget(progressGoalBadge(charts::fixedText(progress, 0) + QLatin1Char('%'), a.color));
                    }
                    // Holds the badges at the top of the column, whatever the chart's height.
                    badges->addStretch();
                    body->addLayout(badges);
                }
                c->addLayout(body, 1);
            }
            col->addWidget(card);
        }

        // The recent days.
        const QJsonArray days = m_streak.value(QLatin1String("days")).toArray();
        // Without days the whole card is left out, unlike the cards above, which stay and show a
        // message.
        if (!days.isEmpty()) {
            auto* card = progressCard(QStringLiteral("daysGridCard"));
            auto* c = new QVBoxLayout(card);
            ui::padding(c, 14, 12);
            c->setSpacing(px(10));
            // Read as an integer, with 0 for a missing value or one that is not a number. The text
            // then has the singular for 1 alone: "0 days", "1 day", "2 days".
            const int streak = m_streak.value(QLatin1String("current_streak")).toInt();
            c->addLayout(progressTitleRow(AppLang::t(QStringLiteral("Ultimi 14 Giorni")),
                                          QString::number(streak) + QStringLiteral(" day") + (streak == 1 ? QString() : QStringLiteral("s")),
                                          AppColors::primary(), QStringLiteral("daysGridStreak")));
            auto* wrap = new QWidget();
            auto* flow = new WrapLayout(px(3), px(3), wrap);
            // The squares follow the order of the array; nothing is sorted or cut to 14 here, so
            // the list has to arrive in the order and length to be shown.
            for (const QJsonValue& d : days) flow->addWidget(new ProgressDaySquare(d.toObject()));
            // Centred while the squares fit on one line.
            wrap->setMaximumWidth(int(days.size()) * (px(28) + px(3)));
            // The stretch of 100 against 0 at the sides gives the grid the width first, up to its
            // maximum; what is left goes to both sides equally. If px leaves 28 and 3 as they are,
            // 14 days allow 14 × 31 = 434, and a narrower panel wraps the squares.
            auto* centre = new QHBoxLayout();
            centre->addStretch();
            centre->addWidget(wrap, 100);
            centre->addStretch();
            c->addLayout(centre);
            col->addWidget(card);
        }
        // Takes the spare height below the last card, so the cards stay at the top in a tall
        // window.
        col->addStretch();
    }
    // The old content is taken out first because setWidget deletes the widget it replaces. This
    // way the old one stays alive until discard gets it, after the new content is in place.
    QWidget* old = scroll->takeWidget();
    scroll->setWidget(inner);
    ui::clearScrollArea(scroll);
    // On the first build the scroll area may hold no widget yet, and takeWidget then returns null.
    if (old) ui::discard(old);
    // Has to follow setWidget, since the range belongs to the new content. A position beyond that
    // range is cut to its end, as when the short spinner view replaces a long page.
    scroll->verticalScrollBar()->setValue(keep);
}
