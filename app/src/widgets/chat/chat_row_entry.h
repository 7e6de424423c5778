#pragma once
// The entry of a message row that has just been sent or has just arrived:
// over 240 ms (ease-out cubic) the row grows from no height to its own,
// fades in from 35 %, slides into place (own rows from 18 px right and 14 px
// down, others' from 10 px left and 14 px down) and scales up (own rows from
// 60 % about their bottom-right corner, others' from 92 % about their
// bottom-left). It plays once, when the row is first built with `animate`;
// with motion turned off it shows the row at once. The row itself is built
// once: while it moves, a picture of it is drawn transformed; afterwards
// the row is shown as it is and nothing of the animation is left.

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

class ChatRowEntry : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 240;

    ChatRowEntry(bool animate, bool isMine, QWidget* child, QWidget* parent = nullptr);
    ~ChatRowEntry() override;

    QWidget* child() const { return m_child; }
    // While it plays: the eased progress 0..1; settled: 1.
    double progress() const { return m_t; }
    bool isAnimating() const { return !m_animation.isNull(); }

    // What a frame at eased progress t looks like (for the row's own side).
    struct Frame {
        double heightFactor;
        double opacity;
        double dx;
        double dy;
        double scale;
    };
    static Frame frameAt(double t, bool isMine);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void start();
    void finish();
    void step(double t);
    int childHeight(int width) const;

    QWidget* m_child;
    bool m_isMine;
    double m_t = 1;
    QPointer<QVariantAnimation> m_animation;
    QPixmap m_picture;
    bool m_pending = false;
};
