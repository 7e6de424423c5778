#include "utils/emoji_text_style.h"

#include "config/window_metrics.h"

#include <QStringList>

QFont emojiTextStyle(double size) {
    QFont font;
    font.setFamilies({QStringLiteral("Apple Color Emoji"), QStringLiteral("Segoe UI Emoji"),
                      QStringLiteral("Noto Color Emoji")});
    font.setPixelSize(std::max(1, px(size)));
    return font;
}
