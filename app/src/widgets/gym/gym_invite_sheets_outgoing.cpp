// The desk's list of invitations still in progress (OutgoingInvitesSheet,
// showOutgoingInvitesSheet): a row per invitation with its stage, confirm
// the paperwork or cancel from the row, a status frame moving its row at once.
#include "widgets/gym/gym_invite_sheets.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/staff_data_providers.h"
#include "providers/websocket_providers.h"
#include "services/websocket_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/gym/gym_invite_parts.h"
#include "widgets/layout.h"
#include "widgets/lazy_row_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace gym_invite_parts;
namespace gi = gym_invites;

// Shows the desk's open invitations and lets staff act on them from the row. Two sources feed
// m_records: the provider replaces the whole list through showState(), and a live status frame
// edits one record through applyFrame(). Both end in showRows(), which turns the records into
// keyed rows that buildRow() makes on demand. cancelRow() and confirmRow() mark an id in m_busy
// around their request and call showRows() before and after, so the row swaps its buttons for a
// spinner. Both are coroutines that can outlive the sheet, so they check a QPointer after each
// wait.
OutgoingInvitesSheet::OutgoingInvitesSheet(core::ProviderContainer& container, QWidget* hostContext, QWidget* parent)
    : QWidget(parent), m_container(container), m_host(hostContext) {
    setObjectName(QStringLiteral("outgoingInvitesSheet"));
    giSheetWidth(this, hostContext, 560);
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 20, 12, 20, 20);
    column->setSpacing(0);
    column->addWidget(chat_sheet::sheetHandle(), 0, Qt::AlignHCenter);
    column->addWidget(chat_sheet::sheetTitle(QStringLiteral("Inviti inviati")));
    m_spinner = giSpinner(28);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_note = giLabel(QString(), 14, 500, ClientColors::textSecondary(), "outgoingInvitesNote");
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setContentsMargins(0, px(32), 0, px(32));
    column->addWidget(m_note);
    m_rows = new LazyRowList();
    m_rows->setObjectName(QStringLiteral("outgoingInvitesList"));
    ui::clearScrollBackground(m_rows);
    column->addWidget(m_rows, 1);
    // At most 75 % of the window: the list takes what the title leaves.
    m_rows->setMaximumHeight(std::max(px(120), int(giWindowHeight(hostContext) * 0.75) - px(110)));
    // Reading the provider can throw. The sheet then goes on without live updates and still
    // follows staffOutgoingInvitesProvider, which is why the connect below tests m_socket.
    try {
        m_socket = m_container.read(websocketServiceProvider);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Invites] no live connection: ") + QString::fromUtf8(e.what()));
    }
    if (m_socket) connect(m_socket.get(), &WebSocketService::gymInviteStatusChanged, this, &OutgoingInvitesSheet::applyFrame);
    m_container.watch(staffOutgoingInvitesProvider, this, [this](const auto&) { showState(); });
}

// A value wins over everything else, so a list already loaded stays on screen while a reload runs
// or after it fails. Without a value, an error counts only once loading has ended, so a retry
// shows the spinner and not the error text.
void OutgoingInvitesSheet::showState() {
    const auto state = m_container.read(staffOutgoingInvitesProvider);
    if (state.hasValue()) {
        showInvites(state.value());
        return;
    }
    const bool failed = state.hasError() && !state.isLoading();
    m_spinner->setVisible(!failed);
    m_note->setVisible(failed);
    m_note->setText(QStringLiteral("Errore nel caricamento"));
    if (failed) {
        // Dropping the records hides the list, which leaves the error note alone on the sheet.
        m_records.clear();
        showRows();
    }
}

void OutgoingInvitesSheet::showInvites(const QList<QJsonObject>& invites) {
    m_records = invites;
    m_spinner->setVisible(false);
    m_note->setVisible(m_records.isEmpty());
    m_note->setText(QStringLiteral("Nessun invito in attesa."));
    showRows();
}

