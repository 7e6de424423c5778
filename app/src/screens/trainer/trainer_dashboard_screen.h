#pragma once
// The trainer's client page, first page of the trainer console ("/trainer").
// It lists the trainer's clients (or, by choice, the whole gym's) with
// search, filters and counts, and leads to one client's data.
//
// Above 1024 logical px of window width: a 380 px list panel of client rows
// (counts, invite link, search and filter, the own/whole-gym buttons) and,
// beside it, the selected client's header over the client panel. At 1024 px
// and below: one column of client cards; a card opens the client's action
// menu, which leads to the compact client page. Both layouts share the
// search text, the filter key, the scope and the selection.

#include "models/trainer_profile.h"
#include "utils/trainer_client_rules.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class AppSearchField;
class ClientWorkoutLogPanel;
class LoadErrorView;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class TrainerClientListView;
class TrainerService;

class TrainerDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit TrainerDashboardScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~TrainerDashboardScreen() override;

    static bool desktopFor(int logicalWindowWidth) { return logicalWindowWidth > 1024; }
    bool isDesktop() const { return m_desktop; }

    // State.
    const QString& searchText() const { return m_search; }
    const QString& filterKey() const { return m_filterKey; }
    bool switchRunning() const { return m_switchRunning; }
    // The scope shown: the pending one while a switch runs, else the bundle's.
    bool effectiveViewAll() const;
    const std::optional<TrainerClient>& selectedClient() const { return m_selected; }
    const QList<QJsonObject>& directHireRows() const { return m_directRows; }
    const std::optional<TrainerProfile>& bundle() const { return m_bundle; }

    void setSearchText(const QString& text);
    void setFilterKey(const QString& key);
    void selectClient(const TrainerClient& client);
    void clearSelection();

    // The lists as shown now (after search and filter).
    QList<trainer_clients::ClientEntry> mobileEntries() const;
    QList<TrainerClient> desktopClients() const;
    trainer_clients::MobileCounts counts() const;
    QString allScopeLabel() const;

    QCoro::Task<void> _setClientScope(bool viewAll);
    QCoro::Task<void> _loadDirectHire();
    QCoro::Task<void> _refreshMobile();
    QCoro::Task<void> _openChatWithClient(TrainerClient client);
    QCoro::Task<void> _showClientActionModal(TrainerClient client);
    QCoro::Task<void> _openMobileFilterMenu();
    QCoro::Task<void> _openDesktopFilterMenu();
    bool _canShareClient(const TrainerClient& client) const;
    // "Visualizza Dettagli": the record sheet on the desktop, the compact client page otherwise.
    void openClientDetails(const TrainerClient& client);
    // The client's programme: the client's panel on its workouts tab.
    void openClientProgramme(const TrainerClient& client);
    void openInviteLink();

    TrainerClientListView* desktopList() const { return m_rows; }
    TrainerClientListView* mobileList() const { return m_cards; }
    AppSearchField* searchField() const;
    ClientWorkoutLogPanel* panel() const { return m_panel; }
    core::ProviderContainer& container() const { return m_container; }
    const std::shared_ptr<TrainerService>& service() const { return m_service; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onBundle();
    void chooseLayout();
    void buildDesktop();
    void buildMobile();
    void refreshLists();
    void refreshDesktopChrome();
    void refreshMobileChrome();
    void refreshRightPane();
    QWidget* buildClientHeader(const TrainerClient& client);
    QWidget* buildSelectionPlaceholder();

    core::ProviderContainer& m_container;
    std::shared_ptr<TrainerService> m_service;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    LoadErrorView* m_errorView = nullptr;
    QWidget* m_desktopPage = nullptr;
    QWidget* m_mobilePage = nullptr;
    bool m_desktop = false;

    std::optional<TrainerProfile> m_bundle;
    QString m_search;
    QString m_filterKey = QStringLiteral("all");
    bool m_switchRunning = false;
    std::optional<bool> m_pendingScope;
    std::optional<TrainerClient> m_selected;
    QList<QJsonObject> m_directRows;

    // Desktop pieces.
    TrainerClientListView* m_rows = nullptr;
    AppSearchField* m_desktopSearch = nullptr;
    QLabel* m_counts = nullptr;
    QWidget* m_desktopFilter = nullptr;
    QLabel* m_rowsEmpty = nullptr;
    AppActionButton* m_scopeMine = nullptr;
    AppActionButton* m_scopeAll = nullptr;
    QStackedWidget* m_rightPane = nullptr;
    QWidget* m_placeholder = nullptr;
    QWidget* m_clientPane = nullptr;
    QVBoxLayout* m_clientPaneLayout = nullptr;
    QPointer<QWidget> m_header;
    ClientWorkoutLogPanel* m_panel = nullptr;

    // Mobile pieces.
    TrainerClientListView* m_cards = nullptr;
    AppSearchField* m_mobileSearch = nullptr;
    QWidget* m_mobileFilter = nullptr;
    QWidget* m_chips = nullptr;
    QLabel* m_cardsEmpty = nullptr;
};
