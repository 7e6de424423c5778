// A team member's sheet from the dashboard, its owner-only sections (gyms of
// work, one-to-one rate) and actions (chat, shift right, credentials), and
// the team actions' result dialog.
#include "screens/owner/team/owner_team_zone.h"
#include "utils/number_text.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "providers/gym_providers.h"
#include "providers/owner_data_providers.h"
#include "providers/owner_service_provider.h"
#include "providers/pt_pack_service_provider.h"
#include "providers/staff_data_providers.h"
#include "screens/owner/dashboard/owner_dashboard_context.h"
#include "screens/owner/team/staff_roles_screen.h"
#include "services/client_service.h"
#include "services/owner_service.h"
#include "services/pt_pack_service.h"
#include "services/staff_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/form_field.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/secret_clipboard.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/gym/team_gym_chips.h"
#include "widgets/gym/team_member_sheet.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace team_zone {

namespace {

QColor memberAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// Reads a number that may not be there: no object, no such key or a value that is not a JSON
// number all give 0. A string such as "12" gives 0 as well, since nothing is parsed.
double memberNumber(const std::optional<QJsonObject>& o, const char* key) {
    if (!o) return 0;
    const QJsonValue v = o->value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : 0.0;
}

// The member's stored flag after a toggle (the old one after a failure).
QCoro::Task<bool> toggledShiftFlag(QPointer<QWidget> host, OwnerDashboardContext* c, QString memberId) {
    // The context is a plain pointer that cannot tell whether its page still exists, so host is
    // tested before each use of it, also after the await. The member is then looked up again,
    // because the list may have changed meanwhile, and a member no longer there gives false.
    if (!host) co_return false;
    co_await _toggleShiftPermission(*c, memberId);
    if (!host) co_return false;
    const QJsonObject* m = memberById(*c, memberId);
    co_return m && m->value(QLatin1String("can_manage_shifts")).toBool(false);
}

QCoro::Task<void> reloadIfShown(QPointer<QWidget> host, OwnerDashboardContext* c) {
    // TeamGymChips calls this through the row's callback, possibly after the page has closed; then
    // nothing is loaded and the context is not touched.
    if (host) co_await c->_loadAll(true);
}

// The question of a new username: its field and actions, built outside the coroutine that awaits it.
struct UsernameQuestion {
    QWidget* content = nullptr;
    AppDialogOptions<QString> options;
};

// Returns the dialog's content and options together, so the closures are made here and the
// coroutine just passes them on. The handlers reach the field through a QPointer, as they may run
// when it no longer exists.
UsernameQuestion usernameQuestion(const QString& username) {
    UsernameQuestion q;
    q.content = new QWidget();
    auto* v = new QVBoxLayout(q.content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(px(6));
    QLineEdit* field = formField(QStringLiteral("Nuovo username"), username);
    field->setObjectName(QStringLiteral("teamUsernameField"));
    v->addWidget(labelledField(QStringLiteral("Nuovo username"), field));
    v->addWidget(ui::text(QStringLiteral("Almeno 3 caratteri"), ui::TextStyle::of(11, 400, ClientColors::textSecondary())));
    QPointer<QLineEdit> edit(field);
    q.options.actionsBuilder = [edit](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("teamUsernameCancel"));
        auto* save = new AppActionButton(QStringLiteral("Salva"), [route, edit] {
            // The answer is trimmed here, so the length check and the comparison with the old name
            // in _changeTeamMemberUsername work on the text that would be sent.
            route.pop(edit ? edit->text().trimmed() : QString());
        }, AppActionVariant::primary);
        save->setObjectName(QStringLiteral("teamUsernameSave"));
        return QList<QWidget*>{cancel, save};
    };
    // Enter gives the same trimmed answer as "Salva". There is no route at hand here, so it closes
    // the overlay around the field and wraps the text as a QString in a QVariant, matching the
    // dialog's result type.
    QObject::connect(field, &QLineEdit::returnPressed, field, [edit] {
        if (edit) OverlayRoute::pop(edit, QVariant::fromValue(edit->text().trimmed()));
    });
    // The field is not in a window yet, so the focus is asked for on the next turn of the event
    // loop. Having the field as context also drops the call if the field is deleted first.
    QTimer::singleShot(0, field, [edit] {
        if (edit) edit->setFocus();
    });
    return q;
}

// The rate editor: its field, its buttons and its saving flag.
class SessionRateEditor : public QWidget {
public:
    // Builds the controls, then fills them from the member's stored rate. The page is kept as a
    // QPointer beside the plain context pointer, because the page's life tells whether the context
    // may still be used.
    SessionRateEditor(OwnerDashboardContext& ctx, QString memberId) : m_ctx(&ctx), m_host(ctx.page()), m_id(std::move(memberId)) {
        setObjectName(QStringLiteral("teamRateEditor"));
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(px(4));
        v->addWidget(ui::text(QStringLiteral("Tariffa 1-a-1 (€/h)"), ui::TextStyle::of(12, 700, ClientColors::textPrimary())));
        QLabel* sub = ui::text(QStringLiteral("La palestra decide la tariffa delle sessioni 1-a-1 dei suoi trainer"),
                               ui::TextStyle::of(11, 400, ClientColors::textSecondary()));
        sub->setWordWrap(true);
        v->addWidget(sub);
        v->addSpacing(px(4));
        auto* row = new QHBoxLayout();
        ui::spacing(row, 8);
        // Read once to fill the field: a rate of 35 appears as 35.00, and a member without one
        // gets an empty field with "non impostata" as the hint.
        const std::optional<double> rate = currentRate();
        auto* prefix = ui::text(QStringLiteral("€ "), ui::TextStyle::of(13, 600, ClientColors::textSecondary()));
        row->addWidget(prefix);
        m_field = formField(rate ? number_text::fixed(0, 2) : QStringLiteral("non impostata"),
                            rate ? number_text::fixed(*rate, 2) : QString());
        m_field->setObjectName(QStringLiteral("teamRateField"));
        // Only a hint to on-screen keyboards. Other text can still be typed or pasted, which is
        // why submit() parses the field.
        m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        row->addWidget(m_field, 1);
        row->addWidget(ui::text(QStringLiteral("/h"), ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
        m_save = new AppActionButton(QStringLiteral("Salva"), [this] { submit(); }, AppActionVariant::primary);
        m_save->setObjectName(QStringLiteral("teamRateSave"));
        row->addWidget(m_save);
        m_remove = new AppActionIconButton(AppIcons::trash, [this] {
            m_field->clear();
            platform::runDetached(save(std::nullopt));
        }, AppIconButtonLook{false, true});
        m_remove->setObjectName(QStringLiteral("teamRateRemove"));
        m_remove->setTip(QStringLiteral("Rimuovi tariffa"));
        row->addWidget(m_remove);
        v->addLayout(row);
        QObject::connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(); });
        // Must follow the creation of the field and both buttons, since refresh() uses all three
        // pointers.
        refresh();
    }

