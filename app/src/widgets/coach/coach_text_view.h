#pragma once
// The text of one coach conversation bubble or card: the coach's light
// Markdown (utils/coach_markdown) or plain text, laid out and painted as
// plain text runs, so nothing in a reply is ever read as markup. Wraps to
// its width (height for width), knows the width it needs unwrapped (so a
// short bubble stays narrow), and lets the user select text with the mouse
// and copy it (Ctrl+C, or Ctrl+A to select everything).
//
// Each block is shaped once (widgets/shaped_text); the lines at a width are
// found from the kept glyphs, and the last few widths asked are kept, so the
// layouts' many questions (natural width, height for several widths, the
// paint) cost one shaping per block.
//
// The text size follows the chat's text scale (Ctrl with "+", "-", "0"),
// unless the look names its own font.

#include "utils/coach_markdown.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class CoachTextView : public QWidget {
    Q_OBJECT
public:
    struct Look {
        double size = 14.5;        // logical px, before the chat scale
        double lineHeight = 1.4;   // of the size; 0: each line as high as its font
        QColor color;              // the text
        QColor dim;                // list markers
        QColor faint;              // rules and the code spans' ground
        int weight = 400;
        bool wrap = true;          // false: one line per line break, whatever the width
        std::optional<QFont> font; // instead of the chat's font at `size` and `weight`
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
    struct Shaped;
    struct Placed;
    struct AtWidth;
    struct Position {
        int block = -1;
        int offset = 0;
        bool operator==(const Position&) const = default;
        bool operator<(const Position& o) const { return block < o.block || (block == o.block && offset < o.offset); }
    };
    void invalidateLayout();
    // The blocks shaped (once per text and look).
    const std::vector<std::unique_ptr<Shaped>>& shaped() const;
    // The blocks placed at a width (the last few widths are kept).
    const AtWidth& at(double width) const;
    Position positionAt(const QPointF& point) const;
    // How far the text is moved down to sit in the middle of a taller view.
    double topOffset(const AtWidth& laid) const;
    void copySelection() const;

    QList<coach_md::Block> m_blocks;
    Look m_look;
    mutable std::vector<std::unique_ptr<Shaped>> m_shaped;
    mutable bool m_shapedValid = false;
    mutable std::vector<std::unique_ptr<AtWidth>> m_widths;  // most recent last
    mutable int m_naturalWidth = -1;
    Position m_anchor;
    Position m_cursor;
    bool m_selecting = false;
};
