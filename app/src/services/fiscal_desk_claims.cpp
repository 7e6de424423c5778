// The gym's computers agreeing on who prints what, over the shared realtime
// channel "fiscal-desks:<gym>": claims, answers, releases and presence.

#include "services/fiscal_desk_claims.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/one_thread_pool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>
#include <mutex>

namespace {

void deskClaimsLog(const QString& line) { core::logLine(QStringLiteral("[fiscal] FiscalDeskClaims: ") + line); }

// Made on first use and shared by the whole process. As a QPointer it turns null by itself when
// the claims object is destroyed, so active() does not return a dangling pointer.
QPointer<FiscalDeskClaims>& activeDeskClaims() {
    static QPointer<FiscalDeskClaims> claims;
    return claims;
}

}  // namespace

// One lost claim's wait for its holder. Whoever ends the wait (a release, a departure or the time
// bound) fills in result first and completes slot last, because claim() reads result as soon as it
// resumes.
struct FiscalDeskClaims::Waiter {
    QString subject;
    QString holder;  // desk id
    core::ResultSlot slot;
    Claim result;
};

// One claim of this computer from sending to verdict. The claim() coroutine and m_pending share
// it, so result and waiter stay readable after decide() has taken it out of the map.
struct FiscalDeskClaims::Pending {
    QString subject;
    std::shared_ptr<Waiter> waiter;  // lost: the wait for the holder's outcome
    core::ResultSlot slot;
    QSet<QString> waiting;  // the members whose answer is awaited
    // True once this computer's own claim message has come back. Until then waiting is empty
    // because nobody has been listed yet, not because all have answered, so an empty set counts as
    // a win only together with this flag.
    bool echoed = false;
    bool decided = false;
    Claim result;
};


// The client is asked for at each opening, not when this function is called, so it may start
// later. A missing client and a refused subscription both end as nullptr, which the constructor
// treats as having no channel.
FiscalDeskClaims::OpenChannel FiscalDeskClaims::channelsOf(std::function<platform::HostedDbClient*()> supabase) {
    return [supabase = std::move(supabase)](const QString& name, const QString& key,
                                             platform::RealtimeSharedEvents events) -> std::unique_ptr<platform::RealtimeChannel> {
        platform::HostedDbClient* client = supabase ? supabase() : nullptr;
        if (!client) return nullptr;
        try {
            return client->subscribeShared(name, key, std::move(events));
        } catch (const platform::HostedDbError& e) {
            deskClaimsLog(QStringLiteral("no channel (") + e.message() + QLatin1Char(')'));
            return nullptr;
        }
    };
}

QThreadPool& FiscalDeskClaims::deskIdWriter() {
    static core::OneThreadPool pool(QStringLiteral("desk id writer"));
    return pool;
}

// Reads the id from the file or makes one, then keeps it in memory under its path. An unreadable,
// empty or blank file counts as having no id.
FiscalDeskClaims::Desk FiscalDeskClaims::thisComputer() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/fiscal/desk_id");
    // The id of this run, by the file it is kept in: read once, or made and
    // handed to the writer (until it is on the disk, the file says nothing).
    static std::mutex keptMutex;
    static QHash<QString, QString> kept;
    QString id;
    {
        // Held across reading, making and inserting: two first calls at the same time would
        // otherwise each make an id, and one computer would appear as two desks.
        const std::lock_guard lock(keptMutex);
        id = kept.value(path);
        if (id.isEmpty()) {
            QFile in(path);
            if (in.open(QIODevice::ReadOnly)) id = QString::fromUtf8(in.readAll()).trimmed();
            if (id.isEmpty()) {
                id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                // The job gets copies of path and id because it runs after this call has returned.
                // QSaveFile replaces the file only on commit, so a failed write leaves no
                // half-written id.
                deskIdWriter().start([path, id] {
                    QDir().mkpath(QFileInfo(path).absolutePath());
                    QSaveFile out(path);
                    if (!out.open(QIODevice::WriteOnly) || out.write(id.toUtf8()) < 0 || !out.commit())
                        deskClaimsLog(QStringLiteral("the desk id could not be kept; this run uses a new one"));
                });
            }
            kept.insert(path, id);
        }
    }
    QString name = QSysInfo::machineHostName().trimmed();
    if (name.isEmpty()) name = QHostInfo::localHostName().trimmed();
    // Last resort when neither source gives a host name: an id starting with "3f2a" gives
    // "postazione 3f2a".
    if (name.isEmpty()) name = QStringLiteral("postazione ") + id.left(4);
    return Desk{id, name};
}

