/*
 * Builds the labels, tiles and text fields of the enrolment steps, styled from the shared colours
 * at the moment of the call. Nothing here keeps state: a tile's selection is fixed when it is
 * built, and a field writes straight into a string owned by the caller.
 */
#include "screens/staff/staff_enrolment_pieces.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace enrol_ui {

QLabel* enrolHeading(const QString& text, double size) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, 700, ClientColors::textPrimary()));
    l->setWordWrap(true);
    return l;
}

QLabel* enrolNote(const QString& text, const QColor& color) {
    // An invalid colour, which is the default argument, stands for the secondary text colour.
    QLabel* l = ui::text(text, ui::TextStyle::of(12, 500, color.isValid() ? color : ClientColors::textSecondary()));
    l->setWordWrap(true);
    return l;
}

TintedBox* enrolTile(bool selected) {
    QColor fill = AppColors::primary();
    fill.setAlphaF(0.12f);
    // The tile is created without a parent, so the caller has to put it in a layout or delete it.
    return new TintedBox({.fill = selected ? fill : ClientColors::inkA(0.04),
                          .border = selected ? AppColors::primary() : ClientColors::inkA(0.12),
                          .borderWidth = 1,
                          .radius = 12});
}

// A choice tile: icon over label, accent when selected.
TintedBox* enrolChoiceTile(AppGlyph icon, const QString& label, bool selected, const QString& name, std::function<void()> onTap) {
    TintedBox* tile = enrolTile(selected);
    tile->setObjectName(name);
    // Stores the selection as a dynamic property, readable from outside. Changing it later does
    // not repaint the tile, as the colours were chosen above.
    tile->setProperty("selected", selected);
    tile->setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(px(10), px(12), px(10), px(12));
    column->setSpacing(px(6));
    const QColor ink = selected ? AppColors::primary() : ClientColors::textSecondary();
    column->addWidget(new AppGlyphIcon(icon, 22, ink), 0, Qt::AlignHCenter);
    QLabel* text = ui::text(label, ui::TextStyle::of(12, 600, ink));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    tile->setOnTap(std::move(onTap));
    return tile;
}

// The target must outlive the field: it is read here for the initial text and written through the
// raw pointer at each change.
IdentityTextField* enrolField(IdentityTextField::Options options, QString* target, std::function<void()> changed,
                              const QString& name) {
    auto* field = new IdentityTextField(std::move(options), *target);
    field->setObjectName(name);
    field->lineEdit()->setObjectName(name + QStringLiteral("Edit"));
    // Connected after the field has its initial text, so building a step does not call changed.
    // The target is written first, so changed already sees the new value.
    QObject::connect(field->lineEdit(), &QLineEdit::textChanged, field, [field, target, changed] {
        *target = field->text();
        if (changed) changed();
    });
    return field;
}

// An invalid date gives an empty string.
QString enrolDate(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace enrol_ui