    // Reached from the button and from Enter. Text that cannot be read as a rate stops here with a
    // toast and leaves the field as typed. A valid input is passed on as it is, and one without a
    // rate has the same effect as removing it.
    void submit() {
        const RateInput input = parseSessionRate(m_field->text());
        if (!input.valid) {
            showAppToast(this, QStringLiteral("Tariffa non valida"), ToastOptions::errorIf(true));
            return;
        }
        platform::runDetached(save(input.rate));
    }

    QCoro::Task<void> save(std::optional<double> rate) {
        // Enter still reaches submit() while the button is disabled, so the flag is what keeps a
        // second request from starting.
        if (m_saving) co_return;
        m_saving = true;
        refresh();
        // From here on the coroutine uses local copies, because the sheet can be closed before the
        // answer comes. If the editor is gone but the page is still there, the member is updated
        // and the toast shown; only the editor's own redraw is left out.
        QPointer<SessionRateEditor> self(this);
        QPointer<QWidget> host = m_host;
        OwnerDashboardContext* ctx = m_ctx;
        const std::shared_ptr<PtPackService> service = ctx->container().read(ptPackServiceProvider);
        const QString id = m_id;
        const auto request = [id, rate](PtPackService& s) { return s.setTrainerSessionRate(id, rate); };
        // A failed request comes back in outcome.error, so the code below handles both results in
        // one place.
        const TeamRequestOutcome outcome = co_await teamRequest(service, request);
        const std::exception_ptr failure = outcome.error;
        if (!failure && host) {
            // The list in memory is changed before the reload, so that the refresh() below already
            // finds the new rate. A removed rate is stored as null, which currentRate() reads as
            // none.
            if (QJsonObject* m = memberById(*ctx, id))
                m->insert(QStringLiteral("session_rate"), rate ? QJsonValue(*rate) : QJsonValue(QJsonValue::Null));
            showAppToast(host, rate ? QStringLiteral("Tariffa 1-a-1 aggiornata: ") + _eurLabel(*rate) + QStringLiteral("/h")
                                    : QStringLiteral("Tariffa 1-a-1 rimossa"));
            // Not awaited: the editor becomes usable again without waiting for the whole dashboard
            // to load.
            platform::runDetached(ctx->_loadAll(true));
        } else if (failure && host) {
            showAppToast(host, _teamErr(failure, QStringLiteral("Impossibile aggiornare la tariffa")), ToastOptions::errorIf(true));
        }
        if (!self) co_return;
        // Cleared before refresh(), which takes the button's label and the actions from this flag.
        m_saving = false;
        refresh();
    }

