#pragma once
// Which web addresses the program hands to the outside (the system browser,
// a download of its own): https with a host, and plain http only on this
// machine's loopback host, where the local demo backend and the tests live;
// never one with user information ("https://name:password@host"), which
// can dress a foreign host as a known one and hands a password around.

#include <QString>
#include <QUrl>

namespace web_links {

// Whether the address carries user information: a name or a password
// before its host ("https://user:pw@host", "https://@host").
bool hasUserInfo(const QUrl& url);
// "localhost", or an IPv4 or IPv6 loopback address (127.0.0.1, ::1 …).
bool isLoopbackHost(const QString& host);
// https with a host, or http on the loopback host; without user information.
bool isSafeWebLink(const QUrl& url);
// A link that opens a messaging application with a prepared text: https
// with a host (WhatsApp's web links), or "sms:" with a number or a body.
bool isMessagingLink(const QUrl& url);

}  // namespace web_links
