#pragma once
// A small reader of iCalendar files (RFC 5545) for the tests that fetch a
// calendar feed: unfolds lines, reads the VEVENTs' properties and unescapes
// their texts. Anything that is not a calendar gives an error, never a throw.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <variant>

namespace testsupport {

struct IcsEvent {
    QString uid;
    QString summary;
    QString description;
    QDateTime start;  // floating local times
    QDateTime end;
};

// The events, or the reason the bytes are not a calendar.
std::variant<QList<IcsEvent>, QString> readIcs(const QByteArray& bytes);

}  // namespace testsupport
