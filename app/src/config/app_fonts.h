#pragma once
// The text font of the program. The theme names the family "Geist"; it is
// drawn with Inter (SIL Open Font License 1.1) from the system's
// fonts-inter package.

#include <QString>
#include <QStringList>

class QFont;

class AppFonts {
public:
    static constexpr const char* family = "Geist";

    // Makes "Geist" resolve to Inter: the system's Inter when the font
    // database has it, else (or with MOVARA_FONT_DIR set) the Inter files
    // registered from the font folder.
    // Missing files log "[FONTS] …" and leave the default family, whatever
    // an earlier call had set up. Never throws. Returns the number of files
    // registered.
    static int install();

    // Where the system's fonts come from fontconfig: reads its configuration
    // and font lists on a thread of its own, started at the top of the
    // program (before the application object), so that the first font
    // question (install) finds them read instead of reading them then.
    // install() waits for that thread. Does nothing where there is no
    // fontconfig, or when called again.
    static void prepareInBackground();
    // Once the application object is made: Qt's font database (the system's
    // fonts, from those lists) is filled on a thread of its own while the UI
    // thread goes on with the start's steps (every function of the database
    // is thread-safe; a question meanwhile waits for it). install() waits
    // for that thread. Does nothing without an application object, or when
    // called again.
    static void fillDatabaseInBackground();
    // Waits until that thread has ended (before the program ends).
    static void waitForBackgroundWork();

    static QString fontDir();
    // The family that "Geist" resolves to after install(), empty before
    // (and after a call that found no Inter).
    static QString resolvedFamily();

    // Loads the application font's weights and lays out and draws a sample
    // in each, at the sizes the consoles use most and at those in `uses`
    // (a list from `recordedUses`), so that the first page built afterwards
    // finds its fonts open, its shaping set up and its common glyphs drawn.
    // For an idle moment (the splash's wait): a few fonts a turn of the
    // event loop (kWarmUpFontsPerTurn; each about a millisecond, all of
    // them together were more than a frame), the first ones in the call;
    // nothing when called again.
    static void warmUp(const QString& uses = {});
    static constexpr int kWarmUpFontsPerTurn = 4;
    // The fonts the warm-up has opened so far, and those it has still to open.
    static int warmedUpFonts();
    static int warmUpFontsLeft();

    // The fonts a start asks for: from the start until `stopRecording`, the
    // text styles note each font they make (pixel size and weight). The
    // home keeps the list under `usesKey` once it is painted, and the next
    // start's warm-up opens those fonts while the splash waits.
    static constexpr const char* usesKey = "app_fonts_in_use";
    static void noteUse(const QFont& font);
    // "pixelSize:weight" items, smallest first, space-separated.
    static QString recordedUses();
    static void setRecording(bool on);
};
