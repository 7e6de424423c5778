#pragma once
// The tab row of the profile pages: equal tabs showing an icon of the set
// ("grid-3x3", "image" …) or a label, the selected one in the accent colour
// over an accent underline, the others in the secondary colour; a hairline
// under the row. Used by the public profile's post tabs, the follow lists
// and the trainer's client lists. Assistive technology sees a labelled row as
// a tab list, each tab named by its label and pressed as a click on it does
// (an icon row tells nothing of its own: its icons carry no text).

#include "widgets/kit_accessible.h"

#include <QString>
#include <QStringList>
#include <QColor>
#include <QWidget>
#include <functional>

class ProfileTabStrip : public QWidget, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    struct Options {
        bool icons = false;          // the items are icon names, else labels
        double height = 44;          // logical px
        double underline = 2;        // logical px
        double textSize = 14;        // labels
        double iconSize = 22;
        QColor accent;               // the selected tab's ink and underline (invalid: the app's accent)
    };
    ProfileTabStrip(QStringList items, int selected, std::function<void(int)> onSelect, Options options,
                    QWidget* parent = nullptr);

    int selected() const { return m_selected; }
    void setSelected(int index);
    void setItems(QStringList items);
    const QStringList& items() const { return m_items; }
    // The box of a tab, for tests that click it.
    QRect tabRect(int index) const;

    QSize sizeHint() const override;

    QAccessible::Role accessibleContainerRole() const override { return QAccessible::PageTabList; }
    int accessibleItemCount() const override;
    Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStringList m_items;
    int m_selected;
    std::function<void(int)> m_onSelect;
    Options m_options;
};
