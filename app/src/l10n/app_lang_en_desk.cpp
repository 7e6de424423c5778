#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// UTF-8 texts of the front desk's shared sheets: a professional's week.
constexpr EnglishRow kEnglishRowsDesk[] = {
    {"Settimana {r}", "Week {r}"},
    {"Nessuna sessione", "No sessions"},
    {"Libero", "Free"},
    {"Check-in rapido", "Quick check-in"},
    {"Check-in già fatto oggi", "Already checked in today"},
};

}  // namespace

std::span<const EnglishRow> englishRowsDesk() { return kEnglishRowsDesk; }

}  // namespace l10n
