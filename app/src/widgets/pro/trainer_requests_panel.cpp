/*
 * Shows a trainer two lists, bookings waiting for an answer and sessions still to collect, and
 * runs the answers and payments started from their rows. A change in either provider asks for a
 * rebuild, which filters both lists through what was settled here (m_answered, m_justAccepted,
 * m_paid) and hands keyed rows to the lazy list. An action is a coroutine: it claims the id in
 * m_busy, rebuilds, awaits the backend, updates those sets and the money intent store, invalidates
 * the providers on success, then frees the id and rebuilds again. The screen may be destroyed
 * during an await, so members are reached through a QPointer, while the container and the store
 * are used directly. An intent whose outcome is unknown replaces the row's buttons with a check,
 * and blocks a new sending until verifyAnswer or verifyPayment settles it.
 */
#include "widgets/pro/trainer_requests_panel.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/nutritionist_data_providers.h"
#include "providers/pro_calendar_providers.h"
#include "providers/session_providers.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/api_client.h"
#include "services/money_intents.h"
#include "services/trainer_service.h"
#include "widgets/after_paint.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/card_payments/desk_offer_prompt.h"
#include "widgets/desk_prompts.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/form_field.h"
#include "widgets/lazy_row_list.h"
#include "widgets/load_error_view.h"
#include "widgets/card_payments/offer_form_widgets.h"
#include "widgets/card_payments/pending_appointment_card.h"
#include "widgets/shell/side_panel.h"
#include "widgets/tinted_box.h"
#include "widgets/pro/trainer_change_requests_section.h"
#include "widgets/wheel_pull_refresh.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace trainer_requests {

// An absent or null value gives an empty string. The answer and payment methods take an empty id
// as a reason to stop, so an entry without an id can be shown but not acted on.
QString idOf(const QJsonObject& entry, const char* key) {
    const QJsonValue v = entry.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return QString();
    return json::textOf(v);
}

// Takes a finite JSON number and turns it into cents; a missing price, or one sent as text, counts
// as 0. With 0 leavesSomethingToCollect says no, so such a request does not move to the sessions
// to collect when it is accepted.
qint64 priceCents(const QJsonObject& entry) {
    const QJsonValue v = entry.value(QLatin1String("price"));
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return 0;
    return pending_appointment::centsOf(v.toDouble());
}

// Drops the fraction towards zero: 1.9 gives 1, and 0.5 gives 0, which unpaidSubtitle leaves out.
// The finite check comes first because a NaN or an infinity has no integer value to convert to.
int daysOverdue(const QJsonObject& session) {
    const QJsonValue v = session.value(QLatin1String("days_overdue"));
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return 0;
    return json::clampToInt(std::trunc(v.toDouble()));
}

// Returns the Italian text untranslated, so callers pass it through AppLang::t when they show it;
// paymentFlow stores it as it is in the intent's facts. A method not listed here reads as
// Contanti.
QString methodLabel(const QString& method) {
    if (method == QLatin1String("pt_pack")) return QStringLiteral("Pacchetto PT");
    if (method == QLatin1String("pos")) return QStringLiteral("POS");
    if (method == QLatin1String("bank_transfer")) return QStringLiteral("Bonifico");
    return QStringLiteral("Contanti");
}

namespace {

// A missing or non-text method counts as cash. The money checks below read the raw field instead,
// so there a missing method stays empty and matches neither card nor pt_pack.
QString methodOf(const QJsonObject& entry) {
    const QJsonValue v = entry.value(QLatin1String("payment_method"));
    return v.isString() ? v.toString() : QStringLiteral("cash");
}

// Absent and null become empty text, so a line built from several fields keeps its separators and
// just lacks that part.
QString shownText(const QJsonObject& entry, const char* key) {
    const QJsonValue v = entry.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return QString();
    return json::textOf(v);
}

}  // namespace

// For a session of 2026-03-05 by POS with days_overdue 3 this gives "2026-03-05 · POS · 3 gg fa";
// with 0 days the last part is left out. The collect row's key contains this text too, so a change
// in it builds the row again.
QString unpaidSubtitle(const QJsonObject& session) {
    QString line = shownText(session, "date") + QStringLiteral(" · ") + AppLang::t(methodLabel(methodOf(session)));
    const int days = daysOverdue(session);
    if (days >= 1) line += QStringLiteral(" · ") + QString::number(days) + AppLang::t(QStringLiteral(" gg fa"));
    return line;
}

// Decides whether an accepted request goes straight on to the sessions to collect. It needs a
// positive price, a payment status of exactly "pending" and a method other than the PT pack; a
// request without a status is not carried over.
bool leavesSomethingToCollect(const QJsonObject& request) {
    return priceCents(request) > 0 && request.value(QLatin1String("payment_status")).toString() == QLatin1String("pending") &&
           request.value(QLatin1String("payment_method")).toString() != QLatin1String("pt_pack");
}

// Splits accept and decline in two: a card request goes through money_intents::send with a kept
// intent, the others through a plain service call that leaves nothing to verify.
bool answerMovesMoney(const QJsonObject& request) {
    return request.value(QLatin1String("payment_method")).toString() == QLatin1String("card");
}

// The prefixes keep accepting, declining and paying the same appointment apart in the store: id 42
// gives appointment-accept/42, appointment-decline/42 and appointment-payment/42. Sending and
// verifying must build the name through these functions, or the check would look for an intent
// that was not the one sent.
QString acceptIntent(const QString& id) { return QStringLiteral("appointment-accept/") + id; }
QString declineIntent(const QString& id) { return QStringLiteral("appointment-decline/") + id; }
QString paymentIntent(const QString& id) { return QStringLiteral("appointment-payment/") + id; }

// Stands in for the session until the backend's unpaid list has it. The overdue days go to 0, so
// the collect row shows no "gg fa"; the request passed in is not changed.
QJsonObject acceptedCopy(const QJsonObject& request) {
    QJsonObject copy = request;
    copy.insert(QStringLiteral("status"), QStringLiteral("confirmed"));
    copy.insert(QStringLiteral("days_overdue"), 0);
    return copy;
}

// Hides requests already answered here even while the provider still holds the older list, so an
// answered card does not come back before the reload. The order of the list is kept.
QList<QJsonObject> pendingShown(const QList<QJsonObject>& pending, const QSet<QString>& answered) {
    QList<QJsonObject> out;
    out.reserve(pending.size());
    for (const QJsonObject& r : pending)
        if (!answered.contains(idOf(r))) out << r;
    return out;
}

// Merges the local copies with the backend's list, local ones first. When both have a session the
// backend's entry is kept and the copy is dropped: with accepted 7 and 8, unpaid 8 and 9 and paid
// 9, the result is the local 7 and the backend's 8. Ids in paid are left out of both, which hides
// a paid session until the provider has reloaded.
QList<QJsonObject> toCollect(const QList<QJsonObject>& justAccepted, const QList<QJsonObject>& unpaid, const QSet<QString>& paid) {
    QSet<QString> listed;
    listed.reserve(unpaid.size());
    for (const QJsonObject& s : unpaid) listed.insert(idOf(s));
    QList<QJsonObject> out;
    out.reserve(justAccepted.size() + unpaid.size());
    for (const QJsonObject& s : justAccepted) {
        const QString id = idOf(s);
        if (!listed.contains(id) && !paid.contains(id)) out << s;
    }
    for (const QJsonObject& s : unpaid)
        if (!paid.contains(idOf(s))) out << s;
    return out;
}

