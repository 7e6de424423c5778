#include "widgets/form_field.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QString formFieldStyle(const FormFieldLook& look) {
    return QStringLiteral("QLineEdit { background: %1; border: none; border-radius: %2px; padding: %3px %4px;"
                          " color: %5; font-size: %6px; selection-background-color: %7; }"
                          " QLineEdit:focus { background: %8; }")
        .arg(ClientColors::fg(look.fill).name(QColor::HexArgb))
        .arg(px(look.radius))
        .arg(px(look.padY))
        .arg(px(look.padX))
        .arg(ClientColors::textPrimary().name(QColor::HexArgb))
        .arg(px(look.fontPx))
        .arg(AppColors::primary().name(QColor::HexArgb))
        .arg(ClientColors::fg(look.fill + 0.03).name(QColor::HexArgb));
}

QLineEdit* formField(const QString& hint, const QString& text, const FormFieldLook& look) {
    auto* field = new QLineEdit(text);
    field->setPlaceholderText(hint);
    field->setStyleSheet(formFieldStyle(look));
    return field;
}

QWidget* labelledField(const QString& label, QWidget* field) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    column->addWidget(ui::text(label, ui::TextStyle::of(12.5, 600, ClientColors::textSecondary())));
    column->addWidget(field);
    return box;
}
