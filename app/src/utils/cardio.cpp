/*
 * Decides whether an exercise counts as cardio and how many minutes it lasts, from its type, name,
 * reps text and stored durations. isCardioExercise and cardioMinutes first obey an explicit field,
 * then share decideCardio, which combines the keyword lookup of cardioKind with the text readers
 * pureMinutes and minutesFromText. A separate part matches an exercise to a grant by id, then by
 * name. Patterns and word lists are static, built on first use and only read afterwards.
 */
#include "utils/cardio.h"

#include "core/json.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

using RE = QRegularExpression;
constexpr auto CI = RE::CaseInsensitiveOption;

// Duration patterns, compiled once.
const RE& pureTempoRe() {
    // The "pure" patterns are anchored at both ends and accept a text that is nothing but a
    // duration; the later ones find a duration inside a longer text. Group 2 here holds seconds,
    // as in "<t>20:00".
    static const RE re(QStringLiteral(R"(^<\s*t\s*>\s*(\d+)(?:[.,:](\d{1,2}))?[.,:]?$)"), CI);
    return re;
}
const RE& pureWordRe() {
    static const RE re(QStringLiteral(R"(^(\d+)\s*(?:minuti|minuto|minutes|minute|mins|min)\.?$)"), CI);
    return re;
}
const RE& purePrimeRe() {
    // Takes the straight, typographic and prime marks. A doubled mark, which means seconds, fails
    // because the end must follow the first.
    static const RE re(QStringLiteral("^(\\d+)\\s*['\u2019\u2032]$"));
    return re;
}
const RE& pureHourRe() {
    static const RE re(QStringLiteral("^(\\d+)\\s*(?:h|ora|ore|hour|hours)\\s*(?:(\\d{1,2})\\s*(?:min|m|['\u2019\u2032])?)?$"), CI);
    return re;
}
const RE& tempoRe() {
    static const RE re(QStringLiteral(R"(<\s*t\s*>\s*(\d+)(?:[.,:](\d{1,2}))?[.,:]?)"), CI);
    return re;
}
const RE& hourRe() {
    // The lookahead stops "h" from matching the start of a word, as in "3 hops".
    static const RE re(QStringLiteral(R"((\d+)\s*(?:h|ora|ore|hour|hours)(?![a-z])\s*(\d{1,2})?)"), CI);
    return re;
}
const RE& minWordRe() {
    static const RE re(
        QStringLiteral(R"((\d+)\s*(?:minuti|minuto|minutes|minute|mins|min)(?![a-z])(?:\s*(\d{1,2})\s*(?:sec|s)(?![a-z]))?)"), CI);
    return re;
}
const RE& secRe() {
    // Detects a time in seconds; nothing is captured, as minutesFromText uses it just to give up.
    // The lookahead after "s" keeps "3 squat" from reading as three seconds.
    static const RE re(QStringLiteral("\\d\\s*(?:''|\u2019\u2019|\"|\u2033|sec(?![a-z])|secondi|secondo|s(?![a-z]))"), CI);
    return re;
}
const RE& minPrimeRe() {
    // The lookahead refuses a doubled mark, so 30'' is not taken for 30 minutes.
    static const RE re(QStringLiteral("(\\d+)\\s*['\u2019\u2032](?!['\u2019\u2032])"));
    return re;
}
const RE& importIdRe() {
    // Ids of this shape, such as "e12" or "imp3_1f", make decideCardio treat the exercise as
    // imported even when the caller does not say so.
    static const RE re(QStringLiteral(R"(^(?:e\d{1,5}|imp\d+_-?[0-9a-f]+)$)"));
    return re;
}

// Entries in the three word lists must be spelled as normName leaves a name: lower case, no
// accents, single spaces for punctuation. An entry "push-up" would match nothing.
const QStringList& strengthWords() {
    static const QStringList words = {
        "lunge", "affondi", "affondo", "farmer", "carry", "crunch", "squat", "press", "curl", "raise", "plank",
        "push up", "pushup", "pull up", "pullup", "deadlift", "stacco", "monster", "crab", "duck", "bear",
        "granchio", "orso", "papera", "band", "banded", "elastico", "walkout", "walk out", "inchworm", "wall",
        "bilanciere", "manubrio", "manubri", "dumbbell", "barbell", "kettlebell", "cable", "cavo", "cavi", "torso",
        "t bar"};
    return words;
}
const QStringList& machineWords() {
    static const QStringList words = {
        "tapis roulant", "tapis", "tappeto rotante", "tappeto mobile", "cyclette", "cicloergometro", "ergometro",
        "bici", "bicicletta", "spinning", "spin bike", "ellittica", "ellittico", "vogatore", "remoergometro",
        "armoergometro", "corsa", "camminata", "nuoto", "run", "running", "jog", "jogging", "bike", "cycling",
        "cycle", "hiit", "cardio", "treadmill", "elliptical", "cross trainer", "crosstrainer", "arc trainer",
        "stairmaster", "stair master", "stair climber", "stepper", "rowing", "rower", "ski erg", "skierg",
        "air bike", "assault bike", "stationary bike", "recumbent bike", "swimming", "swim", "walk", "walking",
        "skillmill", "skillrow", "skillbike", "skillrun", "synchro", "recline"};
    return words;
}
const QStringList& burstWords() {
    static const QStringList words = {"sprint",           "jumping",          "jumping jack",
                                      "jump rope",        "skipping rope",    "salto della corda",
                                      "salto con la corda", "corda per saltare"};
    return words;
}

