/*
 * Provides the English side of the texts for reels, saved posts, hashtag feeds and post
 * statistics, as constant pairs behind one accessor. Control does no more than return a view of
 * the table; matching a text and replacing its marks are the reader's work. Signs around a mark,
 * such as the brackets in "[allegato]" or the "#" in "#{tag}", are part of the wording and appear
 * on both sides.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the community's side screens: the reels with their
// comments and likers, the saved posts, the hashtag feeds and a post's
// statistics.
constexpr EnglishRow kEnglishRowsCommunitySide[] = {
    // Reels
    {"Aggiungi un commento…", "Add a comment…"},
    {"te", "you"},
    {"Piace a {name}", "Liked by {name}"},
    {"Piace a {name} e ad altri {n}", "Liked by {name} and {n} others"},
    {"Impossibile caricare i commenti", "Could not load the comments"},
    {"Nessun commento — inizia tu", "No comments yet — be the first"},
    {"[allegato]", "[attachment]"},
    {"Mi piace · {n}", "Likes · {n}"},
    {"Impossibile caricare i mi piace", "Could not load the likes"},
    {"{u} (tu)", "{u} (you)"},
    // Saved posts
    {"Rimosso dai salvati", "Removed from saved"},
    {"Errore di rete", "Network error"},
    // Hashtag feed
    {"Rilevanti", "Relevant"},
    {"Con foto", "With photo"},
    {"Cerca hashtag", "Search hashtag"},
    {"Vai", "Go"},
    {"Anonimo", "Anonymous"},
    {"Ancora nessun post con #{tag}", "No posts with #{tag} yet"},
    {"Sii il primo — usa questo tag in un post.", "Be the first — use this tag in a post."},
    {"Nessun post con #{tag} per i filtri scelti", "No posts with #{tag} for the chosen filters"},
    {"Rimuovi filtri", "Clear filters"},
    // Post statistics
    {"Statistiche post", "Post statistics"},
    {"Visualizzazioni nel tempo", "Views over time"},
    {"Interazioni nel tempo", "Interactions over time"},
    {"Condivisioni", "Shares"},
    {"Salvataggi", "Saves"},
    {"Menzioni", "Mentions"},
    {"Solo l'autore può vedere le statistiche", "Only the author can see the statistics"},
    {"Aggiornamento non riuscito", "Refresh failed"},
    {"Dati insufficienti per il grafico", "Not enough data for the chart"},
    {"Picco {l}", "Peak {l}"},
    {"Persone raggiunte (ultimi 30 giorni): {n}", "People reached (last 30 days): {n}"},
    {"Pubblicato il {d}", "Published on {d}"},
};

}  // namespace

// Values for {tag} must come without "#": "legs" gives "No posts with #legs yet", while "#legs"
// would double the sign. In "Liked by {name} and {n} others" the number leaves out the person
// named, so five likes with one name shown need 4. The 30 in the row on people reached is fixed
// text; {n} is the only part that varies.
std::span<const EnglishRow> englishRowsCommunitySide() { return kEnglishRowsCommunitySide; }

}  // namespace l10n
