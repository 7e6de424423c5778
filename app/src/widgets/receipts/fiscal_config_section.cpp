/*
 * Shows and edits a gym's fiscal printing setup: provider, serial number, local printer, the
 * computer that prints the queue and the transmission of receipts to AdE. The state lives in
 * members, and rebuild() draws the whole form from them, so an action changes members first and
 * then calls rebuild(). The network actions are coroutines that may outlast the widget: each keeps
 * a QPointer to it and tests that after a co_await before touching a member. Busy flags stop a
 * second run of the same action and make its button inert. A push with an unknown outcome is held
 * in the money intent store, and _verifyAdePush compares the figures recorded before it with the
 * current ones.
 */
#include "widgets/receipts/fiscal_config_section.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "config/api_config.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"
#include "services/api_client.h"
#include "services/fiscal_auto_print_service.h"
#include "services/fiscal_desk_claims.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/receipts/professional_fiscal_section.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QColor sectionTint(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

QLabel* sectionText(const QString& text, double size, int weight, const QColor& color, const QString& name = QString()) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    l->setWordWrap(true);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

QLabel* sectionCaption(const QString& text) { return sectionText(text, 11, 600, ClientColors::textSecondary()); }


// The label and the count are also set as properties, so they can be read from the box without
// searching its child labels.
QWidget* adeCountBadge(const QString& label, int count, const QColor& color) {
    auto* box = new TintedBox({.fill = sectionTint(color, 0.12), .border = Qt::transparent, .radius = 8});
    box->setObjectName(QStringLiteral("adeCountBadge"));
    box->setProperty("badgeLabel", label);
    box->setProperty("count", count);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(px(10), px(6), px(10), px(6));
    line->setSpacing(px(6));
    line->addWidget(ui::text(QString::number(count), ui::TextStyle::of(14, 800, color)));
    line->addWidget(ui::text(label, ui::TextStyle::of(11, 500, color)));
    return box;
}

}  // namespace

// The keys are what _save sends as "printer_model" and the only ones _load accepts back, so a
// model missing here is shown as the default after loading.
const QList<FiscalConfigSection::Choice>& FiscalConfigSection::printerModels() {
    static const QList<Choice> models{{QStringLiteral("epson_fp90"), QStringLiteral("Epson FP-90III / FP-81 (ePOS-Print)")},
                                      {QStringLiteral("custom_q3x"), QStringLiteral("Custom Q3X / Q3X-W")},
                                      {QStringLiteral("rch_printf"), QStringLiteral("RCH PRINT!F")},
                                      {QStringLiteral("generic"), QStringLiteral("Altro / generico")}};
    return models;
}

