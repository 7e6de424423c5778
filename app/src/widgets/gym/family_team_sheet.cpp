/*
 * Shows an owner who works in each of their gyms, one block per gym and one row per member, inside
 * a dialog with a single close button. The data comes from one request: _load stores either the
 * gym list or an error text and then calls rebuild, which throws away the body and draws it again
 * from that state. Rows of members who can be shared also carry gym chips, whose callback runs
 * _load again, so a change shows up in every block where that person appears. The wording of a row
 * is worked out by free functions that depend only on their arguments.
 */
#include "widgets/gym/family_team_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "services/owner_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/gym/team_gym_chips.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace family_team {

// Any value other than the two tested, an empty string included, reads as "Trainer".
QString roleLabel(const QString& role) {
    if (role == QLatin1String("nutritionist")) return QStringLiteral("Nutrizionista");
    if (role == QLatin1String("staff")) return QStringLiteral("Staff");
    return QStringLiteral("Trainer");
}

// Builds the line under a member's name as seen from one gym's block, so the same person reads
// differently in each. With gymName "A", gym_names A, B, C, here false and current_gym_name "B", a
// trainer gets "Trainer · anche in B, C · oggi in B"; in the block of B the line is "Trainer ·
// anche in A, C".
QString detailLine(const QJsonObject& member, const QString& gymName) {
    const QJsonValue roleValue = member.value(QLatin1String("role"));
    const QString role = roleLabel(roleValue.isString() ? roleValue.toString() : QStringLiteral("trainer"));
    // Comparing with QJsonValue(true) means a missing, null or non-boolean can_share counts as not
    // shareable.
    if (member.value(QLatin1String("can_share")) != QJsonValue(true)) return role + QStringLiteral(" · resta in ") + gymName;
    QStringList names;
    for (const QJsonValue& v : member.value(QLatin1String("gym_names")).toArray()) names.append(json::textOf(v));
    // The count is taken before gymName is filtered out, so a list holding just this gym, or no
    // list at all, ends here.
    if (names.size() < 2) return role + QStringLiteral(" · solo in ") + gymName;
    QStringList others;
    for (const QString& n : names)
        if (n != gymName) others.append(n);
    QString line = role + QStringLiteral(" · anche in ") + others.join(QStringLiteral(", "));
    const QJsonValue today = member.value(QLatin1String("current_gym_name"));
    // Today's gym is added only when it tells something new: not when the member is here, nor when
    // the name is missing or equals this block's gym.
    if (member.value(QLatin1String("here")) != QJsonValue(true) && today.isString() && today.toString() != gymName)
        line += QStringLiteral(" · oggi in ") + today.toString();
    return line;
}

QString avatarLetter(const QString& username) { return username.isEmpty() ? QStringLiteral("?") : username.left(1).toUpper(); }

}  // namespace family_team

namespace {

// Wrapping is on by default because most texts here are sentences; the username turns it off to
// stay on one line.
QLabel* familyText(const QString& text, double size, int weight, const QColor& color, bool wrap = true) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    l->setWordWrap(wrap);
    return l;
}

}  // namespace

// Sets up the fixed intro and an empty body, then draws the current state. It does not start the
// request: whoever creates the sheet must call _load.
FamilyTeamSheet::FamilyTeamSheet(core::ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("familyTeamSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(14));
    column->addWidget(familyText(QStringLiteral("Chi lavora in ogni tua palestra. Per trainer e nutrizionisti accendi le palestre in cui "
                                                "lavorano: possono essere anche solo alcune. Il punto segna dove sono oggi; cambiano sede "
                                                "dalla loro app. Lo staff resta della sua palestra."),
                                 13, 400, ClientColors::textSecondary()));
    auto* body = new QWidget();
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body);
    rebuild();
}

