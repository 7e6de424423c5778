/*
 * Pairs the Italian texts around a single post, its comments and its composer with their English,
 * and exposes the pairs as a read-only span. The rows are plain constant data: choosing between
 * singular and plural and filling in the braces happen outside the table. A count of one therefore
 * has its own row beside the {n} form, since "Show {n} replies" filled with 1 would read "Show 1
 * replies". Capitals count too: "Palestre" and "PALESTRE" are separate rows, each with English in
 * the same case.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of a post in depth: the post page and its comments, the
// comments sheet and the comment field, the post composer, "Scopri" with
// its suggested people, and the page of a post link.
constexpr EnglishRow kEnglishRowsCommunityPosts[] = {
    // Comments.
    {"Mostra 1 risposta", "Show 1 reply"},
    {"Mostra {n} risposte", "Show {n} replies"},
    {"Nascondi risposte", "Hide replies"},
    {"Copia testo", "Copy text"},
    {"Testo copiato", "Text copied"},
    {"Blocca @{u}", "Block @{u}"},
    {"Segnalazione non riuscita", "Report failed"},
    {"Eliminare il commento?", "Delete the comment?"},
    {"Il commento verrà rimosso per tutti.", "The comment will be removed for everyone."},
    {"Attendi che il commento venga pubblicato", "Wait until the comment is published"},
    {"Rispondi a @{u}", "Replying to @{u}"},
    {"Commento non inviato", "Comment not sent"},
    {"Caricamento immagine fallito", "Image upload failed"},
    {"Menzione non inviata a {h}", "Mention not delivered to {h}"},
    {"Menzioni non inviate a {h}", "Mentions not delivered to {h}"},
    {"Nessun commento", "No comments"},
    {"Scrivi un commento...", "Write a comment..."},
    {"Emoji, GIF e sticker", "Emoji, GIFs and stickers"},
    {"Schermo intero", "Full screen"},
    // The composer.
    {"Nuovo Post", "New Post"},
    {"Cosa succede?", "What's happening?"},
    {"Foto", "Photo"},
    {"Pubblico…", "Publishing…"},
    {"Errore nella pubblicazione", "Publishing failed"},
    {"Massimo {n} tag per post", "At most {n} tags per post"},
    {"Sondaggi in arrivo", "Polls coming soon"},
    {"Allega {x}", "Attach {x}"},
    {"Non hai ancora workout salvati.", "You have no saved workouts yet."},
    {"Non hai ancora split salvati.", "You have no saved splits yet."},
    {"Video pronto · {mb} MB — pubblica per caricarlo{extra}", "Video ready · {mb} MB — publish to upload it{extra}"},
    {" · anteprima generata dopo la pubblicazione", " · preview made after publishing"},
    // Scopri.
    {"Cerca trainer, workout, atleti...", "Search trainers, workouts, athletes..."},
    {"Trainer consigliati", "Suggested trainers"},
    {"Atleti da seguire", "Athletes to follow"},
    {"Nessun suggerimento al momento", "No suggestions right now"},
    {"Suggerimenti atleti in arrivo", "Athlete suggestions coming soon"},
    {"Suggerimenti nutrizionisti in arrivo", "Nutritionist suggestions coming soon"},
    {"Vedi tutti in arrivo", "See all coming soon"},
    {"Personal Trainer", "Personal Trainer"},
    {"Atleta", "Athlete"},
    {"Segui", "Follow"},
    {"Segui già", "Following"},
    {"Iscritto", "Joined"},
    {"1 partecipante", "1 participant"},
    {"{n} partecipanti", "{n} participants"},
    {"Palestre", "Gyms"},
    {"Utenti", "Users"},
    {"PALESTRE", "GYMS"},
    {"UTENTI", "USERS"},
    {"Bloccato", "Blocked"},
    {"{n} membri", "{n} members"},
    {"{name} è qui", "{name} is here"},
    {"{n} amici qui", "{n} friends here"},
    {"1 amico qui", "1 friend here"},
    // A post link.
    {"Riservato ai membri della palestra", "For members of the gym only"},
    {"Impossibile caricare il post", "Could not load the post"},
    {"Unisciti a Movara per mettere like, commentare e seguire la tua palestra.",
     "Join Movara to like, comment and follow your gym."},
};

}  // namespace

// The span views the constant array directly, so spaces and signs inside the texts reach the
// caller untouched. The row ending in "caricarlo{extra}" has no space before the mark, while " ·
// anteprima generata dopo la pubblicazione" starts with one. With 12 for {mb} and that text for
// {extra}, the English reads "Video ready · 12 MB — publish to upload it · preview made after
// publishing"; trimming the leading space would join the words to the dot. In "@{u}" the sign
// belongs to the text, so the value must come without it, whereas {h} gets no sign from its rows.
std::span<const EnglishRow> englishRowsCommunityPosts() { return kEnglishRowsCommunityPosts; }

}  // namespace l10n
