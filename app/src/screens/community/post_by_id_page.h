#pragma once
// The page of "/post/:id" (shared links, the home's community posts, posts
// known only by their id): it reads the post once (the public reading
// without a session), then shows the post page to a signed-in user or a
// read-only copy (PublicPostPreview) to a visitor, and switches
// between the two when the session changes. A post of a gym the reader is
// not a member of answers 403: "Riservato ai membri della palestra" (with
// the sign-up buttons for a visitor); a time-out or a server out of reach
// says so ("Il server non ha risposto in tempo. Riprova."), any other
// failure "Impossibile caricare il post", both with "Riprova" that reads
// again; a reply without a post "Post non trovato".
//
// The page holds the rights of the Community reached from the sidebar: a
// staff member whose role leaves the Community out reads "Il tuo ruolo non
// include l'area Community" with whom to ask, and nothing is read or sent
// (not the post, so no like and no comment either); while the rights are
// read the page waits without a request.

#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QVBoxLayout;

class PostByIdPage : public QWidget {
    Q_OBJECT
public:
    PostByIdPage(core::ProviderContainer& container, QString id, std::optional<qint64> resumeVideoAtMs,
                 QWidget* parent = nullptr);

    // "loading", "post" (the post page), "preview" (a visitor's copy), "membersOnly", "notFound",
    // "failed" or "noRight" (the role does not see the Community).
    QString state() const;
    bool loading() const { return m_loading; }

private:
    // Whether the signed-in role sees the Community: waiting while a staff
    // member's rights are read; every other role (and a visitor) does.
    enum class Access { waiting, open, closed };
    Access access() const;
    // Starts the one reading once the role may see the post.
    void loadWhenAllowed();
    QCoro::Task<void> load();
    void render();
    QWidget* failureView();
    // "Riprova" of a failed read: reads the post again.
    void retry();
    QWidget* previewView();

    core::ProviderContainer& m_container;
    QString m_id;
    std::optional<qint64> m_resume;
    std::optional<QJsonObject> m_post;
    bool m_loading = true;
    bool m_membersOnly = false;
    bool m_notFound = false;  // a reply without a post
    std::exception_ptr m_failure;  // the failed read's error (none once read)
    bool m_signedIn = false;
    bool m_loadStarted = false;
    bool m_noRight = false;
    QString m_shown;
    QVBoxLayout* m_box = nullptr;
};
