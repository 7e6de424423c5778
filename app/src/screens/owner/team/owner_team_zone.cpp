// The Team zone's rules, its list and member rows, and the pending banner.
#include "screens/owner/team/owner_team_zone.h"
#include "utils/number_text.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/gym_providers.h"
#include "screens/owner/dashboard/owner_dashboard_context.h"
#include "widgets/app_button.h"
#include "widgets/app_card.h"
#include "widgets/app_dialogs.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "widgets/view_keys.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

#include <cmath>

// Builds the owner dashboard's Team zone and the banner of staff waiting for approval, and holds
// the rules behind their texts. On each build or update, state() brings the bundle's trainers and
// commissions into a TeamZoneState kept in the context's zoneData, _buildTeamList turns the
// members into ordered entries, and TeamListView lays them out once and then paints, hit-tests and
// describes them to accessibility from that one layout. Taps go back to the dashboard context
// through callbacks that first check the page still exists. An update reuses the standing list
// where it can and otherwise answers false. The declaration here lets a QVariant carry the shared
// state pointer.
Q_DECLARE_METATYPE(std::shared_ptr<team_zone::TeamZoneState>)

namespace team_zone {

namespace {

// The slot in ctx.zoneData() under which state() stores the shared TeamZoneState and finds it
// again on the next call.
const QString kStateKey = QStringLiteral("team.state");
// These constants are written as alpha, red, green, blue, which is why they go through fromRgba.
// The leading FF makes each opaque, and teamAlpha produces the tints.
const QColor kViolet = QColor::fromRgba(0xFFA78BFA);
const QColor kSky = QColor::fromRgba(0xFF38BDF8);
const QColor kYellow = QColor::fromRgba(0xFFFACC15);
const QColor kGreen = QColor::fromRgba(0xFF4ADE80);
const QColor kRed = QColor::fromRgba(0xFFF87171);

// Takes the colour by value, so the shared constants stay as they are. The given alpha replaces
// the old one instead of multiplying it.
QColor teamAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// Reads a missing key, a null or a number sent as text as 0.0, so the figures built on it need no
// checks of their own.
double numberOf(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : 0.0;
}

// Drops the fraction toward zero: 3.9 counts as 3.
qint64 countOf(const QJsonObject& o, const char* key) { return qint64(std::trunc(numberOf(o, key))); }

// One painted entry of the zone's list.
struct PaintedEntry {
    TeamEntry::Kind kind = TeamEntry::Kind::member;
    QString memberId;
    QString name;
    QString username;
    QString letter;
    std::optional<QString> pill;
    std::array<QString, 3> values;
    QString text;
    int top = 0;
    int height = 0;
};

// Draws the row from the top down: the 32 high avatar line, a gap of 8, then the 40 high figure
// pills, inside a padding of 12. These sizes must add up to the height set in setEntries, 12 + 32
// + 8 + 40 + 12 = 104 before px(), or rows would be cut or leave a hole.
void paintMemberRow(QPainter& p, const QRectF& area, const PaintedEntry& e) {
    // Half a pixel of inset puts the one pixel outline on whole pixels; without it the antialiased
    // line would blur over two.
    const QRectF box = area.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(AppBorder::color(), 1));
    p.setBrush(ClientColors::fg(0.03));
    p.drawRoundedRect(box, px(12), px(12));
    const QColor accent = AppColors::primary();
    const double pad = px(12);
    const double x0 = area.left(), y0 = area.top();
    const QRectF avatar(x0 + pad, y0 + pad, px(32), px(32));
    p.setPen(Qt::NoPen);
    p.setBrush(teamAlpha(accent, 0.15));
    p.drawEllipse(avatar);
    p.setPen(accent);
    p.setFont(ui::TextStyle::of(13, 700).font());
    p.drawText(avatar, Qt::AlignCenter, e.letter);
    // The right limit of the name. It starts at the padding and moves left past the rate pill when
    // there is one, so a long name is cut before it reaches the pill.
    double right = area.right() - pad;
    if (e.pill) {
        const QFont f = ui::TextStyle::of(10.5, 700).font();
        const double w = QFontMetricsF(f).horizontalAdvance(*e.pill) + px(14);
        // The pill is 20 high and starts 6 below the padding, which centres it on the 32 high
        // avatar.
        const QRectF pill(right - w, y0 + pad + px(6), w, px(20));
        p.setPen(Qt::NoPen);
        p.setBrush(teamAlpha(accent, 0.15));
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.setPen(accent);
        p.setFont(f);
        p.drawText(pill, Qt::AlignCenter, *e.pill);
        right = pill.left() - px(8);
    }
    const QFont nameFont = ui::TextStyle::of(13, 600).font();
    p.setFont(nameFont);
    p.setPen(ClientColors::textPrimary());
    // In a very narrow row the pill can pass the avatar's edge, so the width is held at zero or
    // more.
    const QRectF nameBox(avatar.right() + px(10), y0 + pad, std::max(0.0, right - avatar.right() - px(10)), px(32));
    p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(nameFont).elidedText(e.name, Qt::ElideRight, nameBox.width()));
    static const char* const labels[] = {"Ricavi", "Spettanza", "Clienti"};
    static const AppGlyph glyphs[] = {AppIcons::wallet, AppIcons::receiptText, AppIcons::users};
    const double top = y0 + pad + px(32) + px(8);
    const double gap = px(6);
    // Three equal pills share what two paddings and two gaps leave. With px(n) taken as n, a row
    // 324 wide gives (324 - 24 - 12) / 3 = 96 each.
    const double w = (area.width() - 2 * pad - 2 * gap) / 3;
    const QFont valueFont = ui::TextStyle::of(11, 700).font();
    const QFont labelFont = ui::TextStyle::of(9, 500).font();
    for (int i = 0; i < 3; ++i) {
        const QRectF pill(x0 + pad + i * (w + gap), top, w, px(40));
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.04));
        p.drawRoundedRect(pill, px(10), px(10));
        const QRectF icon(pill.left() + px(8), pill.center().y() - px(7), px(14), px(14));
        paintGlyph(p, icon, glyphs[i], ClientColors::textSecondary());
        // The 10 taken from the width is the gap of 6 after the icon plus a margin of 4 on the
        // right. In a pill 96 wide the icon ends at 22, so the text runs from 28 to 92.
        const QRectF text(icon.right() + px(6), pill.top() + px(4), std::max(0.0, pill.right() - icon.right() - px(10)), pill.height() - px(8));
        p.setFont(valueFont);
        p.setPen(ClientColors::textPrimary());
        // The value sits on the bottom of the upper half and the label on the top of the lower
        // half, each in its own font and each cut to the same width.
        p.drawText(QRectF(text.left(), text.top(), text.width(), text.height() / 2 + px(2)), Qt::AlignLeft | Qt::AlignBottom,
                   QFontMetricsF(valueFont).elidedText(e.values[size_t(i)], Qt::ElideRight, text.width()));
        p.setFont(labelFont);
        p.setPen(ClientColors::textSecondary());
        p.drawText(QRectF(text.left(), text.center().y() + px(2), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignTop,
                   QFontMetricsF(labelFont).elidedText(QString::fromLatin1(labels[i]), Qt::ElideRight, text.width()));
    }
}

