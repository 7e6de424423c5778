/*
 * Loads the gym's settings bundle, spreads it over member fields and builds one of three pages,
 * "fiscale", "pagamenti" or "team", from them. Changes of data, page or running flags become
 * visible through rebuild(), which makes the whole page anew and carries over the scroll position,
 * the focused input and a few views that load on their own. An open sheet is refilled separately
 * by _refreshActiveSheet(). Provider listeners feed _loadAll(), which numbers its loads so that a
 * late answer cannot replace a newer one in applyBundle(). The Stripe maintenance runs share
 * runMaintenance(), which needs its flag set before the redraw.
 */
#include "screens/owner/owner_settings_content.h"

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
#include "screens/owner/owner_receipts_screen.h"
#include "screens/owner/owner_settings_rules.h"
#include "utils/api_error_text.h"
#include "services/api_client.h"
#include "services/owner_service.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/onboarding/in_screen_spotlight.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/quorin_data_summary.h"
#include "widgets/tinted_box.h"
#include "widgets/view_keys.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Declared while statics are initialised, before a widget of this view exists. The same two names
// are searched for in showPage() and showTourSpotlight(), so a renamed key has to change in all
// these places.
const bool kSettingsKeysDeclared = [] {
    ViewKeys::declare(QStringLiteral("ownerSettingsFiscal"), QStringLiteral("owner-settings"));
    ViewKeys::declare(QStringLiteral("ownerSettingsPaymentMode"), QStringLiteral("owner-settings"));
    return true;
}();

// The colour is taken by value, so changing its alpha leaves the caller's colour alone.
QColor contentTint(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// A part of the bundle of the expected kind; another kind is logged and read as empty.
QJsonObject bundleMap(const QJsonObject& bundle, const char* key) {
    // Absent and null parts are normal and give an empty object without a log line. A part of
    // another kind, for example "settings": [], is logged with its type and read as empty, so one
    // odd part does not stop the rest of the bundle.
    const QJsonValue v = bundle.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isObject()) {
        // Logs the key and the type name only; the last placeholder gets a fixed text, so the
        // content of the settings stays out of the log.
        core::logLine(QStringLiteral("[settings _loadAll] field \"%1\" expected Map, got %2: %3")
                          .arg(QLatin1String(key), json::typeName(v), QStringLiteral("not a map")));
        return {};
    }
    return v.toObject();
}

// The array counterpart of bundleMap, with the same split: absent or null is silently empty,
// another kind such as an object is logged and then empty.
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

// Keeps "not set" apart from "set to nothing": an absent or null key gives nullopt, while "" gives
// an optional that holds an empty string.
std::optional<QString> bundleText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return json::textOf(v);
}

}  // namespace

OwnerSettingsContent::OwnerSettingsContent(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("ownerSettingsContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ownerSettingsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollArea(m_scroll);
    column->addWidget(m_scroll);
    // Puts a page into the scroll area before the bundle has been asked for; the data arrives
    // later through applyBundle(), which builds again.
    rebuild();

    QPointer<OwnerSettingsContent> self(this);
    // Stored before the gym listener is registered, so a report of the gym already in use is
    // recognised as no change.
    m_lastGymId = m_container.read(activeGymIdProvider);
    m_gymSeen = true;
    // Deferred to the event loop, so the load starts after the constructor has returned and its
    // listeners are in place.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_loadAll(false);
    });
    // New bundle data that this view did not ask for is shown too.
    m_container.listen(ownerSettingsBundleProvider, this, [self](const core::AsyncValue<QJsonObject>& v) {
        // Only a finished, error-free value is of interest. The load that follows passes false and
        // reads what the provider already holds; an invalidation here would produce new data and
        // call this listener again, without end.
        if (!self || v.isLoading() || !v.hasValue() || v.hasError()) return;
        QTimer::singleShot(0, self, [self] {
            if (self) self->_loadAll(false);
        });
    });
    // Another gym: everything again from the backend.
    m_container.listen(activeGymIdProvider, this, [self](const std::optional<QString>& id) {
        // A repeated report of the same gym must not trigger a reload, since the one below goes to
        // the backend.
        if (!self || id == self->m_lastGymId) return;
        self->m_lastGymId = id;
        // The client gets the new id before the reload is queued, so the requests of that reload
        // are made for the new gym. Without a gym the client is left as it is.
        if (id)
            if (std::shared_ptr<ApiClient> api = self->m_container.read(apiClientProvider)) api->setActiveGymId(id);
        // Passes true because the bundle held by the provider belongs to the previous gym and has
        // to be invalidated first.
        QTimer::singleShot(0, self, [self] {
            if (self) self->_loadAll(true);
        });
    });
}

