#pragma once
// The kit's tappable card: a child inside a padding on a card, tile or
// inner decoration (AppCards). Decoration changes animate over 200 ms. A
// card with a tap is a control like a button: the pointing hand, a Tab stop
// (Return or Space taps it, the focus ring when the keyboard brought the
// focus), and a push button for a screen reader named by its labels (or by
// the accessible name its maker gives it).

#include "config/app_cards.h"

#include <QMargins>
#include <QWidget>
#include <functional>
#include <optional>

class AppTween;

enum class CardKind { card, tile, inner };

struct AppCardOptions {
    QMargins padding;
    std::function<void()> onTap;  // none: the card is inert
    bool accent = false;
    std::optional<double> radius;
    CardKind kind = CardKind::card;
};

class AppCard : public QWidget {
    Q_OBJECT
public:
    using Options = AppCardOptions;

    explicit AppCard(QWidget* child, Options options = Options(), QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    void setAccent(bool accent);
    void setRadius(std::optional<double> radius);
    void setKind(CardKind kind);
    void setOnTap(std::function<void()> onTap);
    bool hasTapAction() const { return bool(m_options.onTap); }
    // What a tap does (nothing without a tap); a screen reader's press.
    Q_INVOKABLE void activate();

    // The decoration the card is heading to, and the one painted now.
    BoxDecoration decoration() const { return m_target; }
    BoxDecoration shownDecoration() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    BoxDecoration buildDecoration() const;
    void refresh(bool animate);

    QWidget* m_child;
    Options m_options;
    BoxDecoration m_target;
    BoxDecoration m_shown;
    BoxDecoration m_from;
    AppTween* m_animation = nullptr;
    bool m_pressed = false;
};
