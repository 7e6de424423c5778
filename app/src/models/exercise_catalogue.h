#pragma once
// The trainer's exercise catalogue as the catalogue column lists it: the
// gym exercises (yoga, pilates, warm-ups and the like are left out), the
// muscle groups they fall into and the rows a search text and a muscle
// filter leave. The lower-cased names and canonical muscles are computed
// once per list, so each keystroke is one pass of substring tests.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class ExerciseCatalogue {
public:
    ExerciseCatalogue() = default;
    explicit ExerciseCatalogue(QList<QJsonObject> exercises);

    // True for an empty muscle text and any text that is not exactly one of
    // the other disciplines (pilates, yoga, warm-up, cool-down, …).
    static bool isBodybuilding(const QString& muscle);
    // "muscle", else "muscle_group", as text; empty without either.
    static QString muscleTextOf(const QJsonObject& exercise);
    // The name as the searches compare it: its text form, lower-cased.
    static QString searchName(const QJsonObject& exercise);
    // The number of exercises whose muscle text passes isBodybuilding.
    static int visibleCount(const QList<QJsonObject>& exercises);

    const QList<QJsonObject>& all() const { return m_all; }
    // Indexes into all() of the listed (gym) exercises, in list order.
    const QList<int>& base() const { return m_base; }
    // The canonical groups of the listed exercises, by group rank.
    const QStringList& filterGroups() const { return m_groups; }
    // The listed exercises whose lower-cased name contains the lower-cased
    // search (not trimmed) and, with a filter, whose group equals it.
    QList<int> shown(const QString& search, const QString& muscleFilter) const;
    // The canonical group of an exercise of all() ("" without muscle).
    QString groupOf(int index) const { return m_canonical.value(index); }

private:
    QList<QJsonObject> m_all;
    QList<int> m_base;
    QStringList m_lowerNames;
    QStringList m_canonical;
    QStringList m_groups;
};