OwnerSettingsContent::~OwnerSettingsContent() { _activeSheetSetState = nullptr; }

// --- navigation -------------------------------------------------------------------------------

QList<OwnerSettingsContent::Group> OwnerSettingsContent::settingsGroups() const {
    Group business{QStringLiteral("Business"), {}};
    business.pages.append({QStringLiteral("fiscale"), QStringLiteral("Fiscale"),
                           {QStringLiteral("Anagrafica fiscale"), QStringLiteral("Modalità di pagamento"), QStringLiteral("Ricevute")}});
    // The entry depends on a loaded field, so the list can change while the console is open;
    // applyBundle() emits groupsChanged when the mode does, and the list has to be asked for again
    // then.
    if (_paymentMode == QLatin1String("stripe"))
        business.pages.append({QStringLiteral("pagamenti"), QStringLiteral("Pagamenti"), {QStringLiteral("Quorin"), QStringLiteral("POS Terminal")}});
    business.pages.append({QStringLiteral("team"), QStringLiteral("Team"), {QStringLiteral("Ruoli e permessi"), QStringLiteral("Commissioni")}});
    return {business};
}

// Maps the section names used by callers to the three page keys: "payment_mode" gives "fiscale",
// "commissioni" gives "team". An unknown or empty name gives "fiscale", the page that exists in
// either payment mode.
QString OwnerSettingsContent::pageOfSection(const QString& section) {
    if (section == QLatin1String("payment_mode") || section == QLatin1String("fiscale") || section == QLatin1String("fiscal"))
        return QStringLiteral("fiscale");
    if (section == QLatin1String("stripe") || section == QLatin1String("pagamenti")) return QStringLiteral("pagamenti");
    if (section == QLatin1String("team") || section == QLatin1String("commissioni")) return QStringLiteral("team");
    return QStringLiteral("fiscale");
}

void OwnerSettingsContent::showPage(const QString& key) {
    QString page = pageOfSection(key);
    // "Pagamenti" exists only in card-payments mode.
    if (page == QLatin1String("pagamenti") && _paymentMode != QLatin1String("stripe")) page = QStringLiteral("fiscale");
    // Compared before m_pageKey is overwritten. The page is rebuilt even when it stays the same,
    // but the signal goes out only on a real change and after the new page is in place.
    const bool changed = page != m_pageKey;
    m_pageKey = page;
    rebuild();
    if (changed) Q_EMIT pageChanged(m_pageKey);
    // Tests the requested name, not the resolved page: "stripe" redirected to "fiscale" therefore
    // shows that page without scrolling to a card.
    if (key == QLatin1String("payment_mode") || key == QLatin1String("fiscale") || key == QLatin1String("fiscal")) {
        const QString anchor = key == QLatin1String("payment_mode") ? QStringLiteral("ownerSettingsPaymentMode") : QStringLiteral("ownerSettingsFiscal");
        QPointer<OwnerSettingsContent> self(this);
        // The delay lets the new page be laid out and lets rebuild() put the old scroll position
        // back first, which would otherwise undo this jump. The target is looked up when the timer
        // fires, as the page may have been replaced by then. A quarter of the height is kept as
        // margin around it.
        QTimer::singleShot(250, this, [self, anchor] {
            if (!self || !self->m_page) return;
            if (QWidget* target = self->m_page->findChild<QWidget*>(anchor)) self->m_scroll->ensureWidgetVisible(target, 0, self->height() / 4);
        });
    }
}

// --- loading -----------------------------------------------------------------------------------

