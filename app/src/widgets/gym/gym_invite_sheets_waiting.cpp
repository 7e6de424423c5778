// The desk's waiting sheet (StaffInviteWaitingSheet,
// showStaffInviteWaitingSheet): follows the invited person's answer live (a
// read every few seconds and the status frames), confirms the signed
// paperwork or cancels; a dialog on wide windows, else a bottom sheet.
#include "widgets/gym/gym_invite_sheets.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/staff_data_providers.h"
#include "providers/websocket_providers.h"
#include "services/staff_service.h"
#include "services/websocket_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/gym/gym_invite_parts.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace gym_invite_parts;
namespace gi = gym_invites;

// Shows one invitation as a stage with its own icon, text and buttons, and moves that stage on as
// answers come in. Socket frames, timed polls and the desk's own confirmation meet in
// applyStatusUpdate, which lets the stage move up in rank and then has rebuild draw the body anew.
// confirmPaperwork and cancelInvite share m_busy, so one desk action runs at a time, while
// m_polling does the same for reads. The sheet can be closed while a coroutine waits, so each one
// holds a QPointer to it and checks that after the await before touching a member.
StaffInviteWaitingSheet::StaffInviteWaitingSheet(core::ProviderContainer& container, QWidget* hostContext, QString inviteId,
                                                 QString inviteeName, QWidget* parent)
    : QWidget(parent), m_container(container), m_host(hostContext), m_id(std::move(inviteId)), m_name(std::move(inviteeName)) {
    setObjectName(QStringLiteral("inviteWaitingSheet"));
    giSheetWidth(this, hostContext, 460);
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 24, 12, 24, 24);
    column->setSpacing(0);
    m_body = new QVBoxLayout();
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_body);
    // Drawn before the socket is looked up, so the sheet has its content even when that lookup
    // throws.
    rebuild();
    // A throw leaves m_socket empty; the timer below is set up either way, so polling then carries
    // the sheet alone.
    try {
        m_socket = m_container.read(websocketServiceProvider);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Invites] no live connection: ") + QString::fromUtf8(e.what()));
    }
    if (m_socket)
        connect(m_socket.get(), &WebSocketService::gymInviteStatusChanged, this, &StaffInviteWaitingSheet::onFrame);
    // The timer is a child of the sheet and ends with it. Ticks start pollOnce detached, as
    // nothing here waits for its result.
    m_timer = core::Clock::instance().createTimer(this);
    connect(m_timer, &core::ClockTimer::timeout, this, [this] { platform::runDetached(pollOnce()); });
    m_timer->start(gi::kPollIntervalMs);
}

StaffInviteWaitingSheet::~StaffInviteWaitingSheet() {
    // Cut here, while m_id and m_stage still exist: QObject drops its connections in its own
    // destructor, which runs after this class's members are gone.
    if (m_socket) disconnect(m_socket.get(), nullptr, this, nullptr);
}

// The signal can carry frames of other invitations, so the id decides. A reason that is missing or
// not a string becomes nullopt, which applyStatusUpdate treats as no news.
void StaffInviteWaitingSheet::onFrame(const QJsonObject& frame) {
    if (giText(frame, "invite_id") != m_id) return;
    const QJsonValue reason = frame.value(QLatin1String("reason"));
    applyStatusUpdate(giText(frame, "status"), giText(frame, "paperwork_signed_at"),
                      reason.isString() ? std::optional<QString>(reason.toString()) : std::nullopt);
}

// The one gate for stage changes. Frames and polls can arrive in either order or twice, so a stage
// that doesn't rank above the current one is dropped; a late answer can't take the sheet back. An
// update that passes ends in a rebuild.
void StaffInviteWaitingSheet::applyStatusUpdate(const QString& status, const QString& paperworkSignedAt,
                                                std::optional<QString> rejectReason) {
    const std::optional<QString> next = gi::waitingStageFor(status, paperworkSignedAt);
    // A status that maps to no stage leaves the sheet as it is.
    if (!next) return;
    // The exception to the rank rule. Polls pass no reason, so one may set "rejected" first; the
    // frame that follows has the same rank but brings the reason. It is let through once: after
    // m_reason is set, another "rejected" changes nothing.
    const bool reasonNews = *next == QLatin1String("rejected") && m_stage == QLatin1String("rejected") && rejectReason &&
                            !rejectReason->trimmed().isEmpty() && !m_reason;
    if (gi::waitingStageRank(*next) <= gi::waitingStageRank(m_stage) && !reasonNews) return;
    // Logged on a real change of stage, not when just the reason arrives late.
    if (*next != m_stage) core::logLine(QStringLiteral("[Invites] waiting sheet of ") + m_id + QStringLiteral(": ") + *next);
    m_stage = *next;
    if (m_stage == QLatin1String("rejected") && rejectReason && !rejectReason->trimmed().isEmpty()) m_reason = rejectReason;
    rebuild();
}