FiscalConfigSection::FiscalConfigSection(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_probe(defaultHttpProbe) {
    setObjectName(QStringLiteral("fiscalConfigSection"));
    _providers = {{QStringLiteral("none"), QStringLiteral("Nessuno (esente)")}};
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // Both inputs are created once, before the first rebuild(), which hands them on as kept
    // widgets and would otherwise work with null pointers.
    _matricolaController = formField(QString(), QString(), FormFieldLook{.radius = 10});
    _matricolaController->setObjectName(QStringLiteral("fiscalMatricola"));
    _matricolaController->setParent(this);
    _printerIpController = formField(QStringLiteral("es. 192.168.1.50"), QString(), FormFieldLook{.radius = 10});
    _printerIpController->setObjectName(QStringLiteral("fiscalPrinterIp"));
    _printerIpController->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _printerIpController->setParent(this);
    rebuild();
    // The task is not awaited: _load runs up to its first suspension here, having drawn the
    // loading state, and finishes later on its own.
    _load();
}

FiscalConfigSection::~FiscalConfigSection() = default;

QString FiscalConfigSection::printerIp() const { return _printerIpController->text(); }
QString FiscalConfigSection::matricola() const { return _matricolaController->text(); }

// The order queued, submitted, failed is fixed: rebuild(), _pushAde and _verifyAdePush pick the
// counts by index. None means that no counts are held, which differs from three zeros.
std::optional<QList<int>> FiscalConfigSection::adeCounts() const {
    if (!_adeCounts) return std::nullopt;
    return QList<int>{_adeCounts->value(QStringLiteral("queued")).toInt(), _adeCounts->value(QStringLiteral("submitted")).toInt(),
                      _adeCounts->value(QStringLiteral("failed")).toInt()};
}

// Changes the choice in memory only; nothing is sent until _save. The rebuild is needed because
// the printer fields and the state of the serial number input depend on the provider.
void FiscalConfigSection::chooseProvider(const QString& key) {
    _provider = key.isEmpty() ? QStringLiteral("none") : key;
    rebuild();
}

void FiscalConfigSection::chooseModel(const QString& key) {
    _printerModel = key.isEmpty() ? QStringLiteral("epson_fp90") : key;
    rebuild();
}

// Reads the configuration, which is required, and then the AdE summary, which is optional. Results
// are gathered in locals and copied to the members together after both replies, so a load that has
// been overtaken leaves none of its values behind.
QCoro::Task<void> FiscalConfigSection::_load() {
    QPointer<FiscalConfigSection> self(this);
    // Each load takes a number and goes on only while it is the latest. If load 2 starts while
    // load 1 is waiting, load 1 finds m_loads at 2 when its reply arrives and returns without a
    // change; clearing _loading is then left to load 2.
    const quint64 load = ++m_loads;
    _loading = true;
    _loadError.reset();
    rebuild();
    // The local shared pointer keeps the service alive across both requests, even if the section
    // is destroyed meanwhile.
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QJsonObject config;
    try {
        QCoro::Task<QJsonObject> asked = service->getFiscalProviderConfig();
        config = co_await std::move(asked);
    } catch (...) {
        if (!self || load != self->m_loads) co_return;
        self->_loading = false;
        self->_loadError = apiErrorText(std::current_exception());
        self->rebuild();
        co_return;
    }
    if (!self || load != self->m_loads) co_return;
    // "none" heads the list whatever the backend answers, so a gym can be set back to having no
    // provider.
    QList<Choice> choices{{QStringLiteral("none"), QStringLiteral("Nessuno (esente)")}};
    // A missing or malformed list gives an empty array and entries that are not objects are
    // skipped. An entry without a label shows its key, and one without either shows "?".
    for (const QJsonValue& v : config.value(QStringLiteral("available_providers")).toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject p = v.toObject();
        const QString key = p.contains(QStringLiteral("key")) ? json::textOf(p.value(QStringLiteral("key"))) : QString();
        QString label = p.contains(QStringLiteral("label")) ? json::textOf(p.value(QStringLiteral("label"))) : QString();
        if (label.isEmpty()) label = key.isEmpty() ? QStringLiteral("?") : key;
        choices.append({key, label});
    }
    QString ip;
    QString model = QStringLiteral("epson_fp90");
    const QJsonValue masked = config.value(QStringLiteral("fiscal_provider_config_masked"));
    if (masked.isObject()) {
        const QJsonObject m = masked.toObject();
        const QString shownIp = m.contains(QStringLiteral("printer_ip")) ? json::textOf(m.value(QStringLiteral("printer_ip"))) : QString();
        // The configuration comes back masked, and "***" stands in place of an address. The input
        // is left empty then, so that the stars are neither shown as an address nor sent back by
        // _save.
        if (shownIp != QLatin1String("***")) ip = shownIp;
        const QString shownModel = m.contains(QStringLiteral("printer_model")) ? json::textOf(m.value(QStringLiteral("printer_model"))) : QString();
        // Only a model from printerModels() is taken over; a missing or unknown one leaves
        // "epson_fp90", so the dropdown has an entry to select.
        for (const Choice& c : printerModels())
            if (c.key == shownModel) model = shownModel;
    }
    std::optional<QJsonObject> counts;
    std::optional<QString> last;
    // A failed summary is swallowed on purpose of the form: counts and last stay empty, the AdE
    // panel is not drawn and the configuration can still be edited.
    try {
        QCoro::Task<QJsonObject> asked = service->fiscalAdeSummary();
        const QJsonObject summary = co_await std::move(asked);
        const QJsonValue c = summary.value(QStringLiteral("counts"));
        if (c.isObject()) {
            const QJsonObject o = c.toObject();
            counts = QJsonObject{{QStringLiteral("queued"), int(json::intOr(o, QLatin1StringView("queued"), 0))},
                                 {QStringLiteral("submitted"), int(json::intOr(o, QLatin1StringView("submitted"), 0))},
                                 {QStringLiteral("failed"), int(json::intOr(o, QLatin1StringView("failed"), 0))}};
        }
        const QJsonValue at = summary.value(QStringLiteral("last_submitted_at"));
        if (!at.isUndefined() && !at.isNull()) last = json::textOf(at);
    } catch (...) {
    }
    // The second request was another suspension, so the widget and the load number are tested once
    // more before the first member is written.
    if (!self || load != self->m_loads) co_return;
    const QJsonValue provider = config.value(QStringLiteral("fiscal_provider"));
    self->_provider = provider.isUndefined() || provider.isNull() ? QStringLiteral("none") : json::textOf(provider);
    const QJsonValue serial = config.value(QStringLiteral("fiscal_rt_matricola"));
    // The stored values replace what the two inputs hold, including text typed but not yet saved.
    // This also happens on the reloads after a transmission and during a check.
    self->_matricolaController->setText(serial.isUndefined() || serial.isNull() ? QString() : json::textOf(serial));
    self->_printerIpController->setText(ip);
    self->_printerModel = model;
    self->_providers = choices;
    // Assigned even when empty, so that a summary without counts does not leave the figures of an
    // earlier load on screen.
    self->_adeCounts = counts;
    self->_lastSubmittedAt = last;
    self->_loading = false;
    self->rebuild();
}

// Sends provider, serial number and, for "local_app" alone, the printer's address and model. With
// another provider the configuration stays empty and the address is not checked. The form is not
// read again afterwards: it keeps what was entered.
QCoro::Task<void> FiscalConfigSection::_save() {
    if (_saving) co_return;
    QPointer<FiscalConfigSection> self(this);
    std::optional<QJsonObject> config;
    if (_provider == QLatin1String("local_app")) {
        const QString ip = _printerIpController->text().trimmed();
        // No address, or not an address: nothing is sent, the stored one stays.
        if (!isIpv4Address(ip)) {
            showAppToast(this, QStringLiteral("Inserisci l'indirizzo IP della stampante"), ToastOptions::errorIf(true));
            co_return;
        }
        config = QJsonObject{{QStringLiteral("printer_ip"), ip}, {QStringLiteral("printer_model"), _printerModel}};
    }
    const QString serial = _matricolaController->text().trimmed();
    // Set only after the address check, because that check returns early and would otherwise leave
    // the button busy for good.
    _saving = true;
    rebuild();
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    try {
        // An input that is blank after trimming goes out as no serial number rather than as an
        // empty text.
        QCoro::Task<QJsonObject> sent =
            service->saveFiscalProviderConfig(config, _provider, serial.isEmpty() ? std::nullopt : std::optional<QString>(serial));
        co_await std::move(sent);
        if (self) showAppToast(self, QStringLiteral("Configurazione cassa fiscale salvata"));
    } catch (...) {
        if (self) showAppToast(self, QStringLiteral("Errore salvataggio: ") + apiErrorText(std::current_exception()), ToastOptions::errorIf(true));
    }
    // Success and failure meet here, so the button becomes usable again in both cases.
    if (!self) co_return;
    self->_saving = false;
    self->rebuild();
}

// Sweeps the network for printers and shows the progress through rebuild(). It ends with a list in
// _discovered or with a text in _scanMessage; both are cleared at the start, so an old result does
// not stand beside a running scan.
QCoro::Task<void> FiscalConfigSection::_scanForPrinter() {
    if (_scanning) co_return;
    QPointer<FiscalConfigSection> self(this);
    _scanning = true;
    _scanDone = 0;
    // A total of zero means that the sweep has not reported yet: the button shows "Scansione..."
    // and is busy until the first progress call brings a total.
    _scanTotal = 0;
    _discovered.clear();
    _scanMessage.reset();
    rebuild();
    // The discovery object lives in the coroutine's frame, so it stays valid while the sweep it
    // started is awaited.
    RtPrinterDiscovery discovery(m_probe);
    try {
        // The sweep may report after the section is gone, so the callback tests the QPointer
        // itself and does not rely on the checks further down.
        QCoro::Task<QList<DiscoveredPrinter>> swept = discovery.scan([self](int done, int total) {
            if (!self) return;
            self->_scanDone = done;
            self->_scanTotal = total;
            self->rebuild();
        });
        const QList<DiscoveredPrinter> found = co_await std::move(swept);
        if (!self) co_return;
        self->_discovered = found;
        if (found.isEmpty())
            self->_scanMessage = QStringLiteral("Nessuna stampante trovata sulla rete. Verifica che sia accesa e collegata via cavo Ethernet, poi riprova.");
    } catch (const RtDiscoveryException& e) {
        if (!self) co_return;
        self->_scanMessage = e.message;
    } catch (...) {
        if (!self) co_return;
        self->_scanMessage = QStringLiteral("Errore durante la scansione: ") + apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    self->_scanning = false;
    self->rebuild();
}

// Fills in the address and the model of a found printer; they are stored only when the user saves.
// The callers pass their own copy of the printer, not an element of _discovered, so clearing the
// list does not invalidate the reference. The printer is read before rebuild(), which replaces the
// row that holds the copy.
void FiscalConfigSection::_useDiscovered(const DiscoveredPrinter& printer) {
    _printerIpController->setText(printer.ip);
    _printerModel = printer.model;
    _discovered.clear();
    _scanMessage.reset();
    rebuild();
}

// Asked of the intent store each time and not copied into a member, so the buttons and the guards
// follow a mark as soon as the store changes.
bool FiscalConfigSection::adePushUnknown() const { return m_container.read(moneyIntentsProvider)->unknown(adePushIntent()); }

// Transmits the queued receipts to AdE. It refuses to start while another push or a check is
// running, and also while the outcome of an earlier push is unknown, since sending again could
// transmit the same receipts twice.
QCoro::Task<void> FiscalConfigSection::_pushAde() {
    if (_pushingAde || adePushUnknown()) co_return;
    QPointer<FiscalConfigSection> self(this);
    _pushingAde = true;
    rebuild();
    // Held for the whole coroutine, because send() below receives the store as a bare pointer.
    const std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);
    // What the summary showed before: "Verifica" tells from it whether the push took effect.
    const QList<int> counts = adeCounts().value_or(QList<int>{0, 0, 0});
    // Recorded before sending: once the request is out, the backend's figures may already have
    // changed and could no longer serve as the starting point. Without loaded counts the record
    // holds zeros, and without a last transmission an empty text.
    store->begin(adePushIntent(), QJsonObject{{QStringLiteral("queued"), counts.value(0)},
                                              {QStringLiteral("submitted"), counts.value(1)},
                                              {QStringLiteral("last_submitted_at"), _lastSubmittedAt.value_or(QString())}});
    QCoro::Task<money_intents::Answer> sending = money_intents::send(m_container.read(apiClientProvider), store.get(), QStringLiteral("POST"),
                                                                     QStringLiteral("/api/owner/fiscal-ade-push"), adePushIntent(), QJsonObject());
    const money_intents::Answer answer = co_await std::move(sending);
    if (!self) co_return;
    self->_pushingAde = false;
    if (answer.confirmed()) {
        const QJsonObject reply = answer.reply;
        const QJsonValue s = reply.value(QStringLiteral("status"));
        // A confirmed answer only means that the backend replied. Any status but "submitted" is
        // shown as an error, and a missing one reads "unknown".
        const QString status = s.isUndefined() || s.isNull() ? QStringLiteral("unknown") : json::textOf(s);
        const qint64 rows = json::intOr(reply, QLatin1StringView("rows_updated"), 0);
        if (status == QLatin1String("submitted"))
            showAppToast(self, QStringLiteral("Corrispettivi trasmessi: %1 scontrini inviati ad AdE").arg(rows));
        else
            showAppToast(self, QStringLiteral("Risposta provider: ") + status, ToastOptions::errorIf(true));
        // The reload fetches the new counts and draws the form itself, so no rebuild() is needed
        // on this path.
        self->_load();
        co_return;
    }
    if (answer.unknown())
        showAppToast(self,
                     money_intents::unknownTitle() +
                         QString::fromUtf8(": la trasmissione potrebbe essere già avvenuta. Premi «Verifica» per rileggere i corrispettivi "
                                           "(non verranno trasmessi due volte)."),
                     ToastOptions::errorIf(true));
    else
        showAppToast(self, QStringLiteral("Errore trasmissione AdE: ") + answer.detail, ToastOptions::errorIf(true));
    // Draws the panel again with _pushingAde cleared; adePushUnknown() then decides whether
    // "Verifica" or the transmit button appears.
    self->rebuild();
}

// Settles a push whose outcome is unknown by loading the figures again and comparing them with
// those recorded by _pushAde. It sends no transmission itself.
QCoro::Task<void> FiscalConfigSection::_verifyAdePush() {
    if (_pushingAde || !adePushUnknown()) co_return;
    QPointer<FiscalConfigSection> self(this);
    const std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);
    // Taken before the reload, since the store may change while this coroutine waits.
    const std::optional<MoneyIntentStore::Intent> held = store->find(adePushIntent());
    // The flag is shared with _pushAde, so a push and a check cannot run at the same time.
    _pushingAde = true;
    rebuild();
    QCoro::Task<void> loading = _load();
    co_await std::move(loading);
    if (!self) co_return;
    self->_pushingAde = false;
    const std::optional<QList<int>> now = self->adeCounts();
    // No verdict without a recorded starting point, without counts, or when the store no longer
    // marks the push as unknown. The store is left as it is then.
    if (!held || !now || !store->unknown(adePushIntent())) {
        showAppToast(self, QStringLiteral("Verifica non riuscita: l'esito della trasmissione è ancora non confermato. Riprova tra poco."),
                     ToastOptions::errorIf(true));
        self->rebuild();
        co_return;
    }
    const QJsonObject before = held->before;
    // One sign is enough. With 5 queued and 20 submitted before, 0 and 25 now show a push that
    // took effect; 5 and 20 with the same last transmission show one that did not.
    const bool fewerQueued = now->value(0) < before.value(QLatin1String("queued")).toInt();
    const bool moreSent = now->value(1) > before.value(QLatin1String("submitted")).toInt();
    // Tests for a different text, not for a later time. An absent value becomes an empty text, as
    // it did when recorded, so none before and none now count as equal.
    const bool newerLast = self->_lastSubmittedAt.value_or(QString()) != before.value(QLatin1String("last_submitted_at")).toString();
    if (fewerQueued || moreSent || newerLast) {
        store->resolve(adePushIntent());
        showAppToast(self, QStringLiteral("Verificato: i corrispettivi risultano trasmessi."));
    } else {
        store->markNotApplied(adePushIntent());
        showAppToast(self, QStringLiteral("Verificato: la trasmissione non risulta avvenuta. Puoi trasmettere di nuovo."));
    }
    self->rebuild();
}

