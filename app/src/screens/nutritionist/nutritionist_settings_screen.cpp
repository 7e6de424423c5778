/*
 * Turns the practice bundle and the signed-in user into the page list, the identity card and the
 * rows that the settings frame asks for by page key. start() watches both providers and requests a
 * rebuild on a change; the row builders then read the current values afresh and keep no copy of
 * them. A row's action first checks a QPointer to the view, then starts a detached coroutine that
 * opens a dialog or page or changes the picture. A profile save returns by the same road: it
 * invalidates the bundle, and the watcher redraws the rows. The functions in nutritionist_settings
 * translate between the stored specialty keys and the labels on screen.
 */
#include "screens/nutritionist/nutritionist_settings_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "l10n/app_lang.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/nutritionist_data_providers.h"
#include "providers/session_providers.h"
#include "screens/nutritionist/availability_editor.h"
#include "screens/pro/pro_settings_kit.h"
#include "services/nutritionist_service.h"
#include "utils/api_error_text.h"
#include "utils/image_urls.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/card_payments/stripe_branding_nudge.h"
#include "widgets/wrap_layout.h"

#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The key is what gets stored and sent, the label is display text. Renaming a key would leave
// stored values without a matching chip or label; relabelling is harmless.
struct NutriSpecialty {
    const char* key;
    const char* label;
};

// The array order is the order of the chips in the dialog. Keys are read as Latin-1 and labels as
// UTF-8, so accents belong in labels alone.
constexpr NutriSpecialty kNutriSpecialties[] = {
    {"Sports Nutrition", "Nutrizione sportiva"}, {"Weight Management", "Gestione peso"}, {"Clinical Nutrition", "Nutrizione clinica"},
    {"Vegan", "Vegano"},                         {"Food Allergies", "Intolleranze"},     {"Meal Planning", "Piani alimentari"},
};

// A missing, null or non-text value becomes an empty string, so callers need to test for emptiness
// and nothing else.
QString nutriText(const QJsonValue& v) { return v.isString() ? v.toString() : QString(); }

// One opening of the profile dialog: the bio field, the chosen keys in order, the chips and the guard.
struct NutriProfileDialogState {
    // Guarded because the state is shared with a save that can still be running after the dialog
    // and its widgets are gone.
    QPointer<QPlainTextEdit> bio;
    // May also hold stored items that have no chip. With "Vegan, Keto" stored, switching Vegan off
    // leaves "Keto", which is sent back on save rather than lost.
    QStringList selected;
    // Weak pointers: each chip's handler owns a share of this state, so the state must not own the
    // chips in return.
    QList<std::pair<QString, QPointer<AppActionButton>>> chips;
    bool saving = false;

    void toggle(const QString& key) {
        // removeAll also clears repeats: if the stored text held "Vegan, Vegan", one tap switches
        // the chip off completely. A newly chosen key goes to the end, so the saved order is the
        // order of choosing.
        if (selected.contains(key)) selected.removeAll(key);
        else selected.append(key);
        refreshChips();
    }
    // Redraws every living chip from the selection, which is the one source of truth; the chips
    // keep no on/off state that is read back. The "selected" property mirrors it on the widget.
    void refreshChips() {
        for (const auto& [key, chip] : chips) {
            if (!chip) continue;
            const bool on = selected.contains(key);
            chip->setIcon(on ? std::optional<AppGlyph>(AppIcons::tickCircle) : std::nullopt);
            chip->setTone(on ? std::optional<QColor>(AppColors::primary()) : std::nullopt, AppToneStyle::outlined);
            chip->setProperty("selected", on);
        }
    }
};

