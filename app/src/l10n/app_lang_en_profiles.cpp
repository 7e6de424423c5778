/*
 * Keeps the English texts for a person's public page: following and friendship, blocking and
 * reporting, and a trainer's paid plans from joining to cancelling and resuming. Similar Italian
 * words are separated by context: "annullare" becomes "withdraw" for a friend request but "cancel"
 * for a subscription, so a new row should follow the group it belongs to. Actions tend to have a
 * separate text for failure, so the page can say which step did not work. The data is constant and
 * shared read-only through the function below it.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of people's public pages, their trainer plans and the follow lists.
constexpr EnglishRow kEnglishRowsProfiles[] = {
    // The page and its states.
    {"Impossibile caricare il profilo", "Could not load the profile"},
    {"Impossibile aggiornare il profilo", "Could not refresh the profile"},
    {"Profilo privato", "Private profile"},
    {"Seguaci", "Followers"},
    {"Seguiti", "Following"},
    {"Seguito", "Following"},
    {"Informazioni", "About"},
    {"Silenziato", "Muted"},
    {"Limitato", "Restricted"},
    {"Nessuna menzione", "No mentions"},
    {"Impossibile caricare le menzioni", "Could not load the mentions"},
    {"Hai bloccato @{u}", "You blocked @{u}"},
    {"Non vedete più i contenuti l'uno dell'altro.", "You no longer see each other's content."},
    // Friendship, messages and safety.
    {"Aggiungi amico", "Add friend"},
    {"Richiesta inviata — tocca per annullare", "Request sent — tap to withdraw"},
    {"Accetta richiesta di amicizia", "Accept friend request"},
    {"Annullare la richiesta?", "Withdraw the request?"},
    {"Annullerai la tua richiesta di amicizia.", "Your friend request will be withdrawn."},
    {"Impossibile aprire la conversazione", "Could not open the conversation"},
    {"Impossibile inviare la richiesta", "Could not send the request"},
    {"Impossibile accettare la richiesta", "Could not accept the request"},
    {"Impossibile annullare la richiesta", "Could not withdraw the request"},
    {"Riattiva audio", "Unmute"},
    {"Limita", "Restrict"},
    {"Rimuovi limite", "Unrestrict"},
    {"Bloccare @{u}?", "Block @{u}?"},
    {"Non vedrete più i contenuti l'uno dell'altro. Verrai anche rimosso dalla lista amici.",
     "You will no longer see each other's content. You will also be removed from each other's friends."},
    {"Segnala @{u}", "Report @{u}"},
    {"Spam", "Spam"},
    {"Molestia o bullismo", "Harassment or bullying"},
    {"Discorso d'odio o discriminazione", "Hate speech or discrimination"},
    {"Nudità o contenuto sessuale", "Nudity or sexual content"},
    {"Violenza o minacce", "Violence or threats"},
    {"Impersonificazione", "Impersonation"},
    {"Segnalazione inviata. Grazie.", "Report sent. Thank you."},
    {"Impossibile inviare la segnalazione", "Could not send the report"},
    // The trainer's block and plans.
    {"Vedi piani", "See plans"},
    {"Clienti attuali", "Current clients"},
    {"Clienti allenati", "Clients trained"},
    {"Attivi ora", "Active now"},
    {"Programmi in evidenza", "Featured programmes"},
    {"Programma non più disponibile", "Programme no longer available"},
    {"Impossibile caricare la lista", "Could not load the list"},
    {"Attuali", "Current"},
    {"Allenati", "Trained"},
    {"Richieste e incassi", "Requests and income"},
    {"Piani di {n}", "{n}'s plans"},
    {"Piani disponibili", "Available plans"},
    {"In scadenza", "Ending"},
    {"Disdetto: resta attivo fino al {d}.", "Cancelled: active until {d}."},
    {"Disdetto: resta attivo fino alla fine del periodo pagato.", "Cancelled: active until the end of the paid period."},
    {"Sei iscritto a \"{p}\". Buon allenamento!", "You joined \"{p}\". Enjoy your training!"},
    {"Iscrizione attiva!", "Subscription active!"},
    {"Vai al mio piano", "Go to my plan"},
    {"Iscrizione attiva, ma non sono riuscito a registrare il consenso. Riprova da Impostazioni → Gestione Consensi.",
     "Subscription active, but the consent could not be saved. Try again from Settings → Consent management."},
    {"Cancellazione già programmata.", "Cancellation already scheduled."},
    {"Conferma annullamento", "Confirm cancellation"},
    {"Annullamento in corso", "Cancelling"},
    {"Avrai accesso fino alla fine del periodo pagato.", "You keep access until the end of the paid period."},
    {"Cancellazione programmata", "Cancellation scheduled"},
    {"Piano riattivato: si rinnova come prima.", "Plan resumed: it renews as before."},
    {"Non sono riuscito a riattivarlo. Riprova.", "Could not resume it. Try again."},
};

}  // namespace

// Makes the rows readable outside this source file without copying them, and without any
// initialisation order to respect, since they are built at compile time. Two Italian texts may
// share one translation, as "Seguiti" and "Seguito" both give "Following", so the English column
// can't be used to find its way back to the Italian. A cancelled plan has a row with {d} for a
// known end date and another that names the end of the paid period instead. {n} moves to the front
// in "{n}'s plans", which works because markers go by name and not by position.
std::span<const EnglishRow> englishRowsProfiles() { return kEnglishRowsProfiles; }

}  // namespace l10n
