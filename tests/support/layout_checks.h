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

}  // namespace testsupport
