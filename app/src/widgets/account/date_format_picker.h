#pragma once
// The date format control of the settings: one row per format with an
// example, and a note. Follows the date format preference.

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;
namespace core {
class Prefs;
}

class DateFormatPicker : public QWidget {
    Q_OBJECT
public:
    explicit DateFormatPicker(core::Prefs& prefs, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void refresh();
    void applyGaps();

    core::Prefs& m_prefs;
    QVBoxLayout* m_column;
    QList<QWidget*> m_rows;
    QLabel* m_note;
};
