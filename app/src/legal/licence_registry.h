#pragma once
// The licences of the software and artwork the program uses, as the
// licence page lists them. Process-wide; UI thread only.

#include <QList>
#include <QString>
#include <QStringList>

struct LicenceEntry {
    QStringList packages;
    QString text;
};

class LicenceRegistry {
public:
    // Appends an entry after the built-in ones and earlier additions.
    static void add(const QStringList& packages, const QString& text);
    // The built-in entries first, then the added ones in order.
    static QList<LicenceEntry> entries();
};
