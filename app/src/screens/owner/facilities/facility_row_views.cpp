/*
 * Makes the avatars and badges of the facilities page out of two private builders, `roundBadge`
 * for the circles and `badgeRow` for an icon followed by text. The public functions choose colour,
 * icon and wording, then set the object names by which the views can be found. The views come back
 * without a parent, so the caller owns them until it places them in a layout.
 */
#include "screens/owner/facilities/facility_row_views.h"

#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "screens/owner/facilities/facility_occupancy.h"
#include "screens/owner/facilities/owner_facilities_screen.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace facility_rows {

namespace {

// `tint` is the fill's alpha from 0 to 1. The radius of 999 exceeds half the 26 px side, which
// makes the box a circle. The layout gives `inside` to the box as its child.
QWidget* roundBadge(const QColor& colour, double tint, QWidget* inside) {
    TintedBox::Look look;
    QColor fill = colour;
    fill.setAlphaF(float(tint));
    look.fill = fill;
    look.radius = 999;
    auto* box = new TintedBox(look);
    box->setFixedSize(px(26), px(26));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(inside, 0, Qt::AlignCenter);
    return box;
}

QWidget* badgeRow(const AppGlyph& icon, const QString& text, QRgb rgb, const QString& objectName) {
    const QColor colour = QColor::fromRgba(rgb);
    auto* host = new QWidget();
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(4));
    row->addWidget(new AppGlyphIcon(icon, 14, colour));
    QLabel* label = ui::text(text, ui::TextStyle::of(12, 800, colour));
    label->setObjectName(objectName);
    row->addWidget(label);
    return host;
}

}  // namespace

// " élena" gives "É". Taking one unit of a two-unit character would leave half a surrogate pair,
// which no font can draw.
QString avatarInitial(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("·");
    // A character outside the basic plane is two UTF-16 units.
    const int units = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(units).toUpper();
}

// The name is hashed as given, neither trimmed nor case-folded, so "anna" and "Anna" may differ.
// "A" is 65, and 65 % 6 = 5 picks the last colour; an empty name hashes to 0 and takes the first.
QColor avatarColor(const QString& name) {
    static const QRgb palette[6] = {0xFF60A5FA, 0xFFA78BFA, 0xFFFBBF24, 0xFFEC4899, 0xFF34D399, 0xFFF87171};
    quint32 hash = 0;
    for (const QChar unit : name) hash = (hash * 31u + unit.unicode()) & 0x7FFFFFFFu;
    return QColor::fromRgba(palette[hash % 6u]);
}

QWidget* initialAvatar(const QString& name) {
    const QColor colour = avatarColor(name);
    QLabel* initial = ui::text(avatarInitial(name), ui::TextStyle::of(11, 800, colour));
    initial->setAlignment(Qt::AlignCenter);
    QWidget* box = roundBadge(colour, 0.18, initial);
    box->setObjectName(QStringLiteral("initialAvatar"));
    box->setAccessibleName(initial->text());
    return box;
}

QWidget* lessonBadge(const QColor& accent) {
    QWidget* box = roundBadge(accent, 0.16, new AppGlyphIcon(NavIcons::courses, 14, accent));
    box->setObjectName(QStringLiteral("lessonBadge"));
    return box;
}

// Any status other than "canceled" shows as "OK", an empty or unknown one included.
QWidget* statusBadge(const QString& status, const QString& objectName) {
    if (status == QLatin1String("canceled")) return badgeRow(AppIcons::close, QStringLiteral("Annullato"), facility_occupancy::kRed, objectName);
    return badgeRow(AppIcons::tickCircle, QStringLiteral("OK"), facility_occupancy::kGreen, objectName);
}

QWidget* enteredBadge(const std::optional<QString>& time, bool walkIn, const QString& objectName) {
    return badgeRow(AppIcons::tickCircle, owner_facilities::enteredBadgeText(time, walkIn), facility_occupancy::kGreen, objectName);
}

QWidget* noShowBadge(const QString& objectName) {
    return badgeRow(AppIcons::close, QStringLiteral("Non entrato"), facility_occupancy::kDim, objectName);
}

}  // namespace facility_rows
