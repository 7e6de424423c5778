/*
 * Shows a ledger of income totals and recent transactions, for an owner or a professional, with
 * actions on its rows. The free functions turn one transfer's JSON into decisions and texts
 * without touching a widget; the class loads the payload, keeps it and builds its whole content
 * from it again after a change. Rows are made in portions while the list scrolls. Refunds and
 * reissues kept in the session's money intents feed back into the rows: a change queues a rebuild,
 * and an applied one also a delayed reload. A generation counter keeps a late answer from
 * replacing newer data.
 */
#include "widgets/card_payments/quorin_data_summary.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/provider_container.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/local_printer_service.h"
#include "services/money_intents.h"
#include "utils/number_text.h"
#include "utils/server_time.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/load_error_view.h"
#include "widgets/receipts/fiscal_receipt_block.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "utils/calendar_names.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace quorin {

namespace {

const QColor kLedgerRed(0xDC, 0x26, 0x26);
const QColor kLedgerGreen(0x22, 0xC5, 0x5E);
const QColor kLedgerYellow(0xFA, 0xCC, 0x15);
const QColor kLedgerSky(0x38, 0xBD, 0xF8);
const QColor kLedgerViolet(0x63, 0x5B, 0xFF);

// Two decimals with a point whatever the system's locale: 12.5 becomes "12.50".
QString ledgerMoney(double amount) { return QString::number(amount, 'f', 2); }

}  // namespace

