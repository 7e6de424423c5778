/*
 * Fills the desk's banners of open requests, sends the staff's answers to them and shows the
 * dialog with the gym's join code. When a banner's list changes, rebuildOnATurn hands it to the
 * shared DeskRequestFills, which empties it through clearCards and then has addCard make one card
 * per pass, with a paint between them while the page is visible. A press on a card goes through
 * rebuild instead, which redraws the whole banner in the same turn so that the buttons lock at
 * once. The coroutines keep a QPointer to their banner and test it after a wait before they touch
 * a member again.
 */
#include "screens/desk/staff_desk_requests.h"
#include "utils/number_text.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/pt_pack_service_provider.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "services/pt_pack_service.h"
#include "services/staff_service.h"
#include "utils/api_error_text.h"
#include "utils/money.h"
#include "utils/qr_code.h"
#include "widgets/after_paint.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/qr_panel.h"
#include "widgets/client_record_kit.h"
#include "widgets/desk/desk_avatar.h"
#include "widgets/desk/pt_pack_cash.h"
#include "widgets/desk/unconfirmed_notice.h"
#include "widgets/gym/gym_invite_sheets.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <utility>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One tint gives both colours: the fill takes it at 8% and the border at 35%, which is an alpha of
// about 20 and 89 out of 255. The alphas are set on copies, so the caller's colour stays as it was
// for the icon and the title.
TintedBox* requestsCard(const QColor& tint, const QString& name) {
    QColor fill = tint;
    fill.setAlphaF(0.08f);
    QColor border = tint;
    border.setAlphaF(0.35f);
    auto* card = new TintedBox({.fill = fill, .border = border, .borderWidth = 1, .radius = 14});
    card->setObjectName(name);
    return card;
}

// The layout comes back without a parent, and the icon and label in it have none either. Qt gives
// them the card as parent once the layout is added to one that belongs to the card, so a caller
// has to add it somewhere.
QHBoxLayout* requestsHead(AppGlyph glyph, const QString& title, const QColor& color) {
    auto* head = new QHBoxLayout();
    head->setSpacing(px(8));
    head->addWidget(new AppGlyphIcon(glyph, 16, color));
    head->addWidget(ui::text(title, ui::TextStyle::of(12, 800, color)), 1);
    return head;
}

// Cards put in a shown banner are shown by Qt on a later pass (a queued
// call), the pass that lays the page out and paints it: their first polish
// and sizing fell in the window's paint. They are shown in the turn that
// makes them, with their banner.
void showCard(QWidget* card) { ui::setShown(card, true); }

}  // namespace

// ---- The page's fills ----

DeskRequestFills::DeskRequestFills(QWidget* page) : QObject(page), m_page(page) {}

// Asks for a banner to be filled over several passes: start empties it and returns the number of
// cards, make then gets each index from 0 up. Nothing runs inside this call. The banner is held
// through a QPointer, so one destroyed while it waits is skipped in runNext.
void DeskRequestFills::fill(QObject* banner, std::function<int()> start, std::function<void(int)> make) {
    Fill fresh{QPointer<QObject>(banner), std::move(start), std::move(make)};
    auto at = std::find_if(m_due.begin(), m_due.end(), [banner](const Fill& f) { return f.banner == banner; });
    // A banner already in line keeps its place but begins anew. With A and B due and A half made,
    // a new fill of A leaves the order A, B, and A's start runs again, so cards of the old list
    // don't mix with those of the new one.
    if (at != m_due.end()) *at = std::move(fresh);
    else m_due.append(std::move(fresh));
    queue();
}

void DeskRequestFills::drop(QObject* banner) {
    m_due.removeIf([banner](const Fill& f) { return f.banner == banner; });
}

// At most one pass is booked through here at a time: m_queued stays true from the booking until
// runNext begins, and further calls in between return at once.
void DeskRequestFills::queue() {
    if (std::exchange(m_queued, true)) return;
    ui::oneATurn(this, [this] { runNext(); });
}

