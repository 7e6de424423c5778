#pragma once
// The text size of the chat and AI-coach conversations: a factor 0.85 … 1.6
// kept under "chat_font_scale", changed with Control/Command and "+", "-",
// "0" while the conversation has the keyboard focus. UI thread only.

#include <QPointer>
#include <QWidget>
#include <memory>

struct ChatOwnFonts;

namespace core {
class Prefs;
}

// The factor in use (1.0 at start). Signals only on change.
class ChatFontScaleValue : public QObject {
    Q_OBJECT
public:
    static constexpr double minimum = 0.85;
    static constexpr double maximum = 1.6;
    static QString prefsKey() { return QStringLiteral("chat_font_scale"); }

    double value() const { return m_value; }
    // Writes the factor as given: no clamp, nothing stored (restore, tests).
    void setValue(double scale);

Q_SIGNALS:
    void changed(double scale);

private:
    double m_value = 1.0;
};

ChatFontScaleValue& chatFontScale();

// Reads the stored factor at start-up, clamped to 0.85 … 1.6. A failure of
// the store reaches the caller.
void restoreChatFontScale(core::Prefs& prefs);

// The frame around a conversation: its text is the application font times
// the factor (the system text size plays no part), and it owns the keyboard
// shortcuts while the focus is inside it.
class ChatFontScale : public QWidget {
    Q_OBJECT
public:
    ChatFontScale(QWidget* child, core::Prefs& prefs, QWidget* parent = nullptr);
    ~ChatFontScale() override;

    QWidget* child() const { return m_child; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyFont();
    // Keeps the font w had before any scaling, once.
    void keepOwnFont(QWidget* w, const QFont& own);

    QPointer<QWidget> m_child;
    core::Prefs& m_prefs;
    std::shared_ptr<ChatOwnFonts> m_ownFonts;
};