// Must run after each change to m_records or m_busy, since nothing else brings the list in line
// with them.
void OutgoingInvitesSheet::showRows() {
    QList<LazyRowList::Row> rows;
    rows.reserve(m_records.size());
    QPointer<OutgoingInvitesSheet> self(this);
    for (const QJsonObject& record : std::as_const(m_records)) {
        // For an unsigned pending invitation "7" of anna, named Anna B and without a picture, the
        // key is "7|pending||anna|Anna B|". While a request runs it ends in "||busy", which is
        // what makes the spinner appear and later go. A new field shown by buildRow() has to be
        // added here too.
        const QString id = giText(record, "id");
        // What a row shows is in its key: a change of any of it builds the row again.
        const QString key = id + QLatin1Char('|') + giText(record, "status") + QLatin1Char('|') +
                            giText(record, "paperwork_signed_at") + QLatin1Char('|') + giText(record, "invitee_username") +
                            QLatin1Char('|') + giText(record, "invitee_name") + QLatin1Char('|') +
                            giText(record, "invitee_profile_picture") + (m_busy.contains(id) ? QStringLiteral("|busy") : QString());
        // The builder can be called later, so it holds its own copy of the record and a guarded
        // pointer. It has to return a widget even when the sheet is gone, hence the empty one. The
        // height of 84 leaves 8 free around the tile of 76.
        rows.append({key, [](int) { return 84; }, [self, record]() -> QWidget* { return self ? self->buildRow(record) : new QWidget(); }, {}});
    }
    m_rows->setRows(std::move(rows));
    // The list asks for its content's height but not for more than its maximum. With a maximum of
    // 490, content of 252 gives a minimum of 252, and content of 840 gives 490.
    m_rows->setMinimumHeight(std::min(m_rows->maximumHeight(), px(m_rows->contentHeight())));
    m_rows->setVisible(!m_records.isEmpty());
}

// Only the status and the signature date are taken from the frame; names and picture stay as
// loaded. An id that is not in m_records changes nothing.
void OutgoingInvitesSheet::applyFrame(const QJsonObject& frame) {
    const QString id = giText(frame, "invite_id");
    const QString status = giText(frame, "status");
    // One that left the invitations in progress goes with the reload the frame also asks for.
    if (status != QLatin1String("pending") && status != QLatin1String("accepted")) return;
    for (QJsonObject& record : m_records) {
        if (giText(record, "id") != id) continue;
        record.insert(QStringLiteral("status"), status);
        // A frame without this field yields an undefined value, and inserting that removes the
        // key, so the row then counts as unsigned.
        record.insert(QStringLiteral("paperwork_signed_at"), frame.value(QLatin1String("paperwork_signed_at")));
        showRows();
        return;
    }
}

QWidget* OutgoingInvitesSheet::buildRow(const QJsonObject& record) {
    auto* tile = new GiTile(ClientColors::fg(0.03), ClientColors::border(), {});
    tile->setObjectName(QStringLiteral("outgoingInviteRow"));
    tile->setFixedHeight(px(76));
    const QString id = giText(record, "id");
    tile->setProperty("inviteId", id);
    auto* row = new QHBoxLayout(tile);
    ui::padding(row, 12, 10);
    row->setSpacing(px(10));
    // The fallback name also reaches the question in confirmRow(), so that sentence has a subject
    // even for a record without a username.
    const QString username = giText(record, "invitee_username").isEmpty() ? QStringLiteral("Utente") : giText(record, "invitee_username");
    const QString trimmed = giText(record, "invitee_name").trimmed();
    const QString name = trimmed.isEmpty() ? username : trimmed;
    QVBoxLayout* texts = giPersonTexts(row, giText(record, "invitee_profile_picture"), name, username, 18, 14, 700, "outgoingInviteName", 12);
    const QString status = giText(record, "status").isEmpty() ? QStringLiteral("pending") : giText(record, "status");
    const bool signedPaperwork = !giText(record, "paperwork_signed_at").isEmpty();
    QString line;
    QColor tone;
    // The signature matters only for an accepted invitation. Accepted and signed waits for
    // payment, accepted and unsigned still needs the desk's confirmation, and any other status
    // reads as waiting.
    if (status == QLatin1String("accepted") && signedPaperwork) line = QStringLiteral("In attesa di pagamento"), tone = ClientColors::success();
    else if (status == QLatin1String("accepted")) line = QStringLiteral("Documenti da firmare"), tone = AppColors::primary();
    else line = QStringLiteral("In attesa"), tone = ClientColors::warningText();
    texts->addWidget(giLabel(line, 12, 700, tone, "outgoingInviteStatus"));
    row->addLayout(texts, 1);
    // Without an id no request could name the invitation, so the row is shown with no buttons.
    if (id.isEmpty()) return tile;
    QPointer<OutgoingInvitesSheet> self(this);
    const bool busy = m_busy.contains(id);
    if (busy) {
        row->addWidget(giSpinner());
        return tile;
    }
    const auto cancel = [self, id] {
        if (self) platform::runDetached(self->cancelRow(id));
    };
    // An accepted invitation has a small cancel icon, with the confirm button beside it only until
    // the paperwork is signed. A pending one has a text button, as cancelling is its only action.
    if (status == QLatin1String("accepted")) {
        if (!signedPaperwork) {
            auto* confirm = new AppActionButton(QStringLiteral("Conferma"), [self, id, username] {
                if (self) platform::runDetached(self->confirmRow(id, username));
            }, AppActionVariant::primary);
            confirm->setObjectName(QStringLiteral("outgoingInviteConfirm"));
            row->addWidget(confirm);
        }
        AppIconButtonLook look;
        look.danger = true;
        look.ghost = true;
        auto* icon = new AppActionIconButton(AppIcons::close, cancel, look);
        icon->setToolTip(QStringLiteral("Annulla invito"));
        icon->setObjectName(QStringLiteral("outgoingInviteCancel"));
        row->addWidget(icon);
    } else {
        auto* text = new AppActionButton(QStringLiteral("Annulla"), cancel);
        text->setTone(ClientColors::danger(), AppToneStyle::text);
        text->setObjectName(QStringLiteral("outgoingInviteCancel"));
        row->addWidget(text);
    }
    return tile;
}

