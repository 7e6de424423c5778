/*
 * Turns a loaded exercise catalogue into what the workout builder shows. setLibrary feeds the
 * search index and picks the focus clips from it, and filteredLibrary then queries that index with
 * the search text and filters held in the state. Nothing here emits changed(), so a caller that
 * edits the state has to announce it. The free functions at the end choose colours and labels from
 * plain text.
 */
#include "widgets/builder/client_builder_state.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/json.h"
#include "utils/muscle_groups.h"
#include "utils/video_links.h"

#include <algorithm>

namespace {
using L = QLatin1StringView;
}

void ClientBuilderState::setLibrary(QList<QJsonObject> exercises) {
    m_index = ExerciseSearchIndex(std::move(exercises));
    // Reads the list back from the index because exercises was moved into it above.
    focusClips = pickFocusClips(m_index.all());
    libraryLoading = false;
    ++libraryVersion;
}

// A hit's index is a position in m_index.all(), and the result keeps the order of the hits.
QList<QJsonObject> ClientBuilderState::filteredLibrary() const {
    QList<QJsonObject> out;
    for (const ExerciseSearchIndex::Hit& h : m_index.search(search, muscleFilter, typeFilter)) out.append(m_index.all().at(h.index));
    return out;
}

const QList<BuilderFocusOption>& ClientBuilderState::focusOptions() {
    static const QList<BuilderFocusOption> options{
        {"gambe", "Gambe", QString::fromUtf8("\xF0\x9F\xA6\xB5"), {"gambe", "glutei", "femorali", "adduttori", "polpacci"}},
        {"petto", "Petto", QString::fromUtf8("\xF0\x9F\x92\xAA"), {"petto"}},
        {"schiena", "Schiena", QString::fromUtf8("\xF0\x9F\xA4\xB8"), {"schiena", "trapezi"}},
        {"spalle", "Spalle", QString::fromUtf8("\xF0\x9F\x94\x9D"), {"spalle"}},
        {"full_body", "Full Body", QString::fromUtf8("\xE2\x9A\xA1"), {"full-body"}},
        {"core", "Core", QString::fromUtf8("\xF0\x9F\x8E\xAF"), {"addominali"}},
    };
    return options;
}

QHash<QString, QString> ClientBuilderState::pickFocusClips(const QList<QJsonObject>& library) {
    struct Candidate {
        int rank;
        QString name;
        QString url;
    };
    QHash<QString, QString> clips;
    for (const BuilderFocusOption& focus : focusOptions()) {
        QList<Candidate> candidates;
        for (const QJsonObject& e : library) {
            if (!focus.muscleKeys.contains(ExerciseSearchIndex::muscleKeyOf(e))) continue;
            const QString url = exerciseVideoUrlFrom(e);
            if (url.isEmpty()) continue;
            int rank = 0;
            // The penalties 4, 2 and 1 make the first test outweigh the other two together: an own
            // cardio exercise with a web thumbnail scores 0 + 2 + 1 = 3 and still beats a
            // catalogue strength exercise without one, at 4.
            if (!json::textOf(e.value(L("thumbnail_url"))).trimmed().startsWith(L("http"))) rank += 4;
            if (e.contains(L("owner_id")) && !e.value(L("owner_id")).isNull()) rank += 2;
            if (json::textOf(e.value(L("type"))).trimmed().toLower() != L("forza")) rank += 1;
            candidates.append({rank, json::textOf(e.value(L("name"))).toLower(), url});
        }
        // A focus with no playable exercise gets no key, so readers of the hash must cope with a
        // missing entry.
        if (candidates.isEmpty()) continue;
        std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            return a.rank != b.rank ? a.rank < b.rank : a.name < b.name;
        });
        clips.insert(focus.key, candidates.first().url);
    }
    return clips;
}

QColor builderMuscleColor(const QString& muscle) {
    const QString m = muscle.toLower();
    if (m == L("chest") || m == L("petto")) return ClientColors::danger();
    if (m == L("legs") || m == L("gambe") || m == L("lower")) return ClientColors::success();
    return AppColors::primary();
}

QString builderCapitalized(const QString& text) {
    if (text.isEmpty()) return text;
    return text.left(1).toUpper() + text.mid(1);
}

QString builderMuscleLabel(const QString& muscle) {
    const QString key = canonicalMuscle(muscle);
    // For "altro" the text as written says more than the group name, so it is kept.
    if (!key.isEmpty() && key != L("altro")) return muscleGroupLabel(key);
    return builderCapitalized(muscle.trimmed());
}

QColor builderLevelColor(const QString& level) {
    if (level == L("Principiante")) return ClientColors::success();
    if (level == L("Intermedio")) return ClientColors::warning();
    if (level == L("Elite")) return ClientColors::danger();
    return ClientColors::textSecondary();
}
