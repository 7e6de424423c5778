/*
 * Keeps money requests to the backend from being repeated blindly when their outcome is lost. A
 * store holds named intents in memory and mirrors each change to a box, so the idempotency key,
 * the body and the state outlive a restart. The usual path is `prepare`, which records how things
 * stood beforehand, then `send`, which marks the intent in flight and settles it by the answer. An
 * unknown outcome leaves the intent and its key in place for another `send`, for `verify`, which
 * only reads, or for `decide`, which takes the caller's word. The coroutines hold the store as a
 * plain pointer, so it must outlive them.
 */
#include "services/money_intents.h"

#include "core/http_types.h"
#include "services/api_client.h"
#include "utils/api_error_text.h"
#include "utils/idempotency_key.h"
#include "core/json.h"
#include "core/box_store.h"
#include "core/log.h"
#include "core/clock.h"

#include <QCryptographicHash>
#include <QJsonValue>
#include <QUrl>

#include <algorithm>

namespace money_intents {

// Only an answer that clearly turns the request down counts as refused. A lost connection, a 5xx
// or any other exception stays unknown, because the backend may have applied the request before
// the failure.
Answer answerOfFailure(std::exception_ptr error) {
    Answer a;
    a.outcome = Outcome::unknown;
    a.detail = apiErrorText(error);
    try {
        // `std::rethrow_exception` needs a non-null pointer, hence the test; a null error stays
        // unknown.
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        a.status = e.statusCode();
        // 408 and 429 are left out of the refusals: a 422 is refused, while a 408 or a 503 stays
        // unknown and keeps its intent. The status is stored in either case.
        if (a.status && *a.status >= 400 && *a.status < 500 && *a.status != 408 && *a.status != 429) {
            a.outcome = Outcome::refused;
            // The backend's reason: "detail" as text, or the "message" of a "detail" map.
            const QJsonValue detail = e.response() && e.response()->data.isObject()
                                          ? e.response()->data.toObject().value(QLatin1String("detail"))
                                          : QJsonValue();
            // When neither form of the reason is found, the general text set at the top remains.
            if (detail.isObject() && detail.toObject().value(QLatin1String("message")).isString())
                a.detail = detail.toObject().value(QLatin1String("message")).toString();
            else if (const std::optional<QString> text = apiErrorDetail(error))
                a.detail = *text;
        }
    } catch (...) {
    }
    if (a.detail.trimmed().isEmpty()) a.detail = QStringLiteral("Errore di rete");
    return a;
}

}  // namespace money_intents

namespace {

// These names are the format on disk, read back by `stateOfName`. A renamed state would make
// records already written read as unknown.
QString stateName(MoneyIntentStore::State s) {
    switch (s) {
    case MoneyIntentStore::State::ready: return QStringLiteral("ready");
    case MoneyIntentStore::State::inFlight: return QStringLiteral("in_flight");
    case MoneyIntentStore::State::unknown: return QStringLiteral("unknown");
    case MoneyIntentStore::State::applied: return QStringLiteral("applied");
    }
    return QStringLiteral("unknown");
}

// A kept state read back at start: a sending that was on the wire when the
// program went may have been applied, so it is unknown; anything not read
// is unknown too (never offered as ready).
MoneyIntentStore::State stateOfName(const QString& s) {
    if (s == QLatin1String("ready")) return MoneyIntentStore::State::ready;
    if (s == QLatin1String("applied")) return MoneyIntentStore::State::applied;
    return MoneyIntentStore::State::unknown;
}

}  // namespace

namespace {

// The longest name kept as its own key (in UTF-8 bytes): the store's keys
// end at 511 bytes, and a name well below that stays readable on disk.
constexpr qsizetype kMoneyKeyMaxBytes = 400;
// How much of a longer name leads its digest.
constexpr qsizetype kMoneyKeyLeadChars = 64;

// One reporter for all stores of the process, built at first use and returned by reference so that
// `setNotKeptReporter` can replace it.
std::function<void(const QString&)>& moneyNotKeptReporter() {
    static std::function<void(const QString&)> reporter;
    return reporter;
}

}  // namespace

