/*
 * Pairs the Italian texts about progress photos with their English and returns them as a span over
 * a constant array. One photo and several photos have separate rows, because verbs and nouns
 * change with the number: "Foto eliminata" stands beside "{n} foto eliminate". A deletion that
 * partly fails has its own row with two counts, so 3 for {d} and 1 for {f} give "3 photos deleted,
 * 1 not deleted".
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the client's progress photos.
constexpr EnglishRow kEnglishRowsProgressPhotos[] = {
    {"Progressi Foto", "Progress Photos"},
    {"Aggiungi", "Add"},
    {"Indietro", "Back"},
    {"Annulla", "Cancel"},
    {"Nessuna foto", "No photos"},
    {"Tocca + Aggiungi per caricare la prima", "Tap + Add to upload the first one"},
    {"Nessuna foto in questo filtro.", "No photos match this filter."},
    {"Filtri", "Filters"},
    {"Tutte", "All"},
    {"Solo preferite", "Favourites only"},
    {"Azzera", "Reset"},
    {"Applica", "Apply"},
    {"{n} foto selezionate", "{n} photos selected"},
    {"Elimina", "Delete"},
    {"Elimina ({n})", "Delete ({n})"},
    {"Eliminare {n} foto?", "Delete {n} photos?"},
    {"Questa foto verrà eliminata definitivamente.", "This photo will be deleted for good."},
    {"Le foto verranno eliminate definitivamente.", "The photos will be deleted for good."},
    {"Foto eliminata", "Photo deleted"},
    {"{n} foto eliminate", "{n} photos deleted"},
    {"{d} foto eliminate, {f} non eliminate", "{d} photos deleted, {f} not deleted"},
    {"Impossibile eliminare la foto", "Couldn't delete the photo"},
    {"Chiudi", "Close"},
    {"Aggiungi foto", "Add photo"},
    {"Scatta foto", "Take photo"},
    {"Galleria", "Gallery"},
    {"Tag della foto", "Photo tag"},
    {"Aiuta a confrontare foto dello stesso tipo nel tempo.", "Helps you compare photos of the same kind over time."},
    {"Senza tag", "No tag"},
    {"es. BICEP, GAMBE…", "e.g. BICEP, LEGS…"},
    {"Carica", "Upload"},
    {"Caricamento foto...", "Uploading photo..."},
    {"Foto Progressi", "Progress Photo"},
    {"Foto caricata!", "Photo uploaded!"},
    {"Errore nel caricamento", "Upload failed"},
    {"Elimina foto", "Delete photo"},
    {"Sei sicuro di voler eliminare questa foto?", "Are you sure you want to delete this photo?"},
};

}  // namespace

// "Tocca + Aggiungi per caricare la prima" quotes the label "Aggiungi", so its English must go on
// saying "Add" for as long as that row does. Some keys end in three dots and others in the single
// character "…"; they are different bytes and can't be swapped.
std::span<const EnglishRow> englishRowsProgressPhotos() { return kEnglishRowsProgressPhotos; }

}  // namespace l10n
