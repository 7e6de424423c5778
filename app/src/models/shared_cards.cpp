/*
 * Prepares what the cards for shared plans, diets and posts display, and sorts content shared into
 * the app. The JSON readers go through sharedCardsText and sharedCardsTrunc or test types
 * themselves, so absent or mistyped fields turn into fallbacks instead of errors. The diet
 * functions share two conventions: a "free_day" entry marks a day and is not a meal, and an
 * "alternative_index" other than 0 marks an alternative. Copying a diet draws on dietMealsToCopy,
 * existingPlanMeals and dietMealKey, with dietCopyOutcome for the result. Nothing is kept between
 * calls except constant lookup tables and patterns.
 */
#include "models/shared_cards.h"

#include "core/json.h"
#include "l10n/app_lang.h"

#include <QRegularExpression>
#include <QVariantMap>
#include <cmath>

namespace shared_cards {

namespace {

// Null and absent values become an empty text, so callers need only isEmpty to choose a fallback.
QString sharedCardsText(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    return json::textOf(v);
}

// Cuts toward zero, so 2.9 gives 2. A number sent as text counts as no number and gives the
// fallback.
int sharedCardsTrunc(const QJsonValue& v, int fallback) {
    if (!v.isDouble()) return fallback;
    return json::clampToInt(std::trunc(v.toDouble()));
}

}  // namespace

QJsonArray flattenPlanExercises(const QJsonArray& exercises) {
    QJsonArray out;
    for (const QJsonValue& v : exercises) {
        if (!v.isObject()) continue;
        const QJsonObject entry = v.toObject();
        const QJsonValue items = entry.value(QLatin1String("items"));
        // An entry with a filled "items" list is a container: its items take its place and the
        // entry itself is dropped. With an empty list it stays as one exercise. So [A, {items: [B,
        // C]}, {items: []}] gives four entries. Only one level is opened.
        if (items.isArray() && !items.toArray().isEmpty()) {
            for (const QJsonValue& item : items.toArray())
                if (item.isObject()) out.append(item);
            continue;
        }
        out.append(entry);
    }
    return out;
}

QString planName(bool split, const std::optional<QJsonObject>& preview, const QString& messageText) {
    if (preview) {
        // A split carries its name in "name", a workout in "title"; a blank one falls through to
        // the first line of the message.
        const QString name = sharedCardsText(preview->value(QLatin1String(split ? "name" : "title"))).trimmed();
        if (!name.isEmpty()) return name;
    }
    const QString first = messageText.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!first.isEmpty()) return first;
    return split ? QStringLiteral("Split") : QStringLiteral("Workout");
}

QString planSubtitle(bool split, const std::optional<QJsonObject>& preview) {
    if (split) {
        const int days = preview ? sharedCardsTrunc(preview->value(QLatin1String("days_per_week")), 0) : 0;
        if (days >= 1) return AppLang::tArgs(QStringLiteral("Split · {d} a settimana"), {{QStringLiteral("d"), days}});
        return QStringLiteral("Split");
    }
    // A preview without an "exercises" list gives the plain word, while an empty list gives a
    // count of 0.
    if (preview && preview->value(QLatin1String("exercises")).isArray()) {
        const qsizetype n = flattenPlanExercises(preview->value(QLatin1String("exercises")).toArray()).size();
        return AppLang::tArgs(QStringLiteral("Workout · {n} esercizi"), {{QStringLiteral("n"), qint64(n)}});
    }
    return QStringLiteral("Workout");
}

QString exerciseSummary(const QJsonObject& exercise) {
    QStringList parts;
    const QJsonValue sets = exercise.value(QLatin1String("sets"));
    const QJsonValue reps = exercise.value(QLatin1String("reps"));
    const bool hasSets = !sets.isUndefined() && !sets.isNull();
    const bool hasReps = !reps.isUndefined() && !reps.isNull();
    // Reps are shown only together with sets. Sets "4", reps "10" and rest "90" give "4 serie × 10
    // rep · 90s riposo".
    if (hasSets && hasReps)
        parts << sharedCardsText(sets) + QStringLiteral(" serie × ") + sharedCardsText(reps) + QStringLiteral(" rep");
    else if (hasSets)
        parts << sharedCardsText(sets) + QStringLiteral(" serie");
    const QString rest = sharedCardsText(exercise.value(QLatin1String("rest")));
    // A rest of "0" means there is nothing to show, so the part is left out.
    if (!rest.isEmpty() && rest != QLatin1String("0")) parts << rest + QStringLiteral("s riposo");
    return parts.join(QStringLiteral(" · "));
}

