/*
 * Builds the desk staff's settings page from cards, laid out in two columns on a wide window and
 * in one column on a narrow one. Gym info, the signed-in user and the staff rights come from
 * watched providers, and a change in one of them throws the cards away and builds them again from
 * fresh reads. Placement comes first: until placeLayout has chosen a layout, rebuild does nothing.
 * The wide page's first opening is spread over several paints by a queue of card builders, and a
 * ticket number stops the steps of a build that has been replaced. Tap handlers and coroutines
 * hold the page through a QPointer, since the page can be destroyed before they run or resume.
 */
#include "screens/receipts/owner_receipts_screen.h"
#include "screens/desk/staff_settings_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "icons/app_glyph.h"
#include "models/staff_permissions.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/staff_data_providers.h"
#include "providers/staff_permissions_provider.h"
#include "screens/shell/page_registry.h"
#include "screens/shell/shell_parts.h"
#include "screens/desk/staff_desk_frame.h"
#include "utils/server_time.h"
#include "platform/crash_reporting.h"
#include "widgets/receipts/receipt_printer_tile.h"
#include "widgets/after_paint.h"
#include "widgets/app_routes.h"
#include "widgets/client_record/client_import_flow.h"
#include "widgets/account/account_deletion.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/shell/page_openers.h"
#include "widgets/account/feedback_sheet.h"
#include "widgets/layout.h"
#include "widgets/staff_roles_kit.h"
#include "widgets/tinted_box.h"
#include "widgets/wheel_pull_refresh.h"
#include "widgets/wrap_layout.h"
#include "utils/calendar_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Compared with a strict "greater than" against the window's logical width: 1024 still gets the
// narrow layout, 1025 the wide one.
constexpr int kStaffSettingsWideAbove = 1024;

// The initialiser runs while the program's static objects are set up, so the page can be made by
// name without other code including this class. The page is made without a parent, which is why
// its constructor leaves the first placement to the first resize.
const bool kStaffSettingsRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("StaffSettingsScreen"), [](const PageArgs& args) -> QWidget* {
        return new StaffSettingsScreen(args.container);
    });
    return true;
}();

QColor settingsMuted() { return ClientColors::fg(0.5); }

QColor settingsTint(const QColor& c, double alpha) {
    QColor t = c;
    t.setAlphaF(float(alpha));
    return t;
}

// A bordered card: a bold title over its rows.
QWidget* settingsSection(const QString& title, QVBoxLayout** rows, const QString& name) {
    auto* card = new TintedBox({.fill = ClientColors::surface(), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 14});
    card->setObjectName(name);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(px(16), px(14), px(16), px(12));
    column->setSpacing(px(8));
    QLabel* t = ui::text(title, ui::TextStyle::of(14, 800, ClientColors::textPrimary()));
    t->setObjectName(QStringLiteral("settingsSectionTitle"));
    column->addWidget(t);
    *rows = new QVBoxLayout();
    (*rows)->setSpacing(px(2));
    // The caller adds its rows after this function has returned. The layout already hangs under
    // the card's own, so each widget added to it later becomes a child of the card.
    column->addLayout(*rows);
    return card;
}

// A small icon, the label on the left and the value on the right.
QWidget* settingsIconRow(AppGlyph glyph, const QString& label, const QString& value, const QColor& valueColor, const QString& name) {
    auto* row = new QWidget();
    row->setObjectName(name);
    // The value is also kept as a property of the row, where it can be read without looking for
    // the label inside.
    row->setProperty("value", value);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(6), 0, px(6));
    line->setSpacing(px(10));
    line->addWidget(new AppGlyphIcon(glyph, 16, settingsMuted(), row));
    line->addWidget(ui::text(label, ui::TextStyle::of(13, 500, ClientColors::textSecondary())), 1);
    // An invalid colour, as QColor() gives, means "use the primary text colour"; the role row
    // passes that, while the state row passes the success colour.
    QLabel* v = ui::text(value, ui::TextStyle::of(13, 600, valueColor.isValid() ? valueColor : ClientColors::textPrimary()));
    v->setObjectName(QStringLiteral("settingsRowValue"));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(v);
    return row;
}