// Reads like "Cliente — 2026-01-01 alle 10:00". The decline dialog and the row of an unconfirmed
// answer both use it, so the trainer sees the same line in both places.
QString declineLine(const QJsonObject& request) {
    return shownText(request, "client_name") + QString::fromUtf8(" — ") + shownText(request, "date") + AppLang::t(QStringLiteral(" alle ")) +
           shownText(request, "time");
}

// Writes cents as a decimal with at least one digit after the point and no needless zero: 5000
// gives 50.0, 4950 gives 49.5 and 4905 gives 49.05. Integer arithmetic avoids rounding.
QString lookupAmount(qint64 cents) {
    const qint64 whole = cents / 100;
    const qint64 rest = std::llabs(cents % 100);
    // Between -99 and -1 cents the whole part is 0 and would lose its sign, so the minus is added
    // by hand: -50 gives -0.5. For -150 the whole part is already -1, and the remainder is made
    // positive above.
    QString text = (cents < 0 && whole == 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + QLatin1Char('.');
    if (rest == 0) return text + QLatin1Char('0');
    if (rest % 10 == 0) return text + QString::number(rest / 10);
    return text + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

}  // namespace trainer_requests

using namespace trainer_requests;

namespace {

// Row heights before scaling; fixedHeight in rebuild passes them through px() and gives them to
// the list without measuring the widget. A row whose content grows needs its number raised with
// it.
constexpr int kHeaderHeight = 44;
constexpr int kUnknownHeight = 150;
constexpr int kUnknownPaymentHeight = 172;

// A request whose answer was sent and not confirmed: who and when, "Esito
// non confermato", what "Verifica" does, and the button.
struct TrainerUnknownTexts {
    // boxName names the box and, with "Title" and "Text" added, two of its labels. The texts are
    // shown as given, so the caller translates them first.
    QString boxName;
    QString verifyName;
    QString who;
    QString text;
};
// Declared ahead because unknownAnswerRow calls it before its body. The collect list uses the same
// row for a payment that was not confirmed.
QWidget* trainerUnknownRow(const TrainerUnknownTexts& texts, const QString& id, bool busy, std::function<void()> onVerify);

// One text serves both accepting and declining, since the row is not told which of them was sent;
// verifyAnswer finds that out from the store.
QWidget* unknownAnswerRow(const QJsonObject& request, bool busy, std::function<void()> onVerify) {
    return trainerUnknownRow({QStringLiteral("pendingUnconfirmed"), QStringLiteral("pendingVerify"), trainer_requests::declineLine(request),
                       AppLang::t(QString::fromUtf8("La risposta potrebbe essere già registrata: «Verifica» controlla le richieste in attesa."))},
                      trainer_requests::idOf(request), busy, std::move(onVerify));
}

// Offers the check as its single action, so the answer or payment cannot be sent again from this
// row. While busy the button is disabled and says that the check is running; the verify methods
// refuse a busy id as well.
QWidget* trainerUnknownRow(const TrainerUnknownTexts& texts, const QString& id, bool busy, std::function<void()> onVerify) {
    QColor tint = ClientColors::warning();
    tint.setAlphaF(0.12);
    QColor edge = ClientColors::warning();
    edge.setAlphaF(0.45);
    auto* outer = new QWidget();
    auto* pad = new QVBoxLayout(outer);
    // The gap between neighbouring rows is a margin inside the row, so it is part of the fixed
    // height the list is given.
    pad->setContentsMargins(0, px(4), 0, px(4));
    auto* box = new TintedBox({.fill = tint, .border = edge, .borderWidth = 1, .radius = 12}, outer);
    box->setObjectName(texts.boxName);
    box->setProperty("requestId", id);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(px(12), px(10), px(12), px(10));
    v->setSpacing(px(4));
    QLabel* title = record_kit::label(AppLang::t(money_intents::unknownTitle()), 13.5, 800, ClientColors::textPrimary(), false, box);
    title->setObjectName(texts.boxName + QStringLiteral("Title"));
    v->addWidget(title);
    QLabel* who = record_kit::label(texts.who, 12.5, 600, ClientColors::textPrimary(), false, box);
    who->setWordWrap(true);
    v->addWidget(who);
    QLabel* text = record_kit::label(texts.text, 12, 500, ClientColors::textSecondary(), false, box);
    text->setObjectName(texts.boxName + QStringLiteral("Text"));
    text->setWordWrap(true);
    v->addWidget(text);
    auto* verify = new AppActionButton(AppLang::t(busy ? QString::fromUtf8("Verifica in corso…") : money_intents::verifyLabel()), std::move(onVerify),
                                       AppActionVariant::primary);
    verify->setObjectName(texts.verifyName);
    verify->setEnabledOverride(!busy);
    v->addWidget(verify, 0, Qt::AlignLeft);
    pad->addWidget(box);
    return outer;
}
constexpr int kUnpaidHeight = 74;
constexpr int kEmptyHeight = 220;
constexpr int kStateHeight = 240;

// Falls back for an absent, null or empty name. Callers choose the fallback to suit the sentence,
// and paymentFlow passes an empty one when it stores the facts, so that verifyPayment can leave
// the name out.
QString clientNameOr(const QJsonObject& entry, const QString& fallback) {
    const QJsonValue v = entry.value(QLatin1String("client_name"));
    if (v.isUndefined() || v.isNull()) return fallback;
    const QString name = json::textOf(v);
    return name.isEmpty() ? fallback : name;
}

// The tinted header of a list ("Prenotazioni in attesa (3)").
QWidget* requestsHeader(const QString& text, const QColor& color, const QString& icon, const QString& name) {
    QWidget* row = record_kit::tintedHeader(text, color, icon, name + QStringLiteral("Title"));
    row->setObjectName(name);
    return row;
}

// One session to collect: who, when and how, and "Registra €…" (or the
// PT-pack chip, or a spinner while its payment runs).
QWidget* unpaidRow(const QJsonObject& session, bool busy, std::function<void()> onRecord) {
    auto* outer = new QWidget();
    outer->setObjectName(QStringLiteral("unpaidRow_") + idOf(session));
    auto* column = new QVBoxLayout(outer);
    column->setContentsMargins(0, 0, 0, px(8));
    auto* box = new TintedBox({.fill = ClientColors::surface(), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 14}, outer);
    column->addWidget(box);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(px(14), px(10), px(12), px(10));
    line->setSpacing(px(10));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    QLabel* name = record_kit::label(clientNameOr(session, QStringLiteral("Cliente")), 14, 700, ClientColors::textPrimary(), false, box);
    name->setObjectName(QStringLiteral("unpaidName"));
    // With the Ignored policy the label's own width does not count, so a long name is cut to the
    // room left instead of pushing the button out of the row. The subtitle below does the same.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    QLabel* sub = record_kit::label(unpaidSubtitle(session), 12, 500, ClientColors::textSecondary(), false, box);
    sub->setObjectName(QStringLiteral("unpaidSubtitle"));
    sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    // The pack is tested before busy, so a PT-pack session shows its chip in both states and has
    // no button to record a payment; onRecord is then dropped.
    if (methodOf(session) == QLatin1String("pt_pack")) {
        line->addWidget(new PtPackChip(box));
    } else if (busy) {
        auto* spinner = new KitSpinner(18, AppColors::primary(), 2, box);
        spinner->setObjectName(QStringLiteral("unpaidSpinner"));
        line->addWidget(spinner);
    } else {
        auto* record = new AppActionButton(AppLang::t(QStringLiteral("Registra ")) + pending_appointment::euroText(priceCents(session)),
                                           std::move(onRecord), AppActionVariant::primary, box);
        record->setObjectName(QStringLiteral("unpaidRecord"));
        line->addWidget(record);
    }
    return outer;
}

// A pending card's height at a width: measured once per shape of card
// (with or without notes and offer) and width, on a sample card.
int pendingCardHeight(const QJsonObject& request, int width) {
    // Kept for the life of the process, so measuring a card happens once for a key. It builds
    // widgets and has no lock, so it belongs to the GUI thread.
    static QHash<QString, int> measured;
    const bool notes = !request.value(QLatin1String("notes")).toVariant().toString().trimmed().isEmpty();
    const bool offer = request.value(QLatin1String("redeemed_offer")).isObject();
    // px(100) puts the current scale into the key, so a change of scale measures again instead of
    // reusing an old height. A card with notes and no offer, 400 wide where px(100) is 125, has
    // the key 1:0:400:125.
    const QString key = QStringLiteral("%1:%2:%3:%4").arg(notes).arg(offer).arg(width).arg(px(100));
    if (auto it = measured.constFind(key); it != measured.constEnd()) return *it;
    // Fixed sample texts make the result depend on the card's shape and not on the request that
    // happened to come first. The offer is the exception: the first request with one lends its own
    // to the sample.
    QJsonObject sample{{"client_name", "Cliente"}, {"date", "2026-01-01"}, {"time", "10:00"}, {"end_time", "11:00"},
                       {"price", 50}, {"payment_method", "cash"}};
    if (notes) sample.insert(QStringLiteral("notes"), QStringLiteral("Una nota lunga quanto due righe di testo, per fare spazio alla nota più lunga che un cliente può lasciare sulla prenotazione."));
    if (offer) sample.insert(QStringLiteral("redeemed_offer"), request.value(QLatin1String("redeemed_offer")));
    PendingAppointmentCard card(sample, {}, {});
    card.setFixedWidth(qMax(width, px(200)));
    // The card is measured without being shown, so its layout is run by hand before the height is
    // asked for.
    if (card.layout()) card.layout()->activate();
    int h = card.hasHeightForWidth() ? card.heightForWidth(width) : card.sizeHint().height();
    // heightForWidth can answer -1 or 0 when there is nothing to work out; the size hint then
    // keeps the row from getting no height.
    if (h <= 0) h = card.sizeHint().height();
    measured.insert(key, h);
    return h;
}

}  // namespace

// Docked, the screen has just a title and leaves the background to its host; otherwise it fills
// its own and adds the bar with the way back and the panel switcher. It makes no rows here: the
// two provider watches at the end ask for the rebuild that does.
TrainerRequestsScreen::TrainerRequestsScreen(core::ProviderContainer& container, bool docked, QWidget* parent)
    : QWidget(parent), m_container(container), m_docked(docked) {
    setObjectName(QStringLiteral("trainerRequestsScreen"));
    setProperty("surfaceName", QStringLiteral("TrainerRequestsScreen"));
    setProperty("docked", docked);
    if (!docked) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ClientColors::background());
        setPalette(pal);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (docked) {
        QLabel* title = record_kit::label(AppLang::t(QStringLiteral("Richieste")), 18, 800, ClientColors::textPrimary(), false, this);
        title->setObjectName(QStringLiteral("trainerRequestsTitle"));
        title->setContentsMargins(px(16), px(12), px(16), px(4));
        column->addWidget(title);
    } else {
        column->addWidget(new AppModuleBar(AppLang::t(QStringLiteral("Richieste")), QString(), {}, {}, this, AppModuleBarExit::back));
        column->addWidget(new SidePanelSwitcher(SidePanel::richieste, container, this));
    }
    m_list = new LazyRowList(this);
    m_list->setObjectName(QStringLiteral("trainerRequestsList"));
    m_list->setSidePadding(px(16), px(16));
    column->addWidget(m_list, 1);
    // One widget for the whole screen. Both paths of rebuild hand this same instance to the list,
    // while the other rows are given as functions that build them.
    m_changes = new TrainerChangeRequestsSection(container, m_list->widget());
    // Placed with the rows, when they come.
    m_changes->hide();

    // The callbacks below capture this pointer instead of the screen itself, and do nothing once
    // the screen is destroyed.
    QPointer<TrainerRequestsScreen> self(this);
    new WheelPullRefresh(m_list, this, [self] {
        if (self) self->refresh();
    });
    m_container.watch(trainerPendingAppointmentsProvider, this, [self](const core::AsyncValue<QList<QJsonObject>>&) {
        if (self) self->askForRebuild();
    });
    m_container.watch(trainerUnpaidAppointmentsProvider, this, [self](const core::AsyncValue<QList<QJsonObject>>&) {
        if (self) self->askForRebuild();
    });
}

