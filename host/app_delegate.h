#pragma once
// The program's application delegate: documents opened with the program
// reach the application logic over the channel "kalvo.files", links reach the
// deep-link source, and closing the last window quits.
//
// Documents arrive from the command line, from a later launch (forwarded over
// the single-instance socket) and from the platform's file-open events. Until
// the logic first asks "getInitialFile" they wait in `pendingFiles`; the
// answer is the first waiting path and the others are dropped (the logic
// keeps at most one). From then on each document is sent at once with "onFile".

#include "core/method_channel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <memory>

class MainWindow;
class ProgramLinkSource;

class AppDelegate : public QObject {
public:
    // The document type the program opens: library backup files.
    static inline const QString backupFileSuffix = QStringLiteral("mvdoc");

    // links: where links go (nullptr: ProgramLinkSource::instance()).
    explicit AppDelegate(core::MethodMessenger& messenger = core::MethodMessenger::instance(),
                         ProgramLinkSource* links = nullptr, QObject* parent = nullptr);
    ~AppDelegate() override;

    void setMainWindow(MainWindow* window);
    MainWindow* mainWindow() const;

    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    bool applicationSupportsSecureRestorableState() const { return true; }
    // The program has its window: quits with the last window, creates the
    // channel and listens to the platform's file-open events.
    void applicationDidFinishLaunching();

    // Documents opened with the program; URLs that are not file URLs are skipped.
    void openUrls(const QList<QUrl>& urls);

    // Command-line style arguments (absolute paths, file URLs and links):
    // documents go to openUrls, the program's links to the link source (the
    // first link of the launch is the launch link). Other arguments are ignored.
    void openArguments(const QStringList& arguments, bool atLaunch);

    const QStringList& pendingFiles() const { return m_pendingFiles; }
    core::MethodChannel* filesChannel() const { return m_filesChannel.get(); }
    bool logicReady() const { return m_logicReady; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupFilesChannel();
    core::MethodResult handleCall(const core::MethodCall& call);

    core::MethodMessenger* m_messenger;
    ProgramLinkSource* m_links;
    QPointer<MainWindow> m_window;
    QStringList m_pendingFiles;
    std::unique_ptr<core::MethodChannel> m_filesChannel;
    bool m_logicReady = false;
};

// Turns a launch's arguments into what another instance can use: file paths
// made absolute against `workingDir`, links and file URLs kept as they are.
// Options (starting with "-") and empty arguments are left out.
QStringList absoluteArguments(const QStringList& arguments, const QString& workingDir);
