#pragma once
// The day's meal timeline of the wide diet view: a card "I tuoi pasti" with
// the meals top to bottom on a vertical rail (icon, eaten tick, kilocalories,
// foods and options, "PROSSIMO" on the next meal, a bar of its share of the
// day). The rail is green from the first meal down to the last eaten one.
// A tap on a meal calls the select action with its key; the add button
// calls the add action with itself, so the caller can open a menu there.
// Until the day's meals are read the card shows skeleton rows in their place
// (showLoading), never a day of empty meals.

#include "icons/app_glyph.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class AppActionIconButton;
class DietAnimatedValue;
class Pressable;
class QLabel;
class QVBoxLayout;

struct DietTimelineMeal {
    QString key;
    QString label;
    AppGlyph icon;
    QColor color;
    QString time;  // may be empty
    int kcal = 0;
    int foods = 0;  // 0: an empty meal
    int options = 1;
    bool eaten = false;
    bool next = false;
    bool operator==(const DietTimelineMeal&) const = default;
};

// One row of the timeline, painted.
class DietTimelineRow : public QWidget {
    Q_OBJECT
public:
    struct Place {
        bool selected = false;
        bool first = false;
        bool last = false;
        bool reached = false;
        bool lineBelowDone = false;
        double share = 0;
        bool operator==(const Place&) const = default;
    };
    DietTimelineRow(DietTimelineMeal meal, Place place, QWidget* parent = nullptr);
    void set(const DietTimelineMeal& meal, const Place& place);
    const DietTimelineMeal& meal() const { return m_meal; }
    const Place& place() const { return m_place; }
    QString secondLine() const;
    QString kcalText() const;  // empty for an empty meal
    bool dimmed() const { return m_meal.eaten && !m_place.selected; }
    QColor labelColor() const;
    // The colours of the rail's two pieces.
    QColor railAbove() const;
    QColor railBelow() const;
    double tickScale() const;
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    DietTimelineMeal m_meal;
    Place m_place;
    bool m_hovered = false;
    DietAnimatedValue* m_pop;
    QWidget* m_nextPill;
};

class DietTimeline : public QWidget {
    Q_OBJECT
public:
    DietTimeline(QList<DietTimelineMeal> meals, QString selectedKey, std::function<void(const QString&)> onSelect,
                 int target, std::function<void(QWidget*)> onAdd, QWidget* parent = nullptr);
    void setMeals(const QList<DietTimelineMeal>& meals, const QString& selectedKey, int target);
    // Skeleton rows instead of the meals, until the next setMeals.
    void showLoading();
    bool showsSkeleton() const { return m_skeleton != nullptr; }
    QString eyebrow() const;
    QList<DietTimelineRow*> rows() const { return m_rows; }
    DietTimelineRow* row(const QString& key) const;
    QWidget* addButton() const;
    // The places of the rows for meals, the selection and a target (the
    // total used for shares: the target, else the filled meals' kcal, at
    // least 1).
    static QList<DietTimelineRow::Place> placesFor(const QList<DietTimelineMeal>& meals, const QString& selectedKey,
                                                   int target);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuildRows();
    QList<DietTimelineMeal> m_meals;
    QString m_selected;
    int m_target;
    std::function<void(const QString&)> m_onSelect;
    std::function<void(QWidget*)> m_onAdd;
    QLabel* m_eyebrow;
    AppActionIconButton* m_add;
    QVBoxLayout* m_rowsBox;
    QList<DietTimelineRow*> m_rows;
    QList<Pressable*> m_presses;
    QWidget* m_skeleton = nullptr;
};
