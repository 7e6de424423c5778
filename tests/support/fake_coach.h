#pragma once
// The AI coach of the fake backend: a scripted coach that speaks the
// backend's protocol, the user's conversation threads, the audit log of
// completed actions and the banner pictures.
//   POST   /api/coach/chat                 {"message", "history", "image_b64"?, "image_mime"?}
//                                           -> {"reply", "actions"}
//   GET    /api/coach/chats                 -> {"threads": [{"id", "title", "ts", "count"}]}, newest first
//   GET    /api/coach/chats/:id             -> {"id", "title", "messages"}
//   PUT    /api/coach/chats/:id             {"title", "messages"} creates or replaces the thread
//   DELETE /api/coach/chats/:id
//   POST   /api/coach/actions               {"action_type", "summary", "target_*"?} the audit record
//   POST   /api/coach/generate-banner-image {"prompt"} -> {"image_url"} (a demo picture, after
//          setBannerDelayMs; "#fallisci" in the prompt answers 502)
// Threads belong to the signed-in account: another account never sees them.
//
// What the coach answers follows the question (Italian keywords, by role:
// a trainer gets messages to clients, workouts, assignments, posts and
// lessons; an owner also offers, banners, automations, bulk messages and
// client records), and a question may ask for one kind outright:
//   "#azione:<type>"      one proposed action of that type (any of the thirteen)
//   "#azioni"             one of every type
//   "#errore:<status>"    that HTTP status with {"detail"} (5xx: an HTML page)
//   "#malformato"         a 200 whose body is not JSON
//   "#vuota"              a reply object without "reply"
// Every other question gets a short Markdown answer.
//
// The coach's actions reach endpoints that later areas own (lessons,
// offers, automated messages, chat sends): where nothing answers them yet,
// routes here accept them and keep what they received.

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>

namespace fake {

class FakeGym;
struct GymCall;

class FakeCoach {
public:
    explicit FakeCoach(FakeGym& gym);
    ~FakeCoach();

    // Two archived threads of the demo trainer and of the demo owner.
    void loadDemoData();

    struct Thread {
        QString id;
        QString title;
        QJsonArray messages;  // stored messages as sent
        qint64 updatedAtMs = 0;
    };
    // The threads of a user, newest first.
    QList<Thread> threadsOf(const QString& userId) const;
    void putThread(const QString& userId, const Thread& thread);

    // The audit records received, oldest first.
    QList<QJsonObject> auditLog() const;
    // The chat messages the fallback send route accepted (when no chat store answers).
    QList<QJsonObject> sentMessages() const;

    // Banner pictures answer after this many real milliseconds (0 at start;
    // the demo waits, as a picture takes time to make).
    void setBannerDelayMs(int ms);

    // The actions of a type as the coach proposes them to the account.
    static QJsonObject actionOf(const QString& type);
    static QStringList actionTypes();

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

}  // namespace fake
