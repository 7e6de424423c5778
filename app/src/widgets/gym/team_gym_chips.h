#pragma once
// The chips with which an owner of several gyms chooses where a team member
// works: one chip per gym of the owner (a dot on the gym the member is in
// now), and "Tutte" while not every gym is chosen. Each tap saves at once
// (PUT the member's gyms) and the chips take the reply's state only when
// the save succeeded; a member keeps at least one gym. With fewer than two
// gyms the chips draw nothing. The member map is read once, at the start.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QVBoxLayout;

class TeamGymChips : public QWidget {
    Q_OBJECT
public:
    TeamGymChips(core::ProviderContainer& container, const QJsonObject& member, std::function<QCoro::Task<void>()> onSaved,
                 bool compact = false, QWidget* parent = nullptr);

    QStringList ids() const { return m_ids; }
    std::optional<QString> currentId() const { return m_currentId; }
    bool saving() const { return m_saving; }
    // A gym chip's tap, and "Tutte".
    QCoro::Task<void> toggleGym(QString gymId);
    QCoro::Task<void> chooseAll();
    QCoro::Task<void> _save(QStringList wanted);

private:
    void rebuild();

    core::ProviderContainer& m_container;
    QString m_memberId;
    QStringList m_ids;
    std::optional<QString> m_currentId;
    std::function<QCoro::Task<void>()> m_onSaved;
    bool m_compact;
    bool m_saving = false;
    QVBoxLayout* m_column;
};