FiscalDeskClaims* FiscalDeskClaims::active() { return activeDeskClaims().data(); }
void FiscalDeskClaims::setActive(FiscalDeskClaims* claims) { activeDeskClaims() = claims; }

// Opens the gym's channel and publishes this desk with no holds. Without an opener, a gym id or a
// channel the object still works, but claim() answers unavailable and ready() answers false.
FiscalDeskClaims::FiscalDeskClaims(QString gymId, Desk self, OpenChannel open, core::Clock* clock, QObject* parent)
    : QObject(parent), m_gym(std::move(gymId)), m_self(std::move(self)), m_clock(clock ? clock : &core::Clock::instance()) {
    if (!open || m_gym.isEmpty()) return;
    // The channel's callbacks hold this guard instead of a bare this, so one that arrives after
    // destruction does nothing.
    QPointer<FiscalDeskClaims> guard(this);
    platform::RealtimeSharedEvents events;
    events.onMessage = [guard](const QString& event, const QJsonObject& payload) {
        if (guard) guard->onMessage(event, payload);
    };
    events.onPresence = [guard](const QHash<QString, QJsonArray>& present) {
        if (guard) guard->onPresence(present);
    };
    events.onJoined = [guard](bool joined) {
        if (guard) guard->onJoined(joined);
    };
    m_channel = open(QStringLiteral("fiscal-desks:") + m_gym, m_self.id, std::move(events));
    if (m_channel) retrack();
    else deskClaimsLog(QStringLiteral("gym=") + m_gym + QStringLiteral(": the shared channel is not available"));
}

FiscalDeskClaims::~FiscalDeskClaims() {
    // Cleared only when this object is the active one, so destroying an older object does not
    // unset its successor.
    if (active() == this) setActive(nullptr);
    // The open waits of claim() and ready() sit in these three lists. A new kind of wait needs the
    // same treatment here, or its coroutine would be left waiting on an object that is gone.
    for (const auto& p : std::as_const(m_pending)) p->slot.state()->abandon();
    for (const auto& w : std::as_const(m_waiters)) w->slot.state()->abandon();
    for (core::ResultSlot& s : m_joinWaits) s.state()->abandon();
}

// Two things can end the wait: onJoined() completes the slot with a value, the timer completes it
// with none, and has_value() tells them apart. No member is touched after the wait.
QCoro::Task<bool> FiscalDeskClaims::ready(qint64 ms) {
    if (m_joined) co_return true;
    if (!m_channel) co_return false;
    core::ResultSlot slot;
    m_joinWaits.push_back(slot);
    m_clock->singleShot(ms, this, [slot]() mutable { slot.complete(std::nullopt); });
    const std::shared_ptr<core::ResultSlot::State> state = slot.state();
    const std::optional<QVariant> joined = co_await core::ResultSlot::waitOn(state);
    co_return joined.has_value();
}

// Leaves out this desk and any key whose list of metas is empty. Both the list of awaited answers
// and the detection of departures rest on this set.
QSet<QString> FiscalDeskClaims::othersPresent() const {
    QSet<QString> out;
    for (auto it = m_present.constBegin(); it != m_present.constEnd(); ++it)
        if (it.key() != m_self.id && !it.value().isEmpty()) out.insert(it.key());
    return out;
}

// Looks first at what the members publish in their presence, then at the claims seen on the
// channel. The second source also covers a claim still being decided, so a desk can be named here
// before it has won.
std::optional<FiscalDeskClaims::Desk> FiscalDeskClaims::heldElsewhere(const QString& subject) const {
    for (auto it = m_present.constBegin(); it != m_present.constEnd(); ++it) {
        if (it.key() == m_self.id) continue;
        for (const QJsonValue& meta : it.value()) {
            const QJsonObject m = meta.toObject();
            if (m.value(QLatin1String("holds")).toArray().contains(subject))
                return Desk{it.key(), m.value(QLatin1String("name")).toString()};
        }
    }
    // A claim seen on the channel and not released yet.
    for (const Record& r : m_queue.value(subject))
        if (r.desk != m_self.id) return Desk{r.desk, r.name};
    return std::nullopt;
}

