/*
 * Builds the client's settings for the settings frame: the list of pages, the identity card and,
 * for a page key, the rows to show. The key ties these together, since a page added in
 * settingsGroups() shows rows only if settingsRowLists() knows the same key. The rows are made
 * from provider values read at build time, and start() watches the session, the bundle and the
 * simplified-diet preference so that a change in one of them requests a rebuild. Callbacks hold
 * the container's address and a QPointer to the view, so a tap that arrives after the view is gone
 * does nothing.
 */
#include "screens/client/settings/client_settings_content.h"

#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/client_profile.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/follow_providers.h"
#include "providers/session_providers.h"
#include "screens/client/home/client_desktop_shell.h"
#include "screens/dev/dev_page_frame.h"
#include "screens/dev/dev_settings_page.h"
#include "screens/client/diet/diet_onboarding_wizard.h"
#include "screens/client/diet/diet_preferences_wizard.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "widgets/account/accent_color_picker.h"
#include "widgets/account/account_deletion.h"
#include "widgets/app_toast.h"
#include "widgets/shell/client_surface_page.h"
#include "widgets/account/consent_management_sheet.h"
#include "widgets/account/email_verification.h"
#include "widgets/account/feedback_sheet.h"
#include "widgets/home/client_home_tour.h"
#include "widgets/account/language_sheet.h"
#include "widgets/layout.h"
#include "screens/client/settings/client_settings_sheets.h"
#include "widgets/shell/settings_window.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/account/ui_scale_picker.h"
#include "widgets/progress/progress_page.h"

#include <QLabel>
#include <QPointer>

namespace {

// Gives nullopt while the bundle has no value, whether it is still loading or has failed. Callers
// then fall back to the session user or leave out the rows that need the bundle.
std::optional<ClientProfile> loadedBundle(core::ProviderContainer& container) {
    const core::AsyncValue<ClientProfile> bundle = container.read(clientDataProvider);
    if (bundle.hasValue()) return bundle.value();
    return std::nullopt;
}

// Runs a sheet opener detached, with the content's view as its context.
template <typename Task>
void runFrom(Task&& task) {
    // Nobody awaits the task, so an opener that must report a failure has to do it inside itself,
    // as the diet switch below does with its toast.
    platform::runDetached(std::forward<Task>(task));
}

// The developer page is a page of its own: the settings window closes first.
void openDeveloperPageFrom(QPointer<QWidget> host, core::ProviderContainer& container) {
    // The pointer can be null by the time the row is tapped. The host is also dereferenced for its
    // window before closeSettingsWindow() runs, so that nothing needs it once the settings are
    // closing.
    if (!host) return;
    QWidget* context = host->window();
    closeSettingsWindow(host);
    runFrom(openDeveloperPage(context, container));
}

}  // namespace

// Keeps a reference, and the row callbacks keep the address behind it, so the container has to
// outlive this object and the callbacks it hands out.
ClientSettingsContent::ClientSettingsContent(core::ProviderContainer& container) : m_container(container) {}

// Without these watches the rows would keep the values read when they were built: a bundle that
// finishes loading later would not bring in the trainer's name, and the diet switch would not
// follow its stored preference.
void ClientSettingsContent::start() {
    // The pages follow the session and the bundle.
    m_container.watch(currentUserProvider, view(), [this](const std::optional<User>&) { requestRebuild(); });
    m_container.watch(clientDataProvider, view(), [this](const core::AsyncValue<ClientProfile>&) { requestRebuild(); });
    m_container.watch(dietSimplifiedProvider, view(), [this](bool) { requestRebuild(); });
}

