#pragma once
// What the agenda pages by week or by month share ("Impegni", "Agenda
// team"): the background and the column the top bar goes in, the page's
// three faces (widgets/calendar/agenda_page_stack) whose retry, refresh
// shortcut and pull reload the agenda, the watch of the agenda's reply for
// the period shown (a reload keeps the page on screen until the new reply),
// the period's navigation with the toolbar's part of it, the week grid's
// frame, and the floating "new" button of narrow windows (up to 1024 px,
// bottom right, shown with the page).
//
// The concrete page keeps the reply (dropReply, takeReply, hasReply) and
// builds the page in rebuild: showFace() first (false: the spinner or the
// failure is shown), then clearPage() and its content.
//
//   class TeamAgendaScreen : public AgendaPeriodScreen { … };

#include "models/date_range.h"
#include "widgets/calendar/calendar_event.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

namespace core {
class ProviderContainer;
class Subscription;
template <class T>
class FutureProvider;
template <class Member, class A>
class Family;
}  // namespace core
class AppActionButton;
class MonthCalendarGrid;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class WeekCalendarGrid;
struct CalendarToolbarConfig;
struct WeekGridConfig;

// The agenda replies by period (core::FutureProviderFamily<QJsonObject, DateRange>).
using AgendaFamily = core::Family<core::FutureProvider<QJsonObject>, DateRange>;

class AgendaPeriodScreen : public QWidget {
    Q_OBJECT
public:
    ~AgendaPeriodScreen() override;

    CalendarView view() const { return m_view; }
    QDate anchor() const { return m_anchor; }
    DateRange period() const;
    bool isWide() const { return m_wide; }
    WeekCalendarGrid* weekGrid() const { return m_week; }
    MonthCalendarGrid* monthGrid() const { return m_month; }

    void setView(CalendarView view);
    void shift(int step);

protected:
    // `agenda` is one of the program's provider families (it outlives the page).
    AgendaPeriodScreen(core::ProviderContainer& container, const AgendaFamily& agenda, const QString& objectName,
                       QWidget* parent);

    // The column of the page: the top bar goes in first, then addFaces.
    QVBoxLayout* outer() const { return m_outer; }
    // The faces (object names from `prefix`, see buildAgendaPageStack); "Riprova"
    // and the refresh shortcut reload the agenda, a pull also spins until the
    // shown period answered.
    void addFaces(const char* prefix, const QString& failureText);
    // The floating button (hidden until placed), with the add icon.
    void addFloating(const QString& label, const QString& name, std::function<void()> onTap);
    // Marks every period of the agenda stale (the shown one reloads).
    void reloadAgenda();
    // Starts watching the shown period's reply (the previous watch closed,
    // the reply dropped); called by the page's constructor and on each move.
    void watchPeriod();

    virtual void dropReply() = 0;
    virtual void takeReply(const QJsonObject& reply) = 0;
    virtual bool hasReply() const = 0;
    virtual void rebuild() = 0;
    // Whether the floating button has anything to do beyond a shown page (default: yes).
    virtual bool floatingWanted() const { return true; }
    // Its enabled state when the page decides it (default: left alone).
    virtual std::optional<bool> floatingEnabled() const { return std::nullopt; }

    // Reads the width and shows the face the reply calls for; true when it is the page.
    bool showFace();
    // Empties the page for a rebuild: no grids, the width's padding, 12 px between rows.
    void clearPage();
    // The toolbar's view switch, period label and arrows.
    CalendarToolbarConfig periodToolbar();
    // The week grid of the shown week: those pills between those hours, 56 px an hour.
    WeekGridConfig periodWeekGrid(const QList<CalendarPlacedEvent>& placed, std::pair<int, int> hours) const;
    void placeFloating();

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    core::ProviderContainer& m_container;
    CalendarView m_view = CalendarView::week;
    QDate m_anchor;
    bool m_wide = true;
    bool m_failed = false;
    QString m_failureText;  // the failed face's own sentence
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    WeekCalendarGrid* m_week = nullptr;
    MonthCalendarGrid* m_month = nullptr;
    AppActionButton* m_floating = nullptr;

private:
    void checkWidth();

    const AgendaFamily& m_agenda;
    core::Subscription* m_subscription = nullptr;
    QVBoxLayout* m_outer = nullptr;
    QStackedWidget* m_stack = nullptr;
};