// Gives one text form to a value that may come as a string or a number, so ids compare equal
// either way: 42 and "42" both give "42". A missing key, null, a list or an object gives an empty
// string, which callers read as absent.
QString textOf(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers are written without a fraction or exponent. The bound keeps the cast well
        // inside the range of qint64 and below the size at which a double stops holding every
        // whole number.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// A missing key and a value that is not a JSON number both count as 0, including a number sent as
// text, so sums and comparisons need no test of their own.
double amountOf(const QJsonObject& payload, const QString& key) {
    const QJsonValue v = payload.value(key);
    return v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : 0.0;
}

// Entries that are not objects are dropped and the rest keep their order. A payload without the
// list gives an empty result, which the block shows as no transactions.
QList<QJsonObject> transfersOf(const QJsonObject& payload) {
    QList<QJsonObject> out;
    const QJsonValue v = payload.value(QLatin1String("transfers"));
    if (!v.isArray()) return out;
    const QJsonArray list = v.toArray();
    out.reserve(list.size());
    for (const QJsonValue& item : list)
        if (item.isObject()) out.append(item.toObject());
    return out;
}

// A refund is a transfer of its own that names the payment it reverses. If one row carries
// refund_of_payment_id 7, the set holds "7", and rowState marks the row whose id is 7 as refunded.
// Both sides go through textOf, so number and string ids match.
QSet<QString> refundedIds(const QList<QJsonObject>& transfers) {
    QSet<QString> out;
    for (const QJsonObject& t : transfers) {
        const QString id = textOf(t, QStringLiteral("refund_of_payment_id"));
        if (!id.isEmpty()) out.insert(id);
    }
    return out;
}

// A reversal is labelled as such whatever its source was, which is why storno is tested first. An
// unknown source gets the look of Stripe, in line with the default used when the source is
// missing.
SourceChipInfo sourceChipInfo(const QString& source, bool storno) {
    if (storno) return {QStringLiteral("STORNO"), kLedgerRed, QStringLiteral("arrow-counterclockwise")};
    if (source == QLatin1String("cash")) return {QStringLiteral("CASSA"), kLedgerGreen, QStringLiteral("cash-stack")};
    if (source == QLatin1String("pos")) return {QStringLiteral("POS"), kLedgerYellow, QStringLiteral("cash-stack")};
    if (source == QLatin1String("bank")) return {QStringLiteral("BONIFICO"), kLedgerSky, QStringLiteral("bank")};
    if (source == QLatin1String("card")) return {QStringLiteral("CARTA"), kLedgerViolet, QStringLiteral("cash-stack")};
    return {QStringLiteral("STRIPE"), kLedgerViolet, QStringLiteral("credit-card")};
}

namespace {

double rowAmount(const QJsonObject& t) { return amountOf(t, QStringLiteral("amount")); }

// The fallback stands in for a missing or null key only. An empty string is kept as it is, so a
// status of "" does not turn into "succeeded".
QString rowText(const QJsonObject& t, const char* key, const char* fallback) {
    const QString v = textOf(t, QLatin1String(key));
    return t.contains(QLatin1String(key)) && !t.value(QLatin1String(key)).isNull() ? v : QString::fromUtf8(fallback);
}

}  // namespace

// Derives what the row shows and allows from the transfer alone, with the two facts it cannot know
// passed in: the refunded ids and whether this computer keeps a print for it. transferRow later
// withdraws actions that a refund or reissue under way rules out.
RowState rowState(const QJsonObject& t, const QSet<QString>& refunded, bool ownerMode, bool keptHere) {
    RowState s;
    const QString status = rowText(t, "status", "succeeded");
    const QString source = rowText(t, "source", "stripe");
    const double amount = rowAmount(t);
    const QString id = textOf(t, QStringLiteral("id"));
    const QString fiscal = textOf(t, QStringLiteral("fiscal_status"));
    s.settled = status == QLatin1String("succeeded") || status == QLatin1String("completed") || status == QLatin1String("recorded");
    // Either sign of a reversal is enough: the status, or a negative amount under any status.
    s.storno = status == QLatin1String("refunded") || amount < 0;
    // The id has to be present, so a transfer without one is not matched and offers no reissue or
    // print either.
    s.refunded = !id.isEmpty() && refunded.contains(id);
    s.hasReceipt = !textOf(t, QStringLiteral("receipt_url")).isEmpty();
    // Every condition must hold. A succeeded stripe payment of 30.00 with a local_payment_id can
    // be refunded by the owner; the same payment in cash cannot, nor can one that another row
    // already reverses. A missing source counts as stripe.
    s.canRefund = ownerMode && !s.storno && !s.refunded && s.settled &&
                  (source == QLatin1String("stripe") || source == QLatin1String("card")) &&
                  !textOf(t, QStringLiteral("local_payment_id")).isEmpty() && amount > 0;
    // Reissue and local print depend on different values of the same field, so one row does not
    // offer both.
    s.canReissue = ownerMode && fiscal == QLatin1String("failed") && !id.isEmpty();
    s.canPrintLocally = ownerMode && fiscal == QLatin1String("pending_local") && !id.isEmpty();
    // A print this computer keeps is settled, never printed again from the list.
    s.canReconfirm = s.canPrintLocally && keptHere;
    // The two are exclusive: a kept print turns the print action into reconfirmation. canReconfirm
    // has to be set first, since it is derived from canPrintLocally.
    if (s.canReconfirm) s.canPrintLocally = false;
    return s;
}

// A receipt alone does not make a menu: the list stays empty and transferRow shows a small receipt
// icon instead. The order here is the order in which the entries appear.
QStringList menuValues(const RowState& s) {
    QStringList out;
    if (!s.canRefund && !s.canReissue && !s.canPrintLocally && !s.canReconfirm) return out;
    if (s.hasReceipt) out << QStringLiteral("receipt");
    if (s.canPrintLocally) out << QStringLiteral("print_local");
    if (s.canReconfirm) out << QStringLiteral("reconfirm_local");
    if (s.canRefund) out << QStringLiteral("refund");
    if (s.canReissue) out << QStringLiteral("retry_fiscal");
    return out;
}

// The two verify values do not come from menuValues but are added by transferRow. An unknown value
// is returned unchanged.
QString menuLabel(const QString& value) {
    if (value == QLatin1String("receipt")) return QStringLiteral("Apri ricevuta");
    if (value == QLatin1String("print_local")) return QStringLiteral("Stampa scontrino");
    if (value == QLatin1String("reconfirm_local")) return QStringLiteral("Riconferma scontrino");
    if (value == QLatin1String("refund")) return QStringLiteral("Rimborsa");
    if (value == QLatin1String("retry_fiscal")) return QStringLiteral("Riemetti scontrino");
    if (value == QLatin1String("verify")) return QStringLiteral("Verifica");
    if (value == QLatin1String("verify_reissue")) return QStringLiteral("Verifica riemissione");
    return value;
}

// The first group is the same one rowState calls settled, and the two must stay in step. A status
// without a translation is shown as the server sent it.
QString localizedStatus(const QString& status) {
    if (status == QLatin1String("succeeded") || status == QLatin1String("completed") || status == QLatin1String("recorded"))
        return QStringLiteral("completato");
    if (status == QLatin1String("failed")) return QStringLiteral("non riuscito");
    if (status == QLatin1String("refunded")) return QStringLiteral("rimborsato");
    if (status == QLatin1String("pending")) return QStringLiteral("in attesa");
    if (status == QLatin1String("voided") || status == QLatin1String("canceled") || status == QLatin1String("cancelled"))
        return QStringLiteral("annullato");
    if (status == QLatin1String("processing")) return QStringLiteral("in elaborazione");
    return status;
}

namespace {

// Blank text and text that cannot be parsed both give no day. The day is that of the time
// parseServerTime returns; nothing is converted here.
std::optional<QDate> ledgerLocalDay(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    const std::optional<QDateTime> t = parseServerTime(text.trimmed());
    if (!t) return std::nullopt;
    return t->date();
}

QString ledgerShortDay(const QDate& d) {
    return QString::number(d.day()) + QLatin1Char(' ') + calendar_names::month(d.month(), false, calendar_names::Form::abbreviated);
}

}  // namespace

// An empty result means there is no usable date, and metaText then leaves the part out together
// with its separator.
QString formatDate(const QString& text) {
    const std::optional<QDate> d = ledgerLocalDay(text);
    return d ? ledgerShortDay(*d) : QString();
}

QString formatFullDate(const QString& text) {
    const std::optional<QDate> d = ledgerLocalDay(text);
    return d ? ledgerShortDay(*d) + QLatin1Char(' ') + QString::number(d->year()) : QString();
}

QString metaText(const QJsonObject& t, const RowState& s) {
    QString dateSource = textOf(t, QStringLiteral("appointment_date"));
    // The creation time steps in only when the appointment date is empty. An appointment date that
    // is present but cannot be parsed leaves the row without a date.
    if (dateSource.isEmpty()) dateSource = textOf(t, QStringLiteral("created_at"));
    QStringList parts;
    const QString date = formatDate(dateSource);
    if (!date.isEmpty()) parts << date;
    // The status is named only when the payment is not settled: a pending one reads as its day
    // followed by "in attesa", a completed one as the day alone.
    if (!s.settled) parts << localizedStatus(rowText(t, "status", "succeeded"));
    return parts.join(QString::fromUtf8(" · "));
}

// The sign comes from the row's state and not from the number. A refunded row may carry 20 or -20,
// and both read "-€20.00", which is why the absolute value is taken.
QString amountText(const QJsonObject& t, const RowState& s) {
    const double amount = rowAmount(t);
    if (s.storno) return QString::fromUtf8("-€") + ledgerMoney(std::fabs(amount));
    return QString::fromUtf8("+€") + ledgerMoney(amount);
}

// The split is shown only when both parts are above zero. With 30 by card and 0 in cash it would
// repeat the tile's total, so the result is empty.
QString tileSubtitle(const QJsonObject& payload, const QString& stripeKey, const QString& cashKey) {
    const double card = amountOf(payload, stripeKey);
    const double cash = amountOf(payload, cashKey);
    if (card <= 0 || cash <= 0) return QString();
    return QStringLiteral("Stripe ") + number_text::priceOfEuros(card) + QStringLiteral(" · Cassa ") + number_text::priceOfEuros(cash);
}

// Prefers the server's "detail", then the status code, then the message of the exception, then a
// general text. Unlike humanizeError it keeps the detail as it came.
QString loadErrorText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
        return QStringLiteral("errore di rete");
    } catch (const http::HttpError& e) {
        if (e.response()) {
            const QJsonValue data = e.response()->data;
            // A detail that is a list or an object is shown as compact JSON. One that is null
            // matches none of the forms and falls through to the status code.
            if (data.isObject() && data.toObject().contains(QLatin1String("detail"))) {
                const QJsonValue detail = data.toObject().value(QLatin1String("detail"));
                if (detail.isString()) return detail.toString();
                if (detail.isDouble()) return QString::number(detail.toDouble(), 'g', 15);
                if (detail.isBool()) return detail.toBool() ? QStringLiteral("true") : QStringLiteral("false");
                if (detail.isArray()) return QString::fromUtf8(QJsonDocument(detail.toArray()).toJson(QJsonDocument::Compact));
                if (detail.isObject()) return QString::fromUtf8(QJsonDocument(detail.toObject()).toJson(QJsonDocument::Compact));
            }
            return QStringLiteral("HTTP ") + QString::number(e.response()->statusCode);
        }
        if (!e.message().isEmpty()) return e.message();
        return QStringLiteral("errore di rete");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("errore di rete");
    }
}

}  // namespace quorin