// Reads the desk's outgoing invitations and picks out this one. While a read is under way further
// ticks return at once, so a slow backend doesn't pile up requests.
QCoro::Task<void> StaffInviteWaitingSheet::pollOnce() {
    if (m_polling) co_return;
    QPointer<StaffInviteWaitingSheet> self(this);
    m_polling = true;
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    // Stays empty when the read fails, which keeps a failure apart from an empty list. Neither
    // changes the stage.
    std::optional<QList<QJsonObject>> invites;
    try {
        invites = co_await service->getOutgoingGymInvites();
    } catch (...) {
        // Uses no member on purpose: the sheet may already be gone here, and self is checked just
        // after.
        core::logLine(QStringLiteral("[Invites] waiting sheet poll failed: ") + apiErrorText(std::current_exception()));
    }
    if (!self) co_return;
    self->m_polling = false;
    if (!invites) co_return;
    // An invitation that isn't in the answer leaves the stage alone; absence is not read as a
    // cancellation.
    for (const QJsonObject& invite : std::as_const(*invites))
        if (giText(invite, "id") == self->m_id)
            self->applyStatusUpdate(giText(invite, "status"), giText(invite, "paperwork_signed_at"), std::nullopt);
}

// Asks first and marks the sheet busy after the yes, so a declined or dismissed question leaves
// nothing to undo.
QCoro::Task<void> StaffInviteWaitingSheet::confirmPaperwork() {
    if (m_busy) co_return;
    QPointer<StaffInviteWaitingSheet> self(this);
    ConfirmDialogOptions ask;
    ask.confirmLabel = QString::fromUtf8("Sì, confermo");
    ask.cancelLabel = QStringLiteral("Annulla");
    const QString title = QStringLiteral("Conferma documenti");
    const QString text = m_name + QStringLiteral(" ha firmato i documenti?\n\nDopo la conferma riceverà la richiesta di pagamento.");
    // The task in a local: a by-value argument inside the co_await expression would be destroyed twice (GCC 12).
    QCoro::Task<std::optional<bool>> question = showConfirmDialog(this, title, text, ask);
    const std::optional<bool> yes = co_await std::move(question);
    // m_busy is tested again because it stayed false while the question was open, and another
    // action may have started in that time.
    if (!self || !yes || !*yes || self->m_busy) co_return;
    self->m_busy = true;
    // Buttons take m_busy when they are built, so the new value shows after a rebuild.
    self->rebuild();
    QCoro::Task<GiDeskOutcome> action = giDeskAction(&m_container, m_id, true);
    const std::exception_ptr failure = (co_await std::move(action)).failure;
    if (!self) co_return;
    self->m_busy = false;
    if (failure) {
        self->rebuild();
        giToast(self, gi::detailOr(failure, QStringLiteral("Errore nella conferma")), true);
        co_return;
    }
    // Takes the result through the same gate as frames and polls, so the sheet moves on without
    // waiting for them.
    self->applyStatusUpdate(QStringLiteral("accepted"), QStringLiteral("confirmed"), std::nullopt);
    // Still needed after the update: if a frame moved the stage during the await,
    // applyStatusUpdate returned early, and the buttons drawn with m_busy true would stay that
    // way.
    self->rebuild();
}

// Runs without a question. On failure the buttons come back with a toast; on success m_busy stays
// true, since the sheet closes.
QCoro::Task<void> StaffInviteWaitingSheet::cancelInvite() {
    if (m_busy) co_return;
    QPointer<StaffInviteWaitingSheet> self(this);
    m_busy = true;
    rebuild();
    // Copied before the await because the snack is shown after the pop, when m_host may no longer
    // be readable.
    QPointer<QWidget> host = m_host;
    // The last argument picks the desk action: false cancels, true in confirmPaperwork confirms.
    QCoro::Task<GiDeskOutcome> action = giDeskAction(&m_container, m_id, false);
    const std::exception_ptr failure = (co_await std::move(action)).failure;
    if (!self) co_return;
    if (failure) {
        self->m_busy = false;
        self->rebuild();
        giToast(self, gi::detailOr(failure, QStringLiteral("Errore nell'annullamento")), true);
        co_return;
    }
    OverlayRoute::pop(self);
    if (host) chat_sheet::showSnack(host, QStringLiteral("Invito annullato"));
}

