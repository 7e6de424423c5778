#pragma once
// The legal documents every role reaches from its settings (and the sign-up
// form): "Privacy Policy" and "Termini di Servizio" are pages of the
// backend's site, opened in the browser; when the system opens no browser,
// a dialog shows the address with "Copia link" (as the certificate's link
// does), never a toast with a raw address. "Dati su questo computer" says
// what the desktop program keeps on the computer (legal/device_data_text),
// in the program itself: it stands where a web application has its cookie
// policy.
//
//   for (const LegalPageEntry& e : legalPageEntries()) ... openLegalPage(this, e.key);

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

struct LegalPageEntry {
    QString key;       // "privacy", "terms", "device"
    QString title;     // Italian, as written in the code (callers translate)
    QString subtitle;  // Italian, as written in the code
};

// The three documents in the order the settings list them.
const QList<LegalPageEntry>& legalPageEntries();
// The web address of a page of the site ("privacy", "terms"): the backend's
// base address, "/" and the key; empty for a document of the program.
QString legalPageAddress(const QString& key);
// Opens the document of `key` from `context`; an unknown key does nothing.
// Completes when what it showed has closed (at once after the browser).
QCoro::Task<void> openLegalPage(QWidget* context, QString key);