// ---- The block ----

using namespace quorin;

namespace {

// The first portion has to overflow the list, because more rows are built when the scroll bar
// moves. By the row height assumed in rebuild(), 8 rows take 8 × 58 = 464 against a maximum of
// 260, so there is something to scroll.
constexpr int kLedgerFirstRows = 8;
constexpr int kLedgerMoreRows = 24;

QWidget* ledgerTile(const QColor& accent, const QString& label, const QString& subtitle, double amount, const QString& name,
                    QWidget* parent) {
    QColor fill = accent;
    fill.setAlphaF(0.10);
    QColor border = accent;
    border.setAlphaF(0.30);
    auto* box = new TintedBox({.fill = fill, .border = border, .borderWidth = 1, .radius = 12}, parent);
    box->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(px(12), px(10), px(12), px(10));
    column->setSpacing(px(2));
    QLabel* l = record_kit::label(label.toUpper(), 10, 800, ClientColors::textSecondary(), false, box);
    l->setObjectName(QStringLiteral("ledgerTileLabel"));
    column->addWidget(l);
    QLabel* a = record_kit::label(number_text::priceOfEuros(amount), 18, 800, ClientColors::textPrimary(),
                                  false, box);
    a->setObjectName(QStringLiteral("ledgerTileAmount"));
    column->addWidget(a);
    if (!subtitle.isEmpty()) {
        QLabel* s = record_kit::label(subtitle, 10.5, 500, ClientColors::textSecondary(), false, box);
        s->setObjectName(QStringLiteral("ledgerTileSubtitle"));
        s->setToolTip(subtitle);
        // With no minimum width and an ignored size hint, a long split cannot widen its tile at
        // the cost of the other one. The tooltip carries the full text.
        s->setMinimumWidth(0);
        s->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(s);
    }
    return box;
}

QWidget* ledgerChip(const QString& text, const QColor& color, QWidget* parent) {
    return fiscal_receipt::statusPill({text, color}, parent);
}

}  // namespace

