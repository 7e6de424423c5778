#pragma once
// Small HTTP wire helpers shared by the fake backend and its gym.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace fake::wire {

// Percent-decodes text as UTF-8; with plusAsSpace, '+' becomes ' ' (form bodies).
QString percentDecode(const QByteArray& text, bool plusAsSpace = false);
// "a=1&b=x%20y" as ordered, decoded pairs.
QList<QPair<QString, QString>> parseQuery(const QByteArray& query, bool plusAsSpace);
// The raw path of a request target ("/a%2Fb?x" -> "/a%2Fb"); absolute-form targets lose scheme and host.
QByteArray rawPath(const QByteArray& target);
// The raw query of a request target (after '?', without any '#' fragment).
QByteArray rawQuery(const QByteArray& target);
// The path split on '/', each segment decoded on its own (so "%2F" stays inside its segment).
QStringList decodedSegments(const QByteArray& target);
// "OK", "Not Found", ...; codes without a phrase of their own get their class ("Client Error").
QByteArray reasonPhrase(int status);

}  // namespace fake::wire
