#pragma once
// Three small views of the client dashboard: the trainer card (avatar, name,
// chat and appointments), the invitation to book a first appointment for a
// gym member without a trainer, and the banner of pending gym invitations
// under the date hero (one row per invitation, from its provider; nothing
// while it loads, after an error or when there is none).

#include "models/client_profile.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

namespace core {
class ProviderContainer;
}

class HomeTrainerCard : public QWidget {
    Q_OBJECT
public:
    HomeTrainerCard(const ClientProfile& profile, std::function<void()> onChat, std::function<void()> onAppointments,
                    std::function<void(const QString& trainerId)> onOpenProfile, QWidget* parent = nullptr);
    // A new bundle: the card rebuilds its content when the trainer shown changed.
    void setProfile(const ClientProfile& profile);

private:
    struct Shown {
        std::optional<QString> name, id, picture, blurhash;
        bool operator==(const Shown&) const = default;
    };
    std::function<void()> m_onChat;
    std::function<void()> m_onAppointments;
    std::function<void(const QString&)> m_onOpenProfile;
    Shown m_shown;
    QWidget* m_content = nullptr;
};

class HomeNoTrainerCard : public QWidget {
    Q_OBJECT
public:
    explicit HomeNoTrainerCard(std::function<void()> onBook, QWidget* parent = nullptr);
};

class IncomingGymInvitesBanner : public QWidget {
    Q_OBJECT
public:
    // onOpen gets the invitation id of a tapped row.
    IncomingGymInvitesBanner(core::ProviderContainer& container, std::function<void(const QString& id)> onOpen,
                             QWidget* parent = nullptr);
    int rows() const { return m_rows; }
    // "Una palestra" when the invitation names no gym.
    static QString gymNameOf(const QJsonObject& invite);

private:
    void show(const QList<QJsonObject>& invites);
    std::function<void(const QString&)> m_onOpen;
    int m_rows = 0;
};
