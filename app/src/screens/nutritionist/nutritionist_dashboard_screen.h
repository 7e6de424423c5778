#pragma once
// "Clienti", the nutritionist's first page ("/nutritionist", registered page
// "NutritionistDashboardScreen"): the clients of the practice bundle with
// their counts, a search and a filter, and the record of one selected client.
// Wider than 1024 logical px: a 380 px client panel (340 px below 1100 px;
// the clients' change requests, the counts, the search with its filter
// button, the rows) beside the record area (the selected client's header
// over the record, at most 820 px wide, its rows folding to fit the pane).
// At 1024 and below: one column of cards (change requests, search, the
// filter chip) that a wheel pull reloads; a card opens the client's page
// over the list. The open client stays open across the breakpoint.
//
// The page object owns the state: the search text and filter, the selection
// (nothing → loading → shown; only the newest selection's answers count), the
// record inputs that outlive a reload, the open sections and the notes being
// written. The record's views are built in nutritionist_client_record.cpp.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <array>
#include <exception>
#include <memory>
#include <optional>

#include "screens/nutritionist/nutritionist_planner_store.h"

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class NutriFoodPlannerView;
class AppSearchField;
class FilterLinesButton;
class NutriClientListView;
class NutriClientPage;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class TintedBox;
class WheelPullRefresh;

class NutritionistDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit NutritionistDashboardScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~NutritionistDashboardScreen() override;

    bool isWide() const { return m_wide; }
    const QJsonObject& bundle() const { return m_bundle; }
    const QString& searchQuery() const { return m_searchQuery; }
    const std::optional<QString>& clientFilter() const { return m_clientFilter; }
    const std::optional<QString>& selectedClientId() const { return m_selectedClientId; }
    const std::optional<QJsonObject>& selectedClient() const { return m_selectedClient; }
    bool loadingClient() const { return m_loadingClient; }
    // The selected client's weekly plan as the backend keeps it (day → rows).
    const QMap<int, QList<QJsonObject>>& serverPlan() const { return m_serverPlan; }
    const QSet<QString>& openSections() const { return m_openSections; }
    const std::optional<QString>& editingNoteId() const { return m_editingNoteId; }
    // The list shown now (rows on wide windows, cards on narrow ones).
    NutriClientListView* clientList() const;
    NutriClientPage* clientPage() const;

    void setSearchText(const QString& text);
    void setClientFilter(const std::optional<QString>& filter);
    QCoro::Task<void> openFilterMenu(QWidget* anchor);
    QCoro::Task<void> selectClient(QString clientId);
    // The selected client's record read again (after the practice's data changed).
    QCoro::Task<void> reloadSelectedRecord();
    void clearSelection();
    // Closes the narrow client page when it is open.
    void closeClientPage();
    QCoro::Task<void> openChatWithClient(QJsonObject client);
    void openFullDetails();
    void toggleSection(const QString& key);

    // The charts: the period ("week", "month", "year") and the weight series
    // ("weight", "bodyfat", "composition"); the answers of the newest load
    // (none: still loading; an empty object: nothing to show).
    const QString& chartPeriod() const { return m_chartPeriod; }
    const QString& weightTab() const { return m_weightTab; }
    const std::optional<QJsonObject>& weightHistory() const { return m_weightHistory; }
    const std::optional<QJsonObject>& dietConsistency() const { return m_dietConsistency; }
    void setChartPeriod(const QString& period);
    void setWeightTab(const QString& tab);
    QCoro::Task<void> loadCharts();

    // The health profile sheet of the shown record; one save at a time.
    QCoro::Task<void> showHealthProfile();
    bool savingHealth() const { return m_savingHealth; }

    // The record's actions.
    QCoro::Task<void> recordMeasurement();
    QCoro::Task<void> setWeightGoal();
    QCoro::Task<void> saveNote();
    QCoro::Task<void> deleteNote(QJsonObject note);
    void editNote(const QJsonObject& note);

    // The diet planner of "Obiettivi & Dieta": the food catalogue (built-in,
    // custom, hidden and pinned foods; nutritionist_food_catalogue.cpp), the
    // custom food form and its emoji picker (nutritionist_custom_food_form.cpp)
    // and the week (nutritionist_week_planner.cpp). The values are read from
    // the store once, when the page opens, and every change rewrites its entry.
    const nutri_plan::PlannerData& plannerData() const { return m_plan; }
    NutriFoodPlannerView* plannerView() const;
    // Built-in then custom foods, less the hidden ones.
    QList<nutri_plan::FoodPtr> allFoods() const;
    // The catalogue column's list: search, categories, "Pasto Libero" first, then the pinned.
    QList<nutri_plan::FoodPtr> visibleFoods() const;
    const QString& foodSearch() const { return m_foodSearch; }
    void setFoodSearch(const QString& text);
    const QSet<QString>& categoryFilter() const { return m_categoryFilter; }
    void setCategoryFilter(const QSet<QString>& filter);
    QCoro::Task<void> pickFoodCategoryFilter();
    // "template:<id>" while a standard diet is open, "client:<id>" with a client, else none.
    std::optional<QString> pinScopeKey() const;
    QSet<QString> currentPinnedIds() const;
    void togglePinned(const QString& foodId);
    // Asks, then deletes a custom food or hides a built-in one and takes its
    // entries out of every client's draft.
    QCoro::Task<void> confirmDeleteFood(nutri_plan::FoodPtr food);
    // The food a drag carried: the catalogue's own record of that id.
    nutri_plan::FoodPtr foodForDrop(const QJsonObject& payload) const;

    // The custom food form's values (they outlive client switches).
    nutri_plan::CustomFoodInput& customFoodInput() { return m_customFood; }
    QCoro::Task<void> addCustomFood();
    QCoro::Task<std::optional<QString>> pickFoodEmoji();
    void setCustomFoodEmoji(const QString& emoji);
    void setCustomFoodCategory(const QString& category);

    // The week (the selected client's draft, or the open standard diet).
    int selectedDay() const { return m_selectedDay; }
    void setSelectedDay(int day);
    // The current target's plan; a client's empty draft is made on first use.
    nutri_plan::WeeklyPlan& weeklyFoodAssignment();
    int currentMealsPerDay() const;
    int mealsForDay(const QString& clientId, int day) const;
    QList<nutri_plan::MealSlot> currentMealSlots() const;
    void setCurrentMealsPerDay(int count);
    // A food dropped on a slot of a day: its amount asked, then appended.
    QCoro::Task<void> dropFood(nutri_plan::FoodPtr food, int day, QString slotKey);
    QCoro::Task<std::optional<nutri_plan::AssignedFood>> askAmount(nutri_plan::FoodPtr food);
    // The food's menu beside its chip (Enter on the list's current chip, a
    // right click): "Aggiungi a · <day>" with the shown day's meals (a choice
    // asks the amount as a drop does), pinning, and deleting from the list.
    QCoro::Task<void> openFoodMenu(nutri_plan::FoodPtr food, QWidget* list, QRect chip);
    // An entry appended to a slot of the shown target (what a drop ends with).
    void addEntry(int day, const QString& slotKey, const nutri_plan::AssignedFood& entry);
    void removeEntry(int day, const QString& slotKey, int index);
    QCoro::Task<void> copyDayToOthers();
    QCoro::Task<void> confirmClearAllPlan();

    // Sending the selected client's draft (nutritionist_diet_commit.cpp): the
    // targets, then days 0–6 in order; removing sends seven empty days.
    bool sendingDiet() const { return m_sendingDiet; }
    // The week's PDF is being drawn (its button busy, the preparing dialog open).
    bool exportingPdf() const { return m_exportingPdf; }
    bool hasCommittedDiet(const QString& clientId) const { return m_plan.committedClients.contains(clientId); }
    QCoro::Task<void> commitClientDiet();
    // A removal whose day k failed leaves days 0 … k-1 empty on the backend:
    // it says so, keeps the draft and its mark, and "Riprova" (the toast's and
    // the assign bar's) empties the days still full.
    QCoro::Task<void> removeClientDiet();
    // The first day still full of a removal left halfway, for the client.
    std::optional<int> dietRemovalLeft(const QString& clientId) const {
        return m_removalLeft.contains(clientId) ? std::optional<int>(m_removalLeft.value(clientId)) : std::nullopt;
    }
    // The selected client's draft as seven A4 pages in the downloads folder.
    QCoro::Task<void> exportClientDietPdf();

    // "Standard dieta" (wide windows; nutritionist_diet_templates.cpp): reusable
    // weeks edited in the planner and given to clients.
    const QString& view() const { return m_view; }
    void setView(const QString& key);
    const std::optional<QString>& editingTemplateId() const { return m_editingTemplateId; }
    void openTemplate(const QString& templateId);
    QCoro::Task<void> createNewTemplate();
    QCoro::Task<void> renameTemplate(QString templateId);
    QCoro::Task<void> deleteTemplate(QString templateId);
    bool templateNameExists(const QString& name, const std::optional<QString>& exceptId = std::nullopt) const;
    QCoro::Task<void> assignTemplateToClient(QString templateId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> runDietRemoval(QString clientId);
    QString dietClientName() const;
    static QString dietRemovalHalfText(int emptied);
    void applyBundle();
    void buildWide();
    void buildNarrow();
    void refreshList();
    void refreshRecord();
    QWidget* buildPlaceholder();
    QWidget* buildSelectedHeader(const QJsonObject& record);
    QWidget* buildFilterButton();
    QWidget* buildEmptyText(bool cards);
    void openClientPage();
    void toast(const QString& message, bool isError = false);

    // The record (nutritionist_client_record.cpp).
    QWidget* buildRecordContent(const QJsonObject& record);
    QWidget* buildGroupCard(const QList<QWidget*>& parts);
    QWidget* buildSection(const QString& title, const QString& key, QWidget* content);
    QWidget* buildOverviewCard(const QJsonObject& record);
    QWidget* buildHealthProfileButton();
    QWidget* buildBodyCompositionForm(const QJsonObject& record);
    QWidget* buildGoalsDietContent(const QJsonObject& record);
    QWidget* buildNotesContent();
    QWidget* buildChartsContent();
    void refreshCharts();
    void refreshNotes();
    QLineEdit* recordInput(const QString& hint, QString* text, double width);
    QWidget* buildFoodPlanner();
    void refreshPlanner();
    void loadPlanner();
    void persistCurrentPlan();
    // The shown day and the assign bar drawn again after a change of the plan.
    void planChanged();
    QWidget* buildAssignDietCta();
    QWidget* buildStandardsView();
    void refreshStandards();
    void refreshTemplateCounts();
    void showDuplicateTemplateWarning(const QString& name);
    // "Errore 400: <detail>", "Errore 500: <message>", or the error's text.
    static QString dietErrorDetail(std::exception_ptr error);
    // Sends a client's draft: days 0–6 in order, then the targets when given.
    QCoro::Task<void> sendDraft(QString clientId, nutri_plan::WeeklyPlan draft, std::optional<std::array<int, 4>> targets,
                                bool targetsFirst);
    void refreshAssignBar();
    // Fills an empty draft from the plan the backend keeps (throws for rows that do not read).
    void hydrateFromServerPlan(const QString& clientId, const QMap<int, QList<QJsonObject>>& days);
    // Where an edit goes: a client's draft or a standard diet.
    struct PlanTarget {
        std::optional<QString> clientId, templateId;
    };
    PlanTarget currentTarget() const;
    nutri_plan::WeeklyPlan* planOf(const PlanTarget& target);

    core::ProviderContainer& m_container;
    QJsonObject m_bundle;
    bool m_bundleLoaded = false;
    bool m_wide = true;
    QString m_searchQuery;
    std::optional<QString> m_clientFilter;
    std::optional<QString> m_selectedClientId;
    std::optional<QJsonObject> m_selectedClient;
    bool m_loadingClient = false;
    int m_selection = 0;  // the newest selection's number
    QMap<int, QList<QJsonObject>> m_serverPlan;

    // Record state that outlives the record's views.
    QSet<QString> m_openSections{QStringLiteral("goals_diet")};
    std::optional<QString> m_goalsClientId;
    QString m_goalWeight, m_calories, m_protein, m_carbs, m_fat;
    // The stored values the goal and target fields were last filled from: a
    // record whose value differs (an approved change, a goal or diet sent
    // from anywhere) fills its field again.
    QString m_goalWeightFrom, m_caloriesFrom, m_proteinFrom, m_carbsFrom, m_fatFrom;
    QString m_bodyWeight, m_bodyFatPct, m_fatMass, m_leanMass;
    QString m_noteTitle, m_noteContent;
    std::optional<QString> m_editingNoteId;
    bool m_measuring = false;
    bool m_settingGoal = false;
    bool m_savingNote = false;
    bool m_savingHealth = false;
    QSet<QString> m_removingNotes;
    QString m_chartPeriod = QStringLiteral("month");
    QString m_weightTab = QStringLiteral("weight");
    std::optional<QJsonObject> m_weightHistory, m_dietConsistency;
    std::optional<QString> m_chartsClientId;  // the client the shown answers belong to
    int m_chartLoad = 0;                      // the newest load's number
    std::optional<QList<QJsonObject>> m_notes;
    bool m_notesFailed = false;

    // The planner's values and the catalogue's view state.
    nutri_plan::PlannerData m_plan;
    std::unique_ptr<nutri_plan::PlannerStore> m_store;  // after m_plan: it writes it when it goes
    QString m_foodSearch;
    QSet<QString> m_categoryFilter;
    std::optional<QString> m_editingTemplateId;
    int m_selectedDay = 0;
    bool m_sendingDiet = false;
    bool m_exportingPdf = false;
    QHash<QString, int> m_removalLeft;  // client -> first day a halfway removal left full
    QPointer<QWidget> m_assignBar;
    QString m_view = QStringLiteral("clients");
    QPointer<QWidget> m_standardsHost, m_standardsPlannerHost;
    QStackedWidget* m_viewStack = nullptr;
    QLabel* m_pageTitle = nullptr;
    QLabel* m_pageSubtitle = nullptr;
    QPointer<AppActionButton> m_clientsViewButton, m_standardsViewButton;
    nutri_plan::CustomFoodInput m_customFood;
    QPointer<QWidget> m_plannerViewHost;  // the NutriFoodPlannerView shown now

    QStackedWidget* m_stack = nullptr;
    QLabel* m_error = nullptr;
    // Wide layout.
    QWidget* m_widePage = nullptr;
    QLabel* m_counts = nullptr;
    NutriClientListView* m_rows = nullptr;
    QWidget* m_rowsEmpty = nullptr;
    QStackedWidget* m_recordStack = nullptr;
    QVBoxLayout* m_recordColumn = nullptr;
    QWidget* m_recordHost = nullptr;
    QList<QPointer<FilterLinesButton>> m_filterButtons;
    QList<QPointer<AppSearchField>> m_searchFields;
    // Narrow layout.
    QWidget* m_narrowPage = nullptr;
    NutriClientListView* m_cards = nullptr;
    QWidget* m_cardsEmpty = nullptr;
    QWidget* m_chip = nullptr;
    QLabel* m_chipLabel = nullptr;
    WheelPullRefresh* m_pull = nullptr;
    QPointer<NutriClientPage> m_page;
    // The record's live views (rebuilt with the record).
    QHash<QString, QPointer<QWidget>> m_sectionBodies;
    QPointer<AppActionButton> m_measureButton, m_goalButton, m_noteButton;
    QPointer<QLineEdit> m_noteTitleInput, m_noteContentInput;
    QPointer<QVBoxLayout> m_notesColumn;
    QPointer<QVBoxLayout> m_chartsColumn;
};
