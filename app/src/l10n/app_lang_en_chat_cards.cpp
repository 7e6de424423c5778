/*
 * Supplies Italian and English text pairs as fixed data, reached through a single function that
 * returns a view of the whole table. Some rows are complete sentences, while others are pieces
 * meant to stand next to other text, so their opening spaces, dots and brackets carry meaning.
 * Named markers in braces stand for values that the caller puts in after choosing the language.
 * Both halves of a row have to keep the same marker names, though not the same order. The data is
 * constant, so repeated calls give a view of the same rows.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the chat's shared cards: posts, workouts, splits and
// diets in the bubbles, their import sheets, the copy of a diet into the
// week and the sending of a post into chats.
constexpr EnglishRow kEnglishRowsChatCards[] = {
    // Post card.
    {"Post non disponibile", "Post not available"},
    {"Impossibile mettere like. Riprova.", "Couldn't like it. Try again."},

    // Plan card and import sheet.
    {"Split · {d} a settimana", "Split · {d} a week"},
    {"Workout · {n} esercizi", "Workout · {n} exercises"},
    {"Tocca per aprire e salvare", "Tap to open and save"},
    {"Tocca per aprire", "Tap to open"},
    {"Split salvata nei tuoi programmi", "Split saved in your programmes"},
    {"Workout salvato nei tuoi allenamenti", "Workout saved in your workouts"},
    {"Split non disponibile", "Split not available"},
    {"Workout non disponibile", "Workout not available"},
    {"Split non più disponibile", "Split no longer available"},
    {"Workout non più disponibile", "Workout no longer available"},
    {"Nessun giorno programmato", "No days planned"},
    {"Salva e modifica", "Save and edit"},
    {"Salvataggio in corso: attendi che finisca", "Saving: wait until it finishes"},
    {"Salva nei miei programmi", "Save to my programmes"},
    {"Salva nei miei allenamenti", "Save to my workouts"},

    // Diet card, import sheet and copy.
    {"Dieta di {s}", "{s}'s diet"},
    {"Salvata nei tuoi piani", "Saved in your plans"},
    {"Copia nel mio piano", "Copy into my plan"},
    {"Nessun pasto", "No meals"},
    {"Nascondi i pasti", "Hide meals"},
    {"Mostra i pasti", "Show meals"},
    {"Spuntino AM", "Morning snack"},
    {"Salva nei miei piani", "Save to my plans"},
    {"Hai già dei pasti nel piano", "Your plan already has meals"},
    {"I tuoi target verranno impostati a {k} kcal. Come vuoi copiare i {n} pasti?",
     "Your targets will be set to {k} kcal. How do you want to copy the {n} meals?"},
    {"Rimuove i pasti esistenti e copia quelli condivisi", "Removes your meals and copies the shared ones"},
    {"Aggiungi solo i mancanti", "Add only the missing ones"},
    {"Salta i pasti già presenti, copia il resto", "Skips meals you already have, copies the rest"},
    {"Copia comunque", "Copy anyway"},
    {"Aggiunge tutto, anche se già presente", "Adds everything, even if already there"},
    {"Copiare nel tuo piano?", "Copy into your plan?"},
    {"Copia fallita", "Copy failed"},
    {"Impossibile leggere il tuo piano: riprova", "Couldn't read your plan: try again"},
    {"Copia non riuscita: il tuo piano è rimasto com'era", "Copy failed: your plan was left as it was"},
    {"Copia non riuscita: i pasti del tuo piano sono rimasti com'erano, ma i tuoi target giornalieri sono ora di {k} kcal",
     "Copy failed: the meals of your plan were left as they were, but your daily targets are now {k} kcal"},
    {"Dieta copiata: {a} pasti ({s} già presenti)", "Diet copied: {a} meals ({s} already there)"},
    {"Dieta copiata: {a} pasti nel tuo piano", "Diet copied: {a} meals in your plan"},

    // Sending a post into chats.
    {"Invia a", "Send to"},
    {"Post di {a}", "Post by {a}"},
    {"Post di {a}: ", "Post by {a}: "},
    {"Link copiato", "Link copied"},
    {"Inviato", "Sent"},
    {"Inviato a {n} chat", "Sent to {n} chats"},
    {"Inviato a {n} chat, {f} non inviati", "Sent to {n} chats, {f} not sent"},
    {"Invio fallito", "Sending failed"},
    {" · 1 nota non inviata", " · 1 note not sent"},
    {" · {k} note non inviate", " · {k} notes not sent"},
    // Custom stickers and their import.
    {"Da file", "From files"},
    {"PNG, WebP, GIF o JPEG fino a 5 MB", "PNG, WebP, GIF or JPEG up to 5 MB"},
    {"Da Telegram", "From Telegram"},
    {"Un intero pacchetto dal suo link", "A whole pack from its link"},
    {"Incolla dagli appunti", "Paste from the clipboard"},
    {"L'immagine che hai copiato", "The picture you copied"},
    {"Sticker aggiunto", "Sticker added"},
    {"{n} sticker aggiunti", "{n} stickers added"},
    {" ignorati", " ignored"},
    {" (solo PNG, WebP, GIF o JPEG fino a 5 MB)", " (only PNG, WebP, GIF or JPEG up to 5 MB)"},
    {" aggiunti)", " added)"},
    {"Nessuno sticker aggiunto", "No sticker added"},
    {"Nessuno sticker aggiunto: usa PNG, WebP, GIF o JPEG fino a 5 MB", "No sticker added: use PNG, WebP, GIF or JPEG up to 5 MB"},
    {"Nessuna immagine negli appunti", "No picture on the clipboard"},
    {"Immagine troppo grande per uno sticker (max 5 MB)", "Picture too large for a sticker (max 5 MB)"},
    {"Errore caricamento sticker", "Sticker not uploaded"},
    {"Importa da Telegram", "Import from Telegram"},
    {"Incolla il link di un pacchetto sticker Telegram: l’intero pacchetto verrà aggiunto ai tuoi sticker.",
     "Paste the link of a Telegram sticker pack: the whole pack will be added to your stickers."},
    {"1 sticker importato", "1 sticker imported"},
    {" sticker importati", " stickers imported"},
    {" animati ignorati", " animated ones ignored"},
    {" · limite raggiunto", " · limit reached"},
    {"Importazione non riuscita", "Import failed"},
    {"Nessuno sticker importato", "No sticker imported"},
    {"Pacchetto animato non supportato ({n} sticker)", "Animated pack not supported ({n} stickers)"},
    {"Import non riuscito", "Import failed"},
    // Content shared in from the system.
    {"Contenuto condiviso non supportato", "Shared content not supported"},
    {"Invio in corso...", "Sending..."},
    {"Inviato parzialmente ({n} non inviati){w}", "Partly sent ({n} not sent){w}"},
    {"Invio fallito{w}", "Sending failed{w}"},
};

}  // namespace

// No row is copied here; the view refers to static storage. Markers work by name, not position:
// {s} ends "Dieta di {s}" but opens "{s}'s diet". A letter has meaning only within its row, as {a}
// is an author in "Post di {a}" and a count in "Dieta copiata", where 5 and 2 give "Diet copied: 5
// meals (2 already there)". One unsent note has its own row, because the {k} row is plural in both
// languages. Spelling matters to the byte: "l’intero pacchetto" has a curved apostrophe and
// "L'immagine" a straight one, so retyping either makes a different text.
std::span<const EnglishRow> englishRowsChatCards() { return kEnglishRowsChatCards; }

}  // namespace l10n
