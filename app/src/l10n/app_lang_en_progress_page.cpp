/*
 * Holds the Italian and English pairs of the progress page in a constant array and gives them out
 * as one span. The projection rows are whole sentences with slots, so each language keeps its own
 * word order. Two Italian keys share one English sentence: "verso il {d}" and "verso l'{d}" differ
 * only in the article, which Italian shortens before a vowel sound, as in "l'8" or "l'11". English
 * has no such difference, but both keys must stay, or one group of dates would find no row.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the client's progress page: the periods, the header, the
// weight and strength sections, the projection, the goal dialog and the
// weight log.
constexpr EnglishRow kEnglishRowsProgressPage[] = {
    // Page and periods.
    {"I Miei Progressi", "My Progress"},
    {"Indietro", "Back"},
    {"Registra", "Log"},
    {"Registra peso", "Log weight"},
    {"Sett", "Week"},
    {"Mese", "Month"},
    {"Trimestre", "Quarter"},
    {"Anno", "Year"},
    {"Ultimi 7 giorni", "Last 7 days"},
    {"Ultimi 30 giorni", "Last 30 days"},
    {"Ultimi 3 mesi", "Last 3 months"},
    {"Ultimo anno", "Last year"},
    {"Peso", "Weight"},
    {"Forza", "Strength"},
    {"Ultima pesata {d}", "Last weigh-in {d}"},
    {"Carichi rispetto al primo allenamento del periodo", "Loads compared with the period's first workout"},
    {"Non riesco a caricare i dati. Controlla la connessione.", "I can't load the data. Check your connection."},
    {"Riprova", "Retry"},
    // Weight section.
    {"Il tuo peso nel tempo", "Your weight over time"},
    {"Registra il peso di oggi: da qui in poi vedi come cambia, settimana dopo settimana.",
     "Log today's weight: from here on you'll see how it changes, week after week."},
    {"Peso attuale", "Current weight"},
    {"ultima pesata · ", "last weigh-in · "},
    {"dal tuo profilo", "from your profile"},
    {"Imposta obiettivo", "Set a goal"},
    {"Obiettivo", "Goal"},
    {"raggiunto", "reached"},
    {"mancano {k}", "{k} to go"},
    {"Inizio periodo", "Start of period"},
    {"Variazione", "Change"},
    {"Media 7 giorni", "7-day average"},
    {"Ritmo", "Pace"},
    {"kg/sett", "kg/wk"},
    {"servono più giorni", "needs more days"},
    {"sotto la fascia 18.5–25", "below the 18.5–25 range"},
    {"nella fascia 18.5–25", "within the 18.5–25 range"},
    {"sopra la fascia 18.5–25", "above the 18.5–25 range"},
    {"Andamento", "Trend"},
    {"Registra il peso ancora tra qualche giorno per vedere l'andamento.",
     "Log your weight again in a few days to see the trend."},
    {"Registra il peso di oggi: dalla prossima pesata vedi l'andamento.",
     "Log today's weight: from the next weigh-in you'll see the trend."},
    {"Previsione", "Forecast"},
    {"Stima sulla tendenza delle pesate del periodo.", "Estimated from the trend of this period's weigh-ins."},
    // Projection sentences.
    {"Imposta un obiettivo e qui vedi quando ci arrivi.", "Set a goal and you'll see here when you'll get there."},
    {"Servono almeno due pesate a qualche giorno di distanza per stimare quando arrivi a {g}.",
     "It takes at least two weigh-ins a few days apart to estimate when you'll reach {g}."},
    {"Sei al tuo obiettivo di {g}: ora si tratta di restarci.", "You're at your goal of {g}: now it's about staying there."},
    {"A questo ritmo raggiungi {g} verso il {d}.", "At this pace you'll reach {g} around {d}."},
    {"A questo ritmo raggiungi {g} verso l'{d}.", "At this pace you'll reach {g} around {d}."},
    {"Vai verso {g}, ma a questo ritmo servirebbero più di due anni.",
     "You're heading toward {g}, but at this pace it would take more than two years."},
    {"Il peso è stabile: per arrivare a {g} serve un cambio di passo.",
     "Your weight is steady: reaching {g} needs a change of pace."},
    {"Al ritmo attuale ti stai allontanando da {g}.", "At the current pace you're moving away from {g}."},
    // Strength section.
    {"Parte alta", "Upper body"},
    {"Parte bassa", "Lower body"},
    {"Cardio", "Cardio"},
    {"In crescita", "Rising"},
    {"In calo", "Falling"},
    {"Stabile", "Steady"},
    {"Progresso medio", "Average progress"},
    {"{n} allenamenti", "{n} workouts"},
    {"Un allenamento: serve il secondo", "One workout: it takes a second"},
    {"Nessun cardio nel periodo", "No cardio in this period"},
    {"Nessun allenamento nel periodo", "No workouts in this period"},
    {"Carichi migliori", "Best lifts"},
    {"nel periodo", "in this period"},
    {"Ci sei quasi", "Almost there"},
    {"Hai registrato un allenamento con i pesi: completane un altro e qui vedi come cresce la tua forza.",
     "You've logged one weights workout: complete another and you'll see here how your strength grows."},
    {"La tua forza, allenamento dopo allenamento", "Your strength, workout after workout"},
    {"Completa 2 allenamenti con i pesi e qui vedi come cresce la tua forza.",
     "Complete 2 weights workouts and you'll see here how your strength grows."},
    {"Vai agli allenamenti", "Go to workouts"},
    // Goal dialog.
    {"Obiettivo peso", "Weight goal"},
    {"Il peso che vuoi raggiungere. Lo usiamo per la linea sul grafico e per stimare quando ci arrivi.",
     "The weight you want to reach. We use it for the line on the chart and to estimate when you'll get there."},
    {"Annulla", "Cancel"},
    {"Salva", "Save"},
    {"Inserisci un peso valido (20-300 kg)", "Enter a valid weight (20-300 kg)"},
    {"Obiettivo: {w} kg", "Goal: {w} kg"},
    {"Errore nel salvataggio", "Saving failed"},
    {"controlla la connessione e riprova.", "check your connection and try again."},
    // Weight log.
    {"Registra Peso", "Log Weight"},
    {"Salva peso", "Save weight"},
    {"Scegli il giorno", "Choose the day"},
    {"Giorno della pesata", "Day of the weigh-in"},
    {"Peso registrato: {w} kg", "Weight logged: {w} kg"},
    {"oggi", "today"},
    {"ieri", "yesterday"},
};

}  // namespace

// Keys that differ only in case are separate rows: "Registra peso" gives "Log weight" and
// "Registra Peso" gives "Log Weight". "ultima pesata · " ends in a space, and so does its English;
// trimming the key would stop it matching the text passed. The range rows are written with an en
// dash, "18.5–25", not a hyphen, and their numbers are fixed text rather than slots. Units differ
// too: "{w} kg" brings its own, so 72 gives "Goal: 72 kg", while {g} and {k} stand without one and
// the value filled in has to carry it.
std::span<const EnglishRow> englishRowsProgressPage() { return kEnglishRowsProgressPage; }

}  // namespace l10n