// Lists the pages in display order. Language and feedback get an onOpen that opens their sheet
// directly, yet both keys also have rows in settingsRowLists(). The callbacks capture the
// container pointer and the guarded host instead of this, so they don't depend on the content
// object itself.
QList<SettingsGroupSpec> ClientSettingsContent::settingsGroups() {
    SettingsPageSpec language = settingsPageSpec("language", "Lingua", AppIcons::language, {QStringLiteral("Lingua")});
    core::ProviderContainer* container = &m_container;
    QPointer<QWidget> host = view();
    language.onOpen = [container, host] {
        if (host) runFrom(showLanguageSheet(host, *container->read(prefsProvider)));
    };
    SettingsPageSpec feedback = settingsPageSpec("feedback", "Invia feedback", AppIcons::megaphone, {QStringLiteral("Feedback")});
    feedback.onOpen = [container, host] {
        if (host) runFrom(showFeedbackSheet(host, *container));
    };
    // The braces copy the language and feedback specs into the list, so their onOpen has to be set
    // above this point. Setting it afterwards would change the local copies alone.
    QList<SettingsGroupSpec> groups{
        {std::nullopt,
         {settingsPageSpec("account", "Account", AppIcons::profile,
                     {QStringLiteral("Informazioni dell'account"), QStringLiteral("Password e sicurezza"),
                      QStringLiteral("Stato dell'account")}),
          settingsPageSpec("subscriptions", "Abbonamenti", AppIcons::subscriptions,
                     {QStringLiteral("Palestra"), QStringLiteral("Trainer"), QStringLiteral("Ricevute")}),
          settingsPageSpec("profile", "Profilo", AppIcons::cardEdit, {QStringLiteral("Profilo pubblico"), QStringLiteral("Storie e consensi")}),
          settingsPageSpec("activity", "Attività", AppIcons::activity,
                     {QStringLiteral("Progressi"), QStringLiteral("Salute"), QStringLiteral("Allenamento")}),
          settingsPageSpec("diet", "Dieta", AppIcons::salad, {QStringLiteral("Preferenze"), QStringLiteral("Modalità")}),
          settingsPageSpec("appearance", "Aspetto", AppIcons::palette, {QStringLiteral("Colore")}), language,
          settingsPageSpec("display", "Schermo", AppIcons::display, {QStringLiteral("Scala interfaccia"), QStringLiteral("Tutorial")})}},
        {QStringLiteral("Assistenza"), {feedback}},
    };
    // The developer page (its style pages and "Spazi (prova)"), only with MOVARA_DEV_TOOLS=1.
    if (devToolsEnabled()) {
        SettingsPageSpec developer = settingsPageSpec("developer", "Sviluppatore", AppIcons::terminal, {QStringLiteral("Strumenti")});
        developer.onOpen = [container, host] { openDeveloperPageFrom(host, *container); };
        // last() is the "Assistenza" group because it is the final entry of the list above. A new
        // group placed after it would receive the developer page instead.
        groups.last().pages.append(developer);
    }
    return groups;
}

// Resolves name and picture separately, so the card can show the bundle's name beside the session
// user's picture. It is computed from whatever is loaded now, and the watches in start() ask for a
// rebuild when the bundle or the user changes.
SettingsIdentity ClientSettingsContent::settingsIdentity() {
    const std::optional<ClientProfile> bundle = loadedBundle(m_container);
    const std::optional<User> user = m_container.read(currentUserProvider);
    SettingsIdentity identity;
    // The trimming serves the test alone and the name is shown as stored. A bundle name of three
    // spaces with the username "anna" gives "anna", while " Anna " is kept with its spaces.
    if (bundle && bundle->name && !bundle->name->trimmed().isEmpty()) identity.name = *bundle->name;
    else if (user && !user->username.isEmpty()) identity.name = user->username;
    else identity.name = AppLang::t(QStringLiteral("Cliente"));
    // An empty string counts as no picture, just like a missing one. When neither source has one,
    // pictureUrl keeps its default value.
    if (bundle && bundle->profilePicture && !bundle->profilePicture->isEmpty()) identity.pictureUrl = bundle->profilePicture;
    else if (user && user->profilePicture && !user->profilePicture->isEmpty()) identity.pictureUrl = user->profilePicture;
    QPointer<QWidget> host = view();
    core::ProviderContainer* container = &m_container;
    // No runFrom() here: showClientProfileEditor() returns nothing and starts its own detached
    // task.
    identity.onEdit = [host, container] {
        if (host) showClientProfileEditor(host, *container);
    };
    return identity;
}