QString normName(const std::optional<QString>& name) {
    if (!name) return {};
    QString text = name->toLower();
    // Accents must be folded before the replacement below, which would otherwise turn an accented
    // letter into a space and split the word. The name is already lower case, so only small
    // letters are listed.
    for (QChar& ch : text) {
        switch (ch.unicode()) {
        case 0xE0: case 0xE1: case 0xE2: case 0xE4: ch = QLatin1Char('a'); break;
        case 0xE8: case 0xE9: case 0xEA: case 0xEB: ch = QLatin1Char('e'); break;
        case 0xEC: case 0xED: case 0xEE: case 0xEF: ch = QLatin1Char('i'); break;
        case 0xF2: case 0xF3: case 0xF4: case 0xF6: ch = QLatin1Char('o'); break;
        case 0xF9: case 0xFA: case 0xFB: case 0xFC: ch = QLatin1Char('u'); break;
        default: break;
        }
    }
    static const RE other(QStringLiteral("[^a-z0-9]+"));
    text.replace(other, QStringLiteral(" "));
    return text.simplified();
}

// Gives three spellings, so that plurals find singular keywords: "lunges" matches as "lunge"
// through the first cut, "crunches" as "crunch" through the second. The length limits leave short
// words such as "abs" whole. The outer spaces are needed by hasKeyword.
QStringList nameForms(const QString& normal) {
    const QStringList words = normal.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList noS, noEs;
    for (const QString& w : words) {
        noS << ((w.size() > 3 && w.endsWith(QLatin1Char('s'))) ? w.chopped(1) : w);
        noEs << ((w.size() > 4 && w.endsWith(QLatin1String("es"))) ? w.chopped(2) : w);
    }
    auto pad = [](const QString& s) -> QString { return QLatin1Char(' ') + s + QLatin1Char(' '); };
    return {pad(normal), pad(noS.join(QLatin1Char(' '))), pad(noEs.join(QLatin1Char(' ')))};
}

bool hasKeyword(const QStringList& list, const QStringList& nameForms) {
    for (const QString& entry : list) {
        // Spaces on both sides make this a whole-word search: "run" is found in " run 5 km " but
        // not in " crunch ".
        const QString padded = QLatin1Char(' ') + entry + QLatin1Char(' ');
        for (const QString& form : nameForms) {
            if (form.contains(padded)) return true;
        }
    }
    return false;
}

// Minutes read from digits of any length (a text may hold far more than an
// int): held at the int's end instead of wrapping.
std::optional<int> positiveMinutes(double v) {
    if (v > 0) return json::clampToInt(v);
    return std::nullopt;
}

// Digits as a number (a run too long for qint64 reads as its size, not as 0).
double digitsValue(const QString& digits) { return digits.isEmpty() ? 0.0 : digits.toDouble(); }

// A JSON number that holds an integer qint64 can keep, or none.
std::optional<qint64> integralNumber(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
    return json::roundedInt64(d);
}

// More lenient than cardioCount below: it rounds a fractional number and takes a signed string,
// where cardioCount gives none for 8.5 or "-5".
std::optional<qint64> cardioInt(const QJsonValue& v) {
    if (v.isDouble()) return json::roundedInt64(v.toDouble());
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

std::optional<qint64> cardioCount(const QJsonValue& v) {
    if (const auto n = integralNumber(v)) return n;
    if (v.isString()) {
        static const RE digits(QStringLiteral("^\\d+$"));
        const QString t = v.toString().trimmed();
        if (digits.match(t).hasMatch()) return t.toLongLong();
    }
    return std::nullopt;
}

// Gives the number 12 and the string "12" the same text, so ids stored in either form compare
// equal. Other types give an empty text, which sharedGrantFor treats as no id.
QString cardioText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (const auto n = integralNumber(v)) return QString::number(*n);
    if (v.isDouble()) return QString::number(v.toDouble());
    return {};
}

