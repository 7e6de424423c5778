#include "core/ordered_json.h"

#include "core/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace json {

QByteArray objectText(const QList<QPair<QString, QByteArray>>& members) {
    QByteArray out("{");
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i) out += ',';
        out += compact(QJsonValue(members.at(i).first));
        out += ':';
        out += members.at(i).second;
    }
    out += '}';
    return out;
}

QByteArray arrayText(const QList<QByteArray>& items) {
    QByteArray out("[");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += items.at(i);
    }
    out += ']';
    return out;
}

}  // namespace json

namespace json {

namespace {

// A reader over text already known to be valid JSON: it never meets a
// malformed token, so it only has to find where each value ends.
struct KeyReader {
    const QByteArray& text;
    qsizetype at = 0;

    void skipSpace() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) ++at;
    }
    // At a '"': moves past the string; answers its raw form with the quotes.
    QByteArray rawString() {
        const qsizetype start = at++;
        while (at < text.size() && text[at] != '"') at += text[at] == '\\' ? 2 : 1;
        ++at;
        return text.mid(start, at - start);
    }
    // Moves past one value, however deep, without recursion.
    void skipValue() {
        skipSpace();
        int depth = 0;
        while (at < text.size()) {
            const char c = text[at];
            if (c == '"') {
                rawString();
                if (depth == 0) return;
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            else if (c == '}' || c == ']') {
                if (depth == 0) return;  // the end of the value's container: a scalar ended here
                if (--depth == 0) {
                    ++at;
                    return;
                }
            } else if (depth == 0 && (c == ',' || c == ' ' || c == '\n' || c == '\r' || c == '\t')) {
                return;
            }
            ++at;
        }
    }
    // At a '{': the object's keys in order (each raw), leaving `at` after
    // the key named `stopAt` and its ':' when it is given and met.
    QList<QByteArray> keys(const QString* stopAt = nullptr) {
        QList<QByteArray> out;
        ++at;
        for (;;) {
            skipSpace();
            if (at >= text.size() || text[at] == '}') break;
            if (text[at] == ',') {
                ++at;
                continue;
            }
            const QByteArray key = rawString();
            skipSpace();
            ++at;  // ':'
            skipSpace();
            if (!reachable(key)) {
                skipValue();
                continue;
            }
            if (stopAt && decoded(key) == *stopAt) {
                // The last of repeated keys is the one QJsonDocument keeps: look on.
                const qsizetype valueAt = at;
                skipValue();
                const qsizetype after = at;
                QList<QByteArray> rest = keysFrom(after);
                bool repeated = false;
                for (const QByteArray& k : rest) repeated = repeated || (reachable(k) && decoded(k) == *stopAt);
                if (!repeated) {
                    at = valueAt;
                    out.append(key);
                    return out;
                }
                at = after;
                continue;
            }
            out.append(key);
            skipValue();
        }
        return out;
    }
    QList<QByteArray> keysFrom(qsizetype from) const {
        KeyReader rest{text, from};
        QList<QByteArray> out;
        for (;;) {
            rest.skipSpace();
            if (rest.at >= text.size() || text[rest.at] == '}') break;
            if (text[rest.at] == ',') {
                ++rest.at;
                continue;
            }
            out.append(rest.rawString());
            rest.skipSpace();
            ++rest.at;
            rest.skipValue();
        }
        return out;
    }
    // A key written with a byte order mark first (U+FEFF as the bytes
    // EF BB BF, not as "\ufeff") and no escape anywhere: the document keeps
    // such a key as its bytes and reads it without the mark, so it lists it
    // under a name it finds nothing under; no path leads through it and it
    // is not among the keys answered. With an escape in it the document reads
    // the key whole, mark included, as `decoded` does.
    static bool reachable(const QByteArray& rawKey) {
        return !rawKey.startsWith("\"\xEF\xBB\xBF") || rawKey.contains('\\');
    }
    // Read as a key, as the document reads it (a text value of an array is
    // read otherwise: a leading U+FEFF there is dropped).
    static QString decoded(const QByteArray& rawKey) {
        const QJsonObject alone = QJsonDocument::fromJson('{' + rawKey + ":0}").object();
        return alone.isEmpty() ? QString() : alone.constBegin().key();
    }
};

}  // namespace

QStringList keysInOrder(const QByteArray& text, const QStringList& path) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return {};
    // Where the path leads must be an object in the parsed document too.
    QJsonValue target = doc.object();
    for (const QString& key : path) target = target.toObject().value(key);
    if (!target.isObject()) return {};
    KeyReader reader{text};
    // The document passes over a byte order mark before the text.
    if (text.size() > 3 && text.startsWith("\xEF\xBB\xBF")) reader.at = 3;
    reader.skipSpace();
    for (const QString& key : path) {
        reader.keys(&key);
        reader.skipSpace();
    }
    QStringList out;
    for (const QByteArray& raw : reader.keys()) {
        const QString key = KeyReader::decoded(raw);
        out.removeAll(key);
        out.append(key);
    }
    return out;
}

}  // namespace json
