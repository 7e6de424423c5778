/*
 * Builds the emoji font from a fixed family list and looks for the same names among the installed
 * fonts, so the two lists must stay in step.
 */
#include "utils/emoji_text_style.h"

#include "config/window_metrics.h"

#include <QFontDatabase>
#include <QStringList>

QFont emojiTextStyle(double size) { return emojiFontOfPixels(px(size)); }

QFont emojiFontOfPixels(int pixels) {
    QFont font;
    font.setFamilies({QStringLiteral("Apple Color Emoji"), QStringLiteral("Segoe UI Emoji"),
                      QStringLiteral("Noto Color Emoji")});
    // Qt rejects a pixel size of 0 or less, so 0 becomes 1.
    font.setPixelSize(std::max(1, pixels));
    return font;
}

bool hasEmojiFont() {
    static const bool has = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* name : {"Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji"})
            if (families.contains(QLatin1String(name), Qt::CaseInsensitive)) return true;
        return false;
    }();
    return has;
}
