/*
 * Turns a stored client profile into wizard answers, computes the daily energy and macronutrient
 * targets from them, and turns the answers back into texts to store. Measures stay as typed text
 * and are parsed again by each calculation, so no derived number can go stale. The targets form a
 * chain: bmr feeds targetKcal, targetKcal feeds fatG, and carbsG takes what proteinG and fatG
 * leave. A measure, age or bmr of 0 means unknown. The calculations compare the keys of the choice
 * tables as literal words, so a key has to change in both places.
 */
#include "models/diet_targets.h"
#include "utils/number_text.h"

#include "models/client_profile.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace diet_targets {

namespace {

// Looks a key up by exact match and returns a pointer into the table passed in, so that table must
// outlive the result; the static tables below do. An absent key and a key the table lacks both
// give null.
const Choice* targetsChoice(const QList<Choice>& table, const std::optional<QString>& key) {
    if (!key) return nullptr;
    for (const Choice& c : table)
        if (c.key == *key) return &c;
    return nullptr;
}

// Splits a stored comma list: pieces trimmed, empty ones dropped.
QStringList targetsPieces(const std::optional<QString>& text) {
    QStringList out;
    if (!text) return out;
    for (const QString& piece : text->split(QLatin1Char(','))) {
        const QString p = piece.trimmed();
        if (!p.isEmpty()) out << p;
    }
    return out;
}

// Known pieces become chips, the others "Altro" with the piece appended to `other`.
void targetsSpread(const QStringList& pieces, const QStringList& known, const QString& otherChip, QStringList& chips,
                   QString& other) {
    // Matching is exact, case included. With the allergens, "Glutine, Kiwi, Soia, Mango" gives the
    // chips Glutine, Altro, Soia and the other text "Kiwi, Mango": the chip is added once, but
    // each unknown piece is kept.
    for (const QString& p : pieces) {
        const QString chip = known.contains(p) ? p : otherChip;
        if (!chips.contains(chip)) chips << chip;
        if (chip == otherChip) other = other.isEmpty() ? p : other + QStringLiteral(", ") + p;
    }
}

void targetsToggle(QStringList& chips, QString& other, const QString& otherChip, const QString& chip) {
    if (chips.contains(chip)) {
        chips.removeAll(chip);
        // The typed text must go with its chip, because targetsJoined writes the text without
        // checking that the chip is still on.
        if (chip == otherChip) other.clear();
    } else {
        chips << chip;
    }
}

// The chips but the "other" one, then the typed text; `none` when nothing.
QString targetsJoined(const QStringList& chips, const QString& other, const QString& otherChip, const QString& none) {
    // The other chip only stands for the text field, so its label is left out. Chosen with nothing
    // typed it adds nothing, and the result can still be `none`.
    QStringList parts;
    for (const QString& c : chips)
        if (c != otherChip) parts << c;
    const QString typed = other.trimmed();
    if (!typed.isEmpty()) parts << typed;
    return parts.isEmpty() ? none : parts.join(QStringLiteral(", "));
}

// A value of 0 or less counts as not filled in and gets no message, so a caller that needs a value
// tests for it separately, as canGoNext does. Both limits belong to the range: with 25 to 350, 25
// passes and 24.9 gets the text.
std::optional<QString> targetsRangeProblem(double value, double lo, double hi, const QString& outside) {
    if (value <= 0) return std::nullopt;
    if (value < lo || value > hi) return outside;
    return std::nullopt;
}

}  // namespace

// The table is built on the first call and lives until the program ends, which keeps the returned
// reference and the pointers from targetsChoice valid. activityMultiplier compares the same keys.
const QList<Choice>& activityLevels() {
    static const QList<Choice> table{
        {QStringLiteral("sedentary"), QStringLiteral("Sedentario"), QStringLiteral("Poco o nessun esercizio")},
        {QStringLiteral("light"), QStringLiteral("Leggero"), QStringLiteral("1-3 allenamenti / sett.")},
        {QStringLiteral("moderate"), QStringLiteral("Moderato"), QStringLiteral("3-5 allenamenti / sett.")},
        {QStringLiteral("active"), QStringLiteral("Attivo"), QStringLiteral("6-7 allenamenti / sett.")},
        {QStringLiteral("very_active"), QStringLiteral("Molto attivo"), QStringLiteral("Atleta / 2 allenamenti al giorno")}};
    return table;
}

