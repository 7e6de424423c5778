#pragma once
// The 28 px filter target inside a search field: three lines of falling
// width in the control border colour, in the accent colour while a filter is
// on. A left click on it runs the tap action.

#include <QWidget>
#include <functional>

class FilterLinesButton : public QWidget {
    Q_OBJECT
public:
    explicit FilterLinesButton(std::function<void()> onTap, QWidget* parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::function<void()> m_onTap;
    bool m_active = false;
};
