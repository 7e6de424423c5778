#pragma once
// The titled column of the library's desktop layout (icon, title, count,
// an optional trailing view and hide button above its content) and the
// one-pixel divider that snaps to a device pixel.

#include "icons/app_glyph.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

class LibraryDesktopColumn : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        AppGlyph icon;
        QColor iconColor;
        std::optional<int> count;
        QWidget* trailing = nullptr;
        std::function<void()> onHide;  // none: no hide button
    };
    LibraryDesktopColumn(Options options, QWidget* content, QWidget* parent = nullptr);
    void setCount(std::optional<int> count);
    QLabel* countLabel() const { return m_count; }
    QLabel* titleLabel() const { return m_title; }
    QWidget* content() const { return m_content; }
    void setContent(QWidget* content);

private:
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    QWidget* m_content = nullptr;
};

// A full-width line of one device pixel in the strong border colour.
class CrispDivider : public QWidget {
    Q_OBJECT
public:
    explicit CrispDivider(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent*) override;
};
