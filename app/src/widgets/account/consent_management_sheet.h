#pragma once
// "Gestione Consensi": the client's data-sharing consents, grouped as waiting
// for his confirmation, active and revoked. A pending consent is completed
// through the consent sheet; single scopes of an active one are switched on
// and off (switching off the last asks to revoke the whole consent); a
// consent is revoked after a confirmation.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class ClientService;
class QVBoxLayout;

// Opens the sheet (the profile's "Gestione Consensi"); ends when it closes.
QCoro::Task<void> showConsentManagementSheet(QWidget* context, std::shared_ptr<ClientService> service);

// "granted_at" as day/month/year without leading zeros (the stamp's own date); empty when absent or unreadable.
QString consentGrantDate(const QJsonObject& consent);

class ConsentManagementSheet : public QWidget {
    Q_OBJECT
public:
    explicit ConsentManagementSheet(std::shared_ptr<ClientService> service, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    std::optional<QList<QJsonObject>> consents() const { return m_consents; }
    std::optional<QString> errorText() const { return m_error; }
    QSet<QString> busy() const { return m_busy; }

    void reload();
    void toggleScope(const QJsonObject& consent, const QString& key, bool on);
    void revokeConsent(const QJsonObject& consent);
    void completePendingConsent(const QJsonObject& consent);

private:
    static QCoro::Task<void> loadConsents(QPointer<ConsentManagementSheet> self);
    static QCoro::Task<void> runToggle(QPointer<ConsentManagementSheet> self, QJsonObject consent, QString key, bool on);
    static QCoro::Task<void> runRevoke(QPointer<ConsentManagementSheet> self, QJsonObject consent);
    static QCoro::Task<void> runComplete(QPointer<ConsentManagementSheet> self, QJsonObject consent);
    void render();
    QWidget* buildList();
    QWidget* pendingTile(const QJsonObject& consent);
    QWidget* activeOrRevokedTile(const QJsonObject& consent, bool active);

    std::shared_ptr<ClientService> m_service;
    bool m_loading = true;
    std::optional<QList<QJsonObject>> m_consents;
    std::optional<QString> m_error;
    QSet<QString> m_busy;
    QVBoxLayout* m_body = nullptr;
    QPointer<QWidget> m_content;
};
