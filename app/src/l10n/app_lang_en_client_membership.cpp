/*
 * Pairs Italian texts with English ones in a constant array that a single function exposes for
 * reading. Several pairs of rows say nearly the same thing and differ in a full stop, a capital or
 * a missing date, because one serves as a whole sentence and the other as a fragment or as the
 * wording for when no date is given. They have to stay separate, since each English half copies
 * the form of its Italian half. Nothing is formatted here: dates, counts and names go into the
 * braces later, in the code that uses the view.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts, written exactly as the code passes them.
constexpr EnglishRow kEnglishRowsClientMembership[] = {
    // The subscriptions page's rows: gym membership, professionals' plans, receipts.
    {"Impossibile caricare", "Could not load"},
    {"a settimana", "a week"},
    {"Nessuna palestra", "No gym"},
    {"Quando entri in una palestra, il suo abbonamento compare qui.", "When you join a gym, its membership shows here."},
    {"Sei iscritto: l'abbonamento lo paghi in palestra.", "You are a member: you pay the membership at the gym."},
    {"Abbonamento attivo", "Active membership"},
    {"Gestisci", "Manage"},
    {"Rinnovo", "Renewal"},
    {"Disdetto: finisce il {d}.", "Cancelled: ends on {d}."},
    {"Si rinnova il {d}.", "Renews on {d}."},
    {"la palestra", "the gym"},
    {"Esci dalla palestra", "Leave the gym"},
    {"Uscire da {gym}?", "Leave {gym}?"},
    {"Non sarai più iscritto alla palestra e perderai il trainer e il nutrizionista assegnati, insieme ai loro programmi.",
     "You will no longer be a member of the gym and will lose your assigned trainer and nutritionist, with their programmes."},
    {"Impossibile uscire dalla palestra", "Could not leave the gym"},
    {"Sei uscito dalla palestra.", "You left the gym."},
    {"Piani dei trainer", "Trainer plans"},
    {"Nessun trainer personale", "No personal trainer"},
    {"I piani dei trainer si scelgono dal loro profilo.", "Trainer plans are chosen from their profile."},
    {"Disdetto: finisce il {d}", "Cancelled: ends on {d}"},
    {"Disdetto", "Cancelled"},
    {"si rinnova il {d}", "renews on {d}"},
    {"Annulla il piano", "Cancel the plan"},
    {"Annullare il piano?", "Cancel the plan?"},
    {"Resta attivo fino al {d}, poi si chiude e non paghi più.", "It stays active until {d}, then it ends and you pay no more."},
    {"Resta attivo fino alla fine del periodo già pagato, poi si chiude e non paghi più.",
     "It stays active until the end of the period already paid, then it ends and you pay no more."},
    {"Avrai accesso al piano fino al {d}.", "You will have access to the plan until {d}."},
    {"Nessuna ricevuta", "No receipts"},
    {"Le ricevute dei pagamenti fatti in app compaiono qui.", "Receipts of payments made in the app show here."},
    {"Mostra tutte ({n})", "Show all ({n})"},
    {"Impossibile aprire la ricevuta", "Could not open the receipt"},
    // The gym subscription and payment history sheets.
    {"Storico pagamenti", "Payment history"},
    {"Errore nel caricamento.", "Loading failed."},
    {"Nessun pagamento trovato.", "No payments found."},
    {"Abbonamento palestra", "Gym membership"},
    {"Impossibile aprire il checkout", "Could not open the checkout"},
    {"Annulla abbonamento", "Cancel membership"},
    {"Cancellazione già programmata", "Cancellation already scheduled"},
    {"Prossimo rinnovo", "Next renewal"},
    {"Periodo di prova fino al", "Trial until"},
    {"Nessun abbonamento attivo. Riprendi qui sotto:", "No active membership. Resume below:"},
    {"Rinnova con Stripe", "Renew with Stripe"},
    {"Pagamento in ritardo", "Payment overdue"},
    // The medical certificate sheet.
    {"Certificato Medico", "Medical Certificate"},
    {"Il certificato medico sportivo è obbligatorio per allenarsi", "A sports medical certificate is required to train"},
    {"Immagine non leggibile", "The picture cannot be read"},
    {"Scadenza certificato", "Certificate expiry"},
    {"Certificato caricato! In attesa di approvazione.", "Certificate uploaded! Waiting for approval."},
    {"Nessun file disponibile", "No file available"},
    {"Impossibile aprire il file", "Could not open the file"},
    {"Nessun certificato caricato", "No certificate uploaded"},
    {"Carica il tuo certificato medico sportivo.\nSarà verificato dallo staff della palestra.",
     "Upload your sports medical certificate.\nThe gym's staff will check it."},
    {"Carica Certificato", "Upload Certificate"},
    {"Visualizza", "View"},
    {"Carica Nuovo Certificato", "Upload New Certificate"},
    {"Sostituisci Certificato", "Replace Certificate"},
    {"In attesa di verifica", "Waiting for review"},
    {"Approvato", "Approved"},
    {"Scadenza: {d}", "Expires: {d}"},
    {"Lo staff verificherà il tuo certificato a breve.", "The staff will check your certificate soon."},
    {"Valido", "Valid"},
};

}  // namespace

// Before merging rows that look alike, compare them closely: "Si rinnova il {d}." is a sentence
// and "si rinnova il {d}" a piece for use within a line. A plan without an end date can use the
// row that speaks of the period already paid, so {d} is not left empty. "la palestra" fits the
// {gym} marker: "Uscire da {gym}?" then becomes "Leave the gym?" in English, which is why its
// English half has a small "the". The \n in the certificate text is a real line break in both
// halves, so editing one half means keeping the break in the other.
std::span<const EnglishRow> englishRowsClientMembership() { return kEnglishRowsClientMembership; }

}  // namespace l10n
