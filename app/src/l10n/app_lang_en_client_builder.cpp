/*
 * Stores pairs of Italian and English texts in a constant array and returns a view over it from
 * one function. The rows run roughly in alphabetical order of the Italian text rather than in
 * screen order, which makes a text easy to find by eye, but the order is not strict enough for a
 * binary search. Capital letters are part of the data: labels such as "TITOLO" are stored in
 * capitals in both languages, so nothing here converts case.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the client's three-step workout builder: its frame, the
// first step (focus, title, level, duration), the catalogue search, the
// exercise cards with their preset sheets, groups, alternatives and notes,
// and the custom exercise dialog.
constexpr EnglishRow kEnglishRowsClientBuilder[] = {
    {"1 esercizio selezionato", "1 exercise selected"},
    {"{n} esercizi selezionati", "{n} exercises selected"},
    {"Aggiorna Allenamento", "Update Workout"},
    {"Aggiungi alternative", "Add alternatives"},
    {"Aggiungi note", "Add notes"},
    {"Allenamento", "Workout"},
    {"Allenamento non trovato", "Workout not found"},
    {"Alternativa per \"{n}\"", "Alternative for \"{n}\""},
    {"Avanti", "Next"},
    {"Cancella", "Clear"},
    {"Configura Esercizi", "Configure Exercises"},
    {"Core", "Core"},
    {"Crea esercizio personalizzato", "Create custom exercise"},
    {"Crea gruppo", "Create group"},
    {"DURATA STIMATA", "ESTIMATED DURATION"},
    {"Elite", "Elite"},
    {"Es. sedile al 4, tempo 3-1-1, presa stretta...", "E.g. seat at 4, tempo 3-1-1, close grip..."},
    {"Full Body", "Full Body"},
    {"Gambe", "Legs"},
    {"Gruppo muscolare", "Muscle group"},
    {"Gruppo vuoto — sciogli o aggiungi esercizi.", "Empty group — dissolve it or add exercises."},
    {"LIVELLO", "LEVEL"},
    {"Minuti di lavoro", "Minutes of work"},
    {"Modifica Allenamento", "Edit Workout"},
    {"Nessun esercizio selezionato.", "No exercise selected."},
    {"Nuovo Allenamento", "New Workout"},
    {"Nuovo Circuito", "New Circuit"},
    {"Nuovo Superset", "New Superset"},
    {"Petto", "Chest"},
    {"Quante serie per questo esercizio", "How many sets for this exercise"},
    {"Quanti round?", "How many rounds?"},
    {"Quanti set?", "How many sets?"},
    {"Recupero tra le serie", "Rest between sets"},
    {"Rimuovi filtro", "Remove filter"},
    {"Riposo", "Rest"},
    {"Schiena", "Back"},
    {"Scegli 2+ esercizi da incatenare back-to-back, ripetuti per N set.",
     "Pick 2+ exercises to chain back-to-back, repeated for N sets."},
    {"Scegli 2+ esercizi per il circuito, ripetuti per N round.", "Pick 2+ exercises for the circuit, repeated for N rounds."},
    {"Scegli il focus principale", "Choose the main focus"},
    {"Scegli un preset o inserisci il tuo valore", "Pick a preset or enter your own value"},
    {"Schema ripetizioni", "Rep scheme"},
    {"Sciogli gruppo", "Dissolve group"},
    {"Seleziona Esercizi", "Select Exercises"},
    {"Seleziona almeno un esercizio", "Select at least one exercise"},
    {"Serie, ripetizioni e riposo", "Sets, reps and rest"},
    {"Spalle", "Shoulders"},
    {"TITOLO", "TITLE"},
    {"Trascina per riordinare", "Drag to reorder"},
    {"es. Push Day, Full Body...", "e.g. Push Day, Full Body..."},
};

}  // namespace

// The count row is plural, so one selected exercise has a row of its own: 1 reads "1 exercise
// selected", while 4 put into {n} reads "4 exercises selected". In "Alternativa per \"{n}\"" the
// same marker takes a name instead. The bare N in "ripetuti per N set" has no braces and is
// ordinary wording, not a place for a value. "Core", "Elite" and "Full Body" are the same in both
// languages, yet still have rows, so they are found here like other texts.
std::span<const EnglishRow> englishRowsClientBuilder() { return kEnglishRowsClientBuilder; }

}  // namespace l10n
