#pragma once
// The page of "/post/:id" (shared links, the home's community posts, posts
// known only by their id): it reads the post once (the public reading
// without a session), then shows the post page to a signed-in user or a
// read-only copy (PublicPostPreview) to a visitor, and switches
// between the two when the session changes. A post of a gym the reader is
// not a member of answers 403: "Riservato ai membri della palestra" (with
// the sign-up buttons for a visitor); any other failure "Impossibile
// caricare il post"; a reply without a post "Post non trovato".

#include <QJsonObject>
#include <QString>
#include <QWidget>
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

    // "loading", "post" (the post page), "preview" (a visitor's copy), "membersOnly", "notFound" or "failed".
    QString state() const;
    bool loading() const { return m_loading; }

private:
    QCoro::Task<void> load();
    void render();
    QWidget* failureView();
    QWidget* previewView();

    core::ProviderContainer& m_container;
    QString m_id;
    std::optional<qint64> m_resume;
    std::optional<QJsonObject> m_post;
    bool m_loading = true;
    bool m_membersOnly = false;
    bool m_notFound = false;  // a reply without a post
    bool m_signedIn = false;
    QString m_shown;
    QVBoxLayout* m_box = nullptr;
};
