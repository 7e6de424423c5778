#include "config/chat_font_scale.h"

#include "core/prefs.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QVariant>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// The font each widget inside a frame had before it was scaled there, by
// widget, until the widget goes (a table: a dynamic property per widget
// cost more than the scaling itself).
struct ChatOwnFonts {
    QHash<const QObject*, QFont> fonts;
};

namespace {

constexpr double chatScaleEpsilon = 1e-9;

double clampChatScale(double s) {
    return std::clamp(s, ChatFontScaleValue::minimum, ChatFontScaleValue::maximum);
}

// Steps of 0.1 land on whole hundredths, so repeated steps do not drift.
double roundChatScale(double s) { return std::round(s * 100.0) / 100.0; }

void setChatFontScale(double requested, core::Prefs& prefs) {
    const double next = clampChatScale(roundChatScale(requested));
    if (std::fabs(next - chatFontScale().value()) < chatScaleEpsilon) return;
    chatFontScale().setValue(next);
    try {
        prefs.setDouble(ChatFontScaleValue::prefsKey(), next);
    } catch (...) {
        // Not observed: the new size stays in use for this run.
    }
}

// What a key press asks of the chat text size: a change of +0.1 / -0.1, a
// reset to 1.0, or nothing. Control or Command (Meta), never both; Shift is
// allowed because "+" needs it on many layouts.
enum class ChatScaleKey { None, Larger, Smaller, Reset };

ChatScaleKey chatScaleKeyOf(const QKeyEvent& e) {
    const Qt::KeyboardModifiers mods = e.modifiers();
    const bool control = mods.testFlag(Qt::ControlModifier);
    const bool command = mods.testFlag(Qt::MetaModifier);
    if (control == command || mods.testFlag(Qt::AltModifier)) return ChatScaleKey::None;
    const bool keypad = mods.testFlag(Qt::KeypadModifier);
    switch (e.key()) {
    case Qt::Key_Plus:
        return ChatScaleKey::Larger;
    case Qt::Key_Equal:
        return keypad ? ChatScaleKey::None : ChatScaleKey::Larger;
    case Qt::Key_Minus:
        return ChatScaleKey::Smaller;
    case Qt::Key_0:
        return keypad ? ChatScaleKey::None : ChatScaleKey::Reset;
    default:
        return ChatScaleKey::None;
    }
}

// base with the size of own when own sets one itself, times s.
QFont chatScaledFont(const QFont& own, const QFont& base, double s) {
    QFont font = own.resolve(base);
    const bool ownSize = own.resolveMask() & QFont::SizeResolved;
    const QFont& sized = ownSize ? own : base;
    if (sized.pixelSize() > 0) {
        font.setPixelSize(std::max(1, int(std::lround(sized.pixelSize() * s))));
    } else {
        font.setPointSizeF(sized.pointSizeF() * s);
    }
    return font;
}

// Every text inside scales, also where a widget chose its own size. Qt does
// not pass a parent's font on to widgets styled by the application style
// sheet, so each widget gets its font set directly, computed from its own
// font as it was before any scaling (kept by the frame, see ChatOwnFonts).
QFont chatOwnFont(const ChatOwnFonts& kept, const QWidget* w) { return kept.fonts.value(w); }

// A widget that appears after the first scaling inherits from parents that
// are already scaled: it takes its parent's own font, plus what it set on
// itself (its size only when it differs from the inherited one).
QFont lateOwnFont(const ChatOwnFonts& kept, const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    const QFont inherited = parent ? chatOwnFont(kept, parent) : QFont();
    if (!w->testAttribute(Qt::WA_SetFont)) return inherited;
    QFont own = w->font();
    if (parent && own.pointSizeF() == parent->font().pointSizeF() && own.pixelSize() == parent->font().pixelSize()) {
        own.setResolveMask(own.resolveMask() & ~uint(QFont::SizeResolved));
    }
    return own.resolve(inherited);
}

void applyChatFont(QWidget* w, const QFont& own, double s) {
    const QFont wanted = chatScaledFont(own, QApplication::font(), s);
    if (w->font() != wanted || w->font().pointSizeF() != wanted.pointSizeF()) w->setFont(wanted);
}


}  // namespace

void ChatFontScaleValue::setValue(double scale) {
    if (scale == m_value) return;
    m_value = scale;
    Q_EMIT changed(m_value);
}

ChatFontScaleValue& chatFontScale() {
    static ChatFontScaleValue value;
    return value;
}

void restoreChatFontScale(core::Prefs& prefs) {
    const auto stored = prefs.getDouble(ChatFontScaleValue::prefsKey());
    if (stored) chatFontScale().setValue(clampChatScale(*stored));
}

ChatFontScale::ChatFontScale(QWidget* child, core::Prefs& prefs, QWidget* parent)
    : QWidget(parent), m_child(child), m_prefs(prefs), m_ownFonts(std::make_shared<ChatOwnFonts>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) layout->addWidget(child);
    applyFont();
    connect(&chatFontScale(), &ChatFontScaleValue::changed, this, [this] { applyFont(); });
    qApp->installEventFilter(this);
}

ChatFontScale::~ChatFontScale() { qApp->removeEventFilter(this); }

void ChatFontScale::keepOwnFont(QWidget* w, const QFont& own) {
    if (m_ownFonts->fonts.contains(w)) return;
    m_ownFonts->fonts.insert(w, own);
    // Forgotten with the widget (another one may come to live at its address).
    // The table outlives the frame while its widgets go.
    connect(w, &QObject::destroyed, this, [kept = m_ownFonts](QObject* gone) { kept->fonts.remove(gone); });
}

void ChatFontScale::applyFont() {
    const double s = chatFontScale().value();
    setFont(chatScaledFont(QFont(), QApplication::font(), s));
    if (!m_child) return;
    // All own fonts first: setting one changes what its children inherit.
    QList<QWidget*> widgets{m_child.data()};
    widgets.append(m_child->findChildren<QWidget*>());
    for (QWidget* w : widgets) keepOwnFont(w, w->font());
    for (QWidget* w : widgets) applyChatFont(w, chatOwnFont(*m_ownFonts, w), s);
}

void ChatFontScale::changeEvent(QEvent* event) {
    // The application font changed (theme, UI scale): scale the new one.
    if (event->type() == QEvent::ApplicationFontChange) applyFont();
    QWidget::changeEvent(event);
}

bool ChatFontScale::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Polish) {
        // A widget added inside later: scaled when it is first shown.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && m_child && !m_ownFonts->fonts.contains(w) && m_child->isAncestorOf(w)) {
            // Known to have none yet: kept and applied without looking it up again.
            const QFont own = lateOwnFont(*m_ownFonts, w);
            keepOwnFont(w, own);
            applyChatFont(w, own, chatFontScale().value());
        }
        return QWidget::eventFilter(watched, event);
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return QWidget::eventFilter(watched, event);
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || !m_child || (target != m_child && !m_child->isAncestorOf(target))) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const ChatScaleKey action = chatScaleKeyOf(*key);
    if (action == ChatScaleKey::None) return QWidget::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // Ours: no application shortcut takes this key while the focus is here.
        event->accept();
        return true;
    }
    const double s = chatFontScale().value();
    if (action == ChatScaleKey::Larger) setChatFontScale(s + 0.1, m_prefs);
    if (action == ChatScaleKey::Smaller) setChatFontScale(s - 0.1, m_prefs);
    if (action == ChatScaleKey::Reset) setChatFontScale(1.0, m_prefs);
    return true;
}
