#pragma once
// The daily quests of the leaderboard page and the page's optimistic gems.
//
// A tick shows at once, adds the quest's "xp" to the optimistic delta (the
// header and the client's own ranking row show the new count) and is sent
// with POST "/api/client/quest/toggle"; a failure puts the row and the delta
// back without a message. A second tap while the row's request is on the
// wire is ignored. The quests come from GET "/api/client/data" read directly
// (not through the cached client data), fetched again each time the page
// opens and after every successful toggle.
//
// The two gem providers and the quest list are page-scoped: they dispose
// with their last watcher, so closing the page starts the next one at delta
// 0 with no baseline.

#include "core/provider.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QGraphicsOpacityEffect;
class QVBoxLayout;

// The quests of today (the items of "daily_quests", an empty list without the key).
extern const core::FutureProvider<QList<QJsonObject>> rawClientDataProvider;
// The gems of ticks (+xp) and unticks (-xp) the server's count does not show yet.
extern const core::StateProvider<int> optimisticGemsDeltaProvider;
// The client's gem count when the first still-unreflected tick was made.
extern const core::StateProvider<std::optional<int>> baselineGemsProvider;

namespace quests {

// True when the server's count g has caught up with base + delta (the rule
// that clears the optimistic state); false while delta is 0.
bool caughtUp(qint64 serverGems, int base, int delta);
// Runs the rule on the container's gem state for a new server count.
void reconcileGems(core::ProviderContainer& container, std::optional<qint64> serverGems);
// The count shown for a server count: that count plus the optimistic delta
// (held at the ends of qint64).
qint64 shownGems(core::ProviderContainer& container, qint64 serverGems);
// A running delta plus one more tick, held at the ends of int.
int addedGems(int total, int delta);
// The xp one quest can give: a reply's "xp" is read into [0, kMaxQuestXp].
inline constexpr int kMaxQuestXp = 1'000'000;

}  // namespace quests

// One quest: the check circle, the text and "+xp". A tap runs toggle().
class QuestRow : public QWidget {
    Q_OBJECT
public:
    QuestRow(core::ProviderContainer& container, const QJsonObject& quest, int index, QWidget* parent = nullptr);
    ~QuestRow() override;

    bool completed() const { return m_completed; }
    bool busy() const { return m_busy; }
    int index() const { return m_index; }
    const QJsonObject& quest() const { return m_quest; }
    // A refreshed list hands the row its quest again; a busy row keeps its own state.
    void setQuest(const QJsonObject& quest);
    QCoro::Task<void> toggle();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void applyLook();
    core::ProviderContainer& m_container;
    QJsonObject m_quest;
    int m_index;
    bool m_completed = false;
    bool m_busy = false;
    std::shared_ptr<bool> m_alive;
    QLabel* m_text;
    QLabel* m_xp;
};

// "SFIDE GIORNALIERE": the header with the server's done/total badge and the
// chevron, and the list below it, cross-faded open and closed over 300 ms.
class DailyQuestsSection : public QWidget {
    Q_OBJECT
public:
    explicit DailyQuestsSection(core::ProviderContainer& container, QWidget* parent = nullptr);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QString badgeText() const;
    // "loading", "error", "empty" or "list".
    QString listState() const { return m_state; }
    QList<QuestRow*> rows() const { return m_rows; }
    // The chevron's turn: 0.5 open, 0 closed.
    double chevronTurns() const { return m_turns; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showList(const core::AsyncValue<QList<QJsonObject>>& value);
    void setMessage(const QString& state, QWidget* view);

    core::ProviderContainer& m_container;
    bool m_expanded = true;
    double m_turns = 0.5;
    QString m_state;
    QWidget* m_header;
    QLabel* m_badge;
    QWidget* m_chevron;
    QWidget* m_list;
    QVBoxLayout* m_listBox;
    // The list's fade while it opens or closes; none at rest (Qt draws an
    // effect as a picture of its own on every paint).
    QPointer<QGraphicsOpacityEffect> m_fade;
    double m_opacity = 1.0;
    void setListOpacity(double opacity);
    QWidget* m_message = nullptr;
    QList<QuestRow*> m_rows;
};
