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

// notApplied: only from a lookup (lookUp, verify): the backend shows that
// nothing took effect under the key, so the action may be offered again.
enum class Outcome { confirmed, refused, unknown, notApplied };

struct Answer {
    Outcome outcome = Outcome::unknown;
    QJsonObject reply;          // confirmed: the answer's body (an object, or {} for none)
    QString detail;             // refused: the backend's reason; unknown: what went wrong
    std::optional<int> status;  // the HTTP status, when one came back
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

    // Sending: in flight with this body; then one of the three ends.
    void markSending(const QString& name, const QJsonObject& body);
    void markUnknown(const QString& name);
    // The backend shows it was not applied: ready again, the key kept.
    void markNotApplied(const QString& name);
    // Confirmed, kept until the caller saw it in a read (then resolve).
    void markApplied(const QString& name);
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

// Sends body (with the intent's "idempotency_key") by method to path and
// settles the intent from the answer: confirmed and refused end it, unknown
// keeps it. The intent is begun when it is not there. The store must outlive
// the call (it is the session's). keepApplied: a confirmed intent stays, as
// applied, until the caller resolves it (what it asked shows in a read later).
QCoro::Task<Answer> send(std::shared_ptr<ApiClient> api, MoneyIntentStore* store, QString method, QString path, QString intent,
                         QJsonObject body, bool keepApplied = false);

// What the backend did with the request sent under key, read from
// GET /api/idempotency-keys/<key>: confirmed with the first answer's body,
// refused with its reason (the request was answered with a refusal), not
// applied when nothing took effect under the key, unknown when the read
// failed or its answer says neither (a missing route is never "not applied").
QCoro::Task<Answer> lookUp(std::shared_ptr<ApiClient> api, QString key);

// The lookup of an intent of the store ("Verifica"), settling it: confirmed
// and refused end it (confirmed with keepApplied: kept as applied), not
// applied makes it ready again with the same key, unknown keeps it unknown.
// An intent the store does not hold is not applied; one still on the wire
// that the backend has not handled yet is unknown, never "not applied".
QCoro::Task<Answer> verify(std::shared_ptr<ApiClient> api, MoneyIntentStore* store, QString intent, bool keepApplied = false);

// "Verifica" for a sheet that resumed the intent sent under key: the store's
// intent while it still holds it with that key (verify), else (settled
// meanwhile by the sending that was on its way) the backend's record of the
// key (lookUp), so an intent settled elsewhere is never taken as not applied.
QCoro::Task<Answer> verifyKey(std::shared_ptr<ApiClient> api, MoneyIntentStore* store, QString intent, QString key);

// A desk action's sending, or its "Verifica" (verifying: the last sending's
// outcome is not known) reading what became of it, never a second sending.
QCoro::Task<Answer> sendOrVerify(std::shared_ptr<ApiClient> api, MoneyIntentStore* store, bool verifying, QString path, QString intent,
                                 QJsonObject body);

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
