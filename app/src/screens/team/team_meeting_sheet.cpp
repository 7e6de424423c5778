/*
 * Collects a professional, a kind, a day, a free hour and a client, then books the meeting through
 * the calendar service. The sheet is drawn in three parts, the choices at the top, the client and
 * the slots, each rebuilt on its own from the member fields. Changing the professional, kind or
 * day starts loadSlots(), and typing starts search() after a short wait. Both number their
 * requests so that a late reply cannot overwrite a newer one. submit() closes the sheet with true
 * on success, which showTeamMeetingSheet() hands to its caller; a refusal leaves it open with
 * fresh slots.
 */
#include "screens/team/team_meeting_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/member_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/pro_calendar_providers.h"
#include "screens/team/team_agenda_model.h"
#include "screens/team/team_agenda_pieces.h"
#include "services/pro_calendar_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/calendar/agenda_blocks.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/date_picker.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* meetHeading(const QString& text) {
    return ui::text(text, ui::TextStyle::of(12, 700, ClientColors::textSecondary()));
}

// Qt counts the days from 1 for Monday to 7 for Sunday, so Wednesday, 3, reads index 2. An invalid
// date has day 0 and reads index -1, for which value() gives an empty text.
QString meetWeekday(const QDate& d) { return agendaWeekdaysShort().value(d.dayOfWeek() - 1); }

}  // namespace

