/*
 * Builds a gym's CRM page from one JSON bundle: counts, filter chips, a tabbed list, and the
 * sheets opened from a row. A bundle arrives through _loadAll or, when a hidden page shows again,
 * from the stored copy read by restoreData; applyBundle splits it into counts and row caches,
 * rebuild lays the page out, and updateLists hands the rows to the list on show. Lists the bundle
 * lacks are fetched singly by fetchPip and fetchAbb. Two counters keep late answers out: load
 * tickets order the bundle loads, and the cache generation ties a list fetch to the caches it was
 * started for. Coroutines and deferred callbacks hold the page through a QPointer and check it
 * after each wait, since the page may be destroyed meanwhile.
 */
#include "screens/owner/crm/owner_crm_screen.h"

#include "core/json.h"
#include "screens/desk/staff_enrolment_wizard.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/async_value.h"
#include "core/http_types.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "core/ordered_worker.h"
#include "core/windowed_refresh.h"
#include "services/persistent_cache.h"
#include "icons/app_glyph.h"
#include "models/user.h"
#include "platform/hosted_db.h"
#include "providers/client_service_provider.h"
#include "providers/gym_providers.h"
#include "providers/live_channel.h"
#include "providers/owner_data_providers.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "screens/owner/crm/owner_crm_detail.h"
#include "screens/owner/crm/owner_crm_documents.h"
#include "screens/owner/crm/owner_crm_lists.h"
#include "screens/owner/crm/owner_crm_payments_due.h"
#include "screens/owner/crm/owner_crm_pipeline.h"
#include "screens/shell/page_registry.h"
#include "screens/desk/staff_desk_requests.h"
#include "screens/desk/staff_manual_check_in.h"
#include "services/api_client.h"
#include "services/client_service.h"
#include "services/owner_service.h"
#include "platform/crash_reporting.h"
#include "utils/api_error_text.h"
#include "widgets/after_paint.h"
#include "widgets/client_record/client_import_flow.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/certificate_detail_sheet.h"
#include "widgets/client_record/client_full_details_sheet.h"
#include "widgets/client_record/crm_kit.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/external_links.h"
#include "widgets/focus_keep.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/onboarding/in_screen_spotlight.h"
#include "widgets/page_scroll_body.h"
#include "widgets/skeleton.h"
#include "widgets/desk/subscription_detail_sheet.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"
#include "widgets/view_keys.h"
#include "widgets/wheel_pull_refresh.h"

#include <QHideEvent>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

namespace ock = owner_crm_keys;

// The bool exists so that the lambda runs during static initialisation, which puts the keys on
// record before a page is built and tags its widgets with them.
const bool ownerCrmKeysDeclared = [] {
    for (const QString& k : {ock::pipelineHeader, ock::pipelineBody, ock::registerButton, ock::renewalsButton, ock::tabs})
        ViewKeys::declare(k, QStringLiteral("owner-crm-console"));
    return true;
}();

// applyBundle copies just these keys out of the bundle's "pipeline" object. A status the reply
// leaves out counts as 0, and a key that is not listed here is ignored. "all" is absent because it
// is a filter, not a count from the reply: its total is summed in rebuild.
const QStringList kCrmStatuses{"new", "active", "at_risk", "churning", "guest", "day"};
// The same rule for "subscription_pipeline". The constructor also fills the counts with zeros from
// this list, and the "Tutti" chip of the memberships adds up exactly these entries.
const QStringList kCrmBuckets{"annual", "semester", "trimester", "expiring", "expired"};

// One spotlight step: the view key of the widget to point at, then its title and text. The texts
// are UTF-8 literals with accented letters, so updateTour decodes them with fromUtf8; a Latin-1
// conversion would garble them.
struct CrmTourStep {
    const QString* key;
    const char* title;
    const char* body;
};

// updateTour indexes this table with m_tourStep, which _advanceCrmTour keeps below kTourSteps, so
// the table needs at least that many entries. It stores the addresses of the keys rather than
// copies: a key's text is read when its step shows, so filling the table does not depend on which
// strings were initialised first.
const CrmTourStep kCrmTour[] = {
    {&ock::pipelineHeader, "Pipeline Clienti",
     "L'header riassume la pipeline e il tasso di coinvolgimento. La % a destra è la media degli ultimi 30 giorni."},
    {&ock::pipelineBody, "I tuoi 4 stati membri",
     "Nuovi (< 14g), Attivi (coinvolti negli ultimi 5g), A Rischio (5-14g inattivi), In Abbandono (> 14g). Tocca un riquadro per "
     "filtrare la lista sotto."},
    {&ock::registerButton, "Registra un nuovo cliente",
     "Il bottone Registra apre la procedura guidata per iscrivere un nuovo cliente al desk: dati, piano, pagamento."},
    {&ock::renewalsButton, "Rinnovi da registrare",
     "L'icona accanto a Registra apre la lista dei rinnovi da incassare — utile in modalità manuale dopo aver preso il pagamento al "
     "banco."},
    {&ock::tabs, "Tab CRM",
     "Le 4 tab cambiano la vista: Clienti, Abbonamenti (con i bucket Annuali/Semestrali/Trimestrali/Scadenza/Scaduti), Certificati "
     "medici, e Tesseramento sportivo."},
};

// The narrow header's title: "CRM" in a gradient from the accent to orange.
class CrmGradientTitle : public QWidget {
public:
    // The font is made first because the fixed height here, sizeHint and paintEvent are all
    // measured from it.
    CrmGradientTitle() {
        setObjectName(QStringLiteral("crmNarrowTitle"));
        m_font = ui::TextStyle::of(26, 900).font();
        setFixedHeight(int(std::ceil(QFontMetricsF(m_font).height())) + 2);
    }
    // The text's width is cut down to a whole number, and the 4 extra pixels make up for the lost
    // fraction.
    QSize sizeHint() const override { return QSize(int(QFontMetricsF(m_font).horizontalAdvance(QStringLiteral("CRM"))) + 4, height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(m_font);
        const double w = QFontMetricsF(m_font).horizontalAdvance(QStringLiteral("CRM"));
        // The gradient spans the centred word, not the widget. In a widget 300 wide with a word 60
        // wide it runs from 120 to 180; drawn from edge to edge, the letters would show just a
        // middle slice of the two colours.
        const double left = (width() - w) / 2;
        QLinearGradient g(left, 0, left + w, 0);
        g.setColorAt(0, AppColors::primary());
        g.setColorAt(1, QColor::fromRgba(0xFFFB923C));
        // drawText colours glyphs with the pen, so the gradient has to go in as the pen's brush.
        p.setPen(QPen(QBrush(g), 1));
        p.drawText(QRectF(rect()), Qt::AlignCenter, QStringLiteral("CRM"));
    }

private:
    QFont m_font;
};

// One tab: bold accent with an underline when active, grey otherwise. A
// press (a tap, Return, Enter, Space, a screen reader's press) shows its
// section; the chosen one is read as selected.
class CrmTabButton : public KitPressable {
public:
    // The selected state is fixed at construction. Choosing another tab rebuilds the page, and
    // buildTabSwitcher makes new buttons with the new state.
    CrmTabButton(QString key, QString label, bool selected, std::function<void()> onTap)
        : m_label(std::move(label)), m_selected(selected) {
        setObjectName(QStringLiteral("crmTab"));
        setProperty("tabKey", key);
        setProperty("selected", selected);
        // The key stays the same across rebuilds, which lets focus_keep hand the keyboard focus
        // from a discarded button to the new one for the same tab.
        focus_keep::setKey(this, QStringLiteral("crmTab:") + key);
        kit_accessible::setPressableTab(this, selected);
        setFixedHeight(px(40));
        setFocusPolicy(Qt::TabFocus);
        // The selected tab gets no press handler, so pressing it again changes nothing.
        if (!selected) setOnPressed(std::move(onTap));
    }
    // Measured in the unselected weight whatever the state, so that the tabs keep their widths
    // when the bold moves from one to another.
    QSize sizeHint() const override {
        return QSize(int(QFontMetricsF(font14()).horizontalAdvance(m_label)) + px(28), px(40));
    }
    QString accessibleLabel() const override { return m_label; }

protected:
    double focusRingRadius() const override { return px(10); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::primary();
        QFont f = font14();
        if (m_selected) f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(m_selected ? accent : ClientColors::textSecondary());
        // The label is centred in the area above the bottom 3 pixels, which keeps it clear of the
        // 2.5 pixel underline.
        p.drawText(QRectF(rect()).adjusted(0, 0, 0, -3), Qt::AlignCenter, m_label);
        if (m_selected) p.fillRect(QRectF(px(8), height() - 2.5, width() - px(16), 2.5), accent);
    }

private:
    static QFont font14() { return ui::TextStyle::of(14, 600).font(); }
    QString m_label;
    bool m_selected;
};

// Takes the objects out of a JSON array in their order. Anything else in the array is skipped, and
// a value that is no array gives an empty list: [{"id":1}, null, 5, {"id":2}] yields two rows.
QList<QJsonObject> crmRowsOf(const QJsonValue& v) {
    QList<QJsonObject> out;
    for (const QJsonValue& row : v.toArray())
        if (row.isObject()) out.append(row.toObject());
    return out;
}

// Whether a bundle field is of the type the screen reads (absent and null are).
bool crmFieldIs(const QJsonObject& o, const char* key, QJsonValue::Type type) {
    // A missing key comes back as undefined rather than null, which is why the two are tested
    // separately.
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() || v.type() == type;
}

}  // namespace