QCoro::Task<void> OwnerSettingsContent::_loadAll(bool forceRefresh) {
    QPointer<OwnerSettingsContent> self(this);
    // Each load takes the next number. Say loads 1 and 2 run and 2 answers first: m_newestApplied
    // becomes 2, and when 1 arrives, 1 < 2 drops it. After a gym switch this keeps the previous
    // gym's slow answer off the page.
    const quint64 ticket = ++m_loadsStarted;
    core::ProviderContainer& c = m_container;
    try {
        // Has to come before future(), which could otherwise hand back the bundle already held.
        if (forceRefresh) c.invalidate(ownerSettingsBundleProvider);
        QCoro::Task<QJsonObject> read = c.future(ownerSettingsBundleProvider);
        const QJsonObject bundle = co_await std::move(read);
        if (!self) co_return;
        // An older answer never replaces a newer one.
        if (ticket < self->m_newestApplied) co_return;
        self->m_newestApplied = ticket;
        self->applyBundle(bundle);
    } catch (...) {
        // After a failure the fields keep the values they had. Loading is switched off all the
        // same, since the page would show the spinner until some later load succeeded.
        if (!self) co_return;
        core::logLine(QStringLiteral("Settings _loadAll error: ") + apiErrorText(std::current_exception()));
        self->_loading = false;
        self->rebuild();
        self->_refreshActiveSheet();
    }
}

void OwnerSettingsContent::applyBundle(const QJsonObject& bundle) {
    const QJsonObject settings = bundleMap(bundle, "settings");
    const QJsonObject stripe = bundleMap(bundle, "stripe");
    // The result is not kept. The call is there for its log line when the part has an unexpected
    // kind, and the same goes for "smtp" below.
    bundleMap(bundle, "shower");
    const QJsonObject testMode = bundleMap(bundle, "terminal_test_mode");
    bundleMap(bundle, "smtp");
    const QJsonArray readers = bundleList(bundle, "terminal_readers");
    const QJsonArray trainers = bundleList(bundle, "trainers");
    // Remembered before the fields are overwritten, so the end of the method can tell whether the
    // payment mode changed.
    const QString modeBefore = _paymentMode;

    _stripeStatus = owner_settings::stripeStatusOf(stripe);
    // The list is filled by appending, so without the clear each reload would add the same
    // requirements again.
    _stripeRequirements.clear();
    for (const QJsonValue& v : stripe.value(QStringLiteral("currently_due")).toArray()) _stripeRequirements << json::textOf(v);
    _stripeDisabledReason = bundleText(stripe, "disabled_reason");
    const std::optional<QString> business = bundleText(stripe, "business_name");
    // A blank name counts as none, and others lose their outer spaces: "  Palestra Uno " becomes
    // "Palestra Uno", "   " becomes nullopt.
    _stripeBusinessName = business && !business->trimmed().isEmpty() ? std::optional<QString>(business->trimmed()) : std::nullopt;
    _stripeOnboardingAttempts = int(json::intOr(stripe, QLatin1StringView("onboarding_attempts"), 0));
    // The argument is the value for an absent key or one that is not a boolean, so both payment
    // methods count as accepted unless the backend says false.
    _acceptsPosPayment = settings.value(QStringLiteral("accepts_pos_payment")).toBool(true);
    _acceptsOnlinePayment = settings.value(QStringLiteral("accepts_online_payment")).toBool(true);
    // Only the exact text "gym" moves the fee to the gym; an absent or unknown value leaves it
    // with the client.
    _clientPaysServiceFee = settings.value(QStringLiteral("service_fee_payer")).toString() != QLatin1String("gym");
    _paymentMode = owner_settings::paymentModeOf(settings.value(QStringLiteral("payment_mode")));
    _defaultCommissionRate = json::numberOr(settings, QLatin1StringView("default_commission_rate"), 0);
    _trainers.clear();
    // Entries that are not objects are skipped, so code that reads _trainers can rely on having
    // objects.
    for (const QJsonValue& v : trainers)
        if (v.isObject()) _trainers << v.toObject();
    const QJsonValue locationFlag = bundle.value(QStringLiteral("terminal_has_location"));
    // An absent or null flag is read as "has a location", so a bundle without this key does not
    // change the terminal's status by itself. An explicit false is respected.
    const bool hasLocation = locationFlag.isUndefined() || locationFlag.isNull() ? true : locationFlag.toBool();
    // Uses _stripeStatus, which must therefore be assigned before this line; in the other order
    // the status of the previous bundle would be used.
    _terminalStatus = owner_settings::terminalStatusOf(_stripeStatus, hasLocation, readers);
    // Only the first reader is shown. An empty list, or a first entry that is no object, becomes
    // an empty object, and label and status are then both nullopt.
    const QJsonObject first = readers.isEmpty() ? QJsonObject() : readers.first().toObject();
    _terminalReaderLabel = bundleText(first, "label");
    _terminalReaderStatus = bundleText(first, "status");
    // Either of the two keys switches test mode on; an absent one counts as false.
    _terminalTestMode = testMode.value(QStringLiteral("is_test_mode")).toBool() || testMode.value(QStringLiteral("test_mode")).toBool();
    _gymName = bundleText(settings, "gym_name").value_or(QString());
    _taxRegime = bundleText(settings, "tax_regime");
    _legalBusinessName = bundleText(settings, "legal_business_name");
    _vatNumber = bundleText(settings, "vat_number");
    _legalAddress = bundleText(settings, "legal_address");
    _receiptSeries = bundleText(settings, "receipt_series");
    const QJsonValue meta = settings.value(QStringLiteral("tax_regime_meta"));
    // Replaced by an empty object when absent, so details of the previous gym's regime do not
    // survive a switch.
    _taxRegimeMeta = meta.isObject() ? meta.toObject() : QJsonObject();
    _pricesIncludeIva = settings.value(QStringLiteral("prices_include_iva")).toBool(true);
    // Must be cleared before rebuild(), because buildPage() shows nothing but the spinner while it
    // is set.
    _loading = false;
    ++m_loadsApplied;
    // The new bundle may have taken the gym out of card-payments mode while "pagamenti" was open.
    // The key is moved before the rebuild, so the page is not built for a mode that no longer
    // applies.
    if (m_pageKey == QLatin1String("pagamenti") && _paymentMode != QLatin1String("stripe")) m_pageKey = QStringLiteral("fiscale");
    rebuild();
    _refreshActiveSheet();
    // Sent last, when fields, page and sheet already agree with the new mode, so a receiver that
    // asks for settingsGroups() gets the new list.
    if (modeBefore != _paymentMode) Q_EMIT groupsChanged();
    QPointer<OwnerSettingsContent> self(this);
    // Queued so that the freshly built page gets a turn of the event loop before the spotlight
    // looks for its card.
    QTimer::singleShot(0, this, [self] {
        if (self) self->showTourSpotlight();
    });
}