QuorinDataSummary* QuorinDataSummary::owner(core::ProviderContainer& container, QWidget* parent) {
    return new QuorinDataSummary(container, QStringLiteral("owner"), parent);
}

QuorinDataSummary* QuorinDataSummary::professional(core::ProviderContainer& container, QWidget* parent) {
    return new QuorinDataSummary(container, QStringLiteral("professional"), parent);
}

QuorinDataSummary::QuorinDataSummary(core::ProviderContainer& container, QString mode, QWidget* parent, bool startLoading)
    : QWidget(parent), m_container(container), m_mode(std::move(mode)) {
    setObjectName(QStringLiteral("quorinDataSummary"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    rebuild();
    // A refund of the session settles on the rows as its answer lands, also
    // one sent from a dialog of a ledger that is gone.
    const std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);
    // Passing this as the context ends the connection with the widget, so the lambda does not run
    // on one that has been destroyed. The name's prefix tells refunds and reissues from the
    // session's other intents, such as purchases.
    connect(store.get(), &MoneyIntentStore::changed, this, [this](const QString& name) {
        if (name.startsWith(QLatin1String("refund/")) || name.startsWith(QLatin1String("reissue/"))) refundChanged(name);
    });
    if (startLoading) _load();
}

// Does two separate things: it queues a redraw for any change of the intent, and when the intent
// has been applied it also arranges a reload, because the new row can come only from the server.
void QuorinDataSummary::refundChanged(const QString& name) {
    const std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);
    if (!m_rowsQueued) {
        // One rebuild for the changes of one turn (a load settles several at once).
        m_rowsQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            // Cleared before the rebuild, so a change that arrives from then on queues another
            // one.
            m_rowsQueued = false;
            // While a load is running the spinner is on show, and _load rebuilds when it ends.
            if (!m_loading) rebuild();
        }, Qt::QueuedConnection);
    }
    if (store->applied(name)) followRefund();
}

// Waits two seconds and then loads again. The flag joins refunds applied within that time: a
// second one finds the reload pending and returns at once. The caller does not await the task; a
// QCoro task starts when called and goes on by itself.
QCoro::Task<void> QuorinDataSummary::followRefund() {
    // Taken: its row shows in the ledger a little later.
    if (m_refundReloadPending) co_return;
    m_refundReloadPending = true;
    QPointer<QuorinDataSummary> self(this);
    QCoro::Task<bool> sleeping = core::Clock::instance().sleepFor(2000, this);
    const bool waited = co_await std::move(sleeping);
    // Must come before any member is touched, since the widget may have been destroyed during the
    // wait.
    if (!self) co_return;
    // Cleared before the load starts, so a refund applied while it is running gets a reload of its
    // own.
    m_refundReloadPending = false;
    if (waited) _load();
}

void QuorinDataSummary::applyPayload(const QJsonObject& payload) {
    // Raising the generation makes a load still under way drop its answer, which would otherwise
    // overwrite the payload given here.
    ++m_loadGeneration;
    m_loading = false;
    m_error.reset();
    m_payload = payload;
    rebuild();
}

QuorinDataSummary::~QuorinDataSummary() = default;

int QuorinDataSummary::builtRows() const { return m_built; }

