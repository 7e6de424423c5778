#pragma once
// The step bar of the diet's wizards: `total` equal rounded segments 4 px
// high, `gap` apart and `edge` in from both ends; the segments up to the
// current step in the accent, the others in faint ink.

#include <QWidget>

class DietStepBar : public QWidget {
public:
    DietStepBar(int current, int total, double gap, double edge = 0, QWidget* parent = nullptr);
    int current() const { return m_current; }
    int total() const { return m_total; }
    // Segment i in the accent (true) or faint.
    bool isFilled(int index) const { return index <= m_current; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_current;
    int m_total;
    double m_gap;
    double m_edge;
};
