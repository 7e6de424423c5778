#include "widgets/kit_accessible.h"

#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/tinted_box.h"
#include "l10n/app_lang.h"
#include "widgets/elided_label.h"
#include "widgets/elided_text.h"
#include "widgets/overlay_host.h"
#include "widgets/painted_list_setup.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QTableView>
#include <QTreeView>
#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QValidator>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QMenu>
#include <QWidget>
#include <QWindow>
#include <QTextDocumentFragment>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kit_accessible {

namespace {

QString plain(const QLabel* label) {
    // A label cut to its width is read whole.
    if (auto* elided = qobject_cast<const ElidedLabel*>(label)) return elided->fullText().simplified();
    const QString text = label->text();
    if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(text)) return text.simplified();
    return QTextDocumentFragment::fromHtml(text).toPlainText().simplified();
}

// A child that is a control of its own (it gets its own name): not read as the parent's text.
bool isControl(const QWidget* widget) {
    return qobject_cast<const KitPressable*>(widget) || qobject_cast<const AppSwitch*>(widget) ||
           (widget->focusPolicy() & Qt::TabFocus);
}

void collect(const QWidget* widget, QStringList& out, int depth) {
    if (depth > 4) return;
    QList<const QWidget*> children;
    for (QObject* child : widget->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isHidden()) children << w;
    // Reading order: top to bottom, then left to right.
    std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
        if (a->y() != b->y()) return a->y() < b->y();
        return a->x() < b->x();
    });
    for (const QWidget* child : std::as_const(children)) {
        if (isControl(child)) continue;
        QString text = child->accessibleName();
        if (text.isEmpty()) {
            if (auto* label = qobject_cast<const QLabel*>(child)) text = plain(label);
            else if (auto* elided = qobject_cast<const ElidedText*>(child)) text = elided->text().simplified();
            // A painted text of its own kind that says what it shows (a "text" property).
            else if (const QVariant shown = child->property("text"); shown.typeId() == QMetaType::QString)
                text = shown.toString().simplified();
        }
        if (!text.isEmpty()) {
            out << text;
            continue;
        }
        collect(child, out, depth + 1);
    }
}

// A press asked through the accessibility bridge runs once the call has
// returned, as Qt's own buttons do: a press that opens a modal dialog (a file
// picker) runs the dialog's event loop inside it, and the screen reader that
// asked would get no answer until the dialog closed. A control gone by then
// is not pressed.
void pressAfterTheCall(QWidget* control, void (*press)(QWidget*)) {
    QMetaObject::invokeMethod(control, [control, press] { press(control); }, Qt::QueuedConnection);
}

const char* const kMarkedPressable = "_movara_accessible_pressable";
const char* const kMarkedChecked = "_movara_accessible_checked";
const char* const kMarkedExpanded = "_movara_accessible_expanded";
const char* const kMarkedTab = "_movara_accessible_tab";
const char* const kTabListProperty = "_movara_accessible_tab_list";

const char* const kMarkedCurrent = "_movara_accessible_current";

// What setPressableTab said of a control: a tab, chosen or not.
std::optional<bool> tabSelected(const QWidget* control) {
    const QVariant tab = control->property(kMarkedTab);
    return tab.isValid() ? std::optional<bool>(tab.toBool()) : std::nullopt;
}

// A tab, or the entry of a page of a set (setPressableCurrent): chosen or not.
std::optional<bool> chosenOfSet(const QWidget* control) {
    if (const std::optional<bool> tab = tabSelected(control)) return tab;
    const QVariant current = control->property(kMarkedCurrent);
    return current.isValid() ? std::optional<bool>(current.toBool()) : std::nullopt;
}

// A tab's state (and a page entry's): selectable, selected while chosen, and
// not disabled for want of a press while chosen.
void addTab(const QWidget* control, QAccessible::State& s) {
    const std::optional<bool> selected = chosenOfSet(control);
    if (!selected) return;
    s.selectable = true;
    s.selected = *selected;
    s.checkable = false;
    s.checked = false;
    if (*selected && control->isEnabled() && !OverlayHost::isCovered(control)) s.disabled = false;
}

// What setPressableExpanded said of a control: expandable, and expanded or not.
void addExpanded(const QWidget* control, QAccessible::State& s) {
    if (const QVariant expanded = control->property(kMarkedExpanded); expanded.isValid()) {
        s.expandable = true;
        s.expanded = expanded.toBool();
        s.collapsed = !expanded.toBool();
    }
}

// A KitPressable: its role, name, state and press action.
class PressableAccessible : public QAccessibleWidget {
public:
    explicit PressableAccessible(KitPressable* control) : QAccessibleWidget(control, control->accessibleRole()) {}

    KitPressable* control() const { return static_cast<KitPressable*>(widget()); }

