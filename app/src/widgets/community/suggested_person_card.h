#pragma once
// One suggested person of the discover tab's carousel, on a 132 px tile:
// the avatar (the picture, or the initials in the person's colour) which
// opens the profile, the name, the role ("Personal Trainer",
// "Nutrizionista", "Atleta"), the followers and the button "Segui" /
// "Segui già". Following goes through setFollowing, which shows the change
// everywhere at once and takes it back when the backend refuses ("Operazione
// non riuscita"); the card never changes its person itself: its owner hands
// it the changed map. One change per card at a time.

#include <QJsonObject>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QLabel;
class KitPressable;

class SuggestedPersonCard : public QWidget {
    Q_OBJECT
public:
    SuggestedPersonCard(core::ProviderContainer& container, QJsonObject person, std::function<void()> onOpen,
                        QWidget* parent = nullptr);

    const QJsonObject& person() const { return m_person; }
    void setPerson(const QJsonObject& person);
    bool busy() const { return m_busy; }
    QCoro::Task<void> toggle();
    // The parts tests read.
    QString followerText() const;
    QString buttonText() const;
    KitPressable* followButton() const { return m_button; }
    QWidget* avatar() const { return m_avatar; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void build();

    core::ProviderContainer& m_container;
    QJsonObject m_person;
    std::function<void()> m_onOpen;
    bool m_busy = false;
    QWidget* m_avatar = nullptr;
    QLabel* m_followers = nullptr;
    KitPressable* m_button = nullptr;
};
