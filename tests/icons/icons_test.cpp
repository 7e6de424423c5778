/*
 * Checks that icon names, glyph constants and asset paths lead to drawable files, and that the
 * icon widgets paint the right shape, size, colour and opacity. Most widget tests go through
 * renderWidget, which paints off screen onto a transparent image, and then judge the pixels; a
 * maxAlpha of 0 means nothing was painted. Name tests follow a chain instead: name to glyph, glyph
 * to icon name, icon name to file. The icon folder can be redirected through MOVARA_ICON_DIR, and
 * IconLibrary keeps a cache, so the fixture that changes the variable clears that cache before and
 * after.
 */
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "icons/icon_library.h"
#include "icons/iconsax_icon.h"
#include "support/test_util.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The widget drawn onto a transparent image of its size.
QImage renderWidget(QWidget& w) {
    // The image takes its size from the hint, so a widget with a 0x0 hint yields an empty image.
    w.resize(w.sizeHint());
    QImage image(w.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so without this fill the alpha readings would be
    // arbitrary.
    image.fill(Qt::transparent);
    // The window background flag is left out, so the alpha measured comes from the icon's own
    // painting and not from a filled rectangle behind it.
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Highest alpha in the image, 0 to 255. An empty image also gives 0, because neither loop runs.
int maxAlpha(const QImage& image) {
    int best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) best = std::max(best, qAlpha(image.pixel(x, y)));
    return best;
}

// Names a glyph by font and hexadecimal code point, for example "<family> U+ff20b" for 0xFF20B.
// The family has to be part of it: the same code point in two fonts is two different glyphs.
QString glyphLabel(const AppGlyph& g) {
    return QStringLiteral("%1 U+%2").arg(QString(g.family)).arg(uint(g.codePoint), 0, 16);
}

TEST(IconsaxIconTest, EveryLegacyNameHasOneGlyphDrawnByAnExistingFile) {
    const QStringList& names = iconsaxNames();
    ASSERT_EQ(names.size(), 42);
    EXPECT_EQ(names.first(), QStringLiteral("setting"));
    EXPECT_EQ(names.last(), QStringLiteral("row-vertical"));
    // Duplicates collapse in a set, so equal sizes prove that the names are distinct.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const QString& name : names) {
        const QList<AppGlyph> glyphs = iconsaxGlyphs(name);
        // Stops the test here if the list is empty, since first() below needs at least one
        // element.
        ASSERT_EQ(glyphs.size(), 1) << name.toStdString();
        EXPECT_EQ(glyphs.first().family, iconsaxFontOf(name)) << name.toStdString();
        const QString icon = glyphIconName(glyphs.first());
        // Follows the whole chain from legacy name to glyph to icon name to file, so a gap at any
        // link fails with the name printed.
        EXPECT_TRUE(IconLibrary::setIconExists(icon)) << name.toStdString() << " -> " << icon.toStdString();
        EXPECT_TRUE(iconsaxLayerOpacities(name).isEmpty());
    }
}

TEST(IconsaxIconTest, FontOfEachName) {
    // The names listed here belong to IconsaxActions and the loop expects Iconsax for the rest, so
    // a name that moves between the fonts must be moved here too.
    const QStringList actions = {"folder", "archive-book", "card-edit", "user-add", "trash", "receipt-text",
                                 "folder-minus", "folder-open", "empty-wallet", "bank", "document-download",
                                 "directbox-default", "edit", "video", "gallery", "document-text", "row-vertical"};
    for (const QString& name : iconsaxNames()) {
        const QLatin1String expected = actions.contains(name) ? QLatin1String("IconsaxActions") : QLatin1String("Iconsax");
        EXPECT_EQ(iconsaxFontOf(name), expected) << name.toStdString();
    }
    IconsaxIcon send(QStringLiteral("send"), 24);
    ASSERT_EQ(iconsaxGlyphs(send.name()).size(), 1);
    EXPECT_EQ(iconsaxGlyphs(QStringLiteral("send")).first().family, QLatin1String("Iconsax"));
    EXPECT_EQ(iconsaxGlyphs(QStringLiteral("trash")).first().family, QLatin1String("IconsaxActions"));
    // A legacy code point read in the other legacy font is not a glyph there.
    AppGlyph wrongFont = iconsaxGlyphs(QStringLiteral("send")).first();
    // The code point stays as it was and just the family changes, which shows that the lookup uses
    // the pair. An empty icon name is the answer for a pair without a mapping.
    wrongFont.family = glyph_fonts::iconsaxActions;
    EXPECT_TRUE(glyphIconName(wrongFont).isEmpty());
}