    bool saving() const { return m_saving; }

private:
    // Looks the rate up in the dashboard's list each time and keeps no copy, so a reload is picked
    // up. A missing member, a missing value or null gives no rate, while a stored 0 is a rate and
    // keeps the remove button visible.
    std::optional<double> currentRate() const {
        if (!m_host) return std::nullopt;
        const QJsonObject* m = memberById(*m_ctx, m_id);
        if (!m || !m->value(QLatin1String("session_rate")).isDouble()) return std::nullopt;
        return m->value(QLatin1String("session_rate")).toDouble();
    }
    // Brings the controls in line with the saving flag and the stored rate. While saving, the
    // remove icon has an empty action; afterwards it gets its action back. The hint is touched
    // only when the field is empty, and typed text is never replaced.
    void refresh() {
        setProperty("saving", m_saving);
        m_save->setLabel(m_saving ? QStringLiteral("…") : QStringLiteral("Salva"));
        m_save->setEnabledOverride(!m_saving);
        m_remove->setVisible(currentRate().has_value());
        m_remove->setOnPressed(m_saving ? std::function<void()>() : std::function<void()>([this] {
            m_field->clear();
            platform::runDetached(save(std::nullopt));
        }));
        if (m_field->text().isEmpty())
            m_field->setPlaceholderText(currentRate() ? QStringLiteral("0.00") : QStringLiteral("non impostata"));
    }

    OwnerDashboardContext* m_ctx;
    QPointer<QWidget> m_host;
    QString m_id;
    // These three have no initial value: the constructor sets them before its first refresh(), and
    // nothing may call refresh() earlier.
    QLineEdit* m_field;
    AppActionButton* m_save;
    AppActionIconButton* m_remove;
    bool m_saving = false;
};

QWidget* _sessionRateEditor(OwnerDashboardContext& ctx, const QString& memberId) { return new SessionRateEditor(ctx, memberId); }

QWidget* _teamScopeRow(OwnerDashboardContext& ctx, const QJsonObject& member) {
    auto* box = new TintedBox({ClientColors::fg(0.03), AppBorder::color(), 1, 12});
    box->setObjectName(QStringLiteral("teamScopeRow"));
    auto* v = new QVBoxLayout(box);
    ui::padding(v, 14, 12);
    v->setSpacing(px(4));
    v->addWidget(ui::text(QStringLiteral("Palestre in cui lavora"), ui::TextStyle::of(13, 700, ClientColors::textPrimary())));
    QLabel* line = ui::text(teamScopeLine(member), ui::TextStyle::of(11.5, 400, ClientColors::textSecondary()));
    line->setObjectName(QStringLiteral("teamScopeLine"));
    line->setWordWrap(true);
    v->addWidget(line);
    v->addSpacing(px(4));
    // The chips can report a change after the page has gone. The callback therefore carries the
    // guarded page with the plain context pointer, and reloadIfShown tests the first before using
    // the second.
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    v->addWidget(new TeamGymChips(ctx.container(), member, [host, c] { return reloadIfShown(host, c); }));
    return box;
}

// Closes the sheet holding `inside`, then runs the action.
std::function<void()> closingThen(QPointer<QWidget> sheet, std::function<void()> action) {
    // The order matters: the sheet is closed first, so a dialog or page opened by the action does
    // not come up while the sheet is still the open one. If the sheet has already gone, the action
    // runs all the same.
    return [sheet, action] {
        if (sheet) OverlayRoute::pop(sheet);
        action();
    };
}

// Built outside the coroutine: GCC mis-handles capturing lambdas made inside one.
AppDialogOptions<bool> resultDialogOptions(QWidget* leading) {
    AppDialogOptions<bool> options;
    options.leading = leading;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* ok = new AppActionButton(QStringLiteral("OK"), [route] { route.pop(true); }, AppActionVariant::neutral);
        ok->setObjectName(QStringLiteral("teamResultOk"));
        return QList<QWidget*>{ok};
    };
    return options;
}

