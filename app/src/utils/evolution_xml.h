#pragma once
// The XML export of the gym-management program Evolution Fit: training
// cards ("Scheda", with a goal, a level and a number of weeks), each with
// its sessions ("Seduta"), each with its exercises ("Esercizio": sets,
// repetitions, rest, notes).
//
//   <EvolutionFit versione="7.4" esportato="2026-11-30T18:22:00">
//     <Centro nome="…"/>
//     <Schede>
//       <Scheda codice="SCH-0142" nome="IPERTROFIA 3GG" obiettivo="Ipertrofia" livello="Intermedio" settimane="8">
//         <Seduta nome="IPER A - Petto e Tricipiti" durata="60" ordine="1">
//           <Esercizio ordine="1" codice="EVO-0031" nome="Panca piana bilanciere" serie="4"
//                      ripetizioni="8-10" recupero="90" note="Fermo al petto"/>
//
// The file comes from outside, so it is read defensively with a streaming
// reader and fixed limits: at most kEvolutionXmlMaxBytes, nesting at most
// kEvolutionXmlMaxDepth, at most kEvolutionXmlMaxElements elements and
// attribute values of at most kEvolutionXmlMaxText characters. A document
// type declaration (and with it any entity of its own) is refused outright,
// so no entity is ever expanded; only the five predefined ones and
// character references are read. A refused file yields an error and no
// cards at all.

#include "core/cancel_flag.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

inline constexpr qint64 kEvolutionXmlMaxBytes = 8 * 1024 * 1024;
inline constexpr int kEvolutionXmlMaxDepth = 16;
inline constexpr int kEvolutionXmlMaxElements = 200000;
inline constexpr int kEvolutionXmlMaxText = 4000;

struct EvolutionExercise {
    QString code;
    QString name;
    std::optional<int> sets;
    QString reps;  // as written: "10", "8-10", "30''"
    std::optional<int> restSeconds;
    QString notes;
};

struct EvolutionSession {
    QString name;
    std::optional<int> durationMinutes;
    QList<EvolutionExercise> exercises;
};

struct EvolutionCard {
    QString code;
    QString name;
    QString goal;   // "obiettivo"
    QString level;  // "livello"
    std::optional<int> weeks;
    QList<EvolutionSession> sessions;
};

struct EvolutionExport {
    enum class Error { none, tooLarge, doctype, tooDeep, tooManyElements, textTooLong, malformed, notEvolution, empty, cancelled };
    Error error = Error::none;
    QString errorDetail;  // the parser's message and line for a malformed file
    QString centre;
    QList<EvolutionCard> cards;

    bool ok() const { return error == Error::none; }
    int sessionCount() const;
    // The reason in the interface language ("Il file contiene una DTD…").
    QString errorText() const;
};

// With cancel, the reading stops at the next element once it is set
// (Error::cancelled, no cards).
EvolutionExport readEvolutionExport(const QByteArray& xml, const core::CancelFlag* cancel = nullptr);
