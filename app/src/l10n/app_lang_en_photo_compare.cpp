/*
 * Supplies the English wording for comparing two progress photos, drawing on them and exporting
 * the result, as constant Italian and English pairs reached through a single function.
 */
#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the photo comparison and the camera's photo mode.
constexpr EnglishRow kEnglishRowsPhotoCompare[] = {
    {"Confronta", "Compare"},
    {"Affiancate", "Side by side"},
    {"Impilate", "Stacked"},
    {"Sovrapposte", "Overlaid"},
    {"Metriche", "Metrics"},
    {"Pennarelli", "Pens"},
    {"Salva immagine", "Save image"},
    {"Cursore", "Slider"},
    {"Trasparenza", "Transparency"},
    {"Arancione", "Orange"},
    {"Bianco", "White"},
    {"Giallo", "Yellow"},
    {"Verde", "Green"},
    {"Sottile", "Thin"},
    {"Spesso", "Thick"},
    {"Annulla tratto", "Undo stroke"},
    {"Cancella disegno", "Clear drawing"},
    {"Esportazione non riuscita", "Export failed"},
    {"Nessuna pesata vicina a questa data", "No weigh-in near this date"},
    {"pesata del {d}", "weighed on {d}"},
    {"grasso", "fat"},
    {"magra", "lean"},
    {"Grasso", "Fat"},
    {"Magra", "Lean"},
    {"stesso giorno", "same day"},
    {"in 1 giorno", "in 1 day"},
    {"in {n} giorni", "in {n} days"},
    {"tra le due foto", "between the two photos"},
    {"{n} giorni tra le due foto", "{n} days between the two photos"},
    {"Inquadra tutto il corpo", "Frame your whole body"},
    {"Scegli dalla galleria", "Choose from the gallery"},
    {"Questo computer non ha una fotocamera collegata: scegli una foto dalla galleria.",
     "This computer has no camera connected: choose a photo from the gallery."},
};

}  // namespace

// Views the static array without copying it. One day has a row of its own because the noun
// changes: "in 1 day", but with n = 14 "in {n} days" gives "in 14 days". "grasso" and "Grasso" are
// separate rows as well, since the capital letter has to carry over to the English.
std::span<const EnglishRow> englishRowsPhotoCompare() { return kEnglishRowsPhotoCompare; }

}  // namespace l10n
