/*
 * Pairs the Italian texts of the workout player, its cards, swaps, reports and exercise types with
 * their English, and returns them as a span over a constant array. Slot names have a meaning only
 * within their own sentence. In the row about the limits {e} is the number of exercises and {s}
 * the number of sets, while "Errore nel completamento: {e}" takes the error and "{s}s" a number of
 * seconds. With 45 for {s} the rest question reads "45s still to go. Rest helps recovery." A slot
 * renamed in one column only would be left unfilled in that language.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts, written exactly as the code passes them.
constexpr EnglishRow kEnglishRowsWorkout[] = {
    // The session player.
    {"Esercizio", "Exercise"},
    {"Questo workout supera i limiti: mostro al massimo {e} esercizi e {s} serie per esercizio",
     "This workout goes past the limits: showing at most {e} exercises and {s} sets per exercise"},
    {"Nessun Allenamento", "No Workout"},
    {"Il tuo trainer non ha ancora assegnato\nun allenamento per oggi.", "Your trainer has not assigned\na workout for today yet."},
    {"Crea Allenamento", "Create Workout"},
    {"Indietro", "Back"},
    {"Completato", "Completed"},
    {"Salvataggio in corso…", "Saving…"},
    {"Non ancora salvato: il server non ha confermato", "Not saved yet: the server did not confirm"},
    {"Chiudi", "Close"},
    {"Esci dall'allenamento", "Leave the workout"},
    {"workout-exit|Esci", "Leave"},
    {"Video esercizio", "Exercise video"},
    {"Allenamento completato", "Workout complete"},
    {"Prossimo esercizio", "Next exercise"},
    {"Completa serie {n}", "Complete set {n}"},
    {"Completa serie", "Complete set"},
    {"Saltare il riposo?", "Skip the rest?"},
    {"Mancano ancora {s}s. Il riposo aiuta il recupero.", "{s}s still to go. Rest helps recovery."},
    {"Salta riposo", "Skip rest"},
    {"Annulla", "Cancel"},
    {"Salta", "Skip"},
    {"Uscire dall'allenamento?", "Leave the workout?"},
    {"Hai completato {n} esercizi: puoi salvare la sessione come allenamento fatto, oppure uscire senza salvare.",
     "You completed {n} exercises: you can save the session as a finished workout, or leave without saving."},
    {"I progressi di questa sessione andranno persi. Vuoi uscire comunque?",
     "The progress of this session will be lost. Leave anyway?"},
    {"Continua", "Continue"},
    {"Salva ed esci", "Save and exit"},
    {"Workout salvato offline — sincronizza quando torni online", "Workout saved offline — it syncs when you are back online"},
    {"Errore nel completamento: {e}", "Could not complete: {e}"},
    {"Allenamento Completato!", "Workout Complete!"},
    {"CO-OP Completato!", "CO-OP Complete!"},
    // Cards, set rows and inputs.
    {"Durata", "Duration"},
    {"Distanza", "Distance"},
    {"Peso (kg)", "Weight (kg)"},
    {"Aggiungi sessione", "Add session"},
    {"Aggiungi serie", "Add set"},
    {"Rimuovi serie", "Remove set"},
    {"Trasforma in dropset", "Turn into a dropset"},
    {"Sostituisci esercizio", "Swap exercise"},
    {"Nota — {n}", "Note — {n}"},
    {"Es. sedile al 4, presa stretta...", "E.g. seat at 4, close grip..."},
    {"Salva", "Save"},
    // Supersets, circuits and dropsets.
    {"Circuito", "Circuit"},
    {"· {n} esercizi", "· {n} exercises"},
    {"SERIE {n}", "SET {n}"},
    {"IN CORSO", "IN PROGRESS"},
    {"Recupero {s}s dopo la serie", "Rest {s}s after the set"},
    {"Aggiungi serie al {t}", "Add a set to the {t}"},
    {"Aggiungi calo", "Add drop"},
    {"Rimuovi calo", "Remove drop"},
    // Cardio.
    {"Obiettivo {m}", "Target {m}"},
    {"Tempo raggiunto", "Time reached"},
    {"Azzera", "Reset"},
    {"Pausa", "Pause"},
    {"Avvia", "Start"},
    {"Riprendi", "Resume"},
    {"Tempo! Sessione completata.", "Time! Session complete."},
    {"Durata (min)", "Duration (min)"},
    {"Distanza (km)", "Distance (km)"},
    // Swaps and exercise actions.
    {"Impossibile caricare gli esercizi", "Could not load the exercises"},
    {"Sostituisci \"{n}\"", "Swap \"{n}\""},
    {"Cerca esercizio...", "Search exercise..."},
    {"Tutti", "All"},
    {"Salva nei miei esercizi", "Save to my exercises"},
    {"Modifica nota", "Edit note"},
    {"Aggiungi nota", "Add note"},
    {"Rimuovi esercizio", "Remove exercise"},
    {"Rimuovere l'esercizio?", "Remove the exercise?"},
    {"Rimuovi", "Remove"},
    {"\"{n}\" salvato nei tuoi esercizi", "\"{n}\" saved to your exercises"},
    {"Non salvato: {e}", "Not saved: {e}"},
    // The workout list.
    {"Allenamenti", "Workouts"},
    {"Allenamento in coppia con {n}", "Training together with {n}"},
    {"Inizia", "Start"},
    // Reports of a wrong execution.
    {"Segnala esecuzione scorretta", "Report a wrong execution"},
    {"Descrizione (obbligatoria)", "Description (required)"},
    {"Spiega perché l'esecuzione è scorretta — ci serve per correggerla.",
     "Explain why the execution is wrong — we need it to correct it."},
    {"Invia", "Send"},
    {"Invio…", "Sending…"},
    {"Segnalazione inviata", "Report sent"},
    {"Segnalazione non inviata: {e}", "Report not sent: {e}"},
    {"Libreria", "Library"},
    // Exercise types.
    {"Peso & Rip.", "Weight & Reps"},
    {"Cardio", "Cardio"},
    {"Corpo Libero", "Bodyweight"},
    {"Forza", "Strength"},
    {"Mobilità", "Mobility"},
    {"Pliometrico", "Plyometric"},
    {"Isometrico", "Isometric"},
    {"Calistenia", "Calisthenics"},
    {"Inserisci il peso della serie (0 se a corpo libero)", "Enter the set's weight (0 for bodyweight)"},
};

}  // namespace

// The key about the missing workout contains a line break, which is part of the match; the English
// has its own break at a place that suits its words. Escaped quotes, as in "Sostituisci \"{n}\"",
// are ordinary quotes in the text at run time. In "workout-exit|Esci" the part before the bar only
// tells this use from the "Esci" that means "Sign out", so the English is just "Leave". "Completa
// serie" and "Completa serie {n}" are two rows because a text without a number can't be made by
// leaving the slot empty: a trailing space would remain and the key would not match.
std::span<const EnglishRow> englishRowsWorkout() { return kEnglishRowsWorkout; }

}  // namespace l10n
