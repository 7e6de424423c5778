#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts, written exactly as the code passes them.
constexpr EnglishRow kEnglishRowsSession[] = {
    // A sign-in without a system keyring.
    {"Portachiavi di sistema non disponibile: sei connesso, ma la sessione non verrà ricordata alla prossima apertura.",
     "System keyring not available: you are signed in, but the session will not be remembered next time."},
    // A workout session box that could not be opened.
    {"Archivio locale non disponibile: l'allenamento viene registrato, ma se chiudi il programma prima di finirlo non verrà ripreso.",
     "Local storage not available: the workout is recorded, but if you close the program before finishing it, it will not be resumed."},
    // The login page's biometric shortcut (its accessible name).
    {"Sblocco biometrico", "Biometric unlock"},
    // The account pages' biometric row on a computer without it.
    {"Non disponibile su questo computer", "Not available on this computer"},
    // A finished workout sent again after a restart and refused.
    {"Un allenamento concluso è stato rifiutato dal server: {detail}",
     "A finished workout was refused by the server: {detail}"},
    // Queued actions the backend refused.
    {"Un'azione salvata offline è stata rifiutata dal server e non è stata inviata.",
     "An action saved offline was refused by the server and was not sent."},
    {"{n} azioni salvate offline sono state rifiutate dal server e non sono state inviate.",
     "{n} actions saved offline were refused by the server and were not sent."},
    // An action that could not be kept for later.
    {"Impossibile salvare l'azione per l'invio successivo: spazio di archiviazione non disponibile.",
     "The action could not be saved to send later: storage is not available."},
};

}  // namespace

std::span<const EnglishRow> englishRowsSession() { return kEnglishRowsSession; }

}  // namespace l10n