// A label with a switch at its right end. The row keeps no state of its own: the starting position
// comes from the caller, and each toggle is reported back through onChange.
QWidget* settingsSwitchRow(const QString& label, bool on, std::function<void(bool)> onChange, const QString& name) {
    auto* row = new QWidget();
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(6), 0, px(6));
    line->addWidget(ui::text(label, ui::TextStyle::of(13, 500, ClientColors::textPrimary())), 1);
    auto* sw = new AppSwitch(on, row);
    sw->setObjectName(QStringLiteral("settingsSwitch"));
    sw->setOnToggled([sw, onChange = std::move(onChange)](bool value) {
        // The switch is set to the new value before the caller hears of it, so onChange runs with
        // the control already in its new position. An empty onChange is allowed and the row then
        // just toggles.
        sw->setOn(value);
        if (onChange) onChange(value);
    });
    line->addWidget(sw);
    return row;
}

// A tinted square icon, title and subtitle, a chevron; the whole row taps.
QWidget* settingsNavRow(AppGlyph glyph, const QColor& color, const QString& title, const QString& subtitle,
                        std::function<void()> onTap, const QString& name) {
    auto* row = new KitTapRow(std::move(onTap));
    row->setObjectName(name);
    row->setLook(Qt::transparent, Qt::transparent, 10);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(px(2), px(7), px(2), px(7));
    line->setSpacing(px(12));
    auto* square = new TintedBox({.fill = settingsTint(color, 0.15), .border = Qt::transparent, .borderWidth = 0, .radius = 9}, row);
    square->setFixedSize(px(34), px(34));
    auto* sq = new QVBoxLayout(square);
    sq->setContentsMargins(0, 0, 0, 0);
    sq->addWidget(new AppGlyphIcon(glyph, 17, color, square), 0, Qt::AlignCenter);
    line->addWidget(square);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    texts->addWidget(ui::text(title, ui::TextStyle::of(13.5, 700, ClientColors::textPrimary())));
    QLabel* sub = ui::text(subtitle, ui::TextStyle::of(11.5, 500, settingsMuted()));
    // The subtitle may take several lines, so a long one makes the row taller instead of forcing
    // the card wider.
    sub->setWordWrap(true);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    line->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 16, settingsMuted(), row));
    // Icon, square and labels let the mouse through, so a press on one of them reaches the row's
    // tap handler. This has to come after the last child is added, because findChildren lists just
    // the widgets already inside the row.
    for (QWidget* w : row->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

// A full-width tile row 48 px high: a centred icon and label in one colour.
QWidget* settingsFooterRow(AppGlyph glyph, const QString& label, const QColor& color, std::function<void()> onTap, const QString& name) {
    auto* row = new KitTapRow(std::move(onTap));
    row->setObjectName(name);
    row->setLook(ClientColors::fg(0.03), ClientColors::fg(0.08), 12);
    row->setFixedHeight(px(48));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(px(12), 0, px(12), 0);
    line->setSpacing(px(8));
    line->addStretch();
    line->addWidget(new AppGlyphIcon(glyph, 17, color, row));
    line->addWidget(ui::text(label, ui::TextStyle::of(13.5, 700, color)));
    line->addStretch();
    // Done last for the same reason as in settingsNavRow: a child added after this loop would
    // catch the clicks meant for the row.
    for (QWidget* w : row->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

// Makes a vertical scroll area and hands back, through column, the layout its content goes in. The
// content sits in a centred column held to maxWidth: 1080 for the wide page, 640 for the narrow
// one.
QScrollArea* settingsScroll(QVBoxLayout** column, double maxWidth, const QString& name) {
    auto* scroll = new QScrollArea();
    scroll->setObjectName(name);
    // The host follows the viewport's width, so the content is laid out again on a resize. With
    // the horizontal bar off, nothing wider than the viewport could be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget();
    *column = new QVBoxLayout(ui::centredColumn(host, maxWidth));
    scroll->setWidget(host);
    ui::clearScrollArea(scroll);
    return scroll;
}

// Folds a missing key and a JSON null into an empty string, so callers test isEmpty() alone. With
// "gym_name" null, for instance, the account card keeps its "-".
QString settingsText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1StringView(key));
    if (v.isUndefined() || v.isNull()) return {};
    return json::textOf(v);
}

}  // namespace

