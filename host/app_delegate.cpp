/*
 * Brings documents and links from launch arguments and the platform's file-open events to the
 * application logic. openArguments and eventFilter sort what comes in: local files go on to
 * openUrls, the program's links to the link source. openUrls sends a path over the files channel
 * once the logic has asked for its first file, and queues it before that; handleCall answers that
 * question, empties the queue and switches to direct sending. The channel needs a main window, so
 * setMainWindow belongs before applicationDidFinishLaunching; otherwise the channel is tried again
 * with the next document.
 */
#include "app_delegate.h"

#include "main_window.h"
#include "services/deep_link_service.h"
#include "services/file_open_service.h"
#include "services/link_source.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>

namespace {

// A text that reads as a URL with a scheme (not a Windows drive letter).
bool looksLikeUrl(const QString& argument) {
    // A drive letter has its colon at index 1, as in "C:/a.mvdoc", so the colon must come later.
    // Text without a colon gives -1 and fails the same test.
    const qsizetype colon = argument.indexOf(QLatin1Char(':'));
    return colon > 1 && QUrl(argument).isValid() && !QUrl(argument).scheme().isEmpty();
}

}  // namespace

AppDelegate::AppDelegate(core::MethodMessenger& messenger, ProgramLinkSource* links, QObject* parent)
    : QObject(parent), m_messenger(&messenger), m_links(links ? links : &ProgramLinkSource::instance()) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        app->setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
        // A filter on the application object sees the events of every object in its thread, which
        // is why eventFilter checks the receiver as well as the type.
        app->installEventFilter(this);
    }
    setupFilesChannel();
}

void AppDelegate::setMainWindow(MainWindow* window) {
    m_window = window;
}

MainWindow* AppDelegate::mainWindow() const {
    return m_window;
}

void AppDelegate::setupFilesChannel() {
    if (m_filesChannel) return;
    if (!m_window) return;  // tried again with the next document
    auto channel = std::make_unique<core::MethodChannel>(FileOpenService::channelName, core::ChannelSide::host,
                                                         *m_messenger);
    // The handler may be called after the delegate is gone. The guarded pointer is null by then,
    // and the call gets an empty answer.
    QPointer<AppDelegate> self(this);
    channel->setMethodCallHandler([self](const core::MethodCall& call) {
        if (!self) return core::MethodResult::success();
        return self->handleCall(call);
    });
    m_filesChannel = std::move(channel);
}

core::MethodResult AppDelegate::handleCall(const core::MethodCall& call) {
    if (call.method != QLatin1String("getInitialFile")) return core::MethodResult::notImplemented();
    // From here on openUrls sends directly. With a.mvdoc and b.mvdoc waiting, the answer is
    // a.mvdoc and b.mvdoc is dropped; with nothing waiting, the answer is an invalid QVariant.
    m_logicReady = true;
    QVariant answer;
    if (!m_pendingFiles.isEmpty()) answer = m_pendingFiles.first();
    m_pendingFiles.clear();
    return core::MethodResult::success(answer);
}

void AppDelegate::openUrls(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (!m_filesChannel) setupFilesChannel();
        // Both conditions are needed: a channel alone doesn't mean that the logic is ready for
        // "onFile".
        if (m_logicReady && m_filesChannel) {
            m_filesChannel->send(QStringLiteral("onFile"), path);
        } else {
            m_pendingFiles.append(path);
        }
    }
}

void AppDelegate::openArguments(const QStringList& arguments, bool atLaunch) {
    // Documents are collected and opened after the loop, so all links of the line are handed over
    // before the first file.
    QList<QUrl> documents;
    bool launchLinkGiven = false;
    for (const QString& argument : arguments) {
        if (argument.isEmpty()) continue;
        if (looksLikeUrl(argument)) {
            const QUrl url(argument);
            if (url.isLocalFile()) {
                documents.append(url);
            } else if (DeepLinkService::isAppLink(url)) {
                // Given two links at launch, the first becomes the initial link and the second is
                // pushed. On a later call with atLaunch false, both are pushed.
                if (atLaunch && !launchLinkGiven) {
                    m_links->setInitialLink(url);
                    launchLinkGiven = true;
                } else {
                    m_links->pushLink(url);
                }
            }
        } else if (QDir::isAbsolutePath(argument)) {
            documents.append(QUrl::fromLocalFile(argument));
        }
    }
    openUrls(documents);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FileOpen && watched == QCoreApplication::instance()) {
        const QUrl url = static_cast<QFileOpenEvent*>(event)->url();
        if (url.isLocalFile()) {
            openUrls({url});
        } else if (DeepLinkService::isAppLink(url)) {
            m_links->pushLink(url);
        }
        // The event counts as handled even when its URL is neither a file nor one of the program's
        // links.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QStringList absoluteArguments(const QStringList& arguments, const QString& workingDir) {
    QStringList out;
    const QDir base(workingDir);
    for (const QString& argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) continue;
        if (looksLikeUrl(argument)) {
            out.append(argument);
        } else {
            // From /data/docs, "../a.mvdoc" becomes /data/a.mvdoc. The path is worked out as text,
            // and whether the file exists is not checked here.
            out.append(QDir::cleanPath(QFileInfo(base, argument).absoluteFilePath()));
        }
    }
    return out;
}
