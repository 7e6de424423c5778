/*
 * Maps a status word to its text and colour, and builds the pill from that answer. The mapping
 * creates no widget, so the wording and colours can be read without drawing a badge.
 */
#include "widgets/client_record/cert_status_badge.h"

#include "config/client_colors.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>

CertStatusLook certStatusLook(const QString& status) {
    if (status == QLatin1String("valid")) return {QStringLiteral("Valido"), QColor::fromRgba(0xFF4ADE80)};
    if (status == QLatin1String("expiring")) return {QStringLiteral("In scadenza"), QColor::fromRgba(0xFFEAB308)};
    if (status == QLatin1String("expired")) return {QStringLiteral("Scaduto"), QColor::fromRgba(0xFFF87171)};
    // Unknown words fall through to here: "archived" would read "archived" in grey.
    return {status, QColor::fromRgba(0xFF9E9E9E)};
}

QWidget* certStatusBadge(const QString& status) {
    const CertStatusLook look = certStatusLook(status);
    QColor fill = look.color;
    // Only the copy is thinned to 15 %; look.color stays opaque for the text below.
    fill.setAlphaF(0.15);
    auto* pill = new TintedBox({fill, QColor(), 0, 999});
    pill->setObjectName(QStringLiteral("certStatusBadge"));
    pill->setProperty("status", status);
    auto* row = new QHBoxLayout(pill);
    ui::padding(row, 8, 3);
    QLabel* text = ui::text(look.text, ui::TextStyle::of(11, 700, look.color));
    text->setObjectName(QStringLiteral("certStatusBadgeText"));
    row->addWidget(text);
    return pill;
}
