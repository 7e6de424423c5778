#pragma once
// The two tiles of the dashboard side by side: the client's progress photos
// (rotating every 12 s to another one) and the weight tile (latest weight,
// the change over the month's history, a sparkline and the progress toward
// the weight goal). Each cell keeps a width-to-height ratio of 0.75.

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

namespace core {
class ProviderContainer;
class ClockTimer;
}

// The figures of a weight history ("data" oldest first, "weight_goal").
struct WeightFigures {
    QList<double> values;
    std::optional<double> latest;
    std::optional<double> start;
    double delta = 0;
    bool stable = true;
    std::optional<double> goal;
    // Whether the change is the good one (none when stable).
    std::optional<bool> good;
    std::optional<double> progress;  // toward the goal, 0..1

    static WeightFigures of(const QJsonObject& history);
    // "40% — 3 kg mancanti"
    QString goalLine() const;
};

namespace sparkline {
// The y of a value on an area of height h (the largest on pad, the smallest on h − pad).
double yOf(const QList<double>& values, double v, double h);
// The guide labels of the highest value, the middle and the lowest, in that
// order: whole kilos, or all three with one decimal where two would read the
// same (a range under two kilos).
QStringList guideLabels(double hi, double lo);
// Draws the sparkline of the values revealed up to `progress`.
void paint(QPainter& painter, const QRectF& area, const QList<double>& values, const QColor& color, double progress);
}  // namespace sparkline

// "5 mar 2025"; the text unchanged when it is not a date; empty when empty.
QString physiquePhotoDateLabel(const QString& date);

class PhysiquePhotoTile : public QWidget {
    Q_OBJECT
public:
    PhysiquePhotoTile(QList<QJsonObject> photos, bool loaded, QWidget* parent = nullptr);
    // A new list in place: the tile shows photos[index modulo the new count].
    void setPhotos(QList<QJsonObject> photos, bool loaded);
    int index() const { return m_index; }
    int count() const { return int(m_photos.size()); }
    QString shownUrl() const;
    // What each firing of the timer does.
    void rotate();

private:
    void showPhoto();
    QList<QJsonObject> m_photos;
    bool m_loaded = false;
    int m_index = 0;
    core::ClockTimer* m_timer = nullptr;
    QWidget* m_card = nullptr;
    class NetImage* m_image = nullptr;
    class QLabel* m_date = nullptr;
};

class MetricsTile : public QWidget {
    Q_OBJECT
public:
    // history: none while it loads (the tile stays empty).
    MetricsTile(std::optional<QJsonObject> history, std::function<void(std::optional<double>)> onLogWeight,
                QWidget* parent = nullptr);
    const WeightFigures& figures() const { return m_figures; }
    // A new history in place (none: loading); the content is rebuilt when it differs.
    void setHistory(std::optional<QJsonObject> history);

private:
    WeightFigures m_figures;
    std::optional<QJsonObject> m_history;
    std::function<void(std::optional<double>)> m_onLogWeight;
    bool m_filled = false;
};

class PhotoMealsGrid : public QWidget {
    Q_OBJECT
public:
    PhotoMealsGrid(core::ProviderContainer& container, std::function<void()> onPhotoTap, std::function<void()> onMetricsTap,
                   QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QList<QWidget*> m_cells;
    class PhysiquePhotoTile* m_photo = nullptr;
    class MetricsTile* m_metrics = nullptr;
};
