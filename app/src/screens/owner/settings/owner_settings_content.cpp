/*
 * Loads the owner's settings as one JSON bundle, copies it into member fields and builds the
 * settings pages, their rows and the payments sheet from those fields. The object is an invisible
 * child of the view it serves. Once the view is known, start() runs the first load and listens for
 * a new bundle, another gym or a changed session. Control goes from _loadAll to applyBundle to
 * rebuild, and the frame then gets its rows through settingsRowLists, so the fields are the only
 * state that pages and sheet share. Answers arrive asynchronously, so code that runs later first
 * checks through a QPointer that the object still exists.
 */
#include "screens/owner/settings/owner_settings_content.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/session_providers.h"
#include "providers/gym_providers.h"
#include "providers/owner_data_providers.h"
#include "providers/owner_service_provider.h"
#include "platform/crash_reporting.h"
#include "screens/receipts/owner_receipts_screen.h"
#include "screens/owner/settings/owner_settings_rules.h"
#include "screens/owner/team/staff_roles_screen.h"
#include "utils/api_error_text.h"
#include "services/api_client.h"
#include "services/owner_service.h"
#include "core/clock.h"
#include "core/prefs.h"
#include "models/user.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "utils/image_urls.h"
#include "widgets/client_record/waiver_template_card.h"
#include "widgets/account/accent_color_picker.h"
#include "widgets/app_anim.h"
#include "widgets/account/date_format_picker.h"
#include "widgets/account/feedback_sheet.h"
#include "widgets/load_error_view.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/account/language_sheet.h"
#include "widgets/search_field.h"
#include "widgets/account/ui_scale_picker.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/focus_ring.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/card_payments/quorin_data_summary.h"
#include "widgets/tinted_box.h"
#include "widgets/view_keys.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The lambda runs once during static initialisation, and the bool exists only to give it something
// to initialise. Apart from ownerSettingsGymLogo, the names are the ones tourAnchorOf returns, so
// renaming one means changing it in both places.
const bool kSettingsKeysDeclared = [] {
    ViewKeys::declare(QStringLiteral("ownerSettingsFiscal"), QStringLiteral("owner-settings"));
    ViewKeys::declare(QStringLiteral("ownerSettingsPaymentMode"), QStringLiteral("owner-settings"));
    ViewKeys::declare(QStringLiteral("ownerSettingsGymName"), QStringLiteral("owner-settings"));
    ViewKeys::declare(QStringLiteral("ownerSettingsGymLogo"), QStringLiteral("owner-settings"));
    ViewKeys::declare(QStringLiteral("ownerSettingsWelcome"), QStringLiteral("owner-settings"));
    ViewKeys::declare(QStringLiteral("ownerSettingsImport"), QStringLiteral("owner-settings"));
    return true;
}();

// The colour comes in by value, so the caller's own colour keeps its alpha.
QColor contentTint(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// A part of the bundle of the expected kind; another kind is logged and read as empty.
QJsonObject bundleMap(const QJsonObject& bundle, const char* key) {
    // A missing key reads as undefined and an explicit null as null. Both are normal for a part
    // that has not been set up, so they give an empty object without a log line.
    const QJsonValue v = bundle.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isObject()) {
        // The last placeholder gets fixed words and not the value, so the line names the field and
        // the type it had but leaves the setting's content out of the log.
        core::logLine(QStringLiteral("[settings _loadAll] field \"%1\" expected Map, got %2: %3")
                          .arg(QLatin1String(key), json::typeName(v), QStringLiteral("not a map")));
        return {};
    }
    return v.toObject();
}

// The list counterpart of bundleMap: missing and null are silent, another kind is logged, and the
// caller gets an empty array either way, so its loops simply do nothing.
QJsonArray bundleList(const QJsonObject& bundle, const char* key) {
    const QJsonValue v = bundle.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) {
        core::logLine(QStringLiteral("[settings _loadAll] field \"%1\" expected List, got %2: %3")
                          .arg(QLatin1String(key), json::typeName(v), QStringLiteral("not a list")));
        return {};
    }
    return v.toArray();
}

// More lenient than BundleReader::text: a number or another non-null value is turned into text
// here, where the reader would log it and treat it as absent. It serves the label and status of
// the first card reader.
std::optional<QString> bundleText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return json::textOf(v);
}

}  // namespace

// Nothing is read or listened to yet. The widget has no parent until start() puts it under its
// view, and it is hidden at once so that it does not come up as a window of its own.
OwnerSettingsContent::OwnerSettingsContent(core::ProviderContainer& container, std::optional<QString> section)
    : QWidget(nullptr), m_container(container), m_section(std::move(section)) {
    setObjectName(QStringLiteral("ownerSettingsContent"));
    hide();
}

// The sheet's refresh closure is dropped first, so nothing can call it during the teardown. If the
// bundle was changed here, the cached copy is invalidated so that the next reader fetches it
// again. The tour overlay is a child of the view and not of this object, so it has to be removed
// explicitly.
OwnerSettingsContent::~OwnerSettingsContent() {
    _activeSheetSetState = nullptr;
    if (m_bundleChanged) m_container.invalidate(ownerSettingsBundleProvider);
    _removeTourOverlay();
}

// Needs view() to return the real view already, since that becomes the parent. The order matters:
// the active gym is recorded and handed to the API client before the first load, so the request
// goes out for that gym, and before the gym listener is added, so the listener has something to
// compare with.
void OwnerSettingsContent::start() {
    // A hidden child of the view: it goes with it, and toasts and sheets find its window.
    setParent(view());
    hide();
    m_started = true;
    QPointer<OwnerSettingsContent> self(this);
    m_lastGymId = m_container.read(activeGymIdProvider);
    m_gymSeen = true;
    if (m_lastGymId)
        if (std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider)) api->setActiveGymId(m_lastGymId);
    _loadAll(false);
    // New bundle data that this view did not ask for is shown too.
    m_container.listen(ownerSettingsBundleProvider, this, [self](const core::AsyncValue<QJsonObject>& v) {
        // Loading, empty and failed states are skipped because only a finished value is worth
        // applying; _loadAll deals with the failures of its own reads.
        if (!self || v.isLoading() || !v.hasValue() || v.hasError()) return;
        // Runs on the next turn of the event loop, after the provider has finished notifying. The
        // load is not forced: it takes the value the provider already holds, whereas invalidating
        // here would fetch again and could notify this listener without end.
        QTimer::singleShot(0, self, [self] {
            if (self) self->_loadAll(false);
        });
    });
    // Another gym: everything again from the backend.
    m_container.listen(activeGymIdProvider, this, [self](const std::optional<QString>& id) {
        // The same id again is ignored, so a repeated notification costs no reload. On a change
        // from gym A to gym B, the id is stored and given to the API client first, and only then
        // is the load forced, because the cached bundle still belongs to A.
        if (!self || id == self->m_lastGymId) return;
        self->m_lastGymId = id;
        if (id)
            if (std::shared_ptr<ApiClient> api = self->m_container.read(apiClientProvider)) api->setActiveGymId(id);
        QTimer::singleShot(0, self, [self] {
            if (self) self->_loadAll(true);
        });
    });
    // The account rows, the gym list and the delete section follow the session.
    m_container.listen(authProvider, this, [self](const AuthState&) {
        // The bundle is untouched by a session change, so rebuilding from the fields is enough and
        // no request is sent.
        if (self) self->requestRebuild();
    });
    m_container.listen(ownerGymsProvider, this, [self](const QList<GymInfo>&) {
        if (self) self->requestRebuild();
    });
    // One attempt once the page has had 600 ms to appear. If the load is slower than that the
    // target is not there yet and the attempt does nothing; applyBundle tries again when the data
    // is in.
    core::Clock::instance().singleShot(600, this, [self] {
        if (self) self->_maybeShowTourSpotlight();
    });
}

