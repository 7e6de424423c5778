#pragma once
// Around a shell's page frame: turns intents that arrive from outside the
// current screen into sheets. A tapped chat push opens that conversation, a
// tapped notification push opens the notifications, media shared into the
// app open the share picker; with the client's intents also the appointment
// booking, friends and a lesson to reconfirm. Intents set before the shell
// existed are handled right after its first frame. Each reaction clears its
// intent before opening, so one intent opens at most one sheet.

#include <QJsonObject>
#include <QWidget>

#include <qcoro/qcorotask.h>
#include <functional>

namespace core {
class ProviderContainer;
}
struct SharedMediaItem;

class NotificationIntentListener : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool clientIntents = false;  // appointments, friends, lesson reconfirmation
        QString logTag;              // non-empty: a line for each chat intent seen
    };
    NotificationIntentListener(core::ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);
    NotificationIntentListener(core::ProviderContainer& container, QWidget* child, Options options,
                               QWidget* parent = nullptr);

    // Opens the share picker with the shared items (the chat subsystem
    // installs it; until then shared media are left alone).
    using SharePicker = std::function<void(QWidget* context, core::ProviderContainer&, const QList<SharedMediaItem>&)>;
    static void setSharePicker(SharePicker picker);
    static SharePicker installedSharePicker();

    // Opens the reconfirmation sheet of a moved lesson with its
    // notification's data (the booking subsystem installs it; until then the
    // intent opens the notifications).
    using LessonReconfirmOpener =
        std::function<QCoro::Task<void>(QWidget* context, core::ProviderContainer&, QJsonObject data, qint64 lessonId)>;
    static void setLessonReconfirmOpener(LessonReconfirmOpener opener);

    // The conversation map a chat intent opens: the conversation stored on
    // the device, else the one in the loaded inbox, else {"id": id}; with
    // "is_group" set for a known group chat.
    static QJsonObject conversationFor(core::ProviderContainer& container, const QString& id);

    void _onChat();
    void _onNotifications();
    void _onShare();
    void _onAppointments();
    void _onFriends();
    void _onLessonReconfirm();
    // Sheets opened so far, by intent ("chat", "notifications", "appointments", "friends", "lesson", "share").
    const QStringList& opened() const { return m_opened; }

private:
    core::ProviderContainer& m_container;
    Options m_options;
    QStringList m_opened;
};
