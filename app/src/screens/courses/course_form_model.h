#pragma once
// What the course form keeps and sends, apart from its views: the state it
// opens with (from a course map, or the defaults of a new course), the course
// body it hands to its save action, the schedule and repetition summaries,
// the rules of its small inputs, the media it uploads (accepted audio, content
// types, size limits, music entries) and the exercise picker's library
// filter and entries.

#include "config/course_icons.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <vector>

namespace course_form {

// --- the form ------------------------------------------------------------------------

struct FormState {
    QString name;
    QString description;
    QString timeSlot = QStringLiteral("09:00");
    QString trailerLink;                 // a typed link (sent trimmed)
    std::optional<QString> trailerUrl;   // an uploaded or stored video file
    QString courseType = QStringLiteral("yoga");
    QString customIcon = CourseCustomIcons::defaultKey();
    QString customLabel;
    std::optional<QDate> recurrenceEnd;
    std::optional<int> repeatPreset;     // index into the preset chips
    QList<int> selectedDays;             // 0 = Monday .. 6 = Sunday, in the order picked
    int duration = 60;
    bool isShared = false;
    std::optional<QString> trainerId;
    std::optional<QString> facilityId;
    std::optional<int> maxCapacity;      // none: unlimited
    bool waitlistEnabled = true;
    bool requiresBooking = true;
    int accessGraceAfter = 0;
    QList<QJsonObject> musicLinks;
    QList<QJsonObject> exercises;

    // The state a form opens with: from the course when given (edit), else the
    // defaults; the facility falls back on initialFacilityId.
    static FormState fromCourse(const std::optional<QJsonObject>& course,
                                const std::optional<QString>& initialFacilityId = std::nullopt);

    // The course body, keys in the server's order; "trainer_id" only with a
    // trainer list, "facility_id" only with a facility list.
    QJsonObject body(bool withTrainer, bool withFacility) const;

    // The type the form shows (the custom one follows its label and icon).
    CourseType type() const;
    // A day pill: off when on, else added at the end.
    void toggleDay(int index);
    // "Senza fine".
    void repeatWithoutEnd();
    // A preset chip: the end is today plus its days, as a calendar date.
    void choosePreset(int index, const QDate& today);
    // A date picked in the date chip's picker.
    void pickEnd(const QDate& end);
    // The grace input's text: 0 or more is stored, empty stores 0, anything
    // else keeps the value. True when it stored.
    bool applyGraceText(const QString& text);
    // The capacity pill: unlimited <-> 20.
    void toggleCapacity();
};

inline constexpr int kDurationStep = 15, kDurationMin = 15, kDurationMax = 180;
inline constexpr int kCapacityMin = 1, kCapacityMax = 500, kLimitedCapacity = 20;
inline constexpr int kRepeatPickerDays = 1095;

// The presets' labels ("1 mese" …) and day counts (30, 91, 182, 365).
QStringList presetLabels();
int presetDays(int index);
// The day pills' labels in the program's language.
QStringList dayLabels();

// "YYYY-MM-DD".
QString isoDay(const QDate& day);
// The end date as the user's date format shows it.
QString endLabel(const QDate& end);
// "Fino al {d}" when a picked end is set without a preset, else "Fino a una data".
QString dateChipLabel(const FormState& s);
bool dateChipSelected(const FormState& s);
// "2 giorni · 60 min", with " · fino al {d}" when the course ends.
QString scheduleSummary(const FormState& s);
QString repeatSummary(const FormState& s, const QDate& today);
// The date picker's first date (today), last date and initial date.
struct EndPickerRange {
    QDate first, last, initial;
};
EndPickerRange endPickerRange(const FormState& s, const QDate& today);

// The time field: the picker starts at "H:M" when the text is two integers
// around ":", else at 09:00; a picked time is written zero-padded.
QTime pickerStart(const QString& text);
QString timeText(const QTime& time);
// A stepper press: value + delta clamped into min..max.
int stepped(int value, int delta, int min, int max);

// The trainer drop-down's label of a trainer map ("Trainer" when it has none).
QString trainerLabel(const QJsonObject& trainer);
// Whether a list holds a map whose "id" (as text) is the id.
bool listHasId(const QList<QJsonObject>& items, const std::optional<QString>& id);
// True when a new course waits for the owner: creating, and the role is
// neither "owner" nor "staff".
bool needsOwnerApproval(bool editing, const QString& role);
// Why a save is refused before anything is sent, or none.
enum class SaveBlock { none, emptyName, blankName, noFacility };
SaveBlock saveBlock(const FormState& s, const QList<QJsonObject>& facilities);

// --- media ---------------------------------------------------------------------------

inline constexpr qint64 kMaxAudioBytes = 50LL * 1024 * 1024;   // the drop zone's "max 50MB"
inline constexpr qint64 kMaxTrailerBytes = 314'572'800;        // 300 MiB

// The last "/"-separated part of a path.
QString fileNameOf(const QString& path);
// An audio file the drop zone takes: mp3, m4a, wav, ogg, opus or webm (any case).
bool isAcceptedAudio(const QString& pathOrName);
const QStringList& acceptedAudioExtensions();
// The extension sent for an audio file: after the last ".", lower case; "mp3" without.
QString audioExtension(const QString& name);
QString audioContentType(const QString& extension);
// The same for a trailer ("mp4" without a dot).
QString trailerExtension(const QString& name);
QString trailerContentType(const QString& extension);
// The music entry of an uploaded audio file.
QJsonObject audioEntry(const QString& name, const QString& publicUrl);
// A new playlist link ("+ Link").
QJsonObject newPlaylistLink();
// The toast at the end of a drop: "1 file caricato", "3 file caricati", "2 caricati, 1 falliti".
QString dropSummary(int uploaded, int failed);

// --- exercises -----------------------------------------------------------------------

// The filter chips as (key, label).
const QList<std::pair<QString, QString>>& muscleFilters();
// The entry added for a library exercise.
QJsonObject exerciseEntryOf(const QJsonObject& libraryExercise);
// "sets", "reps" or "duration" of an entry (3, 10, 60 when missing).
int entryNumber(const QJsonObject& entry, const QString& key);
int entryDefault(const QString& key);
// A mini input's text as the stored number: the integer, else the default.
int typedNumber(const QString& text, int fallback);
// A drag from `from` to the list's drop position `to`.
void moveEntry(QList<QJsonObject>& entries, int from, int to);

// The library with its names and groups in lower case, so that filtering
// on each keystroke compares prepared texts.
class ExerciseLibraryIndex {
public:
    explicit ExerciseLibraryIndex(QList<QJsonObject> library = {});
    void append(const QJsonObject& exercise);
    const QList<QJsonObject>& items() const { return m_items; }
    // Positions of the entries that pass the filter key and the search, in library order.
    std::vector<int> filter(const QString& filterKey, const QString& query) const;

private:
    QList<QJsonObject> m_items;
    QStringList m_names;
    QStringList m_groups;
};

}  // namespace course_form
