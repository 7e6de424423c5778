#pragma once
// The pull-to-refresh indicator of a scrolling page: a small round disc that
// slides in from the page's top edge while the user pulls past the top
// (its accent arc grows with the pull) and spins while the refresh runs.
// It floats over its parent, centred, below the given top inset; hidden
// when idle, so it costs nothing then.
//
//   m_pullIndicator = new PullRefreshIndicator(this);
//   m_pullIndicator->setPull(0.4);       // 40 % of the distance that refreshes
//   m_pullIndicator->setRefreshing(true); // until the sources have answered

#include <QWidget>

class AppLoop;

class PullRefreshIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDiameter = 40;
    static constexpr double kStroke = 2.5;

    explicit PullRefreshIndicator(QWidget* parent);

    // 0 (nothing pulled) … 1 (far enough to refresh).
    void setPull(double fraction);
    double pull() const { return m_pull; }
    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return m_refreshing; }
    // The distance below the parent's top that the indicator keeps clear
    // (a top bar over the page).
    void setTopInset(double logical);
    // Whether the spinner's loop is turning (only while refreshing and shown).
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    AppLoop* m_loop;
    double m_pull = 0;
    double m_inset = 0;
    bool m_refreshing = false;
};