// Sends the claim and sleeps until decide() gives the verdict. When the claim is lost and the
// caller wants the outcome, it sleeps a second time on the waiter that decide() prepared.
QCoro::Task<FiscalDeskClaims::Claim> FiscalDeskClaims::claim(QString subject, bool waitForOutcome) {
    Claim none;
    if (!m_channel || !m_joined) co_return none;
    auto pending = std::make_shared<Pending>();
    pending->subject = subject;
    // Tells apart two claims of the same subject from the same desk, which the desk id alone could
    // not do; answers and withdrawals refer to it.
    const QString nonce = QUuid::createUuid().toString(QUuid::Id128);
    // Registered before sending, so that the returning message finds its entry however soon it
    // comes.
    m_pending.insert(nonce, pending);
    if (!m_channel->send(QStringLiteral("claim"), QJsonObject{{QStringLiteral("subject"), subject},
                                                             {QStringLiteral("desk"), m_self.id},
                                                             {QStringLiteral("name"), m_self.name},
                                                             {QStringLiteral("nonce"), nonce}})) {
        m_pending.remove(nonce);
        co_return none;
    }
    QPointer<FiscalDeskClaims> guard(this);
    m_clock->singleShot(kAnswerBoundMs, this, [guard, nonce] {
        if (!guard) return;
        const auto p = guard->m_pending.value(nonce);
        if (!p || p->decided) return;
        deskClaimsLog(QStringLiteral("no answer in time for ") + p->subject + QStringLiteral(" (waiting for ") +
                      QString::number(p->waiting.size()) + QStringLiteral(" desks)"));
        // The two timeouts differ. If the claim came back but one of two other desks stayed
        // silent, the verdict is noAnswer; if it never came back, the channel did not carry it and
        // the verdict is unavailable.
        guard->decide(nonce, p->echoed ? Verdict::noAnswer : Verdict::unavailable);
    });
    const std::shared_ptr<core::ResultSlot::State> decided = pending->slot.state();
    co_await core::ResultSlot::waitOn(decided);
    // The object may have been destroyed during the wait, and the lines below use its members.
    if (!guard) co_return none;
    const std::shared_ptr<Waiter> waiter = pending->waiter;
    if (pending->result.verdict != Verdict::lost || !waiter) co_return pending->result;
    if (!waitForOutcome) {
        // Nobody will read this waiter, so it leaves the list instead of staying until a release
        // or the time bound.
        m_waiters.removeAll(waiter);
        co_return pending->result;
    }
    // Lost: the holder's outcome, when it tells one in time (the wait began with the verdict).
    const std::shared_ptr<core::ResultSlot::State> told = waiter->slot.state();
    // From here only the waiter is read, which this coroutine keeps alive itself, so no second
    // check of the guard is needed.
    co_await core::ResultSlot::waitOn(told);
    co_return waiter->result;
}

// Drops the hold from the published presence first, then broadcasts the outcome. The message
// carries no nonce, so receivers drop all of this desk's records of the subject. This computer's
// own queue is cleaned the same way, when the message comes back.
void FiscalDeskClaims::release(const QString& subject, const QJsonObject& outcome) {
    m_holds.remove(subject);
    retrack();
    if (m_channel && m_joined)
        m_channel->send(QStringLiteral("release"), QJsonObject{{QStringLiteral("subject"), subject},
                                                               {QStringLiteral("desk"), m_self.id},
                                                               {QStringLiteral("outcome"), outcome}});
    // (Off the channel, the others saw this computer leave, which ended its holds there.)
    Q_EMIT changed();
}

