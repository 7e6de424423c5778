#pragma once
// The editor of one staff role: name, colour, the level of each of the eight
// areas, who holds the role, whether it is the role of new members, and
// "Duplica" / "Elimina". There is no save button: each change is sent at
// once through StaffRoleSaves, one request at a time in the order made (a
// failed save does not stop the next ones; nothing is retried; saves still
// queued when the editor goes are sent all the same, and a failure then is
// said by a toast of the window), and
// "Salvataggio…" / "Salvato" (for 2 s on the program clock) sits beside
// "Permessi". Every reply is the whole roles bundle, so the editor redraws
// from staffRolesProvider. A level picked shows at once (an override kept
// until its own save ends); a refused name comes back as it was.

#include "models/staff_permissions.h"
#include "widgets/kit_accessible.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppSwitch;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class StaffRoleMemberList;

// The ten role colours in palette order (the last is grey #8E8E93).
const QList<QColor>& staffRolePalette();
// "Nessun membro", "1 membro", "<n> membri".
QString staffRoleMembersLabel(qint64 count);
// The first palette colour no role of the bundle uses (compared as ARGB); grey when all ten are taken.
QColor staffRoleFreeColor(const StaffRolesData& bundle);
// The name of a copy: name + " copia", then " copia 2", " copia 3"… the first
// whose lower-case form no role of the bundle has; the name is cut so that
// name and suffix stay within 30 characters.
QString staffRoleDuplicateName(const StaffRolesData& bundle, const QString& name);
// The question before deleting the role: its title and its body (how many
// members hold only this role and to which role they move).
QString staffRoleDeleteTitle(const QString& roleName);
QString staffRoleDeleteBody(const StaffRolesData& bundle, const QString& roleId);

class StaffRoleEditor : public QWidget {
    Q_OBJECT
public:
    StaffRoleEditor(core::ProviderContainer& container, QString roleId, std::function<void()> onDeleted,
                    std::function<void(QString)> onDuplicated, QWidget* parent = nullptr);
    ~StaffRoleEditor() override;

    QString roleId() const { return m_roleId; }
    // "Salvataggio…", "Salvato" or empty.
    QString statusText() const;
    // The role's saves queued or under way (also those of an editor that went).
    int pendingSaves() const;
    std::optional<StaffLevel> levelOverride(const QString& areaKey) const;
    bool memberBusy(const QString& memberId) const { return m_busyMembers.contains(memberId); }
    QLineEdit* nameField() const { return m_name; }
    StaffRoleMemberList* memberList() const { return m_members; }

    // What the controls do (also reached by their taps).
    void setLevel(const QString& areaKey, StaffLevel level);
    void setColor(const QColor& color);
    void makeDefault();
    void toggleMember(const QString& memberId);
    void saveName();
    QCoro::Task<void> duplicate();
    QCoro::Task<void> remove();

    // Redraws from the bundle (the provider's changes call it).
    void refresh();

private:
    // Queues one save; done(ok) runs after it ended, while the editor is shown.
    void _send(std::function<QCoro::Task<void>()> action, QString failureText, std::function<void(bool)> done = {});
    void _saveEnded(bool ok);
    void _updateStatus();
    void _rebuildSections();
    std::optional<StaffRolesData> _bundle() const;

    core::ProviderContainer& m_container;
    QString m_roleId;
    std::function<void()> m_onDeleted;
    std::function<void(QString)> m_onDuplicated;

    QHash<QString, StaffLevel> m_overrides;
    bool m_saved = false;
    int m_savedSeq = 0;
    QSet<QString> m_busyMembers;

    QLineEdit* m_name = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_colorSlot = nullptr;
    QVBoxLayout* m_areasSlot = nullptr;
    QLabel* m_membersCount = nullptr;
    QVBoxLayout* m_membersSlot = nullptr;
    StaffRoleMemberList* m_members = nullptr;
    QVBoxLayout* m_tailSlot = nullptr;
    QHash<QString, QWidget*> m_areaRows;  // area key -> its row (built once)
    // What the colour and the lower sections were last built for: a reply
    // that leaves them alike updates them in place.
    QString m_colourKey;
    QString m_tailKey;
    QPointer<AppSwitch> m_defaultSwitch;
};

// The role's members as painted rows (one widget for the whole staff): avatar
// letter, name, "Anche …" or "In attesa di approvazione", and the tick.
// For a screen reader each member is a check box named by the row
// ("Luca Romano, Anche Reception"), ticked when the member has the role.
class StaffRoleMemberList : public QWidget, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    struct Row {
        QString id;
        QString name;  // the person as the team names them (the username only without a name)
        QString detail;
        bool ticked = false;
        bool busy = false;
        bool operator==(const Row&) const = default;
    };
    explicit StaffRoleMemberList(std::function<void(QString)> onTap, QWidget* parent = nullptr);
    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return m_rows; }
    // The row's rectangle (for taps in tests and the pointer).
    QRect rowRect(int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int accessibleItemCount() const override { return int(m_rows.size()); }
    Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int rowAt(int y) const;
    QList<Row> m_rows;
    std::function<void(QString)> m_onTap;
};
