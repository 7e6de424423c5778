#pragma once
// The desk's enrolment wizard: a modal sheet (a centred card on windows at
// least 600 px wide) that enrols a person in five steps — photo and
// identity, sports-body card data, waiver or certificate, plan, summary —
// for a new account or an existing app account, and opens the former
// members' search. Its state is enrolment::WizardState (services/
// staff_enrolment.h); its texts are fixed Italian.
//
//   platform::runDetached(showClientRegistrationWizard(this, container));
//
// The host (the screen that opened it) outlives the wizard: validation and
// submission toasts, the credentials dialog and the receipt print go there.
// Once the enrolment request has been sent its reply is always handled on
// the host, even when the wizard was closed meanwhile; only a host that is
// gone stops it. A tap outside or a drag asks first when something was typed;
// while a day pass or an enrolment is on the wire nothing closes the wizard
// (the close control, the barrier, Escape).
//
// Day mode ("Giornaliero", services/staff_day_pass.h) is a state of the same
// wizard: three steps — visitor data and entry type, the daily waiver signed
// with the same launcher, the payment — and "Registra ingresso", whose reply
// (like the enrolment's) is handled on the host: the lists refreshed, the
// result dialog with the turnstiles, then the receipt.
//
// A day pass or enrolment sent and never answered (the wizard closed, the
// program stopped) keeps its key in the session's money intents: the next
// wizard opens with "Esito non confermato" and "Verifica" (which reads the
// backend under that key) and sends nothing until it is settled.
//
// Reusable pieces for the other desk flows (the day pass):
// - openSigningScreen(): the signing launcher (a phone hand-off by QR on a
//   large window, the signing screen on this device otherwise), which
//   records the signature with the exact text that was signed;
// - loadWaiverTemplate(): the template with its failure state ("Riprova").

#include "services/money_intents.h"
#include "services/staff_enrolment.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;
class AppActionButton;
class IdentityTextField;
struct PhoneHandoffResult;
class StaffService;
namespace core {
class ProviderContainer;
}
namespace enrol_ui {
struct EnrolAccountRow;
}

struct EnrolmentWizardOptions {
    std::optional<QJsonObject> prefill;
    // The narrow desk: always a bottom sheet, never the centred card.
    bool bottomSheetOnly = false;
};

class ClientRegistrationWizard : public QWidget {
    Q_OBJECT
public:
    ClientRegistrationWizard(QWidget* host, core::ProviderContainer& container, const std::optional<QJsonObject>& prefill,
                             QWidget* parent = nullptr);
    ~ClientRegistrationWizard() override;

    enrolment::WizardState& state() { return m_state; }
    const enrolment::WizardState& state() const { return m_state; }
    QWidget* host() const { return m_host.data(); }

    // "Avanti" and "Indietro".
    void next();
    void back();
    void setExistingAccountMode(bool on);
    // Shows the state again (after a change made from outside the views).
    void rebuild();
    void closeWizard();

    QCoro::Task<void> loadPlans();
    QCoro::Task<void> loadOffers();
    QCoro::Task<void> loadWaiverTemplate();
    QCoro::Task<void> searchExistingUser();
    QCoro::Task<void> pickProfilePhoto();
    QCoro::Task<void> startRemotePhotoSnap();
    QCoro::Task<void> pickMedicalCert();
    QCoro::Task<void> openSigningScreen();
    QCoro::Task<void> openRemoteSigningSession();
    QCoro::Task<void> showReactivateSearch();
    QCoro::Task<void> submit();
    // The amount the enrolment charges, worked out as the plan's tile shows it
    // (its offer applied); none without a priced plan.
    std::optional<qint64> amountDueCents() const;

    // ---- Day pass ----
    void enterDayMode();
    void leaveDayMode();
    QCoro::Task<void> loadDayPassConfig();
    // The owner's prices and notices, or the legal notes for anyone else;
    // the configuration is read again once the owner's sheet closes.
    QCoro::Task<void> openDayPassSettings();
    QCoro::Task<void> searchDayVisitors();
    void useDayVisitor(const QJsonObject& visitor);
    QCoro::Task<void> submitDayPass();
    // The signed-in user is the gym's owner.
    bool isOwner() const;

    // A day pass or an enrolment sent from an earlier wizard (or before the
    // program started again) whose outcome is not known: the wizard opens
    // with "Esito non confermato" and "Verifica" for it, and sends nothing
    // else until the backend said what became of it.
    std::optional<QString> unsettledIntent() const { return m_unsettled; }
    QCoro::Task<void> verifyUnsettled();

