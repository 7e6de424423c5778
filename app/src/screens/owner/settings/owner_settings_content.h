#pragma once
// The owner's gym settings, one content shown by the settings frame: the
// two-pane window above 1024 px, the list and its pages at 1024 px and less.
// Pages: "Account" (the account rows), "Palestra" (name, address, logo,
// welcome message, hours, code; the owner's gyms, a new gym, deleting a gym
// identity), "Accessi e docce", "Preferenze", "Lingua", and under "Business"
// "Fiscale" (fiscal data and export, payment mode with this desk's receipt
// printer, the receipts archive), "Liberatoria" (the waiver templates),
// "Pagamenti" (the card-payments account and the card terminals; only while
// the payment mode is "stripe"), "Team" (roles, commissions),
// "Comunicazioni", "Dati"; under "Assistenza" "Invia feedback". The payments
// account's gear opens "Impostazioni Quorin", the sheet of the four
// maintenance runs; every change a card makes is shown by the open sheet too
// (_refreshActiveSheet).
//
//   openOwnerSettings(this, container, QStringLiteral("palestra"));
//
// The content is a hidden child of the frame view that shows it, so it goes
// with that view. Every step that resumes after a request first checks that
// the content is still there; a card's saves roll back only their own change
// when refused. Loads overlap freely: only the newest one for the active gym
// applies; a value of the wrong type in the bundle counts as absent (logged).

#include "models/gym_hours.h"
#include "widgets/shell/settings_frame.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <exception>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QDate;

class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QuorinDataSummary;
struct GymInfo;
namespace core {
class ClockTimer;
class ProviderContainer;
}

class OwnerSettingsContent : public QWidget, public SettingsContent {
    Q_OBJECT
public:
    // `section` is a deep link ("palestra", "payment_mode", "stripe", "import" …).
    explicit OwnerSettingsContent(core::ProviderContainer& container, std::optional<QString> section = std::nullopt);
    ~OwnerSettingsContent() override;

    // The page a deep-link section opens (exact spelling); none for any other.
    static std::optional<QString> ownerSettingsPageFor(const std::optional<QString>& section);
    // The text shown for a failed backend call: the reply's "detail" text, else the failure's own.
    static QString _backendError(std::exception_ptr error);

    // The frame's content.
    QList<SettingsGroupSpec> settingsGroups() override;
    SettingsIdentity settingsIdentity() override;
    QList<QList<SettingsRow>> settingsRowLists(const QString& key) override;
    std::optional<QString> initialSettingsPage() override { return ownerSettingsPageFor(m_section); }
    void start() override;

    // Opens a page of the view (a deep-link section names its page).
    void showPage(const QString& key);
    // The page shown (empty for the narrow list).
    QString pageKey() const;
    // "Ricevute": the gym's receipts archive over the console.
    void openReceiptsArchive();

    QCoro::Task<void> _loadAll(bool forceRefresh = false);
    // Takes a bundle's values (as _loadAll does with the one it read) and rebuilds the page.
    void applyBundle(const QJsonObject& bundle);
    bool loadFailed() const { return m_loadFailed; }
    bool deletingGym() const { return m_deletingGym; }
    bool uploadingLogo() const { return _uploadingLogo; }

    // "Palestra" and "Account".
    QWidget* _buildGymInfoCard();
    QCoro::Task<void> _showGymNameModal();
    QCoro::Task<void> _showAddressModal();
    QCoro::Task<void> _showWelcomeMessageModal();
    QCoro::Task<void> _showOpeningHoursModal();
    QCoro::Task<void> _pickAndUploadGymLogo();
    QCoro::Task<void> _showCreateGymDialog();
    void _activateGym(const GymInfo& gym);
    QCoro::Task<void> _deleteCurrentGym();
    QList<QList<SettingsRow>> _accountRows();
    // The tour's step target on the page shown: scrolled to, then the spotlight.
    void _maybeShowTourSpotlight();
    void _removeTourOverlay();
    bool tourOverlayShown() const { return bool(m_tourOverlay); }

