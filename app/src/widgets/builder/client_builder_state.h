#pragma once
// What the three steps of the client's workout builder share: the workout
// being built (ClientWorkoutBuilder), the loaded exercise catalogue with
// its search index, the second step's search text, filters and expanded
// row, the first step's focus, and the two errors the primary button sets.
// Each step reads it and calls changed() after an edit; the page and the
// other steps redraw from it.

#include "models/client_workout_builder.h"
#include "models/exercise_search.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

struct BuilderFocusOption {
    QString key;
    QString label;  // translated when shown
    QString emoji;
    QStringList muscleKeys;
};

class ClientBuilderState : public QObject {
    Q_OBJECT
public:
    explicit ClientBuilderState(QObject* parent = nullptr) : QObject(parent) {}

    ClientWorkoutBuilder model;

    // ---- Catalogue ----
    const QList<QJsonObject>& library() const { return m_index.all(); }
    const ExerciseSearchIndex& index() const { return m_index; }
    bool libraryLoading = true;
    int libraryVersion = 0;  // counts the catalogues loaded
    // A new catalogue: the index is built again and the focus clips picked.
    void setLibrary(QList<QJsonObject> exercises);

    // ---- Second step ----
    QString search;
    QString muscleFilter = ExerciseSearchIndex::kAll;
    QString typeFilter = ExerciseSearchIndex::kAll;
    std::optional<QString> expanded;  // the name of the one expanded row
    QList<QJsonObject> filteredLibrary() const;

    // ---- First step ----
    std::optional<QString> chosenFocus;
    QHash<QString, QString> focusClips;  // focus key → clip URL
    static const QList<BuilderFocusOption>& focusOptions();
    // Per focus, the best catalogue clip of its muscles (web thumbnail,
    // catalogue rather than own, strength first; then by name).
    static QHash<QString, QString> pickFocusClips(const QList<QJsonObject>& library);

    // ---- Errors of the primary button ----
    bool titleError = false;
    bool selectionError = false;

    // Tells every step to redraw.
    void notifyChanged() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    ExerciseSearchIndex m_index;
};

// The card colour of a muscle text: red for chest, green for legs, else the accent.
QColor builderMuscleColor(const QString& muscle);
// The label under an exercise name: the canonical group's display form, or
// the text itself with a capital first letter.
QString builderMuscleLabel(const QString& muscle);
// The first character upper-cased, the rest unchanged.
QString builderCapitalized(const QString& text);
// The level colours: green, yellow, red; the muted ink for anything else.
QColor builderLevelColor(const QString& level);
