#pragma once
// The kit's one-line search input: a rounded, outlined box with the search
// glyph, the text input and an optional trailing view. Its height follows
// the window: the compact control height on wide windows, 44 px otherwise.

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QHBoxLayout;
class AppAnyIcon;

class AppSearchField : public QWidget {
    Q_OBJECT
public:
    AppSearchField(const QString& hint, std::function<void(const QString&)> onChanged = {},
                   QWidget* trailing = nullptr, bool autofocus = false, QWidget* parent = nullptr);

    // The field's height for the window of context: 34 when wider than 1024
    // logical px, else 44.
    static int heightFor(const QWidget* context);
    static bool isWide(const QWidget* context);

    // The text input (what a caller reads or sets, like a text controller).
    QLineEdit* input() const { return m_input; }
    QLabel* hintLabel() const { return m_hint; }
    QWidget* trailing() const { return m_trailing; }
    QString text() const;
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyMetrics();

    std::function<void(const QString&)> m_onChanged;
    QWidget* m_slot;
    AppAnyIcon* m_icon;
    QLineEdit* m_input;
    QLabel* m_hint;
    QWidget* m_trailing;
    QHBoxLayout* m_row;
    QWidget* m_watchedWindow = nullptr;
    bool m_autofocus;
};
