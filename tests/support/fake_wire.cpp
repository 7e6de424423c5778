/*
 * Takes request targets and form bodies apart at the byte level and decodes them last. Separators
 * are always looked for in the raw bytes, so an escaped '&', '=' or '/' stays part of its value.
 * rawPath and rawQuery both drop the fragment first, and decodedSegments builds on rawPath.
 */
#include "support/fake_wire.h"

namespace fake::wire {

// Malformed escapes are not an error: "100%" and "%zz" come out unchanged.
QString percentDecode(const QByteArray& text, bool plusAsSpace) {
    QByteArray out;
    out.reserve(text.size());
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        // Both hex digits must lie inside the text; a trailing "%4" is copied as it stands.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text.at(i + 1));
            const int lo = hexValue(text.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        // Only a literal '+' gets here, since "%2B" was decoded above and stays a plus sign even
        // in form bodies.
        out.append(plusAsSpace && c == '+' ? ' ' : c);
    }
    // UTF-8 is read once all bytes are collected, because one character may span several escapes:
    // "%C3%A8" is a single "è".
    return QString::fromUtf8(out);
}

QList<QPair<QString, QString>> parseQuery(const QByteArray& query, bool plusAsSpace) {
    QList<QPair<QString, QString>> out;
    if (query.isEmpty()) return out;
    for (const QByteArray& part : query.split('&')) {
        // Skips the empty parts of "a=1&&b=2" or a trailing '&'.
        if (part.isEmpty()) continue;
        // Splits at the first '=' only: "a=b=c" gives "a" and "b=c", while "flag" alone gives an
        // empty value. Repeated keys are all kept.
        const qsizetype eq = part.indexOf('=');
        const QByteArray key = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        out.append({percentDecode(key, plusAsSpace), percentDecode(value, plusAsSpace)});
    }
    return out;
}

static QByteArray withoutFragment(const QByteArray& target) {
    const qsizetype hash = target.indexOf('#');
    return hash < 0 ? target : target.left(hash);
}

QByteArray rawPath(const QByteArray& target) {
    // The fragment goes first, so a '?' behind a '#' doesn't count as the start of a query.
    QByteArray t = withoutFragment(target);
    const qsizetype q = t.indexOf('?');
    if (q >= 0) t.truncate(q);
    // absolute-form: "http://host:port/path"
    const qsizetype scheme = t.indexOf("://");
    if (scheme > 0 && !t.startsWith('/')) {
        const qsizetype slash = t.indexOf('/', scheme + 3);
        t = slash < 0 ? QByteArray("/") : t.mid(slash);
    }
    return t;
}

QByteArray rawQuery(const QByteArray& target) {
    const QByteArray t = withoutFragment(target);
    const qsizetype q = t.indexOf('?');
    return q < 0 ? QByteArray() : t.mid(q + 1);
}

QStringList decodedSegments(const QByteArray& target) {
    QStringList out;
    // The leading '/' yields an empty first segment: "/a%2Fb/c" becomes "", "a/b", "c".
    for (const QByteArray& seg : rawPath(target).split('/')) out.append(percentDecode(seg));
    return out;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 418: return "I'm a teapot";
    case 422: return "Unprocessable Content";
    case 423: return "Locked";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: break;
    }
    // Reached by codes not listed above: 299 gives "Success", 499 "Client Error". Anything outside
    // 100 to 499 ends as "Server Error".
    if (status >= 100 && status < 200) return "Informational";
    if (status >= 200 && status < 300) return "Success";
    if (status >= 300 && status < 400) return "Redirection";
    if (status >= 400 && status < 500) return "Client Error";
    return "Server Error";
}

}  // namespace fake::wire