// --- construction ------------------------------------------------------------------------------------

OwnerCrmScreen::OwnerCrmScreen(core::ProviderContainer& container, bool startTour, QWidget* parent)
    : QWidget(parent), m_container(container), m_startTour(startTour) {
    setObjectName(QStringLiteral("ownerCrmScreen"));
    // The membership counts start at zero for each bucket, before a bundle has been read.
    for (const QString& b : kCrmBuckets) m_subscriptionCounts.insert(b, 0);
    // Live changes go to this object's event() instead of straight to forcedLoad, so a burst of
    // database events need not start one load each.
    m_liveRefresh = new core::WindowedRefresh(kRealtimeWindowMs, [this] { forcedLoad(); }, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_desktop = isDesktop();
    // Opened over another page (the onboarding step), the console has a bar
    // that goes back and paints its own background.
    m_bar = new AppModuleBar(QStringLiteral("CRM"), QString(), {}, [this] {
        if (core::Navigator* n = core::Navigator::of(this)) n->pop();
    }, nullptr, AppModuleBarExit::back);
    m_bar->setObjectName(QStringLiteral("crmPageBar"));
    // Hidden until showEvent finds out whether the page was pushed over another one; as a section
    // of the shell it has nothing to go back to.
    m_bar->hide();
    column->addWidget(m_bar);
    // Stands in for the content until the first rebuild that gets past its m_loading check, which
    // discards it.
    m_placeholder = tableShimmer();
    m_placeholder->setObjectName(QStringLiteral("crmTableShimmer"));
    column->addWidget(m_placeholder);

    QPointer<OwnerCrmScreen> self(this);
    // Comes before the first load is queued and before the gym listener is added: the API client
    // then carries the active gym's id for the first requests, and onGymMaybeChanged has an id to
    // compare with.
    _syncGymContext();
    // The load waits for the next turn of the event loop, when the constructor has finished and
    // the listeners below are in place.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_loadAll(false);
    });
    _subscribeToChanges();
    listenToBundle();
    m_container.listen(activeGymIdProvider, this, [self](const std::optional<QString>& id) {
        if (self) self->onGymMaybeChanged(id);
    });
    // While a load runs there is nothing to lay out: applyBundle, or the failure branch of
    // _loadAll, rebuilds when it ends.
    auto relayout = [self] {
        if (self && !self->m_loading) self->rebuild();
    };
    m_container.listen(staffGymInfoProvider, this, [relayout](const core::AsyncValue<QJsonObject>&) { relayout(); });
    // The members' documents and sports cards (each a row per member) are
    // read once their tab is first chosen (followTabData), not with the page.
    // The gym info decides whether the Tesseramento tab is offered.
    m_container.read(staffGymInfoProvider);
}

// The QPointer guards in the callbacks turn null only when the base class is destroyed, after this
// class's members are gone. Letting go of the channel first means its callback cannot reach
// members that no longer exist.
OwnerCrmScreen::~OwnerCrmScreen() { m_channel.reset(); }

// Follows the bundle provider for values that some other part of the program caused. releaseData
// closes this listener and restoreData opens it again.
void OwnerCrmScreen::listenToBundle() {
    QPointer<OwnerCrmScreen> self(this);
    // A new value of the bundle that the screen did not fetch itself is
    // applied; so is the first value after the rows were read again from the
    // stored copy (the screen then holds the provider's rows, not a second copy).
    m_bundleListen = m_container.listen(ownerCrmBundleProvider, this, [self](const core::AsyncValue<QJsonObject>& v) {
        // Loading and error states are passed over here: _loadAll deals with the failures of the
        // page's own loads, and what is on show stays as it is.
        if (!self || v.isLoading() || v.hasError() || !v.hasValue()) return;
        // A load in flight applies its own answer. Reacting here as well would apply the same
        // bundle twice.
        if (self->m_loadsInFlight > 0) return;
        if (self->m_fromStoredCopy) {
            // The fresh read landed: it takes the stored copy's place at once.
            self->m_fromStoredCopy = false;
            // Put off to the next turn so that the page is not rebuilt from inside the provider's
            // notification.
            QTimer::singleShot(0, self, [self] {
                if (self) self->takeFreshBundle();
            });
            return;
        }
        // The comparison is by content, so a reread that brought the same bundle costs no rebuild.
        if (v.value() == self->m_appliedJson) return;
        // Passing false keeps the provider's new value: the load picks up what the provider
        // already holds instead of asking for it again.
        QTimer::singleShot(0, self, [self] {
            if (self) self->_loadAll(false);
        });
    });
}

// Frees the rows of a page that is hidden but still alive. It refuses while a bundle or list is
// being fetched, because the answer would fill the caches again; the ends of those fetches call
// releaseWhenHidden, so the attempt is repeated then. Counts, filters, the chosen tab and the
// widgets stay, and restoreData needs to bring back just the rows.
void OwnerCrmScreen::releaseData() {
    // Only a settled page lets go: nothing loading, no tour, something applied.
    if (m_released || !m_hiddenAfterShow || isVisible() || m_loading || m_loadsInFlight > 0 || m_applied == 0 || m_tourStep >= 0 ||
        !m_pipInFlight.isEmpty() || !m_abbInFlight.isEmpty())
        return;
    m_released = true;
    // Without this, the flag of an earlier restore could make the listener treat a later value as
    // the successor of a stored copy that is gone.
    m_fromStoredCopy = false;
    letGoOfRows();
    // Nobody else keeps the bundle: with the screen's listener closed and its
    // build ended, the provider lets it go on the next turn.
    if (m_bundleListen) m_bundleListen->close();
    m_container.invalidate(ownerCrmBundleProvider);
    ++m_cacheGeneration;
    core::logLine(QStringLiteral("[CRM] hidden: the lists let go until the page shows again"));
}

// Brings the rows back when a released page is shown: first the stored copy, for speed, then the
// provider's value through the listener. If the stored copy is missing, is no object or fails
// applyBundle's type check, it falls back to an ordinary load.
QCoro::Task<void> OwnerCrmScreen::restoreData() {
    QPointer<OwnerCrmScreen> self(this);
    // Cleared before the first wait, so that another show event in the meantime does not start a
    // second restore.
    m_released = false;
    // The restore takes a ticket like any load, so a load started after it wins even when this one
    // finishes last. Counting it as in flight also keeps releaseData and the listener quiet while
    // the worker parses.
    const quint64 ticket = ++m_loadsStarted;
    ++m_loadsInFlight;
    // The stored copy of the last reply, read as text and parsed on a worker;
    // after a change announced while hidden the bundle is fetched instead.
    std::optional<QByteArray> text;
    // A live change seen while the page was released makes the stored copy out of date. The text
    // is then left unread, body stays empty, and the branch further down loads the bundle. The
    // flag is cleared right after it has been used.
    if (!m_changedWhileReleased)
        if (PersistentCache* cache = m_container.read(persistentCacheProvider))
            text = cache->storedText(QStringLiteral("/api/owner/crm/bundle"));
    m_changedWhileReleased = false;
    std::optional<QJsonValue> body;
    if (text) {
        ++m_storedCopyReads;
        QCoro::Task<std::optional<QJsonValue>> work =
            core::inOrderOffThread([stored = std::move(*text)] { return PersistentCache::bodyOfStoredText(stored); });
        // The wait hands control back to the event loop while a worker parses. The page may be
        // destroyed during it, so self is checked before a member is touched again.
        body = co_await std::move(work);
    }
    if (!self) co_return;
    --m_loadsInFlight;
    // Dropped when a newer load has applied its bundle, or when the gym changed since the start:
    // onGymMaybeChanged raises the floor to the last ticket given out, which covers this one.
    if (ticket < m_newestApplied || ticket <= m_gymLoadFloor) co_return;
    if (!body || !body->isObject()) {
        // releaseData closed the listener, so the fallback has to open it again as well; otherwise
        // later changes of the bundle would go unnoticed.
        listenToBundle();
        _loadAll(false);
        co_return;
    }
    // Shown from the stored copy at once; the provider's fresh value follows
    // through the listener and replaces it.
    if (!applyBundle(body->toObject())) {
        listenToBundle();
        _loadAll(false);
        co_return;
    }
    m_newestApplied = ticket;
    // Has to be set before listenToBundle: the flag is what sends the provider's first value to
    // takeFreshBundle instead of through the check for equal content.
    m_fromStoredCopy = true;
    listenToBundle();
    loadCrmPaymentsDue(*this);
}

// Replaces the stored copy's rows with the provider's value. It runs one turn after the listener
// saw that value, so it reads the provider again and checks the state anew.
void OwnerCrmScreen::takeFreshBundle() {
    const core::AsyncValue<QJsonObject> fresh = m_container.read(ownerCrmBundleProvider);
    // A load started meanwhile (a gym switch, a pull) brings its own bundle.
    if (m_released || m_loadsInFlight > 0) return;
    // With no usable value in hand, an ordinary load takes over, with its own logging and error
    // handling.
    if (!fresh.hasValue() || !bundleReadable(fresh.value())) {
        _loadAll(false);
        return;
    }
    // Equal or not, the provider's value takes the place of the stored copy's
    // parse: the page then holds one copy, the one the provider holds too.
    m_newestApplied = ++m_loadsStarted;
    // The types were checked a few lines up, so the result needs no test. Taking a fresh ticket
    // just before marks this bundle as the newest, and an older load still to answer would be
    // dropped.
    applyBundle(fresh.value());
}

