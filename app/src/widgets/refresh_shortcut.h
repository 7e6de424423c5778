#pragma once
// Binds Shift+R (no other modifier; held-key repeats count) to a refresh
// action for everything inside it. While the key goes to a text editor (or
// to a widget inside one) the shortcut stays out of the way and the editor
// receives the key as an ordinary capital R.

#include <QPointer>
#include <QWidget>
#include <functional>

class RefreshShortcut final : public QWidget {
    Q_OBJECT
public:
    RefreshShortcut(std::function<void()> onRefresh, QWidget* child, QWidget* parent = nullptr);
    ~RefreshShortcut() override;

    QWidget* child() const { return m_child.data(); }

    // Whether a key event is the shortcut (Shift+R, keypad flag ignored).
    static bool isShortcut(const QKeyEvent& event);
    // Whether the widget is a text editor or lies inside one.
    static bool isInTextEditor(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool coversReceiver(QObject* watched) const;

    std::function<void()> m_onRefresh;
    QPointer<QWidget> m_child;
};
