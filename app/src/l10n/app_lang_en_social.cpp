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
};

}  // namespace

std::span<const EnglishRow> englishRowsSocial() { return kEnglishRowsSocial; }

}  // namespace l10n
