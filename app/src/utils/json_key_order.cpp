#include "utils/json_key_order.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace json_order {

namespace {

// A cursor over the bytes; every reader stops (ok = false) at the first fault.
struct KeyOrderScan {
    const QByteArray& s;
    qsizetype at = 0;
    bool ok = true;
    int depth = 0;

    void blank() {
        while (at < s.size() && (s.at(at) == ' ' || s.at(at) == '\n' || s.at(at) == '\r' || s.at(at) == '\t')) ++at;
    }
    bool take(char c) {
        blank();
        if (at < s.size() && s.at(at) == c) {
            ++at;
            return true;
        }
        return false;
    }
    // A string token, decoded through the JSON reader (escapes and all).
    QString string() {
        blank();
        if (at >= s.size() || s.at(at) != '"') {
            ok = false;
            return QString();
        }
        const qsizetype start = at++;
        while (at < s.size() && s.at(at) != '"') at += s.at(at) == '\\' ? 2 : 1;
        if (at >= s.size()) {
            ok = false;
            return QString();
        }
        ++at;
        const QJsonDocument doc = QJsonDocument::fromJson('[' + s.mid(start, at - start) + ']');
        if (!doc.isArray() || doc.array().size() != 1) {
            ok = false;
            return QString();
        }
        return doc.array().at(0).toString();
    }
    void skipValue() {
        blank();
        if (!ok || at >= s.size() || ++depth > 64) {
            ok = false;
            return;
        }
        const char c = s.at(at);
        if (c == '"') string();
        else if (c == '{') objectKeys(QString(), nullptr);
        else if (c == '[') {
            ++at;
            if (!take(']')) {
                do skipValue();
                while (ok && take(','));
                if (!take(']')) ok = false;
            }
        } else {
            while (at < s.size() && QByteArrayView("{}[],: \n\r\t").indexOf(s.at(at)) < 0) ++at;
        }
        --depth;
    }
    // An object: its keys in order; the keys of member `field` into *inner.
    // As the JSON reader does, a key written twice holds its last value: it
    // is listed once, where that value was written, and the last member
    // `field` (an object or not) is the one whose keys are read. Keys are
    // compared decoded ("pay\u006coad" is "payload").
    QStringList objectKeys(const QString& field, QStringList* inner) {
        QStringList keys;
        if (!take('{')) {
            ok = false;
            return keys;
        }
        if (take('}')) return keys;
        do {
            const QString key = string();
            if (!ok || !take(':')) {
                ok = false;
                return keys;
            }
            keys << key;
            blank();
            if (inner && key == field) {
                if (at < s.size() && s.at(at) == '{') {
                    *inner = objectKeys(QString(), nullptr);
                } else {
                    inner->clear();
                    skipValue();
                }
            } else {
                skipValue();
            }
        } while (ok && take(','));
        if (!take('}')) ok = false;
        return lastOfEach(keys);
    }
    static QStringList lastOfEach(const QStringList& keys) {
        QStringList out;
        QSet<QString> seen;
        for (qsizetype i = keys.size() - 1; i >= 0; --i)
            if (!seen.contains(keys.at(i))) {
                seen.insert(keys.at(i));
                out.prepend(keys.at(i));
            }
        return out;
    }
};

}  // namespace

QList<QStringList> memberKeysInOrder(const QByteArray& json, const QString& field) {
    QList<QStringList> out;
    KeyOrderScan scan{json};
    if (!scan.take('[')) return {};
    if (scan.take(']')) return out;
    do {
        scan.blank();
        QStringList inner;
        if (scan.at < json.size() && json.at(scan.at) == '{') scan.objectKeys(field, &inner);
        else scan.skipValue();
        if (!scan.ok) return {};
        out << inner;
    } while (scan.take(','));
    if (!scan.take(']')) return {};
    return out;
}

}  // namespace json_order
