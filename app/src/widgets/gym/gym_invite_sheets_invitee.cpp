// The invited person's dialog (GymInviteSheet, showGymInviteSheet): the
// gym, the plan and the message, accept or reject with a reason, the wait
// for the paperwork (read live), then the ways to pay.
#include "widgets/gym/gym_invite_sheets.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/log.h"
#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/websocket_providers.h"
#include "services/client_service.h"
#include "services/websocket_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/form_field.h"
#include "widgets/gym/gym_invite_parts.h"
#include "widgets/gym/gym_invite_purchase.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace gym_invite_parts;
namespace gi = gym_invites;

namespace {

// Shows one invitation as a dialog whose content is made again from m_record whenever that
// changes. load() does the first read and pollOnce() the later ones, started by the timer while
// the paperwork is awaited and by status frames. accept() moves the record on locally and starts
// the timer, reject() asks for a reason first, and the payment methods close the dialog before
// they go on. m_reading keeps reads from overlapping, m_busy does the same for accepting and
// rejecting, and m_transitioning shuts out late events once a way to pay is chosen.
void giLog(const QString& line) { core::logLine(QStringLiteral("[INVITE-DEBUG/client] ") + line); }

// Rethrows the stored exception to get at its type. Gives 0 for a null pointer, for an error that
// is not an HttpError and for one without a status, so comparing the result with 410 is false in
// all those cases.
int giStatusCode(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        return e.statusCode().value_or(0);
    } catch (...) {
    }
    return 0;
}

}  // namespace

// The frame and the timer come first because rebuild() fills m_body and load() may start m_timer.
// load() goes last, when the frame connection is in place, so a status change during the first
// read is noted and not lost.
GymInviteSheet::GymInviteSheet(core::ProviderContainer& container, QWidget* hostContext, QString inviteId, QWidget* parent)
    : QWidget(parent), m_container(container), m_host(hostContext), m_id(std::move(inviteId)) {
    setObjectName(QStringLiteral("gymInviteSheet"));
    giHoldAsDialog(this);
    QLabel* title = giLabel(AppLang::t(QStringLiteral("Invito in palestra")), 16, 800, ClientColors::textPrimary());
    QPointer<GymInviteSheet> self(this);
    m_body = giClientSheetFrame(this, hostContext, giTitleBar(title, [self] { if (self) self->close(); }, "gymInviteClose"));
    m_timer = core::Clock::instance().createTimer(this);
    connect(m_timer, &core::ClockTimer::timeout, this, [this] { platform::runDetached(pollOnce()); });
    rebuild();
    // Reading the provider may throw. The dialog then goes without live frames and follows the
    // paperwork stage through the timer alone.
    try {
        m_socket = m_container.read(websocketServiceProvider);
    } catch (const std::exception& e) {
        giLog(QStringLiteral("no live connection: ") + QString::fromUtf8(e.what()));
    }
    if (m_socket) connect(m_socket.get(), &WebSocketService::gymInviteStatusChanged, this, &GymInviteSheet::onFrame);
    platform::runDetached(load());
}

GymInviteSheet::~GymInviteSheet() { stopLive(); }

// Never empty: no record, or a record without a "stage", counts as "pending", so the rank tests
// and footer() have a stage to go by.
QString GymInviteSheet::stage() const {
    const QString s = m_record ? giText(*m_record, "stage") : QString();
    return s.isEmpty() ? QStringLiteral("pending") : s;
}

bool GymInviteSheet::isPolling() const { return m_timer && m_timer->isActive(); }

// May run twice, from close() and again from the destructor. The second time the timer is already
// stopped and m_socket is null, so nothing happens.
void GymInviteSheet::stopLive() {
    if (m_timer) m_timer->stop();
    if (m_socket) disconnect(m_socket.get(), nullptr, this, nullptr);
    m_socket.reset();
}

// Stops the timer and the frames before the pop, so neither starts a new read while the dialog is
// going away. A read already sent is not called off; it tests its guarded pointer when it comes
// back.
void GymInviteSheet::close() {
    giLog(QStringLiteral("dialog closed"));
    stopLive();
    OverlayRoute::pop(this);
}

void GymInviteSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    giFocusWhenShown(this, this);  // Escape closes it, wherever the pointer is
}

void GymInviteSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The first read. Unlike in pollOnce(), a failure here is shown, because there is no record yet to
// leave on screen: m_error takes the place of the content.
QCoro::Task<void> GymInviteSheet::load() {
    QPointer<GymInviteSheet> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    ++m_reads;
    m_reading = true;
    try {
        QJsonObject record = co_await service->getGymInvite(m_id);
        if (!self) co_return;
        gym_invite_purchase::settleIfCompleted(self->m_container, self->m_id, record);
        self->m_reading = false;
        self->m_record = record;
        self->m_loading = false;
        giLog(QStringLiteral("loaded, status ") + giText(record, "status") + QStringLiteral(", stage ") + self->stage());
        // Only this stage is polled, since it is the desk that has to move it on. At "pending" the
        // next step is this person's, and a cancellation still comes in as a frame.
        if (self->stage() == QLatin1String("awaiting_paperwork")) self->startPolling();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self) co_return;
        self->m_reading = false;
        self->m_loading = false;
        self->m_error = gi::detailOr(failure, AppLang::t(QStringLiteral("Invito non disponibile")));
    }
    self->rebuild();
    // Makes up for a frame that came during the first read. m_reading is already false here, as
    // pollOnce() would otherwise return without reading. After a failed load m_record is empty and
    // the error stays.
    if (self->m_readAgain && self->m_record) {
        self->m_readAgain = false;
        co_await self->pollOnce();
    }
}

// Stopping first makes the next tick a full 4 s away, whether or not the timer was running.
void GymInviteSheet::startPolling() {
    m_timer->stop();
    m_timer->start(gi::kPollIntervalMs);
}

// A frame is a signal to read, not data to show: apart from "cancelled" its status is only logged,
// and the record comes from pollOnce(). Frames for other invitations, and those that come after a
// way to pay was chosen, are dropped.
void GymInviteSheet::onFrame(const QJsonObject& frame) {
    if (m_transitioning || giText(frame, "invite_id") != m_id) return;
    giLog(QStringLiteral("status frame: ") + giText(frame, "status"));
    if (giText(frame, "status") == QLatin1String("cancelled")) {
        close();
        return;
    }
    if (m_reading) {
        m_readAgain = true;  // one more read once this one is back
        return;
    }
    platform::runDetached(pollOnce());
}

