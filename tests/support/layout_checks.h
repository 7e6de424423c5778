#pragma once
// Checks of what a person sees on a laid-out window, shared by the screen
// tests: each answers an empty text when all is well, else what is wrong
// (for the failure message).

#include <QList>
#include <QString>

class QWidget;
class ShellFloatingIcon;

namespace testsupport {

// The shown icons stand on one ShellIconTray, and its band is painted nearly
// opaque in the page's colour between every two neighbours and around them,
// so that a page scrolled under the icons never shows through.
QString floatingIconsBacked(const QList<ShellFloatingIcon*>& icons);

// Every shown label under `root` is as high as one line of its font (a
// word-wrapped one as high as its text at its width), so no letter is cut at
// the top or the bottom: the labels that are not, one a line.
QString labelsCut(const QWidget* root);

}  // namespace testsupport
