/*
 * Shows the team's calendar for one week or month and leads from it to the day, details and
 * booking sheets. The base screen hands each reply to takeReply(), and rebuild() then draws the
 * whole page again from the stored members, events and filter. The filter works on data already
 * loaded, so changing it only redraws. Taps start coroutines that wait for a sheet's result. The
 * ways into a booking meet in openBooking(), which reloads the agenda after a success. Since the
 * screen can be destroyed while a sheet is open, the coroutines check a QPointer before they touch
 * it again.
 */
#include "screens/team/team_agenda_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/member_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/pro_calendar_providers.h"
#include "screens/shell/page_registry.h"
#include "screens/team/team_agenda_model.h"
#include "screens/team/team_agenda_pieces.h"
#include "screens/team/team_meeting_sheet.h"
#include "screens/courses/courses_calendar_model.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/calendar/agenda_blocks.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/calendar/agenda_page_stack.h"
#include "widgets/calendar/calendar_toolbar.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/refresh_shortcut.h"
#include "widgets/tinted_box.h"
#include "widgets/wheel_pull_refresh.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The icon is held at the top so that it stays beside the first line when a long text wraps. The
// row's layout takes over the label, so the caller must not place it elsewhere.
QWidget* teamDetailLine(AppGlyph icon, const QColor& color, QLabel* text) {
    auto* row = new QWidget();
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(8));
    line->addWidget(new AppGlyphIcon(icon, 16, color), 0, Qt::AlignTop);
    text->setWordWrap(true);
    line->addWidget(text, 1);
    return row;
}

}  // namespace

TeamAgendaScreen::TeamAgendaScreen(core::ProviderContainer& container, QWidget* parent)
    : AgendaPeriodScreen(container, teamCalendarProvider, QStringLiteral("teamAgendaScreen"), parent) {
    outer()->addWidget(new AppModuleBar(QStringLiteral("Agenda team"), QString(), {}, {}, this, AppModuleBarExit::back));
    // The callbacks hold a QPointer instead of a bare this, so one that fires after the screen is
    // gone does nothing.
    QPointer<TeamAgendaScreen> self(this);
    addFaces("team", QStringLiteral("Impossibile caricare l'agenda"));
    addFloating(QStringLiteral("Prenota incontro"), QStringLiteral("teamFloatingBook"), [self] {
        if (self) platform::runDetached(self->openBooking(std::nullopt, std::nullopt, std::nullopt));
    });
    watchPeriod();
}

TeamAgendaScreen::~TeamAgendaScreen() = default;

// m_reply is what hasReply() looks at, while the drawing reads the two parsed lists. All three are
// replaced together so that they describe the same period. dropReply() clears m_reply alone, so
// the lists keep their last content until the next reply.
void TeamAgendaScreen::takeReply(const QJsonObject& reply) {
    m_reply = reply;
    team_agenda::Reply parsed = team_agenda::parseReply(reply);
    m_members = std::move(parsed.members);
    m_events = std::move(parsed.events);
}

// The id is stored unchecked: those who read m_filter pass it through keptFilter(), which ignores
// an id that is not among the members.
void TeamAgendaScreen::setFilter(const std::optional<QString>& memberId) {
    m_filter = memberId;
    rebuild();
}

void TeamAgendaScreen::refetch() { reloadAgenda(); }

