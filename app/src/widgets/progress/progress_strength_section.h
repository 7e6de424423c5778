#pragma once
// The lower half of the progress page: the period's average strength
// progress with its trend, a chart line per body area, a card (or, narrow, a
// row) per area with its sparkline, and the best lifts of the period. While
// no area has two points it invites the client to train and leads to the
// workout library. New figures of the same kind land on the cards it has;
// it is built again only when other cards are needed.

#include "widgets/progress/progress_parts.h"
#include "widgets/progress/progress_stats.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

struct StrengthSectionInput {
    ProgressLayout layout = ProgressLayout::narrow;
    StrengthSummary summary;
    QList<TopLift> lifts;
    std::function<void()> goWorkouts;
    ProgressCarry carry;
};

// The section; its cards are wrapped in the page's entrance orders 5 to 8.
class StrengthSection : public QWidget {
    Q_OBJECT
public:
    explicit StrengthSection(const StrengthSectionInput& input, QWidget* parent = nullptr);
    ~StrengthSection() override;
    // Puts new figures on the cards in place. False, and nothing changes,
    // when the input needs other cards (another layout, an area gaining or
    // losing its line, another number of best lifts …).
    bool refresh(const StrengthSectionInput& input);

    struct Parts;

private:
    std::unique_ptr<Parts> m_parts;
    QByteArray m_shape;
};
QWidget* buildStrengthSection(const StrengthSectionInput& input);

// "Parte alta", "Parte bassa", "Cardio" (any other key).
QString strengthName(const QString& key);
QColor strengthColor(const QString& key);
QString strengthIconAsset(const QString& key);
// "In crescita", "In calo", "Stabile".
QString strengthTrendLabel(const QString& trend);
// "{n} allenamenti", "Un allenamento: serve il secondo", "Nessun … nel periodo".
QString strengthCategoryFooter(const StrengthSeries& series);
// The trend of a best lift ("up", "down", "stable"), none without one.
std::optional<QString> liftTrend(const TopLift& lift);
// How n lifts fill c columns: ceil(n / c) to a column, in order.
QList<QList<int>> liftColumns(int count, int columns);
// "62.5 kg × 6", or the weight alone without repetitions.
QString liftWeightText(const TopLift& lift);

class ChartReveal;

// One best lift, painted in one piece: the area's bar, the name over its
// area and day, the history's sparkline (with two columns), the weight and
// the trend. A line on top unless it is first in its column.
class LiftRowView : public QWidget {
    Q_OBJECT
public:
    LiftRowView(TopLift lift, bool firstInColumn, bool withSparkline, QWidget* parent = nullptr);
    // Another lift in the same place (its sparkline replays when the history differs).
    void setLift(TopLift lift);
    const TopLift& lift() const { return m_lift; }
    bool firstInColumn() const { return m_first; }
    bool showsSparkline() const { return m_spark; }
    std::optional<QString> trend() const { return m_trend; }
    QString weightText() const;
    QString subText() const;
    // "+2.0%", empty without a trend.
    QString progressText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TopLift m_lift;
    bool m_first;
    bool m_sparkColumn;
    bool m_spark = false;
    std::optional<QString> m_trend;
    ChartReveal* m_reveal;
};
