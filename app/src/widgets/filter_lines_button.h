#pragma once
// The 28 px filter target inside a search field: three lines of falling
// width in the control border colour, in the accent colour while a filter is
// on. A left click on it runs the tap action, and so do Return and Space (a
// Tab stop with the focus ring); a screen reader reads a "Filtri" button,
// checked while a filter is on.

#include <QWidget>
#include <functional>

class FilterLinesButton : public QWidget {
    Q_OBJECT
public:
    explicit FilterLinesButton(std::function<void()> onTap, QWidget* parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // What a tap does; a screen reader's press.
    Q_INVOKABLE void activate();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    std::function<void()> m_onTap;
    bool m_active = false;
};