// The step of the owner's onboarding tour this page holds: its card under the spotlight.
void OwnerSettingsContent::showTourSpotlight() {
    const TourState tour = m_container.read(onboardingTourProvider);
    if (!tour.stepId) return;
    // Stays empty for tour steps that belong to other screens, and the method then ends without
    // doing anything.
    QString anchor;
    if (*tour.stepId == QLatin1String("fiscal")) anchor = QStringLiteral("ownerSettingsFiscal");
    else if (*tour.stepId == QLatin1String("payment_mode")) anchor = QStringLiteral("ownerSettingsPaymentMode");
    if (anchor.isEmpty() || m_pageKey != QLatin1String("fiscale") || !m_page) return;
    QWidget* target = m_page->findChild<QWidget*>(anchor);
    // Every applied bundle comes through here, so an existing spotlight has to stop a second one
    // from being laid over it.
    if (!target || findChild<InScreenSpotlight*>()) return;
    m_scroll->ensureWidgetVisible(target, 0, height() / 4);
    QPointer<OwnerSettingsContent> self(this);
    const TourStep* step = onboardingTourStep(*tour.stepId);
    // Waits until the scroll to the card has settled before the spotlight is created. The step
    // pointer can be null for an unknown id and is tested inside.
    QTimer::singleShot(120, this, [self, anchor, step] {
        if (!self || !step) return;
        InScreenSpotlightArgs args;
        args.targetKey = anchor;
        args.title = step->title;
        args.body = step->text;
        // Created first with the texts only, because the callbacks have to refer to the finished
        // widget; they are filled in and handed over with setArgs() afterwards.
        auto* spot = new InScreenSpotlight(args, self);
        QPointer<InScreenSpotlight> held(spot);
        auto close = [held] {
            // The callback is run by the spotlight's own controls, so it is deleted later rather
            // than in the middle of its own event. Next and skip both just close it here; neither
            // changes the tour state.
            if (held) held->deleteLater();
        };
        args.onNext = close;
        args.onSkip = close;
        spot->setArgs(args);
        spot->setGeometry(self->rect());
        spot->show();
        spot->raise();
    });
}

