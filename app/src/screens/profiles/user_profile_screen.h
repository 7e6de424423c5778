#pragma once
// A person's public page, opened by user id ("/user/:id", the "user/:id"
// children of the community routes, the community pane, follower rows, chat
// contacts …). It loads GET /api/users/<id>/profile and shows the avatar
// and counters ("Post", "Seguaci", "Seguiti": the last two open the follow
// lists), name, role chip, bio and gym; on another person's page the follow,
// message and friendship buttons, the safety menu (mute, restrict, block,
// report) and the "Silenziato" / "Limitato" pills, or the blocked notice;
// for professionals the information card with the trainer's counters,
// specialties, showcase and plans; on one's own trainer page the requests
// launcher; then the posts, photos and showcased mentions as cards built as
// they scroll in. A private profile hides the tabs from everyone but
// friends and the person. An owner's profile turns into the gym's page.
//
// Loads: one profile request at a time (a pull while one runs joins it);
// a reload keeps the page on screen, and a failed reload keeps the profile
// and says so in a toast, while a failed first load shows the text with
// "Riprova". The trainer's plans and the client's subscriptions apply only
// their newest load. Statistics patches from any screen are merged into the
// page's lists and the matching cards without rebuilding the page.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/result_slot.h"

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QLabel;
class QScrollArea;
class QVBoxLayout;
class AppActionButton;
class AppActionIconButton;
class UserPostCard;
struct FollowChange;

namespace user_profile {

// 999, "1.0K", "12K", "1000K", "1.0M": one decimal below ten, none above.
QString formatCount(qint64 n);
// A private profile that is neither a friend's nor one's own.
bool isLocked(const QJsonObject& profile);
// "Ufficiale" (official flag asked and set), "Trainer", "Nutrizionista", "Staff", or none.
std::optional<QString> headerChipLabel(const QJsonObject& profile, bool withOfficial);
// The gym shown for the person: a client's only with an active gym plan.
std::optional<QString> shownGymName(const QJsonObject& profile);

// One entry of the safety menu: its key and text; red ones are destructive.
struct SafetyEntry {
    QString key;
    QString label;
    bool red = false;
    bool operator==(const SafetyEntry&) const = default;
};
// In order: mute/unmute, restrict/unrestrict, block/unblock, then "Segnala"
// (a divider before it); a blocked person offers only the reversals.
QList<SafetyEntry> safetyMenu(bool muted, bool restricted, bool blocked);

// The friendship button for a status: none for "friends".
enum class FriendAction { send, withdraw, accept };
struct FriendshipButton {
    FriendAction action;
    QString label;
    bool primary;
};
std::optional<FriendshipButton> friendshipButtonFor(const QString& status);

// The report reasons in order: (key, label).
QList<std::pair<QString, QString>> reportReasons();

// A statistics patch written over a post (a new map).
QJsonObject mergedPost(const QJsonObject& post, const QJsonObject& patch);
// "9 gennaio 2026": the UTC day of a stamp with a zone, the local one without; none for a text that is no date.
std::optional<QString> formatPeriodEnd(const QString& iso);

}  // namespace user_profile

class UserProfileScreen : public QWidget {
    Q_OBJECT
public:
    // loadOnStart false: nothing is read until load() or showLoaded() (previews, benchmarks).
    UserProfileScreen(core::ProviderContainer& container, QString userId, std::function<void()> onClose = {},
                      bool loadOnStart = true, QWidget* parent = nullptr);
    ~UserProfileScreen() override;

