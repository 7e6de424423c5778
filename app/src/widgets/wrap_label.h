#pragma once
// A label that remembers its measurements. QLabel lays its text out again
// for every height-for-width question (a form's nested layouts ask many
// times for the same few widths) and for its size hints (three layouts of
// the text for the minimum). This label asks QLabel once per width until
// its text, font, wrapping or margins change, and a plain text label's
// measurements are also kept for the whole program by everything they
// depend on (text, font, alignment, margins, size limits), so the same
// label built again, as a form that opens again builds it, lays nothing out.
// Word-wrapping unless made with `wrap` false. Plain text unless set to
// Qt::RichText (widgets/plain_text.h).

#include <QByteArray>
#include <QHash>
#include <QLabel>
#include <QSize>
#include <QString>

class WrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapLabel(const QString& text = QString(), QWidget* parent = nullptr, bool wrap = true);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The measurements kept for the label as it is now: cleared when the
    // text, wrapping or interaction changed since they were taken.
    void checkMeasured() const;
    // What a program-wide measurement of a plain text label is kept by: the
    // measurement ('h' a height at `width`, 's' the size hint, 'm' the
    // minimum) and all it depends on; empty when it is not kept (rich text,
    // selectable text, a buddy).
    QByteArray measureKey(char what, int width) const;

    mutable QString m_measured;  // the text the heights are for
    mutable bool m_measuredWrap = false;
    mutable bool m_measuredInteractive = false;
    mutable QHash<int, int> m_heights;
    mutable QByteArray m_fontKey;  // the font and resolution part of the measure key
};
