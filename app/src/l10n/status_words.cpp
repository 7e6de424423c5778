/*
 * Turns the backend's status words into labels in the program's language. A word is first brought
 * to one spelling, then looked up in a hash built from the constant table, and the Italian label
 * found is passed through AppLang::t, for which the English rows at the end supply the
 * translation. The two tables are tied by the Italian text, so a label changed in one must be
 * changed in the other. Payment codes take a separate path with a fixed list of comparisons.
 */
#include "l10n/status_words.h"

#include "l10n/app_lang.h"
#include "l10n/app_lang_en.h"

#include <QHash>

namespace status_words {

namespace {

// Rows must hold the word as normalised() leaves it, in lower case with underscores, or no lookup
// can reach it. The word is read as Latin-1 and the label as UTF-8, so accents belong only in the
// label.
struct Word {
    const char* word;
    const char* italian;
};

// UTF-8. One row per backend word; spellings of one state share a label
// (English in the table below).
constexpr Word kWords[] = {
    {"active", "Attivo"},
    {"inactive", "Non attivo"},
    {"trialing", "In prova"},
    {"trial", "In prova"},
    {"past_due", "Pagamento in ritardo"},
    {"overdue", "Pagamento in ritardo"},
    {"unpaid", "Non pagato"},
    {"incomplete", "Incompleto"},
    {"incomplete_expired", "Scaduto"},
    {"canceled", "Annullato"},
    {"cancelled", "Annullato"},
    {"paused", "In pausa"},
    {"paused_by_owner", "Sospeso dal gestore"},
    {"paused_by_gym", "Sospeso dal gestore"},
    {"paused_by_member", "Sospeso dal cliente"},
    {"paused_by_client", "Sospeso dal cliente"},
    {"suspended", "Sospeso"},
    {"frozen", "Congelato"},
    {"manual", "Manuale"},
    {"pending", "In attesa"},
    {"pending_trainer", "In attesa del trainer"},
    {"pending_payment", "In attesa di pagamento"},
    {"pending_approval", "In attesa di approvazione"},
    {"requires_payment_method", "Metodo di pagamento richiesto"},
    {"requires_action", "Azione richiesta"},
    {"processing", "In elaborazione"},
    {"confirmed", "Confermato"},
    {"reconfirmed", "Riconfermato"},
    {"completed", "Completato"},
    {"attended", "Presente"},
    {"no_show", "Assente"},
    {"noshow", "Assente"},
    {"waiting", "In lista d'attesa"},
    {"waitlist", "In lista d'attesa"},
    {"waitlisted", "In lista d'attesa"},
    {"enrolled", "Iscritto"},
    {"scheduled", "Programmato"},
    {"draft", "Bozza"},
    {"open", "Aperto"},
    {"closed", "Chiuso"},
    {"ended", "Terminato"},
    {"expired", "Scaduto"},
    {"expiring", "In scadenza"},
    {"exhausted", "Esaurito"},
    {"valid", "Valido"},
    {"invalid", "Non valido"},
    {"missing", "Mancante"},
    {"approved", "Approvato"},
    {"rejected", "Rifiutato"},
    {"declined", "Rifiutato"},
    {"accepted", "Accettato"},
    {"revoked", "Revocato"},
    {"signed", "Firmato"},
    {"sent", "Inviato"},
    {"submitted", "Inviato"},
    {"paid", "Pagato"},
    {"succeeded", "Pagato"},
    {"failed", "Non riuscito"},
    {"refunded", "Rimborsato"},
    {"partially_refunded", "Rimborsato in parte"},
    {"void", "Annullato"},
    {"uncollectible", "Non riscuotibile"},
    {"disputed", "Contestato"},
    {"online", "Online"},
    {"offline", "Offline"},
    {"new", "Nuovo"},
    {"at_risk", "A rischio"},
    {"churning", "In abbandono"},
    {"dormant", "Inattivo"},
};

// Needs its own row in the English table below, since it is translated like any other label.
constexpr const char* kUnknownItalian = "Stato sconosciuto";

// Lets spellings of one word meet in a single key: " Past-Due " and "past due" both become
// "past_due". Trimming comes first, so outer spaces are dropped and don't turn into underscores.
QString normalised(const QString& word) {
    QString w = word.trimmed().toLower();
    w.replace(QLatin1Char('-'), QLatin1Char('_'));
    w.replace(QLatin1Char(' '), QLatin1Char('_'));
    return w;
}

// Built on the first call and kept for the rest of the run; later calls return the same hash. If a
// word stood in two rows, the later one would win, because insert replaces the value.
const QHash<QString, QString>& italianByWord() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const Word& w : kWords) t.insert(QString::fromLatin1(w.word), QString::fromUtf8(w.italian));
        return t;
    }();
    return table;
}