// inputs.members has been moved into m_members by the time the body runs, so the body must look
// members up in m_members. The other fields of inputs are still intact.
TeamMeetingSheet::TeamMeetingSheet(core::ProviderContainer& container, TeamMeetingInputs inputs, std::function<void()> onBooked,
                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_members(std::move(inputs.members)), m_onBooked(std::move(onBooked)) {
    setObjectName(QStringLiteral("teamMeetingSheet"));
    m_memberId = team_agenda::startingMember(m_members, inputs.memberId);
    // The kind depends on the member chosen one line above, so the order matters. A member without
    // offers leaves it empty.
    m_kind = team_agenda::offersOf(team_agenda::memberById(m_members, m_memberId)).value(0);
    m_date = inputs.date.isValid() ? inputs.date : core::currentDate();
    // The hour from a slot tap is only a wish at this point: it stays until the first slots arrive
    // and is dropped if it is not among them.
    m_startTime = inputs.startTime;
    // The timer comes from the app's clock and is restarted at each change of the text, so a
    // search begins only once the typing pauses. It fires once per pause.
    m_debounce = core::Clock::instance().createTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kSearchDebounceMs);
    QPointer<TeamMeetingSheet> self(this);
    // The text is read when the timer fires, not when it was started, so the search uses the
    // latest one.
    connect(m_debounce, &core::ClockTimer::timeout, this, [self] {
        if (self) platform::runDetached(self->search(self->m_searchText));
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    auto* top = new QWidget();
    m_top = new QVBoxLayout(top);
    m_top->setContentsMargins(0, 0, 0, 0);
    m_top->setSpacing(px(10));
    column->addWidget(top);

    column->addWidget(meetHeading(QStringLiteral("Cliente")));
    auto* clientHost = new QWidget();
    m_clientBox = new QVBoxLayout(clientHost);
    m_clientBox->setContentsMargins(0, 0, 0, 0);
    m_clientBox->setSpacing(px(6));
    // The field is created once and not yet placed: rebuildClient() puts it into its box and takes
    // it out again as needed, so the typed text outlives the rebuilds.
    m_search = formField(QString::fromUtf8("Cerca il cliente per nome…"));
    m_search->setObjectName(QStringLiteral("meetSearch"));
    // A screen reader reads the fields by the headings above them.
    m_search->setAccessibleName(QStringLiteral("Cliente"));
    connect(m_search, &QLineEdit::textChanged, this, [self](const QString& text) {
        if (self) self->onSearchChanged(text);
    });
    column->addWidget(clientHost);

    column->addWidget(meetHeading(QStringLiteral("Orari liberi")));
    auto* slotsHost = new QWidget();
    m_slotsBox = new QVBoxLayout(slotsHost);
    m_slotsBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(slotsHost);

    column->addWidget(meetHeading(QStringLiteral("Note (facoltative)")));
    m_notes = formTextArea(QStringLiteral("Obiettivo o richieste del cliente"), QString(), 2);
    m_notes->setObjectName(QStringLiteral("meetNotes"));
    m_notes->setAccessibleName(QStringLiteral("Note (facoltative)"));
    column->addWidget(m_notes);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* close = new AppActionButton(QStringLiteral("Chiudi"), [self] {
        if (self) OverlayRoute::pop(self.data());
    });
    close->setObjectName(QStringLiteral("meetClose"));
    buttons->addWidget(close);
    auto* book = new AppActionButton(QStringLiteral("Prenota"), [self] {
        if (self) platform::runDetached(self->submit());
    }, AppActionVariant::primary);
    book->setObjectName(QStringLiteral("meetBook"));
    m_submit = book;
    buttons->addWidget(book);
    column->addLayout(buttons);

    // The first build comes last because the three parts need their boxes, the search field and
    // the submit button: rebuildSlots() also sets the button's busy state.
    rebuild();
    rebuildClient();
    rebuildSlots();
    platform::runDetached(loadSlots());
}

TeamMeetingSheet::~TeamMeetingSheet() {
    // Replies that arrive after closing are dropped.
    ++m_slotsGeneration;
    ++m_searchGeneration;
}

// Draws the professional, kind, date and duration again. It leaves the client, the slots and the
// notes alone, so a change up here does not lose what was typed below.
void TeamMeetingSheet::rebuild() {
    ui::clear(m_top);
    QPointer<TeamMeetingSheet> self(this);
    m_top->addWidget(meetHeading(QStringLiteral("Professionista")));
    QList<AppDropdownItem> items;
    for (const QJsonObject& m : m_members)
        items.append({json::textOf(m.value(QLatin1StringView("id"))),
                      json::textOf(m.value(QLatin1StringView("name"))) + QStringLiteral("  ·  ") + team_agenda::roleLabel(m)});
    auto* memberRow = new QHBoxLayout();
    memberRow->setSpacing(px(8));
    memberRow->addWidget(ui::dot(10, memberColor(m_memberId)));
    auto* dropdown = new AppDropdown(m_memberId, items, [self](const QVariant& v) {
        if (self) self->chooseMember(v.toString());
    });
    dropdown->setObjectName(QStringLiteral("meetMember"));
    memberRow->addWidget(dropdown, 1);
    m_top->addLayout(memberRow);

    const QStringList offers = team_agenda::offersOf(team_agenda::memberById(m_members, m_memberId));
    // With a single offer there is nothing to choose, and m_kind already holds it.
    if (offers.size() > 1) {
        m_top->addWidget(meetHeading(QStringLiteral("Tipo di incontro")));
        auto* kinds = new QWidget();
        kinds->setObjectName(QStringLiteral("meetKinds"));
        auto* wrap = new WrapLayout(px(8), px(8), kinds);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const QString& k : offers)
            wrap->addWidget(team_agenda_ui::choiceChip(agendaKindLabel(k), std::nullopt, k == m_kind, QStringLiteral("meetKind_") + k, [self, k] {
                if (self) self->chooseKind(k);
            }));
        m_top->addWidget(kinds);
    }

    auto* when = new QHBoxLayout();
    when->setSpacing(px(10));
    auto* dateColumn = new QVBoxLayout();
    dateColumn->addWidget(meetHeading(QStringLiteral("Data")));
    auto* dateBox = new TintedBox({.fill = ClientColors::inkA(0.05), .border = Qt::transparent, .borderWidth = 0, .radius = 12});
    dateBox->setObjectName(QStringLiteral("meetDate"));
    dateBox->setCursor(Qt::PointingHandCursor);
    auto* dateLine = new QHBoxLayout(dateBox);
    dateLine->setContentsMargins(px(12), px(10), px(12), px(10));
    dateLine->addWidget(new AppGlyphIcon(AppIcons::calendar, 16, ClientColors::textSecondary()));
    QLabel* dateText = ui::text(meetWeekday(m_date) + QLatin1Char(' ') + agendaShortDate(m_date),
                                ui::TextStyle::of(14, 600, ClientColors::textPrimary()));
    dateText->setObjectName(QStringLiteral("meetDateText"));
    dateLine->addWidget(dateText, 1);
    dateBox->setOnTap([self] {
        if (self) platform::runDetached(self->pickDate());
    });
    dateColumn->addWidget(dateBox);
    when->addLayout(dateColumn, 3);
    auto* durationColumn = new QVBoxLayout();
    durationColumn->addWidget(meetHeading(QStringLiteral("Durata")));
    // An entry without a valid value counts as 60 minutes, the same fallback that chooseDuration()
    // applies.
    auto* duration = new AppDropdown(m_duration, {{30, QStringLiteral("30 min")}, {60, QStringLiteral("60 min")}, {90, QStringLiteral("90 min")}},
                                     [self](const QVariant& v) {
                                         if (self) self->chooseDuration(v.isValid() ? v.toInt() : 60);
                                     });
    duration->setObjectName(QStringLiteral("meetDuration"));
    durationColumn->addWidget(duration);
    when->addLayout(durationColumn, 2);
    m_top->addLayout(when);
    refit();
}

void TeamMeetingSheet::refit() {
    // The sheet's frame scrolls its content, so a taller content does not
    // reach the sheet by itself: once the new rows are shown, the frame is
    // measured again.
    QPointer<TeamMeetingSheet> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // The search for the frame runs in the delayed call because the sheet is wrapped only
        // after its constructor, which already calls this through the first builds. Only the
        // nearest frame is updated, and with none above nothing happens.
        for (QWidget* w = self->parentWidget(); w; w = w->parentWidget())
            if (auto* frame = qobject_cast<AgendaSheetFrame*>(w)) {
                frame->updateGeometry();
                break;
            }
    });
}

