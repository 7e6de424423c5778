#pragma once
// The dashboard's panel "Record e forza": the month's strength trend as a
// signed percentage with a small line chart, and the three most recent
// personal bests (exercise, best weight × reps, when, how much it grew).
// A tap on the panel or its link opens the progress page.

#include "core/provider.h"
#include "core/wall_clock.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

namespace core {
class ProviderContainer;
}
class AnimatedFill;
class HomePanelHost;

// GET "/api/client/strength-progress" with period "month"; 300 s staleness.
extern const core::FutureProvider<QJsonObject> homeStrengthProvider;
// The records of the upper- and lower-body exercise details of the month; 300 s.
extern const core::FutureProvider<QList<QJsonObject>> homeRecordsProvider;

// Records ({"name", "weight", "reps", "date", "progress_pct"}) from the
// exercise-detail replies: only bests heavier than 0, the most recent first,
// the heavier first on the same date.
QList<QJsonObject> recordsFromExerciseDetails(const QList<QJsonObject>& replies);
// "100", "82.5".
QString homeKg(double weight);
// "oggi", "ieri" or day and short month of a date text; empty when unreadable.
QString homeRecordDate(const QString& date, const QDateTime& now = core::currentDateTime());
// "+12%", "-4%", or empty below half a percent.
QString homeProgressBadge(double progressPct);

// The month's trend line, revealed from the left as `reveal` grows.
class HomeTrendChart : public QWidget {
    Q_OBJECT
public:
    HomeTrendChart(QList<double> values, QWidget* parent = nullptr);
    const QList<double>& values() const { return m_values; }
    double reveal() const;
    // The points of the line in a w × h box (for a single value, two).
    static QList<QPointF> points(const QList<double>& values, double w, double h);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<double> m_values;
    AnimatedFill* m_fill;
};

class HomeRecordsPanel : public QWidget {
    Q_OBJECT
public:
    explicit HomeRecordsPanel(core::ProviderContainer& container, QWidget* parent = nullptr);
    void setOpenProgress(std::function<void()> open) { m_open = std::move(open); }

private:
    void rebuild();
    core::ProviderContainer& m_container;
    HomePanelHost* m_host;
    std::function<void()> m_open;
};