// The Italian label of a normalised word, or empty when neither the word nor
// its part before "_by_" is known.
QString italianOf(const QString& w) {
    const auto& table = italianByWord();
    // The full word goes first, so "paused_by_gym" gets its own label, "Sospeso dal gestore", and
    // not the general one for "paused".
    if (const auto it = table.constFind(w); it != table.constEnd()) return *it;
    const qsizetype by = w.indexOf(QLatin1String("_by_"));
    // An unlisted ending falls back to the state itself: in "paused_by_admin" the marker is at 6,
    // and the first 6 characters give "paused", so "In pausa". A marker at 0 leaves no state to
    // look up.
    if (by > 0) {
        if (const auto it = table.constFind(w.left(by)); it != table.constEnd()) return *it;
    }
    return {};
}

}  // namespace

// An empty or blank word gives an empty label, so a missing status isn't shown as an unknown one.
QString label(const QString& word) {
    const QString w = normalised(word);
    if (w.isEmpty()) return {};
    const QString italian = italianOf(w);
    return AppLang::t(italian.isEmpty() ? QString::fromUtf8(kUnknownItalian) : italian);
}

// Follows the same fallback as label(), so "paused_by_admin" counts as known. A blank word does
// not, though its label is empty rather than the unknown text.
bool known(const QString& word) { return !italianOf(normalised(word)).isEmpty(); }

QString paymentMethod(const QString& code) {
    const QString c = code.trimmed().toLower();
    if (c == QLatin1String("cash")) return QStringLiteral("Contanti");
    if (c == QLatin1String("pos") || c == QLatin1String("terminal")) return QStringLiteral("POS bancario");
    if (c == QLatin1String("qr")) return QStringLiteral("QR / online");
    if (c == QLatin1String("card")) return QStringLiteral("Carta (manuale)");
    if (c == QLatin1String("bank") || c == QLatin1String("bank_transfer")) return QStringLiteral("Bonifico");
    // A code outside the list is shown as itself in capitals, so " voucher " gives "VOUCHER", and
    // an empty code stays empty.
    return code.trimmed().toUpper();
}

}  // namespace status_words

namespace l10n {

namespace {

// Has one row per distinct Italian label, not per backend word: "canceled", "cancelled" and "void"
// share the row "Annullato". States that should read differently in English need different Italian
// labels, as "inactive" and "dormant" have with "Non attivo" and "Inattivo".
constexpr EnglishRow kEnglishRowsStatusWords[] = {
    {"Stato sconosciuto", "Unknown state"},
    {"Attivo", "Active"},
    {"Non attivo", "Inactive"},
    {"In prova", "On trial"},
    {"Pagamento in ritardo", "Payment overdue"},
    {"Non pagato", "Unpaid"},
    {"Incompleto", "Incomplete"},
    {"Scaduto", "Expired"},
    {"Annullato", "Cancelled"},
    {"In pausa", "Paused"},
    {"Sospeso dal gestore", "Paused by the gym"},
    {"Sospeso dal cliente", "Paused by the member"},
    {"Sospeso", "Suspended"},
    {"Congelato", "Frozen"},
    {"Manuale", "Manual"},
    {"In attesa", "Pending"},
    {"In attesa del trainer", "Waiting for the trainer"},
    {"In attesa di pagamento", "Awaiting payment"},
    {"In attesa di approvazione", "Awaiting approval"},
    {"Metodo di pagamento richiesto", "Payment method needed"},
    {"Azione richiesta", "Action needed"},
    {"In elaborazione", "Processing"},
    {"Confermato", "Confirmed"},
    {"Riconfermato", "Reconfirmed"},
    {"Completato", "Completed"},
    {"Presente", "Attended"},
    {"Assente", "No-show"},
    {"In lista d'attesa", "On the waiting list"},
    {"Iscritto", "Enrolled"},
    {"Programmato", "Scheduled"},
    {"Bozza", "Draft"},
    {"Aperto", "Open"},
    {"Chiuso", "Closed"},
    {"Terminato", "Ended"},
    {"In scadenza", "Expiring"},
    {"Esaurito", "Used up"},
    {"Valido", "Valid"},
    {"Non valido", "Invalid"},
    {"Mancante", "Missing"},
    {"Approvato", "Approved"},
    {"Rifiutato", "Rejected"},
    {"Accettato", "Accepted"},
    {"Revocato", "Revoked"},
    {"Firmato", "Signed"},
    {"Inviato", "Sent"},
    {"Pagato", "Paid"},
    {"Non riuscito", "Failed"},
    {"Rimborsato", "Refunded"},
    {"Rimborsato in parte", "Partly refunded"},
    {"Non riscuotibile", "Uncollectible"},
    {"Contestato", "Disputed"},
    {"Online", "Online"},
    {"Offline", "Offline"},
    {"Nuovo", "New"},
    {"A rischio", "At risk"},
    {"In abbandono", "Leaving"},
    {"Inattivo", "Dormant"},
};

}  // namespace

// The rows sit beside the words they translate but leave through the same kind of span as the
// other English tables.
std::span<const EnglishRow> englishRowsStatusWords() { return kEnglishRowsStatusWords; }

}  // namespace l10n
