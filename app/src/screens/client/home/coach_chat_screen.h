#pragma once
// The AI coach Veyla: the conversation of the signed-in user (bubbles, the
// coach's light Markdown, the typing dots while an answer is on its way and
// one card per proposed action), the composer with an optional picture,
// "Nuova conversazione" and "Azzera chat", and in the desktop side panel the
// archive of earlier conversations. Opened with showVeylaPanel: the side
// panel's AI-coach tab on windows wider than 900 px, a page below.
//
// The first time a user opens it on a device a disclaimer must be accepted
// ("coach_disclaimer_accepted_v1_<uid>"); until then nothing is sent, and a
// question another screen left in veylaPendingPromptProvider waits. Refusing
// drops that question and closes the chat.
//
// A proposed action runs only from its card, and only after the user's
// press: the screen handles four kinds itself (a workout whose name exists
// offers to replace it or save it under a free name; a banner draft opens the
// banner composer; an automation can be edited first in the automation
// builder; "navigate" opens the client's record), the others go straight to
// the notifier. A role that may not run an action sees it as proposed and
// its buttons do nothing but say so (see coach_actions::allowedFor).
//
// A picked picture is read, turned upright and shrunk to 1280 × 1280 and
// JPEG quality 72 before it is attached; a file that is not a picture is
// refused with a message.

#include "models/coach_message.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class AppActionIconButton;
class CoachChatNotifier;
class CoachComposerEdit;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
namespace core {
class ProviderContainer;
}

namespace coach_screen {
// The picture attached to a question, after the limits.
struct AttachedImage {
    QByteArray bytes;
    QString mime;
};
// The picture of a picked file, shrunk to fit 1280 × 1280 and encoded as
// JPEG 72; a PNG or WEBP already within the limits is kept as picked (with
// its MIME type). None when the bytes are not a picture.
std::optional<AttachedImage> prepareImage(const QByteArray& bytes, const QString& fileName);
// The suggestion for a name that is taken: "Scheda (2)" → "Scheda (3)", else "… (2)".
QString suggestFreeName(const QString& title);
// "oggi", "ieri" or "n giorni fa", " · ", the count and " messaggi"; empty without a readable time.
QString archiveSubtitle(const QJsonObject& summary, qint64 nowMs);
// The suggested questions of a role.
QStringList suggestionsFor(const QString& role);
}  // namespace coach_screen

class CoachChatScreen : public QWidget {
    Q_OBJECT
public:
    CoachChatScreen(core::ProviderContainer& container, bool docked, QWidget* parent = nullptr);
    ~CoachChatScreen() override;

    bool docked() const { return m_docked; }
    bool disclaimerAccepted() const { return m_disclaimerAccepted; }
    QPlainTextEdit* composer() const;
    std::optional<coach_screen::AttachedImage> attachment() const { return m_attachment; }

    // Sends what the composer holds (as the send button does).
    void send();
    // Picks a picture through the file picker and attaches it.
    QCoro::Task<void> attachImage();
    void removeAttachment();

Q_SIGNALS:
    // The conversation's widgets were rebuilt (after a change of the conversation).
    void conversationShown();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<CoachChatNotifier> notifier() const;
    void bindNotifier();
    void buildHeader(QVBoxLayout* column);
    void refreshHeader();
    void showConversation();
    void dropRow(QWidget* row);
    int layoutIndexFor(int messageIndex) const;
    QWidget* buildRowAt(int index, const CoachMessage& message);
    void fillFirstScreen();
    void buildOlderRows();
    void scheduleOlderRows();
    QWidget* buildEmptyState();
    QWidget* buildMessageRow(int index, const CoachMessage& message);
    QWidget* buildActionRow(int messageIndex, int actionIndex, const CoachMessage& message);
    void refreshAttachment();
    void refreshSendButton();
    void scrollToBottom();
    QCoro::Task<void> gateOnDisclaimer();
    QCoro::Task<void> showDisclaimer();
    void takePendingPrompt();
    void closeChat();

    QCoro::Task<void> startNewChat();
    QCoro::Task<void> confirmClear();
    QCoro::Task<void> showArchive();
    void onConfirm(int messageIndex, int actionIndex);
    QCoro::Task<void> saveWorkout(int messageIndex, int actionIndex);
    QCoro::Task<void> openBannerComposer(int messageIndex, int actionIndex);
    QCoro::Task<void> openAutomationBuilder(int messageIndex, int actionIndex);
    QCoro::Task<void> handleNavigate(int messageIndex, int actionIndex);

    core::ProviderContainer& m_container;
    const bool m_docked;
    std::weak_ptr<CoachChatNotifier> m_bound;
    QPointer<QObject> m_binding;
    bool m_disclaimerAccepted = false;
    bool m_gateStarted = false;
    bool m_followEnd = true;
    QPointer<QObject> m_scrollAnimation;  // the running move to the end
    // At most the rows built in one turn (the first screen, then each turn after it).
    static constexpr int kFirstScreenRows = 8;
    bool m_fillPending = false;      // the first screen waits for the list's size
    bool m_olderAfterFrame = false;  // the older rows wait for the list's first frame
    bool m_olderScheduled = false;
    std::optional<coach_screen::AttachedImage> m_attachment;

    QWidget* m_newChat = nullptr;
    QWidget* m_clear = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_listHost = nullptr;
    QVBoxLayout* m_list = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_typing = nullptr;
    // What a row was built from: when any of it changes, the row is built again.
    struct RowKey {
        QString role;
        QString text;
        QStringList states;
        bool image = false;
        size_t imageHash = 0;
        QList<CoachAction> actions;     // the same objects
        QList<QJsonObject> actionData;  // as they were then (an object edited in place differs)
        bool operator==(const RowKey&) const = default;
    };
    static RowKey rowKeyOf(const CoachMessage& message);
    QList<QWidget*> m_rows;  // one row (bubble and cards) per message shown
    QList<RowKey> m_rowKeys;
    QWidget* m_attachmentBox = nullptr;
    QLabel* m_attachmentPreview = nullptr;
    AppActionIconButton* m_attach = nullptr;
    CoachComposerEdit* m_composer = nullptr;
    QWidget* m_sendButton = nullptr;
};
