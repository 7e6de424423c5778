/*
 * Builds the sheet for one team member: a fixed header above a scrolling list of sections, chosen
 * by role and figures. Nearly everything is read once from m_in while the constructor runs; the
 * role chips alone are redrawn later, whenever staffRolesProvider changes or a role save starts or
 * ends. Chat, password, username, closing and role management are passed on to callbacks in m_in.
 * The two changes made in place, toggleRole and toggleShifts, are coroutines that mark themselves
 * busy before waiting and check a QPointer afterwards, because the sheet can be closed meanwhile.
 */
#include "widgets/gym/team_member_sheet.h"
#include "utils/number_text.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "models/staff_permissions.h"
#include "providers/staff_permissions_provider.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/staff_roles_kit.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainterPath>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Turns an amount into whole cents for number_text::price. The small nudge away from zero corrects
// halves that binary fractions store slightly too low: 1.005 * 100 gives 100.49999999999999, which
// would round to 100, but with 1e-9 added it rounds to 101. Negative amounts are nudged downwards,
// so -1.005 gives -101.
QString memberSheetEur(double amount) {
    const qint64 c = qint64(std::round(amount * 100.0 + (amount >= 0 ? 1e-9 : -1e-9)));
    return number_text::price(c);
}

QLabel* teamSheetText(const QString& text, double size, int weight, const QColor& color) {
    return ui::text(text, ui::TextStyle::of(size, weight, color));
}

// The sheet's surface: all corners rounded when wide, the top ones otherwise.
class MemberSheetSurface : public QWidget {
public:
    explicit MemberSheetSurface(bool wide) : m_wide(wide) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = px(20);
        QPainterPath path;
        const QRectF box(rect());
        if (m_wide) {
            path.addRoundedRect(box, r, r);
        } else {
            // The rounded shape is made taller than the widget by one radius, so its lower curves
            // fall below the edge, and the intersection then cuts them off. With a height of 600
            // and a radius of 20 the shape is 620 high; the curves between 600 and 620 disappear
            // and the bottom corners are square.
            path.addRoundedRect(box.adjusted(0, 0, 0, r), r, r);
            path = path.intersected([&] {
                QPainterPath clip;
                clip.addRect(box);
                return clip;
            }());
        }
        p.fillPath(path, ClientColors::surface());
    }

private:
    bool m_wide;
};

}  // namespace