// Runs detached from the dialog, so the arguments are taken by value and live in the coroutine's
// frame. The container is a bare pointer and has to outlive the request.
QCoro::Task<void> saveNutriProfile(core::ProviderContainer* container, QPointer<QWidget> host, DialogRoute<bool> route,
                                   std::shared_ptr<NutriProfileDialogState> state) {
    // Nothing suspends between this test and setting the flag, so a second press on save while a
    // request is running ends here and sends nothing.
    if (state->saving || !state->bio) co_return;
    state->saving = true;
    // Both texts are taken before the first wait, because the field may be destroyed during the
    // request. Keys are joined in the form specialtyItems splits again: "Vegan, Meal Planning"
    // gives two items.
    const QString bio = state->bio->toPlainText().trimmed();
    const QString specialties = state->selected.join(QStringLiteral(", "));
    std::exception_ptr failure;
    try {
        const std::shared_ptr<NutritionistService> service = container->read(nutritionistServiceProvider);
        co_await service->updateProfile(bio, specialties);
    } catch (...) {
        // The failure is kept for later instead of being reported here, since the bundle has to be
        // invalidated on both outcomes.
        failure = std::current_exception();
    }
    // The bio may be stored even when the specialties were refused: the rows show what the server keeps.
    container->invalidate(nutritionistDataProvider);
    if (failure) {
        // Releasing the guard lets the user press save again; the route is not popped, so the
        // typed text and the chosen chips remain for another try.
        state->saving = false;
        if (host)
            showAppToast(host, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), apiErrorText(failure)}}),
                         ToastOptions{.isError = true});
        co_return;
    }
    // If the dialog was closed during the request there is nothing left to pop, and the success
    // message is skipped too. The guard stays set on success because this state is not used for
    // another save.
    if (!route.route()) co_return;
    route.pop(true);
    if (host) showAppToast(host, AppLang::t(QStringLiteral("Profilo aggiornato")));
}

}  // namespace

namespace nutritionist_settings {

QStringList specialtyKeys() {
    QStringList keys;
    for (const NutriSpecialty& s : kNutriSpecialties) keys.append(QString::fromLatin1(s.key));
    return keys;
}

// The match is exact and case-sensitive: "Vegan" gives "Vegano", while "vegan" or a free text
// comes back as it is.
QString specialtyLabel(const QString& key) {
    for (const NutriSpecialty& s : kNutriSpecialties)
        if (key == QLatin1String(s.key)) return QString::fromUtf8(s.label);
    return key;
}

QStringList specialtyItems(const QJsonValue& value) {
    QStringList raw;
    // Numbers inside a list are turned into text; other non-text elements become empty strings,
    // which the loop below drops. A value that is neither text nor list leaves raw empty.
    if (value.isString()) raw = value.toString().split(QLatin1Char(','));
    else if (value.isArray())
        for (const QJsonValue& v : value.toArray()) raw.append(v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : QString());
    QStringList out;
    // For example "Vegan, ,Food Allergies," splits into four pieces and yields two: "Vegan" and
    // "Food Allergies". Repeats are kept.
    for (const QString& item : raw) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty()) out.append(trimmed);
    }
    return out;
}

// Known keys are translated and unknown items pass through, so "Vegan,Keto" is shown as "Vegano,
// Keto".
QString specialtiesShown(const QJsonValue& value) {
    QStringList labels;
    for (const QString& item : specialtyItems(value)) labels.append(specialtyLabel(item));
    return labels.isEmpty() ? QStringLiteral("Nessuna") : labels.join(QStringLiteral(", "));
}

// A name made of spaces counts as absent and falls through to the username, so the identity card
// is never left without a name while the bundle loads.
QString displayName(const QJsonObject& bundle, const std::optional<User>& user) {
    const QString name = nutriText(bundle.value(QLatin1String("name"))).trimmed();
    if (!name.isEmpty()) return name;
    if (user && !user->username.isEmpty()) return user->username;
    return QStringLiteral("Nutrizionista");
}

}  // namespace nutritionist_settings

namespace ns = nutritionist_settings;

NutritionistSettingsContent::NutritionistSettingsContent(core::ProviderContainer& container) : m_container(container) {}

