/*
 * Builds the small parts the profile pages share, each as a ready widget or a TintedBox look. The
 * counter takes its box from the plain tap look, while the pill is a single label styled through a
 * stylesheet. Nothing is kept between calls, and the widgets are made without a parent, so the
 * caller has to place them in a layout or own them.
 */
#include "widgets/profile_kit.h"

#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QVBoxLayout>

QWidget* profileCounter(const QString& value, const QString& label, std::function<void()> onTap, const QString& name,
                        QPointer<QLabel>* valueOut, double labelSize) {
    auto* box = new TintedBox(plainTapLook(10));
    box->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    ui::padding(column, 4, 4, 4, 4);
    column->setSpacing(px(2));
    QLabel* v = ui::text(value, ui::TextStyle::of(17, 800, ClientColors::textPrimary()));
    v->setObjectName(name + QStringLiteral("Value"));
    v->setAlignment(Qt::AlignCenter);
    // A QPointer turns null when the label is deleted, so a caller can keep it to change the
    // number later.
    if (valueOut) *valueOut = v;
    QLabel* l = ui::text(label, ui::TextStyle::of(labelSize, 500, ClientColors::textSecondary()));
    l->setAlignment(Qt::AlignCenter);
    column->addWidget(v);
    column->addWidget(l);
    if (onTap) box->setOnTap(std::move(onTap));
    return box;
}

QLabel* tintedPill(const QString& text, const QColor& color, const ProfilePillStyle& style, const QString& name) {
    QLabel* pill = ui::text(text, ui::TextStyle::of(style.size, 700, text_inks::badgeInk(color, style.alpha)));
    if (!name.isEmpty()) pill->setObjectName(name);
    pill->setTextFormat(Qt::PlainText);
    QColor tint = color;
    tint.setAlphaF(float(style.alpha));
    // HexArgb keeps the opacity in the stylesheet: alpha 0.14 becomes 36 of 255, written "#24"
    // before the colour digits. The plain name() would drop it and paint the full colour.
    pill->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;padding:%3px %4px;")
                            .arg(tint.name(QColor::HexArgb))
                            .arg(px(style.radius))
                            .arg(px(style.vertical))
                            .arg(px(style.horizontal)));
    return pill;
}

TintedBox::Look faintCardLook(double radius) {
    TintedBox::Look look;
    look.fill = ClientColors::fg(0.03);
    look.border = ClientColors::border();
    look.borderWidth = 1;
    look.radius = radius;
    return look;
}

TintedBox::Look plainTapLook(double radius) {
    TintedBox::Look look;
    look.fill = Qt::transparent;
    look.radius = radius;
    return look;
}
