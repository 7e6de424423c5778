/*
 * Builds the small tappable chip used for the agenda's filter and for the booking sheet's kinds
 * and free hours. The colours are fixed when the chip is made, so a change of selection needs a
 * new chip.
 */
#include "screens/team/team_agenda_pieces.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>

namespace team_agenda_ui {

// The chip has no parent yet: the layout it is added to takes it over. Without a dot the label
// stands alone.
TintedBox* choiceChip(const QString& label, std::optional<QColor> dot, bool selected, const QString& name, std::function<void()> onTap) {
    // The accent at 14% opacity fills a selected chip, while its border and label take the full
    // accent.
    QColor fill = AppColors::primary();
    fill.setAlphaF(0.14f);
    auto* chip = new TintedBox({.fill = selected ? fill : ClientColors::inkA(0.05),
                                .border = selected ? AppColors::primary() : ClientColors::inkA(0.12),
                                .borderWidth = 1,
                                .radius = 16});
    chip->setObjectName(name);
    chip->setProperty("selected", selected);
    chip->setProperty("label", label);
    chip->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(px(12), px(6), px(12), px(6));
    row->setSpacing(px(6));
    if (dot) row->addWidget(ui::dot(9, *dot), 0, Qt::AlignVCenter);
    row->addWidget(ui::text(label, ui::TextStyle::of(12.5, 600, selected ? AppColors::primary() : ClientColors::textPrimary())));
    chip->setOnTap(std::move(onTap));
    return chip;
}

}  // namespace team_agenda_ui
