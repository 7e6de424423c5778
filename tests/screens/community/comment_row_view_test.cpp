// The painted comment row with colour emoji: emoji in a text and big emoji
// alone are measured and drawn from the shared emoji pictures (drawn once,
// never again on a repaint), big emoji at their size once scaled (not
// twice), mentions beside emoji drawn in the accent where the row answers
// taps, and wrapped lines that lose nothing.

#include "config/app_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "screens/community/comment_row_view.h"
#include "utils/emoji_image_cache.h"
#include "utils/emoji_text.h"
#include "utils/emoji_text_style.h"
#include "widgets/layout.h"

#include <QImage>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Turns the UTF-8 bytes of a literal into a QString, so that emoji and accents arrive whole.
QString rowU8(const char* s) { return QString::fromUtf8(s); }

// Everything but the content is fixed, so differences between two rows come from the text alone.
QJsonObject rowComment(const QString& content) {
    return QJsonObject{{"id", 41},
                       {"author_id", "u-7"},
                       {"author_username", "sara.fit"},
                       {"content", content},
                       {"created_at", "2026-01-01T08:00:00Z"},
                       {"like_count", 3},
                       {"is_liked_by_me", false}};
}

// Red to yellow, clearly saturated: the flame and the flexed arm's outline.
int rowWarmPixels(const QImage& image, const QRect& within) {
    // One pixel format for all input. The box is cut to the image, so a rectangle reaching outside
    // it is harmless and one wholly outside counts 0.
    const QImage im = image.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    const QRect box = within.intersected(im.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = QColor::fromRgba(im.pixel(x, y));
            // The comparison adds 1 or 0. Greys, black text and white fall out by saturation or
            // value, and a colour without a hue reports -1, which the lower bound excludes.
            n += c.alpha() > 128 && c.hsvSaturation() > 90 && c.value() > 60 && c.hue() >= 0 && c.hue() < 60;
        }
    return n;
}

// Pixels near a colour (strokes of text drawn in it).
int rowPixelsNear(const QImage& image, const QRect& within, const QColor& colour) {
    const QImage im = image.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    const QRect box = within.intersected(im.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = QColor::fromRgba(im.pixel(x, y));
            // The three channel differences are added up: 20, 20 and 20 make 60 and count, 30, 30
            // and 20 make 80 and do not. This leaves room for softened edges of the strokes.
            n += c.alpha() > 200 && std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                                            std::abs(c.blue() - colour.blue()) <
                                        70;
        }
    return n;
}

// The emoji pictures and the UI scale are shared by the whole process, so they are reset around
// each test; otherwise one test's pictures would spoil the next one's count of misses.
class CommentRowEmojiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a colour font there would be no warm pixels to count, so the test body does not
        // run.
        ASSERT_TRUE(hasEmojiFont()) << "the colour emoji font (fonts-noto-color-emoji) is part of the setup";
        emoji_images::clear();
    }
    void TearDown() override {
        WindowMetrics::setScale(1.0);
        emoji_images::clear();
    }
    // The height is asked for at the given width and then set, so wrapped text is not cut off. The
    // row is never shown; grabbing it is enough to paint it.
    std::unique_ptr<CommentRowView> row(const QString& content, int width) {
        auto view = std::make_unique<CommentRowView>(container, rowComment(content), QByteArray(), false, 0, false,
                                                     CommentRowView::Actions());
        view->resize(width, view->heightForWidth(width));
        return view;
    }
    // Lives in the fixture, so it outlasts the rows that the tests build on it.
    core::ProviderContainer container;
};

}  // namespace

