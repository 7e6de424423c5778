#pragma once
// A word-wrapping label that remembers its height at the widths a layout
// asks about. QLabel lays its text out again for every such question, and a
// form's nested layouts ask many times for the same few widths; this label
// asks QLabel once per width until its text, font or margins change.

#include <QHash>
#include <QLabel>
#include <QString>

class WrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapLabel(const QString& text = QString(), QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    mutable QString m_measured;  // the text the heights are for
    mutable QHash<int, int> m_heights;
};
