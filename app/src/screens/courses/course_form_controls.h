#pragma once
// The small controls of the course screens (the course form, the exercise
// picker, and the course and lesson views that show a course's type): each
// shows the values its caller gives and reports a press or a change through
// a callback, so the caller redraws it. Selected looks are an accent fill
// with white content; unselected ones a plain surface with a hairline border.

#include "config/course_icons.h"
#include "widgets/app_button.h"

#include <QColor>
#include <QLayout>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPainter;
class QRectF;
class QVBoxLayout;

// A row of a leading part (a title) and a trailing part (buttons, a
// stepper): side by side when both fit at their preferred widths, else the
// trailing part on a line of its own under the lead, at the right edge. The
// lead is a widget or a layout (added first), the trailing part a widget.
class CourseFitRow : public QLayout {
public:
    explicit CourseFitRow(double gap = 8);
    ~CourseFitRow() override;
    void setLead(QLayout* lead);
    void setLead(QWidget* lead);
    void setTrail(QWidget* trail);
    // True when lead and trail share one line at this width.
    bool fitsOnOneLine(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    QLayoutItem* m_lead = nullptr;
    QLayoutItem* m_trail = nullptr;
    int m_gap;
};

// A rounded box with a fill and an outline (none when `border` is
// transparent), painted from an image kept per look and size: the form's
// pills, chips, fields and cards repaint as copies instead of paths.
void paintCourseBox(QPainter& p, const QRectF& box, double radius, const QColor& fill, const QColor& border, double borderWidth = 1);

// A course type's icon: its stroke asset tinted with the colour, or the
// custom type's icon, in a square of the size.
class CourseTypeIcon : public QWidget {
public:
    CourseTypeIcon(CourseType type, double size, QColor color, QWidget* parent = nullptr);
    void setType(const CourseType& type);
    void setColor(const QColor& color);
    QSize sizeHint() const override;
    static void paintType(QPainter& p, const QRectF& box, const CourseType& type, const QColor& color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CourseType m_type;
    double m_size;
    QColor m_color;
};

// A selectable pill: a course type (its icon and label), a weekday, a
// repetition chip; or a toggle (success green when on), or a small action
// pill tinted with a colour (inert without an action).
// A pill with a label. The select look (type, day and repetition choices)
// may be narrowed by its row; the toggle and action looks (buttons and
// counts) keep their width, so their labels never elide.
class CoursePill : public KitPressable {
    Q_OBJECT
public:
    enum class Look { select, toggle, action };
    CoursePill(const QString& label, bool selected, std::function<void()> onTap, Look look = Look::select,
               QWidget* parent = nullptr);
    void setLabel(const QString& label);
    QString label() const { return m_label; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setType(std::optional<CourseType> type);  // a type pill's icon
    void setTint(const QColor& color);              // the action look's colour
    void setFixedPillHeight(double height);
    void setMuted(bool muted);
    void setAction(std::function<void()> onTap);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_label;
    bool m_selected;
    Look m_look;
    std::optional<CourseType> m_type;
    QColor m_tint;
    double m_height = 32;
    bool m_muted = false;
};

// Minus, the formatted value, plus. Minus is active while the value is above
// the minimum, plus while it is below the maximum; a press reports the value
// plus or minus the step, clamped. The stepper never changes its own value.
class CourseNumberStepper : public QWidget {
    Q_OBJECT
public:
    struct Config {
        int value = 0;
        int step = 1;
        int min = 0;
        int max = 100;
        std::function<QString(int)> format;
        std::function<void(int)> onChange;
        bool compact = false;
    };
    explicit CourseNumberStepper(Config config, QWidget* parent = nullptr);
    void setValue(int value);
    int value() const { return m_config.value; }
    QString shownText() const;
    bool minusActive() const { return m_config.value > m_config.min; }
    bool plusActive() const { return m_config.value < m_config.max; }
    void pressMinus();
    void pressPlus();
    KitPressable* minusButton() const { return m_minus; }
    KitPressable* plusButton() const { return m_plus; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    Config m_config;
    KitPressable* m_minus;
    KitPressable* m_plus;
};

// The start time: a clock and the text in bold ("--:--" when empty); a tap
// opens the 24-hour picker on that time (09:00 when it does not read) and
// writes the picked time back as "HH:MM".
class CourseTimeField : public KitPressable {
    Q_OBJECT
public:
    CourseTimeField(QString text, std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QString shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> pick();
    QString m_text;
    std::function<void(const QString&)> m_onChanged;
};

// The custom type's icons as 44 × 44 tiles in table order; the tile of the
// selected key is accent-tinted (none when the key is not in the table).
class CourseIconGrid : public QWidget {
    Q_OBJECT
public:
    CourseIconGrid(QString selectedKey, std::function<void(const QString&)> onSelect, QWidget* parent = nullptr);
    void setSelectedKey(const QString& key);
    QString selectedKey() const { return m_selected; }
    // The tile of a key (tests and keyboard users), none for a key not in the table.
    KitPressable* tileOf(const QString& key) const;

private:
    QString m_selected;
    std::function<void(const QString&)> m_onSelect;
    QList<KitPressable*> m_tiles;
};

// A bordered card: the icon and the title in capitals in the colour, an
// optional trailing control, and the body under them.
class CourseRightCard : public QWidget {
public:
    CourseRightCard(const QString& title, AppGlyph icon, QColor color, QWidget* trailing = nullptr, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return m_body; }
    void setTitle(const QString& title);
    QString title() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* m_title;
    QVBoxLayout* m_body;
};

// One chosen exercise: its position badge, the name on one line and a remove button.
class CourseExerciseChip : public QWidget {
public:
    CourseExerciseChip(int position, const QString& name, QColor color, std::function<void()> onRemove, QWidget* parent = nullptr);
    QString name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_name;
};

// A full-width outlined button with an add icon and a label.
class CourseOutlineButton : public KitPressable {
public:
    CourseOutlineButton(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_label;
};

// Captions shown in capitals: a section's (larger, widely spaced) and a field's.
QLabel* courseSectionLabel(const QString& text, QWidget* parent = nullptr);
QLabel* courseMicroLabel(const QString& text, QWidget* parent = nullptr);
