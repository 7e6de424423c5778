#include "widgets/refresh_shortcut.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

RefreshShortcut::RefreshShortcut(std::function<void()> onRefresh, QWidget* child, QWidget* parent)
    : QWidget(parent), m_onRefresh(std::move(onRefresh)), m_child(child) {
    setObjectName(QStringLiteral("refreshShortcut"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) layout->addWidget(child);
    // Key events reach the focused widget first; an application-wide filter
    // sees them there, before any child can swallow the key.
    qApp->installEventFilter(this);
}

RefreshShortcut::~RefreshShortcut() { qApp->removeEventFilter(this); }

bool RefreshShortcut::isShortcut(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    return event.key() == Qt::Key_R && mods == Qt::ShiftModifier;
}

bool RefreshShortcut::isInTextEditor(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
            qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
            return true;
        if (const auto* combo = qobject_cast<const QComboBox*>(w); combo && combo->isEditable()) return true;
        if (w->isWindow()) break;
    }
    return false;
}

bool RefreshShortcut::coversReceiver(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    if (widget == this || isAncestorOf(widget)) return true;
    // Without a focused widget the window itself receives the keys.
    return widget == window() && !QApplication::focusWidget();
}

bool RefreshShortcut::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isShortcut(*key) || !coversReceiver(watched)) return false;
    if (isInTextEditor(qobject_cast<QWidget*>(watched))) return false;  // the editor types the R
    if (type == QEvent::ShortcutOverride) {
        event->accept();  // keeps other shortcuts from taking the key; the press comes next
        return true;
    }
    if (m_onRefresh) m_onRefresh();
    return true;
}