// Gathers requests: when both providers change close together, the first call sets the flag, the
// second returns at once and a single rebuild reads both. The flag is cleared in rebuild, so a
// direct rebuild in between also makes the queued one do nothing.
void TrainerRequestsScreen::askForRebuild() {
    if (m_rebuildAsked) return;
    m_rebuildAsked = true;
    QPointer<TrainerRequestsScreen> self(this);
    const auto run = [self] {
        // A rebuild since the request (an answer's own) already showed the lists.
        if (self && self->m_rebuildAsked) self->rebuild();
    };
    // The first build waits until the screen has painted, so its frame appears before the work on
    // the rows; later ones are queued through oneATurn.
    if (m_builds == 0) ui::afterNextPaintOf(this, this, run);
    else ui::oneATurn(this, run);
}

// A row's callback holds the entry it was built with, which may be older than the list. This looks
// up the present entry by id when the button is pressed, and falls back to the held one if the id
// has gone.
QJsonObject TrainerRequestsScreen::currentEntry(const QList<QJsonObject>& rows, const QString& id, const QJsonObject& fallback) {
    for (const QJsonObject& r : rows)
        if (idOf(r) == id) return r;
    return fallback;
}

// Just marks both lists as stale. The new values arrive through the watches set in the
// constructor, and what was answered or paid here stays remembered.
void TrainerRequestsScreen::refresh() {
    m_container.invalidate(trainerPendingAppointmentsProvider);
    m_container.invalidate(trainerUnpaidAppointmentsProvider);
}

// A hidden screen shows no message, so an action that ends after the drawer was closed finishes
// quietly.
void TrainerRequestsScreen::toast(const QString& message, bool error) {
    if (!isVisible()) return;
    ToastOptions options = ToastOptions::errorIf(error);
    options.within = this;  // inside the drawer, not across the window
    showAppToast(this, message, options);
}

// Call it before rebuild: once the focused button is deleted, Qt has already chosen where the
// focus goes. When the screen itself holds the focus nothing happens, as a widget is not its own
// ancestor.
void TrainerRequestsScreen::parkFocus() {
    // The answered request's buttons go with the next rebuild: the focus they
    // hold moves to the list itself, never on to the next request's "Rifiuta".
    QWidget* focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused)) setFocus(Qt::OtherFocusReason);
}

