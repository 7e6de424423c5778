/*
 * Gathers the English wording for several tools around a workout plan: exporting it, backing up
 * and importing the library, asking the trainer for a change, quick editing and sharing. The tools
 * share no state here; they only sit in one constant table, grouped by the comments inside it, and
 * leave it together through the function at the end. The Italian column has to stay identical to
 * the text the calling code uses, down to accents, punctuation and the single-character ellipsis,
 * so rewording a message on screen means editing both places.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts, written exactly as the code passes them.
constexpr EnglishRow kEnglishRowsPlanTools[] = {
    // The export format sheet and the file hand-off.
    {"In che formato?", "Which format?"},
    {"Poi lo salvi o lo apri per allegarlo dove vuoi.", "Then save it or open it to attach it wherever you like."},
    {"Immagine", "Image"},
    {"Testo", "Text"},
    {"Scheda stampabile con tutti gli esercizi", "Printable sheet with every exercise"},
    {"Una card pronta per le storie e le chat", "A card ready for stories and chats"},
    {"Messaggio con la lista degli esercizi", "Message with the list of exercises"},
    {"Salvato — allegalo dove vuoi", "Saved — attach it wherever you like"},
    // The library backup file.
    {"Preparo il backup…", "Preparing the backup…"},
    {"Raccolgo workout, split e cartelle", "Collecting workouts, splits and folders"},
    {"Backup non riuscito: {e}", "Backup failed: {e}"},
    {"Scegli un backup", "Choose a backup"},
    {"Impossibile aprire il file: {e}", "Could not open the file: {e}"},
    {"Impossibile leggere il file: {e}", "Could not read the file: {e}"},
    {"Scegli un file .mvdoc", "Choose a .mvdoc file"},
    {"Il file non è un backup Movara Fit", "The file is not a Movara Fit backup"},
    {"Il file è troppo grande per un backup (massimo {mb} MB)", "The file is too large for a backup (at most {mb} MB)"},
    {"Il backup è danneggiato: la struttura è annidata troppo in profondità",
     "The backup is damaged: its structure is nested too deeply"},
    {"Il backup è danneggiato: contiene un testo troppo lungo", "The backup is damaged: it holds a text that is too long"},
    {"Il backup è danneggiato: le cartelle sono annidate oltre {n} livelli", "The backup is damaged: its folders are nested deeper than {n} levels"},
    {"Il backup è danneggiato: alcune cartelle si contengono a vicenda", "The backup is damaged: some folders contain each other"},
    {"Il backup è danneggiato: \"{key}\" non è un elenco valido", "The backup is damaged: \"{key}\" is not a valid list"},
    {"Accedi con un account trainer per aprire questo file", "Sign in with a trainer account to open this file"},
    {"Questo file si apre solo con un account trainer", "This file opens only with a trainer account"},
    {"Importare questo backup?", "Import this backup?"},
    {"Contiene {w} workout, {s} split e {f} cartelle. Vanno nella tua libreria; quello che hai già (stesso nome) viene saltato.",
     "It holds {w} workouts, {s} splits and {f} folders. They go into your library; what you already have (same name) is skipped."},
    {"Importa", "Import"},
    {"Annulla", "Cancel"},
    {"Import non riuscito: {e}", "Import failed: {e}"},
    {"Niente di nuovo da importare", "Nothing new to import"},
    // The plan change request dialog.
    {"Richiedi modifica", "Request a change"},
    {"\"{t}\" è del tuo trainer: indica cosa vorresti cambiare e perché, lui riceverà la richiesta.",
     "\"{t}\" belongs to your trainer: say what you would like to change and why, and they will get the request."},
    {"ESERCIZI DA CAMBIARE", "EXERCISES TO CHANGE"},
    {"QUALE MODIFICA VUOI APPORTARE?", "WHAT WOULD YOU LIKE TO CHANGE?"},
    {"Perché? Es. \"mi fa male la spalla\"", "Why? E.g. \"my shoulder hurts\""},
    {"Es. \"Vorrei sostituire lo squat con la pressa il martedì\"", "E.g. \"I'd like to swap the squat for the leg press on Tuesday\""},
    {"Invia richiesta", "Send request"},
    {"Invio…", "Sending…"},
    {"Scegli almeno un esercizio o scrivi cosa vorresti", "Choose at least one exercise or write what you would like"},
    {"Scrivi cosa vorresti cambiare", "Write what you would like to change"},
    {"Invio non riuscito, riprova", "Sending failed, try again"},
    {"Richiesta inviata al trainer", "Request sent to your trainer"},
    // The quick workout editor and the cover picker.
    {"Esercizi ({n})", "Exercises ({n})"},
    {"{kind} · {n} esercizi", "{kind} · {n} exercises"},
    {"Copertina", "Cover"},
    {"Rimuovi copertina", "Remove cover"},
    // Sharing a workout or a split from the library: the share sheet, its
    // post form, the personal-use refusal and the toasts.
    {"Condividi questo workout", "Share this workout"},
    {"Condividi questo split", "Share this split"},
    {"Un amico", "A friend"},
    {"Invia in una chat", "Send it in a chat"},
    {"Pubblica un post con il piano", "Publish a post with the plan"},
    {"Un link che apre il piano", "A link that opens the plan"},
    {"PDF, immagine o testo", "PDF, image or text"},
    {"Salva o invia il piano come file", "Save or send the plan as a file"},
    {"Condivisione con amici in arrivo", "Sharing with friends is coming soon"},
    {"Palestra", "Gym"},
    {"Globale", "Global"},
    {"Entrambi", "Both"},
    {"Chi lo vede", "Who sees it"},
    {"Pubblica", "Publish"},
    {"Ho condiviso il mio workout: {t}", "I shared my workout: {t}"},
    {"Ho condiviso il mio split: {n}", "I shared my split: {n}"},
    {"Workout condiviso in Globale", "Workout shared globally"},
    {"Workout condiviso nella tua palestra", "Workout shared in your gym"},
    {"Split condiviso in Globale", "Split shared globally"},
    {"Split condiviso nella tua palestra", "Split shared in your gym"},
    {"Solo per uso personale", "For personal use only"},
    {"{n}: il tuo trainer ha condiviso questi esercizi solo con te. Un piano che li contiene non si può pubblicare né inviare ad altri.",
     "{n}: your trainer shared these exercises with you only. A plan that holds them can't be published or sent to others."},
    {"Split settimanale", "Weekly split"},
    {"Esercizio", "Exercise"},
};

}  // namespace

// Returns pointer and length of the static table, so callers can keep the view but cannot change a
// row. Markers are filled per message and must keep their names in both columns: with w = 12, s =
// 3 and f = 2 the import question reads "It holds 12 workouts, 3 splits and 2 folders". The same
// letter can mean different things in different rows: {n} is a count in "Esercizi ({n})", a depth
// in the nested folders message and a name in the personal-use refusal. Limits such as {mb} come
// from the caller, so the text holds no number to keep in step.
std::span<const EnglishRow> englishRowsPlanTools() { return kEnglishRowsPlanTools; }

}  // namespace l10n
