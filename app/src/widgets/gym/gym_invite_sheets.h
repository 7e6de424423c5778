#pragma once
// Inviting a person who already has an account into the gym, on both sides:
//
//  - the desk's sheet that finds the person by full username or e-mail,
//    offers one of the gym's plans with an optional message and sends the
//    invitation (showInviteExistingUserSheet);
//  - the desk's waiting sheet that follows the answer live, confirms the
//    signed paperwork or cancels (showStaffInviteWaitingSheet), and the list
//    of invitations still in progress (showOutgoingInvitesSheet);
//  - the invited person's dialog: accept or reject with a reason, the
//    paperwork wait, then the ways to pay (showGymInviteSheet);
//  - the payment method picker the "paperwork done" notification opens
//    (showPaymentMethodPickerSheet).
//
// The invitation is a JSON map read key by key. Its life cycle: "pending" →
// the invitee accepts ("accepted", stage "awaiting_paperwork") → the desk
// confirms the paperwork ("paperwork_signed_at", stage "awaiting_payment")
// → paid ("completed"); the invitee may reject while pending, the desk may
// cancel while pending or accepted. Both live views read the invitation
// every 4 s on the program clock and on each "gym_invite.status_changed"
// frame; what they show never moves back to an earlier stage, whatever order
// late answers arrive in. Either side can close its view at any stage
// without sending anything: the invitation stays reachable (the client
// home's banner and the notification; the desk's outgoing list).
//
// Desk texts are Italian; the invited person's dialog and picker go through
// AppLang::t.
//
// Each view has its own file: gym_invite_sheets_existing_user.cpp,
// gym_invite_sheets_waiting.cpp, gym_invite_sheets_outgoing.cpp,
// gym_invite_sheets_invitee.cpp and gym_invite_sheets_picker.cpp; the pieces
// they share are in widgets/gym/gym_invite_parts.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <exception>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class AppActionButton;
class LazyRowList;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class WebSocketService;

namespace core {
class ClockTimer;
class ProviderContainer;
}  // namespace core

// ---- Openers (each completes when its view has closed) ----

QCoro::Task<void> showInviteExistingUserSheet(QWidget* context, core::ProviderContainer& container);
QCoro::Task<void> showStaffInviteWaitingSheet(QWidget* hostContext, core::ProviderContainer& container, QString inviteId,
                                              QString inviteeName);
QCoro::Task<void> showOutgoingInvitesSheet(QWidget* context, core::ProviderContainer& container);
QCoro::Task<void> showGymInviteSheet(QWidget* context, core::ProviderContainer& container, QString inviteId);
QCoro::Task<void> showPaymentMethodPickerSheet(QWidget* context, core::ProviderContainer& container, QString inviteId);

namespace gym_invites {

inline constexpr qint64 kPollIntervalMs = 4000;

// "€49.00 / month" ("price" with a point, then " / " + "billing_interval"
// when present); "—" when "price" is not a number.
QString offerPriceText(const QJsonObject& plan);
// The picker's price: "€49,50" + the period ("/mese", " / 3 mesi",
// " / 6 mesi", nothing otherwise); empty when "price" is not a number.
QString pickerPriceText(const QJsonObject& plan);
// What a failed send says: "detail"."message", or a text "detail", else
// "Impossibile inviare l'invito".
QString humanizeSendError(std::exception_ptr error);
// The reply's text "detail" of a failed request, else the fallback.
QString detailOr(std::exception_ptr error, const QString& fallback);
// The waiting sheet is a dialog on windows wider than this, else a bottom sheet.
inline constexpr int kWaitingDialogMinWidth = 901;

// The waiting sheet's stage for a reported status ("accepted" with a
// non-empty paperwork stamp is "paperwork_signed"); none when the status
// says nothing new ("pending", unknown).
std::optional<QString> waitingStageFor(const QString& status, const QString& paperworkSignedAt);
// Order of the stages: a later report never puts an earlier stage back.
int waitingStageRank(const QString& stage);
// Order of the invited person's stages ("pending" < "awaiting_paperwork" < "awaiting_payment" < any other).
int clientStageRank(const QString& stage);

}  // namespace gym_invites

// ---- The desk's invitation sheet ----

class InviteExistingUserSheet : public QWidget {
    Q_OBJECT
public:
    InviteExistingUserSheet(core::ProviderContainer& container, QWidget* hostContext, QWidget* parent = nullptr);

    bool onConfirmStep() const { return m_selected.has_value(); }
    std::optional<QString> selectedPlanId() const { return m_planId; }
    const QList<QJsonObject>& results() const { return m_results; }
    std::optional<QString> infoText() const { return m_info; }
    bool isSending() const { return m_sending; }

