#pragma once
// The program's look (palette, the style with its slim scroll bars, font)
// on the application for as long as the guard lives, as the program's start
// installs it; the previous look comes back afterwards. Fixtures that take
// pictures for people to look at hold one, so that a picture shows what a
// person sees and not Qt's stock widgets.

#include <QFont>
#include <QPalette>
#include <QString>

namespace testsupport {

class ProgramTheme {
public:
    // when false the guard does nothing (e.g. only while pictures are kept).
    explicit ProgramTheme(bool when = true);
    ~ProgramTheme();
    ProgramTheme(const ProgramTheme&) = delete;
    ProgramTheme& operator=(const ProgramTheme&) = delete;

    // True when MOVARA_SCREENSHOT_DIR names a folder for pictures.
    static bool picturesWanted();

private:
    bool m_applied = false;
    QPalette m_palette;
    QString m_styleName;  // the style to put back (empty: the program's was on)
    QFont m_font;
};

}  // namespace testsupport