// The two shown lists are worked out first, because the rows' callbacks search them later through
// currentEntry. The rows then go in order: load failure, pending, to collect, change requests,
// empty notice. A row is a key, a height function, a builder and, for the change requests, a ready
// widget in place of the builder.
void TrainerRequestsScreen::rebuild() {
    ++m_builds;
    m_rebuildAsked = false;
    const core::AsyncValue<QList<QJsonObject>> pending = m_container.read(trainerPendingAppointmentsProvider);
    const core::AsyncValue<QList<QJsonObject>> unpaid = m_container.read(trainerUnpaidAppointmentsProvider);
    // A list without a value counts as empty here. The loading and failed cases are told apart
    // below, so that this emptiness is not shown as having nothing to do.
    m_pendingShown = pendingShown(pending.hasValue() ? pending.value() : QList<QJsonObject>(), m_answered);
    m_collectShown = toCollect(m_justAccepted, unpaid.hasValue() ? unpaid.value() : QList<QJsonObject>(), m_paid);

    QList<LazyRowList::Row> rows;
    QPointer<TrainerRequestsScreen> self(this);
    const auto fixedHeight = [](int h) { return [h](int) { return px(h); }; };
    // The spinner appears only when there is no value yet. During a refresh the earlier value is
    // still there, so the rows stay on screen instead of giving way to the spinner.
    if (!pending.hasValue() && pending.isLoading()) {
        rows.append({QStringLiteral("loading"), fixedHeight(kStateHeight), [] {
                         auto* box = new QWidget();
                         box->setObjectName(QStringLiteral("trainerRequestsLoading"));
                         auto* l = new QVBoxLayout(box);
                         l->addWidget(new KitSpinner(26, AppColors::primary(), 2.5), 0, Qt::AlignCenter);
                         return box;
                     }, {}});
        rows.append({QStringLiteral("changes"), {}, {}, m_changes});
        m_list->setRows(std::move(rows));
        return;
    }
    // A pending list that could not be read says so (it is not "nothing waits").
    const bool failed = !pending.hasValue() && pending.hasError();
    if (failed) {
        // The error is copied into the builder, which the list may call later, when the provider
        // can already be in another state.
        const std::exception_ptr failure = pending.error();
        rows.append({QStringLiteral("failed"), fixedHeight(kStateHeight), [self, failure] {
                         LoadErrorView::Options options;
                         options.icon = AppIcons::warning;
                         options.messageName = QStringLiteral("trainerRequestsError");
                         options.retryName = QStringLiteral("trainerRequestsRetry");
                         auto* view = new LoadErrorView(failure, AppLang::t(QStringLiteral("Impossibile caricare le richieste")), options);
                         QObject::connect(view, &LoadErrorView::retryRequested, view, [self] {
                             if (self) self->refresh();
                         });
                         return view;
                     }, {}});
    }
    if (!m_pendingShown.isEmpty()) {
        const QString head = AppLang::t(QStringLiteral("Prenotazioni in attesa")) + QStringLiteral(" (%1)").arg(m_pendingShown.size());
        // The count is part of the key, so going from (3) to (2) builds the header again; a
        // constant key would not tell the list that the text has changed.
        rows.append({QStringLiteral("pendingHeader:") + head, fixedHeight(kHeaderHeight), [head] {
                         return requestsHeader(head, ClientColors::warning(), QStringLiteral("hourglass-split"), QStringLiteral("pendingHeader"));
                     }, {}});
        // std::as_const keeps the loop from detaching the shared list, which would copy it.
        for (const QJsonObject& r : std::as_const(m_pendingShown)) {
            const QString id = idOf(r);
            const bool busy = m_busy.contains(id);
            if (answerUnknown(id)) {
                // Sent, outcome not known: "Verifica" instead of a second answer.
                rows.append({QStringLiteral("pendingUnknown:") + id + QLatin1Char(':') + (busy ? QStringLiteral("busy") : QString()), fixedHeight(kUnknownHeight),
                             [self, r, busy] { return unknownAnswerRow(r, busy, [self, r] {
                                                   if (self) platform::runDetached(self->verifyAnswer(r));
                                               }); },
                             {}});
                continue;
            }
            // The key carries a hash of the whole request and the busy mark, so a change in a
            // field, or the start or end of an answer, gives a new card. The hash is compared
            // within this run and not stored.
            rows.append({QStringLiteral("pending:") + id + (busy ? QStringLiteral(":busy") : QString()) + QLatin1Char(':') +
                             QString::number(qHash(QJsonDocument(r).toJson(QJsonDocument::Compact))),
                         [r](int width) { return pendingCardHeight(r, width); },
                         [self, r, busy, id] {
                             auto* card = new PendingAppointmentCard(
                                 r, [self, r, id] { if (self) platform::runDetached(self->accept(self->currentEntry(self->m_pendingShown, id, r))); },
                                 [self, r, id] { if (self) platform::runDetached(self->decline(self->currentEntry(self->m_pendingShown, id, r))); });
                             card->setProperty("requestId", id);
                             // Disabling the card stops its buttons while the answer runs. The
                             // dimming is just the visible sign of it; accept and decline refuse a
                             // busy id by themselves.
                             if (busy) {
                                 card->setEnabled(false);
                                 card->setProperty("busy", true);
                                 auto* dim = new QGraphicsOpacityEffect(card);
                                 dim->setOpacity(0.5);
                                 card->setGraphicsEffect(dim);
                             }
                             return static_cast<QWidget*>(card);
                         }, {}});
        }
    }
    if (!m_collectShown.isEmpty()) {
        const QString head = AppLang::t(QStringLiteral("Da incassare")) + QStringLiteral(" (%1)").arg(m_collectShown.size());
        rows.append({QStringLiteral("collectHeader:") + head, fixedHeight(kHeaderHeight), [head] {
                         return requestsHeader(head, AppColors::primary(), QStringLiteral("wallet2"), QStringLiteral("collectHeader"));
                     }, {}});
        for (const QJsonObject& s : std::as_const(m_collectShown)) {
            const QString id = idOf(s);
            const bool busy = m_busy.contains(id);
            if (paymentUnknown(id)) {
                // Sent, outcome not known: "Verifica" instead of a second "Registra".
                rows.append({QStringLiteral("collectUnknown:") + id + QLatin1Char(':') + (busy ? QStringLiteral("busy") : QString()),
                             fixedHeight(kUnknownPaymentHeight), [self, s, busy, id] {
                                 // The line names the client, the date and the price of the
                                 // session, for example "Cliente — 2026-01-01 · " followed by the
                                 // amount. It shows the session's own price, not a discounted
                                 // amount that may have been sent.
                                 const QString who = clientNameOr(s, QStringLiteral("Cliente")) + QString::fromUtf8(" — ") + shownText(s, "date") +
                                                     QString::fromUtf8(" · ") + pending_appointment::euroText(priceCents(s));
                                 return trainerUnknownRow(
                                     {QStringLiteral("collectUnconfirmed"), QStringLiteral("collectVerify"), who,
                                      AppLang::t(QString::fromUtf8("Il pagamento potrebbe essere già registrato: «Verifica» controlla le "
                                                                   "sessioni da incassare."))},
                                     id, busy, [self, s, id] {
                                         if (self) platform::runDetached(self->verifyPayment(self->currentEntry(self->m_collectShown, id, s)));
                                     });
                             },
                             {}});
                continue;
            }
            // What the row shows is in its key, so a changed entry is built again.
            const QString key = QStringLiteral("collect:") + id + (busy ? QStringLiteral(":busy") : QString()) + QLatin1Char(':') +
                                unpaidSubtitle(s) + QLatin1Char(':') + QString::number(priceCents(s)) + QLatin1Char(':') +
                                shownText(s, "client_name");
            rows.append({key, fixedHeight(kUnpaidHeight), [self, s, busy, id] {
                             return unpaidRow(s, busy, [self, s, id] {
                                 if (self) platform::runDetached(self->recordPayment(self->currentEntry(self->m_collectShown, id, s)));
                             });
                         }, {}});
        }
    }
    // Added whatever the two lists hold, since the section has contents of its own that do not
    // depend on them.
    rows.append({QStringLiteral("changes"), {}, {}, m_changes});
    // After a failed load m_pendingShown is empty too, so without the check on failed the screen
    // would show the error and claim that nothing is waiting.
    if (m_pendingShown.isEmpty() && m_collectShown.isEmpty() && !failed) {
        rows.append({QStringLiteral("empty"), fixedHeight(kEmptyHeight), [] {
                         auto* box = new QWidget();
                         box->setObjectName(QStringLiteral("trainerRequestsEmpty"));
                         auto* l = new QVBoxLayout(box);
                         l->setContentsMargins(px(16), px(24), px(16), px(24));
                         l->setSpacing(px(8));
                         l->addStretch();
                         l->addWidget(record_kit::icon(QStringLiteral("calendar-check"), 40, ClientColors::textTertiary(), box), 0, Qt::AlignHCenter);
                         QLabel* title = record_kit::label(AppLang::t(QStringLiteral("Nessuna richiesta in sospeso")), 15, 700,
                                                           ClientColors::textPrimary(), false, box);
                         title->setObjectName(QStringLiteral("trainerRequestsEmptyTitle"));
                         title->setAlignment(Qt::AlignCenter);
                         l->addWidget(title);
                         QLabel* line = record_kit::label(AppLang::t(QStringLiteral("Prenotazioni e incassi in attesa compaiono qui.")), 12.5,
                                                          500, ClientColors::textSecondary(), false, box);
                         line->setAlignment(Qt::AlignCenter);
                         line->setWordWrap(true);
                         l->addWidget(line);
                         l->addStretch();
                         return box;
                     }, {}});
    }
    m_list->setRows(std::move(rows));
}

