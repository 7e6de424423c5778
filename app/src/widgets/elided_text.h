#pragma once
// A text that wraps onto at most a given number of lines and ends the last
// one with an ellipsis when it does not fit. Its height follows its width
// (height for width), so a row holding it grows with it.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QHash>
#include <QWidget>

// A text broken onto at most maxLines lines of a width, the last one cut
// with "…" when the text goes on (elided then says so).
struct WrappedLines {
    QStringList lines;
    bool elided = false;
};
WrappedLines wrapLines(const QString& text, const QFont& font, double width, int maxLines);

// The lines of one text at the widths a widget's layout asks about, each
// laid out once until the text or its look changes (clear).
class WrappedLinesCache {
public:
    template <typename LayOut>
    const WrappedLines& at(int width, LayOut&& layOut) const {
        auto it = m_byWidth.constFind(width);
        if (it != m_byWidth.constEnd()) return *it;
        if (m_byWidth.size() >= 8) m_byWidth.clear();
        return *m_byWidth.insert(width, layOut(width));
    }
    void clear() { m_byWidth.clear(); }

private:
    mutable QHash<int, WrappedLines> m_byWidth;
};

class ElidedText : public QWidget {
    Q_OBJECT
public:
    ElidedText(const QString& text, const QFont& font, const QColor& color, int maxLines = 2,
               double lineHeight = 0.0, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    int maxLines() const { return m_maxLines; }
    // What is drawn at a width: the lines joined with "\n", the last one
    // cut with "…" when the text needs more lines than allowed.
    QStringList linesAt(int width) const;
    QString displayedText() const { return linesAt(width()).join(QLatin1Char('\n')); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    double lineStep() const;

    QString m_text;
    QColor m_color;
    int m_maxLines;
    double m_lineHeight;  // a factor of the font size; 0: the font's own line spacing
    WrappedLinesCache m_lines;
};