// The delivered values are ignored on purpose: the callbacks just ask for a rebuild, and the
// builders read the providers again. view() is handed to both watches, so it has to exist before
// this is called.
void NutritionistSettingsContent::start() {
    m_container.watch(currentUserProvider, view(), [this](const std::optional<User>&) { requestRebuild(); });
    m_container.watch(nutritionistDataProvider, view(), [this](const core::AsyncValue<QJsonObject>&) { requestRebuild(); });
}

// Because loading and failure look alike here, the rows fall back to their empty forms, such as
// "Nessuna" for the specialties. The profile dialog must not start from this value, as saving
// would overwrite the stored bio with an empty one; it waits for the real read.
QJsonObject NutritionistSettingsContent::bundle() const {
    const core::AsyncValue<QJsonObject> data = m_container.read(nutritionistDataProvider);
    return data.hasValue() ? data.value() : QJsonObject();
}

// Each page's key has to match a branch in settingsRowLists; a page whose key has none there gets
// no rows. The texts in braces after the icon name what the page contains.
QList<SettingsGroupSpec> NutritionistSettingsContent::settingsGroups() {
    core::ProviderContainer* container = &m_container;
    QPointer<QWidget> host = view();
    SettingsPageSpec language = proLanguagePage(host, *container);
    SettingsPageSpec feedback = proFeedbackPage(host, *container);
    return {
        {std::nullopt,
         {proAccountPage(),
          settingsPageSpec("profile", "Profilo", AppIcons::cardEdit, {QStringLiteral("Profilo pubblico")}),
          settingsPageSpec("consults", "Consulenze", AppIcons::calendar, {QStringLiteral("Disponibilità")}),
          settingsPageSpec("preferences", "Preferenze", AppIcons::setting,
                           {QStringLiteral("Aspetto"), QStringLiteral("Formato data"), QStringLiteral("Scala interfaccia")}),
          language}},
        {QStringLiteral("Business"), {proPaymentsPage(), proFiscalPage()}},
        {QStringLiteral("Assistenza"), {feedback}},
    };
}

SettingsIdentity NutritionistSettingsContent::settingsIdentity() {
    const QJsonObject data = bundle();
    SettingsIdentity identity;
    identity.name = ns::displayName(data, m_container.read(currentUserProvider));
    // The URL is set just when there is a picture, leaving the field at its default otherwise.
    const QString picture = nutriText(data.value(QLatin1String("profile_picture")));
    if (!picture.isEmpty()) identity.pictureUrl = resolveImageUrl(picture);
    QPointer<QWidget> host = view();
    // The guard is tested before any member is reached through this; a click arriving after the
    // view has gone does nothing.
    identity.onEdit = [this, host] {
        if (host) platform::runDetached(_openProfileDialog());
    };
    return identity;
}

// The outer list holds groups of rows, the inner lists the rows of one group. Rows are built anew
// on each call, so anything that must survive a rebuild has to live in a member or a provider.
QList<QList<SettingsRow>> NutritionistSettingsContent::settingsRowLists(const QString& key) {
    QPointer<QWidget> host = view();
    core::ProviderContainer* container = &m_container;
    if (key == QLatin1String("account")) return accountRows();
    if (key == QLatin1String("profile")) return profileRows();
    if (key == QLatin1String("preferences")) return preferenceRows();
    if (key == QLatin1String("consults")) {
        return {{settingsNavRow(QStringLiteral("Orari e tariffa"), QStringLiteral("Quando ricevi consulenze e quanto costano"),
                                [this, host] {
                                    if (host) platform::runDetached(_openAvailability());
                                },
                                QStringLiteral("consultHoursRow"))}};
    }
    if (key == QLatin1String("language")) return proLanguageRows(host, *container);
    if (key == QLatin1String("payments")) {
        // A new reminder (and status request) each time the page is built anew.
        return {{settingsCustomRow([container] { return static_cast<QWidget*>(StripeBrandingNudge::professional(*container)); },
                                   QStringLiteral("nutritionistBrandingNudge")),
                 proStripeCardRow(*container, QStringLiteral("nutritionistStripeCard"))}};
    }
    if (key == QLatin1String("fiscal")) return {{proFiscalRow(*container, QStringLiteral("nutritionistFiscalSection"))}};
    if (key == QLatin1String("feedback")) return proFeedbackRows(host, *container);
    // A key without a branch above yields no groups rather than an error.
    return {};
}