// Keeps one connection at most. rebuild() calls this each time it draws the printing desk row, and
// without the early return every call would add another handler to the same object. Null ends the
// watch.
void FiscalConfigSection::watchDeskClaims(FiscalDeskClaims* claims) {
    if (m_watchedClaims == claims) return;
    // Drops every connection from the old object to this section, so claims of a gym left behind
    // cause no more redraws.
    if (m_watchedClaims) disconnect(m_watchedClaims, nullptr, this, nullptr);
    m_watchedClaims = claims;
    if (!claims) return;
    QPointer<FiscalConfigSection> self(this);
    // The bare pointer may be captured: Qt removes the connection when the claims object is
    // destroyed, so the handler cannot run after that.
    connect(claims, &FiscalDeskClaims::changed, this, [self, claims] {
        if (!self) return;
        const auto holder = claims->heldElsewhere(FiscalDeskClaims::printingDeskSubject());
        // Drawn again only when the printing desk shown changes (not at every print).
        if ((holder ? holder->name : QString()) == self->m_shownPrintingDesk) return;
        // Queued, so the form is replaced from the event loop and not in the middle of the signal,
        // where rebuild() could alter the very connection being served.
        QMetaObject::invokeMethod(
            self, [self] { if (self) self->rebuild(); }, Qt::QueuedConnection);
    });
}

