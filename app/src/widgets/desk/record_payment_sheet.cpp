/*
 * Records a payment taken at the desk, or picks the client whose subscription is then sold in the
 * renewal sheet. The form lives in members such as m_kind, m_picked and m_amountText; rebuild
 * draws it from them, and rebuildPicker and refreshSubmit redraw the client area and the button
 * alone. An income is sent under a key held both in m_key and in the session's intent store, so a
 * lost reply can be checked instead of sent twice. While its outcome is unknown, _submit checks
 * that income and sends nothing new. showRecordPaymentSheet opens the sheet and, for a
 * subscription, goes on to the renewal.
 */
#include "widgets/desk/record_payment_sheet.h"
#include "widgets/kit_accessible.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "providers/owner_service_provider.h"
#include "providers/staff_data_providers.h"
#include "services/owner_service.h"
#include "services/staff_service.h"
#include "services/money_intents.h"
#include "services/money_reads.h"
#include "widgets/desk/money_outcome_prompt.h"
#include "l10n/status_words.h"
#include "core/close_hold.h"
#include "utils/money.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/desk/desk_avatar.h"
#include "widgets/desk/desk_sheet_frame.h"
#include "widgets/desk/unconfirmed_notice.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/desk/renewal_sheet.h"
#include "widgets/load_error_view.h"
#include "widgets/search_field.h"
#include "widgets/tinted_box.h"
#include "utils/name_order.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace record_payment {

// A match is a piece of text found in any one of the three fields, whatever the case: " ROS" finds
// the name "Rossi". An empty query or one of blanks keeps every member.
bool matches(const QJsonObject& member, const QString& query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return true;
    for (const char* key : {"name", "username", "email"})
        if (json::textOf(member.value(QLatin1String(key))).toLower().contains(q)) return true;
    return false;
}

// The sort is stable, so members whose names compare equal stay in the order of the reply.
void sortMembers(QList<QJsonObject>& members) {
    std::stable_sort(members.begin(), members.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return name_order::before(json::textOf(a.value(QLatin1String("name"))), json::textOf(b.value(QLatin1String("name"))));
    });
}

// Blank values count as missing, so a name made of spaces falls through to the username and then
// to the generic word.
QString displayName(const QJsonObject& member) {
    for (const char* key : {"name", "username"}) {
        const QString text = json::textOf(member.value(QLatin1String(key))).trimmed();
        if (!text.isEmpty()) return text;
    }
    return QStringLiteral("Cliente");
}

// Zero and negative amounts are refused along with unreadable text, so a value returned here is
// above zero.
std::optional<qint64> amountCents(const QString& typed) {
    const std::optional<qint64> cents = money::centsFromText(typed);
    if (!cents || *cents <= 0) return std::nullopt;
    return cents;
}

// Filters characters and does not judge the number: "€ 12,50" becomes "12,50", but "1,2,3" passes
// as it is and is left to amountCents.
QString keepAmountCharacters(const QString& typed) {
    QString out;
    for (const QChar c : typed)
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(',')) out += c;
    return out;
}

// A subscription needs only a client, since its price is settled in the next sheet. Any other
// income needs a valid amount and a description that is not blank, and its client stays optional.
bool canSubmit(const QString& kind, bool clientPicked, const QString& amountText, const QString& description, bool submitting) {
    if (submitting) return false;
    if (kind == QLatin1String("subscription")) return clientPicked;
    return amountCents(amountText).has_value() && !description.trimmed().isEmpty();
}

}  // namespace record_payment

namespace {

QLabel* recordFieldLabel(const QString& text) {
    QLabel* l = ui::text(text, ui::TextStyle::of(12.5, 700, record_kit::mutedText()));
    return l;
}

// A toast about what this sheet's sending became: it goes with the sheet.
ToastOptions toastAbout(QWidget* sheet, bool error) {
    ToastOptions options = ToastOptions::errorIf(error);
    options.about = sheet;
    return options;
}

}  // namespace

