#pragma once
// A message of a single emoji, big and animated: the emoji's animation file
// from the animated-emoji host played once (a tap plays it again). The exact
// sequence is tried first, then the sequence without variation selectors;
// without either file the plain colour glyph is drawn at the same size.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

class LottieAnimation;
class QVariantAnimation;

class AnimatedJumboEmoji : public QWidget {
    Q_OBJECT
public:
    enum class Shown { loading, animation, glyph };

    AnimatedJumboEmoji(const QString& emoji, double size, QWidget* parent = nullptr);
    ~AnimatedJumboEmoji() override;

    Shown shown() const { return m_shown; }
    // The path of the file playing (empty unless an animation shows).
    QString animationPath() const { return m_path; }
    int frameCount() const;
    int currentFrame() const { return m_frame; }
    // Plays the animation from its first frame (a tap does this).
    void replay();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void shownChanged(AnimatedJumboEmoji::Shown shown);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static QCoro::Task<void> load(QPointer<AnimatedJumboEmoji> self, QString full, QString bare);
    bool tryAnimation(const QString& path, const QByteArray& bytes);
    void setShown(Shown shown);
    void showFrame(int frame);

    QString m_emoji;
    double m_size;
    Shown m_shown = Shown::loading;
    QString m_path;
    std::unique_ptr<LottieAnimation> m_animation;
    QImage m_image;
    int m_frame = 0;
    QPointer<QVariantAnimation> m_player;
};
