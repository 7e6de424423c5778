#pragma once
// A label that cuts its text with an ellipsis to the width it is given
// (QLabel alone clips or grows instead): one line, or with setMaxLines up
// to that many lines broken between words, the last one cut. A cut text
// keeps the whole one in its tooltip (and a screen reader reads it whole,
// widgets/kit_accessible).
//
// A one-line label measures and cuts its text once per width: the cuts (and
// the whole text's width) are shared by every label of the same font, up to
// kMeasuresKept of them (the one used longest ago makes room for a new one),
// and a label no one has sized yet (made, not yet laid out nor shown) cuts
// nothing until its layout gives it its width.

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
    // How many times this label measured its text (cut it to a width or took
    // its whole width) instead of finding the result already known.
    int measurements() const { return m_measurements; }
    // The measures kept for every label (whole widths and cuts together),
    // and how many at most.
    static constexpr qsizetype kMeasuresKept = 8192;
    static qsizetype measuresKept();

    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();
    // The whole text's width and its cut to a width, measured once per font.
    int fullAdvance() const;
    QString cutTo(int width) const;
    QString m_full;
    mutable int m_measurements = 0;
    bool m_unfitted = false;  // not sized yet when last asked to fit: fitted when shown
    int m_maxLines = 1;
    bool m_elided = false;
    bool m_ownTip = false;  // the tooltip is the label's own (the whole text)
};
