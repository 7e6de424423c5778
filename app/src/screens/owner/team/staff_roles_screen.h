#pragma once
// "Ruoli e permessi": the owner's staff roles of the active gym. From 820
// logical px the role list (300 px) stands beside the editor of the selected
// role (the role of new members when none was chosen, or when the chosen one
// is gone); below 820 px the list is alone and a role opens on its own page.
// "Nuovo ruolo" asks a name and, optionally, a role to copy the permissions
// from; the new role takes the first free palette colour and is opened.
// Opened with pushInPlace from a team member's sheet ("Gestisci ruoli") and
// from the owner settings' Team page (openStaffRolesScreen).

#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class QStackedWidget;
class QVBoxLayout;
class StaffRoleEditor;
class StaffRoleListView;

inline constexpr int kStaffRolesWideFrom = 820;

class StaffRolesScreen : public QWidget {
    Q_OBJECT
public:
    explicit StaffRolesScreen(core::ProviderContainer& container, QWidget* parent = nullptr);

    bool wideLayout() const { return m_wide; }
    // The role the wide layout shows (empty: none).
    QString shownRoleId() const;
    StaffRoleEditor* editor() const;
    // Select a role: in the wide layout it is shown beside the list; in the
    // narrow one its page opens.
    void open(const QString& roleId);
    // The new-role flow ("Nuovo ruolo").
    QCoro::Task<void> newRole();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void _buildBody();
    void _placeEditor();
    QCoro::Task<void> _openPage(QString roleId);

    core::ProviderContainer& m_container;
    QString m_selected;
    bool m_wide = true;
    // What the body holds: 'l' loading, 'e' failed, 'n' the list alone, 'w' list and editor; 0 nothing yet.
    char m_bodyState = 0;
    std::exception_ptr m_loadFailure;  // the failed read, for the error view's words
    AppActionButton* m_newButton = nullptr;
    QVBoxLayout* m_body = nullptr;
    StaffRoleListView* m_list = nullptr;
    QVBoxLayout* m_editorSlot = nullptr;
    QPointer<StaffRoleEditor> m_editor;
};

// Opens the screen beside the sidebar on wide windows, as a page otherwise.
QCoro::Task<void> openStaffRolesScreen(QWidget* context, core::ProviderContainer& container);
