/*
 * Offers a constant list of Italian and English text pairs through one function that returns a
 * view of it. The entries range from one-word labels to a notice of several paragraphs, and all
 * have the same two-part form, so a reader of the view needs no special case for length. Long
 * texts are written as neighbouring string literals, which the compiler joins into one before the
 * program runs. Some rows are made to be combined, with one filled text going into the marker of
 * another, so their spacing has to be kept in step.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the AI coach Veyla: the chat, its archive, the action cards and their outcomes.
constexpr EnglishRow kEnglishRowsCoach[] = {
    // The chat screen.
    {"Prima di iniziare", "Before you start"},
    {"Accetto", "I accept"},
    {"Veyla è un assistente basato su intelligenza artificiale. Le sue risposte — incluse eventuali schede di allenamento ed "
     "esempi alimentari — hanno scopo puramente informativo, possono contenere errori e NON costituiscono consulenza medica, "
     "nutrizionale o professionale.\n\nNon fornisce diagnosi né piani alimentari personalizzati: per quelli rivolgiti a un "
     "medico, un nutrizionista o al tuo trainer.\n\nUtilizzando Veyla accetti che ogni applicazione dei contenuti avviene "
     "sotto la tua esclusiva responsabilità e che Movara Fit non risponde di danni derivanti dal loro utilizzo.",
     "Veyla is an assistant based on artificial intelligence. Its answers — including any workout plans and meal examples — "
     "are for information only, may contain mistakes and are NOT medical, nutritional or professional advice.\n\nIt gives no "
     "diagnoses and no personalised meal plans: for those, see a doctor, a nutritionist or your trainer.\n\nBy using Veyla you "
     "accept that you apply its content at your own responsibility and that Movara Fit is not liable for any damage arising "
     "from its use."},
    {"Nuova conversazione", "New conversation"},
    {"Azzera chat", "Clear chat"},
    {"Conversazioni", "Conversations"},
    {"Conversazioni passate", "Past conversations"},
    {"Nessuna conversazione archiviata.", "No archived conversations."},
    {"Conversazione", "Conversation"},
    {"Elimina conversazione", "Delete conversation"},
    {"Conversazione non sincronizzata — riprova tra poco.", "Conversation not synced — try again shortly."},
    {"Impossibile aprire la conversazione — riprova.", "Could not open the conversation — try again."},
    {"Allega un'immagine", "Attach a picture"},
    {"Il file scelto non è un'immagine che Veyla può leggere.", "The chosen file is not a picture Veyla can read."},
    {"Immagine allegata", "Picture attached"},
    {"Risposta vuota", "Empty answer"},
    {"Veyla non risponde al momento, riprova tra poco.", "Veyla is not answering right now, try again shortly."},
    {"Mi fai una scheda per massa, 3 giorni a settimana?", "Can you make me a mass-gain plan, 3 days a week?"},
    {"Quante kcal ha un piatto di pasta al pomodoro?", "How many kcal in a plate of pasta with tomato sauce?"},
    {"Chi dei miei clienti non si allena da 10 giorni?", "Which of my clients haven't trained for 10 days?"},
    {"Crea una scheda full body per un principiante, 3 giorni", "Create a full-body plan for a beginner, 3 days"},
    {"Prepara un messaggio per ricordare l'allenamento a un cliente", "Draft a message reminding a client of their session"},
    {"Come sta andando Dalvo con i carichi?", "How is Dalvo doing with his loads?"},

    // The action cards.
    {"Vai alla scheda", "Go to the record"},
    {"Anteprima post", "Post preview"},
    {"Nuova offerta", "New offer"},
    {"Crea offerta", "Create offer"},
    {"Bozza banner", "Banner draft"},
    {"Apri composer", "Open composer"},
    {"Nuovo banner", "New banner"},
    {"Nuova lezione", "New class"},
    {"Quando", "When"},
    {"Programma", "Schedule"},
    {"Sposta lezione", "Move class"},
    {"Avvisi", "Notices"},
    {"Annulla lezione", "Cancel class"},
    {"Annulla lezione e successive", "Cancel class and the following ones"},
    {"Annulla serie", "Cancel series"},
    {"interrompe anche tutte le lezioni successive", "also stops every later class"},
    {"verranno avvisati gli iscritti di questa e di tutte le lezioni successive",
     "the members of this and every later class will be notified"},
    {"Attiva automazione", "Turn on automation"},
    {"Disattiva automazione", "Turn off automation"},
    {"Automazione", "Automation"},
    {"Disattiva", "Turn off"},
    {"Nuova automazione", "New automation"},
    {"Crea automazione", "Create automation"},
    {"Canali", "Channels"},
    {"Orario invio", "Sending time"},
    {"Stato", "Status"},
    {"Messaggio a 1 iscritto", "Message to 1 member"},
    {"Messaggio a {n} iscritti", "Message to {n} members"},
    {"Invia a {n}", "Send to {n}"},
    {"Scheda", "Plan"},
    {"Assegna \"{t}\"", "Assign \"{t}\""},
    {"Assegna a {n}", "Assign to {n}"},
    {"Messaggio per {n}", "Message for {n}"},
    {"Fatto", "Done"},
    {"In coda", "Queued"},
    {"parte appena torna la connessione", "it leaves as soon as the connection is back"},
    {"Non inviato: il server l'ha rifiutato.", "Not sent: the server refused it."},
    {"{n} dei messaggi in coda non sono stati accettati dal server.", "{n} of the queued messages were not accepted by the server."},
    {"Bozza di prima — chiedi di nuovo a Veyla per rifarla.", "An earlier draft — ask Veyla again to redo it."},
    {"Proposta — non disponibile per il tuo account.", "Proposed — not available to your account."},
    {"La tua palestra", "Your gym"},
    {"Sconto {v}", "Discount {v}"},
    {"Solo prima volta", "First time only"},
    {"GRATIS (omaggio)", "FREE (gift)"},
    {"GRATIS", "FREE"},
    {"Scopri", "Discover"},
    {"Generazione immagine…", "Generating picture…"},
    {"Nuovi iscritti", "New members"},
    {"Tutti gli iscritti", "All members"},
    {"Piani e trainer", "Plans and trainers"},
    {"Un piano", "A plan"},
    {"Un trainer", "A trainer"},
    {"Nuovo cliente", "New client"},
    {"Rinnovi", "Renewals"},
    {"Compleanno", "Birthday"},
    {"Cliente inattivo da {n} giorni", "Client inactive for {n} days"},
    {"Abbonamento in scadenza tra {n} giorni", "Membership expiring in {n} days"},
    {"{n} ore prima dell'appuntamento", "{n} hours before the appointment"},

    // A workout whose name is taken.
    {"Scheda già esistente", "Plan already exists"},
    {"Nuovo nome", "New name"},
    {"Sostituisci", "Replace"},
    {"Salva come nuova", "Save as new"},

    // Outcomes and the audit log.
    {"Operazione non riuscita: {d}", "Operation failed: {d}"},
    {"Operazione non riuscita — riprova tra poco.", "Operation failed — try again shortly."},
    {"Messaggio inviato a {n}", "Message sent to {n}"},
    {"un cliente", "a client"},
    {"Messaggio inviato a {n} destinatari", "Message sent to {n} recipients"},
    {"Scheda \"{t}\" creata", "Plan \"{t}\" created"},
    {"senza titolo", "untitled"},
    {"Scheda \"{t}\" assegnata a {n} clienti", "Plan \"{t}\" assigned to {n} clients"},
    {"Post pubblicato nella community", "Post published in the community"},
    {"Offerta \"{t}\" creata", "Offer \"{t}\" created"},
    {"Lezione programmata{d}", "Class scheduled{d}"},
    {" il {x}", " on {x}"},
    {"Lezione spostata", "Class moved"},
    {"Lezione annullata", "Class cancelled"},
    {"Automazione attivata/disattivata", "Automation turned on/off"},
    {"Automazione \"{t}\" creata", "Automation \"{t}\" created"},
};

}  // namespace

// Joined literals get no space between them, so the blank before a closing quote in the long
// notice keeps words apart: without it "ed " and "esempi" would become "edesempi". "Lezione
// programmata{d}" has no space before {d} because " il {x}" brings its own: filled with a date it
// gives "Class scheduled on" and the date, and an empty {d} leaves "Class scheduled" with no stray
// blank. The backslashes in \"{t}\" only escape the quotes and are not in the text. "Scheda" is
// "Plan" alone but "record" in "Vai alla scheda", so translate whole rows, not words.
std::span<const EnglishRow> englishRowsCoach() { return kEnglishRowsCoach; }

}  // namespace l10n
