#pragma once
// Remote pictures (profile pictures, post images, covers, thumbnails, logos).
// The view asks for the resized variant of its size class, falls back to the
// full-size image when that cannot be had, then to its fallback view.
// Addresses that failed are not asked again for 120 s (dead_image_urls.h),
// so lists full of broken pictures do not hammer the network. Bytes come
// through the program's image cache (memory and disk). The picture is
// decoded at the size the view is shown: a view without a fixed size that
// is placed in a layout waits for its place before it asks, and decodes
// again (keeping the old picture on screen meanwhile) when it grows past it.
// A view that is hidden with its page lets go of its picture (the cache may
// keep it, within its budget) and takes it back when shown again.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class ImageCache;
struct ImageLoadResult;

enum class NetImageSize { avatarSm, avatarMd, avatarLg, thumb, feed, full };
enum class NetImageFit { cover, contain, fill };

// The URL a size class asks for (none for none or the empty text).
std::optional<QString> netImageUrlFor(const std::optional<QString>& url, NetImageSize size);

struct NetImageOptions {
    std::optional<QString> url;  // full URL or backend path
    NetImageSize size = NetImageSize::full;
    std::optional<int> width;
    std::optional<int> height;
    NetImageFit fit = NetImageFit::cover;
    Qt::Alignment alignment = Qt::AlignCenter;
    bool circle = false;
    std::optional<qreal> radius;
    std::optional<QColor> background;
    QString blurhash;  // shown while loading
    // A private picture (a body-progress photo): kept in memory only, never
    // written to the disk cache where another account could read it.
    bool memoryOnly = false;
};

// Pictures for painted rows (lists drawn by a delegate, with no widget per
// row): a row's paint asks for its picture, gets it when the cache holds it,
// and otherwise starts one fetch per address, decoded at the given logical
// side; the row shows its initials until a later paint finds the picture.
class PaintedPictures {
public:
    std::optional<QImage> picture(const std::optional<QString>& photo, NetImageSize size, int side);

private:
    QSet<QString> m_asked;
};

class NetImage : public QWidget {
    Q_OBJECT
public:
    // What the view shows now.
    enum class Shown { nothing, image, blurhash, placeholder, errorView };
    enum class Phase { idle, loadingSized, loadingFull, done };

    // placeholder: shown when there is no URL and after a failed load without
    // an error view; errorView: shown after a failed load. Both become children.
    explicit NetImage(NetImageOptions options, QWidget* parent = nullptr, QWidget* placeholder = nullptr,
                      QWidget* errorView = nullptr);
    ~NetImage() override;

    void setOptions(NetImageOptions options);
    const NetImageOptions& options() const { return m_options; }

    Shown shown() const { return m_shown; }
    Phase phase() const { return m_phase; }
    // The address of the image on screen (none unless shown() is image).
    std::optional<QString> imageUrl() const { return m_imageUrl; }
    // The picture's own size in pixels (empty until one shows; kept while the
    // view is hidden and has let its picture go).
    QSize imageSize() const { return m_shown == Shown::image ? m_imageSize : QSize(); }
    // Whether the view holds its decoded picture now (false while it waits
    // for its place, loads, or is hidden and has let it go).
    bool holdsPicture() const { return !m_image.isNull(); }
    double imageOpacity() const { return m_opacity; }

    QSize sizeHint() const override;

    // The cache every view loads through (the program's unless a test sets another; nullptr restores it).
    static void setCache(ImageCache* cache);
    static ImageCache& cache();

Q_SIGNALS:
    void shownChanged(NetImage::Shown shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    // Loads again for the current size while the shown picture stays (no fade).
    void reloadKeepingPicture();
    // Whether the view waits for its place in a layout before it asks.
    bool waitsForPlace() const;
    bool fixedSize() const;
    QCoro::Task<void> runChain(quint64 generation, QString sized, std::optional<QString> full, bool skipSized);
    // From the cache; with mustCover only when the cached picture covers the shown size.
    bool showCached(const QString& url, bool mustCover);
    // The shown size in device pixels (the fixed size, else the view's own
    // size once it has one, rounded up a little; invalid before it has one).
    QSize decodeBound() const;
    void showLoaded(const QString& url, const ImageLoadResult& result);
    void showImage(const QString& url, const QImage& image, bool fade);
    void showLoading();
    void showFallback();
    void setShown(Shown shown);
    void placeChildren();
    void applyShape();
    QPainterPath shapePath() const;

    NetImageOptions m_options;
    QPointer<QWidget> m_placeholder;
    QPointer<QWidget> m_errorView;
    QImage m_blurhash;
    QImage m_image;
    QSize m_imageSize;
    std::optional<QString> m_imageUrl;
    double m_opacity = 1.0;
    bool m_hasSized = false;
    Shown m_shown = Shown::nothing;
    Phase m_phase = Phase::idle;
    quint64 m_generation = 0;
    bool m_waitingForPlace = false;  // asked for nothing yet: no size to decode for
    bool m_released = false;         // hidden with its page: its picture let go
    bool m_quiet = false;            // the next picture shows without the fade
    bool m_turnTaken = false;        // a view made without a parent has looked once for one
    bool m_turnPending = false;      // that look is still to come
};

// The round form: a circle of twice the radius, cover fit; child shows when
// there is no picture and after a failed load.
class NetAvatar : public NetImage {
    Q_OBJECT
public:
    NetAvatar(const std::optional<QString>& url, qreal radius, NetImageSize size = NetImageSize::avatarSm,
              std::optional<QColor> background = std::nullopt, QWidget* child = nullptr, const QString& blurhash = {},
              QWidget* parent = nullptr);
};

// Forgets one address in the image cache (memory and disk), so the next view asks for it again.
void evictNetImage(const QString& url);
