// The trainer's invite link dialog from the dashboard's "Link invito" and the
// commissions under "Guadagni" on the trainer's own profile, in the real
// program against the demo backend: the link's fallbacks and texts, the QR
// code read back from the drawn picture, the copies on the real clipboard,
// the rotation and a removal as the backend sees them; the commissions'
// figures, and a period change whose load fails or is overtaken.

#include "widgets/pro/trainer_invite_link_sheet.h"
#include "widgets/pro/trainer_commissions_section.h"

#include "config/api_config.h"
#include "screens/console_fixture.h"
#include "utils/barcode_reader.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/tinted_box.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QLabel>

namespace trainer_invite_and_earnings_test {

// Last segment of the profile route opened in the earnings test. It has to be the id of the
// account that signs in as demo.trainer, because the section is looked for on the trainer's own
// profile.
const QString kDemoTrainerId = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
// Path without a query: the period travels as a query value, so this one string scripts, counts
// and releases the loads of every period.
const QString kCommissions = QStringLiteral("/api/trainer/my-commissions");

// Calls the helpers directly, with no window or sign-in.
TEST(InviteLinkRules, FallbacksAndTexts) {
    // With no platform links in the object, each of the three slots takes the generic url.
    const QJsonObject onlyGeneric{{"url", "https://movara.fit/i/ABC"}, {"code", "ABC"}};
    EXPECT_EQ(invite_link::links(onlyGeneric), (QStringList{"https://movara.fit/i/ABC", "https://movara.fit/i/ABC", "https://movara.fit/i/ABC"}));
    // An empty object still gives three entries, so a lookup by row index 0 to 2 stays in range.
    EXPECT_EQ(invite_link::links(QJsonObject{}), (QStringList{"", "", ""}));
    // The link is the last line of the shared text; without one, the text ends at the line break
    // before it.
    EXPECT_TRUE(invite_link::shareText(QJsonObject{}).endsWith(QLatin1Char('\n')));
    EXPECT_TRUE(invite_link::shareText(onlyGeneric).endsWith(QStringLiteral("\nhttps://movara.fit/i/ABC")));

    // The rows run down the fallbacks: the name wins over the username, the username stands in for
    // a missing name, and "Utente" for both. A name of two spaces is kept as it is, but gives "?"
    // as its initial.
    struct Case {
        QJsonObject client;
        const char* name;
        const char* initial;
        // A full timestamp and a bare date both read as day/month/year; "2025-03" has no day and
        // gives an empty line, as a missing date does.
        const char* since;
    } cases[] = {{{{"name", "Elena Martini"}, {"username", "elena"}, {"since", "2025-03-07T10:15:00Z"}}, "Elena Martini", "E", "dal 07/03/2025"},
                 {{{"username", "davide.r"}, {"since", "2025-03-07"}}, "davide.r", "D", "dal 07/03/2025"},
                 {{{"since", "2025-03"}}, "Utente", "U", ""},
                 {{{"name", "  "}}, "  ", "?", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(invite_link::clientName(c.client), QString::fromUtf8(c.name));
        EXPECT_EQ(invite_link::clientInitial(c.client), QString::fromUtf8(c.initial));
        EXPECT_EQ(invite_link::sinceLine(c.client), QString::fromUtf8(c.since));
    }
    // The base URL is static state, needed here because a picture path starting with "/" is joined
    // to it. An address that is already absolute passes unchanged, and an empty one counts as no
    // picture.
    ApiConfig::setBaseUrl(QStringLiteral("https://api.example.test"));
    EXPECT_EQ(invite_link::pictureUrl(QJsonObject{{"picture", "/storage/a.jpg"}}), QStringLiteral("https://api.example.test/storage/a.jpg"));
    EXPECT_EQ(invite_link::pictureUrl(QJsonObject{{"picture", "https://cdn.example.test/a.jpg"}}), QStringLiteral("https://cdn.example.test/a.jpg"));
    EXPECT_EQ(invite_link::pictureUrl(QJsonObject{{"picture", ""}}), std::nullopt);
    // Keeps the example host out of later tests in the same process. The checks above are EXPECTs,
    // which do not return on failure, so this line is still reached.
    ApiConfig::setBaseUrl({});
}

TEST(CommissionRules, FiguresAsShown) {
    EXPECT_EQ(commissions::ratePill(12.4), QStringLiteral("12%"));
    EXPECT_EQ(commissions::euro(37.2), QString::fromUtf8("37,20 €"));
    // Decimal comma, two places and no thousands separator.
    EXPECT_EQ(commissions::euro(1234.5), QString::fromUtf8("1234,50 €"));
    EXPECT_EQ(commissions::transactions(1), QStringLiteral("1 transazione"));
    // Only 1 takes the singular; zero is plural.
    EXPECT_EQ(commissions::transactions(0), QStringLiteral("0 transazioni"));
    EXPECT_EQ(commissions::transactions(7), QStringLiteral("7 transazioni"));
    // Missing keys read as zero, so an empty reply still gives well-formed figures.
    const QJsonObject none;
    EXPECT_EQ(commissions::ratePill(commissions::amountOf(none, "commission_rate")), QStringLiteral("0%"));
    EXPECT_EQ(commissions::euro(commissions::amountOf(none, "commission_due")), QString::fromUtf8("0,00 €"));
    // A fraction is cut, not rounded: 3.8 gives 3. A number sent as a string is not parsed and
    // counts as 0.
    EXPECT_EQ(commissions::countOf(QJsonObject{{"appt_count", 3.8}}, "appt_count"), 3);
    EXPECT_EQ(commissions::countOf(QJsonObject{{"appt_count", "3"}}, "appt_count"), 0);
}

class TrainerInviteAndEarningsTest : public testsupport::ConsoleTest {
protected:
    // Polls f while the fixture's clock is advanced. As f may run many times, conditions below
    // also store the widget they find, and the last poll's value is the one kept.
    bool until(const std::function<bool()>& f) { return testsupport::waitUntilAdvancing(clock, f); }
    // Gives an empty string when there is no toast or no message label, so a wait comparing texts
    // simply goes on.
    QString toastText() {
        QWidget* t = currentAppToast();
        auto* text = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return text ? text->text() : QString();
    }
    // Waits for the button to be both shown and active, looking it up afresh at each poll so that
    // a rebuilt widget is not pressed through an old pointer. A timeout returns false, which
    // callers turn into a failure with ASSERT_TRUE.
    bool pressShown(const QString& name) {
        KitPressable* b = nullptr;
        if (!until([&] { return (b = shown<KitPressable>(name)) != nullptr && b->isActive(); })) return false;
        b->activate();
        return true;
    }
    TrainerInviteLinkContent* openInvite() {
        startApp(QSize(1440, 900));
        // A fatal failure inside startApp returns only from startApp, so it has to be checked here
        // before going on.
        if (HasFatalFailure()) return nullptr;
        if (!signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer"))) return nullptr;
        if (!pressShown(QStringLiteral("inviteLinkButton"))) return nullptr;
        TrainerInviteLinkContent* content = nullptr;
        // Ends on a finished load whether it succeeded or not, which lets the failure test share
        // this helper.
        until([&] { return (content = shown<TrainerInviteLinkContent>(QStringLiteral("trainerInviteLink"))) && !content->isLoading(); });
        // Its new rows show a turn later.
        until([&] { return shown<QWidget>(QStringLiteral("inviteLoaded")) || shown<QWidget>(QStringLiteral("inviteError")); });
        return content;
    }
};

TEST_F(TrainerInviteAndEarningsTest, TheInviteLinkFromTheDashboard) {
    TrainerInviteLinkContent* invite = openInvite();
    ASSERT_TRUE(invite);
    ASSERT_TRUE(invite->link());
    EXPECT_FALSE(invite->error());
    // Kept as a copy, to compare with the link after the rotation.
    const QString url = invite->link()->value("url").toString();
    EXPECT_EQ(labelText(QStringLiteral("inviteCode")), QStringLiteral("Codice LUCA-7Q2F"));
    EXPECT_EQ(labelText(QStringLiteral("inviteJoinedHeading")), QString::fromUtf8("Arrivati dal link · 3"));

    // The QR code drawn on screen reads back as the generic link.
    QWidget* qr = shown<QWidget>(QStringLiteral("inviteQr"));
    ASSERT_TRUE(qr);
    // Scaled to twice the widget's size whatever the screen's pixel ratio, so the reader has more
    // pixels for each module of the code.
    const QImage drawn = qr->grab().toImage().scaled(qr->size() * 2);
    const QList<DecodedCode> codes = readBarcodes(drawn);
    // Fatal, because first() below needs a non-empty list.
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes.first().text, url);

    // Each row copies its own link with its own toast.
    const QStringList links = invite_link::links(*invite->link());
    // In the order of links() and of the button numbers: i = 1 presses inviteCopy1, expects
    // links.at(1) and the Android toast. The texts differ, so an earlier row's toast cannot
    // satisfy the wait.
    const char* toasts[] = {"Link copiato", "Link Android copiato", "Link iPhone copiato"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pressShown(QStringLiteral("inviteCopy%1").arg(i)));
        // Read without waiting: the copy has to be done by the time activate() returns.
        EXPECT_EQ(QApplication::clipboard()->text(), links.at(i));
        EXPECT_TRUE(until([&] { return toastText() == QString::fromUtf8(toasts[i]); })) << toasts[i];
    }
    keepShot(QStringLiteral("trainer-invite-link-1440x900.png"));

    // A cancelled rotation sends nothing; a confirmed one replaces the link, the clients stay.
    ASSERT_TRUE(pressShown(QStringLiteral("inviteRotate")));
    ASSERT_TRUE(pressShown(QStringLiteral("appDialogCancel")));
    ASSERT_TRUE(pressShown(QStringLiteral("inviteRotate")));
    ASSERT_TRUE(pressShown(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Nuovo link pronto"); }));
    // Counted after both dialogs, so a request sent by the cancelled one would make this 2.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/trainer/invite-link/rotate")).size(), 1);
    EXPECT_NE(invite->link()->value("url").toString(), url);
    ASSERT_TRUE(until([&] { return allShown<QWidget>(QStringLiteral("inviteClient")).size() == 3; }));
    EXPECT_EQ(labelText(QStringLiteral("inviteJoinedHeading")), QString::fromUtf8("Arrivati dal link · 3"));

    // Each row's removal is told with its person (not three alike "Togli dai miei utenti").
    {
        QStringList names;
        for (QWidget* row : allShown<QWidget>(QStringLiteral("inviteClient")))
            if (KitPressable* drop = row->findChild<KitPressable*>(QStringLiteral("inviteClientRemove")))
                names << QAccessible::queryAccessibleInterface(drop)->text(QAccessible::Name);
        // A row without a removal button adds no name, so this also proves that each of the three
        // rows has one.
        ASSERT_EQ(names.size(), 3);
        // Equal names collapse in the set, so three entries mean three different names.
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 3) << names.join(QStringLiteral(" | ")).toStdString();
        for (const QString& name : names) EXPECT_TRUE(name.startsWith(QStringLiteral("Togli ")) && name.endsWith(QStringLiteral(" dai miei utenti"))) << name.toStdString();
    }
    // A refused removal leaves the list; an accepted one sends the DELETE and reloads.
    backend.script(QStringLiteral("DELETE"), QStringLiteral("/api/trainer/invite-link/clients/inv-c2"), fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    // The scripted 500 serves one request only: the first pass meets it, and the second gets the
    // demo backend's own answer.
    for (const char* expected : {"error", "ok"}) {
        QList<QWidget*> rows;
        // Rows are fetched again in each pass, as those of the pass before may have been replaced.
        // Three are still expected the second time because the refusal removed nothing.
        ASSERT_TRUE(until([&] { return (rows = allShown<QWidget>(QStringLiteral("inviteClient"))).size() == 3; })) << expected;
        // The second row has to be the client inv-c2, davide.rossi, to match the scripted path and
        // the dialog's question.
        KitPressable* drop = rows.at(1)->findChild<KitPressable*>(QStringLiteral("inviteClientRemove"));
        ASSERT_TRUE(drop);
        drop->activate();
        ASSERT_TRUE(until([&] { return anyLabelReads(QStringLiteral("Togliere davide.rossi?")); }));
        ASSERT_TRUE(pressShown(QStringLiteral("appDialogConfirm")));
        // The accepted pass is awaited after the loop, by the shorter list.
        if (QLatin1String(expected) == QLatin1String("error")) {
            ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Non è stato possibile togliere l'utente."); }));
        }
    }
    // Waits for the data and the rows on screen, since the rows can follow the data a turn later.
    ASSERT_TRUE(until([&] { return invite->clients().size() == 2 && allShown<QWidget>(QStringLiteral("inviteClient")).size() == 2; }));
    // One refused and one accepted: a refusal is not retried by itself.
    EXPECT_EQ(backend.requests(QStringLiteral("DELETE"), QStringLiteral("/api/trainer/invite-link/clients/inv-c2")).size(), 2);
    EXPECT_EQ(labelText(QStringLiteral("inviteJoinedHeading")), QString::fromUtf8("Arrivati dal link · 2"));
}

// Only the clients request fails, yet the whole dialog shows the error and no share button: the
// link is not offered without its client list.
TEST_F(TrainerInviteAndEarningsTest, AFailedLinkSaysSoWithRetry) {
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/trainer/invite-link/clients"), fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    TrainerInviteLinkContent* invite = openInvite();
    ASSERT_TRUE(invite);
    EXPECT_EQ(labelText(QStringLiteral("inviteError")), QStringLiteral("Non riesco a caricare il link. Riprova."));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("inviteShare")), nullptr);
    // The scripted failure is used up by now, so this load gets the backend's normal answer.
    ASSERT_TRUE(pressShown(QStringLiteral("inviteRetry")));
    ASSERT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("inviteShare")) != nullptr; }));
    EXPECT_FALSE(invite->error());
}

