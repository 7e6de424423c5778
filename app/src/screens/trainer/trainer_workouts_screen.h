#pragma once
// The trainer's "Allenamenti" branch ("/trainer/workouts"): the practice's
// workout and split libraries in folders, the exercise catalogue and the
// overview column, with the create and import actions.
//
// Above 1024 logical px of window width the desktop layout: the title, then
// three columns — the exercise catalogue (foldable, resizable), the library
// centre with its "Workout" and "Split" tabs, and the overview column
// (resizable). At 1024 px or less the mobile layout: the tabs "Esercizi",
// "Workout" and "Split". Widths and the catalogue's open state are kept in
// the preferences. Neighbouring pieces plug in through trainerLibraryHooks().

#include "models/trainer_profile.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class CollapsibleSideColumn;
class DraggableExerciseList;
class ExerciseTab;
class EdgePeekButton;
class HomePager;
class LibraryDesktopColumn;
class LibraryTabBar;
class LibraryWorkoutTab;
class LoadErrorView;
class QLabel;
class QStackedWidget;
class TrainerLibraryList;

class TrainerWorkoutsScreen : public QWidget {
    Q_OBJECT
public:
    explicit TrainerWorkoutsScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~TrainerWorkoutsScreen() override;

    core::ProviderContainer& container() const { return m_container; }
    // The trainer bundle shown now (none while loading).
    const std::optional<TrainerProfile>& profile() const { return m_profile; }
    bool isDesktop() const { return m_desktop; }
    static bool desktopFor(int logicalWindowWidth) { return logicalWindowWidth > 1024; }

    void openWorkoutWindow(const std::optional<QJsonObject>& workout);
    void openEditSheet(const QJsonObject& workout);
    // The import buttons' label ("Importa" when empty): a running scan shows "3/7" here.
    void setImportLabel(const QString& label);
    QString importLabel() const { return m_importLabel; }
    // Opens the import menu under the anchor (the hooks' menu, else the backup import).
    QCoro::Task<void> _onImportTap(QWidget* anchor);
    // The "Crea" menu under the anchor.
    QCoro::Task<void> _onCreateTap(QWidget* anchor);
    // Opens the assignment of a workout or a split.
    void assignItem(const QJsonObject& item, bool split);

    // Desktop columns. The exercise column's open state is the trainer's
    // choice, kept; where the window does not hold both side columns at
    // their minimums beside the centre's minimum, a column kept open steps
    // aside by itself ("Mostra esercizi" brings it back, in the overview's
    // place, until the window widens again or the trainer closes it).
    void _setLeftOpen(bool open);
    bool leftOpen() const { return m_leftOpen; }
    bool leftShown() const;
    bool overviewShown() const;
    bool roomForBothColumns() const;
    double leftWidth() const { return m_leftWidth; }
    double rightWidth() const { return m_rightWidth; }
    void dragLeftDivider(double dx);
    void dragRightDivider(double dx);
    void _persistWidths();
    // The centre tab (0 "Workout", 1 "Split") and the mobile tab (0..2).
    int centerTab() const { return m_centerTab; }
    void setCenterTab(int tab);
    int mobileTab() const { return m_mobileTab; }
    // Where the tab tray's fill stands (fractional while the tabs move).
    double mobileTabIndicator() const;
    // Code jumps straight to the tab; a tap on the tab bar slides to it.
    void setMobileTab(int tab, bool animated = false);

    // Run when a drag on the mobile tabs pulls past the first or the last
    // tab (once per drag); the route table's page factory sets them.
    std::function<void()> onSwipeOutStart;
    std::function<void()> onSwipeOutEnd;

    // Parts the tests and the neighbours reach (built when first shown).
    TrainerLibraryList* workoutList() const { return m_workoutList; }
    // The split tab's list: made in a turn after the paint that follows the
    // exercise catalogue, or when its tab is chosen (null until then).
    TrainerLibraryList* splitList() const { return m_splitList; }
    TrainerLibraryList* mobileSplitList() const { return m_mobileSplits; }
    HomePager* mobilePager() const { return m_mobilePager; }
    LibraryWorkoutTab* mobileWorkoutTab() const { return m_mobileWorkouts; }
    // The wide layout's exercise catalogue: made in a turn after the
    // window's next paint once the layout is made (null until then).
    DraggableExerciseList* catalogue() const { return m_catalogue; }
    QWidget* overviewColumn() const { return m_overview; }
    // The overview column's content is made in the turn after the page's
    // first paint (the page's first frame goes without it; a page made
    // ahead and hidden makes none): true once it is there.
    bool overviewFilled() const { return m_overviewFilled; }
    QWidget* desktopPage() const { return m_desktopPage; }
    QWidget* mobilePage() const { return m_mobilePage; }
    QList<AppActionButton*> importButtons() const;

