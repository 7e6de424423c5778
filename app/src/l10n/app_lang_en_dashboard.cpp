/*
 * Holds the English for the client dashboard's cards and for the muscle group names, as constant
 * Italian and English pairs returned through one view. The pairs are whole phrases because the
 * Italian words change meaning with their place: "{n} serie" counts sets, while "iniziare la
 * serie" speaks of a streak. Headings are stored in capitals on both sides, so their case comes
 * from the text itself and needs no conversion. The accessor adds no logic of its own, and the
 * rows stay unchanged for the life of the program.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the client dashboard's cards: the workout card and its
// strip, the streak, the start-here checklist, the weight and photo tiles,
// the trainer card and the gym invitations; and the muscle group labels
// the strip's tags show.
constexpr EnglishRow kEnglishRowsDashboard[] = {
    // The workout card.
    {"FATTO OGGI", "DONE TODAY"},
    {"SI PARTE", "START HERE"},
    {"1 esercizio", "1 exercise"},
    {"{n} serie", "{n} sets"},
    {"Rivedi", "Review"},
    {"RECUPERO", "RECOVERY"},
    {"OGGI", "TODAY"},
    {"Giorno di riposo", "Rest day"},
    {"Nessun allenamento oggi", "No workout today"},
    {"Quando il tuo trainer ti assegna una scheda, la trovi qui.", "When your trainer assigns you a plan, you'll find it here."},
    {"Vedi la settimana", "See the week"},
    {"I miei allenamenti", "My workouts"},
    {"PROSSIMO ALLENAMENTO", "NEXT WORKOUT"},
    {"Cammina venti minuti e bevi bene: il muscolo cresce mentre recuperi.",
     "Walk for twenty minutes and drink well: muscle grows while you recover."},
    {"Dormi sette, otto ore stanotte: è lì che il lavoro di ieri diventa forza.",
     "Sleep seven or eight hours tonight: that's when yesterday's work turns into strength."},
    {"Dieci minuti di mobilità oggi rendono migliore il prossimo allenamento.",
     "Ten minutes of mobility today make your next workout better."},
    {"PRIMO PASSO", "FIRST STEP"},
    {"Crea il tuo primo allenamento", "Create your first workout"},
    {"Scegli i giorni e gli esercizi: da lì, ogni mattina trovi qui cosa fare.",
     "Pick the days and the exercises: from then on, every morning you'll find here what to do."},
    {"Crea allenamento", "Create workout"},
    {"Modifica allenamento", "Edit workout"},
    {"Visualizza scheda", "View plan"},
    {"Altro", "More"},
    {"Vuoi iniziare \"{title}\"?", "Start \"{title}\"?"},
    {"Il player ti guida serie per serie, con i recuperi e il cronometro.",
     "The player guides you set by set, with rests and the stopwatch."},
    {"Cambia", "Change"},
    {"Allenati con un amico", "Train with a friend"},
    // The streak.
    {"OBIETTIVO", "GOAL"},
    {"{goal} giorni", "{goal} days"},
    {"Completa un allenamento per iniziare la serie", "Complete a workout to start your streak"},
    // The trainer card and the gym invitations.
    {"IL MIO TRAINER", "MY TRAINER"},
    {"Scrivi al trainer", "Message your trainer"},
    {"Prenota il tuo primo appuntamento", "Book your first appointment"},
    {"Conosci un trainer e inizia il tuo percorso", "Meet a trainer and start your journey"},
    {"Invito da {n}", "Invitation from {n}"},
    {"Tocca per vedere i dettagli e accettare", "Tap to see the details and accept"},
    {"Una palestra", "A gym"},
    {"Invito in palestra", "Gym invitation"},
    // Muscle groups.
    {"Petto", "Chest"},
    {"Schiena", "Back"},
    {"Spalle", "Shoulders"},
    {"Bicipiti", "Biceps"},
    {"Tricipiti", "Triceps"},
    {"Avambracci", "Forearms"},
    {"Trapezi", "Traps"},
    {"Addominali", "Abs"},
    {"Gambe", "Legs"},
    {"Glutei", "Glutes"},
    {"Femorali", "Hamstrings"},
    {"Adduttori", "Adductors"},
    {"Polpacci", "Calves"},
    {"Collo", "Neck"},
    {"Full body", "Full body"},
};

}  // namespace

// Returns a view over the rows in the order they are written, with the length taken from the array
// type. The mark {n} has no fixed meaning across the table: in "{n} serie" it is a number, in
// "Invito da {n}" it is whoever sent the invitation, so check the row before supplying a value.
// The escaped quotes around {title} belong to the text: a plan called Legs gives Start "Legs"?,
// and a value that brings its own quotes would show them twice. "Full body" is the same on both
// sides and so stays as it is.
std::span<const EnglishRow> englishRowsDashboard() { return kEnglishRowsDashboard; }

}  // namespace l10n
