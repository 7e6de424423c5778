#pragma once
// A hash of a text or of bytes that is the same in every process and on every
// machine. Qt seeds its string and byte hashes per process, so demo data drawn
// from qHash(name) changed from one run to the next: the fakes seed their
// made-up data (people, check-ins, offers, colours) with this one instead.

#include <QByteArray>
#include <QStringView>

namespace testsupport {

// 32-bit FNV-1a over the UTF-16 code units, then the seed mixed in.
inline quint32 stableHash(QStringView text, quint32 seed = 0) {
    quint32 h = 2166136261u ^ seed;
    for (const QChar c : text) {
        h = (h ^ (c.unicode() & 0xFFu)) * 16777619u;
        h = (h ^ (c.unicode() >> 8)) * 16777619u;
    }
    return h;
}

inline quint32 stableHash(const QByteArray& bytes, quint32 seed = 0) {
    quint32 h = 2166136261u ^ seed;
    for (const char c : bytes) h = (h ^ quint8(c)) * 16777619u;
    return h;
}

}  // namespace testsupport
