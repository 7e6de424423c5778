/*
 * Draws emoji sequences into images and keeps them in a least-recently-used store shared by the
 * whole process. glyph() looks up under the lock, draws a missing picture without it, then locks
 * again to insert and trim; drawCentered() paints through glyph(). The list and the hash always
 * describe the same entries, and both change only while the lock is held. Callers get copies, so a
 * picture they hold outlives its removal from the store.
 */
#include "utils/emoji_image_cache.h"

#include "utils/emoji_text_style.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QRectF>
#include <cmath>
#include <list>

namespace {

// The ratio is kept in whole thousandths (1.25 as 1250), so equality and hash work on integers and
// not on floating-point values.
struct EmojiImageKey {
    QString sequence;
    int pixelSize = 0;
    int ratioPerMille = 1000;
    bool operator==(const EmojiImageKey& o) const {
        return pixelSize == o.pixelSize && ratioPerMille == o.ratioPerMille && sequence == o.sequence;
    }
};

size_t qHash(const EmojiImageKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.sequence, key.pixelSize, key.ratioPerMille);
}

struct EmojiImageEntry {
    EmojiImageKey key;
    emoji_images::Glyph glyph;
    qint64 bytes = 0;
};

// Most recently used first; the index points into the list.
class EmojiImageStore {
public:
    QMutex lock;
    std::list<EmojiImageEntry> order;
    // Iterators of std::list stay valid when other entries are added, moved or removed, which is
    // what lets the hash keep them.
    QHash<EmojiImageKey, std::list<EmojiImageEntry>::iterator> index;
    qint64 bytes = 0;
    qint64 budget = 8 * 1024 * 1024;
    qint64 hits = 0;
    qint64 misses = 0;

    // The caller must hold the lock. Entries leave from the back, the least recently used end.
    void trim() {
        // The newest entry stays even when it alone is over the budget: it is about to be drawn.
        while (bytes > budget && order.size() > 1) {
            const EmojiImageEntry& last = order.back();
            bytes -= last.bytes;
            // Taken out of the index before pop_back(), because last refers to the list node that
            // pop_back() destroys.
            index.remove(last.key);
            order.pop_back();
        }
    }
};

// Built on first use: nothing runs at start-up.
EmojiImageStore& emojiImageStore() {
    static EmojiImageStore store;
    return store;
}

emoji_images::Glyph drawEmojiGlyph(const QString& sequence, int pixelSize, double ratio) {
    // Measured and drawn at the device size, so the picture is sharp at that ratio.
    const int devicePixels = std::max(1, int(std::lround(pixelSize * ratio)));
    const QFont font = emojiFontOfPixels(devicePixels);
    const QFontMetricsF fm(font);
    emoji_images::Glyph g;
    const double advance = fm.horizontalAdvance(sequence);
    // Metrics go back to device-independent pixels: a size of 20 at ratio 1.5 is measured with a
    // 30-pixel font, and an advance of 37.5 is reported as 25.
    g.advance = advance / ratio;
    g.ascent = fm.ascent() / ratio;
    g.descent = fm.descent() / ratio;
    // Rounded up so that a fraction of a pixel is not cut off, and at least 1 so that the image is
    // never null for lack of size.
    const int w = std::max(1, int(std::ceil(advance)));
    const int h = std::max(1, int(std::ceil(fm.ascent() + fm.descent())));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image gets its ratio and is copied.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        // Colour glyphs ignore the pen; a font without the colour picture draws it white.
        p.setPen(Qt::white);
        p.drawText(QPointF(0, fm.ascent()), sequence);
    }
    // Set only after drawing: the painter above works in raw device pixels, and a ratio set
    // earlier would scale its coordinates a second time.
    image.setDevicePixelRatio(ratio);
    g.image = image;
    return g;
}

}  // namespace

namespace emoji_images {

Glyph glyph(const QString& sequence, int pixelSize, double devicePixelRatio) {
    // A ratio of zero or less counts as 1; a pixel size below 1 is raised to 1 in the key.
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    EmojiImageKey key{sequence, std::max(1, pixelSize), std::max(1, int(std::lround(ratio * 1000)))};
    EmojiImageStore& store = emojiImageStore();
    {
        QMutexLocker locked(&store.lock);
        const auto found = store.index.constFind(key);
        if (found != store.index.constEnd()) {
            ++store.hits;
            // splice() moves the node to the front without copying it, so the iterator in the
            // index stays right.
            store.order.splice(store.order.begin(), store.order, found.value());
            return store.order.front().glyph;
        }
        ++store.misses;
    }
    // Drawn outside the lock; two threads drawing the same emoji keep the first.
    Glyph drawn = drawEmojiGlyph(key.sequence, key.pixelSize, key.ratioPerMille / 1000.0);
    QMutexLocker locked(&store.lock);
    const auto raced = store.index.constFind(key);
    // Another thread inserted this key while the lock was free. Inserting again would leave a
    // second list node that the index does not point to.
    if (raced != store.index.constEnd()) return raced.value()->glyph;
    // The cost counts the pixels, the entry itself and two bytes for each UTF-16 unit of the
    // sequence.
    const qint64 bytes = drawn.image.sizeInBytes() + qint64(sizeof(EmojiImageEntry)) + key.sequence.size() * 2;
    store.order.push_front(EmojiImageEntry{key, drawn, bytes});
    store.index.insert(key, store.order.begin());
    store.bytes += bytes;
    store.trim();
    return drawn;
}

void drawCentered(QPainter& painter, const QRectF& box, const QString& sequence, int pixelSize) {
    const Glyph g = glyph(sequence, pixelSize, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    const double h = g.ascent + g.descent;
    // With the box centred on (50, 50), an advance of 20 and a height of 24, the picture starts at
    // (40, 38).
    painter.drawImage(QPointF(box.center().x() - g.advance / 2.0, box.center().y() - h / 2.0), g.image);
}

Stats stats() {
    EmojiImageStore& store = emojiImageStore();
    QMutexLocker locked(&store.lock);
    return {store.hits, store.misses, int(store.index.size()), store.bytes, store.budget};
}

void setBudget(qint64 bytes) {
    EmojiImageStore& store = emojiImageStore();
    QMutexLocker locked(&store.lock);
    // A negative budget becomes 0, which still leaves the newest picture in place through trim().
    store.budget = std::max<qint64>(0, bytes);
    store.trim();
}

// The budget set by setBudget() is kept; only the pictures and counters go.
void clear() {
    EmojiImageStore& store = emojiImageStore();
    QMutexLocker locked(&store.lock);
    store.order.clear();
    store.index.clear();
    store.bytes = 0;
    store.hits = 0;
    store.misses = 0;
}

}  // namespace emoji_images