// --- navigation -------------------------------------------------------------------------------

QList<SettingsGroupSpec> OwnerSettingsContent::settingsGroups() {
    // The page keys given here are the strings that pageRows compares against. A new page needs a
    // branch there too, otherwise it opens with no rows. The callbacks keep a raw container
    // pointer but check the object through the QPointer first, since a menu entry may be chosen
    // after this object has gone.
    core::ProviderContainer* container = &m_container;
    QPointer<OwnerSettingsContent> self(this);
    SettingsPageSpec language = settingsPageSpec("language", "Lingua", AppIcons::language, {QStringLiteral("Lingua")});
    language.onOpen = [container, self] {
        // The sheet is a coroutine that nobody waits for here, so it is run detached. The view is
        // looked up at the moment of the click because it can differ from the one that existed
        // when the groups were built.
        if (self && self->view()) platform::runDetached(showLanguageSheet(self->view(), *container->read(prefsProvider)));
    };
    SettingsPageSpec feedback = settingsPageSpec("feedback", "Invia feedback", AppIcons::megaphone, {QStringLiteral("Feedback")});
    feedback.onOpen = [container, self] {
        if (self && self->view()) platform::runDetached(showFeedbackSheet(self->view(), *container));
    };
    SettingsGroupSpec top{std::nullopt,
                          {settingsPageSpec("account", "Account", AppIcons::profile,
                                     {QStringLiteral("Informazioni dell'account"), QStringLiteral("Stato dell'account")}),
                           settingsPageSpec("palestra", "Palestra", NavIcons::building, {QStringLiteral("Info palestra"), QStringLiteral("Corsi")}),
                           settingsPageSpec("accessi", "Accessi e docce", AppIcons::accessGate, {QStringLiteral("Tornello"), QStringLiteral("Docce")}),
                           settingsPageSpec("preferences", "Preferenze", AppIcons::setting,
                                     {QStringLiteral("Aspetto"), QStringLiteral("Formato data"), QStringLiteral("Scala interfaccia")}),
                           language}};
    SettingsGroupSpec business{QStringLiteral("Business"), {}};
    business.pages.append(settingsPageSpec("fiscale", "Fiscale", AppIcons::receiptText,
                                    {QStringLiteral("Anagrafica fiscale"), QStringLiteral("Modalità di pagamento"), QStringLiteral("Ricevute")}));
    business.pages.append(settingsPageSpec("liberatoria", "Liberatoria", AppIcons::cardEdit,
                                    {QStringLiteral("Maggiorenni"), QStringLiteral("Minorenni"), QStringLiteral("Accesso giornaliero")}));
    // The entry depends on a loaded field, so the menu can gain or lose it when applyBundle
    // changes the payment mode.
    if (_paymentMode == QLatin1String("stripe"))
        business.pages.append(settingsPageSpec("pagamenti", "Pagamenti", AppIcons::wallet, {QStringLiteral("Quorin"), QStringLiteral("POS Terminal")}));
    business.pages.append(settingsPageSpec("team", "Team", AppIcons::users, {QStringLiteral("Ruoli e permessi"), QStringLiteral("Commissioni")}));
    business.pages.append(settingsPageSpec("comunicazioni", "Comunicazioni", AppIcons::message, {QStringLiteral("Email automatiche")}));
    business.pages.append(settingsPageSpec("dati", "Dati", AppIcons::database, {QStringLiteral("Import clienti")}));
    return {top, business, {QStringLiteral("Assistenza"), {feedback}}};
}

// Translates the section names used by links from elsewhere into page keys: "import-clients" gives
// "dati" and "payment-mode" gives "fiscale". None means that there is no translation, not that the
// page does not exist; showPage then tries the name as a key itself.
std::optional<QString> OwnerSettingsContent::ownerSettingsPageFor(const std::optional<QString>& section) {
    if (!section) return std::nullopt;
    const QString& s = *section;
    if (s == QLatin1String("palestra")) return QStringLiteral("palestra");
    if (s == QLatin1String("fiscale") || s == QLatin1String("anagrafica-fiscale") || s == QLatin1String("payment_mode") ||
        s == QLatin1String("payment-mode"))
        return QStringLiteral("fiscale");
    if (s == QLatin1String("import") || s == QLatin1String("import-clients")) return QStringLiteral("dati");
    if (s == QLatin1String("stripe")) return QStringLiteral("pagamenti");
    return std::nullopt;
}

QString OwnerSettingsContent::_backendError(std::exception_ptr error) { return owner_settings::backendError(error); }

SettingsIdentity OwnerSettingsContent::settingsIdentity() {
    // The name falls through three levels: the gym's name, the signed-in user's name, then a fixed
    // text. The first level is also empty before the bundle has loaded, so the user's name can
    // show briefly until the rebuild after the load.
    SettingsIdentity identity;
    identity.name = _gymName;
    if (identity.name.isEmpty()) {
        const AuthState auth = m_container.read(authProvider);
        if (auth.user) identity.name = auth.user->username;
    }
    if (identity.name.isEmpty()) identity.name = QStringLiteral("La mia palestra");
    if (_gymLogo) identity.pictureUrl = resolveImageUrl(_gymLogo);
    QPointer<OwnerSettingsContent> self(this);
    identity.onEdit = [self] {
        if (self) self->openSettingsPage(QStringLiteral("palestra"));
    };
    return identity;
}

// Accepts a section name as well as a page key: "stripe" is translated and opens "pagamenti",
// while "team" has no translation and is used as it stands.
void OwnerSettingsContent::showPage(const QString& key) {
    openSettingsPage(ownerSettingsPageFor(key).value_or(key));
}

// The wide layout and the narrow one use different view classes, so both are tried. An empty
// string means that the current view is neither of them.
QString OwnerSettingsContent::pageKey() const {
    if (auto* desk = qobject_cast<SettingsDesktopView*>(view())) return desk->pageKey();
    if (auto* page = qobject_cast<SettingsMobilePageView*>(view())) return page->pageKey();
    return QString();
}

// --- loading -----------------------------------------------------------------------------------

QCoro::Task<void> OwnerSettingsContent::_loadAll(bool forceRefresh) {
    // After the co_await this object may already be destroyed, so every path behind it tests this
    // pointer before touching a member.
    QPointer<OwnerSettingsContent> self(this);
    // Tickets number the loads in the order they start. Suppose loads 1 and 2 are both running: if
    // 2 answers first, m_newestApplied becomes 2 and the late answer of 1 is dropped because 1 <
    // 2. If 1 answers first it is applied, and 2 replaces it afterwards.
    const quint64 ticket = ++m_loadsStarted;
    // Remembered before the wait so that it can be compared after it: an answer that was requested
    // for one gym must not fill the page of another, even when it carries the newest ticket.
    const std::optional<QString> gymAsked = m_container.read(activeGymIdProvider);
    core::ProviderContainer& c = m_container;
    try {
        // Without this the provider may answer from its cache, which is right for the first load
        // and for bundle notifications but not for a retry or a gym switch.
        if (forceRefresh) c.invalidate(ownerSettingsBundleProvider);
        QCoro::Task<QJsonObject> read = c.future(ownerSettingsBundleProvider);
        const QJsonObject bundle = co_await std::move(read);
        if (!self) co_return;
        // An older answer never replaces a newer one, nor one for another gym.
        if (ticket < self->m_newestApplied) co_return;
        if (gymAsked != self->m_container.read(activeGymIdProvider)) co_return;
        // Recorded before the bundle is applied, so that an older load finishing later finds
        // itself outdated.
        self->m_newestApplied = ticket;
        self->applyBundle(bundle);
    } catch (...) {
        if (!self) co_return;
        core::logLine(QStringLiteral("Settings _loadAll error: ") + apiErrorText(std::current_exception()));
        // A late failure must not disturb a newer load that succeeded, so it is logged and then
        // dropped.
        if (ticket < self->m_newestApplied) co_return;
        // A failure ends the loading state as well, otherwise the pages would keep their spinner.
        // When an earlier load succeeded, m_goodLoad is true and the pages simply go on showing
        // those values; the error row appears only if there has been nothing to show so far.
        self->_loading = false;
        // Without a good load the pages say so instead of showing an empty gym.
        if (!self->m_goodLoad) {
            self->m_loadFailed = true;
            self->m_loadError = std::current_exception();
        }
        self->rebuild();
        self->_refreshActiveSheet();
    }
}

