#pragma once
// Skeleton placeholders shown while data is on its way: basic shapes
// (boxes and circles), rows imitating the real entries, and ready-made
// lists of rows under a shimmer sweep. The sweep crosses left to right once
// every 1.5 s through AppAnim (it stands still when motion is off).

#include <QColor>
#include <QWidget>

class AppLoop;

// The wrap that sweeps its highlight over the shapes inside it.
class ShimmerWrap : public QWidget {
    Q_OBJECT
public:
    static constexpr int periodMs = 1500;

    explicit ShimmerWrap(QWidget* child = nullptr, QWidget* parent = nullptr);
    void setChild(QWidget* child);
    double phase() const;
    bool isSweeping() const;
    static QColor baseColor();
    static QColor highlightColor();
    // The fill of a shape at a point of this wrap (x in its own coordinates).
    QBrush brushFor(const QWidget* shape) const;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    AppLoop* m_loop;
};

// A box of a fixed size, or of a share of the window width.
class ShimmerBox : public QWidget {
    Q_OBJECT
public:
    ShimmerBox(double width, double height, double radius = 6, QWidget* parent = nullptr);
    // A width that follows the window: share (0..1) of its logical width.
    static ShimmerBox* share(double fraction, double height, double radius = 6);
    // Takes the free width of its row.
    static ShimmerBox* filling(double height, double radius = 6);
    // Plain shape colour outside a wrap.
    static QColor shapeColor();
    void setRadius(double r) { m_radius = r; update(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applySize();

    double m_width;
    double m_height;
    double m_radius;
    double m_fraction = 0.0;
    bool m_fill = false;
};

class ShimmerCircle : public ShimmerBox {
    Q_OBJECT
public:
    explicit ShimmerCircle(double diameter, QWidget* parent = nullptr);
};

// Rows imitating real entries.
QWidget* notificationSkeleton();
QWidget* conversationSkeleton();
QWidget* friendSkeleton();
QWidget* postSkeleton();
QWidget* leaderboardSkeleton();
QWidget* dashboardCardSkeleton(double height);
QWidget* listItemSkeleton();
QWidget* tableRowSkeleton(int columns);
QWidget* scheduleItemSkeleton();

// Ready-made shimmers: a column of rows inside one wrap.
ShimmerWrap* notificationsShimmer();
ShimmerWrap* conversationsShimmer();
ShimmerWrap* friendsShimmer();
ShimmerWrap* feedShimmer();
ShimmerWrap* leaderboardShimmer();
ShimmerWrap* scheduleShimmer();
ShimmerWrap* listShimmer(int count);
ShimmerWrap* tableShimmer();
ShimmerWrap* dashboardShimmer();
ShimmerWrap* ownerDashboardShimmer();
