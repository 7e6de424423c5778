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
};

}  // namespace

std::span<const EnglishRow> englishRowsSocial() { return kEnglishRowsSocial; }

}  // namespace l10n