// The limit counts UTF-8 bytes, not characters: 250 letters "è" are 500 bytes and get a digest. A
// digest key takes at most 64 × 3 + 8 + 64 = 264 bytes, so it stays under the limit itself. The
// same name must always give the same key, or `save` would neither overwrite nor remove the
// earlier record.
QString MoneyIntentStore::storedKeyOf(const QString& name) {
    if (name.toUtf8().size() <= kMoneyKeyMaxBytes) return name;
    // A long name (an id of hundreds of characters): its start, then the
    // digest of the whole; the record keeps the whole name.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex();
    // `left` counts UTF-16 units, so the cut can fall inside a surrogate pair. The orphaned half
    // has no UTF-8 form and is dropped; the digest still covers the whole name.
    QString lead = name.left(kMoneyKeyLeadChars);
    if (!lead.isEmpty() && lead.back().isHighSurrogate()) lead.chop(1);
    return lead + QStringLiteral("#sha256:") + QString::fromLatin1(digest);
}

// An empty function turns the report off, as `save` tests it before calling.
void MoneyIntentStore::setNotKeptReporter(std::function<void(const QString& text)> reporter) {
    moneyNotKeptReporter() = std::move(reporter);
}

QString MoneyIntentStore::notKeptText() {
    return QStringLiteral("Attenzione: questo computer non è riuscito a salvare l'operazione di cassa in corso. Se il programma si chiude "
                          "prima dell'esito, controlla nei pagamenti che non sia stata registrata due volte.");
}

// Loads the kept intents; without a box the store works in memory only. A read error is logged
// rather than thrown, and the store goes on with the intents read up to then.
MoneyIntentStore::MoneyIntentStore(std::shared_ptr<core::Box> box, QObject* parent) : QObject(parent), m_box(std::move(box)) {
    if (!m_box) return;
    QList<QPair<QString, QString>> legacy;
    try {
        for (const auto& [stored, value] : m_box->entries()) {
            const QJsonObject o = value.toObject();
            // A long name is kept in its record (its key is a digest).
            const QString name = o.value(QLatin1String("name")).isString() ? o.value(QLatin1String("name")).toString() : stored;
            Intent intent;
            intent.name = name;
            intent.key = o.value(QLatin1String("key")).toString();
            if (intent.key.isEmpty()) continue;  // nothing to send again with: not an intent
            // A name of 401 to 511 bytes kept under itself by an older version: moved under its digest below.
            if (storedKeyOf(name) != stored) legacy.append(qMakePair(stored, name));
            intent.state = stateOfName(o.value(QLatin1String("state")).toString());
            intent.body = o.value(QLatin1String("body")).toObject();
            intent.before = o.value(QLatin1String("before")).toObject();
            intent.facts = o.value(QLatin1String("facts")).toObject();
            intent.answer = o.value(QLatin1String("answer")).toObject();
            // JSON numbers are doubles, hence the clamping. A missing value reads as 0, which
            // `markSending` takes as "never sent".
            intent.firstSentMs = json::clampToInt64(o.value(QLatin1String("first_sent_ms")).toDouble());
            intent.sendings = json::clampToInt(o.value(QLatin1String("sendings")).toDouble());
            m_intents.insert(name, intent);
        }
    } catch (const core::BoxStoreError& e) {
        core::logLine(QStringLiteral("[MONEY] Intents not read: ") + e.message());
    }
    // The moves wait until the walk over the entries is over, because they write to the same box.
    // The new record is written before the old one goes: a stop in between leaves both, and the
    // next start finishes the move.
    for (const auto& [stored, name] : std::as_const(legacy)) {
        save(name);
        // The new record could not be written, so the old one is the only copy on disk and must
        // stay.
        if (m_notKept.contains(name)) continue;
        try {
            m_box->remove(stored);
        } catch (const core::BoxStoreError& e) {
            core::logLine(QStringLiteral("[MONEY] Old intent record not removed: ") + e.message());
        }
    }
}

MoneyIntentStore::~MoneyIntentStore() = default;

