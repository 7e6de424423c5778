#pragma once
// The card a desk sheet opens with when one of its money actions was sent
// and never answered (the sheet closed meanwhile, the program stopped): the
// title "Esito non confermato", what was sent, and "Verifica", which asks
// the backend what became of it under the action's first key. Shared by
// the desk income, the day pass, the enrolment and the plan change.
//
//   column->addWidget(buildUnconfirmedNotice(QStringLiteral("dayUnconfirmed"), text, busy, [self] { … }));
//
// Object names from `name`: <name> (the card), <name>Title, <name>Text and
// <name>Verify (the button, busy while the check runs; none without
// onVerify, for a sheet whose own footer button reads "Verifica").

#include "widgets/desk/money_outcome_prompt.h"

#include <QString>
#include <functional>

class QWidget;

QWidget* buildUnconfirmedNotice(const QString& name, const QString& text, bool busy, std::function<void()> onVerify);

// What the desk is asked to look at when a card payment was put on the
// reader and its answer never came (no read of the backend names it): the
// reader's own display; "Riprova sul terminale" asks for it again with the
// same key. cancelling: the desk pressed "Annulla": it takes the payment off
// the reader there, and "Il terminale è libero" ends it.
MoneyQuestion readerPaymentQuestion(bool cancelling = false);
