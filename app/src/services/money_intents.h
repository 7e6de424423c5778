#pragma once
// Money actions that must reach the backend exactly once: a charge, a
// renewal, a refund, a credit note, a recorded payment. Each intent (this
// credit note on this payment, this renewal of this member) gets one
// idempotency key when the person starts it, and keeps it through every
// sending until the backend confirmed or refused it for good.
//
// What a sending ends as:
//  - confirmed: a 2xx answer;
//  - refused: a 4xx other than 408 and 429 (the backend says why: "detail",
//    or the "message" of a "detail" map);
//    nothing was recorded, so the key ends with it;
//  - unknown: no answer (a lost reply, a dropped connection, a time-out),
//    a 5xx, 408 or 429 after the request went out. The backend may have
//    applied it: the intent stays "not confirmed" with its key until a read
//    of the backend shows whether it was applied (resolve) or not
//    (notApplied: offered again, with the same key).
//
// "Verifica" never sends anything and never asks the backend about the key
// itself (what the backend does with a repeated key is not ours to rely
// on): it reads what the action changes (the member's payments, the day's
// entries, the member's plan …) through the Reads of its kind, and matches
// this intent's row by what the intent kept (the member, the amount, the
// method, the time of its first sending, and the rows seen before it was
// sent). Where the reads cannot tell, the answer says so (undecided) and the
// person chooses from what the program knows (Facts): the desk's dialog in
// widgets/desk/money_outcome_prompt.h.
//
//   MoneyIntentStore& store = *container.read(moneyIntentsProvider);
//   const money_intents::Answer a = co_await money_intents::send(api, store, "POST", path, "storno/p1", body);
//   if (a.unknown()) … show "Esito non confermato" with "Verifica"
//
// One store per session (providers/session_providers.h): it outlives the
// dialogs and sheets, so a closed sheet and a reopened one see the same
// pending intent. It keeps its intents in the box "money_intents" on disk, so
// an outcome not known when the program closed is still not known (with the
// same key) when it starts again: an intent that was on the wire at the time
// comes back as unknown, never as ready. A name of any length is kept (a
// long one under a digest of itself); a write the disk refuses is said to the
// clerk (setNotKeptReporter), since a restart would not know that intent.

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class ApiClient;
namespace core {
class Box;
}

namespace money_intents {

// notApplied: only from "Verifica" (verify): the reads show that the action
// did not take effect, so it may be offered again (with the same key).
enum class Outcome { confirmed, refused, unknown, notApplied };

struct Answer {
    Outcome outcome = Outcome::unknown;
    QJsonObject reply;          // confirmed: the answer's body, or what the reads found ({} for nothing)
    QString detail;             // refused: the backend's reason; unknown: what went wrong
    std::optional<int> status;  // the HTTP status, when one came back
    // unknown from "Verifica": the reads worked and cannot tell (the person
    // may choose, see decide); false when a read failed (try again later).
    bool undecided = false;
    // confirmed from "Verifica": settled by the reads or the person, not by the
    // backend's answer (the reply holds what the reads found, maybe nothing).
    bool fromReads = false;
    bool confirmed() const { return outcome == Outcome::confirmed; }
    bool refused() const { return outcome == Outcome::refused; }
    bool unknown() const { return outcome == Outcome::unknown; }
    bool notApplied() const { return outcome == Outcome::notApplied; }
};

// How a failed sending counts (see the top of this file).
Answer answerOfFailure(std::exception_ptr error);

// The title and the short text of an outcome that is not known.
inline QString unknownTitle() { return QStringLiteral("Esito non confermato"); }
inline QString verifyLabel() { return QStringLiteral("Verifica"); }

}  // namespace money_intents