    static constexpr double kLeftDefault = 300, kLeftMin = 220, kLeftMax = 380;
    static constexpr double kRightDefault = 268, kRightMin = 220, kRightMax = 320;
    // What the centre keeps before the side columns give way (beside the
    // favourites rail, the table's name and its short columns).
    static constexpr double kCentreMin = 520;
    // Narrower than this the centre's "Importa" and "Crea" show their icons
    // only (the words in their tooltips and accessible names).
    static constexpr double kCentreWithWords = 520;
    // The exercise column gives way down to this (room for its search row).
    static constexpr double kLeftGiveWayMin = 240;

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Makes and shows the layout the window's width asks for; true when it
    // was made now (and took the profile).
    bool chooseLayout();
    // The layout of a page placed hidden in its window, in a turn after the
    // window's next paint (once, however often it is placed meanwhile).
    void layOutAfterNextPaint();
    void buildDesktop();
    void makeSplitList();
    // The centre's workout list; made after the rest of the page (a page
    // placed hidden), it takes the profile and its place in the Tab order.
    void makeWorkoutList(bool afterThePage);
    void makeCatalogue();
    void buildMobile();
    void applyProfile();
    void applyWidths();
    void placePeek();
    void _loadPersistedWidths();
    QWidget* libraryActions(bool splitTab);
    QWidget* buildOverviewColumn();
    void fillOverviewColumn(LibraryDesktopColumn* column);
    void askForOverview();
    QList<QJsonObject> clientMaps() const;

    core::ProviderContainer& m_container;
    std::optional<TrainerProfile> m_profile;
    QList<QJsonObject> m_exercises;
    bool m_desktop = true;
    bool m_leftOpen = true;
    bool m_leftAsked = false;  // opened in a window without room for both side columns
    double m_leftWidth = kLeftDefault;
    double m_rightWidth = kRightDefault;
    double m_dragStartLeft = 0, m_dragStartRight = 0;
    double m_dragDx = 0;
    int m_centerTab = 0;
    int m_mobileTab = 1;
    QString m_workoutQuery;
    QString m_exerciseQuery;  // the exercise search of the column and of the narrow tab
    QString m_importLabel;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    LoadErrorView* m_error = nullptr;
    QWidget* m_desktopPage = nullptr;
    QWidget* m_mobilePage = nullptr;
    CollapsibleSideColumn* m_leftColumn = nullptr;
    EdgePeekButton* m_peek = nullptr;
    QWidget* m_leftDivider = nullptr;
    QWidget* m_rightDivider = nullptr;
    LibraryDesktopColumn* m_exerciseColumn = nullptr;
    DraggableExerciseList* m_catalogue = nullptr;
    QWidget* m_overview = nullptr;
    bool m_overviewFilled = false;
    bool m_overviewAsked = false;
    bool m_layoutAsked = false;
    bool m_workoutListLater = false;  // the layout being made is for a page placed hidden
    QLabel* m_centerCount = nullptr;
    LibraryTabBar* m_centerTabs = nullptr;
    QStackedWidget* m_centerStack = nullptr;
    TrainerLibraryList* m_workoutList = nullptr;
    TrainerLibraryList* m_splitList = nullptr;
    LibraryTabBar* m_mobileTabs = nullptr;
    HomePager* m_mobilePager = nullptr;
    QWidget* m_mobileExercises = nullptr;
    ExerciseTab* m_mobileCatalogue = nullptr;
    LibraryWorkoutTab* m_mobileWorkouts = nullptr;
    TrainerLibraryList* m_mobileSplits = nullptr;
    QList<QPointer<AppActionButton>> m_importButtons;
    QList<QPointer<AppActionButton>> m_createButtons;
    bool m_compactActions = false;
    void applyActionLabels();
};