    QAccessible::Role role() const override { return tabSelected(control()) ? QAccessible::PageTab : control()->accessibleRole(); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            if (!control()->accessibleName().isEmpty()) return control()->accessibleName();
            QString name = control()->accessibleLabel();
            if (name.isEmpty()) name = childText(control());
            if (name.isEmpty()) name = control()->toolTip();
            return name;
        }
        if (t == QAccessible::Description) {
            if (const QString own = control()->accessibleDescription(); !own.isEmpty()) return own;
            const QString tip = control()->toolTip();
            if (!tip.isEmpty() && tip != text(QAccessible::Name)) return tip;
            // A row of a named one-of-several choice is read with its group's name.
            if (auto* row = qobject_cast<KitRadioRow*>(control())) return row->groupName();
            return {};
        }
        return QAccessibleWidget::text(t);
    }

    // Under a menu or a sheet it cannot be pressed (it keeps its look).
    bool pressable() const { return control()->isActive() && !OverlayHost::isCovered(control()); }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (!pressable()) s.disabled = true;
        if (control()->accessibleBusy()) s.busy = true;
        if (const auto checked = control()->accessibleChecked()) {
            s.checkable = true;
            s.checked = *checked;
        } else if (const QVariant marked = control()->property(kMarkedChecked); marked.isValid()) {
            // An on/off value told from outside (setPressableChecked).
            s.checkable = true;
            s.checked = marked.toBool();
        }
        addExpanded(control(), s);
        addTab(control(), s);
        return s;
    }

    // The chosen tab is pressed as the others are (again: nothing happens).
    bool chosenTab() const {
        return chosenOfSet(control()).value_or(false) && control()->isEnabled() && !OverlayHost::isCovered(control());
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (pressable() || chosenTab()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        if (name == pressAction()) {
            if (!pressable()) return;
            pressAfterTheCall(control(), [](QWidget* w) {
                auto* c = static_cast<KitPressable*>(w);
                if (c->isActive() && !OverlayHost::isCovered(c)) c->activate();
            });
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction()) return {QStringLiteral("Return"), QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

// An AppSwitch: a check box named by the row it sits in.
class SwitchAccessible : public QAccessibleWidget {
public:
    explicit SwitchAccessible(AppSwitch* control) : QAccessibleWidget(control, QAccessible::CheckBox) {}

    AppSwitch* control() const { return static_cast<AppSwitch*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            if (!control()->accessibleName().isEmpty()) return control()->accessibleName();
            const QString row = siblingText(control());
            return row.isEmpty() ? control()->toolTip() : row;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = control()->isOn();
        if (OverlayHost::isCovered(control())) s.disabled = true;
        return s;
    }

    bool togglable() const { return control()->isEnabled() && !OverlayHost::isCovered(control()); }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (togglable()) names = QStringList{toggleAction(), pressAction()} + names;
        return names;
    }

    void doAction(const QString& name) override {
        if (name == toggleAction() || name == pressAction()) {
            if (togglable()) control()->toggle();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == toggleAction() || name == pressAction()) return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

// Does what a click on a marked control does: its invokable activate(),
// else a click of the left button at its centre (a control of a screen's
// own drawn by hand, run by its mouse handlers).
void activateMarked(QWidget* w) {
    if (w->metaObject()->indexOfMethod("activate()") >= 0) {
        QMetaObject::invokeMethod(w, "activate");
        return;
    }
    const QPointF centre = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(centre);
    QPointer<QWidget> guard(w);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    if (!guard) return;
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// A widget marked with markPressable (a tappable TintedBox too): a push
// button pressed through its activate(), named by its accessible name or
// else by its labels. Unmarked again (a box whose tap was taken away), it is
// a plain container.
class MarkedPressableAccessible : public QAccessibleWidget {
public:
    explicit MarkedPressableAccessible(QWidget* control) : QAccessibleWidget(control, QAccessible::Button) {}

    bool marked() const { return widget()->property(kMarkedPressable).toBool(); }
    bool active() const {
        return marked() && widget()->isEnabled() && (widget()->focusPolicy() & Qt::TabFocus) && !OverlayHost::isCovered(widget());
    }

    QAccessible::Role role() const override {
        if (!marked()) return QAccessible::Client;
        return tabSelected(widget()) ? QAccessible::PageTab : QAccessible::Button;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && marked() && widget()->accessibleName().isEmpty()) {
            const QString shown = childText(widget());
            return shown.isEmpty() ? widget()->toolTip() : shown;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (marked() && !active()) s.disabled = true;
        if (const QVariant checked = widget()->property(kMarkedChecked); marked() && checked.isValid()) {
            s.checkable = true;
            s.checked = checked.toBool();
        }
        if (marked()) {
            addExpanded(widget(), s);
            addTab(widget(), s);
        }
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        const bool chosenTab = marked() && chosenOfSet(widget()).value_or(false) && widget()->isEnabled() && !OverlayHost::isCovered(widget());
        if (active() || chosenTab) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        if (name == pressAction()) {
            if (active()) pressAfterTheCall(widget(), [](QWidget* w) {
                if (w->property(kMarkedPressable).toBool() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                    !OverlayHost::isCovered(w))
                    activateMarked(w);
            });
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction()) return {QStringLiteral("Return"), QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

// A painted text (ElidedText): a label read by its whole text, also where
// the picture cuts it with "…" (a long address, a long name).
class ElidedTextAccessible : public QAccessibleWidget {
public:
    explicit ElidedTextAccessible(ElidedText* text) : QAccessibleWidget(text, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const ElidedText*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// One painted item of a PaintedItems widget: read live from the widget, so
// it stays right while the item at its index changes; invalid once the
// widget is gone or has fewer items.
class PaintedItemAccessible : public ChildlessItem, public QAccessibleActionInterface {
public:
    PaintedItemAccessible(QWidget* widget, int index) : m_widget(widget), m_index(index) {}

    PaintedItems* items() const { return m_widget ? dynamic_cast<PaintedItems*>(m_widget.data()) : nullptr; }
    std::optional<PaintedItems::Item> item() const {
        PaintedItems* source = items();
        if (!source || m_index >= source->accessibleItemCount()) return std::nullopt;
        return source->accessibleItem(m_index);
    }

    bool isValid() const override { return item().has_value(); }
    QWindow* window() const override {
        return m_widget && m_widget->window() ? m_widget->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override { return m_widget ? QAccessible::queryAccessibleInterface(m_widget.data()) : nullptr; }

    QString text(QAccessible::Text t) const override {
        const auto shown = item();
        return shown && t == QAccessible::Name ? shown->name : QString();
    }

    QRect rect() const override {
        const auto shown = item();
        if (!shown || !m_widget) return {};
        return QRect(m_widget->mapToGlobal(shown->rect.topLeft()), shown->rect.size());
    }

    QAccessible::Role role() const override {
        const auto shown = item();
        return shown ? shown->role : QAccessible::NoRole;
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        const auto shown = item();
        if (!shown || !m_widget) {
            s.invalid = true;
            return s;
        }
        if (!m_widget->isVisible()) s.invisible = true;
        // Out of the widget's visible part (a list scrolled away): off screen.
        if (!m_widget->visibleRegion().intersects(shown->rect)) s.offscreen = true;
        if (!m_widget->isEnabled() || !shown->enabled || OverlayHost::isCovered(m_widget)) s.disabled = true;
        if (m_widget->hasFocus() && m_index == items()->accessibleFocusItem()) {
            s.focusable = true;
            s.focused = true;
        }
        if (shown->selected) {
            s.selectable = true;
            s.selected = true;
        }
        if (shown->checked) {
            s.checkable = true;
            s.checked = *shown->checked;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override {
        const auto shown = item();
        return shown && shown->pressable && shown->enabled && m_widget && m_widget->isEnabled() && !OverlayHost::isCovered(m_widget)
                   ? QStringList{pressAction()}
                   : QStringList();
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && !actionNames().isEmpty()) items()->pressAccessibleItem(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> m_widget;
    int m_index;
};

// A PaintedItems widget: its child widgets, then its painted items.
class PaintedItemsAccessible : public QAccessibleWidget {
public:
    PaintedItemsAccessible(QWidget* widget, PaintedItems* items)
        : QAccessibleWidget(widget, items->accessibleContainerRole()), m_items(items) {}
    ~PaintedItemsAccessible() override { forget(); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (const QString name = m_items->accessibleContainerName(); !name.isEmpty()) return name;
        }
        if (t == QAccessible::Value) {
            if (const QString value = m_items->accessibleContainerValue(); !value.isEmpty()) return value;
        }
        return QAccessibleWidget::text(t);
    }

    QStringList containerActions() const {
        return OverlayHost::isCovered(widget()) ? QStringList() : m_items->accessibleContainerActions();
    }
    QStringList actionNames() const override { return containerActions() + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override {
        if (m_items->accessibleContainerActions().contains(name)) {
            if (containerActions().contains(name)) m_items->doAccessibleContainerAction(name);
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (m_items->accessibleContainerActions().contains(name)) return m_items->accessibleContainerKeys(name);
        return QAccessibleWidget::keyBindingsForAction(name);
    }

    QAccessibleInterface* focusChild() const override {
        if (widget()->hasFocus())
            if (const int item = m_items->accessibleFocusItem(); item >= 0 && item < m_items->accessibleItemCount())
                return child(widgetChildren() + item);
        return QAccessibleWidget::focusChild();
    }

    int widgetChildren() const { return QAccessibleWidget::childCount(); }
    int childCount() const override { return widgetChildren() + m_items->accessibleItemCount(); }

    QAccessibleInterface* child(int index) const override {
        const int widgets = widgetChildren();
        if (index < widgets) return QAccessibleWidget::child(index);
        const int item = index - widgets;
        if (item < 0 || item >= m_items->accessibleItemCount()) return nullptr;
        if (const auto found = m_cache.constFind(item); found != m_cache.constEnd())
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(*found)) return known;
        auto* made = new PaintedItemAccessible(widget(), item);
        m_cache.insert(item, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = m_cache.constBegin(); it != m_cache.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child) return widgetChildren() + it.key();
        return QAccessibleWidget::indexOfChild(child);
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < m_items->accessibleItemCount(); ++i)
            if (m_items->accessibleItem(i).rect.contains(local)) return child(widgetChildren() + i);
        return QAccessibleWidget::childAt(x, y);
    }

    // The items changed: the interfaces made for them go.
    void forget() {
        for (QAccessible::Id id : std::as_const(m_cache)) QAccessible::deleteAccessibleInterface(id);
        m_cache.clear();
    }

private:
    PaintedItems* m_items;
    mutable QHash<int, QAccessible::Id> m_cache;
};

// Qt's own controls (buttons, ticks, text fields, drop-downs, number boxes,
// sliders, item views) get Qt's own interfaces. Under a see-through modal layer (a menu)
// they keep their look and their state, so nothing disables them: while they
// are covered they get this one instead, which reads them but offers no press,
// no toggle and no typing. Which of the two a control has is decided when it is
// made; a layer shown or gone makes again those that changed side.
bool isQtControl(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w)) return w->objectName() != QLatin1String("qt_spinbox_lineedit");
    // A table's or a tree's header is read as part of its view.
    if (qobject_cast<const QHeaderView*>(w)) return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSlider*>(w);
}

QAccessible::Role qtControlRole(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (qobject_cast<const QCheckBox*>(b)) return QAccessible::CheckBox;
        if (qobject_cast<const QRadioButton*>(b)) return QAccessible::RadioButton;
        return QAccessible::Button;
    }
    if (qobject_cast<const QComboBox*>(w)) return QAccessible::ComboBox;
    if (qobject_cast<const QAbstractSpinBox*>(w)) return QAccessible::SpinBox;
    return QAccessible::EditableText;
}

// A button's name as Qt gives it: the name it has (its accessible name, or
// the label it is the buddy of), else its text without the mnemonic's
// mark, else its tip.
QString buttonName(const QAbstractButton* button, const QString& own) {
    if (!own.isEmpty()) return own;
    QString shown = button->text();
    shown.remove(QLatin1Char('&'));
    return shown.isEmpty() ? button->toolTip() : shown;
}

class CoveredControlAccessible : public QAccessibleWidget {
public:
    explicit CoveredControlAccessible(QWidget* control) : QAccessibleWidget(control, qtControlRole(control)) {}

    QString text(QAccessible::Text t) const override {
        QWidget* w = widget();
        if (t == QAccessible::Name) {
            const QString own = QAccessibleWidget::text(t);
            if (auto* b = qobject_cast<QAbstractButton*>(w)) return buttonName(b, own);
            return own.isEmpty() ? w->toolTip() : own;
        }
        if (t == QAccessible::Value) {
            if (auto* box = qobject_cast<QComboBox*>(w)) return box->currentText();
            if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return spin->text();
            return {};
        }
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.disabled = true;
        if (auto* b = qobject_cast<QAbstractButton*>(widget()); b && b->isCheckable()) {
            s.checkable = true;
            s.checked = b->isChecked();
        }
        return s;
    }

    QStringList actionNames() const override { return {}; }
    void doAction(const QString&) override {}
};

// What Qt's own text field and text box share under the kit's interface: a
// text read while covered, edited only while not, and an action (the focus)
// only while not.
class CoverableTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
public:
    explicit CoverableTextAccessible(QWidget* control) : QAccessibleWidget(control, QAccessible::EditableText) {}

    bool covered() const { return OverlayHost::isCovered(widget()); }

    QStringList actionNames() const override { return covered() ? QStringList() : QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override {
        if (!covered()) QAccessibleWidget::doAction(name);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) return covered() ? nullptr : static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

protected:
    // The name or description it has, else its placeholder.
    QString ownText(QAccessible::Text t, const QString& placeholder) const {
        const QString own = QAccessibleWidget::text(t);
        if (own.isEmpty() && (t == QAccessible::Name || t == QAccessible::Description)) return placeholder;
        return own;
    }
    QAccessible::State textState(bool readOnly) const {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = readOnly;
        s.editable = !readOnly;
        s.selectableText = true;
        if (covered()) s.disabled = true;
        return s;
    }
};

// Qt's own text field (not a spin box's), read and worked as Qt's own
// interface does, but for the whole of the field's life: under a shown modal
// layer it is read (its text, caret and selection) and told as disabled, and
// nothing of it can be typed, set, selected or focused. One interface across
// the layers coming and going: a remade interface would leave Qt's cache
// watching the field once more each time.
class LineEditAccessible : public CoverableTextAccessible {
public:
    explicit LineEditAccessible(QLineEdit* edit) : CoverableTextAccessible(edit) {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    bool showsText() const { return edit()->echoMode() == QLineEdit::Normal; }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            if (showsText()) return edit()->text();
            return edit()->echoMode() == QLineEdit::NoEcho ? QString() : QString(edit()->text().size(), QLatin1Char('*'));
        }
        return ownText(t, edit()->placeholderText());
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (covered()) return;
        if (t == QAccessible::Value) edited(text);
        else QAccessibleWidget::setText(t, text);
    }

    QAccessible::State state() const override {
        QAccessible::State s = textState(edit()->isReadOnly());
        s.passwordEdit = !showsText();
        return s;
    }

    // The text: read while covered, its caret and selection set only while not.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !edit()->hasSelectedText()) return;
        *start = edit()->selectionStart();
        *end = edit()->selectionEnd();
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0 && !covered()) edit()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0 && !covered()) edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override {
        if (!covered()) edit()->setCursorPosition(position);
    }
    QString text(int start, int end) const override {
        if (start > end || !showsText()) return {};
        return edit()->text().mid(start, end - start);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        if (!showsText()) return nothingRead(start, end);
        return QAccessibleTextInterface::textBeforeOffset(atCaret(offset), type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        if (!showsText()) return nothingRead(start, end);
        return QAccessibleTextInterface::textAfterOffset(atCaret(offset), type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        if (!showsText()) return nothingRead(start, end);
        return QAccessibleTextInterface::textAtOffset(atCaret(offset), type, start, end);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    // A character's box on the screen: measured from the caret, which the
    // field places where its scrolled text shows it (in the middle of the
    // box the field tells as the caret's).
    QRect characterRect(int offset) const override {
        const QString shown = edit()->displayText();
        if (offset < 0 || offset >= shown.size()) return {};
        const QFontMetrics metrics(edit()->font());
        const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int caretAt = std::clamp(edit()->cursorPosition(), 0, int(shown.size()));
        const int x = caret.x() + caret.width() / 2 + metrics.horizontalAdvance(shown.left(offset)) -
                      metrics.horizontalAdvance(shown.left(caretAt));
        const QRect box(x, caret.y(), metrics.horizontalAdvance(shown.mid(offset, 1)), std::max(caret.height(), metrics.height()));
        return QRect(edit()->mapToGlobal(box.topLeft()), box.size());
    }
    int offsetAtPoint(const QPoint& point) const override { return edit()->cursorPositionAt(edit()->mapFromGlobal(point)); }
    void scrollToSubstring(int start, int end) override {
        if (covered()) return;
        edit()->setCursorPosition(end);
        edit()->setCursorPosition(start);
    }
    // Editing, as typing would: never a read-only field, and only a text its check takes.
    void deleteText(int start, int end) override { edited(edit()->text().remove(start, end - start)); }
    void insertText(int offset, const QString& text) override { edited(edit()->text().insert(offset, text)); }
    void replaceText(int start, int end, const QString& text) override { edited(edit()->text().replace(start, end - start, text)); }

private:
    int atCaret(int offset) const { return offset == -2 ? cursorPosition() : offset; }
    static QString nothingRead(int* start, int* end) {
        *start = *end = -1;
        return {};
    }
    void edited(QString text) {
        if (covered() || edit()->isReadOnly()) return;
        if (const QValidator* check = edit()->validator()) {
            int at = 0;
            if (check->validate(text, at) != QValidator::Acceptable) return;
        }
        edit()->setText(text);
    }
};

// Qt's own button, tick or radio button (not a tool button with a menu),
// read and pressed as Qt's own interface does, for the whole of its life:
// under a shown modal layer it is read (its name, checked) and told as
// disabled, and it cannot be pressed or toggled.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button) {
        addControllingSignal(button->isCheckable() ? QStringLiteral("toggled(bool)") : QStringLiteral("clicked()"));
    }

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    bool covered() const { return OverlayHost::isCovered(widget()); }
    QMenu* menu() const {
        if (auto* push = qobject_cast<QPushButton*>(button())) return push->menu();
        if (auto* tool = qobject_cast<QToolButton*>(button())) return tool->menu();
        return nullptr;
    }

    QAccessible::Role role() const override {
        if (menu()) return QAccessible::ButtonMenu;
        if (button()->isCheckable()) return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
        return QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return buttonName(button(), QAccessibleWidget::text(t));
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (!covered()) QAccessibleWidget::setText(t, text);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        QAbstractButton* b = button();
        s.checkable = b->isCheckable();
        s.checked = b->isChecked();
        if (auto* tick = qobject_cast<QCheckBox*>(b); tick && tick->checkState() == Qt::PartiallyChecked) s.checkStateMixed = true;
        s.pressed = b->isDown();
        if (auto* push = qobject_cast<QPushButton*>(b)) s.defaultButton = push->isDefault();
        s.hasPopup = menu() != nullptr;
        if (covered()) s.disabled = true;
        return s;
    }
    QStringList actionNames() const override {
        if (covered()) return {};
        QStringList names;
        if (widget()->isEnabled()) {
            if (menu()) names << showMenuAction();
            else if (button()->isCheckable()) names << toggleAction();
            else names << pressAction();
        }
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (covered() || !widget()->isEnabled()) return;
        if (name == pressAction() || name == showMenuAction()) {
            if (auto* push = qobject_cast<QPushButton*>(button()); push && push->menu()) push->showMenu();
            else button()->animateClick();
        } else if (name == toggleAction()) {
            button()->toggle();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction() && !button()->shortcut().isEmpty()) return {button()->shortcut().toString()};
        return {};
    }
};

// Qt's own text box (plain or rich), read and worked as Qt's own interface
// does (its text, caret, selection and editing), for the whole of its life:
// under a shown modal layer it is read and told as disabled, and nothing of
// it can be typed, set or selected.
template <class Box>
class TextBoxAccessible : public CoverableTextAccessible {
public:
    explicit TextBoxAccessible(Box* box) : CoverableTextAccessible(box) {
        addControllingSignal(QStringLiteral("textChanged()"));
    }

    Box* box() const { return static_cast<Box*>(widget()); }
    bool editable() const { return !covered() && !box()->isReadOnly(); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return box()->toPlainText();
        return ownText(t, box()->placeholderText());
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (t == QAccessible::Value) {
            if (editable()) box()->setPlainText(text);
        } else if (!covered()) {
            QAccessibleWidget::setText(t, text);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State s = textState(box()->isReadOnly());
        s.multiLine = true;
        return s;
    }

    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        const QTextCursor cursor = box()->textCursor();
        if (index != 0 || !cursor.hasSelection()) return;
        *start = cursor.selectionStart();
        *end = cursor.selectionEnd();
    }
    int selectionCount() const override { return box()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index != 0 || covered()) return;
        QTextCursor cursor = box()->textCursor();
        cursor.clearSelection();
        box()->setTextCursor(cursor);
    }
    void setSelection(int index, int start, int end) override {
        if (index != 0 || covered()) return;
        QTextCursor cursor = at(start);
        cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
        box()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return box()->textCursor().position(); }
    void setCursorPosition(int position) override {
        if (!covered()) box()->setTextCursor(at(position));
    }
    QString text(int start, int end) const override {
        if (start > end) return {};
        QTextCursor cursor = at(start);
        cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
        return cursor.selection().toPlainText();
    }
    int characterCount() const override { return std::max(0, box()->document()->characterCount() - 1); }
    QRect characterRect(int offset) const override {
        if (offset < 0 || offset >= characterCount()) return {};
        const QTextCursor cursor = at(offset);
        const QRect caret = box()->cursorRect(cursor);
        const QFontMetrics metrics(cursor.charFormat().font());
        const QString ch = text(offset, offset + 1);
        const QRect shown(caret.x() + caret.width() / 2, caret.y(), ch.isEmpty() ? 0 : metrics.horizontalAdvance(ch), caret.height());
        return QRect(box()->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return box()->cursorForPosition(box()->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int start, int end) override {
        if (covered()) return;
        const QTextCursor keep = box()->textCursor();
        box()->setTextCursor(at(end));
        box()->ensureCursorVisible();
        box()->setTextCursor(at(start));
        box()->ensureCursorVisible();
        box()->setTextCursor(keep);
    }
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        if (!editable()) return;
        QTextCursor cursor = at(start);
        cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }

private:
    int clamped(int position) const { return std::clamp(position, 0, characterCount()); }
    QTextCursor at(int position) const {
        QTextCursor cursor(box()->document());
        cursor.setPosition(clamped(position));
        return cursor;
    }
};

// Qt's own slider or scroll bar, read and set as Qt's own interface does (its
// value, bounds and step), for the whole of its life: under a shown modal
// layer it is read and told as disabled, and its value cannot be set.
class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(QAbstractSlider* slider)
        : QAccessibleWidget(slider, qobject_cast<QScrollBar*>(slider) ? QAccessible::ScrollBar : QAccessible::Slider) {
        addControllingSignal(QStringLiteral("valueChanged(int)"));
    }

    QAbstractSlider* slider() const { return static_cast<QAbstractSlider*>(widget()); }
    bool covered() const { return OverlayHost::isCovered(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QString::number(slider()->value());
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (!covered()) QAccessibleWidget::setText(t, text);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (covered()) s.disabled = true;
        return s;
    }
    QStringList actionNames() const override { return covered() ? QStringList() : QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override {
        if (!covered()) QAccessibleWidget::doAction(name);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant& value) override {
        if (!covered() && slider()->isEnabled()) slider()->setValue(value.toInt());
    }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }
};

// Qt's own item views (lists, trees, tables) under a see-through modal
// layer: read as Qt reads them, row by row (a table cell by cell), with each
// row's text, place and state, but with no selection, no activation and no
// editing, neither on the rows nor on the view.
QAccessible::Role itemViewRole(const QAbstractItemView* view) {
    if (qobject_cast<const QTreeView*>(view)) return QAccessible::Tree;
    if (qobject_cast<const QTableView*>(view)) return QAccessible::Table;
    return QAccessible::List;
}

// The items shown, in reading order: each row's shown columns (a list its
// one column), a tree's rows below the expanded ones.
QList<QModelIndex> shownItems(const QAbstractItemView* view) {
    QList<QModelIndex> out;
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model) return out;
    const QModelIndex root = view->rootIndex();
    QList<int> columns;
    if (auto* list = qobject_cast<const QListView*>(view)) {
        columns << list->modelColumn();
    } else {
        const auto* table = qobject_cast<const QTableView*>(view);
        const auto* tree = qobject_cast<const QTreeView*>(view);
        for (int c = 0; c < model->columnCount(root); ++c)
            if (!(table && table->isColumnHidden(c)) && !(tree && tree->isColumnHidden(c))) columns << c;
    }
    const auto rowHidden = [view](int row, const QModelIndex& parent) {
        if (auto* list = qobject_cast<const QListView*>(view)) return list->isRowHidden(row);
        if (auto* table = qobject_cast<const QTableView*>(view)) return table->isRowHidden(row);
        if (auto* tree = qobject_cast<const QTreeView*>(view)) return tree->isRowHidden(row, parent);
        return false;
    };
    const auto* tree = qobject_cast<const QTreeView*>(view);
    const std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
        if (depth > 64) return;
        for (int r = 0; r < model->rowCount(parent); ++r) {
            if (rowHidden(r, parent)) continue;
            for (int c : std::as_const(columns)) out << model->index(r, c, parent);
            const QModelIndex first = model->index(r, 0, parent);
            if (tree && tree->isExpanded(first)) walk(first, depth + 1);
        }
    };
    walk(root, 0);
    return out;
}

// One row (a table's cell) of a view the kit reads itself: a covered view
// (read, never acted on) or a list whose rows open (painted_list::openRows):
// focused and selected while current, opened by its "Press" action, and read
// as a covered one's while a layer covers its list.
class KitViewRowAccessible : public ChildlessItem, public QAccessibleActionInterface {
public:
    KitViewRowAccessible(QAbstractItemView* view, const QModelIndex& index, bool alwaysCovered)
        : m_view(view), m_index(index), m_alwaysCovered(alwaysCovered) {}

    bool covered() const { return m_alwaysCovered || (m_view && OverlayHost::isCovered(m_view)); }

    bool isValid() const override { return m_view && m_index.isValid(); }
    QWindow* window() const override { return m_view && m_view->window() ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        if (t == QAccessible::Name) {
            const QString own = m_index.data(Qt::AccessibleTextRole).toString();
            return (own.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : own).simplified();
        }
        if (t == QAccessible::Description) {
            const QString own = m_index.data(Qt::AccessibleDescriptionRole).toString();
            return own.isEmpty() ? m_index.data(Qt::ToolTipRole).toString() : own;
        }
        return {};
    }

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect shown = m_view->visualRect(m_index);
        return QRect(m_view->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }

    QAccessible::Role role() const override {
        if (!m_view) return QAccessible::NoRole;
        switch (itemViewRole(m_view)) {
        case QAccessible::Tree: return QAccessible::TreeItem;
        case QAccessible::Table: return QAccessible::Cell;
        default: return QAccessible::ListItem;
        }
    }

    bool opens() const {
        return !m_alwaysCovered && isValid() && m_view->isEnabled() && (m_index.flags() & Qt::ItemIsEnabled) &&
               !OverlayHost::isCovered(m_view);
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool underLayer = covered();
        if (underLayer || !opens()) s.disabled = true;
        if (!m_view->isVisible()) s.invisible = true;
        if (!m_view->viewport()->rect().intersects(m_view->visualRect(m_index))) s.offscreen = true;
        if (underLayer) {
            if (QItemSelectionModel* selection = m_view->selectionModel()) {
                s.selectable = m_view->selectionMode() != QAbstractItemView::NoSelection;
                s.selected = selection->isSelected(m_index);
            }
        } else {
            // The current row is the one the keyboard is on: the chosen one.
            const bool current = m_view->currentIndex() == QModelIndex(m_index);
            s.focusable = true;
            s.selectable = true;
            s.selected = current || (m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index));
            s.focused = current && m_view->hasFocus();
        }
        if (const QVariant check = m_index.data(Qt::CheckStateRole); check.isValid()) {
            s.checkable = true;
            s.checked = check.toInt() == Qt::Checked;
        }
        if (auto* tree = qobject_cast<QTreeView*>(m_view.data()); tree && m_index.column() == 0 && m_index.model()->hasChildren(m_index)) {
            s.expandable = true;
            s.expanded = tree->isExpanded(m_index);
        }
        return s;
    }

    // A covered row: no action, no cell or table interface, nothing to
    // select or activate. A row that opens: its press.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface && !covered()) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return opens() ? QStringList{pressAction()} : QStringList(); }
    void doAction(const QString& name) override {
        if (name != pressAction() || !opens()) return;
        const QPointer<QAbstractItemView> view = m_view;
        const QPersistentModelIndex index = m_index;
        // After the call, as a button's press (an opened sheet runs its own loop).
        QMetaObject::invokeMethod(
            view.data(),
            [view, index] {
                if (view && index.isValid() && view->isEnabled() && !OverlayHost::isCovered(view))
                    painted_list::openRow(view, index);
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction()) return {QStringLiteral("Return"), QStringLiteral("Space")};
        return {};
    }

    QModelIndex index() const { return m_index; }
    QAbstractItemView* view() const { return m_view; }

private:
    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_index;
    bool m_alwaysCovered;
};

// Tells the rows view's interface that what it keeps of the rows may be out
// of date: the model's rows are about to change or have changed (inserted,
// removed, moved, reset, laid out again), a table's header hid or showed a
// row or a column, or the view is about to lay itself out again (it does so
// on a timer of its own after rows are hidden or shown).
class RowsViewWatch : public QObject {
public:
    enum class Change { rowsBegin, rowsEnd, shown };
    explicit RowsViewWatch(std::function<void(Change)> changed) : m_changed(std::move(changed)) {}

    void changed(Change change) const { m_changed(change); }

    void watchModel(QAbstractItemModel* model) {
        for (const QMetaObject::Connection& c : std::as_const(m_modelConnections)) disconnect(c);
        m_modelConnections.clear();
        if (!model) return;
        const auto begin = [this] { changed(Change::rowsBegin); };
        const auto end = [this] { changed(Change::rowsEnd); };
        using M = QAbstractItemModel;
        m_modelConnections << connect(model, &M::rowsAboutToBeInserted, this, begin) << connect(model, &M::rowsInserted, this, end)
                           << connect(model, &M::rowsAboutToBeRemoved, this, begin) << connect(model, &M::rowsRemoved, this, end)
                           << connect(model, &M::rowsAboutToBeMoved, this, begin) << connect(model, &M::rowsMoved, this, end)
                           << connect(model, &M::columnsAboutToBeInserted, this, begin) << connect(model, &M::columnsInserted, this, end)
                           << connect(model, &M::columnsAboutToBeRemoved, this, begin) << connect(model, &M::columnsRemoved, this, end)
                           << connect(model, &M::columnsAboutToBeMoved, this, begin) << connect(model, &M::columnsMoved, this, end)
                           << connect(model, &M::layoutAboutToBeChanged, this, begin) << connect(model, &M::layoutChanged, this, end)
                           << connect(model, &M::modelAboutToBeReset, this, begin) << connect(model, &M::modelReset, this, end);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer) changed(Change::shown);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(Change)> m_changed;
    QList<QMetaObject::Connection> m_modelConnections;
};

// A view the kit reads row by row: under a see-through layer (covered: read
// as Qt reads it, with no selection, activation or editing on the rows or
// the view), or a list whose rows open (each row a child with its press),
// which is read as a covered one while a layer covers it: one interface for
// the list's life, whatever layers come and go.
//
// A screen reader walks every row of a list of thousands: the rows shown (in
// reading order, with each one's place) are kept until the rows change, and
// the interface made for a row is found by its index, so that a walk costs
// the rows once, not their square. Each row's interface is filed under the
// place its row had when it was last filed; once the model's rows moved the
// interfaces are filed again under their rows' new places, and those of rows
// gone are freed. While the model is changing its rows (between its "about
// to" signal and the one after; the view, told first, may ask meanwhile)
// nothing is kept. An interface is given only for the row it reads.
class KitRowsViewAccessible : public QAccessibleWidget {
public:
    // alwaysCovered: made for a covered view whose rows do not open (its own
    // interface is Qt's, made again once the layer goes).
    KitRowsViewAccessible(QAbstractItemView* view, bool alwaysCovered)
        : QAccessibleWidget(view, itemViewRole(view)),
          m_alwaysCovered(alwaysCovered),
          m_watch(std::make_unique<RowsViewWatch>([this](RowsViewWatch::Change change) {
              m_shownKnown = false;
              if (change == RowsViewWatch::Change::rowsBegin) ++m_changing;
              if (change == RowsViewWatch::Change::rowsEnd && m_changing > 0) --m_changing;
              if (change != RowsViewWatch::Change::shown) m_refile = true;
          })) {
        view->installEventFilter(m_watch.get());
        if (auto* table = qobject_cast<QTableView*>(view)) {
            for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()}) {
                QObject::connect(header, &QHeaderView::sectionResized, m_watch.get(), [this] { m_watch->changed(RowsViewWatch::Change::shown); });
                QObject::connect(header, &QHeaderView::sectionCountChanged, m_watch.get(), [this] { m_watch->changed(RowsViewWatch::Change::shown); });
            }
        }
    }
    ~KitRowsViewAccessible() override { forgetAll(); }

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }

    int childCount() const override { return int(shown().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QModelIndex>& items = shown();
        if (index < 0 || index >= items.size()) return nullptr;
        return itemFor(items.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* item = dynamic_cast<const KitViewRowAccessible*>(child);
        if (!item || item->view() != view() || !item->index().isValid()) return -1;
        shown();
        if (!m_placesKnown) {
            m_places.clear();
            m_places.reserve(m_shown.size());
            for (int i = 0; i < m_shown.size(); ++i) m_places.insert(m_shown.at(i), i);
            m_placesKnown = true;
        }
        return m_places.value(item->index(), -1);
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? itemFor(index) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        if (covered() || !view()->hasFocus() || !view()->currentIndex().isValid()) return nullptr;
        return itemFor(view()->currentIndex());
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (covered()) s.disabled = true;
        return s;
    }

    // Only the action interface, and that without actions: no selection and
    // no table interface to select rows through.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? QAccessibleWidget::interface_cast(type) : nullptr;
    }
    QStringList actionNames() const override { return covered() ? QStringList() : QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override {
        if (!covered()) QAccessibleWidget::doAction(name);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (!covered()) QAccessibleWidget::setText(t, text);
    }
    bool covered() const { return m_alwaysCovered || OverlayHost::isCovered(view()); }

private:
    struct Made {
        QPersistentModelIndex index;
        QAccessible::Id id;
    };

    // What the rows read depend on besides the model's rows: the model, the
    // root, a list's column, the rows and columns and those hidden by a header.
    struct Shape {
        const QAbstractItemModel* model = nullptr;
        QPersistentModelIndex root;
        int column = -1;
        int rows = -1;
        int columns = -1;
        int hiddenColumns = -1;
        int hiddenRows = -1;
        bool operator==(const Shape&) const = default;
    };

    Shape shape() const {
        Shape s;
        QAbstractItemView* v = view();
        s.model = v->model();
        s.root = v->rootIndex();
        if (s.model) {
            s.rows = s.model->rowCount(v->rootIndex());
            s.columns = s.model->columnCount(v->rootIndex());
        }
        if (auto* list = qobject_cast<QListView*>(v)) s.column = list->modelColumn();
        if (auto* table = qobject_cast<QTableView*>(v)) {
            s.hiddenColumns = table->horizontalHeader()->hiddenSectionCount();
            s.hiddenRows = table->verticalHeader()->hiddenSectionCount();
        }
        if (auto* tree = qobject_cast<QTreeView*>(v)) s.hiddenColumns = tree->header()->hiddenSectionCount();
        return s;
    }

    // Another model: the rows' interfaces of the old one go, the new one's changes are watched.
    void followModel() const {
        QAbstractItemModel* model = view()->model();
        if (model == m_model && m_watchedOnce) return;
        forgetAll();
        m_model = model;
        m_watchedOnce = true;
        m_watch->watchModel(model);
        m_shownKnown = false;
        m_changing = 0;
    }

    // The rows shown, in reading order. A tree's are worked out at every
    // call: it opens all its rows at once without telling.
    const QList<QModelIndex>& shown() const {
        followModel();
        const bool tree = qobject_cast<const QTreeView*>(view()) != nullptr;
        if (m_shownKnown && !tree && m_changing == 0 && shape() == m_shape) return m_shown;
        m_shown = shownItems(view());
        m_shape = shape();
        m_shownKnown = m_changing == 0;
        m_placesKnown = false;
        return m_shown;
    }

    // Files every interface again under its row's place now; those of rows
    // gone (and any freed elsewhere) are dropped.
    void refile() const {
        QHash<QModelIndex, Made> kept;
        kept.reserve(m_made.size());
        for (const Made& made : std::as_const(m_made)) {
            QAccessibleInterface* known = QAccessible::accessibleInterface(made.id);
            const QModelIndex now = made.index;
            if (!known || !now.isValid() || kept.contains(now)) {
                if (known) QAccessible::deleteAccessibleInterface(made.id);
                continue;
            }
            kept.insert(now, made);
        }
        m_made = std::move(kept);
        m_refile = false;
    }

    QAccessibleInterface* itemFor(const QModelIndex& index) const {
        followModel();
        if (m_refile || m_changing > 0) refile();
        if (auto found = m_made.constFind(index); found != m_made.constEnd()) {
            QAccessibleInterface* known = QAccessible::accessibleInterface(found->id);
            if (known && found->index == index) return known;
            // Filed under a place its row has left (or freed elsewhere): filed again, then looked up again.
            refile();
            if (auto again = m_made.constFind(index); again != m_made.constEnd())
                if (QAccessibleInterface* other = QAccessible::accessibleInterface(again->id); other && again->index == index)
                    return other;
        }
        auto* made = new KitViewRowAccessible(view(), index, m_alwaysCovered);
        m_made.insert(index, {QPersistentModelIndex(index), QAccessible::registerAccessibleInterface(made)});
        return made;
    }

    void forgetAll() const {
        for (const Made& made : std::as_const(m_made)) QAccessible::deleteAccessibleInterface(made.id);
        m_made.clear();
        m_refile = false;
    }

    bool m_alwaysCovered;
    std::unique_ptr<RowsViewWatch> m_watch;
    mutable QPointer<QAbstractItemModel> m_model;
    mutable bool m_watchedOnce = false;
    mutable QHash<QModelIndex, Made> m_made;
    mutable bool m_refile = false;
    mutable int m_changing = 0;
    mutable QList<QModelIndex> m_shown;
    mutable Shape m_shape;
    mutable bool m_shownKnown = false;
    mutable QHash<QModelIndex, int> m_places;
    mutable bool m_placesKnown = false;
};

struct MadeControl {
    QPointer<QWidget> control;
    bool covered = false;
    // Its interface works out itself whether it is covered: told of the
    // change, never made again.
    bool follows = false;
};

QList<MadeControl>& madeControls() {
    static QList<MadeControl> made;
    return made;
}

void noteMade(QWidget* control, bool covered, bool follows = false) {
    QList<MadeControl>& made = madeControls();
    for (qsizetype i = made.size() - 1; i >= 0; --i)
        if (!made[i].control || made[i].control == control) made.removeAt(i);
    made.append({control, covered, follows});
}

// Tells assistive technology that the control's disabled state changed.
void tellDisabledChanged(QWidget* control) {
    if (!control || !QAccessible::isActive()) return;
    QAccessible::State state;
    state.disabled = true;
    QAccessibleStateChangeEvent event(control, state);
    QAccessible::updateAccessibility(&event);
}

// The controls that are now on the other side of a layer: those whose
// interface follows the layers are told of it; the others (Qt's own
// interfaces, and the read-only ones made in their place) get their
// interface made again, at once, so that the next reader finds the right
// one. Making an interface notes its control (the factory calls noteMade),
// so the controls are picked first and remade after the walk over the list.
void remakeThoseThatChangedSide() {
    QList<MadeControl>& made = madeControls();
    QList<QPointer<QWidget>> changed;
    QList<QPointer<QWidget>> told;
    for (qsizetype i = made.size() - 1; i >= 0; --i) {
        QWidget* control = made[i].control.data();
        if (!control) {
            made.removeAt(i);
            continue;
        }
        const bool covered = OverlayHost::isCovered(control);
        if (covered == made[i].covered) continue;
        if (made[i].follows) {
            made[i].covered = covered;
            told.append(control);
            continue;
        }
        changed.append(control);
        made.removeAt(i);
    }
    for (const QPointer<QWidget>& control : std::as_const(told)) tellDisabledChanged(control);
    for (const QPointer<QWidget>& control : changed) {
        if (!control) continue;
        if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(control))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
        QAccessible::queryAccessibleInterface(control);
        tellDisabledChanged(control);
    }
}

// One interface for the control's life, which follows the layers; none for
// the controls whose interface is made again as they change side.
QAccessibleInterface* followingLayers(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return new LineEditAccessible(edit);
    if (auto* slider = qobject_cast<QAbstractSlider*>(control)) return new SliderAccessible(slider);
    if (auto* button = qobject_cast<QAbstractButton*>(control);
        button && !(qobject_cast<QToolButton*>(button) && static_cast<QToolButton*>(button)->menu()))
        return new ButtonAccessible(button);
    if (auto* box = qobject_cast<QPlainTextEdit*>(control)) return new TextBoxAccessible<QPlainTextEdit>(box);
    if (auto* box = qobject_cast<QTextEdit*>(control)) return new TextBoxAccessible<QTextEdit>(box);
    if (auto* view = qobject_cast<QAbstractItemView*>(control); view && painted_list::opensRows(view))
        return new KitRowsViewAccessible(view, false);
    return nullptr;
}

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (object->property(kGroupingProperty).toBool()) return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    if (object->property(kTabListProperty).toBool()) return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::PageTabList);
    if (auto* items = dynamic_cast<PaintedItems*>(object)) return new PaintedItemsAccessible(static_cast<QWidget*>(object), items);
    // Asked once per class up the hierarchy: answer at the most derived one.
    if (auto* pressable = qobject_cast<KitPressable*>(object)) return new PressableAccessible(pressable);
    if (auto* toggle = qobject_cast<AppSwitch*>(object)) return new SwitchAccessible(toggle);
    if (auto* text = qobject_cast<ElidedText*>(object)) return new ElidedTextAccessible(text);
    if (object->property(kMarkedPressable).isValid() || qobject_cast<TintedBox*>(object))
        return new MarkedPressableAccessible(static_cast<QWidget*>(object));
    if (auto* control = static_cast<QWidget*>(object); isQtControl(control)) {
        const bool covered = OverlayHost::isCovered(control);
        if (QAccessibleInterface* following = followingLayers(control)) {
            noteMade(control, covered, true);
            return following;
        }
        // Qt's own interface, and a read-only one in its place while covered.
        noteMade(control, covered);
        if (covered) {
            if (auto* view = qobject_cast<QAbstractItemView*>(control)) return new KitRowsViewAccessible(view, true);
            return new CoveredControlAccessible(control);
        }
    }
    return nullptr;
}

}  // namespace

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

PaintedItems::PaintedItems() { install(); }

void coverChanged() {
    static bool pending = false;
    if (pending || madeControls().isEmpty()) return;
    pending = true;
    // Once the call that showed or closed the layer is over: the interface
    // going may be the one whose action opened the layer.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            pending = false;
            remakeThoseThatChangedSide();
        },
        Qt::QueuedConnection);
}

