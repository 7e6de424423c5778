#pragma once
// "Turni": the week and month shift planner of the gym's team
// ("/owner/shifts", "?member=<id>" filters to one person). One shifts bundle
// per visible range gives the shifts, the team, the key figures, the gym's
// hours and whether the signed-in user may plan ("can_manage"; the owner
// always plans, anyone else only with an explicit true).
//
// Planners create, edit and cancel shifts and weekly series in the editor,
// and edit the week grid directly: Ctrl/Cmd/Shift-click and the right-button
// marquee select, Ctrl/Cmd+C, X and V copy, cut and paste at the hovered
// slot, Delete cancels, Escape deselects; drags move, a modifier duplicates,
// the lower edge resizes; the member pill dropped on a slot adds four hours.
// Everything that writes runs through one action runner (one action at a
// time, a reload after success, the error toast after a failure). Anyone
// else sees the calendar read-only and opens only their own shifts, where
// they ask for a swap or an absence that planners decide here.

#include "widgets/calendar/calendar_event.h"

#include <QDate>
#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class CalendarKpiStrip;
class CalendarToolbar;
class LoadErrorView;
class MonthCalendarGrid;
class QHBoxLayout;
class QLabel;
class QMimeData;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class WeekCalendarGrid;

namespace core {
class ProviderContainer;
class Subscription;
}

namespace owner_shifts {
struct EditorDraft;
struct EditorResult;
class RequestsList;
}
struct AppMenuEntry;
class ClockTween;
class WheelPullRefresh;
template <typename T>
class DialogRoute;

class OwnerShiftsScreen : public QWidget {
    Q_OBJECT
public:
    OwnerShiftsScreen(core::ProviderContainer& container, std::optional<QString> memberId = std::nullopt,
                      QWidget* parent = nullptr);
    ~OwnerShiftsScreen() override;

    // What the page shows and holds (for its sheets and tests).
    enum class Shown { loading, error, page };
    Shown shown() const { return m_shown; }
    CalendarView view() const { return m_view; }
    QDate anchor() const { return m_anchor; }
    std::pair<QDate, QDate> visibleRange() const;
    bool busy() const { return m_busy; }
    bool canManage() const { return m_canManage; }
    bool stale() const { return m_stale; }
    std::optional<QString> memberFilter() const { return m_memberFilter; }
    const QStringList& selected() const { return m_selected; }
    const QList<QJsonObject>& clipboard() const { return m_clipboard; }
    bool clipboardIsCut() const { return m_clipboardIsCut; }
    const QList<QJsonObject>& team() const { return m_team; }
    const QHash<QString, QJsonObject>& shiftsById() const { return m_shiftsById; }
    CalendarToolbar* toolbar() const { return m_toolbar; }
    WeekCalendarGrid* weekGrid() const { return m_week; }
    MonthCalendarGrid* monthGrid() const { return m_month; }
    CalendarKpiStrip* kpiStrip() const { return m_kpi; }
    // The figures' opacity now (0.4 while the bundle shown is stale, faded over kKpiFadeMs).
    double kpiOpacity() const;
    static constexpr int kKpiFadeMs = 200;
    WheelPullRefresh* pull() const { return m_pull; }
    // What a pull does: reloads and waits for the shown range's bundle.
    QCoro::Task<void> refreshByPull();

    void setView(CalendarView view);
    void _shift(int step);
    void setMemberFilter(std::optional<QString> id);

    // The action runner: nothing when an action runs already; else the
    // action, then a reload and the success notice, or the error toast.
    // True when the action ran and succeeded.
    // (Callers pass named values: GCC 12 may destroy a temporary of an
    // awaiting expression twice.)
    using Action = std::function<QCoro::Task<void>()>;
    QCoro::Task<bool> _run(const Action& action, const std::optional<QString>& successText);
    void _refetch();
    void _showWarnings(const QJsonObject& reply);

    // Openers.
    QCoro::Task<void> _openEditor(QList<QJsonObject> team, std::optional<QDate> date = std::nullopt,
                                  std::optional<QJsonObject> existing = std::nullopt, std::optional<int> startMinute = std::nullopt);
    QCoro::Task<void> _openDaySheet(QDate day);
    QCoro::Task<void> _openOwnShift(std::optional<QJsonObject> shift);
    QCoro::Task<void> _openRequestsSheet();
    QCoro::Task<void> _decideRequest(QJsonObject request, bool approve);
    QCoro::Task<void> _openPermissionsSheet();
    QCoro::Task<void> _openMemberMenu();