// Empties what was made from the bundle's rows, in the page and in the list widgets. Counts and
// the engagement text stay, since they are small and the cards still show them. Used on release,
// on a gym switch and before a new bundle is applied.
void OwnerCrmScreen::letGoOfRows() {
    m_appliedJson = QJsonObject();
    m_atRiskRows.clear();
    m_subscriptionAttention.clear();
    m_pipRows.clear();
    m_abbRows.clear();
    if (m_clientList) m_clientList->letGo();
    if (m_subscriptionList) m_subscriptionList->letGo();
    m_rowsHeld = false;
}

// Marks the page as hidden and asks for its rows to be let go. The mark also keeps a page that has
// not been shown yet from being released, because it is set nowhere else.
void OwnerCrmScreen::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (e->spontaneous()) return;  // the window minimised: the page is still the one shown
    m_hiddenAfterShow = true;
    releaseWhenHidden();
}

// Called when the page hides and again when a bundle load or list fetch ends, as those are what
// can hold a release back. releaseData checks the whole state once more after the paint, so a page
// shown again in between keeps its rows.
void OwnerCrmScreen::releaseWhenHidden() {
    if (!m_hiddenAfterShow || m_released) return;
    QPointer<OwnerCrmScreen> self(this);
    // After the window's next paint: the page shown instead is built on the
    // switch's turn and painted after it, and the rows go after that first
    // frame rather than in it.
    ui::afterNextPaint(this, [self] {
        if (self) self->releaseData();
    });
}

// Goes by the width of the window, not of this widget, so a side menu that narrows the page does
// not change the layout.
bool OwnerCrmScreen::isDesktop() const { return WindowMetrics::logicalWidth(window()) >= kDesktopMin; }

// True while the chosen filter's list is being fetched and no rows for it are cached. After a
// failed fetch the key is in neither map, so this turns false and the list does not wait for ever.
bool OwnerCrmScreen::pipLoading() const {
    return m_pipStatus && m_pipInFlight.contains(*m_pipStatus) && !m_pipRows.contains(*m_pipStatus);
}

bool OwnerCrmScreen::abbLoading() const {
    return m_abbBucket && m_abbInFlight.contains(*m_abbBucket) && !m_abbRows.contains(*m_abbBucket);
}

// Compares in lower case, so "ASD" and "asd" both count. While the gym's details have no value the
// regime is empty and the tab is not offered; the listener in the constructor rebuilds once they
// arrive.
bool OwnerCrmScreen::offersTesseramento() const {
    const core::AsyncValue<QJsonObject> info = m_container.read(staffGymInfoProvider);
    const QString regime = info.valueOr({}).value("tax_regime").toString().toLower();
    return regime == QLatin1String("asd") || regime == QLatin1String("ssd");
}

// --- gym context --------------------------------------------------------------------------------------

void OwnerCrmScreen::_syncGymContext() {
    const std::optional<QString> active = m_container.read(activeGymIdProvider);
    // The id to compare with later: onGymMaybeChanged ignores a notification that brings this same
    // id.
    m_lastGymId = active;
    m_gymSeen = true;
    // With no active gym the API client is left with the id it has.
    if (active)
        if (std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider)) api->setActiveGymId(active);
}

// Moves the page to another gym: bars the answers still on their way, empties what is shown, then
// loads. The order matters, because the floor and the generation must be raised before the new
// load takes its ticket.
void OwnerCrmScreen::onGymMaybeChanged(const std::optional<QString>& gymId) {
    if (!m_gymSeen) {
        m_lastGymId = gymId;
        m_gymSeen = true;
        return;
    }
    // Notifications that repeat the current id end here and cost no reload.
    if (gymId == m_lastGymId) return;
    m_lastGymId = gymId;
    if (gymId)
        if (std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider)) api->setActiveGymId(gymId);
    // The payments banner and its being hidden belong to the gym just left.
    m_paymentsDueHidden = false;
    m_paymentsDue.clear();
    // Every bundle load started for the other gym is dropped when it answers,
    // and that gym's lists are shown no longer: the screen loads afresh (and
    // a failed load offers "Riprova" instead of the other gym's clients).
    m_gymLoadFloor = m_loadsStarted;
    // Remembers how many bundles had been applied at the switch. As long as m_applied equals it,
    // nothing of this gym has been shown: with 3 applied at the switch, a failed load still finds
    // 3 and shows the error, while after the first success it is 4 and a later failure leaves the
    // page alone.
    m_appliedAtGymSwitch = m_applied;
    m_counts.clear();
    m_subscriptionCounts.clear();
    letGoOfRows();
    // Also holds back the rebuilds that the invalidations below may set off, until the new gym's
    // bundle is applied or fails.
    m_loading = true;
    m_failedFirst = false;
    rebuild();
    // The lists of the other gym never fill this one's caches.
    ++m_cacheGeneration;
    // A key left in these maps would make the _ensure methods believe that its list is on the way,
    // though the answer for the old gym will be dropped.
    m_pipInFlight.clear();
    m_abbInFlight.clear();
    // These three are read apart from the bundle and describe one gym, so _loadAll would not
    // refresh them.
    m_container.invalidate(staffGymInfoProvider);
    m_container.invalidate(staffMembersDocumentsProvider);
    m_container.invalidate(staffMembersTesseramentoProvider);
    QPointer<OwnerCrmScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->_loadAll(true);
    });
}

// --- loading -----------------------------------------------------------------------------------------

QCoro::Task<void> OwnerCrmScreen::forcedLoad() {
    if (m_released) {
        // Hidden and let go: the page reads the bundle anew when it shows.
        m_changedWhileReleased = true;
        co_return;
    }
    // Drops the provider's value, so the load below asks for the bundle anew.
    m_container.invalidate(ownerCrmBundleProvider);
    QCoro::Task<void> load = _loadAll(true);
    co_await std::move(load);
}

// The page's one way of loading through the provider. Several loads may overlap: each takes a
// ticket, and an answer counts only if no newer bundle has been applied and the gym is still the
// same. A failure shows the error view only when this gym has nothing on show yet.
QCoro::Task<void> OwnerCrmScreen::_loadAll(bool forceRefresh) {
    QPointer<OwnerCrmScreen> self(this);
    if (m_released) {
        // A load of a hidden page that let go (a gym switch): it follows the bundle again.
        m_released = false;
        m_changedWhileReleased = false;
    }
    if (!m_bundleListen) listenToBundle();
    // Tickets rise by one with each load. If loads 4 and 5 overlap and 5 answers first,
    // m_newestApplied becomes 5 and the answer of 4 is dropped. If the gym changes after 5 was
    // given out, the floor is 5, and 6 is the first ticket that can be applied.
    const quint64 ticket = ++m_loadsStarted;
    ++m_loadsInFlight;
    // The payments due are not part of the bundle, so they are asked for alongside it with each
    // load.
    loadCrmPaymentsDue(*this);
    core::ProviderContainer& c = m_container;
    // Once invalidated, the provider has to build its value anew and the future below waits for
    // that. Without it, a value already held is used.
    if (forceRefresh) c.invalidate(ownerCrmBundleProvider);
    std::optional<QJsonObject> json;
    std::exception_ptr failure;
    try {
        QCoro::Task<QJsonObject> read = c.future(ownerCrmBundleProvider);
        json = co_await std::move(read);
    } catch (...) {
        // Kept rather than handled here, because whether it may be shown depends on the tickets
        // checked after the wait.
        failure = std::current_exception();
        core::logLine(QStringLiteral("[CRM] bundle not loaded: ") + http::errorTextForLog(failure));
    }
    // Nothing of the page may be touched before this check, not even the count of loads in flight.
    if (!self) co_return;
    --m_loadsInFlight;
    // A newer load already applied its bundle, or the gym changed since this
    // one started: its answer is dropped.
    if (ticket < m_newestApplied || ticket <= m_gymLoadFloor) co_return;
    // Covers a failed request and a reply with a field of the wrong type. If this gym's data is
    // already on show, nothing changes on the page and the log is the one trace.
    if (!json || !applyBundle(*json)) {
        if (m_loading || m_applied == m_appliedAtGymSwitch) {
            m_loading = false;
            m_failedFirst = m_applied == m_appliedAtGymSwitch;
            // Null when a reply came but could not be read, since nothing was thrown then; the
            // error view has its own text to go with it.
            m_loadError = failure;
            rebuild();
        }
        co_return;
    }
    // Recorded after applyBundle has accepted the bundle, so a failed load does not shut out an
    // older one that may still answer well.
    m_newestApplied = ticket;
    // Answered after the page was left: it lets go now.
    releaseWhenHidden();
}

// Checks the types of the fields before a single one is used, so a bundle is taken whole or not at
// all. A missing or null "at_risk" passes and reads as an empty list; "at_risk": {} refuses the
// bundle, where reading it as an array would have passed for "no clients at risk".
bool OwnerCrmScreen::bundleReadable(const QJsonObject& json) {
    return crmFieldIs(json, "pipeline", QJsonValue::Object) && crmFieldIs(json, "analytics", QJsonValue::Object) &&
           crmFieldIs(json, "at_risk", QJsonValue::Array) && crmFieldIs(json, "pipeline_clients", QJsonValue::Object) &&
           crmFieldIs(json, "subscription_pipeline", QJsonValue::Object) &&
           crmFieldIs(json, "subscription_attention", QJsonValue::Array) && crmFieldIs(json, "subscription_buckets", QJsonValue::Object);
}

