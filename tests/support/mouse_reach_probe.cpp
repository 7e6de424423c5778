// What the mouse works that a screen reader cannot (support/mouse_reach_probe.h).
//
// A press, release or double-click handler is the program's own when the
// widget's virtual function for it is code of the program rather than of Qt
// (Qt's own controls tell assistive technology what they are themselves):
// the handler's address in the widget's table of virtual functions, and the
// file it is loaded from (not one of Qt's libraries).

#include "support/mouse_reach_probe.h"

#include "widgets/overlay_host.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QWidget>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

namespace mouse_reach {

namespace {

// The handlers, named from a class of our own (they are protected in QWidget).
struct HandlerNames : QWidget {
    using Handler = void (QWidget::*)(QMouseEvent*);
    static Handler press() { return &HandlerNames::mousePressEvent; }
    static Handler release() { return &HandlerNames::mouseReleaseEvent; }
    static Handler doubleClick() { return &HandlerNames::mouseDoubleClickEvent; }
};

// The code a virtual handler runs for `w` (Itanium C++ ABI: a pointer to a
// virtual member holds one more than the function's offset in the table).
const void* handlerCode(const QWidget* w, HandlerNames::Handler handler) {
    struct Member {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } member{};
    static_assert(sizeof(member) == sizeof(handler));
    std::memcpy(&member, &handler, sizeof member);
    if (!(member.ptr & 1)) return nullptr;
    const void* const* table = *reinterpret_cast<const void* const* const*>(w);
    return table[(member.ptr - 1) / sizeof(void*)];
}

QString loadedFrom(const void* code) {
    Dl_info info{};
    if (!code || !dladdr(code, &info) || !info.dli_fname) return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

// Code of the program (its library or the test program), not of one of Qt's libraries.
bool programsOwn(const void* code) {
    const QString file = loadedFrom(code);
    return !file.isEmpty() && !file.section(QLatin1Char('/'), -1).startsWith(QLatin1String("libQt"));
}

// Someone listens to one of the widget's click signals. The protected
// QObject::isSignalConnected is reached through a member pointer taken in a
// derived class, called on the widget as the QObject it is (never cast to a
// type it is not).
struct SignalPeek : QObject {
    static bool connected(const QObject* o, const QMetaMethod& signal) { return (o->*(&SignalPeek::isSignalConnected))(signal); }
};
QString listenedClickSignal(const QWidget* w) {
    static const QStringList names = {QStringLiteral("clicked"), QStringLiteral("pressed"), QStringLiteral("released"),
                                      QStringLiteral("tapped"), QStringLiteral("activated"), QStringLiteral("doubleClicked")};
    const QMetaObject* meta = w->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal) continue;
        const QString name = QString::fromLatin1(method.name());
        const bool click = names.contains(name) || name.endsWith(QLatin1String("Clicked")) ||
                           name.endsWith(QLatin1String("Tapped")) || name.endsWith(QLatin1String("Pressed"));
        if (click && SignalPeek::connected(w, method))
            return name;
    }
    return {};
}

// Controls that are worked by typing or dragging: a name is enough.
bool workedWithoutAPress(QAccessible::Role role) {
    return role == QAccessible::EditableText || role == QAccessible::SpinBox || role == QAccessible::Slider ||
           role == QAccessible::ComboBox;
}

// The actions a screen reader can do (giving the focus is not one that works the control).
QStringList actionsOf(QAccessibleInterface* node) {
    QStringList out;
    if (QAccessibleActionInterface* actions = node ? node->actionInterface() : nullptr)
        for (const QString& action : actions->actionNames())
            if (action != QAccessibleActionInterface::setFocusAction()) out.append(action);
    return out;
}

// The widget is, for a screen reader, a control with a role, a name and an action.
bool isAccessibleControl(QWidget* w, QString* told = nullptr) {
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
    if (!node || !node->isValid()) {
        if (told) *told = QStringLiteral("nothing");
        return false;
    }
    const QAccessible::Role role = node->role();
    const QString name = node->text(QAccessible::Name).trimmed();
    const QStringList actions = actionsOf(node);
    if (told)
        *told = QStringLiteral("role %1, name \"%2\", actions [%3]").arg(int(role)).arg(name, actions.join(QLatin1Char(',')));
    if (!isControl(role) || name.isEmpty()) return false;
    return workedWithoutAPress(role) || !actions.isEmpty();
}

bool isItem(QAccessible::Role role) {
    return role == QAccessible::ListItem || role == QAccessible::Cell || role == QAccessible::TreeItem ||
           role == QAccessible::Row || role == QAccessible::PageTab || role == QAccessible::Button ||
           role == QAccessible::RadioButton || role == QAccessible::CheckBox;
}

// A widget whose rows or items are its children for a screen reader (a list,
// a painted strip): each item it shows has a name and an action; none shown
// (an empty list) is fine. Empty: all have; else what is missing.
QString itemsMissing(QWidget* w, bool* hasItems) {
    *hasItems = false;
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
    if (!node || !node->isValid()) return {};
    QString missing;
    const int count = std::min(node->childCount(), 60);
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child || !child->isValid() || child->object() || !isItem(child->role())) continue;
        if (child->state().invisible || child->rect().isEmpty()) continue;
        *hasItems = true;
        const QString name = child->text(QAccessible::Name).trimmed();
        const QStringList actions = actionsOf(child);
        const bool opens = actions.contains(QAccessibleActionInterface::pressAction()) ||
                           (actions.contains(QAccessibleActionInterface::toggleAction()) && child->role() != QAccessible::ListItem);
        if (name.isEmpty() || !opens)
            missing += QStringLiteral("\n      item %1 role %2 \"%3\" actions [%4]")
                           .arg(i)
                           .arg(int(child->role()))
                           .arg(name, actions.join(QLatin1Char(',')));
    }
    return missing;
}

