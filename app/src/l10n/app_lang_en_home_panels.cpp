/*
 * Contains the English for the panels of the dashboard (week, diet, records, gym, coach,
 * community) and for the page of the week, as constant pairs behind one accessor. Choosing the
 * right row is left to the caller, since the table offers alternatives for different states: a
 * free week or a number of workouts, a gym that is open or closed, a class with places left or
 * none. Empty states have their own sentences, which tell the user what will make the panel fill
 * up. Counts of one are written out in full, as in "1 posto", next to the {n} form used for other
 * numbers.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the dashboard's data panels and the week page.
constexpr EnglishRow kEnglishRowsHomePanels[] = {
    // The week panel.
    {"Settimana libera", "A free week"},
    {"Allenamenti in programma, lezioni prenotate e appuntamenti dei prossimi sette giorni compaiono qui.",
     "Planned workouts, booked lessons and appointments of the next seven days show up here."},
    {"1 allenamento", "1 workout"},
    {"{n} allenamenti", "{n} workouts"},
    {"1 impegno", "1 commitment"},
    {"{n} impegni", "{n} commitments"},
    {"Riposo", "Rest"},
    {"Appuntamento", "Appointment"},
    {"Appuntamento con {n}", "Appointment with {n}"},
    // The diet panel.
    {"{n} kcal oltre l'obiettivo", "{n} kcal over the target"},
    {"{n} kcal ancora a disposizione", "{n} kcal still available"},
    {"di {n} kcal", "of {n} kcal"},
    {"Proteine", "Protein"},
    {"Carboidrati", "Carbs"},
    {"Grassi", "Fat"},
    {"PROSSIMO PASTO", "NEXT MEAL"},
    {"PASTI DI OGGI", "TODAY'S MEALS"},
    {"Hai registrato tutti i pasti del piano.", "You have logged every meal of the plan."},
    {"Colazione", "Breakfast"},
    {"Spuntino", "Snack"},
    {"Pranzo", "Lunch"},
    {"Merenda", "Afternoon snack"},
    {"Cena", "Dinner"},
    {"Nessuna dieta, per ora", "No diet yet"},
    {"Imposta obiettivi e pasti: qui vedi ogni giorno calorie, macro e il prossimo pasto.",
     "Set your targets and meals: here you'll see calories, macros and your next meal every day."},
    {"Imposta la dieta", "Set up your diet"},
    // The records panel.
    {"Ancora nessun record", "No records yet"},
    {"Completa un allenamento con i pesi: i carichi migliori e la tendenza del mese compaiono qui.",
     "Finish a workout with weights: your best lifts and the month's trend show up here."},
    {"forza nel mese", "strength this month"},
    {"ieri", "yesterday"},
    // The gym panel.
    {"Apri", "Open"},
    {"PROSSIME LEZIONI", "NEXT CLASSES"},
    {"Nessuna lezione in calendario nei prossimi giorni.", "No classes scheduled in the next few days."},
    {"Orari, corsi e novità della tua palestra sono nella sua pagina.", "Your gym's hours, classes and news are on its page."},
    {"Aperta · chiude alle {t}", "Open · closes at {t}"},
    {"Chiusa · apre alle {t}", "Closed · opens at {t}"},
    {"Chiusa · apre {d} alle {t}", "Closed · opens {d} at {t}"},
    {"Chiusa", "Closed"},
    {"domani", "tomorrow"},
    {"Corso", "Class"},
    {"con {n}", "with {n}"},
    {"Prenotato", "Booked"},
    {"In attesa", "Waitlisted"},
    {"1 posto", "1 spot"},
    {"Al completo", "Full"},
    {"Pieno", "Full"},
    {"{n} posti", "{n} spots"},
    // The AI coach panel.
    {"Come va il mio peso?", "How is my weight going?"},
    {"Come sta andando il mio peso nelle ultime settimane?", "How has my weight been going over the last few weeks?"},
    {"Sto aumentando i carichi?", "Am I lifting more?"},
    {"In percentuale di quanto sto aumentando i carichi?", "By what percentage are my lifts increasing?"},
    {"Uno spuntino proteico", "A protein snack"},
    {"Mi dai tre idee per uno spuntino proteico veloce?", "Can you give me three ideas for a quick protein snack?"},
    {"Chiedi qualcosa a Veyla…", "Ask Veyla something…"},
    // The community panel.
    {"Ancora niente da leggere", "Nothing to read yet"},
    {"Segui amici, trainer e palestre: i loro post compaiono qui.", "Follow friends, trainers and gyms: their posts show up here."},
    {"Scopri persone", "Discover people"},
    {"Ha pubblicato una foto", "Posted a photo"},
    {"ora", "now"},
    // The week page.
    {"Impossibile caricare la settimana", "Couldn't load your week"},
    {"Nessun giorno programmato.", "No days scheduled."},
    {"Tieni premuto un giorno per sostituire l'allenamento", "Press and hold a day to replace its workout"},
    {"Allenamento", "Workout"},
    {"Allenamento già completato", "Workout already completed"},
    {"Giorno impostato a riposo", "Day set to rest"},
    {"Allenamento sostituito", "Workout replaced"},
    {"Impossibile aggiornare il giorno", "Couldn't update the day"},
    {"Aggiungi allenamento", "Add a workout"},
    {"Sostituisci allenamento", "Replace workout"},
    {"Impossibile caricare gli allenamenti", "Couldn't load your workouts"},
    {"Rimuovi l'allenamento da questo giorno", "Remove the workout from this day"},
    {"Non hai ancora creato allenamenti", "You haven't created any workouts yet"},
};

}  // namespace

// The rows behind this span expect values that are ready to show. The two calorie rows carry the
// direction in words, so {n} must be the positive difference: with a target of 2000, eating 2150
// gives "150 kcal over the target" and eating 1800 gives "200 kcal still available". In "Chiusa ·
// apre {d} alle {t}" the day is a text of its own: "tomorrow" and 07:00 give "Closed · opens
// tomorrow at 07:00", but an untranslated "domani" would leave Italian inside the English line.
// "In attesa" means a place on a waiting list here, hence "Waitlisted". "Al completo" and "Pieno"
// both become "Full".
std::span<const EnglishRow> englishRowsHomePanels() { return kEnglishRowsHomePanels; }

}  // namespace l10n
