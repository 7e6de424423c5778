/*
 * Keeps the Italian and English wording in one constant array and exposes it through a function
 * that returns a view of it. Each row stands alone, and the groups marked inside the array only
 * help people find their way, since the view runs straight through them. Texts that differ by a
 * single sign are separate rows, such as the booking confirmation with and without an exclamation
 * mark. Rows with braces are templates: the marker is part of the stored text, and its value is
 * put in by the code that uses the row.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the client's bookings (appointments and packs, the course
// agenda and its day sheet, the course detail, the lesson reconfirmation,
// the facility booking) and of the worker's own shifts.
constexpr EnglishRow kEnglishRowsClientBookings[] = {
    // Appointments sheet.
    {"Cancellazione non più disponibile", "Cancellation no longer available"},
    {"La sessione tornerà disponibile nel tuo pacchetto PT.", "The session will go back to your PT pack."},
    {"Stai annullando proprio entro la finestra consentita.", "You are cancelling just within the allowed window."},
    {"In attesa del trainer", "Waiting for the trainer"},
    {"Nessun appuntamento", "No appointments"},
    {"Questo appuntamento non può più essere annullato.", "This appointment can no longer be cancelled."},
    {"Ho capito", "Got it"},
    {"Cancellazione non disponibile", "Cancellation not available"},
    {"Annulla prenotazione", "Cancel booking"},
    {"questa struttura", "this facility"},
    {"Vuoi annullare la prenotazione di {s}?", "Do you want to cancel the booking of {s}?"},
    {"questo corso", "this class"},
    {"Vuoi annullare la prenotazione a {s}?", "Do you want to cancel the booking for {s}?"},
    {"Prenotazione annullata", "Booking cancelled"},
    {"Impossibile annullare. Riprova.", "Could not cancel. Try again."},
    {"Annullamento non riuscito", "Cancellation failed"},
    // Packs card.
    {"Sessioni esaurite", "Sessions used up"},
    {"{l}/{t} sessioni", "{l}/{t} sessions"},
    {"senza scadenza", "no expiry"},
    {"scade il {d}", "expires on {d}"},
    {"{n} sessioni · €{p} · in attesa: paga in reception", "{n} sessions · €{p} · pending: pay at the front desk"},
    {"tutti i trainer", "all trainers"},
    {"I miei pacchetti PT", "My PT packs"},
    // Calendar.
    {"Nessun evento programmato.", "No events scheduled."},
    {"Notifiche promemoria", "Reminder notifications"},
    {"Sei sicuro di voler annullare \"{t}\"?", "Are you sure you want to cancel \"{t}\"?"},
    {"Si, annulla", "Yes, cancel"},
    // Course agenda and day sheet.
    {"Nessuna lezione in programma.", "No lessons scheduled."},
    {"Orario cambiato · da confermare", "Time changed · to confirm"},
    {"In lista", "Waitlisted"},
    {"Passato", "Past"},
    {"Classe piena — sei #{p} in lista d'attesa", "Class full — you are #{p} on the waiting list"},
    {"Aggiunto alla lista d'attesa", "Added to the waiting list"},
    {"Prenotazione confermata", "Booking confirmed"},
    {"Errore durante la prenotazione", "Error while booking"},
    {"Contatta lo staff", "Contact the staff"},
    {"Corsi non inclusi", "Classes not included"},
    {"Rivolgiti alla reception per cambiare piano.", "Ask at the front desk to change your plan."},
    {"Errore durante l'annullamento", "Error while cancelling"},
    {"Posti illimitati", "Unlimited spots"},
    {"Sei già prenotato a questa lezione", "You are already booked for this lesson"},
    {"Sei già in lista d'attesa", "You are already on the waiting list"},
    {"Classe piena e lista d'attesa non disponibile", "Class full and no waiting list available"},
    {"Impossibile prenotare questa lezione", "This lesson cannot be booked"},
    {"Prenota un corso", "Book a class"},
    {"Impossibile caricare i corsi", "Could not load the classes"},
    // Course detail.
    {"Impossibile caricare il corso", "Could not load the class"},
    {"Corso fino al {d}", "Class until {d}"},
    {"Guarda il trailer", "Watch the trailer"},
    {"Incluso nel tuo piano", "Included in your plan"},
    // Facility booking.
    {"Impossibile caricare le strutture", "Could not load the facilities"},
    {"Prenotazione non riuscita, riprova", "Booking failed, try again"},
    {"Questo orario non è più disponibile", "This time is no longer available"},
    {"Prenota una Struttura", "Book a Facility"},
    {"Nessuna struttura prenotabile nella tua palestra", "No bookable facility at your gym"},
    {"Prenotazione confermata!", "Booking confirmed!"},
    {"Impossibile caricare gli orari", "Could not load the times"},
    {"Nessun orario disponibile per questo giorno", "No time available on this day"},
    {"Scegli un orario", "Choose a time"},
    {"Conferma · {d} · {s}", "Confirm · {d} · {s}"},
    {"ORARI DISPONIBILI", "AVAILABLE TIMES"},
    // Lesson reconfirmation.
    {"Presenza confermata", "Attendance confirmed"},
    {"Impossibile caricare la lezione", "Could not load the lesson"},
    {"Confermo la presenza", "I confirm I'll attend"},
    {"Annulla iscrizione", "Cancel enrolment"},
    {"Il tuo posto verrà liberato per gli altri iscritti.", "Your spot will be freed for the other members."},
    {"Resta iscritto", "Stay enrolled"},
    {"Annullare l'iscrizione?", "Cancel the enrolment?"},
    {"Iscrizione annullata", "Enrolment cancelled"},
    // Own shifts.
    {"Dettagli turno", "Shift details"},
    {"Ricorrente", "Recurring"},
    {"Nota", "Note"},
    {"Cambio con {n}", "Swap with {n}"},
    {"Assenza", "Absence"},
    {"Richiesta in attesa di risposta", "Request awaiting an answer"},
    {"Annulla richiesta", "Withdraw request"},
    {"Non puoi coprire questo turno? Avvisa chi gestisce i turni.", "Can't cover this shift? Tell whoever manages the shifts."},
    {"Segnala assenza", "Report absence"},
    {"Chiedi cambio", "Ask for a swap"},
    {"Chi copre il turno", "Who covers the shift"},
    {"Nessun collega disponibile", "No colleague available"},
    {"Messaggio (facoltativo)", "Message (optional)"},
    {"Richiesta inviata", "Request sent"},
    {"Richiesta ritirata", "Request withdrawn"},
    {"Approvata", "Approved"},
    {"Rifiutata", "Declined"},
    {"Operazione non riuscita. Riprova.", "Something went wrong. Try again."},
    {"Gestisci turni →", "Manage shifts →"},
    {"Agenda →", "Schedule →"},
    {"I miei turni", "My shifts"},
    {"Oggi libero", "Free today"},
    {"Nessun turno nei prossimi 7 giorni", "No shifts in the next 7 days"},
    {"Agenda", "Schedule"},
};

}  // namespace

// Callers receive the rows in the order written above, with the group comments leaving no trace.
// Marker letters are reused, so read them row by row: {p} is a price in "€{p}" and a waiting-list
// place in "#{p}", and {t} is a number in "{l}/{t} sessioni" but a title in the cancelling
// question. With l = 3 and t = 10 the former gives "3/10 sessions". "questa struttura" and "questo
// corso" are phrases that fit the {s} of the two booking questions: the first gives "Do you want
// to cancel the booking of this facility?". Changing their article or case would break that
// sentence.
std::span<const EnglishRow> englishRowsClientBookings() { return kEnglishRowsClientBookings; }

}  // namespace l10n
