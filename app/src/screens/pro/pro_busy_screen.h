#pragma once
// "Impegni": a professional's own agenda ("/api/pro/agenda") by week or by
// month, where they keep their busy blocks (once or every week, private or
// not) beside the consultations, sessions and lessons shown read-only. A tap
// on free time (or "+ Impegno") writes a block, a tap on a block edits it, a
// drag moves it (a repeating one asks "Sposta" first; anything but a busy
// block refuses "Puoi spostare solo i tuoi impegni."). One change runs at a
// time: while it runs the new-block buttons, slot and pill taps and drags do
// nothing, and an editor answer that arrives meanwhile runs after it. A block
// without "rule_id" sends nothing and says "Errore, riprova". The top bar
// subscribes Google Calendar in one step and opens the calendar feed sheet.
//
// Registered page "ProBusyScreen" (the nutritionist agenda's "Impegni").

#include "screens/pro/agenda_period_screen.h"
#include "widgets/calendar/calendar_event.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}  // namespace core
class CalendarToolbar;
struct BusyEditorResult;

namespace busy_rules {

// The start and end of a block made by a tap on a free minute: its full
// hour to an hour later ("23:00" → "24:00").
std::pair<QString, QString> slotFor(int minute);
// The body of a moved block: the new day, start and the same length, the
// end at most 24:00.
QJsonObject moveBody(const QDate& day, int startMinute, int durationMinutes);
// The block's series id as text; none when missing, null or empty.
std::optional<QString> ruleIdOf(const QJsonObject& event);
// The week grid's hours: 7 to 21, widened to every event.
std::pair<int, int> hourRange(const QList<CalendarPlacedEvent>& events);
// The reply's "events" that are maps (a missing entry: none).
QList<QJsonObject> eventsOf(const QJsonObject& reply);
// The week's pills; on the light look the kinds' pale colours darkened.
QList<CalendarPlacedEvent> weekEvents(const QList<QJsonObject>& events, bool light);
// The month grid's dots: one per event whose "date" reads, in its kind's colour.
QList<CalendarCellEvent> monthDots(const QList<QJsonObject>& events);

}  // namespace busy_rules

class ProBusyScreen : public AgendaPeriodScreen {
    Q_OBJECT
public:
    explicit ProBusyScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~ProBusyScreen() override;

    bool isBusy() const { return m_busy; }
    const std::optional<QList<QJsonObject>>& events() const { return m_events; }

    QCoro::Task<void> openEditor(std::optional<QDate> date = std::nullopt, std::optional<QJsonObject> existing = std::nullopt,
                                 std::optional<int> startMinute = std::nullopt);
    QCoro::Task<void> openDaySheet(QDate day);
    QCoro::Task<void> onMoved(CalendarPlacedEvent event, QDate day, int startMinute);
    QCoro::Task<void> subscribeGoogle();
    QCoro::Task<void> openFeedSheet();
    // Runs the editor's answer for the block it was opened on (none: a new one).
    QCoro::Task<void> apply(BusyEditorResult result, std::optional<QJsonObject> existing);

Q_SIGNALS:
    void busyChanged(bool busy);

protected:
    void showEvent(QShowEvent* event) override;
    void dropReply() override { m_events.reset(); }
    void takeReply(const QJsonObject& reply) override;
    bool hasReply() const override { return m_events.has_value(); }
    void rebuild() override;
    std::optional<bool> floatingEnabled() const override { return !m_busy; }

private:
    void onEventTap(const CalendarPlacedEvent& event);
    QCoro::Task<void> showDetails(QJsonObject event);
    // The save runner: one change at a time; answers that come while one
    // runs wait for it.
    QCoro::Task<void> run(std::function<QCoro::Task<void>()> action, QString success);

    bool m_busy = false;
    bool m_focused = false;
    std::optional<QList<QJsonObject>> m_events;
    QList<std::pair<std::function<QCoro::Task<void>()>, QString>> m_waiting;
    CalendarToolbar* m_toolbar = nullptr;
};