QList<QList<SettingsRow>> NutritionistSettingsContent::accountRows() {
    QPointer<QWidget> host = view();
    core::ProviderContainer* container = &m_container;
    const std::optional<User> user = m_container.read(currentUserProvider);
    const QString username = user ? user->username : QString();
    const QString email = user && user->email ? user->email->trimmed() : QString();
    // Shared by the e-mail and password rows: both lead to the same account dialog.
    const auto openAccount = [this, host] {
        if (host) platform::runDetached(_openAccountDialog());
    };

    SettingsRow name = settingsButtonRow(QStringLiteral("Username"), username.isEmpty() ? QStringLiteral("—") : username, QString(), {},
                                         QStringLiteral("usernameRow"));
    // This row has an empty action label and no handler, yet asks for the space a button would
    // take.
    name.reserveActionSpace = true;
    // The address of the flag is passed so that a revealed e-mail stays revealed when the rows are
    // rebuilt. The row must not be used after this content is destroyed.
    return {{name, proEmailRow(*this, email, &_emailRevealed, openAccount)},
            {proPasswordRow(openAccount), proBiometricRow(*container)},
            {proSignOutRow(*container), proDeleteAccountRow(*this, *container)}};
}

QList<QList<SettingsRow>> NutritionistSettingsContent::profileRows() {
    QPointer<QWidget> host = view();
    const QJsonObject data = bundle();
    const bool hasPicture = !nutriText(data.value(QLatin1String("profile_picture"))).isEmpty();
    QList<SettingsRow> rows{proPictureRow(_uploadingPicture, hasPicture, QStringLiteral("Cambia"), [this, host] {
        if (host) platform::runDetached(_changePicture());
    })};
    // Removal is offered only for an existing picture and not during an upload, so the two
    // operations cannot be started against each other from this page.
    if (hasPicture && !_uploadingPicture) {
        SettingsRow remove = settingsButtonRow(QStringLiteral("Rimuovi foto"), std::nullopt, QStringLiteral("Rimuovi"),
                                               [this, host] {
                                                   if (host) platform::runDetached(_removePicture());
                                               },
                                               QStringLiteral("removePictureRow"), QStringLiteral("Torna all'iniziale del nome"));
        remove.danger = true;
        rows.append(remove);
    }
    const auto openProfile = [this, host] {
        if (host) platform::runDetached(_openProfileDialog());
    };
    // Trimmed for the row alone; the dialog is filled with the text as stored.
    const QString bio = nutriText(data.value(QLatin1String("bio"))).trimmed();
    rows.append(proBioRow(bio, openProfile));
    rows.append(settingsButtonRow(QStringLiteral("Specializzazioni"), ns::specialtiesShown(data.value(QLatin1String("specialties"))),
                                  QStringLiteral("Modifica"), openProfile, QStringLiteral("specialtiesRow")));
    return {rows};
}

QList<QList<SettingsRow>> NutritionistSettingsContent::preferenceRows() {
    return QList<QList<SettingsRow>>{{proLightThemeRow(*this)}} + proDateAndScaleRows(m_container);
}

