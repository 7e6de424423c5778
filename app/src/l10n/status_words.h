#pragma once
// The words the backend uses for a state (a subscription's "past_due", a
// booking's "pending_trainer", an offer's "paused_by_owner") as a person
// reads them: an Italian label, English when chosen. A word with a "_by_"
// part reads as its first part ("cancelled_by_gym" → "Annullato"); a word
// the program does not know reads "Stato sconosciuto", never the raw word.

#include <QString>

namespace status_words {

// The label of a backend state word; empty for an empty word. Case, spaces
// and hyphens around or inside the word do not matter ("Past-Due").
QString label(const QString& word);

// Whether the word (normalised as label does) has a label of its own or
// through its "_by_" first part.
bool known(const QString& word);

// How a payment was made, as the desk reads it: "cash" → "Contanti",
// "pos"/"terminal" → "POS bancario", "qr" → "QR / online", "card" →
// "Carta (manuale)", "bank"/"bank_transfer" → "Bonifico" (any case, spaces
// around); a method without a word of its own reads as its name in capitals
// (a brand: "SATISPAY"); empty for an empty code.
QString paymentMethod(const QString& code);

}  // namespace status_words