// Shows one of two things: the chosen client with a button to change it, or the search field
// followed by a spinner, the results or a note.
void TeamMeetingSheet::rebuildClient() {
    // The search field lives on; only the rows around it are rebuilt.
    if (m_search->parentWidget()) m_clientBox->removeWidget(m_search);
    // The field must leave the box before the box is cleared, or it could go with the old rows.
    // From here it has no owner, so each branch below has to give it one again.
    m_search->setParent(nullptr);
    ui::clear(m_clientBox);
    QPointer<TeamMeetingSheet> self(this);
    if (m_client) {
        m_search->hide();
        // Hidden but owned by the sheet, the field is destroyed together with it and is ready when
        // the client is dropped.
        m_search->setParent(this);
        QColor fill = AppColors::primary();
        fill.setAlphaF(0.12f);
        auto* box = new TintedBox({.fill = fill, .border = AppColors::primary(), .borderWidth = 1, .radius = 12});
        box->setObjectName(QStringLiteral("meetClientChosen"));
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(px(12), px(8), px(6), px(8));
        QLabel* name = ui::text(json::textOf(m_client->value(QLatin1StringView("name"))), ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
        name->setObjectName(QStringLiteral("meetClientName"));
        line->addWidget(name, 1);
        auto* change = new AppActionIconButton(AppIcons::close, [self] {
            if (self) self->dropClient();
        });
        change->setObjectName(QStringLiteral("meetClientChange"));
        change->setTip(QStringLiteral("Cambia cliente"));
        line->addWidget(change);
        m_clientBox->addWidget(box);
        refit();
        return;
    }
    m_clientBox->addWidget(m_search);
    // Changing a widget's parent hides it, so it has to be shown again explicitly.
    m_search->show();
    // The spinner comes first because m_results may still hold the rows of the previous search.
    // The note needs some typed text, so an untouched field shows nothing below it.
    if (m_searching) {
        m_clientBox->addWidget(new KitSpinner(16, AppColors::primary()), 0, Qt::AlignLeft);
    } else if (!m_results.isEmpty()) {
        auto* box = new TintedBox({.fill = Qt::transparent, .border = ClientColors::border(), .borderWidth = 1, .radius = 12});
        box->setObjectName(QStringLiteral("meetResults"));
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(px(4), px(4), px(4), px(4));
        rows->setSpacing(0);
        for (const QJsonObject& client : m_results) {
            auto* row = new TintedBox({.fill = Qt::transparent, .border = Qt::transparent, .borderWidth = 0, .radius = 8});
            row->setObjectName(QStringLiteral("meetResult"));
            row->setCursor(Qt::PointingHandCursor);
            auto* texts = new QVBoxLayout(row);
            texts->setContentsMargins(px(10), px(6), px(10), px(6));
            texts->setSpacing(px(1));
            texts->addWidget(ui::text(json::textOf(client.value(QLatin1StringView("name"))), ui::TextStyle::of(13.5, 600, ClientColors::textPrimary())));
            const QString username = json::textOf(client.value(QLatin1StringView("username")));
            if (!username.isEmpty())
                texts->addWidget(ui::text(QStringLiteral("@") + username, ui::TextStyle::of(11.5, 500, ClientColors::textSecondary())));
            // The row keeps its own copy of the client, because chooseClient() empties m_results.
            row->setOnTap([self, client] {
                if (self) self->chooseClient(client);
            });
            rows->addWidget(row);
        }
        m_clientBox->addWidget(box);
    } else if (!m_search->text().trimmed().isEmpty()) {
        QLabel* none = ui::text(QStringLiteral("Nessun cliente trovato."), ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
        none->setObjectName(QStringLiteral("meetNoClient"));
        m_clientBox->addWidget(none);
    }
    refit();
}

// Shows the spinner, a note or the free hours, and brings the submit button's busy state up to
// date. Whoever changes m_slots, m_startTime, m_loadingSlots or m_submitting has to call it to
// make the change visible.
void TeamMeetingSheet::rebuildSlots() {
    ui::clear(m_slotsBox);
    QPointer<TeamMeetingSheet> self(this);
    const auto note = [&](const QString& text) {
        QLabel* l = ui::text(text, ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
        l->setWordWrap(true);
        l->setObjectName(QStringLiteral("meetSlotsNote"));
        m_slotsBox->addWidget(l);
    };
    // Loading is tested first since the other fields still describe the previous professional,
    // kind or day. Missing availability comes before an empty list because both have no hours, yet
    // they need different explanations.
    if (m_loadingSlots) {
        m_slotsBox->addWidget(new KitSpinner(16, AppColors::primary()), 0, Qt::AlignLeft);
    } else if (!m_hasAvailability) {
        note(QStringLiteral("Nessuna disponibilità impostata per questo giorno: il professionista deve prima inserire i suoi orari "
                            "nelle impostazioni."));
    } else if (m_slots.isEmpty()) {
        note(QStringLiteral("Nessun orario libero in questo giorno."));
    } else {
        auto* chips = new QWidget();
        chips->setObjectName(QStringLiteral("meetSlots"));
        auto* wrap = new WrapLayout(px(8), px(8), chips);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const QString& t : m_slots)
            wrap->addWidget(team_agenda_ui::choiceChip(t, std::nullopt, m_startTime == t, QStringLiteral("meetSlot"), [self, t] {
                if (self) self->chooseStart(t);
            }));
        m_slotsBox->addWidget(chips);
    }
    if (auto* button = qobject_cast<AppActionButton*>(m_submit)) button->setBusy(m_submitting);
    refit();
}

// The new member is settled first, since kindFor() needs its offers: the current kind stays if it
// is offered there, else the first offer replaces it. An unknown id ends up at the first member.
void TeamMeetingSheet::chooseMember(const QString& id) {
    m_memberId = team_agenda::startingMember(m_members, id);
    m_kind = team_agenda::kindFor(team_agenda::memberById(m_members, m_memberId), m_kind);
    rebuild();
    platform::runDetached(loadSlots());
}

// The chosen hour is not cleared here. loadSlots() keeps it if it is also free for the new kind.
void TeamMeetingSheet::chooseKind(const QString& kind) {
    m_kind = kind;
    rebuild();
    platform::runDetached(loadSlots());
}

void TeamMeetingSheet::chooseDate(const QDate& date) {
    // An invalid date is ignored, so m_date stays usable for the slots request and the booking.
    if (!date.isValid()) return;
    m_date = date;
    rebuild();
    platform::runDetached(loadSlots());
}

void TeamMeetingSheet::chooseDuration(int minutes) {
    // The server alone decides whether a longer meeting fits: nothing reloads.
    m_duration = minutes == 30 || minutes == 90 ? minutes : 60;
    rebuild();
}

void TeamMeetingSheet::chooseStart(const QString& startTime) {
    m_startTime = startTime;
    // Only the slots part is drawn again, to move the highlight. The hours themselves have not
    // changed, so no request is made.
    rebuildSlots();
}

// Ends any search, waiting or running, before the field gives way to the chosen client.
void TeamMeetingSheet::chooseClient(const QJsonObject& client) {
    m_client = client;
    m_results.clear();
    ++m_searchGeneration;  // a search still running does not bring its rows back
    m_searching = false;
    m_debounce->stop();
    // Without the blocker, clear() would emit textChanged, and onSearchChanged() would start the
    // timer just stopped and search for an empty text.
    const QSignalBlocker quiet(m_search);
    m_search->clear();
    rebuildClient();
}

// Choosing the client had emptied both the field and the results, so the search starts afresh.
void TeamMeetingSheet::dropClient() {
    m_client.reset();
    rebuildClient();
}

QCoro::Task<void> TeamMeetingSheet::pickDate() {
    QPointer<TeamMeetingSheet> self(this);
    AppDatePickerOptions o;
    const QDate today = core::currentDate();
    // The earliest day is the date of 24 hours ago, normally yesterday, and the last is 365 days
    // from today. The picker's starting day is pulled into that range: a date two weeks back opens
    // on the earliest day.
    o.first = core::currentDateTime().addSecs(-24 * 3600).date();
    o.last = today.addDays(365);
    o.initial = m_date < o.first ? o.first : (m_date > o.last ? o.last : m_date);
    QCoro::Task<std::optional<QDate>> picking = showAppDatePicker(this, o);
    const std::optional<QDate> picked = co_await std::move(picking);
    if (!self || !picked) co_return;
    // Goes through chooseDate() so that the new day also redraws the top and loads its slots.
    chooseDate(*picked);
}

void TeamMeetingSheet::onSearchChanged(const QString& text) {
    m_searchText = text;
    // Each change begins the wait again, so fast typing leads to one search instead of one per
    // letter.
    m_debounce->stop();
    m_debounce->start();
    // An emptied field takes the "Nessun cliente trovato." note away at once, without the wait.
    // During a search this is skipped, because the search redraws the rows when it ends.
    if (text.trimmed().isEmpty() && !m_searching) rebuildClient();
}

QCoro::Task<void> TeamMeetingSheet::search(QString text) {
    QPointer<TeamMeetingSheet> self(this);
    // Each search takes the next number. If "gi" has 1 and "giu" has 2, the reply to "gi" finds
    // the counter at 2 and is dropped even when it comes last. chooseClient() raises the counter
    // too, which drops a search still running.
    const quint64 mine = ++m_searchGeneration;
    m_searching = true;
    rebuildClient();
    // The shared pointer in the coroutine keeps the service alive until the reply is there.
    const std::shared_ptr<ProCalendarService> service = m_container.read(proCalendarServiceProvider);
    std::optional<QList<QJsonObject>> rows;
    try {
        QCoro::Task<QList<QJsonObject>> call = service->searchClients(text);
        rows = co_await std::move(call);
    } catch (...) {
    }
    // Only the newest search answers: an earlier one that is slower is dropped.
    if (!self || mine != m_searchGeneration) co_return;
    m_searching = false;
    // After a failure rows is empty and the previous results stay. A longer list is cut to
    // kMaxResults, a shorter one is taken whole.
    if (rows) m_results = rows->mid(0, kMaxResults);
    rebuildClient();
}

// Fetches the free hours for the current choices. A QCoro task starts at the call and runs up to
// its first wait, so the spinner appears and the day, kind and member are read before the caller
// goes on.
QCoro::Task<void> TeamMeetingSheet::loadSlots() {
    QPointer<TeamMeetingSheet> self(this);
    const quint64 mine = ++m_slotsGeneration;
    m_loadingSlots = true;
    rebuildSlots();
    const std::shared_ptr<ProCalendarService> service = m_container.read(proCalendarServiceProvider);
    std::optional<QJsonObject> reply;
    try {
        QCoro::Task<QJsonObject> call = service->getTeamSlots(m_date, m_kind, m_memberId);
        reply = co_await std::move(call);
    } catch (...) {
    }
    // Only the slots of the professional, kind and day now on screen count.
    if (!self || mine != m_slotsGeneration) co_return;
    // A load that was overtaken has returned above without touching this flag, because the newer
    // one still runs and its spinner must stay.
    m_loadingSlots = false;
    if (reply) {
        const team_agenda::Slots slots = team_agenda::slotsOf(*reply);
        m_slots = slots.startTimes;
        m_hasAvailability = slots.hasAvailability;
        // The chosen hour survives only if the new list contains it. If "10:00" was chosen and the
        // new day offers "09:00" and "11:00", the choice is cleared and submit() asks for an hour.
        if (m_startTime && !m_slots.contains(*m_startTime)) m_startTime.reset();
    } else {
        m_slots.clear();
    }
    rebuildSlots();
}

// Checks the choices, sends the booking and then either closes the sheet or explains the refusal.
// m_submitting is set before the wait and cleared after it, so a second tap during the request
// returns at once.
QCoro::Task<void> TeamMeetingSheet::submit() {
    if (m_submitting) co_return;
    if (!m_client) {
        showAppToast(this, QStringLiteral("Scegli un cliente"), ToastOptions::errorIf(true));
        co_return;
    }
    if (!m_startTime) {
        showAppToast(this, QStringLiteral("Scegli un orario libero"), ToastOptions::errorIf(true));
        co_return;
    }
    QPointer<TeamMeetingSheet> self(this);
    // The values are copied into the body before the request starts, so changes made on the sheet
    // while it runs do not alter what is sent.
    team_agenda::Booking booking;
    booking.memberId = m_memberId;
    booking.kind = m_kind;
    booking.clientId = json::textOf(m_client->value(QLatin1StringView("id")));
    booking.date = m_date;
    booking.startTime = *m_startTime;
    booking.duration = m_duration;
    booking.notes = m_notes->toPlainText();
    const QJsonObject body = team_agenda::bookingBody(booking);
    m_submitting = true;
    // Drawn now so that the button shows as busy while the request runs.
    rebuildSlots();
    const std::shared_ptr<ProCalendarService> service = m_container.read(proCalendarServiceProvider);
    std::exception_ptr failure;
    try {
        QCoro::Task<QJsonObject> call = service->bookForClient(body);
        co_await std::move(call);
    } catch (...) {
        // The exception is kept for later because C++ does not allow co_await inside a catch
        // block, and a refusal has to wait for the reloaded slots.
        failure = std::current_exception();
    }
    if (!self) co_return;
    m_submitting = false;
    if (!failure) {
        if (m_onBooked) m_onBooked();
        // The true given here is the result that showTeamMeetingSheet() waits for. The callback,
        // if there is one, runs before the sheet closes.
        OverlayRoute::pop(this, true);
        co_return;
    }
    bool httpError = false;
    try {
        // Rethrown only to learn its type: an HttpError leads to the refusal texts and new slots,
        // anything else to a general message with the slots as they were.
        std::rethrow_exception(failure);
    } catch (const http::HttpError&) {
        httpError = true;
    } catch (...) {
    }
    if (!httpError) {
        showAppToast(this, QStringLiteral("Errore, riprova"), ToastOptions::errorIf(true));
        // m_submitting is already false, and this redraw frees the button. On the refusal path
        // loadSlots() does the same with its first redraw.
        rebuildSlots();
        co_return;
    }
    showAppToast(this, team_agenda::bookingRefusalText(apiErrorDetail(failure)), ToastOptions::errorIf(true));
    // A slot taken meanwhile disappears, and its choice with it.
    QCoro::Task<void> reload = loadSlots();
    co_await std::move(reload);
}

// Gives true only when a booking went through. A null context, an empty member list and a closed
// sheet all give false, so the caller cannot tell them apart. The container is kept by address and
// must outlive the sheet.
QCoro::Task<bool> showTeamMeetingSheet(QWidget* context, core::ProviderContainer& container, TeamMeetingInputs inputs) {
    if (!context || inputs.members.isEmpty()) co_return false;
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> builder = [c, inputs](const DialogRoute<bool>&) -> QWidget* {
        // No callback is passed, since the result of the sheet already tells the caller about the
        // booking.
        auto* sheet = new TeamMeetingSheet(*c, inputs, {});
        return new AgendaSheetFrame(QStringLiteral("Prenota incontro"), sheet);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    const QColor background = ClientColors::surface();
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, builder, background, options);
    const std::optional<bool> booked = co_await std::move(sheet);
    co_return booked.value_or(false);
}