// Replaces the whole body from m_stage, m_reason and m_busy. Nothing in it updates by itself, so a
// change to one of these needs a call here to be seen.
void StaffInviteWaitingSheet::rebuild() {
    ui::clear(m_body);
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("inviteWaitingStage"));
    box->setProperty("stage", m_stage);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    // The same limit showStaffInviteWaitingSheet uses to choose the dialog; below it the body gets
    // a grab handle.
    const bool wide = WindowMetrics::logicalWidth(m_host ? m_host.data() : this) >= gi::kWaitingDialogMinWidth;
    if (!wide) column->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);

    QWidget* visual = nullptr;
    QString title;
    QString text;
    if (m_stage == QLatin1String("pending")) {
        visual = giSpinner(36);
        title = QStringLiteral("Invito inviato");
        text = m_name + QString::fromUtf8(" riceverà la notifica.\nQuesta finestra si aggiornerà appena risponde.");
    } else if (m_stage == QLatin1String("accepted")) {
        visual = new AppGlyphIcon(AppIcons::tickCircle, 44, ClientColors::success());
        title = QStringLiteral("Invito accettato");
        text = m_name + QString::fromUtf8(" è pronto. Fai firmare i documenti, poi conferma qui.");
    } else if (m_stage == QLatin1String("paperwork_signed")) {
        visual = new AppGlyphIcon(AppIcons::wallet, 44, AppColors::primary());
        title = QStringLiteral("Documenti confermati");
        text = m_name + QString::fromUtf8(" sta scegliendo come pagare.\nPuoi chiudere — riceverai una notifica al completamento.");
    } else if (m_stage == QLatin1String("rejected")) {
        visual = new AppGlyphIcon(AppIcons::close, 44, ClientColors::danger());
        title = QStringLiteral("Invito rifiutato");
        // m_reason is stored just when it holds more than blanks, so "Motivo: " is not left
        // without text.
        text = m_reason ? QStringLiteral("Motivo: ") + *m_reason : m_name + QStringLiteral(" ha rifiutato l'invito.");
    } else if (m_stage == QLatin1String("completed")) {
        visual = new AppGlyphIcon(AppIcons::tickCircle, 44, ClientColors::success());
        title = QStringLiteral("Iscrizione completata");
        text = m_name + QString::fromUtf8(" è ora membro della palestra.");
    } else {
        // Takes any stage not named above. A new stage needs its own branch, or it reads as a
        // cancelled invitation.
        visual = new AppGlyphIcon(AppIcons::close, 44, ClientColors::textTertiary());
        title = QStringLiteral("Invito annullato");
        text = QString::fromUtf8("L'invito è stato annullato.");
    }
    column->addSpacing(px(8));
    column->addWidget(visual, 0, Qt::AlignHCenter);
    QLabel* heading = giLabel(title, 19, 800, ClientColors::textPrimary(), "inviteWaitingTitle");
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel* body = giLabel(text, 14, 400, ClientColors::textSecondary(), "inviteWaitingText");
    body->setAlignment(Qt::AlignCenter);
    column->addWidget(body);
    column->addSpacing(px(8));

    QPointer<StaffInviteWaitingSheet> self(this);
    const auto closeSheet = [self] {
        if (self) OverlayRoute::pop(self);
    };
    // The stages in which the invitation can still be called off. From "paperwork_signed" on, one
    // primary "Chiudi" is left.
    const bool running = m_stage == QLatin1String("pending") || m_stage == QLatin1String("accepted");
    if (m_stage == QLatin1String("accepted")) {
        auto* confirm = new AppActionButton(QStringLiteral("Conferma documenti"), [self] {
            if (self) platform::runDetached(self->confirmPaperwork());
        }, AppActionVariant::primary);
        confirm->setObjectName(QStringLiteral("inviteWaitingConfirm"));
        confirm->setBusy(m_busy);
        column->addWidget(confirm);
    }
    if (running) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla invito"), [self] {
            if (self) platform::runDetached(self->cancelInvite());
        });
        cancel->setTone(ClientColors::danger(), AppToneStyle::text);
        cancel->setObjectName(QStringLiteral("inviteWaitingCancel"));
        // With m_busy set in "accepted", confirm shows as busy and cancel is off, but "Chiudi"
        // still works.
        cancel->setEnabledOverride(!m_busy);
        column->addWidget(cancel);
        // Closing leaves the invitation running: the desk's list of invitations picks it up.
        auto* later = new AppActionButton(QStringLiteral("Chiudi"), closeSheet);
        later->setTone(ClientColors::textSecondary(), AppToneStyle::text);
        later->setObjectName(QStringLiteral("inviteWaitingClose"));
        column->addWidget(later);
    } else {
        auto* done = new AppActionButton(QStringLiteral("Chiudi"), closeSheet, AppActionVariant::primary);
        done->setObjectName(QStringLiteral("inviteWaitingClose"));
        column->addWidget(done);
    }
    m_body->addWidget(box);
}

// The texts come by value, so they live in the coroutine while the sheet is up. The container is
// kept by address and must outlive the sheet.
QCoro::Task<void> showStaffInviteWaitingSheet(QWidget* hostContext, core::ProviderContainer& container, QString inviteId,
                                              QString inviteeName) {
    if (!hostContext) co_return;
    QPointer<QWidget> host(hostContext);
    core::ProviderContainer* c = &container;
    const bool asDialog = WindowMetrics::logicalWidth(hostContext->window()) >= gi::kWaitingDialogMinWidth;
    // Holds the host weakly: if it is gone when the sheet is built, the sheet gets null and
    // measures its own width instead.
    std::function<QWidget*()> build = [host, c, inviteId, inviteeName] {
        return new StaffInviteWaitingSheet(*c, host.data(), inviteId, inviteeName);
    };
    co_await giPresent(hostContext, build, asDialog, false);
}