// Turns a bundle into counts, row caches and a laid-out page. It returns false for an unreadable
// one and leaves what is shown untouched. The bundle is taken by value: letGoOfRows resets
// m_appliedJson, and this function needs a hold of its own on the data.
bool OwnerCrmScreen::applyBundle(QJsonObject json) {
    if (!bundleReadable(json)) {
        core::logLine(QStringLiteral("[CRM] bundle not applied: a field of another type"));
        return false;
    }
    // The rows of the bundle shown go before the new one's are made: the
    // parse they came from (the stored copy's, or the last reply's) goes with them.
    letGoOfRows();
    // letGoOfRows has just cleared m_rowsHeld, so this records 1. A 2 would mean that the old
    // bundle's rows were still held while the new ones are made.
    m_mostBundlesHeld = std::max(m_mostBundlesHeld, m_rowsHeld ? 2 : 1);
    m_rowsHeld = true;
    const QJsonObject pipeline = json.value("pipeline").toObject();
    m_counts.clear();
    // JSON numbers are doubles, so they are clamped into the range of int. A missing status gives
    // 0.
    for (const QString& s : kCrmStatuses) m_counts.insert(s, json::clampToInt(pipeline.value(s).toDouble()));
    m_engagementText = crm_pipeline::engagementText(json.value("analytics").toObject().value("engagement_rate").toDouble());
    m_atRiskRows = crmRowsOf(json.value("at_risk"));
    m_pipRows.clear();
    const QJsonObject pipClients = json.value("pipeline_clients").toObject();
    // An entry that is no array is left out of the cache instead of being stored as empty. It then
    // counts as not loaded and is fetched when its filter is chosen.
    for (auto it = pipClients.begin(); it != pipClients.end(); ++it)
        if (it.value().isArray()) m_pipRows.insert(it.key(), crmRowsOf(it.value()));
    const QJsonObject subPipeline = json.value("subscription_pipeline").toObject();
    for (const QString& b : kCrmBuckets) m_subscriptionCounts.insert(b, json::clampToInt(subPipeline.value(b).toDouble()));
    m_subscriptionAttention = crmRowsOf(json.value("subscription_attention"));
    m_abbRows.clear();
    const QJsonObject buckets = json.value("subscription_buckets").toObject();
    for (auto it = buckets.begin(); it != buckets.end(); ++it) {
        // A row's bucket is the key of its list unless it names its own (crm_lists::subscriptionBucket).
        if (it.value().isArray()) m_abbRows.insert(it.key(), crmRowsOf(it.value()));
    }
    // Kept so that listenToBundle can tell a changed bundle from the one already on the page.
    m_appliedJson = json;
    m_loading = false;
    m_failedFirst = false;
    ++m_applied;
    // New caches: fetches for the old ones are dropped when they answer.
    ++m_cacheGeneration;
    // After the generation moved on, the answers of these fetches are ignored and would not clear
    // their own entries.
    m_pipInFlight.clear();
    m_abbInFlight.clear();
    // "all" is set the first time only; a filter the user has chosen survives each reload.
    if (!m_pipStatus) m_pipStatus = QStringLiteral("all");
    if (!m_abbBucket) m_abbBucket = QStringLiteral("all");
    // Fetches the chosen filter's list if the bundle did not bring it. It comes after the
    // in-flight map is cleared, which could otherwise block it, and before rebuild, so that the
    // list is laid out as loading.
    _ensurePipBucketLoaded(*m_pipStatus);
    // The memberships' list the bundle lacks is read once its tab shows (followTabData).
    rebuild();
    return true;
}

// Starts a fetch unless the list is cached or on its way. A failed fetch leaves the key in neither
// map, so the next call tries again.
void OwnerCrmScreen::_ensurePipBucketLoaded(const QString& status) {
    if (m_pipRows.contains(status) || m_pipInFlight.contains(status)) return;
    fetchPip(status, "PIP TUTTI FETCH ERROR: ");
}

// The same rule for the membership buckets, called when their tab shows and when a second tap
// returns to "all".
void OwnerCrmScreen::_ensureAbbBucketLoaded(const QString& bucket) {
    if (m_abbRows.contains(bucket) || m_abbInFlight.contains(bucket)) return;
    fetchAbb(bucket, "ABB TUTTI FETCH ERROR: ");
}

namespace {

// One list fetched into a cache, dropped when the caches changed meanwhile.
QCoro::Task<void> crmFetchInto(QPointer<OwnerCrmScreen> self, QString key, QString logTag, bool buckets, quint64 generation,
                               std::function<quint64()> currentGeneration,
                               std::function<void(const QString&, std::optional<QList<QJsonObject>>)> done) {
    // The service is held by a shared pointer in the coroutine's frame, so it lasts through the
    // wait even if the page goes. The arguments come by value for the same reason: the caller has
    // returned by the time the answer arrives.
    std::shared_ptr<OwnerService> service = self->container().read(ownerServiceProvider);
    std::optional<QList<QJsonObject>> rows;
    try {
        QCoro::Task<QList<QJsonObject>> fetch = buckets ? service->getSubscriptionPipelineClients(key) : service->getPipelineClients(key);
        rows = co_await std::move(fetch);
    } catch (...) {
        // After a failure rows stays empty but done is still called, so that the key leaves the
        // in-flight map and the list stops showing as loading.
        core::logLine(logTag + http::errorTextForLog(std::current_exception()));
    }
    // self is tested first, as currentGeneration reads from the page. A changed generation means
    // the caches were replaced after this fetch began, so its rows belong to a state that is gone.
    if (!self || generation != currentGeneration()) co_return;
    done(key, rows);
}

}  // namespace

// Fetches one client list into m_pipRows. The callers check first that the key is neither cached
// nor in flight.
void OwnerCrmScreen::fetchPip(const QString& key, const char* logTag) {
    const quint64 generation = m_cacheGeneration;
    // Entered before the coroutine starts: should it finish without waiting, its callback has to
    // find the entry to remove.
    m_pipInFlight.insert(key, generation);
    QPointer<OwnerCrmScreen> self(this);
    crmFetchInto(self, key, QString::fromLatin1(logTag), false, generation, [self] { return self ? self->m_cacheGeneration : 0; },
                 [self](const QString& k, std::optional<QList<QJsonObject>> rows) {
                     // No check of self is needed here, because crmFetchInto has made it in the
                     // same turn.
                     self->m_pipInFlight.remove(k);
                     if (rows) self->m_pipRows.insert(k, *rows);
                     // Only the list's input changes, so the page is not rebuilt.
                     self->updateLists();
                     self->releaseWhenHidden();
                 });
    // Shows the loading state right away, now that the key is in flight.
    updateLists();
}

// The counterpart for memberships: the true passed on makes crmFetchInto ask for a bucket's list
// instead of a status's.
void OwnerCrmScreen::fetchAbb(const QString& key, const char* logTag) {
    const quint64 generation = m_cacheGeneration;
    m_abbInFlight.insert(key, generation);
    QPointer<OwnerCrmScreen> self(this);
    crmFetchInto(self, key, QString::fromLatin1(logTag), true, generation, [self] { return self ? self->m_cacheGeneration : 0; },
                 [self](const QString& k, std::optional<QList<QJsonObject>> rows) {
                     self->m_abbInFlight.remove(k);
                     // A row keeps its own bucket; one without shows the asked key's (crm_lists::subscriptionBucket).
                     if (rows) self->m_abbRows.insert(k, *rows);
                     // Must stay updateLists: rebuild runs followTabData, which asks for a missing
                     // list, so after a failure a rebuild here would start the same fetch again
                     // and keep doing so for as long as it fails.
                     self->updateLists();
                     self->releaseWhenHidden();
                 });
    updateLists();
}

// A tap on a card or chip works as a switch. Tapping "at_risk" selects it, tapping it again goes
// back to "all", and tapping "all" while it is selected does nothing.
void OwnerCrmScreen::_onPipTileTap(const QString& status) {
    if (status == m_pipStatus) {
        if (status == QLatin1String("all")) return;
        m_pipStatus = QStringLiteral("all");
        _ensurePipBucketLoaded(QStringLiteral("all"));
        rebuild();
        return;
    }
    m_pipStatus = status;
    // Choosing a client status also brings the clients' list to the front, whichever tab was open.
    m_crmTab = QStringLiteral("clienti");
    // The fetch starts before the rebuild, so pipLoading is already true when the list gets its
    // input.
    if (!m_pipRows.contains(status) && !m_pipInFlight.contains(status)) fetchPip(status, "PIP FILTER FETCH ERROR: ");
    rebuild();
}

// The same switch for the memberships, without a change of tab.
void OwnerCrmScreen::_onAbbTileTap(const QString& bucket) {
    if (bucket == m_abbBucket) {
        if (bucket == QLatin1String("all")) return;
        m_abbBucket = QStringLiteral("all");
        _ensureAbbBucketLoaded(QStringLiteral("all"));
        rebuild();
        return;
    }
    m_abbBucket = bucket;
    if (!m_abbRows.contains(bucket) && !m_abbInFlight.contains(bucket)) fetchAbb(bucket, "ABB FILTER FETCH ERROR: ");
    rebuild();
}

// The early return spares a rebuild when the tab is already the one shown.
void OwnerCrmScreen::setCrmTab(const QString& tab) {
    if (tab == m_crmTab) return;
    m_crmTab = tab;
    rebuild();
}

