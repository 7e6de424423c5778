#pragma once
// The order people expect of a list of names (members, clients, trainers,
// foods) in the program's language: QCollator's, with case and accents
// compared as a dictionary does ("Élodie" between "Elena" and "Enrico",
// "de Luca" beside "De Santis") and digits as numbers ("Sala 2" before
// "Sala 10"), never the code points' order.

#include <QCollatorSortKey>
#include <QString>

namespace name_order {

// True when a comes before b in the active language's order (names only
// case apart are equal: std::stable_sort keeps them in their order).
bool before(const QString& a, const QString& b);
// The same for a given language ("it" or "en").
bool before(const QString& a, const QString& b, bool english);
// The key that sorts `name` in that order (for many names sorted at once:
// keys compare much faster than names).
QCollatorSortKey sortKey(const QString& name);
// The same for a given language (any thread).
QCollatorSortKey sortKey(const QString& name, bool english);

}  // namespace name_order