// The single place where a claim gets its verdict. Taking the entry out of m_pending makes the
// first verdict final: a later answer or the timer finds no entry and changes nothing.
void FiscalDeskClaims::decide(const QString& nonce, Verdict verdict, const Desk& holder) {
    const std::shared_ptr<Pending> p = m_pending.take(nonce);
    if (!p || p->decided) return;
    p->decided = true;
    p->result.verdict = verdict;
    p->result.holder = holder;
    if (verdict == Verdict::won) {
        // The hold is recorded before retrack(), which publishes m_holds as it stands.
        m_holds.insert(p->subject);
        retrack();
        deskClaimsLog(QStringLiteral("holds ") + p->subject);
    } else {
        // Withdrawn, so that no member takes this claim for a holder later.
        QList<Record>& queue = m_queue[p->subject];
        // Removes this one claim by nonce and not by desk, because an earlier claim of this desk
        // on the same subject may still be held and must stay queued.
        queue.removeIf([&](const Record& r) { return r.nonce == nonce; });
        if (queue.isEmpty()) m_queue.remove(p->subject);
        // onJoined(false) clears m_joined before it calls here, so nothing is sent then. The
        // withdrawn flag keeps receivers from taking this message for the end of a hold, and the
        // nonce limits it to this claim.
        if (m_channel && m_joined)
            m_channel->send(QStringLiteral("release"), QJsonObject{{QStringLiteral("subject"), p->subject},
                                                                   {QStringLiteral("desk"), m_self.id},
                                                                   {QStringLiteral("nonce"), nonce},
                                                                   {QStringLiteral("withdrawn"), true}});
        if (verdict == Verdict::lost) {
            deskClaimsLog(p->subject + QStringLiteral(" is held by desk ") + holder.name + QStringLiteral(" (") + holder.id + QLatin1Char(')'));
            // The wait for the holder's outcome starts now, so that a release that comes before the caller resumes is not missed.
            auto w = std::make_shared<Waiter>();
            w->subject = p->subject;
            w->holder = holder.id;
            w->result = p->result;
            p->waiter = w;
            bool queued = false;
            // A holder with no record left in the queue has already let go or gone, so no release
            // would come to end the wait. Such a claim is completed at once with holderLeft set.
            for (const Record& r : m_queue.value(p->subject)) queued = queued || r.desk == holder.id;
            if (!queued) {
                w->result.holderLeft = true;
                w->slot.complete(QVariant(true));
            } else {
                m_waiters.append(w);
                QPointer<FiscalDeskClaims> guard(this);
                // Weak, so the timer does not keep a finished wait alive for the full 90 seconds.
                // If the wait has ended by then, the result it was given stays as it is.
                std::weak_ptr<Waiter> weak = w;
                m_clock->singleShot(kOutcomeBoundMs, this, [guard, weak] {
                    const auto waiting = weak.lock();
                    if (!guard || !waiting || waiting->slot.isDone()) return;
                    waiting->result.waitedOut = true;
                    guard->m_waiters.removeAll(waiting);
                    waiting->slot.complete(QVariant(true));
                });
            }
        }
    }
    // Completed last, when verdict, holder and waiter are all in place for the resuming caller.
    p->slot.complete(QVariant(true));
    Q_EMIT changed();
}