namespace {

// Typed readers of one section of the bundle: a value of another type is
// logged and counts as absent.
struct BundleReader {
    // Held by reference, so the JSON object must outlive the reader. The readers in applyBundle
    // are built from named locals for that reason; a temporary in their place would leave this
    // dangling.
    const QJsonObject& object;
    const char* section;

    // Folds a missing key into null, so that the typed readers below need a single isNull() test
    // for both cases.
    QJsonValue present(const char* key) const {
        const QJsonValue v = object.value(QLatin1String(key));
        return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v;
    }
    void wrongType(const char* key, const char* expected, const QJsonValue& v) const {
        core::logLine(QStringLiteral("[settings _loadAll] value \"%1.%2\" expected %3, got %4: read as absent")
                          .arg(QLatin1String(section), QLatin1String(key), QLatin1String(expected), json::typeName(v)));
    }
    std::optional<QString> text(const char* key) const {
        const QJsonValue v = present(key);
        if (v.isNull()) return std::nullopt;
        if (!v.isString()) {
            wrongType(key, "String", v);
            return std::nullopt;
        }
        return v.toString();
    }
    // Strict about the type: 1 or "true" is not taken for true but logged, and the fallback is
    // returned.
    bool flag(const char* key, bool fallback) const {
        const QJsonValue v = present(key);
        if (v.isNull()) return fallback;
        if (!v.isBool()) {
            wrongType(key, "bool", v);
            return fallback;
        }
        return v.toBool();
    }
    double number(const char* key, double fallback) const {
        const QJsonValue v = present(key);
        if (v.isNull()) return fallback;
        if (!v.isDouble()) {
            wrongType(key, "num", v);
            return fallback;
        }
        return v.toDouble();
    }
    // The value is brought into range before the cast, because converting a double that does not
    // fit into an int is undefined behaviour. Fractions are cut towards zero: 7.9 gives 7, -2.5
    // gives -2, and 3000000000 gives 2147483647. A value that is not finite gives the fallback.
    int whole(const char* key, int fallback) const {
        const double d = number(key, fallback);
        if (!std::isfinite(d)) return fallback;
        return int(std::clamp(std::trunc(d), -2147483648.0, 2147483647.0));
    }
    // Any present value as text (numbers too).
    std::optional<QString> anyText(const char* key) const {
        const QJsonValue v = present(key);
        if (v.isNull()) return std::nullopt;
        return json::textOf(v);
    }
};

}  // namespace

void OwnerSettingsContent::applyBundle(const QJsonObject& bundle) {
    // Copies the whole bundle into the fields in one go, with no co_await in between, so no page
    // is built from a half-applied bundle. A value that is absent is set to its fallback and does
    // not keep what was there before; otherwise the settings of the previous gym would stay
    // visible after a switch.
    const QJsonObject settings = bundleMap(bundle, "settings");
    const QJsonObject stripe = bundleMap(bundle, "stripe");
    const QJsonObject shower = bundleMap(bundle, "shower");
    const QJsonObject testMode = bundleMap(bundle, "terminal_test_mode");
    const QJsonArray readers = bundleList(bundle, "terminal_readers");
    const QJsonObject smtp = bundleMap(bundle, "smtp");
    const QJsonArray trainers = bundleList(bundle, "trainers");
    const BundleReader set{settings, "settings"};
    const BundleReader str{stripe, "stripe"};
    const BundleReader sho{shower, "shower"};
    const BundleReader mail{smtp, "smtp"};
    const BundleReader top{bundle, "bundle"};

    _gymName = set.text("gym_name").value_or(QString());
    _gymLogo = set.text("gym_logo");
    _gymAddress = set.text("gym_address").value_or(QString());
    _welcomeMessage = set.text("welcome_message_template").value_or(QString());
    // The hours parser may throw. Catching that here costs only the opening hours, whereas letting
    // it through would reach the handler in _loadAll and turn the whole load into a failure.
    try {
        _openingHours = parseGymHours(settings.value(QStringLiteral("opening_hours")));
    } catch (...) {
        core::logLine(QStringLiteral("[settings _loadAll] value \"settings.opening_hours\" unreadable: read as absent"));
        _openingHours = std::nullopt;
    }
    _gymCode = top.text("gym_code").value_or(QString());
    _deviceApiKey = set.text("device_api_key").value_or(QString());
    _gateDuration = set.whole("gate_duration", 5);
    _defaultCommissionRate = set.number("default_commission_rate", 0);
    _stripeStatus = owner_settings::stripeStatusOf(stripe);
    // The entries are appended below and this runs on every load, so without clearing the list the
    // same requirements would pile up.
    _stripeRequirements.clear();
    const QJsonValue due = stripe.value(QStringLiteral("currently_due"));
    if (due.isArray()) {
        for (const QJsonValue& v : due.toArray()) _stripeRequirements << json::textOf(v);
    } else if (!due.isUndefined() && !due.isNull()) {
        // An absent list is normal and stays silent; only a value of another type is logged.
        // Either way the requirements end up empty.
        str.wrongType("currently_due", "List", due);
    }
    _stripeDisabledReason = str.anyText("disabled_reason");
    const std::optional<QString> business = str.anyText("business_name");
    // A name made of blanks counts as no name: "  Palestra Uno " is stored as "Palestra Uno", and
    // "   " as none.
    _stripeBusinessName = business && !business->trimmed().isEmpty() ? std::optional<QString>(business->trimmed()) : std::nullopt;
    _stripeOnboardingAttempts = str.whole("onboarding_attempts", 0);
    _acceptsPosPayment = set.flag("accepts_pos_payment", true);
    _acceptsOnlinePayment = set.flag("accepts_online_payment", true);
    // A second copy of the two payment switches as they were loaded. It is refreshed together with
    // the editable fields, so after each load both copies agree.
    m_posStored = _acceptsPosPayment;
    m_onlineStored = _acceptsOnlinePayment;
    // Only the exact text "gym" makes the gym pay the fee. An absent value, or any other text,
    // leaves the fee with the client.
    _clientPaysServiceFee = set.text("service_fee_payer").value_or(QString()) != QLatin1String("gym");
    _coursesPublicBooking = set.flag("courses_public_booking", false);
    _taxRegime = set.text("tax_regime");
    const QJsonValue meta = settings.value(QStringLiteral("tax_regime_meta"));
    // Unlike the parts read through bundleMap, a value that is not an object becomes an empty one
    // here without a log line.
    _taxRegimeMeta = meta.isObject() ? meta.toObject() : QJsonObject();
    _pricesIncludeIva = set.flag("prices_include_iva", true);
    _legalBusinessName = set.text("legal_business_name");
    _vatNumber = set.text("vat_number");
    _legalAddress = set.text("legal_address");
    _receiptSeries = set.text("receipt_series");
    _paymentMode = owner_settings::paymentModeOf(settings.value(QStringLiteral("payment_mode")));
    _showerTimerMinutes = sho.whole("timer_minutes", 8);
    _showerDailyLimit = sho.whole("daily_limit", 3);
    // Cleared first for the same reason as the requirements. Array items that are not objects are
    // skipped, so the list can be shorter than the array.
    _trainers.clear();
    for (const QJsonValue& v : trainers)
        if (v.isObject()) _trainers << v.toObject();
    // The flag is accepted under either of two names. toBool() gives false for a missing or
    // non-boolean value, so test mode is on only when at least one of them is a real true.
    _terminalTestMode = testMode.value(QStringLiteral("is_test_mode")).toBool() || testMode.value(QStringLiteral("test_mode")).toBool();
    const QJsonValue locationFlag = bundle.value(QStringLiteral("terminal_has_location"));
    // Absent counts as having a location, so a bundle without this key is not reported as lacking
    // one.
    const bool hasLocation = locationFlag.isBool() ? locationFlag.toBool() : true;
    // Uses _stripeStatus, so it has to come after the assignment of that field above; earlier it
    // would combine the new readers with the status of the previous load.
    _terminalStatus = owner_settings::terminalStatusOf(_stripeStatus, hasLocation, readers);
    // Label and status are written only in this case and otherwise keep their old text, so they
    // mean something only while the status is "registered". first() needs a list that is not
    // empty, which makes this rely on terminalStatusOf giving "registered" only when there is a
    // reader. A first item that is not an object reads as empty and gets the two default texts.
    if (_terminalStatus == QLatin1String("registered")) {
        const QJsonObject first = readers.first().toObject();
        _terminalReaderLabel = bundleText(first, "label").value_or(QStringLiteral("Lettore"));
        _terminalReaderStatus = bundleText(first, "status").value_or(QStringLiteral("Online"));
    }
    _smtpHost = mail.text("smtp_host").value_or(QString());
    _smtpPort = mail.whole("smtp_port", 587);
    _smtpUser = mail.text("smtp_user").value_or(QString());
    _smtpFromEmail = mail.text("smtp_from_email").value_or(QString());
    _smtpFromName = mail.text("smtp_from_name").value_or(QString());
    // Only the fact that a password is stored is read, not the password. The form can therefore
    // say that one exists but has no text to put into the field.
    _smtpPasswordSet = mail.flag("smtp_password_set", false);
    _smtpConfigured = mail.flag("is_configured", false);
    _smtpOAuthProvider = mail.text("oauth_provider");
    _smtpOAuthConnected = mail.flag("oauth_connected", false);
    // These flags must change before the rebuild, because settingsRowLists looks at them to choose
    // between spinner, error row and real rows. Rebuilding first would draw the spinner or the old
    // error again.
    _loading = false;
    m_goodLoad = true;
    m_loadFailed = false;
    m_loadError = nullptr;
    ++m_loadsApplied;
    rebuild();
    // The payments sheet is not part of the frame that rebuild() refreshes, so it is filled again
    // separately.
    _refreshActiveSheet();
    QPointer<OwnerSettingsContent> self(this);
    // Left to the next turn of the event loop, when the rebuilt page has had a chance to show; the
    // spotlight accepts visible targets only.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_maybeShowTourSpotlight();
    });
}