TEST(IconsaxIconTest, UnknownNameTakesNoSpaceInALayout) {
    // Lays out a 10 px box, the icon and another 10 px box with 6 px gaps, and returns where the
    // second box lands. The result is copied out because the widgets are destroyed with the row.
    const auto placedX = [](const QString& name) {
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto* left = new QWidget;
        left->setFixedSize(10, 10);
        auto* icon = new IconsaxIcon(name, 24, Qt::black);
        auto* right = new QWidget;
        right->setFixedSize(10, 10);
        layout->addWidget(left);
        layout->addWidget(icon);
        layout->addWidget(right);
        // The stretch takes up the rest of the 200 px, so the boxes stay packed at the left and
        // their x depends on the icon alone.
        layout->addStretch(1);
        row.resize(200, 30);
        row.show();
        // Runs the layout at once instead of waiting for the event loop, so x() is final when it
        // is read.
        layout->activate();
        return std::pair{right->x(), icon->sizeHint()};
    };
    const auto [unknownX, unknownHint] = placedX(QStringLiteral("send-1"));
    EXPECT_EQ(unknownHint, QSize(0, 0));
    // 16 means that the icon costs neither width nor a gap of its own; a zero-width item that
    // still had its gap would give 22.
    EXPECT_EQ(unknownX, 10 + 6);
    const auto [knownX, knownHint] = placedX(QStringLiteral("send"));
    EXPECT_EQ(knownHint, QSize(24, 24));
    // A known icon takes its 24 px and brings a second gap: 10 + 6 + 24 + 6 = 46.
    EXPECT_EQ(knownX, 10 + 6 + 24 + 6);

    // renderWidget would size the image by the 0x0 hint and leave no pixels to look at, so this
    // part supplies its own 24x24 image.
    IconsaxIcon unknown(QStringLiteral("send-1"), 24, Qt::black);
    unknown.resize(24, 24);
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    unknown.render(&image);
    EXPECT_EQ(maxAlpha(image), 0);
}

TEST(IconsaxIconTest, ColourOpacityIsKept) {
    const struct {
        int alpha;
    } rows[] = {{255}, {128}, {51}};
    for (const auto& r : rows) {
        IconsaxIcon icon(QStringLiteral("home"), 32, QColor(20, 40, 200, r.alpha));
        const QImage image = renderWidget(icon);
        EXPECT_NEAR(maxAlpha(image), r.alpha, 3) << r.alpha;
        // The opaque parts carry the colour itself.
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 0; x < image.width() && !found; ++x) {
                const QRgb px = image.pixel(x, y);
                // Antialiased edges have a lower alpha, so the search takes the first pixel within
                // 2 of the requested alpha and reads the colour there.
                if (qAlpha(px) >= r.alpha - 2) {
                    found = true;
                    EXPECT_NEAR(qBlue(px), 200, 4);
                    EXPECT_NEAR(qRed(px), 20, 4);
                }
            }
        // Without this the colour checks could be skipped silently when no pixel is opaque enough.
        EXPECT_TRUE(found);
    }
}

TEST(IconLibraryTest, TintedImageFollowsDevicePixelRatio) {
    const QString file = IconLibrary::setIconPath(QStringLiteral("send"));
    const QImage one = IconLibrary::renderTinted(file, 20, Qt::red, 1.0);
    // The size is in logical pixels: 20 at ratio 2.0 gives a 40x40 image that reports a ratio of
    // 2.0.
    const QImage two = IconLibrary::renderTinted(file, 20, Qt::red, 2.0);
    EXPECT_EQ(one.size(), QSize(20, 20));
    EXPECT_EQ(two.size(), QSize(40, 40));
    EXPECT_DOUBLE_EQ(two.devicePixelRatio(), 2.0);
    EXPECT_GT(maxAlpha(two), 200);
    // A missing icon gives a null image and not an exception.
    EXPECT_TRUE(IconLibrary::renderTinted(IconLibrary::setIconPath(QStringLiteral("no-such-icon")), 20, Qt::red, 1.0).isNull());
}

