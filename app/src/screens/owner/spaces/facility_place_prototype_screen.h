#pragma once
// "Gli spazi di …" ("/owner/facilities/spazi", and the developer row
// "Spazi (prova)"): the gym's facilities as places. An owner on a window
// wider than 1024 logical px gets the workspace (FacilityOwnerWorkspace);
// everyone else the member view: one card per space with the viewer's
// access, each opening its place page (FacilityPlacePage), and a switch that
// simulates holding the space's plan. The view follows the role and the
// window's width at every resize.
//
// One load gathers the activity types, each type's spaces, the plans and
// the coming week's lessons, request after request. Loads may overlap
// (quiet reloads after saves, "Riprova"): only the newest one started is
// applied, so an older answer never brings back a value already changed.

#include "screens/owner/spaces/facility_places.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class FacilityOwnerWorkspace;
class QVBoxLayout;

namespace core {
class ProviderContainer;
}

class FacilityPlacePrototypeScreen : public QWidget {
    Q_OBJECT
public:
    explicit FacilityPlacePrototypeScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~FacilityPlacePrototypeScreen() override;

    // ---- state (also read by tests) ----
    bool loading() const { return m_loading; }
    const std::optional<QString>& errorText() const { return m_error; }
    const QList<QJsonObject>& spaces() const { return m_spaces; }
    const QList<QJsonObject>& plans() const { return m_plans; }
    const QList<QJsonObject>& lessons() const { return m_lessons; }
    bool simulate() const { return m_simulate; }
    void setSimulate(bool on);
    // The workspace when it is shown.
    FacilityOwnerWorkspace* workspace() const;
    QString title() const;

    QCoro::Task<void> _load(bool quiet = false);
    QCoro::Task<QList<QJsonObject>> _slotsFor(QJsonObject space, QDate day);
    facility_places::Access _accessOf(const QJsonObject& space) const;
    bool _asOwner() const;
    // Opens the place page of a space (what a card's tap does).
    void openPlace(const QJsonObject& space);

Q_SIGNALS:
    // A load ended (applied, dropped or failed).
    void loadFinished();

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    enum class Body { none, loading, error, workspace, member };
    void rebuild();
    void rebuildTitle();
    Body wantedBody() const;
    QWidget* buildMemberView();
    QWidget* buildError();
    QString gymName() const;

    core::ProviderContainer& m_container;
    bool m_started = false;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<QJsonObject> m_spaces;
    QList<QJsonObject> m_plans;
    QList<QJsonObject> m_lessons;
    bool m_simulate = false;
    quint64 m_loadsStarted = 0;
    std::optional<QString> m_clientGymName;

    Body m_body = Body::none;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_topRow = nullptr;
    QWidget* m_bodyView = nullptr;
    QPointer<FacilityOwnerWorkspace> m_workspace;
};