    // What the tests and the screen wait on.
    bool loading() const { return _loading; }
    QString paymentMode() const { return _paymentMode; }
    QString stripeStatus() const { return _stripeStatus; }
    QString terminalStatus() const { return _terminalStatus; }
    bool terminalTestMode() const { return _terminalTestMode; }
    bool sheetOpen() const { return bool(_activeSheetSetState); }
    bool exportingFiscal() const { return _exportingFiscal; }
    bool savingPaymentMode() const { return _savingPaymentMode; }
    bool commissionsPassRunning() const { return m_commissionsRunning; }
    int terminalRequestsRunning() const { return int(m_terminalBusy.size()); }
    bool onboardingRunning() const { return m_onboardingRunning; }
    int loadsApplied() const { return m_loadsApplied; }
    QWidget* pageView() const { return view(); }

    // The runs and handlers, started by the cards' buttons.
    void _openQuorinSettingsSheet();
    QCoro::Task<void> _runStripeBrandingSync();
    QCoro::Task<void> _runTaxRateBackfill();
    QCoro::Task<void> _runCustomerEmailBackfill();
    QCoro::Task<void> _runRefundBackfill();
    QCoro::Task<void> _setPaymentMethod(std::optional<bool> pos, std::optional<bool> online);
    QCoro::Task<void> _setServiceFeePayer(bool clientPays);
    QCoro::Task<void> _openStripeDashboard();
    QCoro::Task<void> _confirmDisconnectStripe();
    QCoro::Task<void> _startStripeConnect();
    QCoro::Task<void> _savePaymentMode(QString mode);
    QCoro::Task<void> _saveTaxRegime(QString key);
    QCoro::Task<void> _savePricesIncludeIva(bool value);
    QCoro::Task<void> _exportFiscalPreviousMonth();
    QCoro::Task<void> _exportFiscalCustomRange();
    QCoro::Task<void> _runFiscalExport(QDate from, QDate to);
    QCoro::Task<void> _loadTerminalStatus();
    QCoro::Task<void> _saveCommission(QString trainerId, QString text);
    QCoro::Task<void> _applyCommissionToAll(QString text);
    void _refreshActiveSheet();
    // A save changed what the shared settings bundle holds: the next
    // settings view reads it again instead of the copy read before.
    void _bundleChanged() { m_bundleChanged = true; }

