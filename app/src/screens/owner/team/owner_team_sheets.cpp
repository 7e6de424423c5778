// "Gestione Team" with approvals and the gym code, the navigation of the
// team chips, the invitation of a new member and the commissions sheet.
#include "screens/owner/team/owner_team_zone.h"
#include "utils/number_text.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "screens/owner/dashboard/owner_dashboard_context.h"
#include "screens/owner/shifts/owner_shifts_screen.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/gym/family_team_sheet.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/external_links.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace team_zone {

namespace {

const QColor kSheetYellow = QColor::fromRgba(0xFFFACC15);
const QColor kSheetGreen = QColor::fromRgba(0xFF4ADE80);
const QColor kSheetRed = QColor::fromRgba(0xFFF87171);
const QColor kWhatsAppGreen = QColor::fromRgba(0xFF25D366);

// Takes the colour by value, so the shared constant or theme colour passed in keeps its own alpha
// and the changed copy is returned.
QColor sheetAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

QLabel* sheetLabel(const QString& text, double size, int weight, const QColor& color) {
    return ui::text(text, ui::TextStyle::of(size, weight, color));
}

// A sheet's surface with its top corners rounded (radius 20).
class TeamSheetSurface : public QWidget {
protected:
    // The rounded rectangle is drawn 20 units taller than the widget, so its lower corners fall
    // below the bottom edge and are clipped. A surface 500 high paints a shape 520 high: the top
    // corners show their radius and the bottom edge stays square. Without the extra height all
    // four corners would be rounded.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::surface());
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, px(20)), px(20), px(20));
    }
};

// Title and close button shared by the sheets in this namespace. The title takes the stretch,
// which keeps the button at the right edge. What closing means is left to the callback, and the
// callers here pop their own sheet through a guarded pointer.
QWidget* sheetHeader(const QString& title, std::function<void()> onClose) {
    auto* header = new QWidget();
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(px(20), px(16), px(14), px(12));
    h->addWidget(sheetLabel(title, 18, 700, ClientColors::textPrimary()), 1);
    auto* close = new AppCloseButton(std::move(onClose));
    close->setObjectName(QStringLiteral("teamSheetClose"));
    h->addWidget(close);
    return header;
}

// An empty tap function is accepted and gives a button with nothing to call. The trainer rows use
// this while a decision is in flight, and for the shift button, whose handler is set later.
AppActionIconButton* iconButton(const AppGlyph& glyph, const QColor& color, double size, std::function<void()> tap,
                                const QString& name, const QString& tip) {
    auto* b = new AppActionIconButton(glyph, std::move(tap), AppIconButtonLook{false, true, false, false, color});
    b->setObjectName(name);
    b->setTip(tip);
    // The button is 8 larger than its glyph, so the tap area exceeds the drawing: an icon of 24
    // gets a button of 32, one of 20 a button of 28.
    b->setButtonSize(size + 8);
    b->setIconSize(size);
    return b;
}

// Reads the service from the container on each call instead of keeping it. The result is a shared
// pointer, so a coroutine that holds it keeps the service alive across its awaits. Code that calls
// the service directly tests it for null first.
std::shared_ptr<OwnerService> ownerServiceOf(OwnerDashboardContext& ctx) { return ctx.container().read(ownerServiceProvider); }

// --- "Gestione Team" -------------------------------------------------------------------------

void styleShiftButton(AppActionIconButton* b, bool allowed) {
    b->setLook(AppIconButtonLook{false, true, false, false, allowed ? AppColors::primary() : ClientColors::textTertiary()});
    b->setTip(allowed ? QStringLiteral("Può gestire i turni — tocca per revocare") : QStringLiteral("Consenti di gestire i turni"));
    b->setProperty("allowed", allowed);
}

// Builds one member row in one of two forms. A pending row ends with approve and reject and
// returns early; an active row ends with the shift planner and the shift permission. The sheet
// pointer is the surface to close when an action leaves it, and may already be null when a handler
// runs.
QWidget* _buildTrainerRow(OwnerDashboardContext& ctx, const QJsonObject& member, bool pending, QPointer<QWidget> sheet) {
    const QString id = json::textOf(member.value(QLatin1String("id")));
    const QString username = member.value(QLatin1String("username")).toString();
    auto* row = new TintedBox({ClientColors::fg(0.03), AppBorder::color(), 1, 12});
    row->setObjectName(pending ? QStringLiteral("teamPendingRow") : QStringLiteral("teamActiveRow"));
    row->setProperty("memberId", id);
    auto* h = new QHBoxLayout(row);
    ui::padding(h, 12, 10);
    ui::spacing(h, 10);
    h->addWidget(teamAvatar(username, 36));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(sheetLabel(username, 14, 600, ClientColors::textPrimary()));
    // A missing, null or non-text email adds no line, so the row has no empty label in its column.
    if (member.value(QLatin1String("email")).isString())
        texts->addWidget(sheetLabel(member.value(QLatin1String("email")).toString(), 11, 400, ClientColors::textSecondary()));
    auto* badgeRow = new QHBoxLayout();
    badgeRow->addWidget(_buildRoleBadge(member));
    badgeRow->addStretch(1);
    texts->addLayout(badgeRow);
    h->addLayout(texts, 1);
    // The handlers keep the page as a guarded pointer next to a raw pointer to the context. The
    // raw pointer must be used only after the page has been found alive, since it cannot tell by
    // itself that its target is gone. New handlers should keep that order.
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    // Read once, when the row is built. A row created while this member's decision is running gets
    // empty handlers and stays that way until a new row is built.
    const bool busy = state(ctx).deciding.contains(id);
    if (pending) {
        h->addWidget(iconButton(AppIcons::tickCircle, kSheetGreen, 24, busy ? std::function<void()>() : [host, c, id, sheet] {
            if (!host) return;
            // A QCoro task runs at once up to its first suspension, so the member is already
            // marked as being decided when the next line closes the sheet. The request then goes
            // on without the sheet, guarded by the page alone.
            platform::runDetached(_approveTrainer(*c, id));
            if (sheet) OverlayRoute::pop(sheet);
        }, QStringLiteral("teamRowApprove"), QStringLiteral("Approva")));
        // The username travels with the handler because rejecting first asks for confirmation and
        // names the person in the question. Approving asks nothing and needs only the id.
        h->addWidget(iconButton(AppIcons::close, kSheetRed, 24, busy ? std::function<void()>() : [host, c, id, username, sheet] {
            if (!host) return;
            platform::runDetached(_rejectTrainer(*c, id, username));
            if (sheet) OverlayRoute::pop(sheet);
        }, QStringLiteral("teamRowReject"), QStringLiteral("Rifiuta")));
        return row;
    }
    h->addWidget(iconButton(AppIcons::calendar, ClientColors::textSecondary(), 20, [host, c, id, sheet] {
        // The sheet is closed before the planner is pushed, so the planner is not opened over a
        // sheet that is still up.
        if (sheet) OverlayRoute::pop(sheet);
        if (host) _openShiftPlanner(*c, id);
    }, QStringLiteral("teamRowShifts"), QStringLiteral("Turni di ") + username));
    // Created with an empty handler and tip. The tip and colour come from styleShiftButton, and
    // the handler is set afterwards because it needs a guarded pointer to this very button.
    auto* right = iconButton(AppIcons::calendarPending, ClientColors::textTertiary(), 20, {}, QStringLiteral("teamRowShiftRight"), QString());
    styleShiftButton(right, member.value(QLatin1String("can_manage_shifts")).toBool(false));
    QPointer<AppActionIconButton> button(right);
    right->setOnPressed([host, c, id, button] {
        if (!host) return;
        // The coroutine is a lambda without captures that receives everything as parameters by
        // value. Parameters are copied into the coroutine frame, while captures live in the lambda
        // object, which is a temporary here and is gone after the first suspension. Turning these
        // parameters into captures would leave the resumed code reading freed memory.
        platform::runDetached([](QPointer<QWidget> host, OwnerDashboardContext* c, QString id,
                                 QPointer<AppActionIconButton> button) -> QCoro::Task<void> {
            co_await _toggleShiftPermission(*c, id);
            // Both may have vanished during the request: the page with its context, or only the
            // button when the sheet was closed. Either one ends the work here.
            if (!host || !button) co_return;
            // The member is looked up again after the toggle, so the button shows what the zone's
            // state now holds and not an assumed flip. A member no longer found is shown as not
            // allowed.
            const QJsonObject* m = memberById(*c, id);
            styleShiftButton(button, m && m->value(QLatin1String("can_manage_shifts")).toBool(false));
        }(host, c, id, button));
    });
    h->addWidget(right);
    return row;
}