void itemsChanged(QWidget* widget) {
    if (!widget || !dynamic_cast<PaintedItems*>(widget)) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    // Asked for while the widget was still being built (it was a plain widget then): made again.
    if (iface && !dynamic_cast<PaintedItemsAccessible*>(iface)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        iface = QAccessible::queryAccessibleInterface(widget);
    }
    if (auto* items = dynamic_cast<PaintedItemsAccessible*>(iface)) items->forget();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(widget, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

void focusItemChanged(QWidget* widget) {
    if (!widget || !QAccessible::isActive()) return;
    auto* items = dynamic_cast<PaintedItems*>(widget);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    auto* painted = dynamic_cast<PaintedItemsAccessible*>(iface);
    if (!items || !painted) return;
    const int item = items->accessibleFocusItem();
    if (item < 0 || item >= items->accessibleItemCount()) return;
    const int child = painted->widgetChildren() + item;
    QAccessibleEvent selection(widget, QAccessible::SelectionAdd);
    selection.setChild(child);
    QAccessible::updateAccessibility(&selection);
    if (widget->hasFocus()) {
        QAccessibleEvent focus(widget, QAccessible::Focus);
        focus.setChild(child);
        QAccessible::updateAccessibility(&focus);
    }
}

void markPressable(QWidget* control, const QString& name) {
    if (!control) return;
    install();
    control->setProperty(kMarkedPressable, true);
    control->setAccessibleName(name);
}

void setPressable(QWidget* control, bool pressable) {
    if (!control) return;
    install();
    control->setProperty(kMarkedPressable, pressable);
}

void setPressableChecked(QWidget* control, std::optional<bool> checked) {
    if (!control) return;
    const QVariant before = control->property(kMarkedChecked);
    control->setProperty(kMarkedChecked, checked ? QVariant(*checked) : QVariant());
    if (before == control->property(kMarkedChecked) || !QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

void setPressableTab(QWidget* control, std::optional<bool> selected) {
    if (!control) return;
    install();
    const QVariant before = control->property(kMarkedTab);
    control->setProperty(kMarkedTab, selected ? QVariant(*selected) : QVariant());
    if (before == control->property(kMarkedTab) || !QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

void setPressableCurrent(QWidget* control, std::optional<bool> current) {
    if (!control) return;
    install();
    const QVariant before = control->property(kMarkedCurrent);
    control->setProperty(kMarkedCurrent, current ? QVariant(*current) : QVariant());
    if (before == control->property(kMarkedCurrent) || !QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

void markTabList(QWidget* row, const QString& name) {
    if (!row) return;
    install();
    row->setProperty(kTabListProperty, true);
    if (!name.isEmpty()) row->setAccessibleName(name);
    // Made again as a tab list (a reader may have asked for it before).
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(row))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void setPressableExpanded(QWidget* control, std::optional<bool> expanded) {
    if (!control) return;
    const QVariant before = control->property(kMarkedExpanded);
    control->setProperty(kMarkedExpanded, expanded ? QVariant(*expanded) : QVariant());
    if (before == control->property(kMarkedExpanded) || !QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

QString childText(const QWidget* widget) {
    if (!widget) return {};
    QStringList parts;
    collect(widget, parts, 0);
    // A text said twice in a row is said once (a title drawn twice); the
    // same figure on two rows is two figures, each read with its row.
    QStringList read;
    for (const QString& part : std::as_const(parts))
        if (read.isEmpty() || read.last() != part) read << part;
    return read.join(QStringLiteral(", "));
}

QString siblingText(const QWidget* widget) {
    if (!widget || !widget->parentWidget()) return {};
    QStringList parts;
    const QWidget* row = widget->parentWidget();
    for (QObject* child : row->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w == widget || w->isHidden() || isControl(w)) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (const QString text = plain(label); !text.isEmpty()) parts << text;
        } else if (auto* elided = qobject_cast<ElidedText*>(w)) {
            if (!elided->text().isEmpty()) parts << elided->text().simplified();
        } else {
            QStringList inner;
            collect(w, inner, 1);
            parts << inner;
        }
    }
    // The first line of a settings row is its title: that names the switch.
    return parts.isEmpty() ? QString() : parts.first();
}

QString glyphMeaning(const AppGlyph& glyph) {
    static const QHash<QString, const char*> meanings = {
        {QStringLiteral("trash"), "Elimina"},       {QStringLiteral("close"), "Chiudi"},
        {QStringLiteral("arrowBack"), "Indietro"},   {QStringLiteral("arrowForward"), "Avanti"},
        {QStringLiteral("copy"), "Copia"},           {QStringLiteral("update"), "Aggiorna"},
        {QStringLiteral("search"), "Cerca"},         {QStringLiteral("setting"), "Impostazioni"},
        {QStringLiteral("pen"), "Modifica"},         {QStringLiteral("cardEdit"), "Modifica"},
        {QStringLiteral("message"), "Messaggi"},     {QStringLiteral("calendar"), "Calendario"},
        {QStringLiteral("add"), "Aggiungi"},         {QStringLiteral("addCircle"), "Aggiungi"},
        {QStringLiteral("userAdd"), "Aggiungi persona"}, {QStringLiteral("camera"), "Fotocamera"},
        {QStringLiteral("gallery"), "Foto"},         {QStringLiteral("eye"), "Mostra"},
        {QStringLiteral("save"), "Salva"},           {QStringLiteral("redo"), "Ripeti"},
        {QStringLiteral("play"), "Riproduci"},       {QStringLiteral("pin"), "Fissa"},
        {QStringLiteral("like"), "Mi piace"},        {QStringLiteral("qrCode"), "Codice QR"},
        {QStringLiteral("accessGate"), "Varco"},     {QStringLiteral("language"), "Lingua"},
        {QStringLiteral("chevronDown"), "Espandi"},  {QStringLiteral("chevronUp"), "Riduci"},
        {QStringLiteral("chevronRight"), "Apri"},    {QStringLiteral("documentPdf"), "PDF"},
        {QStringLiteral("notificationSettings"), "Impostazioni delle notifiche"},
        {QStringLiteral("folder"), "Cartella"},      {QStringLiteral("folderOpen"), "Apri cartella"},
        {QStringLiteral("receiptText"), "Ricevuta"}, {QStringLiteral("shoppingCart"), "Carrello"},
        {QStringLiteral("video"), "Video"},          {QStringLiteral("profile"), "Profilo"},
        {QStringLiteral("users"), "Persone"},        {QStringLiteral("wallet"), "Pagamenti"},
        {QStringLiteral("security"), "Sicurezza"},   {QStringLiteral("shieldLock"), "Privacy"},
        {QStringLiteral("megaphone"), "Annunci"},    {QStringLiteral("poll"), "Sondaggio"},
        {QStringLiteral("hideColumn"), "Nascondi colonna"}, {QStringLiteral("display"), "Schermo"},
    };
    if (glyph.isNull()) return {};
    for (const AppIcons::Entry& entry : AppIcons::entries()) {
        if (!(entry.glyph == glyph)) continue;
        const auto found = meanings.constFind(QString::fromLatin1(entry.name));
        return found == meanings.constEnd() ? QString() : AppLang::t(QString::fromUtf8(*found));
    }
    return {};
}

}  // namespace kit_accessible
