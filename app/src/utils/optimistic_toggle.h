#pragma once
// One optimistic on/off per item: a like, a save, a follow, taking part in an event.
//
// A tap shows the new value at once through the item's `show`. One request
// per item is on its way at a time: a tap while it runs only flips the
// wanted value (and what is shown); when the request answers, the newest
// wanted value is sent if the backend does not hold it yet. A refusal or a
// failure shows the last value the backend confirmed (the value before the
// first tap when none was) and hands the error to `refused`, once. The count
// shown follows from the value alone (the count of the first tap, plus or
// minus one), so a shared count changes once per value, never once per tap.
//
// The owner keeps the OptimisticToggles; when it goes, the requests already
// sent stand, nothing more is sent or shown.
//
//   m_likes.tap(postId, {liked, likeCount}, {
//       .show = [this](bool on, int count) { paintLike(on, count); },
//       .send = [api](bool on) -> QCoro::Task<void> { co_await api->like(on); },
//       .refused = [this](std::exception_ptr e) { showAppToast(this, optimistic::refusalText(e), ...); }});

#include <QHash>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace optimistic {

// What the item shows before the tap.
struct Shown {
    bool on = false;
    int count = 0;  // the count shown beside it (likes, participants); 0 when none
};

struct ToggleHooks {
    std::function<void(bool on, int count)> show;        // paints the value (and publishes the count)
    std::function<QCoro::Task<void>(bool on)> send;      // asks the backend; throws when it did not take it
    std::function<void(std::exception_ptr error)> refused;  // optional: says so (after the rollback is shown)
};

// How a tap ended.
struct TapOutcome {
    bool joined = false;        // a request for the item was on its way: the tap only changed the wanted value
    bool held = true;           // the value wanted last is the backend's (false: rolled back)
    bool on = false;            // the value shown at the end
    std::exception_ptr error;   // the failure that caused the rollback
};

class OptimisticToggles {
public:
    OptimisticToggles();
    ~OptimisticToggles();
    OptimisticToggles(const OptimisticToggles&) = delete;
    OptimisticToggles& operator=(const OptimisticToggles&) = delete;

    // Flips the item of `key`. `shown` is read only when no request for it is
    // on its way; the hooks of the newest tap are the ones used. The first
    // tap's task completes once the item is settled; a joined tap's at once.
    QCoro::Task<TapOutcome> tap(QString key, Shown shown, ToggleHooks hooks);

    // Forgets every item (an account change): requests already sent stand,
    // their answers show nothing and nothing more is sent for them.
    void clear();

    bool busy(const QString& key) const;
    // The value wanted for an item whose request is on its way.
    std::optional<bool> wanted(const QString& key) const;
    QSet<QString> busyKeys() const;

private:
    struct Item;
    struct Items;
    std::shared_ptr<Items> m_items;
};

// The text said after a rollback: "Modifica non salvata: <the backend's reason>."
// or, without a reason from the backend, "Modifica non salvata. Riprova."
QString refusalText(std::exception_ptr error);

}  // namespace optimistic
