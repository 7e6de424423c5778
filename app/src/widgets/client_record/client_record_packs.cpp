/*
 * Lists a client's personal training packs and runs the sale of a new one at the desk. The section
 * loads the packs and opens the sale sheet; when that returns a reply it reloads the list, shows a
 * toast and tries to print the receipt. The sheet loads trainers, payment mode and catalogue, then
 * redraws its form from members after nearly every choice. Submitting goes from validation through
 * a payment prompt to the request, with a money intent wrapped around the request so a repeated
 * attempt can be recognised. Code after an await checks that its widget still exists before using
 * members.
 */
#include "widgets/client_record/client_record_packs.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/client_record_sections.h"
#include "providers/owner_data_providers.h"
#include "providers/owner_service_provider.h"
#include "providers/pt_pack_service_provider.h"
#include "services/owner_service.h"
#include "services/pt_pack_service.h"
#include "utils/money.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/receipts/receipt_print_service.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/money_intents.h"
#include "widgets/desk_prompts.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/external_links.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString packsT(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

QColor packsAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

QString packText(const QJsonObject& o, const char* key) { return client_record::textAt(o, QLatin1String(key)); }

// Anything but a JSON number counts as 0, including a number written as text such as "5". Large
// values are clamped to the int range instead of overflowing.
int packWhole(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? json::clampToInt(v.toDouble()) : 0;
}