// Waits until the dialog is closed, though _showTeamResult runs it detached. The arguments are
// values because that caller returns while the dialog is still open.
QCoro::Task<void> showResultDialog(QPointer<QWidget> host, QString message, bool isError) {
    if (!host) co_return;
    const QColor color = isError ? ClientColors::danger() : ClientColors::success();
    // An icon button used as a picture: it has no action, and the attribute below makes it ignore
    // the mouse so that it does not react like a button.
    auto* leading = new AppActionIconButton(isError ? AppIcons::close : AppIcons::tickCircle, {},
                                            AppIconButtonLook{false, true, false, false, color});
    leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    leading->setButtonSize(24);
    leading->setIconSize(20);
    leading->setObjectName(isError ? QStringLiteral("teamResultFailure") : QStringLiteral("teamResultSuccess"));
    QLabel* body = ui::text(message, ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
    body->setObjectName(QStringLiteral("teamResultMessage"));
    body->setWordWrap(true);
    AppDialogOptions<bool> options = resultDialogOptions(leading);
    const QString title = isError ? QStringLiteral("Operazione non riuscita") : QStringLiteral("Fatto");
    co_await showAppDialog<bool>(host, title, body, options);
}

// The team dialogs' card: white (light) or the dark surface, 460 px at most, corners of 20.
class TeamDialogCard : public QWidget {
public:
    TeamDialogCard() {
        setMaximumWidth(px(460));
        // The smaller of the two is px(320), so the card can shrink to that on a narrow window and
        // grows no wider than px(460).
        setMinimumWidth(std::min(px(460), px(320)));
    }
    // Asks for the full width whatever the content needs, and leaves the height to the layout. A
    // short text therefore does not make a narrow card.
    QSize sizeHint() const override { return QSize(px(460), QWidget::sizeHint().height()); }

protected:
    // The widget paints its own rounded background, without an outline; the area outside the
    // corners is left unpainted.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::isLight() ? QColor(Qt::white) : QColor(0x12, 0x12, 0x12));
        p.drawRoundedRect(QRectF(rect()), px(20), px(20));
    }
};

QWidget* teamCheckTile() {
    auto* tile = new TintedBox({memberAlpha(AppColors::primary(), 0.18), QColor(), 0, 10});
    // The sizes belong together: 36 less a margin of 8 on both sides leaves 20, the size of the
    // button inside, which holds an icon of 18.
    tile->setFixedSize(px(36), px(36));
    auto* tl = new QVBoxLayout(tile);
    tl->setContentsMargins(px(8), px(8), px(8), px(8));
    auto* check = new AppActionIconButton(AppIcons::tickCircle, {}, AppIconButtonLook{false, true, false, false, AppColors::primary()});
    check->setAttribute(Qt::WA_TransparentForMouseEvents);
    check->setButtonSize(20);
    check->setIconSize(18);
    tl->addWidget(check);
    return tile;
}

}  // namespace

// Gives other code the card as a plain QWidget, since its class is private to this file. It has no
// parent yet; the caller fills it and presents it.
QWidget* newTeamDialogCard(const QString& objectName) {
    auto* card = new TeamDialogCard();
    card->setObjectName(objectName);
    return card;
}

// Builds the frame of a dialog with a check mark and returns the places still to be filled: titles
// beside the tile, and column for what goes below the head. Both layouts already belong to the
// card.
TeamCheckDialog newTeamCheckDialog(const QString& objectName) {
    TeamCheckDialog dialog;
    dialog.card = newTeamDialogCard(objectName);
    dialog.column = new QVBoxLayout(dialog.card);
    ui::padding(dialog.column, 24);
    dialog.column->setSpacing(0);
    auto* head = new QHBoxLayout();
    ui::spacing(head, 12);
    head->addWidget(teamCheckTile(), 0, Qt::AlignTop);
    dialog.titles = new QVBoxLayout();
    dialog.titles->setSpacing(px(2));
    head->addLayout(dialog.titles, 1);
    dialog.column->addLayout(head);
    return dialog;
}