    // "Palestra › Corsi", "Accessi e docce", "Comunicazioni" and "Dati"
    // (owner_settings_access.cpp, owner_settings_turnstile.cpp,
    // owner_settings_mail.cpp, owner_settings_import.cpp).
    // A backend date-time in UTC (no offset: UTC); none when unreadable.
    static std::optional<QDateTime> _parseSeen(const QJsonValue& value);
    QWidget* _buildCoursesCard();
    QCoro::Task<void> _setCoursesPublicBooking(bool value);
    QWidget* _buildShowerCard();
    QCoro::Task<void> _saveShowerSettings();
    QWidget* _buildTurnstileCard();
    void _toggleTurnstileCard();
    QCoro::Task<void> _loadKioskDevices();
    bool _deviceOnline(const QJsonObject& device) const;
    QString _lastSeenLabel(const QJsonObject& device) const;
    QCoro::Task<void> _openDeviceManageSheet(QJsonObject device);
    QCoro::Task<void> _saveGateDuration();
    QCoro::Task<void> _regenerateDeviceKey();
    void _copyDeviceKey();
    QCoro::Task<void> _openKioskPairingSheet();
    QCoro::Task<void> _regeneratePairCode();
    static QString _b32Lower(const QString& text);
    // The device rows of the turnstile card (only those in view are widgets).
    QWidget* _kioskDeviceList();
    // The QR view of a pairing payload: 190 px, level L, on a white panel.
    QWidget* _pairQr(const QString& payload);
    QList<SettingsRow> _smtpRows();
    QCoro::Task<void> _loadSmtpSettings();
    QCoro::Task<void> _testSmtp();
    void _showSmtpModal();
    QCoro::Task<void> _startOAuth(QString provider);
    QCoro::Task<void> _disconnectOAuth();
    QWidget* _buildImportCard();
    QCoro::Task<void> _importCsv();
    QCoro::Task<void> _showImportResultDialog(QJsonObject result);
    bool turnstileExpanded() const { return _turnstileExpanded; }
    bool devicePollRunning() const;
    bool kioskLoading() const { return _kioskLoading; }
    const QList<QJsonObject>& kioskDevices() const { return _kioskDevices; }
    bool pairingSheetOpen() const { return bool(m_pairing); }
    bool coursesSaving() const { return m_coursesSaving; }

private:
    // Shown views: the frame rebuilds the page now (a focused input keeps its text).
    void rebuild();
    QList<QList<SettingsRow>> pageRows(const QString& key);
    QWidget* gymValueBox(const QString& name, const QString& text, bool placeholder, int fontPt, int lines);
    QWidget* _iconBtn(const QString& name, std::function<void()> onTap);
    QWidget* _actionBtn(const QString& name, const QString& label, std::function<void()> onTap);
    QWidget* gymListRows();
    QWidget* gymDeleteSection();
    QWidget* notAvailableYet(const QString& name);
    QWidget* loadFailedRow();
    QCoro::Task<std::optional<QString>> promptText(QString title, QString hint, QString initial, bool multiLine, QString help);
    QWidget* _settingsCard(QWidget* content, const QString& name);
    QWidget* _sectionTitle(const QString& text);
    QWidget* _badge(const QString& text, const QColor& color);
    QLineEdit* _buildInput(const QString& name, const QString& hint, bool numeric = false);
    QWidget* _fieldLabel(const QString& text);
    QWidget* _fiscalField(const QString& name, const QString& hint, const std::optional<QString>& stored, const QString& label,
                          std::function<QCoro::Task<void>(QString)> save, bool numeric = false);
    QWidget* _paymentMethodToggle(const QString& name, const QString& title, const QString& hint, bool value,
                                  std::function<void(bool)> onChange, bool enabled);
    QWidget* _settingsRow(const QString& name, const QString& title, const QString& text, const QString& action,
                          std::function<void()> onTap);
    QWidget* _buildOwnerQuorinCard();
    QWidget* _buildPosCard();
    QWidget* _buildPaymentModeCard();
    QWidget* _paymentModeOption(const QString& title, const QString& description, const QString& fee, const QString& mode);
    QWidget* _buildFiscalCard();
    QWidget* _buildCommissionsCard();
    QWidget* _buildQuorinSettingsBody();
    QWidget* _sheetAction(const QString& name, bool running, const QString& label, const QString& runningLabel,
                          std::function<void()> action);
    QWidget* _tabBtn(const QString& label, bool selected, std::function<void()> onTap);
    QWidget* loadingSection();
    void _openInSheet(const QString& title, std::function<QWidget*()> body);
    QCoro::Task<void> runTerminalAction(QString key, QString path, QJsonObject body, bool reloadOnFailure);
    QCoro::Task<void> runMaintenance(bool* flag, std::function<QCoro::Task<QJsonObject>()> request,
                                     std::function<QPair<QString, bool>(const QJsonObject&)> outcome,
                                     std::function<QPair<QString, bool>(std::exception_ptr)> failure);
    QCoro::Task<std::optional<QString>> _pickBusinessType();
    QCoro::Task<std::optional<QString>> _pickStripeEmail();
    void showTourSpotlight();
    QString draft(const QString& name, const QString& initial = QString()) const;
    QWidget* _turnstileBody();
    QWidget* _kioskDeviceRow(const QJsonObject& device);
    QWidget* _sshCommandBox(const QString& shown, const QString& command, const QString& toast);
    QCoro::Task<bool> _confirmRegenerateKey();
    QWidget* _netChip(const QString& name, const QString& label, bool selected, std::function<void()> onTap);
    QWidget* _pairingBody();
    QWidget* _smtpStatusRow(const std::optional<QString>& providerLabel);
    // A card input's typed text, kept across rebuilds until the next bundle.
    QString cardDraft(const QString& name, const QString& stored) const;
    void keepCardDraft(QLineEdit* edit);
    qint64 kioskReferenceMs() const;