// Starts the reads that a tab needs beyond the bundle. It runs at the head of each rebuild, even
// while loading, so each part has to cope with being called repeatedly: the list through
// _ensureAbbBucketLoaded, the two listeners through their flags.
void OwnerCrmScreen::followTabData() {
    QPointer<OwnerCrmScreen> self(this);
    const auto relayout = [self] {
        if (self && !self->m_loading) self->rebuild();
    };
    // The memberships' list of the chosen bucket (the bundle lacks "all"): read when its tab shows.
    if (m_crmTab == QLatin1String("abbonamenti") && !m_loading && m_abbBucket) _ensureAbbBucketLoaded(*m_abbBucket);
    if (m_crmTab == QLatin1String("certificati") && !m_followsDocuments) {
        // Set before listening, so that a rebuild reached from within listen would not add a
        // second listener. The flag is not reset here: once added, the listener stays and checks
        // the chosen tab itself, so a change of documents rebuilds nothing while another tab is
        // open.
        m_followsDocuments = true;
        m_container.listen(staffMembersDocumentsProvider, this, [self, relayout](const core::AsyncValue<QList<QJsonObject>>&) {
            if (self && self->m_crmTab == QLatin1String("certificati")) relayout();
        });
    }
    if (m_crmTab == QLatin1String("tesseramento") && !m_followsCards) {
        m_followsCards = true;
        m_container.listen(staffMembersTesseramentoProvider, this, [self, relayout](const core::AsyncValue<QJsonObject>&) {
            if (self && self->m_crmTab == QLatin1String("tesseramento")) relayout();
        });
    }
}

// No value means that the expiry window is off. The clients and the memberships each keep a window
// of their own, so changing tab does not carry one over to the other.
void OwnerCrmScreen::setPipExpiryDays(std::optional<int> days) {
    m_pipExpiryDays = days;
    rebuild();
}

void OwnerCrmScreen::setAbbExpiryDays(std::optional<int> days) {
    m_abbExpiryDays = days;
    rebuild();
}

// --- live refresh ------------------------------------------------------------------------------------

void OwnerCrmScreen::_subscribeToChanges() {
    using platform::RealtimeBinding;
    // New clients, and new or changed memberships, refresh the page. Other events, such as an
    // UPDATE of client_profile, do not reach it through this channel.
    const QList<RealtimeBinding> bindings{{QStringLiteral("INSERT"), QStringLiteral("client_profile"), {}},
                                          {QStringLiteral("INSERT"), QStringLiteral("client_subscriptions"), {}},
                                          {QStringLiteral("UPDATE"), QStringLiteral("client_subscriptions"), {}}};
    QPointer<OwnerCrmScreen> self(this);
    m_channel = subscribeLiveChannel(m_container, QStringLiteral("owner-crm"), bindings, [self] {
        if (self) self->_debouncedRefresh();
    }, QStringLiteral("[CRM]"));
}

void OwnerCrmScreen::_debouncedRefresh() { m_liveRefresh->event(); }

// --- the tour ----------------------------------------------------------------------------------------

void OwnerCrmScreen::_advanceCrmTour() {
    // A step of -1 means that no tour is running, so a late press of the spotlight's button does
    // nothing.
    if (m_tourStep < 0) return;
    // Compares the next step, so the last index shown is kTourSteps - 1; a press there ends the
    // tour.
    if (m_tourStep + 1 < kTourSteps) {
        ++m_tourStep;
        updateTour();
    } else {
        _finishCrmTour();
    }
}

// Reached from the last step and from "skip". The check on m_tourStep lets the first call through
// and stops a second, so the completion is posted once per run.
void OwnerCrmScreen::_finishCrmTour() {
    if (m_tourStep < 0) return;
    m_tourStep = -1;
    updateTour();
    // The backend records the tour as done; a failure is of no consequence.
    [](std::shared_ptr<ApiClient> api) -> QCoro::Task<void> {
        // The client is a parameter and not a capture: the lambda object is a temporary that is
        // gone once the coroutine first waits, while parameters live on in the coroutine's own
        // frame.
        if (!api) co_return;
        try {
            const QString path = QStringLiteral("/api/owner/onboarding/crm-tour-complete");
            QCoro::Task<http::HttpResponse> sent = api->post(path);
            co_await std::move(sent);
        } catch (...) {
        }
    }(m_container.read(apiClientProvider));
}

// Brings the spotlight in line with m_tourStep. With no step running, the arguments stay empty,
// which is how the spotlight is told to go.
void OwnerCrmScreen::updateTour() {
    std::optional<InScreenSpotlightArgs> args;
    if (m_tourStep >= 0) {
        const CrmTourStep& step = kCrmTour[m_tourStep];
        args.emplace();
        args->stepIndex = m_tourStep;
        args->totalSteps = kTourSteps;
        args->targetKey = *step.key;
        args->title = QString::fromUtf8(step.title);
        args->body = QString::fromUtf8(step.body);
        QPointer<OwnerCrmScreen> self(this);
        args->onNext = [self] {
            if (self) self->_advanceCrmTour();
        };
        args->onSkip = [self] {
            if (self) self->_finishCrmTour();
        };
    }
    m_spotlight = showTourSpotlight(m_spotlight, this, QStringLiteral("crmTour"), std::move(args));
}

// --- client details ------------------------------------------------------------------------------------

void OwnerCrmScreen::_showClientDetail(const QJsonObject& row) {
    QPointer<OwnerCrmScreen> self(this);
    // A snapshot of the owner's gyms, copied into the two callbacks below, so a gym's name and the
    // switch to it agree for as long as the sheet is open.
    const QList<GymInfo> gyms = m_container.read(ownerGymsProvider);
    crm_detail::Actions actions;
    actions.openRecord = [self](const QString& id) {
        if (self) self->openRecord(id);
    };
    actions.openChat = [self](const QJsonObject& person) {
        if (self) self->_openChatWithClient(person);
    };
    actions.openWhatsApp = [self](const QString& phone, const QString& message) {
        if (self) self->_openWhatsApp(phone, message);
    };
    actions.registerMember = [self](const QJsonObject& prefill) {
        if (self) self->openRegistration(prefill);
    };
    // No value means that the id is not among the owner's gyms.
    actions.ownGymName = [gyms](const QString& id) -> std::optional<QString> {
        for (const GymInfo& g : gyms)
            if (g.id == id) return g.name;
        return std::nullopt;
    };
    actions.switchToGym = [self, gyms](const QString& id) {
        if (!self) return;
        for (const GymInfo& g : gyms) {
            if (g.id != id) continue;
            // The gym to switch to is stored before the router goes to /loading, so that it is in
            // place by the time that page opens.
            self->m_container.notifier(pendingGymSwitchProvider).set(std::optional<GymInfo>(g));
            if (core::Navigator* root = rootNavigator())
                if (core::Router* router = root->router()) router->go(QStringLiteral("/loading"));
            return;
        }
    };
    // The row and the actions are captured by value, because the sheet outlives this call.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [row, actions](const DialogRoute<bool>& route) {
        return crm_detail::buildDetailSheet(row, actions, [route] { route.dismiss(); });
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 480;
    options.isScrollControlled = true;
    [](QPointer<OwnerCrmScreen> page, std::function<QWidget*(const DialogRoute<bool>&)> builder, AppSheetOptions o) -> QCoro::Task<void> {
        // As in _finishCrmTour, the coroutine gets its data as parameters, since the lambda itself
        // does not outlast the first wait.
        const QColor clear = Qt::transparent;
        QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(page, builder, clear, o);
        co_await std::move(sheet);
    }(self, build, options);
}

