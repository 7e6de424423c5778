/*
 * Builds the small widgets of the enrolment screens: headings, notes, tiles, text fields and
 * account rows. The functions keep no state between calls, and each widget comes back without a
 * parent, so the caller must place it in a layout or give it one. Appearance is settled at build
 * time from the arguments, so a changed selection needs a newly built tile or row. Input travels
 * back through the caller's callbacks and, for text fields, through a string the caller owns.
 */
#include "screens/desk/staff_enrolment_pieces.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "utils/person_labels.h"
#include "widgets/app_button.h"
#include "widgets/desk/desk_avatar.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace enrol_ui {

QLabel* enrolHeading(const QString& text, double size) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, 700, ClientColors::textPrimary()));
    l->setWordWrap(true);
    return l;
}

// An invalid colour, such as a default QColor, selects the secondary text colour.
QLabel* enrolNote(const QString& text, const QColor& color) {
    QLabel* l = ui::text(text, ui::TextStyle::of(12, 500, color.isValid() ? color : ClientColors::textSecondary()));
    l->setWordWrap(true);
    return l;
}

TintedBox* enrolTile(bool selected) {
    QColor fill = AppColors::primary();
    fill.setAlphaF(0.12f);
    return new TintedBox({.fill = selected ? fill : ClientColors::inkA(0.04),
                          .border = selected ? AppColors::primary() : ClientColors::inkA(0.12),
                          .borderWidth = 1,
                          .radius = 12});
}

// A choice tile: icon over label, accent when selected.
TintedBox* enrolChoiceTile(AppGlyph icon, const QString& label, bool selected, const QString& name, std::function<void()> onTap) {
    // The selection is also kept as a dynamic property, so it can be read without comparing
    // colours.
    TintedBox* tile = enrolTile(selected);
    tile->setObjectName(name);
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

// The field starts with the text in target and writes edits back to it. The pointer is kept for
// the field's whole life, so the string must outlive the widget and must not move.
IdentityTextField* enrolField(IdentityTextField::Options options, QString* target, std::function<void()> changed,
                              const QString& name) {
    auto* field = new IdentityTextField(std::move(options), *target);
    field->setObjectName(name);
    field->lineEdit()->setObjectName(name + QStringLiteral("Edit"));
    // Connected after construction, so the starting text does not trigger changed. With field as
    // context, the connection ends when the field is destroyed.
    QObject::connect(field->lineEdit(), &QLineEdit::textChanged, field, [field, target, changed] {
        *target = field->text();
        // Runs after target is updated, so the callback reads the new text; it may be empty.
        if (changed) changed();
    });
    return field;
}

// Object names derive from the prefix: "owner" gives "ownerChosen" with "ownerChange", or
// "ownerRow" with "ownerSelect".
QWidget* enrolAccountRow(const QJsonObject& account, bool chosen, const EnrolAccountRow& spec) {
    auto* row = new QWidget();
    row->setObjectName(spec.prefix + (chosen ? QStringLiteral("Chosen") : QStringLiteral("Row")));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(4), 0, px(4));
    line->setSpacing(px(10));
    const QString username = json::textOf(account.value(QLatin1StringView("username")));
    const QString name = staffLabel(account, username);
    const QString picture = json::textOf(account.value(QLatin1StringView("profile_picture"))).trimmed();
    // A blank picture is passed as no picture, and an empty name as "?".
    line->addWidget(new DeskAvatar(name.isEmpty() ? QStringLiteral("?") : name, 36,
                                   picture.isEmpty() ? std::nullopt : std::optional<QString>(picture)));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(ui::text(name, ui::TextStyle::of(13.5, 700, ClientColors::textPrimary())));
    // Skipped when the name shown is already the username, which would otherwise appear twice.
    if (!username.isEmpty() && username != name)
        texts->addWidget(ui::text(QStringLiteral("@") + username, ui::TextStyle::of(12, 500, ClientColors::textSecondary())));
    if (!spec.status.isEmpty()) {
        QLabel* status = enrolNote(spec.status, spec.statusColor);
        status->setObjectName(spec.statusName);
        texts->addWidget(status);
    }
    line->addLayout(texts, 1);
    if (chosen) {
        auto* change = new AppActionButton(QStringLiteral("Cambia"), spec.onChange);
        change->setObjectName(spec.prefix + QStringLiteral("Change"));
        line->addWidget(change);
    } else {
        auto* pick = new AppActionButton(QStringLiteral("Seleziona"), spec.onSelect, AppActionVariant::primary);
        pick->setObjectName(spec.prefix + QStringLiteral("Select"));
        // Applies only to rows not yet chosen; the change button ignores selectable.
        pick->setEnabledOverride(spec.selectable);
        line->addWidget(pick);
    }
    return row;
}

// 5 March 2024 gives "2024-03-05"; an invalid date gives an empty string.
QString enrolDate(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace enrol_ui
