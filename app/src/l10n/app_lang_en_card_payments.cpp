/*
 * Supplies the English for the card checkout and the promotion sheet, mostly messages about a
 * payment or discount whose outcome is failed, finished or still unknown. The rows sit in one
 * constant array exposed as a span, and the exact Italian sentence is what tells one outcome from
 * another.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the client's card checkout and the promotion sheet.
constexpr EnglishRow kEnglishRowsCardPayments[] = {
    {"Nessuna risposta di nuovo: l'esito dello sconto è ancora non confermato. Riprova tra poco.",
     "No answer again: the discount's outcome is still not confirmed. Try again shortly."},
    {"Esito non confermato: lo sconto potrebbe essere già applicato. «Riprova» invia di nuovo la stessa richiesta: lo sconto vale una volta sola.",
     "Outcome not confirmed: the discount may already be applied. \"Retry\" sends the same request again: the discount counts only once."},
    {"Esito non confermato: lo sconto potrebbe essere già applicato. «Riprova» invia di nuovo la stessa richiesta.",
     "Outcome not confirmed: the discount may already be applied. \"Retry\" sends the same request again."},
    {"Sessione di pagamento non disponibile.", "Payment session not available."},
    {"Impossibile aprire la pagina di pagamento.", "Could not open the payment page."},
    {"Campo \"{f}\" non valido: {m}", "Invalid field \"{f}\": {m}"},
    {"Connessione lenta o assente. Verifica la rete e riprova.", "Slow or missing connection. Check the network and try again."},
    {"Impossibile contattare il server. Verifica la connessione.", "Could not reach the server. Check the connection."},
    {"Errore {c} dal server. Riprova tra qualche istante.", "Server error {c}. Try again in a moment."},
    {"Errore durante il pagamento. Riprova.", "Something went wrong with the payment. Try again."},
    {"Ci vuole un istante — non chiudere l'app.", "This takes a moment — don't close the app."},
    {"Scaduta", "Expired"},
    {"Riscatti", "Redemptions"},
    {"Da {a}", "By {a}"},
    {"Già riscattata", "Already redeemed"},
    {"Piano abbonamento", "Membership plan"},
    {"Trainer inclusi", "Trainers included"},
    {"Applica al prossimo rinnovo", "Apply to the next renewal"},
    {"Applicato", "Applied"},
    {"Sconto applicato al prossimo rinnovo", "Discount applied to the next renewal"},
    {"Impossibile applicare lo sconto. Riprova più tardi.", "Could not apply the discount. Try again later."},
    {"Visita la palestra", "Visit the gym"},
    {"Visita il profilo", "Visit the profile"},
};

}  // namespace

// Two of the "Esito non confermato" keys are the same except for the closing clause, which says
// that the discount counts only once. Keep both rows: giving them one English text would either
// make that promise where the Italian doesn't, or drop it where it does. Markers may move within a
// sentence, as in "Errore {c} dal server", which with c as 503 reads "Server error 503."
std::span<const EnglishRow> englishRowsCardPayments() { return kEnglishRowsCardPayments; }

}  // namespace l10n