// --- views -----------------------------------------------------------------------------------

void OwnerSettingsContent::rebuild() {
    // The views that load on their own live on across rebuilds.
    for (QPointer<QWidget> kept : {QPointer<QWidget>(m_summary), m_fiscalSection, m_printerTile}) {
        // Null until the view is first made, and null again if it was destroyed; there is nothing
        // to rescue then.
        if (!kept) continue;
        kept->hide();
        // Moves the view off the old page. Left there it would be deleted as a child of that page,
        // along with the data it had loaded.
        kept->setParent(this);
    }
    // A focused input keeps what is being typed.
    QString focusName;
    QString focusText;
    int cursor = 0;
    // Only an input on the current page is remembered; focus elsewhere in the application, or in
    // an open sheet, is not touched.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && m_page && m_page->isAncestorOf(edit)) {
        focusName = edit->objectName();
        focusText = edit->text();
        cursor = edit->cursorPosition();
        edit->blockSignals(true);
    }
    QWidget* old = m_page;
    if (old) {
        // Hiding a page takes the focus from its input, and QLineEdit reports that as
        // editingFinished. Blocking the signals of all inputs keeps a mere redraw from being taken
        // for the end of an edit.
        for (QLineEdit* e : old->findChildren<QLineEdit*>()) e->blockSignals(true);
        old->hide();
        // Deleted later, because rebuild() is often called from a button on this very page, whose
        // click is still being handled.
        old->deleteLater();
    }
    // Read before the swap, as the bar's range changes with the new page.
    const int scrollY = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    m_page = buildPage(m_pageKey);
    // setWidget() deletes the widget it replaces at once. Taking the old page out first leaves its
    // end to the deleteLater() above.
    m_scroll->takeWidget();
    m_scroll->setWidget(m_page);
    QPointer<QScrollArea> scroll(m_scroll);
    // Only after the new page is laid out does the bar have its full range; set right away, the
    // value would be cut to the old or an empty range. A shorter page limits it to its own
    // maximum.
    QTimer::singleShot(0, m_scroll, [scroll, scrollY] {
        if (scroll && scroll->verticalScrollBar()) scroll->verticalScrollBar()->setValue(scrollY);
    });
    if (!focusName.isEmpty())
        if (auto* again = m_page->findChild<QLineEdit*>(focusName)) {
            // The field named in m_showStored keeps the text it was built with; any other gets
            // back what was being typed. The cursor is set last, because setText() moves it to the
            // end.
            if (focusName != m_showStored) again->setText(focusText);
            again->setFocus();
            again->setCursorPosition(cursor);
        }
}

QWidget* OwnerSettingsContent::loadingSection() {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("ownerSettingsLoading"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, px(60), 0, px(60));
    auto* spinner = new AppActionButton(QString());
    spinner->setBusy(true);
    spinner->setTone(AppColors::primary(), AppToneStyle::text);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    return box;
}

