#pragma once
// The client's "Dieta" tab ("/diet"): the day's targets and what was eaten,
// the meal plan of a chosen weekday, and every diet action (the weekly plan
// builder, the saved plans, the food search, the meal photo or barcode
// scan, the first set-up of the targets).
//
// What it shows: the home's skeleton while the client bundle first loads;
// "Errore nel caricamento" with "Riprova" when it failed; the set-up prompt
// when the client has neither finished the onboarding nor a calorie target;
// on windows wider than 1024 the wide day view (DietDesktopView); otherwise
// the hero card (the goal card, or the targets donut in the simplified
// view), the action row and the day view of narrow windows. The page owns
// the weekday shown (today's at first), plays its panels' entrance once per
// run of the program, runs the ambient motion only while more than 5 % of it
// is on screen and refreshes on a pull past the top.
//
// A scan asked for elsewhere (pendingMealScanProvider) starts the scanner
// once the page is shown.

#include "models/client_profile.h"
#include "models/diet_progress.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class HomeAmbient;
class DietDesktopView;
class DietMobileDayView;
class HomeMotion;
class QScrollArea;
class VisibilityDetector;
class WheelPullRefresh;
struct ScanResult;

// The targets donut of the simplified hero card: the ring inset by half its
// 11 px stroke, segments above 0.001 clockwise from twelve o'clock, 0.14 rad
// apart when there are two or more; without segments one faint full ring.
class DietMacroDonut : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        double fraction = 0;
        QColor color;
    };
    struct Arc {
        double start = 0;  // radians, 0 pointing right, growing clockwise
        double sweep = 0;
        QColor color;
    };
    explicit DietMacroDonut(QList<Segment> segments, QWidget* child = nullptr, QWidget* parent = nullptr);
    void setSegments(QList<Segment> segments);
    const QList<Segment>& segments() const { return m_segments; }
    static QList<Arc> arcsFor(const QList<Segment>& segments);
    // The segments of targets in grams: protein, carbohydrates, fat energy.
    static QList<Segment> segmentsFor(int protein, int carbs, int fat);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QList<Segment> m_segments;
    QWidget* m_child;
};

class DietScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kAmbientMs = 8000;
    static constexpr qint64 kEntranceMs = 1000;
    static constexpr double kDesktopFrom = 1024;  // wider than this: the wide day view

    explicit DietScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~DietScreen() override;

    // "loading", "error", "setup", "desktop" or "mobile".
    QString shownState() const { return m_shown; }
    int selectedDay() const { return m_selectedDay; }
    DietDesktopView* desktopView() const { return m_desktop; }
    QWidget* content() const { return m_content; }
    HomeMotion* motion() const { return m_motion; }
    bool ambientRunning() const;
    bool isPageVisible() const { return m_visible; }
    bool isRefreshing() const { return m_refreshing; }
    double availableWidth() const;
    static bool entrancePlayed();
    static void _resetEntranceForTests();

    // --- actions -------------------------------------------------------------------
    void onDayChanged(int day);
    QCoro::Task<void> refresh();
    QCoro::Task<void> openDietPlanPage();
    QCoro::Task<void> openNewPlan();
    QCoro::Task<void> showFoodSearchSheet(QString mealType = {});
    QCoro::Task<void> showManualTargetsSheet();
    QCoro::Task<void> openDietOnboarding();
    QCoro::Task<void> openDietPreferences();
    // Opens the scanner and handles what it answers.
    QCoro::Task<void> scanMeal();
    // What the page does with a scan: looks the product up or analyses the
    // photo, then opens the scan result (or says why not).
    QCoro::Task<void> handleScan(ScanResult result);
    void _onVisibility(double fraction);
    void _syncAmbient();

protected:
    // The pointer came over the page: one ambient cycle plays.
    void enterEvent(QEnterEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void scheduleRebuild();
    void rebuild();
    void showLoading();
    void showError(const QString& text);
    void showSetup();
    void showDesktop(const DietProgress& progress, bool simplified);
    void showMobile(const ClientProfile& profile, const DietProgress& progress, bool simplified);
    void setScrollContent(QWidget* content);
    void playEntranceOnce();
    DietProgress progress(const ClientProfile& profile) const;
    bool simplified() const;
    std::optional<ClientProfile> profile() const;
    void takePendingScan();

    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    int m_selectedDay = 0;
    QScrollArea* m_scroll;
    // Where a rebuilt page is to stand once it is laid out high enough
    // (-1: nowhere); the person scrolling gives it up.
    int m_keepScroll = -1;
    QWidget* m_content = nullptr;
    DietDesktopView* m_desktop = nullptr;
    // The narrow day view, kept across rebuilds of the narrow page (its open
    // cards and loaded plan stay).
    QPointer<DietMobileDayView> m_mobileDay;
    HomeMotion* m_motion;
    HomeAmbient* m_ambient;
    VisibilityDetector* m_visibility;
    WheelPullRefresh* m_pull;
    QString m_shown;
    QString m_lastError;
    bool m_visible = false;
    bool m_reduce = false;
    bool m_sized = false;
    bool m_refreshing = false;
    bool m_rebuildQueued = false;
    std::shared_ptr<bool> m_scannerOpen = std::make_shared<bool>(false);
    bool m_firstFrameDone = false;
    // The first wide view waits for a paint of the window (made then, once);
    // later ones are made at once.
    bool m_desktopWaits = false;
    bool m_desktopMadeOnce = false;
};
