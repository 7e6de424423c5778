#pragma once
// Who works in which of the owner's gyms: one block per gym (the gym in
// use marked), each member with a line telling where else they work and
// where they are today; trainers and nutritionists carry the gym chips,
// whose every save reloads the whole dialog. Staff are only listed. A
// reload keeps what is shown (or the error) until the reply replaces it.
//
//   co_await showFamilyTeamSheet(this, container);

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QVBoxLayout;

namespace family_team {
// "Nutrizionista", "Staff", else "Trainer".
QString roleLabel(const QString& role);
// The member's line under the block of gym `gymName`.
QString detailLine(const QJsonObject& member, const QString& gymName);
// The avatar's letter: the username's first, upper case; "?" without one.
QString avatarLetter(const QString& username);
}  // namespace family_team

class FamilyTeamSheet : public QWidget {
    Q_OBJECT
public:
    explicit FamilyTeamSheet(core::ProviderContainer& container, QWidget* parent = nullptr);

    bool loading() const { return m_loading; }
    std::optional<QString> errorText() const { return m_error; }
    const QList<QJsonObject>& gyms() const { return m_gyms; }
    QCoro::Task<void> _load();

private:
    void rebuild();
    QWidget* _gymBlock(const QJsonObject& gym);
    QWidget* _memberRow(const QJsonObject& member, const QString& gymName);

    core::ProviderContainer& m_container;
    QList<QJsonObject> m_gyms;
    bool m_loading = true;
    std::optional<QString> m_error;
    QVBoxLayout* m_body;
};

QCoro::Task<void> showFamilyTeamSheet(QWidget* context, core::ProviderContainer& container);