// Serves the first read, the retry button and the reload after a chip change. It never sets
// m_loading back to true, so on a later call the old content stays visible until the reply
// arrives. A failed reload replaces the list with the error, and a later success clears it.
QCoro::Task<void> FamilyTeamSheet::_load() {
    QPointer<FamilyTeamSheet> self(this);
    // The shared_ptr lives in the coroutine frame and keeps the service alive across the await.
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    std::optional<QList<QJsonObject>> reply;
    try {
        if (service) {
            QCoro::Task<QList<QJsonObject>> read = service->getFamilyTeam();
            reply = co_await std::move(read);
        }
    } catch (...) {
        // An exception leaves reply empty, just as a null service does, so both end in the same
        // error text. An empty list is still a reply and counts as success.
        reply.reset();
    }
    // The dialog may have been closed during the await; no member may be touched before this
    // check.
    if (!self) co_return;
    m_loading = false;
    if (reply) {
        m_gyms = *reply;
        m_error.reset();
    } else {
        m_error = QStringLiteral("Non riesco a caricare il team delle palestre.");
    }
    rebuild();
}

// Draws exactly one of three states: spinner, error with retry, or the gym list. Loading is tested
// first, so it wins over a stored error.
void FamilyTeamSheet::rebuild() {
    ui::clear(m_body);
    QPointer<FamilyTeamSheet> self(this);
    if (m_loading) {
        m_body->addWidget(new KitSpinner(22), 0, Qt::AlignHCenter);
        return;
    }
    if (m_error) {
        QLabel* error = familyText(*m_error, 13, 500, ClientColors::danger());
        error->setObjectName(QStringLiteral("familyTeamError"));
        m_body->addWidget(error);
        auto* retry = new AppActionButton(QStringLiteral("Riprova"), [self] {
            if (self) platform::runDetached(self->_load());
        });
        retry->setObjectName(QStringLiteral("familyTeamRetry"));
        m_body->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("familyTeamScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollBackground(scroll);
    auto* inner = new QWidget();
    auto* blocks = new QVBoxLayout(inner);
    blocks->setContentsMargins(0, 0, px(4), 0);
    blocks->setSpacing(px(16));
    for (const QJsonObject& gym : m_gyms) blocks->addWidget(_gymBlock(gym));
    // The scroll area stretches its content to the viewport; this takes up the spare height so
    // that short lists stay packed at the top.
    blocks->addStretch();
    scroll->setWidget(inner);
    // Must come after the blocks are added, since it measures them. Content 200 high gives a
    // minimum of 200 and no scrolling; content 900 high gives a minimum equal to the maximum,
    // px(480), and scrolls.
    scroll->setMinimumHeight(std::min(inner->sizeHint().height(), int(px(480))));
    scroll->setMaximumHeight(px(480));
    m_body->addWidget(scroll);
}

// The name shown in the heading, with its "Palestra" fallback, is also the one handed to the
// member rows, where detailLine compares it with the member's gym names.
QWidget* FamilyTeamSheet::_gymBlock(const QJsonObject& gym) {
    auto* block = new QWidget();
    block->setObjectName(QStringLiteral("familyTeamGym"));
    auto* col = new QVBoxLayout(block);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(6));
    const QJsonValue nameValue = gym.value(QLatin1String("gym_name"));
    const QString name = nameValue.isString() ? nameValue.toString() : QStringLiteral("Palestra");
    const bool current = gym.value(QLatin1String("is_current")) == QJsonValue(true);
    const QColor accent = AppColors::primary();
    auto* head = new QHBoxLayout();
    head->setSpacing(px(6));
    ui::TextStyle style = ui::TextStyle::of(10.5, 800, current ? accent : ClientColors::textSecondary());
    style.letterSpacing = 1.1;
    style.upperCase = true;
    QLabel* title = ui::text(name, style);
    title->setObjectName(QStringLiteral("familyTeamGymName"));
    head->addWidget(title);
    if (current) head->addWidget(ui::text(QStringLiteral("· la palestra in cui sei"), ui::TextStyle::of(10.5, 600, accent)));
    head->addStretch();
    col->addLayout(head);
    const QJsonArray members = gym.value(QLatin1String("members")).toArray();
    if (members.isEmpty()) col->addWidget(familyText(QStringLiteral("Nessuno"), 12.5, 400, ClientColors::textSecondary()));
    for (const QJsonValue& m : members) col->addWidget(_memberRow(m.toObject(), name));
    return block;
}

// Stacks the tinted tile with avatar, name and detail line over the optional chips. gymName only
// affects the detail line.
QWidget* FamilyTeamSheet::_memberRow(const QJsonObject& member, const QString& gymName) {
    auto* wrap = new QWidget();
    wrap->setObjectName(QStringLiteral("familyTeamMember"));
    auto* col = new QVBoxLayout(wrap);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(4));
    auto* tile = new TintedBox({ClientColors::fg(0.04), QColor(), 0, 10});
    auto* row = new QHBoxLayout(tile);
    ui::padding(row, 10, 8);
    ui::spacing(row, 10);
    const QString username = member.value(QLatin1String("username")).toString();
    const QColor accent = AppColors::primary();
    QLabel* letter = ui::text(family_team::avatarLetter(username), ui::TextStyle::of(13, 700, accent));
    letter->setObjectName(QStringLiteral("familyTeamInitial"));
    letter->setAlignment(Qt::AlignCenter);
    const QString picture = member.value(QLatin1String("profile_picture")).toString();
    // A missing or non-string picture reads as an empty string and is passed as nullopt, not as an
    // empty address.
    auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 15, NetImageSize::avatarSm,
                                 colors::withAlpha(accent, 0.15), letter);
    avatar->setFixedSize(px(30), px(30));
    row->addWidget(avatar);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    QLabel* name = familyText(username, 13.5, 600, ClientColors::textPrimary(), false);
    name->setObjectName(QStringLiteral("familyTeamUsername"));
    texts->addWidget(name);
    QLabel* detail = familyText(family_team::detailLine(member, gymName), 11.5, 400, ClientColors::textSecondary());
    detail->setObjectName(QStringLiteral("familyTeamDetail"));
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    col->addWidget(tile);
    // Same test as in detailLine, so chips never appear under a "resta in" line.
    if (member.value(QLatin1String("can_share")) == QJsonValue(true)) {
        QPointer<FamilyTeamSheet> self(this);
        // The reload clears the body that holds these chips, so nothing after the co_await may use
        // the captures.
        auto* chips = new TeamGymChips(m_container, member, [self]() -> QCoro::Task<void> {
            if (self) co_await self->_load();
        }, true);
        col->addWidget(chips);
    }
    return wrap;
}