    core::ProviderContainer& m_container;
    std::optional<QString> m_section;
    QPointer<QWidget> m_tourOverlay;
    bool m_started = false;
    bool m_loadFailed = false;
    std::exception_ptr m_loadError;  // what the failed load gave, for its words
    bool m_goodLoad = false;
    bool m_deletingGym = false;
    QPointer<QuorinDataSummary> m_summary;  // kept across rebuilds: it loads once
    QPointer<QWidget> m_fiscalSection;      // the fiscal till's section, loaded once
    QPointer<QWidget> m_printerTile;
    std::function<void()> m_rebuildSheetBody;
    QHash<QString, QString> m_drafts;       // typed texts of the card inputs
    QSet<QString> m_terminalBusy;           // the terminal buttons whose request runs
    quint64 m_terminalReloads = 0;
    quint64 m_loadsStarted = 0;
    quint64 m_newestApplied = 0;
    int m_loadsApplied = 0;
    quint64 m_channelSaves = 0;
    // Per channel: the newest save made, the newest one the backend accepted, and the value the backend holds.
    quint64 m_posNewest = 0, m_onlineNewest = 0, m_posAccepted = 0, m_onlineAccepted = 0;
    bool m_posStored = true, m_onlineStored = true;
    bool m_commissionsRunning = false;
    bool m_onboardingRunning = false;
    QString m_showStored;  // the field just saved: rebuilt with the stored value
    std::optional<QString> m_lastGymId;
    bool m_gymSeen = false;
    // The cards of "Corsi", "Accessi e docce", "Comunicazioni" and "Dati".
    struct PairingState;
    std::shared_ptr<PairingState> m_pairing;
    bool m_pairMinting = false;  // a pairing code is being minted (no second one meanwhile)
    QHash<QString, QPair<int, QString>> m_cardDrafts;  // name → (bundle it was typed over, text)
    QPointer<core::ClockTimer> m_devicePoll;
    bool m_coursesSaving = false;
    bool m_showerSaving = false;
    bool m_bundleChanged = false;
    bool m_gateSaving = false;
    bool m_keyBusy = false;
    bool m_smtpSaving = false;

public:
    // The fields the cards read and write (as loaded from the bundle).
    bool _loading = true;
    QString _gymName;
    std::optional<QString> _gymLogo;
    QString _gymAddress;
    QString _welcomeMessage;
    std::optional<GymWeek> _openingHours;
    QString _gymCode;
    QString _deviceApiKey;  // never logged, never written to disk
    int _gateDuration = 5;
    bool _coursesPublicBooking = false;
    int _showerTimerMinutes = 8;
    int _showerDailyLimit = 3;
    QString _smtpHost;
    int _smtpPort = 587;
    QString _smtpUser;
    QString _smtpFromEmail;
    QString _smtpFromName;
    bool _smtpPasswordSet = false;
    bool _smtpConfigured = false;
    std::optional<QString> _smtpOAuthProvider;
    bool _smtpOAuthConnected = false;
    bool _emailRevealed = false;
    bool _uploadingLogo = false;
    QString _stripeStatus = QStringLiteral("not_connected");
    QStringList _stripeRequirements;
    std::optional<QString> _stripeDisabledReason;
    std::optional<QString> _stripeBusinessName;
    int _stripeOnboardingAttempts = 0;
    bool _acceptsPosPayment = true;
    bool _acceptsOnlinePayment = true;
    bool _clientPaysServiceFee = true;
    QString _paymentMode = QStringLiteral("stripe");
    bool _savingPaymentMode = false;
    double _defaultCommissionRate = 0;
    QList<QJsonObject> _trainers;
    QString _terminalStatus = QStringLiteral("checking");
    bool _terminalTestMode = false;
    std::optional<QString> _terminalReaderLabel;
    std::optional<QString> _terminalReaderStatus;
    QString _terminalReaderTab = QStringLiteral("code");
    std::optional<QString> _taxRegime;
    QJsonObject _taxRegimeMeta;
    bool _pricesIncludeIva = true;
    bool _savingPricesIncludeIva = false;
    std::optional<QString> _legalBusinessName;
    std::optional<QString> _vatNumber;
    std::optional<QString> _legalAddress;
    std::optional<QString> _receiptSeries;
    bool _exportingFiscal = false;
    bool _brandingSyncRunning = false;
    bool _taxRateBackfillRunning = false;
    bool _customerEmailBackfillRunning = false;
    bool _refundBackfillRunning = false;
    std::function<void()> _activeSheetSetState;
    bool _turnstileExpanded = false;
    bool _advancedOpen = false;
    QList<QJsonObject> _kioskDevices;
    QList<QJsonObject> _kioskFacilities;
    bool _kioskLoading = false;
    bool _kioskLoadFailed = false;
    int _kioskPingSeconds = 60;
    std::optional<QDateTime> _kioskServerTime;
    bool _smtpTesting = false;
    bool _importing = false;
};