// Shows the spinner, asks for the payouts of the current mode and rebuilds from the answer. The
// old payload is kept until a new answer replaces it, so a failed reload brings the earlier ledger
// back.
QCoro::Task<void> QuorinDataSummary::_load() {
    QPointer<QuorinDataSummary> self(this);
    // Each load remembers its own number. If load 5 starts while load 4 is waiting, the answer to
    // 4 finds 5 in the member and returns without changing anything; the loading flag then belongs
    // to 5.
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    m_error.reset();
    rebuild();
    const QString path = ownerMode() ? QStringLiteral("/api/owner/payouts") : QStringLiteral("/api/professional/payouts");
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    std::optional<QString> failure;
    QJsonValue body;
    try {
        QCoro::Task<http::HttpResponse> request = api->get(path);
        const http::HttpResponse response = co_await std::move(request);
        body = response.data;
    } catch (...) {
        // The failure is only noted here. The widget may be gone or the load outdated, so nothing
        // is shown until both have been tested below.
        failure = loadErrorText(std::current_exception());
    }
    if (!self || generation != m_loadGeneration) co_return;
    m_loading = false;
    if (failure) {
        m_error = failure;
        // With an earlier ledger to go back to, the error is a passing toast. Without one,
        // rebuild() shows it in the strip with the retry button.
        if (m_payload)
            showAppToast(this, QStringLiteral("Impossibile caricare le transazioni: ") + *failure, ToastOptions::errorIf(true));
    } else {
        // An answer that is not an object clears the payload. As m_error is empty then, the strip
        // shows its general sentence.
        m_payload = body.isObject() ? std::optional<QJsonObject>(body.toObject()) : std::nullopt;
        // Runs after the payload is stored and before the rebuild, so the rows are drawn with the
        // marks as it leaves them.
        settleRefunds();
    }
    rebuild();
}

