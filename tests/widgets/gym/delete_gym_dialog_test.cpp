// The gym deletion's texts from the preview and result counts: the lines
// (none, one, several clients; subscriptions with and without automatic
// charging; staff; trainers), the warning, when the name must be typed and
// how it is compared, and the closing toast.

#include "widgets/gym/delete_gym_dialog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace delete_gym_dialog_test {

using namespace delete_gym;

TEST(DeleteGymRules, LinesFollowTheCounts) {
    // Each case gives the whole expected list, so a missing line, an extra one or a changed order
    // all fail.
    struct Case {
        QJsonObject preview;
        QStringList lines;
    };
    // This line closes the list in every case below, whatever the counts are.
    const QString code = QStringLiteral("Il codice palestra smette di funzionare");
    // Counts are cut to whole numbers, so 3.7 clients read as 3, and a text such as "molti" reads
    // as 0. Clients get a line even at zero, while subscriptions, staff and trainers disappear at
    // zero. One and several use different sentences.
    const Case cases[] = {
        {{}, {QStringLiteral("Nessun cliente da scollegare"), code}},
        {{{"clients", 1}}, {QStringLiteral("1 cliente viene scollegato dalla palestra e avvisato"), code}},
        {{{"clients", 3.7}, {"active_subscriptions", 2.0}},
         {QStringLiteral("3 clienti vengono scollegati dalla palestra e avvisati"), QStringLiteral("2 abbonamenti attivi vengono chiusi subito"), code}},
        {{{"clients", 0}, {"active_subscriptions", 1}, {"stripe_subscriptions", 1}},
         {QStringLiteral("Nessun cliente da scollegare"),
          QStringLiteral("1 abbonamento attivo viene chiuso subito, di cui 1 con addebito automatico che viene fermato"), code}},
        {{{"active_subscriptions", 5}, {"stripe_subscriptions", 4}},
         {QStringLiteral("Nessun cliente da scollegare"),
          QStringLiteral("5 abbonamenti attivi vengono chiusi subito, di cui 4 con addebito automatico che viene fermato"), code}},
        // Charging without active subscriptions shows nothing for them.
        {{{"stripe_subscriptions", 2}}, {QStringLiteral("Nessun cliente da scollegare"), code}},
        {{{"staff", 1}, {"trainers", 2}},
         {QStringLiteral("Nessun cliente da scollegare"), QStringLiteral("1 account dello staff viene rimosso"),
          QStringLiteral("2 trainer restano attivi, ma non più in questa palestra"), code}},
        {{{"staff", 2}, {"trainers", 1}, {"clients", "molti"}},
         {QStringLiteral("Nessun cliente da scollegare"), QStringLiteral("2 account dello staff vengono rimossi"),
          QStringLiteral("1 trainer resta attivo, ma non più in questa palestra"), code}},
    };
    // The cases have no names, so a failure prints the preview as JSON to show which one it was.
    for (const Case& c : cases) EXPECT_EQ(previewLines(c.preview), c.lines) << QJsonDocument(c.preview).toJson().toStdString();
}

TEST(DeleteGymRules, WarningAndTypingDependOnClientsAndSubscriptions) {
    EXPECT_EQ(warningLine({}), QStringLiteral("L'operazione non si può annullare. Tornerai alla palestra principale."));
    // With active subscriptions the warning opens with the refund sentence, and the sentence about
    // returning to the main gym drops out.
    EXPECT_EQ(warningLine({{"active_subscriptions", 1}}),
              QStringLiteral("Gli abbonamenti chiusi non vengono rimborsati in automatico. L'operazione non si può annullare."));
    // Staff and trainers, however many, do not ask for the name to be typed. One client is enough,
    // whatever the subscription count reads as.
    EXPECT_FALSE(needsTyping({{"staff", 4}, {"trainers", 2}}));
    EXPECT_TRUE(needsTyping({{"clients", 1}}));
    EXPECT_TRUE(needsTyping({{"active_subscriptions", 0.5}, {"clients", 1}}));
    EXPECT_FALSE(needsTyping({{"active_subscriptions", 0.5}})) << "0.5 reads as 0";
}

TEST(DeleteGymRules, TheTypedNameIgnoresCaseAndOuterSpacesOnly) {
    struct Case {
        const char* typed;
        const char* name;
        bool ok;
    };
    // Outer spaces and case are forgiven, but a part of the name, a name without its inner space
    // and an empty text are not. "questa palestra" is compared like any other name.
    const Case cases[] = {{"Movara Bergamo", "Movara Bergamo", true}, {"  movara BERGAMO ", "Movara Bergamo", true},
                          {"Movara", "Movara Bergamo", false},       {"MovaraBergamo", "Movara Bergamo", false},
                          {"questa palestra", "questa palestra", true}, {"", "Movara Bergamo", false}};
    for (const Case& c : cases) EXPECT_EQ(typedOk(QString::fromUtf8(c.typed), QString::fromUtf8(c.name)), c.ok) << c.typed;
}

TEST(DeleteGymRules, TheToastSumsUpWhatWasDone) {
    // The flag decides whether the sentence with the gym's name appears: false leaves it out
    // although a name is passed.
    EXPECT_EQ(resultToast({}, false, QStringLiteral("Movara Milano")), QStringLiteral("Palestra eliminata."));
    // A count of zero adds no brackets. In the next case 1.9 is cut to 1, and the parts follow the
    // order clients, staff, trainers.
    EXPECT_EQ(resultToast({{"clients_released", 0}}, true, QStringLiteral("Movara Milano")),
              QStringLiteral("Palestra eliminata. Sei in Movara Milano."));
    EXPECT_EQ(resultToast({{"clients_released", 2}, {"staff_removed", 1.9}, {"trainers_moved", 3}}, true, QStringLiteral("Movara Milano")),
              QStringLiteral("Palestra eliminata (2 clienti scollegati, 1 staff rimossi, 3 trainer spostati). Sei in Movara Milano."));
}

}  // namespace delete_gym_dialog_test