// The intents of a session that are sent and not yet settled for good.
class MoneyIntentStore : public QObject {
    Q_OBJECT
public:
    enum class State {
        ready,     // made, not sent yet, or shown by the backend as not applied (sent again with the same key)
        inFlight,  // a request is on the wire
        unknown,   // sent, and nobody knows yet whether the backend applied it
        applied,   // confirmed, and kept until a read shows it (a refund row that follows later)
    };
    struct Intent {
        QString name;
        QString key;
        State state = State::ready;
        QJsonObject body;    // what was sent last (without the key)
        QJsonObject before;  // what the caller read before sending (to tell afterwards whether it was applied)
        QJsonObject facts;   // what the person is shown when the reads cannot tell (money_intents::Facts)
        QJsonObject answer;  // applied: the backend's answer, kept with it (a checkout's address)
        qint64 firstSentMs = 0;  // when it was first sent (the program clock), 0 before
        int sendings = 0;
    };

    // box: where the intents are kept and read back from (none: in memory only).
    // A write that fails is logged with "[MONEY]", said to the clerk (notKept,
    // the reporter) and the store goes on in memory.
    explicit MoneyIntentStore(std::shared_ptr<core::Box> box = nullptr, QObject* parent = nullptr);
    ~MoneyIntentStore() override;

    // The box key of an intent: its name while that fits well within the
    // store's key limit (so kept intents stay readable), else the name's
    // start and the SHA-256 digest of the whole name (the record keeps the name).
    static QString storedKeyOf(const QString& name);
    // Whether the intent is on disk as it is now (false in memory only, or after a failed write).
    bool kept(const QString& name) const;
    // What the program shows the clerk when an intent could not be kept
    // (the program installs a toast; none: only the log and notKept).
    static void setNotKeptReporter(std::function<void(const QString& text)> reporter);
    static QString notKeptText();

    // The intent of that name, made now (with a new key) when there is none.
    const Intent& begin(const QString& name, const QJsonObject& before = {});
    std::optional<Intent> find(const QString& name) const;
    bool contains(const QString& name) const { return m_intents.contains(name); }
    State state(const QString& name) const;
    bool inFlight(const QString& name) const { return state(name) == State::inFlight; }
    bool unknown(const QString& name) const { return contains(name) && state(name) == State::unknown; }
    bool applied(const QString& name) const { return contains(name) && state(name) == State::applied; }
    // The names that start with prefix, sorted.
    QStringList names(const QString& prefix = QString()) const;
    // Sent, and not settled: a sheet opened again, or the program started
    // again, resumes it with its key ("Esito non confermato", "Verifica").
    static bool unsettled(State s) { return s == State::unknown || s == State::inFlight; }
    // The unsettled intent of that name; with a name ending in '/', the first
    // unsettled one under it (the flows whose sheet is not opened for one
    // member: the day pass, the enrolment).
    std::optional<Intent> unsettled(const QString& name) const;

    // What was read before the first sending, and what the person would be shown.
    void setBefore(const QString& name, const QJsonObject& before);
    void setFacts(const QString& name, const QJsonObject& facts);

    // Sending: in flight with this body; then one of the three ends.
    void markSending(const QString& name, const QJsonObject& body);
    void markUnknown(const QString& name);
    // The backend shows it was not applied: ready again, the key kept.
    void markNotApplied(const QString& name);
    // Confirmed, kept until the caller saw it in a read (then resolve), with the answer when given.
    void markApplied(const QString& name, const QJsonObject& answer = {});
    // Confirmed or refused for good: the intent and its key end.
    void resolve(const QString& name);

Q_SIGNALS:
    void changed(const QString& name);
    // The intent could not be written to the disk (once until a write succeeds).
    void notKept(const QString& name);

private:
    void save(const QString& name);
    std::shared_ptr<core::Box> m_box;
    QHash<QString, Intent> m_intents;
    QSet<QString> m_notKept;
};

