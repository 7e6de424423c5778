#pragma once
// The chat of the fake backend: conversations (one-to-one and groups) with
// their messages, read and delivery marks, reactions, deletions and message
// requests, behind the endpoints the program calls:
//   GET  /api/messages/conversations[?include_groups=1]   the viewer's inbox, newest first
//   GET  /api/messages/conversation/:id?limit=N           the latest N messages (403 when not a member)
//   POST /api/messages/send                               a message (receiver_id or a group's conversation_id)
//   POST /api/messages/conversation/:id/read              read up to now
//   POST /api/messages/delivered                          everything received so far reached the device
//   POST /api/messages/:id/react  {"emoji"}               sets or changes the caller's reaction ("" withdraws it)
//   POST /api/messages/:id/poll-vote {"option_id"}         votes ("message_poll_updated" to every member)
//   GET  /api/messages/:id/attachment-preview             the workout, split or diet a card carries (the sender's own)
//   DELETE /api/messages/:id                              deletes an own message for everyone
//   POST /api/messages/requests/:userId/respond {"accept"} answers that user's message request
//   GET  /api/messages/unread-count, GET /api/friends
//   POST /api/messages/conversations/:id/mute {"muted", "hours"?}  mutes or unmutes a conversation for the caller
//   GET  /api/users/me/blocks, POST|DELETE /api/users/:id/block     blocking (a block ends the friendship)
//   GET  /api/users/:id/profile                                      a person's public profile (bio, role)
//   GET  /api/client/shareable-contacts                              the people one may share as a contact
// and the animation files of big emoji ("/s/e/notoemoji/latest/<code points>/lottie.json",
// a small animation drawn for every emoji) and the chat's documents ("/media/chat/<name>.pdf").
//
// What changes reaches the others live: each message goes as a "new_message"
// frame to every member's connections (the sender's too: their other
// devices), and as a row insert to the insert listeners (the hosted
// database's realtime feed, for the members only); reads, deliveries,
// reactions and deletions send "messages_read", "messages_delivered",
// "group_read_watermark", "message_reacted" and "message_deleted".
//
// Message requests: the first message to someone who is neither a friend
// nor already in a conversation with the sender opens a pending request; the
// sender cannot write again until it is accepted (403 with the backend's
// sentence), and not at all once it is declined. A sender whose e-mail is not
// verified gets 403 "email_not_verified".
//
// Scripted answers (the demo, and tests that turn them on): a one-to-one
// message to someone with no live connection is delivered, read and answered
// by the backend on that person's behalf, one step after the other.
//
// Ids of one-to-one messages are numbers, those of group messages texts.

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace fake {

class FakeGym;
struct GymAccount;
struct GymCall;
struct Reply;

class FakeChat {
public:
    struct Person {
        QString id;
        QString username;
        QString name;
        QString picture;  // backend path or empty
        QString bio;
        QString role;     // "client", "trainer", …; empty: none
    };

    explicit FakeChat(FakeGym& gym);
    ~FakeChat();

    // The demo conversations of every role (the gym's demo accounts must exist).
    void loadDemoData();

    // People who are not accounts of the gym (friends, group members).
    void addPerson(const Person& person);
    void addFriends(const QString& a, const QString& b);

    // A one-to-one conversation between two people (made when missing); its id.
    QString conversationBetween(const QString& a, const QString& b, const QString& id = QString());
    // A group conversation with its members (replaced when the id exists).
    void setGroup(const QString& id, const QString& name, const QString& picture, const QStringList& memberIds);
    void setGroupMembers(const QString& id, const QStringList& memberIds);
    QStringList membersOf(const QString& conversationId) const;
    // A person as the chat knows them (a gym account, else added, else only the id).
    Person person(const QString& id) const;
    bool isMuted(const QString& conversationId, const QString& userId) const;
    bool hasBlocked(const QString& userId, const QString& otherId) const;
    bool areFriends(const QString& a, const QString& b) const;
    // The viewer's relation to another person, as member records carry it:
    // "friendship_status" ("none", "pending_outgoing", "pending_incoming",
    // "friends") and, while a request waits, "friendship_request_id".
    QJsonObject friendshipFields(const QString& viewer, const QString& other) const;
    bool hasConversation(const QString& conversationId) const;
    // A pending request of `from` to `to` on their conversation.
    void openRequest(const QString& conversationId, const QString& from);

    // A message from senderId as if sent from elsewhere (another device, the
    // other person): stored, pushed and inserted like a sent one. fields may
    // carry "content", "media_type", "file_url", "reply_to_message_id", …;
    // minutesAgo > 0 back-dates it without pushing anything (history).
    QJsonObject post(const QString& conversationId, const QString& senderId, const QJsonObject& fields,
                     double minutesAgo = 0);
    // The attachment preview a card message answers (instead of the sender's own plans).
    void setAttachmentPreview(const QString& messageId, const QJsonObject& preview);
    // The shared plans and diets a user saved from chat messages, in order.
    QList<QJsonObject> savedCopiesOf(const QString& userId) const;
    // Every message of a conversation as stored (oldest first), as the viewer sees them.
    QList<QJsonObject> messages(const QString& conversationId, const QString& viewerId) const;
    int unreadFor(const QString& viewerId) const;
    // The number of unread messages of a user in a conversation (groups: read up to the ones before them).
    void setUnread(const QString& conversationId, const QString& userId, int count);

    // Live links, set by the backend: a frame to a user's connections (how
    // many got it) and whether a user has a live connection.
    void setLiveLink(std::function<int(const QString& userId, const QJsonObject& frame)> sendFrame,
                     std::function<bool(const QString& userId)> isOnline);
    // A listener of the row inserts of "messages", with the ids of the
    // members who may see the row. The listener lives as long as `alive`.
    void addInsertListener(std::weak_ptr<void> alive,
                           std::function<void(const QJsonObject& row, const QStringList& audience)> listener);

    // A message sent by `sender` with the fields of a send body (the chat
    // media upload route creates its messages through it): the same rules,
    // frames and reply as POST /api/messages/send.
    Reply sendAs(const GymAccount& sender, const QJsonObject& body);

    // Scripted answers on behalf of people who are not connected; each step
    // (delivered, read, the answer) stepMs after the last on the process clock.
    void setScriptedAnswers(bool on, int stepMs = 900);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace fake
