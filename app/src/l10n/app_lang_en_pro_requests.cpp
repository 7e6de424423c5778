#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of a professional's requests and payments panel, the clients'
// plan change requests and the trainer's invite link.
constexpr EnglishRow kEnglishRowsProRequests[] = {
    {"Prenotazioni in attesa", "Bookings to answer"},
    {"Da incassare", "To collect"},
    {"Nessuna richiesta in sospeso", "No pending requests"},
    {"Prenotazioni e incassi in attesa compaiono qui.", "Bookings and payments waiting for you show up here."},
    {"Impossibile caricare le richieste", "Couldn't load your requests"},
    {"POS", "Card terminal"},
    {"Bonifico", "Bank transfer"},
    {" gg fa", " days ago"},
    {"Registra ", "Record "},
    {"Appuntamento confermato", "Session confirmed"},
    {"Rifiuta prenotazione", "Decline booking"},
    {"Motivo (opzionale)", "Reason (optional)"},
    {"Il pagamento verrà rimborsato automaticamente", "The payment will be refunded automatically"},
    {"Prenotazione rifiutata", "Booking declined"},
    {"Prenotazione rifiutata — rimborso effettuato", "Booking declined — payment refunded"},
    {"Confermi di aver incassato €", "Confirm you collected €"},
    {" da ", " from "},
    {"Registra pagamento", "Record payment"},
    {"Pagamento registrato: ", "Payment recorded: "},
    {" alle ", " at "},
    {"{n} e un altro", "{n} and one more"},
    {"{n} e altri {k}", "{n} and {k} more"},
    {"Nessun motivo indicato", "No reason given"},
    {"COSA CHIEDE", "WHAT THEY ASK"},
    {"LA MODIFICA CHIESTA", "THE CHANGE ASKED FOR"},
    {"Nessun testo", "No text"},
    {"Rispondi al cliente (facoltativo)", "Reply to the client (optional)"},
    {"La tua risposta arriva al cliente insieme all'esito. Approvare non cambia il piano: la modifica la fai tu nell'editor.",
     "Your reply reaches the client with the outcome. Approving doesn't change the plan: you make the change in the editor."},
    {"Richiesta di modifica", "Change request"},
    {"Vuole cambiare: {n}", "Wants to change: {n}"},
    {"Tocca per leggere la richiesta", "Tap to read the request"},
};

}  // namespace

std::span<const EnglishRow> englishRowsProRequests() { return kEnglishRowsProRequests; }

}  // namespace l10n