QString describe(const QWidget* w) {
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) out += QLatin1Char('#') + w->objectName();
    int depth = 0;
    for (const QWidget* p = w->parentWidget(); p && depth < 3; p = p->parentWidget(), ++depth)
        out += QStringLiteral(" < ") + QString::fromLatin1(p->metaObject()->className()) +
               (p->objectName().isEmpty() ? QString() : QLatin1Char('#') + p->objectName());
    return out;
}

// Widgets whose own mouse handlers are no control's:
// - the kit's tappables (KitPressable, TintedBox, AppCard) react only while
//   they have a tap, and then show the pointing hand, which is judged;
// - a label's handlers select its text or follow its links;
// - the mouse's back button (the shells' back handlers: the keyboard has its own back);
// - what is dragged to resize (a column border, the side bar's edge): the layout keeps a size of its own;
// - what is swiped between pages (the automations' log, a meal's alternatives): their chips or pills choose too;
// - a sheet's surface and the home tour's veil, which keep a click from what lies under them.
bool handlerIsNoControl(const QWidget* w) {
    if (w->inherits("KitPressable") || w->inherits("TintedBox") || w->inherits("AppCard") || w->inherits("QLabel")) return true;
    const QByteArray name = w->metaObject()->className();
    return name == "BackRequestHandler" || name == "ClientBackHandler" || name == "DragStrip" ||
           w->objectName() == QLatin1String("deskTableHeader") || w->objectName() == QLatin1String("autoLogArea") || name == "MealSlotCard" ||
           w->objectName() == QLatin1String("appCenteredSheet") || w->objectName() == QLatin1String("appBottomSheet") ||
           w->objectName() == QLatin1String("appComposerCard") || w->objectName() == QLatin1String("clientHomeTour");
}

// How `w` reacts to the mouse (empty: it does not).
QStringList reactions(const QWidget* w, bool* ownHandling) {
    QStringList out;
    *ownHandling = false;
    if (w->testAttribute(Qt::WA_TransparentForMouseEvents)) return out;
    const bool handled = programsOwn(handlerCode(w, HandlerNames::press())) || programsOwn(handlerCode(w, HandlerNames::release())) ||
                         programsOwn(handlerCode(w, HandlerNames::doubleClick()));
    if (handled && !handlerIsNoControl(w)) {
        out.append(QStringLiteral("a mouse handler"));
        *ownHandling = true;
    }
    if (const QString signal = listenedClickSignal(w); !signal.isEmpty()) {
        out.append(QStringLiteral("its ") + signal + QStringLiteral(" signal"));
        *ownHandling = true;
    }
    if (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor)
        out.append(QStringLiteral("the pointing hand"));
    return out;
}

// A shown ancestor that is an accessible control: what a reader presses for
// a part of it that shows the hand or handles the click the same way (a
// pill inside its press).
bool insideAControl(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (isAccessibleControl(p)) return true;
    return false;
}

bool shown(const QWidget* w) {
    return w->isVisible() && !w->size().isEmpty() && !OverlayHost::isCovered(w);
}

// Widgets that react to the mouse and are not controls by design: a modal
// layer's backdrop (a click beside the sheet closes it, as Escape does).
bool notAControl(const QWidget* w) {
    return QByteArray(w->metaObject()->className()) == "OverlayBarrier" || w->objectName() == QLatin1String("overlayBarrier");
}

}  // namespace

bool isControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ListItem:
        return true;
    default:
        return false;
    }
}

Walk walk(QWidget* window) {
    Walk out;
    if (!window) return out;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (!shown(w) || w->window() != window) continue;
        ++out.widgets;
        bool own = false;
        const QStringList why = reactions(w, &own);
        if (why.isEmpty() || notAControl(w)) continue;
        ++out.reacting;
        QString told;
        bool hasItems = false;
        // A list's viewport takes the list's clicks: its rows are what it offers.
        QWidget* judged = w;
        if (auto* view = qobject_cast<QAbstractItemView*>(w->parentWidget()); view && view->viewport() == w) judged = view;
        const QString missing = itemsMissing(judged, &hasItems);
        const bool itemContainer = qobject_cast<QAbstractItemView*>(judged) || hasItems;
        if (itemContainer) {
            if (!missing.isEmpty())
                out.failures.append(describe(w) + QStringLiteral(": reacts to the mouse (") + why.join(QStringLiteral(", ")) +
                                    QStringLiteral("), rows without a name or a press:") + missing);
            continue;
        }
        if (isAccessibleControl(w, &told)) continue;
        if (insideAControl(w)) continue;
        out.failures.append(describe(w) + QStringLiteral(": reacts to the mouse (") + why.join(QStringLiteral(", ")) +
                            QStringLiteral("), a screen reader gets ") + told);
    }
    return out;
}

}  // namespace mouse_reach