QCoro::Task<void> OwnerCrmScreen::_openWhatsApp(QString phone, QString message) {
    // One request at a time: further taps are ignored until the answer is in. The flag is cleared
    // after the try block, so a failure clears it as well as a success.
    if (m_whatsAppBusy) co_return;
    m_whatsAppBusy = true;
    QPointer<OwnerCrmScreen> self(this);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    std::optional<QString> failure;
    try {
        QCoro::Task<QJsonObject> ask = service->generateWhatsappLink(phone, message);
        const QJsonObject reply = co_await std::move(ask);
        const QJsonValue link = reply.value("whatsapp_link");
        // A reply without a text link and a link that openWebLink refuses are failures like a
        // thrown one, and all three end in the same toast.
        if (!link.isString()) failure = QStringLiteral("il link di WhatsApp non è arrivato");
        // Only an https address leaves the program (no other scheme, no local files).
        else if (!openWebLink(link.toString())) failure = QStringLiteral("il link di WhatsApp non è valido");
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    m_whatsAppBusy = false;
    if (failure) showAppToast(this, QStringLiteral("Errore: ") + *failure, ToastOptions::errorIf(true));
}

QCoro::Task<void> OwnerCrmScreen::_openChatWithClient(QJsonObject person) {
    const QJsonValue idValue = person.value("id");
    // The id may come as a number or as text. Both sides of the comparison below go through
    // crm::anyText, so they are compared in one form.
    const QString id = crm::anyText(idValue);
    // Leaves before the busy flag is set, so a person without an id cannot block later chats.
    if (id.isEmpty() || m_chatBusy) co_return;
    m_chatBusy = true;
    QPointer<OwnerCrmScreen> self(this);
    // The display name, or the username when there is none. It is used for a conversation made up
    // below.
    QString name = person.value("name").toString();
    if (name.isEmpty()) name = person.value("username").toString();
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    std::optional<QJsonObject> conversation;
    std::optional<QString> failure;
    try {
        QCoro::Task<QJsonArray> list = service->getConversations(false);
        const QJsonArray all = co_await std::move(list);
        // Looks through the conversations for the first one with this person.
        for (const QJsonValue& v : all) {
            const QJsonObject c = v.toObject();
            const QJsonValue other = c.value("other_user_id");
            const QString otherId = crm::anyText(other);
            if (otherId == id) {
                conversation = c;
                break;
            }
        }
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    m_chatBusy = false;
    if (failure) {
        showAppToast(this, QStringLiteral("Errore apertura chat: ") + *failure, ToastOptions::errorIf(true));
        co_return;
    }
    // No conversation with this person was found, so one is put together from the person's own
    // fields, and the sheet opens either way.
    if (!conversation) {
        const QJsonValue picture = person.value("profile_picture");
        conversation = QJsonObject{{QStringLiteral("id"), QString()},
                                   {QStringLiteral("other_user_id"), id},
                                   {QStringLiteral("other_user_name"), name},
                                   {QStringLiteral("other_user_profile_picture"), picture.isString() ? picture : QJsonValue()}};
    }
    showChatSheet(this, m_container, *conversation);
}

// Reloads happen on the sheet's change callbacks and not on its closing, so looking at a
// membership without changing it costs no request.
QCoro::Task<void> OwnerCrmScreen::_openSubscriptionDetail(QJsonObject row) {
    QPointer<OwnerCrmScreen> self(this);
    // Every change made in the sheet (a renewal, a removal, a new phone) reloads the bundle.
    const auto changed = [self] {
        if (self) self->forcedLoad();
    };
    QCoro::Task<void> sheet =
        showSubscriptionDetailSheet(this, m_container, std::move(row), changed, [changed](const QJsonObject&) { changed(); });
    co_await std::move(sheet);
}

QCoro::Task<void> OwnerCrmScreen::_openCertificateSheet(QJsonObject member) {
    // The callback holds the container rather than the page, as it needs nothing else. The
    // container has to outlive the sheet. The bundle is not reloaded here: just the documents are
    // read again, and the listener added in followTabData rebuilds the tab.
    core::ProviderContainer* c = &m_container;
    // The list, its counts and the banner are read again after each change.
    QCoro::Task<void> sheet =
        showMemberCertificateSheet(this, m_container, std::move(member), [c] { c->invalidate(staffMembersDocumentsProvider); });
    co_await std::move(sheet);
}

// Reloads the bundle each time the record closes, because nothing reports back whether something
// was changed in it. An empty id opens nothing.
QCoro::Task<void> OwnerCrmScreen::openRecord(QString clientId) {
    if (clientId.isEmpty()) co_return;
    QPointer<OwnerCrmScreen> self(this);
    QCoro::Task<void> sheet = showClientFullDetailsSheet(this, m_container, clientId);
    co_await std::move(sheet);
    if (!self) co_return;
    QCoro::Task<void> reload = forcedLoad();
    co_await std::move(reload);
}

// --- header actions -------------------------------------------------------------------------------------

QCoro::Task<void> OwnerCrmScreen::openJoinQr() {
    // Showing the code changes no client data, so no reload follows, unlike after a check-in.
    QCoro::Task<void> shown = showJoinQrCodeDialog(this, m_container);
    co_await std::move(shown);
}

QCoro::Task<void> OwnerCrmScreen::openCheckIn() {
    QPointer<OwnerCrmScreen> self(this);
    QCoro::Task<void> sheet = showManualCheckInSheet(this, m_container);
    co_await std::move(sheet);
    // The page may have been destroyed while the sheet was open; the reload runs only if it is
    // still there.
    if (!self) co_return;
    QCoro::Task<void> reload = forcedLoad();
    co_await std::move(reload);
}

void OwnerCrmScreen::notAvailableYet(const QString& what) { showAppToast(this, what, ToastOptions::notice()); }

void OwnerCrmScreen::openRenewals() { openCrmRenewals(*this); }

void OwnerCrmScreen::openImport() {
    QPointer<OwnerCrmScreen> self(this);
    // importDone gets the page as a QPointer and not as this, so it can be called even after the
    // page is gone and then ends at once.
    std::function<QCoro::Task<void>(QJsonObject)> done = [self](QJsonObject result) { return importDone(self, std::move(result)); };
    platform::runDetached(runClientImportFlow(this, m_container, std::move(done)));
}

// The reload comes before the result dialog, so the list behind the dialog already shows the
// imported clients. self is checked again after the reload, since the dialog needs the page.
QCoro::Task<void> OwnerCrmScreen::importDone(QPointer<OwnerCrmScreen> self, QJsonObject result) {
    if (!self) co_return;
    self->m_container.invalidate(ownerCrmBundleProvider);
    QCoro::Task<void> reload = self->_loadAll(true);
    co_await std::move(reload);
    if (!self) co_return;
    QCoro::Task<void> dialog = showClientImportResultDialog(self, result);
    co_await std::move(dialog);
}

// Starts the wizard without waiting for it, as button handlers cannot wait. The "Registra" button
// passes no prefill; the client detail sheet passes the person's data.
void OwnerCrmScreen::openRegistration(std::optional<QJsonObject> prefill) {
    platform::runDetached(runRegistration(std::move(prefill)));
}

// The bundle is reloaded however the wizard ended, finished or cancelled, because its outcome is
// not reported here.
QCoro::Task<void> OwnerCrmScreen::runRegistration(std::optional<QJsonObject> prefill) {
    QPointer<OwnerCrmScreen> self(this);
    EnrolmentWizardOptions options;
    options.prefill = std::move(prefill);
    QCoro::Task<void> wizard = showClientRegistrationWizard(this, m_container, options);
    co_await std::move(wizard);
    if (!self) co_return;
    // The wizard is closed: the client list shows what it changed.
    m_container.invalidate(ownerCrmBundleProvider);
    QCoro::Task<void> reload = _loadAll(true);
    co_await std::move(reload);
}

// --- layout --------------------------------------------------------------------------------------------------

void OwnerCrmScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The spotlight lies over the page and is sized by hand, so it has to follow each resize.
    if (m_spotlight) m_spotlight->setGeometry(rect());
    // Within one layout Qt's layouts absorb a resize; a rebuild is needed only when the width
    // crosses the desktop threshold.
    if (isDesktop() != m_desktop) rebuild();
}

// Restores released rows, then settles whether the page stands alone or inside the shell.
void OwnerCrmScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Cleared first, so that a release still waiting for a paint finds the page shown and does
    // nothing.
    m_hiddenAfterShow = false;
    if (m_released) restoreData();
    const core::Navigator* n = core::Navigator::of(this);
    // Pushed means that there is a page to go back to and that the top page is this widget or
    // contains it. Shown as a section of the shell, at least one of these fails, and the page
    // keeps neither bar nor background of its own.
    const bool pushed = n && n->canPop() && n->topPage() && (n->topPage() == this || n->topPage()->isAncestorOf(this));
    m_bar->setVisible(pushed);
    setAutoFillBackground(pushed);
    if (pushed) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ClientColors::background());
        setPalette(pal);
    }
    // The window may have crossed the threshold while the page was hidden.
    if (isDesktop() != m_desktop) rebuild();
}

// Builds one of two headers. The narrow one returns early with a title and a subtitle; the action
// buttons, and the view keys put on two of them, exist in the desktop header alone.
QWidget* OwnerCrmScreen::buildHeader() {
    auto* header = new QWidget();
    header->setObjectName(m_desktop ? QStringLiteral("crmHeaderDesktop") : QStringLiteral("crmHeaderNarrow"));
    if (!m_desktop) {
        auto* column = new QVBoxLayout(header);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(px(2));
        column->addWidget(new CrmGradientTitle());
        QLabel* sub = ui::text(QStringLiteral("Gestione clienti"), ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
        sub->setAlignment(Qt::AlignCenter);
        column->addWidget(sub);
        return header;
    }
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(8));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(px(2));
    QLabel* small = ui::text(QStringLiteral("CRM"), ui::TextStyle::of(11, 800, ClientColors::textSecondary()));
    titles->addWidget(small);
    QLabel* title = ui::text(QStringLiteral("Gestione Clienti"), ui::TextStyle::of(26, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("crmTitle"));
    titles->addWidget(title);
    row->addLayout(titles, 1);
    QPointer<OwnerCrmScreen> self(this);
    auto iconButton = [&row](const char* name, AppGlyph glyph, const QString& tip, std::function<void()> action) {
        auto* b = new AppActionIconButton(glyph, std::move(action));
        b->setObjectName(QString::fromLatin1(name));
        b->setTip(tip);
        row->addWidget(b, 0, Qt::AlignVCenter);
        return b;
    };
    iconButton("crmJoinQr", AppIcons::qrCode, QStringLiteral("QR invito"), [self] {
        if (self) self->openJoinQr();
    });
    iconButton("crmCheckIn", AppIcons::accessGate, QStringLiteral("Check-in"), [self] {
        if (self) self->openCheckIn();
    });
    QWidget* renewals = iconButton("crmRenewals", AppIcons::receiptText, QStringLiteral("Rinnovi da registrare"), [self] {
        if (self) self->openRenewals();
    });
    ViewKeys::tag(renewals, ock::renewalsButton);
    iconButton("crmImportClients", AppIcons::folderOpen, QStringLiteral("Importa clienti dal gestionale"), [self] {
        if (self) self->openImport();
    });
    auto* reg = new AppActionButton(QStringLiteral("Registra"), [self] {
        if (self) self->openRegistration();
    }, AppActionVariant::primary);
    reg->setObjectName(QStringLiteral("crmRegister"));
    reg->setIcon(AppIcons::userAdd);
    ViewKeys::tag(reg, ock::registerButton);
    row->addWidget(reg, 0, Qt::AlignVCenter);
    return header;
}

QWidget* OwnerCrmScreen::buildTabSwitcher() {
    const bool cards = offersTesseramento();
    // The chosen tab may stop being offered, for instance after a switch to a gym under another
    // tax regime. The move to "clienti" waits for the next turn because this runs inside rebuild
    // and setCrmTab would start another one. The condition is tested again then, as the gym's
    // details may have changed once more.
    if (!cards && m_crmTab == QLatin1String("tesseramento")) {
        QPointer<OwnerCrmScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_crmTab == QLatin1String("tesseramento") && !self->offersTesseramento()) self->setCrmTab(QStringLiteral("clienti"));
        });
    }
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("crmTabs"));
    kit_accessible::markTabList(bar, QStringLiteral("Sezioni del CRM"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(4));
    QList<QPair<QString, QString>> tabs{{QStringLiteral("clienti"), QStringLiteral("Clienti")},
                                        {QStringLiteral("abbonamenti"), QStringLiteral("Abbonamenti")},
                                        {QStringLiteral("certificati"), QStringLiteral("Certificati")}};
    if (cards) tabs.append({QStringLiteral("tesseramento"), QStringLiteral("Tesseramento")});
    QPointer<OwnerCrmScreen> self(this);
    for (const auto& [key, label] : tabs) {
        const QString k = key;
        row->addWidget(new CrmTabButton(key, label, key == m_crmTab, [self, k] {
            // Put off by a turn: setCrmTab rebuilds the page and discards the very button whose
            // press is being handled.
            if (self) QTimer::singleShot(0, self, [self, k] { if (self) self->setCrmTab(k); });
        }));
    }
    row->addStretch();
    column->addLayout(row);
    auto* line = new QWidget();
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, crm::border());
    line->setPalette(pal);
    column->addWidget(line);
    ViewKeys::tag(bar, ock::tabs);
    return bar;
}

