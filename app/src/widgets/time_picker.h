#pragma once
// The program's time picker: a small dialog with two large keyboard fields
// (hours and minutes, 24-hour form) instead of a clock dial. The focus moves
// by itself, so "1830" followed by Enter gives 18:30.

#include <QDialog>
#include <QTime>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

// One of the two fields: a 112 x 80 box with a two-digit input and a label below.
class TimeField : public QWidget {
    Q_OBJECT
public:
    TimeField(const QString& label, int max, QWidget* parent = nullptr);

    QLineEdit* input() const { return m_input; }
    // Empty counts as 0; otherwise the number when it lies in 0..max.
    std::optional<int> value() const;
    bool isValid() const { return value().has_value(); }
    bool hasInputFocus() const;
    // The border painted now: 2 px danger when invalid, else 1 px.
    double borderWidth() const;
    QColor borderColor() const;
    QColor fillColor() const;
    void applyLook();

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* event) override;

private:
    QLineEdit* m_input;
    QLabel* m_label;
    QWidget* m_box;
    int m_max;
};

class AppTimePickerDialog : public QDialog {
    Q_OBJECT
public:
    AppTimePickerDialog(QTime initial, const QString& helpText = QString(), QWidget* parent = nullptr);

    TimeField* hourField() const { return m_hour; }
    TimeField* minuteField() const { return m_minute; }
    // Both fields valid.
    bool isTimeValid() const;
    // The time chosen (set when the dialog was submitted), none otherwise.
    std::optional<QTime> chosenTime() const { return m_result; }
    // Closes with the time when both fields are valid; otherwise nothing.
    void submit();
    // Whole hours only: the minutes stay 00 and cannot be changed, Enter in
    // the hour field submits.
    void setWholeHours(bool wholeHours);
    bool wholeHours() const { return m_wholeHours; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusField(TimeField* field);
    void onHourEdited(const QString& text);
    void onFocusChanged(TimeField* field, bool focused);
    void refresh();

    TimeField* m_hour;
    TimeField* m_minute;
    QLabel* m_heading;
    QLabel* m_error;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    std::optional<QTime> m_result;
    bool m_shownOnce = false;
    bool m_wholeHours = false;
};

// Asks for a time of day; none when the dialog is closed any other way than
// by submitting (Annulla, Escape, a click outside it).
QCoro::Task<std::optional<QTime>> showAppTimePicker(QWidget* context, QTime initial,
                                                    const QString& helpText = QString());
// The same dialog for a whole hour (0..23): the minutes show 00 and are fixed.
QCoro::Task<std::optional<int>> showAppHourPicker(QWidget* context, int initialHour,
                                                  const QString& helpText = QString());