// The id is taken by value because the coroutine needs it after the wait, when the button whose
// callback held it may have been replaced by showRows().
QCoro::Task<void> OutgoingInvitesSheet::cancelRow(QString id) {
    if (m_busy.contains(id)) co_return;
    QPointer<OutgoingInvitesSheet> self(this);
    // Marked before the first wait, so a second click on the same row finds the id and returns at
    // once.
    m_busy.insert(id);
    showRows();
    QPointer<QWidget> host = m_host;
    QCoro::Task<GiDeskOutcome> action = giDeskAction(&m_container, id, false);
    const bool ok = !(co_await std::move(action)).failure;
    if (!self) co_return;
    // Only the busy mark is undone here. The record stays in m_records, and the row leaves when
    // the provider delivers a list without it.
    self->m_busy.remove(id);
    self->showRows();
    if (!ok) {
        giToast(self, QStringLiteral("Impossibile annullare l'invito"), true);
        co_return;
    }
    // Success is told on the host window and failure on the sheet itself. If the sheet was closed
    // during the request, neither appears.
    if (host) chat_sheet::showSnack(host, QStringLiteral("Invito annullato"));
}

QCoro::Task<void> OutgoingInvitesSheet::confirmRow(QString id, QString username) {
    if (m_busy.contains(id)) co_return;
    QPointer<OutgoingInvitesSheet> self(this);
    ConfirmDialogOptions ask;
    ask.confirmLabel = QString::fromUtf8("Sì, confermo");
    ask.cancelLabel = QStringLiteral("Annulla");
    const QString title = QStringLiteral("Conferma documenti");
    const QString text = username + QString::fromUtf8(" ha firmato i documenti di iscrizione?\n\nDopo la conferma, riceverà sul "
                                                      "telefono la richiesta di pagamento.");
    // The task in a local: a by-value argument inside the co_await expression would be destroyed twice (GCC 12).
    QCoro::Task<std::optional<bool>> question = showConfirmDialog(this, title, text, ask);
    const std::optional<bool> yes = co_await std::move(question);
    // The row is not marked busy while the question is open, so a cancel may have started
    // meanwhile; hence the second look at m_busy. An empty answer counts as no, and self is tested
    // first because the last test reads through it.
    if (!self || !yes || !*yes || self->m_busy.contains(id)) co_return;
    self->m_busy.insert(id);
    self->showRows();
    QPointer<QWidget> host = m_host;
    QCoro::Task<GiDeskOutcome> action = giDeskAction(&m_container, id, true);
    // The exception itself is kept, unlike in cancelRow(), because the message below prefers its
    // detail to the fixed text.
    const std::exception_ptr failure = (co_await std::move(action)).failure;
    if (!self) co_return;
    self->m_busy.remove(id);
    self->showRows();
    if (failure) {
        giToast(self, gi::detailOr(failure, QStringLiteral("Impossibile confermare i documenti")), true);
        co_return;
    }
    if (host) chat_sheet::showSnack(host, QStringLiteral("Documenti confermati"));
}

QCoro::Task<void> showOutgoingInvitesSheet(QWidget* context, core::ProviderContainer& container) {
    // A bottom sheet at every width (its handle says so), dismissible as usual.
    return giOpen(context, container, [](core::ProviderContainer& c, QWidget* host) { return new OutgoingInvitesSheet(c, host); }, true, 560,
                  false);
}
