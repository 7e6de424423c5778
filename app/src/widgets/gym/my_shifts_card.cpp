/*
 * Turns the reply of myUpcomingShiftsProvider into two dashboard views, a card and a strip for
 * today, and holds the text and selection rules they share with the shift sheet. Both views watch
 * the provider, keep the last reply and rebuild all their content from it; cardShifts sorts that
 * reply into what they show. A tap on a row opens the sheet with that shift and the colleagues.
 * When the sheet sends or withdraws a request it invalidates the provider, and the new reply
 * arrives through the same watch. Static initialisation registers both views as dashboard slots.
 */
#include "widgets/gym/my_shifts_card.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "providers/staff_data_providers.h"
#include "widgets/app_card.h"
#include "widgets/app_routes.h"
#include "widgets/booking/booking_parts.h"
#include "widgets/dashboard_slots.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "utils/calendar_names.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace my_shifts {

namespace {
using L = QLatin1StringView;

// Gives an empty string for a missing or null field, so the callers' isEmpty() tests cover both.
QString shiftText(const QJsonObject& m, L key) {
    const QJsonValue v = m.value(key);
    if (v.isUndefined() || v.isNull()) return QString();
    return json::textOf(v);
}

// Empty or malformed text gives an invalid QDate, which each caller has to test before use.
QDate shiftDate(const QString& text) { return QDate::fromString(text.trimmed(), Qt::ISODate); }

// Anything but an array counts as an empty list, and entries that aren't objects are skipped, so a
// malformed part of the reply costs its rows and nothing else.
QList<QJsonObject> mapsOf(const QJsonValue& list) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : list.toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}
}  // namespace

// Has to match the form of the reply's "date" field, because cardShifts compares the two as text.
QString iso(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

// Builds the line from the parts that are present. Assignee "Sara", 22:00 to 06:00 ending the next
// day, label "Sala" and gym "Centro" give "Sara · 22:00–06:00 (+1) · Sala · Centro"; with the
// times alone it is "09:00–13:00".
QString window(const QJsonObject& shift) {
    QString out;
    const QJsonValue assignee = shift.value(L("assignee_name"));
    if (assignee.isString() && !assignee.toString().isEmpty()) out += assignee.toString() + QStringLiteral(" · ");
    out += shiftText(shift, L("start_time")) + QStringLiteral("–") + shiftText(shift, L("end_time"));
    if (shift.value(L("ends_next_day")).toBool()) out += QStringLiteral(" (+1)");
    for (L key : {L("label"), L("gym_name")}) {
        const QJsonValue v = shift.value(key);
        if (v.isString() && !v.toString().isEmpty()) out += QStringLiteral(" · ") + v.toString();
    }
    return out;
}

// No request and a status outside these three both give nullopt, which the row and the sheet take
// as "show no badge".
std::optional<RequestBadge> requestBadge(const QJsonObject& shift) {
    const QJsonValue request = shift.value(L("request"));
    if (!request.isObject()) return std::nullopt;
    const QString status = shiftText(request.toObject(), L("status"));
    if (status == QLatin1String("pending")) return RequestBadge{QColor::fromRgba(0xFFFBBF24), AppLang::t(QStringLiteral("In attesa"))};
    if (status == QLatin1String("approved")) return RequestBadge{QColor::fromRgba(0xFF34D399), AppLang::t(QStringLiteral("Approvata"))};
    if (status == QLatin1String("rejected")) return RequestBadge{QColor::fromRgba(0xFFFB7185), AppLang::t(QStringLiteral("Rifiutata"))};
    return std::nullopt;
}

// The short form for the card's narrow day column. Day and month carry no leading zeros, so the
// fifth of March ends in "5/3". Text that isn't a date is returned as it came, so the row still
// shows something.
QString dayLabel(const QString& date) {
    const QDate d = shiftDate(date);
    if (!d.isValid()) return date;
    return calendar_names::weekday(d.dayOfWeek(), AppLang::isEnglish(), calendar_names::Form::abbreviated,
                                   calendar_names::Case::capitalised) +
           QLatin1Char(' ') + QString::number(d.day()) +
           QLatin1Char('/') + QString::number(d.month());
}

QString dateLabel(const QString& date) {
    const QDate d = shiftDate(date);
    if (!d.isValid()) return date;
    return calendar_names::weekday(d.dayOfWeek(), AppLang::isEnglish(), calendar_names::Form::full, calendar_names::Case::capitalised) +
           QLatin1Char(' ') + QString::number(d.day()) +
           QLatin1Char('/') + QString::number(d.month());
}

// Compares days only: today's shift counts as upcoming whatever its hours, and a date that can't
// be read doesn't, so the sheet offers no actions for it.
bool isUpcoming(const QJsonObject& shift, const QDate& today) {
    const QDate d = shiftDate(shiftText(shift, L("date")));
    return d.isValid() && d >= today;
}

// Keeps colleagues who work at the shift's gym and gives the benefit of the doubt where data is
// absent. For gym 7, gym_ids [3, 7] is kept, while [3] and [] are left out; a colleague without a
// gym_ids array is kept, and a shift without a gym returns everyone.
QList<QJsonObject> partners(const QJsonObject& shift, const QList<QJsonObject>& colleagues) {
    const QString gym = shiftText(shift, L("gym_owner_id"));
    if (gym.isEmpty()) return colleagues;
    QList<QJsonObject> out;
    for (const QJsonObject& c : colleagues) {
        const QJsonValue gyms = c.value(L("gym_ids"));
        if (!gyms.isArray()) {
            out.append(c);
            continue;
        }
        for (const QJsonValue& g : gyms.toArray()) {
            // Compared as text, so an id sent as a number in one place and as a string in the
            // other can still match. The break keeps a gym listed twice from adding the colleague
            // twice.
            if (json::textOf(g) != gym) continue;
            out.append(c);
            break;
        }
    }
    return out;
}

QString friendlyError(const QString& errorText) {
    // Captures a "detail" whose value is a quoted string: {"detail": "Turno occupato"} gives
    // "Turno occupato". A detail that is a list or an object doesn't match this pattern, which
    // leads to the generic message. Being static, the pattern is built once.
    static const QRegularExpression detail(QStringLiteral("\"detail\"\\s*:\\s*\"([^\"]*)\""));
    const QRegularExpressionMatch m = detail.match(errorText);
    if (m.hasMatch()) return m.captured(1);
    return AppLang::t(QStringLiteral("Operazione non riuscita. Riprova."));
}

// Splits the reply in its own order, without sorting. Today's shifts are all kept, while of the
// others the first five are: two today and seven more give two and five.
CardShifts cardShifts(const QJsonObject& reply, const QDate& today) {
    CardShifts out;
    const QString key = iso(today);
    const QList<QJsonObject> shifts = mapsOf(reply.value(L("shifts")));
    for (const QJsonObject& s : shifts) {
        if (shiftText(s, L("date")) == key) out.today.append(s);
        else if (out.later.size() < 5) out.later.append(s);
    }
    out.colleagues = mapsOf(reply.value(L("colleagues")));
    out.canManage = reply.value(L("can_manage")).toBool();
    out.inTeam = reply.value(L("in_team")).toBool();
    // Tested on the full list, before the split. A manager or team member gets the card even with
    // no shifts, and then it says that there are none; for anybody else it stays hidden.
    out.shown = !shifts.isEmpty() || out.canManage || out.inTeam;
    return out;
}

}  // namespace my_shifts