// Maps a page key to its groups of rows, each inner list being one group. A key that matches no
// branch gets an empty result, so a renamed key must be changed here and in settingsGroups()
// together.
QList<QList<SettingsRow>> ClientSettingsContent::settingsRowLists(const QString& key) {
    QPointer<QWidget> host = view();
    core::ProviderContainer* container = &m_container;
    if (key == QLatin1String("account")) return accountRows();
    if (key == QLatin1String("activity")) return activityRows();
    if (key == QLatin1String("subscriptions")) {
        // Custom rows are given a function that makes the widget, not a widget, so nothing is
        // constructed while this list is put together.
        return {{settingsCustomRow([container] { return gymSubscriptionRows(*container); }, QStringLiteral("gymSubscriptionRows"))},
                {settingsCustomRow([container] { return trainerSubscriptionRows(*container); }, QStringLiteral("trainerSubscriptionRows"))},
                {settingsCustomRow([container] { return receiptRows(*container); }, QStringLiteral("receiptRows"))}};
    }
    if (key == QLatin1String("profile")) {
        return {{settingsNavRow(QStringLiteral("Bio"), QStringLiteral("La tua descrizione pubblica"),
                        [host, container] {
                            if (host) showClientProfileEditor(host, *container);
                        },
                        QStringLiteral("bioRow"))},
                {settingsNavRow(QStringLiteral("Gestione consensi"), QStringLiteral("Controlla chi accede ai tuoi dati"),
                        [host, container] {
                            if (host) runFrom(showConsentManagementSheet(host, container->read(clientServiceProvider)));
                        },
                        QStringLiteral("consentManagementRow"))}};
    }
    if (key == QLatin1String("diet")) {
        SettingsRow simplified;
        simplified.label = QStringLiteral("Dieta semplificata");
        simplified.subtitle = QStringLiteral("Solo lista pasti, senza registrare ogni pasto");
        // Read once per build. After a successful change it is the watch on dietSimplifiedProvider
        // that brings the new value into a fresh row.
        simplified.switchValue = m_container.read(dietSimplifiedProvider);
        simplified.name = QStringLiteral("dietSimplifiedRow");
        simplified.onSwitch = [host, container](bool on) {
            // Host, container and value are passed as parameters rather than captured. The lambda
            // object is a temporary that dies at the end of this statement, while the coroutine
            // may still be suspended; parameters are copied into the coroutine's frame, whereas
            // captures would be left dangling.
            runFrom([](QPointer<QWidget> host, core::ProviderContainer* container, bool on) -> QCoro::Task<void> {
                bool refused = false;
                try {
                    co_await container->notifier(dietSimplifiedProvider).set(on);
                } catch (...) {
                    // The preference could not be written: the switch is back already.
                    refused = true;
                }
                // The host is tested again because the page may have been closed while the write
                // was awaited.
                if (refused && host)
                    showAppToast(host, AppLang::t(QStringLiteral("Impossibile salvare la preferenza")), ToastOptions{.isError = true});
            }(host, container, on));
        };
        return {{settingsNavRow(QStringLiteral("Preferenze cibi"), QStringLiteral("Gusti, pasti al giorno, tempo cucina"),
                        [host, container] {
                            // The bundle is read at the tap, not when the row is built, so the
                            // wizard starts from the latest loaded data, or from nullopt if there
                            // is none.
                            if (host) runFrom(showDietPreferencesWizard(host, *container, loadedBundle(*container)));
                        },
                        QStringLiteral("dietPreferencesRow"))},
                {simplified}};
    }
    if (key == QLatin1String("appearance")) {
        return {{settingsCustomRow([container] { return static_cast<QWidget*>(new AccentColorPicker(*container->read(prefsProvider))); },
                           QStringLiteral("accentColorRow"))}};
    }
    if (key == QLatin1String("language")) {
        return {{settingsNavRow(QStringLiteral("Lingua"), QStringLiteral("Italiano o inglese"),
                        [host, container] {
                            if (host) runFrom(showLanguageSheet(host, *container->read(prefsProvider)));
                        },
                        QStringLiteral("languageRow"))}};
    }
    if (key == QLatin1String("display")) {
        SettingsRow tour = settingsNavRow(QStringLiteral("Rivedi il tutorial"), QStringLiteral("Il giro guidato della home, da capo"),
                                  [host, container] {
                                      if (host) runFrom(requestClientHomeTour(host, *container));
                                  },
                                  QStringLiteral("replayTutorialRow"));
        // Adds a button label to a row that settingsNavRow() has already filled in; the tap
        // callback stays the one given above.
        tour.actionLabel = QStringLiteral("Avvia");
        return {{settingsCustomRow([container] { return static_cast<QWidget*>(new UiScalePicker(*container->read(prefsProvider))); },
                           QStringLiteral("uiScaleRow"))},
                {tour}};
    }
    if (key == QLatin1String("developer")) {
        // The page is listed when devToolsEnabled() is true, but this branch doesn't test that
        // again: it answers whoever asks for the key.
        return {{settingsNavRow(QStringLiteral("Pagina sviluppatore"), QStringLiteral("Stile, icone, kit e Spazi (prova)"),
                                [host, container] { openDeveloperPageFrom(host, *container); },
                                QStringLiteral("developerPageRow"))}};
    }
    if (key == QLatin1String("feedback")) {
        SettingsRow row;
        row.label = QStringLiteral("Invia feedback");
        row.subtitle = QStringLiteral("Bug, suggerimenti, domande");
        row.actionLabel = QStringLiteral("Scrivi");
        row.name = QStringLiteral("feedbackRow");
        row.onTap = [host, container] {
            if (host) runFrom(showFeedbackSheet(host, *container));
        };
        return {{row}};
    }
    // Unknown keys end here with no groups at all, not with one empty group.
    return {};
}

