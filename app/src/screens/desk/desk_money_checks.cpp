// The desk wizards' "Verifica" of an entry of the day and of an enrolment:
// the reads, the question and the replies (see desk_money_checks.h).

#include "screens/desk/desk_money_checks.h"

#include "core/json.h"
#include "services/money_reads.h"

namespace desk_money {

namespace {

// Trimmed, so a field holding only spaces counts as empty; enrolmentQuestion relies on this when
// it tests the e-mail.
QString sentText(const QJsonObject& sent, const char* key) { return json::textOf(sent.value(QLatin1StringView(key))).trimmed(); }

}  // namespace

QString fullNameOf(const QJsonObject& sent) {
    // The outer trim removes the joining space when one part is empty: "Anna" with no last name
    // gives "Anna", and two empty parts give an empty string.
    return QString(sentText(sent, "first_name") + QLatin1Char(' ') + sentText(sent, "last_name")).trimmed();
}

money_intents::Reads dayPassReads(std::shared_ptr<ApiClient> api, const QJsonObject& sent) {
    return money_reads::dayPassOfToday(std::move(api), fullNameOf(sent), sentText(sent, "option_id"));
}

MoneyQuestion dayPassQuestion(const QJsonObject& sent) {
    return {QStringLiteral("nell'elenco degli ingressi giornalieri di oggi se c'è ") + fullNameOf(sent) +
                QStringLiteral(" con questo tipo di ingresso, dopo l'ora indicata."),
            {},
            {}};
}

QJsonObject dayPassReply(const QJsonObject& found, const QJsonObject& sent) {
    QJsonObject reply = found;
    // Only the key's presence is tested: a name that is there but empty is kept as found, whereas
    // enrolmentReply replaces an empty name with the sent one.
    if (!reply.contains(QLatin1String("name"))) reply.insert(QStringLiteral("name"), fullNameOf(sent));
    if (!reply.contains(QLatin1String("option_name"))) reply.insert(QStringLiteral("option_name"), sent.value(QLatin1String("option_name")));
    reply.insert(QStringLiteral("settled_by_reads"), true);
    return reply;
}

money_intents::Reads enrolmentReads(std::shared_ptr<ApiClient> api, const QJsonObject& sent) {
    return money_reads::newMember(std::move(api), fullNameOf(sent), sentText(sent, "email"), sentText(sent, "phone"));
}

MoneyQuestion enrolmentQuestion(const QJsonObject& sent) {
    const QString email = sentText(sent, "email");
    return {QStringLiteral("nell'elenco dei clienti se c'è ") + fullNameOf(sent) +
                (email.isEmpty() ? QStringLiteral(" con il telefono ") + sentText(sent, "phone") : QStringLiteral(" con l'e-mail ") + email) +
                QStringLiteral(", e negli incassi se c'è il pagamento dell'iscrizione."),
            {},
            {}};
}

QJsonObject enrolmentReply(const QJsonObject& found, const QJsonObject& sent) {
    // Built from nothing, unlike dayPassReply, which copies all of found: a further field the
    // wizard needs must be inserted here by hand.
    QJsonObject reply;
    reply.insert(QStringLiteral("client_id"), found.value(QLatin1String("id")));
    const QString name = json::textOf(found.value(QLatin1String("name"))).trimmed();
    reply.insert(QStringLiteral("name"), name.isEmpty() ? fullNameOf(sent) : name);
    // A username key in found wins even when its value is null; the sent one serves only when the
    // key is absent.
    reply.insert(QStringLiteral("username"), found.contains(QLatin1String("username")) ? found.value(QLatin1String("username"))
                                                                                      : sent.value(QLatin1String("username")));
    // The key's presence alone sets the flag; its value is not looked at.
    if (sent.contains(QLatin1String("existing_user_id"))) reply.insert(QStringLiteral("existing_account"), true);
    reply.insert(QStringLiteral("settled_by_reads"), true);
    return reply;
}

}  // namespace desk_money
