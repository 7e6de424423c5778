// The element-by-element reading of one array of a large JSON reply (see
// json_array_scan.h): a scan that only finds where strings, nested values
// and the array's elements begin and end, and Qt's parser for everything
// that is read as a value.

#include "core/json_array_scan.h"

#include "core/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace json {

namespace {

bool arrayScanSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Walks the text as JSON's lexer does for strings (a '"' opens one, a '\'
// takes the next byte with it, a '"' closes it) and counts brackets outside
// them. It never decides whether the text is JSON: whatever it finds is
// checked by the parser afterwards. Every step is bounded by the text's end.
struct ArrayScanner {
    const QByteArray& text;
    qsizetype at = 0;

    qsizetype size() const { return text.size(); }
    void skipSpace() {
        while (at < size() && arrayScanSpace(text.at(at))) ++at;
    }
    // At a '"': moves past the closing quote (or to the end).
    void skipString() {
        ++at;
        while (at < size()) {
            const char c = text.at(at);
            if (c == '\\') {
                at += 2;
            } else {
                ++at;
                if (c == '"') return;
            }
        }
        at = size();
    }
    // Moves past one value, however deep (no recursion). A value that opens
    // brackets and is cut off by the text's end leaves `at` at the end.
    void skipValue() {
        qsizetype depth = 0;
        while (at < size()) {
            const char c = text.at(at);
            if (c == '"') {
                skipString();
                if (depth == 0) return;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0) return;  // the container around a scalar ends here
                if (--depth == 0) {
                    ++at;
                    return;
                }
            } else if (depth == 0 && (c == ',' || c == ':' || arrayScanSpace(c))) {
                return;
            }
            ++at;
        }
        at = std::min(at, size());
    }
};

// Whether a key as written (quotes included) is `key` as the parser reads it.
bool arrayScanKeyIs(QByteArrayView raw, const QByteArray& quoted, const QString& key) {
    if (!raw.contains('\\')) return raw == QByteArrayView(quoted);
    const QJsonObject alone = QJsonDocument::fromJson('{' + raw.toByteArray() + ":0}").object();
    return alone.size() == 1 && alone.constBegin().key() == key;
}

QString arrayScanError(const QJsonParseError& error, qsizetype at) {
    return QStringLiteral("not JSON at byte %1: %2").arg(std::max<qsizetype>(at, 0)).arg(error.errorString());
}

// The whole-document read's check (json::parse wraps the text in a list).
QString arrayScanCheck(const QByteArray& text, qsizetype shiftFrom = -1, qsizetype shiftBy = 0) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson('[' + text + ']', &error);
    if (error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1) return QString();
    qsizetype at = error.offset - 1;
    if (shiftFrom >= 0 && at > shiftFrom) at += shiftBy;
    if (error.error == QJsonParseError::NoError) return QStringLiteral("not JSON: not one value");
    return arrayScanError(error, at);
}

}  // namespace

ArrayScan scanArrayUnder(const QByteArray& text, const QString& key) {
    ArrayScan out;
    out.m_text = text;
    ArrayScanner s{text};
    s.skipSpace();
    if (s.at >= s.size() || text.at(s.at) != '{') {
        // Not an object (or not JSON at all): the whole-document read decides; no rows either way.
        out.m_error = arrayScanCheck(text);
        return out;
    }
    const QByteArray quoted = '"' + key.toUtf8() + '"';
    // The array under the key's last occurrence (the one the parser keeps):
    // its opening and closing bracket.
    std::optional<std::pair<qsizetype, qsizetype>> found;
    ++s.at;
    for (;;) {
        s.skipSpace();
        if (s.at >= s.size()) break;
        const char c = text.at(s.at);
        if (c == '}') break;
        if (c == ',') {
            ++s.at;
            continue;
        }
        if (c != '"') break;  // not JSON: the check below says where
        const qsizetype keyStart = s.at;
        s.skipString();
        const QByteArrayView rawKey = QByteArrayView(text).sliced(keyStart, s.at - keyStart);
        s.skipSpace();
        if (s.at >= s.size() || text.at(s.at) != ':') break;
        ++s.at;
        s.skipSpace();
        const qsizetype valueStart = s.at;
        s.skipValue();
        if (s.at == valueStart) break;
        if (!arrayScanKeyIs(rawKey, quoted, key)) continue;
        if (text.at(valueStart) == '[')
            found = std::make_pair(valueStart, s.at - 1);
        else
            found.reset();  // a later value that is not a list: nothing there
    }
    if (!found || found->second <= found->first) {
        out.m_error = arrayScanCheck(text);
        return out;
    }
    const auto [open, close] = *found;
    // Everything but the elements, checked as the whole text would be.
    const QByteArray around = text.left(open + 1) + text.mid(close);
    out.m_error = arrayScanCheck(around, open, close - open - 1);
    if (!out.m_error.isEmpty()) return out;
    // The elements: split at the commas outside strings and nested values.
    QList<std::pair<qsizetype, qsizetype>> ranges;
    ArrayScanner inner{text, open + 1};
    qsizetype start = inner.at;
    qsizetype depth = 0;
    bool comma = false;
    const auto take = [&](qsizetype from, qsizetype to) {
        while (from < to && arrayScanSpace(text.at(from))) ++from;
        while (to > from && arrayScanSpace(text.at(to - 1))) --to;
        if (from == to) {
            out.m_error = QStringLiteral("not JSON at byte %1: an empty element of the list").arg(from);
            return false;
        }
        ranges.append({from, to});
        return true;
    };
    while (inner.at < close) {
        const char c = text.at(inner.at);
        if (c == '"') {
            inner.skipString();
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 0) {
            if (!take(start, inner.at)) return out;
            comma = true;
            start = inner.at + 1;
        }
        ++inner.at;
    }
    const qsizetype end = std::min(inner.at, close);
    bool blank = true;
    for (qsizetype i = start; i < end && blank; ++i) blank = arrayScanSpace(text.at(i));
    if ((comma || !blank) && !take(start, end)) return out;
    out.m_ranges = std::move(ranges);
    return out;
}

std::optional<QJsonValue> ArrayScan::element(qsizetype i, QString* elementError) const {
    if (i < 0 || i >= m_ranges.size()) {
        if (elementError) *elementError = QStringLiteral("no element %1").arg(i);
        return std::nullopt;
    }
    const auto [from, to] = m_ranges.at(i);
    // In the depth it has in the whole text read by json::parse: a list
    // around an object around the list.
    static const QByteArray opening("[{\"a\":[");
    QByteArray wrapped;
    wrapped.reserve(opening.size() + (to - from) + 3);
    wrapped.append(opening).append(QByteArrayView(m_text).sliced(from, to - from)).append("]}]");
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    const QJsonArray list = doc.array().at(0).toObject().value(QLatin1String("a")).toArray();
    if (error.error != QJsonParseError::NoError || list.size() != 1) {
        if (elementError)
            *elementError = error.error != QJsonParseError::NoError ? arrayScanError(error, from + error.offset - opening.size())
                                                                    : QStringLiteral("not JSON at byte %1: not one value").arg(from);
        return std::nullopt;
    }
    return list.at(0);
}

}  // namespace json