// Handles the three messages of the protocol. Claims build the queue in arrival order, acks settle
// this computer's own claims, and releases shorten the queue and wake the waits for an outcome.
void FiscalDeskClaims::onMessage(const QString& event, const QJsonObject& payload) {
    const QString subject = payload.value(QLatin1String("subject")).toString();
    const QString desk = payload.value(QLatin1String("desk")).toString();
    if (subject.isEmpty()) return;
    if (event == QLatin1String("claim")) {
        const QString nonce = payload.value(QLatin1String("nonce")).toString();
        if (desk.isEmpty() || nonce.isEmpty()) return;
        QList<Record>& queue = m_queue[subject];
        // A nonce already queued is ignored, so a message delivered twice adds no second record
        // and gets no second answer.
        for (const Record& r : std::as_const(queue))
            if (r.nonce == nonce) return;
        queue.append(Record{desk, payload.value(QLatin1String("name")).toString(), nonce});
        // A copy, because decide() edits this queue while the holder's id and name are still
        // needed.
        const Record first = queue.first();
        if (desk == m_self.id) {
            const std::shared_ptr<Pending> p = m_pending.value(nonce);
            if (!p || p->decided) return;
            p->echoed = true;
            // With the queue [A n1, B n2], desk B sees its own n2 come back behind A's n1 and has
            // lost to A without waiting for any answer.
            if (first.nonce != nonce && first.desk != m_self.id) {
                decide(nonce, Verdict::lost, Desk{first.desk, first.name});
                return;
            }
            if (first.nonce != nonce) {
                // This computer already holds it (a second press here): the first one's outcome is awaited.
                decide(nonce, Verdict::lost, m_self);
                return;
            }
            // The members to hear from are fixed when the claim comes back; one that joins later
            // is not waited for. With no other desk present the claim is won on the spot.
            p->waiting = othersPresent();
            if (p->waiting.isEmpty()) decide(nonce, Verdict::won);
            return;
        }
        // Another computer's claim: say whether an earlier one holds the subject.
        const bool held = first.nonce != nonce || m_holds.contains(subject);
        const Record holder = first.nonce != nonce ? first : Record{m_self.id, m_self.name, QString()};
        QJsonObject ack{{QStringLiteral("subject"), subject}, {QStringLiteral("nonce"), nonce}, {QStringLiteral("to"), desk},
                        {QStringLiteral("from"), m_self.id},  {QStringLiteral("held"), held}};
        if (held) ack.insert(QStringLiteral("holder"), QJsonObject{{QStringLiteral("desk"), holder.desk}, {QStringLiteral("name"), holder.name}});
        // Sent also when held is false: the claimant counts the answers, and a silent member would
        // cost it the claim by timeout.
        if (m_channel) m_channel->send(QStringLiteral("ack"), ack);
        return;
    }
    if (event == QLatin1String("ack")) {
        // The channel relays answers to all members, so those meant for another desk are dropped.
        if (payload.value(QLatin1String("to")).toString() != m_self.id) return;
        const QString nonce = payload.value(QLatin1String("nonce")).toString();
        const std::shared_ptr<Pending> p = m_pending.value(nonce);
        if (!p || p->decided) return;
        // One answer naming a holder settles the claim, whatever the remaining desks would say.
        if (payload.value(QLatin1String("held")).toBool()) {
            const QJsonObject h = payload.value(QLatin1String("holder")).toObject();
            const Desk holder{h.value(QLatin1String("desk")).toString(), h.value(QLatin1String("name")).toString()};
            // Known from now on as an earlier holder, so that its release or departure wakes this claim's wait.
            QList<Record>& queue = m_queue[p->subject];
            bool known = false;
            for (const Record& r : std::as_const(queue)) known = known || r.desk == holder.id;
            if (!known && !holder.id.isEmpty()) queue.prepend(Record{holder.id, holder.name, QStringLiteral("held-") + holder.id});
            decide(nonce, Verdict::lost, holder);
            return;
        }
        p->waiting.remove(payload.value(QLatin1String("from")).toString());
        // With waiting {B, C}, B's answer leaves {C} and nothing happens; C's answer empties the
        // set and the claim is won.
        if (p->echoed && p->waiting.isEmpty()) decide(nonce, Verdict::won);
        return;
    }
    if (event == QLatin1String("release")) {
        const QString nonce = payload.value(QLatin1String("nonce")).toString();
        QList<Record>& queue = m_queue[subject];
        // A plain release has no nonce and removes all records of that desk for the subject; a
        // withdrawal names its nonce and removes just that one.
        queue.removeIf([&](const Record& r) { return r.desk == desk && (nonce.isEmpty() || r.nonce == nonce); });
        if (queue.isEmpty()) m_queue.remove(subject);
        // A withdrawn claim never was a hold, so it must not end anyone's wait for an outcome.
        if (!payload.value(QLatin1String("withdrawn")).toBool())
            wakeWaiters(subject, desk, payload.value(QLatin1String("outcome")).toObject(), false);
        Q_EMIT changed();
    }
}

// Ends the waits on one subject and one holder. A release passes an outcome, possibly an empty
// object; a departure passes none and sets left, so the caller can tell the two apart.
void FiscalDeskClaims::wakeWaiters(const QString& subject, const QString& desk, const std::optional<QJsonObject>& outcome, bool left) {
    // Walks a copy, because entries are removed from m_waiters during the loop.
    const QList<std::shared_ptr<Waiter>> all = m_waiters;
    for (const std::shared_ptr<Waiter>& w : all) {
        if (w->subject != subject || w->holder != desk) continue;
        m_waiters.removeAll(w);
        w->result.outcome = outcome;
        w->result.holderLeft = left;
        w->slot.complete(QVariant(true));
    }
}

