/*
 * Pairs Italian interface texts with their English wording for the league screens and the guided
 * tours, and exposes the pairs to the rest of the program through one function. The table is a
 * compile-time constant with internal linkage, so the function at the end is the way in from other
 * source files. In each row the Italian text comes first and the English second; swapping them
 * would still compile, as both are plain strings.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the leaderboard, its quests and league, and the client's guided tours.
constexpr EnglishRow kEnglishRowsLeague[] = {
    // Leaderboard, league and quests.
    {"Hai raggiunto la lega piu alta!", "You reached the highest league!"},
    {"{name} (Tu)", "{name} (You)"},
    {"Errore caricamento sfide", "Could not load the quests"},
    {"Nessuna sfida oggi", "No quests today"},
    {"Errore caricamento profilo", "Could not load the profile"},
    {"Giorni di fila", "Day streak"},
    {"Gemme", "Gems"},

    // The in-screen spotlight and the client home tour.
    {"Passo {n} di {total}", "Step {n} of {total}"},
    {"Avanti", "Next"},
    {"Fine", "Done"},
    {"Rivedi il tutorial", "Replay the tutorial"},
    {"Il giro guidato della home, da capo", "The guided tour of the home, from the start"},
    {"Tutorial", "Tutorial"},
    {"Chi può vedere i tuoi dati, e quali", "Who can see your data, and which"},
    {"La tua serie", "Your streak"},
    {"Ogni giorno di allenamento completato la allunga. Toccala per aprire il calendario.",
     "Every completed training day makes it longer. Tap it to open the calendar."},
    {"Il tuo allenamento di oggi", "Today's workout"},
    {"Il tuo allenamento", "Your workout"},
    {"Tocca Inizia e parte la sessione guidata. Con Co-op inviti un amico ad allenarsi con te.",
     "Tap Start and the guided session begins. With Co-op you invite a friend to train with you."},
    {"Qui ogni giorno trovi cosa fare. Il primo passo è creare la tua settimana.",
     "Here you find what to do every day. The first step is to build your week."},
    {"Peso e metriche", "Weight and metrics"},
    {"Registra il peso quando vuoi: qui vedi subito la tendenza del mese.",
     "Log your weight whenever you like: here you see the month's trend at once."},
    {"Foto dei progressi", "Progress photos"},
    {"Una foto ogni due settimane. Messe a confronto dicono più della bilancia.",
     "One photo every two weeks. Side by side they say more than the scale."},
    {"Veyla e i messaggi", "Veyla and messages"},
    {"Da questa colonna raggiungi notifiche, messaggi e Veyla, il coach AI che risponde quando vuoi.",
     "From this column you reach notifications, messages and Veyla, the AI coach who answers whenever you like."},
    {"Il menu e Veyla", "The menu and Veyla"},
    {"Dalla barra cambi sezione. Il tasto a destra apre le azioni rapide, compreso Veyla, il coach AI.",
     "The bar switches sections. The button on the right opens the quick actions, Veyla the AI coach included."},
};

}  // namespace

// Gives a read-only view of the array above: no row is copied, and the view stays valid for the
// whole run because the array has static storage. A marker in braces has the same name in both
// columns, so one set of values fits either language: with n = 2 and total = 5, "Passo {n} di
// {total}" becomes "Step 2 of 5".
std::span<const EnglishRow> englishRowsLeague() { return kEnglishRowsLeague; }

}  // namespace l10n
