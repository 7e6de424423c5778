/*
 * Checks how image references become full addresses and sized variants, and how addresses that
 * failed to load are remembered for a while. Sizing depends on the kind of address: a storage path
 * is rewritten to its render form, an address on the configured image host gets a transformation
 * segment, and others are just resolved. The base address, image host and clock are process-wide,
 * so the fixtures set them before a test and reset them afterwards.
 */
#include "config/api_config.h"
#include "core/clock.h"
#include "utils/dead_image_urls.h"
#include "utils/image_urls.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

const char kBase[] = "https://api.test.local";
const char kCdn[] = "img.cdn-test.example";

std::string shown(const std::optional<QString>& v) { return v ? v->toStdString() : std::string("<none>"); }
// A null pointer becomes no value, while "" becomes a present but empty string; the table needs
// both as inputs.
std::optional<QString> text(const char* s) { return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt; }

class ImageUrlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ApiConfig::setBaseUrl(QString::fromUtf8(kBase));
        ImageUrls::setCloudinaryHost(QString::fromUtf8(kCdn));
    }
    // Without this reset the test addresses would carry over into later tests of the same process.
    void TearDown() override {
        ApiConfig::setBaseUrl(QString());
        ImageUrls::setCloudinaryHost(QString());
    }
};

using UrlFn = std::function<std::optional<QString>(const std::optional<QString>&)>;

TEST_F(ImageUrlsTest, ResolvesAndSizesEachKindOfReference) {
    const UrlFn resolve = [](const std::optional<QString>& u) { return resolveImageUrl(u); };
    // thumbnailUrl takes a width and a height besides the address, so a lambda fixes them to fit
    // the one-argument signature of the table.
    const UrlFn wide500x250 = [](const std::optional<QString>& u) { return thumbnailUrl(u, 500, 250); };
    const char* storage = "https://abc.supabase.co/storage/v1/object/public/avatars/u1.png";
    const char* cloud = "https://img.cdn-test.example/demo/image/upload/v17/p.jpg";
    // Widths are 96, 192 and 384 for the avatars, 320 for the grid and 800 for the feed. Height
    // appears where the variant sets one: avatarSm gives w_96,h_96 but the feed just w_800. Only
    // the first storage marker or /upload/ is rewritten, so a repeat later in the path survives.
    // The transformation needs both the configured host and an /upload/ part; with one of them
    // missing the address stays as it is.
    const struct {
        const char* name;
        UrlFn fn;
        const char* input;     // nullptr: none
        const char* expected;  // nullptr: none
    } cases[] = {
        {"resolve none", resolve, nullptr, nullptr},
        {"resolve empty", resolve, "", nullptr},
        {"resolve path", resolve, "/media/a.jpg", "https://api.test.local/media/a.jpg"},
        {"resolve path without slash", resolve, "media/a.jpg", "https://api.test.localmedia/a.jpg"},
        {"resolve https", resolve, "https://other.example/x/y.png", "https://other.example/x/y.png"},
        {"resolve http", resolve, "http://other.example/y.png", "http://other.example/y.png"},
        {"avatarSm none", avatarSm, nullptr, nullptr},
        {"feed empty", feedImageUrl, "", nullptr},
        {"avatarSm storage", avatarSm, storage,
         "https://abc.supabase.co/storage/v1/render/image/public/avatars/u1.png"
         "?width=96&height=96&quality=75&resize=cover"},
        {"feed storage", feedImageUrl, storage,
         "https://abc.supabase.co/storage/v1/render/image/public/avatars/u1.png?width=800&quality=75&resize=cover"},
        {"storage relative path", thumbGridUrl, "/storage/v1/object/public/a.png",
         "https://api.test.local/storage/v1/render/image/public/a.png?width=320&quality=75&resize=cover"},
        {"storage marker twice: first only", avatarLg,
         "https://s.example/storage/v1/object/public/storage/v1/object/public/x.png",
         "https://s.example/storage/v1/render/image/public/storage/v1/object/public/x.png"
         "?width=384&height=384&quality=75&resize=cover"},
        {"feed cloudinary", feedImageUrl, cloud,
         "https://img.cdn-test.example/demo/image/upload/w_800,c_fill,q_auto,f_auto/v17/p.jpg"},
        {"avatarMd cloudinary", avatarMd, cloud,
         "https://img.cdn-test.example/demo/image/upload/w_192,h_192,c_fill,q_auto,f_auto/v17/p.jpg"},
        {"thumbnail with height", wide500x250, cloud,
         "https://img.cdn-test.example/demo/image/upload/w_500,h_250,c_fill,q_auto,f_auto/v17/p.jpg"},
        {"cloudinary upload twice: first only", thumbGridUrl,
         "https://img.cdn-test.example/d/upload/a/upload/b.jpg",
         "https://img.cdn-test.example/d/upload/w_320,c_fill,q_auto,f_auto/a/upload/b.jpg"},
        {"cloudinary host without upload", avatarSm, "https://img.cdn-test.example/d/fetch/b.jpg",
         "https://img.cdn-test.example/d/fetch/b.jpg"},
        {"upload on another host", avatarSm, "https://other.example/upload/b.jpg",
         "https://other.example/upload/b.jpg"},
        {"other host", avatarLg, "https://other.example/pics/b.jpg", "https://other.example/pics/b.jpg"},
        {"other path resolved only", feedImageUrl, "/media/b.jpg", "https://api.test.local/media/b.jpg"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(c.fn(text(c.input))), shown(text(c.expected))) << c.name;
}

TEST_F(ImageUrlsTest, CloudinaryHostIsASetting) {
    const auto onDefaultHost = text("https://res.cloudinary.com/demo/image/upload/p.jpg");
    EXPECT_EQ(shown(avatarSm(onDefaultHost)), shown(onDefaultHost));  // the test host is set, not this one

    // The same address is now rewritten, which shows that the host is read at call time.
    ImageUrls::setCloudinaryHost(QStringLiteral("res.cloudinary.com"));
    EXPECT_EQ(ImageUrls::cloudinaryHost().toStdString(), "res.cloudinary.com");
    EXPECT_EQ(shown(avatarSm(onDefaultHost)),
              "https://res.cloudinary.com/demo/image/upload/w_96,h_96,c_fill,q_auto,f_auto/p.jpg");
}

class DeadImageUrlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The virtual clock goes in first, so marks made by the test are timed by it and no real
        // waiting is needed.
        core::Clock::setInstance(&clock);
        clearNetImageFailureCache();
    }
    void TearDown() override {
        clearNetImageFailureCache();
        // The clock is a member of this fixture, so the global pointer has to be dropped before
        // the object is destroyed, or it would dangle.
        core::Clock::setInstance(nullptr);
    }
    core::VirtualClock clock;
};

