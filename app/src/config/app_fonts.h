#pragma once
// The text font of the program. The theme names the family "Geist"; it is
// drawn with Inter (SIL Open Font License 1.1) from the system's
// fonts-inter package.

#include <QString>
#include <QStringList>

class AppFonts {
public:
    static constexpr const char* family = "Geist";

    // Registers the Inter files found in the font folder (MOVARA_FONT_DIR
    // overrides the system folder) and makes "Geist" resolve to Inter.
    // Missing files log "[FONTS] …" and leave the default family. Never
    // throws. Returns the number of files registered.
    static int install();

    static QString fontDir();
    // The family that "Geist" resolves to after install(), empty before.
    static QString resolvedFamily();
};
