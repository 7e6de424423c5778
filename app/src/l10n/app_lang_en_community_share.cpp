#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of sharing to the community (the share sheet, the diet's
// share) and of a post opened by link without a session.
constexpr EnglishRow kEnglishRowsCommunityShare[] = {
    {"Dove vuoi condividerlo?", "Where do you want to share it?"},
    {"Scegli un destinatario o pubblica in community", "Pick a recipient or publish in the community"},
    {"Pubblica un post", "Publish a post"},
    {"Invia fuori dall'app", "Send outside the app"},
    {"Scarica o invia fuori dall'app", "Download or send outside the app"},
    {"Aggiungi una descrizione…", "Add a description…"},
    {"Pubblicazione…", "Publishing…"},
    {"Iscriviti a una palestra per pubblicare qui", "Join a gym to publish here"},
    {"Indietro", "Back"},
    {"Condividi la tua dieta", "Share your diet"},
    {"Ecco come mi sto alimentando", "Here is how I am eating"},
    {"Dieta condivisa in Globale", "Diet shared globally"},
    {"Dieta condivisa nella tua palestra", "Diet shared with your gym"},
    {"Accedi per interagire", "Sign in to interact"},
    {"Commenta, metti like e salva i contenuti che ti interessano nel tuo profilo.",
     "Comment, like and save the content you care about to your profile."},
    {"Post non trovato", "Post not found"},
};

}  // namespace

std::span<const EnglishRow> englishRowsCommunityShare() { return kEnglishRowsCommunityShare; }

}  // namespace l10n
