/*
 * Pairs Italian interface texts with their English wording and hands the whole table out as a
 * read-only span. The Italian column is the key, so it has to match the text the interface passes,
 * down to accents, apostrophes and final full stops. Names in braces are slots and stand unchanged
 * in both columns: with 12 for {n}, "{n} registrazioni nel periodo" becomes "12 entries in this
 * period". The key "calendar|Oggi" carries a context before the bar; its English is plain "Today",
 * so the context must not be copied into the right column.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the client's progress page, photo gallery, weight log,
// calendar page and bookings sheet.
constexpr EnglishRow kEnglishRowsProgress[] = {
    {"Aggiungi foto", "Add photo"},
    {"Allenamenti, lezioni e appuntamenti", "Workouts, classes and appointments"},
    {"Andamento del peso", "Weight trend"},
    {"Anno", "Year"},
    {"Eliminare la foto?", "Delete this photo?"},
    {"Evento", "Event"},
    {"Foto eliminata", "Photo deleted"},
    {"I tuoi cambiamenti, foto dopo foto", "Your changes, photo after photo"},
    {"Il tuo peso nel tempo", "Your weight over time"},
    {"Impegno", "Commitment"},
    {"Impossibile caricare il calendario. Controlla la connessione e riprova.",
     "Couldn't load the calendar. Check your connection and try again."},
    {"Impossibile caricare le foto.", "Couldn't load the photos."},
    {"Impossibile caricare lo storico del peso.", "Couldn't load the weight history."},
    {"Impossibile eliminare la foto", "Couldn't delete the photo"},
    {"Impossibile salvare il peso. Riprova.", "Couldn't save the weight. Try again."},
    {"Inserisci un peso tra 20 e 350 kg", "Enter a weight between 20 and 350 kg"},
    {"La foto verrà rimossa dai tuoi progressi.", "The photo will be removed from your progress."},
    {"Lezione", "Class"},
    {"Mese", "Month"},
    {"Mese precedente", "Previous month"},
    {"Mese successivo", "Next month"},
    {"Nessun peso registrato", "No weight logged yet"},
    {"Nessuna foto ancora", "No photos yet"},
    {"Niente in programma", "Nothing planned"},
    {"Obiettivo", "Goal"},
    {"calendar|Oggi", "Today"},
    {"Pesate", "Weigh-ins"},
    {"Pesati al mattino, prima di colazione, per confronti più affidabili.",
     "Weigh yourself in the morning, before breakfast, for fairer comparisons."},
    {"Peso attuale", "Current weight"},
    {"Peso registrato", "Weight logged"},
    {"Prenotazione", "Booking"},
    {"Qualcosa è andato storto", "Something went wrong"},
    {"Registra il primo peso", "Log your first weight"},
    {"Registra il tuo peso per vedere l'andamento e i progressi verso l'obiettivo.",
     "Log your weight to see the trend and your progress toward the goal."},
    {"Registra peso", "Log weight"},
    {"Scatta la prima foto", "Take your first photo"},
    {"Settimana", "Week"},
    {"Un giorno libero: riposo o un allenamento in più, decidi tu.", "A free day: rest or an extra workout, your call."},
    {"Una foto al mese, stessa luce e stessa posa: così vedrai davvero i cambiamenti.",
     "One photo a month, same light and same pose: that's how you really see the change."},
    {"Variazione", "Change"},
    {"con @{n}", "with @{n}"},
    {"{n} foto", "{n} photos"},
    {"{n} registrazioni nel periodo", "{n} entries in this period"},
    {"Annulla appuntamento", "Cancel appointment"},
    {"Annullare l'appuntamento?", "Cancel this appointment?"},
    {"Annullato", "Cancelled"},
    {"Appuntamenti", "Appointments"},
    {"Appuntamento annullato", "Appointment cancelled"},
    {"Confermato", "Confirmed"},
    {"Impossibile annullare l'appuntamento", "Couldn't cancel the appointment"},
    {"Impossibile caricare gli appuntamenti. Controlla la connessione e riprova.",
     "Couldn't load your appointments. Check your connection and try again."},
    {"Lezioni e prenotazioni", "Classes and bookings"},
    {"Mantieni", "Keep it"},
    {"Nessun appuntamento in programma", "No appointments planned"},
    {"Prenota un appuntamento", "Book an appointment"},
    {"Prenota una sessione con il tuo coach o una lezione in palestra.", "Book a session with your coach or a class at the gym."},
    {"Sessione con {n}", "Session with {n}"},
    {"Svolto", "Done"},
};

}  // namespace

// The span points straight at the constant array, which lives as long as the program, so nothing
// is copied and a caller may keep it. Its length comes from the array, so a new row needs no count
// changed. Some keys, such as "Mese", "Obiettivo" and "Registra peso", also stand in the progress
// page table with the same English, and "Foto eliminata" in the photo table; change such a row in
// each place, or the wording depends on which table is consulted. The limits 20 and 350 are plain
// text, so a new limit means editing both columns.
std::span<const EnglishRow> englishRowsProgress() { return kEnglishRowsProgress; }

}  // namespace l10n
