#pragma once
// Small pieces the trainer library's forms share: a selectable picker row,
// the read-only field that shows a day's workout and opens the picker, the
// labelled one-line input, the minus / weeks / plus stepper, and the dialog
// that picks one of the trainer's workouts for a day (or rest).
//
//   const std::optional<QString> pick = co_await pickWorkoutDialog(this, workouts, currentId);
//   if (pick) week[day] = *pick == kRestPick ? QString() : *pick;

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QLineEdit;
namespace builder_paint {
class PaintedButton;
}

// What the workout picker answers when the trainer chose rest.
inline const QString kRestPick = QStringLiteral("__rest__");

// One row of a picker: leading view, title (accent while selected), optional
// subtitle. Tinted while selected, faintly while hovered; a click runs onTap.
class LibraryPickerRow : public QWidget {
    Q_OBJECT
public:
    LibraryPickerRow(QWidget* leading, const QString& title, const QString& subtitle, bool selected,
                     std::function<void()> onTap, QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    QString title() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    bool m_selected;
    bool m_hovered = false;
    QLabel* m_title;
    std::function<void()> m_onTap;
};

// A dense read-only input showing a day's workout ("Riposo", faded, for
// none) with a down chevron; a click opens the picker.
class LibraryDayPickerField : public QWidget {
    Q_OBJECT
public:
    LibraryDayPickerField(std::optional<QString> title, std::function<void()> onTap, QWidget* parent = nullptr);
    void setTitle(std::optional<QString> title);
    // What the field reads now.
    QString shownText() const;
    bool showsRest() const { return !m_title.has_value(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    std::optional<QString> m_title;
    std::function<void()> m_onTap;
    bool m_hovered = false;
};

// A caption over a one-line text input with a hint.
class LibraryInputField : public QWidget {
    Q_OBJECT
public:
    enum class Keyboard { text, number };
    LibraryInputField(const QString& label, const QString& hint, Keyboard keyboard = Keyboard::text,
                      QWidget* parent = nullptr);
    QLineEdit* input() const { return m_input; }
    QString text() const;
    void setText(const QString& text);

private:
    QLineEdit* m_input;
};

// A bordered pill: minus, the number of weeks (typed or stepped), the unit,
// plus. Reports whole numbers within [min, max] through onChanged, only when
// they differ from the value it shows; the parent passes the new value back
// with setValue.
class DurationWeeksStepper : public QWidget {
    Q_OBJECT
public:
    DurationWeeksStepper(int value, int min, int max, std::function<void(int)> onChanged, QWidget* parent = nullptr);
    void setValue(int value);
    int value() const { return m_value; }
    QLineEdit* field() const { return m_field; }
    builder_paint::PaintedButton* minusButton() const { return m_minus; }
    builder_paint::PaintedButton* plusButton() const { return m_plus; }
    QString unitText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void typed(const QString& text);
    void refresh();

    int m_value;
    int m_min;
    int m_max;
    std::function<void(int)> m_onChanged;
    QLineEdit* m_field;
    QLabel* m_unit;
    builder_paint::PaintedButton* m_minus;
    builder_paint::PaintedButton* m_plus;
};

// A scroll area that shows whatever lies under it (no frame, no fill of its own).
QScrollArea* clearScrollArea(QWidget* parent = nullptr);

// A small crescent: the mark of a rest day.
QWidget* restDayMark(const QColor& color, double size = 18, QWidget* parent = nullptr);

// The workouts whose title contains the query (any case); all for "".
QList<QJsonObject> workoutsMatching(const QList<QJsonObject>& workouts, const QString& query);

// "Scegli il workout": a search field, "Riposo", then the workouts. The
// chosen workout's id, kRestPick for rest, none when dismissed.
QCoro::Task<std::optional<QString>> pickWorkoutDialog(QWidget* context, QList<QJsonObject> workouts,
                                                      std::optional<QString> currentId);