// Draws the page from nothing on each call, so new state needs no separate update of single
// widgets. Both ways out that follow the clearing end with placeFloating(), and a new early return
// after that point needs it too.
void TeamAgendaScreen::rebuild() {
    // When the base shows another face in place of the calendar, the page below is left as it is.
    if (!showFace()) return;
    // A professional no longer listed: back to "Tutti" after this frame.
    if (m_filter && !team_agenda::keptFilter(m_filter, m_members)) {
        // setFilter() calls rebuild() itself, so calling it here would start a second rebuild
        // inside this one. The zero timer waits for the event loop. The condition is tested again
        // there because another reply or a tap on a chip may have changed the filter or the
        // members in between.
        QPointer<TeamAgendaScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_filter && !team_agenda::keptFilter(self->m_filter, self->m_members)) self->setFilter(std::nullopt);
        });
    }
    clearPage();
    QPointer<TeamAgendaScreen> self(this);

    const CalendarToolbarConfig config = periodToolbar();
    QWidget* trailing = nullptr;
    // With no members there is nobody to book, so the button is left out, just as floatingWanted()
    // declines the floating one.
    if (m_wide && !m_members.isEmpty()) {
        auto* book = new AppActionButton(QStringLiteral("+ Prenota incontro"), [self] {
            if (self) platform::runDetached(self->openBooking(std::nullopt, std::nullopt, std::nullopt));
        }, AppActionVariant::primary);
        book->setObjectName(QStringLiteral("teamBook"));
        trailing = book;
    }
    auto* toolbar = new CalendarToolbar(config, nullptr, trailing);
    toolbar->setObjectName(QStringLiteral("teamToolbar"));
    m_column->addWidget(toolbar);
    m_column->addWidget(ui::hairline());

    // Without members the chips, the legend and the grid would have nothing to show, so the page
    // ends with the hint.
    if (m_members.isEmpty()) {
        QLabel* none = ui::text(QStringLiteral("Nessun trainer o nutrizionista nel team: invitali dalla sezione Team."),
                                ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
        none->setObjectName(QStringLiteral("teamEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        m_column->addSpacing(px(32));
        m_column->addWidget(none);
        m_column->addStretch();
        placeFloating();
        return;
    }

    // A filter whose professional is gone already reads as none here, so this pass draws "Tutti"
    // as selected before the timer above has cleared m_filter.
    const std::optional<QString> filter = team_agenda::keptFilter(m_filter, m_members);
    auto* chips = new QWidget();
    chips->setObjectName(QStringLiteral("teamChips"));
    auto* wrap = new WrapLayout(px(8), px(8), chips);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->addWidget(team_agenda_ui::choiceChip(QStringLiteral("Tutti"), std::nullopt, !filter, QStringLiteral("teamChip"), [self] {
        if (self) self->setFilter(std::nullopt);
    }));
    for (const QJsonObject& m : m_members) {
        // The id is compared as text, the form in which the filter is kept. An empty filter equals
        // no id, so exactly then "Tutti" is the chip lit.
        const QString id = json::textOf(m.value(QLatin1StringView("id")));
        // The chip's dot comes from the member's id, as does the dot beside the professional in
        // the booking sheet, so a person has the same colour in both places.
        wrap->addWidget(team_agenda_ui::choiceChip(json::textOf(m.value(QLatin1StringView("name"))), memberColor(id), filter == id, QStringLiteral("teamChip"), [self, id] {
            if (self) self->setFilter(id);
        }));
    }
    m_column->addWidget(chips);
    auto* legend = new AgendaLegend({{QColor(0xFF60A5FAu), QStringLiteral("Allenamenti 1-on-1")},
                                     {QColor(0xFF4ADE80u), QStringLiteral("Nutrizione")},
                                     {QColor(0xFFA78BFAu), QStringLiteral("Impegni")},
                                     {QColor(0xFF9CA3AFu), QStringLiteral("Non disponibile")}});
    legend->setObjectName(QStringLiteral("teamLegend"));
    m_column->addWidget(legend);

    if (m_view == CalendarView::week) {
        // The hours are computed from the events that passed the filter, so narrowing to one
        // professional can also shorten the grid. Both the grid and its range must use this same
        // list, or a pill could fall outside the hours drawn.
        const QList<CalendarPlacedEvent> placed = team_agenda::weekEvents(m_events, filter);
        WeekGridConfig grid = periodWeekGrid(placed, team_agenda::hourRange(placed));
        grid.eventView = AgendaPill::view([self](const CalendarPlacedEvent& e) {
            // Busy blocks open nothing.
            if (self && !team_agenda::isBusy(e.data)) platform::runDetached(self->showDetails(e.data));
        });
        // An empty spot gives both day and minute. A tap at 10:20 arrives as minute 620 and
        // openBooking() turns it into the preselected start "10:00".
        grid.onEmptyTap = [self](const QDate& day, int minute) {
            if (self) platform::runDetached(self->openBooking(day, std::nullopt, minute));
        };
        m_week = new WeekCalendarGrid(std::move(grid));
        m_week->setObjectName(QStringLiteral("teamWeek"));
        m_column->addWidget(m_week);
    } else {
        // A month cell has no hour to offer, so a tap opens the day's list first and the booking
        // starts from there.
        m_month = new MonthCalendarGrid(m_anchor, team_agenda::monthDots(m_events, filter), [self](const QDate& day) {
            if (self) platform::runDetached(self->openDaySheet(day));
        });
        m_month->setObjectName(QStringLiteral("teamMonth"));
        m_column->addWidget(m_month);
    }
    m_column->addStretch();
    placeFloating();
}

// Lists one day's events and acts on the choice after the sheet has closed. The sheet's result is
// a number: 0 or more is the index of the tapped row, -1 asks for a booking on that day, and no
// value means that it was closed.
QCoro::Task<void> TeamAgendaScreen::openDaySheet(QDate day) {
    QPointer<TeamAgendaScreen> self(this);
    const std::optional<QString> filter = team_agenda::keptFilter(m_filter, m_members);
    // The rows are copied before the sheet opens. A reload may replace m_events meanwhile, yet the
    // index that comes back still points to the event that was tapped.
    const QList<QJsonObject> rows = team_agenda::dayEvents(team_agenda::filteredEvents(m_events, filter), day);
    const bool filtered = filter.has_value();
    std::function<QWidget*(const DialogRoute<int>&)> builder = [rows, day, filtered](const DialogRoute<int>& route) -> QWidget* {
        const auto [body, column] = agendaSheetBody(QStringLiteral("teamDaySheet"), 8);
        if (rows.isEmpty()) {
            QLabel* none = ui::text(QStringLiteral("Nessun impegno in questo giorno."), ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
            none->setObjectName(QStringLiteral("teamDayEmpty"));
            column->addWidget(none);
        }
        for (int i = 0; i < rows.size(); ++i) {
            const QJsonObject e = rows.at(i);
            QJsonObject shown = e;
            // dayRowLine() already carries the subtitle beside the professional's name, so it is
            // taken out of the copy given to the row. The untouched event remains in the list for
            // the details sheet.
            shown.remove(QStringLiteral("subtitle"));
            std::function<void()> tap;
            // A busy row keeps an empty callback, so it is listed but has no action.
            if (!team_agenda::isBusy(e)) tap = [route, i] { route.pop(i); };
            auto* row = new AgendaEventRow(shown, team_agenda::colorFor(e, filtered), team_agenda::dayRowLine(e), tap);
            row->setObjectName(QStringLiteral("teamDayRow"));
            row->setProperty("eventId", json::textOf(e.value(QLatin1StringView("id"))));
            column->addWidget(row);
        }
        auto* add = new AppActionButton(QStringLiteral("Prenota incontro in questo giorno"), [route] { route.pop(-1); },
                                        AppActionVariant::primary);
        add->setObjectName(QStringLiteral("teamDayBook"));
        column->addWidget(add);
        return new AgendaSheetFrame(agendaDayLabel(day), body);
    };
    QCoro::Task<std::optional<int>> sheet = showAgendaSheet(this, builder);
    const std::optional<int> picked = co_await std::move(sheet);
    // While the sheet was open the screen may have been destroyed, so self is tested before any
    // member is used.
    if (!self || !picked) co_return;
    if (*picked < 0) {
        // Only the day is passed on. openBooking() then falls back on the current filter for the
        // professional, and the sheet starts without an hour.
        QCoro::Task<void> booking = self->openBooking(day, std::nullopt, std::nullopt);
        co_await std::move(booking);
        co_return;
    }
    QCoro::Task<void> details = self->showDetails(rows.value(*picked));
    co_await std::move(details);
}

// The event is taken by value because the coroutine reads it again after the sheet has closed,
// when the pill or list it came from may have been rebuilt. The busy test is repeated here so that
// the rule also holds for a direct call.
QCoro::Task<void> TeamAgendaScreen::showDetails(QJsonObject event) {
    if (team_agenda::isBusy(event)) co_return;
    QPointer<TeamAgendaScreen> self(this);
    const QColor color = team_agenda::colorFor(event, team_agenda::keptFilter(m_filter, m_members).has_value());
    std::function<QWidget*(const DialogRoute<bool>&)> builder = [event, color](const DialogRoute<bool>& route) -> QWidget* {
        const auto [body, column] = agendaSheetBody(QStringLiteral("teamDetails"), 10);
        const auto text = [&](const char* key) { return json::textOf(event.value(QLatin1StringView(key))); };
        const auto line = [&](AppGlyph icon, const QString& value, const QString& name, bool muted = false) {
            QLabel* l = ui::text(value, ui::TextStyle::of(13.5, muted ? 500 : 600, muted ? ClientColors::textSecondary() : ClientColors::textPrimary()));
            l->setObjectName(name);
            column->addWidget(teamDetailLine(icon, color, l));
        };
        const QDate day = QDate::fromString(text("date"), QStringLiteral("yyyy-MM-dd"));
        line(AppIcons::profile, text("user_name"), QStringLiteral("teamDetailsPro"));
        line(AppIcons::calendar, agendaDayLabel(day) + QStringLiteral(" · ") + text("start_time") + QString::fromUtf8("–") + text("end_time"),
             QStringLiteral("teamDetailsWhen"));
        line(AppIcons::activity, agendaKindLabel(text("kind")), QStringLiteral("teamDetailsKind"));
        // The client and the description get a line only when there is text, while the
        // professional, the time and the kind have theirs in any case.
        if (!text("client_name").isEmpty()) line(AppIcons::users, QStringLiteral("Cliente: ") + text("client_name"), QStringLiteral("teamDetailsClient"));
        if (!text("description").isEmpty()) line(AppIcons::documentText, text("description"), QStringLiteral("teamDetailsDescription"), true);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch();
        auto* close = new AppActionButton(QStringLiteral("Chiudi"), [route] { route.dismiss(); });
        close->setObjectName(QStringLiteral("teamDetailsClose"));
        buttons->addWidget(close);
        auto* book = new AppActionButton(QStringLiteral("Prenota in questo giorno"), [route] { route.pop(true); }, AppActionVariant::primary);
        book->setObjectName(QStringLiteral("teamDetailsBook"));
        buttons->addWidget(book);
        column->addLayout(buttons);
        return new AgendaSheetFrame(text("title"), body);
    };
    QCoro::Task<std::optional<bool>> sheet = showAgendaSheet(this, builder);
    const std::optional<bool> book = co_await std::move(sheet);
    // Only the booking button gives true. A sheet closed without a value ends here as well.
    if (!self || !book || !*book) co_return;
    const QDate day = QDate::fromString(json::textOf(event.value(QLatin1StringView("date"))), QStringLiteral("yyyy-MM-dd"));
    // A missing or null id must become nullopt and not an empty text: any text, even an empty one,
    // would count as a given professional in openBooking() and keep the filter from being used.
    const QJsonValue userId = event.value(QLatin1StringView("user_id"));
    const std::optional<QString> member =
        userId.isUndefined() || userId.isNull() ? std::nullopt : std::optional<QString>(json::textOf(userId));
    QCoro::Task<void> booking = self->openBooking(day, member, std::nullopt);
    co_await std::move(booking);
}

// Fills in what the caller left open, shows the sheet and reloads after a booking. The arguments
// are copies, so they stay valid however long the sheet is open.
QCoro::Task<void> TeamAgendaScreen::openBooking(std::optional<QDate> date, std::optional<QString> memberId, std::optional<int> startMinute) {
    QPointer<TeamAgendaScreen> self(this);
    // The booking buttons appear as soon as there are members, but those members may have no
    // offers. That case ends with a toast, since the sheet needs at least one professional.
    const QList<QJsonObject> bookable = team_agenda::bookableMembers(m_members);
    if (bookable.isEmpty()) {
        showAppToast(this, QStringLiteral("Nessun professionista prenotabile nel team."), ToastOptions::errorIf(true));
        co_return;
    }
    TeamMeetingInputs inputs;
    inputs.members = bookable;
    // A given professional wins over the filter. When neither is there, or the id is not among the
    // bookable ones, the sheet starts with its first member.
    inputs.memberId = memberId ? memberId : team_agenda::keptFilter(m_filter, m_members);
    inputs.date = date.value_or(core::currentDate());
    if (startMinute) inputs.startTime = team_agenda::startTimeOf(*startMinute);
    QCoro::Task<bool> sheet = showTeamMeetingSheet(this, m_container, inputs);
    const bool booked = co_await std::move(sheet);
    if (!self || !booked) co_return;
    // The reload comes only after a confirmed booking, so closing the sheet costs no request.
    self->refetch();
    showAppToast(self, QStringLiteral("Incontro prenotato"));
}

namespace {

// The constant exists for its initialiser, which registers the page when the program's statics are
// set up, before anyone can ask for it by name. Nothing reads the value itself.
const bool kTeamAgendaScreenRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("TeamAgendaScreen"),
                               [](const PageArgs& args) -> QWidget* { return new TeamAgendaScreen(args.container); });
    return true;
}();

}  // namespace
