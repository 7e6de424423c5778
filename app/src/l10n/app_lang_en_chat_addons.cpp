/*
 * Holds a constant table that pairs Italian interface texts with their English versions, and hands
 * it out through one function as a read-only view. The function does no searching, filtering or
 * filling in, so matching a text and replacing its markers is left to whoever takes the view. The
 * table is built from constants at compile time and nothing here changes it, so no set-up call is
 * needed before reading it. It sits in an unnamed namespace, which makes the function at the end
 * the way in from other source files.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the conversation's add-ons: the attach menu and item
// picker, the poll composer, the forward picker, the emoji, GIF and sticker
// panel, the group and contact sheets, the camera and the request banner.
constexpr EnglishRow kEnglishRowsChatAddons[] = {
    // The attach menu and the item picker.
    {"Allega", "Attach"},
    {"Fotocamera", "Camera"},
    {"Videocamera", "Video camera"},
    {"Sondaggio", "Poll"},
    {"Workout", "Workout"},
    {"Split", "Split"},
    {"Post salvato", "Saved post"},
    {"Condividi contatto", "Share a contact"},
    {"Condividi workout", "Share a workout"},
    {"Condividi split", "Share a split"},
    {" allenamenti a settimana", " workouts a week"},
    {"Nessun workout da condividere", "No workout to share"},
    {"Nessuna split da condividere", "No split to share"},
    {"Nessun contatto: puoi condividere amici e follow reciproci", "No contacts: you can share friends and mutual follows"},
    {"Foto e video", "Photos and videos"},
    {"Impossibile aprire il file scelto", "Couldn't open the chosen file"},
    {"File troppo grande (max 50 MB)", "File too large (max 50 MB)"},
    {"Invio non ancora disponibile da questa versione", "Sending this is not available in this version yet"},
    {"Errore di caricamento", "Loading error"},
    {"Rispondi", "Reply"},
    // The poll composer.
    {"Crea sondaggio", "Create poll"},
    {"Domanda", "Question"},
    {"Aggiungi opzione", "Add option"},
    {"Selezione multipla", "Multiple choice"},
    {"Chi vota può scegliere più opzioni", "Voters can pick more than one option"},
    {"Opzioni duplicate", "Duplicate options"},
    // The forward picker.
    {"Inoltra a", "Forward to"},
    {"Inoltra", "Forward"},
    {"Inoltra ({n})", "Forward ({n})"},
    {"Invia ({n})", "Send ({n})"},
    // The emoji, GIF and sticker panel.
    {"Nessun emoji recente", "No recent emoji"},
    {"Cerca", "Search"},
    {"Cerca GIF", "Search GIFs"},
    {"Cerca sticker", "Search stickers"},
    {"Nessuna GIF", "No GIFs"},
    {"Nessuno sticker", "No stickers"},
    {"Nessuna GIF salvata", "No saved GIFs"},
    {"Nessuno sticker salvato", "No saved stickers"},
    {"Sticker non ancora disponibili", "Stickers not available yet"},
    {"Preferiti", "Favourites"},
    {"Aggiungi sticker", "Add a sticker"},
    {"Elimina sticker", "Delete sticker"},
    {"Eliminare lo sticker?", "Delete the sticker?"},
    {"Impossibile eliminare", "Couldn't delete"},
    {"Immagine non valida per uno sticker", "This picture can't be a sticker"},
    {"Caricamento sticker non riuscito", "Sticker upload failed"},
    // Group creation and information.
    {"Nuovo gruppo", "New group"},
    {"Dettagli gruppo", "Group details"},
    {"Aggiungi amici per creare un gruppo", "Add friends to create a group"},
    {"Seleziona i membri", "Select the members"},
    {"Avanti ({n})", "Next ({n})"},
    {"Foto del gruppo (opzionale)", "Group photo (optional)"},
    {"Nome del gruppo", "Group name"},
    {"Descrizione (opzionale)", "Description (optional)"},
    {"Creazione gruppo fallita", "Group creation failed"},
    {"Gruppo", "Group"},
    {"Gruppo non disponibile", "Group not available"},
    {"Cambia foto", "Change photo"},
    {"Aggiungi descrizione", "Add a description"},
    {"Aggiungi membri", "Add members"},
    {"Tutti i tuoi amici sono già nel gruppo", "All your friends are already in the group"},
    {"Rinomina gruppo", "Rename group"},
    {"Descrizione del gruppo", "Group description"},
    {"Di cosa parla questo gruppo?", "What is this group about?"},
    {"Esci dal gruppo", "Leave group"},
    {"Uscire dal gruppo?", "Leave the group?"},
    {"Non riceverai più i messaggi di questo gruppo.", "You will no longer receive this group's messages."},
    {"Rendi admin", "Make admin"},
    {"Rimuovi dal gruppo", "Remove from group"},
    {"Vedi profilo", "View profile"},
    {"Messaggia", "Message"},
    {"Operazione non riuscita", "Something went wrong"},
    // The contact card, the avatar preview and muting.
    {"Silenzia", "Mute"},
    {"Riattiva", "Unmute"},
    {"Silenzia notifiche per...", "Mute notifications for..."},
    {"Finché non le riattivo", "Until I turn them back on"},
    {"Chat silenziata", "Chat muted"},
    {"Notifiche riattivate", "Notifications back on"},
    {"Blocca", "Block"},
    {"Sblocca", "Unblock"},
    {"Blocca {n}", "Block {n}"},
    {"Sblocca {n}", "Unblock {n}"},
    {"Bloccare {n}?", "Block {n}?"},
    {"Utente bloccato", "User blocked"},
    {"Utente sbloccato", "User unblocked"},
    {"Apri chat", "Open chat"},
    {"Info gruppo", "Group info"},
    // The chat camera and the request banner.
    {"Camera non disponibile", "Camera not available"},
    {"Nessuna fotocamera trovata su questo computer", "No camera found on this computer"},
    {"Scegli un'immagine", "Choose a picture"},
    {"{n} vuole scriverti. Rispondi o accetta per chattare liberamente.",
     "{n} wants to write to you. Reply or accept to chat freely."},
};

}  // namespace

// The view points at the array itself, which lives as long as the program, so a caller may keep
// it. Its length comes from the array type, so a new row needs no count changed. The Italian side
// holds the marker, not a value: "Inoltra ({n})" has to be matched first and filled afterwards,
// and with 3 the English reads "Forward (3)". The same {n} takes a number there but a name in
// "Bloccare {n}?". The space opening " allenamenti a settimana" belongs to the text: after "3" it
// gives "3 workouts a week", and without it the words would run together.
std::span<const EnglishRow> englishRowsChatAddons() { return kEnglishRowsChatAddons; }

}  // namespace l10n
