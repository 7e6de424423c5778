#pragma once
// The client's league page ("/leaderboard"): one vertical scroll with the
// header (back, "Classifica", the gem chip, messages and notifications),
// the league blocks (tier strip, league title and promotion line, the
// countdown to the weekly reset, the weekly challenge), the gym's ranking in
// the bundle's order with the client's own row, and the daily quests.
//
// The bundle is leaderboardProvider's; the shown gem count is the client's
// own "gems" plus the quests' optimistic delta (leaderboard_quests.h). The
// ranking rows are built as they scroll into view (those in view at once,
// down to a screen past it a screen of rows a turn, after the view's paint);
// the avatars of the next three rows are fetched ahead into the image cache.
// The rows still to come keep their room from the start, so a long ranking
// has its scroll bar from the first paint.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace core {
class ClockTimer;
class ProviderContainer;
}
class DailyQuestsSection;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace leaderboard {

// One item of "users"; missing keys take their defaults.
struct Member {
    int rank = 0;
    QString name;
    int streak = 0;
    qint64 gems = 0;
    bool isCurrentUser = false;
    std::optional<QString> picture;
    std::optional<QString> userId;  // any scalar, as text
};
Member memberOf(const QJsonObject& json);

// The rank badge: ranks 1 and 3 the accent medal, 2 the grey medal, any other the number.
enum class RankBadge { accentMedal, greyMedal, number };
RankBadge rankBadgeFor(int rank);

// The avatar's letter: the name's first character upper-cased, "?" for an empty name.
QString avatarInitial(const QString& name);

}  // namespace leaderboard

class LeaderboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCountdownMs = 60000;
    static constexpr int kBottomSpace = 120;
    static constexpr int kMaxContentWidth = 820;

    explicit LeaderboardScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~LeaderboardScreen() override;

    // "loading", "error" or "data".
    QString shownState() const { return m_shown; }
    QString countdown() const { return m_countdown; }
    // The gem count of the header chip.
    qint64 headerGems() const { return m_headerGems; }
    DailyQuestsSection* quests() const { return m_quests; }
    int builtRows() const { return int(m_rows.size()); }
    int memberCount() const { return int(m_members.size()); }
    QScrollArea* scrollArea() const { return m_scroll; }

    void _updateCountdown();
    void _openMemberProfile(const QString& userId);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBundle(const QJsonObject& bundle);
    void showLoading();
    void showError(const QString& text);
    void setBody(QWidget* body);
    // The rows in view (and, `ahead`, the next screen of rows past it, down
    // to a screen below the view); what is still wanted comes on later turns.
    void buildMoreRows(bool ahead = false);
    // The rows not built yet keep their room under the built ones (the page's
    // height, and its scroll bar, as with every row).
    void keepRoomOfRowsToCome();
    QWidget* buildUserRow(const QJsonObject& member, int index);
    QWidget* buildHeader();
    void refreshGems();
    // The body and the quests keep at most kMaxContentWidth in the middle.
    void applyContentWidth();
    void goBack();

    core::ProviderContainer& m_container;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_column;
    QWidget* m_header = nullptr;
    QLabel* m_gemLabel = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_rowsHolder = nullptr;
    QVBoxLayout* m_rowsBox = nullptr;
    DailyQuestsSection* m_quests = nullptr;
    QWidget* m_bottom = nullptr;
    QPointer<QLabel> m_countdownLabel;
    core::ClockTimer* m_countdownTimer;
    QString m_countdown;
    QString m_shown;
    std::optional<QJsonObject> m_bundle;
    QJsonArray m_members;
    QList<QWidget*> m_rows;
    // The client's own rows with the row's server gems.
    QList<QPair<QPointer<QLabel>, qint64>> m_ownGems;
    qint64 m_headerGems = 0;
    bool m_buildingRows = false;
    // The rows past the view wait for a paint or a turn of their own.
    bool m_rowsQueued = false;
};

// Opens the league page over the client's current page ("/leaderboard"
// pushed on the router, so its back arrow returns there); nothing when it is
// already shown. False when no router is reachable from `from`.
bool openLeaderboard(QWidget* from);
