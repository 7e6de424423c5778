#pragma once
// Small views the booking wizard is drawn with: tappable tiles, tinted
// boxes, icons of the icon set, avatars with a person icon while there is no
// picture, the turning chevron, and labels in the wizard's text styles.

#include "widgets/app_button.h"
#include "widgets/layout.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class ElidedLabel;
class QLabel;
template <typename T>
class DialogRoute;

namespace booking_ui {

// A tappable rounded box that holds a layout of its own; it draws its fill
// and border, a brighter fill under the pointer and the focus ring.
class Tile : public KitPressable {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        QColor border;  // invalid or transparent: none
        double radius = 14;
        double borderWidth = 1;
        QColor hoverFill;  // invalid: the fill
    };
    Tile(Look look, std::function<void()> onPressed, QWidget* parent = nullptr);
    void setLook(Look look);

protected:
    void paintEvent(QPaintEvent*) override;
    double focusRingRadius() const override { return m_look.radius; }

private:
    Look m_look;
};

// A rounded box that only draws (TintedBox without taps).
QWidget* box(const QColor& fill, const QColor& border, double radius);
// A rounded square in a colour's tint with an icon of the set in that colour.
QWidget* iconTile(const QString& icon, const QColor& color, double size, double radius, double iconSize);
// An icon of the set.
QWidget* icon(const QString& name, double size, const QColor& color);
// A round picture, a person icon in `color` on its tint while there is none.
QWidget* avatar(const std::optional<QString>& url, double size, const QColor& color);
// A small circle (the dot between meta texts).
QWidget* dot(double size, const QColor& color);
// A thin line across.
QWidget* divider();

QLabel* label(const QString& text, const ui::TextStyle& style, const QString& name = QString());
QLabel* wrapped(const QString& text, const ui::TextStyle& style, const QString& name = QString());
ElidedLabel* elided(const QString& text, const ui::TextStyle& style, const QString& name = QString());

// A chevron pointing down that turns half a turn (200 ms) when opened.
class Chevron : public QWidget {
public:
    Chevron(bool wasOpen, bool open, const QColor& color, QWidget* parent = nullptr);
    double angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_angle;
    QColor m_color;
};

// The buttons of a question that cancels a booking: "No" ("cancelNo") and
// the danger "Si, annulla" ("cancelYes"), answering false and true.
std::function<QList<QWidget*>(const DialogRoute<bool>&)> cancelQuestionActions();

// The size a sheet's content asks for: `width` wide and as tall as the
// widget of its scroll area wants (the sheet scrolls only when the window
// is shorter); none while it has no scroll area.
std::optional<QSize> scrolledContentHint(const QWidget* sheet, double width);

}  // namespace booking_ui
