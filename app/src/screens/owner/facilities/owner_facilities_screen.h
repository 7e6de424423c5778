#pragma once
// "Gestione Strutture" ("/owner/facilities"): the owner's facilities page.
// Four key figures of the moment, the facility cards ("Le tue strutture"),
// the turnstile readers ("I tuoi tornelli") and the occupancy calendar.
// The facilities bundle comes from `ownerFacilitiesBundleProvider`; the
// page reloads on the realtime channel "owner-facilities" (facility
// bookings added or changed), on a new bundle value, on a change of the
// readers and on a gym switch. Loads may overlap: only the one started last
// is applied, and a gym switch drops every load under way, so an answer
// from before the switch never shows the other gym. A failed first load
// shows a notice with "Riprova" rather than an empty gym; later failures
// keep what is shown. From the dashboard's
// checklist the page opens with its three-step guided tour.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

class AppModuleBar;
class InScreenSpotlight;
class OccupancyCalendarSection;
struct OccupancyCalendarInputs;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace core {
class ProviderContainer;
}
namespace platform {
class RealtimeChannel;
}

namespace owner_facilities {

// KPI notes.
QString kpiDeltaText(qint64 delta);
QString activeSpacesNote(qint64 active, qint64 total);
// The note colour of "TASSO OCCUPAZIONE".
unsigned occupancyNoteRgb(qint64 percent);

// Card grid: columns and card width of an available width.
int cardColumns(double width);
double cardWidth(double width);

// What a card shows of a facility and its occupancy.
struct CardStatus {
    QString text;
    unsigned rgb = 0;
};
CardStatus cardStatus(const QJsonObject& facility, const QJsonObject& occupancy);
int cardCapacity(const QJsonObject& facility);
QString cardCount(const QJsonObject& facility, const QJsonObject& occupancy);
QString cardMeta(const QJsonObject& facility);
QString priceText(double euros);

// Readers.
QString readerLabel(const QJsonObject& reader);
// Online when last seen at most ping × 2.5 s (rounded) before the reference.
bool readerOnline(const QJsonObject& reader, int pingSeconds, const std::optional<QDateTime>& serverTime);
std::optional<QDateTime> readerTime(const QJsonValue& v);

// Row badges.
QString enteredBadgeText(const std::optional<QString>& time, bool walkIn);
QString insideSourceText(const QString& source);
QString insideTimes(const QJsonObject& person);

}  // namespace owner_facilities

class OwnerFacilitiesScreen : public QWidget {
    Q_OBJECT
public:
    OwnerFacilitiesScreen(core::ProviderContainer& container, bool startTour = false, bool embedded = false,
                          QWidget* parent = nullptr);
    ~OwnerFacilitiesScreen() override;

    // ---- state (also read by tests) ----
    bool loading() const { return m_loading; }
    bool firstLoadFailed() const { return m_firstLoadFailed; }
    const QList<QJsonObject>& facilities() const { return m_facilities; }
    const QJsonObject& stats() const { return m_stats; }
    int reloadToken() const { return m_reloadToken; }
    int tourStep() const { return m_tourStep; }
    const QList<QJsonObject>& readers() const { return m_readers; }
    const QList<QJsonObject>& courses() const { return m_courses; }
    OccupancyCalendarSection* calendar() const { return m_calendar; }
    bool isWideLayout() const;
    QStringList openChannels() const;
    // How often the whole page was built; how often a change of the readers
    // or "Tutti"/"Ingresso" was put on it (the readers built again, the cards'
    // turnstile buttons made again where they changed; on a narrow page whose
    // readers are still to come, their turn builds them with it); and how
    // often the facility cards were built (only with the page).
    int pageBuilds() const { return m_pageBuilds; }
    int sideBuilds() const { return m_sideBuilds; }
    int cardBuilds() const { return m_cardBuilds; }
    // The first content comes in turns, each after the paint of the one
    // before: narrow, the title and the figures, then the cards, then the
    // readers and the calendar; wide, the title, the figures and the
    // calendar, then the cards beside it, then the readers. True while a
    // turn is still to come.
    bool buildingInTurns() const { return m_pendingStage != 0; }

