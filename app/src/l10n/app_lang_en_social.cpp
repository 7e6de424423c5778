/*
 * Pairs the Italian texts for notifications, friends and member profiles with their English and
 * returns the constant table as a span. Different Italian keys may lead to the same English:
 * "Richiesta amicizia" and "Richiesta di amicizia" both become "Friend request". Each spelling
 * needs its own row, because the match is on the Italian text and not on its meaning.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the notifications list, friends and gym membership.
constexpr EnglishRow kEnglishRowsSocial[] = {
    // The categories of the notifications.
    {"Pagamenti", "Payments"},
    {"Certificato", "Certificate"},
    {"Incasso", "Payment received"},
    {"Nutrizione", "Nutrition"},
    {"Commento", "Comment"},
    {"Menzione", "Mention"},
    {"Invito", "Invitation"},
    {"Richiesta amicizia", "Friend request"},
    {"Corso da approvare", "Course to approve"},
    {"Corso approvato", "Course approved"},
    {"Accesso palestra", "Gym access"},
    {"Benvenuto", "Welcome"},
    {"Sicurezza", "Security"},
    {"Credenziali", "Credentials"},
    {"Segnalazione", "Report"},
    {"Traguardo", "Milestone"},
    {"Notifica", "Notification"},
    // The notifications list and its waiting-list offer.
    {"Segna tutte lette", "Mark all read"},
    {"Nessuna notifica", "No notifications"},
    {"Preferenze notifiche", "Notification preferences"},
    {"Posto disponibile", "Spot available"},
    {"Prendi il posto", "Take the spot"},
    {"Posto confermato!", "Spot confirmed!"},
    {"Un posto si è liberato per il corso. Vuoi prenderlo?", "A spot has opened up in the course. Do you want it?"},
    // Friends and friend requests.
    {"Richiesta accettata!", "Request accepted!"},
    {"Richiesta rifiutata", "Request declined"},
    {"Richiesta annullata", "Request withdrawn"},
    {"Rimuovi amico", "Remove friend"},
    {"Vuoi rimuovere {n} dalla lista amici?", "Remove {n} from your friends?"},
    {"Amico rimosso", "Friend removed"},
    {"Nessun amico ancora", "No friends yet"},
    {"Nessuna richiesta", "No requests"},
    {"Errore", "Error"},
    // A member's profile sheet.
    {"Salute", "Health"},
    {"Richiesta Inviata", "Request sent"},
    {"Accetta Richiesta", "Accept request"},
    {"Amici ✓", "Friends ✓"},
    {"Aggiungi Amico", "Add friend"},
    {"Nessun dato forza", "No strength data"},
    {"Parte Superiore", "Upper body"},
    {"Parte Inferiore", "Lower body"},
    {"Ob: {g}%", "Goal: {g}%"},
    {"Nessun dato peso", "No weight data"},
    {"Peso Attuale: {w} kg", "Current weight: {w} kg"},
    {"Nessun dato salute", "No health data"},
    {"Punteggio: {s}", "Score: {s}"},
    {"Media: {v}", "Average: {v}"},
    {"Messaggio opzionale...", "Optional message..."},
    {"Invia Richiesta", "Send request"},
    {"Richiesta di amicizia", "Friend request"},
    {"Errore invio richiesta", "Could not send the request"},
};

}  // namespace

// Signs and units around a slot belong to the text, so the caller supplies the bare value: 80 for
// {g} turns "Ob: {g}%" into "Goal: 80%", and a value that already had its percent sign would show
// two. The tick in "Amici ✓" is part of the key as well, which keeps it apart from the plain
// "Amici" of the shells table.
std::span<const EnglishRow> englishRowsSocial() { return kEnglishRowsSocial; }

}  // namespace l10n