namespace {

QString unknownAnswerText() {
    return money_intents::unknownTitle() +
           QString::fromUtf8(": la risposta potrebbe essere già registrata, con il suo pagamento. Premi «Verifica» sulla richiesta "
                             "(non verrà ripetuta due volte).");
}

// What became of a money answer: confirmed, not known, or refused (the reason).
struct AnswerEnd {
    // When ok and unknown are both false the answer failed, and error holds the reason to show.
    // The reply is filled by decline, which reads the refund from it; accept leaves it empty.
    bool ok = false;
    bool unknown = false;
    QString error;
    QJsonObject reply;
};

}  // namespace

// The store is asked afresh at each call, so the row and the guards follow an intent settled in
// another place.
bool TrainerRequestsScreen::paymentUnknown(const QString& id) const {
    return m_container.read(moneyIntentsProvider)->unknown(paymentIntent(id));
}

// Either answer left open blocks both: while an accept is unconfirmed, a decline could contradict
// it on the backend, and the other way round.
bool TrainerRequestsScreen::answerUnknown(const QString& id) const {
    const std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);
    return store->unknown(acceptIntent(id)) || store->unknown(declineIntent(id));
}

// Confirms a booking and, if money is still due, moves it to the sessions to collect. The request
// comes by value because the rebuild below may drop the row that held it while this coroutine is
// still waiting.
QCoro::Task<void> TrainerRequestsScreen::accept(QJsonObject request) {
    const QString id = idOf(request);
    if (id.isEmpty() || m_busy.contains(id) || answerUnknown(id)) co_return;
    QPointer<TrainerRequestsScreen> self(this);
    // Kept apart from the screen because it is used after the awaits, when self may be null. The
    // container must therefore outlive the screen.
    core::ProviderContainer* c = &m_container;
    // The order matters: busy first, so the rebuild draws the card disabled, and the focus moved
    // before that rebuild removes the button holding it.
    m_busy.insert(id);
    parkFocus();
    rebuild();
    AnswerEnd end;
    if (answerMovesMoney(request)) {
        // Accepting takes the card payment: one kept key, so a lost answer never takes it twice.
        const std::shared_ptr<MoneyIntentStore> store = c->read(moneyIntentsProvider);
        // The call gets a plain pointer to the store; the shared pointer above stays in the
        // coroutine and keeps the store alive until the answer is in.
        QCoro::Task<money_intents::Answer> sending = money_intents::send(
            c->read(apiClientProvider), store.get(), QStringLiteral("POST"), ApiConfig::trainerAcceptAppointment(id), acceptIntent(id), QJsonObject());
        const money_intents::Answer answer = co_await std::move(sending);
        end.ok = answer.confirmed();
        end.unknown = answer.unknown();
        if (answer.refused()) end.error = answer.detail;
        // A confirmed accept settles the request as a whole, so an intent kept for declining it is
        // closed too.
        if (end.ok) store->resolve(declineIntent(id));
    } else {
        const std::shared_ptr<TrainerService> service = c->read(trainerServiceProvider);
        try {
            QCoro::Task<QJsonObject> call = service->acceptAppointment(id);
            co_await std::move(call);
            end.ok = true;
        } catch (...) {
            // The message is taken here because the current exception exists only inside the
            // handler; the toast comes later, after the rebuild.
            end.error = deskApiErrorMessage(std::current_exception());
        }
    }
    if (end.ok) {
        if (self) {
            // Recorded before the provider is invalidated, so a rebuild that still reads the old
            // list already hides the request. A cash booking of 50 with payment pending then goes
            // to the top of the sessions to collect, while a PT-pack one just leaves.
            self->m_answered.insert(id);
            if (leavesSomethingToCollect(request)) self->m_justAccepted.prepend(acceptedCopy(request));
        }
        // Done even when the screen has been closed, since other views read these providers too.
        c->invalidate(trainerPendingAppointmentsProvider);
        c->invalidate(trainerUnpaidAppointmentsProvider);
        // The agendas that list it read it again (a nutritionist's consultations too).
        c->invalidate(nutritionistAppointmentsProvider);
        c->invalidate(proAgendaProvider);
    }
    if (!self) co_return;
    self->m_busy.remove(id);
    self->parkFocus();
    self->rebuild();
    // An unknown outcome has ok false as well, so it must be tested first; otherwise it would be
    // shown as an error with no reason.
    if (end.unknown) self->toast(unknownAnswerText(), true);
    else if (!end.ok) self->toast(QStringLiteral("Errore: ") + end.error, true);
    else self->toast(AppLang::t(QStringLiteral("Appuntamento confermato")));
}

