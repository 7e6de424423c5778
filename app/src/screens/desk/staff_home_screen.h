#pragma once
// The front desk's shell: the professional frame (a 240 px sidebar above
// 1024 logical px, a floating bar and round icons at 1024 and below) around
// the five staff branches, showing only the tabs the staff member's rights
// allow:
//   0 "Utenti"        the clients' or the check-in area may be viewed
//   1 "Documenti"     the documents area may be viewed
//   2 "Corsi"         the courses area may be viewed
//   3 "Community"     always
//   4 "Impostazioni"  always (the account card on wide windows)
// The rights fail closed: while they are read the frame shows a spinner and
// no tabs; when reading them failed only "Community" and "Impostazioni"
// remain, under a notice with "Riprova". A current branch that is not
// allowed (a link to "/staff/members") moves to the first allowed one after
// the frame.
//
// Also here: "Crea" (Post, Promo / Evento) for a staff member who may edit
// the community; the live notices of check-ins (5 s; today's check-ins
// reload, the register marks the member's line) and of refused entrances (6 s); on windows whose
// shorter side is below 600 px at start, the credentials-link poll; back
// requests (the mouse's back button, Alt+Left) go to "Utenti" and there
// ask "Chiudi app?".

#include "models/staff_permissions.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace core {
class ProviderContainer;
class StatefulNavigationShell;
}
class BackRequestHandler;
class ProShellFrame;
class StaffCredentialsPoll;

class StaffHomeScreen : public QWidget {
    Q_OBJECT
public:
    enum class Rights { loading, ready, unavailable };
    static constexpr int kPollShortSideBelow = 600;

    StaffHomeScreen(core::StatefulNavigationShell& shell, core::ProviderContainer& container, QWidget* parent = nullptr);
    ~StaffHomeScreen() override;

    // The tab indexes the rights allow, in index order.
    static QList<int> visibleTabs(const StaffPermissions& permissions);

    ProShellFrame* frame() const { return m_frame; }
    BackRequestHandler* backHandler() const { return m_back; }
    // The credentials-link poll (none on windows that were wide at start).
    StaffCredentialsPoll* poll() const { return m_poll; }
    Rights rights() const { return m_rights; }
    // The tabs shown now (empty while the rights load).
    QList<int> shownTabs() const;

    // Shows the branch (its first page when it is the current one).
    void goTo(int index);
    // A back request that nothing above the shell took.
    bool _onBackRequest();
    // "Crea": the compose menu under the sidebar entry.
    void _openComposePicker();

private:
    void applyRights(bool loading, const StaffPermissions& permissions);
    void correctTab();
    void afterFirstFrame();
    void _onCheckinEvent(const std::optional<QJsonObject>& frame);
    void _onDenialEvent(const std::optional<QJsonObject>& frame);

    QPointer<core::StatefulNavigationShell> m_shell;
    core::ProviderContainer& m_container;
    ProShellFrame* m_frame;
    BackRequestHandler* m_back;
    StaffCredentialsPoll* m_poll = nullptr;
    Rights m_rights = Rights::loading;
    QList<int> m_tabs;
    bool m_communityWarmed = false;  // the showcase was asked for ahead of the community tab
};
