#pragma once
// "Occupazione Strutture": the occupancy calendar of the facilities page.
// One payload of GET "/api/owner/facilities-calendar" per visible range
// (week or six-week month), kept in a range cache; only the newest fetch is
// applied. The week grid (the calendar kit's WeekCalendarGrid) shows each
// hour's occupancy, the month grid a dot per day; the facility chips pick
// one facility (live badges from the page's bundle). With one facility
// chosen, the owner selects hours with a right-button marquee (Ctrl adds)
// and closes, suspends, reopens or removes them from the weekly hours, taps
// an empty hour to add opening hours, and opens an hour's sheet to close,
// reopen or cut it and to manage the course room's lessons. After every
// change (`_refetchAfterMutation`) the range cache is emptied, the course
// calendars are told, and the shown range is loaded again.

#include "screens/owner/facilities/facility_occupancy.h"
#include "widgets/calendar/calendar_event.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QJsonArray>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class MonthCalendarGrid;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class WeekCalendarGrid;
class CalendarToolbar;

namespace core {
class ProviderContainer;
}
namespace http {
struct HttpResponse;
}

struct OccupancyCalendarInputs {
    int reloadToken = 0;
    QHash<QString, QJsonObject> facilityOccupancy;  // id → {"current", "capacity"}
    std::function<void(const QJsonObject&)> onEditFacility;
    std::optional<QString> focusFacilityId;
    int focusToken = 0;
    QList<QJsonObject> courses;
    QList<QJsonObject> trainers;
    bool flexGrid = false;
    QSet<QString> facilitiesWithReaders;
};

class OccupancyCalendarSection : public QWidget {
    Q_OBJECT
public:
    OccupancyCalendarSection(core::ProviderContainer& container, OccupancyCalendarInputs inputs, QWidget* parent = nullptr);
    ~OccupancyCalendarSection() override;

    // New values from the page (a new reload or focus token acts on it).
    void setInputs(OccupancyCalendarInputs inputs);
    const OccupancyCalendarInputs& inputs() const { return m_inputs; }

