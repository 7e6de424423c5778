/*
 * Words the steps of accepting a gym invitation in English, from the offer through the paperwork
 * to the choice of payment, as constant text pairs. The texts describe an order: the staff confirm
 * the documents first, and payment comes after. The table itself keeps no state and enforces no
 * order; it only returns its rows through the accessor. Online card, card at the desk and cash
 * each have a title, a hint and a longer instruction, so a change to one method touches several
 * rows.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// The invited person's side of a gym invitation: the invitation dialog and
// the payment method picker (the desk's sheets stay Italian).
constexpr EnglishRow kEnglishRowsGymInvites[] = {
    {"Invito ricevuto", "Invitation received"},
    {"Piano proposto", "Plan offered"},
    {"Da {s}", "From {s}"},
    {"In attesa della conferma", "Waiting for confirmation"},
    {"Recati al banco e firma i documenti.\nLo staff confermerà qui e potrai pagare.",
     "Go to the front desk and sign the paperwork.\nThe staff will confirm here and you can pay."},
    {"Documenti confermati!", "Paperwork confirmed!"},
    {"Scegli come pagare", "Choose how to pay"},
    {"Paga online con carta", "Pay online by card"},
    {"Stripe Checkout nel browser", "Stripe Checkout in the browser"},
    {"Paga al banco (POS)", "Pay at the desk (card terminal)"},
    {"Chiedi allo staff di addebitare la tua carta", "Ask the staff to charge your card"},
    {"Paga in contanti", "Pay in cash"},
    {"Porta il contante allo staff in palestra", "Bring the cash to the staff at the gym"},
    {"Invito non disponibile", "Invitation not available"},
    {"Invito non più disponibile", "Invitation no longer available"},
    {"Impossibile accettare l'invito", "Could not accept the invitation"},
    {"Impossibile rifiutare l'invito", "Could not decline the invitation"},
    {"Invito rifiutato", "Invitation declined"},
    {"Rifiuta invito", "Decline invitation"},
    {"Vai in palestra con il contante — lo staff registrerà il pagamento.",
     "Go to the gym with the cash — the staff will record the payment."},
    {"Recati al banco — lo staff completerà il pagamento con il POS.",
     "Go to the front desk — the staff will complete the payment on the card terminal."},
    {"Ora sei membro della palestra. Buon allenamento!", "You are now a member of the gym. Enjoy your workouts!"},
    {"Sei iscritto!", "You're in!"},
    {"Pagando online con carta", "Paying online by card"},
    {"Paga con carta online", "Pay by card online"},
    {"Apri Stripe Checkout dal browser. Riceverai una ricevuta via email.",
     "Open Stripe Checkout in the browser. You will get a receipt by e-mail."},
    {"Vai in palestra e chiedi allo staff di addebitare la tua carta sul lettore POS.",
     "Go to the gym and ask the staff to charge your card on the card terminal."},
    {"Non disponibile per questa palestra", "Not available for this gym"},
    {"Nessun metodo di pagamento disponibile per questa palestra. Contatta lo staff.",
     "No payment method is available for this gym. Contact the staff."},
    {"gymInvite|Errore nel caricamento", "Could not load"},
    {"URL di checkout mancante", "Checkout address missing"},
    {"Impossibile aprire il browser", "Could not open the browser"},
    {"Errore nell'avvio del pagamento", "Could not start the payment"},
    {"/mese", "/month"},
    {" / 3 mesi", " / 3 months"},
    {" / 6 mesi", " / 6 months"},
};

}  // namespace

// The view includes one row whose Italian side carries the prefix "gymInvite|". The prefix makes
// that text differ from the plain "Errore nel caricamento" of the home table, so the same Italian
// words can read "Could not load" here and "Loading error" there. The English side has no prefix,
// as it would be shown. The price periods are endings with their own spacing: after 40, "/month"
// gives "40/month", and after 110, " / 3 months" gives "110 / 3 months". Dropping the leading
// space would change the second.
std::span<const EnglishRow> englishRowsGymInvites() { return kEnglishRowsGymInvites; }

}  // namespace l10n
