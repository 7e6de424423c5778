/*
 * Turns a course's JSON into the editable FormState and back, and holds the rules that apply while
 * the form is edited. Data flows from fromCourse() through the small mutators to saveBlock(),
 * which names the first reason a save is refused, and body(), which writes the JSON. The
 * recurrenceEnd and repeatPreset fields are read as a pair: an end without a preset means a
 * hand-picked date, so code that changes one must settle the other. Functions that depend on the
 * current day take it as `today`. The rest prepares labels, media entries and exercise entries,
 * and searches the exercise library.
 */
#include "screens/courses/course_form_model.h"

#include "l10n/app_lang.h"
#include "models/course_records.h"
#include "utils/date_format_pref.h"
#include "platform/media_player.h"
#include "utils/person_labels.h"
#include "widgets/media/trailer_player.h"
#include "utils/calendar_names.h"

#include <QDateTime>
#include <QJsonArray>
#include <algorithm>

namespace course_form {

namespace {

using L = QLatin1StringView;
namespace rec = course_records;

QString textOr(const QJsonObject& o, L key, const QString& fallback = QString()) {
    return rec::textOf(o.value(key)).value_or(fallback);
}

// Only a real JSON boolean counts: a missing key, null, a number or the string "false" all give
// the fallback.
bool flagOr(const QJsonObject& o, L key, bool fallback) {
    const QJsonValue v = o.value(key);
    return v.isBool() ? v.toBool() : fallback;
}

// Reads a day from an ISO date or date-time and drops the time. The day is the one written in the
// text, with no conversion to local time.
std::optional<QDate> parseDay(const QJsonValue& value) {
    QString text;
    if (value.isString()) text = value.toString().trimmed();
    else if (value.isDouble()) text = QString::number(value.toDouble());
    if (text.isEmpty()) return std::nullopt;
    const QDateTime stamp = QDateTime::fromString(text, Qt::ISODate);
    if (stamp.isValid()) return stamp.date();
    // Second chance for text whose date is good but whose time part does not parse. A valid day
    // needs ten characters, so once the size is known not to be 10, at(10) exists. "2025-03-07
    // evening" gives 7 March 2025, while "2025-03-071" is refused.
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    if (day.isValid() && (text.size() == 10 || text.at(10) == QLatin1Char('T') || text.at(10) == QLatin1Char(' '))) return day;
    return std::nullopt;
}

// A value that is not an array gives an empty list, and array elements that are not objects are
// dropped.
QList<QJsonObject> courseObjectsOf(const QJsonValue& value) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : value.toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

QJsonArray arrayOf(const QList<QJsonObject>& items) {
    QJsonArray out;
    for (const QJsonObject& o : items) out.append(o);
    return out;
}

QJsonValue courseIdOrNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null); }

}  // namespace

// --- the form ------------------------------------------------------------------------

