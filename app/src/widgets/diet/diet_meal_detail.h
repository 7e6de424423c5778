#pragma once
// The pieces of a meal's panel in the diet tab: one food with its tick,
// macronutrient chips, kilocalories and energy split (DietFoodRow); the
// meal's total (DietMealTotal); the panel of an empty meal or day
// (DietMealEmpty); and the dashed "add" tile (DietDashedButton).

#include "icons/app_glyph.h"
#include "widgets/app_button.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class DietAnimatedValue;
class DietCheckMark;
class DietCountUp;
class DietMacroChip;
class DietMacroSplitBar;
class ElidedText;
class QLabel;

// A food of the meal: with a tick it is a check box for a screen reader
// (checked once eaten), else a push button; pressed, Return or Space run its tap.
class DietFoodRow : public KitPressable {
    Q_OBJECT
public:
    struct Values {
        QString name;
        QString detail;  // may be empty
        int kcal = 0;
        int protein = 0;
        int carbs = 0;
        int fat = 0;
        std::optional<bool> eaten;  // none: no tick at all
        bool busy = false;
        std::function<void()> onTap;  // none: not tappable
    };
    explicit DietFoodRow(Values values, QWidget* parent = nullptr);

    // A new eaten or busy state and tap action (the rest stays).
    void setState(std::optional<bool> eaten, bool busy, std::function<void()> onTap);
    const Values& values() const { return m_values; }
    bool isTappable() const { return m_values.onTap && !m_values.busy; }
    bool hasTick() const { return m_check != nullptr; }
    bool hasChips() const { return !m_chips.isEmpty(); }
    bool showsKcal() const { return m_kcal != nullptr; }
    QColor nameColor() const;
    DietCheckMark* checkMark() const { return m_check; }

    bool isActive() const override { return isTappable(); }
    QAccessible::Role accessibleRole() const override {
        return m_values.eaten ? QAccessible::CheckBox : QAccessible::Button;
    }
    std::optional<bool> accessibleChecked() const override { return m_values.eaten; }
    bool accessibleBusy() const override { return m_values.busy; }

protected:
    double focusRingRadius() const override { return 12; }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    Values m_values;
    DietCheckMark* m_check = nullptr;
    ElidedText* m_name = nullptr;
    QLabel* m_kcal = nullptr;
    QList<DietMacroChip*> m_chips;
    DietMacroSplitBar* m_split = nullptr;
    DietAnimatedValue* m_dim;
};

class DietMealTotal : public QWidget {
    Q_OBJECT
public:
    DietMealTotal(int kcal, int protein, int carbs, int fat, QWidget* parent = nullptr);
    DietCountUp* kcal() const { return m_kcal; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DietCountUp* m_kcal;
};

class DietMealEmpty : public QWidget {
    Q_OBJECT
public:
    DietMealEmpty(AppGlyph icon, QColor color, const QString& title, const QString& message, QList<QWidget*> actions,
                  QWidget* parent = nullptr);
    QString title() const { return m_title; }
    QString message() const { return m_message; }

private:
    QString m_title;
    QString m_message;
};

// A full-width tile outlined with dashes, holding an icon and a label; it
// presses (scale 0.99) and runs its action.
QWidget* dietDashedButton(AppGlyph icon, const QString& label, std::function<void()> onTap);