// Makes the section for the chosen tab. The client and membership lists are remembered in members
// because updateLists pushes rows into them; the other two sections are given the container
// instead. A tab name that matches none of the three tests gets the clients' list.
QWidget* OwnerCrmScreen::buildActiveTabBody() {
    QPointer<OwnerCrmScreen> self(this);
    if (m_crmTab == QLatin1String("abbonamenti")) {
        auto* list = new crm_lists::SubscriptionListSection(
            [self](const QJsonObject& row) {
                if (self) self->_openSubscriptionDetail(row);
            },
            [self](const QJsonObject& person) {
                if (self) self->_openChatWithClient(person);
            });
        m_subscriptionList = list;
        return list;
    }
    if (m_crmTab == QLatin1String("certificati")) {
        return new crm_docs::CertificatesSection(m_container, [self](const QJsonObject& m) {
            if (self) self->_openCertificateSheet(m);
        });
    }
    if (m_crmTab == QLatin1String("tesseramento")) {
        return new crm_docs::TesseramentoSection(m_container, [self](const QJsonObject& m) {
            if (!self) return;
            // openRecord reloads the bundle when the record closes, but the sports cards are not
            // part of it, so their provider is invalidated here as well. Going through toVariant
            // turns a numeric id such as 7 into "7", where toString on the JSON value would give
            // an empty text.
            [](QPointer<OwnerCrmScreen> page, QString id) -> QCoro::Task<void> {
                QCoro::Task<void> open = page->openRecord(id);
                co_await std::move(open);
                if (page) page->container().invalidate(staffMembersTesseramentoProvider);
            }(self, m.value("id").toVariant().toString());
        });
    }
    auto* list = new crm_lists::ClientListSection([self](const QJsonObject& row) {
        if (self) self->_showClientDetail(row);
    });
    m_clientList = list;
    return list;
}

// Hands the list that exists its complete input: rows, filter, loading state, expiry window and
// failure. It is cheap next to rebuild and is enough when a fetch starts or ends. The rows are
// passed from the caches, so those must be up to date first.
void OwnerCrmScreen::updateLists() {
    if (m_clientList)
        m_clientList->setInput({m_atRiskRows, m_pipStatus, m_pipRows, pipLoading(), m_pipExpiryDays, m_failedFirst});
    if (m_subscriptionList)
        m_subscriptionList->setInput({m_subscriptionAttention, m_abbBucket, m_abbRows, abbLoading(), m_abbExpiryDays, m_failedFirst});
}

