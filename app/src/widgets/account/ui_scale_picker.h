#pragma once
// The UI scale control of the settings: one pill per step and a note.
// Follows the UI scale preference.

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class WrapLayout;
namespace core {
class Prefs;
}

class UiScalePicker : public QWidget {
    Q_OBJECT
public:
    explicit UiScalePicker(core::Prefs& prefs, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    core::Prefs& m_prefs;
    QVBoxLayout* m_column;
    WrapLayout* m_wrap;
    QList<QWidget*> m_pills;
    QLabel* m_note;
};