    // ---- state (also read by tests) ----
    CalendarView view() const { return m_view; }
    QDate anchor() const { return m_anchor; }
    std::pair<QDate, QDate> _visibleRange() const;
    QString _rangeLabel() const;
    static QString rangeKey(const std::pair<QDate, QDate>& range);
    const std::optional<QString>& selectedFacilityId() const { return m_selectedFacilityId; }
    const QStringList& selectedCells() const { return m_selectedCells; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& dataKey() const { return m_dataKey; }
    const facility_occupancy::OccupancyPayload& payload() const { return *m_payload; }
    int fetchCount() const { return m_fetchSeq; }
    // How often the section was built (its toolbar, chips and grid).
    int builds() const { return m_builds; }
    WeekCalendarGrid* weekGrid() const { return m_week; }
    MonthCalendarGrid* monthGrid() const { return m_month; }
    CalendarToolbar* toolbar() const { return m_toolbar; }

    // ---- actions ----
    QCoro::Task<void> _fetch(bool force = false);
    QCoro::Task<void> _refetchAfterMutation();
    void _shift(int step);
    void _setView(CalendarView view);
    void selectFacility(const std::optional<QString>& id);
    void _onMarquee(const QSet<QString>& keys, bool additive);
    void clearSelection();
    const facility_occupancy::DayAgg& _dayFor(const QDate& day);

    // The hour cells the grid was built from (day index 0..6, hour) by event id.
    std::optional<std::pair<QDate, int>> cellOfEvent(const QString& id) const;

    std::optional<QJsonObject> _selectedFacilityMap() const;
    // The chosen facility has no weekly hours yet.
    bool _selectedFacilityWithoutHours() const;

    // ---- edits (owner_facilities_edits.cpp) ----
    bool busy() const { return m_busy; }
    QSet<QString> _selectedClosureIds();
    // One bulk action at a time: a press while one runs is dropped.
    QCoro::Task<void> _bulkCloseSelected();
    QCoro::Task<void> _bulkSuspendSelected();
    QCoro::Task<void> _bulkReopenSelected();
    QCoro::Task<void> _bulkRemoveHoursSelected();
    QCoro::Task<void> _showAddHoursDialog(QDate day, int hour);
    QCoro::Task<void> _showBulkAvailabilityDialog();
    // What a tap on the week grid does (an hour with something: nothing yet;
    // an empty hour with a facility chosen: the add-hours dialog).
    void onGridTap(const QDate& day, int minute);
    // The hour's sheet: who is there, how full, closed or not; with one
    // facility chosen it closes, reopens or cuts the hour.
    void _showHourSheet(const QDate& day, int hour);
    QCoro::Task<void> hourSheet(QDate day, int hour);
    QCoro::Task<void> _showClosureDialog(QDate day, int hour);
    QCoro::Task<void> _reopenClosures(facility_occupancy::HourAgg agg);
    QCoro::Task<void> _removeHourFromWeekly(QDate day, int hour);
    // A lesson of a course in this hour of the course room.
    QCoro::Task<void> _addLessonFlow(QDate day, int hour);
    // A pick dialog: the chosen item's "id" as text, or none.
    QCoro::Task<std::optional<QString>> _pickFromList(QList<QJsonObject> items, std::function<QString(const QJsonObject&)> label,
                                                      QString title, std::optional<QString> currentId);
    bool _selectedFacilityIsCorsi() const;
    // The lesson menu of an hour sheet's lesson row: move it, change its
    // trainer, cancel it (this one or the series). Each ends with a reload.
    QCoro::Task<void> _moveLessonFlow(facility_occupancy::OccEntry lesson, QDate day);
    QCoro::Task<void> _changeTrainerFlow(facility_occupancy::OccEntry lesson);
    QCoro::Task<void> _cancelLessonFlow(facility_occupancy::OccEntry lesson);

    // One request of an edit ("POST" or "PATCH").
    struct EditCall {
        QString method;
        QString path;
        QJsonObject body;
    };

Q_SIGNALS:
    // A payload was installed or a load ended (tests wait for it).
    void loaded();
    void busyChanged(bool busy);

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // Shows a payload prepared off the UI thread (its days join the day cache
    // when they were computed for the facility chosen now).
    void _setData(facility_occupancy::PreparedPayload prepared, const QString& key);
    QList<int> scope() const;
    void rebuild();
    void rebuildBody();
    QWidget* buildChips();
    QWidget* buildWeekGrid();
    QWidget* buildMonthGrid();
    QWidget* buildSelectionBar();
    void placeOverlays();
    void setBusy(bool busy);
    QCoro::Task<void> _postBulkClosures(QString facilityId, QJsonArray windows, QString errorText);
    QCoro::Task<std::optional<http::HttpResponse>> _sendEdit(EditCall call, QString fallback, bool detailWins,
                                                             std::function<QString(const http::HttpResponse&)> done = {});
    QCoro::Task<std::optional<std::pair<QString, QString>>> _askTimeWindow(QString title, QString message, QString confirm, int hour);

    core::ProviderContainer& m_container;
    OccupancyCalendarInputs m_inputs;
    bool m_started = false;

    CalendarView m_view = CalendarView::week;
    QDate m_anchor;
    std::optional<QString> m_selectedFacilityId;
    QStringList m_selectedCells;  // insertion order
    // Installed payloads by range; a range shown again is not read again.
    QHash<QString, std::shared_ptr<const facility_occupancy::OccupancyPayload>> m_rangeCache;
    bool m_hasData = false;
    std::optional<QString> m_dataKey;
    int m_fetchSeq = 0;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::shared_ptr<const facility_occupancy::OccupancyPayload> m_payload = std::make_shared<const facility_occupancy::OccupancyPayload>();
    QHash<QString, facility_occupancy::DayAgg> m_dayCache;
    QHash<QString, std::pair<QDate, int>> m_eventCells;
    bool m_busy = false;
    int m_builds = 0;
    // What the last build showed: the range, the facility chosen, the hours selected.
    struct BuiltState {
        QString range;
        std::optional<QString> facility;
        QStringList cells;
        bool operator==(const BuiltState&) const = default;
    };
    BuiltState builtState() const;
    BuiltState m_built;
    QWidget* m_bar = nullptr;
    QWidget* m_addAvailability = nullptr;

    QVBoxLayout* m_body = nullptr;
    CalendarToolbar* m_toolbar = nullptr;
    WeekCalendarGrid* m_week = nullptr;
    MonthCalendarGrid* m_month = nullptr;
    QWidget* m_gridHost = nullptr;
};
