#pragma once
// "Sfide palestra": the gym's challenges (edit, deactivate, delete) and the
// completions waiting for a confirmation (confirm or reject), under the
// gym points chip that opens the purchase of points. It is the side panel's
// "Sfide" body (docked) and, on narrow windows, a page with its top bar.
//
// Both lists load at once and again after every change; only the newest
// load of a list is applied. A list that could not be read says so, with
// "Riprova" (it is not "nothing published"). A completion being confirmed
// is busy until its answer comes: a second tap sends nothing. A confirmation
// gives the challenge's points, so it is a money intent
// ("challenge-completion/<id>", services/money_intents): an answer lost after
// sending is "Esito non confermato" over the list, and "Verifica" reads the
// requests waiting for a confirmation to settle it. The rows are painted by
// GymChallengeListView.

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class GymChallengeListView;
class GymPointsChip;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class TintedBox;

namespace gym_challenges {

// "winners_count" as a whole number (a real one truncated); missing: 0.
int winnersOf(const QJsonObject& challenge);
// "active" is exactly true.
bool isActive(const QJsonObject& challenge);
// "verification" is exactly "manual".
bool isManual(const QJsonObject& challenge);
// The second line of a challenge row: its parts joined by "  ·  ".
QStringList challengeSubtitleParts(const QJsonObject& challenge);
QString challengeSubtitle(const QJsonObject& challenge);
// The second line of a completion row: "Cliente  ·  50 💎".
QStringList completionSubtitleParts(const QJsonObject& completion);
QString completionSubtitle(const QJsonObject& completion);
// The menu of a row, (value, label): "edit" and "deactivate" only while the
// challenge is active, "delete" always.
QList<QPair<QString, QString>> menuEntries(const QJsonObject& challenge);
// The text of the delete question for a number of winners.
QString deleteText(int winners);
// The text of the question before editing a challenge with winners.
QString alreadyCompletedText(int winners);
// The money intent of a completion's confirmation (or rejection).
QString completionIntent(const QString& completionId);

}  // namespace gym_challenges

class OwnerGymChallengesScreen : public QWidget {
    Q_OBJECT
public:
    OwnerGymChallengesScreen(core::ProviderContainer& container, bool docked, QWidget* parent = nullptr);

    // A list as loaded: rows once read, the failure's text when the last read failed.
    struct ListState {
        bool loading = true;
        std::optional<QList<QJsonObject>> rows;
        std::optional<QString> error;
        int generation = 0;
    };

    int segment() const { return m_segment; }
    void setSegment(int segment);
    const ListState& challenges() const { return m_challenges; }
    const ListState& pending() const { return m_pending; }
    bool isBusy(const QString& completionId) const { return m_busy.contains(completionId); }
    // Sent, and its outcome not known yet ("Verifica" settles it).
    bool isUnknown(const QString& completionId) const;
    // The scrolling column, and the lists (shown while their segment has rows).
    QScrollArea* scroll() const { return m_scroll; }
    GymChallengeListView* challengeList() const { return m_challengeList; }
    GymChallengeListView* completionList() const { return m_completionList; }
    GymPointsChip* pointsChip() const { return m_chip; }

    // Loads both lists again (pull, "Riprova", after every change).
    void _reload();
    QCoro::Task<void> _confirm(QString completionId, bool approve);
    // "Verifica" of a confirmation whose outcome is not known.
    QCoro::Task<void> _verify(QString completionId);
    QCoro::Task<void> _confirmDelete(QJsonObject challenge);
    QCoro::Task<void> _deactivate(QString challengeId);
    QCoro::Task<void> _openEdit(QJsonObject challenge);
    // The row's menu under its button (`button`: the button's box in the list's coordinates).
    QCoro::Task<void> _openMenu(QRect button, QJsonObject challenge);
    // Builds the rows of the shown segment again.
    void rebuild();

private:
    // Loads one list (m_challenges or m_pending) for a generation of _reload.
    QCoro::Task<void> loadList(ListState OwnerGymChallengesScreen::*list, int generation);
    void refreshSegments();
    void rebuildUnknown();
    void toast(const QString& message, bool error = false);

    core::ProviderContainer& m_container;
    bool m_docked;
    int m_segment = 0;
    ListState m_challenges;
    ListState m_pending;
    QSet<QString> m_busy;
    QWidget* m_unknown = nullptr;  // the confirmations not known, over the lists
    QVBoxLayout* m_unknownLayout = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_state = nullptr;  // loading, failure or empty
    QVBoxLayout* m_stateLayout = nullptr;
    QString m_stateKey;
    GymChallengeListView* m_challengeList = nullptr;
    GymChallengeListView* m_completionList = nullptr;
    GymPointsChip* m_chip = nullptr;
    QList<TintedBox*> m_segments;
};