// Returns at once and leaves the dialog to run by itself. Once the page has gone the result is
// dropped without a message.
void _showTeamResult(OwnerDashboardContext& ctx, const QString& message, bool isError) {
    QPointer<QWidget> host(ctx.page());
    if (!host) return;
    platform::runDetached(showResultDialog(host, message, isError));
}

// Gathers what the sheet shows and the actions it offers, then opens it. An unknown id opens
// nothing.
void _showTrainerDetailSheet(OwnerDashboardContext& ctx, const QString& memberId) {
    const QJsonObject* found = memberById(ctx, memberId);
    if (!found) return;
    // A copy, because the pointer leads into the dashboard's list, which a reload may replace
    // while the sheet is open.
    const QJsonObject member = *found;
    const std::optional<QJsonObject> commission = _commissionFor(member, state(ctx).commissions);
    TeamMemberSheetInputs in;
    in.id = memberId;
    in.username = member.value(QLatin1String("username")).toString();
    // A member without a role in text form is treated as a trainer, and so also gets the rate
    // editor below.
    in.role = member.value(QLatin1String("role")).isString() ? member.value(QLatin1String("role")).toString() : QStringLiteral("trainer");
    if (member.value(QLatin1String("profile_picture")).isString())
        in.profilePicture = member.value(QLatin1String("profile_picture")).toString();
    in.commissionRate = member.value(QLatin1String("commission_rate")).toDouble(0);
    // The commission may be absent for this member; memberNumber then gives 0 for these figures.
    in.totalRevenue = memberNumber(commission, "total_revenue");
    in.commissionDue = memberNumber(commission, "commission_due");
    in.clientCount = qint64(memberNumber(commission, "client_count"));
    in.apptCount = qint64(memberNumber(commission, "appt_count"));
    in.apptRevenue = memberNumber(commission, "appt_revenue");
    in.subCount = qint64(memberNumber(commission, "sub_count"));
    in.subRevenue = memberNumber(commission, "sub_revenue");
    in.canManageShifts = member.value(QLatin1String("can_manage_shifts")).toBool(false);
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 480;
    options.isScrollControlled = true;
    // Needs the options above it, as the sheet's layout has to match the way it will be presented.
    in.wide = sheetShowsCentred(ctx.page(), options);
    const bool severalGyms = ctx.container().read(ownerGymsProvider).size() >= 2;
    // Choosing gyms makes sense from two upwards, so with 0 or 1 the row is left out; it is also
    // left out for the staff role. The rate editor is stricter and goes to trainers alone.
    if (in.role != QLatin1String("staff") && severalGyms) in.gymScope = _teamScopeRow(ctx, member);
    if (in.role == QLatin1String("trainer")) in.rateEditor = _sessionRateEditor(ctx, memberId);
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    in.onToggleShifts = [host, c, memberId] { return toggledShiftFlag(host, c, memberId); };
    // The callbacks are made before the sheet exists, so they share this empty holder, which the
    // builder fills once the sheet is created.
    auto sheetHolder = std::make_shared<QPointer<QWidget>>();
    const QString username = in.username;
    const QString role = in.role;
    const std::optional<QString> picture = in.profilePicture;
    // Wraps an action so that it closes the sheet first. The holder is read when the button is
    // pressed, not when the wrapper is made; read now, it would still be empty.
    const auto closing = [sheetHolder](std::function<void()> action) {
        return [sheetHolder, action] { closingThen(*sheetHolder, action)(); };
    };
    in.onChat = closing([host, c, memberId, username, picture] {
        // The context is used only if the page is still there. The name and picture are those of
        // the moment the sheet was opened.
        if (host) platform::runDetached(_openChatWithTrainer(*c, memberId, username, picture));
    });
    in.onResetPassword = closing([host, c, memberId, username, role] {
        if (host) platform::runDetached(_resetTeamMemberPassword(*c, memberId, username, role));
    });
    in.onChangeUsername = closing([host, c, memberId, username] {
        if (host) platform::runDetached(_changeTeamMemberUsername(*c, memberId, username));
    });
    in.onManageRoles = closing([host, c] {
        if (host) platform::runDetached(openStaffRolesScreen(host, c->container()));
    });
    in.onClose = [sheetHolder] {
        if (*sheetHolder) OverlayRoute::pop(*sheetHolder);
    };
    core::ProviderContainer* container = &ctx.container();
    // Moves the inputs out of in, which must not be read after this line. The shared pointer lets
    // the builder be copied, as std::function requires, without copying the inputs.
    auto shared = std::make_shared<TeamMemberSheetInputs>(std::move(in));
    std::function<QWidget*(const DialogRoute<bool>&)> build = [container, shared, sheetHolder](const DialogRoute<bool>&) {
        auto* sheet = new TeamMemberSheet(*container, *shared);
        *sheetHolder = sheet;
        return sheet;
    };
    platform::runDetached(showAppBottomSheet<bool>(ctx.page(), build, QColor(Qt::transparent), options));
}

