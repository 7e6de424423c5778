/*
 * Supplies English for the client home, from its closing dialog and photo actions to the titles of
 * the dashboard sections, as constant pairs returned in one view. Some texts also occur in other
 * tables: "Riprova" is "Retry" here and in the community rows, so it does not matter which row is
 * found. Keep such repeats equal when editing, or the wording would depend on which table is read.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the role splash, the client home and its dashboard kit.
constexpr EnglishRow kEnglishRowsHome[] = {
    {"Palestra attiva: {name}", "Active gym: {name}"},
    {"Non riesco ad aprire questa palestra.", "I can't open this gym."},
    {"Chiudi app?", "Close the app?"},
    {"Vuoi uscire dall'app?", "Do you want to leave the app?"},
    {"Sì", "Yes"},
    {"No", "No"},
    {"Home", "Home"},
    {"Accesso", "Access"},
    {"Allenamento CO-OP", "CO-OP workout"},
    {"Rifiuta", "Decline"},
    {"Foto Fisico", "Physique Photo"},
    {"Scatta Foto", "Take Photo"},
    {"Galleria", "Gallery"},
    {"Foto fisico salvata!", "Physique photo saved!"},
    {"Errore nel salvare la foto", "Error saving the photo"},
    {"Conferma la lezione", "Confirm the lesson"},
    {"Errore nel caricamento", "Loading error"},
    {"Riprova", "Retry"},
    {"Calendario", "Calendar"},
    {"Foto progressi", "Progress photos"},
    {"Progressi", "Progress"},
    {"I miei appuntamenti", "My appointments"},
    {"Registra il peso", "Log your weight"},
    {"Il punto di partenza dei tuoi progressi", "The starting point of your progress"},
    {"Prima foto dei progressi", "First progress photo"},
    {"Tra un mese la confronterai con questa", "In a month you'll compare it with this one"},
    {"Il tuo primo allenamento", "Your first workout"},
    {"Crea la tua settimana di allenamento", "Build your training week"},
    {"Trova un trainer o una palestra", "Find a trainer or a gym"},
    {"Allenati con qualcuno che ti segue", "Train with someone who follows you"},
    {"GIORNI DI SERIE", "DAY STREAK"},
    {"ALLENAMENTO DI OGGI", "TODAY'S WORKOUT"},
    {"IL TUO TRAINER", "YOUR TRAINER"},
    {"La tua settimana", "Your week"},
    {"I prossimi sette giorni", "The next seven days"},
    {"Oggi a tavola", "Today's meals"},
    {"Calorie e macro della giornata", "Calories and macros of the day"},
    {"Record e forza", "Records and strength"},
    {"Ultimi 30 giorni", "Last 30 days"},
    {"La tua palestra", "Your gym"},
    {"Chiedi a Veyla", "Ask Veyla"},
    {"Il tuo coach AI", "Your AI coach"},
    {"Dalla community", "From the community"},
    {"Le novità della tua palestra", "What's new at your gym"},
    {"Gli ultimi post", "The latest posts"},
    {"METRICHE", "METRICS"},
    {"Registra il peso: qui vedi la tendenza.", "Log your weight: your trend shows here."},
    {"Registra", "Log"},
    {"FOTO", "PHOTO"},
    {"La prima foto è il tuo punto zero.", "Your first photo is your starting point."},
    {"Scatta", "Shoot"},
};

}  // namespace

// Returns the rows by reference to the constant array, so the call costs the same whatever the
// table's size. The English follows the sense of each line and not its words: "Registra il peso"
// becomes "Log your weight", while the short "Registra" is just "Log". Rows such as "No" and
// "Home" are equal on both sides. The 30 in "Ultimi 30 giorni" is part of the text, so a different
// period needs a new wording in both languages.
std::span<const EnglishRow> englishRowsHome() { return kEnglishRowsHome; }

}  // namespace l10n