TEST(AppAnyIconTest, AssetPathWinsOverGlyph) {
    AppAnyIcon both(AppIcons::tickCircle, AppSvgIcons::printer, 28, Qt::black);
    AppSvgIcon svg(AppSvgIcons::printer, 28, Qt::black);
    AppGlyphIcon glyph(AppIcons::tickCircle, 28, Qt::black);
    AppAnyIcon glyphOnly(AppIcons::tickCircle, std::nullopt, 28, Qt::black);
    EXPECT_TRUE(both.drawsAsset());
    const QImage drawn = renderWidget(both);
    // Rules out the case where both pictures are blank and therefore equal.
    EXPECT_GT(maxAlpha(drawn), 0);
    EXPECT_EQ(drawn, renderWidget(svg));
    // The glyph has to look different, otherwise the equality above would not tell which of the
    // two sources was drawn.
    EXPECT_NE(drawn, renderWidget(glyph));
    EXPECT_EQ(renderWidget(glyphOnly), renderWidget(glyph));
}

TEST(AppSvgIconsTest, EveryAssetResolvesToExistingFiles) {
    const auto& entries = AppSvgIcons::entries();
    ASSERT_EQ(entries.size(), 21);
    EXPECT_EQ(entries[6].name, QStringLiteral("calendar (v6)"));
    QSet<QString> paths;
    for (const auto& e : entries) {
        EXPECT_TRUE(e.path.startsWith(QStringLiteral("assets/icons/pack0809/"))) << e.path.toStdString();
        paths.insert(e.path);
        // One asset path can stand for several files, and each of them has to exist.
        const QStringList files = AppSvgIcons::filesFor(e.path);
        ASSERT_FALSE(files.isEmpty()) << e.path.toStdString();
        for (const QString& f : files) EXPECT_TRUE(QFileInfo(f).isFile()) << f.toStdString();
    }
    EXPECT_EQ(paths.size(), 21);
    EXPECT_TRUE(AppSvgIcons::filesFor(QStringLiteral("assets/icons/pack0809/nothing.svg")).isEmpty());
    // The program's own vector assets are drawn from the resources.
    EXPECT_EQ(AppSvgIcons::filesFor(QStringLiteral("assets/movara-icon.svg")),
              QStringList{QStringLiteral(":/assets/movara-icon.svg")});
}

TEST(AppGlyphTest, EveryConstantIsDistinctAndDrawnByAnExistingFile) {
    QList<std::pair<QString, AppGlyph>> all;
    for (const auto& e : AppIcons::entries()) all.append({QString::fromLatin1(e.name), e.glyph});
    // These constants are added by hand to those from AppIcons::entries(). Their names carry a
    // prefix, while entries() uses bare ones such as "folder", so the name check below covers both
    // groups together.
    const std::pair<const char*, AppGlyph> fixed[] = {
        {"NavIcons.home", NavIcons::home},          {"NavIcons.salad", NavIcons::salad},
        {"NavIcons.search", NavIcons::search},      {"NavIcons.user", NavIcons::user},
        {"NavIcons.pencil", NavIcons::pencil},      {"LoginIcons.email", LoginIcons::email},
        {"LoginIcons.passwordCheck", LoginIcons::passwordCheck}, {"LoginIcons.getKey", LoginIcons::getKey},
        {"CommunityIcons.fire", CommunityIcons::fire}, {"CommunityIcons.fireFilled", CommunityIcons::fireFilled},
        {"CommunityIcons.archiveAdd", CommunityIcons::archiveAdd},
        {"CommunityIcons.messageText", CommunityIcons::messageText},
    };
    for (const auto& [name, glyph] : fixed) all.append({QString::fromLatin1(name), glyph});

    QSet<QString> names;
    QSet<QString> glyphs;
    for (const auto& [name, glyph] : all) {
        names.insert(name);
        glyphs.insert(glyphLabel(glyph));
        const QString icon = glyphIconName(glyph);
        EXPECT_TRUE(IconLibrary::setIconExists(icon)) << name.toStdString() << " -> " << icon.toStdString();
    }
    EXPECT_EQ(names.size(), all.size());
    EXPECT_EQ(glyphs.size(), all.size()) << "two constants share one glyph";

    // Glyphs the screens name by code point.
    EXPECT_EQ(AppIcons::update, (AppGlyph{glyph_fonts::v2, 0xFF20B}));
    EXPECT_EQ(AppIcons::warning, (AppGlyph{glyph_fonts::v2, 0xFC28B}));
    EXPECT_EQ(AppIcons::poll, (AppGlyph{glyph_fonts::v3, 0xF5C80}));
    EXPECT_EQ(NavIcons::search.codePoint, char32_t(0xF501F));
    EXPECT_EQ(NavIcons::pencil.codePoint, char32_t(0xF1374));
    // Pins the order of the table at positions 0 and 21, not just its content.
    EXPECT_STREQ(AppIcons::entries().first().name, "folder");
    EXPECT_STREQ(AppIcons::entries()[21].name, "receiptText");
}

