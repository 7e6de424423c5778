/*
 * Looks up a page's title by its registered name in two constant tables. The first holds Italian
 * source texts that go through AppLang on each call, the second holds texts returned as they are.
 * A name found in neither gets a translated generic title, so a caller has a text to show for any
 * name.
 */
#include "screens/shell/page_titles.h"

#include "l10n/app_lang.h"

#include <QHash>

// Both tables are built once, on the first call. The first one keeps the untranslated source text
// and not the result of AppLang::t, because a stored translation would stay in the language of
// that first call. A new page goes in one table only: if a name were in both, the translated one
// would win.
QString pageTitleFor(const QString& pageName, const QString& location) {
    // Texts of the client and trainer pages pass through the translation.
    static const QHash<QString, const char*> translated{
        {QStringLiteral("DashboardScreen"), "Home"},
        {QStringLiteral("DietScreen"), "Dieta"},
        {QStringLiteral("CommunityScreen"), "Community"},
        {QStringLiteral("ProfileScreen"), "Profilo"},
        {QStringLiteral("UserProfileScreen"), "Profilo utente"},
        {QStringLiteral("GymProfileScreen"), "Palestra"},
        {QStringLiteral("LeaderboardScreen"), "Classifica"},
        {QStringLiteral("WorkoutScreen"), "Allenamenti"},
        {QStringLiteral("ClientWorkoutBuilder"), "Crea Workout"},
        {QStringLiteral("PostByIdPage"), "Post"},
        {QStringLiteral("SharedPlanPage"), "Piano condiviso"},
        {QStringLiteral("TrainerInviteScreen"), "Invito del trainer"},
        {QStringLiteral("TrainerDashboardScreen"), "Dashboard"},
        {QStringLiteral("TrainerWorkoutsScreen"), "Schede"},
        {QStringLiteral("TrainerCoursesScreen"), "Corsi"},
        {QStringLiteral("TrainerProfileScreen"), "Profilo"},
    };
    // The other roles read Italian.
    static const QHash<QString, QString> fixed{
        {QStringLiteral("OwnerDashboardScreen"), QStringLiteral("Dashboard")},
        {QStringLiteral("OwnerCrmScreen"), QStringLiteral("CRM")},
        {QStringLiteral("OwnerFacilitiesScreen"), QStringLiteral("Strutture")},
        {QStringLiteral("FacilityPlacePrototypeScreen"), QStringLiteral("Spazi")},
        {QStringLiteral("OwnerProfileScreen"), QStringLiteral("Profilo")},
        {QStringLiteral("OwnerSettingsScreen"), QStringLiteral("Impostazioni palestra")},
        {QStringLiteral("OwnerShiftsScreen"), QStringLiteral("Turni")},
        {QStringLiteral("StaffDashboardScreen"), QStringLiteral("Utenti")},
        {QStringLiteral("StaffDocumentsScreen"), QStringLiteral("Documenti")},
        {QStringLiteral("StaffSettingsScreen"), QStringLiteral("Impostazioni")},
        {QStringLiteral("NutritionistDashboardScreen"), QStringLiteral("Clienti")},
        {QStringLiteral("NutritionistScheduleScreen"), QStringLiteral("Agenda")},
        {QStringLiteral("NutritionistProfileScreen"), QStringLiteral("Profilo")},
    };
    // The name must match exactly. "DietScreen" finds "Dieta" and returns its translation, while
    // "dietscreen" finds nothing here or below and ends at the generic title.
    if (auto it = translated.constFind(pageName); it != translated.cend()) return AppLang::t(QString::fromUtf8(*it));
    if (auto it = fixed.constFind(pageName); it != fixed.cend()) return *it;
    // The location has no influence on the title; two locations of one page read the same.
    Q_UNUSED(location);
    return AppLang::t(QStringLiteral("Pagina"));
}
