/*
 * Checks backup files before anything uses them, lays out exported ones, and words the results and
 * errors of both. Reading goes from cheap checks to costly ones: size, encoding, JSON syntax,
 * format mark, nesting and text limits, list shapes, then folder parents, and the first failure
 * decides the message. Writing works on the raw reply text and not on parsed objects, which would
 * lose the member order. The free functions after the namespace turn import counters, roles and
 * exceptions into Italian sentences.
 */
#include "utils/library_backup.h"

#include "core/http_types.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "models/library_tree.h"
#include "utils/api_error_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

#include <cmath>
#include <stdexcept>

namespace library_backup {

namespace {

QString notABackup() { return AppLang::t(QStringLiteral("Il file non è un backup Movara Fit")); }

// The deepest nesting and the longest text below a value (stops early past the limits).
struct Walk {
    // The root counts as 0 and its members as 1, so a value at level 64 still passes and one at 65
    // is refused.
    int depth = 0;
    qsizetype longest = 0;
};

// Records the depth before testing the limits, so the caller can still see which limit was passed.
// Once one is, every further call returns at once, which bounds the recursion on a hostile or
// broken structure.
void walk(const QJsonValue& v, int depth, Walk& w) {
    if (depth > w.depth) w.depth = depth;
    if (w.depth > kMaxDepth || w.longest > kMaxTextChars) return;
    if (v.isString()) {
        w.longest = std::max(w.longest, v.toString().size());
    } else if (v.isArray()) {
        for (const QJsonValue& item : v.toArray()) walk(item, depth + 1, w);
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            // Member names are measured like values, so a huge key is refused too.
            w.longest = std::max(w.longest, it.key().size());
            walk(it.value(), depth + 1, w);
        }
    }
}

// A JSON string token in its shortest form: UTF-8 as is, only the marks
// JSON requires escaped.
QByteArray plainStringToken(const QByteArray& token) {
    // A token without this mark is copied untouched. An escaped backslash followed by a "u"
    // matches as well; it only takes the longer way and comes out the same.
    if (!token.contains("\\u")) return token;
    // The array around the token makes it a document the parser accepts, which then undoes the
    // escapes.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + token + QByteArray("]"));
    const QString text = doc.array().at(0).toString();
    QByteArray out("\"");
    for (const char32_t cp : text.toUcs4()) {
        switch (cp) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (cp < 0x20)
                out += QStringLiteral("\\u%1").arg(int(cp), 4, 16, QLatin1Char('0')).toLatin1();
            else
                out += QString::fromUcs4(&cp, 1).toUtf8();
        }
    }
    out += '"';
    return out;
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Why the backup's folders cannot be rebuilt as they are: a chain of
// parents deeper than the library shows, or a loop of parents. Each kind of
// folder ("kind": workout or split) is a tree of its own.
std::optional<BackupRefusal> folderChainRefusal(const QJsonArray& folders) {
    // Folders without a "kind" text share the group of the empty key. The order of the groups does
    // not matter, since a chain that is too deep takes precedence over a loop whichever comes
    // first.
    QHash<QString, QList<QJsonObject>> byKind;
    for (const QJsonValue& v : folders) {
        const QJsonObject f = v.toObject();
        byKind[f.value(QLatin1String("kind")).toString()].append(f);
    }
    bool loop = false;
    for (const QList<QJsonObject>& list : std::as_const(byKind)) {
        library::LibraryTree tree;
        tree.setFolders(list);
        for (const library::RefusedFolder& r : tree.refusedFolders()) {
            if (r.reason == library::RefusedFolder::tooDeep)
                return BackupRefusal{AppLang::tArgs(QStringLiteral("Il backup è danneggiato: le cartelle sono annidate oltre {n} livelli"),
                                                    {{QStringLiteral("n"), library::kMaxFolderDepth}})};
            // Only remembered, not returned: a later folder or group may still be too deep, and
            // that message wins.
            loop = true;
        }
    }
    if (loop) return BackupRefusal{AppLang::t(QStringLiteral("Il backup è danneggiato: alcune cartelle si contengono a vicenda"))};
    return std::nullopt;
}

}  // namespace

// The figure shown is derived from the limit, 41943040 / 1048576 = 40, so it follows when
// kMaxFileBytes changes.
QString tooLargeMessage() {
    return AppLang::tArgs(QStringLiteral("Il file è troppo grande per un backup (massimo {mb} MB)"),
                          {{QStringLiteral("mb"), int(kMaxFileBytes / (1024 * 1024))}});
}

