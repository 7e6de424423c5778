#pragma once
// Two small painted controls of the kit: AppSwitch, the on/off pill of
// settings rows (click, Space or Enter flips it and reports the new value;
// the shown value changes only when the owner sets it, so a refused change
// never shows as made), KitSpinner, the turning arc shown in place of a
// control while its request runs, and KitLinearProgress, the thin line that
// runs under a field while its results load.

#include "widgets/app_button.h"

#include <QColor>
#include <QWidget>
#include <functional>

class AppLoop;

class AppSwitch : public QWidget {
    Q_OBJECT
public:
    explicit AppSwitch(bool on = false, QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    // Called with the value a press asks for; without it a press flips the switch itself.
    void setOnToggled(std::function<void(bool)> onToggled) { m_onToggled = std::move(onToggled); }
    // What a click or Space does.
    void toggle();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_on = false;
    std::function<void(bool)> m_onToggled;
};

// A tappable row or card: a rounded fill (and optional border) that lightens
// on hover; its press action runs on a click, Enter or Space, with the kit's
// focus ring. The children lay out inside it.
class KitTapRow : public KitPressable {
    Q_OBJECT
public:
    explicit KitTapRow(std::function<void()> onPressed = {}, QWidget* parent = nullptr);
    void setLook(const QColor& fill, const QColor& border = QColor(), double radius = 14);

protected:
    void paintEvent(QPaintEvent*) override;
    double focusRingRadius() const override { return m_radius; }

private:
    QColor m_fill;
    QColor m_border;
    double m_radius = 14;
};

// A row or chip of a one-of-several choice (a kind of network, a facility):
// a radio button for assistive technology, checked while it is the chosen
// one. As on the desktop, the rows with the same parent are one group: Tab
// stops only at the checked row (at the first when none is), the arrow keys
// choose the row before or after it and take the focus there (stopping at
// the ends), Space or Enter chooses the row. A choice that builds the rows
// anew leaves the focus on the newly checked row (once it shows).
class KitRadioRow : public KitTapRow {
    Q_OBJECT
public:
    explicit KitRadioRow(bool checked, std::function<void()> onChosen = {}, QWidget* parent = nullptr);

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);

    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
    std::optional<bool> accessibleChecked() const override { return m_checked; }

    // The shown rows of `parent`'s group in reading order.
    static QList<KitRadioRow*> group(QWidget* parent);
    // Names the group whose rows `parent` holds ("Struttura", "Rete"): a
    // screen reader finds `parent` as a grouping of that name and reads it
    // with each row.
    static void nameGroup(QWidget* parent, const QString& name);
    // The name of this row's group (empty: none given).
    QString groupName() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Tab reaches the checked row of the group only.
    static void settleTabStops(QWidget* parent);
    // After a choice: the focus on the group's checked row.
    static void focusChecked(QWidget* parent);

    bool m_checked;
};

// The grab handle on top of a bottom sheet (36 × 4, ink at 15 %).
QWidget* kitGrabHandle();

class KitSpinner : public QWidget {
    Q_OBJECT
public:
    explicit KitSpinner(double size = 18, QColor color = QColor(), double stroke = 2, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    double m_size;
    QColor m_color;  // invalid: the accent colour
    double m_stroke;
    AppLoop* m_loop;
};

// A thin full-width line with a segment of the accent colour sweeping across
// it, for work of unknown length (stands still when motion is off).
class KitLinearProgress : public QWidget {
    Q_OBJECT
public:
    explicit KitLinearProgress(double height = 3, QColor color = QColor(), QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    double m_height;
    QColor m_color;  // invalid: the accent colour
    AppLoop* m_loop;
};
