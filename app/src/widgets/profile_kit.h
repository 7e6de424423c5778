#pragma once
// The small pieces the profile pages share: a counter (the value over its
// label, the whole box tappable when it has an action), a tinted pill (the
// role chip, the "Palestra" badge, plan states), the faint card look and
// the look of a plain tap area.

#include "widgets/tinted_box.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QWidget;

struct ProfilePillStyle {
    double size = 11;       // text, logical px
    double alpha = 0.14;    // of the colour behind the text
    double radius = 8;
    double vertical = 2;    // padding
    double horizontal = 8;
};

// "12" over "Post": value 17 px heavy, label in the secondary colour.
QWidget* profileCounter(const QString& value, const QString& label, std::function<void()> onTap, const QString& name,
                        QPointer<QLabel>* valueOut = nullptr, double labelSize = 12.5);
// Bold text in its colour on the same colour at the style's opacity.
QLabel* tintedPill(const QString& text, const QColor& color, const ProfilePillStyle& style, const QString& name = QString());
// A card with a faint fill and a hairline border.
TintedBox::Look faintCardLook(double radius = 14);
// A transparent box that reacts to taps.
TintedBox::Look plainTapLook(double radius);