std::optional<QString> knownActivityLevel(const std::optional<QString>& stored) {
    if (!stored) return std::nullopt;
    // Trimming and lower-casing let " Moderato " match the label and return "moderate"; the result
    // is the table's own spelling of the key, not the stored word.
    const QString word = stored->trimmed().toLower();
    for (const Choice& c : activityLevels())
        if (word == c.key || word == c.label.toLower()) return c.key;
    // The underscore form equals neither the key nor the lower-cased label "molto attivo", so it
    // needs its own test.
    if (word == QLatin1String("molto_attivo")) return QStringLiteral("very_active");
    return std::nullopt;
}

// Only "weights" and "cardio" are singled out by proteinPerKg, and only "cardio" by fatG; the
// other keys take the default figures.
const QList<Choice>& trainingTypes() {
    static const QList<Choice> table{
        {QStringLiteral("weights"), QStringLiteral("Pesi / forza"), QStringLiteral("Pesistica, bodybuilding, powerlifting")},
        {QStringLiteral("cardio"), QStringLiteral("Cardio"), QStringLiteral("Corsa, ciclismo, nuoto")},
        {QStringLiteral("mixed"), QStringLiteral("Misto"), QStringLiteral("Pesi + cardio")},
        {QStringLiteral("sport"), QStringLiteral("Sport"), QStringLiteral("Calcio, basket, tennis…")},
        {QStringLiteral("bodyweight"), QStringLiteral("Corpo libero"), QStringLiteral("Calisthenics, yoga, pilates")}};
    return table;
}

const QList<Choice>& trainingExperiences() {
    static const QList<Choice> table{{QStringLiteral("less_2y"), QStringLiteral("Meno di 2 anni"), QStringLiteral("Principiante")},
                                     {QStringLiteral("2y_5y"), QStringLiteral("2 - 5 anni"), QStringLiteral("Intermedio")},
                                     {QStringLiteral("over_5y"), QStringLiteral("Più di 5 anni"), QStringLiteral("Avanzato")}};
    return table;
}

// stepsKcal adds energy for the two middle entries only; "under_4k" and "unknown" both count as 0.
const QList<Choice>& stepsBuckets() {
    static const QList<Choice> table{
        {QStringLiteral("under_4k"), QStringLiteral("Meno di 4.000"), QStringLiteral("Vita prevalentemente al chiuso")},
        {QStringLiteral("4k_to_10k"), QStringLiteral("4.000 - 10.000"), QStringLiteral("Camminate regolari")},
        {QStringLiteral("over_10k"), QStringLiteral("Oltre 10.000"), QStringLiteral("Molto attivo durante la giornata")},
        {QStringLiteral("unknown"), QStringLiteral("Non lo so"), QStringLiteral("Non monitoro i passi")}};
    return table;
}

// The "sedentary" key also exists among the activity levels, but the two answers are stored and
// evaluated separately. Here it adds no energy in occupationKcal.
const QList<Choice>& occupationTypes() {
    static const QList<Choice> table{
        {QStringLiteral("sedentary"), QStringLiteral("Sedentario"), QStringLiteral("Ufficio, smart-working, studio")},
        {QStringLiteral("light_physical"), QStringLiteral("Leggermente attivo"), QStringLiteral("Addetto alle pulizie, istruttore, cameriere")},
        {QStringLiteral("heavy_physical"), QStringLiteral("Fisicamente intenso"), QStringLiteral("Edilizia, agricoltura, magazzino")}};
    return table;
}

// Through sessionKcal these lengths give -45, -23, 0, 45 and 90 kcal, in table order.
const QList<std::pair<int, QString>>& sessionLengths() {
    static const QList<std::pair<int, QString>> table{{30, QStringLiteral("30 minuti")},
                                                      {45, QStringLiteral("45 minuti")},
                                                      {60, QStringLiteral("1 ora")},
                                                      {90, QStringLiteral("1 ora e mezza")},
                                                      {120, QStringLiteral("2 ore o più")}};
    return table;
}

// These labels are also the stored form: allergiesString writes them and fromProfile matches them
// letter for letter. Changing one sends already stored texts to "Altro", and a label with a comma
// would be split apart on reading.
const QStringList& allergens() {
    static const QStringList list{QStringLiteral("Glutine"), QStringLiteral("Lattosio"), QStringLiteral("Uova"),
                                  QStringLiteral("Frutta a guscio"), QStringLiteral("Arachidi"), QStringLiteral("Pesce"),
                                  QStringLiteral("Crostacei"), QStringLiteral("Soia"), QStringLiteral("Sedano"),
                                  QStringLiteral("Senape")};
    return list;
}

