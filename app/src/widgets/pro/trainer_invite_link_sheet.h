#pragma once
// The trainer's invite link for new clients ("Il tuo link invito"): the link
// as a QR code, its code, the generic, Android and iPhone links to copy, an
// invitation to share, a new link in place of the old one ("Rigenera"), and
// the clients who joined through it, each removable. Everything is read
// afresh each time the dialog opens; replies after it closed are dropped.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppDialogBox;
class QVBoxLayout;

namespace invite_link {

// A joined client's name: "name", else "username", else "Utente".
QString clientName(const QJsonObject& client);
// The avatar letter: the name's first character in capitals, "?" for none.
QString clientInitial(const QJsonObject& client);
// "dal 07/03/2025" from a "since" of at least ten characters; empty otherwise.
QString sinceLine(const QJsonObject& client);
// A picture address: as it is when it starts with "http", else after the backend's base URL; none when empty.
std::optional<QString> pictureUrl(const QJsonObject& client);
// The three links of a reply: generic, Android, iPhone (the generic one where a store link is missing).
QStringList links(const QJsonObject& link);
// The invitation text with the generic link after a line break.
QString shareText(const QJsonObject& link);

}  // namespace invite_link

class TrainerInviteLinkContent : public QWidget {
    Q_OBJECT
public:
    TrainerInviteLinkContent(core::ProviderContainer& container, QWidget* parent = nullptr);

    void attach(AppDialogBox* box) { m_box = box; }
    const std::optional<QJsonObject>& link() const { return m_link; }
    const QList<QJsonObject>& clients() const { return m_clients; }
    bool isLoading() const { return m_loading; }
    bool isRotating() const { return m_rotating; }
    const std::optional<QString>& error() const { return m_error; }

    QCoro::Task<void> load();
    QCoro::Task<void> rotate();
    QCoro::Task<void> remove(QJsonObject client);
    void copy(int index);
    QCoro::Task<void> share();

private:
    void rebuild();
    QWidget* buildLoaded();

    core::ProviderContainer& m_container;
    AppDialogBox* m_box = nullptr;
    QVBoxLayout* m_column = nullptr;
    std::optional<QJsonObject> m_link;
    QList<QJsonObject> m_clients;
    bool m_loading = true;
    bool m_rotating = false;
    std::optional<QString> m_error;
};

// Opens the dialog over the caller's screen; completes when it closes.
QCoro::Task<void> showTrainerInviteLinkSheet(QWidget* context, core::ProviderContainer& container);