FormState FormState::fromCourse(const std::optional<QJsonObject>& course, const std::optional<QString>& initialFacilityId) {
    // Without a course the state keeps FormState's own defaults plus the initial facility. With
    // one, the fallbacks below stand in for missing or unusable values.
    FormState s;
    s.facilityId = initialFacilityId;
    if (!course) return s;
    const QJsonObject& c = *course;
    s.name = textOr(c, L("name"));
    s.description = textOr(c, L("description"));
    s.timeSlot = textOr(c, L("time_slot"), QStringLiteral("09:00"));
    const QString trailer = textOr(c, L("trailer_url")).trimmed();
    // The stored trailer_url goes into just one of two fields: a direct video file into
    // trailerUrl, anything else into trailerLink. body() merges them back into the one key.
    if (trailer::isDirectVideoUrl(trailer)) s.trailerUrl = trailer;
    else s.trailerLink = trailer;
    s.courseType = textOr(c, L("course_type"), QStringLiteral("yoga"));
    const QString icon = textOr(c, L("custom_type_icon"));
    // An icon key that is not in the table is replaced by the default.
    s.customIcon = CourseCustomIcons::contains(icon) ? icon : CourseCustomIcons::defaultKey();
    s.customLabel = textOr(c, L("custom_type_label"));
    s.recurrenceEnd = parseDay(c.value(L("recurrence_end_date")));
    const QJsonValue days = c.value(L("days_of_week"));
    // days_of_week wins whenever it is an array, even an empty one; the single day_of_week is read
    // only otherwise. Values outside 0 to 6 are skipped, so [1, 9, 3] selects 1 and 3.
    if (days.isArray()) {
        for (const QJsonValue& d : days.toArray())
            if (const std::optional<int> n = rec::wholeNumber(d); n && *n >= 0 && *n <= 6) s.selectedDays.append(*n);
    } else if (const std::optional<int> one = rec::wholeNumber(c.value(L("day_of_week"))); one && *one >= 0 && *one <= 6) {
        s.selectedDays = {*one};
    }
    s.duration = rec::wholeNumber(c.value(L("duration"))).value_or(60);
    s.isShared = rec::isTrue(c.value(L("is_shared")));
    if (const QString id = rec::idText(c.value(L("trainer_id"))); !id.isEmpty()) s.trainerId = id;
    if (const QString id = rec::idText(c.value(L("facility_id"))); !id.isEmpty()) s.facilityId = id;
    else s.facilityId = initialFacilityId;
    s.maxCapacity = rec::wholeNumber(c.value(L("max_capacity")));
    s.waitlistEnabled = flagOr(c, L("waitlist_enabled"), true);
    s.requiresBooking = flagOr(c, L("requires_booking"), true);
    s.accessGraceAfter = rec::wholeNumber(c.value(L("access_grace_after_minutes"))).value_or(0);
    // Links and exercises are kept as whole objects, so keys the form does not use still return
    // through body().
    s.musicLinks = courseObjectsOf(c.value(L("music_links")));
    s.exercises = courseObjectsOf(c.value(L("exercises")));
    return s;
}

// The trainer and facility keys are left out entirely unless asked for; when asked for, an unset
// id is written as null. The other keys are always present, with null for an unset end date or
// capacity.
QJsonObject FormState::body(bool withTrainer, bool withFacility) const {
    // The custom label and icon are written only for the "custom" type. After a switch to another
    // type both go out as null, though the state still holds them, and a blank label is null too.
    const bool custom = courseType == QLatin1String("custom");
    const QString label = customLabel.trimmed();
    QJsonArray days;
    for (int d : selectedDays) days.append(d);
    QJsonObject out{
        {"name", name},
        {"description", description},
        {"course_type", courseType},
        {"custom_type_label", custom && !label.isEmpty() ? QJsonValue(label) : QJsonValue(QJsonValue::Null)},
        {"custom_type_icon", custom ? QJsonValue(customIcon) : QJsonValue(QJsonValue::Null)},
        {"recurrence_end_date", recurrenceEnd ? QJsonValue(isoDay(*recurrenceEnd)) : QJsonValue(QJsonValue::Null)},
        {"days_of_week", days},
        {"time_slot", timeSlot},
        {"duration", duration},
        {"is_shared", isShared},
        {"max_capacity", maxCapacity ? QJsonValue(*maxCapacity) : QJsonValue(QJsonValue::Null)},
        {"waitlist_enabled", waitlistEnabled},
        {"requires_booking", requiresBooking},
        {"access_grace_after_minutes", accessGraceAfter},
        {"music_links", arrayOf(musicLinks)},
        {"exercises", arrayOf(exercises)},
        {"trailer_url", trailerUrl ? *trailerUrl : trailerLink.trimmed()},
    };
    if (withTrainer) out.insert("trainer_id", courseIdOrNull(trainerId));
    if (withFacility) out.insert("facility_id", courseIdOrNull(facilityId));
    return out;
}

CourseType FormState::type() const { return courseTypeOf(courseType, customIcon, customLabel); }

void FormState::toggleDay(int index) {
    if (index < 0 || index > 6) return;
    // removeAll also clears duplicates that came in with the loaded course, so one tap is enough
    // to deselect a day. A newly selected day goes to the end: the list is in order of selection,
    // not of the week.
    if (selectedDays.contains(index)) selectedDays.removeAll(index);
    else selectedDays.append(index);
}

void FormState::repeatWithoutEnd() {
    recurrenceEnd.reset();
    repeatPreset.reset();
}

// Stores both the preset and the end date it gives, counted from `today`. Preset 1 on 2025-01-01
// adds 91 days and ends on 2025-04-02. An index outside the table has 0 days and changes nothing.
void FormState::choosePreset(int index, const QDate& today) {
    if (presetDays(index) <= 0) return;
    repeatPreset = index;
    recurrenceEnd = today.addDays(presetDays(index));
}