// Drops the current content and builds one of three in its place: the spinner while loading, the
// error strip when there is no payload, or the ledger. The list is a new one each time and starts
// again with its first portion of rows.
void QuorinDataSummary::rebuild() {
    if (m_content) {
        // The call may come from a signal of a widget inside the old content, such as the retry
        // button, so it must not be deleted on the spot. Hiding it keeps it from showing beside
        // the new content until the event loop deletes it.
        m_content->hide();
        m_content->deleteLater();
    }
    // These point into the content being dropped. The early returns below leave them null, which
    // buildMoreRows and the scroll handler test for.
    m_list = nullptr;
    m_rows = nullptr;
    m_built = 0;
    m_content = new QWidget(this);
    m_column->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    // Tested before the payload, so a reload shows the spinner even when there is an earlier
    // ledger.
    if (m_loading) {
        auto* spinner = new KitSpinner(20, QColor(), 2, m_content);
        spinner->setObjectName(QStringLiteral("ledgerLoading"));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    if (!m_payload) {
        QColor fill = ClientColors::danger();
        fill.setAlphaF(0.10);
        auto* strip = new TintedBox({.fill = fill, .border = Qt::transparent, .radius = 10}, m_content);
        strip->setObjectName(QStringLiteral("ledgerErrorStrip"));
        auto* h = new QHBoxLayout(strip);
        h->setContentsMargins(px(12), px(8), px(8), px(8));
        const QString text = m_error ? QStringLiteral("Impossibile caricare le transazioni: ") + *m_error
                                     : QStringLiteral("Impossibile caricare le transazioni.");
        // The kit's load error as a row in the strip (the error's text as it came).
        LoadErrorView::Options failed;
        failed.inRow = true;
        failed.icon = AppIcons::warning;
        failed.dangerIcon = true;
        failed.messageName = QStringLiteral("ledgerErrorText");
        failed.retryName = QStringLiteral("ledgerRetry");
        auto* error = new LoadErrorView(text, failed, strip);
        QPointer<QuorinDataSummary> self(this);
        connect(error, &LoadErrorView::retryRequested, this, [self] {
            if (self) self->_load();
        });
        h->addWidget(error, 1);
        column->addWidget(strip);
        return;
    }
    const QJsonObject& p = *m_payload;
    const bool owner = ownerMode();
    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(px(10));
    // The two modes read different keys of their payloads. The split between Stripe and cash is
    // given for the owner alone; the professional's tile has no subtitle.
    tiles->addWidget(ledgerTile(ClientColors::success(), QStringLiteral("Questo mese"),
                                owner ? tileSubtitle(p, QStringLiteral("this_month_gym_revenue_stripe"), QStringLiteral("this_month_gym_revenue_cash"))
                                      : QString(),
                                amountOf(p, owner ? QStringLiteral("this_month_gym_revenue") : QStringLiteral("this_month_earned")),
                                QStringLiteral("ledgerTileMonth"), m_content),
                     1);
    tiles->addWidget(ledgerTile(QColor(0x63, 0x5B, 0xFF), owner ? QStringLiteral("Totale ricavi") : QStringLiteral("Totale"),
                                owner ? tileSubtitle(p, QStringLiteral("gym_revenue_stripe"), QStringLiteral("gym_revenue_cash")) : QString(),
                                amountOf(p, owner ? QStringLiteral("gym_revenue") : QStringLiteral("total_earned")),
                                QStringLiteral("ledgerTileTotal"), m_content),
                     1);
    column->addLayout(tiles);
    QLabel* heading = record_kit::label(QStringLiteral("Transazioni recenti"), 13, 700, ClientColors::textPrimary(), false, m_content);
    heading->setObjectName(QStringLiteral("ledgerHeading"));
    column->addWidget(heading);
    // Kept as members because later portions of rows are built from them on scrolling. The
    // refunded ids are gathered from the whole list, so a payment is marked even when the row that
    // reverses it has not been built yet.
    m_shownTransfers = transfersOf(p);
    m_shownRefunded = refundedIds(m_shownTransfers);
    if (m_shownTransfers.isEmpty()) {
        QLabel* none = record_kit::label(QStringLiteral("Nessuna transazione ancora."), 12.5, 400, ClientColors::textSecondary(), false,
                                         m_content);
        none->setObjectName(QStringLiteral("ledgerEmpty"));
        column->addWidget(none);
        return;
    }
    m_list = new QScrollArea(m_content);
    m_list->setObjectName(QStringLiteral("ledgerList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(m_shownTransfers.size() > 5 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    m_list->setMaximumHeight(px(260));
    m_list->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget(m_list);
    inner->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(inner);
    m_rows->setContentsMargins(0, 0, px(4), 0);
    m_rows->setSpacing(px(6));
    // The stretch stays last and holds a few rows at the top. Rows are inserted just before it,
    // which is why buildMoreRows uses count() - 1.
    m_rows->addStretch(1);
    m_list->setWidget(inner);
    ui::clearScrollArea(m_list);
    QPointer<QuorinDataSummary> self(this);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [self](int value) {
        if (!self || !self->m_list) return;
        QScrollBar* bar = self->m_list->verticalScrollBar();
        // The next portion is built while there are still 120 scaled pixels to go, so the person
        // does not run into the end of the list. Rows added raise the maximum, and the test then
        // fails until the new end comes near.
        if (value >= bar->maximum() - px(120)) self->buildMoreRows(kLedgerMoreRows);
    });
    buildMoreRows(kLedgerFirstRows);
    const int rowHeight = px(58);
    // Makes room for up to five rows but no more than the maximum height. In unscaled numbers two
    // rows ask for 116; five would ask for 290 and are held at 260.
    m_list->setMinimumHeight(std::min(px(260), int(std::min<qsizetype>(m_shownTransfers.size(), 5)) * rowHeight));
    column->addWidget(m_list);
}

// Carries on from the rows already built, up to the end of the list. With 40 transfers the count
// goes 8, 32, 40; a further call computes an end of 40 again and adds nothing. It does nothing
// either when there is no list on show.
void QuorinDataSummary::buildMoreRows(int count) {
    if (!m_rows) return;
    const int end = std::min<int>(m_built + count, int(m_shownTransfers.size()));
    for (int i = m_built; i < end; ++i)
        m_rows->insertWidget(m_rows->count() - 1, transferRow(m_shownTransfers.at(i), m_shownRefunded));
    m_built = end;
}

// Joins three sources: the transfer itself, a print kept on this computer, and the marks of
// refunds and reissues of this session. The row is created without a parent and gets one when
// buildMoreRows puts it into the layout.
QWidget* QuorinDataSummary::transferRow(const QJsonObject& t, const QSet<QString>& refunded) {
    const QString paymentId = textOf(t, QStringLiteral("id"));
    std::optional<UnconfirmedFiscalReceipts::Entry> kept;
    // The kept prints are searched only for an owner's row that still awaits its local print. For
    // the other rows kept stays empty, and the chip comes from the fiscal status.
    if (ownerMode() && !paymentId.isEmpty() && textOf(t, QStringLiteral("fiscal_status")) == QLatin1String("pending_local"))
        kept = UnconfirmedFiscalReceipts().find(paymentId);
    RowState s = rowState(t, refunded, ownerMode(), kept.has_value());
    // A refund sent and not yet seen in the ledger: no second one.
    const QString refundState = refundMark(paymentId);
    // Has to come before menuValues, which reads the state as corrected here. Any mark blocks a
    // new refund, whichever state it names.
    if (!refundState.isEmpty()) s.canRefund = false;
    // A reissue on its way or not known: no second one.
    const QString reissueState = reissueMark(paymentId);
    if (!reissueState.isEmpty()) s.canReissue = false;
    const QString source = t.contains(QLatin1String("source")) && !t.value(QLatin1String("source")).isNull()
                               ? textOf(t, QStringLiteral("source"))
                               : QStringLiteral("stripe");
    const SourceChipInfo chip = sourceChipInfo(source, s.storno);
    auto* row = new TintedBox({.fill = ClientColors::inkA(0.03), .border = ClientColors::inkA(0.06), .borderWidth = 1, .radius = 10});
    row->setObjectName(QStringLiteral("ledgerRow"));
    row->setProperty("transactionId", textOf(t, QStringLiteral("id")));
    // The verify entries are added after menuValues and can make a menu where it gave none. A
    // stripe payment whose only action was the refund loses it while the outcome is unknown, and
    // its menu is then just "verify".
    QStringList rowMenu = menuValues(s);
    if (refundState == QLatin1String("unknown")) rowMenu.prepend(QStringLiteral("verify"));
    if (reissueState == QLatin1String("unknown")) rowMenu.append(QStringLiteral("verify_reissue"));
    row->setProperty("menuValues", rowMenu);
    row->setProperty("refundState", refundState);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(px(10), px(8), px(6), px(8));
    h->setSpacing(px(10));
    QColor tint = chip.color;
    tint.setAlphaF(0.14);
    auto* square = new TintedBox({.fill = tint, .border = Qt::transparent, .radius = 8}, row);
    square->setFixedSize(px(32), px(32));
    auto* sq = new QHBoxLayout(square);
    sq->setContentsMargins(0, 0, 0, 0);
    sq->addWidget(record_kit::icon(chip.icon, 16, chip.color, square), 0, Qt::AlignCenter);
    // Lets a tap on the icon reach the row below it, which opens the receipt sheet.
    square->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(square, 0, Qt::AlignVCenter);
    auto* middle = new QVBoxLayout();
    middle->setSpacing(px(3));
    const QString description = rowText(t, "description", "Pagamento");
    QLabel* title = record_kit::label(description, 13, 600, ClientColors::textPrimary(), false, row);
    title->setObjectName(QStringLiteral("ledgerRowTitle"));
    // A long description is cut by the space there is instead of widening the row and pushing the
    // amount out. The tooltip holds it in full.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setToolTip(description);
    middle->addWidget(title);
    auto* chips = new QHBoxLayout();
    chips->setSpacing(px(5));
    chips->addWidget(ledgerChip(chip.label, chip.color, row));
    // This chip comes from the ledger, where another row reverses the payment. The next ones come
    // from the session's marks and show a refund that the ledger may not list yet.
    if (s.refunded) chips->addWidget(ledgerChip(QStringLiteral("RIMBORSATO"), kLedgerRed, row));
    if (refundState == QLatin1String("unknown"))
        chips->addWidget(ledgerChip(QStringLiteral("ESITO NON CONFERMATO"), kLedgerYellow, row));
    else if (refundState == QLatin1String("applied"))
        chips->addWidget(ledgerChip(QStringLiteral("RIMBORSO IN CORSO"), kLedgerYellow, row));
    if (reissueState == QLatin1String("unknown"))
        chips->addWidget(ledgerChip(QStringLiteral("RIEMISSIONE NON CONFERMATA"), kLedgerYellow, row));
    else if (reissueState == QLatin1String("sending"))
        chips->addWidget(ledgerChip(QString::fromUtf8("RIEMISSIONE IN CORSO…"), kLedgerYellow, row));
    const QString fiscal = textOf(t, QStringLiteral("fiscal_status"));
    if (kept) {
        // What this computer knows of the paper, instead of "DA STAMPARE".
        const fiscal_receipt::PillLook look =
            kept->state == LocalReceiptState::unknown           ? fiscal_receipt::PillLook{QStringLiteral("ESITO SCONOSCIUTO"), QColor(0xB4, 0x53, 0x09)}
            : kept->state == LocalReceiptState::printedNoNumber ? fiscal_receipt::PillLook{QStringLiteral("NUMERO NON LETTO"), QColor(0x25, 0x63, 0xEB)}
                                                                : fiscal_receipt::PillLook{QStringLiteral("DA REGISTRARE"), QColor(0x25, 0x63, 0xEB)};
        chips->addWidget(fiscal_receipt::statusPill(look, row));
    } else if (!fiscal.isEmpty()) {
        // A status for which no text is defined gives an empty look and no chip.
        const fiscal_receipt::PillLook look = fiscal_receipt::fiscalChipLook(fiscal, textOf(t, QStringLiteral("fiscal_receipt_number")));
        if (!look.text.isEmpty()) chips->addWidget(fiscal_receipt::statusPill(look, row));
    }
    const QString meta = metaText(t, s);
    if (!meta.isEmpty()) {
        QLabel* m = record_kit::label(meta, 11, 400, ClientColors::textSecondary(), false, row);
        m->setObjectName(QStringLiteral("ledgerRowMeta"));
        chips->addWidget(m);
    }
    chips->addStretch(1);
    middle->addLayout(chips);
    h->addLayout(middle, 1);
    // The order decides: a reversal is red even when it is settled, and a refunded payment is grey
    // although it was settled too. Green is left for settled payments that still stand.
    const QColor amountColor = s.storno ? kLedgerRed : s.refunded ? ClientColors::textTertiary()
                                                 : s.settled  ? kLedgerGreen
                                                              : ClientColors::textTertiary();
    QLabel* amount = record_kit::label(amountText(t, s), 13.5, 800, amountColor, false, row);
    amount->setObjectName(QStringLiteral("ledgerRowAmount"));
    h->addWidget(amount, 0, Qt::AlignVCenter);
    QPointer<QuorinDataSummary> self(this);
    const QStringList values = rowMenu;
    if (!values.isEmpty()) {
        auto* menu = new TintedBox({.fill = Qt::transparent, .border = Qt::transparent, .radius = 8}, row);
        menu->setObjectName(QStringLiteral("ledgerRowMenu"));
        menu->setToolTip(QStringLiteral("Azioni"));
        menu->setFixedSize(px(30), px(30));
        auto* mh = new QHBoxLayout(menu);
        mh->setContentsMargins(0, 0, 0, 0);
        mh->addWidget(record_kit::icon(QStringLiteral("three-dots-vertical"), 16, ClientColors::textSecondary(), menu), 0, Qt::AlignCenter);
        // The menu box belongs to a row that a rebuild can delete, so the handler holds it weakly
        // and does not open a menu on one that is gone.
        QPointer<TintedBox> anchor(menu);
        menu->setOnTap([self, anchor, values, t]() {
            if (!self || !anchor) return;
            // The values are passed as arguments and not captured: the closure is a temporary that
            // dies when this statement ends, while a coroutine's parameters live in its frame
            // until the menu has been answered.
            [](QPointer<QuorinDataSummary> self, QPointer<TintedBox> anchor, QStringList values, QJsonObject t) -> QCoro::Task<void> {
                QList<QPair<QVariant, QString>> choices;
                for (const QString& v : values) choices.append({v, menuLabel(v)});
                QCoro::Task<std::optional<QVariant>> asking = showAnchoredMenu(anchor, choices);
                const std::optional<QVariant> picked = co_await std::move(asking);
                // The menu can stay open for a while, so the ledger is tested again. No value
                // means it was closed without a choice. The transfer is a copy, so the action
                // still works if the row was rebuilt meanwhile.
                if (!self || !picked) co_return;
                self->runAction(picked->toString(), t);
            }(self, anchor, values, t);
        });
        h->addWidget(menu, 0, Qt::AlignVCenter);
    } else if (s.hasReceipt) {
        // Only a hint that a receipt exists; the icon has no handler of its own.
        QWidget* receipt = record_kit::icon(QStringLiteral("receipt"), 15, ClientColors::textTertiary(), row);
        receipt->setObjectName(QStringLiteral("ledgerRowReceiptIcon"));
        h->addWidget(receipt, 0, Qt::AlignVCenter);
        h->addSpacing(px(6));
    } else {
        h->addSpacing(px(6));
    }
    // The handler keeps its own copy of the transfer, so it does not depend on the lists that the
    // next rebuild replaces.
    row->setOnTap([self, t] {
        if (self) self->_showReceiptSheet(t);
    });
    return row;
}

// Takes the values of menuValues and the two verify entries added by transferRow; a new entry
// needs a branch here and a label in menuLabel. A value that matches none does nothing. Ids are
// read with textOf, as they are for the row, so both name the same payment.
void QuorinDataSummary::runAction(const QString& value, const QJsonObject& t) {
    if (value == QLatin1String("receipt")) _openReceipt(textOf(t, QStringLiteral("receipt_url")));
    else if (value == QLatin1String("print_local")) _printLocalReceipt(textOf(t, QStringLiteral("id")), t);
    else if (value == QLatin1String("reconfirm_local")) _reconfirmLocalReceipt(textOf(t, QStringLiteral("id")), t);
    else if (value == QLatin1String("refund")) _showRefundDialog(t);
    else if (value == QLatin1String("retry_fiscal")) _retryFiscalize(textOf(t, QStringLiteral("id")));
    else if (value == QLatin1String("verify")) _verifyRefund(textOf(t, QStringLiteral("id")));
    else if (value == QLatin1String("verify_reissue")) _verifyReissue(textOf(t, QStringLiteral("id")));
}
