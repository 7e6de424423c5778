#pragma once
// The accent colour control of the settings: a title, the current colour's
// name and one round swatch per palette entry. Follows the accent preference.

#include <QList>
#include <QWidget>

class QLabel;
namespace core {
class Prefs;
}

class AccentColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit AccentColorPicker(core::Prefs& prefs, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    core::Prefs& m_prefs;
    QLabel* m_title;
    QLabel* m_current;
    QList<QWidget*> m_swatches;
};
