/*
 * Supplies the English for booking an appointment, from the choice of type through the form and
 * confirmation to payment, packs and trainer plans. The rows are constant data behind one
 * function, and the grouping inside the array is only for the reader, since a row is identified by
 * its Italian text. Some rows are fragments, such as "da €" and "alle {t}", so their English has
 * to fit into a longer line without a capital letter or a full stop of its own. Several keys
 * differ by one detail of the outcome, and that detail has to survive in the English.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the client's appointment booking wizard, its payment side,
// the service-fee block and the question about other trainer plans.
constexpr EnglishRow kEnglishRowsBooking[] = {
    // A close without booking, once something is chosen.
    {"Lasciare la prenotazione?", "Leave the booking?"},
    {"Il professionista, il giorno e l'orario scelti andranno persi.", "The professional, day and time you chose will be lost."},
    {"Lascia", "Leave"},
    {"Continua", "Continue"},

    // Type step.
    {"Prenota Appuntamento", "Book Appointment"},
    {"Consulenza Nutrizionale", "Nutrition Consultation"},
    {"Che tipo di appuntamento vuoi prenotare?", "What kind of appointment do you want to book?"},
    {"TIPOLOGIE", "TYPES"},
    {"Sessione 1-on-1 con un trainer", "1-on-1 session with a trainer"},
    {"Sessione con un nutrizionista", "Session with a nutritionist"},
    {"Corso di Gruppo", "Group Class"},
    {"Yoga, Pilates, Crossfit e altro", "Yoga, Pilates, Crossfit and more"},
    {"Struttura", "Facility"},
    {"Sala pesi, piscina, campi e altri spazi", "Weight room, pool, courts and other spaces"},
    {"Slot orari", "Time slots"},
    {"PIÙ RICHIESTO", "MOST POPULAR"},
    {"POSTI LIMITATI", "LIMITED SPOTS"},
    {"incluso", "included"},
    {"da €", "from €"},
    {"Prossimo appuntamento", "Next appointment"},
    {"Offerta", "Offer"},
    {"Offerta applicata", "Offer applied"},
    {"Offerta non disponibile", "Offer not available"},
    // Form.
    {"Scegli un professionista...", "Choose a professional..."},
    {"Disponibile", "Available"},
    {"Orario", "Time"},
    {"Seleziona una data...", "Select a date..."},
    {"Giorno dell'appuntamento", "Day of the appointment"},
    {"Seleziona prima professionista e data", "Select a professional and a date first"},
    {"Nessun orario disponibile", "No time available"},
    {"Note (Facoltativo)", "Notes (Optional)"},
    {"Su cosa vorresti concentrarti?", "What would you like to focus on?"},
    {"Nessun {t} disponibile", "No {t} available"},
    {"Trovane uno nella community", "Find one in the community"},
    {"Cerca nella Community", "Search the Community"},
    // Confirmation.
    {"Seleziona un trainer", "Select a trainer"},
    {"Seleziona data e orario", "Select date and time"},
    {"Seleziona un metodo di pagamento", "Select a payment method"},
    {"Durata non valida", "Invalid duration"},
    {"Sovrapposizione orari", "Overlapping times"},
    {"Prenota comunque", "Book anyway"},
    {"Prenotazione inviata. In attesa di conferma da {t}.", "Booking sent. Waiting for confirmation from {t}."},
    {"Prenotazione inviata · {w}. In attesa di conferma.", "Booking sent · {w}. Waiting for confirmation."},
    {"Prenotazione confermata · {w}", "Booking confirmed · {w}"},
    {"Prenotazione confermata · {w} · {n} sessioni rimaste nel pacchetto", "Booking confirmed · {w} · {n} sessions left in the pack"},
    {"Prenotato · {w} · {n} sessioni rimaste nel pacchetto", "Booked · {w} · {n} sessions left in the pack"},
    {"alle {t}", "at {t}"},
    {"Prenotato · {n} sessioni rimaste nel pacchetto", "Booked · {n} sessions left in the pack"},
    {"Impossibile prenotare: {e}", "Could not book: {e}"},
    {"Errore: URL pagamento non disponibile", "Error: payment URL not available"},
    {"Campo \"{f}\" non valido: {m}", "Invalid field \"{f}\": {m}"},
    // Payment.
    {"Pagamento", "Payment"},
    {"Prezzo Sessione", "Session Price"},
    {"Paga in palestra", "Pay at the gym"},
    {"Contanti", "Cash"},
    {"Carta", "Card"},
    {"Paga direttamente in palestra prima della sessione", "Pay directly at the gym before the session"},
    {"Paga in contanti in palestra prima della sessione", "Pay in cash at the gym before the session"},
    {"Sessione", "Session"},
    {"Pagamento sicuro con Quorin", "Secure payment with Quorin"},
    {"La carta verrà addebitata solo dopo la conferma del trainer.",
     "Your card will be charged only after the trainer confirms."},
    {"Sessione Gratuita", "Free Session"},
    {"Controllo i tuoi pacchetti PT…", "Checking your PT packs…"},
    {"Pacchetto PT", "PT pack"},
    {"Userai 1 sessione del pacchetto {p} · {n} rimaste", "You will use 1 session of the pack {p} · {n} left"},
    {"Nessun costo: la sessione viene scalata dal pacchetto.", "No cost: the session is taken from the pack."},
    // Trainer plans.
    {"Piani del trainer", "Trainer plans"},
    {"Sessione singola", "Single session"},
    {"Si paga alla prenotazione", "Paid when booking"},
    {"{n} sessioni", "{n} sessions"},
    {"valido {d} giorni", "valid {d} days"},
    {"ce l'hai", "you have it"},
    {"contanti in reception", "cash at the reception"},
    {"richiesto: paga in reception", "requested: pay at the reception"},
    {"Richiedi", "Request"},
    {"Piano personale del trainer", "Trainer's personal plan"},
    {"Apertura…", "Opening…"},
    {"Attiva", "Activate"},
    {"al mese", "per month"},
    {"ogni 3 mesi", "every 3 months"},
    {"ogni 4 mesi", "every 4 months"},
    {"all'anno", "per year"},
    {"Conferma iscrizione", "Confirm subscription"},
    {"Impossibile aprire il pagamento. Riprova.", "Could not open the payment. Try again."},
    {"Richiesta inviata: paga in reception e il pacchetto si attiva.",
     "Request sent: pay at the reception and the pack is activated."},
    {"Richiesta non riuscita", "Request failed"},
    // Service fee.
    {"Commissione di servizio", "Service fee"},
    {"Totale", "Total"},
    {"Il totale, con l'eventuale commissione di servizio, lo vedi nella pagina di pagamento.",
     "You will see the total, with any service fee, on the payment page."},
    // Other trainer plans.
    {"Se continui, paghi anche il nuovo piano. Puoi annullare qui quello che non ti serve più: resta attivo fino alla "
     "fine del periodo già pagato.",
     "If you continue, you also pay for the new plan. You can cancel here the one you no longer need: it stays active "
     "until the end of the period already paid."},
    {"Annullato: finisce il {d}", "Cancelled: ends on {d}"},
    {"Si rinnova il {d}", "Renews on {d}"},
    {"Un attimo...", "One moment..."},
    {"Non sono riuscito ad annullarlo. Riprova.", "I couldn't cancel it. Try again."},
    {"Hai già un piano trainer attivo", "You already have an active trainer plan"},
    {"Hai già dei piani trainer attivi", "You already have active trainer plans"},
};

}  // namespace

// The same marker stands for different things from row to row: {d} is a number of days in "valido
// {d} giorni", so 30 gives "valid 30 days", but a date in "Si rinnova il {d}". Read the whole row
// before changing a marker. The long text about paying for a second plan is split over two
// literals that the compiler joins into one key; the space that ends the first half is part of it,
// and dropping it would give "allafine" and a different key. "Prenotazione confermata" and
// "Prenotato" are separate rows, so keep "Booking confirmed" and "Booked" distinct.
std::span<const EnglishRow> englishRowsBooking() { return kEnglishRowsBooking; }

}  // namespace l10n
