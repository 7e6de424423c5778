#pragma once
// A box that opens to its content's height or closes to nothing over a short
// transition, anchored at the top: the content is laid out at its full
// height from the first frame and the box shows as much of it as the
// transition has reached (the rest is clipped). With motion off it jumps to
// the end.

#include <QWidget>

class QVariantAnimation;

class SizeTweenBox : public QWidget {
public:
    enum class Way { open, close };
    // open: from nothing to the content's height; close: from the content's
    // height to nothing, then the content is hidden. ms <= 0 (or motion off)
    // jumps to the end.
    SizeTweenBox(QWidget* content, Way way, int ms, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    // The height shown at this moment, and whether the transition still runs.
    int shownHeight() const;
    bool isMoving() const { return m_moving; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int contentHeight(int width) const;
    void settle();
    void placeContent();

    QWidget* m_content;
    Way m_way;
    double m_progress = 1.0;
    bool m_moving = false;
};
