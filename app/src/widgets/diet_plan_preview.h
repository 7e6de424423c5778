#pragma once
// A read-only view of a weekly diet plan, embedded in a scrolling sheet: the
// daily targets set against what the plan holds for the selected weekday,
// a week strip with each day's state and, on request, a swipeable pager of
// each day's foods grouped by meal slot. Its texts are fixed Italian texts.

#include "widgets/kit_accessible.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class QVariantAnimation;

namespace diet_preview {

// Monday = 0 … Sunday = 6.
QString weekdayName(int day);
QString weekdayShort(int day);

struct Slot {
    QString key;
    int order = 6;  // the five known slots 1..5, any other key after them
    QString label;
    QString emoji;
    QColor color;
};
Slot slotOf(const QString& mealType);

struct Totals {
    int calories = 0, protein = 0, carbs = 0, fat = 0;
};

// The food rows of a weekday (free-day markers left out), in list order.
QList<QJsonObject> mealsFor(const QJsonArray& meals, int day);
bool isFreeDay(const QJsonArray& meals, int day);
// Sums over the main choices (alternative_index 0 or absent), each value rounded first.
Totals plannedTotals(const QJsonArray& meals, int day);
// A target of the plan, rounded; 0 when absent.
int target(const QJsonObject& plan, const QString& key);
// The first weekday with foods, else today's weekday.
int initialDay(const QJsonArray& meals);
// "Giorno libero", "Nessun pasto pianificato", "3 pasti pianificati", "2 pasti · 3 alimenti".
QString daySummary(const QJsonArray& meals, int day);
// A day's rows grouped by slot ("altro" for rows without one), slots in display order.
QList<QPair<Slot, QList<QJsonObject>>> groupedFoods(const QJsonArray& meals, int day);
// The card's ratio planned / target (0 when the target is below 1) and its percentage.
double ratio(int planned, int target);
// "512 kcal  ·  P32g  C48g  G18g".
QString foodValues(const QJsonObject& row);

}  // namespace diet_preview

class DietPlanPager;

class DietPlanPreview : public QWidget {
    Q_OBJECT
public:
    DietPlanPreview(QJsonObject plan, QJsonArray meals, QWidget* parent = nullptr);
    ~DietPlanPreview() override;

    int selectedDay() const { return m_day; }
    bool isExpanded() const { return m_expanded; }
    // The pager's page while it is shown (-1 otherwise).
    int pagerPage() const;
    void setDay(int day);
    void toggleExpanded();

private:
    void rebuild();
    QWidget* macroCard(const QString& label, const QString& unit, const QColor& color, int planned, int target);
    QWidget* weekStrip();
    QWidget* dayFoods(int day);

    QJsonObject m_plan;
    QJsonArray m_meals;
    int m_day = 0;
    bool m_expanded = false;
    QColor m_kcalC;
    QVBoxLayout* m_column = nullptr;
    DietPlanPager* m_pager = nullptr;
};

// Seven pages side by side (Monday to Sunday), one shown; a horizontal drag
// swipes to the next. Assistive technology sees a list of page tabs named by
// their weekday, the shown one selected; pressing a tab, or the list's next
// and previous page actions, moves as a swipe does.
class DietPlanPager : public QWidget, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    DietPlanPager(QList<QWidget*> pages, int start, QWidget* parent = nullptr);
    int page() const { return m_page; }
    // Moves to the page with the 260 ms ease-out animation.
    void animateTo(int page);

    QAccessible::Role accessibleContainerRole() const override { return QAccessible::PageTabList; }
    QString accessibleContainerName() const override;
    int accessibleItemCount() const override { return int(m_pages.size()); }
    Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override { animateTo(index); }
    QStringList accessibleContainerActions() const override;
    void doAccessibleContainerAction(const QString& action) override;

Q_SIGNALS:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(double offset);
    QList<QWidget*> m_pages;
    int m_page = 0;
    double m_offset = 0;  // the x of page 0, in px
    std::optional<double> m_dragStart;
    double m_dragOrigin = 0;
    QVariantAnimation* m_anim = nullptr;
};
