#pragma once
// A text that wraps onto at most a given number of lines and ends the last
// one with an ellipsis when it does not fit. Its height follows its width
// (height for width), so a row holding it grows with it.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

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
};
