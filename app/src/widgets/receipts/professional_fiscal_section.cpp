/*
 * Shows and edits a professional's fiscal details: it loads them, builds a form from the members,
 * and sends the values back. State lives in the section's members and in three line edits that are
 * made once; the rest of the form is thrown away and built again by rebuild() whenever loading,
 * saving, an error or the regime changes it. _load() and _save() are coroutines that set their
 * flag, rebuild, wait for the request, and check that the section still exists before they touch
 * it. A successful save loads again, so the form ends up with what the server returns. Fetch and
 * save functions passed to the constructor take the place of the built-in requests.
 */
#include "widgets/receipts/professional_fiscal_section.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kFiscalOrange(0xF9, 0x73, 0x16);

// Only a JSON number counts: a missing field, null or the string "12" gives none, which hides the
// counter line or puts a dash for the year.
std::optional<int> fiscalWhole(const QJsonValue& v) {
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return std::nullopt;
    return json::clampToInt(v.toDouble());
}

// Reads a field as text whatever scalar type it came in. Fifteen significant digits keep a VAT
// number sent as a number intact: 12345678901 becomes "12345678901", not an exponent form. Null,
// missing, array and object give an empty string.
QString fiscalText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

QLabel* fiscalCaption(const QString& text, QWidget* parent) {
    QLabel* l = record_kit::label(text.toUpper(), 11, 600, ClientColors::textSecondary(), false, parent);
    QFont f = l->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    l->setFont(f);
    return l;
}


QWidget* sdiPlaceholderBanner(QWidget* parent) {
    QColor fill = kFiscalOrange;
    fill.setAlphaF(0.12);
    QColor border = kFiscalOrange;
    border.setAlphaF(0.45);
    auto* box = new TintedBox({.fill = fill, .border = border, .borderWidth = 1, .radius = 10}, parent);
    box->setObjectName(QStringLiteral("fiscalSdiBanner"));
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(px(12), px(10), px(12), px(10));
    h->setSpacing(px(8));
    h->addWidget(record_kit::icon(QStringLiteral("exclamation-triangle"), 16, kFiscalOrange, box), 0, Qt::AlignTop);
    QLabel* text = record_kit::label(QString::fromUtf8(
                                         "Regime ordinario richiede fattura elettronica via SDI. Al momento il sistema emette una "
                                         "PROFORMA in attesa dell'integrazione SDI definitiva. La tua commercialista può usare la "
                                         "proforma per la registrazione provvisoria."),
                                     12, 500, ClientColors::textPrimary(), false, box);
    text->setWordWrap(true);
    h->addWidget(text, 1);
    return box;
}

}  // namespace

// The error box of a failed load: "Errore: " and the message, and "Riprova".
QWidget* fiscalErrorBox(const QString& message, std::function<void()> retry, QWidget* parent) {
    QColor fill = ClientColors::danger();
    fill.setAlphaF(0.20);
    QColor border = ClientColors::danger();
    border.setAlphaF(0.50);
    auto* box = new TintedBox({.fill = fill, .border = border, .borderWidth = 1, .radius = 10}, parent);
    box->setObjectName(QStringLiteral("fiscalErrorBox"));
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(px(12), px(10), px(8), px(10));
    QLabel* text = record_kit::label(QStringLiteral("Errore: ") + message, 12.5, 500, ClientColors::textPrimary(), false, box);
    text->setObjectName(QStringLiteral("fiscalErrorText"));
    text->setWordWrap(true);
    h->addWidget(text, 1);
    auto* again = new AppActionButton(QStringLiteral("Riprova"), std::move(retry), AppActionVariant::neutral, box);
    again->setObjectName(QStringLiteral("fiscalRetry"));
    h->addWidget(again);
    return box;
}

// Replaces the form's content and returns the column to fill, or nullptr when a spinner or an
// error box already fills it; the caller must stop then. Loading wins over an error if both are
// set. The content reference is updated to the new widget, so parents taken from it before the
// call are out of date. It may be null on the first call.
QVBoxLayout* startFiscalForm(const FiscalFormStart& start, QWidget*& content) {
    // Must come before the old content is dropped: Qt deletes children with their parent, and
    // these widgets would go with it, along with what the user typed.
    for (QWidget* e : start.kept) {
        e->hide();
        e->setParent(start.section);
    }
    if (content) {
        content->hide();
        // Deferred, not immediate, because a rebuild is often started from a widget inside this
        // content, such as the regime menu, "Riprova" or the save button, whose handler is still
        // running.
        content->deleteLater();
    }
    content = new QWidget(start.section);
    start.sectionColumn->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    if (start.loading) {
        auto* spinner = new KitSpinner(20, AppColors::primary(), 2, content);
        spinner->setObjectName(start.spinnerName);
        column->addWidget(spinner, 0, start.spinnerAlignment);
        return nullptr;
    }
    if (start.error) {
        column->addWidget(fiscalErrorBox(*start.error, start.retry, content));
        return nullptr;
    }
    return column;
}