namespace ms = my_shifts;

void openShiftPlanner() {
    // Does nothing while there is no root navigator or it has no router.
    if (core::Navigator* n = rootNavigator())
        if (core::Router* r = n->router()) r->push(QStringLiteral("/owner/shifts"));
}

namespace {

using L = QLatin1StringView;

// A link in the accent colour.
QWidget* shiftLink(const QString& text, const QString& name) {
    booking_ui::Tile::Look look;
    look.fill = QColor(0, 0, 0, 0);
    look.hoverFill = colors::withAlpha(AppColors::primary(), 0.10);
    look.radius = 8;
    auto* link = new booking_ui::Tile(look, [] { openShiftPlanner(); });
    link->setObjectName(name);
    link->setAccessibleName(text);
    link->setLayout(ui::padding(ui::hbox({booking_ui::label(text, ui::TextStyle::of(12.5, 700, AppColors::primary()))}), 6, 3));
    return link;
}

// One line of the card: the day label in a 78 px column, the time text, the request's tag, a chevron.
QWidget* shiftRow(const QString& label, const QJsonObject& shift, bool isToday, std::function<void()> onTap) {
    // Green is used for today's row alone, on both the day and the time text, after an adjustment
    // for readability.
    const QColor green = text_inks::readableInk(QColor::fromRgba(0xFF34D399));
    booking_ui::Tile::Look look;
    look.fill = QColor(0, 0, 0, 0);
    look.hoverFill = ClientColors::fg(0.05);
    look.radius = 10;
    auto* row = new booking_ui::Tile(look, std::move(onTap));
    row->setObjectName(QStringLiteral("myShiftRow_") + json::textOf(shift.value(L("id"))));
    auto* day = booking_ui::label(label, ui::TextStyle::of(12, 700, isToday ? green : ClientColors::textSecondary()),
                                  QStringLiteral("myShiftDay"));
    day->setFixedWidth(px(78));
    auto* line = ui::hbox({day, booking_ui::elided(ms::window(shift), ui::TextStyle::of(13, 600, isToday ? green : ClientColors::textPrimary()),
                                                   QStringLiteral("myShiftWindow"))});
    // Item 1 is the time text. It takes the spare width and is elided when short of it, so the
    // fixed day column and the tag keep their size.
    line->setStretch(1, 1);
    if (const std::optional<ms::RequestBadge> badge = ms::requestBadge(shift)) {
        QWidget* tag = booking_ui::box(colors::withAlpha(badge->color, 0.14), QColor(), 6);
        tag->setObjectName(QStringLiteral("myShiftBadge"));
        // The 0.14 given to badgeInk is the opacity of the tag's background above; the two have to
        // change together, or the ink is chosen for a different tint.
        tag->setLayout(ui::padding(ui::hbox({booking_ui::label(badge->label, ui::TextStyle::of(10.5, 800, text_inks::badgeInk(badge->color, 0.14)),
                                                               QStringLiteral("myShiftBadgeText"))}),
                                   7, 2));
        ui::add(line, {ui::gap(8), tag});
    }
    ui::add(line, {ui::gap(6), booking_ui::icon(QStringLiteral("chevron-right"), 12, ClientColors::textTertiary())});
    // Built from the full text, so a screen reader gets the whole line even when the visible one
    // is elided.
    row->setAccessibleName(label + QLatin1Char(' ') + ms::window(shift));
    row->setLayout(ui::padding(line, 6, 7));
    return row;
}

}  // namespace