// Brings the box in line with memory for one name: an intent in the map is written whole, one no
// longer there has its record removed. Callers therefore change `m_intents` first and save
// afterwards. A failed write does not throw; the intent goes on in memory and is marked in
// `m_notKept`.
void MoneyIntentStore::save(const QString& name) {
    if (!m_box) return;
    const QString stored = storedKeyOf(name);
    try {
        const auto it = m_intents.constFind(name);
        if (it == m_intents.constEnd()) {
            m_box->remove(stored);
        } else {
            QJsonObject record{{QStringLiteral("key"), it->key},
                               {QStringLiteral("state"), stateName(it->state)},
                               {QStringLiteral("body"), it->body},
                               {QStringLiteral("before"), it->before},
                               {QStringLiteral("facts"), it->facts},
                               {QStringLiteral("answer"), it->answer},
                               {QStringLiteral("first_sent_ms"), double(it->firstSentMs)},
                               {QStringLiteral("sendings"), it->sendings}};
            // Written only when the key is a digest; for other records the constructor takes the
            // key itself as the name.
            if (stored != name) record.insert(QStringLiteral("name"), name);
            m_box->put(stored, record);
        }
        // A successful save clears the mark, so a later failure is told to the clerk again.
        m_notKept.remove(name);
    } catch (const core::BoxStoreError& e) {
        core::logLine(QStringLiteral("[MONEY] Intent not kept: ") + e.message());
        // Said to the clerk once per intent: a restart would not know it.
        if (m_intents.contains(name) && !m_notKept.contains(name)) {
            // Marked before the signal, so a slot that saves the same intent and fails again does
            // not repeat the warning.
            m_notKept.insert(name);
            Q_EMIT notKept(name);
            if (moneyNotKeptReporter()) moneyNotKeptReporter()(notKeptText());
        }
    }
}

// True only when the latest save of an existing intent reached the box; without a box it is always
// false.
bool MoneyIntentStore::kept(const QString& name) const { return m_box && m_intents.contains(name) && !m_notKept.contains(name); }

// Returns the intent already held under the name, with its first key and its own `before` (the
// argument is then ignored), so that a repeat carries the same key. The reference points into the
// map, so callers copy what they need before the store changes.
const MoneyIntentStore::Intent& MoneyIntentStore::begin(const QString& name, const QJsonObject& before) {
    auto it = m_intents.find(name);
    if (it == m_intents.end()) {
        Intent intent;
        intent.name = name;
        intent.key = generateIdempotencyKey();
        intent.before = before;
        it = m_intents.insert(name, intent);
        save(name);
        Q_EMIT changed(name);
    }
    return *it;
}

// Returns a copy, which can be held across a `co_await` while the store changes.
std::optional<MoneyIntentStore::Intent> MoneyIntentStore::find(const QString& name) const {
    const auto it = m_intents.constFind(name);
    if (it == m_intents.constEnd()) return std::nullopt;
    return *it;
}

// A name without an intent counts as ready.
MoneyIntentStore::State MoneyIntentStore::state(const QString& name) const {
    const auto it = m_intents.constFind(name);
    return it == m_intents.constEnd() ? State::ready : it->state;
}

QStringList MoneyIntentStore::names(const QString& prefix) const {
    QStringList out;
    for (auto it = m_intents.constBegin(); it != m_intents.constEnd(); ++it)
        if (it.key().startsWith(prefix)) out.append(it.key());
    // The order matters to `unsettled`, which returns the first match.
    std::sort(out.begin(), out.end());
    return out;
}

// A name ending in "/" stands for a group: "a/12/" covers "a/12/x" but not "a/123/x". Any other
// name is matched exactly.
std::optional<MoneyIntentStore::Intent> MoneyIntentStore::unsettled(const QString& name) const {
    const QStringList under = name.endsWith(QLatin1Char('/')) ? names(name) : QStringList{name};
    for (const QString& n : under) {
        const auto it = m_intents.constFind(n);
        if (it != m_intents.constEnd() && unsettled(it->state)) return *it;
    }
    return std::nullopt;
}

// Like the other setters, does nothing for an intent that has ended. This one and `setFacts` save
// without emitting `changed`.
void MoneyIntentStore::setBefore(const QString& name, const QJsonObject& before) {
    auto it = m_intents.find(name);
    if (it == m_intents.end()) return;
    it->before = before;
    save(name);
}

void MoneyIntentStore::setFacts(const QString& name, const QJsonObject& facts) {
    auto it = m_intents.find(name);
    if (it == m_intents.end()) return;
    it->facts = facts;
    save(name);
}

