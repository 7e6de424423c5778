/*
 * Pairs the Italian texts of the shells, the side panel and the shared openers with their English
 * and returns them as a span. "OK" and "Account" read the same in both languages and still have
 * their rows, so the table covers them like the rest.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the role shells, the side panel and the shared openers.
constexpr EnglishRow kEnglishRowsShells[] = {
    {"Questa sezione sarà disponibile a breve.", "This section will be available soon."},
    {"Disponibile solo su mobile", "Available on mobile only"},
    {"Gli allenamenti possono essere avviati solo dall'app mobile. Apri Movara Fit sul telefono per iniziare.",
     "Workouts can only be started from the mobile app. Open Movara Fit on your phone to begin."},
    {"OK", "OK"},
    {"Prenota", "Book"},
    {"Notifiche", "Notifications"},
    {"Messaggi", "Messages"},
    {"Amici", "Friends"},
    {"Esci", "Sign out"},
    {"Cliente", "Client"},
    {"MESSAGGI RAPIDI", "QUICK MESSAGES"},
    {"Impostazioni", "Settings"},
    {"Account", "Account"},
    {"Segnala un problema", "Report a problem"},
    {"Foto fisico", "Physique photo"},
    {"Uscita non riuscita. Riprova.", "Sign-out failed. Try again."},
    {"Richieste", "Requests"},
    {"Turni", "Shifts"},
    {"Promo / Evento", "Promo / Event"},
    {"Profilo utente", "User profile"},
    {"Palestra", "Gym"},
    {"Classifica", "Leaderboard"},
    {"Allenamenti", "Workouts"},
    {"Piano condiviso", "Shared plan"},
    {"Invito del trainer", "Trainer invite"},
    {"Pagina", "Page"},
};

}  // namespace

// Plain "Esci" means "Sign out" here, while leaving a workout uses the key "workout-exit|Esci" in
// the workout table. Without that context the two meanings would compete for one key.
std::span<const EnglishRow> englishRowsShells() { return kEnglishRowsShells; }

}  // namespace l10n