// m_shifts is read from m_in, not from inputs, which has been moved from by then. Members are
// initialised in the order of their declaration, so m_in has to be declared before m_shifts.
TeamMemberSheet::TeamMemberSheet(core::ProviderContainer& container, TeamMemberSheetInputs inputs, QWidget* parent)
    : QWidget(parent), m_container(container), m_in(std::move(inputs)), m_shifts(m_in.canManageShifts) {
    setObjectName(QStringLiteral("teamMemberSheet"));
    setProperty("memberId", m_in.id);
    // The surface fills only its rounded path; the corners left unpainted have to show what lies
    // behind the sheet.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* surface = new MemberSheetSurface(m_in.wide);
    outer->addWidget(surface);
    auto* column = new QVBoxLayout(surface);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The narrow form gets a grab handle here, while the wide form gets a close button in _header.
    if (!m_in.wide) {
        column->addSpacing(px(8));
        column->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
    }
    column->addWidget(_header());
    column->addWidget(ui::hairline());

    auto* list = new QWidget();
    auto* v = new QVBoxLayout(list);
    v->setContentsMargins(px(20), px(18), px(20), px(24));
    v->setSpacing(px(22));
    // Only this branch creates m_rolesBody and watches staffRolesProvider; for other roles neither
    // happens.
    if (m_in.role == QLatin1String("staff")) v->addWidget(_roles());
    if (hasNumbers(m_in)) v->addWidget(_numbers());
    // gymScope and rateEditor are finished widgets supplied by the caller, and either may be null.
    // Adding them to the layout makes them children of the list, so they are deleted with the
    // sheet.
    if (m_in.gymScope) v->addWidget(m_in.gymScope);
    if (m_in.rateEditor) v->addWidget(m_in.rateEditor);
    v->addWidget(new StaffBox({_switchRow(), _actionRow(AppIcons::message, QStringLiteral("Apri chat"), m_in.onChat,
                                                        QStringLiteral("teamSheetChat"))},
                              QMargins(14, 10, 14, 10)));
    auto* access = new QWidget();
    auto* av = new QVBoxLayout(access);
    av->setContentsMargins(0, 0, 0, 0);
    av->setSpacing(0);
    av->addWidget(new StaffSectionLabel(QStringLiteral("Accesso")));
    av->addWidget(new StaffBox({_actionRow(LoginIcons::passwordCheck, QStringLiteral("Reimposta password"), m_in.onResetPassword,
                                           QStringLiteral("teamSheetResetPassword")),
                                _actionRow(NavIcons::user, QStringLiteral("Cambia username"), m_in.onChangeUsername,
                                           QStringLiteral("teamSheetChangeUsername"))},
                               QMargins(14, 10, 14, 10)));
    v->addWidget(access);
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("teamSheetScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    ui::clearScrollArea(scroll);
    // The minimum height follows the content up to a cap. In unscaled units, content 300 high asks
    // for 300 and needs no scrolling, while content 900 high asks for 560 and scrolls. It has to
    // be computed after all sections are added, since it uses the size hint of the list.
    scroll->setMinimumHeight(std::min(list->sizeHint().height(), int(px(560))));
    column->addWidget(scroll, 1);
}

TeamMemberSheet::~TeamMemberSheet() = default;

// The preferred width is fixed, so long texts do not widen the sheet; only the height follows the
// content.
QSize TeamMemberSheet::sizeHint() const { return QSize(px(480), QWidget::sizeHint().height()); }

// A role other than "nutritionist" and "staff" is shown as "Trainer". The rate is already a
// percentage and is rounded to a whole number: a trainer with 12.5 reads "Trainer · commissione
// 13%". Staff never show a rate, and the negated comparison also leaves out a rate that is not a
// number.
QString TeamMemberSheet::roleLine(const QString& role, double commissionRate) {
    const QString label = role == QLatin1String("nutritionist") ? QStringLiteral("Nutrizionista")
                          : role == QLatin1String("staff")      ? QStringLiteral("Staff")
                                                                : QStringLiteral("Trainer");
    if (role == QLatin1String("staff") || !(commissionRate > 0)) return label;
    return label + QStringLiteral(" · commissione ") + QString::number(qint64(std::round(commissionRate))) + QLatin1Char('%');
}

// Trainers and nutritionists have the section even when everything is zero. For staff it appears
// once one of the five tested figures is above zero, so a receptionist without clients or sales
// sees no block of zeros.
bool TeamMemberSheet::hasNumbers(const TeamMemberSheetInputs& in) {
    if (in.role != QLatin1String("staff")) return true;
    return in.totalRevenue > 0 || in.commissionDue > 0 || in.clientCount >= 1 || in.apptCount >= 1 || in.subCount >= 1;
}

// Holds at most one id, because toggleRole does not start while the list has an entry.
QStringList TeamMemberSheet::savingRoles() const { return m_saving; }

QWidget* TeamMemberSheet::_header() {
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("teamSheetHeader"));
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(px(20), px(16), px(16), px(14));
    h->setSpacing(px(12));
    // An empty username still gets a visible letter, "?".
    const QString letter = m_in.username.isEmpty() ? QStringLiteral("?") : m_in.username.left(1).toUpper();
    QLabel* initial = teamSheetText(letter, 17, 800, ClientColors::textPrimary());
    initial->setAlignment(Qt::AlignCenter);
    initial->setObjectName(QStringLiteral("teamSheetInitial"));
    auto* avatar = new NetAvatar(m_in.profilePicture, 22, NetImageSize::avatarSm, ClientColors::fg(0.06), initial);
    avatar->setObjectName(QStringLiteral("teamSheetAvatar"));
    avatar->setProperty("letter", letter);
    h->addWidget(avatar, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    QLabel* name = teamSheetText(m_in.username, 17, 800, ClientColors::textPrimary());
    name->setObjectName(QStringLiteral("teamSheetName"));
    name->setMinimumWidth(0);
    // With the Ignored policy the width hint of the name does not count, so a long username takes
    // the space that is left instead of pushing the sheet wider.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    QLabel* role = teamSheetText(roleLine(m_in.role, m_in.commissionRate), 12.5, 400, ClientColors::textSecondary());
    role->setObjectName(QStringLiteral("teamSheetRole"));
    texts->addWidget(role);
    h->addLayout(texts, 1);
    if (m_in.wide) {
        QPointer<TeamMemberSheet> self(this);
        auto* close = new AppCloseButton([self] {
            // Both tests matter: the sheet may be gone, and calling an empty std::function throws
            // std::bad_function_call.
            if (self && self->m_in.onClose) self->m_in.onClose();
        });
        close->setObjectName(QStringLiteral("teamSheetClose"));
        h->addWidget(close, 0, Qt::AlignTop);
    }
    return header;
}

QWidget* TeamMemberSheet::_numbers() {
    auto* section = new QWidget();
    section->setObjectName(QStringLiteral("teamSheetNumbers"));
    auto* v = new QVBoxLayout(section);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(new StaffSectionLabel(QStringLiteral("Ricavi")));
    auto* columns = new QWidget();
    auto* ch = new QHBoxLayout(columns);
    ch->setContentsMargins(0, 0, 0, 0);
    ch->setSpacing(0);
    // The amounts are formatted here so that the loop can treat the two sums and the client count
    // alike, as value and caption.
    const std::array<std::pair<QString, QString>, 3> cells{{{memberSheetEur(m_in.totalRevenue), QStringLiteral("Ricavi totali")},
                                                            {memberSheetEur(m_in.commissionDue), QStringLiteral("Spettanza")},
                                                            {QString::number(m_in.clientCount), QStringLiteral("Clienti")}}};
    for (size_t i = 0; i < cells.size(); ++i) {
        // A divider goes before each cell except the first, so three cells get two lines. The
        // cells share the width equally through their stretch of 1, while the dividers keep their
        // single pixel.
        if (i > 0) {
            auto* line = new QWidget();
            line->setFixedWidth(1);
            line->setAutoFillBackground(false);
            // HexArgb keeps the alpha of the border colour, which the default form of name()
            // leaves out.
            line->setStyleSheet(QStringLiteral("background:%1").arg(AppBorder::color().name(QColor::HexArgb)));
            ch->addWidget(line);
        }
        auto* cell = new QVBoxLayout();
        cell->setSpacing(px(2));
        QLabel* value = teamSheetText(cells[i].first, 16, 700, ClientColors::textPrimary());
        value->setObjectName(QStringLiteral("teamSheetFigure"));
        value->setAlignment(Qt::AlignCenter);
        QLabel* label = teamSheetText(cells[i].second, 11.5, 400, ClientColors::textSecondary());
        label->setAlignment(Qt::AlignCenter);
        cell->addWidget(value);
        cell->addWidget(label);
        ch->addLayout(cell, 1);
    }
    // Builds one row with label and count on the left and the amount pushed to the right by the
    // stretch. The "text" property repeats the whole row as one string: three appointments worth
    // 45 give "Appuntamenti", two spaces, "3", a space and the price of 4500 cents.
    const auto line = [](const QString& label, qint64 count, double amount, const QString& name) {
        auto* row = new QWidget();
        row->setObjectName(name);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(teamSheetText(label, 13.5, 500, ClientColors::textPrimary()));
        h->addSpacing(px(8));
        h->addWidget(teamSheetText(QString::number(count), 13.5, 500, ClientColors::textSecondary()));
        h->addStretch(1);
        QLabel* value = teamSheetText(memberSheetEur(amount), 13.5, 600, ClientColors::textPrimary());
        value->setObjectName(QStringLiteral("teamSheetLineAmount"));
        h->addWidget(value);
        row->setProperty("text", QString(label + QStringLiteral("  ") + QString::number(count) + QLatin1Char(' ') + memberSheetEur(amount)));
        return row;
    };
    v->addWidget(new StaffBox({columns, line(QStringLiteral("Appuntamenti"), m_in.apptCount, m_in.apptRevenue, QStringLiteral("teamSheetAppointments")),
                               line(QStringLiteral("Abbonamenti"), m_in.subCount, m_in.subRevenue, QStringLiteral("teamSheetSubscriptions"))}));
    return section;
}

// Sets up the fixed part, the title with its "Gestisci ruoli" link, and an empty body that
// rebuildRoles fills and refills.
QWidget* TeamMemberSheet::_roles() {
    auto* section = new QWidget();
    section->setObjectName(QStringLiteral("teamSheetRoles"));
    auto* v = new QVBoxLayout(section);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* manage = new TintedBox({QColor(Qt::transparent), QColor(), 0, 6});
    manage->setObjectName(QStringLiteral("teamSheetManageRoles"));
    auto* mh = new QHBoxLayout(manage);
    mh->setContentsMargins(0, 0, 0, 0);
    mh->addWidget(teamSheetText(QStringLiteral("Gestisci ruoli"), 12.5, 600, AppColors::primary()));
    QPointer<TeamMemberSheet> self(this);
    manage->setOnTap([self] {
        if (self && self->m_in.onManageRoles) self->m_in.onManageRoles();
    });
    v->addWidget(new StaffSectionLabel(QStringLiteral("Ruoli"), manage));
    auto* body = new QWidget();
    // Must be set before the watch below, since rebuildRoles returns at once while there is no
    // body to write into.
    m_rolesBody = new QVBoxLayout(body);
    m_rolesBody->setContentsMargins(0, 0, 0, 0);
    m_rolesBody->setSpacing(0);
    v->addWidget(body);
    m_container.watch(staffRolesProvider, this, [self](const core::AsyncValue<StaffRolesData>&) {
        if (self) self->rebuildRoles();
    });
    return section;
}

// Draws one of four states: spinner, load error, a note for an account outside the staff, or the
// role chips with the permission summary. It reads the provider afresh each time, so the watch
// callback and toggleRole can both call it without passing data.
void TeamMemberSheet::rebuildRoles() {
    if (!m_rolesBody) return;
    ui::clear(m_rolesBody);
    const core::AsyncValue<StaffRolesData> roles = m_container.read(staffRolesProvider);
    const auto note = [this](const QString& text) {
        QLabel* l = teamSheetText(text, 13, 400, ClientColors::textSecondary());
        l->setObjectName(QStringLiteral("teamSheetRolesNote"));
        l->setWordWrap(true);
        m_rolesBody->addWidget(l);
    };
    // The value is asked for first, so an error is reported only when there are no roles to show.
    if (!roles.hasValue()) {
        if (roles.hasError()) {
            note(QStringLiteral("Non riesco a caricare i ruoli. Riprova tra poco."));
        } else {
            m_rolesBody->addSpacing(px(14));
            m_rolesBody->addWidget(new KitSpinner(18), 0, Qt::AlignLeft);
            m_rolesBody->addSpacing(px(14));
        }
        return;
    }
    // Refers into the local variable roles, which therefore has to live until the end of the
    // function.
    const StaffRolesData& data = roles.value();
    const std::optional<StaffRoleMember> member = data.member(m_in.id);
    if (!member) {
        note(QStringLiteral("Questo account non fa parte dello staff della palestra."));
        return;
    }
    auto* chips = new QWidget();
    chips->setObjectName(QStringLiteral("teamSheetRoleChips"));
    auto* flow = new WrapLayout(px(8), px(8), chips);
    flow->setContentsMargins(0, 0, 0, 0);
    QPointer<TeamMemberSheet> self(this);
    for (const StaffRole& r : data.roles) {
        // A copy for the tap handler, which runs long after data is gone.
        const QString roleId = r.id;
        auto* chip = new StaffRoleChip(r.name, r.color, member->roleIds.contains(r.id), [self, roleId] {
            if (self) self->toggleRole(roleId);
        });
        chip->setProperty("roleId", r.id);
        // Only the chip being saved is dimmed. The others look normal, but toggleRole ignores
        // their taps until the save ends.
        if (m_saving.contains(r.id)) {
            chip->setProperty("saving", true);
            auto* dim = new QGraphicsOpacityEffect(chip);
            dim->setOpacity(0.5);
            chip->setGraphicsEffect(dim);
        }
        flow->addWidget(chip);
    }
    m_rolesBody->addWidget(chips);
    m_rolesBody->addSpacing(px(12));
    auto* box = new TintedBox({ClientColors::fg(0.03), QColor(), 0, 12});
    auto* bl = new QVBoxLayout(box);
    ui::padding(bl, 12, 10);
    // The levels come from the provider's member entry, so the summary always matches the chips
    // drawn above it.
    bl->addWidget(new StaffPermissionSummary(member->levels));
    m_rolesBody->addWidget(box);
}

// Adds or removes one role. Nothing is changed in the sheet in advance: the chips keep showing
// what the provider holds, with the tapped one dimmed, so a failed save needs no undo here.
QCoro::Task<void> TeamMemberSheet::toggleRole(QString roleId) {
    // Blocks every role, not just the one tapped. The next list is worked out from the provider's
    // present value, so a second tap during a save would start from roles that do not yet include
    // the first change.
    if (!m_saving.isEmpty()) co_return;
    const core::AsyncValue<StaffRolesData> roles = m_container.read(staffRolesProvider);
    // The roles are read again at the tap instead of being kept from the last draw, so the roles
    // or the member may be missing by now; the tap then does nothing.
    if (!roles.hasValue()) co_return;
    const std::optional<StaffRoleMember> member = roles.value().member(m_in.id);
    if (!member) co_return;
    const std::optional<QStringList> next = staffRolesAfterToggle(roles.value(), *member, roleId);
    // No list means that the change is refused; the user is told why and nothing is sent or
    // dimmed.
    if (!next) {
        showAppToast(this, kStaffLastRoleRefusal, ToastOptions::errorIf(true));
        co_return;
    }
    QPointer<TeamMemberSheet> self(this);
    // The id has to be in m_saving before the redraw, because rebuildRoles dims chips by that
    // list.
    m_saving.append(roleId);
    rebuildRoles();
    // The exception is kept so that its message can be built after the catch, once it is known
    // that the sheet still exists.
    std::exception_ptr failure;
    try {
        co_await m_container.notifier(staffRolesProvider).setMemberRoles(m_in.id, *next);
    } catch (...) {
        failure = std::current_exception();
    }
    // From here on members are used again, so a sheet deleted during the wait must end the
    // coroutine, on success as well as on failure.
    if (!self) co_return;
    if (failure) showAppToast(this, staffRoleError(failure, QStringLiteral("Ruolo non assegnato")), ToastOptions::errorIf(true));
    // Removed on both outcomes and before the redraw; an id left behind would keep its chip dimmed
    // and block every later toggle.
    m_saving.removeAll(roleId);
    rebuildRoles();
}

QWidget* TeamMemberSheet::_switchRow() {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("teamSheetShiftRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(px(12));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(teamSheetText(QStringLiteral("Organizza i turni"), 14, 500, ClientColors::textPrimary()));
    QLabel* sub = teamSheetText(QStringLiteral("Crea e sposta i turni di tutto il team"), 12, 400, ClientColors::textSecondary());
    sub->setWordWrap(true);
    texts->addWidget(sub);
    h->addLayout(texts, 1);
    m_switch = new AppSwitch(m_shifts);
    m_switch->setObjectName(QStringLiteral("teamSheetShiftSwitch"));
    QPointer<TeamMemberSheet> self(this);
    // The switch's own new position is ignored; toggleShifts takes the state to show from the
    // answer of the callback.
    m_switch->setOnToggled([self](bool) {
        if (self) self->toggleShifts();
    });
    h->addWidget(m_switch, 0, Qt::AlignVCenter);
    return row;
}

// Waits for onToggleShifts, whose result is the new state of the right, and shows that result
// whatever position the switch had meanwhile.
QCoro::Task<void> TeamMemberSheet::toggleShifts() {
    if (m_toggleBusy || !m_in.onToggleShifts) co_return;
    m_toggleBusy = true;
    // Disabled during the wait so that it cannot be tapped; m_toggleBusy also stops direct calls
    // to this method.
    if (m_switch) m_switch->setEnabled(false);
    QPointer<TeamMemberSheet> self(this);
    // Starts from the present state, which is what remains if the callback throws. With m_shifts
    // false and a failing callback, now stays false and the switch is set back to off, without a
    // message from the sheet.
    bool now = m_shifts;
    try {
        now = co_await m_in.onToggleShifts();
    } catch (...) {
    }
    if (!self) co_return;
    m_shifts = now;
    m_toggleBusy = false;
    if (m_switch) {
        // Set even when the state did not change, because the switch may stand in another position
        // than m_shifts after the tap.
        m_switch->setOn(m_shifts);
        m_switch->setEnabled(true);
    }
}

// A tappable row with icon, label and chevron, used for chat, password and username. The callback
// arrives by value and is moved into the row, so the row does not depend on m_in when it is
// tapped.
QWidget* TeamMemberSheet::_actionRow(const AppGlyph& icon, const QString& label, std::function<void()> callback, const QString& name) {
    auto* row = new TintedBox({QColor(Qt::transparent), QColor(), 0, 8});
    row->setObjectName(name);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, px(2), 0, px(2));
    h->setSpacing(px(12));
    auto* glyph = new AppActionIconButton(icon, {}, AppIconButtonLook{false, true, false, false, ClientColors::textSecondary()});
    // The icon is a button with an empty callback, used only for its look. Being transparent to
    // the mouse, it lets a click through to the row, which would otherwise miss clicks on the
    // icon; the chevron below needs the same.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    glyph->setButtonSize(22);
    glyph->setIconSize(18);
    h->addWidget(glyph);
    h->addWidget(teamSheetText(label, 14, 500, ClientColors::textPrimary()), 1);
    auto* chevron = new AppActionIconButton(AppIcons::chevronRight, {}, AppIconButtonLook{false, true, false, false, ClientColors::textTertiary()});
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevron->setButtonSize(18);
    chevron->setIconSize(14);
    h->addWidget(chevron);
    row->setOnTap(std::move(callback));
    return row;
}
