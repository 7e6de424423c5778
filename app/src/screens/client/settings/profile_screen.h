#pragma once
// The client's own profile tab ("/profile", the sidebar's "Profilo"): the
// e-mail banner, the username with the settings gear, the avatar with the
// post, follower and following counters, the name with the role chip, the
// bio, the gym chip, the diet-macros card with its share and "Modifica
// profilo". Rebuilt from the session, the client bundle and the own public
// profile; a follow anywhere refetches the counters.

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QVBoxLayout;
class ProfilePostsSection;
namespace core {
class ProviderContainer;
}

// A counter as the own profile shows it: below 1000 as it is, then "1.5k",
// "12k", "2.5M" (one decimal below 10).
QString formatCountSelf(qint64 n);
// The role chip's label ("Owner", "Trainer", "Nutritionist", "Staff"); empty for a client.
QString profileRoleChipLabel(const QString& role);

class ProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProfileScreen(core::ProviderContainer& container, QWidget* parent = nullptr);

    // The pull to refresh: the bundle, the posts' loaded tabs and the
    // counters again; ends when the new bundle has arrived.
    QCoro::Task<void> refresh();
    ProfilePostsSection* postsSection() const { return m_posts; }

    // The diet share: refused without a diet, else the share-to-community sheet.
    QCoro::Task<void> _shareDietMacros(int kcal);

private:
    void rebuild();

    core::ProviderContainer& m_container;
    QVBoxLayout* m_header = nullptr;
    ProfilePostsSection* m_posts = nullptr;
    bool m_rebuildQueued = false;
};
