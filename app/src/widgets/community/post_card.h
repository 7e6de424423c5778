#pragma once
// The card of one post in a feed: "ANNUNCIO FISSATO" over pinned posts of
// the gym feed, the author line (avatar, name, role pill, age and gym, the
// type tag and, for those who may manage the post, the options menu), then
// the body by kind (folding text, gallery, video still, event block, promo
// block, attached plan) and the four actions: like with its count, comments
// with theirs, save, share. A tap on the card outside its controls opens
// the post. The card takes every action from its caller.

#include <QJsonObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

namespace core {
class ProviderContainer;
}
class EventQuestCard;
class ExpandableContent;
class PostActionButton;

struct PostCardActions {
    std::function<void()> onLike;
    std::function<void()> onComment;
    std::function<void()> onSave;
    std::function<void()> onShare;
    std::function<void()> onParticipate;
    std::function<void()> onDelete;  // after the confirmation
    std::function<void()> onOpen;    // the post page
    std::function<void(const QString& kind, const QString& id)> onOpenProfile;
};

class PostCard : public QWidget {
    Q_OBJECT
public:
    PostCard(core::ProviderContainer& container, const QJsonObject& post, QString scope, bool canManage,
             PostCardActions actions, QWidget* parent = nullptr);

    const QJsonObject& post() const { return m_post; }
    // A new version of the post: counters and flags change in place, other changes rebuild the body.
    void setPost(const QJsonObject& post);
    void setCanManage(bool canManage);

    // The author's name as shown, and the role pill's text (empty without one).
    static QString authorNameOf(const QJsonObject& post);
    static QString rolePillOf(const QJsonObject& post);
    // Where the author link leads: ("gym", id) for a post that speaks for a
    // gym (posted as the gym, or by a gym or owner account; the gym's id,
    // else the author's), ("user", author id) otherwise, nothing without an id.
    static std::pair<QString, QString> authorTargetOf(const QJsonObject& post);
    // The post without the values that change in place (likes, saves, comments, participation).
    static QJsonObject bodyKeyOf(const QJsonObject& post);

    // The parts tests read.
    PostActionButton* likeButton() const { return m_like; }
    PostActionButton* commentButton() const { return m_comment; }
    PostActionButton* saveButton() const { return m_save; }
    PostActionButton* shareButton() const { return m_share; }
    EventQuestCard* eventCard() const { return m_event; }
    QWidget* moreButton() const { return m_more; }
    int rebuilds() const { return m_rebuilds; }
    // Whether the reader opened the post's long text.
    bool textExpanded() const;

protected:
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void build();
    void refreshActions();
    QWidget* header();
    void openAuthor();

    core::ProviderContainer& m_container;
    QJsonObject m_post;
    QJsonObject m_bodyKey;
    QString m_scope;
    bool m_canManage;
    PostCardActions m_actions;
    PostActionButton* m_like = nullptr;
    PostActionButton* m_comment = nullptr;
    PostActionButton* m_save = nullptr;
    PostActionButton* m_share = nullptr;
    EventQuestCard* m_event = nullptr;
    ExpandableContent* m_text = nullptr;
    QWidget* m_more = nullptr;
    bool m_textExpanded = false;
    int m_rebuilds = 0;
};

// A post action: an icon of the set and an optional count, tinted when on.
class PostActionButton : public QWidget {
    Q_OBJECT
public:
    // bounce: a tap first replays the 350 ms bounce of the icon.
    PostActionButton(QString icon, QString activeIcon, QColor activeColor, std::function<void()> onTap, bool bounce,
                     QWidget* parent = nullptr);
    void setState(bool on, std::optional<int> count);
    bool isOn() const { return m_on; }
    bool bounces() const { return m_bounce; }
    double iconScale() const { return m_scale; }
    std::optional<int> count() const { return m_count; }
    void click();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    // Tells a screen reader the tip, the count and the on state.
    void tellState();
    QString m_icon;
    QString m_activeIcon;
    QColor m_activeColor;
    std::function<void()> m_onTap;
    bool m_bounce;
    double m_scale = 1.0;
    QPointer<QVariantAnimation> m_animation;
    bool m_on = false;
    std::optional<int> m_count;
    bool m_hover = false;
};