namespace money_intents {

// What the person is shown of an intent the reads cannot settle: who, how
// much, how and when (kept with the intent, so a restart shows it too).
struct Facts {
    QString what;        // "Rinnovo Open mensile", "Incasso al banco"
    QString member;      // the member's name, or empty
    qint64 amountCents = -1;  // -1: not known
    QString method;      // the label: "Contanti", "POS", "Carta sul terminale"
    QJsonObject toJson() const;
    static Facts fromJson(const QJsonObject& o);
};

// What reads of the backend show about an intent.
struct Finding {
    enum class Kind {
        applied,     // this intent's row is there (found holds it)
        notApplied,  // the reads show it did not take effect
        undecided,   // the reads worked and cannot tell
        unread,      // a read failed: nothing is known
    };
    Kind kind = Kind::unread;
    QJsonObject found;
    QString detail;
    static Finding applied(QJsonObject found = {}) { return {Kind::applied, std::move(found), {}}; }
    static Finding notApplied() { return {Kind::notApplied, {}, {}}; }
    static Finding undecided(QString why) { return {Kind::undecided, {}, std::move(why)}; }
    static Finding unread(QString why) { return {Kind::unread, {}, std::move(why)}; }
};

// How an intent of one kind is settled from reads: the snapshot taken before
// its first sending (kept as the intent's "before"; a failed read keeps
// {"read": false}), and the reads after, given the intent as it was kept.
struct Reads {
    std::function<QCoro::Task<QJsonObject>()> before;
    std::function<QCoro::Task<Finding>(MoneyIntentStore::Intent)> find;
};

// Before the first sending of the intent (begun when it is not there): keeps
// the facts, and the snapshot of reads.before when none was kept yet.
QCoro::Task<void> prepare(MoneyIntentStore* store, QString intent, Reads reads, Facts facts);

// Sends body (with the intent's "idempotency_key") by method to path and
// settles the intent from the answer: confirmed and refused end it, unknown
// keeps it. The intent is begun when it is not there. The store must outlive
// the call (it is the session's). keepApplied: a confirmed intent stays, as
// applied, until the caller resolves it (what it asked shows in a read later).
QCoro::Task<Answer> send(std::shared_ptr<ApiClient> api, MoneyIntentStore* store, QString method, QString path, QString intent,
                         QJsonObject body, bool keepApplied = false);

// "Verifica" of an intent of the store, from the reads of its kind, settling
// it: applied ends it (with keepApplied: kept as applied), not applied makes
// it ready again with the same key, undecided and a failed read keep it
// unknown. An intent the store does not hold is not applied; one still on
// the wire is unknown, never "not applied". Nothing is sent.
QCoro::Task<Answer> verify(MoneyIntentStore* store, QString intent, Reads reads, bool keepApplied = false);

// "Verifica" for a sheet that resumed `resumed` (as it was kept then): the
// store's intent while it still holds it with that key (verify), else
// (settled meanwhile by the sending that was on its way) the reads of the
// intent as it was, which never settle anything in the store.
QCoro::Task<Answer> verifyKept(MoneyIntentStore* store, MoneyIntentStore::Intent resumed, Reads reads);

// The person's choice for an intent the reads could not settle: applied
// ends it (confirmed, fromReads), not applied makes it ready with its key.
Answer decide(MoneyIntentStore* store, const QString& intent, bool applied, bool keepApplied = false);

// A desk action's sending (after prepare), or its "Verifica" (verifying: the
// last sending's outcome is not known) reading what became of it, never a
// second sending.
QCoro::Task<Answer> sendOrVerify(std::shared_ptr<ApiClient> api, MoneyIntentStore* store, bool verifying, QString path, QString intent,
                                 QJsonObject body, Reads reads, Facts facts);

// What the desk is told when a sending or a "Verifica" did not confirm the
// action: not recorded (offered again by its button), still not known, not
// known yet, or refused with the backend's reason.
struct ActionWords {
    QString noun;    // "ingresso", "iscrizione" (starts with a vowel: "dell'ingresso")
    QString button;  // the button that sends it: "Registra ingresso"
    bool feminine = false;
};
QString unconfirmedMessage(const Answer& answer, bool verifying, const ActionWords& words);

}  // namespace money_intents
