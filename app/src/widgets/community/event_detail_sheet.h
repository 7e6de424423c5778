#pragma once
// The sheet of one event post: its picture, "EVENTO", the title, the
// description, the date and time, the place and the participants against
// the maximum, with "Partecipa" / "Annulla partecipazione" ("Posti
// esauriti" when full, "Evento concluso" once over). Joining or leaving goes
// through the session's participation toggle (tapEventParticipation in
// providers/community_providers): it shows at once here and in every view of
// the event (the feed's cards follow the post's patch), one request at a
// time, the newest tap sent once the first answered, also after the sheet
// closed; a refusal is undone and said ("Impossibile aggiornare la
// partecipazione. Riprova.", or the e-mail verification sheet), in the
// window when the sheet went. After joining a dated event the event's
// calendar file opens in the calendar program. The sheet keeps its own copy
// of the post, changed only by what the toggle shows. Its texts are fixed
// Italian texts; only the failure toast is translated.

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class AppActionButton;
class QLabel;
class QVBoxLayout;

namespace core {
class ProviderContainer;
}

class EventDetailSheet : public QWidget {
    Q_OBJECT
public:
    EventDetailSheet(core::ProviderContainer& container, QJsonObject post, QWidget* parent = nullptr);

    const QJsonObject& post() const { return m_post; }
    // A change of the participation is on its way (from this sheet).
    bool isBusy() const { return m_busy; }
    // Join or leave (a tap while a change runs is the newest wish); ends when
    // the change is settled, at once for a tap that joined one on its way.
    QCoro::Task<void> toggleParticipate();

Q_SIGNALS:
    // After every change of what the sheet shows (tests wait on it).
    void shownChanged();

private:
    void rebuild();
    void launchEventIcs();

    core::ProviderContainer& m_container;
    QJsonObject m_post;
    bool m_busy = false;
    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_body;
};

// Opens the sheet (centred as a dialog of at most 440 px on the desktop);
// answers when it closes.
QCoro::Task<void> showEventDetailSheet(QWidget* context, core::ProviderContainer& container, QJsonObject post);
