#pragma once
// The kit's painted controls as assistive technology (a screen reader, an
// AT-SPI driven test) sees them: every KitPressable (the kit's buttons, rows,
// tabs and chips) and every AppSwitch has a role, a name, a state and a
// press action, through one QAccessible factory, installed as the program's
// application object is made (and by the controls, for a program without
// it). Painting and behaviour are the controls' own.
//
// - Role: the control's accessibleRole() (a push button unless it says
//   otherwise: a tab, a link, a check box); a switch is a check box.
// - Name: the accessible name when one is set, else the control's own
//   label (accessibleLabel(): a button's text, an icon button's tip), else
//   the visible text of its child labels.
// - State: focusable, focused, disabled (no press action, or busy), checked
//   for the controls that carry an on/off value, busy while a request runs.
// - Actions: "Press" (and "Toggle" for a switch) do what a click does.
// - Under a shown modal layer (OverlayHost::isCovered) none of them, nor
//   Qt's own controls there, can be pressed, toggled or typed into.

#include "icons/app_glyph.h"

#include <QAccessible>
#include <QRect>
#include <QString>

#include <optional>

class QWidget;

namespace kit_accessible {

// A widget that paints items of its own (a list's rows, a calendar's days, a
// chart's points) and inherits this: assistive technology sees each item as
// a child of the widget with its role, name and place, the pressable ones
// with a "Press" action that does what a click on the item does. The widget
// is told as `containerRole()`. Call itemsChanged(widget) after the items
// change (their number, names or places).
class PaintedItems {
public:
    struct Item {
        QString name;
        QRect rect;  // in the widget's coordinates
        QAccessible::Role role = QAccessible::ListItem;
        bool pressable = false;
        bool selected = false;          // the current row
        std::optional<bool> checked;    // a radio button's or a tick's state
        bool enabled = true;            // false: shown but not offered (a date out of range)
    };
    PaintedItems();
    virtual ~PaintedItems() = default;
    virtual QAccessible::Role accessibleContainerRole() const { return QAccessible::List; }
    virtual int accessibleItemCount() const = 0;
    virtual Item accessibleItem(int index) const = 0;
    virtual void pressAccessibleItem(int /*index*/) {}
    // The item the keyboard is on while the widget has the focus (-1: none),
    // what a screen reader reads as focused.
    virtual int accessibleFocusItem() const { return -1; }
    // The widget itself as a control (a drop-down): its name when it has no
    // accessible name of its own, its value, and its actions ("Press",
    // "ShowMenu" …) with the keys that do them; none by default.
    virtual QString accessibleContainerName() const { return {}; }
    virtual QString accessibleContainerValue() const { return {}; }
    virtual QStringList accessibleContainerActions() const { return {}; }
    virtual void doAccessibleContainerAction(const QString& /*action*/) {}
    virtual QStringList accessibleContainerKeys(const QString& /*action*/) const { return {}; }
};
// The part that every accessible item without an object or children of its
// own shares (a painted row, a chip of a painted flow, a row of a covered
// list): no object, no children, no focus child, and a text that is read,
// never written. The item gives its window, parent, text, place, role and
// state.
class ChildlessItem : public QAccessibleInterface {
public:
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
};

// Tells assistive technology that a PaintedItems widget's items changed.
void itemsChanged(QWidget* widget);
// Tells assistive technology that the keyboard moved to another item
// (accessibleFocusItem()) and that the selection changed.
void focusItemChanged(QWidget* widget);

// A widget with this property true is told as a grouping named by its
// accessible name (KitRadioRow::nameGroup sets it).
inline constexpr const char* kGroupingProperty = "_movara_accessible_grouping";

// Installs the factory (once; the controls call it themselves).
void install();

// A modal layer was shown or went (widgets/overlay_host calls it): Qt's own
// controls that it now covers or uncovers are told as disabled or enabled
// again. Text fields and text boxes, buttons and ticks, sliders and scroll
// bars, and the lists whose rows open keep one interface for their life,
// read-only while covered; the others (drop-downs, number boxes, tool
// buttons with a menu, other lists) get their interface made again, a
// read-only one while covered and Qt's own after.
void coverChanged();

// A painted control of a feature folder that is not a KitPressable (a
// record's header action, a painted chip) told to assistive technology as a
// push button called `name`: its "Press" action calls the widget's
// invokable activate(). Disabled while the widget is disabled or takes no
// focus. Call it once, when the control is made; `name` may change later
// through setAccessibleName.
void markPressable(QWidget* control, const QString& name);
// The same without a name of its own (it reads its labels), switched on and
// off as the control gains and loses its press (a TintedBox's tap).
void setPressable(QWidget* control, bool pressable);
// The on/off state of such a control (or of a KitPressable that does not
// tell its own) that carries one (a chosen chip, a picked card, a meal
// marked eaten): told as checkable and checked. None: it has no such state.
void setPressableChecked(QWidget* control, std::optional<bool> checked);

// For a pressable (a KitPressable, or a control marked as one) that is one
// tab of a row of tabs (or of a one-of-several switch shown as tabs): told as
// a page tab, selected while it is the chosen one; the chosen tab stays
// enabled (pressing it again does nothing) even where its press is taken
// away while it is chosen. None: not a tab.
void setPressableTab(QWidget* control, std::optional<bool> selected);
// For a pressable that opens one of a set of pages (a side bar's entry):
// keeps its role, and the entry of the page shown is read as selected (and
// stays enabled, as the chosen tab does). None: it opens no page of a set.
void setPressableCurrent(QWidget* control, std::optional<bool> current);
// The widget that holds such tabs: told as a tab list named `name`.
void markTabList(QWidget* row, const QString& name = QString());

// For a pressable (a KitPressable, or a control marked as one) that folds
// and unfolds a part of the page (a panel's header): told as expandable,
// expanded while the part shows. None: it folds nothing.
void setPressableExpanded(QWidget* control, std::optional<bool> expanded);

// The visible text of a widget's child labels (labels, elided texts, the
// names of other children that are not controls of their own), in reading
// order, joined with ", "; a text repeated right after itself is said once.
QString childText(const QWidget* widget);

// For a control that sits in a row beside its label (a switch): the text of
// its parent's other labels.
QString siblingText(const QWidget* widget);

// What an icon means, as a button made of it alone is named when it has no
// tip ("Chiudi" for the close cross, "Elimina" for the bin); empty for an
// icon without a meaning of its own.
QString glyphMeaning(const AppGlyph& glyph);

}  // namespace kit_accessible
