// The application delegate: documents opened with the program wait until the
// logic asks "getInitialFile", then travel with "onFile"; links go to the
// deep-link source. The logic's end of the channel is the real FileOpenService.

#include "app_delegate.h"
#include "main_window.h"
#include "services/file_open_service.h"
#include "services/link_source.h"
#include "support/test_util.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <gtest/gtest.h>

using core::ChannelSide;
using core::MethodChannel;
using core::MethodMessenger;

namespace {

QUrl file(const QString& path) { return QUrl::fromLocalFile(path); }

struct Program {
    MethodMessenger messenger;
    ProgramLinkSource links;
    MainWindow window;
    AppDelegate delegate{messenger, &links};
    Program() {
        delegate.setMainWindow(&window);
        delegate.applicationDidFinishLaunching();
    }
};

}  // namespace

TEST(AppDelegate, GetInitialFileAnswersTheFirstWaitingPathDropsTheOthersThenNone) {
    Program p;
    p.delegate.openUrls({file(QStringLiteral("/d/one.mvdoc")), file(QStringLiteral("/d/two.mvdoc")),
                         file(QStringLiteral("/d/three.mvdoc"))});
    EXPECT_EQ(p.delegate.pendingFiles().size(), 3);
    EXPECT_FALSE(p.delegate.logicReady());

    MethodChannel logic(FileOpenService::channelName, ChannelSide::logic, p.messenger);
    EXPECT_EQ(testsupport::run(logic.invokeMethod(QStringLiteral("getInitialFile"))).toString(),
              QStringLiteral("/d/one.mvdoc"));
    EXPECT_TRUE(p.delegate.logicReady());
    EXPECT_TRUE(p.delegate.pendingFiles().isEmpty());
    EXPECT_FALSE(testsupport::run(logic.invokeMethod(QStringLiteral("getInitialFile"))).isValid());
}

TEST(AppDelegate, ADocumentOpenedAtLaunchReachesFileOpenServiceAndLaterOnesGoAtOnce) {
    // Launched by opening a document, before the window and the channel exist.
    MethodMessenger messenger;
    ProgramLinkSource links;
    AppDelegate early(messenger, &links);
    early.openUrls({file(QStringLiteral("/d/launch.mvdoc"))});
    EXPECT_EQ(early.filesChannel(), nullptr);
    EXPECT_EQ(early.pendingFiles(), QStringList{QStringLiteral("/d/launch.mvdoc")});
    MainWindow window;
    early.setMainWindow(&window);
    early.applicationDidFinishLaunching();
    ASSERT_NE(early.filesChannel(), nullptr);

    FileOpenService service(messenger);
    QStringList opened;
    service.onFileOpened = [&](const QString& path) { opened.append(path); };
    testsupport::run(service.init());
    EXPECT_EQ(opened, QStringList{QStringLiteral("/d/launch.mvdoc")});

    early.openUrls({file(QStringLiteral("/d/later.mvdoc"))});
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/d/launch.mvdoc"), QStringLiteral("/d/later.mvdoc")}));
    EXPECT_TRUE(early.pendingFiles().isEmpty());

    // A document handed over by the platform's file-open event takes the same road.
    QFileOpenEvent event(QStringLiteral("/d/finder.mvdoc"));
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.value(2), QStringLiteral("/d/finder.mvdoc"));
}

TEST(AppDelegate, NonFileUrlsChangeNothingAndOtherMethodsAreNotImplemented) {
    Program p;
    p.delegate.openUrls({QUrl(QStringLiteral("https://movara.fit/post/1")), QUrl(QStringLiteral("movarafit://t/x"))});
    EXPECT_TRUE(p.delegate.pendingFiles().isEmpty());
    MethodChannel logic(FileOpenService::channelName, ChannelSide::logic, p.messenger);
    EXPECT_THROW(testsupport::run(logic.invokeMethod(QStringLiteral("openFile"), QStringLiteral("/d/x.mvdoc"))),
                 core::MethodChannelNotImplemented);
    EXPECT_FALSE(p.delegate.logicReady());
    EXPECT_FALSE(testsupport::run(logic.invokeMethod(QStringLiteral("getInitialFile"))).isValid());

    // Closing the last window quits the program.
    EXPECT_TRUE(p.delegate.applicationShouldTerminateAfterLastWindowClosed());
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
}

TEST(AppDelegate, ArgumentsSplitIntoDocumentsAndTheProgramsLinks) {
    qunsetenv("MOVARA_WEB_HOST");
    Program p;
    QList<QUrl> received;
    QObject context;
    QObject::connect(&p.links, &LinkSource::linkReceived, &context, [&](const QUrl& link) { received.append(link); });
    p.delegate.openArguments({QStringLiteral("movarafit://post/1"), QStringLiteral("/d/a.mvdoc"),
                              QStringLiteral("file:///d/b%20c.mvdoc"), QStringLiteral("https://movara.fit/plan/z"),
                              QStringLiteral("https://elsewhere.test/plan/z"), QStringLiteral("mailto:x@y.z"),
                              QStringLiteral("relative.mvdoc")},
                             true);
    EXPECT_EQ(p.delegate.pendingFiles(), (QStringList{QStringLiteral("/d/a.mvdoc"), QStringLiteral("/d/b c.mvdoc")}));
    const std::optional<QUrl> launch = testsupport::run(p.links.getInitialLink());
    ASSERT_TRUE(launch.has_value());
    EXPECT_EQ(*launch, QUrl(QStringLiteral("movarafit://post/1")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() >= 2; }));
    // The stream repeats the launch link, then carries the other link.
    EXPECT_EQ(received, (QList<QUrl>{QUrl(QStringLiteral("movarafit://post/1")),
                                     QUrl(QStringLiteral("https://movara.fit/plan/z"))}));

    // Arguments of a later launch: every link is an incoming one.
    p.delegate.openArguments({QStringLiteral("movarafit://t/abc")}, false);
    EXPECT_EQ(received.size(), 3);
    EXPECT_EQ(received.value(2), QUrl(QStringLiteral("movarafit://t/abc")));
}

TEST(AppDelegate, ArgumentsOfALaunchBecomeAbsolute) {
    EXPECT_EQ(absoluteArguments({QStringLiteral("lib.mvdoc"), QStringLiteral("-platform"), QStringLiteral("/abs/x.mvdoc"),
                                 QStringLiteral("movarafit://p/1"), QString(), QStringLiteral("sub/../y.mvdoc")},
                                QStringLiteral("/home/u")),
              (QStringList{QStringLiteral("/home/u/lib.mvdoc"), QStringLiteral("/abs/x.mvdoc"),
                           QStringLiteral("movarafit://p/1"), QStringLiteral("/home/u/y.mvdoc")}));
}

TEST(MainWindow, KeepsItsNameAndItsSizeWhenItGetsItsContent) {
    MainWindow window;
    EXPECT_EQ(window.objectName(), QStringLiteral("MainWindow"));
    EXPECT_EQ(window.size(), MainWindow::designedSize);
    window.move(40, 30);
    const QRect before = window.geometry();
    auto* content = new QWidget;
    content->setMinimumSize(300, 200);
    window.setContent(content);
    EXPECT_EQ(window.geometry(), before);
    EXPECT_EQ(window.centralWidget(), content);
}