    // Grid editing.
    void _toggleSelected(const QString& id);
    void _selectByCells(const QSet<QString>& cells, bool additive);
    bool _onKey(int key, Qt::KeyboardModifiers modifiers);
    QCoro::Task<void> _showContextMenu(QDate day, int minute, std::optional<CalendarPlacedEvent> event, QPoint global);
    void _copySelection(bool cut);
    QCoro::Task<void> _pasteAt(QDate day, int minute);
    QCoro::Task<void> _deleteSelection();
    QCoro::Task<void> _moveShift(CalendarPlacedEvent event, QDate day, int start);
    QCoro::Task<void> _duplicateShift(CalendarPlacedEvent event, QDate day, int start);
    QCoro::Task<void> _resizeShift(CalendarPlacedEvent event, int end);
    QCoro::Task<void> _dropMember(QString memberId, QDate day, int minute);
    QCoro::Task<void> _copyPreviousWeek();
    std::optional<std::pair<QDate, int>> hoverCell() const;

Q_SIGNALS:
    void busyChanged(bool busy);
    // The page was drawn from a bundle (tests wait for it).
    void pageBuilt();

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isWide() const;
    QString role() const;
    QString userId() const;
    void watchRange();
    void onBundle();
    void buildPage(const QJsonObject& bundle);
    void rebuildBar();
    void rebuildCalendar(const QList<QJsonObject>& filtered);
    QWidget* buildMemberFilter();
    void setBusy(bool busy);
    QList<QJsonObject> selectedShifts() const;
    void openMemberFilterLater();
    double weekViewportHeight() const;

    // What the coroutines run, built outside them (GCC 12 mishandles lambdas
    // with captures and braced lists inside a coroutine body).
    Action editorAction(const owner_shifts::EditorResult& result, const std::optional<QJsonObject>& existing,
                        const std::shared_ptr<std::optional<QString>>& failure);
    std::function<QWidget*(const DialogRoute<QJsonObject>&)> daySheetBuilder(const QDate& day);
    std::function<QWidget*(const DialogRoute<bool>&)> requestsSheetBuilder();
    std::function<QWidget*(const DialogRoute<bool>&)> permissionsSheetBuilder();
    QList<AppMenuEntry> memberMenuEntries() const;
    QList<AppMenuEntry> contextMenuEntries(bool onShift) const;
    Action decideAction(const QJsonObject& request, bool approve, const std::optional<QString>& note);
    struct PasteTally {
        int pasted = 0;
        int skipped = 0;
        bool ran = false;
    };
    Action pasteAction(const std::shared_ptr<PasteTally>& tally);
    Action deleteAction(const QList<QJsonObject>& shifts, const std::shared_ptr<QStringList>& cancelled,
                        const std::shared_ptr<std::optional<QString>>& failure);
    Action writeAction(const QString& shiftId, const QJsonObject& body, bool create);
    Action copyWeekAction(const QDate& source, const QDate& target);
    Qt::KeyboardModifiers m_pressModifiers;
    QDate m_pasteDay;  // where the paste being built lands
    int m_pasteMinute = 0;

    core::ProviderContainer& m_container;
    CalendarView m_view = CalendarView::week;
    QDate m_anchor;
    std::optional<QString> m_memberFilter;
    bool m_busy = false;
    bool m_canManage = false;
    QStringList m_selected;
    QList<QJsonObject> m_clipboard;
    bool m_clipboardIsCut = false;
    std::optional<QDate> m_hoverDay;
    std::optional<int> m_hoverMinute;
    QHash<QString, QJsonObject> m_shiftsById;
    QList<QJsonObject> m_team;
    std::optional<QJsonObject> m_lastBundle;
    std::optional<QJsonObject> m_bundle;  // the current range's, once arrived
    bool m_stale = false;
    bool m_loading = false;
    Shown m_shown = Shown::loading;
    bool m_started = false;
    bool m_wideLayout = true;
    bool m_filterChecked = false;
    QPointer<owner_shifts::RequestsList> m_requestsList;

    core::Subscription* m_subscription = nullptr;
    CalendarToolbar* m_toolbar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    LoadErrorView* m_errorView = nullptr;
    QWidget* m_page = nullptr;
    QWidget* m_progress = nullptr;
    CalendarKpiStrip* m_kpi = nullptr;
    QHBoxLayout* m_kpiRow = nullptr;
    QHBoxLayout* m_filterRow = nullptr;
    QWidget* m_filter = nullptr;
    QVBoxLayout* m_calendarBox = nullptr;
    QWidget* m_empty = nullptr;
    WeekCalendarGrid* m_week = nullptr;
    MonthCalendarGrid* m_month = nullptr;
    QScrollArea* m_scroll = nullptr;
    WheelPullRefresh* m_pull = nullptr;
    ClockTween* m_kpiFade = nullptr;
    double m_kpiFrom = 1.0;
    double m_kpiTo = 1.0;
    QWidget* m_bar = nullptr;  // the page's bar actions
    QHBoxLayout* m_barRow = nullptr;
    QWidget* m_fab = nullptr;
};