// One pass makes one card at most. A hidden banner with 3 cards on a visible page takes four
// working passes: the first runs start and puts the fill back with next at 0, the following three
// make cards 0, 1 and 2. The last of them books one more pass, which finds the list empty and ends
// with m_queued false.
void DeskRequestFills::runNext() {
    // Cleared first, because the return on an empty list must leave the queue able to start again.
    // The branches below that book another pass set it once more.
    m_queued = false;
    while (!m_due.isEmpty() && !m_due.first().banner) m_due.removeFirst();
    if (m_due.isEmpty()) return;
    // When m_wait returns true it has kept the callback and will call runNext later. The flag then
    // has to stay true, or a fill asked for in the meantime would book a second pass beside that
    // one. No fill has been taken out of the list yet, so none is lost.
    if (m_wait && m_wait([this] { runNext(); })) {
        m_queued = true;
        return;
    }
    // The fill is out of the list while its start and make run. A new fill of the same banner
    // asked for from inside them is therefore added as an entry of its own, which the test for a
    // repeat below finds.
    Fill fill = m_due.takeFirst();
    bool made = false;
    // A next below zero marks a fill whose start has not run yet.
    if (fill.next < 0) {
        auto* banner = qobject_cast<QWidget*>(fill.banner.data());
        // Read before start, because start itself shows or hides the banner.
        const bool wasShown = banner && banner->isVisible();
        fill.count = fill.start();
        fill.next = 0;
        // A banner its list has just shown makes its first card after the
        // window's paint due now (at the sign-in the lists come with the
        // page's other answers, whose paint waits): on this pass, the card's
        // making, showing and layout and that paint were one long stretch.
        // Showing the banner moves what lies under it, so a paint comes.
        if (!wasShown && fill.count > 0 && m_page->isVisible()) {
            // Put back at the front with next at 0, so the pass after the paint goes straight to
            // the first card and doesn't run start a second time.
            m_due.prepend(std::move(fill));
            m_queued = true;
            ui::afterNextPaint(m_page, [this] { runNext(); });
            return;
        }
    }
    if (fill.next < fill.count) {
        fill.make(fill.next++);
        made = true;
    }
    // The banner's next card ahead of the next banner's, unless a new fill
    // of it came meanwhile (it starts again in its place).
    const bool again = std::any_of(m_due.cbegin(), m_due.cend(), [&fill](const Fill& f) { return f.banner == fill.banner; });
    if (fill.banner && fill.next < fill.count && !again) m_due.prepend(std::move(fill));
    // A card made waits for the paint that draws it before the next card,
    // whether that one is due already or comes before that paint; a page
    // not shown paints nothing and does not wait.
    if (made && m_page->isVisible()) {
        m_queued = true;
        ui::afterNextPaint(m_page, [this] { runNext(); });
    } else if (!m_due.isEmpty()) {
        queue();
    }
}

// ---- Pack requests ----

DeskRequestBanner::DeskRequestBanner(DeskRequestFills* fills, QWidget* parent) : QWidget(parent), m_fills(fills) {}

// Redraws everything before it returns, for changes that must be seen in the same turn, such as
// buttons locked after a press.
void DeskRequestBanner::rebuild() {
    // A fill still waiting would add its remaining cards to the ones made here. Had it made 1 of
    // 3, this loop would draw all 3 and the later passes would append cards 1 and 2 again.
    if (m_fills) m_fills->drop(this);
    const int cards = clearCards();
    for (int i = 0; i < cards; ++i) addCard(i);
}

// With a shared queue the banner takes its turn among the others there; without one it books a
// full rebuild of its own for a later turn.
void DeskRequestBanner::rebuildOnATurn() {
    QPointer<DeskRequestBanner> self(this);
    if (m_fills) {
        // The callbacks can run after the banner is gone, hence the test of self in both. A count
        // of 0 from start ends the fill without a card.
        m_fills->fill(this, [self] { return self ? self->clearCards() : 0; }, [self](int i) {
            if (self) self->addCard(i);
        });
        return;
    }
    // Several changes in one turn end in a single rebuild. The flag falls before that rebuild
    // starts, so a change that comes afterwards can book the next one.
    if (std::exchange(m_rebuildQueued, true)) return;
    ui::oneATurn(this, [self] {
        if (!self) return;
        self->m_rebuildQueued = false;
        self->rebuild();
    });
}

