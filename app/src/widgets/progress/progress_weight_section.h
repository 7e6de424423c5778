#pragma once
// The upper half of the progress page: the current weight and the goal, the
// figures of the period with the BMI, the weight chart and the projection of
// when the goal is reached. It only presents what the page hands it; new
// figures of the same kind (a period change, a new weigh-in) land on the
// cards it has, and it is built again only when other cards are needed.

#include "widgets/progress/progress_parts.h"
#include "widgets/progress/progress_stats.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

struct WeightSectionInput {
    ProgressLayout layout = ProgressLayout::narrow;
    WeightStats stats;
    QList<TimePoint> points;
    QDate today;
    std::function<void()> logWeight;
    std::function<void()> editGoal;
    ProgressCarry carry;  // from the section this one replaces
};

// The section; its cards are wrapped in the page's entrance orders 1 to 4.
class WeightSection : public QWidget {
    Q_OBJECT
public:
    explicit WeightSection(const WeightSectionInput& input, QWidget* parent = nullptr);
    ~WeightSection() override;
    // Puts new figures on the cards in place: the counts run on from what
    // they show, the chart takes the new points. False, and nothing changes,
    // when the input needs other cards (another layout, a goal set or
    // removed, too few weigh-ins, another kind of projection …).
    bool refresh(const WeightSectionInput& input);

    struct Parts;

private:
    std::unique_ptr<Parts> m_parts;
    QByteArray m_shape;
};
QWidget* buildWeightSection(const WeightSectionInput& input);

// "sotto la fascia 18.5–25", "nella fascia 18.5–25", "sopra la fascia 18.5–25".
QString bmiBand(double bmi);
// "raggiunto" within 0.3 kg of the goal, else "mancano {k}".
QString goalDistanceText(double current, double goal);
// Tick labels of the weight axis: "72 kg", "72.5 kg".
QString weightAxisLabel(double value);