const QStringList& tasteLabels() {
    static const QStringList list{QStringLiteral("Dolce"),      QStringLiteral("Salato"),           QStringLiteral("Piccante"),
                                  QStringLiteral("Speziato"),   QStringLiteral("Proteico"),         QStringLiteral("Low carb"),
                                  QStringLiteral("Prevalenza Pesce"), QStringLiteral("Vegano"), QStringLiteral("Vegetariano")};
    return list;
}

double readTypedNumber(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // The C locale reads "." as the decimal sign whatever the user's system uses, which is why
    // commas are replaced first. "1.200,5" becomes "1.200.5", does not parse and gives 0.
    const double v = QLocale::c().toDouble(t.trimmed(), &ok);
    // An infinite or NaN result also becomes 0, so the calculations downstream only see finite
    // measures.
    return ok && std::isfinite(v) ? v : 0.0;
}

// std::round takes halves away from zero: 22.5 gives 23 and -22.5 gives -23. The limits are tested
// before the cast because converting a double outside the int range is undefined behaviour; NaN
// and infinities give 0.
int roundHalfAway(double value) {
    if (!std::isfinite(value)) return 0;
    const double r = std::round(value);
    if (r >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(r);
}

QString commaDecimal(double value) { return number_text::fixed(value, 1); }

// --- the onboarding answers ---------------------------------------------------------------

DietAnswers DietAnswers::fromProfile(const ClientProfile& p, int currentYear) {
    DietAnswers a;
    a.currentYear = currentYear;
    // Any other gender leaves sex unset, which keeps step 0 of the wizard closed until the client
    // chooses.
    if (p.gender == QLatin1String("male")) a.sex = QStringLiteral("M");
    else if (p.gender == QLatin1String("female")) a.sex = QStringLiteral("F");
    if (p.dateOfBirth && p.dateOfBirth->size() >= 4) {
        bool ok = false;
        // Only the first four characters are read, so "1990-05-17" gives 1990 and the month and
        // day are dropped.
        const int year = p.dateOfBirth->left(4).toInt(&ok);
        if (ok) a.birthYear = year;
    }
    // The text holds one decimal, and the targets are later computed from this text, not from the
    // stored double.
    if (p.weight) a.weightText = commaDecimal(*p.weight);
    // The fraction is cut, not rounded: 179.9 prefills "179". The clamp keeps the conversion to
    // qint64 defined for huge stored values, and the finite test keeps NaN out.
    if (p.heightCm && std::isfinite(*p.heightCm))
        a.heightText = QString::number(qint64(std::trunc(std::clamp(*p.heightCm, -1.0e9, 1.0e9))));
    a.activityLevel = knownActivityLevel(p.activityLevel);
    if (p.weightGoal) a.weightGoalText = commaDecimal(*p.weightGoal);
    // "Nessuna" is what allergiesString writes for an empty choice. Without this test it would
    // come back as the "Altro" chip with "Nessuna" typed beside it.
    if (p.allergies && !p.allergies->trimmed().isEmpty() && *p.allergies != QLatin1String("Nessuna"))
        targetsSpread(targetsPieces(p.allergies), allergens(), kOtherAllergy, a.allergies, a.otherAllergies);
    a.occupationType = p.occupationType;
    a.trainingType = p.trainingType;
    // The clamp makes the narrowing to int lossless for ordinary lengths and bounded for absurd
    // ones.
    if (p.sessionDurationMinutes) a.sessionMinutes = int(std::clamp<qint64>(*p.sessionDurationMinutes, -100000, 100000));
    a.stepsBucket = p.dailyStepsBucket;
    a.trainingExperience = p.trainingExperience;
    return a;
}

double DietAnswers::weight() const { return readTypedNumber(weightText); }
double DietAnswers::height() const { return readTypedNumber(heightText); }
double DietAnswers::weightGoal() const { return readTypedNumber(weightGoalText); }

// Counts calendar years only, so the birthday is ignored: born in 1990 gives 35 through all of
// 2025. An absent year, one before 1900 or one after the current year gives 0, which bmr and
// canGoNext treat as no age.
int DietAnswers::age() const {
    if (!birthYear || *birthYear < 1900) return 0;
    if (currentYear < *birthYear) return 0;
    return currentYear - *birthYear;
}

// Needs both the weight and the goal. A difference of exactly half a kilo is still "maintain":
// from 80 kg, 79.5 maintains while 79.4 is a "cut".
std::optional<QString> DietAnswers::goal() const {
    const double w = weight(), g = weightGoal();
    if (w <= 0 || g <= 0) return std::nullopt;
    const double d = g - w;
    if (d > 0.5) return QStringLiteral("bulk");
    if (d < -0.5) return QStringLiteral("cut");
    return QStringLiteral("maintain");
}

double DietAnswers::bmr() const {
    const double w = weight(), h = height();
    const int a = age();
    if (w <= 0 || h <= 0 || a < 1) return 0;
    // For a man of 80 kg, 180 cm and 30 years: 800 + 1125 - 150 = 1775, plus 5 gives 1780. Any sex
    // but "M", unset included, takes the -161 branch.
    const double b = 10 * w + 6.25 * h - 5 * a;
    return sex == QLatin1String("M") ? b + 5 : b - 161;
}

// An absent level, "sedentary" and an unknown word all get the lowest factor, 1.2.
double DietAnswers::activityMultiplier() const {
    if (!activityLevel) return 1.2;
    if (*activityLevel == QLatin1String("light")) return 1.375;
    if (*activityLevel == QLatin1String("moderate")) return 1.55;
    if (*activityLevel == QLatin1String("active")) return 1.725;
    if (*activityLevel == QLatin1String("very_active")) return 1.9;
    return 1.2;
}

int DietAnswers::goalAdj() const {
    const std::optional<QString> g = goal();
    // Comparing an empty optional with a word is false, so an unknown goal falls through to 0. The
    // same holds for the other optional answers compared this way.
    if (g == QLatin1String("cut")) return -500;
    if (g == QLatin1String("bulk")) return 400;
    return 0;
}

int DietAnswers::occupationKcal() const {
    if (occupationType == QLatin1String("light_physical")) return 150;
    if (occupationType == QLatin1String("heavy_physical")) return 400;
    return 0;
}

int DietAnswers::stepsKcal() const {
    if (stepsBucket == QLatin1String("4k_to_10k")) return 150;
    if (stepsBucket == QLatin1String("over_10k")) return 300;
    return 0;
}

int DietAnswers::sessionKcal() const {
    if (!activityLevel || !sessionMinutes) return 0;
    return roundHalfAway((double(*sessionMinutes) - 60.0) * 1.5);
}

// Rounds once, at the end, though sessionKcal is already whole. A bmr of 1780 with "moderate"
// gives 2759; maintaining, 4,000 to 10,000 steps and a 60 minute session make it 2909. While a
// measure is missing, bmr is 0 and only the adjustments remain.
int DietAnswers::targetKcal() const {
    double sum = bmr() * activityMultiplier();
    sum += goalAdj();
    sum += occupationKcal();
    sum += stepsKcal();
    sum += sessionKcal();
    return roundHalfAway(sum);
}

double DietAnswers::proteinPerKg() const {
    if (trainingType == QLatin1String("weights")) return 2.2;
    if (trainingType == QLatin1String("cardio")) return 1.8;
    return 2.0;
}

int DietAnswers::proteinG() const { return roundHalfAway(weight() * proteinPerKg()); }

int DietAnswers::fatG() const {
    const double share = trainingType == QLatin1String("cardio") ? 0.3 : 0.25;
    // Fat has 9 kcal per gram. With the target of 2909 and a share of 0.25 this is 80.8, so 81 g.
    return roundHalfAway(double(targetKcal()) * share / 9.0);
}

int DietAnswers::carbsG() const {
    // Uses the rounded grams of protein and fat, so the three figures fit together: 2909 - 4 * 176
    // - 9 * 81 = 1476 kcal, or 369 g. 64 bits are needed because the grams can reach the int limit
    // and would overflow when multiplied.
    const qint64 rest = qint64(targetKcal()) - 4 * qint64(proteinG()) - 9 * qint64(fatG());
    return roundHalfAway(double(std::max<qint64>(rest, 0)) / 4.0);
}

QString DietAnswers::allergiesString() const {
    return targetsJoined(allergies, otherAllergies, kOtherAllergy, QStringLiteral("Nessuna"));
}

void DietAnswers::toggleAllergy(const QString& chip) { targetsToggle(allergies, otherAllergies, kOtherAllergy, chip); }

std::optional<QString> DietAnswers::weightProblem() const {
    return targetsRangeProblem(weight(), kMinWeightKg, kMaxWeightKg, QStringLiteral("Inserisci un peso tra 25 e 350 kg"));
}

std::optional<QString> DietAnswers::heightProblem() const {
    return targetsRangeProblem(height(), kMinHeightCm, kMaxHeightCm, QStringLiteral("Inserisci un'altezza tra 100 e 250 cm"));
}

std::optional<QString> DietAnswers::weightGoalProblem() const {
    return targetsRangeProblem(weightGoal(), kMinWeightKg, kMaxWeightKg,
                               QStringLiteral("Inserisci un peso obiettivo tra 25 e 350 kg"));
}

// Steps 0 to 3 guard the answers the energy target rests on. The problem texts stay silent on an
// empty field, so step 1 also tests for values above 0, and step 3 gets that test from goal().
// Later steps are optional and always pass.
bool DietAnswers::canGoNext(int step) const {
    switch (step) {
    case 0:
        return sex.has_value() && age() >= 1;
    case 1:
        return weight() > 0 && height() > 0 && !weightProblem() && !heightProblem();
    case 2:
        // A level of the table: a stored word the wizard cannot show is no choice.
        return targetsChoice(activityLevels(), activityLevel) != nullptr;
    case 3:
        return goal().has_value() && !weightGoalProblem();
    default:
        return true;
    }
}

QString DietAnswers::goalLabel() const {
    const std::optional<QString> g = goal();
    if (g == QLatin1String("cut")) return QStringLiteral("Definizione");
    if (g == QLatin1String("bulk")) return QStringLiteral("Massa");
    if (g == QLatin1String("maintain")) return QStringLiteral("Mantenimento");
    return QStringLiteral("-");
}

QString DietAnswers::activityLabel() const {
    const Choice* c = targetsChoice(activityLevels(), activityLevel);
    return c ? c->label : QStringLiteral("-");
}

QString DietAnswers::genderValue() const { return sex == QLatin1String("M") ? QStringLiteral("male") : QStringLiteral("female"); }

// Unlike goalLabel, which shows "-", an unknown goal is given here as "maintain".
QString DietAnswers::fitnessGoalValue() const {
    const std::optional<QString> g = goal();
    if (g == QLatin1String("cut")) return QStringLiteral("lose");
    if (g == QLatin1String("bulk")) return QStringLiteral("gain");
    return QStringLiteral("maintain");
}

std::optional<QString> DietAnswers::dateOfBirthValue() const {
    if (!birthYear) return std::nullopt;
    // Pads to four digits before the sign is added, so 85 becomes "0085" and -85 becomes "-0085".
    // Month and day are fixed to 1 January, as only the year is known.
    QString year = QString::number(std::abs(*birthYear)).rightJustified(4, QLatin1Char('0'));
    if (*birthYear < 0) year.prepend(QLatin1Char('-'));
    return year + QStringLiteral("-01-01");
}

// --- the preferences ---------------------------------------------------------------------

DietPreferences DietPreferences::fromProfile(const ClientProfile& p) {
    DietPreferences out;
    if (p.tastePreferences && !p.tastePreferences->trimmed().isEmpty())
        targetsSpread(targetsPieces(p.tastePreferences), tasteLabels(), kOtherTaste, out.tastes, out.otherTaste);
    if (p.mealFrequency) {
        bool ok = false;
        // The stored frequency is text: "3" is taken, while "3-4" does not parse and leaves the
        // answer unset.
        const int n = p.mealFrequency->trimmed().toInt(&ok);
        if (ok) out.mealsPerDay = n;
    }
    // A stored time outside 5 to 120 minutes is ignored and the default of 30 stays.
    if (p.cookingTimeMinutes && *p.cookingTimeMinutes >= 5 && *p.cookingTimeMinutes <= 120)
        out.cookingMinutes = double(*p.cookingTimeMinutes);
    return out;
}

QString DietPreferences::tastesString(const QString& none) const { return targetsJoined(tastes, otherTaste, kOtherTaste, none); }

void DietPreferences::toggleTaste(const QString& chip) { targetsToggle(tastes, otherTaste, kOtherTaste, chip); }

int DietPreferences::cookingMinutesSent() const { return roundHalfAway(cookingMinutes); }

QString DietPreferences::cookingMinutesLabel() const {
    // Built on the rounded value that is sent, so label and saved number agree: 119.5 rounds to
    // 120 and shows "120+".
    const int m = cookingMinutesSent();
    return m < 120 ? QString::number(m) : QStringLiteral("120+");
}

}  // namespace diet_targets