QString durationChip(const QJsonValue& duration) {
    const QString text = sharedCardsText(duration).trimmed();
    if (text.isEmpty()) return {};
    // Only a text made wholly of digits gets the unit: "45" becomes "45 min", while "45-60" or "1
    // h" stays as written.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(text).hasMatch() ? text + QStringLiteral(" min") : text;
}

// --- diets ----------------------------------------------------------------------------------------

DietWeek dietWeekOf(const QJsonArray& meals) {
    DietWeek week;
    std::array<bool, 7> main{}, free{};
    for (const QJsonValue& v : meals) {
        if (!v.isObject()) continue;
        const QJsonObject m = v.toObject();
        const bool isFree = m.value(QLatin1String("meal_type")).toString() == QLatin1String("free_day");
        // Counted before the day is checked, so meals without a usable day, and alternatives, are
        // part of mealCount though they may set no dot.
        if (!isFree) ++week.mealCount;
        const QJsonValue dayValue = m.value(QLatin1String("day_of_week"));
        if (!dayValue.isDouble()) continue;
        const int day = sharedCardsTrunc(dayValue, -1);
        // The day indexes the seven-element arrays below, so anything outside 0 to 6 must stop
        // here.
        if (day < 0 || day > 6) continue;
        if (isFree) {
            free[size_t(day)] = true;
            continue;
        }
        const QJsonValue alt = m.value(QLatin1String("alternative_index"));
        // Only a main meal sets the dot: no numeric index, or index 0. A day holding nothing but
        // alternatives shows no meals.
        if (!alt.isDouble() || sharedCardsTrunc(alt, 0) == 0) main[size_t(day)] = true;
    }
    // Meals win over a free-day mark: a day with both a main lunch and a "free_day" entry shows
    // DayDot::meals.
    for (size_t d = 0; d < 7; ++d) week.dots[d] = main[d] ? DayDot::meals : (free[d] ? DayDot::freeDay : DayDot::none);
    return week;
}

QString mealCountText(int count) {
    return QString::number(count) + QStringLiteral(" past") + (count == 1 ? QStringLiteral("o") : QStringLiteral("i")) +
           QStringLiteral(" nel piano settimanale");
}

// Keeps the list order and includes alternatives, unlike dietMealsToCopy. An entry without a
// numeric day reads as -1, so it matches no day from 0 to 6.
QList<QJsonObject> dietMealsOf(const QJsonArray& meals, int day) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : meals) {
        if (!v.isObject()) continue;
        const QJsonObject m = v.toObject();
        if (sharedCardsTrunc(m.value(QLatin1String("day_of_week")), -1) != day) continue;
        if (m.value(QLatin1String("meal_type")).toString() == QLatin1String("free_day")) continue;
        out.append(m);
    }
    return out;
}

bool dietDayIsFree(const QJsonArray& meals, int day) {
    for (const QJsonValue& v : meals) {
        // A value that is not an object becomes an empty map here, which has no "free_day" type
        // and so cannot match.
        const QJsonObject m = v.toObject();
        if (sharedCardsTrunc(m.value(QLatin1String("day_of_week")), -1) == day &&
            m.value(QLatin1String("meal_type")).toString() == QLatin1String("free_day"))
            return true;
    }
    return false;
}

QString dietTitle(const QJsonObject& preview) {
    const QString source = sharedCardsText(preview.value(QLatin1String("source_name"))).trimmed();
    if (!source.isEmpty()) return AppLang::tArgs(QStringLiteral("Dieta di {s}"), {{QStringLiteral("s"), source}});
    return AppLang::t(QStringLiteral("Dieta condivisa"));
}

int roundedOf(const QJsonObject& map, const char* key) {
    const QJsonValue v = map.value(QLatin1String(key));
    if (!v.isDouble()) return 0;
    // Rounds to the nearest whole number, where sharedCardsTrunc would cut: 249.6 gives 250.
    return json::clampToInt(std::round(v.toDouble()));
}

QList<QJsonObject> dietMealsToCopy(const QJsonObject& preview) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : preview.value(QLatin1String("meals")).toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject m = v.toObject();
        if (m.value(QLatin1String("meal_type")).toString() == QLatin1String("free_day")) continue;
        const QJsonValue alt = m.value(QLatin1String("alternative_index"));
        // Alternatives are left out, so only the main version of each meal is copied; a missing
        // index counts as main.
        if (alt.isDouble() && sharedCardsTrunc(alt, 0) != 0) continue;
        out.append(m);
    }
    return out;
}

