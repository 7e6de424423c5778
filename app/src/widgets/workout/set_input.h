#pragma once
// The text inputs of the workout player. SetInput: one line, centred, for a
// set's reps, weight, duration or distance; in range mode it takes only
// digits, ".", "," and "-" and offers a small "−" button while focused, so a
// range such as 12-10-8 can be typed without a minus key. CardioInput: a
// caption over a larger bold field. Both keep the user's typing: a value
// given again replaces the text only when it differs from the last value
// given and from the text being edited.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class GlyphButton;

class SetInput : public QWidget {
    Q_OBJECT
public:
    SetInput(const QString& value, const QString& hint, bool rangeMode, QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setHint(const QString& hint);
    void setInputEnabled(bool enabled);
    QString text() const;
    QLineEdit* editor() const { return m_edit; }
    bool dashShown() const;
    // Adds "-" unless the text is empty or already ends with one.
    void appendDash();

Q_SIGNALS:
    void edited(const QString& text);
    void focused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();
    void refreshDash();

    QLineEdit* m_edit;
    GlyphButton* m_dash = nullptr;
    QString m_given;
    bool m_rangeMode;
    bool m_hasFocus = false;
};

class CardioInput : public QWidget {
    Q_OBJECT
public:
    CardioInput(const QString& label, const QString& value, QWidget* parent = nullptr);
    void setValue(const QString& value);
    QLineEdit* editor() const { return m_edit; }

Q_SIGNALS:
    void edited(const QString& text);
    void focused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_caption;
    QLineEdit* m_edit;
    QString m_given;
};

// The style of the player's fields (base, bold, height in logical px).
QString workoutFieldStyle(double fontSize, int weight);
