#pragma once
// The comments of one post as a view shows them and acts on them: the post
// page (replies, likes, the comment menu) and the comments sheet (a flat
// list, newest own comment on top) share it.
//
// Loading: the first 20 comments, once; a failure leaves the list empty.
// Sending is optimistic and one at a time: a placeholder (negative id,
// author "me", the picked picture kept beside it) goes in at once and the
// comment count moves by one; the server's answer takes its place; a
// refusal takes it out again and undoes the count, with the server's reason
// (or "Commento non inviato"), or the e-mail verification sheet; a send
// that only got "429" is tried once more after 2.1 s; without a connection
// the comment is queued and its placeholder stays until the next load.
// Pictures are uploaded before the send ("Caricamento immagine fallito").
// Sent texts wait in the pending echoes for the live channel.
//
// Acting on comments: like (optimistic, one request per comment at a time,
// one more try after 650 ms for a 429), delete after "Elimina" (only the
// author's own, nothing changes until the server agrees; replies of a
// deleted comment become top-level), report, block the author, answer.
// Only a comment already on the server can be liked, deleted, reported,
// answered or have its author blocked: the own placeholder is "mine" and
// offers only "Copia testo" and "Rispondi" (which asks to wait).
// Every continuation acts only while the view is still shown.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "utils/optimistic_toggle.h"

namespace core {
class ProviderContainer;
}
class CommentComposer;
class QWidget;
namespace platform {
class RealtimeChannel;
}

struct CommentItem {
    QJsonObject map;
    QByteArray localImage;  // a placeholder's picture until the server answers
    quint64 key = 0;        // stable for the life of the item
};

struct CommentReplyTarget {
    qint64 id = 0;
    QString name;
    bool operator==(const CommentReplyTarget&) const = default;
};

class CommentSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kLoadLimit = 20;
    static constexpr int kSendRetryDelayMs = 2100;
    static constexpr int kLikeRetryDelayMs = 650;

    struct Config {
        QString postId;
        bool newestOnTop = false;     // the sheet: own comments go first
        bool withReplies = true;      // the page: the reply target becomes the parent
        bool translateYou = true;     // the placeholder's author "Tu" in the user's language
        // The hosted database's channel of the post's new comments ("" for none).
        QString liveChannel;
    };

    // view: where messages show; the session acts only while it lives.
    CommentSession(core::ProviderContainer& container, Config config, QWidget* view);
    ~CommentSession() override;

    const QList<CommentItem>& items() const { return m_items; }
    QList<QJsonObject> maps() const;
    bool loading() const { return m_loading; }
    // The last load's error (none once a load answered).
    std::exception_ptr loadFailure() const { return m_loadFailure; }
    bool sending() const { return m_sending; }
    const QSet<QString>& pendingEchoes() const { return m_pendingEchoes; }
    // The comments whose like request is on its way.
    QSet<qint64> likesInFlight() const;
    const QSet<qint64>& expandedThreads() const { return m_expanded; }
    void toggleThread(qint64 id);
    std::optional<CommentReplyTarget> replyTarget() const { return m_replyTo; }
    void clearReplyTarget();
    // The signed-in user's id and username (empty when signed out).
    QString viewerId() const;
    std::optional<QString> viewerUsername() const;

    // The field the send entry points read and clear.
    void setComposer(CommentComposer* composer);
    // Told after every change of what the view shows.
    std::function<void()> onChanged;
    // Told +1 when a placeholder went in, -1 when a failed one or a deleted comment went out.
    std::function<void(int delta)> onCountChanged;

    QCoro::Task<void> load();
    // Back to the waiting state before a load again ("Riprova" of a failed first load).
    void setLoading();
    // What a list of the comments shows in their place after a first load
    // that failed: the failure in words (a time-out, a server out of reach,
    // else "Impossibile caricare i commenti") with "Riprova", which loads
    // them again. The object names are the message's and the button's.
    QWidget* makeFailureView(const QString& messageName, const QString& retryName);
    // Listens to new comment rows of the post on the live channel (nothing
    // without the hosted database). The viewer's own rows and the echoes of
    // texts being sent are taken as known; a row not listed reloads the
    // first page (one reload at a time, one more after it when rows came
    // meanwhile) and merges it: rows still being sent and rows loaded
    // earlier that the page no longer holds stay.
    void subscribe();
    bool live() const { return m_channel != nullptr; }
    // Told after each reload a live row asked for.
    std::function<void()> onReloaded;
    // A new row as the live channel delivers it.
    void takeLiveRow(const QJsonObject& row);
    int liveReloads() const { return m_liveReloads; }
    // The composer's entry points.
    void sendComment();
    void sendMediaComment(const QString& kind, const QString& url);
    QCoro::Task<void> sendImageComment(QByteArray bytes, QString fileName);

    void startReply(const QJsonObject& comment);
    QCoro::Task<void> toggleLike(quint64 key);
    // Asks first; deletes only after "Elimina".
    QCoro::Task<void> deleteComment(qint64 id);
    QCoro::Task<void> report(qint64 id);
    QCoro::Task<void> block(QString userId);
    // Copies the comment's text ("Testo copiato").
    void copyText(const QJsonObject& comment);

    // The item with this key (nullptr when gone).
    const CommentItem* item(quint64 key) const;

private:
    struct Submission {
        QString content;
        std::optional<QString> fileUrl;
        std::optional<QString> imageObjectPath;
        QByteArray localImage;
        std::optional<QString> mediaType;
    };
    QCoro::Task<void> submit(Submission submission);
    void changed();
    void count(int delta);
    void setLoaded(const QJsonObject& reply);
    void mergeLoaded(const QJsonObject& reply);
    QCoro::Task<void> reloadForLive();
    quint64 nextKey() { return ++m_keys; }
    QString takeFieldText();

    core::ProviderContainer& m_container;
    Config m_config;
    QPointer<QWidget> m_view;
    QPointer<CommentComposer> m_composer;
    QList<CommentItem> m_items;
    bool m_loading = true;
    std::exception_ptr m_loadFailure;
    bool m_sending = false;
    std::optional<CommentReplyTarget> m_replyTo;
    QSet<qint64> m_expanded;
    // The session's comment likes, keyed by the comment id.
    std::shared_ptr<optimistic::OptimisticToggles> likes() const;
    QSet<QString> m_pendingEchoes;
    quint64 m_keys = 0;
    std::unique_ptr<platform::RealtimeChannel> m_channel;
    bool m_reloading = false;
    bool m_reloadAgain = false;
    int m_liveReloads = 0;
};
