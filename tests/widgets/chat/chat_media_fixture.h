#pragma once
// Chat tests whose conversation is a page of the window's navigator (the
// root one, as in the program), so that the caption page and the photo and
// video pages open over it; files come from a test folder through the file
// dialog's seam and voice notes from the test microphone.

#include "chat_fixture.h"

#include "core/navigator_key.h"
#include "core/router.h"
#include "platform/voice_recorder.h"
#include "support/fake_voice_recorder.h"
#include "widgets/file_pickers.h"

#include <QTemporaryDir>

namespace testsupport {

class ChatPageTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new core::Navigator(nullptr, window.get());
        column->addWidget(navigator);
        globalNavigatorKey().attach(navigator);
        setFileDialogForTesting([this](const FileDialogRequest& request) {
            lastDialog = request;
            return pickAnswer;
        });
        platform::setVoiceRecorderFactoryForTesting(
            [this] { return std::make_unique<FakeVoiceRecorder>(microphone, microphoneLog); });
    }
    void TearDown() override {
        platform::setVoiceRecorderFactoryForTesting({});
        setFileDialogForTesting({});
        views.clear();
        if (navigator) globalNavigatorKey().detach(navigator);
        ChatTest::TearDown();
    }

    // A conversation as the navigator's page, after its first server answer.
    ChatConversationView* openPage(const QJsonObject& conversation) {
        auto* view = new ChatConversationView(session->container(), conversation, false);
        navigator->pushPage(view);
        views.append(view);
        EXPECT_TRUE(waitUntil([&] { return view->loadedOnce(); })) << "the first refresh never ended";
        settle();
        return view;
    }
    template <typename T>
    T* topPage() {
        T* page = nullptr;
        waitUntil([&] { return (page = qobject_cast<T*>(navigator->topPage())) != nullptr; });
        return page;
    }
    // A file in the test folder, picked by the next file dialog.
    QString pickFile(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        pickAnswer = QStringList{path};
        return path;
    }
    // The message rows (oldest first) that are not pending.
    static QJsonObject lastRow(const ChatConversationView* view) { return view->messages().isEmpty() ? QJsonObject() : view->messages().last(); }

    core::Navigator* navigator = nullptr;
    QTemporaryDir files;
    QStringList pickAnswer;
    FileDialogRequest lastDialog;
    std::shared_ptr<FakeVoiceRecorder::Script> microphone = std::make_shared<FakeVoiceRecorder::Script>();
    std::shared_ptr<FakeVoiceRecorder::Log> microphoneLog = std::make_shared<FakeVoiceRecorder::Log>();
};

}  // namespace testsupport
