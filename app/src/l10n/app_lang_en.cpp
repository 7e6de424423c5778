/*
 * Holds the English rows for the program's shell, sign-in and REST error messages, and gathers the
 * tables of all the listed areas into one list. Each area keeps its rows in a constant array and
 * hands out a std::span over it, so the list refers to the text instead of copying it. Nothing
 * here searches or fills in a row: a row pairs an Italian key with its English text, and markers
 * such as {n} or {url} are left for whoever uses the text. The position of an area in the list
 * matters, because it settles which row counts when two areas share a key.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts, written exactly as the code passes them.
constexpr EnglishRow kEnglishRowsShell[] = {
    // Language and shared wording.
    {"Lingua", "Language"},
    {"Scegli la lingua dell'app", "Choose the app language"},
    {"PERSONE DA SEGUIRE", "PEOPLE TO FOLLOW"},
    {"Aggiungi ({n})", "Add ({n})"},
    {"{p}% completato", "{p}% complete"},
    {"{n} kcal rimanenti", "{n} kcal left"},
    {"1 alimento", "1 food"},
    {"{n} alimenti", "{n} foods"},
    {"Tutti i piani", "All plans"},
    {"oggi", "today"},

    // Program window.
    {"Connessione al server…", "Connecting to the server…"},
    {"Connesso a {url}", "Connected to {url}"},
    {"Server non raggiungibile ({url})", "Server unreachable ({url})"},

    // Session and sign-in messages.
    {"Sei stato disconnesso perché il tuo account è stato usato su un altro dispositivo.",
     "You were signed out because your account was used on another device."},
    {"Email verificata!", "Email verified!"},
    {"Link di verifica scaduto. Accedi manualmente per continuare.",
     "Verification link expired. Sign in manually to continue."},
    {"Link di accesso scaduto. Accedi con la nuova password.", "Sign-in link expired. Sign in with the new password."},
    {"Impossibile connettersi al server. Verifica la connessione.",
     "Unable to connect to the server. Check your connection."},
    {"Il server non risponde. Riprova.", "The server is not responding. Try again."},
    {"Username o email già registrati: hai già un account? Usa Accedi.",
     "Username or email already registered: already have an account? Use Sign in."},
    {"La password non soddisfa i requisiti", "The password does not meet the requirements"},
    {"Dati non validi", "Invalid data"},
    {"Credenziali non valide", "Invalid credentials"},
    {"Username o password non validi", "Invalid username or password"},
    {"Account in attesa di approvazione", "Account awaiting approval"},
    {"Dati mancanti o non validi", "Missing or invalid data"},
    {"Errore del server. Riprova più tardi.", "Server error. Try again later."},
    {"Errore di connessione", "Connection error"},
    {"Errore durante la registrazione", "Error during registration"},
    {"Errore durante il login", "Error during login"},

    // Error texts of the REST calls.
    {"Errore sconosciuto", "Unknown error"},
    {"Errore server (", "Server error ("},
    {"Impossibile raggiungere il server. Controlla la connessione.", "Can't reach the server. Check your connection."},
    {"Il server non ha risposto in tempo. Riprova.", "The server didn't answer in time. Try again."},
    {"Connessione non sicura: il certificato del server non è valido.", "Insecure connection: the server's certificate is not valid."},
};

}  // namespace

// The array converts to a span that carries its own length, so a row can be added or removed
// without updating a count. The array has static storage duration, so the span stays valid after
// the return and for the rest of the run. Singular and plural need separate keys here: "1
// alimento" has its own row because "{n} alimenti" filled with 1 would read "1 foods".
std::span<const EnglishRow> englishRowsShell() { return kEnglishRowsShell; }

// Builds a new QList on each call; what is copied is a pointer and a length per area, not the
// rows. An area that is declared and defined but not listed here still compiles, yet its rows stay
// out of the result. An area that is listed but has no definition fails at link time.
QList<std::span<const EnglishRow>> englishTables() {
    // The order is part of the result. "Continua" stands in both the account and the booking rows,
    // and booking comes later, so its row is the one that counts; changing only the account row
    // would have no effect. The field-error key with {f} and {m} is likewise in the card payment
    // and booking rows, with booking later again. These pairs carry the same English today, so
    // keep them equal when editing, and check for shared keys before moving an entry.
    return {
        englishRowsStatusWords(),
        englishRowsShell(),
        englishRowsMedia(),
        englishRowsNotifications(),
        englishRowsSession(),
        englishRowsWorkout(),
        englishRowsNavigation(),
        englishRowsShells(),
        englishRowsAccount(),
        englishRowsPlanTools(),
        englishRowsTrainerLibraryForms(),
        englishRowsWorkouts(),
        englishRowsClientSettings(),
        englishRowsTrainerSettings(),
        englishRowsClientMembership(),
        englishRowsPlans(),
        englishRowsClientBuilder(),
        englishRowsHome(),
        englishRowsDashboard(),
        englishRowsLeague(),
        englishRowsLibrary(),
        englishRowsHomePanels(),
        englishRowsProgress(),
        englishRowsProgressPage(),
        englishRowsProgressPhotos(),
        englishRowsPhotoCompare(),
        englishRowsChat(),
        englishRowsSocial(),
        englishRowsProfiles(),
        englishRowsChatAddons(),
        englishRowsChatMedia(),
        englishRowsChatCards(),
        englishRowsDesk(),
        englishRowsCardPayments(),
        englishRowsGymAccess(),
        englishRowsGymInvites(),
        englishRowsGymMembership(),
        englishRowsGymPage(),
        englishRowsBooking(),
        englishRowsClientBookings(),
        englishRowsCourses(),
        englishRowsCourseCalendar(),
        englishRowsDiet(),
        englishRowsMeals(),
        englishRowsDietGoals(),
        englishRowsTrainerClients(),
        englishRowsCoach(),
        englishRowsCommunity(),
        englishRowsCommunityPosts(),
        englishRowsCommunityShare(),
        englishRowsCommunitySide(),
        englishRowsClientRecord(),
        englishRowsProAgenda(),
        englishRowsProRequests(),
        englishRowsShifts(),
    };
}

}  // namespace l10n