// One read, repeated only if a frame asked for it meanwhile. A timer tick that finds a read
// running is dropped and the next tick comes 4 s later, so a slow server does not pile up
// requests.
QCoro::Task<void> GymInviteSheet::pollOnce() {
    if (m_transitioning || m_reading) co_return;
    QPointer<GymInviteSheet> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QPointer<QWidget> host = m_host;
    do {
        // Cleared before the request goes out: a frame during the wait sets it again and brings
        // one more round. Three frames in one wait still make a single extra read.
        self->m_readAgain = false;
        self->m_reading = true;
        ++self->m_reads;
        std::exception_ptr failure;
        QJsonObject record;
        try {
            record = co_await service->getGymInvite(m_id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        self->m_reading = false;
        if (self->m_transitioning) co_return;
        if (failure) {
            // 410 means the invitation is gone, so the dialog closes with the server's text if it
            // has one. Other failures are only logged: what is on screen stays and a running timer
            // goes on.
            if (giStatusCode(failure) == 410) {
                giLog(QStringLiteral("invitation gone (410)"));
                const QString text = gi::detailOr(failure, AppLang::t(QStringLiteral("Invito non più disponibile")));
                self->close();
                giToast(host, text, true);
                co_return;
            }
            giLog(QStringLiteral("poll failed: ") + apiErrorText(failure));
            // In a do-while loop continue goes to the condition, not to the top. A failed read is
            // thus repeated at once only when a frame asked for it; otherwise it is left to the
            // next tick or frame.
            continue;
        }
        gym_invite_purchase::settleIfCompleted(self->m_container, self->m_id, record);
        const QString was = self->stage();
        QString now = giText(record, "stage");
        if (now.isEmpty()) now = QStringLiteral("pending");
        // A read that left before a newer one answered never puts an earlier stage back.
        if (gi::clientStageRank(now) >= gi::clientStageRank(was)) {
            self->m_record = record;
            self->rebuild();
        } else {
            giLog(QStringLiteral("stale read ignored: ") + now + QStringLiteral(" after ") + was);
        }
        // Asks for the stage again because a stale read leaves the record as it was. The timer
        // must follow what is shown: an ignored "pending" must not stop the polling of
        // "awaiting_paperwork".
        const QString shown = self->stage();
        if (shown != QLatin1String("awaiting_paperwork")) self->m_timer->stop();
    } while (self->m_readAgain);
}

// Sends the acceptance and, on success, moves the local record on without waiting for a read. A
// failure brings the buttons back with a message, so it can be tried again.
QCoro::Task<void> GymInviteSheet::accept() {
    if (m_busy || m_transitioning) co_return;
    QPointer<GymInviteSheet> self(this);
    m_busy = true;
    rebuild();
    core::ProviderContainer* container = &m_container;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    giLog(QStringLiteral("accepting"));
    std::exception_ptr failure;
    QJsonObject reply;
    try {
        reply = co_await service->acceptGymInvite(m_id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!self) co_return;
        self->m_busy = false;
        self->rebuild();
        giToast(self, gi::detailOr(failure, AppLang::t(QStringLiteral("Impossibile accettare l'invito"))), true);
        co_return;
    }
    // Both come before the test of self: the acceptance stands even if the dialog was closed
    // during the request, and the cached data is out of date in either case.
    container->invalidate(clientDataProvider);
    container->invalidate(incomingGymInvitesProvider);
    if (!self) co_return;
    self->m_busy = false;
    QJsonObject record = self->m_record.value_or(QJsonObject());
    const QString replyStage = giText(reply, "stage");
    const QString next = replyStage.isEmpty() ? QStringLiteral("awaiting_paperwork") : replyStage;
    // A read during the request may have brought "awaiting_payment" already. A reply of
    // "awaiting_paperwork" then ranks lower and the newer record is kept.
    if (gi::clientStageRank(next) >= gi::clientStageRank(self->stage())) {
        record.insert(QStringLiteral("status"), QStringLiteral("accepted"));
        record.insert(QStringLiteral("stage"), next);
        record.remove(QStringLiteral("paperwork_signed_at"));
        self->m_record = record;
    }
    giLog(QStringLiteral("accepted, stage ") + self->stage());
    self->rebuild();
    self->startPolling();
}

// Waits twice, for the reason and then for the server, and the dialog can change or vanish during
// both. m_busy is set only once the reason is confirmed, so backing out leaves nothing to undo.
QCoro::Task<void> GymInviteSheet::reject() {
    if (m_busy || m_transitioning) co_return;
    QPointer<GymInviteSheet> self(this);
    auto* field = formTextArea(AppLang::t(QStringLiteral("Motivo (opzionale)")), m_reasonDraft, 3, 500);
    field->setObjectName(QStringLiteral("gymInviteReason"));
    AppDialogOptions<QString> options;
    options.actionsBuilder = [field](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("gymInviteReasonCancel"));
        QPointer<QPlainTextEdit> typed(field);
        auto* confirm = new AppActionButton(AppLang::t(QStringLiteral("Rifiuta")), [route, typed] {
            // Pops a text even when nothing was typed: an empty string means confirmed without a
            // reason, while no value at all means the question was left.
            route.pop(typed ? typed->toPlainText().trimmed() : QString());
        }, AppActionVariant::danger);
        confirm->setObjectName(QStringLiteral("gymInviteReasonConfirm"));
        return QList<QWidget*>{cancel, confirm};
    };
    giFocusWhenShown(field, field);  // typing goes to the reason
    const QString title = AppLang::t(QStringLiteral("Rifiuta invito"));
    QCoro::Task<std::optional<QString>> asking = showAppDialog<QString>(this, title, field, options);
    const std::optional<QString> reason = co_await std::move(asking);
    // The state is tested again, as the dialog may have closed, or another request started, while
    // the question was open.
    if (!self || !reason || self->m_busy || self->m_transitioning) co_return;
    self->m_busy = true;
    self->rebuild();
    core::ProviderContainer* container = &m_container;
    QPointer<QWidget> host = m_host;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    bool ok = true;
    try {
        const std::optional<QString> given = reason->isEmpty() ? std::nullopt : std::optional<QString>(*reason);
        co_await service->rejectGymInvite(m_id, given);
    } catch (...) {
        ok = false;
    }
    if (ok) container->invalidate(incomingGymInvitesProvider);
    if (!self) co_return;
    if (!ok) {
        self->m_busy = false;
        self->m_reasonDraft = *reason;
        self->rebuild();
        giToast(self, AppLang::t(QStringLiteral("Impossibile rifiutare l'invito")), true);
        co_return;
    }
    self->close();
    if (host) chat_sheet::showSnack(host, AppLang::t(QStringLiteral("Invito rifiutato")));
}

// m_transitioning is set once and never reset: from here a second tap, a frame or a returning read
// changes nothing, and accept() and reject() return at once.
void GymInviteSheet::leaveForPayment(const QString& toast) {
    if (m_transitioning) return;
    m_transitioning = true;
    close();
    QWidget* root = globalNavigatorKey().currentWidget();
    if (!root) return;
    QPointer<QWidget> target(root);
    // target is tested because the root may be destroyed during the 200 ms; the text is captured
    // by value since this function has returned by then.
    core::Clock::instance().singleShot(200, root, [target, toast] {
        if (target) chat_sheet::showSnack(target, toast);
    });
}

// Like payAtCounter(), sends nothing: it closes the dialog and tells the person where to pay.
void GymInviteSheet::payCash() {
    leaveForPayment(AppLang::t(QString::fromUtf8("Vai in palestra con il contante — lo staff registrerà il pagamento.")));
}

void GymInviteSheet::payAtCounter() {
    leaveForPayment(AppLang::t(QString::fromUtf8("Recati al banco — lo staff completerà il pagamento con il POS.")));
}

// Closes like leaveForPayment(), but then runs the checkout from the root widget 320 ms later. The
// id and the container pointer are copied first, because the dialog may be gone when the timer
// fires.
void GymInviteSheet::payOnline() {
    if (m_transitioning) return;
    m_transitioning = true;
    const QString id = m_id;
    core::ProviderContainer* container = &m_container;
    giLog(QStringLiteral("online checkout chosen"));
    close();
    QWidget* root = globalNavigatorKey().currentWidget();
    if (!root) return;
    QPointer<QWidget> target(root);
    core::Clock::instance().singleShot(320, root, [target, id, container] {
        if (target) platform::runDetached(gym_invite_purchase::run(target, container, id));
    });
}

// Builds the part that depends on the stage. While the paperwork is awaited it has no buttons,
// since the next step is the desk's; at "awaiting_payment" it offers the three ways to pay.
QWidget* GymInviteSheet::footer() {
    QPointer<GymInviteSheet> self(this);
    const QString s = stage();
    if (s == QLatin1String("awaiting_paperwork")) {
        auto* card = giCard(ClientColors::fg(0.04));
        card->setObjectName(QStringLiteral("gymInviteWaitPaperwork"));
        auto* column = new QVBoxLayout(card);
        ui::padding(column, 16, 16);
        column->setSpacing(px(8));
        column->addWidget(giSpinner(26), 0, Qt::AlignHCenter);
        QLabel* title = giLabel(AppLang::t(QStringLiteral("In attesa della conferma")), 15, 800, ClientColors::textPrimary());
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        QLabel* text = giLabel(AppLang::t(QStringLiteral("Recati al banco e firma i documenti.\nLo staff confermerà qui e potrai pagare.")),
                               13, 400, ClientColors::textSecondary());
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        return card;
    }
    if (s == QLatin1String("awaiting_payment")) {
        auto* card = giCard(colors::withAlpha(ClientColors::success(), 0.10));
        card->setObjectName(QStringLiteral("gymInvitePayChoices"));
        auto* column = new QVBoxLayout(card);
        ui::padding(column, 14, 14);
        column->setSpacing(px(8));
        auto* head = new QHBoxLayout();
        head->setSpacing(px(8));
        head->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 20, ClientColors::success()));
        head->addWidget(giLabel(AppLang::t(QStringLiteral("Documenti confermati!")), 15, 800, ClientColors::textPrimary()), 1);
        column->addLayout(head);
        column->addWidget(giLabel(AppLang::t(QStringLiteral("Scegli come pagare")), 13, 500, ClientColors::textSecondary()));
        const bool reacts = !m_busy && !m_transitioning;
        column->addWidget(giPaymentTile("gymInvitePayOnline", AppIcons::wallet, AppLang::t(QStringLiteral("Paga online con carta")),
                                        AppLang::t(QStringLiteral("Stripe Checkout nel browser")),
                                        [self] { if (self) self->payOnline(); }, reacts));
        column->addWidget(giPaymentTile("gymInvitePayCounter", AppIcons::cardEdit, AppLang::t(QStringLiteral("Paga al banco (POS)")),
                                        AppLang::t(QStringLiteral("Chiedi allo staff di addebitare la tua carta")),
                                        [self] { if (self) self->payAtCounter(); }, reacts));
        column->addWidget(giPaymentTile("gymInvitePayCash", AppIcons::receiptText, AppLang::t(QStringLiteral("Paga in contanti")),
                                        AppLang::t(QStringLiteral("Porta il contante allo staff in palestra")),
                                        [self] { if (self) self->payCash(); }, reacts));
        return card;
    }
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    auto* accept = new AppActionButton(AppLang::t(QStringLiteral("Accetta")), [self] {
        if (self) platform::runDetached(self->accept());
    }, AppActionVariant::primary);
    accept->setObjectName(QStringLiteral("gymInviteAccept"));
    accept->setBusy(m_busy);
    column->addWidget(accept);
    auto* reject = new AppActionButton(AppLang::t(QStringLiteral("Rifiuta")), [self] {
        if (self) platform::runDetached(self->reject());
    });
    reject->setTone(ClientColors::textSecondary(), AppToneStyle::text);
    reject->setObjectName(QStringLiteral("gymInviteReject"));
    reject->setEnabledOverride(!m_busy);
    column->addWidget(reject);
    return box;
}

