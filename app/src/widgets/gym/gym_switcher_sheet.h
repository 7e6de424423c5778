#pragma once
// "Le tue palestre": the owner's gyms as tiles (logo or initial, the gym in
// use ticked), a tap on another gym switching to it through the loading
// page (a switch is a new sign-in for that gym), and "Nuova palestra",
// which asks a name, creates the empty gym, reloads the list and switches
// into it. While a gym is being created nothing else reacts. Opened by the
// dashboard's gym title, also with a single gym.

#include "models/user.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

#include "widgets/overlay_route.h"

namespace core {
class ProviderContainer;
}
class AppActionButton;
class QVBoxLayout;

namespace gym_switcher {
// A tile's logo address: none for an empty logo; a backend path under the backend's base URL.
std::optional<QString> tileLogoUrl(const std::optional<QString>& logo);
// The initial shown without a logo ("P" for an empty name).
QString tileInitial(const QString& name);
// The gym in use: the signed-in identity's own gym, else the last switch's, else the default one.
QString gymInUse(const QList<GymInfo>& gyms, const std::optional<QString>& userId, const std::optional<QString>& active,
                 const std::optional<QString>& fallback);
// The gym a creation moves into: the refreshed list's, else one built from the reply ("name", else the typed name).
GymInfo gymToOpen(const QList<GymInfo>& refreshed, const QString& id, const QJsonObject& reply, const QString& typedName);
}  // namespace gym_switcher

class GymSwitcherSheet : public QWidget {
    Q_OBJECT
public:
    explicit GymSwitcherSheet(core::ProviderContainer& container, QWidget* parent = nullptr);

    QString inUseId() const;
    std::optional<QString> busy() const { return m_busy; }
    void _switchTo(const GymInfo& gym);
    QCoro::Task<void> _createGym();

private:
    void rebuild();
    void setBusy(std::optional<QString> busy);

    core::ProviderContainer& m_container;
    std::optional<QString> m_busy;  // "__new__" while a gym is being created
    QVBoxLayout* m_column;
    DialogRoute<bool> m_route;
    AppActionButton* m_create = nullptr;

    friend QCoro::Task<void> showGymSwitcherSheet(QWidget*, core::ProviderContainer&);
};

QCoro::Task<void> showGymSwitcherSheet(QWidget* context, core::ProviderContainer& container);
