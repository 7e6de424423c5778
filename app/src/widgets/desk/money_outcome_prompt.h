#pragma once
// The person's choice for a money action whose outcome the backend's reads
// cannot tell (money_intents: an "undecided" Verifica): a dialog with what
// the program knows of it (what, the member, the amount, when it was first
// sent, the method), what to look at to know, and three answers: "È
// registrato" (settled as done; nothing is sent), "Non è registrato" (the
// action is offered again, with its key) and "Decidi dopo" (still not known).
//
//   const money_intents::Answer a = co_await verifyOrAsk(this, store, intent, reads, QStringLiteral("…"));
//
// Object names: moneyOutcomeDialog (the content), moneyOutcomeFacts,
// moneyOutcomeCheck, and the buttons moneyOutcomeApplied,
// moneyOutcomeNotApplied and moneyOutcomeLater.

#include "services/money_intents.h"

#include <QString>
#include <memory>

#include <qcoro/qcorotask.h>

class QWidget;

enum class MoneyChoice { applied, notApplied, later };

// What the dialog asks: what to look at, and the two answers' words (empty:
// "È registrato", "Non è registrato").
struct MoneyQuestion {
    QString whatToCheck;
    QString appliedLabel;
    QString notAppliedLabel;
    bool offerApplied = true;  // false: only "not applied" or later (the reads are all there is to say it was)
};

// "oggi alle 14:32", "05/03/2026 alle 14:32" (the program's clock and date format).
QString moneySentAtLabel(qint64 sentMs);

QCoro::Task<MoneyChoice> askMoneyOutcome(QWidget* context, const MoneyIntentStore::Intent& intent, MoneyQuestion question);

// "Verifica" from a view: the reads of the intent's kind, and when they
// cannot tell, the person's choice (money_intents::decide). An answer still
// unknown (a failed read, "Decidi dopo") keeps the intent as it was.
QCoro::Task<money_intents::Answer> verifyOrAsk(QWidget* context, std::shared_ptr<MoneyIntentStore> store, QString intent,
                                               money_intents::Reads reads, MoneyQuestion question, bool keepApplied = false);
// The same for an intent the view resumed (`kept`, as it was then): while the
// store holds it with that key, as above; settled meanwhile (the sending on
// its way answered), the reads of `kept` alone, the store left as it is.
QCoro::Task<money_intents::Answer> verifyOrAsk(QWidget* context, std::shared_ptr<MoneyIntentStore> store, MoneyIntentStore::Intent kept,
                                               money_intents::Reads reads, MoneyQuestion question, bool keepApplied = false);
