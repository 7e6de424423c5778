/*
 * Builds the trainer's settings window: a menu of page groups, the identity header and the rows of
 * each page. Rows are made afresh from the current user and trainer profile held in the provider
 * container, and a change in either asks for a rebuild. A flipped switch starts a detached save
 * which raises a busy flag, calls the trainer service, invalidates the profile on success and
 * reports a failure in a toast. Page keys tie the menu to the row lists, so both must use the same
 * strings. Work that may finish late checks a QPointer to the view before it touches this object.
 */
#include "screens/trainer/trainer_settings_screen.h"

#include "config/client_colors.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/trainer_profile.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "screens/pro/pro_busy_screen.h"
#include "screens/pro/pro_settings_kit.h"
#include "screens/trainer/trainer_plans_section.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "utils/image_urls.h"
#include "widgets/account/accent_color_picker.h"
#include "widgets/app_toast.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/shell/settings_window.h"

#include <QPointer>

namespace {

// Gives nullopt whenever the provider holds no value, so callers must cope with a missing profile;
// they fall back to switches shown off, an empty bio or the user name.
std::optional<TrainerProfile> loadedTrainer(core::ProviderContainer& container) {
    const core::AsyncValue<TrainerProfile> data = container.read(trainerDataProvider);
    if (data.hasValue()) return data.value();
    return std::nullopt;
}

}  // namespace

TrainerSettingsContent::TrainerSettingsContent(core::ProviderContainer& container) : m_container(container) {}

// The callbacks ignore the value they receive because the row builders read the providers again on
// each rebuild. Without these two watches, an invalidated profile would not reach the rows on
// display.
void TrainerSettingsContent::start() {
    m_container.watch(currentUserProvider, view(), [this](const std::optional<User>&) { requestRebuild(); });
    m_container.watch(trainerDataProvider, view(), [this](const core::AsyncValue<TrainerProfile>&) { requestRebuild(); });
}

// False when there is no user as well as when the gym list is empty. Both the section titles and
// the profile rows depend on it, so that the fourth title and the fourth row list appear together.
bool TrainerSettingsContent::_inGym() const {
    const std::optional<User> user = m_container.read(currentUserProvider);
    return user && !user->gyms.isEmpty();
}

QList<SettingsGroupSpec> TrainerSettingsContent::settingsGroups() {
    core::ProviderContainer* container = &m_container;
    QPointer<QWidget> host = view();
    // Titles follow the order of the lists returned by profileRows(): picture, bio and specialties
    // first, then showcase, then availability. A trainer in a gym gets four titles and four lists,
    // any other trainer three of each. Adding or moving a section means changing both places.
    QStringList profileSections{QStringLiteral("Profilo pubblico"), QStringLiteral("In evidenza"), QStringLiteral("Disponibilità")};
    if (_inGym()) profileSections.append(QStringLiteral("Visibilità clienti"));
    SettingsPageSpec language = proLanguagePage(host, *container);
    SettingsPageSpec feedback = proFeedbackPage(host, *container);
    // The keys given here, such as "profile" or "plans", come back to settingsRowLists(), which
    // compares them literally. A page whose key has no branch there gets no rows.
    return {
        {std::nullopt,
         {proAccountPage(),
          settingsPageSpec("profile", "Profilo", AppIcons::cardEdit, profileSections),
          settingsPageSpec("preferences", "Preferenze", AppIcons::setting,
                      {QStringLiteral("Esercizi"), QStringLiteral("Aspetto"), QStringLiteral("Formato data"),
                       QStringLiteral("Scala interfaccia")}),
          language}},
        {QStringLiteral("Business"),
         {settingsPageSpec("plans", "I miei piani", AppIcons::receiptText, {QStringLiteral("Piani")}), proPaymentsPage(), proFiscalPage()}},
        {QStringLiteral("Assistenza"), {feedback}},
    };
}