// Asks the backend to reverse the shift permission and changes the list in memory only after it
// agrees, so a refusal needs nothing undone.
QCoro::Task<void> _toggleShiftPermission(OwnerDashboardContext& ctx, QString memberId) {
    if (memberId.isEmpty() || !memberById(ctx, memberId)) co_return;
    QPointer<QWidget> host(ctx.page());
    const QJsonObject before = *memberById(ctx, memberId);
    // A missing flag counts as false, so the first toggle of such a member asks for true.
    const bool next = !before.value(QLatin1String("can_manage_shifts")).toBool(false);
    const QString username = before.value(QLatin1String("username")).toString();
    const std::shared_ptr<OwnerService> service = ctx.container().read(ownerServiceProvider);
    const auto request = [memberId, next](OwnerService& s) { return s.setShiftPermission(memberId, next); };
    const TeamRequestOutcome outcome = co_await teamRequest(service, request);
    const std::exception_ptr failure = outcome.error;
    // Before any use of ctx: it is a reference, and once the page has gone it may no longer lead
    // anywhere.
    if (!host) co_return;
    if (failure) {
        _showTeamResult(ctx, _teamErr(failure, QStringLiteral("Impossibile aggiornare il permesso")), true);
        co_return;
    }
    // Looked up again instead of keeping the pointer from before the request, since the list may
    // have been replaced while it ran.
    if (QJsonObject* m = memberById(ctx, memberId)) m->insert(QStringLiteral("can_manage_shifts"), next);
    ctx.refreshLayout();
    // Makes the approved trainers be read again, so what depends on that provider does not keep
    // the old flag.
    ctx.container().invalidate(ownerApprovedTrainersProvider);
    _showTeamResult(ctx, next ? username + QStringLiteral(" ora può gestire i turni") : QStringLiteral("Permesso turni revocato a ") + username,
                    false);
}

QCoro::Task<void> _openChatWithTrainer(OwnerDashboardContext& ctx, QString memberId, QString username,
                                       std::optional<QString> picture) {
    QPointer<QWidget> host(ctx.page());
    const std::shared_ptr<ClientService> service = ctx.container().read(clientServiceProvider);
    // Taken before the first await, so that opening the chat no longer goes through ctx.
    core::ProviderContainer* container = &ctx.container();
    QJsonObject conversation;
    try {
        // Thrown inside the try, so a missing service ends in the same toast as a failed request.
        if (!service) throw std::runtime_error("Servizio non disponibile");
        const QJsonArray list = co_await service->getConversations(false);
        for (const QJsonValue& v : list) {
            const QJsonObject o = v.toObject();
            // The id is compared as text and the first match wins. A match has at least its
            // other_user_id key, so an empty object after the loop means that none was found.
            if (json::textOf(o.value(QLatin1String("other_user_id"))) == memberId) {
                conversation = o;
                break;
            }
        }
    } catch (...) {
        if (host) showAppToast(host, QStringLiteral("Errore apertura chat: ") + apiErrorText(std::current_exception()), ToastOptions::errorIf(true));
        co_return;
    }
    if (conversation.isEmpty())
        conversation = QJsonObject{{QStringLiteral("id"), QString()},
                                   {QStringLiteral("other_user_id"), memberId},
                                   {QStringLiteral("other_user_name"), username},
                                   {QStringLiteral("other_user_profile_picture"), picture ? QJsonValue(*picture) : QJsonValue(QJsonValue::Null)}};
    if (!host) co_return;
    co_await showChatSheet(host, *container, conversation);
}