bool typedCardio(const QJsonObject& e) {
    if (e.value(QLatin1String("type")).toString().trimmed().toLower() == QLatin1String("cardio")) return true;
    // The choice rests on the key being present: a null "muscle" still hides "muscle_group". The
    // type must equal "cardio", while the muscle need only contain it.
    const QJsonValue muscle = e.contains(QLatin1String("muscle")) ? e.value(QLatin1String("muscle"))
                                                                  : e.value(QLatin1String("muscle_group"));
    return muscle.toString().toLower().contains(QLatin1String("cardio"));
}

std::optional<int> defaultMinutes(const QJsonObject& e, qint64 atLeast) {
    const auto seconds = cardioInt(e.value(QLatin1String("default_duration")));
    // The stored value is in seconds. Anything under atLeast counts as no duration; the callers
    // pass 120, so 90 is ignored.
    if (seconds && *seconds >= atLeast) return json::clampToInt((double(*seconds) + 30) / 60);
    return std::nullopt;
}

// cardio true with no minutes means a cardio exercise of unknown length; cardioMinutes then tries
// its other sources.
struct Decision {
    std::optional<int> minutes;
    bool cardio = false;
};

Decision decideCardio(const QJsonObject& e, bool fromImport) {
    const QJsonValue idValue = e.value(QLatin1String("id"));
    const bool imported = fromImport || (idValue.isString() && importIdRe().match(idValue.toString()).hasMatch());
    const QJsonValue reps = e.value(QLatin1String("reps"));
    const QString text = reps.isString() ? reps.toString().trimmed() : QString();
    // A reps text that is only a duration settles the matter before type or name are looked at:
    // "20 min" makes any exercise cardio.
    if (const auto m = pureMinutes(text)) return {m, true};
    const bool typed = typedCardio(e);
    const QJsonValue nameValue = e.value(QLatin1String("name"));
    const auto kind = cardioKind(nameValue.isString() ? std::optional<QString>(nameValue.toString()) : std::nullopt);
    if (!typed && !kind) return {};
    // The looser reading is used only after a type or name hint, because a text such as "3 x 10
    // min" alone does not prove cardio.
    if (const auto m = minutesFromText(text)) return {m, true};
    const std::optional<int> fallback = typed ? defaultMinutes(e, 120) : std::nullopt;
    const bool burst = kind && *kind == QLatin1String("burst");
    const auto c = cardioCount(reps);
    if (!c) {
        // A text that is neither a duration nor a plain count, such as "12-10-8", describes sets,
        // so the exercise is not cardio.
        if (!text.isEmpty()) return {};
        // A burst name with no reps is not enough without the cardio type.
        if (burst && !typed) return {};
        return {fallback, true};
    }
    if (*c > 120) return {};
    std::optional<int> minutes = fallback;
    if (imported) {
        // An imported exercise with a plain count needs a machine name, even when its type says
        // cardio. A count above 1 is then taken as minutes: a treadmill with reps 20 lasts 20
        // minutes. The limit of 120 above makes the cast fit.
        if (!kind || *kind != QLatin1String("machine")) return {};
        if (*c > 1) minutes = int(*c);
    } else if (burst && !typed) {
        return {};
    }
    // For an exercise that is not imported, the count itself is not read as minutes; just the
    // typed default duration is passed on.
    return {minutes, true};
}

QString shareName(const QJsonValue& v) {
    return cardioText(v).trimmed().toLower().simplified();
}

}  // namespace

std::optional<QString> cardioKind(const std::optional<QString>& name) {
    const QString normal = normName(name);
    if (normal.isEmpty()) return std::nullopt;
    const QStringList f = nameForms(normal);
    // Strength words are tested first and win over the other lists: "Treadmill lunges" gives none
    // although "treadmill" is a machine word.
    if (hasKeyword(strengthWords(), f)) return std::nullopt;
    if (hasKeyword(machineWords(), f)) return QStringLiteral("machine");
    if (hasKeyword(burstWords(), f)) return QStringLiteral("burst");
    return std::nullopt;
}

bool isCardioByName(const QString& name) {
    const auto kind = cardioKind(name);
    return kind && *kind == QLatin1String("machine");
}

std::optional<int> pureMinutes(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (const auto m = pureTempoRe().match(text); m.hasMatch()) {
        // "<t>20:00" is 20 pure minutes; "<t>20:30" is refused here and left to minutesFromText,
        // which rounds it to 21.
        if (!m.captured(2).isEmpty() && m.captured(2).toInt() != 0) return std::nullopt;
        return positiveMinutes(digitsValue(m.captured(1)));
    }
    for (const RE* re : {&pureWordRe(), &purePrimeRe()}) {
        if (const auto m = re->match(text); m.hasMatch()) return positiveMinutes(digitsValue(m.captured(1)));
    }
    if (const auto m = pureHourRe().match(text); m.hasMatch()) {
        // A missing minute group reads as 0, so "1h" gives 60 and "1h 30" gives 90.
        return positiveMinutes(digitsValue(m.captured(1)) * 60 + digitsValue(m.captured(2)));
    }
    return std::nullopt;
}