// Sets up both page shells, the pull to refresh and the provider watches, but no cards. The start
// time is taken here, once, so the session card counts from the making of this page and rebuilds
// do not reset it.
StaffSettingsScreen::StaffSettingsScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_sessionStart(core::Clock::instance().now()) {
    setObjectName(QStringLiteral("staffSettingsScreen"));
    m_stack = desk_frame::pageStack(this);

    auto* widePage = new QWidget();
    widePage->setObjectName(QStringLiteral("staffSettingsWide"));
    auto* wideOuter = new QVBoxLayout(widePage);
    wideOuter->setContentsMargins(0, 0, 0, 0);
    wideOuter->setSpacing(0);
    // The title strip sits outside the scroll area and stays in place while the cards scroll under
    // it.
    wideOuter->addWidget(desk_frame::titleStrip(QString::fromUtf8("Staff · Impostazioni")));
    m_wideScroll = settingsScroll(&m_wideColumn, 1080, QStringLiteral("staffSettingsWideScroll"));
    m_wideColumn->setContentsMargins(px(28), px(22), px(28), px(32));
    m_wideColumn->setSpacing(px(18));
    wideOuter->addWidget(m_wideScroll, 1);
    // The order of the two addWidget calls matters: placeLayout picks by index, 0 for the wide
    // page and 1 for the narrow one.
    m_stack->addWidget(widePage);

    m_narrowScroll = settingsScroll(&m_narrowColumn, 640, QStringLiteral("staffSettingsNarrowScroll"));
    m_narrowColumn->setContentsMargins(px(18), px(16), px(18), px(110));
    m_narrowColumn->setSpacing(px(12));
    m_stack->addWidget(m_narrowScroll);
    QPointer<StaffSettingsScreen> self(this);
    // Pulling works on the narrow scroll area, yet the object is made whatever the layout, because
    // refresh uses m_pull without testing it.
    m_pull = new WheelPullRefresh(m_narrowScroll, this, [self] {
        if (self) self->refresh();
    });

    // A change reported before the first placement is dropped by rebuild. Nothing is lost by that,
    // since the cards read the providers' current values when they are built.
    m_container.watch(staffGymInfoProvider, this, [this](const auto&) { rebuild(); });
    m_container.watch(currentUserProvider, this, [this](const auto&) { rebuild(); });
    m_container.watch(myStaffPermissionsProvider, this, [this](const auto&) { rebuild(); });
    // Made outside a window (as the router makes its pages), the page would
    // pick its layout by its own default width and build the narrow one, to
    // build the wide one again once placed: the first resize places it.
    if (parentWidget()) placeLayout();
}

StaffSettingsScreen::~StaffSettingsScreen() = default;

// Runs for each step of a window drag; placeLayout returns early unless the width has crossed the
// breakpoint, so the cards are not rebuilt at each step.
void StaffSettingsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeLayout();
}

void StaffSettingsScreen::placeLayout() {
    // The width measured is the window's, not this widget's, so panels beside the page do not
    // change which layout it gets.
    const int width = WindowMetrics::logicalWidth(window());
    const bool wide = width > kStaffSettingsWideAbove;
    // Going from 1300 to 1100 stays wide and stops here; going on to 1000 switches to the narrow
    // page. The m_placed test lets the first call through even when m_wide already happens to
    // match.
    if (m_placed && wide == m_wide) return;
    // Both flags must be set before rebuild is called: it returns at once while m_placed is false
    // and reads m_wide to choose what to fill.
    m_placed = true;
    m_wide = wide;
    m_stack->setCurrentIndex(wide ? 0 : 1);
    rebuild();
}

// Asks for the gym info again and shows the pull indicator until that read has settled, with a
// value or an error. The cards are not touched here: the watch on the provider rebuilds them when
// the new state arrives.
QCoro::Task<void> StaffSettingsScreen::refresh() {
    // A second pull while one is running is ignored, so one request is out at a time and the
    // indicator is not cleared early by an overlapping call.
    if (m_refreshing) co_return;
    QPointer<StaffSettingsScreen> self(this);
    core::ProviderContainer& c = m_container;
    m_refreshing = true;
    m_pull->setRefreshing(true);
    // Invalidating comes before the read; in the other order the wait could end on the value
    // already held.
    c.invalidate(staffGymInfoProvider);
    co_await core::settledRead(c, staffGymInfoProvider);
    // The page may have been destroyed during the wait. No member may be used before this test,
    // the m_refreshing flag included.
    if (!self) co_return;
    m_refreshing = false;
    m_pull->setRefreshing(false);
}