    const QString& userId() const { return m_userId; }
    const std::optional<QJsonObject>& profile() const { return m_profile; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& errorText() const { return m_error; }
    int profileLoads() const { return m_profileLoads; }
    // A profile load is running.
    bool isReloading() const { return m_loadSlot != nullptr; }
    const QList<QJsonObject>& mentions() const { return m_mentions; }
    bool mentionsFailed() const { return m_mentionsFailed; }
    const QList<QJsonObject>& offerings() const { return m_offerings; }
    const QList<QJsonObject>& activeSubs() const { return m_activeSubs; }
    int tab() const { return m_tab; }
    void setTab(int tab);
    bool infoExpanded() const { return m_infoExpanded; }
    void setInfoExpanded(bool expanded);
    // The posts of the selected tab, and the cards built for them so far.
    QList<QJsonObject> tabPosts() const;
    QList<UserPostCard*> cards() const { return m_cards; }
    int pageBuilds() const { return m_pageBuilds; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // Builds the cards that come within reach of the viewport.
    void fillCards();

    // The parts tests press.
    AppActionButton* followButton() const { return m_followButton; }
    AppActionButton* messageButton() const { return m_messageButton; }
    AppActionIconButton* friendshipButton() const { return m_friendButton; }
    QWidget* safetyButton() const { return m_safetyButton; }
    QWidget* gymPage() const { return m_gymPage; }
    QWidget* trainerSection() const { return m_trainerSection; }
    AppActionButton* retryButton() const { return m_retryButton; }

    // The page's operations.
    QCoro::Task<void> load();
    QCoro::Task<void> toggleFollow(bool following);
    void applyFollowChange(const FollowChange& change);
    QCoro::Task<void> messageUser();
    QCoro::Task<void> addFriend();
    QCoro::Task<void> acceptFriendRequest(std::optional<qint64> requestId);
    QCoro::Task<void> cancelFriendRequest(std::optional<qint64> requestId);
    QCoro::Task<void> handleSafetyAction(QString action, QString username);
    QCoro::Task<void> reportUser(QString username);
    void openFollowList(int initialTab);
    // Trainer plans.
    QCoro::Task<void> loadOfferings();
    QCoro::Task<void> loadActiveSub();
    QCoro::Task<void> showOfferingsSheet();
    QCoro::Task<void> subscribeToOffering(QJsonObject offering);
    QCoro::Task<void> cancelTrainerSub(QJsonObject subscription);
    QCoro::Task<void> resumeTrainerSub(QJsonObject subscription);
    void applyStatsPatch(const QJsonObject& patch);
    // Shows a profile and its showcased mentions read elsewhere, as a load would.
    void showLoaded(QJsonObject profile, QList<QJsonObject> mentions);

private:
    QCoro::Task<void> doLoad();
    QCoro::Task<void> loadShowcasedMentions();
    void rebuild();
    void rebuildHeader();
    void rebuildTabs();
    void rebuildList();
    QWidget* topBar();
    QWidget* headerBlock();
    QWidget* actionArea();
    QWidget* infoCard();
    QWidget* counter(const QString& value, const QString& label, std::function<void()> onTap, const QString& name);
    void goBack();
    void showSafetyMenu();
    void errorToast(std::exception_ptr error, const QString& fallback);
    QString username() const;

    core::ProviderContainer& m_container;
    QString m_userId;
    std::function<void()> m_onClose;

    std::optional<QJsonObject> m_profile;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::shared_ptr<core::ResultSlot::State> m_loadSlot;  // the profile load running
    int m_profileLoads = 0;
    QList<QJsonObject> m_offerings;
    QList<QJsonObject> m_activeSubs;
    quint64 m_offeringsGeneration = 0;
    quint64 m_subsGeneration = 0;
    QList<QJsonObject> m_mentions;
    bool m_mentionsFailed = false;
    std::exception_ptr m_mentionsFailure;  // the failed read of the mentions
    int m_tab = 0;
    bool m_infoExpanded = false;
    bool m_messaging = false;
    bool m_friendBusy = false;
    int m_pageBuilds = 0;

    QVBoxLayout* m_outer = nullptr;
    QWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_tabs = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    QList<QJsonObject> m_pending;  // posts of the tab whose cards are not built yet
    QList<UserPostCard*> m_cards;
    QPointer<QWidget> m_gymPage;
    AppActionButton* m_followButton = nullptr;
    AppActionButton* m_messageButton = nullptr;
    AppActionIconButton* m_friendButton = nullptr;
    QWidget* m_safetyButton = nullptr;
    QWidget* m_trainerSection = nullptr;
    AppActionButton* m_retryButton = nullptr;
};