// Settles an unconfirmed answer by reading the pending list from the backend, without sending the
// answer again. A request still in the list was not answered; one that has left it is taken to
// have received the answer that was sent.
QCoro::Task<void> TrainerRequestsScreen::verifyAnswer(QJsonObject request) {
    const QString id = idOf(request);
    if (id.isEmpty() || m_busy.contains(id)) co_return;
    QPointer<TrainerRequestsScreen> self(this);
    core::ProviderContainer* c = &m_container;
    const std::shared_ptr<MoneyIntentStore> store = c->read(moneyIntentsProvider);
    // Tells which answer is open. Accepting is looked at first; if it is not the open one and
    // declining is not either, the check below ends the method before anything is marked busy.
    const bool accepting = store->unknown(acceptIntent(id));
    const QString intent = accepting ? acceptIntent(id) : declineIntent(id);
    if (!store->unknown(intent)) co_return;
    m_busy.insert(id);
    parkFocus();
    rebuild();
    // The pending list as the backend has it now: answered requests leave it.
    std::optional<bool> waiting;
    // waiting has three states: no value when the list could not be read, true when the request is
    // still in it, false when it has gone. It becomes false only after the read succeeded, so a
    // failed read is not taken for an answered request.
    try {
        const std::shared_ptr<TrainerService> service = c->read(trainerServiceProvider);
        QCoro::Task<QList<QJsonObject>> reading = service->getPendingAppointments();
        const QList<QJsonObject> pending = co_await std::move(reading);
        waiting = false;
        for (const QJsonObject& r : pending)
            if (idOf(r) == id) waiting = true;
    } catch (...) {
        waiting.reset();
    }
    QString text;
    bool failed = false;
    // The intent is checked again because it may have been settled during the read; in that case
    // this result does not touch the store.
    if (waiting && store->unknown(intent)) {
        if (*waiting) {
            // The answer did not arrive, so the request stays in the list and is not added to
            // m_answered.
            store->markNotApplied(intent);
            text = QStringLiteral("Verificato: la risposta non risulta registrata. Puoi rispondere di nuovo alla richiesta.");
        } else {
            // Both intents are closed, as the request can no longer be answered either way. Then
            // the same steps follow as after a direct answer: it is hidden and, if it was accepted
            // with money due, carried over to the sessions to collect.
            store->resolve(acceptIntent(id));
            store->resolve(declineIntent(id));
            if (self) {
                self->m_answered.insert(id);
                if (accepting && leavesSomethingToCollect(request)) self->m_justAccepted.prepend(acceptedCopy(request));
            }
            c->invalidate(trainerPendingAppointmentsProvider);
            c->invalidate(trainerUnpaidAppointmentsProvider);
            text = accepting ? QStringLiteral("Verificato: la prenotazione risulta confermata.")
                             : QStringLiteral("Verificato: la prenotazione risulta rifiutata.");
        }
    } else {
        failed = true;
        text = QStringLiteral("Verifica non riuscita: l'esito della risposta è ancora non confermato. Riprova tra poco.");
    }
    if (!self) co_return;
    self->m_busy.remove(id);
    self->parkFocus();
    self->rebuild();
    self->toast(text, failed);
}

// Asks for an optional reason, then sends the refusal. The id is marked busy only after the
// dialog, so cancelling leaves the request as it was and needs no clean-up.
QCoro::Task<void> TrainerRequestsScreen::decline(QJsonObject request) {
    const QString id = idOf(request);
    if (id.isEmpty() || m_busy.contains(id) || answerUnknown(id)) co_return;
    QPointer<TrainerRequestsScreen> self(this);
    core::ProviderContainer* c = &m_container;

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    QLabel* line = record_kit::label(declineLine(request), 13, 500, ClientColors::textSecondary(), false, content);
    line->setObjectName(QStringLiteral("declineLine"));
    line->setWordWrap(true);
    column->addWidget(line);
    QPlainTextEdit* reason = formTextArea(AppLang::t(QStringLiteral("Motivo (opzionale)")), QString(), 2);
    reason->setObjectName(QStringLiteral("declineReason"));
    column->addWidget(reason);
    if (request.value(QLatin1String("payment_method")).toString() == QLatin1String("card")) {
        QColor tint = ClientColors::warning();
        tint.setAlphaF(0.14);
        auto* notice = new TintedBox({.fill = tint, .radius = 10}, content);
        notice->setObjectName(QStringLiteral("declineRefundNotice"));
        auto* n = new QHBoxLayout(notice);
        n->setContentsMargins(px(12), px(8), px(12), px(8));
        n->setSpacing(px(8));
        n->addWidget(record_kit::icon(QStringLiteral("info-circle"), 15, ClientColors::warning(), notice));
        QLabel* text = record_kit::label(AppLang::t(QStringLiteral("Il pagamento verrà rimborsato automaticamente")), 12.5, 600,
                                         ClientColors::textPrimary(), false, notice);
        text->setWordWrap(true);
        n->addWidget(text, 1);
        column->addWidget(notice);
    }
    // The button's callback reads the field when pressed, through a guarded pointer; if the field
    // has gone the text is empty, which counts as no reason.
    QPointer<QPlainTextEdit> field(reason);
    AppDialogOptions<QString> options;
    options.actionsBuilder = [field](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("declineCancel"));
        auto* confirm = new AppActionButton(AppLang::t(QStringLiteral("Rifiuta")), [route, field] {
            route.pop(field ? field->toPlainText() : QString());
        }, AppActionVariant::danger);
        confirm->setObjectName(QStringLiteral("declineConfirm"));
        return QList<QWidget*>{cancel, confirm};
    };
    const QString title = AppLang::t(QStringLiteral("Rifiuta prenotazione"));
    QCoro::Task<std::optional<QString>> dialog = showAppDialog<QString>(this, title, content, std::move(options));
    const std::optional<QString> typed = co_await std::move(dialog);
    // No value means the dialog was cancelled, while an empty text means confirmed without a
    // reason. The guards from the start are repeated because the same request may have been
    // answered, or be under way, while the dialog was open.
    if (!typed || !self || self->m_busy.contains(id) || self->answerUnknown(id)) co_return;

    self->m_busy.insert(id);
    self->rebuild();
    AnswerEnd end;
    // The reason goes as typed; an empty one sends no reason.
    const std::optional<QString> sent = typed->isEmpty() ? std::nullopt : std::optional<QString>(*typed);
    if (answerMovesMoney(request)) {
        // Declining refunds the card payment: one kept key, so a lost answer never refunds twice.
        const std::shared_ptr<MoneyIntentStore> store = c->read(moneyIntentsProvider);
        // The body stays an empty object when there is no reason, so the backend gets no empty
        // "reason" field.
        QJsonObject body;
        if (sent) body.insert(QStringLiteral("reason"), *sent);
        QCoro::Task<money_intents::Answer> sending = money_intents::send(
            c->read(apiClientProvider), store.get(), QStringLiteral("POST"), ApiConfig::trainerDeclineAppointment(id), declineIntent(id), body);
        const money_intents::Answer answer = co_await std::move(sending);
        end.ok = answer.confirmed();
        end.unknown = answer.unknown();
        end.reply = answer.reply;
        if (answer.refused()) end.error = answer.detail;
        // The mirror of accept: a confirmed refusal also closes an intent kept for accepting the
        // same request.
        if (end.ok) store->resolve(acceptIntent(id));
    } else {
        const std::shared_ptr<TrainerService> service = c->read(trainerServiceProvider);
        try {
            QCoro::Task<QJsonObject> call = service->declineAppointment(id, sent);
            end.reply = co_await std::move(call);
            end.ok = true;
        } catch (...) {
            end.error = deskApiErrorMessage(std::current_exception());
        }
    }
    // Needs a true boolean in the reply. If the field is missing or of another type the plain
    // message is shown, so a refund is not announced without the backend having said so.
    const bool refunded = end.ok && end.reply.value(QLatin1String("refunded")).isBool() && end.reply.value(QLatin1String("refunded")).toBool();
    if (end.ok) {
        if (self) self->m_answered.insert(id);
        c->invalidate(trainerPendingAppointmentsProvider);
    }
    if (!self) co_return;
    self->m_busy.remove(id);
    self->rebuild();
    if (end.unknown) self->toast(unknownAnswerText(), true);
    else if (!end.ok) self->toast(QStringLiteral("Errore: ") + end.error, true);
    else if (refunded) self->toast(AppLang::t(QString::fromUtf8("Prenotazione rifiutata — rimborso effettuato")));
    else self->toast(AppLang::t(QStringLiteral("Prenotazione rifiutata")));
}