void StaffSettingsScreen::rebuild() {
    if (!m_placed) return;  // the first placement builds
    // The cards a build before left for later turns are not built.
    ++m_cardTicket;
    // The queued entries point at the left and right columns of the build being thrown away, so
    // they have to go before those columns are cleared. Raising the ticket alone would stop the
    // pending callback but leave the entries behind.
    m_laterCards.clear();
    // Only the layout on screen is built; the other stays empty until the window crosses the breakpoint.
    ui::clear(m_wideColumn);
    ui::clear(m_narrowColumn);
    if (m_wide) fillWide(m_wideColumn);
    else fillNarrow(m_narrowColumn);
}

// Lays out the header and two columns of equal width, then queues the eight card builders, each
// with the column it belongs to. How many are built right away depends on whether an earlier wide
// build got through its whole queue.
void StaffSettingsScreen::fillWide(QVBoxLayout* column) {
    auto* header = new QVBoxLayout();
    header->setSpacing(px(3));
    QLabel* title = ui::text(QStringLiteral("Impostazioni"), ui::TextStyle::of(24, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("staffSettingsTitle"));
    header->addWidget(title);
    header->addWidget(ui::text(QStringLiteral("Gestisci il tuo profilo e le preferenze"), ui::TextStyle::of(13, 500, settingsMuted())));
    column->addLayout(header);
    auto* columns = new QHBoxLayout();
    columns->setSpacing(px(18));
    auto* left = new QVBoxLayout();
    left->setSpacing(px(14));
    auto* right = new QVBoxLayout();
    right->setSpacing(px(14));
    // Each column gets its stretch first, and cards are then inserted at count() - 1, just before
    // it. With the stretch alone the count is 1 and the first card goes to 0; the next goes to 1,
    // so cards keep their order and stay packed at the top.
    left->addStretch();
    right->addStretch();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    column->addLayout(columns);
    column->addStretch();
    // The page's opening: the title and the top of the left column now;
    // each other card in the turn after the paint that shows the one
    // before, in the order they are laid out (the keyboard and a screen
    // reader go through them so), so that the opening is not one stretch of
    // building, laying out and painting the whole page. Once all have come,
    // a rebuild (new data) makes them all at once, in place.
    m_laterCards = {{&StaffSettingsScreen::profileCard, left},       {&StaffSettingsScreen::accountCard, left},
                    {&StaffSettingsScreen::rolesCard, left},         {&StaffSettingsScreen::managementCard, left},
                    {&StaffSettingsScreen::feedbackRow, left},       {&StaffSettingsScreen::logoutRow, left},
                    {&StaffSettingsScreen::notificationsCard, right}, {&StaffSettingsScreen::sessionCard, right}};
    // On the first opening two cards are built here and six are left for later paints; after a
    // completed opening all eight are built in this call. The number is fixed before the loop
    // because takeFirst shrinks the list at each pass.
    const qsizetype now = m_wideComplete ? m_laterCards.size() : 2;
    for (qsizetype i = 0; i < now; ++i) {
        const auto [card, into] = m_laterCards.takeFirst();
        // A builder may return null when the staff member has nothing to see there; its entry is
        // used up and no gap is left in the column.
        if (QWidget* w = (this->*card)()) into->insertWidget(into->count() - 1, w);
    }
    // Called even when the loop has emptied the queue: that call finds nothing to do and marks the
    // wide page complete.
    buildLaterCardAfterPaint(m_cardTicket);
}

// Builds one queued card after the next paint and then arms itself for the following one, until
// the queue is empty. Completion is recorded at that point alone, so a rebuild that comes halfway
// starts again with two cards and a new chain.
void StaffSettingsScreen::buildLaterCardAfterPaint(int ticket) {
    if (m_laterCards.isEmpty()) {
        m_wideComplete = true;
        return;
    }
    ui::afterNextPaint(this, [self = QPointer<StaffSettingsScreen>(this), ticket] {
        StaffSettingsScreen* page = self.data();
        // The ticket ties the callback to the build that armed it. If ticket 3 is waiting and new
        // data starts build 4, the callback for 3 leaves here; otherwise two chains would draw
        // from one queue. A switch to the narrow layout also raises the ticket and ends the chain.
        if (!page || ticket != page->m_cardTicket || page->m_laterCards.isEmpty()) return;
        const auto [card, into] = page->m_laterCards.takeFirst();
        if (QWidget* w = (page->*card)()) {
            // Before the column's closing stretch.
            into->insertWidget(into->count() - 1, w);
            // The page is already on screen, so the card is shown at once instead of waiting for
            // Qt to show a newly added child in a later turn.
            w->show();
        }
        page->buildLaterCardAfterPaint(ticket);
    });
}

// Builds the single column in one go, without the staged opening of the wide page. The order
// differs too: notifications and session come before feedback and sign-out here, while the wide
// page puts them in its right column.
void StaffSettingsScreen::fillNarrow(QVBoxLayout* column) {
    QLabel* title = ui::text(QStringLiteral("Impostazioni"), ui::TextStyle::of(24, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("staffSettingsTitle"));
    column->addWidget(title);
    // The builders in a braced list run from left to right, so this is both the building order and
    // the order on screen. Null cards are skipped below.
    for (QWidget* w : {profileCard(), accountCard(), rolesCard(), managementCard(), notificationsCard(), sessionCard(), feedbackRow(),
                       logoutRow()})
        if (w) column->addWidget(w);
    auto* deletion = new DeleteAccountSettingsButton(m_container);
    deletion->setObjectName(QStringLiteral("staffSettingsDeleteAccount"));
    column->addWidget(deletion);
    column->addStretch();
}

// Joins two sources that can arrive at different times: the user name from the signed-in user, and
// the staff name and joining date from the gym info. Without a user the name starts empty, and the
// card is still built.
QWidget* StaffSettingsScreen::profileCard() {
    const std::optional<User> user = m_container.read(currentUserProvider);
    const QString username = user ? user->username : QString();
    const auto info = m_container.read(staffGymInfoProvider);
    auto* card = new TintedBox({.fill = ClientColors::surface(), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 14});
    card->setObjectName(QStringLiteral("staffSettingsProfile"));
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(px(16), px(14), px(16), px(14));
    line->setSpacing(px(14));
    auto* avatar = new TintedBox({.fill = AppColors::primary(), .border = Qt::transparent, .borderWidth = 0, .radius = 14});
    avatar->setFixedSize(px(52), px(52));
    auto* a = new QVBoxLayout(avatar);
    a->setContentsMargins(0, 0, 0, 0);
    // The person's name where the desk gives one, the user name otherwise;
    // the letter is the first of the name shown.
    QString name = username;
    // Stays empty while the gym info is loading or has failed, and the line is then left out. Once
    // the info is there, a missing date gives "Membro attivo" instead.
    QString since;
    if (info.hasValue()) {
        const QString staffName = settingsText(info.value(), "staff_name");
        if (!staffName.isEmpty()) name = staffName;
        const QString memberSince = settingsText(info.value(), "member_since");
        since = memberSince.isEmpty() ? QStringLiteral("Membro attivo") : QStringLiteral("Membro dal ") + friendlyDate(memberSince);
    }
    // Leading spaces are skipped, so " anna" gives "A". A name that is empty or just spaces gives
    // "?", which keeps the square from being blank.
    const QString initial = name.trimmed().isEmpty() ? QStringLiteral("?") : name.trimmed().left(1).toUpper();
    QLabel* letter = ui::text(initial, ui::TextStyle::of(22, 800, Qt::white));
    letter->setObjectName(QStringLiteral("staffSettingsInitial"));
    letter->setAlignment(Qt::AlignCenter);
    a->addWidget(letter);
    line->addWidget(avatar);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(3));
    QLabel* nameLabel = ui::text(name, ui::TextStyle::of(17, 800, ClientColors::textPrimary()));
    nameLabel->setObjectName(QStringLiteral("staffSettingsName"));
    texts->addWidget(nameLabel);
    if (!since.isEmpty()) {
        QLabel* s = ui::text(since, ui::TextStyle::of(12, 500, settingsMuted()));
        s->setObjectName(QStringLiteral("staffSettingsSince"));
        texts->addWidget(s);
    }
    line->addLayout(texts, 1);
    auto* badge = new TintedBox({.fill = settingsTint(AppColors::primary(), 0.14), .border = settingsTint(AppColors::primary(), 0.4),
                                 .borderWidth = 1, .radius = 10});
    auto* b = new QHBoxLayout(badge);
    b->setContentsMargins(px(10), px(4), px(10), px(4));
    b->addWidget(ui::text(QStringLiteral("Reception / Staff"), ui::TextStyle::of(11.5, 700, AppColors::primary())));
    line->addWidget(badge, 0, Qt::AlignVCenter);
    return card;
}

QWidget* StaffSettingsScreen::accountCard() {
    const auto info = m_container.read(staffGymInfoProvider);
    // Three outcomes share this row: the gym's name once known, "..." while there is neither a
    // value nor an error, and "-" when the read failed or the name is missing or empty.
    QString gym = QStringLiteral("-");
    if (info.hasValue()) {
        const QString n = settingsText(info.value(), "gym_name");
        if (!n.isEmpty()) gym = n;
    } else if (!info.hasError()) {
        gym = QStringLiteral("...");
    }
    QVBoxLayout* rows = nullptr;
    QWidget* card = settingsSection(QStringLiteral("Account"), &rows, QStringLiteral("staffSettingsAccount"));
    rows->addWidget(settingsIconRow(AppIcons::profile, QStringLiteral("Ruolo"), QStringLiteral("Staff / Reception"), QColor(),
                                    QStringLiteral("staffSettingsRole")));
    rows->addWidget(settingsIconRow(NavIcons::building, QStringLiteral("Palestra"), gym, QColor(), QStringLiteral("staffSettingsGym")));
    rows->addWidget(settingsIconRow(AppIcons::tickCircle, QStringLiteral("Stato"), QStringLiteral("Attivo"), ClientColors::success(),
                                    QStringLiteral("staffSettingsState")));
    rows->addWidget(settingsIconRow(AppIcons::shieldLock, QStringLiteral("Accesso"), QStringLiteral("Completo"), QColor(),
                                    QStringLiteral("staffSettingsAccess")));
    return card;
}

QWidget* StaffSettingsScreen::rolesCard() {
    const StaffPermissions rights = staffPermissionsOf(m_container.read(myStaffPermissionsProvider));
    // Null tells both layouts to leave the card out; a staff member without roles sees no empty
    // box.
    if (rights.roles.isEmpty()) return nullptr;
    QVBoxLayout* rows = nullptr;
    QWidget* card = settingsSection(rights.roles.size() == 1 ? QStringLiteral("Il tuo ruolo") : QStringLiteral("I tuoi ruoli"), &rows,
                                    QStringLiteral("staffSettingsRoles"));
    auto* chips = new QWidget();
    auto* wrap = new WrapLayout(px(6), px(6), chips);
    wrap->setContentsMargins(0, px(2), 0, px(6));
    for (const StaffRoleTag& tag : rights.roles) wrap->addWidget(new StaffRoleChip(tag.name, tag.color, true));
    rows->addWidget(chips);
    rows->addWidget(new StaffPermissionSummary(rights.levels));
    return card;
}

// Each entry depends on a right of its own, read again at every build, so a change of rights adds
// or removes rows through the permissions watch. With just the payments right, the card holds the
// printer tile and the receipts row.
QWidget* StaffSettingsScreen::managementCard() {
    const StaffPermissions rights = staffPermissionsOf(m_container.read(myStaffPermissionsProvider));
    const bool gymProfile = rights.canView(QStringLiteral("gym_profile"));
    const bool payments = rights.canView(QStringLiteral("payments"));
    // Importing asks for the edit right on clients; being allowed to view them is not enough to
    // get the row.
    const bool import = rights.canEdit(QStringLiteral("clients"));
    // Checked before the card is made, so a title without rows is not shown.
    if (!gymProfile && !payments && !import) return nullptr;
    QVBoxLayout* rows = nullptr;
    QWidget* card = settingsSection(QStringLiteral("Gestione"), &rows, QStringLiteral("staffSettingsManagement"));
    QPointer<StaffSettingsScreen> self(this);
    if (gymProfile)
        rows->addWidget(settingsNavRow(NavIcons::building, QColor(0xF5, 0x9E, 0x0B), QStringLiteral("Profilo Palestra"),
                                       QStringLiteral("Apri la pagina Community e modifica"), [self] {
                                           if (self) self->openGymProfile();
                                       }, QStringLiteral("staffSettingsGymProfile")));
    // This desk's receipt printer, for whoever takes payments here.
    if (payments) rows->addWidget(new ReceiptPrinterTile());
    if (payments)
        rows->addWidget(settingsNavRow(AppIcons::receiptText, ClientColors::success(), QStringLiteral("Ricevute"),
                                       QStringLiteral("Archivio ricevute della palestra"), [self] {
                                           // A tap handler cannot wait for the route to close, so
                                           // its task is handed to runDetached, and the route's
                                           // bool result is not used.
                                           if (self)
                                               platform::runDetached(pushRoute<bool>(
                                                   rootNavigator(), AppAnim::pageRoute(new OwnerReceiptsScreen(self->m_container))));
                                       }, QStringLiteral("staffSettingsReceipts")));
    if (import)
        rows->addWidget(settingsNavRow(AppIcons::database, AppColors::primary(), QStringLiteral("Importa clienti"),
                                       QStringLiteral("Dal gestionale: scegli chi importare"), [self] {
                                           if (self) platform::runDetached(runStaffClientImport(self, self->m_container));
                                       }, QStringLiteral("staffSettingsImport")));
    return card;
}

void StaffSettingsScreen::openGymProfile() {
    // The gym id is read at the tap, not when the row was built. A tap while the info is still
    // loading, or after it failed, finds no id and ends in the toast.
    const auto info = m_container.read(staffGymInfoProvider);
    const QString gymId = info.hasValue() ? settingsText(info.value(), "gym_id") : QString();
    if (gymId.isEmpty()) {
        showAppToast(this, QStringLiteral("Profilo palestra non disponibile"));
        return;
    }
    community_open::openGymPage(this, m_container, gymId);
}

QWidget* StaffSettingsScreen::notificationsCard() {
    QVBoxLayout* rows = nullptr;
    QWidget* card = settingsSection(QStringLiteral("Notifiche"), &rows, QStringLiteral("staffSettingsNotifications"));
    // The position in this table is also the index into m_notify, so reordering the entries would
    // attach kept choices to other labels. A new entry needs the loop's bound and m_notify to grow
    // with it.
    const struct {
        const char* label;
        const char* name;
    } switches[] = {{"Nuovi check-in", "staffNotifyCheckins"},
                    {"Certificati in scadenza", "staffNotifyCertificates"},
                    {"Abbonamenti scaduti", "staffNotifySubscriptions"},
                    {"Nuovi appuntamenti", "staffNotifyAppointments"}};
    // The handler captures the index by value, and each card build reads m_notify again, so a
    // rebuild after new data shows the switches as the user left them.
    QPointer<StaffSettingsScreen> self(this);
    for (int i = 0; i < 4; ++i)
        rows->addWidget(settingsSwitchRow(QString::fromUtf8(switches[i].label), m_notify[i], [self, i](bool on) {
            if (self) self->m_notify[i] = on;  // kept for the page's life only
        }, QString::fromLatin1(switches[i].name)));
    return card;
}

QWidget* StaffSettingsScreen::sessionCard() {
    QVBoxLayout* rows = nullptr;
    QWidget* card = settingsSection(QStringLiteral("Sessione attiva"), &rows, QStringLiteral("staffSettingsSession"));
    // Whole minutes, rounded down: 119 seconds give 1. A clock set back by 90 seconds would give
    // -1, which is raised to 0. The age is worked out when the card is built and moves on with the
    // next rebuild.
    const qint64 minutes = std::max<qint64>(0, m_sessionStart.secsTo(core::Clock::instance().now()) / 60);
    rows->addWidget(settingsIconRow(AppIcons::display, QStringLiteral("Dispositivo"), QStringLiteral("Mac"), QColor(),
                                    QStringLiteral("staffSessionDevice")));
    rows->addWidget(settingsIconRow(AppIcons::redo, QStringLiteral("Ultimo accesso"), formatDateTime(m_sessionStart), QColor(),
                                    QStringLiteral("staffSessionLast")));
    rows->addWidget(settingsIconRow(AppIcons::activity, QStringLiteral("Sessione aperta da"), sessionAge(minutes), QColor(),
                                    QStringLiteral("staffSessionAge")));
    QPointer<StaffSettingsScreen> self(this);
    auto* disconnect = new KitTapRow([self] {
        if (self) self->_confirmDisconnectAll();
    });
    disconnect->setObjectName(QStringLiteral("staffSessionDisconnectAll"));
    disconnect->setLook(Qt::transparent, Qt::transparent, 10);
    auto* line = new QHBoxLayout(disconnect);
    line->setContentsMargins(0, px(8), 0, px(6));
    line->addWidget(ui::text(QStringLiteral("Disconnetti tutti i dispositivi"), ui::TextStyle::of(13, 600, ClientColors::danger())), 1);
    line->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 16, settingsMuted(), disconnect));
    // Comes after the label and the chevron have been added, so that both pass their clicks on to
    // the row.
    for (QWidget* w : disconnect->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    rows->addWidget(ui::hairline());
    rows->addWidget(disconnect);
    return card;
}

