#pragma once
// A plain painted surface: a rounded box filled and outlined in given
// colours, holding whatever layout is set on it. A tap action, when given,
// makes the whole box a pressable (pointing hand, Enter/Space with focus).

#include <QColor>
#include <QWidget>
#include <functional>

class TintedBox : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor fill{};
        QColor border{};          // transparent or invalid: no outline
        double borderWidth = 0;  // logical px
        double radius = 12;      // logical px; 999 for a pill
        bool dashed = false;
    };
    explicit TintedBox(Look look, QWidget* parent = nullptr);
    void setLook(Look look);
    const Look& look() const { return m_look; }
    // A tap makes the box a push button for assistive technology, named by its labels.
    void setOnTap(std::function<void()> onTap);
    // What a tap does (a screen reader's press too); nothing without a tap.
    Q_INVOKABLE void activate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Look m_look;
    std::function<void()> m_onTap;
};