// Wraps paymentFlow so that its many early exits share one place that frees the id and rebuilds.
// The inFlight test covers a sending that m_busy of this screen does not know about, such as one
// begun before the screen was opened again.
QCoro::Task<void> TrainerRequestsScreen::recordPayment(QJsonObject session) {
    const QString id = idOf(session);
    // Sent before and not known: "Verifica" first, never a second sending.
    if (id.isEmpty() || m_busy.contains(id) || paymentUnknown(id) || m_container.read(moneyIntentsProvider)->inFlight(paymentIntent(id))) co_return;
    // Busy from the first tap: a second tap while the offers are looked up or
    // a prompt is open must not start a second recording.
    QPointer<TrainerRequestsScreen> self(this);
    m_busy.insert(id);
    rebuild();
    QCoro::Task<void> flow = paymentFlow(session);
    co_await std::move(flow);
    if (!self) co_return;
    self->m_busy.remove(id);
    self->rebuild();
}

// Works in three steps: look for an offer, ask for the tender or a confirmation, then send under a
// kept intent. Leaving during the first two creates no intent, so there is nothing to verify. It
// expects the caller to have marked the session busy, and does not rebuild the rows itself.
QCoro::Task<void> TrainerRequestsScreen::paymentFlow(QJsonObject session) {
    QPointer<TrainerRequestsScreen> self(this);
    core::ProviderContainer* c = &m_container;
    const QString id = idOf(session);
    const qint64 fullCents = priceCents(session);
    qint64 amount = fullCents;
    std::optional<QString> offerId;

    // The offer lookup never blocks the payment: any failure keeps the full price.
    try {
        const std::optional<User> user = c->read(currentUserProvider);
        // Without a signed-in user the trainer id is empty and the lookup is still tried. The
        // amount goes in the text form made by lookupAmount, so 5000 cents are sent as 50.0.
        const http::QueryParameters query{{QStringLiteral("trainer_id"), user ? user->id : QString()},
                                          {QStringLiteral("client_id"), idOf(session, "client_id")},
                                          {QStringLiteral("amount"), lookupAmount(fullCents)},
                                          {QStringLiteral("appointment_id"), id}};
        const std::shared_ptr<ApiClient> api = c->read(apiClientProvider);
        QCoro::Task<http::HttpResponse> request = api->get(QStringLiteral("/api/owner/offers/applicable"), query);
        const http::HttpResponse reply = co_await std::move(request);
        QList<QJsonObject> offers;
        // A reply of another shape, or one without "offers", leaves the list empty, and the
        // payment goes on at full price without a prompt.
        if (reply.data.isObject())
            for (const QJsonValue& v : reply.data.toObject().value(QLatin1String("offers")).toArray())
                if (v.isObject()) offers << v.toObject();
        if (!offers.isEmpty() && self && self->isVisible()) {
            const QString label = QStringLiteral("Sessione con ") + clientNameOr(session, QStringLiteral("cliente"));
            QCoro::Task<std::optional<QJsonObject>> prompt = showDeskOfferPrompt(self, offers, label);
            const std::optional<QJsonObject> chosen = co_await std::move(prompt);
            // Closing the prompt without a choice does not stop the payment; it goes on at full
            // price. With a full price of 5000 and a chosen discounted_price of 40, amount becomes
            // 4000 and the offer's id is sent along.
            if (chosen) {
                offerId = json::optId(*chosen, QLatin1String("offer_id"));
                const QJsonValue discounted = chosen->value(QLatin1String("discounted_price"));
                if (discounted.isDouble() && std::isfinite(discounted.toDouble()))
                    amount = pending_appointment::centsOf(discounted.toDouble());
            }
        }
    } catch (...) {
        // Both values go back together, so a failure halfway through does not leave an offer id or
        // a reduced amount behind.
        amount = fullCents;
        offerId.reset();
    }
    // A screen closed or hidden by now ends the flow here, before money is recorded, as the
    // trainer could no longer see what is being confirmed.
    if (!self || !self->isVisible()) co_return;

    QString method = QStringLiteral("cash");
    // Either the trainer picks the tender or, when it need not be asked, the method stays cash and
    // a yes or no confirms the amount. Both prompts can be closed to stop without sending.
    if (deskAsksForTender(session)) {
        QCoro::Task<std::optional<QString>> prompt =
            showDeskPaymentMethodPrompt(self, clientNameOr(session, QStringLiteral("questo cliente")), amount);
        const std::optional<QString> tender = co_await std::move(prompt);
        if (!tender || !self) co_return;
        method = *tender;
    } else {
        ConfirmDialogOptions options;
        options.confirmLabel = AppLang::t(QStringLiteral("Conferma"));
        const QString text = AppLang::t(QStringLiteral("Confermi di aver incassato")) + QLatin1Char(' ') + pending_appointment::euroText(amount) +
                             AppLang::t(QStringLiteral(" da ")) + clientNameOr(session, QStringLiteral("questo cliente")) + QStringLiteral("?");
        const QString title = AppLang::t(QStringLiteral("Registra pagamento"));
        QCoro::Task<std::optional<bool>> confirm = showConfirmDialog(self, title, text, options);
        const std::optional<bool> yes = co_await std::move(confirm);
        // Closing the dialog gives no value, which counts as a no.
        if (!yes.value_or(false) || !self) co_return;
    }

    const std::shared_ptr<TrainerService> service = c->read(trainerServiceProvider);
    // One key for the session's payment, kept in the session's money intents
    // until the backend confirmed or refused it: a sending after a "Verifica"
    // that found it not recorded goes with the same key. What tells later
    // whether it was recorded: whether the server listed the session to
    // collect when it was first sent (a recorded one leaves that list).
    const std::shared_ptr<MoneyIntentStore> intents = c->read(moneyIntentsProvider);
    const QString intent = paymentIntent(id);
    const core::AsyncValue<QList<QJsonObject>> unpaidNow = c->read(trainerUnpaidAppointmentsProvider);
    // Stays false when the provider has no value. verifyPayment then cannot conclude anything from
    // the session's absence and asks the trainer instead.
    bool listed = false;
    if (unpaidNow.hasValue())
        for (const QJsonObject& s : unpaidNow.value())
            if (idOf(s) == id) listed = true;
    // Read before begin, which creates the intent; afterwards a first sending could not be told
    // from a repeated one. The facts are written on the first sending.
    const bool fresh = !intents->contains(intent);
    QJsonObject sent{{QStringLiteral("method"), method}};
    if (offerId) sent.insert(QStringLiteral("offer_id"), *offerId);
    // The listed mark goes in with the intent, and verifyPayment reads it back later from
    // kept->before.
    const QString key = intents->begin(intent, QJsonObject{{QStringLiteral("listed"), listed}}).key;
    if (fresh) {
        money_intents::Facts facts;
        facts.what = QStringLiteral("Sessione del ") + shownText(session, "date");
        facts.member = clientNameOr(session, QString());
        facts.amountCents = amount;
        facts.method = methodLabel(method);
        intents->setFacts(intent, facts.toJson());
    }
    // Marked before the call leaves, so the store already knows about the sending if the screen
    // goes away during the wait.
    intents->markSending(intent, sent);
    std::exception_ptr error;
    try {
        // The amount is not among the arguments: the backend gets the method, the offer's id and
        // the key. The local amount serves the prompts, the stored facts and the final message.
        QCoro::Task<QJsonObject> call = service->recordAppointmentPayment(id, method, offerId, key);
        co_await std::move(call);
    } catch (...) {
        error = std::current_exception();
    }
    // Success and a definite refusal both close the intent, so a later attempt starts a new one.
    // Only a failure that leaves the outcome open keeps it, and the row then offers the check.
    const bool unknown = error && money_intents::answerOfFailure(error).unknown();
    if (unknown) intents->markUnknown(intent);
    else intents->resolve(intent);
    if (!error) {
        // Hides the session at the rebuild that recordPayment does next, even if the provider
        // still holds the list from before the payment.
        if (self) self->m_paid.insert(id);
        c->invalidate(trainerUnpaidAppointmentsProvider);
    }
    if (!self) co_return;
    if (unknown)
        self->toast(money_intents::unknownTitle() +
                        QString::fromUtf8(": il pagamento potrebbe essere già registrato. Premi «Verifica» sulla sessione per "
                                          "controllarlo (non verrà registrato due volte)."),
                    true);
    else if (error) self->toast(deskApiErrorMessage(error), true);
    else self->toast(AppLang::t(QStringLiteral("Pagamento registrato: ")) + pending_appointment::euroText(amount));
}

