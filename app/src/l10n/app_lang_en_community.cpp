/*
 * Supplies the English wording for the community screens as one constant table of text pairs,
 * Italian first and English second, handed out through a single accessor. The table is private to
 * this source file, so other code reaches it through the span that the accessor returns. Nothing
 * here searches the rows or fills in placeholders; that is left to whoever reads the span. Marks
 * in braces therefore stand unchanged on both sides, as in "Scade fra {t}" and "Ends in {t}", and
 * a mark renamed on one side would no longer match the other. {motivo} keeps its Italian name in
 * the English text for the same reason.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the community: the screen and its feeds, the post cards and
// their blocks, the post menu, sharing and the openers of the pages behind them.
constexpr EnglishRow kEnglishRowsCommunity[] = {
    // The screen and its feeds.
    {"Palestra", "Gym"},
    {"Scopri", "Discover"},
    {"Globale", "Global"},
    {"Aggiorna", "Refresh"},
    {"Community aggiornata", "Community refreshed"},
    {"Aggiornamento non riuscito — controlla la connessione", "Refresh failed — check your connection"},
    {"Nessun post", "No posts"},
    {"Sii il primo a condividere con tutti!", "Be the first to share with everyone!"},
    {"Sii il primo a postare!", "Be the first to post!"},
    {"Impossibile caricare i post", "Could not load the posts"},
    {"Riprova", "Retry"},
    {"Ancora nessun post: sii il primo a postare!", "No posts yet: be the first to post!"},
    {"Caricamento…", "Loading…"},
    {"Unisciti a una palestra Movara", "Join a Movara gym"},
    {"La community Palestra è riservata ai membri.\nEntra in una palestra Movara per partecipare!",
     "The Gym community is for members only.\nJoin a Movara gym to take part!"},
    {"Trova una palestra", "Find a gym"},
    {"Trova la tua palestra", "Find your gym"},
    {"Nuovo post", "New post"},
    {"Nuovo banner", "New banner"},
    {"Modifica banner", "Edit banner"},
    // Post cards.
    {"ANNUNCIO FISSATO", "PINNED ANNOUNCEMENT"},
    {"Ufficiale", "Official"},
    {"Altre azioni", "More actions"},
    {"Mi piace", "Like"},
    {"Commenti", "Comments"},
    {"Salva", "Save"},
    {"Condividi", "Share"},
    {"Mostra altro", "Show more"},
    {"Mostra meno", "Show less"},
    {"Immagine non disponibile", "Image not available"},
    {"Post", "Post"},
    {"Video", "Video"},
    {"Profilo", "Profile"},
    // Events and promotions.
    {"Partecipa", "Join"},
    {"Partecipo", "Going"},
    {"Completo", "Full"},
    {"Concluso", "Ended"},
    {"Evento", "Event"},
    {"Iscrizione confermata!", "You're in!"},
    {"Aggiunto al tuo calendario", "Added to your calendar"},
    {"Impossibile partecipare. Riprova.", "Could not join. Try again."},
    {"Promozione", "Promotion"},
    {"Scade fra {t}", "Ends in {t}"},
    {"Vedi abbonamenti", "See memberships"},
    {"Vedi offerte", "See offers"},
    // Attached plans.
    {"Workout allegato", "Attached workout"},
    {"Split allegato", "Attached split"},
    {"Dieta allegata", "Attached diet"},
    {"Contenuto allegato", "Attached content"},
    {"Tocca per vederlo e salvarlo nei tuoi piani", "Tap to see it and save it to your plans"},
    {"Tocca per vederla e salvarla nei tuoi piani", "Tap to see it and save it to your plans"},
    {"Workout salvato nei tuoi piani", "Workout saved to your plans"},
    {"Split salvato nei tuoi piani", "Split saved to your plans"},
    {"Dieta salvata nei tuoi piani", "Diet saved to your plans"},
    {"Salvato", "Saved"},
    {"Apri", "Open"},
    {"Salvataggio fallito (HTTP {c})", "Save failed (HTTP {c})"},
    {"Salvataggio fallito: {e}", "Save failed: {e}"},
    {"Workout condiviso", "Shared workout"},
    {"Split condiviso", "Shared split"},
    {"Dieta condivisa", "Shared diet"},
    // The post menu, deleting, saving and sharing.
    {"Statistiche", "Insights"},
    {"Elimina post", "Delete post"},
    {"Eliminare il post?", "Delete the post?"},
    {"Il post verrà rimosso dalla community insieme ai suoi commenti. Questa azione non può essere annullata.",
     "The post will be removed from the community with its comments. This cannot be undone."},
    {"Annulla", "Cancel"},
    {"Elimina", "Delete"},
    {"Impossibile eliminare il post. Riprova.", "Could not delete the post. Try again."},
    {"Post salvato", "Post saved"},
    {"Vedi salvati", "See saved"},
    {"Modifica non salvata: {motivo}", "Change not saved: {motivo}"},
    {"Modifica non salvata. Riprova.", "Change not saved. Try again."},
    {"Salvataggio non riuscito", "Saving failed"},
    {"Salvati", "Saved"},
    {"Link non disponibile", "Link not available"},
    {"Condividi post", "Share post"},
    {"Invia in chat", "Send in chat"},
    {"A un amico o a un gruppo", "To a friend or a group"},
    {"Condividi link", "Share link"},
    {"WhatsApp, email o copia", "WhatsApp, email or copy"},
    // The showcase's banners.
    {"Modifica", "Edit"},
    {"Rimuovi dall'evidenza", "Remove from highlights"},
    {"Elimina banner", "Delete banner"},
};

}  // namespace

// The array converts implicitly to a span holding its address and length, so no row is copied and
// a new row is counted without further edits. The array is constexpr at namespace scope: it is
// ready before any dynamic initialisation and lives as long as the program, so callers may keep
// the span. Going back from English to Italian is not possible: "vederlo e salvarlo" (workout,
// split) and "vederla e salvarla" (diet) differ in gender and share one English sentence.
// "Modifica" alone is "Edit", yet in "Modifica non salvata" it is "Change", so texts are paired
// whole, not word by word.
std::span<const EnglishRow> englishRowsCommunity() { return kEnglishRowsCommunity; }

}  // namespace l10n