QCoro::Task<void> _changeTeamMemberUsername(OwnerDashboardContext& ctx, QString memberId, QString username) {
    QPointer<QWidget> host(ctx.page());
    if (!host) co_return;
    UsernameQuestion question = usernameQuestion(username);
    QWidget* content = question.content;
    AppDialogOptions<QString> options = question.options;
    const QString title = QStringLiteral("Cambia username");
    const std::optional<QString> next = co_await showAppDialog<QString>(host, title, content, options);
    // No answer means the dialog was dismissed, which ends here without a message. The page may
    // also have closed while the question was open.
    if (!next || !host) co_return;
    // Counted after trimming, so spaces around the name do not help: "ab" is refused and "abc"
    // goes on. Enter and "Salva" both arrive here, as neither checks the length itself.
    if (next->size() < 3) {
        _showTeamResult(ctx, QStringLiteral("Username troppo corto (min 3 caratteri)"), true);
        co_return;
    }
    // An unchanged name ends quietly, with no request and no result dialog.
    if (*next == username) co_return;
    const std::shared_ptr<StaffService> service = ctx.container().read(staffServiceProvider);
    const QString chosen = *next;
    const auto request = [memberId, chosen](StaffService& s) { return s.changeMemberUsername(memberId, chosen); };
    const TeamRequestOutcome outcome = co_await teamRequest(service, request);
    const std::exception_ptr failure = outcome.error;
    if (!host) co_return;
    if (failure) {
        _showTeamResult(ctx, _teamErr(failure, QStringLiteral("Impossibile cambiare username")), true);
        co_return;
    }
    // Awaited here, so the list already has the new name when the result appears. It is a second
    // wait, hence the second test of host.
    co_await ctx._loadAll(true);
    if (!host) co_return;
    _showTeamResult(ctx, QStringLiteral("Username aggiornato: @") + *next, false);
}

// Asks for confirmation, requests a new password and passes it on to the credentials dialog.
// Nothing is written to the dashboard's list, so there is no reload.
QCoro::Task<void> _resetTeamMemberPassword(OwnerDashboardContext& ctx, QString memberId, QString username, QString role) {
    QPointer<QWidget> host(ctx.page());
    if (!host) co_return;
    ConfirmDialogOptions options;
    options.confirmLabel = QStringLiteral("Conferma");
    options.cancelLabel = QStringLiteral("Annulla");
    const QString title = QStringLiteral("Reimposta password");
    const QString message = QStringLiteral("Generare una nuova password temporanea per ") + username +
                            QStringLiteral("? Dovrà cambiarla al primo accesso e le sessioni attive verranno disconnesse.");
    const std::optional<bool> yes = co_await showConfirmDialog(host, title, message, options);
    // A dialog closed without an answer counts as a no.
    if (!host || !yes.value_or(false)) co_return;
    const std::shared_ptr<StaffService> service = ctx.container().read(staffServiceProvider);
    QString password;
    std::exception_ptr failure;
    try {
        if (!service) throw std::runtime_error("Servizio non disponibile");
        const QJsonObject reply = co_await service->resetMemberPassword(memberId);
        const QJsonValue p = reply.value(QLatin1String("temporary_password"));
        password = p.isUndefined() || p.isNull() ? QString() : json::textOf(p);
    } catch (...) {
        // Kept for later, so that the page is tested first and the failure is then reported like
        // those of the other actions.
        failure = std::current_exception();
    }
    if (!host) co_return;
    if (failure) {
        _showTeamResult(ctx, _teamErr(failure, QStringLiteral("Impossibile reimpostare la password")), true);
        co_return;
    }
    // The username stands both as the name under the title and as the value to copy. Title and
    // subtitle are given, so the dialog does not use its wording for a new account.
    _showCredentialsDialog(ctx, username, password, role, username, QStringLiteral("Password reimpostata"),
                           QStringLiteral("Consegna la nuova password — dovrà cambiarla al primo accesso."));
}

