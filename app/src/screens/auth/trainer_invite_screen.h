#pragma once
// The page of "/t/<code>": a trainer's invite link. It shows who invites; a
// signed-in client accepts and then picks what to share with the trainer; a
// visitor without a session gets the invite stored for the registration and
// the sign-in, with the way to either; other roles are told the invite is
// for client accounts.

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;
namespace core {
class ProviderContainer;
}

class TrainerInviteScreen : public QWidget {
    Q_OBJECT
public:
    TrainerInviteScreen(core::ProviderContainer& container, QString code, bool autoAccept, QWidget* parent = nullptr);

    QString code() const { return m_code; }
    bool autoAccept() const { return m_autoAccept; }
    bool isLoading() const { return m_loading; }
    bool isAccepting() const { return m_accepting; }
    bool isAccepted() const { return m_accepted; }
    std::optional<QString> errorText() const { return m_error; }
    std::optional<QJsonObject> trainer() const { return m_trainer; }

    // The page's actions (its buttons run them).
    void accept();
    void decline();
    void leave();
    void chooseConsent();

private:
    static QCoro::Task<void> load(QPointer<TrainerInviteScreen> self);
    static QCoro::Task<void> runAccept(QPointer<TrainerInviteScreen> self);
    static QCoro::Task<void> runChooseConsent(QPointer<TrainerInviteScreen> self);
    bool isAuthed() const;
    bool isClient() const;
    QString trainerName() const;
    void render();
    QWidget* buildCard();
    QWidget* buildError();

    core::ProviderContainer& m_container;
    QString m_code;
    bool m_autoAccept;
    bool m_loading = true;
    bool m_accepting = false;
    bool m_accepted = false;
    std::optional<QString> m_error;
    std::optional<QJsonObject> m_trainer;
    QWidget* m_topBar = nullptr;
    QVBoxLayout* m_body = nullptr;
    QPointer<QWidget> m_content;
};