SettingsIdentity TrainerSettingsContent::settingsIdentity() {
    const std::optional<User> user = m_container.read(currentUserProvider);
    const std::optional<TrainerProfile> profile = loadedTrainer(m_container);
    // Trimming serves only the emptiness test. A profile name of three spaces with username "anna"
    // shows "anna", while " Anna " is shown with its spaces kept. With neither name available the
    // header reads "Trainer".
    SettingsIdentity identity;
    // The person's name where the backend gives one, the user name otherwise.
    if (profile && !profile->name.trimmed().isEmpty()) identity.name = profile->name;
    else if (user && !user->username.isEmpty()) identity.name = user->username;
    else identity.name = QStringLiteral("Trainer");
    if (profile) identity.pictureUrl = resolveImageUrl(profile->profilePicture);
    QPointer<QWidget> host = view();
    identity.onEdit = [this, host] {
        if (host) platform::runDetached(_openEditProfile());
    };
    return identity;
}

// Maps a page key to its rows, where each inner list is one section of the page. An unknown key
// gives an empty list rather than an error.
QList<QList<SettingsRow>> TrainerSettingsContent::settingsRowLists(const QString& key) {
    QPointer<QWidget> host = view();
    core::ProviderContainer* container = &m_container;
    if (key == QLatin1String("account")) return _accountRows();
    if (key == QLatin1String("profile")) return profileRows();
    if (key == QLatin1String("preferences")) return preferenceRows();
    if (key == QLatin1String("language")) return proLanguageRows(host, *container);
    if (key == QLatin1String("plans")) {
        return {{settingsCustomRow(
            [this, container] {
                // The plans section gets a callback instead of a reference to the window, so it
                // can send the trainer to the "payments" page without knowing how pages are
                // opened.
                return static_cast<QWidget*>(new TrainerPlansSection(*container, [this] { openSettingsPage(QStringLiteral("payments")); }));
            },
            QStringLiteral("trainerPlansSection"))}};
    }
    if (key == QLatin1String("payments")) return {{proStripeCardRow(*container, QStringLiteral("trainerStripeCard"))}};
    if (key == QLatin1String("fiscal")) return {{proFiscalRow(*container, QStringLiteral("trainerFiscalSection"))}};
    if (key == QLatin1String("feedback")) return proFeedbackRows(host, *container);
    return {};
}

