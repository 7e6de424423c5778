#pragma once
// A row of tabs that one widget paints (a client's "Allenamenti / Progresso /
// Note", the profile pages' tabs), as the keyboard and a screen reader use
// it: the row is one Tab stop (a click chooses without taking the focus),
// Left and Right (Home, End) choose the tab before or after, the focus ring
// goes around the chosen tab while the keyboard brought the focus, and a
// screen reader reads a tab list whose tabs are named by their labels, the
// chosen one selected and focused, each chosen through its "Press".
//
// A subclass says how many tabs there are, their names and boxes, which one
// is chosen and what choosing one does (what a tap on it does), and calls
// tabsChanged() after any of them changes. It paints the tabs; the ring is
// painted over them.

#include "widgets/kit_accessible.h"

#include <QWidget>

class PaintedTabBar : public QWidget, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    explicit PaintedTabBar(QWidget* parent = nullptr);

    virtual int tabCount() const = 0;
    virtual QString tabName(int tab) const = 0;
    // Where the tab is, in the widget (what a tap hits).
    virtual QRect tabBox(int tab) const = 0;
    virtual int chosenTab() const = 0;
    // What a tap on the tab does.
    virtual void chooseTab(int tab) = 0;

    // The tab under a point of the widget (-1: none).
    int tabAt(const QPoint& pos) const;

    QAccessible::Role accessibleContainerRole() const override { return QAccessible::PageTabList; }
    int accessibleItemCount() const override { return tabCount(); }
    Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;
    int accessibleFocusItem() const override { return chosenTab(); }

protected:
    // The names, boxes or the chosen tab changed: repaint and tell.
    void tabsChanged();
    // The ring's box around a tab and its corner radius (device px).
    virtual QRect focusBox(int tab) const { return tabBox(tab); }
    virtual double focusRadius() const;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
