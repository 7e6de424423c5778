#pragma once
// Reads the elements of one array of a large JSON reply one at a time (the
// gym's payment book: tens of thousands of rows, megabytes of text) without
// building the whole document: a scan over the text finds where each element
// of the array under a key of the top object begins and ends, and an element
// is parsed on its own when it is asked for, so only the rows a reader keeps
// are ever held as values.
//
// It reads a text as the whole-document read (json::parse) does: the text
// around the array and every element go through the same parser, in the same
// depth, so a repeated key counts where it comes last, an escaped key is the
// key it spells, and a text that read refuses is refused here too. The scan
// checks the text around the array; an element is checked when it is parsed:
// a reader that takes every element (as the member's payments do) knows the
// whole text is good once each one parsed.
//
//   const json::ArrayScan scan = json::scanArrayUnder(body, QStringLiteral("transfers"));
//   if (!scan.error().isEmpty()) … the reply is not JSON …
//   for (qsizetype i = 0; i < scan.size(); ++i)
//       if (const std::optional<QJsonValue> row = scan.element(i)) … else … not JSON …

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace json {

class ArrayScan {
public:
    // Why the text does not read as JSON (with the byte where it went
    // wrong); empty when it does.
    const QString& error() const { return m_error; }
    // The number of elements: 0 when the top value is not an object, the key
    // is absent or its value is not an array (as the whole-document read
    // finds nothing there either).
    qsizetype size() const { return m_ranges.size(); }
    // Element i parsed; none when its text is not JSON (elementError tells why).
    std::optional<QJsonValue> element(qsizetype i, QString* elementError = nullptr) const;

private:
    friend ArrayScan scanArrayUnder(const QByteArray& text, const QString& key);
    QByteArray m_text;  // shared with the caller's reply, never copied
    QList<std::pair<qsizetype, qsizetype>> m_ranges;
    QString m_error;
};

ArrayScan scanArrayUnder(const QByteArray& text, const QString& key);

}  // namespace json