// --- the tour's spotlight ----------------------------------------------------------------------

namespace {

// The tour steps whose target lies in the settings, by the target's object name.
QString tourAnchorOf(const QString& stepId) {
    // The names must equal the object names the cards set on their widgets. A step that lies
    // outside the settings gives an empty string, which makes the caller stop.
    if (stepId == QLatin1String("gym_identity")) return QStringLiteral("ownerSettingsGymName");
    if (stepId == QLatin1String("welcome_msg")) return QStringLiteral("ownerSettingsWelcome");
    if (stepId == QLatin1String("fiscal")) return QStringLiteral("ownerSettingsFiscal");
    if (stepId == QLatin1String("payment_mode")) return QStringLiteral("ownerSettingsPaymentMode");
    if (stepId == QLatin1String("import_clients")) return QStringLiteral("ownerSettingsImport");
    return QString();
}

// The shown view of that name (a rebuilt page leaves hidden ones behind until they go).
QWidget* shownChild(QWidget* root, const QString& name) {
    for (QWidget* w : root->findChildren<QWidget*>(name))
        if (w->isVisible()) return w;
    return nullptr;
}

// The search starts at the parent, so a scroll area passed in is not its own answer. A null
// widget, or one outside any scroll area, gives null, and the spotlight then skips the scrolling.
QScrollArea* scrollAreaAround(QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) return area;
    return nullptr;
}

}  // namespace

void OwnerSettingsContent::_maybeShowTourSpotlight() {
    // Called from several places that cannot know whether the page is ready, so each unmet
    // condition just returns without a trace: no visible view, no tour step, a step that belongs
    // elsewhere, or a target that is not on the current page.
    QWidget* host = view();
    if (!host || !host->isVisible()) return;
    const TourState tour = m_container.read(onboardingTourProvider);
    if (!tour.stepId) return;
    const QString anchor = tourAnchorOf(*tour.stepId);
    if (anchor.isEmpty()) return;
    QWidget* target = shownChild(host, anchor);
    if (!target) return;
    QPointer<OwnerSettingsContent> self(this);
    // A quarter down the visible area, 250 ms ease-out; the spotlight 120 ms after.
    if (QScrollArea* area = scrollAreaAround(target)) {
        QScrollBar* bar = area->verticalScrollBar();
        // The position of the target is measured inside the content widget, so the content is
        // brought to its proper size first.
        area->widget()->adjustSize();
        // With a target 900 px down and a visible height of 600, the wish is 900 - 150 = 750; if
        // the bar ends at 500, it becomes 500. A target at 100 gives -50 and becomes 0, so one
        // near the top does not ask for a position before the start.
        const int wanted = std::clamp(target->mapTo(area->widget(), QPoint(0, 0)).y() - area->viewport()->height() / 4, 0, bar->maximum());
        const int from = bar->value();
        // The page can be rebuilt while the animation is running; the guard turns the remaining
        // steps into nothing when the bar has been deleted.
        QPointer<QScrollBar> guard(bar);
        AppAnim::run(area, 250, [guard, from, wanted](double t) {
            if (guard) guard->setValue(int(std::lround(AppAnim::lerp(from, wanted, t))));
        }, QEasingCurve::OutCubic);
    }
    core::Clock::instance().singleShot(250 + 120, this, [self, anchor] {
        // The page may have been rebuilt meanwhile: the target is looked up again.
        if (!self || !self->view()) return;
        if (!shownChild(self->view(), anchor)) return;
        // Two attempts can be waiting at the same time, for example from start() and from
        // applyBundle. Removing the earlier overlay first keeps it to one at a time.
        self->_removeTourOverlay();
        OnboardingSpotlightOptions options;
        options.targetKey = QStringLiteral("ownerSettingsGymName");
        QHash<QString, QString> targets;
        for (const char* step : {"gym_identity", "welcome_msg", "fiscal", "payment_mode", "import_clients"})
            targets.insert(QLatin1String(step), tourAnchorOf(QLatin1String(step)));
        options.targets = targets;
        options.acknowledgeOnly = true;
        options.onGo = [self](const QString&) {
            if (self) self->_removeTourOverlay();
        };
        QWidget* over = self->view();
        // The overlay is parented to the whole view and not to the target, so it can cover the
        // page. Its size is taken once here, and it is raised above the siblings that are already
        // there.
        auto* spot = new OnboardingSpotlight(self->m_container, std::move(options), over);
        spot->setObjectName(QStringLiteral("ownerSettingsSpotlight"));
        spot->setGeometry(over->rect());
        spot->show();
        spot->raise();
        self->m_tourOverlay = spot;
    });
}

void OwnerSettingsContent::_removeTourOverlay() {
    // Hidden at once but deleted later, because this can be called from the overlay's own onGo
    // callback; a direct delete would destroy the object in the middle of its own call. Without an
    // overlay it does nothing, so it can be called freely.
    if (m_tourOverlay) {
        m_tourOverlay->hide();
        m_tourOverlay->deleteLater();
    }
    m_tourOverlay = nullptr;
}

