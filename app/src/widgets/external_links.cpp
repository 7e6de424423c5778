#include "widgets/external_links.h"

#include "core/log.h"
#include "utils/web_links.h"

#include <QDesktopServices>

namespace {

ExternalUrlOpener& openerSlot() {
    static ExternalUrlOpener opener;
    return opener;
}

}  // namespace

void setExternalUrlOpenerForTesting(ExternalUrlOpener opener) { openerSlot() = std::move(opener); }

bool openExternally(const QUrl& url) {
    if (web_links::hasUserInfo(url)) {
        core::logLine(QStringLiteral("[Links] Refused to open an address with user information"));
        return false;
    }
    if (openerSlot()) return openerSlot()(url);
    return QDesktopServices::openUrl(url);
}

bool openWebLink(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!web_links::isSafeWebLink(url)) {
        core::logLine(QStringLiteral("[Links] Refused to open a link that is not an https address"));
        return false;
    }
    return openExternally(url);
}
