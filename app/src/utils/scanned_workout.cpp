/*
 * Converts a scan reply into the body of a new workout, and words the title, content type and
 * failure messages around that step. workoutPayloadFromScan first rejects readings without
 * exercises, then walks the items, joins each to the catalogue by id, settles its reps, sets and
 * rest, and finally adds the workout's own fields. Cardio is decided from a small record built for
 * isCardioExercise and cardioMinutes, and that decision changes the default number of sets. The
 * remaining functions work from their argument alone, apart from the texts AppLang supplies.
 */
#include "utils/scanned_workout.h"

#include "core/json.h"
#include "l10n/app_lang.h"
#include "utils/cardio.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>

// A number is cut toward zero (12.9 gives 12, -12.9 gives -12), but a text must be a whole decimal
// integer: " 12 " gives 12 and "12.5" gives none. Callers rely on none to tell an unreadable value
// from a real 0.
std::optional<qint64> coerceInt(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) return std::nullopt;
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d)) return std::nullopt;
        return json::clampToInt64(std::trunc(d));
    }
    bool ok = false;
    const qint64 n = json::textOf(value).trimmed().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return n;
}

std::optional<QJsonObject> workoutPayloadFromScan(const QJsonObject& reply, const QString& fallbackTitle,
                                                  const QList<QJsonObject>& catalogue) {
    const QJsonValue notesValue = reply.value(QLatin1String("notes"));
    const std::optional<QString> notes = notesValue.isUndefined() || notesValue.isNull() ? std::nullopt : std::optional(json::textOf(notesValue));
    QList<QJsonObject> items;
    if (reply.value(QLatin1String("exercises")).isArray())
        for (const QJsonValue& v : reply.value(QLatin1String("exercises")).toArray())
            if (v.isObject()) items.append(v.toObject());
    if (items.isEmpty() || notes == QStringLiteral("not_a_workout")) return std::nullopt;
    QHash<QString, QJsonObject> byId;
    // Ids are compared as text on both sides. When two catalogue rows share an id, the later one
    // replaces the earlier.
    for (const QJsonObject& e : catalogue) byId.insert(json::textOf(e.value(QLatin1String("id"))), e);
    QJsonArray exercises;
    // Counts the exercises kept, not the items read: a nameless item is skipped before the
    // increment, so the numbers in the ids have no gaps.
    int k = 0;
    for (const QJsonObject& item : items) {
        const QString name = json::textOf(item.value(QLatin1String("name"))).trimmed();
        if (name.isEmpty()) continue;
        std::optional<QJsonObject> match;
        const QString matchedId = json::textOf(item.value(QLatin1String("matched_exercise_id")));
        if (!matchedId.isEmpty() && byId.contains(matchedId)) match = byId.value(matchedId);
        // The default of 10 applies only when the key is absent. A whole number becomes a JSON
        // number ("12" gives 12), and a range such as "8-12" stays text.
        QJsonValue reps(10);
        if (item.contains(QLatin1String("reps"))) {
            const QString text = json::textOf(item.value(QLatin1String("reps")));
            bool ok = false;
            const int n = text.trimmed().toInt(&ok);
            reps = ok ? QJsonValue(n) : QJsonValue(text);
        }
        const QString muscle = match ? json::textOf(match->value(QLatin1String("muscle"))) : QString();
        QJsonObject cardioRecord;
        if (match) {
            // Inserting an undefined value into a QJsonObject removes the key, so a field the
            // catalogue row lacks stays absent from the record.
            cardioRecord.insert(QStringLiteral("type"), match->value(QLatin1String("type")));
            cardioRecord.insert(QStringLiteral("default_duration"), match->value(QLatin1String("default_duration")));
        }
        cardioRecord.insert(QStringLiteral("name"), name);
        if (!muscle.isEmpty()) cardioRecord.insert(QStringLiteral("muscle"), muscle);
        // The value goes in as the scan gave it, and only when given, so the default of 10 never
        // influences the cardio decision.
        if (item.contains(QLatin1String("reps"))) cardioRecord.insert(QStringLiteral("reps"), item.value(QLatin1String("reps")));
        const bool cardio = isCardioExercise(cardioRecord, true);
        const std::optional<qint64> s = coerceInt(item.value(QLatin1String("sets")));
        qint64 sets;
        // A usable count is capped at 20 for both kinds: 25 gives 20. A missing count or one below
        // 1 becomes 3 for strength work and 1 for cardio.
        if (!cardio || (s && *s > 0)) sets = !s || *s < 1 ? 3 : std::min<qint64>(*s, 20);
        else sets = 1;
        // Only a missing or unreadable rest becomes 60 seconds; an explicit 0 stays 0.
        const qint64 rest = coerceInt(item.value(QLatin1String("rest_seconds"))).value_or(60);
        QJsonObject e;
        // The running number keeps two exercises of the same name apart; the second part is the
        // name's hash in hexadecimal.
        e.insert(QStringLiteral("id"), QStringLiteral("imp%1_%2").arg(k).arg(qHash(name), 0, 16));
        e.insert(QStringLiteral("name"), name);
        if (!muscle.isEmpty()) e.insert(QStringLiteral("muscle"), muscle);
        e.insert(QStringLiteral("sets"), sets);
        e.insert(QStringLiteral("reps"), reps);
        e.insert(QStringLiteral("rest"), rest);
        e.insert(QStringLiteral("is_cardio"), cardio);
        if (cardio) e.insert(QStringLiteral("duration_min"), cardioMinutes(cardioRecord, true));
        if (match) e.insert(QStringLiteral("exercise_id"), json::textOf(match->value(QLatin1String("id"))));
        const QString itemNotes = json::textOf(item.value(QLatin1String("notes")));
        if (!itemNotes.isEmpty()) e.insert(QStringLiteral("notes"), itemNotes);
        exercises.append(e);
        ++k;
    }
    // Items were present but none had a name, so there is nothing to create.
    if (exercises.isEmpty()) return std::nullopt;
    QString title = json::textOf(reply.value(QLatin1String("title"))).trimmed();
    if (title.isEmpty()) title = fallbackTitle;
    const std::optional<qint64> minutes = coerceInt(reply.value(QLatin1String("duration_minutes")));
    const QString level = json::textOf(reply.value(QLatin1String("difficulty"))).toLower();
    // Any level other than the two tested below, a missing one included, stays "intermediate".
    QString difficulty = QStringLiteral("intermediate");
    if (level == QLatin1String("principiante")) difficulty = QStringLiteral("beginner");
    else if (level == QLatin1String("avanzato")) difficulty = QStringLiteral("advanced");
    QJsonObject body;
    body.insert(QStringLiteral("title"), title);
    // The duration is sent as text, empty when the scan gave no readable minutes.
    body.insert(QStringLiteral("duration"), minutes ? QString::number(*minutes) : QString());
    body.insert(QStringLiteral("difficulty"), difficulty);
    body.insert(QStringLiteral("exercises"), exercises);
    return body;
}

