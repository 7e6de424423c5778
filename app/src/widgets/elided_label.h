#pragma once
// A label that cuts its text with an ellipsis to the width it is given
// (QLabel alone clips or grows instead): one line, or with setMaxLines up
// to that many lines broken between words, the last one cut. A cut text
// keeps the whole one in its tooltip (and a screen reader reads it whole,
// widgets/kit_accessible).

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);
    void setFullText(const QString& text);
    QString fullText() const { return m_full; }
    // True when the text shown is cut.
    bool isElided() const { return m_elided; }
    // Lines the text may take before it is cut (1 unless set); its height
    // then follows its width.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }

    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();
    QString m_full;
    int m_maxLines = 1;
    bool m_elided = false;
    bool m_ownTip = false;  // the tooltip is the label's own (the whole text)
};