QWidget* sectionTitle(const QString& text, const QColor& color, bool dot) {
    auto* w = new QWidget();
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, px(4), 0, px(2));
    ui::spacing(h, 6);
    if (dot) h->addWidget(ui::dot(8, color), 0, Qt::AlignVCenter);
    h->addWidget(sheetLabel(text, 11, 700, color), 1);
    return w;
}

// Builds the whole sheet from the lists it is given, without reading the member list itself: fixed
// header, scrolling rows, fixed footer with the gym code. Each row receives the guarded surface
// pointer, so its actions can close the sheet.
QWidget* buildTrainersSheet(OwnerDashboardContext& ctx, const QString& code, const QList<QJsonObject>& pending,
                            const QList<QJsonObject>& members) {
    auto* surface = new TeamSheetSurface();
    surface->setObjectName(QStringLiteral("teamManageSheet"));
    surface->setProperty("gymCode", code);
    QPointer<QWidget> self(surface);
    auto* v = new QVBoxLayout(surface);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(sheetHeader(QStringLiteral("Gestione Team"), [self] {
        if (self) OverlayRoute::pop(self);
    }));
    auto* list = new QWidget();
    auto* lv = new QVBoxLayout(list);
    lv->setContentsMargins(px(20), px(4), px(20), px(16));
    ui::spacing(lv, 8);
    // The pending section, heading included, is left out when nobody waits. The active section
    // below always has its heading and shows a placeholder when it is empty.
    if (!pending.isEmpty()) {
        lv->addWidget(sectionTitle(QStringLiteral("Approvazioni in Attesa"), kSheetYellow, true));
        for (const QJsonObject& m : pending) lv->addWidget(_buildTrainerRow(ctx, m, true, self));
        lv->addSpacing(px(8));
    }
    lv->addWidget(sectionTitle(QStringLiteral("Trainer Attivi"), ClientColors::textSecondary(), false));
    if (members.isEmpty()) {
        QLabel* empty = sheetLabel(QStringLiteral("Nessun trainer"), 13, 400, ClientColors::textSecondary());
        empty->setObjectName(QStringLiteral("teamManageEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        lv->addWidget(empty);
    }
    for (const QJsonObject& m : members) lv->addWidget(_buildTrainerRow(ctx, m, false, self));
    // Takes up the spare height, so a short list stays at the top instead of spreading over the
    // scroll area.
    lv->addStretch(1);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    ui::clearScrollArea(scroll);
    // The scroll area is the one stretching item of the column. Extra rows scroll inside it while
    // the header and the gym code footer stay in view.
    v->addWidget(scroll, 1);
    v->addWidget(ui::hairline());
    auto* footer = new QWidget();
    auto* fv = new QVBoxLayout(footer);
    fv->setContentsMargins(px(20), px(12), px(20), px(18));
    ui::spacing(fv, 8);
    fv->addWidget(sheetLabel(QStringLiteral("Condividi il codice palestra per invitare trainer"), 12, 500, ClientColors::textSecondary()));
    auto* codeRow = new QHBoxLayout();
    ui::spacing(codeRow, 8);
    auto* codeBox = new TintedBox({sheetAlpha(AppColors::primary(), 0.1), sheetAlpha(AppColors::primary(), 0.3), 1, 10});
    auto* cb = new QHBoxLayout(codeBox);
    ui::padding(cb, 12, 8);
    QLabel* codeText = sheetLabel(code, 13, 900, AppColors::primary());
    QFont mono = codeText->font();
    mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    // The hint lets Qt choose another fixed-width font when neither named family is installed.
    mono.setStyleHint(QFont::Monospace);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    codeText->setFont(mono);
    codeText->setObjectName(QStringLiteral("teamGymCode"));
    codeText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cb->addWidget(codeText);
    codeRow->addWidget(codeBox, 1);
    // The handler owns a copy of the code, since the parameter is a reference that ends with this
    // function. Copying does not depend on the sheet; only the toast needs it as a host and is
    // skipped once it is gone.
    QWidget* copy = _buildActionChip(QStringLiteral("Copia"), AppColors::primary(), [self, code] {
        if (QClipboard* clip = QGuiApplication::clipboard()) clip->setText(code);
        if (self) showAppToast(self, QStringLiteral("Codice copiato!"));
    });
    copy->setObjectName(QStringLiteral("teamGymCodeCopy"));
    codeRow->addWidget(copy, 0, Qt::AlignVCenter);
    fv->addLayout(codeRow);
    v->addWidget(footer);
    return surface;
}

// The sheets' options and builders, made outside the coroutines that await them.
AppSheetOptions teamSheetOptions(QWidget* host, double heightFraction) {
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.constraints = QSize(QWIDGETSIZE_MAX, int(host->window()->height() * heightFraction));
    return options;
}

std::function<QWidget*(const DialogRoute<bool>&)> trainersSheetBuilder(OwnerDashboardContext* c, const QString& code,
                                                                       const QList<QJsonObject>& pending,
                                                                       const QList<QJsonObject>& members) {
    // Code and lists are captured by value, so the sheet shows the data of the moment it was
    // opened even if a reload replaces the zone's lists. The context is held as a bare pointer and
    // must still exist when the builder runs.
    return [c, code, pending, members](const DialogRoute<bool>&) { return buildTrainersSheet(*c, code, pending, members); };
}

// Approves or rejects one pending member: one request per member at a time
// (its buttons wait meanwhile), then the forced reload; "Errore: " on a failure.
QCoro::Task<void> decideTrainer(OwnerDashboardContext& ctx, QString memberId, bool approve) {
    TeamZoneState& s = state(ctx);
    // Nothing suspends between this test and the insert below, so a second tap for the same member
    // always finds the id and returns. Different members can be decided at the same time.
    if (s.deciding.contains(memberId)) co_return;
    QPointer<QWidget> host(ctx.page());
    s.deciding.insert(memberId);
    // Redraws with the id marked, before the request starts, so that the page shows this member as
    // busy while it waits.
    ctx.refreshLayout();
    const std::shared_ptr<OwnerService> service = ownerServiceOf(ctx);
    const auto request = [memberId, approve](OwnerService& s) { return approve ? s.approveTrainer(memberId) : s.rejectTrainer(memberId); };
    const TeamRequestOutcome outcome = co_await teamRequest(service, request);
    const std::exception_ptr failure = outcome.error;
    // With the page gone, neither the context nor its state may be touched, so not even the mark
    // is removed.
    if (!host) co_return;
    // The mark is cleared before the outcome is examined, so a failed request leaves the member
    // free for another try. The state is fetched again after the await instead of going through
    // the earlier reference.
    state(ctx).deciding.remove(memberId);
    if (failure) {
        ctx.refreshLayout();
        showAppToast(host, QStringLiteral("Errore: ") + apiErrorText(failure), ToastOptions::errorIf(true));
        co_return;
    }
    // After a success the lists are reloaded first and the layout is refreshed afterwards, so the
    // refresh draws the new lists. The page is tested again because the reload is another
    // suspension.
    co_await ctx._loadAll(true);
    if (host) ctx.refreshLayout();
}

}  // namespace

// Fetches the gym code, then opens the sheet over the current lists. The code is optional: with no
// service or a failed request it is empty, and approvals and members can still be managed.
QCoro::Task<void> _showTrainersModal(OwnerDashboardContext& ctx) {
    QPointer<QWidget> host(ctx.page());
    const std::shared_ptr<OwnerService> service = ownerServiceOf(ctx);
    QString code;
    try {
        if (service) code = co_await service->getGymCode();
    } catch (...) {
        code.clear();
    }
    if (!host) co_return;
    // Both lists are copied after the code has arrived, so a reload that finished during that wait
    // is included.
    const QList<QJsonObject> pending = ctx.bundle().pendingTrainers;
    const QList<QJsonObject> members = state(ctx).members;
    const AppSheetOptions options = teamSheetOptions(host, 0.8);
    const std::function<QWidget*(const DialogRoute<bool>&)> build = trainersSheetBuilder(&ctx, code, pending, members);
    // The sheet gets a transparent colour because TeamSheetSurface paints its own background; an
    // opaque one could show behind the rounded corners.
    co_await showAppBottomSheet<bool>(host, build, QColor(Qt::transparent), options);
}

QCoro::Task<void> _approveTrainer(OwnerDashboardContext& ctx, QString memberId) {
    co_await decideTrainer(ctx, memberId, true);
}

// Asks before rejecting. The busy test comes first so that no question is asked about a member
// already being decided, and decideTrainer repeats it because another decision may have started
// while the dialog was open.
QCoro::Task<void> _rejectTrainer(OwnerDashboardContext& ctx, QString memberId, QString username) {
    if (state(ctx).deciding.contains(memberId)) co_return;
    QPointer<QWidget> host(ctx.page());
    ConfirmDialogOptions options;
    options.confirmLabel = QStringLiteral("Rifiuta");
    options.cancelLabel = QStringLiteral("Annulla");
    options.danger = true;
    const QString title = QStringLiteral("Rifiuta Trainer");
    const QString message = QStringLiteral("Sei sicuro di voler rifiutare ") + username + QStringLiteral("?");
    const std::optional<bool> yes = co_await showConfirmDialog(host, title, message, options);
    // Closing the dialog without an answer gives an empty optional, which counts as "no".
    // Rejection therefore needs an explicit confirmation.
    if (!host || !yes.value_or(false)) co_return;
    co_await decideTrainer(ctx, memberId, false);
}

// Opens the planner for one member, or without a chosen one when the optional is empty. The page
// can be a plain pointer here because nothing suspends between the test and its use. The nearest
// navigator is preferred, with the root one as fallback.
void _openShiftPlanner(OwnerDashboardContext& ctx, std::optional<QString> memberId) {
    QWidget* host = ctx.page();
    if (!host) return;
    core::Navigator* navigator = core::Navigator::of(host);
    if (!navigator) navigator = rootNavigator();
    const AppRoute route = AppAnim::pageRoute(new OwnerShiftsScreen(ctx.container(), std::move(memberId)));
    platform::runDetached(presentRoute(navigator, route));
}

void _openTeamAgenda(OwnerDashboardContext& ctx) {
    QWidget* host = ctx.page();
    if (!host) return;
    core::Navigator* navigator = core::Navigator::of(host);
    if (!navigator) navigator = rootNavigator();
    const AppRoute route =
        AppAnim::pageRoute(surfacePage(QStringLiteral("TeamAgendaScreen"), QStringLiteral("Agenda team"), {}, ctx.container()));
    // Pushing the route is detached, so this function returns at once and does not wait for the
    // agenda to be closed.
    platform::runDetached(presentRoute(navigator, route));
}

// Shows the family sheet and then forces a reload. The sheet's task returns no value, so nothing
// tells whether something was changed, and the reload runs in either case as long as the page
// exists.
QCoro::Task<void> _openFamilyTeam(OwnerDashboardContext& ctx) {
    QPointer<QWidget> host(ctx.page());
    if (!host) co_return;
    QCoro::Task<void> sheet = showFamilyTeamSheet(host, ctx.container());
    // A QCoro task can be moved but not copied, so the stored task has to be handed over with
    // std::move.
    co_await std::move(sheet);
    if (host) co_await ctx._loadAll(true);
}

// --- invitations ---------------------------------------------------------------------------------

namespace {

class InviteDialog {
public:
    static QWidget* build(OwnerDashboardContext& ctx);
};

// One role choice, drawn as selected when its value equals the current role. The pill does not
// change itself on a tap: the callback stores the new role and the whole row is built again.
QWidget* _rolePill(const QString& label, const QString& value, const QString& selected, std::function<void()> tap) {
    const bool on = value == selected;
    const QColor accent = AppColors::primary();
    auto* pill = new TintedBox({on ? sheetAlpha(accent, 0.14) : ClientColors::fg(0.03), on ? accent : AppBorder::color(), 1, 999});
    pill->setObjectName(QStringLiteral("teamRolePill"));
    pill->setProperty("role", value);
    pill->setProperty("selected", on);
    auto* h = new QHBoxLayout(pill);
    ui::padding(h, 14, 9);
    ui::spacing(h, 6);
    h->addStretch(1);
    if (on) {
        auto* check = new AppActionIconButton(AppIcons::tickCircle, {}, AppIconButtonLook{false, true, false, false, accent});
        // The check mark is a button used as a picture. Letting mouse events through sends a tap
        // on it to the pill underneath instead of having the mark take it.
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        check->setButtonSize(16);
        check->setIconSize(14);
        h->addWidget(check);
    }
    h->addWidget(sheetLabel(label, 13, on ? 700 : 500, on ? accent : ClientColors::textSecondary()));
    h->addStretch(1);
    pill->setOnTap(std::move(tap));
    return pill;
}

// A reply's text, empty when missing or null.
QString replyText(const QJsonObject& reply, const QString& key) {
    const QJsonValue v = reply.value(key);
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

// Runs either kind of invitation: an account created now, or a code to be redeemed later. Name,
// role and the redraw callback are taken by value because they must outlive the handler that
// started the coroutine. The flag is set, the request awaited, the flag cleared, and only then is
// the result or the error shown.
QCoro::Task<void> runInvite(OwnerDashboardContext* ctx, QPointer<QWidget> host, QPointer<QWidget> dialog, QString name,
                            QString role, bool account, std::function<void()> redraw) {
    TeamZoneState& s = state(*ctx);
    // The flag lives in the zone's state and not in the dialog, so one invitation runs at a time
    // even if the dialog is closed and opened again during the request.
    if (s.inviting) co_return;
    s.inviting = true;
    redraw();
    const std::shared_ptr<OwnerService> service = ownerServiceOf(*ctx);
    QJsonObject reply;
    std::exception_ptr failure;
    try {
        // A missing service is raised as an exception so that it follows the same path as a failed
        // request: flag cleared, buttons released, error shown.
        if (!service) throw std::runtime_error("Servizio non disponibile");
        QJsonObject body;
        body.insert(QStringLiteral("name"), name);
        body.insert(QStringLiteral("role"), role);
        // An empty name is sent as no label at all instead of an empty one. This matters for the
        // code path, where the name may be left out.
        std::optional<QString> label;
        if (!name.isEmpty()) label = name;
        if (account) reply = co_await service->inviteStaff(body);
        else reply = co_await service->createTrainerInvite(label, role);
    } catch (...) {
        // The error is kept instead of handled here, so the page test and the clearing of the flag
        // below serve success and failure alike.
        failure = std::current_exception();
    }
    if (!host) co_return;
    state(*ctx).inviting = false;
    if (failure) {
        // If the user has closed the dialog in the meantime, there are no buttons to release and
        // no host for the toast, and the failure passes without a message.
        if (dialog) {
            redraw();
            showAppToast(dialog, QStringLiteral("Errore: ") + apiErrorText(failure), ToastOptions::errorIf(true));
        }
        co_return;
    }
    // The form is closed before the result dialog opens. If it was closed earlier, the result is
    // still shown on the page, since the password or code arrives in this reply and would
    // otherwise be lost to the user.
    if (dialog) OverlayRoute::pop(dialog);
    if (account) {
        // The reload is detached so that the credentials appear without waiting for it. The code
        // path does not reload, as no member has been added yet.
        platform::runDetached(ctx->_loadAll(true));
        _showCredentialsDialog(*ctx, name, replyText(reply, QStringLiteral("temporary_password")), role,
                               replyText(reply, QStringLiteral("username")));
    } else {
        _showInviteCodeDialog(*ctx, replyText(reply, QStringLiteral("code")), name, role);
    }
}

// Builds the form and wires it, but does not show it; the caller presents the returned card. The
// role is a shared string that the pills write and the buttons read at the moment of pressing, so
// the last choice counts.
QWidget* InviteDialog::build(OwnerDashboardContext& ctx) {
    QWidget* card = newTeamDialogCard(QStringLiteral("teamInviteDialog"));
    auto* v = new QVBoxLayout(card);
    ui::padding(v, 24);
    v->setSpacing(0);
    v->addWidget(sheetLabel(QStringLiteral("Nuovo Membro Team"), 20, 800, ClientColors::textPrimary()));
    v->addSpacing(px(6));
    QLabel* explain = sheetLabel(QStringLiteral("Sotto-account della tua palestra. Generiamo username e password — li passi tu alla persona."),
                                 12.5, 400, ClientColors::textSecondary());
    explain->setWordWrap(true);
    v->addWidget(explain);
    v->addSpacing(px(16));
    QLineEdit* field = formField(QStringLiteral("Es. Giulia Bianchi"));
    field->setObjectName(QStringLiteral("teamInviteName"));
    v->addWidget(labelledField(QStringLiteral("Nome *"), field));
    v->addSpacing(px(4));
    v->addWidget(sheetLabel(QStringLiteral("Etichetta interna — diventa anche lo username"), 11, 400, ClientColors::textTertiary()));
    v->addSpacing(px(14));
    auto* pills = new QWidget();
    auto* ph = new QHBoxLayout(pills);
    ph->setContentsMargins(0, 0, 0, 0);
    ui::spacing(ph, 8);
    v->addWidget(pills);
    v->addSpacing(px(18));
    auto* create = new AppActionButton(QStringLiteral("Crea account ora"), {}, AppActionVariant::primary);
    create->setObjectName(QStringLiteral("teamInviteCreate"));
    v->addWidget(create);
    v->addSpacing(px(8));
    auto* code = new AppActionButton(QStringLiteral("Genera codice invito"));
    code->setObjectName(QStringLiteral("teamInviteCode"));
    code->setTone(AppColors::primary(), AppToneStyle::outlined);
    v->addWidget(code);

    auto role = std::make_shared<QString>(QStringLiteral("staff"));
    QPointer<QWidget> host(ctx.page());
    QPointer<QWidget> dialog(card);
    QPointer<QLineEdit> name(field);
    QPointer<AppActionButton> createButton(create);
    QPointer<AppActionButton> codeButton(code);
    OwnerDashboardContext* c = &ctx;
    // The function's body holds a shared pointer to the function itself, a cycle that keeps it
    // alive. The handler on the card's destruction, near the end, breaks the cycle by emptying the
    // function; without it the function and what it captured would never be freed.
    auto redrawPills = std::make_shared<std::function<void()>>();
    *redrawPills = [ph, role, redrawPills, dialog] {
        if (!dialog) return;
        ui::clear(ph);
        // The pills' handlers get a weak pointer, so they do not become further owners of the
        // redraw function.
        std::weak_ptr<std::function<void()>> again = redrawPills;
        for (const auto& [label, value] : {std::pair{QStringLiteral("Staff"), QStringLiteral("staff")},
                                           std::pair{QStringLiteral("Trainer"), QStringLiteral("trainer")}}) {
            const QString chosen = value;
            ph->addWidget(_rolePill(label, value, *role, [role, chosen, again] {
                *role = chosen;
                // The redraw clears the row that contains the tapped pill. Running it on the next
                // turn of the event loop lets that pill's own tap handler finish before the pill
                // is removed.
                if (auto f = again.lock()) QTimer::singleShot(0, qApp, [f] { (*f)(); });
            }), 1);
        }
    };
    (*redrawPills)();
    card->setProperty("role", *role);
    // Brings both buttons and the card's "busy" property in line with the shared flag. runInvite
    // calls it when it starts and when it fails. The page is tested first because the flag is
    // reached through the context.
    const auto redrawButtons = [c, host, createButton, codeButton, dialog, role] {
        if (!host) return;
        const bool busy = state(*c).inviting;
        for (AppActionButton* b : {createButton.data(), codeButton.data()})
            if (b) b->setEnabledOverride(!busy);
        if (dialog) dialog->setProperty("busy", busy);
    };
    create->setOnPressed([c, host, dialog, name, role, redrawButtons] {
        if (!host || !name) return;
        const QString trimmed = name->text().trimmed();
        // An account needs a name, so a name of spaces alone is ignored without a request: "   "
        // trims to an empty text. The code button below has no such test and accepts an empty name
        // as an invitation without a label.
        if (trimmed.isEmpty()) return;
        platform::runDetached(runInvite(c, host, dialog, trimmed, *role, true, redrawButtons));
    });
    code->setOnPressed([c, host, dialog, name, role, redrawButtons] {
        if (!host || !name) return;
        platform::runDetached(runInvite(c, host, dialog, name->text().trimmed(), *role, false, redrawButtons));
    });
    // The pills' redraw keeps itself alive as long as the dialog.
    QObject::connect(card, &QObject::destroyed, qApp, [redrawPills] { *redrawPills = {}; });
    QObject::connect(field, &QLineEdit::textChanged, card, [card, role] { card->setProperty("role", *role); });
    // Run once for the new form, so that a form opened while an earlier invitation is still in
    // flight starts with its buttons disabled.
    redrawButtons();
    return card;
}

}  // namespace

// Entry from the coach stage. Whether a stage was active is read before coachCreatePressed is
// called, as that call may change it, and the answer is needed again after the dialog has been
// opened.
void _showInviteStaffDialogFromCoach(OwnerDashboardContext& ctx) {
    OwnerZoneState& z = ctx.zoneState(OwnerZone::team);
    const bool hadStage = z.coachStep.has_value();
    if (hadStage) ctx.coachCreatePressed(OwnerZone::team);
    _showInviteStaffDialog(ctx);
    if (hadStage) {
        QPointer<QWidget> host(ctx.page());
        OwnerDashboardContext* c = &ctx;
        // The reload waits for the next turn of the event loop, so the dialog is presented first.
        // The page is also the timer's context object, and Qt drops the call if the page is
        // destroyed before it fires.
        QTimer::singleShot(0, host, [host, c] {
            if (host) platform::runDetached(c->_loadAll(true));
        });
    }
}

void _showInviteStaffDialog(OwnerDashboardContext& ctx) {
    QPointer<QWidget> host(ctx.page());
    if (!host) return;
    QWidget* card = InviteDialog::build(ctx);
    dialog_detail::presentModal(dialog_detail::hostFor(host), card, true);
}

// Presents a generated code and returns without waiting for the dialog to close. The button
// handlers therefore keep their own copies of code, label and role, because the reference
// parameters are gone by the time of a tap.
void _showInviteCodeDialog(OwnerDashboardContext& ctx, const QString& code, const QString& label, const QString& role) {
    QPointer<QWidget> host(ctx.page());
    if (!host) return;
    const TeamCheckDialog dialog = newTeamCheckDialog(QStringLiteral("teamInviteCodeDialog"));
    QWidget* card = dialog.card;
    card->setProperty("code", code);
    QVBoxLayout* v = dialog.column;
    QVBoxLayout* texts = dialog.titles;
    texts->addWidget(sheetLabel(QStringLiteral("Codice invito generato"), 18, 700, ClientColors::textPrimary()));
    // An invitation made without a name has no label line under the title.
    if (!label.isEmpty()) {
        QLabel* l = sheetLabel(label, 12, 400, ClientColors::textSecondary());
        l->setObjectName(QStringLiteral("teamInviteCodeLabel"));
        texts->addWidget(l);
    }
    v->addSpacing(px(18));
    auto* box = new TintedBox({sheetAlpha(AppColors::primary(), 0.1), sheetAlpha(AppColors::primary(), 0.25), 1, 14});
    auto* bl = new QVBoxLayout(box);
    ui::padding(bl, 16, 14);
    QLabel* codeText = sheetLabel(code, 32, 800, AppColors::primary());
    QFont mono = codeText->font();
    mono.setFamilies({QStringLiteral("SFMono-Regular"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    codeText->setFont(mono);
    codeText->setAlignment(Qt::AlignCenter);
    codeText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    codeText->setObjectName(QStringLiteral("teamInviteCodeText"));
    bl->addWidget(codeText);
    v->addWidget(box);
    v->addSpacing(px(12));
    // The validity and single-use terms are fixed text and are not read from the service's reply.
    QLabel* note = sheetLabel(QStringLiteral("Scade tra 7 giorni. Codice monouso — diventa invalido dopo il primo utilizzo."), 12, 400,
                              ClientColors::textSecondary());
    note->setWordWrap(true);
    v->addWidget(note);
    v->addSpacing(px(16));
    auto* buttons = new QHBoxLayout();
    ui::spacing(buttons, 8);
    QPointer<QWidget> self(card);
    auto* copy = new AppActionButton(QStringLiteral("Copia"), [self, code] {
        if (QClipboard* clip = QGuiApplication::clipboard()) clip->setText(code);
        if (self) showAppToast(self, QStringLiteral("Codice copiato"));
    });
    copy->setObjectName(QStringLiteral("teamInviteCodeCopy"));
    copy->setIcon(AppIcons::copy);
    copy->setTone(AppColors::primary(), AppToneStyle::outlined);
    auto* whatsapp = new AppActionButton(QStringLiteral("WhatsApp"), [code, label, role] {
        // The share address is treated as already percent-encoded: it is turned into bytes and
        // parsed as it is, so its escapes are not encoded a second time. In strict mode a
        // malformed address gives an invalid QUrl instead of a silently corrected one.
        openExternally(QUrl::fromEncoded(inviteShareUrl(code, label, role).toLatin1(), QUrl::StrictMode));
    });
    whatsapp->setObjectName(QStringLiteral("teamInviteCodeWhatsApp"));
    whatsapp->setIcon(AppIcons::message);
    whatsapp->setTone(kWhatsAppGreen, AppToneStyle::filled);
    buttons->addWidget(copy, 1);
    buttons->addWidget(whatsapp, 1);
    v->addLayout(buttons);
    v->addSpacing(px(8));
    auto* doneRow = new QHBoxLayout();
    doneRow->addStretch(1);
    auto* done = new AppActionButton(QStringLiteral("Fatto"), [self] {
        if (self) OverlayRoute::pop(self);
    });
    done->setObjectName(QStringLiteral("teamInviteCodeDone"));
    done->setTone(AppColors::primary(), AppToneStyle::text);
    doneRow->addWidget(done);
    v->addLayout(doneRow);
    dialog_detail::presentModal(dialog_detail::hostFor(host), card, true);
}

// --- commissions -------------------------------------------------------------------------------------

namespace {

QString commissionMoney(double amount, int decimals) {
    if (decimals == 0) return number_text::wholePrice(std::llround(std::isfinite(amount) ? amount : 0.0));
    return number_text::priceOfEuros(amount);
}

// Only a real JSON number counts. A missing key, a null or a number sent as text such as "12"
// gives 0, so one incomplete row cannot break the card or the total.
double commissionNumber(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : 0.0;
}

// Takes the first usable id, preferring "trainer_id": a row with a null "trainer_id" and an "id"
// of 7 is known by the 7. The card and saveCommissionRate both use this function, and they must
// agree, or a saved rate would not find its row. With neither key the id is empty.
QString commissionRowId(const QJsonObject& row) {
    for (const char* key : {"trainer_id", "id"}) {
        const QJsonValue v = row.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull()) return json::textOf(v);
    }
    return QString();
}

// One commission card, painted in one view; the rate field is its only child.
class CommissionCard : public QWidget {
public:
    // Turns the row into finished texts once, so painting only draws them and the card keeps no
    // reference to the row. New figures need a new card. The properties repeat the painted values
    // because no labels hold them.
    CommissionCard(const QJsonObject& row, std::function<void(QString, QString)> onRate) {
        setObjectName(QStringLiteral("teamCommissionCard"));
        m_name = teamPersonName(row, {"trainer_name", "name"});
        m_letter = m_name.isEmpty() ? QStringLiteral("?") : m_name.left(1).toUpper();
        // Revenue comes first and the count follows in brackets: a revenue of 1250.4 with 8
        // appointments gives the whole price of 1250 and then " (8)". The subscriptions text is
        // built in the same way.
        m_appt = commissionMoney(commissionNumber(row, "appt_revenue"), 0) + QStringLiteral(" (") +
                 QString::number(qint64(commissionNumber(row, "appt_count"))) + QLatin1Char(')');
        m_sub = commissionMoney(commissionNumber(row, "sub_revenue"), 0) + QStringLiteral(" (") +
                QString::number(qint64(commissionNumber(row, "sub_count"))) + QLatin1Char(')');
        m_total = QStringLiteral("Totale: ") + commissionMoney(commissionNumber(row, "total_revenue"), 0);
        m_due = QStringLiteral("Commissione: ") + commissionMoney(commissionNumber(row, "commission_due"), 2);
        const QString id = commissionRowId(row);
        setProperty("trainerId", id);
        setProperty("name", m_name);
        setProperty("texts", QStringList{m_appt, m_sub, m_total, m_due});
        m_rate = QString::number(roundHalfAway(commissionNumber(row, "commission_rate")));
        m_id = id;
        m_onRate = std::move(onRate);
        setProperty("rateText", m_rate);
        setFixedHeight(px(16 + 36 + 12 + 36 + 12 + 1 + 10 + 18 + 16));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The rate field's place: the editor opens there on a tap (one field for the card, made when needed).
    QRect rateRect() const { return QRect(width() - px(16) - px(18) - px(54), px(16) + px(3), px(54), px(30)); }
    QLineEdit* openRateEditor() {
        // Later calls return the same field, which stays in place once it has been opened.
        // Repeated taps therefore do not stack editors on top of each other.
        if (m_field) return m_field;
        m_field = new QLineEdit(m_rate, this);
        m_field->setObjectName(QStringLiteral("teamCommissionRate"));
        m_field->setAlignment(Qt::AlignCenter);
        m_field->setGeometry(rateRect());
        // The background is written with its alpha digits because it is a translucent tint; the
        // plain colour name would drop the alpha and make it opaque. The radius matches the box
        // painted before the editor opens.
        m_field->setStyleSheet(QStringLiteral("QLineEdit{color:%1;background:%2;border:1px solid %3;border-radius:%4px;font-weight:700;}")
                                   .arg(AppColors::primary().name(), ClientColors::fg(0.06).name(QColor::HexArgb),
                                        AppColors::primary().name())
                                   .arg(px(8)));
        // The text is passed on unchecked when Return is pressed; saveCommissionRate parses it and
        // reports invalid input. Leaving the field in another way does not save.
        QObject::connect(m_field, &QLineEdit::returnPressed, this, [this] {
            if (m_onRate && m_field) m_onRate(m_id, m_field->text());
        });
        m_field->show();
        m_field->setFocus();
        m_field->selectAll();
        return m_field;
    }

protected:
    // The rate's place is measured from the right edge, so it moves with the width. The open
    // editor has to be moved along, and the property tells others where the painted rate now sits,
    // as there is no child widget there before the first tap.
    void resizeEvent(QResizeEvent*) override {
        setProperty("rateRect", rateRect());
        if (m_field) m_field->setGeometry(rateRect());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The painted rate is not a widget, so the tap is matched against its rectangle. Only a
        // left-button release inside it opens the editor.
        if (e->button() == Qt::LeftButton && rateRect().contains(e->position().toPoint())) openRateEditor();
        QWidget::mouseReleaseEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppBorder::color(), 1));
        p.setBrush(ClientColors::elevated());
        // Moving the edges in by half a pixel centres the one-pixel border on whole pixels, which
        // keeps it sharp and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), px(14), px(14));
        const double pad = px(16);
        const QColor accent = AppColors::primary();
        const QRectF avatar(pad, pad, px(36), px(36));
        p.setPen(Qt::NoPen);
        p.setBrush(sheetAlpha(accent, 0.18));
        p.drawEllipse(avatar);
        p.setPen(accent);
        p.setFont(ui::TextStyle::of(14, 700).font());
        p.drawText(avatar, Qt::AlignCenter, m_letter);
        const QFont nameFont = ui::TextStyle::of(14, 700).font();
        p.setFont(nameFont);
        p.setPen(ClientColors::textPrimary());
        const QRect rate = rateRect();
        const double nameRight = rate.x() - px(8);
        // Once the editor exists it covers this place and shows the rate itself, so the box and
        // the number are no longer painted.
        if (!m_field) {
            p.setPen(QPen(AppBorder::color(), 1));
            p.setBrush(ClientColors::fg(0.04));
            p.drawRoundedRect(QRectF(rate).adjusted(0.5, 0.5, -0.5, -0.5), px(8), px(8));
            p.setPen(accent);
            p.setFont(ui::TextStyle::of(13, 700).font());
            p.drawText(rate, Qt::AlignCenter, m_rate);
        }
        // The name gets what lies between the avatar and the rate. At a width of 400, with px
        // leaving values unchanged, the rate starts at 312 and the name must end at 304; the
        // avatar ends at 52, so the box starts at 62 and is 242 wide. A very narrow card gives a
        // width of 0 instead of a negative one, and longer names are cut with an ellipsis.
        const QRectF nameBox(avatar.right() + px(10), pad, std::max(0.0, nameRight - avatar.right() - px(10)), px(36));
        p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(nameFont).elidedText(m_name, Qt::ElideRight, nameBox.width()));
        p.setFont(ui::TextStyle::of(13, 600).font());
        p.setPen(ClientColors::textSecondary());
        p.drawText(QRectF(rate.right() + px(4), pad, px(18), px(36)), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("%"));
        // The two figures.
        const double top = pad + px(36) + px(12);
        // Two equal cells with a gap of 12 between the side margins. At a width of 400 each is
        // (400 - 32 - 12) / 2 = 178 wide; they start at 16 and 206, and the second ends at 384,
        // exactly at the right margin.
        const double half = (width() - 2 * pad - px(12)) / 2;
        const std::array<std::pair<QString, QString>, 2> figures{{{QStringLiteral("Appuntamenti"), m_appt}, {QStringLiteral("Abbonamenti"), m_sub}}};
        for (int i = 0; i < 2; ++i) {
            const QRectF cell(pad + i * (half + px(12)), top, half, px(36));
            p.setFont(ui::TextStyle::of(11, 500).font());
            p.setPen(ClientColors::textSecondary());
            p.drawText(QRectF(cell.left(), cell.top(), cell.width(), px(16)), Qt::AlignLeft | Qt::AlignVCenter, figures[size_t(i)].first);
            p.setFont(ui::TextStyle::of(13, 700).font());
            p.setPen(ClientColors::textPrimary());
            p.drawText(QRectF(cell.left(), cell.top() + px(17), cell.width(), px(19)), Qt::AlignLeft | Qt::AlignVCenter,
                       figures[size_t(i)].second);
        }
        const double line = top + px(36) + px(12);
        p.fillRect(QRectF(pad, line, width() - 2 * pad, 1), AppBorder::color());
        const QRectF bottom(pad, line + px(10), width() - 2 * pad, px(18));
        p.setFont(ui::TextStyle::of(12, 500).font());
        p.setPen(ClientColors::textSecondary());
        p.drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, m_total);
        p.setFont(ui::TextStyle::of(12.5, 700).font());
        p.setPen(accent);
        p.drawText(bottom, Qt::AlignRight | Qt::AlignVCenter, m_due);
    }

private:
    QString m_name, m_letter, m_appt, m_sub, m_total, m_due, m_rate, m_id;
    std::function<void(QString, QString)> m_onRate;
    QPointer<QLineEdit> m_field;
};

// The commissions sheet: rebuilt from the zone's rows and period on every change of its own.
class CommissionsSheet : public TeamSheetSurface {
public:
    // The layout is created once and stays; rebuild only replaces its contents. The context is a
    // raw pointer, valid for as long as the guarded page is.
    CommissionsSheet(OwnerDashboardContext& ctx) : m_ctx(&ctx), m_host(ctx.page()) {
        setObjectName(QStringLiteral("teamCommissionsSheet"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
        rebuild();
    }

    // Throws away everything in the column and builds it again from the zone's state, so period
    // chips, cards and total always come from the same set of rows. Anything typed into an open
    // rate editor goes with its card. Without the page the state cannot be read, and the old
    // contents stay.
    void rebuild() {
        if (!m_host) return;
        ui::clear(m_column);
        TeamZoneState& s = state(*m_ctx);
        setProperty("period", s.period);
        QPointer<QWidget> self(this);
        m_column->addWidget(sheetHeader(QStringLiteral("Commissioni Trainer"), [self] {
            if (self) OverlayRoute::pop(self);
        }));
        auto* chipsRow = new QWidget();
        auto* ch = new QHBoxLayout(chipsRow);
        ch->setContentsMargins(px(20), 0, px(20), px(12));
        ui::spacing(ch, 8);
        ch->addWidget(sheetLabel(QStringLiteral("Periodo"), 12, 600, ClientColors::textSecondary()));
        for (const auto& [key, label] : commissionPeriods()) {
            const bool on = key == s.period;
            auto* chip = new TintedBox({on ? sheetAlpha(AppColors::primary(), 0.2) : ClientColors::fg(0.04), QColor(), 0, 999});
            chip->setObjectName(QStringLiteral("teamPeriodChip"));
            chip->setProperty("period", key);
            chip->setProperty("selected", on);
            auto* cl = new QHBoxLayout(chip);
            ui::padding(cl, 12, 6);
            cl->addWidget(sheetLabel(label, 12, 600, on ? AppColors::primary() : ClientColors::textSecondary()));
            const QString period = key;
            CommissionsSheet* sheet = this;
            QPointer<QWidget> guard(this);
            // The handler calls choose through the typed pointer, but only after the guarded
            // pointer to the same object has shown that the sheet still exists.
            chip->setOnTap([sheet, guard, period] {
                if (guard) sheet->choose(period);
            });
            ch->addWidget(chip);
        }
        ch->addStretch(1);
        auto* chipsScroll = new QScrollArea();
        chipsScroll->setWidgetResizable(true);
        chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        chipsScroll->setWidget(chipsRow);
        // The scroll area is fixed to the height of the chips plus a little room, so it scrolls
        // sideways and does not take height from the list below.
        chipsScroll->setFixedHeight(chipsRow->sizeHint().height() + px(4));
        ui::clearScrollArea(chipsScroll);
        m_column->addWidget(chipsScroll);
        m_column->addWidget(ui::hairline());
        // Without rows the sheet ends with the placeholder; the list and the total footer are not
        // built. The chips above remain, so another period can still be chosen.
        if (s.commissions.isEmpty()) {
            QLabel* empty = sheetLabel(QStringLiteral("Nessun dato"), 13, 400, ClientColors::textSecondary());
            empty->setObjectName(QStringLiteral("teamCommissionsEmpty"));
            empty->setAlignment(Qt::AlignCenter);
            empty->setMinimumHeight(px(120));
            m_column->addWidget(empty, 1);
            return;
        }
        auto* list = new QWidget();
        auto* lv = new QVBoxLayout(list);
        lv->setContentsMargins(px(20), px(20), px(20), px(20));
        ui::spacing(lv, 12);
        OwnerDashboardContext* c = m_ctx;
        QPointer<QWidget> host = m_host;
        double total = 0;
        for (const QJsonObject& row : s.commissions) {
            // The total is added up from the same rows as the cards: dues of 10.50 and 4.25 give
            // 14.75. A row without a numeric due adds 0.
            total += commissionNumber(row, "commission_due");
            // The callback captures the context and the page, not the sheet, so a save that has
            // been started can finish and report on the page after the sheet has closed.
            lv->addWidget(new CommissionCard(row, [c, host](QString id, QString text) {
                if (host) platform::runDetached(saveCommissionRate(*c, id, text));
            }));
        }
        auto* scroll = new QScrollArea();
        scroll->setObjectName(QStringLiteral("teamCommissionsList"));
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(list);
        ui::clearScrollArea(scroll);
        m_column->addWidget(scroll, 1);
        m_column->addWidget(ui::hairline());
        auto* footer = new QWidget();
        auto* fh = new QHBoxLayout(footer);
        fh->setContentsMargins(px(20), px(14), px(20), px(18));
        fh->addWidget(sheetLabel(QStringLiteral("Totale dovuto"), 13, 600, ClientColors::textSecondary()), 1);
        QLabel* sum = sheetLabel(commissionMoney(total, 2), 20, 800, AppColors::primary());
        sum->setObjectName(QStringLiteral("teamCommissionsTotal"));
        fh->addWidget(sum);
        m_column->addWidget(footer);
    }

    void choose(const QString& period) {
        // The period must be stored before the load starts, because loadCommissionPeriod drops an
        // answer whose period is not the one in the state. The rebuild marks the new chip at once,
        // with the previous rows shown until the answer arrives.
        state(*m_ctx).period = period;
        rebuild();
        QPointer<QWidget> self(this);
        CommissionsSheet* sheet = this;
        OwnerDashboardContext* c = m_ctx;
        // As with the shift button, the coroutine takes parameters and no captures, so its values
        // live in the frame. The raw sheet pointer is used only after its guarded twin has been
        // found alive.
        platform::runDetached([](OwnerDashboardContext* c, QPointer<QWidget> host, QPointer<QWidget> self, CommissionsSheet* sheet,
                                 QString period) -> QCoro::Task<void> {
            const bool applied = co_await loadCommissionPeriod(*c, period);
            // A failed or outdated load reports false and causes no rebuild. A newer request does
            // its own rebuild when its answer is applied.
            if (applied && host && self) sheet->rebuild();
        }(c, m_host, self, sheet, period));
    }

private:
    OwnerDashboardContext* m_ctx;
    QPointer<QWidget> m_host;
    QVBoxLayout* m_column;
};

std::function<QWidget*(const DialogRoute<bool>&)> commissionsSheetBuilder(OwnerDashboardContext* c) {
    return [c](const DialogRoute<bool>&) { return _buildCommissionsSheet(*c); };
}

}  // namespace

QWidget* _buildCommissionsSheet(OwnerDashboardContext& ctx) { return new CommissionsSheet(ctx); }

// Loads the rows of one period into the state and tells whether they were applied. The caller must
// have set the state's period to the same value beforehand. Errors are not reported: a missing
// service or a failed request gives false and leaves the present rows untouched.
QCoro::Task<bool> loadCommissionPeriod(OwnerDashboardContext& ctx, QString period) {
    QPointer<QWidget> host(ctx.page());
    // Numbers each request so that late answers can be recognised. If the user picks month,
    // another period and month again as requests 4, 5 and 6, the late answer to 4 has the right
    // period but the wrong number and is dropped. Comparing periods alone would let it through.
    const quint64 request = ++state(ctx).periodRequest;
    const std::shared_ptr<OwnerService> service = ownerServiceOf(ctx);
    QList<QJsonObject> rows;
    try {
        if (!service) co_return false;
        rows = co_await service->getCommissions(period);
    } catch (...) {
        co_return false;
    }
    if (!host) co_return false;
    TeamZoneState& s = state(ctx);
    // Only the answer of the period shown, and of its newest request, is applied.
    if (s.period != period || s.periodRequest != request) co_return false;
    s.commissions = rows;
    co_return true;
}

// Checks the typed rate, sends it and then updates the local copies. It is independent of the card
// that started it and reports by toast on the page.
QCoro::Task<void> saveCommissionRate(OwnerDashboardContext& ctx, QString trainerId, QString text) {
    QPointer<QWidget> host(ctx.page());
    const std::optional<double> rate = parseCommissionRate(text);
    // Text that cannot be parsed stops here, before any request is made.
    if (!rate) {
        if (host) showAppToast(host, QStringLiteral("Commissione non valida"), ToastOptions::errorIf(true));
        co_return;
    }
    const std::shared_ptr<OwnerService> service = ownerServiceOf(ctx);
    const double value = *rate;
    // The id and the parsed value are captured by copy, so the request depends neither on the card
    // nor on its text field.
    const auto request = [trainerId, value](OwnerService& s) { return s.setCommissionRate(trainerId, value); };
    const TeamRequestOutcome outcome = co_await teamRequest(service, request);
    const std::exception_ptr failure = outcome.error;
    if (!host) co_return;
    if (failure) {
        showAppToast(host, _teamErr(failure, QStringLiteral("Impossibile aggiornare la commissione")), ToastOptions::errorIf(true));
        co_return;
    }
    for (QJsonObject& row : state(ctx).commissions)
        if (commissionRowId(row) == trainerId) row.insert(QStringLiteral("commission_rate"), *rate);
    // The rate is kept in two places, the commission rows and the member, and both are updated
    // only after the service has accepted it. Whatever is built next from either shows the new
    // rate without a reload. A trainer who is not among the members is skipped.
    if (QJsonObject* m = memberById(ctx, trainerId)) m->insert(QStringLiteral("commission_rate"), *rate);
    showAppToast(host, QStringLiteral("Commissione aggiornata"));
}

// Always starts with the current month, whatever period was chosen before. The load is awaited
// before the sheet is built, so its first build already has the answer, and the sheet opens
// whether or not the load succeeded.
QCoro::Task<void> _showCommissionsModal(OwnerDashboardContext& ctx) {
    QPointer<QWidget> host(ctx.page());
    state(ctx).period = QStringLiteral("month");
    co_await loadCommissionPeriod(ctx, QStringLiteral("month"));
    if (!host) co_return;
    const AppSheetOptions options = teamSheetOptions(host, 0.85);
    const std::function<QWidget*(const DialogRoute<bool>&)> build = commissionsSheetBuilder(&ctx);
    co_await showAppBottomSheet<bool>(host, build, QColor(Qt::transparent), options);
    // Refreshes the page once the sheet is done, because a rate saved there has changed member
    // data that the page may be showing.
    if (host) ctx.refreshLayout();
}

}  // namespace team_zone