// Returns three groups in a fixed order: progress, health, training. The first two don't depend on
// the bundle. The training group is never empty, since it holds either the trainer's row or the
// notice that there is none.
QList<QList<SettingsRow>> ClientSettingsContent::activityRows() {
    QPointer<QWidget> host = view();
    core::ProviderContainer* container = &m_container;
    const std::optional<ClientProfile> bundle = loadedBundle(m_container);
    QList<SettingsRow> progress{
        settingsNavRow(QStringLiteral("I miei progressi"), QStringLiteral("Peso, forza e foto fisico"),
               [host, container] {
                   if (host) runFrom(showProgressSheet(host, *container));
               },
               QStringLiteral("progressRow")),
        settingsNavRow(QStringLiteral("Calendario"), QStringLiteral("Appuntamenti e allenamenti"),
               [host, container] {
                   if (host) runFrom(showCalendarSheet(host, *container));
               },
               QStringLiteral("calendarRow")),
    };
    QList<SettingsRow> health{
        settingsNavRow(QStringLiteral("Certificato medico"), QStringLiteral("Carica o visualizza"),
               [host, container] {
                   if (host) showCertificateSheet(host, *container);
               },
               QStringLiteral("certificateRow")),
        settingsNavRow(QStringLiteral("Dati corporei"), QStringLiteral("Sesso, età, peso, altezza, attività, obiettivo"),
               [host, container] {
                   if (host) runFrom(showDietBodyWizard(host, *container, loadedBundle(*container)));
               },
               QStringLiteral("bodyDataRow")),
    };
    QList<SettingsRow> training;
    // A bundle that hasn't loaded is treated like a client without a trainer, so the notice can
    // show first and give way to the trainer's row when the watch on the bundle requests a
    // rebuild.
    if (bundle && bundle->trainerName && !bundle->trainerName->isEmpty()) {
        SettingsRow trainer;
        trainer.label = QStringLiteral("Il mio trainer");
        trainer.value = *bundle->trainerName;
        trainer.navigates = true;
        trainer.name = QStringLiteral("myTrainerRow");
        // The trainer's row leads to booking an appointment, not to a profile of the trainer.
        trainer.onTap = [host, container] {
            if (host) runFrom(showBookAppointmentSheet(host, *container));
        };
        training.append(trainer);
    } else {
        training.append(settingsCustomRow(
            [] {
                QLabel* none = ui::text(AppLang::t(QStringLiteral("Nessun trainer assegnato.")),
                                        ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
                return static_cast<QWidget*>(none);
            },
            QStringLiteral("noTrainerRow")));
    }
    // Depends on the trainer's id, whereas the row above depends on the name. Without an id there
    // is no one whose videos could be preferred, so the switch is left out.
    if (bundle && bundle->trainerId && !bundle->trainerId->isEmpty()) {
        SettingsRow videos;
        videos.label = QStringLiteral("Video del trainer");
        videos.subtitle = QStringLiteral("Negli allenamenti vedi i suoi video degli esercizi al posto dei tuoi");
        // A pending choice wins over the stored one. Without an override, any source other than
        // "own" reads as on: "trainer" gives true, "own" gives false, and so does an unset source
        // give true, making the trainer's videos the default.
        videos.switchValue = _trainerVideosOverride.value_or(bundle->exerciseVideoSource != QLatin1String("own"));
        videos.name = QStringLiteral("trainerVideosRow");
        // Captures this, unlike the other callbacks, because the setter is a member. The host test
        // therefore has to come before the call.
        videos.onSwitch = [this, host](bool on) {
            if (host) runFrom(setPreferTrainerVideos(on));
        };
        training.append(videos);
    }
    return {progress, health, training};
}

// Shows the choice through the override, saves it, reloads the bundle, then drops the override so
// that the stored value rules again. After a refused save the same last step puts the switch back,
// because the bundle still holds the old value.
QCoro::Task<void> ClientSettingsContent::setPreferTrainerVideos(bool value) {
    QPointer<QWidget> host = view();
    core::ProviderContainer* container = &m_container;
    _trainerVideosOverride = value;
    // Requested before the save is awaited, so the rebuilt row shows the override instead of
    // waiting for the backend.
    requestRebuild();
    try {
        co_await container->read(clientServiceProvider)->setExerciseVideoSource(value ? QStringLiteral("trainer") : QStringLiteral("own"));
        // Done once the save has succeeded. The workouts are invalidated along with the bundle
        // because the choice decides which exercise videos they show.
        container->invalidate(clientDataProvider);
        container->invalidate(clientWorkoutsProvider);
        try {
            // Waits for the new bundle before the override is cleared; otherwise the row could
            // briefly fall back to the old source. A failed reload is swallowed here because the
            // choice itself was saved, and the outer handlers would report it as refused.
            co_await container->future(clientDataProvider);
        } catch (...) {
        }
    } catch (const std::exception& error) {
        if (host) showAppToast(host, apiErrorText(error), ToastOptions{.isError = true});
    } catch (...) {
        if (host) showAppToast(host, apiErrorText(std::current_exception()), ToastOptions{.isError = true});
    }
    // The view may have gone during the awaits. From here on members are used, so the coroutine
    // stops first.
    if (!host) co_return;
    _trainerVideosOverride.reset();
    requestRebuild();
}

// Returns at once while the frame opens in a detached task. The factory may run after this
// function has returned, so it captures a plain pointer to the container and not the local
// reference; the container has to stay alive until then.
void openClientSettings(QWidget* context, core::ProviderContainer& container) {
    core::ProviderContainer* c = &container;
    platform::runDetached(openSettingsFrame(context, container, [c] { return std::make_unique<ClientSettingsContent>(*c); }));
}
