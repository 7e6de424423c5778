#pragma once
// Another member's compact profile in a bottom sheet (a centred card on wide
// windows), opened from the leaderboard and the chat: picture, name, bio,
// streak and health score, a week strip of streak dots, the friendship
// button (send, withdraw or accept a request; remove a friend after a
// confirmation) and a chat button. A friend's sheet also shows their
// progress in three tabs: strength by body area, weight and weekly health.
// The profile loads first; a failed load shows "Errore caricamento profilo"
// and no sheet. Names, bios and request notes are plain text.

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QVBoxLayout;
class QHBoxLayout;
class KitPressable;

namespace member_sheet {
// "name", else "username", else empty.
QString nameOf(const QJsonObject& profile);
// How many of the seven week dots are filled: the streak clamped to 0..7.
int filledWeekDots(int streak);
// The weight bars: at most the last 10 entries; each a height fraction
// clamp((w − min) / max(max − min, 1) × 0.8 + 0.2, 0.2, 1).
QList<double> weightBarFractions(const QList<double>& weights);
// A health score's colour: green from 80, amber from 60, red below.
QColor healthColor(int score);
// The date under a bar: the text without its first five characters when it has at least five.
QString barDateLabel(const QString& date);
// What the friendship button says for a status.
QString friendActionLabel(const QString& status);
}  // namespace member_sheet

class MemberProfileContent : public QWidget {
    Q_OBJECT
public:
    MemberProfileContent(core::ProviderContainer& container, QJsonObject profile, QWidget* parent = nullptr);

    QString friendshipStatus() const { return m_status; }
    bool isBusy() const { return m_busy; }
    bool progressLoading() const { return m_progressLoading; }
    bool hasProgress() const { return !m_progress.isEmpty(); }
    int progressTab() const { return m_tab; }
    void selectProgressTab(int tab);

    QCoro::Task<void> friendAction();
    QCoro::Task<void> sendRequest(QString message);
    void openChat();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> loadProgress();
    void rebuildAction();
    void rebuildProgress();
    QWidget* strengthTab() const;
    QWidget* weightTab() const;
    QWidget* healthTab() const;

    core::ProviderContainer& m_container;
    QJsonObject m_profile;
    QString m_id;
    QString m_name;
    QString m_status;
    qint64 m_requestId = 0;
    QJsonObject m_progress;
    bool m_progressLoading = false;
    bool m_busy = false;
    int m_tab = 0;
    QHBoxLayout* m_actionRow = nullptr;
    QVBoxLayout* m_progressBox = nullptr;
};

QCoro::Task<void> showMemberProfileSheet(QWidget* context, core::ProviderContainer& container, QString userId);
