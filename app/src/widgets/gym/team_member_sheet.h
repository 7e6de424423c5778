#pragma once
// The owner's sheet of one person who works for the gym: the header
// (avatar, name, role line with the commission), for staff accounts their
// staff roles (chips that switch a role at once) with the permissions they
// give, the revenue figures, the opener's gym-scope and rate sections, the
// switch of the right to plan shifts, "Apri chat", and "Accesso" with
// "Reimposta password" and "Cambia username". Wide (600 px and more): all
// corners rounded and a close button; narrow: a drag handle.
//
// It loads only the staff roles bundle (staff accounts) and changes only a
// staff member's roles (one change at a time; the chips follow the
// bundle's reply). Every other action is the opener's, which closes the
// sheet first. The shift switch shows the flag the opener's toggle yields.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
struct StaffRolesData;
struct StaffRoleMember;
struct StaffRole;
struct AppGlyph;
class AppSwitch;
class QVBoxLayout;

struct TeamMemberSheetInputs {
    QString id;
    QString username;
    QString role;  // "trainer", "nutritionist", "staff"
    std::optional<QString> profilePicture;
    double commissionRate = 0;
    double totalRevenue = 0;
    double commissionDue = 0;
    qint64 clientCount = 0;
    qint64 apptCount = 0;
    double apptRevenue = 0;
    qint64 subCount = 0;
    double subRevenue = 0;
    bool canManageShifts = false;
    bool wide = false;
    std::function<QCoro::Task<bool>()> onToggleShifts;
    QWidget* gymScope = nullptr;
    QWidget* rateEditor = nullptr;
    std::function<void()> onChat;
    std::function<void()> onResetPassword;
    std::function<void()> onChangeUsername;
    std::function<void()> onManageRoles;
    std::function<void()> onClose;
};

class TeamMemberSheet : public QWidget {
    Q_OBJECT
public:
    TeamMemberSheet(core::ProviderContainer& container, TeamMemberSheetInputs inputs, QWidget* parent = nullptr);
    ~TeamMemberSheet() override;

    // "Nutrizionista", "Staff", "Trainer" and " · commissione 20%" when not staff and above 0.
    static QString roleLine(const QString& role, double commissionRate);
    // Staff show figures only when one is above 0; every other role always.
    static bool hasNumbers(const TeamMemberSheetInputs& inputs);
    bool shiftsShown() const { return m_shifts; }
    // As wide as the sheet may be (480 px), whatever the sections hold.
    QSize sizeHint() const override;
    bool toggleBusy() const { return m_toggleBusy; }
    QStringList savingRoles() const;
    // What a tap on a role chip does.
    QCoro::Task<void> toggleRole(QString roleId);
    QCoro::Task<void> toggleShifts();

private:
    QWidget* _header();
    QWidget* _numbers();
    QWidget* _roles();
    QWidget* _switchRow();
    QWidget* _actionRow(const AppGlyph& icon, const QString& label, std::function<void()> callback, const QString& name);
    void rebuildRoles();

    core::ProviderContainer& m_container;
    TeamMemberSheetInputs m_in;
    bool m_shifts;
    bool m_toggleBusy = false;
    QStringList m_saving;
    QVBoxLayout* m_rolesBody = nullptr;
    AppSwitch* m_switch = nullptr;
};