QList<QList<SettingsRow>> TrainerSettingsContent::profileRows() {
    QPointer<QWidget> host = view();
    core::ProviderContainer* container = &m_container;
    const std::optional<TrainerProfile> profile = loadedTrainer(m_container);

    // Decides what a tap on the picture row does: with a picture it opens the options, without one
    // it goes straight to choosing a new one. The lambda copies the value, so it matches the row
    // as built, and a profile change builds a new row.
    const bool hasPicture = profile && profile->profilePicture.has_value();
    SettingsRow picture = proPictureRow(_uploadingPicture, hasPicture, QStringLiteral("Modifica"), [this, host, hasPicture] {
        if (!host) return;
        if (hasPicture) platform::runDetached(_showPictureOptions());
        else platform::runDetached(_changeProfilePicture());
    });
    const QString bio = profile && profile->bio ? profile->bio->trimmed() : QString();
    SettingsRow bioRow = proBioRow(bio, [this, host] {
        if (host) platform::runDetached(_openEditProfile());
    });
    SettingsRow specialties = settingsButtonRow(QStringLiteral("Specializzazioni"),
                                               trainer_plans::specialtiesValue(profile ? profile->specialties : std::nullopt),
                                               QStringLiteral("Modifica"),
                                               [this, host] {
                                                   if (host) platform::runDetached(_openEditProfile());
                                               },
                                               QStringLiteral("specialtiesRow"));
    QList<SettingsRow> showcase{settingsNavRow(QStringLiteral("In evidenza sul profilo"),
                                              QStringLiteral("Fino a 6 allenamenti e split per chi ti visita"),
                                              [this, host] {
                                                  if (host) platform::runDetached(_openShowcaseManager());
                                              },
                                              QStringLiteral("showcaseRow"))};
    QList<SettingsRow> availability{
        settingsNavRow(QStringLiteral("Disponibilità 1-on-1"), QStringLiteral("Orari settimanali per le prenotazioni"),
                      [this, host] {
                          if (host) platform::runDetached(_showAvailabilityModal());
                      },
                      QStringLiteral("availabilityRow")),
        settingsNavRow(QStringLiteral("Impegni"), QStringLiteral("I tuoi impegni, anche ripetuti, e il collegamento a Google Calendar"),
                      [host, container] {
                          if (!host) return;
                          // The window closes first: the agenda is a page of its own.
                          QWidget* context = host->window();
                          closeSettingsWindow(host);
                          platform::runDetached(pushInPlaceRaw(context, new ProBusyScreen(*container)));
                      },
                      QStringLiteral("busyRow"))};
    QList<QList<SettingsRow>> lists{{picture, bioRow, specialties}, showcase, availability};
    if (_inGym()) {
        SettingsRow all;
        all.label = QStringLiteral("Mostra tutti i clienti della palestra");
        // Taken from the loaded profile, not from the last tap. A failed save therefore needs no
        // rollback: the next rebuild shows the stored value again. Without a profile the switch
        // shows off.
        const bool on = profile && profile->viewAllClients;
        all.switchValue = on;
        all.subtitle = on ? QStringLiteral("Vedi tutti i clienti della palestra con accesso pieno.")
                          : QStringLiteral("Vedi solo i clienti assegnati a te e quelli condivisi.");
        all.name = QStringLiteral("viewAllClientsRow");
        // While a save is running the row is built without a handler, so it cannot start a second,
        // overlapping save.
        if (!_savingViewAll)
            all.onSwitch = [this, host](bool value) {
                if (host) platform::runDetached(_setViewAllClients(value));
            };
        lists.append({all});
    }
    return lists;
}

QList<QList<SettingsRow>> TrainerSettingsContent::preferenceRows() {
    QPointer<QWidget> host = view();
    core::ProviderContainer* container = &m_container;
    const std::optional<TrainerProfile> profile = loadedTrainer(m_container);
    const bool sharing = profile && profile->shareCustomExercises;

    QList<SettingsRow> exercises;
    SettingsRow share;
    share.label = QStringLiteral("Condividi esercizi personali");
    share.switchValue = sharing;
    share.subtitle = sharing ? QStringLiteral("I clienti a cui assegni un workout possono salvare i tuoi esercizi nella loro lista. "
                                              "Solo per uso personale: non possono pubblicarli.")
                             : QStringLiteral("I tuoi esercizi si vedono solo dentro i workout che assegni.");
    share.name = QStringLiteral("shareExercisesRow");
    // Both sharing switches use this one flag because both save through _setShareExercises().
    // Changing either takes the handler away from both until the save ends.
    if (!_savingShareExercises)
        share.onSwitch = [this, host](bool value) {
            if (host) platform::runDetached(_setShareExercises(value, std::nullopt));
        };
    exercises.append(share);
    // The confirmation question only matters while sharing is on, so turning sharing off removes
    // this row once the refreshed profile arrives.
    if (sharing) {
        SettingsRow ask;
        ask.label = QStringLiteral("Chiedi conferma a ogni assegnazione");
        const bool asking = profile ? profile->shareCustomExercisesAsk : true;
        ask.switchValue = asking;
        ask.subtitle = asking ? QStringLiteral("Prima di assegnare un workout con tuoi esercizi ti chiedo se condividerli.")
                              : QStringLiteral("Condivido senza chiedere (\"non chiedere più\").");
        ask.name = QStringLiteral("shareExercisesAskRow");
        if (!_savingShareExercises)
            ask.onSwitch = [this, host](bool value) {
                if (host) platform::runDetached(_setShareExercises(std::nullopt, value));
            };
        exercises.append(ask);
    }

    QList<SettingsRow> appearance{
        proLightThemeRow(*this),
        settingsCustomRow([container] { return static_cast<QWidget*>(new AccentColorPicker(*container->read(prefsProvider))); },
                          QStringLiteral("accentColorRow"))};
    // Section order must match the titles listed for the "preferences" page: exercises,
    // appearance, then the date format and interface scale rows.
    return QList<QList<SettingsRow>>{exercises, appearance} + proDateAndScaleRows(*container);
}