namespace {

// One labelled value with its copy button. The host is where the toast appears and not the parent
// of the box, which the caller places in its own layout.
QWidget* _credentialField(QWidget* host, const QString& label, const QString& value) {
    auto* box = new TintedBox({ClientColors::fg(0.03), AppBorder::color(), AppBorder::width(), 10});
    box->setObjectName(QStringLiteral("teamCredentialField"));
    box->setProperty("label", label);
    auto* h = new QHBoxLayout(box);
    ui::padding(h, 12, 8);
    ui::spacing(h, 8);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    QLabel* l = ui::text(label.toUpper(), ui::TextStyle::of(10, 600, ClientColors::textSecondary()));
    // font() gives the label's present font; a copy is changed and set back, which keeps the size
    // and weight chosen above.
    QFont lf = l->font();
    lf.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    l->setFont(lf);
    texts->addWidget(l);
    QLabel* v = ui::text(value, ui::TextStyle::of(14, 600, ClientColors::textPrimary()));
    QFont mono = v->font();
    // Tries the named family, then the generic one; the style hint steers Qt to a fixed-width font
    // if neither is found. Even widths help in telling similar characters apart.
    mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    v->setFont(mono);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->setObjectName(QStringLiteral("teamCredentialValue"));
    texts->addWidget(v);
    h->addLayout(texts, 1);
    QPointer<QWidget> where(host);
    // The closure has its own copy of the value, so copying does not depend on the label. The
    // toast is skipped if the page has gone, but the value still reaches the clipboard.
    auto* copy = new AppActionIconButton(AppIcons::copy, [where, label, value] {
        copySecretToClipboard(value);
        if (where) showAppToast(where, label + QStringLiteral(" copiato"));
    }, AppIconButtonLook{false, true});
    copy->setObjectName(QStringLiteral("teamCredentialCopy"));
    copy->setTip(QStringLiteral("Copia ") + label);
    h->addWidget(copy, 0, Qt::AlignVCenter);
    return box;
}

}  // namespace

// Shows a username and password to hand over. An empty title or subtitle selects the wording for a
// new account, so callers with another occasion pass their own, as the password reset does.
void _showCredentialsDialog(OwnerDashboardContext& ctx, const QString& displayName, const QString& password, const QString& role,
                            const QString& username, const QString& title, const QString& subtitle) {
    QPointer<QWidget> host(ctx.page());
    if (!host) return;
    const TeamCheckDialog dialog = newTeamCheckDialog(QStringLiteral("teamCredentialsDialog"));
    QWidget* card = dialog.card;
    QVBoxLayout* v = dialog.column;
    QVBoxLayout* texts = dialog.titles;
    QLabel* t = ui::text(title.isEmpty() ? QStringLiteral("Account ") + credentialsRoleLabel(role) + QStringLiteral(" creato") : title,
                         ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
    t->setObjectName(QStringLiteral("teamCredentialsTitle"));
    texts->addWidget(t);
    QLabel* name = ui::text(displayName, ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    name->setObjectName(QStringLiteral("teamCredentialsName"));
    texts->addWidget(name);
    v->addSpacing(px(16));
    QLabel* sub = ui::text(subtitle.isEmpty() ? QStringLiteral("Salva o passa subito queste credenziali — la password non sarà più visibile.")
                                              : subtitle,
                           ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    sub->setObjectName(QStringLiteral("teamCredentialsSubtitle"));
    sub->setWordWrap(true);
    v->addWidget(sub);
    v->addSpacing(px(16));
    v->addWidget(_credentialField(host, QStringLiteral("Username"), username));
    v->addSpacing(px(8));
    v->addWidget(_credentialField(host, QStringLiteral("Password"), password));
    v->addSpacing(px(16));
    auto* buttons = new QHBoxLayout();
    ui::spacing(buttons, 8);
    QPointer<QWidget> where(host);
    // Copies both values as one text and leaves the dialog open, so the single values can still be
    // copied afterwards.
    auto* copyAll = new AppActionButton(QStringLiteral("Copia tutto"), [where, username, password] {
        copySecretToClipboard(credentialsText(username, password));
        if (where) showAppToast(where, QStringLiteral("Credenziali copiate"));
    });
    copyAll->setObjectName(QStringLiteral("teamCredentialsCopyAll"));
    copyAll->setIcon(AppIcons::copy);
    copyAll->setTone(AppColors::primary(), AppToneStyle::outlined);
    // The card is what gets closed, so it is guarded by itself; the page guard above serves the
    // toasts.
    QPointer<QWidget> self(card);
    auto* done = new AppActionButton(QStringLiteral("Fatto"), [self] {
        if (self) OverlayRoute::pop(self);
    }, AppActionVariant::primary);
    done->setObjectName(QStringLiteral("teamCredentialsDone"));
    buttons->addWidget(copyAll, 1);
    buttons->addWidget(done, 1);
    v->addLayout(buttons);
    // Comes last, when the card is complete, because until now it was not on screen and had no
    // parent.
    dialog_detail::presentModal(dialog_detail::hostFor(host), card, false);
}

}  // namespace team_zone
