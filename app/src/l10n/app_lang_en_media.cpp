/*
 * Holds the Italian and English wording for playing media and keeping GIFs and stickers as
 * favourites, and hands it out as one read-only list.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the video players, trailers and media favourites.
constexpr EnglishRow kEnglishRowsMedia[] = {
    {"Video non disponibile", "Video unavailable"},
    {"Impossibile aprire il trailer", "Unable to open the trailer"},
    {"Riproduci trailer", "Play trailer"},
    {"Chiudi", "Close"},
    {"Rimuovi", "Remove"},
    {"Già nei preferiti", "Already in favourites"},
    {"GIF aggiunta ai preferiti", "GIF added to favourites"},
    {"Impossibile salvare la GIF", "Unable to save the GIF"},
    {"GIF rimossa dai preferiti", "GIF removed from favourites"},
    {"Impossibile rimuovere la GIF", "Unable to remove the GIF"},
    {"Salvataggio sticker…", "Saving sticker…"},
    {"Sticker non scaricabile", "Sticker cannot be downloaded"},
    {"Sticker salvato nei preferiti", "Sticker saved to favourites"},
    {"Impossibile salvare lo sticker", "Unable to save the sticker"},
    {"Aggiungi ai preferiti", "Add to favourites"},
    {"Rimuovi dai preferiti", "Remove from favourites"},
    {"Salva sticker nei preferiti", "Save sticker to favourites"},
};

}  // namespace

// The span takes its length from the array type, so a new row needs no count updated here. These
// texts have no markers to fill in. "Sticker non scaricabile" has its own row beside the failed
// save, so the two outcomes can be told apart.
std::span<const EnglishRow> englishRowsMedia() { return kEnglishRowsMedia; }

}  // namespace l10n
