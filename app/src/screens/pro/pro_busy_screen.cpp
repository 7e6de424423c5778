/*
 * Shows a professional's agenda as a week grid or month grid and lets them create, edit, move and
 * delete their busy blocks. Replies arrive through takeReply() into m_events, and rebuild() draws
 * the page from them with the helpers of busy_rules. Taps, drags and the day sheet lead to
 * openEditor() or onMoved(), and both hand an action to run(), which carries out one change at a
 * time, queues the others and has the agenda read again after each. m_busy is the state they
 * share: it switches controls off while a change runs. Events that are not busy blocks can only be
 * looked at.
 */
#include "screens/pro/pro_busy_screen.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/gym_hours.h"
#include "providers/pro_calendar_providers.h"
#include "screens/shell/page_registry.h"
#include "screens/pro/busy_block_editor.h"
#include "screens/pro/calendar_feed_sheet.h"
#include "screens/courses/courses_calendar_model.h"
#include "services/pro_calendar_service.h"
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
#include "widgets/refresh_shortcut.h"
#include "widgets/wheel_pull_refresh.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace busy_rules {

// Rounds down to the full hour: minute 605 gives 600 to 660, so 10:00 to 11:00. The hour is held
// between 0 and 23, so minute 1440 still gives the last slot, 1380 to 1440, and a negative minute
// gives the first.
std::pair<QString, QString> slotFor(int minute) {
    const int start = std::clamp(minute / 60, 0, 23) * 60;
    return {agendaHhmm(start), agendaHhmm(start + 60)};
}

// The end is cut at midnight, so a block dropped late in the day gets shorter instead of running
// into the next: 60 minutes from 1410 would end at 1470 and is sent as 1410 to 1440.
QJsonObject moveBody(const QDate& day, int startMinute, int durationMinutes) {
    return {{"date", wireDate(day)},
            {"start_time", agendaHhmm(startMinute)},
            {"end_time", agendaHhmm(std::min(startMinute + durationMinutes, 1440))}};
}

// An id of blanks alone counts as missing. The actions that need the id throw when there is none,
// which run() reports as an error.
std::optional<QString> ruleIdOf(const QJsonObject& event) {
    const QString id = json::textOf(event.value(QLatin1String("rule_id"))).trimmed();
    if (id.isEmpty()) return std::nullopt;
    return id;
}

std::pair<int, int> hourRange(const QList<CalendarPlacedEvent>& events) {
    QList<AgendaEvent> spans;
    for (const CalendarPlacedEvent& e : events) spans.append({e.startMinute, e.endMinute});
    const HourSpan span = agendaHourRange(std::nullopt, spans);
    return {span.first, span.last};
}

// Entries that are not objects are dropped here, so the code that later reads fields from an event
// need not test for them. A reply without events gives an empty list.
QList<QJsonObject> eventsOf(const QJsonObject& reply) {
    QList<QJsonObject> list;
    const QJsonArray events = json::arrayOr(reply, QLatin1String("events"));
    list.reserve(events.size());
    for (const QJsonValue& e : events)
        if (e.isObject()) list.append(e.toObject());
    return list;
}

// In the light theme the kind's colour is darkened before it is used: darker(165) divides its
// brightness by 1.65, so a value of 250 falls to about 151.
QList<CalendarPlacedEvent> weekEvents(const QList<QJsonObject>& events, bool light) {
    QList<CalendarPlacedEvent> placed;
    placed.reserve(events.size());
    for (const QJsonObject& e : events)
        placed.append(light ? agendaPlacedEvent(e, agendaKindColor(e).darker(165)) : agendaPlacedEvent(e));
    return placed;
}

// One dot is made for each event, so three events on a day give three entries. An event whose date
// cannot be read, such as "2025-02-30", is left out because it has no cell to go to.
QList<CalendarCellEvent> monthDots(const QList<QJsonObject>& events) {
    QList<CalendarCellEvent> dots;
    dots.reserve(events.size());
    for (const QJsonObject& e : events) {
        const QDate day = QDate::fromString(json::textOf(e.value(QLatin1String("date"))), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid()) dots.append({json::textOf(e.value(QLatin1String("id"))), day, agendaKindColor(e)});
    }
    return dots;
}

}  // namespace busy_rules