// --- views -----------------------------------------------------------------------------------

void OwnerSettingsContent::rebuild() {
    auto* frame = qobject_cast<SettingsFrameView*>(view());
    // A view whose first build is still to come shows what is read now then.
    if (!frame || !m_started || frame->firstBuildToCome()) return;
    // A focused input keeps what is being typed.
    QString focusName;
    QString focusText;
    int cursor = 0;
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && frame->isAncestorOf(edit)) {
        focusName = edit->objectName();
        focusText = edit->text();
        cursor = edit->cursorPosition();
        // Blocked before the rebuild because removing a focused field makes it lose focus, and Qt
        // then emits editingFinished. Handlers would take that for the user finishing the entry.
        edit->blockSignals(true);
    }
    // A focused control (a choice tile, a switch, a button) is focused again
    // in the rebuilt page, the same way: the one of the same name at the same
    // place among its namesakes, once the rebuilt page shows (on the next
    // turn). A keyboard user who chose a tile keeps their place and its ring.
    QString pressName;
    qsizetype pressIndex = -1;
    Qt::FocusReason pressReason = Qt::OtherFocusReason;
    if (QWidget* focused = QApplication::focusWidget();
        focused && !qobject_cast<QLineEdit*>(focused) && frame->isAncestorOf(focused) && !focused->objectName().isEmpty()) {
        QList<QWidget*> namesakes;
        for (QWidget* w : frame->findChildren<QWidget*>(focused->objectName()))
            if (w->isVisible()) namesakes << w;
        pressName = focused->objectName();
        // The position among visible widgets of the same name identifies the control, since tiles
        // in a row share one name. The second of three tiles has index 1, and after the rebuild
        // the visible widget at index 1 gets the focus.
        pressIndex = namesakes.indexOf(focused);
        // The tab reason is used only if the ring was showing before, so a control that was
        // clicked with the mouse does not suddenly gain one.
        pressReason = focus_ring::visible(focused) ? Qt::TabFocusReason : Qt::OtherFocusReason;
    }
    // The same protection for the fields without focus: their signals stay quiet while the old
    // page is torn down. Nothing in this function unblocks them, so it suits fields that the
    // rebuild replaces. This loop passes over the search fields.
    for (QLineEdit* e : frame->findChildren<QLineEdit*>())
        if (e->objectName() != QLatin1String("settingsSearch") && e->parentWidget() && !qobject_cast<AppSearchField*>(e->parentWidget()))
            e->blockSignals(true);
    frame->rebuild();
    if (pressIndex >= 0) {
        QPointer<SettingsFrameView> held(frame);
        // The frame is also the context object, so Qt drops the queued call if the frame is
        // destroyed first.
        QMetaObject::invokeMethod(
            frame,
            [held, pressName, pressIndex, pressReason] {
                if (!held) return;
                // Taken by another shown control meanwhile (not the container the old one gave it to): left there.
                if (QWidget* now = QApplication::focusWidget(); now && now->isVisible() && (now->focusPolicy() & Qt::TabFocus)) return;
                QList<QWidget*> namesakes;
                for (QWidget* w : held->findChildren<QWidget*>(pressName))
                    if (w->isVisible()) namesakes << w;
                // The new page may have fewer namesakes than the old one, for instance after an
                // option disappeared; in that case no control is focused.
                if (pressIndex < namesakes.size()) namesakes.at(pressIndex)->setFocus(pressReason);
            },
            Qt::QueuedConnection);
    }
    if (!focusName.isEmpty())
        for (auto* again : frame->findChildren<QLineEdit*>(focusName)) {
            // A new field may not be on screen yet, so one that would show together with the frame
            // is accepted too. Fields hidden on purpose, such as leftovers of the old page, are
            // passed over.
            if (!again->isVisible() && !again->isVisibleTo(frame)) continue;
            // For the field named in m_showStored the typed text is not put back, so it shows what
            // the rebuild gave it. Focus and cursor are restored in both cases.
            if (focusName != m_showStored) again->setText(focusText);
            again->setFocus();
            again->setCursorPosition(cursor);
            break;
        }
}

QWidget* OwnerSettingsContent::loadingSection() {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("ownerSettingsLoading"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, px(28), 0, px(28));
    // An action button with an empty label, no action and the busy state on serves as the spinner.
    auto* spinner = new AppActionButton(QString());
    spinner->setBusy(true);
    spinner->setTone(AppColors::primary(), AppToneStyle::text);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    return box;
}

QWidget* OwnerSettingsContent::loadFailedRow() {
    // The kit's load error as a row in its card.
    LoadErrorView::Options failed;
    failed.inRow = true;
    failed.messageName = QStringLiteral("ownerSettingsLoadFailedText");
    failed.retryName = QStringLiteral("ownerSettingsRetry");
    auto* content = new LoadErrorView(m_loadError, QStringLiteral("Impossibile caricare le impostazioni"), failed);
    QPointer<OwnerSettingsContent> self(this);
    connect(content, &LoadErrorView::retryRequested, this, [self] {
        // The reload is forced because an ordinary one could be answered with the failed result
        // that the provider still holds.
        if (self) self->_loadAll(true);
    });
    return _settingsCard(content, QStringLiteral("ownerSettingsLoadFailed"));
}