// The closing rebuild() puts the card in a defined state, hidden if no reply has come yet.
// `bottomGap` is in unscaled units; px() is applied when the gap is added.
MyShiftsCard::MyShiftsCard(core::ProviderContainer& container, double bottomGap, QWidget* parent)
    : QWidget(parent), m_container(container), m_bottomGap(bottomGap) {
    setObjectName(QStringLiteral("myShiftsCard"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_container.watch(myUpcomingShiftsProvider, this, [this](const core::AsyncValue<QJsonObject>& v) {
        // The previous value stays while a refetch runs.
        if (v.hasValue()) m_reply = v.value();
        rebuild();
    });
    rebuild();
}

// Starts from an empty column each time. Today's date is read here and not stored, so a rebuild
// after midnight sorts the same reply by the new day.
void MyShiftsCard::rebuild() {
    ui::clear(m_column);
    const ms::CardShifts shifts = m_reply ? ms::cardShifts(*m_reply, core::currentDate()) : ms::CardShifts{};
    // Hidden, and not drawn empty, until a first reply has come and while cardShifts says there is
    // nothing for this user.
    if (!m_reply || !shifts.shown) {
        hide();
        return;
    }
    ui::setShown(this, true);
    auto* inner = new QWidget();
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(2));
    // Both labels lead to the same planner page; only the wording depends on the right to manage
    // shifts.
    const QString link = shifts.canManage ? AppLang::t(QStringLiteral("Gestisci turni →")) : AppLang::t(QStringLiteral("Agenda →"));
    column->addLayout(ui::hbox({booking_ui::icon(QStringLiteral("calendar-week"), 16, AppColors::primary()), ui::gap(8),
                                booking_ui::label(AppLang::t(QStringLiteral("I miei turni")), ui::TextStyle::of(15, 800, ClientColors::textPrimary()),
                                                  QStringLiteral("myShiftsTitle")),
                                ui::stretch(), shiftLink(link, QStringLiteral("myShiftsLink"))}));
    column->addSpacing(px(6));
    QPointer<MyShiftsCard> self(this);
    const QList<QJsonObject> colleagues = shifts.colleagues;
    // Makes one callback per row, each with its own copy of the shift, so it doesn't refer to the
    // loop variable or to the reply. The QPointer covers a tap after the card is gone. The
    // returned task isn't awaited: a QCoro task starts at once and runs on by itself.
    const auto open = [self, colleagues](const QJsonObject& shift) {
        return [self, colleagues, shift] {
            if (self) showMyShiftSheet(self, self->m_container, colleagues, shift);
        };
    };
    for (const QJsonObject& s : shifts.today) column->addWidget(shiftRow(AppLang::t(QStringLiteral("Oggi")), s, true, open(s)));
    // Shown whenever today is empty, even with later shifts listed below. With no shifts at all
    // the line further down is added to it, so both appear.
    if (shifts.today.isEmpty()) {
        auto* free = booking_ui::label(AppLang::t(QStringLiteral("Oggi libero")), ui::TextStyle::of(13, 500, ClientColors::textSecondary()),
                                       QStringLiteral("myShiftsFreeToday"));
        column->addLayout(ui::padding(ui::hbox({free}), 6, 6));
    }
    for (const QJsonObject& s : shifts.later)
        column->addWidget(shiftRow(ms::dayLabel(json::textOf(s.value(L("date")))), s, false, open(s)));
    if (shifts.later.isEmpty() && shifts.today.isEmpty()) {
        auto* none = booking_ui::label(AppLang::t(QStringLiteral("Nessun turno nei prossimi 7 giorni")),
                                       ui::TextStyle::of(11.5, 500, ClientColors::textTertiary()), QStringLiteral("myShiftsNone"));
        column->addLayout(ui::padding(ui::hbox({none}), 6, 2));
    }
    AppCardOptions options;
    options.padding = QMargins(px(14), px(14), px(14), px(14));
    auto* card = new AppCard(inner, options);
    card->setObjectName(QStringLiteral("myShiftsFrame"));
    m_column->addWidget(card);
    // Shown in this turn, with its title and rows: put in the shown card,
    // Qt would show it with a queued call on a later pass, with the window's
    // paint and whatever else came then.
    ui::setShown(card, true);
    // The gap belongs to the card, so it disappears with it; a dashboard that added its own
    // spacing would keep a hole when the card is hidden.
    if (m_bottomGap > 0) m_column->addSpacing(px(m_bottomGap));
}

TodayShiftStrip::TodayShiftStrip(core::ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("todayShiftStrip"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(6));
    // A state without a value, such as a failed or running refetch, leaves m_reply as it was, so
    // the strip keeps the last known shifts.
    m_container.watch(myUpcomingShiftsProvider, this, [this](const core::AsyncValue<QJsonObject>& v) {
        if (v.hasValue()) m_reply = v.value();
        rebuild();
    });
    rebuild();
}

// Visible only with a shift today. Unlike the card, it ignores the right to manage and team
// membership, so a free day leaves no strip.
void TodayShiftStrip::rebuild() {
    ui::clear(m_column);
    const ms::CardShifts shifts = m_reply ? ms::cardShifts(*m_reply, core::currentDate()) : ms::CardShifts{};
    if (shifts.today.isEmpty()) {
        hide();
        return;
    }
    ui::setShown(this, true);
    QPointer<TodayShiftStrip> self(this);
    const QList<QJsonObject> colleagues = shifts.colleagues;
    for (const QJsonObject& s : shifts.today) {
        QString text = AppLang::t(QStringLiteral("Oggi")) + QLatin1Char(' ') + ms::window(s);
        QString area = s.value(L("area")).isString() ? s.value(L("area")).toString() : QString();
        if (area.isEmpty() && s.value(L("label")).isString()) area = s.value(L("label")).toString();
        if (!area.isEmpty()) text += QStringLiteral(" · ") + area;
        booking_ui::Tile::Look look;
        look.fill = colors::withAlpha(AppColors::primary(), 0.08);
        look.hoverFill = colors::withAlpha(AppColors::primary(), 0.13);
        look.radius = 12;
        // Holds copies of the shift and the colleagues, so the callback stays valid when a later
        // reply replaces m_reply.
        auto* line = new booking_ui::Tile(look, [self, colleagues, s] {
            if (self) showMyShiftSheet(self, self->m_container, colleagues, s);
        });
        line->setObjectName(QStringLiteral("todayShift_") + json::textOf(s.value(L("id"))));
        line->setAccessibleName(text);
        line->setLayout(ui::padding(ui::hbox({booking_ui::icon(QStringLiteral("clock"), 14, AppColors::primary()), ui::gap(8),
                                              booking_ui::elided(text, ui::TextStyle::of(13, 600, ClientColors::textPrimary()),
                                                                 QStringLiteral("todayShiftText")),
                                              ui::gap(8), shiftLink(AppLang::t(QStringLiteral("Agenda")), QStringLiteral("todayShiftAgenda"))}),
                                    12, 6));
        m_column->addWidget(line);
    }
    // The space below is part of the strip and goes away when the strip is hidden.
    m_column->addSpacing(px(12));
}

namespace {

// The own shifts' views, registered for every dashboard that names them.
const bool kShiftSlotsRegistered = [] {
    // Runs during static initialisation; the constant exists only so that its initialiser makes
    // these calls. A "bottomGap" that the dashboard doesn't give reads as 0, and the card then
    // adds no gap.
    DashboardSlots::registerSlot(QString::fromLatin1(dashboard_slot::myShiftsCard), [](const DashboardSlotArgs& args) -> QWidget* {
        return new MyShiftsCard(args.container, args.values.value(QStringLiteral("bottomGap")).toDouble());
    });
    DashboardSlots::registerSlot(QString::fromLatin1(dashboard_slot::todayShiftStrip),
                                 [](const DashboardSlotArgs& args) -> QWidget* { return new TodayShiftStrip(args.container); });
    return true;
}();

}  // namespace
