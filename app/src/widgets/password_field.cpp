/*
 * Edits a password in one of two ways. In the plain look QLineEdit holds the text and masks it; in
 * the other the line is mostly bullets while m_held keeps the characters, and onEdited updates
 * m_held by comparing its length with that of the displayed text. A single-shot timer turns the
 * last character shown in clear back into a bullet.
 */
#include "widgets/password_field.h"

#include "core/clock.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QHideEvent>

PasswordField::PasswordField(Look look, QWidget* parent) : QLineEdit(parent), m_look(look) {
    setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText | Qt::ImhNoAutoUppercase);
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setAcceptDrops(false);
    if (m_look == Look::plain) {
        setEchoMode(QLineEdit::Password);
    } else {
        setEchoMode(QLineEdit::Normal);
        // The plain look has no such timer, so code shared by both looks tests m_reveal for null.
        m_reveal = core::Clock::instance().createTimer(this);
        m_reveal->setSingleShot(true);
        connect(m_reveal, &core::ClockTimer::timeout, this, [this] {
            if (m_masked) showMask();
        });
        // textEdited is sent for the user's edits and not for setText, so onEdited can rewrite the
        // line without calling itself again.
        connect(this, &QLineEdit::textEdited, this, &PasswordField::onEdited);
    }
}

PasswordField::~PasswordField() {
    clearPassword();
}

QString PasswordField::password() const {
    return m_look == Look::plain ? text() : m_held;
}

bool PasswordField::revealPending() const {
    return m_reveal && m_reveal->isActive();
}

void PasswordField::wipe(QString& s) {
    s.fill(QChar(u'\0'));
    s.clear();
}

void PasswordField::clearPassword() {
    if (m_reveal) m_reveal->stop();
    // m_held goes first, because clear() can emit textChanged, and a listener that then calls
    // password() has to read an empty one.
    wipe(m_held);
    clear();
}

void PasswordField::showMask() {
    setText(QString(m_held.size(), kBullet));
    setCursorPosition(int(text().size()));
}

void PasswordField::onEdited(const QString& displayed) {
    // An edit ends the running reveal, so an old timeout cannot cut short the time of the new
    // character.
    m_reveal->stop();
    if (!m_masked) {
        m_held = displayed;
        return;
    }
    const qsizetype n = m_held.size();
    const qsizetype m = displayed.size();
    if (m > n) {
        // With "ab" held, typing c at the end displays "••c": mid(2) gives "c", m_held becomes
        // "abc", and the line shows two bullets and c until the timer fires.
        m_held += displayed.mid(n);
        setText(QString(m_held.size() - 1, kBullet) + m_held.back());
        setCursorPosition(int(m_held.size()));
        m_reveal->start(kRevealMs);
    } else if (m < n) {
        m_held.truncate(m);
        setText(QString(m, kBullet));
        setCursorPosition(int(m));
    }
}

void PasswordField::setMasked(bool masked) {
    // An unchanged state returns early, so maskedChanged is not emitted for it.
    if (masked == m_masked) return;
    toggleObscure();
}

void PasswordField::toggleObscure() {
    m_masked = !m_masked;
    if (m_look == Look::plain) {
        setEchoMode(m_masked ? QLineEdit::Password : QLineEdit::Normal);
    } else {
        m_reveal->stop();
        if (m_masked)
            showMask();
        else
            setText(m_held);
        setCursorPosition(int(text().size()));
    }
    Q_EMIT maskedChanged(m_masked);
}

void PasswordField::keyPressEvent(QKeyEvent* event) {
    // Accepted and dropped, whether masked or shown, so the shortcut reaches neither QLineEdit nor
    // a parent widget.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PasswordField::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

void PasswordField::dragEnterEvent(QDragEnterEvent* event) {
    event->ignore();
}

void PasswordField::dropEvent(QDropEvent* event) {
    event->ignore();
}

void PasswordField::hideEvent(QHideEvent* event) {
    // The window went away (not just this field, which a form may hide and show again).
    if (!window()->isVisible()) clearPassword();
    QLineEdit::hideEvent(event);
}