void FormState::pickEnd(const QDate& end) {
    if (!end.isValid()) return;
    recurrenceEnd = end;
    // Clearing the preset is what makes dateChipSelected() true, even if the picked date equals
    // one a preset would give.
    repeatPreset.reset();
}

// Returns false and keeps the previous minutes when the text is not a whole number or is negative.
// Blank text is accepted and means 0.
bool FormState::applyGraceText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        accessGraceAfter = 0;
        return true;
    }
    bool ok = false;
    const int value = t.toInt(&ok);
    if (!ok || value < 0) return false;
    accessGraceAfter = value;
    return true;
}

// Switching the limit off forgets the number; switching it on again starts from kLimitedCapacity,
// not from the earlier value.
void FormState::toggleCapacity() {
    if (maxCapacity) maxCapacity.reset();
    else maxCapacity = kLimitedCapacity;
}

QStringList presetLabels() {
    return {AppLang::t(QStringLiteral("1 mese")), AppLang::t(QStringLiteral("3 mesi")), AppLang::t(QStringLiteral("6 mesi")),
            AppLang::t(QStringLiteral("1 anno"))};
}

// The positions match presetLabels(), so a preset must be added to both lists and to the bound of
// 4 here. The 0 for an unknown index is what choosePreset() tests.
int presetDays(int index) {
    static constexpr int days[] = {30, 91, 182, 365};
    return index >= 0 && index < 4 ? days[index] : 0;
}

QStringList dayLabels() {
    return calendar_names::weekdays(AppLang::isEnglish(), calendar_names::Form::abbreviated, calendar_names::Case::capitalised);
}

// Zero-padded, as in "2025-03-07", and independent of the user's locale. body() sends this form,
// and endLabel() passes it on for display.
QString isoDay(const QDate& day) {
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString endLabel(const QDate& end) { return formatIsoDate(isoDay(end)); }

bool dateChipSelected(const FormState& s) { return s.recurrenceEnd && !s.repeatPreset; }

QString dateChipLabel(const FormState& s) {
    if (dateChipSelected(s)) return AppLang::tArgs(QStringLiteral("Fino al {d}"), {{QStringLiteral("d"), endLabel(*s.recurrenceEnd)}});
    return AppLang::t(QStringLiteral("Fino a una data"));
}

QString scheduleSummary(const FormState& s) {
    const qsizetype n = s.selectedDays.size();
    QString out = QString::number(n) + QLatin1Char(' ') + (n == 1 ? QStringLiteral("giorno") : QStringLiteral("giorni")) +
                  QString::fromUtf8(" · ") + QString::number(s.duration) + QStringLiteral(" min");
    if (s.recurrenceEnd)
        out += QString::fromUtf8(" · ") + AppLang::tArgs(QStringLiteral("fino al {d}"), {{QStringLiteral("d"), endLabel(*s.recurrenceEnd)}});
    return out;
}

QString repeatSummary(const FormState& s, const QDate& today) {
    if (!s.recurrenceEnd) return AppLang::t(QStringLiteral("Ogni settimana, senza data di fine"));
    const QVariantMap d{{QStringLiteral("d"), endLabel(*s.recurrenceEnd)}};
    // An end date equal to today still counts as running; the course is reported as finished from
    // the day after.
    if (*s.recurrenceEnd < today) return AppLang::tArgs(QStringLiteral("Corso concluso il {d}"), d);
    return AppLang::tArgs(QStringLiteral("Ogni settimana fino al {d}, poi il corso si ferma"), d);
}

EndPickerRange endPickerRange(const FormState& s, const QDate& today) {
    // Without an end, or with one already past, the picker starts 30 days from today. A current
    // end is used instead, but capped at the last selectable day so that the initial date stays
    // within the range.
    EndPickerRange r{today, today.addDays(kRepeatPickerDays), today.addDays(30)};
    if (s.recurrenceEnd && *s.recurrenceEnd >= today) r.initial = std::min(*s.recurrenceEnd, r.last);
    return r;
}

// Needs exactly two numeric parts that form a real time: "7:5" gives 07:05, while "", "24:00" and
// "18:30:00" all give 09:00.
QTime pickerStart(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() == 2) {
        bool okH = false, okM = false;
        const int h = parts.at(0).trimmed().toInt(&okH);
        const int m = parts.at(1).trimmed().toInt(&okM);
        if (okH && okM && QTime::isValid(h, m, 0)) return QTime(h, m);
    }
    return QTime(9, 0);
}