// This banner fetches its list itself through _load, whereas the other two are redrawn from
// providers they watch.
PendingPackRequestsBanner::PendingPackRequestsBanner(core::ProviderContainer& container, DeskRequestFills* fills, QWidget* parent)
    : DeskRequestBanner(fills, parent), m_container(container) {
    setObjectName(QStringLiteral("pendingPackRequests"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(8));
    // The list is still empty at this point, so no card is made and the banner hides itself until
    // _load brings requests.
    rebuild();
    _load();
}

// Only a JSON number counts as a price. A missing or textual price_paid, or one that
// centsFromEuros gives no value for, comes out as 0 cents.
QString PendingPackRequestsBanner::price(const QJsonObject& request) {
    const QJsonValue v = request.value(QLatin1StringView("price_paid"));
    return money::formatCents(v.isDouble() ? money::centsFromEuros(v.toDouble()).value_or(0) : 0);
}

QCoro::Task<void> PendingPackRequestsBanner::_load() {
    QPointer<PendingPackRequestsBanner> self(this);
    // The shared pointer lives in the coroutine's frame and keeps the service alive through the
    // wait, even if the container lets go of it.
    std::shared_ptr<PtPackService> service = m_container.read(ptPackServiceProvider);
    QList<QJsonObject> list;
    try {
        list = co_await service->pendingRequests();
    } catch (...) {
        co_return;  // the banner stays hidden
    }
    if (!self) co_return;
    m_requests = list;
    // A sale not known whose request is gone (taken while its answer was
    // lost, maybe before a restart) ends here: nothing stays unsettled.
    pt_pack_requests::settleGone(m_container.read(moneyIntentsProvider).get(), m_requests);
    rebuildOnATurn();
}

// One decision at a time for the whole banner: m_asking covers the question about the cash,
// m_deciding the sending, and either one stops a new decision or a check on any card. The request
// comes by value because the rebuilds below clear the card whose button holds the original, and a
// reference would not outlast the waits.
QCoro::Task<void> PendingPackRequestsBanner::_decide(QJsonObject request, bool accept) {
    if (m_deciding || m_asking) co_return;
    QPointer<PendingPackRequestsBanner> self(this);
    const QString id = json::textOf(request.value(QLatin1StringView("id")));
    std::shared_ptr<PtPackService> service = m_container.read(ptPackServiceProvider);
    const std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    // acceptOnce gets only the raw pointer, so this copy has to hold the store until the answer is
    // in.
    const std::shared_ptr<MoneyIntentStore> intents = m_container.read(moneyIntentsProvider);
    if (accept) {
        // Sent before and not known: "Verifica" first, never a second sending.
        if (intents->unknown(pt_pack_requests::acceptIntent(id))) co_return;
        // The amount before anything is recorded.
        m_asking = true;
        rebuild();
        QCoro::Task<bool> asking = pt_pack_cash::confirm(this, request);
        const bool yes = co_await std::move(asking);
        if (!self) co_return;
        // After a yes no rebuild is needed here, since m_deciding takes over in the same turn and
        // the rebuild below draws that state. After a no the buttons must come back, so that path
        // rebuilds itself.
        m_asking = false;
        if (!yes) {
            rebuild();
            co_return;
        }
    }
    m_deciding = id;
    rebuild();
    // An accept can end in three ways: confirmed, refused or unknown. A decline knows only success
    // and failure, and any exception counts as failure, so it never sets unknown.
    bool ok = true;
    bool unknown = false;
    QJsonObject reply;
    if (accept) {
        // The cash is taken: one kept key, so a lost answer never records it twice.
        const money_intents::Answer answer = co_await pt_pack_requests::acceptOnce(api, intents.get(), id);
        ok = answer.confirmed();
        unknown = answer.unknown();
        reply = answer.reply;
    } else {
        try {
            co_await service->declineRequest(id);
        } catch (...) {
            ok = false;
        }
    }
    if (!self) co_return;
    // Reset before the rebuilds below, because addCard reads it to decide whether the buttons are
    // locked.
    m_deciding.reset();
    // The request stays in the list after a failure. If the store now holds the accept as unknown,
    // the rebuild draws its card with the notice and without «Incassato»; otherwise both buttons
    // return.
    if (!ok) {
        rebuild();
        showAppToast(this, unknown ? pt_pack_requests::unknownAcceptText() : QStringLiteral("Operazione non riuscita"),
                     ToastOptions::errorIf(true));
        co_return;
    }
    const QJsonValue client = request.value(QLatin1StringView("client_name"));
    showAppToast(this, accept ? QStringLiteral("Pacchetto di ") + (client.isString() ? client.toString() : QStringLiteral("cliente")) +
                                    QStringLiteral(" attivato, incasso registrato")
                              : QStringLiteral("Richiesta rifiutata"));
    // The settled request is taken out of the local list by its id, and no new load follows. If it
    // was the last one, the rebuild hides the banner.
    m_requests.removeIf([&](const QJsonObject& r) { return json::textOf(r.value(QLatin1StringView("id"))) == id; });
    rebuild();
    // The receipt comes last, when the list and the cards are already settled. Nothing touches the
    // banner after this wait, so no further test of self is needed.
    if (accept) co_await pt_pack_cash::offerReceipt(this, api, reply);
}

// Asks how an accept with an unknown outcome ended, without sending it again. It shares m_deciding
// with _decide, so the two can't run side by side on this banner.
QCoro::Task<void> PendingPackRequestsBanner::_verify(QJsonObject request) {
    if (m_deciding || m_asking) co_return;
    QPointer<PendingPackRequestsBanner> self(this);
    const QString id = json::textOf(request.value(QLatin1StringView("id")));
    const std::shared_ptr<MoneyIntentStore> intents = m_container.read(moneyIntentsProvider);
    // The store may have settled this intent since the card was drawn; then there is nothing left
    // to check.
    if (!intents->unknown(pt_pack_requests::acceptIntent(id))) co_return;
    m_deciding = id;
    rebuild();
    QCoro::Task<money_intents::Answer> checking = pt_pack_cash::verify(m_container.read(ptPackServiceProvider), intents.get(), id);
    const money_intents::Answer answer = co_await std::move(checking);
    if (!self) co_return;
    m_deciding.reset();
    // Only a confirmed answer removes the request. In the other two cases the card stays, and the
    // rebuild at the end reads the store again to choose between the notice and the «Incassato»
    // button.
    if (answer.confirmed()) {
        m_requests.removeIf([&](const QJsonObject& r) { return json::textOf(r.value(QLatin1StringView("id"))) == id; });
        showAppToast(this, QStringLiteral("Verificato: l'incasso risulta registrato e il pacchetto attivato."));
    } else if (answer.notApplied()) {
        showAppToast(this, QStringLiteral("Verificato: l'incasso non risulta registrato. Premi «Incassato» per registrarlo."));
    } else {
        showAppToast(this, QStringLiteral("Verifica non riuscita: l'esito dell'incasso è ancora non confermato. Riprova tra poco."),
                     ToastOptions::errorIf(true));
    }
    rebuild();
}

// Returns how many cards have to follow, which both rebuild and the shared queue use as the upper
// bound for addCard. An empty list hides the banner.
int PendingPackRequestsBanner::clearCards() {
    ui::clear(m_column);
    ui::setShown(this, !m_requests.isEmpty());
    return int(m_requests.size());
}

void PendingPackRequestsBanner::addCard(int i) {
    // The count may come from an earlier pass, so an index past the end of the present list draws
    // nothing.
    if (i >= m_requests.size()) return;
    QPointer<PendingPackRequestsBanner> self(this);
    const QJsonObject r = m_requests.at(i);
    const QString id = json::textOf(r.value(QLatin1StringView("id")));
    auto* card = requestsCard(AppColors::primary(), QStringLiteral("packRequestCard"));
    card->setProperty("requestId", id);
    auto* line = new QVBoxLayout(card);
    line->setContentsMargins(px(14), px(12), px(14), px(12));
    line->setSpacing(px(10));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(3));
    texts->addLayout(requestsHead(AppIcons::ptPack, QStringLiteral("Richiesta pacchetto PT"), AppColors::primary()));
    const QJsonValue client = r.value(QLatin1StringView("client_name"));
    QLabel* who = record_kit::label((client.isString() ? client.toString() : QStringLiteral("Cliente")) + QString::fromUtf8(" · ") +
                                        json::textOf(r.value(QLatin1StringView("name"))),
                                    14, 800, ClientColors::textPrimary(), false, card);
    who->setObjectName(QStringLiteral("packRequestTitle"));
    who->setWordWrap(true);
    texts->addWidget(who);
    const qint64 sessions = json::intOr(r, QLatin1StringView("sessions_total"), 0);
    const QJsonValue paid = r.value(QLatin1StringView("price_paid"));
    const qint64 cents = paid.isDouble() ? money::centsFromEuros(paid.toDouble()).value_or(0) : 0;
    QLabel* detail = record_kit::label(QString::number(sessions) + QString::fromUtf8(" sessioni · ") + number_text::price(cents) +
                                           QString::fromUtf8(" · paga in contanti al banco"),
                                       12, 500, record_kit::mutedText(), false, card);
    detail->setObjectName(QStringLiteral("packRequestDetail"));
    detail->setWordWrap(true);
    texts->addWidget(detail);
    line->addLayout(texts);
    // The lock holds for all cards, the waiting text for one. With requests A and B and A being
    // sent, the buttons of both are off, but only A's reads «Attendi…», because m_deciding equals
    // A's id alone; an empty m_deciding equals no id.
    const bool busy = m_deciding.has_value() || m_asking;
    const bool unknown = m_container.read(moneyIntentsProvider)->unknown(pt_pack_requests::acceptIntent(id));
    if (unknown)
        line->addWidget(buildUnconfirmedNotice(QStringLiteral("packRequestUnconfirmed"), pt_pack_cash::unknownText(), m_deciding == id,
                                               [self, r] {
                                                   if (self) self->_verify(r);
                                               }));
    // The handlers carry their own copy of the request, so they don't depend on its place in
    // m_requests, which shifts when another one is removed.
    auto* decline = new AppActionButton(QStringLiteral("Rifiuta"), [self, r] {
        if (self) self->_decide(r, false);
    });
    decline->setObjectName(QStringLiteral("packRequestDecline"));
    decline->setEnabledOverride(!busy);
    auto* accept = new AppActionButton(m_deciding == id ? QString::fromUtf8("Attendi…") : QStringLiteral("Incassato"), [self, r] {
        if (self) self->_decide(r, true);
    }, AppActionVariant::primary);
    accept->setObjectName(QStringLiteral("packRequestAccept"));
    accept->setEnabledOverride(!busy);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(px(10));
    buttons->addWidget(decline, 1);
    buttons->addWidget(accept, 1);
    // Not known: no second "Incassato" before "Verifica".
    if (unknown) accept->hide();
    line->addLayout(buttons);
    m_column->addWidget(card);
    showCard(card);
}

