#pragma once
// One post on a person's public page: the author line (avatar, username,
// the "Palestra" badge of a post written as the gym, the age), the text with
// its hashtags and mentions, the picture or the video tile, then the heart
// with the like count and the comments with theirs. A tap opens the post.
//
// A like changes the card at once, is published on postStatsPatchProvider
// so that every open view of the post follows, and goes out through the
// offline queue (queued when the connection is down), one request at a time
// (utils/optimistic_toggle: the newest tap wins); a refusal puts the last
// confirmed state back, publishes it too and says so. The card merges every patch for its
// post, from whichever screen.

#include "utils/optimistic_toggle.h"

#include <QJsonObject>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QLabel;
class PostActionButton;

class UserPostCard : public QWidget {
    Q_OBJECT
public:
    UserPostCard(core::ProviderContainer& container, const QJsonObject& post, QWidget* parent = nullptr);

    const QJsonObject& post() const { return m_post; }
    // The page's copy of the post changed: the card takes it (counters redraw in place).
    void setPost(const QJsonObject& post);
    // Merges a patch whose "id" (as text) is the post's.
    void mergePatch(const QJsonObject& patch);
    QCoro::Task<void> toggleLike();
    void openPost();

    PostActionButton* likeButton() const { return m_like; }
    PostActionButton* commentButton() const { return m_comment; }
    int redraws() const { return m_redraws; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyLike(bool liked, int count);
    void refreshCounters();

    core::ProviderContainer& m_container;
    QJsonObject m_post;
    PostActionButton* m_like = nullptr;
    PostActionButton* m_comment = nullptr;
    int m_redraws = 0;
};
