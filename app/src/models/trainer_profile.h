#pragma once
// The personal trainer's home bundle ("/api/trainer/data"): identity, the
// client list as the trainer sees it, two counters, the workout and split
// libraries as raw JSON and three settings. The bundle's "schedule" items are
// checked (TrainerEvent) but not kept.
//
// Strict: a key holding another JSON type than its field allows (a text key
// holding a number, a counter holding a decimal, a list element that is not a
// map) fails the whole parse with json::JsonTypeError. Missing or null keys
// take their defaults. Ids of any scalar JSON type become text.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One client as the trainer sees it: a row of the bundle's "clients", or a
// value the trainer's dashboard builds for further clients it lists.
struct TrainerClient {
    QString id;
    QString name;
    QString status = QStringLiteral("active");
    QString lastSeen;
    // The title of the current workout plan.
    QString plan = QStringLiteral("Nessuna scheda");
    bool isPrivate = false;
    std::optional<QString> profilePicture;
    std::optional<QString> assignedSplit;
    // The date the assigned split ends.
    std::optional<QString> planExpiry;
    std::optional<QString> nextWorkoutTitle;
    std::optional<QString> nextWorkoutDate;
    std::optional<double> weight;    // kg
    std::optional<double> heightCm;  // cm
    std::optional<QString> trainerId;
    bool viaLink = false;
    std::optional<QString> gymName;

    static TrainerClient fromJson(const QJsonObject& json);
    bool operator==(const TrainerClient&) const = default;
};

// One item of the trainer's schedule. Only the id is kept; "date", "time",
// "title", "subtitle", "type", "course_id", "client_id" (texts), "duration"
// (integer) and "completed" (flag) must have their type when present.
struct TrainerEvent {
    QString id;

    static TrainerEvent fromJson(const QJsonObject& json);
    bool operator==(const TrainerEvent&) const = default;
};

struct TrainerProfile {
    QString id;
    QString name;
    std::optional<QString> profilePicture;
    std::optional<QString> bio;
    std::optional<QString> specialties;
    QList<TrainerClient> clients;
    int activeClients = 0;
    int atRiskClients = 0;
    QList<QJsonObject> workouts;
    QList<QJsonObject> splits;
    bool viewAllClients = false;
    bool shareCustomExercises = false;
    // Unlike the two flags before it, true when missing.
    bool shareCustomExercisesAsk = true;

    static TrainerProfile fromJson(const QJsonObject& json);
    bool operator==(const TrainerProfile&) const = default;
};