QList<QJsonObject> existingPlanMeals(const QJsonObject& weeklyPlan) {
    QList<QJsonObject> out;
    const QJsonObject plan = weeklyPlan.value(QLatin1String("plan")).toObject();
    // The keys of "plan" are not used; each meal's day is read from its own "day_of_week". A
    // missing or mistyped plan or list reads as empty and adds nothing.
    for (auto it = plan.constBegin(); it != plan.constEnd(); ++it) {
        for (const QJsonValue& v : it.value().toArray()) {
            if (!v.isObject()) continue;
            const QJsonObject m = v.toObject();
            if (m.value(QLatin1String("meal_type")).toString() == QLatin1String("free_day")) continue;
            out.append(m);
        }
    }
    return out;
}

// Builds a text under which two meals count as the same: day 2, type "lunch" and name " Pasta "
// give "2|lunch|pasta". The name is trimmed and lowered but the type is taken as it is. Foods and
// amounts play no part, so meals that differ only in those share a key.
QString dietMealKey(const QJsonObject& meal, bool existing) {
    // A missing day reads as 0 for a meal to copy and as -1 for an existing one, so an existing
    // meal without a day does not match a copied one.
    const int day = sharedCardsTrunc(meal.value(QLatin1String("day_of_week")), existing ? -1 : 0);
    const QJsonValue type = meal.value(QLatin1String("meal_type"));
    const QString typeText = type.isUndefined() || type.isNull() ? QStringLiteral("null") : sharedCardsText(type);
    const QString name = sharedCardsText(meal.value(QLatin1String("meal_name"))).trimmed().toLower();
    return QString::number(day) + QLatin1Char('|') + typeText + QLatin1Char('|') + name;
}

QString dietCopyOutcome(int added, int skipped, int failed) {
    // Failures take precedence, and the skipped count is then not mentioned.
    if (failed >= 1)
        return QString::number(added) + QStringLiteral(" pasti copiati, ") + QString::number(failed) + QStringLiteral(" falliti");
    if (skipped >= 1)
        return AppLang::tArgs(QStringLiteral("Dieta copiata: {a} pasti ({s} già presenti)"),
                              {{QStringLiteral("a"), added}, {QStringLiteral("s"), skipped}});
    return AppLang::tArgs(QStringLiteral("Dieta copiata: {a} pasti nel tuo piano"), {{QStringLiteral("a"), added}});
}

// --- posts ----------------------------------------------------------------------------------------

QString postShareAuthor(const QJsonObject& post) {
    for (const char* key : {"author_username", "author_name"}) {
        const QString v = sharedCardsText(post.value(QLatin1String(key)));
        if (!v.isEmpty()) return v;
    }
    return QStringLiteral("utente");
}

QString postShareContent(const QJsonObject& post) {
    QString preview = sharedCardsText(post.value(QLatin1String("content")));
    // The pair must go first; replacing "\n" and "\r" one by one would turn each Windows line
    // break into two spaces.
    preview.replace(QLatin1String("\r\n"), QLatin1String(" "));
    preview.replace(QLatin1Char('\n'), QLatin1Char(' '));
    preview.replace(QLatin1Char('\r'), QLatin1Char(' '));
    preview = preview.trimmed();
    const QVariantMap args{{QStringLiteral("a"), postShareAuthor(post)}};
    if (preview.isEmpty()) return AppLang::tArgs(QStringLiteral("Post di {a}"), args);
    // A text of 80 passes whole; one of 81 is cut to 80 and gets the ellipsis.
    if (preview.size() > 80) preview = preview.left(80) + QStringLiteral("…");
    // The post's text is added after the template is filled, so braces written in a post stay as
    // they are.
    return AppLang::tArgs(QStringLiteral("Post di {a}: "), args) + preview;
}

SendOutcome postShareOutcome(int sent, int failed, int notesFailed) {
    SendOutcome out;
    if (failed > 0) {
        out.isError = true;
        // With nothing sent the counts are dropped; otherwise both are shown.
        out.text = sent == 0 ? AppLang::t(QStringLiteral("Invio fallito"))
                             : AppLang::tArgs(QStringLiteral("Inviato a {n} chat, {f} non inviati"),
                                              {{QStringLiteral("n"), sent}, {QStringLiteral("f"), failed}});
    } else {
        out.text = sent == 1 ? AppLang::t(QStringLiteral("Inviato"))
                             : AppLang::tArgs(QStringLiteral("Inviato a {n} chat"), {{QStringLiteral("n"), sent}});
    }
    // Runs after either branch, so a lost note turns a full delivery into an error: 3 sent, none
    // failed and 1 note lost gives "Inviato a 3 chat · 1 nota non inviata" with isError set.
    if (notesFailed > 0) {
        out.isError = true;
        out.text += notesFailed == 1 ? AppLang::t(QStringLiteral(" · 1 nota non inviata"))
                                     : AppLang::tArgs(QStringLiteral(" · {k} note non inviate"), {{QStringLiteral("k"), notesFailed}});
    }
    return out;
}

