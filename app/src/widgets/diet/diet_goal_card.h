#pragma once
// The day goal card of the diet tab (a ring of the day's kilocalories
// against the target, what is left or over, the percent and one line per
// macronutrient; in targets-only mode the diet's daily targets and their
// energy split) and the eaten toggle of a meal.

#include <QColor>
#include <algorithm>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class DietAnimatedValue;
class DietCountUp;
class DietMacroBar;
class DietRing;
class Pressable;
class QLabel;
class QVBoxLayout;
struct DietRingSegment;

struct DietMacroAmount {
    int eaten = 0;
    int target = 0;  // below 1: no target
    // What is left of the target, never below 0.
    qint64 remaining() const { return std::max<qint64>(0, qint64(target) - qint64(eaten)); }
    bool operator==(const DietMacroAmount&) const = default;
};

class DietGoalCard : public QWidget {
    Q_OBJECT
public:
    struct Values {
        int eatenKcal = 0;
        int targetKcal = 0;
        DietMacroAmount protein;
        DietMacroAmount carbs;
        DietMacroAmount fat;
        bool targetsOnly = false;
        bool operator==(const Values&) const = default;
    };
    struct Form {
        bool compact = false;
        bool fill = false;  // the ring row takes the card's remaining height
    };
    DietGoalCard(Values values, Form form, QWidget* parent = nullptr);
    ~DietGoalCard() override;

    // New values; the numbers, ring and bars run on from what they show.
    void setValues(const Values& values);
    const Values& values() const { return m_values; }

    // What the card says (as a person reads it).
    qint64 headlineNumber() const;
    QString headlineText() const;
    QString eyebrowText() const;
    bool headlineIsOver() const;
    bool showsPercent() const;
    int percent() const;
    QString ringCaption() const;
    // The ring's segments in targets-only mode (protein, carbs, fat energy shares).
    static QList<DietRingSegment> segments(const Values& values);
    DietRing* ring() const { return m_ring; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Line;
    void refresh();
    Values m_values;
    Form m_form;
    QLabel* m_eyebrow;
    DietCountUp* m_headline;
    QLabel* m_headlineText;
    QWidget* m_pill;
    DietRing* m_ring;
    DietCountUp* m_ringKcal;
    QLabel* m_ringCaption;
    QList<Line*> m_lines;
};

// The pill that marks the shown meal eaten or not: a tick and "Mangiato";
// filled green when eaten, a faint green outline otherwise. While busy it
// takes no taps and its look stays.
class DietEatenToggle : public QWidget {
    Q_OBJECT
public:
    DietEatenToggle(bool eaten, bool busy, std::function<void()> onTap, QWidget* parent = nullptr);
    void setState(bool eaten, bool busy);
    bool isEaten() const { return m_eaten; }
    bool isBusy() const { return m_busy; }
    // The look shown now: 0 not eaten … 1 eaten.
    double look() const;
    QSize sizeHint() const override;

private:
    class Pill;
    bool m_eaten;
    bool m_busy;
    std::function<void()> m_onTap;
    Pressable* m_press;
    Pill* m_pill;
    DietAnimatedValue* m_look;
};
