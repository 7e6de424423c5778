// Colour emoji in a conversation come from the shared emoji pictures: a
// text bubble with emoji, a reaction and a big emoji without its animation
// draw each emoji once, in colour, and a second paint draws nothing again.

#include "chat_fixture.h"

#include "widgets/chat/chat_list_view.h"

#include "services/animated_emoji_files.h"
#include "utils/emoji_image_cache.h"
#include "utils/emoji_text_style.h"
#include "widgets/chat/chat_jumbo_emoji.h"
#include "widgets/chat_parts.h"

#include <QImage>

using testsupport::waitUntil;

namespace {

int chatColouredPixels(const QImage& image) {
    const QImage im = image.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            const QColor c = QColor::fromRgba(im.pixel(x, y));
            if (c.alpha() > 128 && c.hsvSaturation() > 90 && c.value() > 60) ++n;
        }
    return n;
}

class ChatEmojiPicturesTest : public testsupport::ChatTest {};

TEST_F(ChatEmojiPicturesTest, BubblesReactionsAndBigEmojiDrawEachEmojiOnceInColour) {
    ASSERT_TRUE(hasEmojiFont());
    const QString text = QStringLiteral("Ottimo lavoro oggi 💪 giovedì si spinge 🏋️‍♀️");
    backend.gym().chat().post(kTrainerChat, kMarco, {{"content", text}}, 1);
    emoji_images::clear();
    ChatConversationView* view = open(trainerChatMap());

    ChatPlainText* bubble = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (ChatPlainText* t : view->findChildren<ChatPlainText*>(QStringLiteral("chatMessageText")))
            if (t->text() == text && t->isVisible()) bubble = t;
        return bubble != nullptr;
    })) << "the message is not shown";
    // Plain bubble and ink: the only saturated pixels are the emoji's.
    const QImage first = bubble->grab().toImage();
    EXPECT_GT(chatColouredPixels(first), 40) << "the emoji are not drawn in colour";
    const emoji_images::Stats afterFirst = emoji_images::stats();
    EXPECT_GE(afterFirst.entries, 2);
    const QImage second = bubble->grab().toImage();
    EXPECT_EQ(emoji_images::stats().misses, afterFirst.misses) << "a repaint drew an emoji again";
    EXPECT_GT(emoji_images::stats().hits, afterFirst.hits);
    EXPECT_EQ(first, second);

    // The demo's "🔥" reaction on the trainer's workout message.
    const QList<QJsonObject>& list = view->messages();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).value(QLatin1String("content")).toString().startsWith(QStringLiteral("Fatto l'allenamento")))
            view->list()->reveal(int(list.size()) - 1 - i, 0.5, 0);
    QWidget* chip = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* w : view->findChildren<QWidget*>(QStringLiteral("chatReactionChip")))
            if (w->property("emoji").toString() == QStringLiteral("🔥") && w->isVisible()) chip = w;
        return chip != nullptr;
    })) << "no reaction chip";
    EXPECT_GT(chatColouredPixels(chip->grab().toImage()), 15);

    // A big emoji whose animation is missing shows the glyph, from the same pictures.
    qputenv("MOVARA_ANIMATED_EMOJI_URL", backend.baseUrl().toUtf8());
    AnimatedEmojiFiles::instance().clear();
    backend.script(QStringLiteral("GET"), QStringLiteral("/s/e/notoemoji/latest/1f4aa/lottie.json"),
                   fake::Reply::detail(404, "no"));
    auto* big = new AnimatedJumboEmoji(QStringLiteral("💪"), 64, window.get());
    big->show();
    ASSERT_TRUE(waitUntil([&] { return big->shown() == AnimatedJumboEmoji::Shown::glyph; }));
    // (The conversation's own "💪" may have drawn it already.)
    emoji_images::clear();
    const qint64 before = emoji_images::stats().misses;
    EXPECT_GT(chatColouredPixels(big->grab().toImage()), 400);
    EXPECT_EQ(emoji_images::stats().misses, before + 1) << "the big size is drawn once";
    big->grab();
    EXPECT_EQ(emoji_images::stats().misses, before + 1);
    delete big;
    backend.clearScripts();
    AnimatedEmojiFiles::instance().clear();
    qunsetenv("MOVARA_ANIMATED_EMOJI_URL");
}

}  // namespace
