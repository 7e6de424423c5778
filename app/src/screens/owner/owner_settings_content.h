#pragma once
// The owner's gym settings: the state loaded from the owner settings bundle
// and the pages built from it. The Business group holds "Fiscale" (fiscal
// data and export, payment mode with this desk's receipt printer, the
// receipts archive), "Pagamenti" (the
// card-payments account and the card terminals with the fiscal till; only
// while the payment mode is "stripe") and "Team" (roles, commissions). The
// payments account's gear opens "Impostazioni Quorin", the sheet of the four
// maintenance runs; every change a card makes is shown by the open sheet too
// (_refreshActiveSheet).
//
//   auto* content = new OwnerSettingsContent(container, this);
//   content->showPage(QStringLiteral("fiscale"));
//
// Every step that resumes after a request first checks that the content is
// still there; a card's saves roll back only their own change when refused.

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
#include <optional>

#include <qcoro/qcorotask.h>

class QDate;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QuorinDataSummary;
namespace core {
class ProviderContainer;
}

class OwnerSettingsContent : public QWidget {
    Q_OBJECT
public:
    struct Page {
        QString key;
        QString title;
        QStringList sections;
    };
    struct Group {
        QString title;
        QList<Page> pages;
    };

    explicit OwnerSettingsContent(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~OwnerSettingsContent() override;

    // The navigation: the Business group ("Pagamenti" only in card-payments mode).
    QList<Group> settingsGroups() const;
    // Shows a page ("fiscale", "pagamenti", "team"); "payment_mode" and
    // "stripe" name the page that holds that card.
    void showPage(const QString& key);
    QString pageKey() const { return m_pageKey; }
    static QString pageOfSection(const QString& section);
    // "Ricevute": the gym's receipts archive over the console.
    void openReceiptsArchive();

    QCoro::Task<void> _loadAll(bool forceRefresh = false);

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
    QWidget* pageView() const { return m_page; }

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

Q_SIGNALS:
    // The navigation changed (the payment mode adds or removes "Pagamenti").
    void groupsChanged();
    void pageChanged(const QString& key);

private:
    // Shown views.
    void rebuild();
    QWidget* buildPage(const QString& key);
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
    void applyBundle(const QJsonObject& bundle);
    void _openInSheet(const QString& title, std::function<QWidget*()> body);
    QCoro::Task<void> runTerminalAction(QString key, QString path, QJsonObject body, bool reloadOnFailure);
    QCoro::Task<void> runMaintenance(bool* flag, std::function<QCoro::Task<QJsonObject>()> request,
                                     std::function<QPair<QString, bool>(const QJsonObject&)> outcome,
                                     std::function<QPair<QString, bool>(std::exception_ptr)> failure);
    QCoro::Task<std::optional<QString>> _pickBusinessType();
    QCoro::Task<std::optional<QString>> _pickStripeEmail();
    void showTourSpotlight();
    QString draft(const QString& name, const QString& initial = QString()) const;

    core::ProviderContainer& m_container;
    QString m_pageKey = QStringLiteral("fiscale");
    QScrollArea* m_scroll = nullptr;
    QWidget* m_page = nullptr;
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
    bool m_commissionsRunning = false;
    bool m_onboardingRunning = false;
    QString m_showStored;  // the field just saved: rebuilt with the stored value
    std::optional<QString> m_lastGymId;
    bool m_gymSeen = false;

public:
    // The fields the cards read and write (as loaded from the bundle).
    bool _loading = true;
    QString _gymName;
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
};
