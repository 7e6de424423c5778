#include "l10n/app_lang_en.h"

namespace l10n {

namespace {

// Local notifications: channel names and the rest notices of the workout player.
constexpr EnglishRow kEnglishRowsNotifications[] = {
    {"Notifiche Generali", "General notifications"},
    {"Fine recupero", "Rest finished"},
    {"Avviso quando il riposo tra le serie finisce", "Alert when the rest between sets ends"},
    {"Timer Riposo", "Rest timer"},
    {"Countdown timer durante il riposo tra le serie", "Countdown timer during the rest between sets"},
    {"Riposo in corso", "Resting"},
    {"Prossima serie di {e}", "Next set of {e}"},
    {"Riposo completato!", "Rest complete!"},
    {"Continua con {e}", "Continue with {e}"},
};

}  // namespace

std::span<const EnglishRow> englishRowsNotifications() { return kEnglishRowsNotifications; }

}  // namespace l10n