TEST_F(CommentRowEmojiTest, EmojiComeFromTheSharedPicturesOnceAndBigOnesAreScaledOnce) {
    // The big size is given before scaling, so 36 at scale 1.5 is compared with px(36) where real
    // pixels are needed.
    struct Case {
        const char* what;
        const char* content;
        double scale;
        double jumbo;     // the big size, 0: drawn in the text
        int warmAtLeast;  // coloured pixels of the emoji
    };
    const Case cases[] = {
        {"one emoji in a sentence", "Che sessione oggi 🔥 grazie a tutti", 1.0, 0, 20},
        {"one big emoji", "🔥", 1.0, 44, 300},
        {"two big emoji at the UI scale 1.5", "🔥 🔥", 1.5, 36, 600},
        {"an emoji in a sentence at the UI scale 1.5", "Domani si spinge 🔥", 1.5, 0, 40},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The scale has to be set before the row is built and measured, and the cleared pictures
        // let each case count its misses from zero.
        WindowMetrics::setScale(k.scale);
        emoji_images::clear();
        const auto view = row(rowU8(k.content), 568);
        EXPECT_EQ(view->jumboSize(), k.jumbo);
        const QImage first = view->grab().toImage();
        EXPECT_GT(rowWarmPixels(first, first.rect()), k.warmAtLeast);
        const qint64 drawn = emoji_images::stats().misses;
        // Holds for two flames too: both use the same picture, so only the first one is a miss.
        EXPECT_EQ(drawn, 1) << "one emoji: drawn once";
        view->grab();
        view->update();
        view->grab();
        EXPECT_EQ(emoji_images::stats().misses, drawn) << "a repaint drew the emoji again";
        // The picture used is the one of the size once scaled: asking for it draws nothing.
        const int pixels = k.jumbo > 0 ? px(k.jumbo) : emoji_text::emojiPixelSize(ui::TextStyle::of(14, 400).font());
        emoji_images::glyph(rowU8("🔥"), pixels, view->devicePixelRatioF());
        EXPECT_EQ(emoji_images::stats().misses, drawn) << "the row drew the emoji at another size than " << pixels;
        if (k.jumbo > 0) {
            const QRect big = view->jumboArea();
            // The area may differ a little from the emoji's size: where px gives 44, it must be
            // between 39.6 and 66 high.
            EXPECT_GE(big.height(), px(k.jumbo) * 0.9);
            EXPECT_LE(big.height(), px(k.jumbo) * 1.5) << "scaled twice";
            EXPECT_GT(rowWarmPixels(first, big), k.warmAtLeast * 0.9) << "the emoji lie in their area";
            EXPECT_TRUE(view->textLines().isEmpty());
        } else {
            // At this width the sentence fits on one line and comes back unchanged, emoji
            // included.
            EXPECT_EQ(view->textLines(), QStringList{rowU8(k.content)});
        }
    }
}

TEST_F(CommentRowEmojiTest, MentionsBesideEmojiAreDrawnWhereTheyAreTappedAndLinesLoseNothing) {
    const QString content = rowU8("Grande 💪 @marco_pt domani #legday con tutti 🔥 e poi stretching 🧘‍♀️ insieme a @giulia.run");
    const int narrow = 300;
    const auto view = row(content, narrow);
    EXPECT_EQ(view->jumboSize(), 0);
    // The three links are @marco_pt, #legday and @giulia.run; a hashtag counts like a mention.
    ASSERT_EQ(view->linkCount(), 3);
    const QStringList lines = view->textLines();
    ASSERT_GT(lines.size(), 1) << "the text wraps at " << narrow << " px";
    // A space at a line break may be dropped, so spaces are taken out on both sides before
    // comparing. Copies are used because remove() changes the string itself.
    QString joined = lines.join(QString());
    QString whole = content;
    EXPECT_EQ(joined.remove(QLatin1Char(' ')), whole.remove(QLatin1Char(' '))) << "nothing lost or added";
    // Points of the row are used below as pixels of this image, which holds at a device pixel
    // ratio of 1.
    const QImage image = view->grab().toImage();
    const QColor accent = AppColors::primary();
    for (int i = 0; i < view->linkCount(); ++i) {
        SCOPED_TRACE(i);
        const std::optional<QPoint> at = view->linkPoint(i);
        ASSERT_TRUE(at);
        EXPECT_LT(at->x(), narrow);
        // A box of 24 by 16 around the tap point. A few pixels are enough, since letters are thin
        // strokes.
        EXPECT_GT(rowPixelsNear(image, QRect(at->x() - 12, at->y() - 8, 24, 16), accent), 3)
            << "the link is drawn in the accent where it answers taps";
    }
    // The first word is plain text, not the accent.
    const QPoint first = *view->linkPoint(0);
    // The counter-check, on the same line as the first link: were the whole text drawn in the
    // accent, the loop above would pass as well.
    EXPECT_EQ(rowPixelsNear(image, QRect(view->replyArea().left(), first.y() - 8, 30, 16), accent), 0);
    // The last emoji is a sequence of several code points, yet it is one picture, so three is the
    // least to expect.
    EXPECT_GE(emoji_images::stats().misses, 3) << "the three emoji came from the shared pictures";
}