TEST_F(TrainerInviteAndEarningsTest, EarningsOnTheOwnProfileAndPeriodChanges) {
    startApp(QSize(1440, 900));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    router()->go(QStringLiteral("/trainer/user/") + kDemoTrainerId);
    TrainerCommissionsSection* section = nullptr;
    // Waits for the rate label as well as the end of loading, because the labels are what the
    // checks below read.
    ASSERT_TRUE(until([&] { return (section = shown<TrainerCommissionsSection>(QStringLiteral("trainerCommissions"))) && !section->isLoading() &&
                             shown<QLabel>(QStringLiteral("commissionsRate")); }));
    EXPECT_EQ(labelText(QStringLiteral("trainerEarningsHeading")), QStringLiteral("Guadagni"));
    EXPECT_EQ(labelText(QStringLiteral("commissionsRate")), QStringLiteral("12%"));
    // The three figures agree: 12% of 780,00 is 93,60.
    EXPECT_EQ(labelText(QStringLiteral("commissionsDue")), QString::fromUtf8("93,60 €"));
    EXPECT_EQ(labelText(QStringLiteral("commissionsTotal")), QString::fromUtf8("su 780,00 € di ricavi totali"));
    EXPECT_EQ(labelText(QStringLiteral("commissionsAppointmentsCount")), QStringLiteral("12 transazioni"));
    const QList<fake::RecordedRequest> first = backend.requests(QStringLiteral("GET"), kCommissions);
    // Without this, the loop below would pass on an empty list.
    ASSERT_FALSE(first.isEmpty());
    for (const fake::RecordedRequest& r : first) EXPECT_EQ(r.queryValue("period"), QStringLiteral("month"));

    // A failed load after a period change shows no figures of the old period.
    backend.script(QStringLiteral("GET"), kCommissions, fake::Reply::detail(500, QStringLiteral("Errore")), 1);
    auto* year = shown<TintedBox>(QStringLiteral("commissionsPeriod_year"));
    ASSERT_TRUE(year);
    section->choose(QStringLiteral("year"));
    // The "none" label is part of the wait, so figures left from the month cannot end it.
    ASSERT_TRUE(until([&] { return !section->isLoading() && shown<QLabel>(QStringLiteral("commissionsNone")); }));
    EXPECT_EQ(labelText(QStringLiteral("commissionsNone")), QStringLiteral("Nessun dato disponibile"));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("commissionsDue")), nullptr);

    // Two loads at once: the newer one's figures stay, whatever answers last.
    backend.script(QStringLiteral("GET"), kCommissions, fake::Reply::json(QJsonObject{{"commission_rate", 99}, {"commission_due", 1}}).heldBack(), 1);
    section->choose(QStringLiteral("last_month"));
    // The held reply goes to the next request that arrives. Choosing "all" before this one is in
    // could hand it to the wrong load.
    ASSERT_TRUE(until([&] { return backend.heldCount(kCommissions) == 1; }));
    section->choose(QStringLiteral("all"));
    // The newer load finishes while the older one is still held.
    ASSERT_TRUE(until([&] { return !section->isLoading(); }));
    backend.releaseHeld(kCommissions);
    // Gives the late reply time to reach the section; checking at once could pass before it had
    // any effect.
    EXPECT_TRUE(testsupport::advanceQuietly(clock, 200, 10));
    EXPECT_EQ(section->period(), QStringLiteral("all"));
    ASSERT_TRUE(until([&] { return shown<QLabel>(QStringLiteral("commissionsRate")) != nullptr; }));
    // The late reply carried 99, so 12% shows it was dropped.
    EXPECT_EQ(labelText(QStringLiteral("commissionsRate")), QStringLiteral("12%"));
    // The month has the same 12% rate, so it is this total, not 780,00, that shows the figures are
    // those of "all".
    EXPECT_EQ(labelText(QStringLiteral("commissionsTotal")), QString::fromUtf8("su 15405,00 € di ricavi totali"));
    keepShot(QStringLiteral("trainer-earnings-1440x900.png"));
}

}  // namespace trainer_invite_and_earnings_test
