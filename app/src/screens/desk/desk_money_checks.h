#pragma once
// What "Verifica" reads for the desk's wizards when an entry of the day or an
// enrolment was sent without an answer, from the body it was sent with: the
// reads of services/money_reads (today's entries, the gym's members), what
// the desk is asked to look at when they cannot tell, and the reply the
// wizard shows for what the reads found (they carry no credentials and no
// receipt: the dialogs say where to find them).
//
//   verifyOrAsk(this, store, kept, desk_money::dayPassReads(api, sent), desk_money::dayPassQuestion(sent));

#include "services/money_intents.h"
#include "widgets/desk/money_outcome_prompt.h"

#include <QJsonObject>
#include <QString>
#include <memory>

class ApiClient;

namespace desk_money {

QString fullNameOf(const QJsonObject& sent);

money_intents::Reads dayPassReads(std::shared_ptr<ApiClient> api, const QJsonObject& sent);
MoneyQuestion dayPassQuestion(const QJsonObject& sent);
// The entry found, as the day pass's result reads it.
QJsonObject dayPassReply(const QJsonObject& found, const QJsonObject& sent);

money_intents::Reads enrolmentReads(std::shared_ptr<ApiClient> api, const QJsonObject& sent);
MoneyQuestion enrolmentQuestion(const QJsonObject& sent);
// The member found, as the enrolment's success reads it ("settled_by_reads": no password came).
QJsonObject enrolmentReply(const QJsonObject& found, const QJsonObject& sent);

}  // namespace desk_money