namespace {

// The text is kept as it came, not parsed: it goes back to the service to name the occurrence that
// a change starts from.
std::optional<QString> busyDateOf(const QJsonObject& event) {
    const QJsonValue v = event.value(QLatin1String("date"));
    if (!v.isString() || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

bool busyIsBlock(const QJsonObject& event) { return json::textOf(event.value(QLatin1String("kind"))) == QLatin1String("busy"); }

}  // namespace

ProBusyScreen::ProBusyScreen(core::ProviderContainer& container, QWidget* parent)
    : AgendaPeriodScreen(container, proAgendaProvider, QStringLiteral("proBusyScreen"), parent) {
    QPointer<ProBusyScreen> self(this);
    auto* google = new AppActionButton(AppLang::t(QStringLiteral("Google Calendar")), [self] {
        if (self) self->subscribeGoogle();
    });
    google->setObjectName(QStringLiteral("busyGoogle"));
    google->setIcon(AppIcons::calendar);
    auto* more = new AppActionIconButton(AppIcons::copy, [self] {
        if (self) self->openFeedSheet();
    });
    more->setObjectName(QStringLiteral("busyFeed"));
    more->setTip(AppLang::t(QStringLiteral("Altri calendari e link")));
    outer()->addWidget(new AppModuleBar(AppLang::t(QStringLiteral("Impegni")), QString(), {google, more}, {}, this, AppModuleBarExit::back));
    addFaces("busy", AppLang::t(QStringLiteral("Impossibile caricare gli impegni")));
    addFloating(AppLang::t(QStringLiteral("Impegno")), QStringLiteral("busyFloatingNew"), [self] {
        if (self) self->openEditor();
    });
    // Comes last, when the bar, the faces and the floating button are in place.
    watchPeriod();
}

ProBusyScreen::~ProBusyScreen() = default;

// Replaces the whole list; nothing is merged with the events of an earlier reply.
void ProBusyScreen::takeReply(const QJsonObject& reply) { m_events = busy_rules::eventsOf(reply); }

void ProBusyScreen::showEvent(QShowEvent* event) {
    // The page itself takes the keyboard focus, so that no top bar button
    // looks chosen when it opens.
    if (!m_focused) {
        // Set on the first show only, so a page that is hidden and shown again does not take the
        // focus from where the user left it.
        m_focused = true;
        setFocus(Qt::OtherFocusReason);
    }
    AgendaPeriodScreen::showEvent(event);
}

void ProBusyScreen::rebuild() {
    // m_events is dereferenced further down without a test, so showFace() may return true only
    // once a reply has been taken.
    if (!showFace()) return;
    // Built again in place (a reload after a change, another period), the page stays where it was scrolled to.
    const ui::ScrollKeeper keep(m_scroll);
    clearPage();
    m_toolbar = nullptr;
    QPointer<ProBusyScreen> self(this);

    const CalendarToolbarConfig config = periodToolbar();
    QWidget* trailing = nullptr;
    if (m_wide) {
        auto* create = new AppActionButton(AppLang::t(QStringLiteral("+ Impegno")), [self] {
            if (self) self->openEditor();
        }, AppActionVariant::primary);
        create->setObjectName(QStringLiteral("busyNew"));
        // run() rebuilds the page when m_busy goes on and again when it goes off, which keeps this
        // button in step without a signal.
        create->setEnabledOverride(!m_busy);
        trailing = create;
    }
    m_toolbar = new CalendarToolbar(config, nullptr, trailing);
    m_toolbar->setObjectName(QStringLiteral("busyToolbar"));
    m_column->addWidget(m_toolbar);
    m_column->addWidget(ui::hairline());
    QLabel* intro = ui::text(AppLang::t(QStringLiteral("Qui segni i tuoi impegni: lo staff li vede come orari occupati e non ti prenota "
                                                       "clienti sopra. Quelli privati appaiono solo come \"Non disponibile\".")),
                             ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    intro->setWordWrap(true);
    m_column->addWidget(intro);
    // Courses get no fixed colour: the secondary text colour at 60 percent opacity follows the
    // theme.
    QColor courses = ClientColors::textSecondary();
    courses.setAlphaF(0.6);
    auto* legend = new AgendaLegend({{QColor(0xA7, 0x8B, 0xFA), AppLang::t(QStringLiteral("Impegni"))},
                                     {QColor(0x9C, 0xA3, 0xAF), AppLang::t(QStringLiteral("Privati"))},
                                     {QColor(0x60, 0xA5, 0xFA), AppLang::t(QStringLiteral("Allenamenti 1-on-1"))},
                                     {QColor(0x4A, 0xDE, 0x80), AppLang::t(QStringLiteral("Nutrizione"))},
                                     {courses, AppLang::t(QStringLiteral("Corsi"))}});
    legend->setObjectName(QStringLiteral("busyLegend"));
    m_column->addWidget(legend);

    if (m_view == CalendarView::week) {
        // The same placed list feeds the grid and its hour range, so the hours are worked out from
        // exactly the events that are drawn.
        const QList<CalendarPlacedEvent> placed = busy_rules::weekEvents(*m_events, ClientColors::isLight());
        WeekGridConfig grid = periodWeekGrid(placed, busy_rules::hourRange(placed));
        // Tested at the moment of the tap, so a grid drawn before a change began still ignores
        // taps while it runs.
        grid.eventView = AgendaPill::view([self](const CalendarPlacedEvent& e) {
            if (self && !self->m_busy) self->onEventTap(e);
        });
        // The tapped minute goes on to slotFor(), so a tap at minute 875 (14:35) proposes 14:00 to
        // 15:00.
        grid.onEmptyTap = [self](const QDate& day, int minute) {
            if (self && !self->m_busy) self->openEditor(day, std::nullopt, minute);
        };
        // Without this handler the grid has nothing to call for a drop; the rebuild at the end of
        // run() installs it again.
        if (!m_busy)
            grid.onMove = [self](const CalendarPlacedEvent& e, const QDate& day, int start) {
                if (self) self->onMoved(e, day, start);
            };
        m_week = new WeekCalendarGrid(std::move(grid));
        m_week->setObjectName(QStringLiteral("busyWeek"));
        m_column->addWidget(m_week);
    } else {
        // Days can be opened even while a change runs; the day sheet switches off its own button
        // for new blocks.
        m_month = new MonthCalendarGrid(m_anchor, busy_rules::monthDots(*m_events), [self](const QDate& day) {
            if (self) self->openDaySheet(day);
        });
        m_month->setObjectName(QStringLiteral("busyMonth"));
        m_column->addWidget(m_month);
    }
    m_column->addStretch();
    placeFloating();
}

// Only busy blocks have an editor; training sessions, courses and the rest open read-only. The
// tasks are not awaited and run on by themselves.
void ProBusyScreen::onEventTap(const CalendarPlacedEvent& event) {
    if (busyIsBlock(event.data)) openEditor(std::nullopt, event.data);
    else showDetails(event.data);
}

QCoro::Task<void> ProBusyScreen::openEditor(std::optional<QDate> date, std::optional<QJsonObject> existing, std::optional<int> startMinute) {
    if (m_busy && !existing && !date) co_return;  // the new-block buttons are off while a change runs
    QPointer<ProBusyScreen> self(this);
    // The day is the one passed in, else the block's own date, else today. An invalid date falls
    // through to the next choice, so the editor is given a valid day even when the block's date
    // cannot be read.
    QDate day = date.value_or(QDate());
    if (!day.isValid() && existing) day = QDate::fromString(json::textOf(existing->value(QLatin1String("date"))), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid()) day = core::currentDate();
    QString start = QStringLiteral("09:00"), end = QStringLiteral("10:00");
    // An existing block keeps its own times and startMinute is ignored; with neither, the proposal
    // stays 09:00 to 10:00.
    if (existing) {
        start = json::textOf(existing->value(QLatin1String("start_time")));
        end = json::textOf(existing->value(QLatin1String("end_time")));
    } else if (startMinute) {
        std::tie(start, end) = busy_rules::slotFor(*startMinute);
    }
    QCoro::Task<std::optional<BusyEditorResult>> editor = showBusyBlockEditor(this, existing, day, start, end);
    const std::optional<BusyEditorResult> result = co_await std::move(editor);
    // Closing the editor without a result changes nothing. The screen may also have gone while the
    // sheet was open, hence the test of self before it is used.
    if (!self || !result) co_return;
    QCoro::Task<void> applying = self->apply(*result, existing);
    co_await std::move(applying);
}

// Without an existing block the result is a creation, and its scope and deleted flag are not
// looked at. Otherwise the flag chooses between deletion and update. Each case only builds an
// action; run() decides when it is carried out.
QCoro::Task<void> ProBusyScreen::apply(BusyEditorResult result, std::optional<QJsonObject> existing) {
    const std::shared_ptr<ProCalendarService> service = m_container.read(proCalendarServiceProvider);
    QPointer<ProBusyScreen> self(this);
    if (!existing) {
        const QJsonObject body = result.payload;
        // The captures of a coroutine lambda live in the lambda object, not in the coroutine's
        // frame. run() keeps its copy in a variable until the action has finished, and that is
        // what keeps service and body valid across the wait.
        auto create = [service, body, self]() -> QCoro::Task<void> {
            QCoro::Task<QJsonObject> call = service->createBusyBlock(body);
            const QJsonObject reply = co_await std::move(call);
            const QJsonArray warnings = json::arrayOr(reply, QLatin1String("warnings"));
            // Only the first warning is shown, and before the success message, since run() shows
            // that one after the action has ended. The screen is held weakly because the request
            // can outlast it.
            if (self && !warnings.isEmpty()) showAppToast(self, json::textOf(warnings.first()));
        };
        QCoro::Task<void> running = run(create, AppLang::t(QStringLiteral("Impegno salvato")));
        co_await std::move(running);
        co_return;
    }
    const std::optional<QString> rule = busy_rules::ruleIdOf(*existing);
    // Taken from the block as it was before the edit: date tells the service which occurrence is
    // meant, while a new day travels in the body.
    const std::optional<QString> date = busyDateOf(*existing);
    const QString scope = result.scope;
    const QJsonObject body = result.payload;
    std::function<QCoro::Task<void>()> action;
    QString success;
    if (result.deleted) {
        action = [service, rule, date, scope]() -> QCoro::Task<void> {
            // Thrown inside the action and not tested beforehand, so that a missing id takes the
            // same way as a failed request: no call is made and run() shows the error message.
            if (!rule) throw std::runtime_error("busy block without rule_id");
            QCoro::Task<void> call = service->deleteBusyBlock(*rule, date, scope);
            co_await std::move(call);
        };
        success = AppLang::t(QStringLiteral("Impegno eliminato"));
    } else {
        action = [service, rule, date, scope, body]() -> QCoro::Task<void> {
            if (!rule) throw std::runtime_error("busy block without rule_id");
            QCoro::Task<QJsonObject> call = service->updateBusyBlock(*rule, body, date, scope);
            co_await std::move(call);
        };
        success = AppLang::t(QStringLiteral("Impegno aggiornato"));
    }
    QCoro::Task<void> running = run(action, success);
    co_await std::move(running);
}

// The event is taken by value because it is still needed after the question about the scope, when
// the grid that sent it may have been rebuilt.
QCoro::Task<void> ProBusyScreen::onMoved(CalendarPlacedEvent event, QDate day, int startMinute) {
    QPointer<ProBusyScreen> self(this);
    if (!busyIsBlock(event.data)) {
        showAppToast(this, AppLang::t(QStringLiteral("Puoi spostare solo i tuoi impegni.")), ToastOptions::errorIf(true));
        co_return;
    }
    QString scope = QStringLiteral("this");
    // A missing or non-boolean flag reads as false, so such a block is moved without a question
    // and with the scope "this".
    if (event.data.value(QLatin1String("is_recurring")).toBool()) {
        QCoro::Task<std::optional<QString>> asking = askBusyScope(this, QStringLiteral("Sposta"));
        const std::optional<QString> chosen = co_await std::move(asking);
        // Dismissing the question cancels the move; nothing is sent.
        if (!self || !chosen) co_return;
        scope = *chosen;
    }
    const std::shared_ptr<ProCalendarService> service = self->m_container.read(proCalendarServiceProvider);
    const std::optional<QString> rule = busy_rules::ruleIdOf(event.data);
    const std::optional<QString> date = busyDateOf(event.data);
    // A move keeps the duration: a block from 540 to 630 dropped at 840 lasts 90 minutes and is
    // sent as 14:00 to 15:30, with the limit at midnight set by moveBody().
    const QJsonObject body = busy_rules::moveBody(day, startMinute, event.endMinute - event.startMinute);
    auto action = [service, rule, date, scope, body]() -> QCoro::Task<void> {
        if (!rule) throw std::runtime_error("busy block without rule_id");
        QCoro::Task<QJsonObject> call = service->updateBusyBlock(*rule, body, date, scope);
        co_await std::move(call);
    };
    // Another change may have started while the question was open; run() then puts this one in the
    // queue.
    QCoro::Task<void> running = self->run(action, AppLang::t(QStringLiteral("Impegno spostato")));
    co_await std::move(running);
}

// Carries out one action at a time, in the order they arrive. A call that finds another running
// only stores its action and finishes at once, so for the caller the end of the await does not
// mean that the change has been made.
QCoro::Task<void> ProBusyScreen::run(std::function<QCoro::Task<void>()> action, QString success) {
    if (m_busy) {
        // An answer that comes while a change runs goes after it.
        m_waiting.append({std::move(action), success});
        co_return;
    }
    QPointer<ProBusyScreen> self(this);
    // Set before the first wait, so any call that comes in during the request sees it and queues.
    // The signal reaches the open day sheet, which rebuild() does not redraw.
    m_busy = true;
    Q_EMIT busyChanged(true);
    rebuild();
    // next must stay untouched until the awaited action is done, because it owns the lambda whose
    // captures the coroutine reads. It is replaced only after that, further down the loop.
    std::function<QCoro::Task<void>()> next = std::move(action);
    QString text = success;
    while (true) {
        bool ok = true;
        try {
            QCoro::Task<void> running = next();
            co_await std::move(running);
        } catch (...) {
            ok = false;
        }
        // When the screen has gone the loop ends here, and the actions still queued went with it.
        if (!self) co_return;
        // Done after a failure too: an exception does not prove that the service left the agenda
        // unchanged, so it is read again either way.
        self->m_container.invalidate(proAgendaProvider);
        if (ok) showAppToast(self, text);
        else showAppToast(self, AppLang::t(QStringLiteral("Errore, riprova")), ToastOptions::errorIf(true));
        // There is no wait between finding the queue empty and clearing m_busy, so no action can
        // slip into the queue in between and be left there. While actions remain, m_busy stays
        // true and the controls do not flicker on.
        if (self->m_waiting.isEmpty()) break;
        auto [waitingAction, waitingText] = self->m_waiting.takeFirst();
        next = std::move(waitingAction);
        text = waitingText;
    }
    self->m_busy = false;
    Q_EMIT self->busyChanged(false);
    self->rebuild();
}

// Works on its own copy of the day's events. The sheet answers with an index into that copy, so a
// reload that replaces m_events while the sheet is open cannot make the index point at another
// event.
QCoro::Task<void> ProBusyScreen::openDaySheet(QDate day) {
    QPointer<ProBusyScreen> self(this);
    QList<QJsonObject> dayEvents;
    const QString key = wireDate(day);
    for (const QJsonObject& e : m_events.value_or(QList<QJsonObject>()))
        if (json::textOf(e.value(QLatin1String("date"))) == key) dayEvents.append(e);
    // Comparing text gives the order of time as long as the hours are zero-padded: "09:30" comes
    // before "10:00". Events with the same start keep the order of the reply.
    std::stable_sort(dayEvents.begin(), dayEvents.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return json::textOf(a.value(QLatin1String("start_time"))) < json::textOf(b.value(QLatin1String("start_time")));
    });
    // The answer is the row's index, or -1 for a new block; closing the sheet in another way gives
    // none.
    std::function<QWidget*(const DialogRoute<int>&)> builder = [dayEvents, day, self](const DialogRoute<int>& route) -> QWidget* {
        const auto [body, column] = agendaSheetBody(QStringLiteral("busyDaySheet"), 8);
        if (dayEvents.isEmpty()) {
            QLabel* none = ui::text(AppLang::t(QStringLiteral("Nessun impegno in questo giorno.")),
                                    ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
            none->setObjectName(QStringLiteral("busyDayEmpty"));
            column->addWidget(none);
        }
        for (int i = 0; i < dayEvents.size(); ++i) {
            const QJsonObject e = dayEvents.at(i);
            auto* row = new AgendaEventRow(e, agendaKindColor(e), agendaKindLabel(json::textOf(e.value(QLatin1String("kind")))),
                                           [route, i] { route.pop(i); });
            row->setObjectName(QStringLiteral("busyDayRow"));
            column->addWidget(row);
        }
        auto* add = new AppActionButton(AppLang::t(QStringLiteral("+ Impegno in questo giorno")), [route] { route.pop(-1); },
                                        AppActionVariant::primary);
        add->setObjectName(QStringLiteral("busyDayNew"));
        if (self) {
            // The first call sets the state at opening and the signal follows later changes. With
            // add as the context object the connection ends with the button, so the lambda cannot
            // run on a deleted one.
            add->setEnabledOverride(!self->isBusy());
            QObject::connect(self.data(), &ProBusyScreen::busyChanged, add, [add](bool busy) { add->setEnabledOverride(!busy); });
        }
        column->addWidget(add);
        return new AgendaSheetFrame(agendaDayLabel(day), body);
    };
    QCoro::Task<std::optional<int>> sheet = showAgendaSheet(this, builder);
    const std::optional<int> picked = co_await std::move(sheet);
    if (!self || !picked) co_return;
    const int index = *picked;
    // The day is passed on, so openEditor() goes ahead even if a change has started since; saving
    // then joins the queue.
    if (index < 0) {
        QCoro::Task<void> editing = self->openEditor(day);
        co_await std::move(editing);
        co_return;
    }
    const QJsonObject e = dayEvents.value(index);
    if (busyIsBlock(e)) {
        QCoro::Task<void> editing = self->openEditor(std::nullopt, e);
        co_await std::move(editing);
    } else {
        QCoro::Task<void> details = self->showDetails(e);
        co_await std::move(details);
    }
}

// The event is copied into the builder and again into the button's handler, so neither depends on
// m_events, which a reload may replace.
QCoro::Task<void> ProBusyScreen::showDetails(QJsonObject event) {
    std::function<QWidget*(const DialogRoute<bool>&)> builder = [event](const DialogRoute<bool>& route) -> QWidget* {
        const auto [body, column] = agendaSheetBody(QStringLiteral("busyDetails"), 8);
        const QColor color = agendaKindColor(event);
        const QDate day = QDate::fromString(json::textOf(event.value(QLatin1String("date"))), QStringLiteral("yyyy-MM-dd"));
        // With an unreadable date the day is left empty, but the line still shows the times.
        const QString when = (day.isValid() ? agendaDayLabel(day) : QString()) + QStringLiteral(" · ") +
                             json::textOf(event.value(QLatin1String("start_time"))) + QString::fromUtf8("–") +
                             json::textOf(event.value(QLatin1String("end_time")));
        column->addWidget(ui::text(when, ui::TextStyle::of(14, 700, color)));
        column->addWidget(ui::text(agendaKindLabel(json::textOf(event.value(QLatin1String("kind")))), ui::TextStyle::of(13, 600, color)));
        const QString subtitle = json::textOf(event.value(QLatin1String("subtitle")));
        if (!subtitle.isEmpty()) column->addWidget(ui::text(subtitle, ui::TextStyle::of(13, 500, ClientColors::textSecondary())));
        auto* buttons = new QHBoxLayout();
        buttons->addStretch();
        auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [route] { route.dismiss(); });
        close->setObjectName(QStringLiteral("busyDetailsClose"));
        buttons->addWidget(close);
        auto* google = new AppActionButton(AppLang::t(QStringLiteral("Apri in Google Calendar")), [event] {
            // The address is fully encoded because openCalendarUri() parses it again in
            // StrictMode, where a space from a title would make it invalid.
            openCalendarUri(googleCalendarEventUrl(event).toString(QUrl::FullyEncoded));
        }, AppActionVariant::primary);
        google->setObjectName(QStringLiteral("busyDetailsGoogle"));
        buttons->addWidget(google);
        column->addLayout(buttons);
        return new AgendaSheetFrame(json::textOf(event.value(QLatin1String("title"))), body);
    };
    QCoro::Task<std::optional<bool>> sheet = showAgendaSheet(this, builder);
    co_await std::move(sheet);
}

// Goes straight to Google Calendar without the sheet, passing false so that no new token is asked
// for. A failed call, an unusable token and an address that could not be opened all end in the
// same message. Only that message needs the screen: the address is opened even if the page was
// closed during the request.
QCoro::Task<void> ProBusyScreen::subscribeGoogle() {
    QPointer<ProBusyScreen> self(this);
    const std::shared_ptr<ProCalendarService> service = m_container.read(proCalendarServiceProvider);
    bool opened = false;
    try {
        QCoro::Task<QJsonObject> call = service->getCalendarFeed(false);
        const QJsonObject reply = co_await std::move(call);
        if (const std::optional<QString> token = calendar_feed::tokenOf(reply))
            opened = openCalendarUri(ProCalendarService::googleSubscribeUriFor(*token));
    } catch (...) {
        opened = false;
    }
    if (self && !opened) showAppToast(self, AppLang::t(QStringLiteral("Impossibile aprire Google Calendar")), ToastOptions::errorIf(true));
}

QCoro::Task<void> ProBusyScreen::openFeedSheet() {
    QCoro::Task<void> sheet = showCalendarFeedSheet(this, m_container);
    co_await std::move(sheet);
}

namespace {

// The constant exists for its initialiser, which registers the page during static initialisation,
// so that it can then be created by its name.
const bool kProBusyScreenRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("ProBusyScreen"),
                               [](const PageArgs& args) -> QWidget* { return new ProBusyScreen(args.container); });
    return true;
}();

}  // namespace
