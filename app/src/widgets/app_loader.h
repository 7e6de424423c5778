#pragma once
// The animated loader of the start-up splash: a Lottie animation played in a
// loop inside a square box, recoloured to the ink of the look. A missing or
// broken animation file shows the kit's plain spinner instead.
//
// The animation is read once the loader has first been painted (its first
// frame is blank), or when one of its questions needs it: a window that
// shows a loader is not held back by the Lottie module and the file.

#include <QImage>
#include <QWidget>
#include <memory>

class AppLoop;
class LottieAnimation;

class AppLoader : public QWidget {
    Q_OBJECT
public:
    static QString defaultAsset() { return QStringLiteral(":/assets/animations/timer.json"); }

    explicit AppLoader(QWidget* parent = nullptr, double size = 64, const QString& asset = defaultAsset());
    ~AppLoader() override;

    // True when the animation could not be read and the spinner is shown.
    bool usesFallback() const;
    // Whether the animation has been read (or found missing) yet.
    bool animationRead() const { return m_read; }
    int frameCount() const;
    int currentFrame() const { return m_frame; }
    // One frame of the animation at the loader's size, already in ink; a null
    // image in fallback mode.
    QImage renderFrame(int frame) const;
    // The ink the animation is painted in (follows the light look).
    static QColor ink();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool event(QEvent* event) override;

private:
    void onPhase(double phase);
    // Reads the animation once and makes the loop at its pace.
    void readAnimation() const;

    QString m_asset;
    mutable std::unique_ptr<LottieAnimation> m_animation;
    mutable AppLoop* m_loop = nullptr;
    mutable bool m_read = false;
    bool m_readScheduled = false;
    double m_size;
    int m_frame = 0;
    mutable QImage m_cache;
    mutable int m_cachedFrame = -1;
};