// Must run before the request leaves: if the program closes during the sending, the record says
// "in_flight" and the next start reads it as unknown.
void MoneyIntentStore::markSending(const QString& name, const QJsonObject& body) {
    auto it = m_intents.find(name);
    if (it == m_intents.end()) return;
    it->state = State::inFlight;
    it->body = body;
    // Repeats keep the time of the first sending; only the counter grows.
    if (it->firstSentMs == 0) it->firstSentMs = core::Clock::instance().nowMs();
    ++it->sendings;
    save(name);
    Q_EMIT changed(name);
}

void MoneyIntentStore::markUnknown(const QString& name) {
    auto it = m_intents.find(name);
    if (it == m_intents.end()) return;
    it->state = State::unknown;
    save(name);
    Q_EMIT changed(name);
}

// The intent is ready again with the same key and `before`. Its count of sendings stays, so a
// later `verify` still reads instead of taking it as never sent.
void MoneyIntentStore::markNotApplied(const QString& name) {
    auto it = m_intents.find(name);
    if (it == m_intents.end()) return;
    it->state = State::ready;
    save(name);
    Q_EMIT changed(name);
}

void MoneyIntentStore::markApplied(const QString& name, const QJsonObject& answer) {
    auto it = m_intents.find(name);
    if (it == m_intents.end()) return;
    it->state = State::applied;
    // `verify` and `decide` mark an intent applied without an answer; one stored earlier is then
    // kept.
    if (!answer.isEmpty()) it->answer = answer;
    save(name);
    Q_EMIT changed(name);
}

// Leaves the map first, so that `save` finds nothing and removes the record. The next `begin`
// under this name makes a new key, which means a new operation.
void MoneyIntentStore::resolve(const QString& name) {
    if (m_intents.remove(name) > 0) {
        save(name);
        Q_EMIT changed(name);
    }
}

