// The slot factories of the dashboard's cards (the workout slot has its own
// file): each card gets its data from the bundle and the actions from the
// dashboard's opener.

#include "screens/client/home/dashboard_cards.h"

#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "widgets/home/home_progress_tiles.h"
#include "widgets/home/home_slots.h"
#include "widgets/home/start_here_card.h"
#include "widgets/home/home_streak_card.h"
#include "widgets/gym/gym_invite_sheets.h"
#include "widgets/home/home_trainer_cards.h"

#include <QPointer>

namespace {

QWidget* buildStreakSlot(const HomeSlotArgs& a) { return new StreakGemsCard(a.profile.streak, a.profile.calendarEvents); }

// The opener is copied into each callback because the callbacks run on a later press, when the
// args reference may no longer be valid. The trainer callback ignores the string it receives and
// opens the fixed "trainerProfile" target.
QWidget* buildTrainerSlot(const HomeSlotArgs& a) {
    const auto open = a.open;
    return new HomeTrainerCard(
        a.profile, [open] { open(QStringLiteral("chat")); }, [open] { open(QStringLiteral("appointments")); },
        [open](const QString&) { open(QStringLiteral("trainerProfile")); });
}

QWidget* buildNoTrainerSlot(const HomeSlotArgs& a) {
    const auto open = a.open;
    return new HomeNoTrainerCard([open] { open(QStringLiteral("book")); });
}

QWidget* buildTilesSlot(const HomeSlotArgs& a) {
    const auto open = a.open;
    return new PhotoMealsGrid(a.container, [open] { open(QStringLiteral("photos")); },
                              [open] { open(QStringLiteral("progress")); });
}

// Both callbacks of the card receive the same onHide action.
QWidget* buildStartHereSlot(const HomeSlotArgs& a) { return new StartHereCard(a.steps, a.onHide, a.onHide); }

// In place: the streak and its week, the trainer shown, the checklist's ticks
// (the card celebrates when the last one ticks off while it is shown).
bool updateStreakSlot(QWidget* view, const HomeSlotArgs& a) {
    // qobject_cast gives null when the view is of another class. The view is then left untouched
    // and the function returns false; otherwise the pointer converts to true.
    auto* card = qobject_cast<StreakGemsCard*>(view);
    if (card) card->setData(a.profile.streak, a.profile.calendarEvents);
    return card;
}

bool updateTrainerSlot(QWidget* view, const HomeSlotArgs& a) {
    auto* card = qobject_cast<HomeTrainerCard*>(view);
    // Only the profile is replaced; the callbacks stay those passed when the card was built.
    if (card) card->setProfile(a.profile);
    return card;
}

bool updateStartHereSlot(QWidget* view, const HomeSlotArgs& a) {
    auto* card = qobject_cast<StartHereCard*>(view);
    if (card) card->setSteps(a.steps);
    return card;
}

QWidget* buildGymInvitesSlot(const HomeSlotArgs& a) {
    core::ProviderContainer* c = &a.container;
    // The callback needs the banner as its context but has to exist before the banner does, so
    // both share this holder, filled right after construction. The QPointer turns null once the
    // banner is destroyed, and a late call then opens no sheet.
    auto holder = std::make_shared<QPointer<QWidget>>();
    auto* banner = new IncomingGymInvitesBanner(a.container, [holder, c](const QString& id) {
        if (QWidget* context = holder->data()) platform::runDetached(showGymInviteSheet(context, *c, id));
    });
    *holder = banner;
    return banner;
}

// The constant exists for its initializer, which registers the slots during static initialization,
// so registerSlot must not rely on anything set up later in main.
const bool kDashboardCardsRegistered = [] {
    HomeSlots::registerSlot(QString::fromLatin1(home_slot::streak), buildStreakSlot, updateStreakSlot);
    HomeSlots::registerSlot(QString::fromLatin1(home_slot::trainer), buildTrainerSlot, updateTrainerSlot);
    // Registered without an update function, as are the invites and the tiles.
    HomeSlots::registerSlot(QString::fromLatin1(home_slot::noTrainer), buildNoTrainerSlot);
    HomeSlots::registerSlot(QString::fromLatin1(home_slot::gymInvites), buildGymInvitesSlot);
    HomeSlots::registerSlot(QString::fromLatin1(home_slot::tiles), buildTilesSlot);
    HomeSlots::registerSlot(QString::fromLatin1(home_slot::startHere), buildStartHereSlot, updateStartHereSlot);
    // The invites are not part of the slot's args, so a refresh has to invalidate their provider
    // separately.
    HomeSlots::addRefresher([](core::ProviderContainer& c) { c.invalidate(incomingGymInvitesProvider); });
    return true;
}();

}  // namespace