QWidget* OwnerSettingsContent::notAvailableYet(const QString& name) {
    QLabel* text = ui::text(QStringLiteral("Non ancora disponibile in questa versione."), ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    text->setWordWrap(true);
    return _settingsCard(text, name);
}

namespace {

// Only the builder is stored, and the widget comes into being when the page asks for it. It
// therefore shows the fields as they are at that moment, and building a list of rows creates no
// widgets that nobody uses.
SettingsRow cardRow(std::function<QWidget*()> build, const QString& name = {}, const QString& key = {}) {
    SettingsRow row;
    row.custom = std::move(build);
    row.customKey = key;
    row.name = name;
    return row;
}

}  // namespace

QList<QList<SettingsRow>> OwnerSettingsContent::settingsRowLists(const QString& key) {
    // These pages show nothing from the bundle, so they open while it is still loading and even
    // when it failed. A page that reads bundle fields must stay out of this list, or it would show
    // the fallbacks as if they were the gym's settings.
    static const QStringList kAtOnce{QStringLiteral("account"), QStringLiteral("preferences"), QStringLiteral("language"),
                                     QStringLiteral("feedback")};
    QPointer<OwnerSettingsContent> self(this);
    if (!kAtOnce.contains(key)) {
        // Each inner list is a group of rows that belong together. The builders return an empty
        // widget when this object is gone, because the page expects to get a widget from them.
        if (_loading) return {{cardRow([self]() -> QWidget* { return self ? self->loadingSection() : new QWidget(); })}};
        if (m_loadFailed) return {{cardRow([self]() -> QWidget* { return self ? self->loadFailedRow() : new QWidget(); })}};
    }
    return pageRows(key);
}

QList<QList<SettingsRow>> OwnerSettingsContent::pageRows(const QString& key) {
    QPointer<OwnerSettingsContent> self(this);
    // Takes a pointer to one of the card-building methods and wraps it in a row, with the check
    // for a destroyed object in one place. The method runs when the row is built, not here.
    auto card = [self](QWidget* (OwnerSettingsContent::*build)()) {
        return cardRow([self, build]() -> QWidget* { return self ? (self.data()->*build)() : new QWidget(); });
    };
    auto unavailable = [self](const QString& name) {
        return cardRow([self, name]() -> QWidget* { return self ? self->notAvailableYet(name) : new QWidget(); });
    };
    core::ProviderContainer* container = &m_container;
    if (key == QLatin1String("account")) return _accountRows();
    if (key == QLatin1String("palestra"))
        return {{card(&OwnerSettingsContent::_buildGymInfoCard)}, {card(&OwnerSettingsContent::_buildCoursesCard)}};
    if (key == QLatin1String("accessi"))
        return {{card(&OwnerSettingsContent::_buildTurnstileCard)}, {card(&OwnerSettingsContent::_buildShowerCard)}};
    if (key == QLatin1String("preferences")) {
        SettingsRow light;
        light.label = QStringLiteral("Tema chiaro");
        light.subtitle = QStringLiteral("Sfondo chiaro al posto di quello scuro. Alcune schermate sono ancora da rifinire.");
        light.badge = QStringLiteral("Beta");
        light.switchValue = ClientColors::isLight();
        light.name = QStringLiteral("ownerSettingsLightTheme");
        // The new switch value is ignored: toggle() flips whatever theme is active, and the
        // rebuild reads isLight() again, so the switch shows the theme that really applies.
        light.onSwitch = [self](bool) {
            ClientColors::toggle();
            if (self) self->requestRebuild();
        };
        // The builders capture the shared pointer by value, so the preferences object stays alive
        // as long as these rows do; each picker gets only a reference to it.
        std::shared_ptr<core::Prefs> prefs = m_container.read(prefsProvider);
        return {{light, cardRow([prefs] { return static_cast<QWidget*>(new AccentColorPicker(*prefs)); }, QStringLiteral("ownerSettingsAccent"))},
                {cardRow([prefs] { return static_cast<QWidget*>(new DateFormatPicker(*prefs)); }, QStringLiteral("ownerSettingsDateFormat"))},
                {cardRow([prefs] { return static_cast<QWidget*>(new UiScalePicker(*prefs)); }, QStringLiteral("ownerSettingsUiScale"))}};
    }
    if (key == QLatin1String("language")) {
        SettingsRow row;
        row.label = QStringLiteral("Lingua");
        row.subtitle = QStringLiteral("Italiano o inglese");
        row.navigates = true;
        row.name = QStringLiteral("ownerSettingsLanguage");
        row.onTap = [self, container] {
            if (self && self->view()) platform::runDetached(showLanguageSheet(self->view(), *container->read(prefsProvider)));
        };
        return {{row}};
    }
    if (key == QLatin1String("fiscale")) {
        SettingsRow receipts;
        receipts.label = QStringLiteral("Ricevute");
        receipts.subtitle = QStringLiteral("Archivio ricevute della palestra");
        receipts.actionLabel = QStringLiteral("Apri");
        receipts.navigates = true;
        receipts.name = QStringLiteral("ownerSettingsReceipts");
        receipts.onTap = [self] {
            if (self) self->openReceiptsArchive();
        };
        return {{card(&OwnerSettingsContent::_buildFiscalCard)}, {card(&OwnerSettingsContent::_buildPaymentModeCard)}, {receipts}};
    }
    if (key == QLatin1String("liberatoria")) {
        // One card per waiver text, adult, minor, day: its status and the way into its editor.
        const auto waiver = [container](const QString& kind) {
            // The kind goes into the name and the key, so the three cards can be told apart:
            // "adult" gives "ownerSettingsWaiver_adult" and "waiver_adult".
            return cardRow([container, kind]() -> QWidget* { return new WaiverTemplateCard(*container, kind); },
                           QStringLiteral("ownerSettingsWaiver_") + kind, QStringLiteral("waiver_") + kind);
        };
        return {{waiver(QStringLiteral("adult"))}, {waiver(QStringLiteral("minor"))}, {waiver(QStringLiteral("day"))}};
    }
    if (key == QLatin1String("pagamenti"))
        return {{card(&OwnerSettingsContent::_buildOwnerQuorinCard)}, {card(&OwnerSettingsContent::_buildPosCard)}};
    if (key == QLatin1String("team")) {
        SettingsRow roles;
        roles.label = QStringLiteral("Ruoli e permessi");
        roles.subtitle = QStringLiteral("Cosa vede e cosa fa lo staff");
        roles.actionLabel = QStringLiteral("Gestisci");
        roles.navigates = true;
        roles.name = QStringLiteral("ownerSettingsRoles");
        roles.onTap = [self, container] {
            if (self && self->view()) platform::runDetached(openStaffRolesScreen(self->view(), *container));
        };
        return {{roles}, {card(&OwnerSettingsContent::_buildCommissionsCard)}};
    }
    // The SMTP rows arrive as one ready list and so form a single group, unlike the pages above
    // that put each card in a group of its own.
    if (key == QLatin1String("comunicazioni")) return {_smtpRows()};
    if (key == QLatin1String("dati")) return {{card(&OwnerSettingsContent::_buildImportCard)}};
    if (key == QLatin1String("feedback")) {
        SettingsRow row;
        row.label = QStringLiteral("Invia feedback");
        row.subtitle = QStringLiteral("Bug, suggerimenti, domande");
        row.actionLabel = QStringLiteral("Scrivi");
        row.name = QStringLiteral("ownerSettingsFeedback");
        row.onTap = [self, container] {
            if (self && self->view()) platform::runDetached(showFeedbackSheet(self->view(), *container));
        };
        return {{row}};
    }
    // An unknown key gives a page without rows and no error.
    return {};
}

void OwnerSettingsContent::openReceiptsArchive() {
    // Over the settings window when it is one (wide windows), as the roles row opens.
    QWidget* context = view() ? view() : static_cast<QWidget*>(this);
    platform::runDetached(pushInPlace<bool>(context, new OwnerReceiptsScreen(m_container)));
}

QWidget* OwnerSettingsContent::_settingsCard(QWidget* content, const QString& name) {
    // A narrow page puts each section in a card of its own: the card is then only its content.
    const bool grouped = qobject_cast<SettingsMobilePageView*>(view()) != nullptr;
    auto* card = grouped ? new TintedBox({.fill = Qt::transparent, .border = Qt::transparent, .radius = 16})
                         : new TintedBox({.fill = ClientColors::fg(0.03), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 16});
    card->setObjectName(name);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(grouped ? QMargins(px(2), px(4), px(2), px(2)) : QMargins(px(16), px(16), px(16), px(16)));
    // From here on the card owns the content, so callers hand over a fresh widget and must not
    // delete it.
    content->setParent(card);
    column->addWidget(content);
    return card;
}

QWidget* OwnerSettingsContent::_sectionTitle(const QString& text) {
    QLabel* l = ui::text(text, ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
    l->setObjectName(QStringLiteral("settingsCardTitle"));
    return l;
}

QWidget* OwnerSettingsContent::_badge(const QString& text, const QColor& color) {
    // The fill is the text colour at 15 % opacity, so a single colour decides the whole look. The
    // very large radius makes the ends fully round, and the fixed size policy further down keeps a
    // layout from stretching the pill.
    auto* pill = new TintedBox({.fill = contentTint(color, 0.15), .border = Qt::transparent, .radius = 999});
    pill->setObjectName(QStringLiteral("settingsBadge"));
    pill->setProperty("badgeText", text);
    auto* h = new QHBoxLayout(pill);
    h->setContentsMargins(px(8), px(3), px(8), px(3));
    h->addWidget(ui::text(text, ui::TextStyle::of(11, 600, color)));
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

// Text that was typed but not saved is kept by field name, because a rebuild throws the input
// widgets away. A draft that was emptied on purpose is still a draft: it gives the empty string
// and not the initial value.
QString OwnerSettingsContent::draft(const QString& name, const QString& initial) const { return m_drafts.value(name, initial); }

QLineEdit* OwnerSettingsContent::_buildInput(const QString& name, const QString& hint, bool numeric) {
    QLineEdit* edit = formField(hint, QString(), FormFieldLook{.radius = 10, .fontPx = 14});
    // The name is more than a label: rebuild() uses it to find the focused field again and give
    // back its text and cursor, so it should be unique among the inputs of a page.
    edit->setObjectName(name);
    // This only suggests a number keyboard on devices that have one on screen. Letters can still
    // be entered, so the code that saves has to check the text.
    if (numeric) edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return edit;
}

QWidget* OwnerSettingsContent::_fieldLabel(const QString& text) {
    auto* box = new QWidget();
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(px(2), 0, 0, px(6));
    v->addWidget(ui::text(text, ui::TextStyle::of(11, 600, ClientColors::textSecondary())));
    return box;
}

QWidget* OwnerSettingsContent::_settingsRow(const QString& name, const QString& title, const QString& text, const QString& action,
                                            std::function<void()> onTap) {
    auto* content = new QWidget();
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(_sectionTitle(title));
    QLabel* sub = ui::text(text, ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    sub->setWordWrap(true);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    auto* button = new AppActionButton(action, std::move(onTap), AppActionVariant::neutral);
    // The card carries the plain name and its button the same name with "Action" added, so both
    // can be looked up separately.
    button->setObjectName(name + QStringLiteral("Action"));
    line->addWidget(button);
    return _settingsCard(content, name);
}

QWidget* OwnerSettingsContent::_paymentMethodToggle(const QString& name, const QString& title, const QString& hint, bool value,
                                                    std::function<void(bool)> onChange, bool enabled) {
    auto* row = new QWidget();
    row->setObjectName(name);
    // The state is repeated as properties on the row, so it can be read from there without looking
    // for the switch inside.
    row->setProperty("switchOn", value);
    row->setProperty("switchEnabled", enabled);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(6), 0, px(6));
    line->setSpacing(px(12));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    QLabel* t = ui::text(title, ui::TextStyle::of(13.5, 600, enabled ? ClientColors::textPrimary() : ClientColors::fg(0.4)));
    t->setWordWrap(true);
    texts->addWidget(t);
    QLabel* h = ui::text(hint, ui::TextStyle::of(11.5, 400, enabled ? ClientColors::textSecondary() : ClientColors::fg(0.3)));
    h->setObjectName(QStringLiteral("toggleHint"));
    h->setWordWrap(true);
    texts->addWidget(h);
    line->addLayout(texts, 1);
    auto* sw = new AppSwitch(value, row);
    sw->setObjectName(QStringLiteral("settingsToggle"));
    sw->setEnabled(enabled);
    // The callback tests the enabled flag of the moment the row was built, so even a toggle signal
    // from a disabled switch changes nothing.
    sw->setOnToggled([onChange = std::move(onChange), enabled](bool next) {
        if (enabled && onChange) onChange(next);
    });
    line->addWidget(sw, 0, Qt::AlignVCenter);
    return row;
}

// --- the payments settings sheet ---------------------------------------------------------------

void OwnerSettingsContent::_openInSheet(const QString& title, std::function<QWidget*()> body) {
    // The closure of a sheet opened earlier is dropped here; the new one is set once the route has
    // built its panel. A refresh in between therefore finds nothing to do.
    _activeSheetSetState = nullptr;
    QPointer<OwnerSettingsContent> self(this);
    core::Clock::instance().singleShot(450, this, [self] {
        if (self) self->_maybeShowTourSpotlight();
    });
    std::function<QWidget*(const DialogRoute<bool>&)> build = [self, title, body](const DialogRoute<bool>& route) -> QWidget* {
        auto* panel = new QWidget();
        panel->setObjectName(QStringLiteral("quorinSettingsSheet"));
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* bar = new AppModuleBar(title, QString(), {}, [route] { route.dismiss(); });
        column->addWidget(bar);
        auto* scroll = new QScrollArea(panel);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ui::clearScrollArea(scroll);
        column->addWidget(scroll, 1);
        QPointer<QScrollArea> held(scroll);
        // The new body is built before the old one is taken out, so an exception from body()
        // leaves the sheet as it was. takeWidget() hands the old body back to this code, and it is
        // deleted later because a refresh can start from a click on a button inside that very
        // body.
        auto fill = [held, body] {
            if (!held) return;
            QWidget* next = body();
            if (QWidget* old = held->takeWidget()) old->deleteLater();
            held->setWidget(next);
        };
        fill();
        // Published only after the first fill. If the panel is closed later, the held pointer
        // becomes null and further calls return at once.
        if (self) self->_activeSheetSetState = fill;
        // Without a window a height of 800 is assumed. The sheet takes at most 88 % of the height:
        // for a window of 600 that is 528, and the minimum is cut to the same value when px(560)
        // is larger, so the minimum cannot exceed the maximum.
        const double windowHeight = self && self->window() ? self->window()->height() : 800;
        panel->setMaximumHeight(int(windowHeight * 0.88));
        panel->setMinimumHeight(int(std::min(windowHeight * 0.88, double(px(560)))));
        return panel;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 520;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    // A coroutine lambda that is called on the spot. Everything it needs comes in as a parameter,
    // because parameters are copied into the coroutine's frame, whereas captures would live in the
    // temporary lambda and be gone after the first suspension.
    [](QPointer<OwnerSettingsContent> self, std::function<QWidget*(const DialogRoute<bool>&)> build, AppSheetOptions options,
       QWidget* context) -> QCoro::Task<void> {
        QCoro::Task<std::optional<bool>> shown = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
        co_await std::move(shown);
        if (!self) co_return;
        // The sheet has closed, so its refresh closure must go, and with it a spotlight that may
        // still be showing.
        self->_activeSheetSetState = nullptr;
        self->_removeTourOverlay();
    }(self, std::move(build), options, this);
}

void OwnerSettingsContent::_refreshActiveSheet() {
    if (_activeSheetSetState) {
        // An error while refilling is swallowed on purpose of the callers' flow: a load or a
        // maintenance run that has just finished continues, and the sheet keeps its previous body.
        try {
            _activeSheetSetState();
        } catch (...) {
        }
    }
}

void OwnerSettingsContent::_openQuorinSettingsSheet() {
    QPointer<OwnerSettingsContent> self(this);
    _openInSheet(QStringLiteral("Impostazioni Quorin"), [self]() -> QWidget* { return self ? self->_buildQuorinSettingsBody() : new QWidget(); });
}

QWidget* OwnerSettingsContent::_sheetAction(const QString& name, bool running, const QString& label, const QString& runningLabel,
                                            std::function<void()> action) {
    auto* row = new QWidget();
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(10));
    line->addStretch(1);
    if (running) {
        auto* spinner = new AppActionButton(QString());
        spinner->setObjectName(name + QStringLiteral("Spinner"));
        spinner->setBusy(true);
        spinner->setTone(AppColors::primary(), AppToneStyle::text);
        spinner->setFixedSize(px(16), px(16));
        line->addWidget(spinner);
    }
    // While a run is going on, the button shows the running text and gets an empty action, so a
    // second click starts nothing.
    auto* button = new AppActionButton(running ? runningLabel : label, running ? std::function<void()>() : std::move(action),
                                       AppActionVariant::neutral);
    button->setObjectName(name);
    button->setIcon(name == QLatin1String("quorinBrandingSync") ? AppIcons::update : AppIcons::database);
    line->addWidget(button);
    return row;
}

QWidget* OwnerSettingsContent::_buildQuorinSettingsBody() {
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("quorinSettingsBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(px(20), px(16), px(20), px(24));
    column->setSpacing(px(10));
    QPointer<OwnerSettingsContent> self(this);
    struct Section {
        const char* name;
        QString title;
        QString text;
        bool running;
        QString label;
        QString runningLabel;
        std::function<void()> run;
    };
    // The running flags are copied into the list when the body is built. A change of a flag
    // becomes visible only when the sheet is filled again, which is why runMaintenance refreshes
    // it both after setting the flag and after clearing it.
    const QList<Section> sections{
        {"quorinBrandingSync", QStringLiteral("Dati ricevute Stripe"),
         QStringLiteral("Sincronizza logo, nome della palestra ed email/telefono di supporto sul tuo conto Stripe Connect. Senza questi dati "
                        "le ricevute mostrano il nome della piattaforma (\"Kalvo\") invece del tuo. Il sync parte già in automatico quando "
                        "aggiorni il logo o il profilo; usa questo pulsante per i conti onboardati prima che la funzione esistesse, o come "
                        "retry dopo un errore."),
         _brandingSyncRunning, QStringLiteral("Sincronizza ricevute Stripe"), QStringLiteral("Sincronizzazione..."),
         [self] { if (self) self->_runStripeBrandingSync(); }},
        {"quorinTaxRates", QStringLiteral("IVA sulle ricevute Stripe"),
         QStringLiteral("Le ricevute Stripe nuove riprenderanno automaticamente l'aliquota IVA del piano. Per gli abbonamenti attivi creati "
                        "prima di questa funzione, lancia il backfill una volta — applica le TaxRate corrispondenti a ciascun abbonamento "
                        "esistente."),
         _taxRateBackfillRunning, QStringLiteral("Applica IVA agli abbonamenti attivi"), QStringLiteral("Applicazione in corso..."),
         [self] { if (self) self->_runTaxRateBackfill(); }},
        {"quorinCustomerEmails", QStringLiteral("Ricevute via email ai clienti"),
         QStringLiteral("Da ora Stripe invia automaticamente la ricevuta via email dopo ogni pagamento. Per i clienti che hanno sottoscritto "
                        "un abbonamento prima di questa funzione, Stripe non ha l'email registrata — lancia il backfill una volta per "
                        "registrarla retroattivamente."),
         _customerEmailBackfillRunning, QStringLiteral("Abilita invio email ricevute"), QStringLiteral("Applicazione in corso..."),
         [self] { if (self) self->_runCustomerEmailBackfill(); }},
        {"quorinRefunds", QStringLiteral("Storni Stripe mancanti"),
         QStringLiteral("Se in passato un rimborso è stato emesso da Stripe ma non compare come storno in Pagamenti (può succedere quando il "
                        "webhook è stato perso), lancia il backfill: scansiona gli ultimi 180 giorni di pagamenti Stripe e inserisce le "
                        "righe di storno mancanti."),
         _refundBackfillRunning, QStringLiteral("Recupera storni mancanti"), QStringLiteral("Scansione in corso..."),
         [self] { if (self) self->_runRefundBackfill(); }},
    };
    for (int i = 0; i < sections.size(); ++i) {
        const Section& s = sections.at(i);
        // The line goes before each section except the first, so the body neither begins nor ends
        // with one.
        if (i > 0) column->addWidget(ui::hairline());
        column->addWidget(_sectionTitle(s.title));
        QLabel* text = ui::text(s.text, ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
        text->setWordWrap(true);
        column->addWidget(text);
        column->addWidget(_sheetAction(QLatin1String(s.name), s.running, s.label, s.runningLabel, s.run));
    }
    column->addStretch(1);
    return body;
}

QCoro::Task<void> OwnerSettingsContent::runMaintenance(bool* flag, std::function<QCoro::Task<QJsonObject>()> request,
                                                       std::function<QPair<QString, bool>(const QJsonObject&)> outcome,
                                                       std::function<QPair<QString, bool>(std::exception_ptr)> failure) {
    // The common course of the four maintenance runs: set the flag, show the spinner, send the
    // request, show a toast, clear the flag. The flag must point to a member of this object,
    // because the check of self is what tells whether the pointer is still valid after the wait.
    // The functions are taken by value, so the coroutine's frame keeps them alive until the reply.
    QPointer<OwnerSettingsContent> self(this);
    *flag = true;
    rebuild();
    _refreshActiveSheet();
    std::optional<QPair<QString, bool>> toast;
    try {
        // Sent only after the rebuild and the sheet refresh, so the page already shows the run as
        // busy while the request is on its way.
        QCoro::Task<QJsonObject> sent = request();
        const QJsonObject reply = co_await std::move(sent);
        // With the object gone its flag is gone too, so nothing more may be written and no toast
        // is shown; the request itself has already been carried out.
        if (!self) co_return;
        // Still inside the try block, so a reply that the outcome function cannot handle and
        // throws on is reported through the failure function as well.
        toast = outcome(reply);
    } catch (...) {
        if (!self) co_return;
        toast = failure(std::current_exception());
    }
    // Either the reply or the failure has filled the toast by now, so it holds a value on this
    // path. The second half of the pair decides whether it looks like an error.
    showAppToast(self, toast->first, ToastOptions::errorIf(toast->second));
    *flag = false;
    self->rebuild();
    self->_refreshActiveSheet();
}

QCoro::Task<void> OwnerSettingsContent::_runStripeBrandingSync() {
    // Refuses a second start while one is running. The flag is set before runMaintenance first
    // waits, so two quick clicks cannot both get past this test.
    if (_brandingSyncRunning) co_return;
    // The request lambda holds the shared pointer, so the service lives until the answer is in,
    // even if the provider replaces it in the meantime.
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QCoro::Task<void> run = runMaintenance(
        &_brandingSyncRunning, [service] { return service->syncStripeBranding(); },
        [](const QJsonObject& r) {
            const owner_settings::RunOutcome o = owner_settings::brandingSyncOutcome(r);
            return qMakePair(o.text, o.isError);
        },
        [](std::exception_ptr e) { return qMakePair(QString(QStringLiteral("Errore sincronizzazione: ") + apiErrorText(e)), true); });
    co_await std::move(run);
}

QCoro::Task<void> OwnerSettingsContent::_runTaxRateBackfill() {
    // Each maintenance run has a flag of its own, so this one can overlap with the other three but
    // not with itself.
    if (_taxRateBackfillRunning) co_return;
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QCoro::Task<void> run = runMaintenance(
        &_taxRateBackfillRunning, [service] { return service->backfillStripeTaxRates(); },
        [](const QJsonObject& r) {
            const owner_settings::RunOutcome o = owner_settings::taxRateBackfillOutcome(r);
            return qMakePair(o.text, o.isError);
        },
        [](std::exception_ptr e) { return qMakePair(QString(QStringLiteral("Errore: ") + owner_settings::backendError(e)), false); });
    co_await std::move(run);
}

QCoro::Task<void> OwnerSettingsContent::_runCustomerEmailBackfill() {
    if (_customerEmailBackfillRunning) co_return;
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QCoro::Task<void> run = runMaintenance(
        &_customerEmailBackfillRunning, [service] { return service->backfillStripeCustomerEmails(); },
        [](const QJsonObject& r) {
            const owner_settings::RunOutcome o = owner_settings::customerEmailBackfillOutcome(r);
            return qMakePair(o.text, o.isError);
        },
        [](std::exception_ptr e) { return qMakePair(QString(QStringLiteral("Errore: ") + owner_settings::backendError(e)), false); });
    co_await std::move(run);
}

QCoro::Task<void> OwnerSettingsContent::_runRefundBackfill() {
    // Tested before the service is read, so a repeated click ends here without any effect.
    if (_refundBackfillRunning) co_return;
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QCoro::Task<void> run = runMaintenance(
        &_refundBackfillRunning, [service] { return service->backfillStripeRefunds(); },
        [](const QJsonObject& r) {
            const owner_settings::RunOutcome o = owner_settings::refundBackfillOutcome(r);
            return qMakePair(o.text, o.isError);
        },
        [](std::exception_ptr e) { return qMakePair(QString(QStringLiteral("Errore backfill rimborsi: ") + apiErrorText(e)), true); });
    co_await std::move(run);
}