QWidget* OwnerSettingsContent::buildPage(const QString& key) {
    auto* host = new QWidget();
    host->setObjectName(QStringLiteral("ownerSettingsPage"));
    // Lets the built page be told apart by its key, since the object name is the same for the
    // three of them.
    host->setProperty("pageKey", key);
    auto* column = new QVBoxLayout(ui::centredColumn(host, 820));
    column->setContentsMargins(px(24), px(20), px(24), px(40));
    column->setSpacing(px(16));
    // While loading no card is built, so builders below may rely on the fields having gone through
    // a load attempt.
    if (_loading) {
        column->addWidget(loadingSection());
        column->addStretch(1);
        return host;
    }
    // Captures the local column by reference, which works because the lambda is used only before
    // this method returns.
    auto section = [&](const QString& title, QWidget* body) {
        QLabel* t = ui::text(title.toUpper(), ui::TextStyle::of(11, 800, ClientColors::textTertiary()));
        t->setObjectName(QStringLiteral("ownerSettingsSectionTitle"));
        column->addWidget(t);
        column->addWidget(body);
    };
    if (key == QLatin1String("fiscale")) {
        section(QStringLiteral("Anagrafica fiscale"), _buildFiscalCard());
        section(QStringLiteral("Modalità di pagamento"), _buildPaymentModeCard());
        // The archive of the issued receipts, pushed over the console.
        QPointer<OwnerSettingsContent> self(this);
        section(QStringLiteral("Ricevute"), _settingsRow(QStringLiteral("ownerSettingsReceipts"), QStringLiteral("Ricevute"),
                                                         QStringLiteral("Archivio ricevute della palestra"), QStringLiteral("Apri"), [self] {
                                                             if (self) self->openReceiptsArchive();
                                                         }));
    } else if (key == QLatin1String("pagamenti")) {
        section(QStringLiteral("Quorin"), _buildOwnerQuorinCard());
        section(QStringLiteral("POS Terminal"), _buildPosCard());
    } else {
        section(QStringLiteral("Ruoli e permessi"), _settingsRow(QStringLiteral("ownerSettingsRoles"), QStringLiteral("Ruoli e permessi"),
                                                                 QStringLiteral("Cosa vede e cosa fa lo staff"), QStringLiteral("Gestisci"),
                                                                 nullptr));
        section(QStringLiteral("Commissioni"), _buildCommissionsCard());
    }
    column->addStretch(1);
    return host;
}

void OwnerSettingsContent::openReceiptsArchive() {
    // The route is pushed and left to itself; its result is not used, so this view does not reload
    // when the archive closes.
    platform::runDetached(pushRoute<bool>(rootNavigator(), AppAnim::pageRoute(new OwnerReceiptsScreen(m_container))));
}