// Made from m_record. Optional parts whose data is missing are left out, not shown empty, so a
// record with only a gym name gives the header and the footer.
QWidget* GymInviteSheet::content() {
    const QJsonObject record = m_record.value_or(QJsonObject());
    const QJsonObject gym = record.value(QLatin1String("gym")).toObject();
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("gymInviteContent"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    const QString cover = giText(gym, "cover_image");
    if (!cover.isEmpty()) {
        NetImageOptions options;
        options.url = giImageUrl(cover);
        options.size = NetImageSize::feed;
        options.radius = 14;
        auto* image = new NetImage(options);
        image->setFixedHeight(px(100));
        column->addWidget(image);
    }
    const QString gymName = giText(gym, "name").isEmpty() ? AppLang::t(QStringLiteral("Palestra")) : giText(gym, "name");
    auto* header = new QHBoxLayout();
    header->setSpacing(px(12));
    header->addWidget(giAvatar(giText(gym, "logo"), gymName, 26));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(px(2));
    titles->addWidget(giLabel(AppLang::t(QStringLiteral("Invito ricevuto")), 12.5, 600, ClientColors::textSecondary()));
    titles->addWidget(giLabel(gymName, 20, 800, ClientColors::textPrimary(), "gymInviteGymName"));
    header->addLayout(titles, 1);
    column->addLayout(header);
    QStringList place;
    // The order of the keys is the order shown. With both present a dot separates them; with only
    // a city the line is the city alone, and with neither there is no line.
    for (const char* key : {"address", "city"})
        if (!giText(gym, key).isEmpty()) place << giText(gym, key);
    if (!place.isEmpty()) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(6));
        row->addWidget(new AppGlyphIcon(AppIcons::pin, 14, ClientColors::textSecondary()));
        row->addWidget(giLabel(place.join(QString::fromUtf8(" · ")), 13, 400, ClientColors::textSecondary(), "gymInvitePlace"), 1);
        column->addLayout(row);
    }
    if (!giText(gym, "bio").isEmpty()) column->addWidget(giLabel(giText(gym, "bio"), 13.5, 400, ClientColors::textPrimary(), "gymInviteBio"));
    if (record.value(QLatin1String("plan")).isObject()) {
        const QJsonObject plan = record.value(QLatin1String("plan")).toObject();
        auto* card = giCard(ClientColors::fg(0.04));
        card->setObjectName(QStringLiteral("gymInvitePlan"));
        auto* inner = new QVBoxLayout(card);
        ui::padding(inner, 14, 12);
        inner->setSpacing(px(3));
        inner->addWidget(giLabel(AppLang::t(QStringLiteral("Piano proposto")), 12, 600, ClientColors::textSecondary()));
        const QString name = giText(plan, "name");
        inner->addWidget(giLabel(name.isEmpty() ? AppLang::t(QStringLiteral("Piano")) : name, 16, 800, ClientColors::textPrimary()));
        // offerPriceText() gives a dash for a price that is not a number; here the line is left
        // out instead, while the desk's plan tiles do show the dash.
        if (plan.value(QLatin1String("price")).isDouble())
            inner->addWidget(giLabel(gi::offerPriceText(plan), 14, 700, AppColors::primary(), "gymInvitePlanPrice"));
        column->addWidget(card);
    }
    const QString message = giText(record, "message");
    if (!message.isEmpty()) {
        auto* card = giCard(colors::withAlpha(AppColors::primary(), 0.10));
        card->setObjectName(QStringLiteral("gymInviteMessage"));
        auto* inner = new QVBoxLayout(card);
        ui::padding(inner, 14, 12);
        inner->setSpacing(px(4));
        const QString sender = giText(record, "sender_username");
        inner->addWidget(giLabel(sender.isEmpty() ? AppLang::t(QStringLiteral("Messaggio"))
                                                  : AppLang::tArgs(QStringLiteral("Da {s}"), {{QStringLiteral("s"), sender}}),
                                 12, 700, AppColors::primary(), "gymInviteMessageFrom"));
        inner->addWidget(giLabel(message, 13.5, 400, ClientColors::textPrimary()));
        column->addWidget(card);
    }
    column->addWidget(footer());
    return box;
}

