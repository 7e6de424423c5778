/*
 * Translates the panel where a professional answers bookings, records payments, replies to plan
 * change requests and manages the invite link. Several outcomes are worded apart because they mean
 * different things for the client: a declined booking has one text with a refund and one without,
 * and an unconfirmed answer has its own notice pointing to "Verifica". That notice quotes the
 * button's name, rendered as “Verify”, so the label and the notice must use the same word. The
 * rows are immutable and leave the table through one accessor.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of a professional's requests and payments panel, the clients'
// plan change requests and the trainer's invite link.
constexpr EnglishRow kEnglishRowsProRequests[] = {
    {"Prenotazioni in attesa", "Bookings to answer"},
    {"Esito non confermato", "Outcome not confirmed"},
    {"La risposta potrebbe essere già registrata: «Verifica» controlla le richieste in attesa.",
     "Your answer may already be recorded: “Verify” checks the bookings still waiting."},
    {"Verifica in corso…", "Checking…"},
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
    {"Confermi di aver incassato", "Confirm you collected"},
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
    {"Il tuo link invito", "Your invite link"},
    {"Chi lo apre scarica l'app e, appena registrato, entra tra i tuoi utenti. Non serve una palestra.",
     "Whoever opens it downloads the app and, once registered, joins your clients. No gym needed."},
    {"Non riesco a caricare il link. Riprova.", "Couldn't load the link. Try again."},
    {"Android", "Android"},
    {"iPhone", "iPhone"},
    {"Codice", "Code"},
    {" copiato", " copied"},
    {"Link Android", "Android link"},
    {"Link iPhone", "iPhone link"},
    {"Il link generico riconosce il telefono da solo. Quelli per Android e iPhone portano dritti allo store.",
     "The generic link recognises the phone by itself. The Android and iPhone ones go straight to the store."},
    {"Arrivati dal link", "Joined through the link"},
    {"Ancora nessuno. Manda il link: appena qualcuno si registra lo vedi qui e in Utenti.",
     "Nobody yet. Send the link: as soon as someone registers you'll see them here and in Clients."},
    {"dal", "since"},
    {"Togli dai miei utenti", "Remove from my clients"},
    {"Togli {n} dai miei utenti", "Remove {n} from my clients"},
    {"Il link attuale smette di funzionare. Chi è già entrato dai tuoi utenti resta.",
     "The current link stops working. Clients who already joined stay."},
    {"Nuovo link pronto", "New link ready"},
    {"Non è stato possibile rigenerare il link.", "The link couldn't be renewed."},
    {"Togliere {name}?", "Remove {name}?"},
    {"Sparisce dai tuoi utenti. Potrà rientrare riaprendo il tuo link.", "They leave your clients. They can come back by opening your link again."},
    {"Togli", "Remove"},
    {"Non è stato possibile togliere l'utente.", "The client couldn't be removed."},
    {"Ciao! Ti invito a seguire i miei allenamenti su Movara Fit. Apri questo link dal telefono: scarichi l'app e ti ritrovi subito tra i miei utenti.",
     "Hi! I'm inviting you to follow my workouts on Movara Fit. Open this link on your phone: you download the app and you're straight among my clients."},
};

}  // namespace

// Returns a view of the table, not a copy; its size follows the array when rows are added. Many
// entries are pieces joined to other text, and their outer spaces matter in both languages: 3
// followed by " gg fa" reads "3 days ago", and "Registra " keeps a trailing space for what comes
// after it. Summaries of several names have two forms, since a single extra one is worded
// differently: one more gives "{n} and one more", while k = 3 gives "{n} and 3 more". Here {n}
// stands for a name, not a number.
std::span<const EnglishRow> englishRowsProRequests() { return kEnglishRowsProRequests; }

}  // namespace l10n
