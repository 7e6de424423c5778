/*
 * Gives the English for the access code screen and for the reasons a gate may refuse entry, as
 * constant pairs reached through one accessor. A refusal is usually worded as a short title
 * followed by a longer hint, and the two are separate rows, so each can be matched alone. Their
 * closeness in the table only helps the reader; no field ties a hint to its title. The table takes
 * no decision about access: it words a result reached elsewhere. Changing the Italian of a row
 * means changing the same text where it is used, or the two no longer agree.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// The member's gym-access code and the gate's verdicts (titles and member
// hints of the refusal reasons; the desk's hints stay Italian). The
// grace-period warnings are shown in Italian in both languages.
constexpr EnglishRow kEnglishRowsGymAccess[] = {
    {"Accesso Palestra", "Gym access"},
    {"Accesso concesso", "Access granted"},
    {"Scaduto", "Expired"},
    {"Scansiona al tornello per entrare", "Scan at the turnstile to get in"},
    {"Registrati a una palestra Movara per usare il codice di accesso", "Join a Movara gym to use the access code"},
    {"Errore di rete — riprova", "Network error — try again"},
    {"Abbonamento scaduto", "Subscription expired"},
    {"Rivolgiti alla reception per rinnovare l'abbonamento.", "Ask at the front desk to renew your subscription."},
    {"Nessun abbonamento attivo", "No active subscription"},
    {"Abbonamento non pagato", "Subscription not paid"},
    {"Il pagamento dell'abbonamento non è andato a buon fine. Rivolgiti alla reception.",
     "The payment of your subscription did not go through. Ask at the front desk."},
    {"Periodo abbonamento non valido", "Invalid subscription period"},
    {"Contatta la palestra: c'è un problema con il tuo periodo di abbonamento.",
     "Contact the gym: there is a problem with your subscription period."},
    {"Tessera scaduta", "Card expired"},
    {"Rivolgiti alla reception per rinnovare la tessera EPS.", "Ask at the front desk to renew your EPS card."},
    {"Tessera mancante", "Card missing"},
    {"Rivolgiti alla reception per emettere la tessera EPS.", "Ask at the front desk to issue your EPS card."},
    {"Nessuna lezione prenotata oggi", "No class booked today"},
    {"Il tuo piano include solo i corsi: prenota una lezione per accedere alla palestra.",
     "Your plan only includes classes: book a class to enter the gym."},
    {"Fuori orario della lezione", "Outside your class time"},
    {"Puoi entrare con il QR da 30 min prima fino a fine lezione.",
     "You can enter with the QR code from 30 min before until the end of the class."},
    {"Fuori dalla fascia oraria del piano", "Outside your plan's hours"},
    {"Il tuo abbonamento consente l'ingresso solo in alcune fasce orarie: le trovi nel tuo piano nell'app.",
     "Your subscription allows entry only at certain hours: you find them in your plan in the app."},
    {"Struttura non inclusa nel piano", "Facility not in your plan"},
    {"Questa struttura è riservata ad alcuni piani. Rivolgiti alla reception per passare a un piano che la include.",
     "This facility is reserved for some plans. Ask at the front desk to switch to a plan that includes it."},
    {"Sala al completo", "Room full"},
    {"In questo momento non ci sono posti liberi. Prenota un orario dall'app per garantirti l'accesso.",
     "There are no free places right now. Book a time in the app to make sure you get in."},
    {"Sala chiusa", "Room closed"},
    {"La sala è temporaneamente chiusa dal gestore. Controlla gli orari disponibili nell'app.",
     "The room has been closed for now by the gym. Check the available times in the app."},
    {"Codice scaduto", "Code expired"},
    {"Il QR è scaduto prima della scansione. Rigeneralo e riprova.",
     "The QR code expired before it was scanned. Make a new one and try again."},
    {"Non iscritto a questa palestra", "Not a member of this gym"},
    {"Lo scanner non ti riconosce come membro. Contatta lo staff.",
     "The scanner does not recognise you as a member. Contact the staff."},
    {"Account disattivato", "Account deactivated"},
    {"Il tuo account è stato disattivato. Chiedi allo staff di riattivarlo.",
     "Your account has been deactivated. Ask the staff to reactivate it."},
    {"Nessuna palestra collegata", "No gym linked"},
    {"Non risulti iscritto a nessuna palestra. Contatta lo staff.",
     "You are not registered at any gym. Contact the staff."},
    {"Palestra non trovata", "Gym not found"},
    {"Riprova o contatta lo staff.", "Try again or contact the staff."},
    {"Accesso negato", "Access denied"},
};

}  // namespace

// The returned span covers titles and hints alike, without telling them apart. Rules quoted in the
// hints are fixed words, not marks to fill: "30 min" tells a member with a class from 18:00 to
// 19:00 that entry runs from 17:30 to 19:00. If that window changes, both languages need editing,
// because no value is passed in. Similar refusals must stay distinct: "Sala al completo" means no
// free places, while "Sala chiusa" means the gym has closed the room. Likewise, "Non iscritto a
// questa palestra" concerns one gym, and "Nessuna palestra collegata" means that no gym is linked
// at all.
std::span<const EnglishRow> englishRowsGymAccess() { return kEnglishRowsGymAccess; }

}  // namespace l10n
