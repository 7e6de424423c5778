#pragma once
// The small badge of a document's status: "valid" reads "Valido" in green,
// "expiring" "In scadenza" in yellow, "expired" "Scaduto" in red; any other
// text (the empty one too) is shown as it is, in grey.

#include <QColor>
#include <QString>

class QWidget;

struct CertStatusLook {
    QString text;
    QColor color;
};

CertStatusLook certStatusLook(const QString& status);
// The badge view (a pill: the colour at 15 % behind the text in that colour).
// Named "certStatusBadge" with the property "status".
QWidget* certStatusBadge(const QString& status);
