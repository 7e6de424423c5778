#pragma once
// The English table: constant rows compiled into the program, in several
// arrays (one per area). To add an area: write its rows in a file of its own
// (app_lang_en_<area>.cpp) behind a function returning them, declare the
// function here and list it in englishTables() (app_lang_en.cpp).

#include <QList>
#include <span>

namespace l10n {

// One row: the exact Italian text as the screens pass it (UTF-8, placeholders
// included) and its English text with the same placeholders.
struct EnglishRow {
    const char* italian;
    const char* english;
};

// Texts of the program shell, sign-in and shared helpers.
std::span<const EnglishRow> englishRowsShell();
// The labels of the backend's state words (status_words.cpp); every later table wins over it.
std::span<const EnglishRow> englishRowsStatusWords();
// The course form, its exercise picker and music (app_lang_en_courses.cpp).
std::span<const EnglishRow> englishRowsCourses();
// The courses calendar, its sheets, edit mode and live class (app_lang_en_course_calendar.cpp).
std::span<const EnglishRow> englishRowsCourseCalendar();
// Video players, trailers and media favourites (app_lang_en_media.cpp).
std::span<const EnglishRow> englishRowsMedia();
// Local notifications (channels, rest notices).
std::span<const EnglishRow> englishRowsNotifications();
// Session and offline-queue notices (app_lang_en_session.cpp).
std::span<const EnglishRow> englishRowsSession();
std::span<const EnglishRow> englishRowsWorkout();
// Texts of the role shells, the side panel and the shared openers.
std::span<const EnglishRow> englishRowsShells();
// The role splash, the client home and its dashboard kit.
std::span<const EnglishRow> englishRowsHome();
std::span<const EnglishRow> englishRowsDashboard();
// The leaderboard, quests, league and the client's guided tours.
std::span<const EnglishRow> englishRowsLeague();
// The dashboard's data panels and the week page (app_lang_en_home_panels.cpp).
std::span<const EnglishRow> englishRowsHomePanels();
// The client's progress page, photo gallery, weight log and calendar (app_lang_en_progress.cpp).
std::span<const EnglishRow> englishRowsProgress();
// The progress page, its sections, the goal dialog and the weight log (app_lang_en_progress_page.cpp).
std::span<const EnglishRow> englishRowsProgressPage();
// The progress photos: gallery, filters, selection, tags and uploads (app_lang_en_progress_photos.cpp).
std::span<const EnglishRow> englishRowsProgressPhotos();
std::span<const EnglishRow> englishRowsPhotoCompare();
// The AI coach: chat, archive, action cards and outcomes (app_lang_en_coach.cpp).
std::span<const EnglishRow> englishRowsCoach();
std::span<const EnglishRow> englishRowsCommunity();
std::span<const EnglishRow> englishRowsCommunityPosts();
std::span<const EnglishRow> englishRowsCommunityShare();
std::span<const EnglishRow> englishRowsCommunitySide();
// The client record sheet (app_lang_en_client_record.cpp).
std::span<const EnglishRow> englishRowsClientRecord();
std::span<const EnglishRow> englishRowsShifts();
std::span<const EnglishRow> englishRowsProAgenda();
std::span<const EnglishRow> englishRowsProRequests();

// The trainer invite page, consents, e-mail verification, feedback and
// account texts (app_lang_en_account.cpp).
std::span<const EnglishRow> englishRowsAccount();
// The workout builder, exercise catalogue and exercise video tools.
std::span<const EnglishRow> englishRowsWorkouts();
std::span<const EnglishRow> englishRowsClientSettings();
// The trainer's settings, plans page and their sheets (app_lang_en_trainer_settings.cpp).
std::span<const EnglishRow> englishRowsTrainerSettings();
std::span<const EnglishRow> englishRowsClientMembership();
// The client's plan library, split editor, preview, sharing and shared plans.
std::span<const EnglishRow> englishRowsPlans();
// The client's three-step workout builder (app_lang_en_client_builder.cpp).
std::span<const EnglishRow> englishRowsClientBuilder();

// The appointment booking wizard, its payment side and trainer plans (app_lang_en_booking.cpp).
std::span<const EnglishRow> englishRowsBooking();
// The client's bookings and the worker's own shifts (app_lang_en_client_bookings.cpp).
std::span<const EnglishRow> englishRowsClientBookings();

// The trainer library (app_lang_en_library.cpp).
std::span<const EnglishRow> englishRowsLibrary();

// The branch labels of the role shells.
std::span<const EnglishRow> englishRowsNavigation();
// Plan exports, sharing, covers, the library backup and the library table kit.
std::span<const EnglishRow> englishRowsPlanTools();

// The trainer library's forms, assignments, client rows, statistics and imports.
std::span<const EnglishRow> englishRowsTrainerLibraryForms();

// The chat: conversation, composer, inbox and new-chat sheet (app_lang_en_chat.cpp).
std::span<const EnglishRow> englishRowsChat();
// Notifications list, friends and gym membership (app_lang_en_social.cpp).
std::span<const EnglishRow> englishRowsSocial();
// People's public pages, trainer plans and follow lists (app_lang_en_profiles.cpp).
std::span<const EnglishRow> englishRowsProfiles();
// The conversation's add-ons: pickers, the emoji panel, group and contact sheets (app_lang_en_chat_addons.cpp).
std::span<const EnglishRow> englishRowsChatAddons();
// Chat media, voice notes, message actions and shared content (app_lang_en_chat_media.cpp).
std::span<const EnglishRow> englishRowsChatMedia();
std::span<const EnglishRow> englishRowsChatCards();
// The front desk's shared sheets: a professional's week (app_lang_en_desk.cpp).
std::span<const EnglishRow> englishRowsDesk();
// The card checkout of client purchases and the promotion sheet (app_lang_en_card_payments.cpp).
std::span<const EnglishRow> englishRowsCardPayments();

// The gym-access code and the gate's verdicts (app_lang_en_gym_access.cpp).
std::span<const EnglishRow> englishRowsGymAccess();
// Joining a gym, the gym discovery and the co-op invitation (app_lang_en_gym_membership.cpp).
std::span<const EnglishRow> englishRowsGymMembership();
// The invited person's gym invitation dialog and payment picker (app_lang_en_gym_invites.cpp).
std::span<const EnglishRow> englishRowsGymInvites();
// A gym's public page, its members, the event sheet and the banner composer (app_lang_en_gym_page.cpp).
std::span<const EnglishRow> englishRowsGymPage();

// The diet tab, its day views, saved plans and meal scan (app_lang_en_diet.cpp).
std::span<const EnglishRow> englishRowsDiet();
// Meal logging and adding to the plan (app_lang_en_meals.cpp).
std::span<const EnglishRow> englishRowsMeals();
// The diet set-up wizards and the weekly plan builder (app_lang_en_diet_goals.cpp).
std::span<const EnglishRow> englishRowsDietGoals();

// The trainer's client list and client panel (app_lang_en_trainer_clients.cpp).
std::span<const EnglishRow> englishRowsTrainerClients();

// Every area's rows, in order (a later row with the same key wins).
QList<std::span<const EnglishRow>> englishTables();

}  // namespace l10n
