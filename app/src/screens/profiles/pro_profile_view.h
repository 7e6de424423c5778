#pragma once
// The professionals' own profile tab: the signed-in trainer's or
// nutritionist's public face as others see it in the community. The e-mail
// check banner, the username with the gear (the role's settings), the
// picture or initial, the counts ("Post" in full; "Seguaci" and "Seguiti"
// compact, "12k", each opening the follow lists), the display name with the
// role badge, the bio and "Modifica profilo"; under them the own posts,
// photos, mentions and saved posts (ProfilePostsSection). The counts come from the
// user's own public profile and are read again when posts or follow
// relations change, when the app comes back to the foreground (the role's
// data too) and on a pull, which also steps the post lists.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class ProfilePostsSection;
class QLabel;
class QVBoxLayout;

namespace pro_profile {
// 999, "1.0k", "12k", "1000k", "2.5M": one decimal below ten, none above.
QString compactCount(qint64 n);
}  // namespace pro_profile

class ProProfileView : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString displayName;
        std::optional<QString> bio;
        std::optional<QString> pictureUrl;
        QString roleLabel;  // "Trainer" or "Nutrizionista"
        std::function<void()> openSettings;
        std::function<QCoro::Task<void>()> refresh;
        std::function<void()> resume;
    };
    ProProfileView(core::ProviderContainer& container, Fields fields, QWidget* parent = nullptr);

    void setFields(Fields fields);
    const Fields& fields() const { return m_fields; }
    // The counts shown (0 without a profile).
    int postCount() const { return m_posts; }
    int followerCount() const { return m_followers; }
    int followingCount() const { return m_following; }
    int resumes() const { return m_resumes; }
    // How many times the header was built (once unless what it shows changed).
    int headerBuilds() const { return m_headerBuilds; }
    ProfilePostsSection* postsSection() const { return m_postsSection; }
    QCoro::Task<void> pullToRefresh();
    void openFollowList(int tab);

private:
    void rebuild();
    QWidget* stat(const QString& value, const QString& label, std::function<void()> onTap, const QString& name,
                  QPointer<QLabel>* valueOut);
    void refreshCounts();

    core::ProviderContainer& m_container;
    Fields m_fields;
    QVBoxLayout* m_column = nullptr;  // the header's
    ProfilePostsSection* m_postsSection = nullptr;
    int m_posts = 0;
    int m_followers = 0;
    int m_following = 0;
    int m_resumes = 0;
    int m_headerBuilds = 0;
    bool m_active = true;
    QStringList m_shown;  // what the last build showed
    QPointer<QLabel> m_postsValue;
    QPointer<QLabel> m_followersValue;
    QPointer<QLabel> m_followingValue;
};