// This row and the sign-out row depend on neither rights nor loaded data, so unlike the roles and
// management cards they do not return null.
QWidget* StaffSettingsScreen::feedbackRow() {
    QPointer<StaffSettingsScreen> self(this);
    return settingsFooterRow(CommunityIcons::messageText, QStringLiteral("Invia feedback"), ClientColors::textPrimary(), [self] {
        if (self) showFeedbackSheet(self, self->m_container);
    }, QStringLiteral("staffSettingsFeedback"));
}

QWidget* StaffSettingsScreen::logoutRow() {
    QPointer<StaffSettingsScreen> self(this);
    return settingsFooterRow(NavIcons::logout, QStringLiteral("Esci"), ClientColors::danger(), [self] {
        if (self) runSignOut(self, self->m_container);
    }, QStringLiteral("staffSettingsLogout"));
}

QCoro::Task<void> StaffSettingsScreen::_confirmDisconnectAll() {
    QPointer<StaffSettingsScreen> self(this);
    ConfirmDialogOptions options;
    options.confirmLabel = QStringLiteral("Disconnetti");
    options.cancelLabel = QStringLiteral("Annulla");
    options.danger = true;
    const QString title = QStringLiteral("Disconnetti tutti i dispositivi");
    const QString text = QStringLiteral("Verrai disconnesso da tutti gli altri dispositivi. Dovrai fare di nuovo l'accesso lì.");
    QCoro::Task<std::optional<bool>> ask = showConfirmDialog(this, title, text, options);
    const std::optional<bool> yes = co_await std::move(ask);
    // A dialog closed without a choice gives an empty optional, which counts as no. The page is
    // tested first because it can be gone by the time the dialog is answered.
    if (!self || !yes.value_or(false)) co_return;
    showAppToast(this, QString::fromUtf8("Funzionalità in arrivo — al momento questa azione non è ancora attiva."));
}