QString timeText(const QTime& time) {
    return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

// Requires min <= max, since std::clamp is undefined otherwise. With value 95, delta 10 and max
// 100 the result is 100.
int stepped(int value, int delta, int min, int max) { return std::clamp(value + delta, min, max); }

QString trainerLabel(const QJsonObject& trainer) { return staffLabel(trainer, AppLang::t(QStringLiteral("Trainer"))); }

bool listHasId(const QList<QJsonObject>& items, const std::optional<QString>& id) {
    if (!id) return false;
    // Ids are compared as idText() gives them, the same conversion fromCourse() uses for trainerId
    // and facilityId.
    return std::any_of(items.begin(), items.end(), [&](const QJsonObject& o) { return rec::idText(o.value(L("id"))) == *id; });
}

// True only when a new course is created by a role other than owner or staff; editing never needs
// approval.
bool needsOwnerApproval(bool editing, const QString& role) {
    return !editing && role != QLatin1String("owner") && role != QLatin1String("staff");
}

// The order decides which reason is reported. An empty name would also pass the blank test, so it
// has to be checked first. The facility is required only when there are facilities to choose from,
// and it must be one of that list.
SaveBlock saveBlock(const FormState& s, const QList<QJsonObject>& facilities) {
    if (s.name.isEmpty()) return SaveBlock::emptyName;
    if (s.name.trimmed().isEmpty()) return SaveBlock::blankName;
    if (!facilities.isEmpty() && !listHasId(facilities, s.facilityId)) return SaveBlock::noFacility;
    return SaveBlock::none;
}

// --- media ---------------------------------------------------------------------------

QString fileNameOf(const QString& path) { return path.section(QLatin1Char('/'), -1); }

// Entries must be lower case, because isAcceptedAudio() lowers only the name it tests. A new
// extension also needs a branch in audioContentType(), or it is labelled audio/mpeg.
const QStringList& acceptedAudioExtensions() {
    static const QStringList list{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav"),
                                  QStringLiteral("ogg"), QStringLiteral("opus"), QStringLiteral("webm")};
    return list;
}

bool isAcceptedAudio(const QString& pathOrName) {
    // The folder part is removed before looking for the dot; otherwise "set.mp3/track" would be
    // judged by its folder's name.
    const QString name = fileNameOf(pathOrName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && acceptedAudioExtensions().contains(name.mid(dot + 1).toLower());
}

namespace {
// Both a name without a dot and one ending in a dot give the fallback: for audio, "track" and
// "track." become "mp3", while "Track.WAV" becomes "wav".
QString extensionOr(const QString& name, const QString& fallback) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? name.mid(dot + 1).toLower() : QString();
    return ext.isEmpty() ? fallback : ext;
}
}  // namespace

QString audioExtension(const QString& name) { return extensionOr(fileNameOf(name), QStringLiteral("mp3")); }

// Matches lower-case extensions without a dot, the form audioExtension() returns.
QString audioContentType(const QString& extension) {
    if (extension == QLatin1String("m4a")) return QStringLiteral("audio/mp4");
    if (extension == QLatin1String("wav")) return QStringLiteral("audio/wav");
    if (extension == QLatin1String("ogg")) return QStringLiteral("audio/ogg");
    if (extension == QLatin1String("opus")) return QStringLiteral("audio/opus");
    if (extension == QLatin1String("webm")) return QStringLiteral("audio/webm");
    return QStringLiteral("audio/mpeg");
}

QString trailerExtension(const QString& name) { return extensionOr(fileNameOf(name), QStringLiteral("mp4")); }

QString trailerContentType(const QString& extension) {
    if (extension == QLatin1String("webm")) return QStringLiteral("video/webm");
    if (extension == QLatin1String("mov")) return QStringLiteral("video/quicktime");
    if (extension == QLatin1String("avi")) return QStringLiteral("video/x-msvideo");
    return QStringLiteral("video/mp4");
}

QJsonObject audioEntry(const QString& name, const QString& publicUrl) {
    return {{"title", name}, {"filename", name}, {"url", publicUrl}, {"type", "mp3"}};
}

QJsonObject newPlaylistLink() { return {{"title", ""}, {"url", ""}, {"type", "spotify"}}; }

// The Italian ending follows the uploaded count: (1, 0) gives "1 file caricato", (3, 0) "3 file
// caricati" and (3, 2) "3 caricati, 2 falliti".
QString dropSummary(int uploaded, int failed) {
    const QString ending = uploaded == 1 ? QStringLiteral("o") : QStringLiteral("i");
    if (failed == 0) return QString::number(uploaded) + QStringLiteral(" file caricat") + ending;
    return QString::number(uploaded) + QStringLiteral(" caricat") + ending + QStringLiteral(", ") + QString::number(failed) +
           QStringLiteral(" falliti");
}

// --- exercises -----------------------------------------------------------------------

const QList<std::pair<QString, QString>>& muscleFilters() {
    static const QList<std::pair<QString, QString>> chips{
        {QStringLiteral("all"), QStringLiteral("Tutti")},         {QStringLiteral("yoga"), QStringLiteral("Yoga")},
        {QStringLiteral("pilates"), QStringLiteral("Pilates")},   {QStringLiteral("stretch"), QStringLiteral("Stretch")},
        {QStringLiteral("cardio"), QStringLiteral("Cardio")},     {QStringLiteral("warmup"), QStringLiteral("Warmup")},
        {QStringLiteral("cooldown"), QStringLiteral("Cooldown")},
    };
    return chips;
}

// Copies only the name and video id from the library. The starting numbers repeat those in
// entryDefault(), so the two must change together or an entry with a missing value will show a
// different number from a new one.
QJsonObject exerciseEntryOf(const QJsonObject& libraryExercise) {
    return {{"name", textOr(libraryExercise, L("name"))},
            {"sets", 3},
            {"reps", 10},
            {"duration", 60},
            {"video_id", rec::idText(libraryExercise.value(L("video_id")))}};
}

int entryDefault(const QString& key) {
    if (key == QLatin1String("sets")) return 3;
    if (key == QLatin1String("reps")) return 10;
    // Any key other than sets and reps gets the duration's default.
    return 60;
}

int entryNumber(const QJsonObject& entry, const QString& key) {
    return rec::wholeNumber(entry.value(key)).value_or(entryDefault(key));
}

// Applies no range, so "-4" gives -4; the fallback covers only text that is not a whole number.
int typedNumber(const QString& text, int fallback) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// `to` is the gap to drop into, counted before the entry is taken out. In A B C D, moving 0 to 3
// lowers `to` to 2 because removing A shifts the rest left, and gives B C A D. Dropping an entry
// into the gap on either side of itself changes nothing.
void moveEntry(QList<QJsonObject>& entries, int from, int to) {
    if (from < 0 || from >= entries.size()) return;
    if (from < to) --to;
    // The check on `from` has already ruled out an empty list, so the upper bound is at least 0.
    to = std::clamp(to, 0, int(entries.size()) - 1);
    if (to == from) return;
    const QJsonObject moved = entries.takeAt(from);
    entries.insert(to, moved);
}

ExerciseLibraryIndex::ExerciseLibraryIndex(QList<QJsonObject> library) {
    m_items.reserve(library.size());
    for (const QJsonObject& e : library) append(e);
}

// The three lists are parallel: index i is the same exercise in each, so each append must reach
// all of them. Names and groups are lowered once here, which spares filter() that work on every
// search.
void ExerciseLibraryIndex::append(const QJsonObject& exercise) {
    m_items.append(exercise);
    m_names.append(textOr(exercise, L("name")).toLower());
    m_groups.append(textOr(exercise, L("muscle_group")).toLower());
}

// Returns positions in the library, in library order, not copies of the exercises. Both tests must
// pass: the group equals the key and the name contains the query, ignoring case. An empty query
// matches every name.
std::vector<int> ExerciseLibraryIndex::filter(const QString& filterKey, const QString& query) const {
    const bool anyGroup = filterKey == QLatin1String("all");
    const QString q = query.toLower();
    std::vector<int> out;
    out.reserve(m_items.size());
    for (int i = 0; i < int(m_items.size()); ++i) {
        // The key is compared as given against lowered groups, so it must be lower case, as the
        // keys in muscleFilters() are.
        if (!anyGroup && m_groups.at(i) != filterKey) continue;
        if (!q.isEmpty() && !m_names.at(i).contains(q)) continue;
        out.push_back(i);
    }
    return out;
}

}  // namespace course_form
