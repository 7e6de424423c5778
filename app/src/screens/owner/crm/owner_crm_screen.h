#pragma once
// The owner's client-management console ("/owner/crm", "Gestione Clienti"):
// for the active gym the Clienti, Abbonamenti, Certificati and, for ASD/SSD
// gyms, Tesseramento tabs, each a pipeline of counts above its list.
//
// Loading: the CRM bundle from ownerCrmBundleProvider fills the counts and
// the lists held by status and bucket; a selected list the bundle lacks is
// fetched once per key (a reply from before a reload or a gym switch is
// dropped; the spinner stays until the selected key arrives). When loads
// overlap only the newest one applies; the provider's echo of the screen's
// own fetch starts nothing. A first load that fails keeps the layout with
// "Impossibile caricare i dati del CRM" and "Riprova".
//
// Live refresh: inserts on "client_profile" and inserts and updates on
// "client_subscriptions" ("owner-crm" channel) reload at most once per 3 s,
// with one more reload at the end of a window that had events; each fetches
// the bundle anew. Every sheet the screen opens reloads it when it closes.
//
// The payments-due banner has its slot under the header (see
// owner_crm_payments_due.h).

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <exception>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
class Subscription;
class WindowedRefresh;
}
namespace platform {
class RealtimeChannel;
}
namespace crm_lists {
class ClientListSection;
class SubscriptionListSection;
}
class AppModuleBar;
class InScreenSpotlight;
class QScrollArea;
class QVBoxLayout;
class WheelPullRefresh;

namespace owner_crm_keys {
inline const QString pipelineHeader = QStringLiteral("owner-crm-pipeline-header");
inline const QString pipelineBody = QStringLiteral("owner-crm-pipeline-body");
inline const QString registerButton = QStringLiteral("owner-crm-register");
inline const QString renewalsButton = QStringLiteral("owner-crm-renewals");
inline const QString tabs = QStringLiteral("owner-crm-tabs");
}  // namespace owner_crm_keys

class OwnerCrmScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kRealtimeWindowMs = 3000;
    static constexpr int kDesktopMin = 1025;
    static constexpr int kTourSteps = 5;

    OwnerCrmScreen(core::ProviderContainer& container, bool startTour, QWidget* parent = nullptr);
    ~OwnerCrmScreen() override;

    core::ProviderContainer& container() const { return m_container; }
    bool loading() const { return m_loading; }
    bool loadFailed() const { return m_failedFirst; }
    int appliedBundles() const { return m_applied; }
    QString crmTab() const { return m_crmTab; }
    std::optional<QString> pipStatus() const { return m_pipStatus; }
    std::optional<QString> abbBucket() const { return m_abbBucket; }
    std::optional<int> pipExpiryDays() const { return m_pipExpiryDays; }
    std::optional<int> abbExpiryDays() const { return m_abbExpiryDays; }
    bool pipLoading() const;
    bool abbLoading() const;
    const QHash<QString, QList<QJsonObject>>& pipRows() const { return m_pipRows; }
    const QHash<QString, QList<QJsonObject>>& abbRows() const { return m_abbRows; }
    int count(const QString& status) const { return m_counts.value(status); }
    int subscriptionCount(const QString& bucket) const { return m_subscriptionCounts.value(bucket); }
    QString engagementText() const { return m_engagementText; }
    int tourStep() const { return m_tourStep; }
    InScreenSpotlight* spotlight() const { return m_spotlight; }
    bool realtimeConnected() const { return m_channel != nullptr; }
    bool isDesktop() const;
    bool offersTesseramento() const;
    QScrollArea* body() const { return m_scroll; }
    // Whether the page, hidden, has let its lists go (read again when it shows).
    bool released() const { return m_released; }
    // How often the stored copy of the bundle was read back (once per
    // showing after the lists were let go).
    int storedCopyReads() const { return m_storedCopyReads; }
    // The most bundles whose rows the page and its lists held at one time
    // (a new bundle's rows are made once the old ones are gone).
    int mostBundlesHeld() const { return m_mostBundlesHeld; }

    // The payments-due banner's state (filled by its loader).
    QList<QJsonObject>& paymentsDue() { return m_paymentsDue; }
    bool& paymentsDueHidden() { return m_paymentsDueHidden; }
    int& paymentsDueGeneration() { return m_paymentsDueGeneration; }
    // Rebuilds the page (after the banner changed its state).
    void refreshLayout() { rebuild(); }

    QCoro::Task<void> _loadAll(bool forceRefresh = false);
    // After an import: the CRM reloads, then the result sheet opens.
    static QCoro::Task<void> importDone(QPointer<OwnerCrmScreen> self, QJsonObject result);
    // Invalidates the bundle and reloads (what every sheet's close does).
    QCoro::Task<void> forcedLoad();
    void _ensurePipBucketLoaded(const QString& status);
    void _ensureAbbBucketLoaded(const QString& bucket);
    void _onPipTileTap(const QString& status);
    void _onAbbTileTap(const QString& bucket);
    void setCrmTab(const QString& tab);
    void setPipExpiryDays(std::optional<int> days);
    void setAbbExpiryDays(std::optional<int> days);
    void _syncGymContext();
    void _subscribeToChanges();
    void _debouncedRefresh();
    void _advanceCrmTour();
    void _finishCrmTour();

    // Client details (the Clienti list's rows).
    void _showClientDetail(const QJsonObject& row);
    QCoro::Task<void> _openWhatsApp(QString phone, QString message);
    QCoro::Task<void> _openChatWithClient(QJsonObject person);
    bool whatsAppBusy() const { return m_whatsAppBusy; }
    bool chatBusy() const { return m_chatBusy; }

    // The header's actions.
    QCoro::Task<void> openJoinQr();
    QCoro::Task<void> openCheckIn();
    void openRenewals();
    void openImport();
    // The enrolment wizard (prefilled from a day visitor); the list reloads once it closes.
    void openRegistration(std::optional<QJsonObject> prefill = std::nullopt);
    QCoro::Task<void> runRegistration(std::optional<QJsonObject> prefill);
    // A subscription row's sheet (a change reloads the bundle) and a member's
    // certificate sheet (a change reloads the members' documents).
    QCoro::Task<void> _openSubscriptionDetail(QJsonObject row);
    QCoro::Task<void> _openCertificateSheet(QJsonObject member);
    // The client's full record; the console reloads when it closes.
    QCoro::Task<void> openRecord(QString clientId);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    struct BundleValues;
    // Whether the bundle has the fields the page reads, each of its type.
    static bool bundleReadable(const QJsonObject& json);
    bool applyBundle(QJsonObject json);
    // The provider's fresh bundle, after the rows shown came from the stored copy.
    void takeFreshBundle();
    // Lets the rows of the bundle applied go (the page's and its lists'); the counts stay.
    void letGoOfRows();
    // Follows the bundle's provider (a value the screen did not fetch is applied).
    void listenToBundle();
    // A hidden page that has settled lets its rows and the bundle go (the
    // counts stay); shown again it reads the stored copy of the bundle on a
    // worker, shows it, and takes the provider's fresh value after it.
    void releaseData();
    QCoro::Task<void> restoreData();
    // Asks for releaseData on the next turn when the page was shown and is hidden now.
    void releaseWhenHidden();
    void rebuild();
    // Shows the parts of the first body held back (m_later).
    void showLaterParts();
    // Starts reading the data of the tab shown: the memberships' list it lacks,
    // the members' documents or their cards.
    void followTabData();
    void rebuildSectionsOnly();
    QWidget* buildHeader();
    QWidget* buildTabSwitcher();
    QWidget* buildActiveTabBody();
    void updateLists();
    void updateTour();
    void onGymMaybeChanged(const std::optional<QString>& gymId);
    void notAvailableYet(const QString& what);
    void fetchPip(const QString& key, const char* logTag);
    void fetchAbb(const QString& key, const char* logTag);

    core::ProviderContainer& m_container;
    bool m_startTour = false;
    bool m_loading = true;
    bool m_failedFirst = false;
    std::exception_ptr m_loadError;  // the first load's failure, for its words
    int m_applied = 0;
    quint64 m_loadsStarted = 0;
    quint64 m_newestApplied = 0;
    quint64 m_gymLoadFloor = 0;    // loads up to this ticket were started for another gym
    int m_appliedAtGymSwitch = 0;  // bundles applied before the last gym switch
    int m_loadsInFlight = 0;
    QJsonObject m_appliedJson;
    QPointer<core::Subscription> m_bundleListen;
    bool m_released = false;             // hidden, its lists let go
    bool m_hiddenAfterShow = false;      // shown once, hidden since
    bool m_changedWhileReleased = false;  // a reload was asked for meanwhile
    bool m_fromStoredCopy = false;        // the rows shown came from the stored copy
    bool m_rowsHeld = false;              // rows of an applied bundle are held
    int m_storedCopyReads = 0;
    int m_mostBundlesHeld = 0;

    QHash<QString, int> m_counts;
    QString m_engagementText = QStringLiteral("--%");
    QList<QJsonObject> m_atRiskRows;
    QHash<QString, int> m_subscriptionCounts;
    QList<QJsonObject> m_subscriptionAttention;
    QList<QJsonObject> m_paymentsDue;
    bool m_paymentsDueHidden = false;
    int m_paymentsDueGeneration = 0;
    std::optional<QString> m_pipStatus;
    QHash<QString, QList<QJsonObject>> m_pipRows;
    std::optional<int> m_pipExpiryDays;
    std::optional<QString> m_abbBucket;
    QHash<QString, QList<QJsonObject>> m_abbRows;
    std::optional<int> m_abbExpiryDays;
    // One fetch per key: the keys being fetched for the current caches.
    QHash<QString, quint64> m_pipInFlight;
    QHash<QString, quint64> m_abbInFlight;
    quint64 m_cacheGeneration = 0;
    QString m_crmTab = QStringLiteral("clienti");
    // Whether the documents' and the sports cards' data are followed (from their tab's first showing).
    bool m_followsDocuments = false;
    bool m_followsCards = false;
    std::optional<QString> m_lastGymId;
    bool m_gymSeen = false;
    std::unique_ptr<platform::RealtimeChannel> m_channel;
    core::WindowedRefresh* m_liveRefresh = nullptr;
    int m_tourStep = -1;
    bool m_tourStarted = false;
    bool m_whatsAppBusy = false;
    bool m_chatBusy = false;

    // What the last build showed, for the next one to move from.
    struct ShownLook {
        bool pipeline = false;       // a pipeline was shown
        QString card;                // its selected card
        QHash<QString, int> counts;  // its counts by key
        QString chipsOf;             // the tab of the chip row
        std::optional<QString> chip;
        bool windowOn = false;
    };
    ShownLook m_shown;

    bool m_desktop = false;
    AppModuleBar* m_bar = nullptr;
    QWidget* m_placeholder = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_content = nullptr;
    WheelPullRefresh* m_pull = nullptr;
    QPointer<QWidget> m_pipelineSlot;
    QPointer<QWidget> m_tabSlot;
    QPointer<QWidget> m_chipsSlot;
    QPointer<crm_lists::ClientListSection> m_clientList;
    QPointer<crm_lists::SubscriptionListSection> m_subscriptionList;
    QPointer<QWidget> m_tabBody;
    QString m_tabBodyKey;
    // The first body's chips and list, shown on the turn after its pipeline
    // (m_laterCue) was first painted.
    QList<QPointer<QWidget>> m_later;
    QPointer<QWidget> m_laterCue;
    bool m_holdingBack = false;  // until they show, every build holds them back
    InScreenSpotlight* m_spotlight = nullptr;
};