// The order of the last steps matters: the frame supplies the layouts that rebuild fills, the
// resumed income must be in the members before they are drawn, and the member load redraws a
// picker that rebuild has created. A QCoro task starts at once and runs on when its handle is
// dropped, so the load needs no owner here.
RecordPaymentSheet::RecordPaymentSheet(core::ProviderContainer& container, std::function<void(std::optional<Outcome>)> close,
                                       QWidget* parent)
    : QWidget(parent), m_container(container), m_close(std::move(close)), m_intents(container.read(moneyIntentsProvider)) {
    setObjectName(QStringLiteral("recordPaymentSheet"));
    QPointer<RecordPaymentSheet> self(this);
    // The bar's close does nothing while a payment is being sent or checked; otherwise the sheet
    // ends without an outcome.
    auto* bar = new AppModuleBar(QStringLiteral("Registra pagamento"), QStringLiteral("Incasso al banco"), {}, [self] {
        if (self && !self->m_submitting && self->m_close) self->m_close(std::nullopt);
    }, this);
    const DeskSheetFrame frame = buildDeskSheetFrame(this, bar, QMargins(20, 16, 20, 8), 8, QMargins(20, 12, 20, 16));
    m_body = frame.body;
    m_footer = frame.footer;
    resumeUnknownIncome();
    rebuild();
    _loadMembers();
}