namespace money_intents {

// Sends the body once and settles the intent. After a 503 the intent stays unknown, and the next
// call repeats the same key with `sendings` at 2. After a 422 it is removed, and the next call
// starts with a new key. Any method other than "PUT" goes out as a POST.
QCoro::Task<Answer> send(std::shared_ptr<ApiClient> api, MoneyIntentStore* store, QString method, QString path, QString intent,
                         QJsonObject body, bool keepApplied) {
    const QString key = store->begin(intent).key;
    store->markSending(intent, body);
    // The key goes only into the copy that is sent; the body kept in the intent is the caller's
    // own.
    QJsonObject sent = body;
    sent.insert(QStringLiteral("idempotency_key"), key);
    Answer answer;
    try {
        http::HttpResponse response;
        if (method == QLatin1String("PUT")) {
            QCoro::Task<http::HttpResponse> sending = api->put(path, http::Body(sent));
            response = co_await std::move(sending);
        } else {
            QCoro::Task<http::HttpResponse> sending = api->post(path, http::Body(sent));
            response = co_await std::move(sending);
        }
        answer.outcome = Outcome::confirmed;
        answer.status = response.statusCode;
        answer.reply = response.data.toObject();
    } catch (...) {
        answer = answerOfFailure(std::current_exception());
    }
    // A refused request is resolved too: it was not applied, so there is nothing to look for
    // later.
    if (answer.unknown()) store->markUnknown(intent);
    else if (answer.confirmed() && keepApplied) store->markApplied(intent, answer.reply);
    else store->resolve(intent);
    co_return answer;
}

QJsonObject Facts::toJson() const {
    QJsonObject o{{QStringLiteral("what"), what}, {QStringLiteral("member"), member}, {QStringLiteral("method"), method}};
    // A negative amount means "none" and is left out, so `fromJson` keeps the default; 0 is an
    // amount and is written.
    if (amountCents >= 0) o.insert(QStringLiteral("amount_cents"), double(amountCents));
    return o;
}

Facts Facts::fromJson(const QJsonObject& o) {
    Facts f;
    f.what = o.value(QLatin1String("what")).toString();
    f.member = o.value(QLatin1String("member")).toString();
    f.method = o.value(QLatin1String("method")).toString();
    const QJsonValue cents = o.value(QLatin1String("amount_cents"));
    if (cents.isDouble()) f.amountCents = json::clampToInt64(cents.toDouble());
    return f;
}

// Records the state before the first sending, which `reads.find` later receives with the intent.
// The facts are renewed at each call, `before` is not: a read made after a sending could already
// show its effect. A failed read is noted and does not throw, so `sendOrVerify` goes on to send.
QCoro::Task<void> prepare(MoneyIntentStore* store, QString intent, Reads reads, Facts facts) {
    // A copy, since the store can change during the read below.
    const MoneyIntentStore::Intent held = store->begin(intent);
    store->setFacts(intent, facts.toJson());
    if (!held.before.isEmpty() || !reads.before) co_return;
    QJsonObject before;
    try {
        QCoro::Task<QJsonObject> reading = reads.before();
        before = co_await std::move(reading);
        // The flag also makes `before` non-empty when the read found nothing, so a later call does
        // not read again.
        before.insert(QStringLiteral("read"), true);
    } catch (...) {
        core::logLine(QStringLiteral("[MONEY] Read before sending failed: ") + answerOfFailure(std::current_exception()).detail);
        before = QJsonObject{{QStringLiteral("read"), false}};
    }
    // The intent may have ended meanwhile (another sheet): nothing to keep then.
    if (store->contains(intent) && store->find(intent)->before.isEmpty()) store->setBefore(intent, before);
}

namespace {

// What the reads found, as the answer of a "Verifica".
Answer answerOfFinding(const Finding& finding) {
    Answer a;
    switch (finding.kind) {
    case Finding::Kind::applied:
        a.outcome = Outcome::confirmed;
        a.reply = finding.found;
        a.fromReads = true;
        break;
    case Finding::Kind::notApplied: a.outcome = Outcome::notApplied; break;
    // The data was read but does not settle the matter. The flag sets this apart from a failed
    // read, and `unconfirmedMessage` then asks the clerk to choose instead of trying again.
    case Finding::Kind::undecided:
        a.outcome = Outcome::unknown;
        a.undecided = true;
        a.detail = finding.detail.isEmpty() ? QStringLiteral("i dati del gestionale non bastano per saperlo") : finding.detail;
        break;
    case Finding::Kind::unread:
        a.outcome = Outcome::unknown;
        a.detail = finding.detail.isEmpty() ? QStringLiteral("Errore di rete") : finding.detail;
        break;
    }
    return a;
}

// Turns an exception of the caller's read into an "unread" finding, so `verify` gets a finding
// either way. Without a `find` function the result is undecided.
QCoro::Task<Finding> findFor(Reads reads, MoneyIntentStore::Intent intent) {
    if (!reads.find) co_return Finding::undecided(QString());
    try {
        QCoro::Task<Finding> finding = reads.find(std::move(intent));
        co_return co_await std::move(finding);
    } catch (...) {
        co_return Finding::unread(answerOfFailure(std::current_exception()).detail);
    }
}

}  // namespace

// Looks for the effect of an earlier sending without sending anything. An unknown finding leaves
// the intent as it was, so the check can be repeated.
QCoro::Task<Answer> verify(MoneyIntentStore* store, QString intent, Reads reads, bool keepApplied) {
    const std::optional<MoneyIntentStore::Intent> held = store->find(intent);
    if (!held) {
        Answer none;
        none.outcome = Outcome::notApplied;
        co_return none;
    }
    if (held->state == MoneyIntentStore::State::inFlight) {
        // Still on the wire (a sheet closed meanwhile): not handled yet is not "not applied".
        Answer pending;
        pending.outcome = Outcome::unknown;
        pending.detail = QStringLiteral("Richiesta ancora in corso");
        co_return pending;
    }
    if (held->state == MoneyIntentStore::State::ready && held->sendings == 0) {
        // Never sent: nothing to look for.
        Answer none;
        none.outcome = Outcome::notApplied;
        co_return none;
    }
    QCoro::Task<Finding> finding = findFor(std::move(reads), *held);
    const Answer answer = answerOfFinding(co_await std::move(finding));
    // The intent may have been sent again or settled meanwhile: only its own key's reads settle it.
    const std::optional<MoneyIntentStore::Intent> now = store->find(intent);
    // The finding belongs to the copy taken before the wait. If the intent was resolved and begun
    // again (another key) or is being sent again, the store is left alone, and "not applied"
    // becomes unknown because the newer sending may still get through.
    if (!now || now->key != held->key || now->state == MoneyIntentStore::State::inFlight) {
        if (answer.notApplied()) {
            Answer pending;
            pending.outcome = Outcome::unknown;
            pending.detail = QStringLiteral("Richiesta ancora in corso");
            co_return pending;
        }
        co_return answer;
    }
    if (answer.notApplied()) store->markNotApplied(intent);
    else if (answer.confirmed() && keepApplied) store->markApplied(intent);
    else if (answer.confirmed()) store->resolve(intent);
    co_return answer;
}

// For a caller holding an earlier copy of an intent. While the store has the same key, `verify`
// settles it as usual; otherwise the copy is only checked against the backend, so a newer intent
// under the same name is not touched.
QCoro::Task<Answer> verifyKept(MoneyIntentStore* store, MoneyIntentStore::Intent resumed, Reads reads) {
    const std::optional<MoneyIntentStore::Intent> held = store->find(resumed.name);
    if (held && held->key == resumed.key) {
        QCoro::Task<Answer> checking = verify(store, resumed.name, std::move(reads));
        co_return co_await std::move(checking);
    }
    QCoro::Task<Finding> finding = findFor(std::move(reads), std::move(resumed));
    co_return answerOfFinding(co_await std::move(finding));
}

// Settles the intent by the caller's choice, without a read or a request. It acts on whatever the
// name holds at that moment. "Not applied" keeps the intent and its key for another sending.
Answer decide(MoneyIntentStore* store, const QString& intent, bool applied, bool keepApplied) {
    Answer a;
    if (applied) {
        a.outcome = Outcome::confirmed;
        a.fromReads = true;
        if (keepApplied) store->markApplied(intent);
        else store->resolve(intent);
    } else {
        a.outcome = Outcome::notApplied;
        if (store->contains(intent)) store->markNotApplied(intent);
    }
    return a;
}

QCoro::Task<Answer> sendOrVerify(std::shared_ptr<ApiClient> api, MoneyIntentStore* store, bool verifying, QString path, QString intent,
                                 QJsonObject body, Reads reads, Facts facts) {
    if (verifying) {
        QCoro::Task<Answer> checking = verify(store, std::move(intent), std::move(reads));
        co_return co_await std::move(checking);
    }
    // Awaited to its end before the POST starts, or the read could already include the payment
    // being sent.
    QCoro::Task<void> preparing = prepare(store, intent, reads, std::move(facts));
    co_await std::move(preparing);
    QCoro::Task<Answer> sending = send(std::move(api), store, QStringLiteral("POST"), std::move(path), std::move(intent), std::move(body));
    co_return co_await std::move(sending);
}

// The order of the tests matters: an undecided answer is also unknown and must be caught before
// the general texts. The noun follows "l'", so it has to begin with a vowel: "incasso" gives
// "Incasso non registrato", a feminine noun takes the ending "a". The last line is meant for a
// refused answer and shows its detail.
QString unconfirmedMessage(const Answer& answer, bool verifying, const ActionWords& words) {
    const QString ending = words.feminine ? QStringLiteral("a") : QStringLiteral("o");
    QString noun = words.noun;
    if (!noun.isEmpty()) noun[0] = noun[0].toUpper();
    if (answer.notApplied())
        return noun + QStringLiteral(" non registrat") + ending + QStringLiteral(": nessun pagamento è stato preso. Premi «") + words.button +
               QStringLiteral("» per registrarl") + ending + QLatin1Char('.');
    if (answer.unknown() && answer.undecided)
        return unknownTitle() + QStringLiteral(": dal gestionale non si capisce se l'") + words.noun + QStringLiteral(" è registrat") + ending +
               QStringLiteral(". Controlla e scegli con «Verifica».");
    if (answer.unknown() && verifying)
        return QStringLiteral("Verifica non riuscita: l'esito dell'") + words.noun +
               QStringLiteral(" è ancora non confermato. Riprova «Verifica» tra poco.");
    if (answer.unknown())
        return unknownTitle() + QStringLiteral(": non sappiamo se l'") + words.noun + QStringLiteral(" è stat") + ending +
               QStringLiteral(" registrat") + ending + QStringLiteral(". «Verifica» lo controlla nel gestionale senza inviarl") + ending +
               QStringLiteral(" di nuovo.");
    return QStringLiteral("Errore: ") + answer.detail;
}

}  // namespace money_intents