std::variant<QJsonObject, BackupRefusal> readBackup(const QByteArray& bytes) {
    // Tested before decoding and parsing, which would need several times the file's memory; a file
    // of exactly the limit passes.
    if (bytes.size() > kMaxFileBytes) return BackupRefusal{tooLargeMessage()};
    // Stateless makes a character cut off at the end of the file an error instead of keeping it
    // for a next call.
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs when the result is turned into a QString, so this must come before
    // hasError is asked. The JSON parser below reads the bytes themselves.
    const QString text = strict.decode(bytes);
    // A leading UTF-8 byte order mark is valid UTF-8 and raises no decoding error, so it is
    // refused by its own test.
    if (strict.hasError() || bytes.startsWith("\xEF\xBB\xBF")) return BackupRefusal{notABackup()};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // The parser has a nesting limit of its own and stops there before walk can run; both cases
    // give the same message.
    if (error.error == QJsonParseError::DeepNesting)
        return BackupRefusal{AppLang::t(QStringLiteral("Il backup è danneggiato: la struttura è annidata troppo in profondità"))};
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return BackupRefusal{notABackup()};
    const QJsonObject root = doc.object();
    const QJsonValue format = root.value(QLatin1String("format"));
    if (!format.isString() || format.toString() != QLatin1String("mvdoc")) return BackupRefusal{notABackup()};
    Walk w;
    walk(root, 0, w);
    if (w.depth > kMaxDepth)
        return BackupRefusal{AppLang::t(QStringLiteral("Il backup è danneggiato: la struttura è annidata troppo in profondità"))};
    if (w.longest > kMaxTextChars)
        return BackupRefusal{AppLang::t(QStringLiteral("Il backup è danneggiato: contiene un testo troppo lungo"))};
    // A missing list is accepted, but a null one is not: it is defined and is no array. One item
    // that is not an object refuses the whole file.
    for (const char* key : {"workouts", "splits", "folders"}) {
        const QJsonValue list = root.value(QLatin1String(key));
        if (list.isUndefined()) continue;
        bool ok = list.isArray();
        if (ok)
            for (const QJsonValue& item : list.toArray()) ok = ok && item.isObject();
        if (!ok)
            return BackupRefusal{AppLang::tArgs(QStringLiteral("Il backup è danneggiato: \"{key}\" non è un elenco valido"),
                                                {{QStringLiteral("key"), QString::fromLatin1(key)}})};
    }
    // Runs after the list checks, so each folder is known to be an object. A missing "folders"
    // becomes an empty array and passes.
    if (auto refusal = folderChainRefusal(root.value(QLatin1String("folders")).toArray())) return *refusal;
    return root;
}

// The parse only proves that the reply is valid; its result is not written out, because
// QJsonObject sorts its keys. The loop below copies the original tokens and changes only the
// whitespace and the string escapes. It relies on that proof: brackets match and strings end.
// {"a":[1]} becomes five lines, with "a" indented by two spaces and 1 by four.
QByteArray backupFileBytes(const QByteArray& replyJson) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(replyJson, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw std::runtime_error("the library export is not a JSON object");
    QByteArray out;
    out.reserve(replyJson.size() * 2);
    int depth = 0;
    // Indents by the current depth, so depth has to be changed before the call.
    auto newline = [&] {
        out += '\n';
        out += QByteArray(depth * 2, ' ');
    };
    const qsizetype n = replyJson.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = replyJson.at(i);
        if (isSpace(c)) continue;
        if (c == '"') {
            // A backslash skips two bytes, so an escaped quote does not end the string; j stops on
            // the closing quote and the token keeps both quotes.
            qsizetype j = i + 1;
            while (j < n && replyJson.at(j) != '"') j += replyJson.at(j) == '\\' ? 2 : 1;
            out += plainStringToken(replyJson.mid(i, j - i + 1));
            i = j;
        } else if (c == '{' || c == '[') {
            // Looks past whitespace for the closing mark, so an empty object or list stays on one
            // line as {} or [] and depth is left alone.
            qsizetype j = i + 1;
            while (j < n && isSpace(replyJson.at(j))) ++j;
            const char close = c == '{' ? '}' : ']';
            if (j < n && replyJson.at(j) == close) {
                out += c;
                out += close;
                i = j;
            } else {
                out += c;
                ++depth;
                newline();
            }
        } else if (c == '}' || c == ']') {
            // Lowered first, so the closing mark lines up with the line that opened it.
            --depth;
            newline();
            out += c;
        } else if (c == ',') {
            out += ',';
            newline();
        } else if (c == ':') {
            out += ": ";
        } else {
            // Numbers, true, false and null are copied byte by byte, so 1.50 stays 1.50 and long
            // numbers lose no digits.
            out += c;
        }
    }
    return out;
}

QString backupFilename(const QDate& day) {
    return QStringLiteral("movara-fit-libreria-") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".mvdoc");
}

}  // namespace library_backup

std::optional<QJsonObject> parseBackupBytes(const QByteArray& bytes) {
    auto read = library_backup::readBackup(bytes);
    if (auto* backup = std::get_if<QJsonObject>(&read)) return *backup;
    return std::nullopt;
}