// Lays the page out from the current state. Header, cards, tabs and chips are made anew each time;
// the scroll area stays within one layout, and the tab's body stays while the tab is the same. It
// discards widgets, so handlers of those widgets call it a turn later.
void OwnerCrmScreen::rebuild() {
    followTabData();
    // Stops after followTabData but before the layout: until a load has ended, the placeholder or
    // the previous content stays.
    if (m_loading) return;
    // The tour starts once the page shows what it points at (the bundle is read when the page opens).
    if (m_startTour && !m_tourStarted) {
        m_tourStarted = true;
        QPointer<OwnerCrmScreen> self(this);
        // The widgets the tour points at are made further down in this call, so the first step
        // waits for the next turn.
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            self->m_tourStep = 0;
            self->updateTour();
        });
    }
    // A chip, a tab or a card chosen from the keyboard keeps the focus on its new self.
    focus_keep::Rebuild keepFocus(this);
    m_desktop = isDesktop();
    const QString bodyName = QStringLiteral("owner-crm-body-") + (m_desktop ? QStringLiteral("desktop") : QStringLiteral("mobile"));
    // The page's first body shows its top (header, pipeline, tabs) in the
    // turn that lays it out and paints it, and the chips and the list on the
    // next turn (see showLaterParts): one frame never holds all of it. A build
    // before they show (the gym's details came) holds them back too.
    const bool firstBody = m_scroll == nullptr || m_holdingBack;
    m_holdingBack = firstBody;
    // Parts held back by an earlier build are discarded or laid out again below, so the old list
    // and its cue no longer apply.
    m_later.clear();
    m_laterCue = nullptr;
    if (m_placeholder) {
        ui::discard(m_placeholder);
        m_placeholder = nullptr;
    }
    // Returns true when it made a new body, which happens for the first build and when the name
    // changes between desktop and mobile. The builder sets m_content, so from here on m_content
    // belongs to the body in use.
    const bool fresh = ensurePageScrollBody(
        this, m_scroll, m_pull, bodyName,
        [this] {
            auto* host = new QWidget();
            host->setObjectName(QStringLiteral("ownerCrmContent"));
            m_content = new QVBoxLayout(ui::centredColumn(host, 1280));
            return host;
        },
        [this] { return _loadAll(true); });  // the pull goes with the page
    // Crossing the breakpoint starts a fresh body at the top.
    if (fresh) m_tabBody = nullptr;
    // Keeping the section of an unchanged tab saves making its rows again whenever a count or a
    // chip changes.
    const bool keepBody = m_tabBody && m_tabBodyKey == m_crmTab;
    QWidget* kept = keepBody ? m_tabBody.data() : nullptr;
    if (!keepBody && m_tabBody) ui::discard(m_tabBody);
    ui::clear(m_content, kept);
    if (!keepBody) {
        // They point into the section just discarded, and updateLists would go on feeding it.
        // buildActiveTabBody sets the one that applies.
        m_clientList = nullptr;
        m_subscriptionList = nullptr;
    }
    ui::padding(m_content, m_desktop ? 32 : 16);
    m_content->setSpacing(px(18));
    QWidget* header = buildHeader();
    m_content->addWidget(header);
    // The clients' and the memberships' counts come from the bundle: when it
    // could not be read the kit's load error stands in place of their cards
    // (a 0 there would read as data); the other tabs say it above the page.
    const bool bundleTab = m_crmTab != QLatin1String("certificati") && m_crmTab != QLatin1String("tesseramento");
    const auto loadFailedView = [this](bool inRow) {
        LoadErrorView::Options failed;
        failed.inRow = inRow;
        failed.icon = AppIcons::warning;
        failed.dangerIcon = true;
        failed.messageName = QStringLiteral("crmLoadFailedText");
        failed.retryName = QStringLiteral("crmRetry");
        auto* error = new LoadErrorView(m_loadError, QStringLiteral("Impossibile caricare i dati del CRM"), failed);
        QPointer<OwnerCrmScreen> self(this);
        connect(error, &LoadErrorView::retryRequested, this, [self] {
            if (self) self->forcedLoad();
        });
        return error;
    };
    if (m_failedFirst && !bundleTab) {
        // Above the page, which stays: the kit's load error as a row.
        auto* banner = new TintedBox({ClientColors::surface(), QColor::fromRgba(crm::kRed), 1, 12});
        banner->setObjectName(QStringLiteral("crmLoadFailed"));
        auto* row = new QHBoxLayout(banner);
        ui::padding(row, 14, 10);
        row->addWidget(loadFailedView(true), 1);
        m_content->addWidget(banner);
    }
    if (QWidget* due = buildCrmPaymentsDueBanner(*this)) m_content->addWidget(due);

    QPointer<OwnerCrmScreen> self(this);
    crm_pipeline::Inputs in;
    in.pipCounts = m_counts;
    in.abbCounts = m_subscriptionCounts;
    in.pipStatus = m_pipStatus.value_or(QString());
    in.abbBucket = m_abbBucket.value_or(QString());
    // The documents, and the cards below, are read for their own tab only; a read for another tab
    // would fetch a row per member that nobody looks at.
    if (m_crmTab == QLatin1String("certificati"))
        in.certs = crm_pipeline::certPipelineCounts(m_container.read(staffMembersDocumentsProvider).valueOr({}));
    if (m_crmTab == QLatin1String("tesseramento")) {
        QList<QJsonObject> members;
        for (const QJsonValue& v : m_container.read(staffMembersTesseramentoProvider).valueOr({}).value("members").toArray())
            if (v.isObject()) members.append(v.toObject());
        in.cards = crm_pipeline::tesseramentoPipelineCounts(members);
    }
    in.onPipTap = [self](const QString& k) {
        // A turn later for the same reason as the tabs: the tap rebuilds the page and with it the
        // tapped card.
        if (self) QTimer::singleShot(0, self, [self, k] { if (self) self->_onPipTileTap(k); });
    };
    in.onAbbTap = [self](const QString& k) {
        if (self) QTimer::singleShot(0, self, [self, k] { if (self) self->_onAbbTileTap(k); });
    };
    const crm_pipeline::Config config = crm_pipeline::configForTab(m_crmTab, in);
    std::optional<crm_pipeline::Shown> before;
    // What the section showed before this build, so that it can move from the old counts to the
    // new ones. It is empty for the first build, and it has to be taken before m_shown is
    // overwritten below.
    if (m_shown.pipeline) before = crm_pipeline::Shown{m_shown.card, m_shown.counts};
    // Defined as "none of the other three", which matches the last case of buildActiveTabBody.
    const bool clienti = m_crmTab != QLatin1String("abbonamenti") && m_crmTab != QLatin1String("certificati") &&
                         m_crmTab != QLatin1String("tesseramento");
    const crm_pipeline::SectionParts parts = crm_pipeline::buildPipelineSection(config, m_desktop, m_engagementText, clienti, before);
    const crm_pipeline::Shown now = crm_pipeline::shownOf(config);
    m_shown.pipeline = true;
    m_shown.card = now.selected;
    m_shown.counts = now.counts;
    ViewKeys::tag(parts.header, ock::pipelineHeader);
    ViewKeys::tag(parts.body, ock::pipelineBody);
    m_content->addWidget(parts.section);
    const bool countsUnread = m_failedFirst && bundleTab;
    if (countsUnread) {
        // The cards and the rate stand for counts nobody could read.
        parts.body->hide();
        if (auto* pill = parts.header->findChild<QWidget*>(QStringLiteral("crmEngagementPill"))) pill->hide();
        auto* failed = new TintedBox({ClientColors::surface(), QColor::fromRgba(crm::kRed), 1, 12});
        failed->setObjectName(QStringLiteral("crmLoadFailed"));
        auto* box = new QVBoxLayout(failed);
        ui::padding(box, 16, 24);
        box->addWidget(loadFailedView(false));
        parts.section->layout()->addWidget(failed);
    }
    m_content->addWidget(buildTabSwitcher());

    // Chips carry counts too, so they are left out when the counts could not be read. The
    // certificates and sports cards tabs have none.
    if (!countsUnread && (clienti || m_crmTab == QLatin1String("abbonamenti"))) {
        const bool abb = m_crmTab == QLatin1String("abbonamenti");
        QList<crm::ChipEntry> chips;
        if (abb) {
            int total = 0;
            for (const QString& b : kCrmBuckets) total += m_subscriptionCounts.value(b);
            chips.append({QStringLiteral("all"), QStringLiteral("Tutti"), total, AppColors::primary()});
            for (const char* b : {"expiring", "expired", "annual", "semester", "trimester"}) {
                // Each key listed here has to be known to crm::abbBucket, whose result is
                // dereferenced at once; the same holds for crm::pipStatus below.
                const crm::StatusMeta meta = *crm::abbBucket(QLatin1String(b));
                chips.append({meta.key, meta.label, m_subscriptionCounts.value(meta.key), meta.color});
            }
        } else {
            int total = 0;
            // "Tutti" adds up the four member states and leaves out guests and day visitors: with
            // 3 new, 10 active, 2 at risk, 1 churning and 4 day it shows 16.
            for (const char* s : {"new", "active", "at_risk", "churning"}) total += m_counts.value(QLatin1String(s));
            chips.append({QStringLiteral("all"), QStringLiteral("Tutti"), total, AppColors::primary()});
            for (const char* s : {"churning", "at_risk", "active", "new"}) {
                const crm::StatusMeta meta = *crm::pipStatus(QLatin1String(s));
                chips.append({meta.key, meta.label, m_counts.value(meta.key), meta.color});
            }
            for (const char* s : {"guest", "day"}) {
                const crm::StatusMeta meta = *crm::pipStatus(QLatin1String(s));
                // Guests and day visitors get a chip only when there are some.
                if (m_counts.value(meta.key) > 0) chips.append({meta.key, meta.label, m_counts.value(meta.key), meta.color});
            }
        }
        const std::optional<QString> selected = abb ? m_abbBucket : m_pipStatus;
        const std::optional<int> window = abb ? m_abbExpiryDays : m_pipExpiryDays;
        // The row moves from what it showed for the same tab before this build.
        const QString rowOf = abb ? QStringLiteral("abbonamenti") : QStringLiteral("clienti");
        // False for the first build and after a change between the two lists. The previous chip
        // and window then belong to other filters, and the row starts without a state to move
        // from.
        const bool sameRow = m_shown.chipsOf == rowOf;
        crm::FilterRow f;
        f.chips = chips;
        f.isSelected = [selected](const QString& k) { return selected == k; };
        if (sameRow) f.wasSelected = [was = m_shown.chip](const QString& k) { return was == k; };
        f.onTap = [self, abb](const QString& k) {
            if (!self) return;
            // self is tested once more inside the timer, because the page may go away in the turn
            // between.
            QTimer::singleShot(0, self, [self, abb, k] {
                if (!self) return;
                if (abb) self->_onAbbTileTap(k);
                else self->_onPipTileTap(k);
            });
        };
        f.window = window;
        if (sameRow) f.windowWasOn = m_shown.windowOn;
        f.onWindow = [self, abb](std::optional<int> d) {
            if (!self) return;
            QTimer::singleShot(0, self, [self, abb, d] {
                if (!self) return;
                if (abb) self->setAbbExpiryDays(d);
                else self->setPipExpiryDays(d);
            });
        };
        f.dialogContext = this;
        QWidget* filters = crm::buildFilterRow(f);
        if (firstBody) {
            filters->hide();
            m_later.append(filters);
        }
        m_content->addWidget(filters);
        // Saved once the row is built, as the starting point for the next build.
        m_shown.chipsOf = rowOf;
        m_shown.chip = selected;
        m_shown.windowOn = window.has_value();
    }
    if (!keepBody) {
        m_tabBody = buildActiveTabBody();
        m_tabBodyKey = m_crmTab;
    }
    m_content->addWidget(m_tabBody);
    if (firstBody) {
        m_tabBody->hide();
        // The body is hidden after it was added to the layout, and showLaterParts shows it
        // together with the chips.
        m_later.append(m_tabBody);
    } else {
        m_tabBody->show();
    }
    m_content->addStretch(1);
    // Needed for a kept body as well as for a new one: the filter, the window or the rows may have
    // changed since its last input.
    updateLists();
    if (!m_later.isEmpty()) {
        // They show on the turn after the pipeline's first paint, and within
        // a quarter of a second in any case (a window that paints nothing);
        // a build before then watches its own pipeline.
        m_laterCue = parts.section;
        ui::afterNextPaintOf(parts.section, this, [this, cue = QPointer<QWidget>(parts.section)] {
            // Compares the cue, so that a wait started by an earlier build cannot show this
            // build's parts too soon. If that build's pipeline is gone, the pointer is null and
            // nothing happens.
            if (cue && m_laterCue == cue) showLaterParts();
        });
    }
    // The first body's first paint draws the header and the tabs: the
    // pipeline (its cards' icons and figures) is drawn on the turn after the
    // header's own paint (a paint of the window that leaves the page out, as
    // while a transition runs, does not count), then the chips and the list
    // show (the wait above sees the pipeline's own paint: it is held back
    // after it).
    if (firstBody) ui::paintInTurnsAfter(header, {parts.section});
    // Widgets made by this build could otherwise lie over a spotlight that was there before them.
    if (m_spotlight) m_spotlight->raise();
    // The scroll area sizes its content again from the content's new minimum
    // (a body built inside a resize would otherwise keep the old height).
    QCoreApplication::postEvent(m_scroll, new QEvent(QEvent::LayoutRequest));
}

void OwnerCrmScreen::showLaterParts() {
    // The list is emptied before the first widget is shown, so a rebuild or a second call set off
    // by showing finds nothing left to do. The pointers are guarded, and a part discarded
    // meanwhile is skipped.
    const QList<QPointer<QWidget>> later = std::exchange(m_later, {});
    m_holdingBack = false;
    m_laterCue = nullptr;
    for (const QPointer<QWidget>& w : later)
        if (w) w->show();
}

namespace {

// Registers the page under its name during static initialisation, so the shell can open it without
// knowing the class. The page is made without a parent, and whoever asked for it has to take it
// over. Without "guidedTour" among the arguments, toBool gives false and no tour starts.
const bool ownerCrmRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("OwnerCrmScreen"), [](const PageArgs& args) -> QWidget* {
        return new OwnerCrmScreen(args.container, args.values.value(QStringLiteral("guidedTour")).toBool());
    });
    return true;
}();

}  // namespace