// Text that does not parse as a calendar date is shown just as it came, so an unexpected format
// still reaches the screen. The day has no leading zero: "2024-03-05" gives 5, the month's name
// and 2024.
QString StaffSettingsScreen::friendlyDate(const QString& text) {
    const std::optional<QDate> parsed = isoCalendarDate(text);
    if (!parsed) return text;
    const QDate date = *parsed;
    return QString::number(date.day()) + QLatin1Char(' ') + calendar_names::month(date.month(), false) + QLatin1Char(' ') +
           QString::number(date.year());
}

// Converts to the computer's own time zone before formatting. Five past two in the afternoon on 5
// March 2024, local time, reads "05/03/2024 — 14:05".
QString StaffSettingsScreen::formatDateTime(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    return local.toString(QStringLiteral("dd/MM/")) + QString::number(local.date().year()) + QString::fromUtf8(" — ") +
           local.toString(QStringLiteral("HH:mm"));
}

// Expects minutes of zero or more, which sessionCard ensures. 59 gives "59m", 60 gives "1h 0m" and
// 135 gives "2h 15m"; hours are not turned into days, so 1500 gives "25h 0m".
QString StaffSettingsScreen::sessionAge(qint64 minutes) {
    if (minutes < 60) return QString::number(minutes) + QLatin1Char('m');
    return QString::number(minutes / 60) + QStringLiteral("h ") + QString::number(minutes % 60) + QLatin1Char('m');
}