// The role is compared exactly, letter case included. No role at all gets the text that asks to
// sign in.
std::optional<QString> backupOpenBlocker(const std::optional<QString>& role) {
    if (!role) return AppLang::t(QStringLiteral("Accedi con un account trainer per aprire questo file"));
    if (*role == QLatin1String("trainer") || *role == QLatin1String("owner")) return std::nullopt;
    return AppLang::t(QStringLiteral("Questo file si apre solo con un account trainer"));
}

namespace {

// Accepts a number or a number written as text: 3.9 and "3.9" both give 3. Anything else,
// unreadable text included, gives 0.
int counter(const QJsonObject& result, const char* key) {
    const QJsonValue v = result.value(QLatin1String(key));
    double d = 0;
    if (v.isDouble()) d = v.toDouble();
    else if (v.isString()) d = v.toString().toDouble();
    if (!std::isfinite(d)) return 0;
    // Clamped before the conversion, because turning a double outside the range of int into an int
    // is undefined.
    return int(std::clamp(std::trunc(d), -2.0e9, 2.0e9));
}

QString folders(int n) { return n == 1 ? QStringLiteral("1 cartella") : QString::number(n) + QStringLiteral(" cartelle"); }

// readBackup lets absent lists through, so they count as 0 here.
int listLength(const QJsonObject& backup, const char* key) {
    const QJsonValue v = backup.value(QLatin1String(key));
    return v.isArray() ? int(v.toArray().size()) : 0;
}

}  // namespace

// Counters of zero or less leave no trace in the text. Refilled and skipped items are added even
// when nothing was created, after the "nothing new" sentence.
QString importSummaryText(const QJsonObject& result) {
    QStringList created;
    if (const int w = counter(result, "workouts_created"); w > 0) created << QString::number(w) + QStringLiteral(" workout");
    if (const int s = counter(result, "splits_created"); s > 0) created << QString::number(s) + QStringLiteral(" split");
    if (const int f = counter(result, "folders_created"); f > 0) created << folders(f);
    if (const int e = counter(result, "exercises_created"); e > 0) created << QString::number(e) + QStringLiteral(" esercizi");
    QString text = created.isEmpty() ? AppLang::t(QStringLiteral("Niente di nuovo da importare"))
                                     : QStringLiteral("Importati ") + created.join(QStringLiteral(", "));
    if (const int filled = counter(result, "folders_filled"); filled > 0)
        text += QStringLiteral(" \u00B7 ") + folders(filled) + QStringLiteral(" ripopolate");
    const int skipped = counter(result, "workouts_skipped") + counter(result, "splits_skipped") + counter(result, "folders_skipped");
    if (skipped > 0) text += QStringLiteral(" \u00B7 ") + QString::number(skipped) + QStringLiteral(" già presenti, saltati");
    return text;
}

QString backupErrorMessage(std::exception_ptr error) {
    try {
        // Rethrowing is the way to reach the type behind an exception_ptr. A null one throws
        // nothing and falls through to the last return.
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        const std::optional<int> status = e.statusCode();
        // The status is judged before the kind of error, so an answer from the server is never
        // reported as a lost connection by the checks below.
        if (status == 401 || status == 403) return QStringLiteral("Sessione scaduta: rientra e riprova.");
        if (status == 404) return QStringLiteral("Il server non supporta ancora i backup: aggiornalo e riprova.");
        switch (e.kind()) {
        case http::ErrorKind::connectionError:
        case http::ErrorKind::connectionTimeout:
        case http::ErrorKind::receiveTimeout:
        case http::ErrorKind::sendTimeout:
            return QStringLiteral("Nessuna connessione al server.");
        default:
            break;
        }
        // Without a status the failure may be a network one that only its text reveals, so the two
        // known names are searched there.
        if (!status) {
            const QString text = e.toString() + QLatin1Char(' ') + e.message();
            if (text.contains(QLatin1String("SocketException")) || text.contains(QLatin1String("connectionError")))
                return QStringLiteral("Nessuna connessione al server.");
        }
        return apiErrorText(e);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        if (text.contains(QLatin1String("SocketException")) || text.contains(QLatin1String("connectionError")))
            return QStringLiteral("Nessuna connessione al server.");
        return apiErrorText(e);
    } catch (...) {
    }
    return apiErrorText(error);
}

QString backupContentsText(const QJsonObject& backup) {
    return AppLang::tArgs(QStringLiteral("Contiene {w} workout, {s} split e {f} cartelle. Vanno nella tua libreria; quello che "
                                         "hai già (stesso nome) viene saltato."),
                          {{QStringLiteral("w"), listLength(backup, "workouts")},
                           {QStringLiteral("s"), listLength(backup, "splits")},
                           {QStringLiteral("f"), listLength(backup, "folders")}});
}

QString _backupFilename() { return library_backup::backupFilename(core::currentDate()); }