// Each switch passes its own new value and nullopt for the other setting, so turning on sharing
// sends enabled = true with no value for ask.
QCoro::Task<void> TrainerSettingsContent::_setShareExercises(std::optional<bool> enabled, std::optional<bool> ask) {
    std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    // The lambda is itself a coroutine, and its captures live in the closure, not in the coroutine
    // frame. Moving it into _savePreference() keeps the closure alive in that frame until the save
    // has finished. The captured shared_ptr likewise keeps the service alive across the wait.
    std::function<QCoro::Task<void>()> save = [service, enabled, ask]() -> QCoro::Task<void> {
        co_await service->setShareExercises(ask, enabled);
    };
    co_await _savePreference(&TrainerSettingsContent::_savingShareExercises, std::move(save));
}

QCoro::Task<void> TrainerSettingsContent::_setViewAllClients(bool enabled) {
    std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    std::function<QCoro::Task<void>()> save = [service, enabled]() -> QCoro::Task<void> {
        co_await service->setViewAllClients(enabled);
    };
    co_await _savePreference(&TrainerSettingsContent::_savingViewAll, std::move(save));
}

// Shared path for the switch saves. The member pointer selects which busy flag to hold, so saving
// the gym visibility does not block the exercise switches, and the other way round.
QCoro::Task<void> TrainerSettingsContent::_savePreference(bool TrainerSettingsContent::*busy, std::function<QCoro::Task<void>()> save) {
    QPointer<QWidget> host = view();
    core::ProviderContainer* container = &m_container;
    // Set the flag before asking for the rebuild, or the rows could be built with their handlers
    // still attached.
    this->*busy = true;
    requestRebuild();
    std::optional<QString> failure;
    try {
        co_await save();
        // Reached only if the save did not throw. It goes through the local container pointer and
        // runs before the view check, so the profile is refreshed even if the window was closed
        // during the save. The container must outlive the task.
        container->invalidate(trainerDataProvider);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    // With the view gone, neither the toast nor the busy flag may be touched, as this object may
    // have gone with it. That is why the error text is kept in a local until here.
    if (!host) co_return;
    if (failure)
        showAppToast(host, AppLang::tArgs(QStringLiteral("Impossibile aggiornare: {e}"), {{QStringLiteral("e"), *failure}}),
                     ToastOptions{.isError = true});
    this->*busy = false;
    requestRebuild();
}

// Returns true only when a new overview was stored and a rebuild requested. A failed request is
// logged without a toast and leaves the previous overview in place, as does a view that
// disappeared during the wait.
QCoro::Task<bool> TrainerSettingsContent::_loadPlansOverview() {
    QPointer<QWidget> host = view();
    core::ProviderContainer* container = &m_container;
    std::optional<QJsonObject> overview;
    try {
        overview = co_await container->read(trainerServiceProvider)->getPlansOverview();
    } catch (...) {
        core::logLine(QStringLiteral("[TrainerSettings] plans overview: ") + apiErrorText(std::current_exception()));
    }
    if (!host || !overview) co_return false;
    _plansOverview = overview;
    requestRebuild();
    co_return true;
}

void openTrainerSettings(QWidget* context, core::ProviderContainer& container) {
    core::ProviderContainer* c = &container;
    // The task is detached and the factory keeps only a pointer, so the container must outlive the
    // settings window. Each call of the factory makes a new content object.
    platform::runDetached(openSettingsFrame(context, container, [c] { return std::make_unique<TrainerSettingsContent>(*c); }));
}
