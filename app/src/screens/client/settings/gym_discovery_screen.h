#pragma once
// Finding a gym to join, for a user who belongs to none (pushed by the
// community feed's "Trova una palestra"): the gyms near the computer's
// position or matching a search text (GET "/api/public/gyms" with "lat"
// and "lng" only when a position was read, "q" only when the text is not
// blank), each a card with its logo, city, distance and members and an
// "Iscriviti" button that joins it by its code (POST "/api/client/join-gym").
// "Hai un codice? Inseriscilo qui" opens the join-by-code dialog.
//
// The position is asked for when the page starts and from "Attiva
// posizione": services off, a refusal or no position within 5 s are silent
// and the gyms load without coordinates.
//
// One join at a time (the other cards' buttons do nothing while one runs);
// a joined card keeps its spinner while the page is open. Overlapping
// searches settle on the newest one started.
//
// Registered as the page "GymDiscoveryScreen" (screens/client/settings/membership_surfaces).

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class AppSearchField;
class QLabel;
class QVBoxLayout;

namespace core {
class ProviderContainer;
}

// The distance as a card shows it: below 1 km the metres rounded ("400 m"),
// from 1 km on the number as received ("2.5 km").
QString gymDistanceLabel(double km);
// "1 membro", "12 membri".
QString gymMembersLabel(int count);

class GymDiscoveryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPositionTimeoutMs = 5000;

    explicit GymDiscoveryScreen(core::ProviderContainer& container, QWidget* parent = nullptr);

    QCoro::Task<void> _requestLocationAndLoad();
    QCoro::Task<void> _loadGyms(std::optional<QString> query);
    QCoro::Task<void> _joinGym(QString code);

    const QList<QJsonObject>& gyms() const { return m_gyms; }
    bool isLoading() const { return m_loading; }
    bool isLocated() const { return m_located; }
    std::optional<double> latitude() const { return m_latitude; }
    std::optional<double> longitude() const { return m_longitude; }
    std::optional<QString> joiningCode() const { return m_joiningCode; }
    AppSearchField* searchField() const { return m_search; }

Q_SIGNALS:
    // After every change of what the page shows (tests wait on it).
    void shownChanged();

private:
    void submitSearch();
    void refreshHeader();
    void rebuildList();
    QWidget* gymCard(const QJsonObject& gym);

    core::ProviderContainer& m_container;
    QList<QJsonObject> m_gyms;
    bool m_loading = true;
    bool m_located = false;
    std::optional<double> m_latitude;
    std::optional<double> m_longitude;
    std::optional<QString> m_joiningCode;
    bool m_joinRunning = false;
    quint64 m_loadSeq = 0;

    QLabel* m_subtitle = nullptr;
    AppSearchField* m_search = nullptr;
    QWidget* m_clear = nullptr;
    QWidget* m_locate = nullptr;
    QVBoxLayout* m_listSlot = nullptr;
    QPointer<QWidget> m_list;
};