// Builds one card of the section's list. With 3 sessions left of 10 and no expiry text the middle
// line reads "3/10 sessioni · Senza scadenza". The trainer and sale date lines are left out when
// their text is empty, while a missing name falls back to a general one.
QWidget* packCard(const QJsonObject& pack, QWidget* parent) {
    auto* box = new TintedBox({.fill = ClientColors::fg(0.03), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 10}, parent);
    box->setObjectName(QStringLiteral("ptPackCard"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(px(12), px(10), px(12), px(10));
    v->setSpacing(px(3));
    auto* top = new QHBoxLayout();
    const QString name = packText(pack, "name");
    QLabel* n = record_kit::label(name.isEmpty() ? packsT("Pacchetto PT") : name, 13, 700, ClientColors::textPrimary(), false, box);
    n->setObjectName(QStringLiteral("ptPackName"));
    top->addWidget(n, 1);
    const client_record::Badge status = client_record::packStatusBadge(packText(pack, "status"));
    QWidget* pill = record_kit::pill(status.label, record_kit::toneColor(status.tone), box);
    pill->setObjectName(QStringLiteral("ptPackStatus"));
    top->addWidget(pill);
    v->addLayout(top);
    const QString expires = client_record::packDate(pack.value(QLatin1String("expires_at")));
    QLabel* sessions = record_kit::label(
        AppLang::tArgs(QStringLiteral("{l}/{t} sessioni"),
                       {{QStringLiteral("l"), packWhole(pack, "sessions_left")}, {QStringLiteral("t"), packWhole(pack, "sessions_total")}}) +
            QString::fromUtf8(" · ") +
            (expires.isEmpty() ? packsT("Senza scadenza") : AppLang::tArgs(QStringLiteral("Scade il {d}"), {{QStringLiteral("d"), expires}})),
        11.5, 500, ClientColors::textSecondary(), false, box);
    sessions->setObjectName(QStringLiteral("ptPackSessions"));
    v->addWidget(sessions);
    const QString trainer = packText(pack, "trainer_name");
    if (!trainer.isEmpty())
        v->addWidget(record_kit::label(AppLang::tArgs(QStringLiteral("Solo con {t}"), {{QStringLiteral("t"), trainer}}), 11, 500,
                                       ClientColors::textSecondary(), false, box));
    const QString sold = client_record::packDate(pack.value(QLatin1String("purchased_at")));
    if (!sold.isEmpty())
        v->addWidget(record_kit::label(AppLang::tArgs(QStringLiteral("Venduto il {d}"), {{QStringLiteral("d"), sold}}), 10, 400,
                                       record_kit::mutedInk(), false, box));
    return box;
}

// The "caption" property marks these labels so they can be told apart from ordinary text.
QLabel* packsCaption(const QString& text, QWidget* parent) {
    QLabel* l = record_kit::label(text, 11, 700, ClientColors::textSecondary(), false, parent);
    l->setProperty("caption", true);
    return l;
}

// The first of each pair is the key that goes into the sale request, the second its Italian label.
// Labels are stored untranslated and pass through packsT at use, because this list is built once
// and would otherwise keep the language of the first call.
const QList<QPair<QString, const char*>>& packsMethods() {
    static const QList<QPair<QString, const char*>> methods{
        {QStringLiteral("cash"), "Contanti"}, {QStringLiteral("pos"), "POS"}, {QStringLiteral("bank_transfer"), "Bonifico"}};
    return methods;
}

}  // namespace

// A key outside the list is shown as it is, so the confirmation still names some method.
QString deskPaymentMethodLabel(const QString& key) {
    for (const auto& m : packsMethods())
        if (m.first == key) return packsT(m.second);
    return key;
}

// ---- Section ----

RecordPtPacksSection::RecordPtPacksSection(core::ProviderContainer& container, QString clientId, QString clientName, bool canSell,
                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_clientId(std::move(clientId)), m_clientName(std::move(clientName)), m_canSell(canSell) {
    setObjectName(QStringLiteral("recordPtPacks"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Draws the section once before the request is answered; _load draws it again when it ends,
    // with the packs or with the error.
    rebuild();
    _load();
}

// Replaces the whole shell. The states are tested in order of precedence: loading hides an error,
// and an error hides the packs, even if an earlier load filled m_packs.
void RecordPtPacksSection::rebuild() {
    if (m_shell) ui::discard(m_shell);
    QPointer<RecordPtPacksSection> self(this);
    QWidget* action = nullptr;
    if (m_canSell) {
        auto* sell = new record_kit::HeaderAction(QStringLiteral("plus-lg"), packsT("Vendi pacchetto"), [self] {
            if (self) self->_openSell();
        });
        sell->setObjectName(QStringLiteral("ptPacksSell"));
        action = sell;
    }
    auto* shell = new record_kit::SectionShell({.title = packsT("Pacchetti PT"), .icon = QStringLiteral("box-seam"), .trailing = action}, this);
    QVBoxLayout* col = nullptr;
    QWidget* body = record_kit::column(&col, 6);
    if (m_loading) {
        col->addWidget(new KitSpinner(16, QColor(), 2, body), 0, Qt::AlignLeft);
    } else if (m_error) {
        QLabel* e = record_kit::label(packsT("Impossibile caricare i pacchetti") + QStringLiteral(": ") + *m_error, 11.5, 500,
                                      ClientColors::danger(), false, body);
        e->setWordWrap(true);
        e->setObjectName(QStringLiteral("ptPacksError"));
        col->addWidget(e);
    } else if (m_packs.isEmpty()) {
        // The hint to press the sell button is given just to users who have that button.
        QLabel* empty = record_kit::mutedLine(m_canSell ? packsT("Nessun pacchetto PT. Tocca \"Vendi pacchetto\" per registrarne uno.")
                                                        : packsT("Nessun pacchetto PT"),
                                              11, body);
        empty->setObjectName(QStringLiteral("ptPacksEmpty"));
        col->addWidget(empty);
    } else {
        for (const QJsonObject& p : m_packs) col->addWidget(packCard(p, body));
    }
    shell->setBody(body);
    m_shell = shell;
    layout()->addWidget(shell);
}

// Used for the first load and again after a sale. It doesn't set m_loading back to true, so during
// a reload the old cards stay on screen until the answer arrives.
QCoro::Task<void> RecordPtPacksSection::_load() {
    QPointer<RecordPtPacksSection> self(this);
    try {
        std::shared_ptr<PtPackService> packs = m_container.read(ptPackServiceProvider);
        QCoro::Task<QList<QJsonObject>> request = packs->clientPacksOf(m_clientId);
        const QList<QJsonObject> list = co_await std::move(request);
        if (!self) co_return;
        m_packs = list;
        m_error.reset();
    } catch (...) {
        if (!self) co_return;
        // m_packs is left as it was, but rebuild shows the error in its place until a later load
        // succeeds and clears m_error.
        m_error = deskApiErrorMessage(std::current_exception());
    }
    m_loading = false;
    rebuild();
}

// Waits for the sale sheet and then does the follow-up work: reload, toast, receipt. The sale is
// already recorded by then, so a printing problem is reported and undoes nothing.
QCoro::Task<void> RecordPtPacksSection::_openSell() {
    QPointer<RecordPtPacksSection> self(this);
    core::ProviderContainer* c = &m_container;
    const QString clientId = m_clientId;
    const QString clientName = m_clientName;
    std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = [c, clientId, clientName](const DialogRoute<QJsonObject>& route) -> QWidget* {
        // A reply means the sale went through and is passed on as the sheet's result. No reply
        // means the user closed the sheet, which ends _openSell without a reload.
        return new SellPtPackSheet(*c, clientId, clientName, [route](std::optional<QJsonObject> reply) {
            if (reply) route.pop(*reply);
            else route.dismiss();
        });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 520;
    options.shapeRadius = 20;
    options.extent = SheetExtent{0.85, 0.5, 0.85};
    QCoro::Task<std::optional<QJsonObject>> sheet = showAppBottomSheet<QJsonObject>(this, build, ClientColors::surface(), options);
    const std::optional<QJsonObject> sale = co_await std::move(sheet);
    if (!self || !sale) co_return;
    // Not awaited on purpose of order: the reload runs beside the toast and the printing, and
    // neither has to wait for it.
    _load();
    const int sessions = packWhole(*sale, "sessions_total");
    const QString receiptUrl = packText(*sale, "receipt_url");
    const QString paymentId = packText(*sale, "payment_id");
    ToastOptions toast;
    if (!receiptUrl.isEmpty()) {
        toast.actionLabel = packsT("Apri ricevuta");
        // Holds a copy of the link, since the toast can be tapped after this coroutine has ended.
        toast.onAction = [receiptUrl] { openWebLink(receiptUrl); };
    }
    showAppToast(this, AppLang::tArgs(QStringLiteral("Pacchetto venduto: {n} sessioni"), {{QStringLiteral("n"), sessions}}), toast);
    // Without a payment id or a link there is nothing to identify the receipt by, so printing
    // isn't tried.
    if (paymentId.isEmpty() && receiptUrl.isEmpty()) co_return;
    // The reply's empty texts are turned into absent values, so the print service isn't handed an
    // empty link or id as if it were real.
    const std::optional<QString> urlArg = receiptUrl.isEmpty() ? std::nullopt : std::optional<QString>(receiptUrl);
    const std::optional<QString> idArg = paymentId.isEmpty() ? std::nullopt : std::optional<QString>(paymentId);
    // The print call takes the client by reference. This shared pointer lives in the coroutine and
    // keeps the client alive until the printing has finished.
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    QCoro::Task<std::optional<ReceiptPrintResult>> printing = ReceiptPrintService::tryPrintForPayment(*api, this, urlArg, idArg);
    const std::optional<ReceiptPrintResult> printed = co_await std::move(printing);
    // A toast appears just for a failure that brings its own text. No result at all, or a failure
    // without a message, passes silently.
    if (self && printed && !printed->success && printed->error && !printed->error->isEmpty())
        showAppToast(this, QStringLiteral("Stampa ricevuta: ") + *printed->error);
}

// ---- Sale sheet ----

SellPtPackSheet::SellPtPackSheet(core::ProviderContainer& container, QString clientId, QString clientName,
                                 std::function<void(std::optional<QJsonObject>)> close, QWidget* parent)
    : QWidget(parent), m_container(container), m_clientId(std::move(clientId)), m_clientName(std::move(clientName)), m_close(std::move(close)) {
    setObjectName(QStringLiteral("sellPtPackSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<SellPtPackSheet> self(this);
    column->addWidget(new AppModuleBar(packsT("Vendita pacchetto PT"), m_clientName, {}, [self] {
        // During a submission the sheet can't be closed from the bar, because the answer to the
        // sale is shown or returned through it.
        if (self && !self->m_submitting && self->m_close) self->m_close(std::nullopt);
    }, this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form lives in this inner widget, which rebuild empties and refills. The bar and the
    // footer stay outside the scroll area and keep their widgets.
    m_body = new QWidget();
    auto* v = new QVBoxLayout(m_body);
    v->setContentsMargins(px(20), px(12), px(20), px(16));
    v->setSpacing(px(8));
    scroll->setWidget(m_body);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);
    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(px(20), px(10), px(20), px(16));
    footer->addStretch();
    m_sell = new AppActionButton(packsT("Vendi"), [self] {
        if (self) self->_submit();
    }, AppActionVariant::primary, this);
    m_sell->setObjectName(QStringLiteral("ptSaleSubmit"));
    footer->addWidget(m_sell);
    column->addLayout(footer);
    // Needs m_body with its layout and m_sell, so both are created above. The request starts
    // afterwards and ends with a rebuild of its own.
    rebuild();
    _load();
}

QSize SellPtPackSheet::sizeHint() const { return {px(520), px(2000)}; }

// Runs three requests one after the other. Trainers and settings may fail without stopping the
// sale; a failed catalogue leaves nothing to sell and shows an error. Results stay in local
// variables until the last request has succeeded, so the form never sees half of them.
QCoro::Task<void> SellPtPackSheet::_load() {
    QPointer<SellPtPackSheet> self(this);
    QList<QJsonObject> trainers;
    // Stays in force when the settings can't be read or carry no text for the mode. The method
    // chips are then not drawn, as rebuild draws them for "manual" alone.
    QString mode = QStringLiteral("stripe");
    std::shared_ptr<OwnerService> owner = m_container.read(ownerServiceProvider);
    try {
        QCoro::Task<QList<QJsonObject>> request = owner->getGymChallengeTrainers();
        trainers = co_await std::move(request);
    } catch (...) {
    }
    if (!self) co_return;
    try {
        QCoro::Task<QJsonObject> request = owner->getGymSettings();
        const QJsonObject settings = co_await std::move(request);
        const QJsonValue m = settings.value(QLatin1String("payment_mode"));
        // Lowered because later comparisons are exact, so "Manual" has to become "manual".
        if (m.isString()) mode = m.toString().toLower();
    } catch (...) {
    }
    if (!self) co_return;
    try {
        std::shared_ptr<PtPackService> packs = m_container.read(ptPackServiceProvider);
        QCoro::Task<QList<QJsonObject>> request = packs->deskCatalogue();
        const QList<QJsonObject> catalogue = co_await std::move(request);
        if (!self) co_return;
        // Keeps what packsOnSale lets through, so the tiles and the empty message are about that
        // filtered list, not the whole catalogue.
        m_packs = client_record::packsOnSale(catalogue);
        m_trainers = trainers;
        m_paymentMode = mode;
    } catch (...) {
        if (!self) co_return;
        m_loadError = deskApiErrorMessage(std::current_exception());
    }
    m_loading = false;
    rebuild();
}

// Makes a pack the current choice. The amount is overwritten with its list price, so a sum typed
// for the previous pack is not carried over by mistake.
void SellPtPackSheet::_pick(const QJsonObject& pack) {
    m_selected = pack;
    m_submitError.reset();
    m_amountText = client_record::amountFieldText(pack.value(QLatin1String("price")));
    // A trainer chosen earlier survives only if the new pack allows them. With trainer "7" chosen
    // and a pack that allows "3" and "9", the choice is cleared and the dropdown returns to its
    // first entry.
    if (m_trainerId) {
        bool allowed = false;
        for (const QJsonObject& t : client_record::allowedTrainers(pack, m_trainers))
            if (json::idOr(t, QLatin1String("id")) == *m_trainerId) allowed = true;
        if (!allowed) m_trainerId.reset();
    }
    rebuild();
}

// No rebuild follows, unlike _pick and _chooseMethod, because nothing else in the form depends on
// the trainer.
void SellPtPackSheet::_chooseTrainer(std::optional<QString> trainerId) { m_trainerId = std::move(trainerId); }

void SellPtPackSheet::_chooseMethod(const QString& method) {
    m_method = method;
    rebuild();
}

// Empties the form and builds it again from the members, so every choice must be stored in one
// before calling this. The cast relies on the constructor having given m_body a QVBoxLayout.
void SellPtPackSheet::rebuild() {
    auto* v = static_cast<QVBoxLayout*>(m_body->layout());
    ui::clear(v);
    // The old field has just been cleared away with the layout. Resetting the pointer before the
    // early returns keeps the check at the end from reaching a removed widget; the typed text is
    // kept in m_amountText.
    m_amount = nullptr;
    m_sell->setLabel(m_submitting ? packsT("Registra vendita") : packsT("Vendi"));
    // Needs a chosen pack and no sale in progress. While the catalogue loads there are no tiles to
    // choose from, so the button is off then too.
    m_sell->setEnabledOverride(!m_submitting && m_selected.has_value());
    const QColor red(0xFFF87171);
    if (m_loading) {
        v->addWidget(new KitSpinner(24, QColor(), 2.5, m_body), 0, Qt::AlignCenter);
        return;
    }
    if (m_loadError) {
        QLabel* e = record_kit::label(packsT("Impossibile caricare il catalogo") + QStringLiteral(": ") + *m_loadError, 12, 500, red, false, m_body);
        e->setObjectName(QStringLiteral("ptSaleLoadError"));
        e->setWordWrap(true);
        v->addWidget(e);
        v->addStretch();
        return;
    }
    QPointer<SellPtPackSheet> self(this);
    v->addWidget(packsCaption(packsT("Pacchetto"), m_body));
    if (m_packs.isEmpty()) {
        QLabel* none = record_kit::mutedLine(packsT("Nessun pacchetto in catalogo. Il titolare li crea dalla dashboard."), 11.5, m_body);
        none->setObjectName(QStringLiteral("ptSaleEmpty"));
        v->addWidget(none);
    }
    for (const QJsonObject& pack : m_packs) {
        // Compared by id and not by whole object, so the mark depends on which pack it is and not
        // on its other values.
        const bool selected = m_selected && json::idOr(*m_selected, QLatin1String("id")) == json::idOr(pack, QLatin1String("id"));
        auto* tile = new TintedBox({.fill = selected ? packsAlpha(AppColors::primary(), 0.10) : ClientColors::fg(0.03),
                                    .border = selected ? AppColors::primary() : ClientColors::fg(0.10),
                                    .borderWidth = 1,
                                    .radius = 10},
                                   m_body);
        tile->setObjectName(QStringLiteral("ptSalePackTile"));
        tile->setProperty("packId", json::idOr(pack, QLatin1String("id")));
        tile->setProperty("selected", selected);
        auto* h = new QHBoxLayout(tile);
        h->setContentsMargins(px(12), px(10), px(12), px(10));
        h->setSpacing(px(10));
        h->addWidget(record_kit::icon(selected ? QStringLiteral("record-circle-fill") : QStringLiteral("circle"), 16,
                                      selected ? AppColors::primary() : record_kit::mutedText(), tile));
        auto* text = new QVBoxLayout();
        text->setSpacing(px(2));
        const QString name = packText(pack, "name");
        text->addWidget(record_kit::label(name.isEmpty() ? packsT("Pacchetto PT") : name, 13, 700, ClientColors::textPrimary(), false, tile));
        QLabel* line = record_kit::label(client_record::packTileLine(pack, m_trainers), 11, 400, record_kit::mutedText(), false, tile);
        line->setWordWrap(true);
        line->setObjectName(QStringLiteral("ptSalePackLine"));
        text->addWidget(line);
        h->addLayout(text, 1);
        h->addWidget(record_kit::label(client_record::catalogueEuros(pack.value(QLatin1String("price"))), 13, 700, AppColors::primary(), false, tile));
        // The choice is queued instead of made at once, because _pick rebuilds the form and would
        // remove this tile while its own tap handler is still running. The sheet is checked again
        // when the queued call runs.
        tile->setOnTap([self, pack] {
            if (self && !self->m_submitting)
                QMetaObject::invokeMethod(self, [self, pack] {
                    if (self) self->_pick(pack);
                }, Qt::QueuedConnection);
        });
        v->addWidget(tile);
    }
    if (m_selected) {
        v->addSpacing(px(8));
        v->addWidget(packsCaption(packsT("Trainer (facoltativo)"), m_body));
        // The first entry has an invalid QVariant as its value, which stands for no particular
        // trainer.
        QList<AppDropdownItem> entries{{QVariant(), packsT("Qualsiasi trainer coperto")}};
        for (const QJsonObject& t : client_record::allowedTrainers(*m_selected, m_trainers))
            entries.append({json::idOr(t, QLatin1String("id")), packText(t, "username")});
        auto* trainer = new AppDropdown(m_trainerId ? QVariant(*m_trainerId) : QVariant(), entries, [self](const QVariant& value) {
            // Translates the dropdown's value back: invalid or empty becomes no trainer, any other
            // text is taken as the trainer's id.
            if (self) self->_chooseTrainer(value.isValid() && !value.toString().isEmpty() ? std::optional<QString>(value.toString()) : std::nullopt);
        }, m_body);
        trainer->setObjectName(QStringLiteral("ptSaleTrainer"));
        trainer->setExpanded(true);
        v->addWidget(trainer);
        v->addWidget(record_kit::mutedLine(packsT("Blocca il pacchetto su un trainer, oppure lascialo valido con tutti i trainer coperti."), 10.5, m_body));
        v->addSpacing(px(8));
        v->addWidget(packsCaption(packsT("Importo incassato (€)"), m_body));
        auto* amountRow = new QHBoxLayout();
        amountRow->setSpacing(px(6));
        amountRow->addWidget(record_kit::label(QStringLiteral("€ "), 14, 700, ClientColors::textSecondary(), false, m_body));
        // Filled from m_amountText and not from the price, so choosing a payment method or showing
        // an error doesn't lose a typed amount.
        m_amount = formField(QStringLiteral("0.00"), m_amountText);
        m_amount->setParent(m_body);
        m_amount->setObjectName(QStringLiteral("ptSaleAmount"));
        m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // Copies each edit into the member at once, since the field itself can be replaced by the
        // next rebuild and _submit reads the member.
        connect(m_amount, &QLineEdit::textChanged, this, [this](const QString& t) { m_amountText = t; });
        amountRow->addWidget(m_amount, 1);
        v->addLayout(amountRow);
        // A missing or null price gets no list price line, so it isn't presented as an amount.
        if (m_selected->contains(QLatin1String("price")) && !m_selected->value(QLatin1String("price")).isNull())
            v->addWidget(record_kit::mutedLine(AppLang::tArgs(QStringLiteral("Prezzo di listino: {p}"),
                                                              {{QStringLiteral("p"), client_record::catalogueEuros(m_selected->value(QLatin1String("price")))}}),
                                               10.5, m_body));
        // The chips set m_method, which _submit uses unless a tender prompt supplies the method
        // instead.
        if (m_paymentMode == QLatin1String("manual")) {
            v->addSpacing(px(8));
            v->addWidget(packsCaption(packsT("Metodo di pagamento"), m_body));
            auto* chips = new QHBoxLayout();
            chips->setSpacing(px(8));
            for (const auto& m : packsMethods()) {
                const bool on = m.first == m_method;
                auto* chip = new TintedBox({.fill = on ? packsAlpha(AppColors::primary(), 0.14) : ClientColors::fg(0.04),
                                            .border = on ? AppColors::primary() : ClientColors::fg(0.12),
                                            .borderWidth = 1,
                                            .radius = 999},
                                           m_body);
                chip->setObjectName(QStringLiteral("ptSaleMethod_") + m.first);
                chip->setProperty("selected", on);
                auto* ch = new QHBoxLayout(chip);
                ch->setContentsMargins(px(14), px(6), px(14), px(6));
                ch->addWidget(record_kit::label(packsT(m.second), 12, 600, on ? AppColors::primary() : ClientColors::textPrimary(), false, chip));
                const QString key = m.first;
                // Queued for the same reason as the pack tiles: _chooseMethod rebuilds the form
                // and removes this chip.
                chip->setOnTap([self, key] {
                    if (self && !self->m_submitting)
                        QMetaObject::invokeMethod(self, [self, key] {
                            if (self) self->_chooseMethod(key);
                        }, Qt::QueuedConnection);
                });
                chips->addWidget(chip);
            }
            chips->addStretch();
            v->addLayout(chips);
        }
    }
    if (m_submitError) {
        v->addSpacing(px(6));
        QLabel* e = record_kit::label(*m_submitError, 12, 500, red, false, m_body);
        e->setObjectName(QStringLiteral("ptSaleError"));
        e->setWordWrap(true);
        v->addWidget(e);
    }
    v->addStretch();
    // Each rebuild makes a new field, so the lock during a submission has to be applied again
    // here.
    if (m_amount) m_amount->setEnabled(!m_submitting);
}

// Validates the form, asks the desk about the payment, then sends the sale. Until the payment is
// confirmed nothing has been sent and no intent opened, so backing out needs no cleanup.
QCoro::Task<void> SellPtPackSheet::_submit() {
    if (m_submitting || m_loading) co_return;
    QPointer<SellPtPackSheet> self(this);
    if (!m_selected) {
        m_submitError = packsT("Scegli un pacchetto");
        rebuild();
        co_return;
    }
    // A copy, because the prompts below suspend and m_selected may change meanwhile. The
    // description, price and id then all come from the same pack.
    const QJsonObject pack = *m_selected;
    // Parsed once into whole cents before the prompts, so the amount the desk confirms is the one
    // the request is worked out from. Text that gives no value stops here with an error.
    const std::optional<qint64> cents = client_record::saleAmountCents(m_amountText);
    if (!cents) {
        m_submitError = packsT("Importo non valido");
        rebuild();
        co_return;
    }
    // Removes an earlier error from the screen before a prompt opens over the form.
    m_submitError.reset();
    rebuild();
    QString method = m_method;
    // One of two prompts appears, depending on the payment mode. The first asks how the client
    // pays and its answer replaces m_method; the second names the method already chosen and asks
    // whether the money was received.
    if (deskAsksForTenderIn(m_paymentMode)) {
        QCoro::Task<std::optional<QString>> prompt = showDeskPaymentMethodPrompt(this, m_clientName, *cents);
        const std::optional<QString> tender = co_await std::move(prompt);
        // A closed prompt is not an error: the sheet stays open with its form unchanged, and
        // m_submitting was not set yet.
        if (!self || !tender) co_return;
        method = *tender;
    } else {
        const QString description = AppLang::tArgs(QStringLiteral("Pacchetto PT: {p}"), {{QStringLiteral("p"), packText(pack, "name")}});
        QCoro::Task<bool> confirm = showManualPaymentConfirmation(this, m_clientName, description, deskPaymentMethodLabel(method), *cents);
        const bool received = co_await std::move(confirm);
        if (!self || !received) co_return;
    }
    // Set before the rebuild that locks the button and the amount. From here the catch below
    // resets it on failure, while a success leaves it set until the sheet is gone.
    m_submitting = true;
    rebuild();
    // One key for this client's sale, kept in the session's money intents
    // until the backend confirmed or refused it: after a lost answer the next
    // "Vendi" sends the same key, and the backend records the sale once.
    const std::shared_ptr<MoneyIntentStore> intents = m_container.read(moneyIntentsProvider);
    // The name carries the client and neither pack nor amount: client "42" gives
    // "pt-pack-sale/42". Another client's sale therefore has its own intent.
    const QString intent = QStringLiteral("pt-pack-sale/") + m_clientId;
    const QString key = intents->begin(intent).key;
    try {
        std::shared_ptr<PtPackService> packs = m_container.read(ptPackServiceProvider);
        const std::optional<qint64> toSend = client_record::saleAmountToSend(*cents, pack.value(QLatin1String("price")));
        // The service takes euros, so 4550 cents become 45.5. When saleAmountToSend, given the
        // entered amount and the list price, returns nothing, the request goes out without an
        // amount.
        const std::optional<double> amount = toSend ? std::optional<double>(money::eurosFromCents(*toSend)) : std::nullopt;
        const QString packId = json::idOr(pack, QLatin1String("id"));
        const std::optional<QString> trainer = m_trainerId;
        // Noted before the request starts, so the store already knows of the sale if the answer is
        // lost. The pack and the method are saved with it.
        intents->markSending(intent, QJsonObject{{QStringLiteral("pack_id"), packId}, {QStringLiteral("method"), method}});
        QCoro::Task<QJsonObject> request = packs->sellPack(packId, amount, m_clientId, method, trainer, key);
        const QJsonObject reply = co_await std::move(request);
        // Done before the self check: the sale is settled even if the sheet has disappeared in the
        // meantime. The local shared pointer keeps the store alive for this.
        intents->resolve(intent);
        if (!self) co_return;
        // The sale changes what the dashboard bundle was loaded from, so its cached value is
        // dropped. It goes through a member and must stay after the self check.
        m_container.invalidate(ownerDashboardBundleProvider);
        if (m_close) m_close(reply);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        const bool unknown = money_intents::answerOfFailure(failure).unknown();
        // Keeps the intent open when the failure doesn't tell whether the sale was recorded.
        // Otherwise the intent is closed, and the next attempt starts a new one. As with a
        // success, this comes before the self check.
        if (unknown) intents->markUnknown(intent);
        else intents->resolve(intent);
        if (!self) co_return;
        m_submitting = false;
        // An unknown outcome invites the user to press the button again to find out, while a
        // definite failure shows its own message. The form is unlocked in both cases, with pack,
        // trainer and amount kept.
        m_submitError = unknown ? money_intents::unknownTitle() +
                                      QString::fromUtf8(": premi di nuovo «Vendi» per verificare la vendita (non verrà registrata due volte).")
                                : deskApiErrorMessage(failure);
        rebuild();
    }
}