// Empties the body and makes one of three views: loading, error or content. The order matters:
// with no record the content would read as "pending" and offer to accept an invitation that was
// never loaded.
void GymInviteSheet::rebuild() {
    ui::clear(m_body);
    if (m_loading) {
        auto* spin = giSpinner(28);
        spin->setObjectName(QStringLiteral("gymInviteLoading"));
        m_body->addSpacing(px(80));
        m_body->addWidget(spin, 0, Qt::AlignHCenter);
        m_body->addSpacing(px(80));
        return;
    }
    if (m_error) {
        auto* box = new QWidget();
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, px(16), 0, 0);
        column->setSpacing(px(12));
        column->addWidget(new AppGlyphIcon(AppIcons::warning, 40, ClientColors::warning()), 0, Qt::AlignHCenter);
        QLabel* text = giLabel(*m_error, 14, 500, ClientColors::textPrimary(), "gymInviteError");
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        QPointer<GymInviteSheet> self(this);
        auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [self] { if (self) self->close(); });
        close->setObjectName(QStringLiteral("gymInviteErrorClose"));
        close->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(close);
        m_body->addWidget(box);
        return;
    }
    m_body->addWidget(content());
}

QCoro::Task<void> showGymInviteSheet(QWidget* context, core::ProviderContainer& container, QString inviteId) {
    return giOpen(context, container, [inviteId](core::ProviderContainer& c, QWidget* host) { return new GymInviteSheet(c, host, inviteId); },
                  false);
}
