#pragma once
// A row of items that wraps onto further lines when the width runs out,
// with fixed gaps between items and between lines. Items keep their size hint.

#include <QLayout>
#include <QList>

class WrapLayout : public QLayout {
public:
    WrapLayout(int horizontalGap, int verticalGap, QWidget* parent = nullptr);
    ~WrapLayout() override;

    void setGaps(int horizontalGap, int verticalGap);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in rect (only measuring when apply is false); returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_hGap;
    int m_vGap;
};