    QCoro::Task<void> _loadAll(bool forceRefresh = false);
    QCoro::Task<void> _loadSchedulingData();
    QCoro::Task<void> _loadReaders();
    void _focusCalendarOn(const QJsonObject& facility);
    void _advanceStruttureTour();
    void skipTour();
    QCoro::Task<void> _showFacilityModal(std::optional<QJsonObject> facility = std::nullopt);
    QCoro::Task<void> _deleteFacility(QJsonObject facility);
    QCoro::Task<void> _openReader(QJsonObject reader);
    QCoro::Task<void> _openReadersForFacility(QList<QJsonObject> readers);
    QCoro::Task<void> _showInsideSheet(QJsonObject facility);
    bool _readerOnline(const QJsonObject& reader) const;

Q_SIGNALS:
    // A load ended (applied, dropped or failed).
    void loadFinished();
    void readersLoaded();

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<std::optional<QList<QJsonObject>>> _fallbackFlatFacilities(QList<QJsonObject> activityTypes);
    void _subscribeToBookings();
    bool showsBundle(const QJsonObject& bundle) const;
    void onGym(const std::optional<QString>& id);
    void rebuild();
    // The facility cards and the readers built again in their places (the
    // figures, the title and the calendar stay).
    void rebuildSide();
    OccupancyCalendarInputs calendarInputs() const;
    QWidget* buildHeader();
    QWidget* buildKpiTiles();
    QWidget* buildStructuresSection();
    QWidget* buildReadersSection();
    // The turnstile button of each card, made again for the readers known now.
    void placeGates();
    QWidget* makeGate(const QString& facilityId);
    QString gateSignature(const QString& facilityId) const;
    // The calendar made or given the page's inputs, tagged for the tour.
    void placeCalendar(bool wide);
    // The narrow page's parts (placed in turns on its first build: see buildingInTurns).
    void placeInTurns(QWidget* figures);
    void placeCards();
    void placeLowerPart();
    // The wide page's side (the cards and the readers; on its first build
    // the cards after the figures' paint, the readers after the cards').
    void placeSideInTurns(QWidget* figures);
    void placeSide();
    void placeSideCards();
    void placeSideReaders();
    void trackTour();
    QWidget* buildFailureNotice();
    void updateCalendarInputs();
    void updateTour();
    void fitWideContent();

    core::ProviderContainer& m_container;
    bool m_startTour = false;
    bool m_embedded = false;
    bool m_started = false;
    bool m_wide = false;

    bool m_loading = true;
    bool m_firstLoadFailed = false;
    std::exception_ptr m_loadError;  // the first load's failure, for its words
    bool m_everApplied = false;
    quint64 m_loadsStarted = 0;  // the newest load's number; a gym switch moves it on too
    quint64 m_schedulingLoads = 0;
    quint64 m_readerLoads = 0;
    QList<QJsonObject> m_facilities;
    QJsonObject m_appliedBundle;  // the bundle the page shows
    QJsonObject m_stats;
    QHash<QString, QJsonObject> m_occupancy;
    int m_reloadToken = 0;
    int m_focusToken = 0;
    std::optional<QString> m_focusedFacilityId;
    QList<QJsonObject> m_courses;
    QList<QJsonObject> m_trainers;
    QList<QJsonObject> m_readers;
    QHash<QString, QList<QJsonObject>> m_readersByFacility;
    QList<QJsonObject> m_deviceFacilities;
    int m_pingSeconds = 60;
    std::optional<QDateTime> m_serverTime;
    bool m_readersExpanded = false;
    std::optional<QString> m_knownGymId;
    std::unique_ptr<platform::RealtimeChannel> m_channel;
    int m_tourStep = -1;

    AppModuleBar* m_bar = nullptr;
    QWidget* m_headerSlot = nullptr;  // the page's title, above the scrolling part
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    OccupancyCalendarSection* m_calendar = nullptr;
    QPointer<QWidget> m_structures;
    QPointer<QWidget> m_readersBox;
    QPointer<QVBoxLayout> m_side;  // the wide page's side column
    // A card's turnstile button, its place (before the pencil) and the card.
    struct CardGate {
        QString facilityId;
        QPointer<QWidget> card;
        QPointer<QWidget> edit;
        QPointer<QWidget> gate;
        QPointer<QHBoxLayout> row;
        QString signature;  // the readers the button was made for
    };
    QList<CardGate> m_cardGates;
    int m_pageBuilds = 0;
    int m_sideBuilds = 0;
    int m_cardBuilds = 0;
    bool m_contentShown = false;  // a build with the facilities was made
    int m_pendingStage = 0;       // the narrow first build's next turn (0: none)
    QPointer<InScreenSpotlight> m_spotlight;
};
