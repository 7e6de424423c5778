/*
 * Fixed answers for a desktop without pushes, plus two conversions to text; none of the three
 * coroutines awaits anything, so each has its result as soon as it is called.
 */
#include "platform/push_messaging.h"

#include <QSysInfo>

namespace platform {

PushMessaging::~PushMessaging() = default;

QString pushPermissionText(PushPermission p) {
    switch (p) {
    case PushPermission::authorized: return QStringLiteral("authorized");
    case PushPermission::denied: return QStringLiteral("denied");
    case PushPermission::notDetermined: return QStringLiteral("notDetermined");
    case PushPermission::provisional: return QStringLiteral("provisional");
    }
    // Reached only by a value outside the four enumerators, such as a cast integer; leaving out a
    // default case lets compilers warn about an enumerator without a text.
    return QStringLiteral("notDetermined");
}

QCoro::Task<PushPermission> DesktopPushMessaging::requestPermission() { co_return PushPermission::authorized; }

QCoro::Task<std::optional<QString>> DesktopPushMessaging::getToken() { co_return std::nullopt; }

QCoro::Task<std::optional<PushMessage>> DesktopPushMessaging::getInitialMessage() { co_return std::nullopt; }

QString devicePlatformName() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    const QString os = QSysInfo::productType();
    return os.isEmpty() ? QStringLiteral("desktop") : os;
#endif
}

}  // namespace platform