SendOutcome shareInOutcome(int sent, int failed, const QString& lastError) {
    SendOutcome out;
    if (failed == 0) {
        out.text = AppLang::t(QStringLiteral("Inviato"));
        return out;
    }
    out.isError = true;
    // The separator belongs to the argument, so an empty lastError leaves no dangling colon.
    const QString w = lastError.isEmpty() ? QString() : QStringLiteral(": ") + lastError;
    // {n} is the number that failed, not the number sent: 2 sent and 1 failed reads "Inviato
    // parzialmente (1 non inviati)".
    out.text = sent == 0 ? AppLang::tArgs(QStringLiteral("Invio fallito{w}"), {{QStringLiteral("w"), w}})
                         : AppLang::tArgs(QStringLiteral("Inviato parzialmente ({n} non inviati){w}"),
                                          {{QStringLiteral("n"), failed}, {QStringLiteral("w"), w}});
    return out;
}

// --- content shared in ----------------------------------------------------------------------------

bool fileLikeValue(const QString& value) {
    return value.startsWith(QLatin1Char('/')) || value.startsWith(QLatin1String("file://")) ||
           value.startsWith(QLatin1String("content://"));
}

QString lastPathSegment(const QString& value) {
    // Splits on both kinds of slash and treats a run as one. A value ending in a slash has an
    // empty last segment, and so no extension.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]+"));
    const QStringList parts = value.split(separators);
    return parts.isEmpty() ? QString() : parts.last();
}

QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the part after the last dot counts: "a.tar.gz" gives "gz". No dot and a trailing dot
    // both give an empty text.
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

bool isImageExtension(const QString& ext) {
    static const QStringList known{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("heic"),
                                   QStringLiteral("heif"), QStringLiteral("bmp")};
    // Expects the form extensionOf returns, lower case and without the dot; "JPG" or ".jpg" would
    // not match.
    return known.contains(ext);
}

bool isVideoExtension(const QString& ext) {
    static const QStringList known{QStringLiteral("mp4"),  QStringLiteral("mov"), QStringLiteral("m4v"),
                                   QStringLiteral("webm"), QStringLiteral("3gp"), QStringLiteral("mkv")};
    return known.contains(ext);
}

QString documentMimeOf(const QString& ext) {
    static const QList<QPair<QString, QString>> known{
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
    };
    for (const auto& [e, mime] : known)
        if (e == ext) return mime;
    // An extension outside the table gets the generic binary type, so the result is not empty.
    return QStringLiteral("application/octet-stream");
}

// Goes over the items three times, which sets the order of media: items already marked as image or
// video come first, then files recognised by their extension, each in input order.
SortedShare sortShareItems(const QList<ShareInItem>& items) {
    using Kind = ShareInItem::Kind;
    SortedShare out;
    for (const ShareInItem& item : items) {
        if (item.kind != Kind::text && item.kind != Kind::url) continue;
        const QString text = item.value.trimmed();
        // A url that holds a file path is kept out of the texts and handled as a file in the last
        // pass; a text item that holds one lands in no list.
        if (!text.isEmpty() && !fileLikeValue(text)) out.texts << text;
    }
    for (const ShareInItem& item : items)
        if (item.kind == Kind::image || item.kind == Kind::video) out.media << item;
    for (const ShareInItem& item : items) {
        const bool fileLike = item.kind == Kind::file || (item.kind == Kind::url && fileLikeValue(item.value));
        if (!fileLike) continue;
        const QString ext = extensionOf(lastPathSegment(item.value));
        // The extension decides for files: "/x/Clip.MOV" goes to media, "/x/a.pdf" to documents,
        // and "/x/README", which has none, is dropped.
        if (isImageExtension(ext) || isVideoExtension(ext))
            out.media << item;
        else if (!ext.isEmpty())
            out.documents << item;
    }
    return out;
}

}  // namespace shared_cards
