/*
 * Provides the English side of the plan library, the split editor and the page where a shared
 * workout or diet is opened and saved. The diet texts come in two variants, one for a share that
 * replaces targets and weekly meal plan, one for a share that replaces the targets alone, so the
 * user is told exactly what will be overwritten. Some rows are whole sentences, others are
 * fragments to be joined to a name or a number. All of them are constants, built at compile time
 * and read through one function.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the client's plan library: the list of workouts and splits,
// the split editor, the workout preview, the plan cover, sharing and the
// shared plan page.
constexpr EnglishRow kEnglishRowsPlans[] = {
    {"Allenamento", "Workout"},
    {"Accedi per salvare questo piano sul tuo account.", "Sign in to save this plan to your account."},
    {"Crea un account", "Create an account"},
    {"Dieta", "Diet"},
    {"Dieta salvata: obiettivi aggiornati", "Diet saved: targets updated"},
    {"Dieta salvata: obiettivi e piano aggiornati", "Diet saved: targets and plan updated"},
    {"Esercizio", "Exercise"},
    {"Giorno {n}", "Day {n}"},
    {"Ho già un account", "I already have an account"},
    {"I tuoi obiettivi e il tuo piano pasti settimanale verranno sostituiti con quelli condivisi.",
     "Your targets and weekly meal plan will be replaced with the shared ones."},
    {"I tuoi obiettivi verranno sostituiti con quelli condivisi. Il tuo piano pasti non verrà toccato.",
     "Your targets will be replaced with the shared ones. Your meal plan will not be touched."},
    {"Impossibile caricare il piano", "Couldn't load the plan"},
    {"Impossibile salvare", "Couldn't save"},
    {"Pasto", "Meal"},
    {"Piano condiviso", "Shared plan"},
    {"Questo piano non è più disponibile", "This plan is no longer available"},
    {"Salva", "Save"},
    {"Salva come mia dieta", "Save as my diet"},
    {"Salva nei miei workout", "Save to my workouts"},
    {"Salvare la dieta?", "Save the diet?"},
    {"Salvataggio...", "Saving..."},
    {"Salvato", "Saved"},
    {"Sostituirà i tuoi obiettivi e il tuo piano pasti settimanale.", "It will replace your targets and your weekly meal plan."},
    {"Workout salvato", "Workout saved"},
    {"Workout salvato: {t}", "Workout saved: {t}"},
    {"condiviso da ", "shared by "},
    {" esercizi", " exercises"},
    {"Allenamento attivato per oggi", "Workout set for today"},
    {"Apri sull'app mobile per iniziare", "Open the mobile app to start"},
    {"Attiva per oggi", "Set for today"},
    {"Altre azioni, {name}", "More actions, {name}"},
    {"Cancella", "Clear"},
    {"Cerca allenamento…", "Search workouts…"},
    {"Crea Allenamento", "Create Workout"},
    {"Crea Nuovo Split", "Create New Split"},
    {"Crea Nuovo Workout", "Create New Workout"},
    {"Crea Split", "Create Split"},
    {"Crea il tuo primo allenamento\nper iniziare ad allenarti.", "Create your first workout\nto start training."},
    {"Crea prima un allenamento", "Create a workout first"},
    {"Crea prima un allenamento nella tab Workout", "Create a workout in the Workout tab first"},
    {"Elimina Allenamento", "Delete Workout"},
    {"Elimina Split", "Delete Split"},
    {"I Miei Allenamenti", "My Workouts"},
    {"Imposta come attiva", "Set as active"},
    {"Indietro", "Back"},
    {"Inserisci un nome per la split", "Enter a name for the split"},
    {"L'ultima volta: {t}", "Last time: {t}"},
    {"Modifica Split", "Edit Split"},
    {"Nessun Allenamento", "No Workouts"},
    {"Nessun allenamento trovato", "No workout found"},
    {"Nessun esercizio", "No exercises"},
    {"Nessuna Split", "No Splits"},
    {"Nome Split", "Split Name"},
    {"Nuova Split", "New Split"},
    {"Organizza i tuoi allenamenti\nin una programmazione settimanale.", "Organise your workouts\ninto a weekly schedule."},
    {"Piano salvato — impossibile aprire l'editor ora, riprova dai tuoi programmi",
     "Plan saved — the editor can't open right now, try again from your plans"},
    {"Riposo", "Rest"},
    {"Salva Modifiche", "Save Changes"},
    {"Sei sicuro di voler eliminare questa split?", "Are you sure you want to delete this split?"},
    {"Sei sicuro di voler eliminare questo allenamento?", "Are you sure you want to delete this workout?"},
    {"Split attiva impostata", "Active split set"},
    {"es. Push/Pull/Legs", "e.g. Push/Pull/Legs"},
    {"{n} serie svolte", "{n} sets done"},
    {"{s} serie × {r} rep  •  {t}s riposo", "{s} sets × {r} reps  •  {t}s rest"},
};

}  // namespace

// Exposes the rows as a view over static storage, with the length deduced from the array. Spaces
// at the edge of a fragment are part of the text: " esercizi" after 6 gives "6 exercises", and
// without the leading space the words would run together. {t} depends on its row: a workout's
// title in "Workout salvato: {t}", seconds in the set summary, where s = 4, r = 10 and t = 90 give
// "4 sets × 10 reps  •  90s rest". The "\n" breaks are kept in both columns so the empty-state
// texts wrap alike.
std::span<const EnglishRow> englishRowsPlans() { return kEnglishRowsPlans; }

}  // namespace l10n