QCoro::Task<void> NutritionistSettingsContent::_openProfileDialog() {
    QPointer<QWidget> host = view();
    core::ProviderContainer* container = &m_container;
    // The dialog starts from the stored profile: it waits for it, and a failed read opens nothing.
    const core::StoredValue<QJsonObject> data = co_await core::storedValue(*container, nutritionistDataProvider, host.data());
    // The read may have taken a while, and the settings can have been closed in the meantime.
    if (!host) co_return;
    if (!data.value) {
        showAppToast(host, QStringLiteral("Non riesco a leggere il tuo profilo: ") + (data.failure ? apiErrorText(data.failure) : QString()),
                     ToastOptions{.isError = true});
        co_return;
    }
    const QJsonObject stored = *data.value;
    auto state = std::make_shared<NutriProfileDialogState>();
    // The selection is filled before the chips exist; refreshChips below then paints them all from
    // it once they are in the list.
    state->selected = ns::specialtyItems(stored.value(QLatin1String("specialties")));
    QPlainTextEdit* bio =
        settingsDialogTextArea(QStringLiteral("Racconta ai clienti di te…"), nutriText(stored.value(QLatin1String("bio"))), 100);
    bio->setObjectName(QStringLiteral("nutritionistBioField"));
    state->bio = bio;
    auto* chips = new QWidget();
    auto* wrap = new WrapLayout(px(8), px(8), chips);
    // Chips are made for the known keys, not for the stored items, so an unknown stored item stays
    // in the selection without being visible here.
    for (const QString& key : ns::specialtyKeys()) {
        auto* chip = new AppActionButton(ns::specialtyLabel(key), [state, key] { state->toggle(key); });
        chip->setObjectName(QStringLiteral("specialtyChip_") + key);
        wrap->addWidget(chip);
        state->chips.append({key, chip});
    }
    state->refreshChips();
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("nutritionistProfileDialog"));
    content->setLayout(ui::vbox({bio, ui::gap(14),
                                 ui::text(QStringLiteral("Specializzazioni"), ui::TextStyle::of(13, 600, ClientColors::textSecondary())),
                                 ui::gap(8), chips}));
    // Returns at once and leaves the request running; the dialog stays open until saveNutriProfile
    // pops the route, which it does on success alone.
    const std::function<void(DialogRoute<bool>)> save = [container, host, state](DialogRoute<bool> route) {
        platform::runDetached(saveNutriProfile(container, host, route, state));
    };
    const QString title = QStringLiteral("Modifica profilo");
    co_await showProAccountForm(host, title, content, save);
}

QCoro::Task<void> NutritionistSettingsContent::_changePicture() {
    // The local shared pointer keeps the API client alive across the wait, since the helper
    // receives a plain reference. The upload flag goes by address, so profileRows reads the same
    // flag the helper was given.
    const std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    co_await changeProPicture(*this, m_container, &_uploadingPicture, *api, nutritionistDataProvider);
}

QCoro::Task<void> NutritionistSettingsContent::_removePicture() {
    const std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    co_await removeProPicture(*this, m_container, *api, nutritionistDataProvider);
}

QCoro::Task<void> NutritionistSettingsContent::_openAccountDialog() {
    QPointer<QWidget> host = view();
    if (!host) co_return;
    core::ProviderContainer* container = &m_container;
    ProAccountCalls calls;
    // The account dialog is shared, so the nutritionist's own update call is supplied from here.
    // The service is looked up per call and held by a local pointer until the reply has arrived.
    calls.update = [container](const QString& current, const QString& email,
                                const std::optional<QString>& password) -> QCoro::Task<QJsonObject> {
        const std::shared_ptr<NutritionistService> service = container->read(nutritionistServiceProvider);
        const QJsonObject reply = co_await service->updateAccount(current, email, password);
        co_return reply;
    };
    co_await showProAccountDialog(host, *container, calls);
}

QCoro::Task<void> NutritionistSettingsContent::_openAvailability() {
    QPointer<QWidget> host = view();
    if (!host) co_return;
    co_await showAvailabilityPage(host, m_container);
}

// The frame gets a factory and builds the content itself. The container is captured by address, so
// it must outlive the open settings.
void openNutritionistSettings(QWidget* context, core::ProviderContainer& container) {
    core::ProviderContainer* c = &container;
    platform::runDetached(openSettingsFrame(context, container, [c] { return std::make_unique<NutritionistSettingsContent>(*c); }));
}