    // The height the wizard asks for, worked out each time its sheet is
    // placed (a centred wizard opened on a tall window keeps its footer in
    // view once the window is made shorter); without it, its layout's.
    void setWantedHeight(std::function<int()> height);
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    void changed();
    void toast(const QString& text, bool error = false);
    void refreshFrame();
    QWidget* buildStepInfo();
    QWidget* buildAccountBox();
    QWidget* buildStepCard();
    void fillBirthProvince();
    QWidget* buildStepDocument();
    QWidget* buildStepPlan();
    QWidget* buildStepSummary();
    QWidget* buildShortcuts();
    QWidget* buildDayStepData();
    QWidget* buildDayStepWaiver();
    QWidget* buildDayStepPayment();
    QWidget* buildDayBanner();
    QWidget* buildDayConfigLine();
    QWidget* buildDayLegalNudge();
    QWidget* buildDayOptions();
    QWidget* buildDayVisitorSearch();
    QWidget* buildDayAccountLink();
    QWidget* buildSignatureCard(bool textReady, const QString& unsignedNote);
    // The account picker of the account boxes (enrolment and day pass): the
    // chosen account's row, else the search (the query, "Cerca", the search's
    // message, the accounts found). Object names from `prefix` (<prefix>Query,
    // <prefix>Search, <prefix>Message and the rows'); `describe` fills a row's status.
    void addAccountPicker(QVBoxLayout* column, const QString& prefix,
                          const std::function<void(enrol_ui::EnrolAccountRow&, const QJsonObject&)>& describe);
    // The birth date field's tap: the date picker from 1920 to today, opening on `initial`.
    std::function<void()> birthDatePicker(QDate initial);
    // One of the wizard's searches: `*searching` holds (the page redrawn)
    // until `call` answered for `text`; the answer only while it is the newest
    // of `*generation` and the wizard is open (then `*searching` is cleared).
    struct SearchAnswer {
        std::optional<QList<QJsonObject>> rows;  // none: it failed
        QString failure;                         // the desk's text of the failure
    };
    using SearchCall = QCoro::Task<QList<QJsonObject>> (StaffService::*)(const QString&);
    QCoro::Task<std::optional<SearchAnswer>> runSearch(quint64* generation, bool* searching, SearchCall call, const QString& text);
    // A wizard's own request run from a button ("Cerca", "Riprova").
    using WizardRequest = QCoro::Task<void> (ClientRegistrationWizard::*)();
    // A search line: the query field and "Cerca" (`findName`, busy while
    // `searching`); Enter in the field and the button run `search`.
    QHBoxLayout* searchLine(IdentityTextField* query, const QString& findName, bool searching, WizardRequest search);
    // A read that failed: `text` (<prefix>Failed) beside "Riprova" (<prefix>Retry), which runs `load`.
    // A read that failed, in the kit's error row: a time-out or a server out
    // of reach in those words, else `fallback`; "Riprova" runs `load`.
    void addRetryLine(QHBoxLayout* line, std::exception_ptr failure, const QString& fallback, const QString& prefix,
                      WizardRequest load);
    // The payment method tiles "Contanti" ("cash") and "POS" (`cardCode`), named <prefix><code>.
    QHBoxLayout* paymentMethodTiles(const QString& prefix, const QString& cardCode);
    QCoro::Task<void> askBeforeClosing();
    void toastHandoff(const PhoneHandoffResult& result, const QString& unreadable, const QString& empty);
    void refreshUnsettled();
    // True (with a toast) while an earlier sending waits for its "Verifica".
    bool refusedWhileUnsettled();

    QPointer<QWidget> m_host;
    core::ProviderContainer& m_container;
    enrolment::WizardState m_state;
    // Why the plans, the waiver's text and the day pass's settings could not be read.
    std::exception_ptr m_plansFailure;
    bool m_plansLoading = false;  // the plans' read is on its way
    std::exception_ptr m_waiverFailure;
    std::exception_ptr m_dayConfigFailure;
    QWidget* m_indicator = nullptr;
    QLabel* m_stepTitle = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_shortcuts = nullptr;
    QScrollArea* m_scroll = nullptr;
    AppActionButton* m_back = nullptr;
    AppActionButton* m_forward = nullptr;
    QWidget* m_photoAnchor = nullptr;
    QVBoxLayout* m_birthProvinceBox = nullptr;
    quint64 m_accountSearch = 0;
    quint64 m_dayVisitorSearch = 0;
    bool m_asking = false;
    bool m_closed = false;
    std::function<int()> m_wantedHeight;
    std::optional<QString> m_unsettled;  // the intent resumed from the session's money intents
    QString m_unsettledKey;               // its key, and what it sent
    QJsonObject m_unsettledBody;
    std::optional<MoneyIntentStore::Intent> m_unsettledHeld;  // the whole of it, as it was kept then
    bool m_verifying = false;
    // The enrolment or entry sent in this wizard whose reply was lost: "Verifica"
    // asks about it under its key, whatever was edited on the way back since.
    std::optional<QString> m_sentIntent;
    QVBoxLayout* m_unsettledSlot = nullptr;
};

QCoro::Task<void> showClientRegistrationWizard(QWidget* context, core::ProviderContainer& container,
                                               EnrolmentWizardOptions options = {});