TEST_F(DeadImageUrlsTest, MarkIsRememberedFor120SecondsThenRemoved) {
    const QString url = QStringLiteral("https://x.example/a.png");
    EXPECT_FALSE(isDeadImageUrl(url));
    markDeadImageUrl(url);
    EXPECT_TRUE(isDeadImageUrl(url));
    EXPECT_FALSE(isDeadImageUrl(QStringLiteral("https://x.example/b.png")));

    // The clock counts milliseconds. At 119,999 the mark still holds; one more makes 120,000 and
    // it is gone, so the limit itself no longer counts as dead.
    clock.advance(119'999);
    EXPECT_TRUE(isDeadImageUrl(url));
    EXPECT_EQ(deadImageUrlCount(), 1);
    clock.advance(1);
    EXPECT_FALSE(isDeadImageUrl(url));
    EXPECT_EQ(deadImageUrlCount(), 0);
}

// The first mark alone would end at 120,000. Marked again at 100,000, the address is still dead at
// 200,000 and is released at 220,000, exactly 120,000 after the second mark.
TEST_F(DeadImageUrlsTest, MarkingAgainRestartsTheMemory) {
    const QString url = QStringLiteral("https://x.example/a.png");
    markDeadImageUrl(url);
    clock.advance(100'000);
    markDeadImageUrl(url);
    clock.advance(100'000);
    EXPECT_TRUE(isDeadImageUrl(url));
    clock.advance(20'000);
    EXPECT_FALSE(isDeadImageUrl(url));
}

TEST_F(DeadImageUrlsTest, EmptyUrlIsIgnoredAndClearForgetsEverything) {
    // An empty address must not take up an entry, or images without an address would be reported
    // as dead.
    markDeadImageUrl(QString());
    EXPECT_EQ(deadImageUrlCount(), 0);
    EXPECT_FALSE(isDeadImageUrl(QString()));

    markDeadImageUrl(QStringLiteral("https://x.example/a.png"));
    markDeadImageUrl(QStringLiteral("https://x.example/b.png"));
    EXPECT_EQ(deadImageUrlCount(), 2);
    clearNetImageFailureCache();
    EXPECT_EQ(deadImageUrlCount(), 0);
    EXPECT_FALSE(isDeadImageUrl(QStringLiteral("https://x.example/a.png")));
}

}  // namespace
