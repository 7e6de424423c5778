#pragma once
// Handing a link to the application of the system that opens it (the
// browser, the mail program, WhatsApp). Tests replace the system with an
// opener of their own.

#include <QString>
#include <QUrl>
#include <functional>

// Opens a link in an outside application; false when the system did not.
// Tests replace it; an empty function restores the system's.
using ExternalUrlOpener = std::function<bool(const QUrl&)>;
void setExternalUrlOpenerForTesting(ExternalUrlOpener opener);

// The link as it is, through the system (or the test's opener); an address
// with user information ("https://name:password@host") never: a log line
// and false. Every opener of the program goes through here.
bool openExternally(const QUrl& url);
// A web page (a card checkout, a payment page): only an https address, or
// http on this machine's loopback host, without user information
// (web_links::isSafeWebLink); any other address is refused with a log line
// and false.
bool openWebLink(const QString& address);
