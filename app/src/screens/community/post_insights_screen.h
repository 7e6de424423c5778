#pragma once
// A post's statistics for its author: a snippet, the views with the people
// reached, the totals (likes, comments, shares, saves, mentions and, for an
// event, participants) and two line charts over the post's hours or days
// (views; interactions) with the peak. The backend computes every number;
// this page lays them out and labels the time buckets. Only the author may
// read them (403: "Solo l'autore può vedere le statistiche", without a
// retry); a refresh that fails keeps what is shown and says so in a toast.

#include "widgets/kit_accessible.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QScrollArea;
class QVBoxLayout;
class WheelPullRefresh;

namespace insights {

// A server time: without "Z", "+" or a trailing "-hh:mm" it is UTC; none
// when empty or unreadable; else in local time.
std::optional<QDateTime> parseLocal(const QString& text);
QString two(int value);
// "hour": local "HH:mm"; any other bucket: the UTC "dd/MM" (day buckets are UTC midnights).
QString bucketLabel(const std::optional<QDateTime>& time, const QString& bucket);
// "hour": local "dd/MM HH:mm"; else as bucketLabel.
QString bucketLabelFull(const std::optional<QDateTime>& time, const QString& bucket);
// Local "dd/MM/yyyy HH:mm" (the year unpadded).
QString fmtDateTime(const QDateTime& time);

struct TimelinePoint {
    std::optional<QDateTime> time;
    int views = 0, likes = 0, comments = 0, shares = 0, saves = 0;
    static TimelinePoint fromMap(const QJsonObject& map);
    int interactions() const { return likes + comments + shares + saves; }
};
// The reply's timeline points (entries that are not maps skipped) and its bucket ("day" when missing).
QList<TimelinePoint> timelineOf(const QJsonObject& reply);
QString bucketOf(const QJsonObject& reply);

// The top of the y axis: 1.2 x the largest value, or 4 when none is above 0.
double yTop(const QList<double>& values);
// Whether index b of n points has a bottom label.
bool hasBottomLabel(int b, int n);

// What one chart draws.
struct ChartData {
    QColor color;
    QString bucket;
    QList<TimelinePoint> points;
    std::function<double(const TimelinePoint&)> value;
    std::function<QString(const TimelinePoint&)> tooltip;
};
// Paints a chart into a canvas (the plot, the grid, the bottom labels and,
// for a hovered index, the guide, the dot and the tooltip).
void paintChart(QPainter& painter, const QSizeF& canvas, const ChartData& data, std::optional<int> hovered);
// The two layers of paintChart: what stays while the pointer moves (grid,
// line, labels) and the hovered point over it.
void paintChartLayer(QPainter& painter, const QSizeF& canvas, const ChartData& data);
void paintChartPointer(QPainter& painter, const QSizeF& canvas, const ChartData& data, std::optional<int> hovered);
// The point index under an x of a canvas (none outside the points).
std::optional<int> indexAt(const QSizeF& canvas, int count, double x);

}  // namespace insights

// The line chart of a card: 160 px high, hover shows the point.
// Read by assistive technology as a chart whose items are its points, each
// named as its tooltip says it.
class InsightsChart : public QWidget, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    explicit InsightsChart(insights::ChartData data, QWidget* parent = nullptr);
    QAccessible::Role accessibleContainerRole() const override { return QAccessible::Chart; }
    int accessibleItemCount() const override { return int(m_data.points.size()); }
    Item accessibleItem(int index) const override;
    const insights::ChartData& data() const { return m_data; }
    std::optional<int> hovered() const { return m_hover; }
    void setHovered(std::optional<int> index);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    insights::ChartData m_data;
    std::optional<int> m_hover;
    QImage m_base;  // the grid, line and labels at the current size
    qreal m_baseRatio = 0;
    bool m_baseLight = true;
};

class PostInsightsScreen : public QWidget {
    Q_OBJECT
public:
    PostInsightsScreen(core::ProviderContainer& container, QString postId, QJsonObject post, QWidget* parent = nullptr);

    bool loading() const { return m_loading; }
    const std::optional<QJsonObject>& data() const { return m_data; }
    std::optional<int> status() const { return m_status; }
    // "content", "loading" or "error".
    QString shownBody() const;
    QString errorText() const;
    QCoro::Task<void> load();

private:
    void render();
    QWidget* content();

    core::ProviderContainer& m_container;
    QString m_postId;
    QJsonObject m_post;
    std::optional<QJsonObject> m_data;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<int> m_status;
    QVBoxLayout* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    WheelPullRefresh* m_pull = nullptr;
    QString m_shown;
};