void paintGroupHeader(QPainter& p, const QRectF& area, const QString& label) {
    // Black at 102 of 255 is 40 percent on a light theme; white at 85 is one third on a dark one.
    const QColor faint = ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor(255, 255, 255, 85);
    QFont f = ui::TextStyle::of(10.5, 800).font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    p.setFont(f);
    p.setPen(faint);
    // Capitals are applied only when drawing. The entry keeps the text as written, and
    // accessibleItem reads that form.
    p.drawText(area.adjusted(0, px(2), 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label.toUpper());
}

void paintFamilyLink(QPainter& p, const QRectF& area) {
    const QColor accent = AppColors::primary();
    p.setPen(QPen(teamAlpha(accent, 0.35), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), px(12), px(12));
    const QRectF icon(area.left() + px(12), area.center().y() - px(9), px(18), px(18));
    paintGlyph(p, icon, AppIcons::users, accent);
    p.setFont(ui::TextStyle::of(13, 600).font());
    p.setPen(accent);
    // The text starts 40 from the left edge, and taking 80 off the width ends it 40 from the
    // right, which leaves 10 before the arrow.
    p.drawText(QRectF(icon.right() + px(10), area.top(), area.width() - px(80), area.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Team delle altre palestre"));
    paintGlyph(p, QRectF(area.right() - px(30), area.center().y() - px(9), px(18), px(18)), AppIcons::arrowForward, accent);
}

// The view keeps its entries behind an untyped pointer, so PaintedEntry can stay private to this
// file. The cast holds because setEntries is what fills that pointer here, and the constructor
// calls it before anything reads the list.
const QList<PaintedEntry>& teamPainted(const std::shared_ptr<void>& p) { return *static_cast<QList<PaintedEntry>*>(p.get()); }

}  // namespace

// --- the list view -------------------------------------------------------------------------------

TeamListView::TeamListView(const QList<TeamEntry>& entries, const QList<QJsonObject>& commissions,
                           std::function<void(const QString&)> onMember, std::function<void()> onFamilyLink)
    : m_onMember(std::move(onMember)), m_onFamilyLink(std::move(onFamilyLink)) {
    setObjectName(QStringLiteral("teamList"));
    // Without tracking, move events arrive only while a button is held, and the hand cursor set in
    // mouseMoveEvent would not follow a plain hover.
    setMouseTracking(true);
    // The width follows the parent while the height is the one setEntries fixes, which the
    // surrounding scroll area relies on.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setEntries(entries, commissions);
}

// Replaces the whole content and lays it out again; the constructor and _updateTeamZone both come
// through here. The callbacks given at construction stay in force.
void TeamListView::setEntries(const QList<TeamEntry>& entries, const QList<QJsonObject>& commissions) {
    auto* painted = new QList<PaintedEntry>();
    // The view gives up the previous list at this point, so a reference into it must not be used
    // across a call to setEntries.
    m_entries.reset(painted, [](void* p) { delete static_cast<QList<PaintedEntry>*>(p); });
    painted->reserve(entries.size());
    // One index serves every member of this pass, so the commissions are not scanned again for
    // each row.
    const CommissionIndex index(commissions);
    int y = 0;
    for (const TeamEntry& e : entries) {
        PaintedEntry pe;
        pe.kind = e.kind;
        pe.text = e.text;
        if (e.kind == TeamEntry::Kind::member) {
            pe.memberId = json::textOf(e.member.value(QLatin1String("id")));
            pe.name = teamPersonName(e.member);
            pe.username = e.member.value(QLatin1String("username")).toString();
            // A member with neither a name nor a user name still gets an avatar letter.
            pe.letter = pe.name.isEmpty() ? QStringLiteral("?") : pe.name.left(1).toUpper();
            pe.pill = ratePill(e.member);
            // A member without a commission row gets the default figures, so the three pills are
            // still filled.
            const RowFigures f = rowFigures(index.find(e.member));
            pe.values = {wholeEuros(f.revenue), wholeEuros(f.due), QString::number(f.clients)};
            pe.height = px(12 + 32 + 8 + 40 + 12);
        } else if (e.kind == TeamEntry::Kind::header) {
            pe.height = px(18);
        } else {
            pe.height = px(44);
        }
        // The gap goes before every entry but the first, so none trails at the end. With px(n)
        // taken as n, a heading covers 0 to 18, the first member starts at 28 and ends at 132, and
        // the next one starts at 142.
        if (y > 0) y += px(10);
        pe.top = y;
        y += pe.height;
        painted->append(pe);
    }
    m_height = y;
    setFixedHeight(std::max(0, y));
    update();
    // Announced last, once the new entries and the height are in place, so a reader that asks
    // again at once gets the new rows.
    kit_accessible::itemsChanged(this);
}

int TeamListView::accessibleItemCount() const { return int(teamPainted(m_entries).size()); }

// The index must lie between 0 and accessibleItemCount() - 1, since at() does no recovery. The
// rectangle comes from the painted layout, so it matches the row on screen.
kit_accessible::PaintedItems::Item TeamListView::accessibleItem(int index) const {
    const PaintedEntry& e = teamPainted(m_entries).at(index);
    Item item;
    item.rect = QRect(0, e.top, width(), e.height);
    if (e.kind == TeamEntry::Kind::member) {
        // As the row reads: the name, the rate, then each figure with its label.
        QStringList parts{e.name};
        // The rate is left out when the row shows no pill. With a rate of 30 and four clients, the
        // spoken text has "30%" after the name and ends in "Clienti 4".
        if (e.pill) parts << *e.pill;
        static const char* const labels[] = {"Ricavi", "Spettanza", "Clienti"};
        for (int i = 0; i < 3; ++i) parts << QString::fromLatin1(labels[i]) + QLatin1Char(' ') + e.values[size_t(i)];
        item.name = parts.join(QStringLiteral(", "));
        item.pressable = true;
    } else if (e.kind == TeamEntry::Kind::header) {
        item.name = e.text;
        item.role = QAccessible::StaticText;
    } else {
        item.name = QStringLiteral("Team delle altre palestre");
        item.role = QAccessible::Link;
        item.pressable = true;
    }
    return item;
}

// Does for assistive technology what mouseReleaseEvent does for the mouse, so both must treat the
// entry kinds alike. An index out of range, as from an outdated item, does nothing, and neither
// does a heading.
void TeamListView::pressAccessibleItem(int index) {
    const QList<PaintedEntry>& list = teamPainted(m_entries);
    if (index < 0 || index >= list.size()) return;
    // Copied and not referenced: the callback may lead to setEntries, which replaces the list,
    // while memberId is still in use.
    const PaintedEntry e = list.at(index);
    if (e.kind == TeamEntry::Kind::member && m_onMember) m_onMember(e.memberId);
    else if (e.kind == TeamEntry::Kind::familyLink && m_onFamilyLink) m_onFamilyLink();
}

// Gives the order of the list as plain text: the id for a member, the capitals seen on screen for
// a heading, and "link" for the family link.
QStringList TeamListView::shape() const {
    QStringList out;
    for (const PaintedEntry& e : teamPainted(m_entries)) {
        if (e.kind == TeamEntry::Kind::member) out << e.memberId;
        else if (e.kind == TeamEntry::Kind::header) out << e.text.toUpper();
        else out << QStringLiteral("link");
    }
    return out;
}

// Gives the full width of the row, in this widget's coordinates. If an id occurs twice the upper
// row is the one returned; an unknown id gives nullopt.
std::optional<QRect> TeamListView::rectOf(const QString& memberId) const {
    for (const PaintedEntry& e : teamPainted(m_entries))
        if (e.kind == TeamEntry::Kind::member && e.memberId == memberId) return QRect(0, e.top, width(), e.height);
    return std::nullopt;
}

std::optional<QRect> TeamListView::familyLinkRect() const {
    for (const PaintedEntry& e : teamPainted(m_entries))
        if (e.kind == TeamEntry::Kind::familyLink) return QRect(0, e.top, width(), e.height);
    return std::nullopt;
}

// Returns the texts exactly as painted, so the figures are already formatted. A member without a
// rate has an empty "ratePill", and an unknown id gives an empty map.
QVariantMap TeamListView::rowInfo(const QString& memberId) const {
    for (const PaintedEntry& e : teamPainted(m_entries))
        if (e.kind == TeamEntry::Kind::member && e.memberId == memberId)
            return QVariantMap{{QStringLiteral("name"), e.name},
                               {QStringLiteral("username"), e.username},
                               {QStringLiteral("ratePill"), e.pill.value_or(QString())},
                               {QStringLiteral("figures"), QStringList(e.values.begin(), e.values.end())}};
    return {};
}

// Looks at the height only, since entries span the whole width. The top edge belongs to the entry
// and the bottom edge does not: with rows at 0 to 104 and 114 to 218, y = 103 gives 0, 104 to 113
// fall in the gap and give -1, and 114 gives 1.
int TeamListView::entryAt(const QPoint& pos) const {
    const QList<PaintedEntry>& list = teamPainted(m_entries);
    for (int i = 0; i < list.size(); ++i)
        if (pos.y() >= list.at(i).top && pos.y() < list.at(i).top + list.at(i).height) return i;
    return -1;
}

void TeamListView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect dirty = event->rect();
    for (const PaintedEntry& e : teamPainted(m_entries)) {
        // Entries are stored by rising top, so once one starts below the dirty area the rest do
        // too. A change that broke this order would make rows vanish.
        if (e.top > dirty.bottom()) break;
        if (e.top + e.height < dirty.top()) continue;
        const QRectF area(0, e.top, width(), e.height);
        if (e.kind == TeamEntry::Kind::member) paintMemberRow(p, area, e);
        else if (e.kind == TeamEntry::Kind::header) paintGroupHeader(p, area, e.text);
        else paintFamilyLink(p, area);
    }
}

void TeamListView::mouseMoveEvent(QMouseEvent* event) {
    const int i = entryAt(event->position().toPoint());
    // Headings and the gaps between rows keep the arrow, matching what a release there does.
    const bool tappable = i >= 0 && teamPainted(m_entries).at(i).kind != TeamEntry::Kind::header;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void TeamListView::mouseReleaseEvent(QMouseEvent* event) {
    // Any button but the left one is treated as a release outside the entries.
    const int i = event->button() == Qt::LeftButton ? entryAt(event->position().toPoint()) : -1;
    if (i >= 0) {
        // Held by value for the same reason as in pressAccessibleItem: the callback may replace
        // the entries.
        const PaintedEntry e = teamPainted(m_entries).at(i);
        if (e.kind == TeamEntry::Kind::member && m_onMember) m_onMember(e.memberId);
        else if (e.kind == TeamEntry::Kind::familyLink && m_onFamilyLink) m_onFamilyLink();
    }
    QWidget::mouseReleaseEvent(event);
}

namespace {

// The list's box: the list's height up to 440, then it scrolls.
int teamListShownHeight(const TeamListView& list) { return std::min(int(px(440)), list.contentHeight()); }

QWidget* _buildTeamBody(OwnerDashboardContext& ctx) {
    TeamZoneState& s = state(ctx);
    auto* body = new QWidget();
    auto* v = new QVBoxLayout(body);
    ui::padding(v, 16);
    ui::spacing(v, 12);
    // The context is captured as a raw pointer, so every tap first asks this guard, which turns
    // null when the page is destroyed. A callback added here needs the same check before it
    // touches the context.
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    auto* top = new QHBoxLayout();
    auto* commissions = new TintedBox({QColor(Qt::transparent), QColor(), 0, 8});
    commissions->setObjectName(QStringLiteral("teamCommissionsLink"));
    auto* ch = new QHBoxLayout(commissions);
    ch->setContentsMargins(0, 0, 0, 0);
    ui::spacing(ch, 6);
    auto* wallet = new AppActionIconButton(AppIcons::wallet, {}, AppIconButtonLook{false, true, false, false, ClientColors::textSecondary()});
    // The icon button is there for its look. Letting mouse events through makes a click on it land
    // on the surrounding box, which carries the tap.
    wallet->setAttribute(Qt::WA_TransparentForMouseEvents);
    wallet->setButtonSize(18);
    wallet->setIconSize(15);
    ch->addWidget(wallet);
    ch->addWidget(ui::text(QStringLiteral("Commissioni"), ui::TextStyle::of(12, 600, ClientColors::textSecondary())));
    commissions->setOnTap([host, c] {
        if (host) platform::runDetached(_showCommissionsModal(*c));
    });
    top->addWidget(commissions);
    top->addStretch(1);
    auto* all = new TintedBox({QColor(Qt::transparent), QColor(), 0, 8});
    all->setObjectName(QStringLiteral("teamSeeAll"));
    auto* ah = new QHBoxLayout(all);
    ah->setContentsMargins(0, 0, 0, 0);
    ah->addWidget(ui::text(QStringLiteral("Vedi Tutti →"), ui::TextStyle::of(12, 600, AppColors::primary())));
    all->setOnTap([host, c] {
        if (host) platform::runDetached(_showTrainersModal(*c));
    });
    top->addWidget(all);
    v->addLayout(top);

    // An owner with two or more gyms gets the grouped list and the family link. _updateTeamZone
    // uses the same condition and must keep doing so, or an update would show another list than a
    // build.
    const QList<TeamEntry> entries = _buildTeamList(s.members, ctx.container().read(ownerGymsProvider).size() >= 2);
    // Both tests matter: with several gyms and no member the entries still hold the family link,
    // so the list is shown and not the empty text.
    if (s.members.isEmpty() && entries.isEmpty()) {
        QLabel* empty = ui::text(QStringLiteral("Nessun trainer"), ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
        empty->setObjectName(QStringLiteral("teamEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        v->addWidget(empty);
    } else {
        auto* items = new TeamListView(
            entries, s.commissions,
            [host, c](const QString& id) {
                if (host) _showTrainerDetailSheet(*c, id);
            },
            [host, c] {
                if (host) platform::runDetached(_openFamilyTeam(*c));
            });
        auto* scroll = new QScrollArea();
        scroll->setObjectName(QStringLiteral("teamListScroll"));
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(items);
        ui::clearScrollArea(scroll);
        // The view has laid itself out in its constructor, so its content height is already known
        // here.
        scroll->setFixedHeight(teamListShownHeight(*items));
        v->addWidget(scroll);
    }
    auto* card = new AppCard(body);
    // _updateTeamZone finds the body by this name and takes its absence to mean a collapsed zone.
    // The names of the list, its scroll area and the empty label are looked up in the same way.
    card->setObjectName(QStringLiteral("teamCard"));
    return card;
}

}  // namespace

// --- state ---------------------------------------------------------------------------------

TeamZoneState& state(OwnerDashboardContext& ctx) {
    QVariantMap& data = ctx.zoneData();
    std::shared_ptr<TeamZoneState> s = data.value(kStateKey).value<std::shared_ptr<TeamZoneState>>();
    if (!s) {
        s = std::make_shared<TeamZoneState>();
        data.insert(kStateKey, QVariant::fromValue(s));
    }
    const OwnerDashboardBundle& bundle = ctx.bundle();
    // The comparison is with the last bundle seen, not with the working copy. A change made to
    // s->members, for example through memberById, therefore survives rebuilds from the same bundle
    // and gives way once the bundle brings different trainers.
    if (s->seenMembers != bundle.trainers) {
        s->seenMembers = bundle.trainers;
        s->members = bundle.trainers;
    }
    // Tracked apart from the members, so a bundle with new commissions alone leaves the working
    // member list untouched.
    if (s->seenCommissions != bundle.commissions) {
        s->seenCommissions = bundle.commissions;
        s->commissions = bundle.commissions;
    }
    return *s;
}

// Gives a pointer into the working list, so the caller can edit the member in place. It must not
// be kept: a later state() call may replace the list after a new bundle. An unknown id gives
// nullptr.
QJsonObject* memberById(OwnerDashboardContext& ctx, const QString& id) {
    for (QJsonObject& m : state(ctx).members)
        if (json::textOf(m.value(QLatin1String("id"))) == id) return &m;
    return nullptr;
}

// --- rules ---------------------------------------------------------------------------------

QList<TeamEntry> _buildTeamList(const QList<QJsonObject>& members, bool severalGyms) {
    // The two groups keep the order in which the members came. A scope that is missing or is
    // anything but "multi" counts as this gym only.
    QList<QJsonObject> multi;
    QList<QJsonObject> single;
    for (const QJsonObject& m : members)
        (m.value(QLatin1String("team_scope")).toString() == QLatin1String("multi") ? multi : single).append(m);
    QList<TeamEntry> out;
    // Room for the members plus at most two headings and one link.
    out.reserve(members.size() + 3);
    // With one gym and nobody shared, headings would tell nothing, so the members stand alone. One
    // shared member is enough to bring the headings, even for an owner with a single gym.
    if (!severalGyms && multi.isEmpty()) {
        for (const QJsonObject& m : members) out.append(TeamEntry{TeamEntry::Kind::member, m, {}});
        return out;
    }
    if (!single.isEmpty()) {
        out.append(TeamEntry{TeamEntry::Kind::header, {}, QStringLiteral("Questa palestra")});
        for (const QJsonObject& m : single) out.append(TeamEntry{TeamEntry::Kind::member, m, {}});
    }
    if (!multi.isEmpty()) {
        out.append(TeamEntry{TeamEntry::Kind::header, {}, QStringLiteral("In più palestre")});
        for (const QJsonObject& m : multi) out.append(TeamEntry{TeamEntry::Kind::member, m, {}});
    }
    // The link closes the list even when there are no members at all, which is why a list for
    // several gyms is not empty.
    if (severalGyms) out.append(TeamEntry{TeamEntry::Kind::familyLink, {}, kFamilyTeamLink});
    return out;
}

// Walks the rows from the top and returns the first whose trainer_id or id equals the member's id.
// The values are compared as JSON, so the number 7 does not match the text "7".
std::optional<QJsonObject> _commissionFor(const QJsonObject& member, const QList<QJsonObject>& commissions) {
    // An absent id is read as the empty text, on the member's side and on the row's, so two absent
    // ids match each other. An explicit null stays a null.
    const QJsonValue key = member.contains(QLatin1String("id")) ? member.value(QLatin1String("id")) : QJsonValue(QString());
    const auto field = [](const QJsonObject& row, const char* name) {
        return row.contains(QLatin1String(name)) ? row.value(QLatin1String(name)) : QJsonValue(QString());
    };
    for (const QJsonObject& row : commissions)
        if (field(row, "trainer_id") == key || field(row, "id") == key) return row;
    return std::nullopt;
}

// Turns an id into a hash key without losing its JSON type: the number 7 becomes "n:7" and the
// text "7" becomes "s:7", so they stay apart as in _commissionFor.
QString CommissionIndex::keyOf(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String: return QStringLiteral("s:") + v.toString();
    // Seventeen significant digits are enough to tell any two different doubles apart; the default
    // of six would merge large ids.
    case QJsonValue::Double: return QStringLiteral("n:") + QString::number(v.toDouble(), 'g', 17);
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("b:1") : QStringLiteral("b:0");
    case QJsonValue::Null: return QStringLiteral("z:");
    case QJsonValue::Array: return QStringLiteral("a:") + QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QStringLiteral("o:") + QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("s:");  // absent reads as the empty text
}

CommissionIndex::CommissionIndex(const QList<QJsonObject>& commissions) : m_rows(commissions) {
    // Each row is entered twice, by trainer_id and by id, because a member may match on either
    // one. The maps hold positions in m_rows and not copies of the rows.
    m_byTrainerId.reserve(commissions.size());
    m_byId.reserve(commissions.size());
    // insert() keeps the last one written: walk back so the first row of each key wins.
    for (int i = int(commissions.size()) - 1; i >= 0; --i) {
        const QJsonObject& row = commissions.at(i);
        m_byTrainerId.insert(keyOf(row.value(QLatin1String("trainer_id"))), i);
        m_byId.insert(keyOf(row.value(QLatin1String("id"))), i);
    }
}

// Answers as the scan in _commissionFor does, but with two lookups. A member without an id looks
// up "s:", the key of rows whose id is absent or empty.
std::optional<QJsonObject> CommissionIndex::find(const QJsonObject& member) const {
    const QString key = keyOf(member.value(QLatin1String("id")));
    const int a = m_byTrainerId.value(key, -1);
    const int b = m_byId.value(key, -1);
    // The earlier row wins, whichever field matched: a trainer_id hit at 4 and an id hit at 2 give
    // row 2. A miss is -1, so it has to be ruled out before taking the minimum.
    const int at = a < 0 ? b : b < 0 ? a : std::min(a, b);
    if (at < 0) return std::nullopt;
    return m_rows.at(at);
}

RowFigures rowFigures(const std::optional<QJsonObject>& commission) {
    RowFigures f;
    if (!commission) return f;
    f.revenue = numberOf(*commission, "total_revenue");
    f.due = numberOf(*commission, "commission_due");
    // sub_count is consulted only when client_count is absent. A client_count that is present but
    // null counts as 0.
    f.clients = commission->contains(QLatin1String("client_count")) ? countOf(*commission, "client_count")
                                                                    : countOf(*commission, "sub_count");
    return f;
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3. The result passes through
// clampToInt64 instead of a bare cast, which would be undefined for a double beyond the integer
// range.
qint64 roundHalfAway(double value) { return json::clampToInt64(std::round(value)); }

// A rate of 12.5 shows as "13%" and a rate of 0 as "0%". Only a rate that is missing or not a
// number leaves the row without a pill.
std::optional<QString> ratePill(const QJsonObject& member) {
    const QJsonValue rate = member.value(QLatin1String("commission_rate"));
    if (!rate.isDouble()) return std::nullopt;
    return QString::number(roundHalfAway(rate.toDouble())) + QLatin1Char('%');
}

QString wholeEuros(double amount) { return number_text::wholePrice(roundHalfAway(amount)); }

// Picks the most telling text: the server's own detail first, then the fallback with the status
// code, then the fallback with a note that no reply came. A fallback "X" and a 404 without detail
// give "X (errore 404)". A null pointer or another kind of exception gives the bare fallback.
QString _teamErr(std::exception_ptr error, const QString& fallback) {
    // The outer try also covers the handler inside, so nothing thrown while the message is put
    // together leaves this function.
    try {
        if (!error) return fallback;
        try {
            std::rethrow_exception(error);
        } catch (const http::HttpError& e) {
            if (const std::optional<http::HttpResponse>& reply = e.response()) {
                if (reply->data.isObject()) {
                    const QJsonValue detail = reply->data.toObject().value(QLatin1String("detail"));
                    if (!detail.isUndefined() && !detail.isNull()) return json::textOf(detail);
                }
                return fallback + QStringLiteral(" (errore ") + QString::number(reply->statusCode) + QLatin1Char(')');
            }
            return fallback + QStringLiteral(" (connessione non riuscita)");
        }
    } catch (...) {
    }
    return fallback;
}

QString _eurLabel(double amount) {
    return number_text::priceOfEuros(amount);
}

QString _eur(double amount) {
    // The tiny push away from zero makes up for binary fractions: 1.005 * 100 comes out just below
    // 100.5 and would round to 100 cents, but with the push it gives 101.
    const double cents = std::round(amount * 100.0 + (amount >= 0 ? 1e-9 : -1e-9));
    return number_text::price(qint64(cents));
}

// Tells three cases apart: blank text is accepted and means no rate, a number from 0 up is
// accepted with its value, and anything else gives the default RateInput.
RateInput parseSessionRate(const QString& text) {
    const QString t = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty()) return RateInput{true, std::nullopt};
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0) return RateInput{};
    return RateInput{true, value};
}

std::optional<double> parseCommissionRate(const QString& text) {
    const QString t = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Both ends are allowed, 0 and 100. Unlike in parseSessionRate, blank text is refused here,
    // and a caller cannot tell it from a wrong number.
    if (t.isEmpty() || !ok || !std::isfinite(value) || value < 0 || value > 100) return std::nullopt;
    return value;
}

// Tries the keys in the order given and takes the first text that is not blank, trimmed. Failing
// that it falls back to the user name as it stands, and then to an empty string, which callers
// must be ready for.
QString teamPersonName(const QJsonObject& row, std::initializer_list<const char*> nameKeys) {
    for (const char* key : nameKeys) {
        const QJsonValue v = row.value(QLatin1String(key));
        if (v.isString() && !v.toString().trimmed().isEmpty()) return v.toString().trimmed();
    }
    const QJsonValue username = row.value(QLatin1String("username"));
    return username.isString() ? username.toString() : QString();
}

QString teamScopeLine(const QJsonObject& member) {
    // A missing or malformed gym_names converts to an empty array, so such a member reads as
    // working in this gym only.
    const qint64 n = member.value(QLatin1String("gym_names")).toArray().size();
    if (n < 2) return QStringLiteral("Solo questa palestra. Accendi le altre per farlo lavorare anche lì.");
    const bool here = member.value(QLatin1String("here")).toBool(false);
    const QJsonValue today = member.value(QLatin1String("current_gym_name"));
    if (here || today.isUndefined() || today.isNull())
        return QStringLiteral("Lavora in %1 palestre e cambia sede dalla sua app.").arg(n);
    // The gym's name goes in last, so a "%" followed by a digit inside it is not taken for a
    // placeholder. Three gyms with today's being "Centro" give "Lavora in 3 palestre. Oggi è in
    // Centro."
    return QStringLiteral("Lavora in %1 palestre. Oggi è in %2.").arg(n).arg(json::textOf(today));
}

// sub_role wins over role, and the match is on a part of the text, with case counting. The test
// for "nutri" comes first, so a role holding both "nutri" and "both" reads "Nutrizionista". An
// unknown role falls to "Trainer".
QString roleBadgeText(const QJsonObject& member) {
    QString role = QStringLiteral("trainer");
    // An empty text names no role.
    const QString sub = member.value(QLatin1String("sub_role")).toString();
    const QString main = member.value(QLatin1String("role")).toString();
    if (!sub.isEmpty()) role = sub;
    else if (!main.isEmpty()) role = main;
    if (role.contains(QLatin1String("nutri"))) return QStringLiteral("Nutrizionista");
    if (role.contains(QLatin1String("both"))) return QStringLiteral("Trainer+Nutri");
    return QStringLiteral("Trainer");
}

// Matches the whole role, unlike roleBadgeText, and sends whatever it does not know to "Staff".
QString credentialsRoleLabel(const QString& role) {
    if (role == QLatin1String("trainer")) return QStringLiteral("Trainer");
    if (role == QLatin1String("nutritionist")) return QStringLiteral("Nutrizionista");
    return QStringLiteral("Staff");
}

QString inviteShareMessage(const QString& code, const QString& label, const QString& role) {
    QString m = QStringLiteral("Ciao");
    if (!label.isEmpty()) m += QLatin1Char(' ') + label;
    m += QStringLiteral("! Ti invito ad unirti alla nostra palestra come ");
    // Every role but "trainer" is invited as "Staff", the nutritionist included.
    m += role == QLatin1String("trainer") ? QStringLiteral("Trainer") : QStringLiteral("Staff");
    m += QStringLiteral(" su Movara Fit. Scarica l'app, vai a \"Registrati\" e inserisci questo codice invito: ");
    return m + code;
}

QString inviteShareUrl(const QString& code, const QString& label, const QString& role) {
    // A URI component: only letters, digits and - _ . ! ~ * ' ( ) stay as they are.
    const QByteArray encoded = QUrl::toPercentEncoding(inviteShareMessage(code, label, role), "!~*'()");
    // Percent encoding leaves plain ASCII, accents having become UTF-8 escapes, so reading it as
    // Latin-1 loses nothing.
    return QStringLiteral("https://wa.me/?text=") + QString::fromLatin1(encoded);
}

QString credentialsText(const QString& username, const QString& password) {
    return QStringLiteral("Username: ") + username + QLatin1Char('\n') + QStringLiteral("Password: ") + password;
}

// Each pair is the period's code and the label shown for it. The list is built on the first call
// and shared afterwards, so the returned reference stays good.
const QList<std::pair<QString, QString>>& commissionPeriods() {
    static const QList<std::pair<QString, QString>> periods{{QStringLiteral("month"), QStringLiteral("Questo mese")},
                                                            {QStringLiteral("last_month"), QStringLiteral("Mese scorso")},
                                                            {QStringLiteral("year"), QStringLiteral("Quest'anno")},
                                                            {QStringLiteral("all"), QStringLiteral("Sempre")}};
    return periods;
}

// --- views ---------------------------------------------------------------------------------

QWidget* teamAvatar(const QString& username, double size) {
    const QString letter = username.isEmpty() ? QStringLiteral("?") : username.left(1).toUpper();
    auto* avatar = new TintedBox({teamAlpha(AppColors::primary(), 0.2), QColor(), 0, size / 2});
    avatar->setObjectName(QStringLiteral("teamAvatar"));
    avatar->setProperty("letter", letter);
    avatar->setFixedSize(px(size), px(size));
    auto* l = new QVBoxLayout(avatar);
    l->setContentsMargins(0, 0, 0, 0);
    QLabel* t = ui::text(letter, ui::TextStyle::of(size * 0.42, 700, AppColors::primary()));
    t->setAlignment(Qt::AlignCenter);
    l->addWidget(t);
    return avatar;
}


QWidget* _buildRoleBadge(const QJsonObject& member) {
    const QString badge = roleBadgeText(member);
    // The colour hangs on the displayed text, so rewording "Nutrizionista" in roleBadgeText has to
    // be matched here or the green is lost.
    const QColor badgeColor = badge == QLatin1String("Nutrizionista") ? kGreen : AppColors::primary();
    auto* pill = new TintedBox({teamAlpha(badgeColor, 0.15), QColor(), 0, 6});
    pill->setObjectName(QStringLiteral("teamRoleBadge"));
    pill->setProperty("text", badge);
    auto* pl = new QHBoxLayout(pill);
    ui::padding(pl, 8, 3);
    pl->addWidget(ui::text(badge, ui::TextStyle::of(10, 600, badgeColor)));
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}


// Builds the header and, unless the zone is collapsed, the body under it. With collapsible false,
// a stored collapsed flag is ignored and the header gets an empty toggle.
QWidget* _buildTeamZone(OwnerDashboardContext& ctx, bool collapsible) {
    OwnerZoneState& z = ctx.zoneState(OwnerZone::team);
    auto* zone = new QWidget();
    zone->setObjectName(QStringLiteral("ownerTeamZone"));
    // Kept on the widget so that _updateTeamZone can tell which layout this view was built for.
    zone->setProperty("collapsible", collapsible);
    auto* v = new QVBoxLayout(zone);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    auto* chips = new QWidget();
    auto* ch = new QHBoxLayout(chips);
    ch->setContentsMargins(0, 0, 0, 0);
    ui::spacing(ch, 6);
    QWidget* agenda = _buildActionChip(QStringLiteral("Agenda"), kViolet, [host, c] {
        if (host) _openTeamAgenda(*c);
    });
    agenda->setObjectName(QStringLiteral("teamAgendaChip"));
    QWidget* shifts = _buildActionChip(QStringLiteral("Turni"), kSky, [host, c] {
        if (host) _openShiftPlanner(*c);
    });
    shifts->setObjectName(QStringLiteral("teamShiftsChip"));
    QWidget* add = _buildActionChip(QStringLiteral("+ Nuovo"), AppColors::primary(), [host, c] {
        if (host) _showInviteStaffDialogFromCoach(*c);
    });
    add->setObjectName(QStringLiteral("teamNewChip"));
    ViewKeys::tag(add, z.newKey);
    for (QWidget* w : {agenda, shifts, add}) ch->addWidget(w);
    const bool collapsed = collapsible && z.collapsed;
    std::function<void()> toggle;
    if (collapsible)
        toggle = [host, c] {
            if (host) c->toggleZone(OwnerZone::team);
        };
    // Reading z.toggled also clears it, so one toggle is reported to one header build and later
    // rebuilds pass false.
    QWidget* header = _buildZoneHeader(AppColors::primary(), AppIcons::users, QStringLiteral("I tuoi trainer e staff"),
                                       QStringLiteral("Team"), collapsed, toggle, chips, std::exchange(z.toggled, false));
    header->setObjectName(QStringLiteral("teamZoneHeader"));
    ViewKeys::tag(header, z.headerKey);
    v->addWidget(header);
    // Leaving here means the zone has no "teamCard", which _updateTeamZone relies on to recognise
    // a collapsed view.
    if (collapsed) return zone;
    v->addSpacing(px(12));
    v->addWidget(_buildTeamBody(ctx));
    return zone;
}

// Brings a standing view up to the current bundle without rebuilding it. True means the view now
// shows the right content; false means it does not fit and has to be built anew, as after a change
// between desktop and narrow layout.
bool _updateTeamZone(QWidget* zone, OwnerDashboardContext& ctx) {
    if (!zone || zone->objectName() != QLatin1String("ownerTeamZone")) return false;
    const bool collapsible = zone->property("collapsible").toBool();
    if (collapsible != !ctx.isDesktop()) return false;
    OwnerZoneState& z = ctx.zoneState(OwnerZone::team);
    auto* card = zone->findChild<QWidget*>(QStringLiteral("teamCard"));
    const bool collapsed = collapsible && z.collapsed;
    // A collapsed zone shows its header only, which holds nothing of the bundle.
    if (collapsed) return card == nullptr;
    if (!card) return false;
    // Calling state() first is what takes in a new bundle; the entries below are made from its
    // refreshed members.
    TeamZoneState& s = state(ctx);
    const QList<TeamEntry> entries = _buildTeamList(s.members, ctx.container().read(ownerGymsProvider).size() >= 2);
    const bool none = s.members.isEmpty() && entries.isEmpty();
    auto* list = card->findChild<TeamListView*>(QStringLiteral("teamList"));
    auto* scroll = card->findChild<QScrollArea*>(QStringLiteral("teamListScroll"));
    // "Nessun trainer" and the list take each other's place: built again.
    if (none) return list == nullptr && card->findChild<QLabel*>(QStringLiteral("teamEmpty")) != nullptr;
    if (!list || !scroll) return false;
    list->setEntries(entries, s.commissions);
    // Must follow setEntries, because the box takes its height from the new layout.
    scroll->setFixedHeight(teamListShownHeight(*list));
    return true;
}

// Gives nullptr when nobody is waiting, so the caller must expect no widget.
QWidget* _buildPendingBanner(OwnerDashboardContext& ctx) {
    TeamZoneState& s = state(ctx);
    const QList<QJsonObject>& pending = ctx.bundle().pendingTrainers;
    if (pending.isEmpty()) return nullptr;
    auto* banner = new TintedBox({teamAlpha(kYellow, 0.06), teamAlpha(kYellow, 0.35), 1, 16});
    banner->setObjectName(QStringLiteral("teamPendingBanner"));
    auto* v = new QVBoxLayout(banner);
    ui::padding(v, 16, 14);
    ui::spacing(v, 10);
    auto* head = new QHBoxLayout();
    ui::spacing(head, 10);
    auto* tile = new TintedBox({teamAlpha(kYellow, 0.2), QColor(), 0, 8});
    tile->setFixedSize(px(28), px(28));
    auto* tl = new QVBoxLayout(tile);
    tl->setContentsMargins(px(5), px(5), px(5), px(5));
    auto* icon = new AppActionIconButton(AppIcons::userAdd, {}, AppIconButtonLook{false, true, false, false, kYellow});
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setButtonSize(18);
    icon->setIconSize(15);
    tl->addWidget(icon);
    head->addWidget(tile);
    head->addWidget(ui::text(QStringLiteral("Approvazioni Staff in Attesa"), ui::TextStyle::of(12, 700, text_inks::badgeInk(kYellow, 0.06))), 1);
    v->addLayout(head);
    QPointer<QWidget> host(ctx.page());
    OwnerDashboardContext* c = &ctx;
    for (const QJsonObject& m : pending) {
        const QString id = json::textOf(m.value(QLatin1String("id")));
        // The person's name where the sign-up gives one, the user name otherwise.
        const QString name = m.value(QLatin1String("name")).toString().trimmed();
        // Despite its name this holds the text shown for the person, and the same text goes to
        // _rejectTrainer.
        const QString username = name.isEmpty() ? m.value(QLatin1String("username")).toString() : name;
        auto* card = new TintedBox({ClientColors::surface(), AppBorder::color(), 1, 12});
        card->setObjectName(QStringLiteral("teamPendingCard"));
        card->setProperty("memberId", id);
        auto* h = new QHBoxLayout(card);
        ui::padding(h, 12, 10);
        ui::spacing(h, 10);
        h->addWidget(teamAvatar(username, 36));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        QLabel* who = ui::text(username, ui::TextStyle::of(13, 600, ClientColors::textPrimary()));
        who->setObjectName(QStringLiteral("teamPendingName"));
        texts->addWidget(who);
        if (m.value(QLatin1String("email")).isString())
            texts->addWidget(ui::text(m.value(QLatin1String("email")).toString(), ui::TextStyle::of(11, 400, ClientColors::textSecondary())));
        h->addLayout(texts, 1);
        h->addWidget(_buildRoleBadge(m), 0, Qt::AlignVCenter);
        // While the id is in s.deciding, both buttons are built with an empty callback, so a
        // second tap cannot start another decision. The flag is read at build time, so the banner
        // has to be built again for a change to show.
        const bool busy = s.deciding.contains(id);
        // The empty std::function is spelled out because both arms of the conditional need a
        // common type. The id is captured by value, since the pending list belongs to the bundle
        // and may be replaced before the tap.
        auto* approve = new AppActionIconButton(AppIcons::tickCircle, busy ? std::function<void()>() : [host, c, id] {
            if (host) platform::runDetached(_approveTrainer(*c, id));
        }, AppIconButtonLook{false, true, false, false, kGreen});
        approve->setObjectName(QStringLiteral("teamPendingApprove"));
        approve->setTip(QStringLiteral("Approva"));
        approve->setButtonSize(28);
        approve->setIconSize(22);
        auto* reject = new AppActionIconButton(AppIcons::close, busy ? std::function<void()>() : [host, c, id, username] {
            if (host) platform::runDetached(_rejectTrainer(*c, id, username));
        }, AppIconButtonLook{false, true, false, false, kRed});
        reject->setObjectName(QStringLiteral("teamPendingReject"));
        reject->setTip(QStringLiteral("Rifiuta"));
        reject->setButtonSize(28);
        reject->setIconSize(20);
        h->addWidget(approve);
        h->addWidget(reject);
        v->addWidget(card);
    }
    return banner;
}

namespace {
// The comma expression runs the registrations while static objects are initialised, and its last
// operand gives the constant its value. The builder passes !ctx.isDesktop() as collapsible, the
// same test _updateTeamZone makes, so the two must change together.
const bool teamZoneRegistered =
    (registerOwnerDashboardZone(OwnerZone::team, [](OwnerDashboardContext& ctx) { return _buildTeamZone(ctx, !ctx.isDesktop()); }),
     registerOwnerDashboardZoneUpdater(OwnerZone::team, [](QWidget* view, OwnerDashboardContext& ctx) { return _updateTeamZone(view, ctx); }),
     registerOwnerDashboardZone(OwnerZone::pendingBanner, [](OwnerDashboardContext& ctx) { return _buildPendingBanner(ctx); }),
     true);
}  // namespace

}  // namespace team_zone
