/*
 * Prepares the exercise texts once in the constructor, then answers searches from them without
 * changing the index. The constructor fills parallel lists in which position i describes exercise
 * i of m_all, and replaces the words of each exercise by ids into one shared list of distinct
 * words. A search first narrows the catalogue by muscle key and type, then cuts the query into
 * tokens the same way the words were cut and scores each remaining exercise word by word. Its memo
 * of token and word results lives for one call. The two filter lists are drawn from the same
 * stored keys and types, so a choice compares equal to what a search tests.
 */
#include "models/exercise_search.h"

#include "core/json.h"
#include "models/exercise_catalogue.h"
#include "utils/muscle_groups.h"
#include "utils/name_order.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace {

using L = QLatin1StringView;

// Accented letters are not word characters here, so a boundary lies between "i" and "ù" and the
// token "pi" counts as a whole word in "più".
bool isAsciiWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// A regular-expression word boundary at position i of text (ASCII word characters).
bool boundaryAt(const QString& text, qsizetype i) {
    // Both ends of the text count as non-word, which makes the start of "press" a boundary. Two
    // non-word neighbours make none, so a token starting with "(" at the start of a name is not a
    // whole word.
    const bool before = i > 0 && isAsciiWordChar(text.at(i - 1));
    const bool after = i < text.size() && isAsciiWordChar(text.at(i));
    return before != after;
}

// True when token occurs in name with a word boundary on both sides.
bool isWholeWordIn(const QString& name, const QString& token) {
    // Later occurrences are tried when one fails: in "presse press" the token "press" fails at 0,
    // where an "e" follows, and passes at 7.
    for (qsizetype at = name.indexOf(token); at >= 0; at = name.indexOf(token, at + 1))
        if (boundaryAt(name, at) && boundaryAt(name, at + token.size())) return true;
    return false;
}

QStringList wordsOf(const QString& text) { return text.split(QChar(u' '), Qt::SkipEmptyParts); }

// White space of any kind splits the query and the haystack words.
QString blanksForSpace(QString text) {
    for (QChar& c : text)
        if (c.isSpace()) c = QChar(u' ');
    return text;
}

// Distance within `limit`, or limit + 1 as soon as every cell of a row exceeds it.
int boundedLevenshtein(const QString& a, const QString& b, int limit) {
    const qsizetype n = b.size();
    // Two rows of the distance table are enough: prev[j] is the distance from the first i - 1
    // units of a to the first j units of b, and cur is built from it.
    std::vector<int> prev(size_t(n) + 1), cur(size_t(n) + 1);
    for (qsizetype j = 0; j <= n; ++j) prev[size_t(j)] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        cur[0] = int(i);
        int rowMin = cur[0];
        for (qsizetype j = 1; j <= n; ++j) {
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            cur[size_t(j)] = std::min({cur[size_t(j) - 1] + 1, prev[size_t(j)] + 1, prev[size_t(j) - 1] + cost});
            rowMin = std::min(rowMin, cur[size_t(j)]);
        }
        // The smallest cell of a row never shrinks in the next one, so the final distance is
        // already past the limit. "abc" against "xyz" with limit 1 has row minima 1 and 2 and
        // stops at the second row with 2.
        if (rowMin > limit) return limit + 1;
        std::swap(prev, cur);
    }
    // After the last swap prev holds the finished row. Its final cell may still exceed the limit,
    // so a caller has to compare the result.
    return prev[size_t(n)];
}

}  // namespace

ExerciseSearchIndex::ExerciseSearchIndex(QList<QJsonObject> exercises) : m_all(std::move(exercises)) {
    const qsizetype n = m_all.size();
    m_names.reserve(n);
    m_muscleKeys.reserve(n);
    m_types.reserve(n);
    m_wordIds.reserve(n);
    QHash<QString, int> wordIndex;
    for (const QJsonObject& e : m_all) {
        const QString name = ExerciseCatalogue::searchName(e);
        // Dashes become blanks in the id alone, so "leg-press" gives the words "leg" and "press"
        // while a dashed word in a name stays whole.
        const QString id = json::textOf(e.value(L("id"))).toLower().replace(QChar(u'-'), QChar(u' '));
        const QString haystack = name + QChar(u' ') + id + QChar(u' ') + json::textOf(e.value(L("muscle"))).toLower();
        m_names.append(name);
        m_muscleKeys.append(muscleKeyOf(e));
        m_types.append(json::textOf(e.value(L("type"))));
        QList<int> ids;
        for (const QString& w : wordsOf(blanksForSpace(haystack))) {
            auto it = wordIndex.constFind(w);
            if (it == wordIndex.cend()) {
                it = wordIndex.insert(w, int(m_words.size()));
                m_words.append(w);
            }
            // Name, id and muscle often share words; keeping an id once per exercise spares the
            // scoring loop repeated tests.
            if (!ids.contains(*it)) ids.append(*it);
        }
        m_wordIds.append(ids);
    }
}

QString ExerciseSearchIndex::muscleKeyOf(const QJsonObject& exercise) {
    QString muscle = json::textOf(exercise.value(L("muscle"))).trimmed();
    if (muscle.isEmpty()) {
        // A blank "muscle" falls through to here. A missing or null group is passed on as no
        // value, while an empty text is passed on as a text.
        const QJsonValue group = exercise.value(L("muscle_group"));
        if (group.isUndefined() || group.isNull()) return canonicalMuscle(std::nullopt);
        muscle = json::textOf(group);
    }
    return canonicalMuscle(muscle);
}

