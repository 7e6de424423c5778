#pragma once
// What the computers of one gym tell each other about fiscal printing, over
// a shared realtime channel of the hosted database ("fiscal-desks:<gym>"):
// which computer is the gym's printing desk, and which computer is printing
// a payment's receipt right now. Every computer is a member of the channel
// (its presence key is its desk id; its meta {"desk", "name", "holds"}).
//
//   FiscalDeskClaims claims(gymId, {deskId, deskName}, FiscalDeskClaims::channelsOf(supabase));
//   const FiscalDeskClaims::Claim c = co_await claims.claim(QStringLiteral("print/") + paymentId);
//   if (c.verdict == FiscalDeskClaims::Verdict::won) { ...print...; claims.release(subject, outcome); }
//
// A claim is one message ("claim" {subject, desk, name, nonce}); the service
// relays the messages of a channel to every member, the sender too, in one
// order, so every member sees the same first claim of a subject. A claim is
// won when its own message comes back with no earlier claim of that subject
// still held, and every other member present then answered it ("ack") without
// naming an earlier holder (a member that joined later knows nothing of the
// claims before it; the holder itself answers "held"). A claim lost waits
// for the holder's "release" and hands its outcome to the caller (or says the
// holder left the channel, or that the wait ran out). A member that leaves
// the channel (closed, crashed, cut off) holds nothing any more.
//
// Without the channel (no hosted database, a refused join, a lost
// connection) no claim can be won: `available` is false, and the callers
// keep the safe rule (fiscal printing only on this computer when it is the
// gym's printing desk, `FiscalPrintingDesk`). Time goes through core::Clock.
// Log lines carry the tag "[fiscal]".

#include "core/result_slot.h"
#include "platform/hosted_db.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QThreadPool;

namespace core {
class Clock;
}

class FiscalDeskClaims final : public QObject {
    Q_OBJECT
public:
    struct Desk {
        QString id;
        QString name;  // what the clerks read ("Reception 2")
    };
    enum class Verdict {
        won,          // this computer holds the subject until release
        lost,         // another computer held it (holder; its outcome when it told one)
        unavailable,  // no channel: nothing can be claimed now
        noAnswer,     // a member present did not answer in time: not won
    };
    struct Claim {
        Verdict verdict = Verdict::unavailable;
        Desk holder;                        // lost: who held it
        std::optional<QJsonObject> outcome; // lost: what the holder released it with
        bool holderLeft = false;            // lost: the holder left the channel before releasing
        bool waitedOut = false;             // lost: no release within the bound
    };
    using OpenChannel =
        std::function<std::unique_ptr<platform::RealtimeChannel>(const QString& name, const QString& key, platform::RealtimeSharedEvents)>;

    // The subject of the gym's printing desk, and of a payment's print.
    static QString printingDeskSubject() { return QStringLiteral("printing-desk"); }
    static QString printSubject(const QString& paymentId) { return QStringLiteral("print/") + paymentId; }
    // How long a claim waits for the answers of the members present, and a
    // lost claim for the holder's outcome.
    static constexpr qint64 kAnswerBoundMs = 8000;
    static constexpr qint64 kOutcomeBoundMs = 90000;

    // The channel of the hosted database client (none: not available).
    static OpenChannel channelsOf(std::function<platform::HostedDbClient*()> supabase);
    // This computer's desk: an id kept in the application data folder
    // (made once), named after the computer. A new id is used at once and
    // written on the desk id's writer thread (its disk sync never holds the
    // caller); the same id all the run.
    static Desk thisComputer();
    // The desk id's writer (one thread; the end of the program waits for it).
    static QThreadPool& deskIdWriter();

    FiscalDeskClaims(QString gymId, Desk self, OpenChannel open, core::Clock* clock = nullptr, QObject* parent = nullptr);
    ~FiscalDeskClaims() override;

    // The claims of the process's active gym, when the consoles run them
    // (services/fiscal_auto_print_service sets them); nullptr otherwise.
    static FiscalDeskClaims* active();
    static void setActive(FiscalDeskClaims* claims);

    const QString& gymId() const { return m_gym; }
    const Desk& self() const { return m_self; }
    // Joined on the channel now.
    bool available() const { return m_joined; }
    // Waits until joined (true), at most ms.
    QCoro::Task<bool> ready(qint64 ms = kAnswerBoundMs);

    // waitForOutcome false: a lost claim answers at once (with its holder).
    QCoro::Task<Claim> claim(QString subject, bool waitForOutcome = true);
    // Ends this computer's hold, telling the others what came of it.
    void release(const QString& subject, const QJsonObject& outcome = {});
    bool holds(const QString& subject) const { return m_holds.contains(subject); }
    // Whether this computer may print without the channel: it is the gym's
    // printing desk by its own setting (the safe rule when the others cannot
    // be reached).
    void setPrintsWithoutChannel(std::function<bool()> rule) { m_printsWithoutChannel = std::move(rule); }
    bool printsWithoutChannel() const { return m_printsWithoutChannel && m_printsWithoutChannel(); }
    // The other member present that says it holds the subject.
    std::optional<Desk> heldElsewhere(const QString& subject) const;

Q_SIGNALS:
    // Joined, left, a member came or went, a hold changed.
    void changed();
    // A subject this computer held went while it was off the channel (another
    // may have taken it): the holder must ask again.
    void holdLost(const QString& subject);

private:
    struct Record {
        QString desk;
        QString name;
        QString nonce;
    };
    struct Pending;
    struct Waiter;

    void onMessage(const QString& event, const QJsonObject& payload);
    void onPresence(const QHash<QString, QJsonArray>& present);
    void onJoined(bool joined);
    void decide(const QString& nonce, Verdict verdict, const Desk& holder = {});
    void retrack();
    void wakeWaiters(const QString& subject, const QString& desk, const std::optional<QJsonObject>& outcome, bool left);
    QSet<QString> othersPresent() const;

    QString m_gym;
    Desk m_self;
    core::Clock* m_clock;
    std::unique_ptr<platform::RealtimeChannel> m_channel;
    bool m_joined = false;
    QHash<QString, QJsonArray> m_present;
    QHash<QString, QList<Record>> m_queue;  // subject -> claims not released, in the channel's order
    QHash<QString, std::shared_ptr<Pending>> m_pending;  // nonce -> this computer's claim being decided
    QList<std::shared_ptr<Waiter>> m_waiters;
    QSet<QString> m_holds;
    std::vector<core::ResultSlot> m_joinWaits;
    std::function<bool()> m_printsWithoutChannel;
};