// ---- Transfers ----

PendingTransfersBanner::PendingTransfersBanner(core::ProviderContainer& container, DeskRequestFills* fills, QWidget* parent)
    : DeskRequestBanner(fills, parent), m_container(container) {
    setObjectName(QStringLiteral("pendingTransfers"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(8));
    // The value handed over is ignored. clearCards and addCard read the provider themselves, so a
    // pass that runs later draws the list as it is then.
    m_container.watch(staffPendingTransfersProvider, this, [this](const auto&) { rebuildOnATurn(); });
}

// The lock here is per transfer: m_busy holds the ids being sent, so B can be rejected while the
// approval of A is still under way. A second press on A returns at once.
QCoro::Task<void> PendingTransfersBanner::_decide(QJsonObject transfer, bool approve) {
    const QString failure = approve ? QStringLiteral("Errore nell'approvazione") : QStringLiteral("Errore nel rifiuto");
    const QJsonValue idValue = transfer.value(QLatin1StringView("id"));
    // A transfer without a textual id can't be addressed, so it gets the same message as a failed
    // call and nothing is sent.
    if (!idValue.isString()) {
        showAppToast(this, failure, ToastOptions::errorIf(true));
        co_return;
    }
    const QString id = idValue.toString();
    if (m_busy.contains(id)) co_return;
    QPointer<PendingTransfersBanner> self(this);
    m_busy.append(id);
    rebuild();
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    try {
        QCoro::Task<void> call = approve ? service->approveTransfer(id) : service->rejectTransfer(id);
        co_await std::move(call);
    } catch (...) {
        if (!self) co_return;
        // Only a failure takes the id out again, which gives the card its buttons back for another
        // try.
        m_busy.removeAll(id);
        rebuild();
        showAppToast(this, failure, ToastOptions::errorIf(true));
        co_return;
    }
    if (!self) co_return;
    // No rebuild here: the constructor watches this provider, and its change redraws the banner.
    // The id stays in m_busy, so a card still drawn for it keeps its lock.
    m_container.invalidate(staffPendingTransfersProvider);
    if (!approve) {
        showAppToast(this, QStringLiteral("Trasferimento rifiutato"));
        co_return;
    }
    const QJsonValue client = transfer.value(QLatin1StringView("client_name"));
    // Only an approval gets this far, and it makes the member list stale as well.
    m_container.invalidate(staffMembersProvider);
    showAppToast(this, QStringLiteral("Trasferimento di ") + (client.isString() ? client.toString() : QStringLiteral("Cliente")) +
                           QStringLiteral(" approvato"));
}

// A provider without a value counts like an empty list: the banner hides and no card follows.
int PendingTransfersBanner::clearCards() {
    ui::clear(m_column);
    const auto transfers = m_container.read(staffPendingTransfersProvider);
    const bool shown = transfers.hasValue() && !transfers.value().isEmpty();
    ui::setShown(this, shown);
    return shown ? int(transfers.value().size()) : 0;
}

void PendingTransfersBanner::addCard(int i) {
    // Read anew for each card, as the list can change between two passes. hasValue has to be
    // tested before value(), and a list that has become shorter ends the call.
    const auto transfers = m_container.read(staffPendingTransfersProvider);
    if (!transfers.hasValue() || i >= transfers.value().size()) return;
    QPointer<PendingTransfersBanner> self(this);
    const QJsonObject t = transfers.value().at(i);
    const QString id = json::textOf(t.value(QLatin1StringView("id")));
    const bool busy = m_busy.contains(id);
    auto* card = requestsCard(QColor(0x60, 0xA5, 0xFA), QStringLiteral("transferRequestCard"));
    card->setProperty("transferId", id);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(px(14), px(12), px(14), px(12));
    column->setSpacing(px(8));
    column->addLayout(requestsHead(AppIcons::users, QStringLiteral("Richiesta di trasferimento"), QColor(0x60, 0xA5, 0xFA)));
    const QJsonValue client = t.value(QLatin1StringView("client_name"));
    const QString name = client.isString() ? client.toString() : QStringLiteral("Cliente");
    auto* who = new QHBoxLayout();
    who->setSpacing(px(10));
    const QJsonValue picture = t.value(QLatin1StringView("client_profile_picture"));
    // A picture that is missing or null goes in as nullopt rather than as an empty address, so the
    // avatar is told that there is none.
    who->addWidget(new DeskAvatar(name, 36, picture.isString() ? std::optional<QString>(picture.toString()) : std::nullopt));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    QLabel* title = record_kit::label(name, 14, 800, ClientColors::textPrimary(), false, card);
    title->setObjectName(QStringLiteral("transferName"));
    title->setWordWrap(true);
    texts->addWidget(title);
    // Without a gym of origin the whole line is left out, so «Da: » never stands alone.
    if (t.contains(QLatin1StringView("from_gym")) && !t.value(QLatin1StringView("from_gym")).isNull())
        texts->addWidget(record_kit::label(QStringLiteral("Da: ") + json::textOf(t.value(QLatin1StringView("from_gym"))), 12, 500,
                                           record_kit::mutedText(), false, card));
    who->addLayout(texts, 1);
    column->addLayout(who);
    const QJsonValue note = t.value(QLatin1StringView("note"));
    if (note.isString() && !note.toString().isEmpty()) {
        auto* box = new TintedBox({.fill = ClientColors::fg(0.04), .border = Qt::transparent, .borderWidth = 0, .radius = 10}, card);
        box->setObjectName(QStringLiteral("transferNote"));
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(px(10), px(8), px(10), px(8));
        QLabel* text = record_kit::label(QLatin1Char('"') + note.toString() + QLatin1Char('"'), 12.5, 400, ClientColors::textSecondary(), false, box);
        QFont f = text->font();
        f.setItalic(true);
        text->setFont(f);
        text->setWordWrap(true);
        l->addWidget(text);
        column->addWidget(box);
    }
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(px(10));
    auto* reject = new AppActionButton(QStringLiteral("Rifiuta"), [self, t] {
        if (self) self->_decide(t, false);
    }, AppActionVariant::danger);
    reject->setObjectName(QStringLiteral("transferReject"));
    reject->setEnabledOverride(!busy);
    auto* approve = new AppActionButton(QStringLiteral("Approva"), [self, t] {
        if (self) self->_decide(t, true);
    }, AppActionVariant::primary);
    approve->setObjectName(QStringLiteral("transferApprove"));
    approve->setBusy(busy);
    buttons->addWidget(reject, 1);
    buttons->addWidget(approve, 1);
    column->addLayout(buttons);
    m_column->addWidget(card);
    showCard(card);
}

// ---- Outgoing invitations ----

OutgoingInvitesChip::OutgoingInvitesChip(core::ProviderContainer& container, DeskRequestFills* fills, QWidget* parent)
    : DeskRequestBanner(fills, parent), m_container(container) {
    setObjectName(QStringLiteral("outgoingInvites"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_container.watch(staffOutgoingInvitesProvider, this, [this](const auto&) { rebuildOnATurn(); });
}

// Unlike the other banners, all invitations share one bar, so the count is 1 whenever there are
// some: 3 invitations give one card that says 3 are waiting. addCard therefore ignores its index.
int OutgoingInvitesChip::clearCards() {
    ui::clear(m_column);
    const auto invites = m_container.read(staffOutgoingInvitesProvider);
    const bool shown = invites.hasValue() && !invites.value().isEmpty();
    ui::setShown(this, shown);
    return shown ? 1 : 0;
}

// One bar: the count of the invitations in progress.
void OutgoingInvitesChip::addCard(int) {
    // The invitations may have gone since clearCards counted, and then no bar is made.
    const auto invites = m_container.read(staffOutgoingInvitesProvider);
    if (!invites.hasValue() || invites.value().isEmpty()) return;
    auto* bar = requestsCard(ClientColors::warning(), QStringLiteral("outgoingInvitesBar"));
    auto* line = new QHBoxLayout(bar);
    line->setContentsMargins(px(14), px(10), px(12), px(10));
    line->setSpacing(px(10));
    line->addWidget(new AppGlyphIcon(LoginIcons::email, 16, ClientColors::warning(), bar));
    QLabel* text = ui::text(QStringLiteral("Inviti inviati: %1 in attesa").arg(invites.value().size()),
                            ui::TextStyle::of(13, 700, ClientColors::textPrimary()), bar);
    text->setObjectName(QStringLiteral("outgoingInvitesText"));
    line->addWidget(text, 1);
    line->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 16, record_kit::mutedText(), bar));
    QPointer<OutgoingInvitesChip> self(this);
    // The tap handler can't wait for the sheet, so its task runs detached. The bar may be rebuilt
    // while the sheet is open, which is why the sheet is given the banner and not the bar.
    bar->setOnTap([self] {
        if (self) platform::runDetached(showOutgoingInvitesSheet(self, self->m_container));
    });
    bar->setCursor(Qt::PointingHandCursor);
    m_column->addWidget(bar);
    showCard(bar);
}

// ---- Join QR ----

QString joinLinkFor(const QString& gymCode) { return ApiConfig::baseUrl() + QStringLiteral("/join/") + gymCode; }

// The container is used only before the first wait, so the reference needn't outlast it. The
// caller can be destroyed during the request, hence the QPointer that is tested before a toast or
// the dialog.
QCoro::Task<void> showJoinQrCodeDialog(QWidget* context, core::ProviderContainer& container) {
    QPointer<QWidget> caller(context);
    std::shared_ptr<StaffService> service = container.read(staffServiceProvider);
    QJsonObject info;
    try {
        info = co_await service->getGymInfo();
    } catch (...) {
        // current_exception refers to the caught error only inside this handler, so the text is
        // made here.
        const QString text = apiErrorText(std::current_exception());
        if (caller) showAppToast(caller, QStringLiteral("Errore: ") + text, ToastOptions::errorIf(true));
        co_return;
    }
    if (!caller) co_return;
    const QString code = json::textOf(info.value(QLatin1StringView("gym_code")));
    // Without a code the link would end in "/join/" and lead to no gym, so a notice takes the
    // dialog's place.
    if (code.isEmpty()) {
        showAppToast(caller, QStringLiteral("Nessun codice palestra configurato"), ToastOptions::notice());
        co_return;
    }
    const QJsonValue nameValue = info.value(QLatin1StringView("gym_name"));
    // The first name that is a string wins: gym_name, then name, then the fixed word. An empty
    // string counts as a string and is taken.
    const QString gymName = nameValue.isString() ? nameValue.toString()
                            : info.value(QLatin1StringView("name")).isString() ? info.value(QLatin1StringView("name")).toString()
                                                                                 : QStringLiteral("Palestra");
    const QString link = joinLinkFor(code);
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("joinQrDialog"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    QLabel* title = ui::text(gymName, ui::TextStyle::of(20, 900, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("joinQrGym"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* scan = ui::text(QStringLiteral("Scansiona per unirti"), ui::TextStyle::of(13, 500, record_kit::mutedText()));
    scan->setAlignment(Qt::AlignCenter);
    column->addWidget(scan);
    column->addWidget(qrPanel(link, 220, QStringLiteral("joinQrImage")), 0, Qt::AlignCenter);
    QLabel* codeLabel = ui::text(code, ui::TextStyle::of(18, 800, AppColors::primary()));
    // font() gives the label's font as a constant, so the changes are made on a copy and set back.
    QFont mono = codeLabel->font();
    mono.setFamily(QStringLiteral("monospace"));
    // If the system has no family called "monospace", the hint lets Qt choose another one with
    // fixed widths.
    mono.setStyleHint(QFont::Monospace);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    codeLabel->setFont(mono);
    codeLabel->setObjectName(QStringLiteral("joinQrCode"));
    codeLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(codeLabel);
    QLabel* hint = ui::text(QStringLiteral("Il cliente scansiona con la fotocamera\ne scarica l'app automaticamente"),
                            ui::TextStyle::of(12, 500, record_kit::mutedText()));
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    AppDialogOptions<bool> options;
    options.maxWidth = 360;
    // The bool is only the dialog's result type; the answer is dropped, and the coroutine ends
    // once the dialog's task does.
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(caller, QString(), body, options);
    co_await std::move(dialog);
}
