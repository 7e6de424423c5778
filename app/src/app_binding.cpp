#include "app_binding.h"

#include "platform/crash_reporting.h"
#include "widgets/kit_accessible.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QWindow>
#include <exception>

namespace movara {

namespace {

// Owned by the application; gone with it.
QPointer<AppBinding>& bindingInstance() {
    static QPointer<AppBinding> binding;
    return binding;
}

// Identifies one pointer: the device and the point on it.
qint64 pointerId(const QMouseEvent& event) {
    const QPointingDevice* device = event.pointingDevice();
    const qint64 deviceId = device ? device->systemId() : 0;
    const qint64 pointId = event.points().isEmpty() ? 0 : event.points().first().id();
    return (deviceId << 16) ^ pointId;
}

bool isMouseEvent(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
}

}  // namespace

// The kit's accessibility factory goes in at once, so that the first widget
// a screen reader reads already gets it (Qt keeps the first interface made
// for a widget): installed only when the first kit control was made, Qt's
// own controls read before that kept Qt's interface, which a modal layer
// over them never replaced. Qt asks the factory installed last first, and
// its own goes in as QApplication is made: this one comes after it.
Application::Application(int& argc, char** argv) : QApplication(argc, argv) { kit_accessible::install(); }

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // A view failed while handling the event; the program goes on.
        platform::reportViewError(std::current_exception());
        return false;
    }
}

MacCtrlClickTranslator::MacCtrlClickTranslator(QObject* parent)
    : QObject(parent), m_query([] { return QGuiApplication::queryKeyboardModifiers(); }) {}

bool MacCtrlClickTranslator::_isCtrlClick(const QMouseEvent& event) const {
    const QPointingDevice* device = event.pointingDevice();
    if (device && device->type() != QInputDevice::DeviceType::Mouse) return false;
    if (event.source() != Qt::MouseEventNotSynthesized) return false;  // from touch or a tablet
    if (event.button() != Qt::LeftButton || event.buttons() != Qt::MouseButtons(Qt::LeftButton)) return false;
    // The physical Control key: Qt calls it Meta on macOS.
#ifdef Q_OS_MACOS
    const Qt::KeyboardModifier control = Qt::MetaModifier;
#else
    const Qt::KeyboardModifier control = Qt::ControlModifier;
#endif
    return m_query().testFlag(control);
}

bool MacCtrlClickTranslator::resend(QObject* target, const QMouseEvent& event, Qt::MouseButton button,
                                    Qt::MouseButtons buttons) {
    QMouseEvent copy(event.type(), event.position(), event.scenePosition(), event.globalPosition(), button, buttons,
                     event.modifiers(), event.pointingDevice());
    copy.setTimestamp(event.timestamp());
    m_resending = true;
    const bool handled = QCoreApplication::sendEvent(target, &copy);
    m_resending = false;
    return handled;
}

bool MacCtrlClickTranslator::eventFilter(QObject* watched, QEvent* event) {
    // Translate once, where the window receives the event: the window turns a
    // secondary press into the context-menu request of the widget under it.
    if (m_resending || !watched->isWindowType() || !isMouseEvent(event->type())) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const qint64 id = pointerId(*mouse);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!_isCtrlClick(*mouse)) return false;
        m_pointers.insert(id);
        resend(watched, *mouse, Qt::RightButton, Qt::RightButton);
        return true;
    case QEvent::MouseMove: {
        if (!m_pointers.contains(id)) return false;
        Qt::MouseButtons buttons = mouse->buttons();
        if (!buttons.testFlag(Qt::LeftButton)) return false;
        buttons.setFlag(Qt::LeftButton, false);
        buttons.setFlag(Qt::RightButton, true);
        resend(watched, *mouse, mouse->button(), buttons);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pointers.remove(id);
        return false;
    default:
        return false;
    }
}

AppBinding::AppBinding() : m_translator(new MacCtrlClickTranslator(this)) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        setParent(app);
        app->installEventFilter(m_translator);
    }
}

AppBinding& AppBinding::ensureInitialized() {
    QPointer<AppBinding>& binding = bindingInstance();
    if (!binding) binding = new AppBinding();
    return *binding;
}

bool AppBinding::_bindingIsUp() {
    return bindingInstance() != nullptr;
}

}  // namespace movara