QString titleFromFilename(const QString& fileName) {
    QString base = fileName;
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is cut: "a.b.jpg" gives "a.b". For ".jpg" nothing is left and the
    // fallback title is used.
    if (dot >= 0) base = base.left(dot);
    static const QRegularExpression runs(QStringLiteral("[_-]+"));
    base = base.replace(runs, QStringLiteral(" ")).trimmed();
    return base.isEmpty() ? AppLang::t(QStringLiteral("Scheda importata")) : base;
}

QString scanContentType(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A name without a dot is treated as png, the same result an unknown extension gets at the
    // end.
    const QString ext = dot < 0 ? QStringLiteral("png") : fileName.mid(dot + 1).toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return QStringLiteral("image/jpeg");
    if (ext == QLatin1String("webp")) return QStringLiteral("image/webp");
    if (ext == QLatin1String("heic")) return QStringLiteral("image/heic");
    if (ext == QLatin1String("gif")) return QStringLiteral("image/gif");
    return QStringLiteral("image/png");
}

ScanFailure scanFailureOf(const QString& text) {
    // The order of the tests decides when a text fits several: the daily limit wins over 503, 503
    // over 502, and 502 over a timeout. The codes are searched anywhere in the text, and "limite"
    // must be in lower case.
    if (text.contains(QLatin1String("429")) || text.contains(QLatin1String("limite")))
        return {true, AppLang::t(QStringLiteral("Limite giornaliero raggiunto"))};
    const QString dash = QString::fromUtf8("— ");
    const qsizetype at = text.indexOf(dash);
    // The detail is what follows the first dash and blank, and it is shown only for a 502: "502 —
    // blurry" adds " · blurry" to the message.
    const QString detail = at >= 0 ? text.mid(at + dash.size()).trimmed() : QString();
    if (text.contains(QLatin1String("503"))) return {false, AppLang::t(QString::fromUtf8("Server in aggiornamento — riprova tra poco [S03]"))};
    if (text.contains(QLatin1String("502"))) {
        QString m = AppLang::t(QStringLiteral("Lettura non riuscita [S02]"));
        if (!detail.isEmpty()) m += QStringLiteral(" · ") + detail;
        return {false, m};
    }
    if (text.toLower().contains(QLatin1String("timeout"))) return {false, AppLang::t(QString::fromUtf8("Tempo scaduto — riprova [S04]"))};
    return {false, AppLang::t(QStringLiteral("Errore imprevisto [S99]"))};
}

QString scanSaveFailureMessage(std::optional<int> status) {
    // Only a three-digit status is shown: 500 ends the message with "[S05:500]", while none or 0
    // leaves "[S05]". The bracket opens inside the translated text and is closed below, so a
    // translation must keep it open.
    const QString code = status && *status >= 100 && *status <= 999 ? QStringLiteral(":") + QString::number(*status) : QString();
    return AppLang::t(QString::fromUtf8("Lettura ok, salvataggio non riuscito — riprova [S05")) + code + QStringLiteral("]");
}
