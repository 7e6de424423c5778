/*
 * Turns the bytes of a calendar feed into a list of events, or into a text naming the first
 * problem met. Folded lines are joined first, because the checks of the calendar's first and last
 * line and the single walk over properties all need whole lines. The walk fills one event at a
 * time between its BEGIN and END, decoding texts and times through the two helpers.
 */
#include "support/ics_reader.h"

#include <QStringList>

namespace testsupport {

namespace {

QString icsUnescape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        // Stepping past the escaped character keeps it from being read again: two backslashes and
        // an n give one backslash and an n, not a line break.
        const QChar n = text.at(++i);
        if (n == QLatin1Char('n') || n == QLatin1Char('N')) out += QLatin1Char('\n');
        else out += n;  // \\ \; \,
    }
    return out;
}

QDateTime icsTime(const QString& value) {
    QString v = value;
    // The mark is dropped without converting: 20240105T090000Z and 20240105T090000 both read as
    // 09:00 local time. A date alone does not fit the format and gives an invalid time.
    if (v.endsWith(QLatin1Char('Z'))) v.chop(1);
    return QDateTime::fromString(v, QStringLiteral("yyyyMMdd'T'HHmmss"));
}

}  // namespace

std::variant<QList<IcsEvent>, QString> readIcs(const QByteArray& bytes) {
    // Unfold: a line break followed by a space or a tab continues the line.
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        // Only the one folding character goes: "SUMMARY:Ab" followed by " c" becomes
        // "SUMMARY:Abc". Empty lines are skipped, so a trailing line break does not hide the
        // closing line.
        if ((raw.startsWith(QLatin1Char(' ')) || raw.startsWith(QLatin1Char('\t'))) && !lines.isEmpty()) lines.last() += raw.mid(1);
        else if (!raw.isEmpty()) lines << raw;
    }
    if (lines.isEmpty() || lines.first() != QLatin1String("BEGIN:VCALENDAR")) return QStringLiteral("not a calendar");
    if (lines.last() != QLatin1String("END:VCALENDAR")) return QStringLiteral("calendar not closed");
    QList<IcsEvent> events;
    bool inEvent = false;
    IcsEvent current;
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0) return QStringLiteral("line without a property: ") + line.left(40);
        // Parameters are cut off the name: "DTSTART;TZID=Europe/Rome:20240105T090000" is read as
        // DTSTART, its zone ignored.
        const QString name = line.left(colon).section(QLatin1Char(';'), 0, 0).toUpper();
        const QString value = line.mid(colon + 1);
        if (name == QLatin1String("BEGIN") && value == QLatin1String("VEVENT")) {
            if (inEvent) return QStringLiteral("nested event");
            inEvent = true;
            current = IcsEvent();
        } else if (name == QLatin1String("END") && value == QLatin1String("VEVENT")) {
            if (!inEvent) return QStringLiteral("event end without a start");
            // One event lacking either time fails the whole reading, and the events already
            // gathered are not returned.
            if (!current.start.isValid() || !current.end.isValid()) return QStringLiteral("event without valid times: ") + current.uid;
            events << current;
            inEvent = false;
        } else if (inEvent) {
            if (name == QLatin1String("UID")) current.uid = value;
            else if (name == QLatin1String("SUMMARY")) current.summary = icsUnescape(value);
            else if (name == QLatin1String("DESCRIPTION")) current.description = icsUnescape(value);
            else if (name == QLatin1String("DTSTART")) current.start = icsTime(value);
            else if (name == QLatin1String("DTEND")) current.end = icsTime(value);
        }
    }
    if (inEvent) return QStringLiteral("event not closed");
    return events;
}

}  // namespace testsupport
