/*
 * Builds the label and the flat button from the app's shared text styles and accent colour;
 * neither keeps state here.
 */
#include "screens/community_side_kit.h"

#include "config/app_colors.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QPushButton>

namespace community_side {

QLabel* plainText(const QString& text, const ui::TextStyle& style) {
    QLabel* label = ui::text(text, style);
    // QLabel's default, Qt::AutoText, would render text that looks like rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* textButton(const QString& label, const QString& objectName, std::function<void()> onTap, QObject* context) {
    auto* button = new QPushButton(label);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; border: none; padding: 6px 10px;").arg(AppColors::primary().name()));
    // With context as receiver, Qt drops the connection when context is destroyed; an empty onTap
    // makes the tap do nothing.
    QObject::connect(button, &QPushButton::clicked, context, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    return button;
}

}  // namespace community_side
