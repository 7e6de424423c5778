#pragma once
// The owner's side of the spaces screen on a wide window: a list of the
// gym's spaces that folds away to the left (its state kept in
// "owner_spaces_list_open"), headed by "Tutte le strutture" (the facilities
// page, embedded), and the detail of the chosen space with its tabs
// "Panoramica" (figures and access rules), "Corsi" (the course calendar of
// the space), "Piani" (the plans giving free entry) and "Orari" (its weekly
// opening hours). A change is shown at once, sent alone (only the changed
// key), and followed by a quiet reload of the screen; a refusal puts the
// last loaded values back. Opening hours are written through the one
// availability writer, so saves that overlap each start from the stored week.

#include "screens/owner/spaces/facility_places.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTime>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class CollapsibleSideColumn;
class EdgePeekButton;
class OwnerFacilitiesScreen;
class ProfileTabStrip;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace core {
class ProviderContainer;
}

struct FacilityWorkspaceCallbacks {
    std::function<void()> create;
    std::function<void(QJsonObject)> edit;
    std::function<void()> reload;
};

// What the add dialog of the hours tab chose.
struct FacilityHoursChoice {
    QList<int> days;  // in the order chosen
    QTime start{9, 0};
    QTime end{13, 0};
};

class FacilityOwnerWorkspace : public QWidget {
    Q_OBJECT
public:
    FacilityOwnerWorkspace(core::ProviderContainer& container, QList<QJsonObject> spaces, QList<QJsonObject> plans,
                           QList<QJsonObject> lessons, FacilityWorkspaceCallbacks callbacks, QWidget* parent = nullptr);
    ~FacilityOwnerWorkspace() override;

    // A new load's lists: local changes are dropped; a selection that is gone goes back to all facilities.
    void setData(QList<QJsonObject> spaces, QList<QJsonObject> plans, QList<QJsonObject> lessons);

    QString selectedId() const { return m_selectedId; }
    void select(const QString& id);
    int tab() const;
    void setTab(int index);
    bool listOpen() const { return m_listOpen; }
    void _setListOpen(bool open);
    const QHash<QString, QJsonObject>& overrides() const { return m_overrides; }
    int hoursRevision() const { return m_hoursRevision; }

    QJsonObject _live(const QJsonObject& space) const;
    std::optional<QJsonObject> _selected() const;
    facility_places::Access _ownerAccess(const QJsonObject& space) const;
    QCoro::Task<void> _update(QJsonObject space, QJsonObject changes);
    void _toggleRestricted(const QJsonObject& space, bool on);
    void _togglePlan(const QJsonObject& space, const QString& planId, bool on);
    QCoro::Task<void> _delete(QJsonObject space);

    // ---- weekly hours ----
    // The rows the hours tab shows now ("loading", "error" or "rows").
    QString hoursState() const { return m_hoursState; }
    const QList<QJsonObject>& hoursRows() const { return m_hoursRows; }
    bool hoursSaving(const QString& spaceId) const;
    QCoro::Task<void> _addHours(QJsonObject space);
    // Writes the week the change makes of the stored one; `confirmation` on success.
    QCoro::Task<bool> _saveHours(QJsonObject space, std::function<QList<QJsonObject>(const QList<QJsonObject>&)> change,
                                 QString confirmation);
    QCoro::Task<bool> removeHour(QJsonObject space, QJsonObject row);
    QCoro::Task<bool> addWindow(QJsonObject space, FacilityHoursChoice choice);

    // The panes, built again (public for the benchmark).
    void rebuildList();
    void rebuildDetail();

Q_SIGNALS:
    void hoursShown();
    void changeSettled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRight();
    QWidget* buildListPane();
    void ensureDetail();
    void fillHeader(const QJsonObject& space);
    void fillOverview(const QJsonObject& space);
    void fillPlans(const QJsonObject& space);
    void fillCourses(const QJsonObject& space);
    void refreshHours();
    QCoro::Task<void> loadHours(QString key, QString spaceId);
    void showHours();
    QList<QJsonObject> lessonsIn(const QJsonObject& space) const;
    void placePeek();

    core::ProviderContainer& m_container;
    QList<QJsonObject> m_spaces;
    QList<QJsonObject> m_plans;
    QList<QJsonObject> m_lessons;
    FacilityWorkspaceCallbacks m_callbacks;
    QString m_selectedId = QString::fromLatin1(facility_places::kAllSpaces);
    QHash<QString, QJsonObject> m_overrides;
    int m_hoursRevision = 0;
    bool m_listOpen = true;
    int m_tab = 0;

    QString m_hoursKey;
    QString m_hoursState;
    QList<QJsonObject> m_hoursRows;
    QSet<QString> m_savingHours;

    CollapsibleSideColumn* m_column = nullptr;
    QVBoxLayout* m_listBox = nullptr;
    QScrollArea* m_listScroll = nullptr;
    QScrollArea* m_overviewScroll = nullptr;
    QScrollArea* m_plansScroll = nullptr;
    QStackedWidget* m_rightStack = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_detail = nullptr;
    OwnerFacilitiesScreen* m_allFacilities = nullptr;
    QVBoxLayout* m_headerBox = nullptr;
    ProfileTabStrip* m_tabStrip = nullptr;
    QStackedWidget* m_tabViews = nullptr;
    QVBoxLayout* m_overviewBox = nullptr;
    QVBoxLayout* m_coursesBox = nullptr;
    QVBoxLayout* m_plansBox = nullptr;
    QVBoxLayout* m_hoursBox = nullptr;
    QString m_coursesKey;
    EdgePeekButton* m_peek = nullptr;
};