// Compares the members before and after the change and, for each desk that went, drops its claims,
// ends the waits on it and stops expecting its answer.
void FiscalDeskClaims::onPresence(const QHash<QString, QJsonArray>& present) {
    const QSet<QString> before = othersPresent();
    m_present = present;
    const QSet<QString> now = othersPresent();
    if (now.size() != before.size())
        deskClaimsLog(QStringLiteral("gym=") + m_gym + QStringLiteral(": %1 other desk(s) on the channel").arg(now.size()));
    for (const QString& gone : before) {
        if (now.contains(gone)) continue;
        // Its claims end with it.
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            it->removeIf([&](const Record& r) { return r.desk == gone; });
            // erase() already returns the next entry, so the iterator is advanced by hand only
            // when the entry stays.
            it = it->isEmpty() ? m_queue.erase(it) : std::next(it);
        }
        const QList<std::shared_ptr<Waiter>> all = m_waiters;
        for (const std::shared_ptr<Waiter>& w : all)
            if (w->holder == gone) wakeWaiters(w->subject, gone, std::nullopt, true);
        const QStringList nonces = m_pending.keys();
        for (const QString& nonce : nonces) {
            const std::shared_ptr<Pending> p = m_pending.value(nonce);
            // remove() is false when that desk's answer was not awaited, and such claims are left
            // alone. Otherwise the departure counts like an answer: if B has acked and C leaves,
            // the claim is won.
            if (!p || !p->waiting.remove(gone)) continue;
            if (p->echoed && p->waiting.isEmpty()) decide(nonce, Verdict::won);
        }
    }
    Q_EMIT changed();
}

// Joining ends the waits of ready(). Leaving first clears m_joined, so that nothing below sends on
// the channel, and then drops what was seen, the claims being decided, the waits and the holds, in
// that order.
void FiscalDeskClaims::onJoined(bool joined) {
    m_joined = joined;
    deskClaimsLog(QStringLiteral("gym=") + m_gym + (joined ? QStringLiteral(": joined the desks' channel") : QStringLiteral(": off the desks' channel")));
    if (joined) {
        std::vector<core::ResultSlot> waits;
        // Swapped out first, so that a wait added while these are being completed goes into a
        // fresh list.
        waits.swap(m_joinWaits);
        for (core::ResultSlot& s : waits) s.complete(QVariant(true));
        Q_EMIT changed();
        return;
    }
    // Off the channel: what was seen there no longer holds, and nothing being decided can be won.
    m_present.clear();
    m_queue.clear();
    const QStringList nonces = m_pending.keys();
    for (const QString& nonce : nonces) decide(nonce, Verdict::unavailable);
    const QList<std::shared_ptr<Waiter>> all = m_waiters;
    for (const std::shared_ptr<Waiter>& w : all) wakeWaiters(w->subject, w->holder, std::nullopt, true);
    // The others see this computer leave, so its holds are gone there.
    const QSet<QString> lost = m_holds;
    // Emptied before holdLost is emitted, so a listener that asks holds() gets false and can claim
    // again; the loop runs over the copy.
    m_holds.clear();
    retrack();
    for (const QString& subject : lost) {
        deskClaimsLog(QStringLiteral("off the channel: ") + subject + QStringLiteral(" no longer held"));
        Q_EMIT holdLost(subject);
    }
    Q_EMIT changed();
}

// Publishes the complete meta each time, not a difference, so it has to be called after any change
// of m_holds. The other desks read name and holds from it in heldElsewhere().
void FiscalDeskClaims::retrack() {
    if (!m_channel) return;
    QJsonArray holds;
    QStringList sorted(m_holds.constBegin(), m_holds.constEnd());
    // A QSet has no fixed order; sorting makes equal holds give an equal list.
    sorted.sort();
    for (const QString& s : std::as_const(sorted)) holds.append(s);
    m_channel->track(QJsonObject{{QStringLiteral("desk"), m_self.id}, {QStringLiteral("name"), m_self.name}, {QStringLiteral("holds"), holds}});
}
