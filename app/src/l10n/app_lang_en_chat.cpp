/*
 * Supplies the English for the conversation, the composer, message requests, the inbox and the
 * new-chat sheet. As constant rows behind one function they need no set-up before use. Keys count
 * letter by letter, so "Nuova chat" and "Nuova Chat" are two rows whose English differs in the
 * same capital.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the chat: the conversation, its bubbles, the composer and
// its refusals, the inbox and the new-chat sheet.
constexpr EnglishRow kEnglishRowsChat[] = {
    // The conversation and its list.
    {"Utente", "User"},
    {"Nessun messaggio", "No messages"},
    {"Oggi", "Today"},
    {"Ieri", "Yesterday"},
    {"Tu", "You"},
    {"Inoltrato", "Forwarded"},
    {"Storia", "Story"},
    {"Messaggio eliminato", "Message deleted"},
    {"Messaggio non disponibile", "Message not available"},
    {"Documento", "Document"},
    {"Contatto", "Contact"},
    {"Contatto · tocca per vedere il profilo", "Contact · tap to see the profile"},
    {"Messaggio vocale", "Voice message"},
    {"Invio in corso…", "Sending…"},
    {"Impossibile aprire il documento", "Couldn't open the document"},
    {"Impossibile reagire", "Couldn't react"},
    {"Il messaggio è già in invio: non si può più fermare", "The message is already being sent: it can no longer be stopped"},
    {"Voto non registrato. Riprova.", "The vote was not recorded. Try again."},
    // The composer and sending.
    {"Scrivi un messaggio...", "Write a message..."},
    {"Stai rispondendo a te", "Replying to yourself"},
    {"Stai rispondendo a {n}", "Replying to {n}"},
    {"Errore invio messaggio", "Couldn't send the message"},
    {"Errore invio GIF", "Couldn't send the GIF"},
    {"Errore invio sticker", "Couldn't send the sticker"},
    {"Sticker troppo grande (max 1 MB)", "Sticker too large (max 1 MB)"},
    {"Caricamento chat in corso, riprova tra un attimo", "Loading the chat, try again in a moment"},
    // Message requests.
    {"Rifiutare la richiesta?", "Decline the request?"},
    {"{n} non potrà più scriverti.", "{n} won't be able to write to you anymore."},
    {"Rifiuta", "Decline"},
    {"Non è stato possibile rispondere alla richiesta. Riprova.", "Couldn't answer the request. Try again."},
    {"{n} ha rifiutato la tua richiesta di messaggio.", "{n} declined your message request."},
    {"Richiesta inviata: potrai scrivere ancora quando {n} la accetta.",
     "Request sent: you can write again once {n} accepts it."},
    // The inbox and the new-chat sheet.
    {"Messaggi", "Messages"},
    {"Nuova chat", "New chat"},
    {"Cancella la ricerca", "Clear the search"},
    {"Richieste · {n}", "Requests · {n}"},
    {"Cerca conversazione...", "Search conversations..."},
    {"Nessuna conversazione", "No conversations"},
    {"Nessun risultato", "No results"},
    {"Nuova Chat", "New Chat"},
    {"Cerca amico...", "Search friends..."},
    {"Nessun amico aggiunto", "No friends added yet"},
    {"Dieta", "Diet"},
};

}  // namespace

// Replying to oneself has its own row because filling {n} in "Stai rispondendo a {n}" with the
// Italian "te" would give "Replying to te". In other rows {n} is a number: 4 turns "Richieste ·
// {n}" into "Requests · 4". The sticker limit is written out as "max 1 MB" rather than passed as a
// marker, so a change of that figure has to be made in the Italian key, in the English text and in
// the code that passes the key, or the row no longer matches.
std::span<const EnglishRow> englishRowsChat() { return kEnglishRowsChat; }

}  // namespace l10n