std::optional<int> minutesFromText(const std::optional<QString>& input) {
    const QString text = input ? input->trimmed() : QString();
    if (text.isEmpty()) return std::nullopt;
    if (const auto m = tempoRe().match(text); m.hasMatch()) {
        double minutes = digitsValue(m.captured(1));
        const double seconds = digitsValue(m.captured(2));
        // Rounds at half a minute: "<t>5:40" gives 6. With zero minutes, "<t>0:20" still gives 1
        // through the test on seconds below.
        if (seconds > 29) minutes += 1;
        if (minutes > 0) return json::clampToInt(minutes);
        if (seconds > 0) return 1;
        return std::nullopt;
    }
    // Hours must be tried before minute words: "1 h 20 min" gives 80 here, while the minute
    // pattern alone would find 20.
    if (const auto m = hourRe().match(text); m.hasMatch()) {
        return json::clampToInt(digitsValue(m.captured(1)) * 60 + digitsValue(m.captured(2)));
    }
    if (const auto m = minWordRe().match(text); m.hasMatch()) {
        const double minutes = digitsValue(m.captured(1)) + (digitsValue(m.captured(2)) > 29 ? 1 : 0);
        return positiveMinutes(minutes);
    }
    // Must come before the prime pattern, or a text such as 1' 30'' would be read as 1 minute.
    if (secRe().match(text).hasMatch()) return std::nullopt;
    if (const auto m = minPrimeRe().match(text); m.hasMatch()) return positiveMinutes(digitsValue(m.captured(1)));
    return std::nullopt;
}

bool isCardioExercise(const QJsonObject& exercise, bool fromImport) {
    const QJsonValue flag = exercise.value(QLatin1String("is_cardio"));
    // An explicit flag overrides every guess. As text, only exactly "true" or "false" counts; any
    // other value leaves the choice to decideCardio.
    if (flag.isBool()) return flag.toBool();
    if (flag.isString()) {
        if (flag.toString() == QLatin1String("true")) return true;
        if (flag.toString() == QLatin1String("false")) return false;
    }
    return decideCardio(exercise, fromImport).cardio;
}

// Tries the sources in order of precedence and ends with a fixed 20, so a caller gets a number
// even for an exercise that is not cardio.
int cardioMinutes(const QJsonObject& exercise, bool fromImport) {
    if (const auto d = cardioInt(exercise.value(QLatin1String("duration_min"))); d && *d > 0) return json::clampToInt(double(*d));
    if (const auto m = decideCardio(exercise, fromImport).minutes) return *m;
    const QJsonValue reps = exercise.value(QLatin1String("reps"));
    // Covers an exercise that decideCardio turned down for want of a hint: "3 x 10 min" under an
    // unknown name still gives 10.
    if (reps.isString()) {
        if (const auto m = minutesFromText(reps.toString())) return *m;
    }
    // Here the default duration also serves an exercise without the cardio type, which
    // decideCardio leaves out.
    if (const auto m = defaultMinutes(exercise, 120)) return *m;
    return 20;
}

QString cardioLabel(int minutes) {
    return QString::number(minutes) + QStringLiteral(" min");
}

std::optional<QJsonObject> sharedGrantFor(const QList<QJsonObject>& grants, const QJsonObject& exercise) {
    if (grants.isEmpty()) return std::nullopt;
    const QString id = cardioText(exercise.value(QLatin1String("exercise_id")));
    // An empty id is skipped, as it would equal the empty text of a grant without one. Ids are
    // compared over the whole list before names, so an id match wins over an earlier grant with
    // the same name; an id found nowhere still falls back to the name.
    if (!id.isEmpty()) {
        for (const QJsonObject& grant : grants) {
            if (cardioText(grant.value(QLatin1String("exercise_id"))) == id) return grant;
        }
    }
    const QString name = shareName(exercise.value(QLatin1String("name")));
    if (name.isEmpty()) return std::nullopt;
    for (const QJsonObject& grant : grants) {
        if (shareName(grant.value(QLatin1String("name"))) == name) return grant;
    }
    return std::nullopt;
}

bool isSharedGrantSaved(const std::optional<QJsonObject>& grant) {
    if (!grant) return false;
    const QJsonValue saved = grant->value(QLatin1String("saved_exercise_id"));
    // Presence alone counts: an id of 0 or an empty string is still a saved one.
    return !saved.isUndefined() && !saved.isNull();
}
