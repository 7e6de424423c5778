#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the chat's media, voice notes, message actions and shared
// content: uploads and their refusals, the recorder, the action menu,
// deleting, forwarding, sharing and saving, polls and cards.
constexpr EnglishRow kEnglishRowsChatMedia[] = {
    // Photos, videos and documents.
    {"Documenti", "Documents"},
    {"Video", "Video"},
    {"Documento troppo grande (max 10 MB)", "Document too large (max 10 MB)"},
    {"Impossibile aprire il documento scelto", "Couldn't open the chosen document"},
    {"Errore invio media", "Media not sent"},
    {"Il file non è salvato sul computer: chiudendo il programma andrà perso.", "The file is not saved on this computer: it will be lost when the program closes."},
    {"Nessuna connessione: media non inviato", "No connection: media not sent"},
    {"Invio non riuscito", "Not sent"},
    {"Il file non è più disponibile: sceglilo di nuovo", "The file is no longer available: choose it again"},

    // Voice notes.
    {"Registrando…", "Recording…"},
    {"Permesso microfono negato", "Microphone permission denied"},
    {"Impossibile registrare", "Cannot record"},
    {"Microfono non disponibile", "Microphone not available"},
    {"Registrazione troppo breve", "Recording too short"},
    {"Registrazione non riuscita", "Recording failed"},
    {"File audio vuoto", "Empty audio file"},
    {"Errore invio vocale", "Voice note not sent"},

    // The action menu.
    {"Copiato", "Copied"},
    {"Salva foto", "Save photo"},
    {"Salva video", "Save video"},
    {"Salva GIF nei preferiti", "Save GIF to favourites"},
    {"Rimuovi GIF dai preferiti", "Remove GIF from favourites"},
    {"Elimina per me", "Delete for me"},
    {"Elimina per tutti", "Delete for everyone"},

    // Deleting, forwarding, sharing and saving.
    {"Eliminare il messaggio?", "Delete the message?"},
    {"Verrà eliminato per te e per il destinatario.", "It will be deleted for you and for the recipient."},
    {"Inoltrato a {n} chat", "Forwarded to {n} chats"},
    {"Inoltrato a {n} chat, {f}", "Forwarded to {n} chats, {f}"},
    {"Condivisione non riuscita — copiato negli appunti", "Sharing failed — copied to the clipboard"},
    {"Piano alimentare", "Meal plan"},
    {"Salvataggio in corso...", "Saving..."},
    {"Salvato in {f}", "Saved in {f}"},
    {"Permesso galleria negato", "Access to pictures denied"},
    {"Errore galleria: {e}", "Pictures error: {e}"},
    {"Salvataggio fallito", "Saving failed"},

    // Shared content and polls.
    {"Errore invio", "Not sent"},
    {"Workout non condivisibile", "This workout can't be shared"},
    {"Split non condivisibile", "This split can't be shared"},
    {"Impossibile caricare la dieta, riprova", "Couldn't load the diet, try again"},
    {"Imposta prima i tuoi obiettivi dieta", "Set your diet goals first"},
    {"· selezione multipla", "· multiple choice"},

    // A group's "Esci" leaves the group (in the shells it signs out).
    {"group-leave|Esci", "Leave"},
};

}  // namespace

std::span<const EnglishRow> englishRowsChatMedia() { return kEnglishRowsChatMedia; }

}  // namespace l10n