TEST(AppGlyphTest, UnmappedGlyphDrawsNothingAndMaximizeDrawsOnce) {
    AppGlyphIcon unmapped(AppGlyph{glyph_fonts::v2, 0xF0042}, 24, Qt::black);
    EXPECT_FALSE(isKnownGlyph(unmapped.glyph()));
    EXPECT_EQ(maxAlpha(renderWidget(unmapped)), 0);
    // An unmapped glyph keeps its 24x24 space although it paints nothing, unlike an unknown
    // IconsaxIcon, whose hint is 0x0.
    EXPECT_EQ(unmapped.sizeHint(), QSize(24, 24));

    const auto& layers = MaximizeFrameIcon::layers();
    ASSERT_EQ(layers.size(), 9);
    int drawn = 0;
    for (const AppGlyph& layer : layers) {
        EXPECT_TRUE(isKnownGlyph(layer)) << glyphLabel(layer).toStdString();
        // All nine layers count as known glyphs, yet eight have an empty icon name. Being known is
        // therefore not the same as having a drawing.
        if (!glyphIconName(layer).isEmpty()) ++drawn;
    }
    EXPECT_EQ(drawn, 1);
    // Half-opaque stays half-opaque: the drawing is not stacked nine times.
    MaximizeFrameIcon icon(24, QColor(0, 0, 0, 128));
    // Painting a layer of alpha 128 twice would already give about 192 (128 + 128 * 127 / 255), so
    // a result near 128 proves a single pass.
    EXPECT_NEAR(maxAlpha(renderWidget(icon)), 128, 3);
}

// Saves MOVARA_ICON_DIR and puts it back, because the variable belongs to the process and would
// otherwise affect the tests that follow.
class MissingIconDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = qgetenv("MOVARA_ICON_DIR");
        // qgetenv returns an empty array both for an unset and for an empty variable, so this flag
        // is needed to restore the right one of the two.
        m_hadValue = qEnvironmentVariableIsSet("MOVARA_ICON_DIR");
        IconLibrary::clearCache();
    }
    void TearDown() override {
        if (m_hadValue) {
            qputenv("MOVARA_ICON_DIR", m_saved);
        } else {
            qunsetenv("MOVARA_ICON_DIR");
        }
        // Drops whatever was cached while the variable pointed to a folder without icons.
        IconLibrary::clearCache();
    }
    QByteArray m_saved;
    bool m_hadValue = false;
};

TEST_F(MissingIconDirTest, PreloadThrowsAndIconsDrawNothing) {
    // Starts from the normal folder. The calls below must throw although this one succeeded and
    // the cache is not cleared in between, so preload() has to look at the folder again each time.
    EXPECT_NO_THROW(IconLibrary::preload());

    // First failure: the folder exists but holds no icons, and the message has to name it.
    const QString empty = testsupport::freshDir(QStringLiteral("empty-icons"));
    qputenv("MOVARA_ICON_DIR", empty.toUtf8());
    try {
        IconLibrary::preload();
        ADD_FAILURE() << "preload did not throw";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(empty)) << e.what();
    }

    // Second failure: the folder itself does not exist, which has a message of its own.
    const QString gone = empty + QStringLiteral("/absent");
    qputenv("MOVARA_ICON_DIR", gone.toUtf8());
    try {
        IconLibrary::preload();
        ADD_FAILURE() << "preload did not throw";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("not found"))) << e.what();
    }

    // The variable still points to the absent folder. Building and painting each kind of icon must
    // go through without an exception and leave the image transparent.
    IconsaxIcon legacy(QStringLiteral("send"), 24, Qt::black);
    AppGlyphIcon glyph(AppIcons::camera, 24, Qt::black);
    AppSvgIcon svg(AppSvgIcons::printer, 24, Qt::black);
    MaximizeFrameIcon maximize(24, Qt::black);
    EXPECT_EQ(maxAlpha(renderWidget(legacy)), 0);
    EXPECT_EQ(maxAlpha(renderWidget(glyph)), 0);
    EXPECT_EQ(maxAlpha(renderWidget(svg)), 0);
    EXPECT_EQ(maxAlpha(renderWidget(maximize)), 0);
}

}  // namespace