    QCoro::Task<void> search();
    QCoro::Task<void> send();
    void pick(const QJsonObject& person);
    void backToSearch();
    void selectPlan(const QString& id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadPlans();
    void rebuild();
    QWidget* resultTile(const QJsonObject& person);
    QWidget* personHeader(const QJsonObject& person);
    QWidget* planPicker();

    core::ProviderContainer& m_container;
    QPointer<QWidget> m_host;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_searchStep = nullptr;
    QWidget* m_confirmStep = nullptr;
    QLineEdit* m_query = nullptr;
    QWidget* m_searchButton = nullptr;
    QWidget* m_searchSpinner = nullptr;
    QVBoxLayout* m_resultsColumn = nullptr;
    QVBoxLayout* m_personSlot = nullptr;
    QVBoxLayout* m_planSlot = nullptr;
    QPlainTextEdit* m_message = nullptr;
    AppActionButton* m_sendButton = nullptr;

    std::optional<QJsonObject> m_selected;
    QList<QJsonObject> m_results;
    bool m_searching = false;
    std::optional<QString> m_info;
    QList<QJsonObject> m_plans;
    bool m_plansLoading = true;
    std::optional<QString> m_plansError;
    std::optional<QString> m_planId;
    bool m_sending = false;
    bool m_focused = false;
};

// ---- The desk's waiting sheet ----

class StaffInviteWaitingSheet : public QWidget {
    Q_OBJECT
public:
    StaffInviteWaitingSheet(core::ProviderContainer& container, QWidget* hostContext, QString inviteId, QString inviteeName,
                            QWidget* parent = nullptr);
    ~StaffInviteWaitingSheet() override;

    QString stage() const { return m_stage; }
    std::optional<QString> rejectReason() const { return m_reason; }
    bool isBusy() const { return m_busy; }
    // Applies a reported status (a frame's reason, none from a poll).
    void applyStatusUpdate(const QString& status, const QString& paperworkSignedAt, std::optional<QString> rejectReason);
    QCoro::Task<void> pollOnce();
    QCoro::Task<void> confirmPaperwork();
    QCoro::Task<void> cancelInvite();

private:
    void onFrame(const QJsonObject& frame);
    void rebuild();

    core::ProviderContainer& m_container;
    QPointer<QWidget> m_host;
    QString m_id;
    QString m_name;
    QString m_stage = QStringLiteral("pending");
    std::optional<QString> m_reason;
    bool m_busy = false;
    bool m_polling = false;
    std::shared_ptr<WebSocketService> m_socket;
    core::ClockTimer* m_timer = nullptr;
    QVBoxLayout* m_body = nullptr;
};

// ---- The desk's outgoing invitations ----

class OutgoingInvitesSheet : public QWidget {
    Q_OBJECT
public:
    OutgoingInvitesSheet(core::ProviderContainer& container, QWidget* hostContext, QWidget* parent = nullptr);

    int rowCount() const { return int(m_records.size()); }
    // Shows a list (the provider's value); only the rows in view have widgets.
    void showInvites(const QList<QJsonObject>& invites);
    // A status frame changes its row at once (the reload that follows confirms it).
    void applyFrame(const QJsonObject& frame);
    bool isRowBusy(const QString& id) const { return m_busy.contains(id); }
    QCoro::Task<void> cancelRow(QString id);
    QCoro::Task<void> confirmRow(QString id, QString username);

private:
    void showState();
    void showRows();
    QWidget* buildRow(const QJsonObject& record);

    core::ProviderContainer& m_container;
    QPointer<QWidget> m_host;
    LazyRowList* m_rows = nullptr;
    QLabel* m_note = nullptr;
    QWidget* m_spinner = nullptr;
    QList<QJsonObject> m_records;
    QSet<QString> m_busy;
    std::shared_ptr<WebSocketService> m_socket;
};

// ---- The invited person's dialog ----

class GymInviteSheet : public QWidget {
    Q_OBJECT
public:
    GymInviteSheet(core::ProviderContainer& container, QWidget* hostContext, QString inviteId, QWidget* parent = nullptr);
    ~GymInviteSheet() override;

    std::optional<QJsonObject> record() const { return m_record; }
    QString stage() const;
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    bool isPolling() const;
    bool isTransitioning() const { return m_transitioning; }
    std::optional<QString> errorText() const { return m_error; }
    int readsStarted() const { return m_reads; }

    QCoro::Task<void> accept();
    QCoro::Task<void> reject();
    QCoro::Task<void> pollOnce();
    void payOnline();
    void payAtCounter();
    void payCash();
    // Closes the dialog without sending anything.
    void close();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<void> load();
    void onFrame(const QJsonObject& frame);
    void startPolling();
    void stopLive();
    void leaveForPayment(const QString& toast);
    void rebuild();
    QWidget* content();
    QWidget* footer();

    core::ProviderContainer& m_container;
    QPointer<QWidget> m_host;
    QString m_id;
    std::optional<QJsonObject> m_record;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<QString> m_error;
    bool m_transitioning = false;
    bool m_reading = false;
    bool m_readAgain = false;
    int m_reads = 0;
    QString m_reasonDraft;  // a reason whose rejection did not go through, offered again
    std::shared_ptr<WebSocketService> m_socket;
    core::ClockTimer* m_timer = nullptr;
    QVBoxLayout* m_body = nullptr;
};

// ---- The payment method picker ----

class PaymentMethodPickerSheet : public QWidget {
    Q_OBJECT
public:
    PaymentMethodPickerSheet(core::ProviderContainer& container, QWidget* hostContext, QString inviteId,
                             QWidget* parent = nullptr);

    std::optional<QJsonObject> options() const { return m_options; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> errorText() const { return m_error; }

    QCoro::Task<void> payOnline();
    void payAtCounter();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<void> load();
    void rebuild();

    core::ProviderContainer& m_container;
    QPointer<QWidget> m_host;
    QString m_id;
    std::optional<QJsonObject> m_options;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<QString> m_error;
    QVBoxLayout* m_body = nullptr;
};
