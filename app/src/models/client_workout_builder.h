#pragma once
// The state of the client's three-step workout builder: the title, duration
// text, level and cover of the first step; every chosen exercise (grouped or
// not) in the order of choice; the supersets and circuits; and the block
// order, the top-level items of the workout as the third step shows and the
// save writes them.
//
// Invariants: an entry without a group is also an item of the block order;
// an entry with a group is not, its group is, and the group's members are
// the entries carrying its id, in selection order. An exercise is known by
// its exact name: choosing the same name again unchooses it.
//
// Groups are the trainer builder's records (BuilderGroup) with the same
// id, kind, label and repeat count.

#include "models/workout_builder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

struct ClientExerciseEntry {
    int uid = 0;  // identity of the entry while the builder lives
    QString name;
    QString muscle;
    QString type;
    std::optional<QString> videoId;
    std::optional<QString> videoUrl;
    int sets = 3;
    QString reps = QStringLiteral("10");
    int rest = 60;         // seconds
    int durationMin = 20;  // work minutes of a cardio exercise
    std::optional<bool> cardioFlag;
    QList<QJsonObject> alternatives;  // at most three, enforced by the card
    QString note;
    std::optional<QString> groupId;

    // The flag when set; else a cardio machine by name; else type "cardio".
    bool isCardio() const;
    // The saved exercise object (no "kind"; cardio without sets, reps, rest).
    QJsonObject toJson() const;
    // The alternative made of a catalogue item.
    static QJsonObject alternativeOf(const QJsonObject& item);

    static constexpr int kMaxAlternatives = 3;
    static constexpr int kMaxNoteLength = 200;
};

// One item of the block order: an entry (by uid) or a group (by id).
struct ClientBlockRef {
    std::optional<int> entry;
    std::optional<QString> group;
    bool operator==(const ClientBlockRef&) const = default;
};

class ClientWorkoutBuilder {
public:
    static inline const QStringList kLevels{QStringLiteral("Principiante"), QStringLiteral("Intermedio"),
                                            QStringLiteral("Elite")};
    static inline const QList<int> kDurationStops{30, 45, 60, 75, 90};

    // A workout to edit: title, duration text without " min", level, cover
    // and the blocks. Nothing else of the map is kept but its id.
    void load(const QJsonObject& workout);
    bool isEditing() const { return workoutId.has_value(); }

    std::optional<QString> workoutId;
    QString title;
    QString duration = QStringLiteral("45");
    QString level = QStringLiteral("Intermedio");
    std::optional<QString> coverUrl;
    QList<ClientExerciseEntry> selection;
    QList<BuilderGroup> groups;
    QList<ClientBlockRef> blockOrder;
    QSet<QString> collapsed;

    // ---- Choosing (second step) ----
    bool isSelected(const QString& name) const;
    // Adds a new entry for the catalogue exercise, or removes the one with its
    // exact name. True when it was added.
    bool toggleExercise(const QJsonObject& exercise);

    // ---- Entries (third step) ----
    ClientExerciseEntry* entry(int uid);
    const ClientExerciseEntry* entry(int uid) const;
    // Out of the selection and the block order; a group keeps its place.
    void removeEntry(int uid);
    // The top-level item at `from` moves to the list's reported `to`
    // (a move downwards counts the item itself: `to` is reduced by one).
    void moveBlock(int from, int to);
    // The four preset sheets: false when the text is refused.
    static bool applySets(ClientExerciseEntry& e, const QString& text);
    static bool applyReps(ClientExerciseEntry& e, const QString& text);
    static bool applyRest(ClientExerciseEntry& e, const QString& text);
    static bool applyDuration(ClientExerciseEntry& e, const QString& text);
    // The note, trimmed; blank removes it.
    static void setNote(ClientExerciseEntry& e, const QString& text);

    // ---- Groups ----
    QList<const ClientExerciseEntry*> ungrouped() const;
    QList<const ClientExerciseEntry*> membersOf(const QString& groupId) const;
    const BuilderGroup* group(const QString& id) const;
    // A group of the entries at these selection positions (at least two),
    // placed where the earliest of them stood. Returns its id, or none.
    std::optional<QString> createGroup(BlockKind kind, QList<int> positions, const QString& label);
    // The members go back into the block order at the group's place.
    void dissolveGroup(const QString& id);
    // The repeat dialog's value: a whole integer text (white space and a
    // sign allowed) clamped to 1..20; anything unreadable keeps `current`.
    static int parseRepeat(const QString& text, int current);
    void setRepeat(const QString& id, int count);
    void toggleCollapsed(const QString& id);

    // ---- Saving ----
    QJsonArray exercisesJson() const;
    // {"title", "duration", "difficulty", "exercises", "image_url"}.
    QJsonObject saveBody() const;
    // The catalogue id of an exercise name (trimmed, case ignored), or none.
    static std::optional<QString> libraryIdFor(const QString& name, const QList<QJsonObject>& library);

private:
    ClientExerciseEntry entryOfBlock(const ExerciseBlock& block, const std::optional<QString>& groupId);
    int blockIndexOfEntry(int uid) const;
    int blockIndexOfGroup(const QString& id) const;
    int m_nextUid = 1;
};
