#pragma once
// The block of an event ("event") or challenge ("quest") post under its text:
// the title, a row of date and time, place, deadline and reward, and for
// events the participants ("12/40 partecipanti"), a countdown in the last
// ten minutes ("09:59", red from two minutes) and the participation button
// ("Partecipa", "Partecipo", "Completo", "Concluso"). The participation
// comes from the post, which the feed changes at once on a tap.
//
// The countdown runs on the program clock: every 15 s, every second in the
// last ten minutes (600 s); in the last two minutes the badge blinks. When
// the start passes the lock closes, the blink stops and an event post is
// handed to the unpin handler (the feed moves it out of its pinned block);
// an event already over when the card is made is handed over right after
// the first frame when it is pinned. A tick that only changes the time left
// redraws only the badge. Challenges never count down.
// Also the confirmation shown when the user joined an event.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;
namespace core {
class ClockTimer;
class ProviderContainer;
}
class ParticipateButton;

class EventQuestCard : public QWidget {
    Q_OBJECT
public:
    // onParticipate: none leaves the button without an action.
    EventQuestCard(const QJsonObject& post, QString scope, std::function<void()> onParticipate, QWidget* parent = nullptr);

    void setPost(const QJsonObject& post);
    // Runs with the post's id when an event's start has passed (see above).
    void setUnpinHandler(std::function<void(const QString& postId)> onUnpin);
    // The handler that moves the post out of the pinned block of the scope's
    // feed, when that feed lives (a card never starts a feed).
    static std::function<void(const QString& postId)> feedUnpinner(core::ProviderContainer& container, QString scope);
    bool isEvent() const { return m_event; }
    qint64 remainingSeconds() const { return m_remaining; }
    bool ended() const;
    bool full() const;
    // What the button says and whether a tap runs the action.
    QString buttonLabel() const;
    bool buttonActive() const;
    // The participants line ("10/10 partecipanti"), the countdown ("" when not shown).
    QString participantText() const;
    QString countdownText() const;
    // The countdown's period now (0: no ticker), and the badge on screen (none: nullptr).
    qint64 tickerPeriodMs() const;
    QLabel* countdownBadge() const { return m_badge; }
    bool blinking() const;
    int rebuilds() const { return m_rebuilds; }

private:
    void rebuild();
    void startTicker();
    void tick();
    void syncBlink(bool wanted);
    void unpin();

    QJsonObject m_post;
    QString m_scope;
    std::function<void()> m_onParticipate;
    bool m_event = false;
    qint64 m_remaining = -1;
    QWidget* m_body = nullptr;
    QLabel* m_badge = nullptr;
    QGraphicsOpacityEffect* m_badgeFade = nullptr;
    QVariantAnimation* m_blink = nullptr;
    core::ClockTimer* m_ticker = nullptr;
    std::function<void(const QString&)> m_onUnpin;
    int m_rebuilds = 0;
};

// "Iscrizione confermata!", the event's title and date and "Aggiunto al tuo
// calendario", over a 54 % black barrier; a click anywhere closes it, and it
// closes by itself 2.5 s later (program clock).
QCoro::Task<void> showEventConfirmation(QWidget* context, QString eventTitle, QString eventDate);
