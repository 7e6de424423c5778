#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// The branch labels of the client and trainer shells.
constexpr EnglishRow kEnglishRowsNavigation[] = {
    {"Dieta", "Diet"},
    {"Profilo", "Profile"},
    {"Schede", "Workouts"},
    {"Corsi", "Courses"},
};

}  // namespace

std::span<const EnglishRow> englishRowsNavigation() { return kEnglishRowsNavigation; }

}  // namespace l10n
