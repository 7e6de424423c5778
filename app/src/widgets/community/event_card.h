#pragma once
// The block of an event ("event") or challenge ("quest") post under its text:
// the title, a row of date and time, place, deadline and reward, and for
// events the participants ("12/40 partecipanti"), a countdown in the last
// ten minutes ("09:59", red from two minutes) and the participation button
// ("Partecipa", "Partecipo", "Completo", "Concluso"). The remaining time is
// worked out each time the card is given its post; the participation comes
// from the post, which the feed changes at once on a tap.
// Also the confirmation shown when the user joined an event.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

class QLabel;
class ParticipateButton;

class EventQuestCard : public QWidget {
    Q_OBJECT
public:
    // onParticipate: none leaves the button without an action.
    EventQuestCard(const QJsonObject& post, QString scope, std::function<void()> onParticipate, QWidget* parent = nullptr);

    void setPost(const QJsonObject& post);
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

private:
    void rebuild();

    QJsonObject m_post;
    QString m_scope;
    std::function<void()> m_onParticipate;
    bool m_event = false;
    qint64 m_remaining = -1;
    QWidget* m_body = nullptr;
};

// "Iscrizione confermata!", the event's title and date and "Aggiunto al tuo
// calendario", over a 54 % black barrier; a click anywhere closes it.
QCoro::Task<void> showEventConfirmation(QWidget* context, QString eventTitle, QString eventDate);