// Finds out whether an unconfirmed payment was recorded, without sending it again. It compares the
// backend's unpaid list now with whether the session was in that list at the first sending, and
// asks the trainer when the comparison cannot tell.
QCoro::Task<void> TrainerRequestsScreen::verifyPayment(QJsonObject session) {
    const QString id = idOf(session);
    if (id.isEmpty() || m_busy.contains(id) || !paymentUnknown(id)) co_return;
    QPointer<TrainerRequestsScreen> self(this);
    core::ProviderContainer* c = &m_container;
    const std::shared_ptr<MoneyIntentStore> store = c->read(moneyIntentsProvider);
    const QString intent = paymentIntent(id);
    m_busy.insert(id);
    parkFocus();
    rebuild();
    // The sessions still to collect as the backend has them now: a recorded
    // payment takes its session off that list.
    std::optional<bool> listed;
    // listed has no value when the read failed. An entry that is in the list but already has the
    // status "paid" does not count as still to collect.
    try {
        const std::shared_ptr<TrainerService> service = c->read(trainerServiceProvider);
        QCoro::Task<QList<QJsonObject>> reading = service->getUnpaidAppointments();
        const QList<QJsonObject> unpaid = co_await std::move(reading);
        listed = false;
        for (const QJsonObject& s : unpaid)
            if (idOf(s) == id && s.value(QLatin1String("payment_status")).toString() != QLatin1String("paid")) listed = true;
    } catch (...) {
        listed.reset();
    }
    // Read after the await, so it reflects what happened in the meantime. An intent that has been
    // closed or is no longer unknown leads to the first branch below, which changes nothing in the
    // store.
    const std::optional<MoneyIntentStore::Intent> kept = store->find(intent);
    const bool stillUnknown = kept && store->unknown(intent);
    const bool listedBefore = kept && kept->before.value(QLatin1String("listed")).toBool();
    bool applied = false;
    QString text;
    bool failed = false;
    // Four cases follow. No reading, or nothing left to settle, is a failed check; still listed
    // means not recorded; listed at the first sending and gone now means recorded; absent both
    // times proves nothing and needs the trainer.
    if (!listed || !stillUnknown) {
        failed = true;
        text = QStringLiteral("Verifica non riuscita: l'esito del pagamento è ancora non confermato. Riprova «Verifica» tra poco.");
    } else if (*listed) {
        // The session is still to collect, so the trainer may record it again; paymentFlow then
        // finds this intent and sends under the same key.
        store->markNotApplied(intent);
        text = QString::fromUtf8("Verificato: il pagamento non risulta registrato. Premi «Registra» per registrarlo.");
    } else if (listedBefore) {
        store->resolve(intent);
        applied = true;
        text = QStringLiteral("Verificato: il pagamento risulta registrato.");
    } else if (self && self->isVisible()) {
        // The server did not list the session before (just accepted): its
        // list cannot tell. What was sent, and the trainer's choice.
        const money_intents::Facts facts = money_intents::Facts::fromJson(kept->facts);
        QString message = QString::fromUtf8("Il server non elenca questa sessione tra quelle da incassare, quindi non si può leggere "
                                            "se il pagamento è stato registrato. Inviato: ");
        // A negative amount in the facts stands for one that is not known, and the text says so.
        // The client and the method are left out when they are empty.
        message += (facts.amountCents >= 0 ? pending_appointment::euroText(facts.amountCents) : QStringLiteral("importo non noto"));
        if (!facts.member.isEmpty()) message += AppLang::t(QStringLiteral(" da ")) + facts.member;
        if (!facts.method.isEmpty()) message += QStringLiteral(" (") + AppLang::t(facts.method) + QLatin1Char(')');
        message += QString::fromUtf8(". Controlla nell'agenda o nei pagamenti della palestra se la sessione risulta pagata.");
        ConfirmDialogOptions options;
        options.confirmLabel = AppLang::t(QStringLiteral("Risulta pagata"));
        options.cancelLabel = AppLang::t(QStringLiteral("Non risulta pagata"));
        // A click outside must not count as one of the two answers, since each of them settles the
        // payment. If no choice comes back all the same, the intent stays unknown.
        options.barrierDismissible = false;
        const QString title = money_intents::unknownTitle();
        QCoro::Task<std::optional<bool>> asking = showConfirmDialog(self, title, message, options);
        const std::optional<bool> choice = co_await std::move(asking);
        // The dialog may have been open for long, so the intent is checked once more before the
        // trainer's choice is written to the store.
        if (!choice || !store->unknown(intent)) {
            failed = true;
            text = QStringLiteral("Esito del pagamento ancora non confermato: premi «Verifica» quando puoi controllarlo.");
        } else if (*choice) {
            // The trainer's word takes the place of the backend's: yes closes the matter as
            // recorded, and no, below, leaves the session in the list to be recorded again.
            money_intents::decide(store.get(), intent, true);
            applied = true;
            text = QStringLiteral("Pagamento segnato come registrato.");
        } else {
            money_intents::decide(store.get(), intent, false);
            text = QString::fromUtf8("Pagamento segnato come non registrato. Premi «Registra» per registrarlo.");
        }
    } else {
        // Reached when the question is needed but the screen is closed or hidden. Nothing is
        // decided, and the intent stays unknown for a later check.
        failed = true;
        text = QStringLiteral("Verifica non riuscita: l'esito del pagamento è ancora non confermato. Riprova «Verifica» tra poco.");
    }
    // Both ways of finding the payment recorded, by the list or by the trainer, meet here: the
    // session is hidden and the unpaid list is read again. The other outcomes leave the row in
    // place.
    if (applied) {
        if (self) self->m_paid.insert(id);
        c->invalidate(trainerUnpaidAppointmentsProvider);
    }
    if (!self) co_return;
    // The id is freed before the rebuild, which then draws the row by the intent's new state: the
    // record button if the payment was found missing, the check again if it is still unknown.
    self->m_busy.remove(id);
    self->parkFocus();
    self->rebuild();
    self->toast(AppLang::t(text), failed);
}