ProfessionalFiscalSection::ProfessionalFiscalSection(core::ProviderContainer& container, Fetch fetchConfig, Save saveConfig,
                                                     QWidget* parent)
    : QWidget(parent), m_container(container), m_fetch(std::move(fetchConfig)), m_saveFn(std::move(saveConfig)) {
    setObjectName(QStringLiteral("professionalFiscalSection"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_name = formField(QStringLiteral("es. Velbo Tassalo Personal Training"));
    m_name->setObjectName(QStringLiteral("fiscalName"));
    m_vat = formField(QStringLiteral("es. 12345678901"));
    m_vat->setObjectName(QStringLiteral("fiscalVat"));
    m_address = formField(QStringLiteral("es. Via Roma 10, 00100 Roma (RM)"));
    m_address->setObjectName(QStringLiteral("fiscalAddress"));
    // Owned by the section but in no layout yet, hence hidden; rebuild() moves them into the form
    // when there is one to show.
    for (QLineEdit* e : {m_name, m_vat, m_address}) {
        e->setParent(this);
        e->hide();
    }
    rebuild();
    // The task is not awaited. A QCoro task starts at once, so the spinner is in place by the time
    // the constructor returns.
    _load();
}

QString ProfessionalFiscalSection::counterLine(std::optional<int> number, std::optional<int> year) {
    // Number 12 with year 2026 ends in "N. 12/2026", without a year in "N. 12/—". None, zero or a
    // negative number gives an empty string, and rebuild() then leaves the line out.
    if (!number || *number < 1) return QString();
    return QStringLiteral("Ultima ricevuta emessa: N. ") + QString::number(*number) + QLatin1Char('/') +
           (year ? QString::number(*year) : QString::fromUtf8("—"));
}

// Writes the pairs in list order, which a QJsonObject would not keep since it sorts its keys. Qt
// still does the quoting and escaping.
QByteArray ProfessionalFiscalSection::orderedJson(const QList<QPair<QString, QJsonValue>>& pairs) {
    QByteArray out = "{";
    for (int i = 0; i < pairs.size(); ++i) {
        if (i > 0) out += ',';
        // A one-element array gives the JSON text of the key and of the value.
        QByteArray key = QJsonDocument(QJsonArray{pairs.at(i).first}).toJson(QJsonDocument::Compact);
        QByteArray value = QJsonDocument(QJsonArray{pairs.at(i).second}).toJson(QJsonDocument::Compact);
        // Cuts the brackets off both arrays: ["tax_regime"] and [null] become "tax_regime":null.
        out += key.mid(1, key.size() - 2) + ':' + value.mid(1, value.size() - 2);
    }
    return out + '}';
}

QList<QPair<QString, QJsonValue>> ProfessionalFiscalSection::body() const {
    // No regime is sent as an explicit null, so the key is present in every request. The order of
    // this list is the order of the keys in the default request.
    return {{QStringLiteral("tax_regime"), m_taxRegime ? QJsonValue(*m_taxRegime) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("legal_business_name"), m_name->text().trimmed()},
            {QStringLiteral("vat_number"), m_vat->text().trimmed()},
            {QStringLiteral("legal_address"), m_address->text().trimmed()},
            {QStringLiteral("prices_include_iva"), m_pricesIncludeVat}};
}

void ProfessionalFiscalSection::chooseRegime(const QString& key) {
    m_taxRegime = key;
    // Shows or hides the SDI banner at once, without asking the server; the next load replaces
    // this with the server's own sdi_required.
    m_sdiRequired = key == QLatin1String("ordinario");
    rebuild();
}

QCoro::Task<QJsonObject> ProfessionalFiscalSection::_defaultFetch() {
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    QCoro::Task<http::HttpResponse> reading = api->get(QStringLiteral("/api/professional/fiscal-config"));
    const http::HttpResponse response = co_await std::move(reading);
    // A reply that is not a JSON object becomes an empty one, which _load() treats as a
    // configuration with no values set.
    const QJsonObject body = response.data.toObject();
    co_return body;
}

QCoro::Task<void> ProfessionalFiscalSection::_defaultSave(QList<QPair<QString, QJsonValue>> body) {
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    // Sent as ready-made bytes so that the key order of orderedJson() reaches the wire.
    const http::Body raw = http::Body::fromRaw(orderedJson(body), "application/json");
    QCoro::Task<http::HttpResponse> sending = api->put(QStringLiteral("/api/professional/fiscal-config"), raw);
    // The reply's content is ignored; for _save() an exception is what marks a failure.
    co_await std::move(sending);
}

QCoro::Task<void> ProfessionalFiscalSection::_load() {
    // The section can be closed while the request is under way, and the coroutine outlives it. The
    // members may be used again only after the check of self below.
    QPointer<ProfessionalFiscalSection> self(this);
    m_loading = true;
    // The old error goes before the rebuild, so a retry starts from a clean state.
    m_error.reset();
    rebuild();
    QJsonObject c;
    std::optional<QString> failure;
    try {
        if (m_fetch) {
            QCoro::Task<QJsonObject> fetching = m_fetch();
            c = co_await std::move(fetching);
        } else {
            QCoro::Task<QJsonObject> fetching = _defaultFetch();
            c = co_await std::move(fetching);
        }
    } catch (const http::HttpError& e) {
        // Prefers the reply's body as received, then the error's message, then a fixed text, so
        // the error box has something to say in each case.
        if (e.response() && !e.response()->bytes.isEmpty()) failure = QString::fromUtf8(e.response()->bytes);
        else if (!e.message().isEmpty()) failure = e.message();
        else failure = QStringLiteral("Errore di rete");
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Errore di rete");
    }
    if (!self) co_return;
    m_loading = false;
    // A failed load leaves regimes, fields and switches as they were; only the display changes to
    // the error box.
    if (failure) {
        m_error = failure;
        rebuild();
        co_return;
    }
    m_regimes.clear();
    for (const QJsonValue& v : c.value(QLatin1String("available_regimes")).toArray())
        if (v.isObject()) m_regimes.append(v.toObject());
    const QJsonValue regime = c.value(QLatin1String("tax_regime"));
    // None and an empty string stay distinct: null or a missing field gives none, which body()
    // sends back as null, while "" is kept and sent as "".
    m_taxRegime = regime.isUndefined() || regime.isNull() ? std::nullopt : std::optional<QString>(fiscalText(c, "tax_regime"));
    // Overwrites what is in the fields, including text typed but not saved.
    m_name->setText(fiscalText(c, "legal_business_name"));
    m_vat->setText(fiscalText(c, "vat_number"));
    m_address->setText(fiscalText(c, "legal_address"));
    const QJsonValue include = c.value(QLatin1String("prices_include_iva"));
    // Missing or not a boolean counts as true here, whereas sdi_required below counts as false in
    // that case.
    m_pricesIncludeVat = include.isBool() ? include.toBool() : true;
    const QJsonValue sdi = c.value(QLatin1String("sdi_required"));
    m_sdiRequired = sdi.isBool() && sdi.toBool();
    m_counter = fiscalWhole(c.value(QLatin1String("receipt_counter")));
    m_counterYear = fiscalWhole(c.value(QLatin1String("receipt_counter_year")));
    rebuild();
}

QCoro::Task<void> ProfessionalFiscalSection::_save() {
    // One save at a time: a second press while the first request is under way does nothing.
    if (m_saving) co_return;
    QPointer<ProfessionalFiscalSection> self(this);
    m_saving = true;
    rebuild();
    // Read after the rebuild, which is fine because the line edits survive it with their text. The
    // payload is a copy, so typing during the request does not change what is sent.
    const QList<QPair<QString, QJsonValue>> payload = body();
    std::optional<QString> failure;
    try {
        if (m_saveFn) {
            QCoro::Task<void> saving = m_saveFn(payload);
            co_await std::move(saving);
        } else {
            QCoro::Task<void> saving = _defaultSave(payload);
            co_await std::move(saving);
        }
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    // Cleared before either path rebuilds, or the new save button would still be busy and read
    // "Salvataggio...".
    m_saving = false;
    if (failure) {
        // After a failure there is no reload, so the user's text and choices stay in the form for
        // another try.
        rebuild();
        showAppToast(this, QStringLiteral("Errore salvataggio: ") + *failure, ToastOptions::errorIf(true));
        co_return;
    }
    showAppToast(this, QStringLiteral("Anagrafica fiscale salvata"));
    // Not awaited: the reload runs on by itself, and reports its own errors in the error box, not
    // as a failed save.
    _load();
}

void ProfessionalFiscalSection::rebuild() {
    // The callbacks below capture this guarded pointer and test it, so one that fires after the
    // section is gone does nothing.
    QPointer<ProfessionalFiscalSection> self(this);
    // The text fields outlive the form's rebuilds (what was typed stays).
    QVBoxLayout* column = startFiscalForm({.section = this,
                                           .sectionColumn = m_column,
                                           .kept = {m_name, m_vat, m_address},
                                           .loading = m_loading,
                                           .error = m_error,
                                           .retry = [self] {
                                               if (self) self->_load();
                                           },
                                           .spinnerName = QStringLiteral("fiscalLoading"),
                                           .spinnerAlignment = Qt::AlignHCenter},
                                          m_content);
    // The spinner or the error box is already in place, and the line edits stay hidden under the
    // section.
    if (!column) return;
    column->addWidget(fiscalCaption(QStringLiteral("Regime fiscale"), m_content));
    QList<AppDropdownItem> items;
    bool known = false;
    for (const QJsonObject& r : m_regimes) {
        const QString key = fiscalText(r, "key");
        const QString label = fiscalText(r, "label");
        // A regime without a label is listed under its key, so no entry is blank.
        items.append({key, label.isEmpty() ? key : label});
        // Tells whether the stored regime is among the offered ones. If not, the menu shows its
        // hint, yet m_taxRegime keeps the value and a save sends it back unchanged.
        known = known || (m_taxRegime && *m_taxRegime == key);
    }
    // Choosing an entry rebuilds the form, this menu included.
    auto* regime = new AppDropdown(known ? QVariant(*m_taxRegime) : QVariant(), items, [self](const QVariant& v) {
        if (self && v.isValid()) self->chooseRegime(v.toString());
    }, m_content);
    regime->setObjectName(QStringLiteral("fiscalRegime"));
    regime->setHint(QStringLiteral("Seleziona regime"));
    regime->setExpanded(true);
    column->addWidget(regime);
    const auto field = [&](const QString& caption, QLineEdit* edit) {
        column->addSpacing(px(4));
        column->addWidget(fiscalCaption(caption, m_content));
        edit->setParent(m_content);
        // Needed each time: startFiscalForm() hid the field, and QWidget::setParent() hides a
        // widget as well.
        edit->show();
        column->addWidget(edit);
    };
    field(QStringLiteral("Ragione sociale / Nome professionale"), m_name);
    field(QStringLiteral("P. IVA / Codice fiscale"), m_vat);
    field(QStringLiteral("Indirizzo legale"), m_address);
    auto* switchRow = new QHBoxLayout();
    switchRow->addWidget(record_kit::label(QStringLiteral("I prezzi inseriti sono IVA inclusa"), 13, 500, ClientColors::textPrimary(), false,
                                           m_content),
                         1);
    auto* vat = new AppSwitch(m_pricesIncludeVat, m_content);
    vat->setObjectName(QStringLiteral("fiscalPricesIncludeVat"));
    // Changes the member and the switch directly, with no rebuild, since nothing else in the form
    // depends on this value; body() reads it at the next save.
    vat->setOnToggled([self, vat](bool on) {
        if (!self) return;
        self->m_pricesIncludeVat = on;
        vat->setOn(on);
    });
    switchRow->addWidget(vat);
    column->addSpacing(px(4));
    column->addLayout(switchRow);
    // Follows m_sdiRequired, set by the last load or by a regime chosen since.
    if (m_sdiRequired) column->addWidget(sdiPlaceholderBanner(m_content));
    const QString counter = counterLine(m_counter, m_counterYear);
    if (!counter.isEmpty()) {
        QLabel* c = record_kit::label(counter, 11.5, 500, ClientColors::textSecondary(), false, m_content);
        c->setObjectName(QStringLiteral("fiscalCounter"));
        column->addWidget(c);
    }
    auto* save = new AppActionButton(m_saving ? QStringLiteral("Salvataggio...") : QStringLiteral("Salva anagrafica"), {},
                                     AppActionVariant::neutral, m_content);
    save->setObjectName(QStringLiteral("fiscalSave"));
    save->setIcon(AppIcons::save);
    save->setBusy(m_saving);
    // Starts _save() without awaiting it; its first rebuild replaces this very button with a busy
    // one.
    save->setOnPressed([self] {
        if (self) self->_save();
    });
    column->addSpacing(px(6));
    column->addWidget(save);
}