QWidget* OwnerSettingsContent::_settingsCard(QWidget* content, const QString& name) {
    auto* card = new TintedBox({.fill = ClientColors::fg(0.03), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 16});
    card->setObjectName(name);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(px(16), px(16), px(16), px(16));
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
    // A radius far above half the height gives round ends whatever the text size. The background
    // is the text colour at 15 % opacity.
    auto* pill = new TintedBox({.fill = contentTint(color, 0.15), .border = Qt::transparent, .radius = 999});
    pill->setObjectName(QStringLiteral("settingsBadge"));
    pill->setProperty("badgeText", text);
    auto* h = new QHBoxLayout(pill);
    h->setContentsMargins(px(8), px(3), px(8), px(3));
    h->addWidget(ui::text(text, ui::TextStyle::of(11, 600, color)));
    // Fixed in both directions, so a layout cannot stretch the pill beyond its text.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

// Text kept under the field's name takes precedence over the stored value. An emptied field still
// counts as a draft: value() falls back to the initial text only when the name has no entry at
// all.
QString OwnerSettingsContent::draft(const QString& name, const QString& initial) const { return m_drafts.value(name, initial); }

QLineEdit* OwnerSettingsContent::_buildInput(const QString& name, const QString& hint, bool numeric) {
    QLineEdit* edit = formField(hint, QString(), FormFieldLook{.radius = 10, .fontPx = 14});
    // The name does more than label the field: rebuild() uses it to find the focused input again
    // on the new page, so it has to be unique there and the same on each build.
    edit->setObjectName(name);
    // A hint for input methods such as on-screen keyboards. It does not check the text, so whoever
    // reads the field still has to parse it.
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
    // The button's name is derived from the row's: "ownerSettingsReceipts" gives
    // "ownerSettingsReceiptsAction", while the card itself carries the plain name.
    button->setObjectName(name + QStringLiteral("Action"));
    line->addWidget(button);
    return _settingsCard(content, name);
}

QWidget* OwnerSettingsContent::_paymentMethodToggle(const QString& name, const QString& title, const QString& hint, bool value,
                                                    std::function<void(bool)> onChange, bool enabled) {
    auto* row = new QWidget();
    row->setObjectName(name);
    // State and enabled flag are also kept as properties of the row, where they can be read
    // without reaching for the switch inside. They describe the moment of building and do not
    // follow a later toggle.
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
    sw->setOnToggled([onChange = std::move(onChange), enabled](bool next) {
        // Tests the flag and the callback again, so a disabled row or one built without a callback
        // reports nothing even if the switch changes.
        if (enabled && onChange) onChange(next);
    });
    line->addWidget(sw, 0, Qt::AlignVCenter);
    return row;
}

// --- the payments settings sheet ---------------------------------------------------------------

void OwnerSettingsContent::_openInSheet(const QString& title, std::function<QWidget*()> body) {
    // Drops the refill of an earlier sheet, so a refresh that comes before the new one is built
    // does not reach into the old body.
    _activeSheetSetState = nullptr;
    QPointer<OwnerSettingsContent> self(this);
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
        // Fills the scroll area, first on opening and then on each refresh. The new body is built
        // before the old one is taken out, so a throwing builder leaves the old content standing.
        // The old body goes with deleteLater(), because the refresh can come from a click on one
        // of its own buttons.
        auto fill = [held, body] {
            if (!held) return;
            QWidget* next = body();
            if (QWidget* old = held->takeWidget()) old->deleteLater();
            held->setWidget(next);
        };
        fill();
        // Registered only after the first fill succeeded, and only if the view still exists.
        if (self) self->_activeSheetSetState = fill;
        const double windowHeight = self && self->window() ? self->window()->height() : 800;
        panel->setMaximumHeight(int(windowHeight * 0.88));
        // The minimum is capped by the maximum. If px(560) is 560, a window of 800 gives a maximum
        // of 704 and a minimum of 560; a window of 600 gives 528 for both, since 560 would not
        // fit.
        panel->setMinimumHeight(int(std::min(windowHeight * 0.88, double(px(560)))));
        return panel;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 520;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    // The lambda captures nothing and gets everything as parameters. It is a temporary that ends
    // with this statement, and captures would end with it while the coroutine is still suspended;
    // parameters are copied into the coroutine's frame instead.
    [](QPointer<OwnerSettingsContent> self, std::function<QWidget*(const DialogRoute<bool>&)> build, AppSheetOptions options,
       QWidget* context) -> QCoro::Task<void> {
        QCoro::Task<std::optional<bool>> shown = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
        co_await std::move(shown);
        // Once the sheet is closed there is nothing left to refill. The guard covers a view
        // destroyed while the sheet was open.
        if (self) self->_activeSheetSetState = nullptr;
    }(self, std::move(build), options, this);
}

void OwnerSettingsContent::_refreshActiveSheet() {
    if (_activeSheetSetState) {
        // Whatever the refill throws stays here, so callers such as applyBundle() and
        // runMaintenance() still finish their own work.
        try {
            _activeSheetSetState();
        } catch (...) {
        }
    }
}

void OwnerSettingsContent::_openQuorinSettingsSheet() {
    QPointer<OwnerSettingsContent> self(this);
    // A refill always needs a widget to show, so an empty one is returned when the view is already
    // gone.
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
    // While the run is going the button has its other label and an empty callback, so a second
    // click has no effect. That is the visible half of the protection; the run methods test their
    // flag as well.
    auto* button = new AppActionButton(running ? runningLabel : label, running ? std::function<void()>() : std::move(action),
                                       AppActionVariant::neutral);
    button->setObjectName(name);
    // The icon is chosen by name: the branding sync gets its own, the three backfills share the
    // other.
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
    // Describes one maintenance action of the sheet. The running flag is a copy taken when the
    // body is built, so a change of the member shows only after _refreshActiveSheet() has built
    // the body again.
    struct Section {
        const char* name;
        QString title;
        QString text;
        bool running;
        QString label;
        QString runningLabel;
        std::function<void()> run;
    };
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
        // Lines go between sections only: four sections get three, with none above the first.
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

// The shared course of the maintenance actions. The caller passes the address of its own flag, the
// request, and two functions that turn a reply or an exception into a text and an error mark. The
// flag is a member of this view, so after the await it may be written only once the guard has
// shown that the view still exists.
QCoro::Task<void> OwnerSettingsContent::runMaintenance(bool* flag, std::function<QCoro::Task<QJsonObject>()> request,
                                                       std::function<QPair<QString, bool>(const QJsonObject&)> outcome,
                                                       std::function<QPair<QString, bool>(std::exception_ptr)> failure) {
    QPointer<OwnerSettingsContent> self(this);
    *flag = true;
    // The flag is already set here, so page and open sheet switch to the running look before the
    // request is sent.
    rebuild();
    _refreshActiveSheet();
    std::optional<QPair<QString, bool>> toast;
    try {
        // Called inside the try, so a request that throws before it suspends is reported like one
        // that fails later.
        QCoro::Task<QJsonObject> sent = request();
        const QJsonObject reply = co_await std::move(sent);
        if (!self) co_return;
        toast = outcome(reply);
    } catch (...) {
        if (!self) co_return;
        // The exception is turned into text while still inside the catch block. Both ways out of
        // the try either return or set the toast, so it has a value when it is shown below.
        toast = failure(std::current_exception());
    }
    showAppToast(self, toast->first, ToastOptions::errorIf(toast->second));
    *flag = false;
    // The flag is back to false by now, and this second redraw gives the button its label and
    // callback again, after success and failure alike.
    self->rebuild();
    self->_refreshActiveSheet();
}

QCoro::Task<void> OwnerSettingsContent::_runStripeBrandingSync() {
    // A run already under way makes this one end at once. runMaintenance() sets the flag before
    // its first await, so a quick second call finds it set.
    if (_brandingSyncRunning) co_return;
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QCoro::Task<void> run = runMaintenance(
        &_brandingSyncRunning, [service] { return service->syncStripeBranding(); },
        [](const QJsonObject& r) {
            // Reduces the rule function's result to the pair that runMaintenance() expects; what
            // counts as an error in a reply is decided in owner_settings, not here.
            const owner_settings::RunOutcome o = owner_settings::brandingSyncOutcome(r);
            return qMakePair(o.text, o.isError);
        },
        [](std::exception_ptr e) { return qMakePair(QStringLiteral("Errore sincronizzazione: ") + apiErrorText(e), true); });
    co_await std::move(run);
}

QCoro::Task<void> OwnerSettingsContent::_runTaxRateBackfill() {
    // Each action has a flag of its own, so this one blocks only a second run of itself and can go
    // on beside the other three.
    if (_taxRateBackfillRunning) co_return;
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QCoro::Task<void> run = runMaintenance(
        &_taxRateBackfillRunning, [service] { return service->backfillStripeTaxRates(); },
        [](const QJsonObject& r) {
            const owner_settings::RunOutcome o = owner_settings::taxRateBackfillOutcome(r);
            return qMakePair(o.text, o.isError);
        },
        [](std::exception_ptr e) { return qMakePair(QStringLiteral("Errore: ") + owner_settings::backendError(e), false); });
    co_await std::move(run);
}

QCoro::Task<void> OwnerSettingsContent::_runCustomerEmailBackfill() {
    if (_customerEmailBackfillRunning) co_return;
    // Captured by value in the request below, so the service stays alive until the reply is there,
    // even if this view is closed first.
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QCoro::Task<void> run = runMaintenance(
        &_customerEmailBackfillRunning, [service] { return service->backfillStripeCustomerEmails(); },
        [](const QJsonObject& r) {
            const owner_settings::RunOutcome o = owner_settings::customerEmailBackfillOutcome(r);
            return qMakePair(o.text, o.isError);
        },
        [](std::exception_ptr e) { return qMakePair(QStringLiteral("Errore: ") + owner_settings::backendError(e), false); });
    co_await std::move(run);
}

QCoro::Task<void> OwnerSettingsContent::_runRefundBackfill() {
    // Ends a repeated call before a second scan is requested, in line with the disabled button in
    // the sheet.
    if (_refundBackfillRunning) co_return;
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QCoro::Task<void> run = runMaintenance(
        &_refundBackfillRunning, [service] { return service->backfillStripeRefunds(); },
        [](const QJsonObject& r) {
            const owner_settings::RunOutcome o = owner_settings::refundBackfillOutcome(r);
            return qMakePair(o.text, o.isError);
        },
        [](std::exception_ptr e) { return qMakePair(QStringLiteral("Errore backfill rimborsi: ") + apiErrorText(e), true); });
    co_await std::move(run);
}