// Draws the form from the members. The callbacks capture the QPointer and not the bare object, so
// a late one does nothing once the section is gone. The order of the blocks below is their order
// on screen.
void FiscalConfigSection::rebuild() {
    QPointer<FiscalConfigSection> self(this);
    // The two inputs live across rebuilds: they keep what is typed.
    QVBoxLayout* column = startFiscalForm({.section = this,
                                           .sectionColumn = m_column,
                                           .kept = {_matricolaController, _printerIpController},
                                           .loading = _loading,
                                           .error = _loadError,
                                           .retry = [self] {
                                               if (self) self->_load();
                                           },
                                           .spinnerName = QStringLiteral("fiscalConfigLoading"),
                                           .spinnerAlignment = Qt::AlignLeft},
                                          m_content);
    // Without a column there is no form to fill, and the rest is left out until the next rebuild.
    if (!column) return;
    column->addWidget(sectionCaption(QStringLiteral("Provider RT")));
    QList<AppDropdownItem> items;
    // Tells whether the chosen provider is among those offered. If not, the box shows "none" while
    // _provider keeps its value, and the parts of the form below still follow _provider.
    bool known = false;
    for (const Choice& c : _providers) {
        items.append({c.key, c.label});
        known = known || c.key == _provider;
    }
    auto* providerBox = new AppDropdown(known ? _provider : QStringLiteral("none"), items, [self](const QVariant& v) {
        if (self) self->chooseProvider(v.toString());
    });
    providerBox->setObjectName(QStringLiteral("fiscalProvider"));
    providerBox->setAccessibleName(QStringLiteral("Provider RT"));  // the fields are read by their captions
    column->addWidget(providerBox);
    column->addWidget(sectionCaption(QStringLiteral("Matricola RT (AdE)")));
    // Without a provider the serial number cannot be typed, and the placeholder says why. The text
    // already in the input is not cleared, so it is back in use when a provider is chosen.
    const bool none = _provider == QLatin1String("none");
    _matricolaController->setEnabled(!none);
    _matricolaController->setAccessibleName(QStringLiteral("Matricola RT (AdE)"));
    _matricolaController->setPlaceholderText(none ? QStringLiteral("Seleziona un provider per inserire la matricola")
                                                  : QStringLiteral("es. AT001234567"));
    _matricolaController->setParent(m_content);
    // QWidget::setParent hides the widget, so a kept input has to be shown again after each move
    // into new content. The address input below follows the same rule.
    _matricolaController->show();
    column->addWidget(_matricolaController);
    if (_provider == QLatin1String("local_app")) {
        const QColor blue(0x25, 0x63, 0xEB);
        auto* note = new TintedBox({.fill = sectionTint(blue, 0.08), .border = sectionTint(blue, 0.25), .borderWidth = 1, .radius = 10});
        auto* noteLine = new QHBoxLayout(note);
        noteLine->setContentsMargins(px(10), px(8), px(10), px(8));
        noteLine->setSpacing(px(8));
        noteLine->addWidget(new AppGlyphIcon(AppIcons::receiptText, 16, blue, note), 0, Qt::AlignTop);
        noteLine->addWidget(sectionText(QStringLiteral("Stampante locale alla cassa — l'app desktop riceverà gli scontrini in coda e li stamperà sul "
                                                       "dispositivo configurato."),
                                        12, 400, ClientColors::textPrimary()),
                            1);
        column->addWidget(note);
        column->addWidget(sectionCaption(QStringLiteral("Modello stampante")));
        QList<AppDropdownItem> models;
        for (const Choice& c : printerModels()) models.append({c.key, c.label});
        auto* modelBox = new AppDropdown(_printerModel, models, [self](const QVariant& v) {
            if (self) self->chooseModel(v.toString());
        });
        modelBox->setObjectName(QStringLiteral("fiscalPrinterModel"));
        modelBox->setAccessibleName(QStringLiteral("Modello stampante"));
        column->addWidget(modelBox);
        column->addWidget(sectionCaption(QStringLiteral("Indirizzo IP stampante (LAN)")));
        auto* ipLine = new QHBoxLayout();
        _printerIpController->setParent(m_content);
        _printerIpController->setAccessibleName(QStringLiteral("Indirizzo IP stampante (LAN)"));
        _printerIpController->show();
        ipLine->addWidget(_printerIpController, 1);
        QString scanLabel = QStringLiteral("Trova il mio IP");
        // Once the total is known the label counts along, for instance "Scansione 12/50"; before
        // that there is nothing to count.
        if (_scanning) scanLabel = _scanTotal > 0 ? QStringLiteral("Scansione %1/%2").arg(_scanDone).arg(_scanTotal) : QStringLiteral("Scansione...");
        // An empty function makes the button inert while a scan runs; _scanForPrinter has its own
        // guard as well.
        auto* scan = new AppActionButton(scanLabel, _scanning ? std::function<void()>() : std::function<void()>([self] {
            if (self) self->_scanForPrinter();
        }));
        scan->setObjectName(QStringLiteral("fiscalScan"));
        scan->setTone(AppColors::primary(), AppToneStyle::text);
        if (!_scanning) scan->setIcon(AppIcons::search);
        // Busy only until the first progress report, after which the counting label shows that the
        // scan is moving.
        scan->setBusy(_scanning && _scanTotal == 0);
        ipLine->addWidget(scan);
        column->addLayout(ipLine);
        if (!_discovered.isEmpty()) {
            const QColor green(0x22, 0xC5, 0x5E);
            auto* box = new TintedBox({.fill = sectionTint(green, 0.08), .border = sectionTint(green, 0.3), .borderWidth = 1, .radius = 10});
            box->setObjectName(QStringLiteral("fiscalDiscovered"));
            auto* list = new QVBoxLayout(box);
            list->setContentsMargins(px(10), px(8), px(10), px(8));
            list->setSpacing(px(6));
            list->addWidget(sectionText(_discovered.size() == 1 ? QStringLiteral("Trovata 1 stampante")
                                                                : QStringLiteral("Trovate %1 stampanti").arg(_discovered.size()),
                                        12, 700, ClientColors::textPrimary(), QStringLiteral("fiscalDiscoveredTitle")));
            for (const DiscoveredPrinter& p : _discovered) {
                // The printer is copied into the callback, because _useDiscovered clears
                // _discovered while the callback is running. A tap on the row does the same as its
                // "Usa" button.
                auto* row = new KitTapRow([self, p] {
                    if (self) self->_useDiscovered(p);
                });
                row->setObjectName(QStringLiteral("fiscalDiscoveredRow"));
                row->setProperty("ip", p.ip);
                row->setLook(Qt::transparent, Qt::transparent, 8);
                auto* line = new QHBoxLayout(row);
                line->setContentsMargins(px(4), px(4), px(4), px(4));
                line->setSpacing(px(10));
                auto* icon = new AppGlyphIcon(AppIcons::receiptText, 16, green, row);
                // The icon and the two labels let mouse events through, so that a press on them
                // reaches the row beneath.
                icon->setAttribute(Qt::WA_TransparentForMouseEvents);
                line->addWidget(icon);
                auto* texts = new QVBoxLayout();
                QLabel* ip = sectionText(p.ip, 13, 700, ClientColors::textPrimary());
                ip->setAttribute(Qt::WA_TransparentForMouseEvents);
                QLabel* label = sectionText(p.label, 11, 400, ClientColors::textSecondary());
                label->setAttribute(Qt::WA_TransparentForMouseEvents);
                texts->addWidget(ip);
                texts->addWidget(label);
                line->addLayout(texts, 1);
                auto* use = new AppActionButton(QStringLiteral("Usa"), [self, p] {
                    if (self) self->_useDiscovered(p);
                });
                use->setObjectName(QStringLiteral("fiscalUseDiscovered"));
                use->setTone(AppColors::primary(), AppToneStyle::text);
                line->addWidget(use);
                list->addWidget(row);
            }
            column->addWidget(box);
        }
        // The message and the list of found printers exclude each other; this box is for a scan
        // that found nothing or failed.
        if (_scanMessage && _discovered.isEmpty()) {
            const QColor orange(0xF9, 0x73, 0x16);
            auto* box = new TintedBox({.fill = sectionTint(orange, 0.10), .border = sectionTint(orange, 0.35), .borderWidth = 1, .radius = 10});
            box->setObjectName(QStringLiteral("fiscalScanMessage"));
            auto* line = new QHBoxLayout(box);
            line->setContentsMargins(px(10), px(8), px(10), px(8));
            line->setSpacing(px(8));
            line->addWidget(new AppGlyphIcon(AppIcons::warning, 16, orange, box), 0, Qt::AlignTop);
            line->addWidget(sectionText(*_scanMessage, 12, 400, ClientColors::textPrimary(), QStringLiteral("fiscalScanMessageText")), 1);
            column->addWidget(box);
        }
    }
    if (_provider == QLatin1String("local_app")) {
        // One computer of the gym prints the receipts in the queue by itself; the choice lives on this computer.
        std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
        const std::optional<QString> gym = service ? service->api().activeGymId() : std::nullopt;
        // The choice of the printing desk is kept per gym, so without an active gym there is no
        // row to show.
        if (gym && !gym->isEmpty()) {
            // What the gym's other computers say on the shared channel: another one may hold the place.
            FiscalDeskClaims* claims = FiscalDeskClaims::active();
            // Claims that belong to another gym say nothing about this one and are treated as
            // absent. The call below then receives null and ends an earlier watch.
            if (claims && claims->gymId() != *gym) claims = nullptr;
            watchDeskClaims(claims);
            const std::optional<FiscalDeskClaims::Desk> elsewhere =
                claims ? claims->heldElsewhere(FiscalDeskClaims::printingDeskSubject()) : std::nullopt;
            // Remembered for the handler in watchDeskClaims, which compares the current holder's
            // name with it to decide whether to draw again.
            m_shownPrintingDesk = elsewhere ? elsewhere->name : QString();
            // This computer's own choice counts only while no other desk holds the place: a stored
            // "on" here still shows as off when another computer is printing.
            const bool here = !elsewhere && FiscalPrintingDesk().isPrintingDesk(*gym);
            // A desk may have no name; the texts then speak of "un'altra postazione".
            const QString holder = elsewhere ? (elsewhere->name.isEmpty() ? QStringLiteral("un'altra postazione") : elsewhere->name) : QString();
            auto* deskRow = new QWidget();
            deskRow->setObjectName(QStringLiteral("fiscalPrintingDesk"));
            auto* line = new QHBoxLayout(deskRow);
            line->setContentsMargins(0, px(4), 0, px(4));
            line->setSpacing(px(10));
            auto* texts = new QVBoxLayout();
            texts->setSpacing(px(2));
            const QString title = elsewhere ? QStringLiteral("Stampa automatica su «") + holder + QStringLiteral("»")
                                  : here    ? QStringLiteral("Stampa automatica su questa postazione")
                                            : QStringLiteral("Stampa automatica su un'altra postazione");
            const QString text =
                elsewhere ? QStringLiteral("Gli scontrini in coda escono dalla postazione «") + holder +
                                QStringLiteral("». Per stampare qui, disattiva prima la stampa automatica su quella postazione.")
                : here ? QStringLiteral("Gli scontrini in coda escono su questa stampante. Tieni attiva una sola postazione per palestra.")
                       : QStringLiteral("Attiva per stampare qui gli scontrini in coda (una sola postazione per palestra).");
            texts->addWidget(sectionText(title, 13, 600, ClientColors::textPrimary(), QStringLiteral("fiscalPrintingDeskTitle")));
            texts->addWidget(sectionText(text, 12, 400, ClientColors::textSecondary(), QStringLiteral("fiscalPrintingDeskText")));
            line->addLayout(texts, 1);
            auto* toggle = new AppSwitch(here, deskRow);
            toggle->setObjectName(QStringLiteral("fiscalPrintingDeskSwitch"));
            toggle->setAccessibleName(QStringLiteral("Stampa automatica su questa postazione"));
            // While another desk holds the place the switch cannot be moved here, and its
            // description names the holder for screen readers.
            if (elsewhere) {
                toggle->setEnabled(false);
                toggle->setAccessibleDescription(QStringLiteral("Attiva sulla postazione ") + holder);
            }
            // The row can stay on screen longer than the claims object exists, so the callback
            // holds it weakly and skips the test once it is gone.
            QPointer<FiscalDeskClaims> watched(claims);
            // The gym id is copied when the row is drawn, so a press applies to the gym shown even
            // if the active gym has changed since. Switching off skips the test for another
            // holder.
            toggle->setOnToggled([self, gymId = *gym, watched](bool on) {
                if (!self) return;
                // Taken by another computer since the page was drawn: not here.
                if (on && watched) {
                    if (const auto other = watched->heldElsewhere(FiscalDeskClaims::printingDeskSubject())) {
                        showAppToast(self, QStringLiteral("La stampa automatica è già attiva su «") + other->name +
                                               QStringLiteral("»: disattivala lì prima di attivarla qui."),
                                     ToastOptions::errorIf(true));
                        // The press was refused, so the form is drawn again to show the real
                        // holder; queued, because this still runs inside the switch's own handler.
                        QMetaObject::invokeMethod(
                            self, [self] { if (self) self->rebuild(); }, Qt::QueuedConnection);
                        return;
                    }
                }
                if (!FiscalPrintingDesk().set(gymId, on)) {
                    showAppToast(self, QStringLiteral("Impossibile salvare la scelta su questo computer"), ToastOptions::errorIf(true));
                    return;
                }
                showAppToast(self, on ? QStringLiteral("Questa postazione stamperà gli scontrini automatici dalla prossima apertura della console")
                                      : QStringLiteral("Stampa automatica disattivata su questa postazione"));
                // Not from inside the switch's own press: the rebuild replaces it.
                QMetaObject::invokeMethod(
                    self, [self] { if (self) self->rebuild(); }, Qt::QueuedConnection);
            });
            line->addWidget(toggle, 0, Qt::AlignVCenter);
            column->addWidget(deskRow);
        }
    }
    auto* save = new AppActionButton(_saving ? QStringLiteral("Salvataggio...") : QStringLiteral("Salva configurazione RT"),
                                     _saving ? std::function<void()>() : std::function<void()>([self] {
                                         if (self) self->_save();
                                     }));
    save->setObjectName(QStringLiteral("fiscalSave"));
    save->setTone(AppColors::primary(), AppToneStyle::outlined);
    if (!_saving) save->setIcon(AppIcons::save);
    save->setBusy(_saving);
    save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(save);
    const std::optional<QList<int>> counts = adeCounts();
    // The panel appears only when there is something to report: with 0, 0 and 0, or with no counts
    // loaded, it is left out.
    if (counts && (counts->at(0) + counts->at(1) + counts->at(2)) > 0) {
        auto* panel = new QWidget();
        panel->setObjectName(QStringLiteral("fiscalAdePanel"));
        auto* p = new QVBoxLayout(panel);
        p->setContentsMargins(0, px(8), 0, 0);
        p->setSpacing(px(8));
        auto* head = new QHBoxLayout();
        head->addWidget(new AppGlyphIcon(AppIcons::archiveBook, 14, ClientColors::textSecondary(), panel));
        head->addWidget(ui::text(QStringLiteral("CORRISPETTIVI ADE"), ui::TextStyle::of(11, 800, ClientColors::textSecondary())), 1);
        p->addLayout(head);
        auto* badges = new QHBoxLayout();
        badges->setSpacing(px(8));
        badges->addWidget(adeCountBadge(QStringLiteral("In coda"), counts->at(0), QColor(0xB4, 0x53, 0x09)));
        badges->addWidget(adeCountBadge(QStringLiteral("Trasmessi"), counts->at(1), QColor(0x22, 0xC5, 0x5E)));
        badges->addWidget(adeCountBadge(QStringLiteral("Falliti"), counts->at(2), QColor(0xEF, 0x44, 0x44)));
        badges->addStretch(1);
        p->addLayout(badges);
        if (_lastSubmittedAt && !_lastSubmittedAt->isEmpty())
            p->addWidget(sectionText(QStringLiteral("Ultima trasmissione: ") + *_lastSubmittedAt, 11, 400, ClientColors::textTertiary(),
                                     QStringLiteral("fiscalAdeLast")));
        // An unknown outcome takes precedence over the transmit button: even with receipts queued,
        // only "Verifica" is offered until the earlier push is settled.
        if (adePushUnknown()) {
            p->addWidget(sectionText(money_intents::unknownTitle() +
                                         QString::fromUtf8(": la trasmissione potrebbe essere già avvenuta. «Verifica» rilegge i corrispettivi."),
                                     12, 600, ClientColors::warning(), QStringLiteral("fiscalAdeUnconfirmed")));
            auto* verify = new AppActionButton(_pushingAde ? QString::fromUtf8("Verifica in corso…") : money_intents::verifyLabel(),
                                               _pushingAde ? std::function<void()>() : std::function<void()>([self] {
                                                   if (self) self->_verifyAdePush();
                                               }));
            verify->setObjectName(QStringLiteral("fiscalAdeVerify"));
            verify->setTone(QColor(0xB4, 0x53, 0x09), AppToneStyle::outlined);
            verify->setBusy(_pushingAde);
            verify->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            p->addWidget(verify);
        } else if (counts->at(0) > 0) {
            // Offered only with receipts in the queue: 0 queued and 12 submitted show the badges
            // alone. _pushingAde makes the button inert while the request is out.
            auto* push = new AppActionButton(_pushingAde ? QStringLiteral("Trasmissione in corso...") : QStringLiteral("Trasmetti ora corrispettivi ad AdE"),
                                             _pushingAde ? std::function<void()>() : std::function<void()>([self] {
                                                 if (self) self->_pushAde();
                                             }));
            push->setObjectName(QStringLiteral("fiscalAdePush"));
            push->setTone(QColor(0x16, 0xA3, 0x4A), AppToneStyle::outlined);
            push->setBusy(_pushingAde);
            push->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            p->addWidget(push);
        }
        column->addWidget(panel);
    }
}