// The container is passed on by pointer, not copied, and each later reload reads it again, so it
// must outlive the dialog.
QCoro::Task<void> showFamilyTeamSheet(QWidget* context, core::ProviderContainer& container) {
    core::ProviderContainer* ref = &container;
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [ref](const DialogRoute<bool>& route) -> QWidget* {
        auto* sheet = new FamilyTeamSheet(*ref);
        // Runs detached so that the dialog can open without waiting for the reply; the constructor
        // has already made the body that _load redraws.
        platform::runDetached(sheet->_load());
        const QColor accent = AppColors::primary();
        auto* leading = new TintedBox({colors::withAlpha(accent, 0.14), QColor(), 0, 9});
        leading->setFixedSize(px(30), px(30));
        auto* l = new QVBoxLayout(leading);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new AppGlyphIcon(AppIcons::users, 17, accent), 0, Qt::AlignCenter);
        auto* close = new AppActionButton(QStringLiteral("Chiudi"), [route] { route.pop(false); }, AppActionVariant::neutral);
        close->setObjectName(QStringLiteral("familyTeamClose"));
        AppDialogBoxOptions box;
        box.leading = leading;
        box.actions = {close};
        box.maxWidth = 560;
        auto* dialog = new AppDialogBox(QStringLiteral("Team delle palestre"), sheet, box);
        dialog->setObjectName(QStringLiteral("familyTeamDialog"));
        return dialog;
    };
    // The result is dropped, since the close button only ever pops false. build is a local of this
    // coroutine and so stays alive until the await ends.
    QCoro::Task<std::optional<bool>> shown = showAppDialogBox<bool>(context, build);
    co_await std::move(shown);
}
