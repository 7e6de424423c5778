#pragma once
// A gym's public page, the same for every role: cover and logo, name and
// bio, the counters (posts, members, followers), the location with its maps
// search, the opening hours and the trainers in two collapsible sections,
// the pinned showcase and the gym's posts as the community's post cards.
// Visitors follow the gym (its community account "owner_id") and message it
// ("site_owner_id", else "owner_id"); a manager edits it ("Modifica
// profilo") or, without brand rights, is told where the brand is edited.
//
// The page is opened with a gym id or the user id of an owner account
// (GET "/api/gyms/{id}/profile"). It reloads after pull to refresh and on
// every change of gymProfileRevisionProvider, keeping what it shows: a
// failed reload shows "Impossibile caricare la palestra" as a toast and
// the error view only when nothing was loaded yet.
//
// Post actions change the page's copy at once and are undone when the
// server refuses, which is said: likes are also published on
// postStatsPatchProvider; likes and saves go through utils/optimistic_toggle
// (one request per post at a time, the newest tap wins); a deletion advances
// communityPostsRevisionProvider. The cards are built in batches as the
// list scrolls, so a gym with hundreds of posts opens as fast as one with few.
//
// Registered as the page "GymProfileScreen" ({"id", "showBack", and
// optionally "onClose": a std::function<void()> run by the back button}).

#include "utils/optimistic_toggle.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

struct FollowChange;
class AppActionButton;
class PostCard;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace core {
class ProviderContainer;
}

class GymProfileScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardBatch = 2;

    struct Params {
        QString gymId;
        std::function<void()> onClose;
        QList<QWidget*> extraActions;
        bool showBack = true;
        // A record the caller already holds: shown at once, fetched again only on reloads.
        std::optional<QJsonObject> initialProfile;
    };
    GymProfileScreen(core::ProviderContainer& container, Params params, QWidget* parent = nullptr);
    ~GymProfileScreen() override;

    // "loading", "body" or "error".
    QString view() const;
    const std::optional<QJsonObject>& profile() const { return m_profile; }
    QCoro::Task<void> reload();

    // The rights the page acts on.
    bool isManager() const;
    bool canEditSite() const;
    bool canEditBrand() const;

    QCoro::Task<void> toggleFollow();
    void applyFollowChange(const FollowChange& change);
    QCoro::Task<void> messageGym();
    void openInMaps();
    QCoro::Task<void> togglePostLike(QString postId);
    QCoro::Task<void> togglePostSave(QString postId);
    QCoro::Task<void> deleteGymPost(QString postId);
    bool saveInFlight(const QString& postId) const;

    // The cards on screen now (in list order).
    QList<PostCard*> cards() const;
    void setHoursExpanded(bool expanded);
    void setTrainersExpanded(bool expanded);

Q_SIGNALS:
    // After every change of what the page shows (tests wait on it).
    void shownChanged();
    // A read of the gym ended (answered or failed).
    void loadEnded();

private:
    QCoro::Task<void> load(bool showErrorView);
    QCoro::Task<void> openProfileEditor();
    void rebuild();
    void refreshHeaderTexts();
    void patchPost(const QString& id, const QJsonObject& patch);
    QJsonObject postById(const QString& id) const;
    void appendCards(int count);
    void maybeAppendCards();
    QWidget* buildBody();
    QWidget* buildErrorState();
    QWidget* buildActionRow();
    QWidget* buildSections();
    QWidget* buildShowcase();
    // The showcase that came after the page was built, put in its place.
    void placeShowcase();
    PostCard* postCard(const QJsonObject& post);
    void toast(const QString& message, bool ok);

    core::ProviderContainer& m_container;
    Params m_params;
    std::optional<QJsonObject> m_profile;
    bool m_loading = true;
    bool m_reading = false;  // a read of the gym is on its way
    std::optional<QString> m_error;
    bool m_messageBusy = false;
    bool m_hoursExpanded = false;
    bool m_trainersExpanded = false;

    QLabel* m_title = nullptr;
    QStackedLayout* m_stack = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QScrollArea> m_scroll;
    QPointer<QVBoxLayout> m_postsColumn;
    QPointer<QWidget> m_showcaseSlot;
    QList<QPointer<PostCard>> m_cards;
    int m_cardsShown = 0;
    bool m_appendQueued = false;
};
