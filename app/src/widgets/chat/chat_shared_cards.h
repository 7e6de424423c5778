#pragma once
// The cards a chat bubble shows for shared content: a community post (its
// picture, author, text and live like count; a tap opens the post, the
// heart likes it through utils/optimistic_toggle), a workout or a split (cover, name and a status line; a
// tap opens the plan import sheet) and a diet (targets, a week strip, the
// meal count and, on request, the meals of each day; it opens the diet
// import sheet and copies the diet into the reader's weekly plan).
//
// Posts are cached by post id, plan and diet previews by message id, each
// with the time its last fetch started: a card asks again only when that is
// more than 30 s ago, never for a pending message and never in the action
// menu's copy of a bubble. The caches are emptied at every account change
// ("chat_shared_cards").

#include "utils/optimistic_toggle.h"

#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class ChatPlainText;
class ChatTapBox;
class DietPlanPager;
class QVBoxLayout;

// What the conversation hands a card.
struct ChatCardInputs {
    core::ProviderContainer* container = nullptr;
    QString messageId;    // empty, or "pending-…" while the message is being sent
    QString mediaType;    // "post", "workout", "split", "diet"
    QString link;         // the message's "kalvo://…" address
    QString messageText;
    bool previewMode = false;
    bool canSave = false;  // received, stored, not queued, not saved yet
    bool saved = false;    // saved while this conversation is open
    bool canCopy = false;  // diets: received, stored, not queued
    QColor ink;
    QColor muted;
    QColor bubble;          // the bubble's fill (invalid: the card's colours as they are)
    bool onAccent = false;  // the bubble is filled with the accent (own messages, light look)
    QWidget* meta = nullptr;           // the time and delivery row (the card takes it)
    std::function<void()> onSaved;     // plans: records the message as saved
    std::function<void()> onOpenDiet;  // diets: opens the import sheet (absent while pending)
};

namespace chat_cards {

// A message id the backend stored (not empty, not "pending-").
bool isRealMessageId(const QString& id);
// Empties the caches.
void clearCaches();
// Puts a post the caller holds into the post cache, stamped now.
void seedPost(const QString& postId, const QJsonObject& post, qint64 nowMs);
// The cached post (none when absent or known unavailable) and whether it is known unavailable.
std::optional<QJsonObject> cachedPost(const QString& postId);
bool postKnownUnavailable(const QString& postId);
// The plan and diet previews kept by message id.
std::optional<QJsonObject> cachedPlan(const QString& messageId);
void storePlan(const QString& messageId, const QJsonObject& preview, qint64 nowMs);
std::optional<QJsonObject> cachedDiet(const QString& messageId);
void storeDiet(const QString& messageId, const QJsonObject& preview, qint64 nowMs);
// Registers the caches' clear with the account-change reset (once).
void registerReset();

// The card for a message of a shared kind (nullptr for other kinds).
QWidget* buildSharedCard(const ChatCardInputs& inputs);

}  // namespace chat_cards

// What the three cards share: the inputs, the column holding the body and
// the meta row, and the record fetched into the process-wide cache. A fetch
// fills the cache and every card of that record shown now takes the news,
// so a card built again while a fetch was on its way (a row rebuilt by a
// refresh) still shows the answer.
class ChatSharedCard : public QWidget {
    Q_OBJECT
public:
    ~ChatSharedCard() override;
    // The cache holds news for this key ("post" or a message's attachment).
    void takeCacheNews(bool post, const QString& key, bool failed);

protected:
    ChatSharedCard(ChatCardInputs&& inputs, bool post, QString key, const char* objectName, QWidget* parent);
    // Fetches the record when the last fetch of its key started more than
    // 30 s ago (never in the action menu's copy, never for a pending message).
    void fetchIfStale();
    // The cache changed for the card's key; `failed`: the last fetch failed and left it as it was.
    virtual void cacheChanged(bool failed) = 0;
    // The next body in place of the current one; the meta row goes along
    // (it was taken out by keepMeta before the body was built) and the row
    // around the card measures it again.
    void keepMeta();
    void replaceBody(QWidget* next);

    ChatCardInputs m_in;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    std::shared_ptr<bool> m_alive;

private:
    bool m_post;
    QString m_key;
};

class ChatPostCard : public ChatSharedCard {
    Q_OBJECT
public:
    enum class Look { unavailable, info, full };
    explicit ChatPostCard(ChatCardInputs inputs, QWidget* parent = nullptr);
    Look look() const;
    bool isLoading() const { return m_loading; }
    bool likeInFlight() const;
    std::optional<QJsonObject> record() const;
    QString postId() const { return m_postId; }
    // The heart, the whole card (opens the post).
    QCoro::Task<void> toggleLike();
    void open();
    QWidget* likeButton() const { return m_likeButton; }

private:
    void cacheChanged(bool failed) override;
    void readCache();
    void onLiked(const QJsonObject& frame);
    void rebuild();
    QWidget* infoBox(bool unavailable);
    QWidget* fullCard();
    // The key of the card's like among the session's ("m:<message>", or "p:<post>" before the message has its id).
    QString likeKey() const;

    QString m_postId;
    std::shared_ptr<QJsonObject> m_record;
    bool m_loading = false;
    bool m_unavailable = false;
    QWidget* m_likeButton = nullptr;
};

class ChatPlanCard : public ChatSharedCard {
    Q_OBJECT
public:
    explicit ChatPlanCard(ChatCardInputs inputs, QWidget* parent = nullptr);
    bool isSplit() const { return m_split; }
    bool isLoading() const { return m_loading; }
    bool isUnavailable() const { return m_unavailable; }
    bool isOpening() const { return m_opening; }
    QString name() const;
    QString statusText() const;
    std::optional<QJsonObject> preview() const { return m_preview; }
    // A tap: the import sheet; true once it saved.
    QCoro::Task<void> openSheet();

private:
    void cacheChanged(bool failed) override;
    void rebuild();

    bool m_split = false;
    std::optional<QJsonObject> m_preview;
    bool m_loading = false;
    bool m_unavailable = false;
    bool m_opening = false;
};

class ChatDietCard : public ChatSharedCard {
    Q_OBJECT
public:
    explicit ChatDietCard(ChatCardInputs inputs, QWidget* parent = nullptr);
    std::optional<QJsonObject> preview() const { return m_preview; }
    bool mealsShown() const { return m_mealsShown; }
    int currentDay() const { return m_day; }
    bool isCopying() const { return m_copying; }
    QString statusText() const;
    void toggleMeals();
    void openDay(int day);
    // "Copia nel mio piano".
    QCoro::Task<void> copyIntoPlan();

private:
    void cacheChanged(bool failed) override;
    void rebuild();
    QWidget* richBody();
    QWidget* fallbackBody();
    QWidget* mealPage(int day);

    std::optional<QJsonObject> m_preview;
    bool m_mealsShown = false;
    int m_day = 0;
    bool m_copying = false;
    DietPlanPager* m_pager = nullptr;
};
