#pragma once
// The client builder's exercise search: the catalogue filtered by muscle key
// and exact type, then ranked against a free text that forgives typos.
//
// Each token of the query (lower-cased, split at white space) scores 11 when
// the name starts with it, 6 when it is a whole word of the name, 1 when it
// only occurs somewhere in the name, id (dashes read as blanks) or muscle;
// a token found nowhere still scores 2 when a word of those texts is within
// a small edit distance of it (1 for up to 4 letters, 2 up to 8, else 3).
// An exercise with a token that neither occurs nor nearly matches is left
// out. Results run by score, highest first; equal scores keep catalogue
// order.
//
// The index is built once per catalogue: the lower-cased texts, the words
// and the muscle keys of every exercise, and the distinct words of the whole
// catalogue, so that a near match is computed once per word rather than once
// per exercise.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class ExerciseSearchIndex {
public:
    ExerciseSearchIndex() = default;
    explicit ExerciseSearchIndex(QList<QJsonObject> exercises);

    // "Tutti" means no filter for both.
    static inline const QString kAll = QStringLiteral("Tutti");

    struct Hit {
        int index;  // into all()
        int score;
    };
    // The filtered exercises, ranked when the query has a token.
    QList<Hit> search(const QString& query, const QString& muscleFilter = kAll, const QString& typeFilter = kAll) const;

    const QList<QJsonObject>& all() const { return m_all; }
    int size() const { return int(m_all.size()); }
    // The canonical muscle key of an exercise of all(): "muscle" trimmed, else
    // "muscle_group"; "" without either, "altro" when unknown.
    QString muscleKeyAt(int index) const { return m_muscleKeys.value(index); }
    // The choices of the filter menu: distinct non-empty types by their
    // lower-cased text, distinct non-empty muscle keys by group rank.
    QStringList typeFilters() const;
    QStringList muscleFilters() const;

    // The muscle key of one exercise map (as muscleKeyAt does it).
    static QString muscleKeyOf(const QJsonObject& exercise);
    // The classic edit distance over UTF-16 code units.
    static int levenshtein(const QString& a, const QString& b);
    // How far a token of this length may be from a word: ceil(len / 4) in 1..3.
    static int allowance(int tokenLength);

private:
    QList<QJsonObject> m_all;
    QStringList m_names;     // lower-cased
    QStringList m_muscleKeys;
    QStringList m_types;
    // Per exercise: the words of its name, id (blanks for dashes) and
    // muscle, lower-cased, as ids into m_words.
    QList<QList<int>> m_wordIds;
    QStringList m_words;          // the distinct words of all haystacks
};
