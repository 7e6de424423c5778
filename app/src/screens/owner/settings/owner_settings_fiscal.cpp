// The "Fiscale" and "Team" pages of the owner settings: the fiscal data card
// with the export for the accountant, the payment mode card, and the
// trainers' commission rates.

#include "screens/owner/settings/owner_settings_content.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/gym_providers.h"
#include "providers/owner_service_provider.h"
#include "providers/staff_data_providers.h"
#include "screens/owner/settings/owner_settings_rules.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "utils/person_name.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/date_picker.h"
#include "widgets/layout.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/receipts/receipt_printer_tile.h"
#include "widgets/tinted_box.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSaveFile>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// Works on its own copy of c, so the caller's colour keeps its alpha. alpha runs from 0 (clear) to
// 1 (opaque): 0.10 gives the faint fill behind the chosen regime tile.
QColor fiscalCardTint(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// Builds a text label for the cards. Word wrap is on because the sentences are longer than a
// narrow window. The object name is set only when one is given, for labels that must be found
// again, such as taxDisclosureText.
QLabel* fiscalCardText(const QString& text, double size, int weight, const QColor& color, const QString& name = QString()) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    l->setWordWrap(true);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

// One tax regime on offer. The key is what goes to the backend as tax_regime and what _taxRegime
// is compared with, so changing a key changes stored data; the label is screen text and may be
// reworded freely.
struct RegimeChoice {
    const char* key;
    const char* label;
};
// The order here is the order of the tiles on the card. Keys must stay plain ASCII, since they are
// read as Latin-1, while the labels hold accented letters and a long dash and are read as UTF-8.
const RegimeChoice kRegimes[] = {
    {"srl", "S.r.l. / S.p.A. (società di capitali)"},
    {"sas", "S.a.s. / S.n.c. (società di persone)"},
    {"asd", "ASD — Associazione Sportiva Dilettantistica"},
    {"ssd", "SSD — Società Sportiva Dilettantistica"},
    {"forfettario", "Regime forfettario (ditta individuale)"},
    {"other", "Altro / da definire"},
};

// A tile of a one-of-several choice (the tax regime, the payment mode): a
// radio button for assistive technology, checked while it is the one in
// force. Space or Enter chooses it, as a tap does; the arrow keys move the
// keyboard focus to the group's tile before or after it without choosing
// (a choice is a save), and stop at the ends.
class FiscalChoiceTile : public KitTapRow {
public:
    // The checked state is fixed when the tile is made and has no setter. A new choice shows
    // because the save methods change the member and rebuild, which makes new tiles.
    FiscalChoiceTile(bool checked, std::function<void()> onPressed) : KitTapRow(std::move(onPressed)), m_checked(checked) {}

    // Together with accessibleChecked this lets a screen reader announce the tile as a radio
    // button that is on or off. Without it the state would be carried by colour and the tick mark
    // alone.
    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
    std::optional<bool> accessibleChecked() const override { return m_checked; }

protected:
    // Handles the four arrow keys and leaves other keys to KitTapRow, which also does the
    // choosing. Down and Right step by +1, Up and Left by -1. Moving calls setFocus and not the
    // tap callback, so walking through the tiles sends nothing to the backend.
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        const int step = key == Qt::Key_Down || key == Qt::Key_Right ? 1 : key == Qt::Key_Up || key == Qt::Key_Left ? -1 : 0;
        if (step == 0 || event->modifiers() != Qt::NoModifier) {
            KitTapRow::keyPressEvent(event);
            return;
        }
        event->accept();
        // The group is worked out afresh at each key press from the parent's children: tiles of
        // this class with the same object name that are visible. The shared name is therefore what
        // ties tiles together, and a tile given another name would drop out of arrow movement. The
        // cast is a dynamic_cast because the class has no Q_OBJECT macro, which qobject_cast
        // needs.
        QList<QWidget*> group;
        if (parentWidget())
            for (QObject* child : parentWidget()->children())
                if (auto* tile = dynamic_cast<FiscalChoiceTile*>(child); tile && tile->objectName() == objectName() && tile->isVisible())
                    group << tile;
        // Sorted by vertical position, so the keys follow what is seen on screen and not the order
        // of the child list. Being stable, the sort leaves tiles at the same height in child
        // order.
        std::stable_sort(group.begin(), group.end(), [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
        // With six tiles, Down on the first gives 0 + 1 = 1 and focuses the second. Down on the
        // last gives 6, which equals the size, and Up on the first gives -1; both fail the range
        // check below and the focus stays where it is.
        const qsizetype at = group.indexOf(this) + step;
        if (at >= 0 && at < group.size()) group.at(at)->setFocus(Qt::TabFocusReason);
    }

private:
    bool m_checked;
};

// "12.4" shows as 12, without decimals.
QString wholeRate(double rate) { return QString::number(std::llround(rate)); }

std::optional<double> rateOf(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

// --- fiscal data card --------------------------------------------------------------------------

QWidget* OwnerSettingsContent::_fiscalField(const QString& name, const QString& hint, const std::optional<QString>& stored, const QString& label,
                                            std::function<QCoro::Task<void>(QString)> save, bool numeric) {
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_fieldLabel(label));
    QLineEdit* edit = _buildInput(name, hint, numeric);
    edit->setAccessibleName(label);  // read by the label above it
    // A value that was never set shows as an empty field. This text is also the yardstick for
    // changes: it is captured below, and the field made by the next build takes the newly stored
    // value as its own.
    const QString initial = stored.value_or(QString());
    edit->setText(initial);
    // The save waits for the network, and by the time it resumes the page or the field may have
    // been deleted. The guarded pointers turn null in that case, so they are tested after a wait
    // and not trusted from before it.
    QPointer<OwnerSettingsContent> self(this);
    QPointer<QLineEdit> held(edit);
    // The text the backend last refused. Leaving the field finishes the edit
    // once more (after Return, or the refusal's toast): that same text is not
    // sent again to be refused twice; any change to it is.
    auto refused = std::make_shared<std::optional<QString>>();
    connect(edit, &QLineEdit::editingFinished, this, [self, held, initial, save, label, name, refused] {
        if (!self || !held) return;
        // The trimmed text is what gets compared and sent. If "Ferro" is stored and the owner
        // types "Ferro " with a trailing space, the two are equal and no request goes out.
        const QString text = held->text().trimmed();
        if (text == initial) return;
        if (*refused == text) return;
        // The coroutine is a lambda without captures that takes what it needs as parameters.
        // Parameters passed by value are copied into the coroutine's frame and last across
        // co_await, while captures would live in the temporary lambda, which is gone once the call
        // returns. Holding save in the frame also keeps alive the closure whose own coroutine is
        // waiting.
        [](QPointer<OwnerSettingsContent> self, std::function<QCoro::Task<void>(QString)> save, QString text, QString label,
           QString name, std::shared_ptr<std::optional<QString>> refused) -> QCoro::Task<void> {
            try {
                // Once saved, the field shows the stored value, also while it keeps the focus.
                self->m_showStored = name;
                QCoro::Task<void> sent = save(text);
                co_await std::move(sent);
                // After a success the remembered refusal no longer applies, so a text refused
                // earlier may be sent again. The value sits behind a shared_ptr, so this write is
                // valid even if the field has been deleted meanwhile; that is why it comes before
                // the self checks.
                refused->reset();
                // Cleared only now because save has called rebuild() before finishing, and that
                // call must still find the field's name in m_showStored. The error branch clears
                // it too, so a failed save does not leave the mark behind.
                if (self) self->m_showStored.clear();
                if (self) showAppToast(self, label + QStringLiteral(" aggiornato"));
            } catch (...) {
                // Refused with a reason: the same text would be refused again.
                // A failure without one (no connection) may be tried again.
                if (apiErrorDetail(std::current_exception())) *refused = text;
                if (!self) co_return;
                self->m_showStored.clear();
                showAppToast(self, QStringLiteral("Errore: ") + owner_settings::backendError(std::current_exception()), ToastOptions::errorIf(true));
            }
        }(self, save, text, label, name, refused);
    });
    column->addWidget(edit);
    return box;
}

// Draws the card from the current members: regime tiles, receipt data, price convention and export
// buttons. The handlers change members and call rebuild(); they do not alter these widgets in
// place. A new setting should follow the same path, or its change would be lost at the next build.
QWidget* OwnerSettingsContent::_buildFiscalCard() {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    QPointer<OwnerSettingsContent> self(this);
    // The shared pointer is copied into the save closures, so the service stays alive for a
    // request that is still running when the card is replaced.
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);

    column->addWidget(_sectionTitle(QStringLiteral("Regime Fiscale")));
    column->addWidget(fiscalCardText(QStringLiteral("Indica il regime fiscale della palestra. Determina come l'IVA verrà calcolata sui pagamenti e quali "
                                                    "diciture compariranno su ricevute ed esportazioni per il commercialista."),
                                     12, 400, ClientColors::textSecondary()));
    for (const RegimeChoice& r : kRegimes) {
        const QString key = QLatin1String(r.key);
        // _taxRegime is optional, and an empty optional equals none of the keys. Until a regime
        // has been chosen, no tile is marked.
        const bool selected = _taxRegime == key;
        auto* tile = new FiscalChoiceTile(selected, [self, key] {
            if (self) self->_saveTaxRegime(key);
        });
        // The six tiles share this name, which makes them one group for the arrow keys. The
        // "regime" property below tells them apart.
        tile->setObjectName(QStringLiteral("taxRegimeTile"));
        tile->setProperty("regime", key);
        tile->setProperty("selected", selected);
        tile->setLook(selected ? fiscalCardTint(AppColors::primary(), 0.10) : ClientColors::fg(0.02),
                      selected ? AppColors::primary() : ClientColors::fg(0.08), 10);
        auto* line = new QHBoxLayout(tile);
        line->setContentsMargins(px(12), px(9), px(12), px(9));
        QLabel* t = fiscalCardText(QString::fromUtf8(r.label), 13, selected ? 700 : 500, ClientColors::textPrimary());
        // Lets clicks fall through the label to the tile under it. The tick mark gets the same
        // treatment; otherwise a press on the text or the icon could stop there and choose
        // nothing.
        t->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(t, 1);
        if (selected) {
            auto* mark = new AppGlyphIcon(AppIcons::tickCircle, 16, AppColors::primary(), tile);
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(mark);
        }
        column->addWidget(tile);
    }
    // A missing entry reads as an empty string, and the box is then left out. That is also what
    // happens while a new regime is being saved: _saveTaxRegime blanks the wording until the
    // reload brings the one for the new regime.
    const QString disclosure = _taxRegimeMeta.value(QStringLiteral("disclosure")).toString();
    if (_taxRegime && !disclosure.isEmpty()) {
        auto* box = new TintedBox({.fill = ClientColors::fg(0.03), .border = ClientColors::fg(0.10), .borderWidth = 1, .radius = 10});
        box->setObjectName(QStringLiteral("taxDisclosureBox"));
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(px(12), px(10), px(12), px(10));
        line->setSpacing(px(10));
        line->addWidget(new AppGlyphIcon(AppIcons::documentText, 16, ClientColors::textSecondary(), box), 0, Qt::AlignTop);
        line->addWidget(fiscalCardText(QStringLiteral("Dicitura sui documenti: ") + disclosure, 12, 400, ClientColors::textSecondary(),
                                       QStringLiteral("taxDisclosureText")),
                        1);
        column->addWidget(box);
    }

    column->addWidget(ui::hairline());
    column->addWidget(_sectionTitle(QStringLiteral("Dati Ricevuta")));
    column->addWidget(fiscalCardText(QStringLiteral("Compaiono sull'intestazione delle ricevute generate dall'app. Stripe non espone la P. IVA dopo la "
                                                    "creazione dell'account, quindi va inserita qui."),
                                     12, 400, ClientColors::textSecondary()));
    // Makes the save function for a plain text setting from its backend key and a pointer to the
    // member that mirrors it, so company name, VAT number and address share one body. The member
    // changes after the backend has accepted the text, and a refused value therefore never reaches
    // the page's state.
    auto textSave = [self, service](const char* key, std::optional<QString> OwnerSettingsContent::*field) {
        const QString k = QLatin1String(key);
        return [self, service, k, field](QString text) -> QCoro::Task<void> {
            // An emptied field is sent as an empty string, while the member goes back to nullopt,
            // the same state as a value that was never set.
            QCoro::Task<void> sent = service->updateGymSettings(QJsonObject{{k, text}});
            co_await std::move(sent);
            if (!self) co_return;
            (self.data()->*field) = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
            self->rebuild();
        };
    };
    column->addWidget(_fiscalField(QStringLiteral("fiscalLegalName"), QStringLiteral("Es. Ferro Fitness S.r.l."), _legalBusinessName,
                                   QStringLiteral("Ragione Sociale"), textSave("legal_business_name", &OwnerSettingsContent::_legalBusinessName)));
    column->addWidget(_fiscalField(QStringLiteral("fiscalVatNumber"), QStringLiteral("Es. 12345678901"), _vatNumber, QStringLiteral("Partita IVA"),
                                   textSave("vat_number", &OwnerSettingsContent::_vatNumber), true));
    column->addWidget(_fiscalField(QStringLiteral("fiscalLegalAddress"), QStringLiteral("Es. Via Roma 1, 00100 Roma (RM)"), _legalAddress,
                                   QStringLiteral("Indirizzo Sede Legale"), textSave("legal_address", &OwnerSettingsContent::_legalAddress)));
    // The series keeps the receipt numbers of one owner's gyms apart, so the field and its
    // explanation appear from the second gym on. An owner with a single gym has no other numbering
    // to clash with.
    if (m_container.read(ownerGymsProvider).size() >= 2) {
        column->addWidget(_fiscalField(QStringLiteral("fiscalReceiptSeries"), QStringLiteral("Es. B (vuoto = nessuna serie)"), _receiptSeries,
                                       QStringLiteral("Serie ricevute"), [self, service](QString text) -> QCoro::Task<void> {
                                           // The series is put in capitals before it is sent and
                                           // the same text is stored, so typing "b" sends "B" and
                                           // the rebuilt field and the line under it show "B".
                                           const QString upper = text.toUpper();
                                           QCoro::Task<void> sent = service->updateGymSettings(QJsonObject{{QStringLiteral("receipt_series"), upper}});
                                           co_await std::move(sent);
                                           if (!self) co_return;
                                           self->_receiptSeries = upper;
                                           self->rebuild();
                                       }));
        // Shows the effect on a sample number. With series "B" the line reads "N. 46/B/2026", and
        // with an empty or unset one "N. 46/2026". The 46 and the 2026 are fixed sample text, not
        // the gym's next receipt.
        const QString series = _receiptSeries.value_or(QString());
        column->addWidget(fiscalCardText(
            series.isEmpty() ? QStringLiteral("Le ricevute di questa palestra escono senza serie, es. N. 46/2026.")
                             : QStringLiteral("Le ricevute di questa palestra escono come N. 46/") + series +
                                   QStringLiteral("/2026: così non hanno mai lo stesso numero di quelle delle altre tue palestre. Si cambia prima "
                                                  "della prima ricevuta dell'anno."),
            11, 400, ClientColors::textTertiary(), QStringLiteral("fiscalSeriesLine")));
    }

    column->addWidget(ui::hairline());
    column->addWidget(_sectionTitle(QStringLiteral("Convenzione prezzi")));
    auto* framed = new TintedBox({.fill = ClientColors::fg(0.02), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 10});
    auto* frameLine = new QHBoxLayout(framed);
    frameLine->setContentsMargins(px(12), px(10), px(12), px(10));
    auto* frameTexts = new QVBoxLayout();
    frameTexts->addWidget(fiscalCardText(QStringLiteral("I prezzi inseriti includono l'IVA"), 13, 600, ClientColors::textPrimary()));
    // The heading above stays the same in both positions of the switch. This hint is what tells
    // the owner whether plan prices are read as gross, with the net worked back from them, or as
    // net, with the tax added at payment.
    frameTexts->addWidget(fiscalCardText(_pricesIncludeIva ? QStringLiteral("I prezzi dei piani sono quelli che il cliente paga (IVA inclusa). Il netto "
                                                                            "viene calcolato a ritroso.")
                                                           : QStringLiteral("I prezzi dei piani sono al netto. L'IVA viene aggiunta al momento del pagamento."),
                                         11.5, 400, ClientColors::textSecondary(), QStringLiteral("pricesIvaHint")));
    frameLine->addLayout(frameTexts, 1);
    auto* ivaSwitch = new AppSwitch(_pricesIncludeIva, framed);
    ivaSwitch->setObjectName(QStringLiteral("pricesIvaSwitch"));
    // Disabled while a save is running, because _savePricesIncludeIva keeps a single earlier value
    // to return to. A second toggle in between would take the unconfirmed value as the one to
    // restore.
    ivaSwitch->setEnabled(!_savingPricesIncludeIva);
    // Copied at build time, so the handler judges by the state its own switch was built in. It
    // backs up the disabled state above; the end of the save rebuilds the card with a switch that
    // responds again.
    const bool saving = _savingPricesIncludeIva;
    ivaSwitch->setOnToggled([self, saving](bool v) {
        if (self && !saving) self->_savePricesIncludeIva(v);
    });
    frameLine->addWidget(ivaSwitch, 0, Qt::AlignVCenter);
    column->addWidget(framed);

    column->addWidget(ui::hairline());
    column->addWidget(_sectionTitle(QStringLiteral("Esportazione per il commercialista")));
    column->addWidget(fiscalCardText(QStringLiteral("Scarica un foglio Excel (.xlsx) con tutte le transazioni del periodo, il dettaglio IVA e i totali. "
                                                    "Pronto da inoltrare al commercialista."),
                                     12, 400, ClientColors::textSecondary()));
    // While an export runs, this button changes its label, shows as busy and gets an empty
    // callback. The custom period button below loses its callback too, since both exports share
    // the _exportingFiscal flag.
    auto* lastMonth = new AppActionButton(_exportingFiscal ? QStringLiteral("Generazione...") : QStringLiteral("Esporta mese scorso"),
                                          _exportingFiscal ? std::function<void()>() : std::function<void()>([self] {
                                              if (self) self->_exportFiscalPreviousMonth();
                                          }),
                                          AppActionVariant::primary);
    lastMonth->setObjectName(QStringLiteral("fiscalExportLastMonth"));
    if (!_exportingFiscal) lastMonth->setIcon(AppIcons::documentText);
    lastMonth->setBusy(_exportingFiscal);
    lastMonth->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(lastMonth);
    auto* custom = new AppActionButton(QStringLiteral("Periodo personalizzato"),
                                       _exportingFiscal ? std::function<void()>() : std::function<void()>([self] {
                                           if (self) self->_exportFiscalCustomRange();
                                       }),
                                       AppActionVariant::neutral);
    custom->setObjectName(QStringLiteral("fiscalExportCustom"));
    custom->setIcon(AppIcons::calendar);
    custom->setTone(AppColors::primary(), AppToneStyle::outlined);
    custom->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(custom);

    // The card goes inside a plain wrapper, so the tour's name and key sit on the wrapper while
    // the card keeps its own object name.
    QWidget* card = _settingsCard(body, QStringLiteral("fiscalCard"));
    // The tour's "fiscal" step points here.
    auto* anchor = new QWidget();
    anchor->setObjectName(QStringLiteral("ownerSettingsFiscal"));
    anchor->setProperty("homeTourKey", QStringLiteral("ownerSettingsFiscal"));
    auto* v = new QVBoxLayout(anchor);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(card);
    return anchor;
}

// Shows the new regime at once and asks the backend afterwards. The old regime and its details are
// copied first, so the error branch can put both back together. The key is taken by value because
// the coroutine outlives the tile that passed it.
QCoro::Task<void> OwnerSettingsContent::_saveTaxRegime(QString key) {
    QPointer<OwnerSettingsContent> self(this);
    const std::optional<QString> regimeBefore = _taxRegime;
    const QJsonObject metaBefore = _taxRegimeMeta;
    _taxRegime = key;
    // The wording and the tax rate of the new regime are not known here, so the details are
    // blanked and not left over from the old one. The empty disclosure hides the wording box until
    // _loadAll fetches the real data.
    _taxRegimeMeta = QJsonObject{{QStringLiteral("regime"), key},
                                 {QStringLiteral("label"), QJsonValue::Null},
                                 {QStringLiteral("default_iva_rate"), QJsonValue::Null},
                                 {QStringLiteral("disclosure"), QString()}};
    rebuild();
    _refreshActiveSheet();
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    try {
        QCoro::Task<void> sent = service->updateGymSettings(QJsonObject{{QStringLiteral("tax_regime"), key}});
        co_await std::move(sent);
        if (!self) co_return;
        QCoro::Task<void> reload = self->_loadAll(true);
        co_await std::move(reload);
        if (!self) co_return;
        // Done after the save and the reload, so whoever reads these two providers next fetches
        // data that already reflects the new regime. Invalidating before the save could let them
        // cache the old state again.
        self->m_container.invalidate(staffGymInfoProvider);
        self->m_container.invalidate(staffMembersTesseramentoProvider);
    } catch (...) {
        if (!self) co_return;
        const QString why = owner_settings::backendError(std::current_exception());
        self->_taxRegime = regimeBefore;
        self->_taxRegimeMeta = metaBefore;
        self->rebuild();
        self->_refreshActiveSheet();
        showAppToast(self, QStringLiteral("Errore: ") + why, ToastOptions::errorIf(true));
    }
}

// Moves the switch at once and keeps it locked until the backend answers. Success and failure meet
// again after the catch block, where the lock is released; a failure first restores the earlier
// value and shows the reason.
QCoro::Task<void> OwnerSettingsContent::_savePricesIncludeIva(bool value) {
    QPointer<OwnerSettingsContent> self(this);
    const bool before = _pricesIncludeIva;
    _pricesIncludeIva = value;
    _savingPricesIncludeIva = true;
    rebuild();
    _refreshActiveSheet();
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    try {
        QCoro::Task<void> sent = service->updateGymSettings(QJsonObject{{QStringLiteral("prices_include_iva"), value}});
        co_await std::move(sent);
    } catch (...) {
        if (!self) co_return;
        self->_pricesIncludeIva = before;
        showAppToast(self, QStringLiteral("Errore: ") + owner_settings::backendError(std::current_exception()), ToastOptions::errorIf(true));
    }
    if (!self) co_return;
    // The flag has to drop before the rebuild, because the switch takes its enabled state from it
    // when it is built. In the opposite order the new switch would stay locked.
    self->_savingPricesIncludeIva = false;
    self->rebuild();
    self->_refreshActiveSheet();
}

// Exports with the two dates that previousMonth gives for today. It touches no member after the
// wait, so it needs no guarded pointer of its own; _runFiscalExport does its own checks.
QCoro::Task<void> OwnerSettingsContent::_exportFiscalPreviousMonth() {
    const QPair<QDate, QDate> period = owner_settings::previousMonth(core::Clock::instance().now().date());
    QCoro::Task<void> run = _runFiscalExport(period.first, period.second);
    co_await std::move(run);
}

// Asks for the first day, then for the last, then hands both to _runFiscalExport. Cancelling
// either picker ends here with nothing to undo, because the exporting flag is not raised until the
// export itself starts.
QCoro::Task<void> OwnerSettingsContent::_exportFiscalCustomRange() {
    QPointer<OwnerSettingsContent> self(this);
    const QDate today = core::Clock::instance().now().date();
    AppDatePickerOptions from;
    // With today at 15 March 2026, the first picker offers 1 January 2021 to 31 December 2026 and
    // opens on 1 March 2026.
    from.first = QDate(today.year() - 5, 1, 1);
    from.last = QDate(today.year(), 12, 31);
    from.initial = QDate(today.year(), today.month(), 1);
    from.helpText = QStringLiteral("Dal giorno");
    from.confirmText = QStringLiteral("Conferma");
    QCoro::Task<std::optional<QDate>> first = showAppDatePicker(this, from);
    const std::optional<QDate> start = co_await std::move(first);
    if (!self || !start) co_return;
    // The second picker copies the limits and the confirm text, then moves its first day up to the
    // chosen start, so the period it offers cannot run backwards.
    AppDatePickerOptions to = from;
    to.first = *start;
    // Opens on today unless the period starts later. With today at 15 March 2026, a start of 10
    // February opens on 15 March, while a start of 1 May opens on 1 May, since today would then
    // lie before the first day allowed.
    to.initial = std::max(*start, today);
    to.helpText = QStringLiteral("Al giorno");
    QCoro::Task<std::optional<QDate>> second = showAppDatePicker(self, to);
    const std::optional<QDate> end = co_await std::move(second);
    if (!self || !end) co_return;
    QCoro::Task<void> run = self->_runFiscalExport(*start, *end);
    co_await std::move(run);
}

// Fetches the workbook, checks it, asks where to save it and writes it. Problems found here are
// thrown as exceptions, so they end in the same catch block and the same kind of toast as a failed
// request.
QCoro::Task<void> OwnerSettingsContent::_runFiscalExport(QDate from, QDate to) {
    // Tested before the flag is raised, so a second call leaves the running export and its flag
    // alone. It matters for the custom period too, where the pickers may stay open while another
    // export begins.
    if (_exportingFiscal) co_return;
    QPointer<OwnerSettingsContent> self(this);
    _exportingFiscal = true;
    rebuild();
    _refreshActiveSheet();
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    try {
        QCoro::Task<http::BytesReply> asked = service->fiscalExportXlsx(from, to);
        const http::BytesReply reply = co_await std::move(asked);
        if (!self) co_return;
        const QByteArray bytes = reply.bytes;
        // Only a workbook is saved: an empty or other body is a failed export.
        if (!owner_settings::looksLikeWorkbook(bytes)) throw std::runtime_error("il file ricevuto non è un foglio Excel");
        const QString name = owner_settings::fiscalExportFileName(self->_gymName, from, to);
        const QString path = saveFilePathWithSystemDialog(self, QStringLiteral("Salva esportazione fiscale"), name);
        // Checked again because the page can be deleted while the save dialog is open. An empty
        // path means no file was chosen: nothing is written, no toast appears, and the code goes
        // on to release the buttons.
        if (!self) co_return;
        if (!path.isEmpty()) {
            // Written whole or not at all: a temporary file next to the target, then renamed.
            QSaveFile file(path);
            // The three steps run in order and stop at the first that fails; a write shorter than
            // the workbook counts as a failure. Without a successful commit, QSaveFile drops its
            // temporary file and a file already at that path keeps its old content.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                throw std::runtime_error(QStringLiteral("impossibile scrivere %1").arg(QFileInfo(path).fileName()).toStdString());
            showAppToast(self, QStringLiteral("Esportazione salvata."));
        }
    } catch (...) {
        if (self) showAppToast(self, QStringLiteral("Errore: ") + owner_settings::backendError(std::current_exception()), ToastOptions::errorIf(true));
    }
    // Reached after a saved file, a cancelled dialog and an error alike. Clearing the flag and
    // rebuilding gives both export buttons their callbacks back.
    if (!self) co_return;
    self->_exportingFiscal = false;
    self->rebuild();
    self->_refreshActiveSheet();
}

// --- payment mode card -------------------------------------------------------------------------

QWidget* OwnerSettingsContent::_paymentModeOption(const QString& title, const QString& description, const QString& fee, const QString& mode) {
    const bool selected = _paymentMode == mode;
    QPointer<OwnerSettingsContent> self(this);
    // While a mode is being saved the tiles get an empty callback, so a tap does nothing.
    // _savePaymentMode tests the same flag, which covers a tile built before the save began.
    auto* tile = new FiscalChoiceTile(selected, _savingPaymentMode ? std::function<void()>() : std::function<void()>([self, mode] {
        if (self) self->_savePaymentMode(mode);
    }));
    tile->setObjectName(QStringLiteral("paymentModeOption"));
    tile->setProperty("mode", mode);
    tile->setProperty("selected", selected);
    const QColor primary = AppColors::primary();
    tile->setLook(selected ? fiscalCardTint(primary, 0.08) : ClientColors::fg(0.02), selected ? primary : ClientColors::fg(0.08), 12);
    auto* line = new QHBoxLayout(tile);
    line->setContentsMargins(px(14), px(12), px(14), px(12));
    line->setSpacing(px(12));
    const QColor muted = ClientColors::textTertiary();
    line->addWidget(new AppGlyphIcon(mode == QLatin1String("stripe") ? AppIcons::wallet : AppIcons::receiptText, 20, selected ? primary : muted, tile),
                    0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(3));
    texts->addWidget(fiscalCardText(title, 13.5, 700, selected ? ClientColors::textPrimary() : ClientColors::textSecondary()));
    texts->addWidget(fiscalCardText(description, 12, 400, ClientColors::textSecondary()));
    QLabel* feeText = fiscalCardText(fee, 11, 400, ClientColors::textTertiary());
    // Changes a copy of the label's own font, so the size and weight set by fiscalCardText are
    // kept and only the slant is added.
    QFont italic = feeText->font();
    italic.setItalic(true);
    feeText->setFont(italic);
    texts->addWidget(feeText);
    line->addLayout(texts, 1);
    line->addWidget(new AppGlyphIcon(selected ? AppIcons::tickCircle : AppIcons::circle, 18, selected ? primary : muted, tile), 0, Qt::AlignTop);
    // Must stay after the last widget and layout have been added. The three labels become children
    // of the tile when their layout joins the tile's, so an earlier loop would miss them and
    // clicks on the text might not reach the tile.
    for (QWidget* w : tile->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return tile;
}

QWidget* OwnerSettingsContent::_buildPaymentModeCard() {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    column->addWidget(_sectionTitle(QStringLiteral("Modalità Pagamento")));
    column->addWidget(fiscalCardText(QStringLiteral("Scegli come la palestra incassa i pagamenti. Puoi cambiare modalità in qualsiasi momento — i pagamenti "
                                                    "già registrati rimangono."),
                                     12, 400, ClientColors::textSecondary()));
    column->addWidget(_paymentModeOption(QStringLiteral("Stripe (online + automatico)"),
                                         QStringLiteral("I clienti pagano con carta nell'app. I rinnovi degli abbonamenti partono in automatico. Riceviamo "
                                                        "direttamente sul tuo conto bancario via Stripe Connect."),
                                         QStringLiteral("Commissione Stripe: ~1.5% + €0.25 per carta (più economico con SEPA Direct Debit)."),
                                         QStringLiteral("stripe")));
    column->addWidget(_paymentModeOption(QStringLiteral("Manuale (POS bancario / contanti / bonifico)"),
                                         QStringLiteral("Usi il tuo POS, contanti o bonifico. L'app tiene solo traccia: ad ogni pagamento ti chiede \"Il "
                                                        "pagamento è andato a buon fine?\" e tu confermi. I rinnovi degli abbonamenti compaiono in una lista "
                                                        "\"Rinnovi da registrare\"."),
                                         QStringLiteral("Nessuna commissione dall'app — paghi solo quanto richiesto dal tuo POS / banca."),
                                         QStringLiteral("manual")));
    // Follows _paymentMode, which _savePaymentMode changes before the backend answers. The notice
    // therefore appears as soon as manual mode is tapped and goes away again if the save fails.
    if (_paymentMode == QLatin1String("manual")) {
        const QColor amber(0xB4, 0x8A, 0x04);
        auto* notice = new TintedBox({.fill = fiscalCardTint(QColor(0xFA, 0xCC, 0x15), 0.12), .border = fiscalCardTint(QColor(0xFA, 0xCC, 0x15), 0.5),
                                      .borderWidth = 1, .radius = 10});
        notice->setObjectName(QStringLiteral("manualModeNotice"));
        auto* line = new QHBoxLayout(notice);
        line->setContentsMargins(px(12), px(10), px(12), px(10));
        line->setSpacing(px(10));
        line->addWidget(new AppGlyphIcon(AppIcons::warning, 16, amber, notice), 0, Qt::AlignTop);
        line->addWidget(fiscalCardText(QStringLiteral("Modalità manuale attiva: l'integrazione Stripe è disabilitata. I clienti non possono pagare online "
                                                      "dall'app."),
                                       12, 500, ClientColors::textPrimary()),
                        1);
        column->addWidget(notice);
    }
    // This machine's receipt printer: one tile kept across rebuilds, so it reads the printer once.
    if (!m_printerTile) m_printerTile = new ReceiptPrinterTile(this);
    // Moves the kept tile into the body just built. Qt hides a widget when its parent changes, so
    // without the show() below the tile would be missing from the card.
    m_printerTile->setParent(body);
    m_printerTile->show();
    column->addWidget(m_printerTile);
    QWidget* card = _settingsCard(body, QStringLiteral("paymentModeCard"));
    auto* anchor = new QWidget();
    anchor->setObjectName(QStringLiteral("ownerSettingsPaymentMode"));
    anchor->setProperty("homeTourKey", QStringLiteral("ownerSettingsPaymentMode"));
    auto* v = new QVBoxLayout(anchor);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(card);
    return anchor;
}

// Shows the new mode at once, saves it, then reloads the page's data. A failure puts the previous
// mode back and shows the reason.
QCoro::Task<void> OwnerSettingsContent::_savePaymentMode(QString mode) {
    if (mode != QLatin1String("stripe") && mode != QLatin1String("manual")) co_return;
    // Tapping the mode already in force sends nothing. The flag test keeps a second save from
    // starting, which would record a mode not yet confirmed as the previous one.
    if (mode == _paymentMode || _savingPaymentMode) co_return;
    QPointer<OwnerSettingsContent> self(this);
    const QString previous = _paymentMode;
    _paymentMode = mode;
    _savingPaymentMode = true;
    rebuild();
    _refreshActiveSheet();
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    // Tells the code after the catch block which way the save went: the reload is for a confirmed
    // change, while a failure has already restored the old mode and needs no fresh data.
    bool saved = false;
    try {
        QCoro::Task<void> sent = service->updateGymSettings(QJsonObject{{QStringLiteral("payment_mode"), mode}});
        co_await std::move(sent);
        saved = true;
    } catch (...) {
        if (!self) co_return;
        self->_paymentMode = previous;
        self->rebuild();
        self->_refreshActiveSheet();
        showAppToast(self, QStringLiteral("Errore: ") + owner_settings::backendError(std::current_exception()), ToastOptions::errorIf(true));
    }
    if (!self) co_return;
    if (saved) {
        QCoro::Task<void> reload = self->_loadAll(true);
        co_await std::move(reload);
        if (!self) co_return;
    }
    // The flag stays up through the reload, so the tiles do not respond until the fresh data is
    // in. The rebuild after it is needed on the failure path as well: the one in the catch block
    // ran with the flag still set and gave the tiles empty callbacks.
    self->_savingPaymentMode = false;
    self->rebuild();
    self->_refreshActiveSheet();
}

// --- trainer commissions -----------------------------------------------------------------------

QWidget* OwnerSettingsContent::_buildCommissionsCard() {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    QPointer<OwnerSettingsContent> self(this);
    column->addWidget(_sectionTitle(QStringLiteral("Commissioni Trainer")));
    column->addWidget(fiscalCardText(QStringLiteral("Imposta la percentuale di commissione sulle entrate per ogni trainer del tuo team."), 12, 400,
                                     ClientColors::textSecondary()));
    // Makes a percentage field that survives a rebuild: typed text goes into m_drafts under the
    // field's name, and the next build asks draft() for it with the stored rate as the fallback.
    // textEdited fires for typing and not for setText, so filling the field here does not create a
    // draft.
    auto rateField = [this](const QString& name, double rate) {
        QLineEdit* e = _buildInput(name, QString(), true);
        e->setText(draft(name, wholeRate(rate)));
        e->setAlignment(Qt::AlignCenter);
        e->setFixedWidth(px(64));
        QPointer<OwnerSettingsContent> me(this);
        connect(e, &QLineEdit::textEdited, this, [me, name](const QString& t) {
            if (me) me->m_drafts.insert(name, t);
        });
        return e;
    };
    auto* box = new TintedBox({.fill = fiscalCardTint(AppColors::primary(), 0.06), .border = Qt::transparent, .radius = 12});
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(px(12), px(10), px(12), px(10));
    line->setSpacing(px(8));
    line->addWidget(fiscalCardText(QStringLiteral("Tasso predefinito"), 13, 600, ClientColors::textPrimary()), 1);
    QLineEdit* def = rateField(QStringLiteral("commissionDefault"), _defaultCommissionRate);
    def->setAccessibleName(QStringLiteral("Tasso predefinito (%)"));
    line->addWidget(def);
    line->addWidget(ui::text(QStringLiteral(" %"), ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
    // The button reads the field when it is pressed, not when the card is built, so it applies
    // what is typed at that moment. The guarded pointer covers a field deleted by then.
    QPointer<QLineEdit> defP(def);
    auto* all = new AppActionButton(QStringLiteral("Applica a tutti"), m_commissionsRunning ? std::function<void()>() : std::function<void()>([self, defP] {
        if (self && defP) self->_applyCommissionToAll(defP->text());
    }),
                                    AppActionVariant::primary);
    all->setObjectName(QStringLiteral("commissionApplyAll"));
    all->setBusy(m_commissionsRunning);
    line->addWidget(all);
    column->addWidget(box);
    if (_trainers.isEmpty()) {
        QLabel* none = fiscalCardText(QStringLiteral("Nessun trainer"), 12.5, 500, ClientColors::textTertiary(), QStringLiteral("commissionNone"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    }
    for (const QJsonObject& t : _trainers) {
        const QString id = json::textOf(t.value(QStringLiteral("id")));
        // The trainer by name, as the team's cards show them; the login name only without one.
        const QString username = person_name::of(t, QString());
        auto* row = new QWidget();
        row->setObjectName(QStringLiteral("commissionRow"));
        row->setProperty("trainerId", id);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, px(2), 0, px(2));
        h->setSpacing(px(10));
        auto* avatar = new TintedBox({.fill = fiscalCardTint(AppColors::primary(), 0.15), .border = Qt::transparent, .radius = 999});
        avatar->setFixedSize(px(32), px(32));
        auto* al = new QVBoxLayout(avatar);
        al->setContentsMargins(0, 0, 0, 0);
        // The avatar shows the first letter of the name in capitals, "M" for "marco", or a
        // question mark when the trainer has no name to show.
        QLabel* initial = ui::text(username.isEmpty() ? QStringLiteral("?") : username.left(1).toUpper(),
                                   ui::TextStyle::of(13, 700, AppColors::primary()));
        initial->setObjectName(QStringLiteral("commissionInitial"));
        al->addWidget(initial, 0, Qt::AlignCenter);
        h->addWidget(avatar);
        h->addWidget(fiscalCardText(username, 13, 600, ClientColors::textPrimary()), 1);
        // The id makes the field's name, and so its draft, separate for each trainer. The
        // "commission" prefix must stay: _applyCommissionToAll finds the drafts to discard by it.
        // A trainer without a stored rate starts from 0.
        QLineEdit* field = rateField(QStringLiteral("commissionRate_") + id, json::numberOr(t, QLatin1StringView("commission_rate"), 0));
        field->setAccessibleName(QStringLiteral("Commissione di ") + (username.isEmpty() ? QStringLiteral("trainer") : username) +
                                 QStringLiteral(" (%)"));
        QPointer<QLineEdit> fieldP(field);
        // The rate is sent on Return. The id is captured as text, and _saveCommission compares it
        // as text with the ids in the list.
        connect(field, &QLineEdit::returnPressed, this, [self, id, fieldP] {
            if (self && fieldP) self->_saveCommission(id, fieldP->text());
        });
        h->addWidget(field);
        h->addWidget(ui::text(QStringLiteral(" %"), ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
        column->addWidget(row);
    }
    return _settingsCard(body, QStringLiteral("commissionsCard"));
}

// Saves one trainer's rate. Text that is not a number ends here with no request and no message.
// After a success the rate is written into _trainers, so later builds start from it without a
// reload.
QCoro::Task<void> OwnerSettingsContent::_saveCommission(QString trainerId, QString text) {
    const std::optional<double> rate = rateOf(text);
    if (!rate) co_return;
    QPointer<OwnerSettingsContent> self(this);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    try {
        QCoro::Task<void> sent = service->setCommissionRate(trainerId, *rate);
        co_await std::move(sent);
        if (!self) co_return;
        // The list shows the new rate until the next load.
        for (QJsonObject& t : self->_trainers)
            if (json::textOf(t.value(QStringLiteral("id"))) == trainerId) t.insert(QStringLiteral("commission_rate"), *rate);
        showAppToast(self, QStringLiteral("Salvato"));
    } catch (...) {
        if (self) showAppToast(self, QStringLiteral("Errore: ") + owner_settings::backendError(std::current_exception()), ToastOptions::errorIf(true));
    }
}

// Sends the same rate to the trainers one after another, since setCommissionRate takes a single
// trainer. The run can succeed in part, so it counts the successes and reports them at the end.
QCoro::Task<void> OwnerSettingsContent::_applyCommissionToAll(QString text) {
    const std::optional<double> rate = rateOf(text);
    if (!rate || m_commissionsRunning) co_return;
    QPointer<OwnerSettingsContent> self(this);
    // Raised before the rebuild, so the new button is busy and has no callback for the whole run.
    m_commissionsRunning = true;
    rebuild();
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    // The loop waits between trainers, and a load may replace _trainers meanwhile. Working on a
    // copy keeps the iteration valid and the total in the final message fixed.
    const QList<QJsonObject> trainers = _trainers;
    int done = 0;
    QString lastError;
    for (const QJsonObject& t : trainers) {
        // The try block sits inside the loop, so one refused trainer does not stop the ones after
        // it. Only the last error text is kept for the message.
        try {
            QCoro::Task<void> sent = service->setCommissionRate(json::textOf(t.value(QStringLiteral("id"))), *rate);
            co_await std::move(sent);
            ++done;
        } catch (...) {
            lastError = owner_settings::backendError(std::current_exception());
        }
        // If the page was deleted during the wait, the run ends here. Trainers already handled
        // keep the new rate and the rest are not sent.
        if (!self) co_return;
    }
    self->m_commissionsRunning = false;
    // Drops what was typed in the default field and the trainers' fields, so the next build shows
    // stored rates and not old drafts. keys() returns a separate list, which makes it valid to
    // remove entries from m_drafts inside the loop.
    for (const QString& key : self->m_drafts.keys())
        if (key.startsWith(QLatin1String("commission"))) self->m_drafts.remove(key);
    // With five trainers and two refusals, done is 3 and the message reads "Applicato a 3 di 5
    // trainer", followed by the last error. The error text is filled in last, so a percent sign
    // and digit inside it are not taken for a placeholder.
    if (done == trainers.size()) showAppToast(self, QStringLiteral("Applicato a tutti"));
    else
        showAppToast(self, QStringLiteral("Applicato a %1 di %2 trainer · Errore: %3").arg(done).arg(trainers.size()).arg(lastError),
                     ToastOptions::errorIf(true));
    // The first rebuild gives the button its callback back without waiting for the network. The
    // load that follows is started and not awaited, and it brings in the rates as the backend now
    // holds them.
    self->rebuild();
    self->_loadAll(true);
}
