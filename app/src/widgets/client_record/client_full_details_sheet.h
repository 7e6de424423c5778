#pragma once
// The record sheet of one client: everything the backend knows about a
// client of the active gym, loaded with one request into one scrolling
// sheet of sections (widgets/client_record_kit draws them). Owner, desk
// staff, trainers and nutritionists open it by the client's id; each sees
// the sections its role may see (models/client_record: sectionsFor).
// Owner and staff also send credentials, reset the password, change the
// username, edit personal and document data, record sports-body cards,
// renew, sell personal-training packs and remove the client from the gym.
//
//   co_await showClientFullDetailsSheet(window(), container, clientId);
//
// - A centred dialog at most 640 px wide (85 % of the window high) on a
//   window at least 600 px wide, else a bottom sheet of 90 % of its height.
// - Loads are numbered: only the newest answer is applied. A failed first
//   load shows the error with "Riprova"; a failed reload keeps the record
//   on screen and says so in a toast with "Riprova".
// - One credentials flow at a time: the three buttons are disabled while a
//   send, reset or username change runs. A send that fails after the
//   password was reset says so and shows the new password.
// - The reply carries health data: it is never written to the response
//   cache or the local boxes (the cache keeps only the paths it lists).
// Nothing of the sheet survives its closing.

#include "models/client_record.h"
#include "widgets/client_record_kit.h"

#include <QJsonObject>
#include <QHash>
#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QScrollArea;
class QVBoxLayout;
class CredentialActionsRow;
class RecordPtPacksSection;

class ClientFullDetailsSheet : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, loaded, failed };

    // close: what closes the presentation holding the sheet.
    ClientFullDetailsSheet(core::ProviderContainer& container, QString clientId, std::function<void()> close,
                           QWidget* parent = nullptr);
    ~ClientFullDetailsSheet() override;

    State state() const { return m_state; }
    QString clientId() const { return m_clientId; }
    const std::optional<QJsonObject>& reply() const { return m_reply; }
    QString errorText() const { return m_error; }
    // The signed-in role, read on every build.
    QString role() const;
    // The sections drawn now, in order.
    QList<client_record::Section> shownSections() const { return m_sections; }
    QScrollArea* scrollArea() const { return m_scroll; }
    CredentialActionsRow* credentialsRow() const;
    bool credentialFlowRunning() const { return m_credentialBusy; }
    int loadsStarted() const { return m_loadSeq; }

    // Fetches the record; only the newest of overlapping loads is applied.
    // True when this load's answer is on screen.
    QCoro::Task<bool> _load(bool quietFailure = false);
    // Shows a reply as a load would (the benchmark builds with it).
    void applyReply(const QJsonObject& reply);

    QCoro::Task<void> _sendCredentials(QWidget* anchor);
    QCoro::Task<void> _resetClientPassword();
    QCoro::Task<void> _changeClientUsername();
    QCoro::Task<void> _confirmAndRemoveFromGym();
    QCoro::Task<void> _openAnagraficaEditSheet();
    QCoro::Task<void> _openCertificate(QString address);
    void _openRenewal();
    // "Pagamenti e scontrini": the member's payments (widgets/desk/payments_detail_sheet).
    QCoro::Task<void> _openPayments();

    QSize sizeHint() const override;

private:
    void rebuild();
    void showLoadingView();
    void showErrorView();
    QWidget* buildSection(client_record::Section section, const QJsonObject& reply);
    QWidget* dangerZone();
    void setCredentialBusy(bool busy);
    void reloadLater();
    QCoro::Task<void> sendFlow(QWidget* anchor);
    QCoro::Task<void> resetFlow();
    QCoro::Task<void> usernameFlow();
    void _showResultDialog(const QString& message, bool error);
    void _showTempPasswordDialog(const QString& password, const QString& warning = QString());

    core::ProviderContainer& m_container;
    QString m_clientId;
    std::function<void()> m_close;
    State m_state = State::loading;
    std::optional<QJsonObject> m_reply;
    // The imported consents' keys in the order of the reply's text.
    QStringList m_consentOrder;
    QString m_error;
    int m_loadSeq = 0;
    bool m_credentialBusy = false;
    QList<client_record::Section> m_sections;
    record_kit::ViewFlags m_flags;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QPointer<QWidget> m_credentials;  // CredentialActionsRow
    QPointer<QWidget> m_packs;        // RecordPtPacksSection
    // The sections that grow with the member's history, kept across reloads
    // with what they were built from (keptInput).
    struct KeptSection {
        QJsonValue input;
        QPointer<QWidget> widget;
    };
    QHash<int, KeptSection> m_kept;
    std::optional<QJsonValue> keptInput(client_record::Section section, const QJsonObject& reply) const;
    QString m_packsClientName;
};

// Opens the record of a client over the window holding context; completes
// when the sheet closes.
QCoro::Task<void> showClientFullDetailsSheet(QWidget* context, core::ProviderContainer& container, QString clientId);

// What the front desk adds to a record it manages: "Rinnova" on the
// subscriptions (the renewal sheet; onDone runs once the backend confirmed
// the renewal) and the member's payments with their receipts. The desk
// registers them (widgets/desk/desk_record_actions); a record without them
// offers neither.
struct ClientRecordDeskActions {
    std::function<QCoro::Task<void>(QWidget* context, core::ProviderContainer& container, QString clientId,
                                    QString clientName, std::optional<QString> planId, std::function<void()> onDone)>
        renew;
    std::function<QCoro::Task<void>(QWidget* context, core::ProviderContainer& container, QString clientId,
                                    QString clientName)>
        payments;
};
void setClientRecordDeskActions(ClientRecordDeskActions actions);