// Adding 3 before the integer division rounds up: length 5 gives 8 / 4 = 2. Length 13 would give 4
// and is held at 3.
int ExerciseSearchIndex::allowance(int tokenLength) { return std::clamp((tokenLength + 3) / 4, 1, 3); }

int ExerciseSearchIndex::levenshtein(const QString& a, const QString& b) {
    if (a == b) return 0;
    if (a.isEmpty()) return int(b.size());
    if (b.isEmpty()) return int(a.size());
    // The distance cannot exceed the longer length, so with this limit the early exit is never
    // taken and the result is exact.
    return boundedLevenshtein(a, b, int(std::max(a.size(), b.size())));
}

QList<ExerciseSearchIndex::Hit> ExerciseSearchIndex::search(const QString& query, const QString& muscleFilter,
                                                            const QString& typeFilter) const {
    // The filters are compared exactly. An empty filter text is not the same as kAll: it keeps the
    // exercises whose key or type is empty.
    const bool anyMuscle = muscleFilter == kAll, anyType = typeFilter == kAll;
    QList<Hit> hits;
    hits.reserve(m_all.size());
    for (int i = 0; i < m_all.size(); ++i) {
        if (!anyMuscle && m_muscleKeys.at(i) != muscleFilter) continue;
        if (!anyType && m_types.at(i) != typeFilter) continue;
        hits.append(Hit{i, 0});
    }
    const QStringList tokens = wordsOf(blanksForSpace(query.trimmed().toLower()));
    if (tokens.isEmpty()) return hits;

    // A token has no blank, so it occurs in a haystack exactly when it occurs
    // in one of its words: each distinct word is tested once per token
    // (1 contains it, 2 nearly matches it, 0 neither).
    std::vector<std::vector<signed char>> match(size_t(tokens.size()));
    // A token's memo row is allocated when the token is first tested, with -1 for words not tested
    // yet, which is why the cells are signed.
    const auto matchOf = [&](int t, int word) {
        std::vector<signed char>& memo = match[size_t(t)];
        if (memo.empty()) memo.assign(size_t(m_words.size()), -1);
        signed char& m = memo[size_t(word)];
        if (m < 0) {
            const QString& token = tokens.at(t);
            const QString& w = m_words.at(word);
            const int k = allowance(int(token.size()));
            // The difference in length is a lower bound of the edit distance, so words too long or
            // too short skip the table. "sqaut" has 5 letters and allowance 2; "squat" is 2 edits
            // away and gives 2.
            if (w.contains(token)) m = 1;
            else if (std::abs(int(w.size() - token.size())) <= k && boundedLevenshtein(token, w, k) <= k) m = 2;
            else m = 0;
        }
        return m;
    };

    QList<Hit> scored;
    scored.reserve(hits.size());
    for (const Hit& h : hits) {
        const QList<int>& words = m_wordIds.at(h.index);
        int score = 0;
        bool kept = true;
        for (int t = 0; t < tokens.size() && kept; ++t) {
            int best = 0;
            for (int word : words) {
                // A containing word is raised from 1 to 3 so that the maximum prefers it to a near
                // match.
                best = std::max(best, int(matchOf(t, word)) == 1 ? 3 : int(matchOf(t, word)));
                if (best == 3) break;
            }
            if (best == 3) {
                // The containing word may come from the id or muscle, so the name is checked again
                // for the bonus. "leg press" on an exercise of that name scores 11 for "leg" and 6
                // for "press", 17 in total.
                const QString& token = tokens.at(t);
                const QString& name = m_names.at(h.index);
                score += 1;
                if (name.startsWith(token)) score += 10;
                else if (isWholeWordIn(name, token)) score += 5;
            } else if (best == 2) {
                score += 2;
            } else {
                // One unmatched token drops the exercise, whatever the earlier tokens scored.
                kept = false;
            }
        }
        if (kept) scored.append(Hit{h.index, score});
    }
    // The sort must be stable, or equal scores would lose the catalogue order in which hits were
    // collected.
    std::stable_sort(scored.begin(), scored.end(), [](const Hit& a, const Hit& b) { return a.score > b.score; });
    return scored;
}

QStringList ExerciseSearchIndex::typeFilters() const {
    QStringList out;
    QSet<QString> seen;
    for (const QString& t : m_types)
        if (!t.isEmpty() && !seen.contains(t)) {
            seen.insert(t);
            out.append(t);
        }
    std::stable_sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return name_order::before(a, b); });
    return out;
}

QStringList ExerciseSearchIndex::muscleFilters() const {
    QStringList out;
    QSet<QString> seen;
    for (const QString& k : m_muscleKeys)
        if (!k.isEmpty() && !seen.contains(k)) {
            seen.insert(k);
            out.append(k);
        }
    // Keys of equal rank are ordered by their text. As the keys are distinct, the order is fully
    // determined and a plain sort is enough.
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        const int ra = muscleGroupRank(a), rb = muscleGroupRank(b);
        return ra != rb ? ra < rb : a < b;
    });
    return out;
}