namespace {

// The one income of the desk that may be on its way: its key and what it sent.
const QString kIncomeIntent = QStringLiteral("desk-income");

// The reads that find the income sent with that body in the payment book.
money_intents::Reads incomeReads(std::shared_ptr<ApiClient> api, const QJsonObject& sent) {
    // The search uses the same field names that _submit writes into the body, so the two must
    // change together.
    money_reads::PaymentMatch match;
    match.clientId = json::textOf(sent.value(QLatin1String("client_id")));
    match.clientName = json::textOf(sent.value(QLatin1String("client_name")));
    const QJsonValue cents = sent.value(QLatin1String("amount_cents"));
    // A body without an amount gives -1, a value no income sent from here can have, since
    // amountCents accepts only what is above zero.
    match.cents = cents.isDouble() ? json::clampToInt64(cents.toDouble()) : -1;
    const QString method = json::textOf(sent.value(QLatin1String("method")));
    if (!method.isEmpty()) match.methods = {method};
    match.description = json::textOf(sent.value(QLatin1String("description")));
    return money_reads::paymentBook(std::move(api), match);
}

MoneyQuestion incomeQuestion() {
    return {QStringLiteral("nell'elenco «Incassi al banco» se c'è un incasso con questo importo e questa descrizione dopo l'ora "
                           "indicata."),
            {},
            {}};
}

// Cents are padded to two digits: 1205 gives "12,05". Without the padding it would read "12,5",
// which is another amount once it is back in the field.
QString incomeAmountText(qint64 cents) {
    return QStringLiteral("%1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

// An income sent without an answer (a closed sheet, a program stopped
// meanwhile): the sheet starts from it, with its key, and "Verifica".
void RecordPaymentSheet::resumeUnknownIncome() {
    // Nothing unsettled in the store leaves the form with its initial values.
    const std::optional<MoneyIntentStore::Intent> intent = m_intents->unsettled(kIncomeIntent);
    if (!intent) return;
    const QJsonObject& sent = intent->body;
    m_key = intent->key;
    // A copy of the whole record stays with the sheet, for a check in which the store no longer
    // returns this key.
    m_sent = *intent;
    m_outcomeUnknown = true;
    // The amount, method and description are drawn only for this kind, and only this kind leads
    // _submit to the check.
    m_kind = QStringLiteral("other");
    const QString method = json::textOf(sent.value(QLatin1String("method")));
    if (!method.isEmpty()) m_method = method;
    m_description = json::textOf(sent.value(QLatin1String("description")));
    if (sent.value(QLatin1String("amount_cents")).isDouble())
        m_amountText = incomeAmountText(json::clampToInt64(sent.value(QLatin1String("amount_cents")).toDouble()));
    const QString clientId = json::textOf(sent.value(QLatin1String("client_id")));
    // The client is rebuilt from the id and name that were sent, so the row can be shown before
    // the member list is loaded, or when that load fails.
    if (!clientId.isEmpty())
        m_picked = QJsonObject{{QStringLiteral("id"), clientId}, {QStringLiteral("name"), sent.value(QLatin1String("client_name"))}};
}

QSize RecordPaymentSheet::sizeHint() const { return QSize(px(520), px(640)); }

bool RecordPaymentSheet::canSubmit() const {
    return record_payment::canSubmit(m_kind, m_picked.has_value(), m_amountText, m_description, m_submitting);
}

// Runs from the constructor and again at each retry. The list is read into locals, and members are
// touched after the wait only once the sheet is known to exist.
QCoro::Task<void> RecordPaymentSheet::_loadMembers() {
    QPointer<RecordPaymentSheet> self(this);
    m_loadingMembers = true;
    m_membersFailed = false;
    rebuildPicker();
    std::shared_ptr<StaffService> staff = m_container.read(staffServiceProvider);
    QList<QJsonObject> members;
    bool failed = false;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<QJsonObject>> loading = staff->getMembers();
        members = co_await std::move(loading);
    } catch (...) {
        failed = true;
        // The exception itself is kept, because the error view in the picker is built from it.
        failure = std::current_exception();
    }
    if (!self) co_return;
    m_membersFailure = failure;
    if (!failed) {
        record_payment::sortMembers(members);
        // Replaced only on success, so a failed reload leaves the earlier list in place.
        m_members = members;
    }
    m_membersFailed = failed;
    m_loadingMembers = false;
    rebuildPicker();
    refreshSubmit();
}

// What was typed stays in the members when the kind changes, so going to the other tile and back
// loses nothing. The key stays as well, since the kind is not a field of the income that is sent.
void RecordPaymentSheet::setKind(const QString& kind) {
    if (m_submitting || kind == m_kind) return;
    m_kind = kind;
    rebuild();
}

// Called by every change to the client, amount, method or description. With no outcome pending the
// key is dropped, and the next _submit asks the store for one.
void RecordPaymentSheet::forgetKey() {
    // An edit is a new payment only when the last one is settled: after a lost
    // reply the key stays, so sending the edited form cannot record it twice.
    if (m_outcomeUnknown) return;
    m_key.reset();
    // The store's record ends together with the key, unless the store still reports it as
    // unsettled.
    if (!m_intents->unsettled(kIncomeIntent)) m_intents->resolve(kIncomeIntent);
}

// A tap on the method already chosen returns early, so it neither drops the key nor redraws the
// form.
void RecordPaymentSheet::setMethod(const QString& method) {
    if (m_submitting || method == m_method) return;
    m_method = method;
    forgetKey();
    rebuild();
}

// nullopt removes the choice. Only the picker and the button are redrawn, as a full rebuild would
// replace the text fields; the button depends on the client when a subscription is being sold.
void RecordPaymentSheet::pick(const std::optional<QJsonObject>& member) {
    if (m_submitting) return;
    m_picked = member;
    forgetKey();
    rebuildPicker();
    refreshSubmit();
}

// The search is no part of the payment, so the key stays. The search field itself is left alone,
// which keeps the cursor in it while the user types.
void RecordPaymentSheet::setQuery(const QString& query) {
    m_query = query;
    rebuildPicker();
}

// The chosen look is fixed when the tile is made, which is why setKind has to rebuild the form.
// The "chosen" property carries the same state on the widget.
QWidget* RecordPaymentSheet::kindTile(const QString& key, const QString& title, const QString& subtitle) {
    const bool chosen = key == m_kind;
    QColor fill = AppColors::primary();
    fill.setAlphaF(0.10);
    auto* tile = new TintedBox({.fill = chosen ? fill : ClientColors::fg(0.03),
                                .border = chosen ? AppColors::primary() : ClientColors::fg(0.12),
                                .borderWidth = chosen ? 1.5 : 1,
                                .radius = 12});
    tile->setObjectName(QStringLiteral("recordKind_") + key);
    tile->setProperty("chosen", chosen);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(px(12), px(10), px(12), px(12));
    column->setSpacing(px(4));
    column->addWidget(new AppGlyphIcon(key == QLatin1String("subscription") ? AppIcons::subscriptions : AppIcons::wallet, 22,
                                       chosen ? AppColors::primary() : record_kit::mutedText(), tile));
    column->addWidget(ui::text(title, ui::TextStyle::of(13.5, 700, ClientColors::textPrimary())));
    QLabel* line = ui::text(subtitle, ui::TextStyle::of(11.5, 500, record_kit::mutedText()));
    line->setWordWrap(true);
    column->addWidget(line);
    column->addStretch();
    QPointer<RecordPaymentSheet> self(this);
    tile->setOnTap([self, key] {
        if (self) self->setKind(key);
    });
    return tile;
}

// One row serves two places: in the list a tap picks the member, while as the current choice it
// shows a cross and a tap removes it.
QWidget* RecordPaymentSheet::clientRow(const QJsonObject& member, bool selected) {
    QColor fill = AppColors::primary();
    fill.setAlphaF(0.08);
    auto* row = new TintedBox({.fill = selected ? fill : QColor(Qt::transparent), .radius = 10});
    row->setObjectName(QStringLiteral("recordClient_") + json::textOf(member.value(QLatin1String("id"))));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(px(8), px(6), px(8), px(6));
    line->setSpacing(px(10));
    const QString name = record_payment::displayName(member);
    const QString photo = json::textOf(member.value(QLatin1String("profile_picture")));
    // An empty picture text is passed on as an absent one.
    line->addWidget(new DeskAvatar(name, 32, photo.isEmpty() ? std::nullopt : std::optional<QString>(photo), row));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    texts->addWidget(ui::text(name, ui::TextStyle::of(13.5, 600, ClientColors::textPrimary())));
    QString contact = json::textOf(member.value(QLatin1String("email")));
    if (contact.isEmpty()) contact = json::textOf(member.value(QLatin1String("username")));
    if (!contact.isEmpty()) texts->addWidget(ui::text(contact, ui::TextStyle::of(11.5, 500, record_kit::mutedText())));
    line->addLayout(texts, 1);
    line->addWidget(new AppGlyphIcon(selected ? AppIcons::close : AppIcons::chevronRight, 16,
                                     selected ? AppColors::primary() : record_kit::mutedText(), row));
    QPointer<RecordPaymentSheet> self(this);
    // The member is captured by value, because a reload may replace the list it came from while
    // the row is still there.
    row->setOnTap([self, member, selected] {
        if (!self) return;
        if (selected) self->pick(std::nullopt);
        else self->pick(member);
    });
    return row;
}

// Shows exactly one state, tested in this order: the picked client, the spinner, the load error,
// the empty result, the list. The picked client comes first so that a resumed income shows its
// client while the members are still loading or could not be loaded.
void RecordPaymentSheet::rebuildPicker() {
    // rebuild sets the picker to null until its new layout exists, so a query or a load that
    // arrives in between ends here.
    if (!m_picker) return;
    ui::clear(m_picker);
    if (m_picked) {
        m_picker->addWidget(clientRow(*m_picked, true));
        return;
    }
    if (m_loadingMembers) {
        m_picker->addWidget(new KitSpinner(20, AppColors::primary(), 2.5), 0, Qt::AlignCenter);
        return;
    }
    QPointer<RecordPaymentSheet> self(this);
    if (m_membersFailed) {
        // The kit's load error as a row where the list would be.
        LoadErrorView::Options failed;
        failed.inRow = true;
        failed.dangerMessage = true;
        failed.messageName = QStringLiteral("recordMembersError");
        failed.retryName = QStringLiteral("recordMembersRetry");
        auto* error = new LoadErrorView(m_membersFailure, QStringLiteral("Impossibile caricare i clienti"), failed);
        error->setObjectName(QStringLiteral("recordMembersLoadError"));
        // The retry runs the same load again, which clears the error flag and puts the spinner in
        // this place.
        connect(error, &LoadErrorView::retryRequested, this, [self] {
            if (self) self->_loadMembers();
        });
        m_picker->addWidget(error);
        return;
    }
    QList<QJsonObject> found;
    for (const QJsonObject& m : m_members)
        if (record_payment::matches(m, m_query)) found.append(m);
    if (found.isEmpty()) {
        QLabel* none = record_kit::mutedLine(QStringLiteral("Nessun cliente trovato"), 13);
        none->setObjectName(QStringLiteral("recordNoClients"));
        m_picker->addWidget(none);
        return;
    }
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("recordClientList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(px(220));
    auto* list = new QWidget();
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(2));
    // A long gym lists its first matches; the search narrows the rest.
    const int shownCount = int(std::min<qsizetype>(found.size(), 60));
    for (int i = 0; i < shownCount; ++i) column->addWidget(clientRow(found.at(i), false));
    scroll->setWidget(list);
    list->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // A short list takes just the height it needs, and a long one stops at px(220), the same value
    // as the maximum set above, and scrolls.
    scroll->setMinimumHeight(std::min(px(220), list->sizeHint().height()));
    m_picker->addWidget(scroll);
}

// Deletes every widget of the body and makes it anew from the members, so a field's value must be
// stored in its member before this is called. Focus and cursor are lost, hence the narrower
// redraws used while typing.
void RecordPaymentSheet::rebuild() {
    ui::clear(m_body);
    // Both pointers lead into the body that was just cleared, so they are reset before anything
    // can use them.
    m_search = nullptr;
    m_picker = nullptr;
    QPointer<RecordPaymentSheet> self(this);
    if (m_outcomeUnknown) {
        m_body->addWidget(buildUnconfirmedNotice(
            QStringLiteral("recordUnconfirmed"),
            QStringLiteral("Questo incasso è stato inviato e la risposta non è arrivata, quindi non sappiamo se è registrato. "
                           "«Verifica» lo controlla negli incassi del gestionale senza inviarlo di nuovo."),
            false, {}));
        m_body->addSpacing(px(6));
    }
    m_body->addWidget(recordFieldLabel(QStringLiteral("Cosa registri")));
    auto* kinds = new QHBoxLayout();
    kinds->setSpacing(px(10));
    kinds->addWidget(kindTile(QStringLiteral("subscription"), QStringLiteral("Abbonamento"),
                              QStringLiteral("Nuovo o rinnovo: crea l'abbonamento e registra l'incasso")),
                     1);
    kinds->addWidget(kindTile(QStringLiteral("other"), QStringLiteral("Altro incasso"),
                              QStringLiteral("Ingresso singolo, sessione fuori calendario, altro")),
                     1);
    m_body->addLayout(kinds);
    m_body->addSpacing(px(6));
    const bool subscription = m_kind == QLatin1String("subscription");
    m_body->addWidget(recordFieldLabel(subscription ? QStringLiteral("Cliente") : QStringLiteral("Cliente (facoltativo)")));
    auto* search = new AppSearchField(QString::fromUtf8("Cerca cliente…"), [self](const QString& text) {
        if (self) self->setQuery(text);
    });
    search->setObjectName(QStringLiteral("recordClientSearch"));
    m_search = search->input();
    m_search->setObjectName(QStringLiteral("recordClientSearchInput"));
    // Puts the query back after a rebuild. The picker is still null at this point, so a change
    // reported by the field cannot draw the list too early.
    if (!m_query.isEmpty()) m_search->setText(m_query);
    m_body->addWidget(search);
    m_picker = new QVBoxLayout();
    m_picker->setSpacing(px(4));
    m_body->addLayout(m_picker);
    rebuildPicker();
    if (!subscription) {
        m_body->addSpacing(px(6));
        m_body->addWidget(recordFieldLabel(QStringLiteral("Importo")));
        QLineEdit* amount = formField(QStringLiteral("0,00"), m_amountText);
        amount->setObjectName(QStringLiteral("recordAmount"));
        QFont bold = amount->font();
        bold.setBold(true);
        amount->setFont(bold);
        auto* amountRow = new QHBoxLayout();
        amountRow->setSpacing(px(6));
        amountRow->addWidget(ui::text(QString::fromUtf8("€"), ui::TextStyle::of(15, 700, ClientColors::textPrimary())));
        amountRow->addWidget(amount, 1);
        m_body->addLayout(amountRow);
        // textEdited is emitted for the user's typing and not for setText, so writing the filtered
        // text back does not run this handler again.
        QObject::connect(amount, &QLineEdit::textEdited, this, [self, amount](const QString& text) {
            if (!self) return;
            const QString kept = record_payment::keepAmountCharacters(text);
            if (kept != text) {
                // The cursor moves left by the number of characters removed: with "12a,50" and the
                // cursor at 3, one character goes and the cursor lands at 2, right after the "12".
                // The lower bound keeps it inside the field.
                const int at = std::max(0, amount->cursorPosition() - int(text.size() - kept.size()));
                amount->setText(kept);
                amount->setCursorPosition(at);
            }
            self->m_amountText = kept;
            self->forgetKey();
            self->refreshSubmit();
        });
        m_body->addSpacing(px(6));
        m_body->addWidget(recordFieldLabel(QStringLiteral("Metodo")));
        auto* chips = new QHBoxLayout();
        chips->setSpacing(px(8));
        for (const auto& [code, label] : QList<QPair<QString, QString>>{{QStringLiteral("cash"), QStringLiteral("Contanti")},
                                                                        {QStringLiteral("pos"), QStringLiteral("POS")},
                                                                        {QStringLiteral("bank_transfer"), QStringLiteral("Bonifico")}}) {
            const bool chosen = code == m_method;
            QColor fill = AppColors::primary();
            fill.setAlphaF(0.12);
            auto* chip = new TintedBox({.fill = chosen ? fill : ClientColors::fg(0.03),
                                        .border = chosen ? AppColors::primary() : ClientColors::fg(0.14),
                                        .borderWidth = 1,
                                        .radius = 999});
            chip->setObjectName(QStringLiteral("recordMethod_") + code);
            chip->setProperty("chosen", chosen);
            // Gives accessibility tools the chosen state, which would otherwise be told by colour
            // and weight alone.
            kit_accessible::setPressableChecked(chip, chosen);
            auto* inner = new QHBoxLayout(chip);
            inner->setContentsMargins(px(14), px(7), px(14), px(7));
            inner->addWidget(ui::text(label, ui::TextStyle::of(13, chosen ? 700 : 600, chosen ? AppColors::primary() : ClientColors::textPrimary())));
            // The tap comes after the loop's list is gone, so the handler holds a copy of the
            // code.
            const QString c = code;
            chip->setOnTap([self, c] {
                if (self) self->setMethod(c);
            });
            chips->addWidget(chip);
        }
        chips->addStretch();
        m_body->addLayout(chips);
        m_body->addSpacing(px(6));
        m_body->addWidget(recordFieldLabel(QStringLiteral("Descrizione")));
        QLineEdit* description = formField(QStringLiteral("Es. Ingresso giornaliero"), m_description);
        description->setObjectName(QStringLiteral("recordDescription"));
        description->setMaxLength(200);
        m_body->addWidget(description);
        // Connected after the field has received its text, so drawing the form again does not
        // count as an edit and does not drop the key.
        QObject::connect(description, &QLineEdit::textChanged, this, [self](const QString& text) {
            if (!self) return;
            self->m_description = text;
            self->forgetKey();
            self->refreshSubmit();
        });
    }
    m_body->addStretch();
    // The button depends on the kind and on the pending outcome, so each rebuild has to end by
    // drawing it again.
    refreshSubmit();
}

// Makes a new button at each call, with label, enabled state and busy state taken from the
// members. The kind is tested first: with an outcome pending, the subscription side still says
// "Continua" and only the income side offers the check.
void RecordPaymentSheet::refreshSubmit() {
    ui::clear(m_footer);
    m_footer->addStretch();
    QPointer<RecordPaymentSheet> self(this);
    const QString label = m_kind == QLatin1String("subscription") ? QStringLiteral("Continua")
                          : m_outcomeUnknown                      ? money_intents::verifyLabel()
                                                                  : QStringLiteral("Registra");
    auto* submit = new AppActionButton(label,
                                       [self] {
                                           if (self) self->_submit();
                                       },
                                       AppActionVariant::primary);
    submit->setObjectName(QStringLiteral("recordSubmit"));
    submit->setEnabledOverride(canSubmit());
    submit->setBusy(m_submitting);
    m_footer->addWidget(submit);
}

// Has three ways out: a subscription closes the sheet with the picked client, an income whose
// outcome is unknown is checked, and any other income is sent. The last two hold the sheet open
// until an answer is there, and must release the hold and m_submitting on every path where the
// sheet still exists.
QCoro::Task<void> RecordPaymentSheet::_submit() {
    // The later steps read *m_picked and the parsed amount without testing them again; this check
    // is what guarantees they are there.
    if (!canSubmit()) co_return;
    if (m_kind == QLatin1String("subscription")) {
        // Nothing is sent for a subscription: the id and name travel back to
        // showRecordPaymentSheet, and "recorded" is not set.
        Outcome outcome;
        outcome.pickedId = json::textOf(m_picked->value(QLatin1String("id")));
        outcome.pickedName = record_payment::displayName(*m_picked);
        if (m_close) m_close(outcome);
        co_return;
    }
    QPointer<RecordPaymentSheet> self(this);
    // Set before the first wait, so a second tap meanwhile fails canSubmit and returns.
    m_submitting = true;
    core::holdClose(this, true);  // nothing closes the sheet while the payment is on the wire
    refreshSubmit();
    // Kept by the session's store, so a reopened sheet or a restarted program finds it.
    if (!m_key) m_key = m_intents->begin(kIncomeIntent).key;
    // The key, the client and the store are copied into locals because the steps after a wait may
    // run when the sheet, and its members with it, no longer exists.
    const std::optional<QString> key = m_key;
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    const std::shared_ptr<MoneyIntentStore> intents = m_intents;
    // "Verifica" after a lost reply: the backend is asked what became of the
    // payment sent under the key; only one shown as not recorded is offered again.
    if (m_outcomeUnknown) {
        std::optional<MoneyIntentStore::Intent> kept = intents->find(kIncomeIntent);
        // The record must belong to this sheet's key. The store's record is tried first, then the
        // sheet's own copy; if neither has the key, a bare record with only the name and key is
        // used, and its empty body gives the reads nothing to match on.
        if (!kept || kept->key != *key) kept = m_sent;
        if (!kept || kept->key != *key) {
            MoneyIntentStore::Intent bare;
            bare.name = kIncomeIntent;
            bare.key = *key;
            kept = bare;
        }
        QCoro::Task<money_intents::Answer> checking = verifyOrAsk(this, intents, *kept, incomeReads(api, kept->body), incomeQuestion());
        const money_intents::Answer found = co_await std::move(checking);
        if (!self) co_return;
        // The hold and the busy state end before the answer is weighed, so each outcome below
        // leaves a sheet that can be closed.
        m_submitting = false;
        core::holdClose(this, false);
        if (found.confirmed()) {
            // The payment turned out to be recorded, so key and record are dropped and the sheet
            // closes as it would after a normal sending.
            m_outcomeUnknown = false;
            m_key.reset();
            m_sent.reset();
            Outcome outcome;
            outcome.recorded = true;
            if (m_close) m_close(outcome);
            co_return;
        }
        // In any other case the flag stays set, so the notice and the check remain and the income
        // is not sent again.
        if (found.refused() || found.notApplied()) m_outcomeUnknown = false;
        // Refused: nothing recorded, a new attempt is new. Not applied: offered
        // again with the same key (an edit makes a new one, now that it is settled).
        if (found.refused()) m_key.reset();
        // Draws the form after the flag has changed, so the notice and the button label match the
        // new state.
        rebuild();
        showAppToast(this,
                     found.notApplied() ? QStringLiteral("Pagamento non registrato: premi «Registra» per registrarlo.")
                     : found.refused()  ? QStringLiteral("Registrazione non riuscita: ") + found.detail
                     : found.undecided  ? QStringLiteral("Esito ancora non confermato: premi «Verifica» quando hai controllato gli incassi.")
                                        : QStringLiteral("Verifica non riuscita: l'esito è ancora non confermato. Riprova «Verifica» tra poco."),
                     toastAbout(this, !found.notApplied()));
        co_return;
    }
    // Without a picked client both the id and the name are left out of the body, so the income is
    // recorded for nobody in particular.
    const std::optional<QString> clientId =
        m_picked ? std::optional<QString>(json::textOf(m_picked->value(QLatin1String("id")))) : std::nullopt;
    const QString description = m_description.trimmed();
    const QString method = m_method;
    const qint64 cents = *record_payment::amountCents(m_amountText);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    // What goes out, kept with the key: a sheet opened later shows it again.
    QJsonObject sent{{"description", description}, {"method", method}, {"amount_cents", cents}};
    if (clientId) {
        sent.insert(QStringLiteral("client_id"), *clientId);
        sent.insert(QStringLiteral("client_name"), record_payment::displayName(*m_picked));
    }
    money_intents::Facts facts;
    facts.what = QStringLiteral("Incasso al banco: ") + description;
    facts.member = json::textOf(sent.value(QLatin1String("client_name")));
    facts.amountCents = cents;
    facts.method = status_words::paymentMethod(method);
    // Has to finish before the sending starts. If the sheet disappears during this wait, the
    // function ends with no payment sent.
    QCoro::Task<void> preparing = money_intents::prepare(intents.get(), kIncomeIntent, incomeReads(api, sent), facts);
    co_await std::move(preparing);
    if (!self) co_return;
    // The body is stored before the request leaves, so an interruption from here on still leaves a
    // record that the next sheet can start from.
    intents->markSending(kIncomeIntent, sent);
    m_sent = intents->find(kIncomeIntent);
    bool recorded = true;
    std::optional<money_intents::Answer> failure;
    try {
        // The key goes out with the payment, and an attempt made again after "not applied" carries
        // the same one.
        QCoro::Task<QJsonObject> sending = service->recordManualPayment(clientId, description, method, cents, key);
        co_await std::move(sending);
    } catch (...) {
        recorded = false;
        // Sorts the exception into a refusal, where nothing was recorded, or an unknown outcome,
        // where the payment may have gone through.
        failure = money_intents::answerOfFailure(std::current_exception());
    }
    // The store is brought up to date before the test for the sheet below, because the outcome
    // must be kept even when the sheet is gone. An unknown one stays for a later check; a recorded
    // or refused one ends the intent.
    if (failure && failure->unknown()) intents->markUnknown(kIncomeIntent);
    else intents->resolve(kIncomeIntent);  // recorded, or refused: nothing recorded
    if (!self) co_return;
    m_submitting = false;
    core::holdClose(this, false);
    if (!recorded) {
        // An unknown outcome keeps the key and turns the button into the check; after a refusal
        // the typed values stay in the form for a new attempt.
        m_outcomeUnknown = failure && failure->unknown();
        if (!m_outcomeUnknown) m_key.reset();  // refused: nothing recorded
        rebuild();
        showAppToast(this,
                     m_outcomeUnknown ? money_intents::unknownTitle() +
                                            QStringLiteral(": non sappiamo se il pagamento è registrato. «Verifica» lo controlla "
                                                           "negli incassi senza inviarlo di nuovo.")
                                      : QStringLiteral("Registrazione non riuscita: ") + failure->detail,
                     toastAbout(this, true));
        co_return;
    }
    m_outcomeUnknown = false;
    Outcome outcome;
    outcome.recorded = true;
    if (m_close) m_close(outcome);
}

// True when an income was recorded, or when the renewal that follows reported that it was done;
// every dismissal gives false. The container is held by reference across both sheets, so it must
// outlive them.
QCoro::Task<bool> showRecordPaymentSheet(QWidget* context, core::ProviderContainer& container) {
    QPointer<QWidget> caller(context);
    core::ProviderContainer* c = &container;
    using Outcome = RecordPaymentSheet::Outcome;
    std::function<QWidget*(const DialogRoute<Outcome>&)> build = [c](const DialogRoute<Outcome>& route) -> QWidget* {
        // The sheet reports through one callback: a value closes the route with that outcome, and
        // nullopt dismisses it.
        return new RecordPaymentSheet(*c, [route](std::optional<Outcome> outcome) {
            if (outcome) route.pop(*outcome);
            else route.dismiss();
        });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 520;
    options.extent = SheetExtent{0.88, 0.5, 0.88};
    QCoro::Task<std::optional<Outcome>> sheet = showAppBottomSheet<Outcome>(context, build, ClientColors::surface(), options);
    const std::optional<Outcome> outcome = co_await std::move(sheet);
    if (!outcome) co_return false;
    if (outcome->recorded) co_return true;
    // The widget that asked may have been destroyed while the first sheet was open, and the
    // renewal sheet needs it as its context.
    if (!outcome->pickedId || !caller) co_return false;
    // The flag is shared with the callback, so it stays valid even if the renewal sheet keeps the
    // callback longer than this coroutine runs.
    auto renewed = std::make_shared<bool>(false);
    std::function<void()> onDone = [renewed] { *renewed = true; };
    QCoro::Task<void> renewal = showRenewalSheet(caller.data(), container, *outcome->pickedId, outcome->pickedName, std::nullopt, onDone);
    co_await std::move(renewal);
    co_return *renewed;
}
