#pragma once
// The text of one coach conversation bubble: the coach's light Markdown
// (utils/coach_markdown) or a user's plain text, laid out and painted as
// plain text runs, so nothing in a reply is ever read as markup. Wraps to
// its width (height for width), knows the width it needs unwrapped (so a
// short bubble stays narrow), and lets the user select text with the mouse
// and copy it (Ctrl+C, or Ctrl+A to select everything).
//
// The text size follows the chat's text scale (Ctrl with "+", "-", "0").

#include "utils/coach_markdown.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <memory>

class QTextLayout;

class CoachTextView : public QWidget {
    Q_OBJECT
public:
    struct Look {
        double size = 14.5;        // logical px, before the chat scale
        double lineHeight = 1.4;   // of the size
        QColor color;              // the text
        QColor dim;                // list markers
        QColor faint;              // rules and the code spans' ground
    };

    explicit CoachTextView(QWidget* parent = nullptr);
    ~CoachTextView() override;

    void setMarkdown(const QString& text);
    void setPlainText(const QString& text);
    void setLook(const Look& look);

    const QList<coach_md::Block>& blocks() const { return m_blocks; }
    // The width the text takes on one line per block (logical px as laid out).
    int naturalWidth() const;
    // All the text as shown, blocks on their own lines (markers included).
    QString text() const;
    QString selectedText() const;
    void selectAll();
    void clearSelection();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where block `index` is drawn at the current width (for tests).
    QRectF blockRect(int index) const;
    // The left edge of a list item's text (its marker box's right edge).
    double itemTextLeft(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Laid;
    struct Position {
        int block = -1;
        int offset = 0;
        bool operator==(const Position&) const = default;
        bool operator<(const Position& o) const { return block < o.block || (block == o.block && offset < o.offset); }
    };
    void invalidateLayout();
    // Lays out every block at a width; answers the height.
    double layoutAt(double width) const;
    Position positionAt(const QPointF& point) const;
    void copySelection() const;

    QList<coach_md::Block> m_blocks;
    Look m_look;
    mutable std::vector<std::unique_ptr<Laid>> m_laid;
    mutable double m_laidWidth = -1;
    mutable double m_laidHeight = 0;
    mutable int m_naturalWidth = -1;
    Position m_anchor;
    Position m_cursor;
    bool m_selecting = false;
};
