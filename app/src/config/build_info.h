#pragma once
// What the build says about the program itself (app/CMakeLists.txt).

#include <QString>

namespace BuildInfo {

// The version the build carries ("0.1.0"), the application version.
QString version();
// The reverse-domain identifier ("fit.movara.app"): the desktop entry's,
// the icon's and the AppStream component's name.
QString appId();

}  // namespace BuildInfo
